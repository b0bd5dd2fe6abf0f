/*
 * Builds and runs the DHCP page: two server blocks, for Eth0 and Eth1, plus two DNS fields, all in
 * one group box grid. The constructor creates the widgets, using buildServer once per block.
 * languageChange puts in the texts and the input masks, and showValues fills the widgets from a
 * ConfigRecord. storeEth0 and storeEth1 parse them back into the record and return the first
 * refusal, and updateEnables disables what the current check boxes and the presence of Eth1 rule
 * out. The DNS addresses are stored with Eth0's values; storeEth1 leaves them alone.
 */
#include "config/dhcppage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "config/core/configfields.h"
#include "config/pagekit.h"

using namespace editor;

namespace
{
// One server's widgets in creation order: enable box, "From" label,
// "Gateway" label, From field, Gateway field, "To" label, "Netmask" label,
// To field, Netmask field. They take two grid rows from row on.
struct ServerRow
{
    // Each member is a reference to one of the page's own pointer members, bound in the braced
    // list at each call, so buildServer's assignments set DhcpPage's widgets directly.
    QCheckBox *&enable;
    QLabel *&fromLabel;
    QLabel *&gatewayLabel;
    QLineEdit *&from;
    QLineEdit *&gateway;
    QLabel *&toLabel;
    QLabel *&maskLabel;
    QLineEdit *&to;
    QLineEdit *&mask;
};

// suffix is appended to every object name, empty for Eth0 and "_2" for Eth1, so each name matches
// the member it is stored in.
void buildServer(QGroupBox *box, QGridLayout *grid, int row, const ServerRow &w, const QString &suffix)
{
    w.enable = new QCheckBox(box);
    w.enable->setObjectName(QStringLiteral("checkBoxDHCP1") + suffix);
    w.fromLabel = makeLabel(box, QStringLiteral("textLabel1_2") + suffix);
    w.gatewayLabel = makeLabel(box, QStringLiteral("textLabel3_3") + suffix);
    w.from = makeIpField(box, QStringLiteral("lineEditDHCP1") + suffix);
    w.gateway = makeIpField(box, QStringLiteral("lineEditDHCP3") + suffix);
    w.toLabel = makeLabel(box, QStringLiteral("textLabel2_3") + suffix);
    w.maskLabel = makeLabel(box, QStringLiteral("textLabel4_2") + suffix);
    w.to = makeIpField(box, QStringLiteral("lineEditDHCP2") + suffix);
    w.mask = makeIpField(box, QStringLiteral("lineEditDHCP4") + suffix);
    // The buddies let the & shortcut in each label's text, set in languageChange, move focus to
    // the field beside it.
    w.fromLabel->setBuddy(w.from);
    w.gatewayLabel->setBuddy(w.gateway);
    w.toLabel->setBuddy(w.to);
    w.maskLabel->setBuddy(w.mask);

    // Column 0 holds the check box, columns 1 and 3 the labels, columns 2 and 4 the fields; From
    // and To lie on row, Gateway and Netmask on row + 1.
    grid->addWidget(w.enable, row, 0);
    grid->addWidget(w.fromLabel, row, 1);
    grid->addWidget(w.gatewayLabel, row + 1, 1);
    grid->addWidget(w.from, row, 2);
    grid->addWidget(w.gateway, row + 1, 2);
    grid->addWidget(w.toLabel, row, 3);
    grid->addWidget(w.maskLabel, row + 1, 3);
    grid->addWidget(w.to, row, 4);
    grid->addWidget(w.mask, row + 1, 4);
}
} // namespace

DhcpPage::DhcpPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabPage_3"));
    QVBoxLayout *layout = pageLayout(this);

    groupBox5 = makeGroupBox(this, QStringLiteral("groupBox5"));
    auto *grid = new QGridLayout(groupBox5);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    // Eth0 takes rows 0 and 1; row 2 is left empty but at least 12 pixels high as a gap before
    // Eth1 on rows 3 and 4.
    buildServer(groupBox5, grid, 0,
                {checkBoxDHCP1, textLabel1_2, textLabel3_3, lineEditDHCP1, lineEditDHCP3, textLabel2_3, textLabel4_2,
                 lineEditDHCP2, lineEditDHCP4},
                QString());
    grid->setRowMinimumHeight(2, 12);
    buildServer(groupBox5, grid, 3,
                {checkBoxDHCP1_2, textLabel1_2_2, textLabel3_3_2, lineEditDHCP1_2, lineEditDHCP3_2, textLabel2_3_2,
                 textLabel4_2_2, lineEditDHCP2_2, lineEditDHCP4_2},
                QStringLiteral("_2"));
    // The same 12-pixel gap separates Eth1 from the DNS row 6.
    grid->setRowMinimumHeight(5, 12);

    textLabel5_2 = makeLabel(groupBox5, QStringLiteral("textLabel5_2"));
    lineEditDHCP9 = makeIpField(groupBox5, QStringLiteral("lineEditDHCP9"));
    textLabel6_2 = makeLabel(groupBox5, QStringLiteral("textLabel6_2"));
    lineEditDHCP10 = makeIpField(groupBox5, QStringLiteral("lineEditDHCP10"));
    textLabel5_2->setBuddy(lineEditDHCP9);
    textLabel6_2->setBuddy(lineEditDHCP10);
    // The first DNS label spans columns 0 and 1 because no check box stands beside it, so its
    // field lines up in column 2 with the From fields.
    grid->addWidget(textLabel5_2, 6, 0, 1, 2);
    grid->addWidget(lineEditDHCP9, 6, 2);
    grid->addWidget(textLabel6_2, 6, 3);
    grid->addWidget(lineEditDHCP10, 6, 4);
    // The empty column 5 takes all spare width, so the fields keep their size at the left of the
    // box.
    grid->setColumnStretch(5, 1);

    layout->addWidget(groupBox5);
    layout->addStretch();
    // Eth0's box follows program changes too, Eth1's only clicks.
    connect(checkBoxDHCP1, &QCheckBox::stateChanged, this, &DhcpPage::rulesChanged);
    connect(checkBoxDHCP1_2, &QCheckBox::clicked, this, &DhcpPage::rulesChanged);
}

void DhcpPage::languageChange()
{
    groupBox5->setTitle(text("Ethernet DHCP server"));
    checkBoxDHCP1->setText(text("&Eth0"));
    checkBoxDHCP1_2->setText(text("&Eth1"));
    for (QLabel *label : {textLabel1_2, textLabel1_2_2})
        label->setText(text("IP address &From:"));
    for (QLabel *label : {textLabel3_3, textLabel3_3_2})
        label->setText(text("&Gateway:"));
    for (QLabel *label : {textLabel2_3, textLabel2_3_2})
        label->setText(text("IP address &To:"));
    for (QLabel *label : {textLabel4_2, textLabel4_2_2})
        label->setText(text("&Netmask:"));
    textLabel5_2->setText(text("F&irst DNS:"));
    textLabel6_2->setText(text("&Second DNS"));
    // All ten address fields get their input mask here together with the texts, not at
    // construction.
    for (QLineEdit *field : {lineEditDHCP1, lineEditDHCP2, lineEditDHCP3, lineEditDHCP4, lineEditDHCP1_2,
                             lineEditDHCP2_2, lineEditDHCP3_2, lineEditDHCP4_2, lineEditDHCP9, lineEditDHCP10})
        field->setInputMask(ipMask());
}

void DhcpPage::showValues(const ConfigRecord &r)
{
    // Only a stored 1 ticks a box; any other value shows it unticked.
    checkBoxDHCP1->setChecked(r.dhcp0Enable == 1);
    checkBoxDHCP1_2->setChecked(r.dhcp1Enable == 1);
    lineEditDHCP1->setText(ipText(r.dhcp0From));
    lineEditDHCP2->setText(ipText(r.dhcp0To));
    lineEditDHCP3->setText(ipText(r.dhcp0Gateway));
    lineEditDHCP4->setText(ipText(r.dhcp0Mask));
    lineEditDHCP1_2->setText(ipText(r.dhcp1From));
    lineEditDHCP2_2->setText(ipText(r.dhcp1To));
    lineEditDHCP3_2->setText(ipText(r.dhcp1Gateway));
    lineEditDHCP4_2->setText(ipText(r.dhcp1Mask));
    lineEditDHCP9->setText(ipText(r.dhcpDns1));
    lineEditDHCP10->setText(ipText(r.dhcpDns2));
}

namespace
{
// From must not lie above To. A To the parser refused is reported only after
// this comparison, which then sees the previous To.
Check rangeOrder(const Ip &from, const Ip &to, const QString &message)
{
    // Only a From strictly above To refuses, as ipValue orders them; equal addresses pass. The
    // returned BadField names no widget.
    if (ipValue(from) > ipValue(to))
        return BadField{nullptr, message, false, false, -1};
    return std::nullopt;
}
} // namespace

Check DhcpPage::storeEth0(ConfigRecord &r) const
{
    // Each field is parsed straight into r, so fields parsed before a refusal are already in r
    // when the Check comes back.
    if (!ipFromText(lineEditDHCP1->text(), r.dhcp0From))
        return refuse(lineEditDHCP1, text("You entered wrong IP \"Form\" address\nin DHCP table. "));
    // To is parsed before the range test, but its failure is returned only after that test.
    const bool toOk = ipFromText(lineEditDHCP2->text(), r.dhcp0To);
    if (Check bad =
            rangeOrder(r.dhcp0From, r.dhcp0To, text("IP \"From\" address must be lower \nthan IP \"To\" address.")))
        return bad;
    if (!toOk)
        return refuse(lineEditDHCP2, text("You entered wrong IP \"To\" address\nin DHCP table. "));
    if (!ipFromText(lineEditDHCP3->text(), r.dhcp0Gateway))
        return refuse(lineEditDHCP3, text("You entered wrong Gateway IP  address\nin DHCP table. "));
    if (!ipFromText(lineEditDHCP4->text(), r.dhcp0Mask))
        return refuse(lineEditDHCP4, text("You entered wrong Net Mask\nin DHCP table. "));
    // The shared DNS pair is parsed here, with Eth0's values, whatever the Eth0 box says.
    if (!ipFromText(lineEditDHCP9->text(), r.dhcpDns1))
        return refuse(lineEditDHCP9, text("You entered wrong DNS1 address\nin DHCP table. "));
    if (!ipFromText(lineEditDHCP10->text(), r.dhcpDns2))
        return refuse(lineEditDHCP10, text("You entered wrong DNS2 address\nin DHCP table. "));
    // The box's state is stored last, only once every field has passed.
    r.dhcp0Enable = flag(checkBoxDHCP1);
    return std::nullopt;
}

Check DhcpPage::storeEth1(ConfigRecord &r) const
{
    if (!ipFromText(lineEditDHCP1_2->text(), r.dhcp1From))
        return refuse(lineEditDHCP1_2, text("You entered wrong IP \"Form\" address\nin DHCP table. "));
    // The range test below reads r.hasEth1, so the record must already hold the device's flag;
    // with the box unticked the range is not compared at all.
    const bool toOk = ipFromText(lineEditDHCP2_2->text(), r.dhcp1To);
    // Without the port every Eth1 widget is disabled: a range the user
    // cannot reach must not hold up the store.
    if (checkBoxDHCP1_2->isChecked() && r.hasEth1 == 1)
        if (Check bad = rangeOrder(r.dhcp1From, r.dhcp1To,
                                   text("IP \"From 2\" address must be lower \nthan IP \"To 2\" address.")))
            return bad;
    if (!toOk)
        return refuse(lineEditDHCP2_2, text("You entered wrong IP \"To\" address\nin DHCP table. "));
    if (!ipFromText(lineEditDHCP3_2->text(), r.dhcp1Gateway))
        return refuse(lineEditDHCP3_2, text("You entered wrong Gateway IP  address\nin DHCP table. "));
    if (!ipFromText(lineEditDHCP4_2->text(), r.dhcp1Mask))
        return refuse(lineEditDHCP4_2, text("You entered wrong Net Mask\nin DHCP table. "));
    // As for Eth0, the enable flag is stored only after every Eth1 field has passed.
    r.dhcp1Enable = flag(checkBoxDHCP1_2);
    return std::nullopt;
}

void DhcpPage::updateEnables(bool hasEth1)
{
    // Eth0's four server fields follow its box; the DNS fields and all labels are never disabled
    // here.
    const bool eth0Server = checkBoxDHCP1->isChecked();
    for (QLineEdit *edit : {lineEditDHCP1, lineEditDHCP2, lineEditDHCP3, lineEditDHCP4})
        edit->setEnabled(eth0Server);
    // Without Eth1 the box itself is disabled but keeps its ticked state, which is why the Eth1
    // fields test hasEth1 as well as the box.
    checkBoxDHCP1_2->setEnabled(hasEth1);
    const bool eth1Server = checkBoxDHCP1_2->isChecked() && hasEth1;
    for (QLineEdit *edit : {lineEditDHCP1_2, lineEditDHCP2_2, lineEditDHCP3_2, lineEditDHCP4_2})
        edit->setEnabled(eth1Server);
}

QList<QWidget *> DhcpPage::focusChain() const
{
    // Eth0's box, its fields in From, To, Gateway, Netmask order, then the two DNS fields.
    return {checkBoxDHCP1, lineEditDHCP1, lineEditDHCP2, lineEditDHCP3, lineEditDHCP4, lineEditDHCP9, lineEditDHCP10};
}
