/*
 * Builds the "Firewall" page as a tool box with three items (port filtering, MAC filtering, ARP
 * table), fills it from a ConfigRecord and writes it back. The constructor's build steps create
 * the widgets and layouts. languageChange then sets the visible texts and the IP input masks of
 * the ARP table. showValues copies record fields into the widgets, and the store methods copy them
 * back. storePortFilter and storeArpDevice cannot fail, while storeMacFilter and storeArpTable
 * stop at the first field that does not parse and hand it back through refuse. The two focus-chain
 * methods give the editor this page's tab order.
 */
#include "config/firewallpage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBox>
#include <QVBoxLayout>

#include "config/core/configfields.h"
#include "config/pagekit.h"

using namespace editor;

namespace
{
// Object names of the MAC filter labels, indexed like lineEditMF. buildMacFilter passes every
// entry to QLatin1String, so all MacFilterCount entries must be filled in.
const char *const macFilterLabelNames[FirewallPage::MacFilterCount] = {
    "textLabel1_5",  "textLabel2_7",  "textLabel3_6",  "textLabel4_4",  "textLabel5_5",  "textLabel6_5",
    "textLabel7_5",  "textLabel8_5",  "textLabel9_3",  "textLabel10_4", "textLabel11_3", "textLabel12_2",
    "textLabel13_2", "textLabel14_3", "textLabel15_3", "textLabel16_2"};

// Object names of the ARP IP labels, entry k for pair k. The matching MAC labels get generated
// names in buildArpTable instead of a table.
const char *const arpIpLabelNames[FirewallPage::ArpCount] = {
    "textLabel17", "textLabel18", "textLabel19", "textLabel20_2", "textLabel21_2",
    "textLabel22", "textLabel23", "textLabel24", "textLabel25",   "textLabel26"};

// A titled pair of radio buttons side by side, the first one checked.
QGroupBox *radioPair(QWidget *parent, const char *name, QRadioButton *&first, const char *firstName,
                     QRadioButton *&second, const char *secondName)
{
    QGroupBox *box = makeRadioGroup(parent, QLatin1String(name));
    // Both buttons are made inside box and placed side by side in one row. The reference
    // parameters hand them back, so the caller's member pointers are set by this call.
    first = makeRadio(box, QLatin1String(firstName), true);
    second = makeRadio(box, QLatin1String(secondName));
    rowLayout(box, {first, second});
    return box;
}
} // namespace

FirewallPage::FirewallPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabPage_2"));
    toolBox1 = new QToolBox(this);
    toolBox1->setObjectName(QStringLiteral("toolBox1"));
    pageLayout(this)->addWidget(toolBox1);

    // The build order fixes the tool box indices: port filtering is 0, MAC filtering is 1 and the
    // ARP table is 2.
    buildPortFilter();
    buildMacFilter();
    buildArpTable();
    // Opens the ARP table item, index 2, when the page first appears.
    toolBox1->setCurrentIndex(2);
}

// Port filtering item: three port spin boxes and seven service check boxes in groupBox7, then the
// "Other protocol" and "Status" radio pairs side by side.
void FirewallPage::buildPortFilter()
{
    QVBoxLayout *itemLayout = nullptr;
    page1_2 = makeItem(this, QStringLiteral("page1_2"), &itemLayout);

    groupBox7 = makeGroupBox(page1_2, QStringLiteral("groupBox7"));
    textLabel8_3 = makeLabel(groupBox7, QStringLiteral("textLabel8_3"));
    textLabel10 = makeLabel(groupBox7, QStringLiteral("textLabel10"));
    textLabel9 = makeLabel(groupBox7, QStringLiteral("textLabel9"));
    // The range 0..65535 is exactly what the uint16_t fields written by storePortFilter can hold,
    // so the casts there never truncate.
    spinBox11 = makeSpinBox(groupBox7, QStringLiteral("spinBox11"), 0, 65535);
    spinBox12 = makeSpinBox(groupBox7, QStringLiteral("spinBox12"), 0, 65535);
    spinBox13 = makeSpinBox(groupBox7, QStringLiteral("spinBox13"), 0, 65535);
    checkBox14 = makeCheckBox(groupBox7, QStringLiteral("checkBox14"));
    checkBox10 = makeCheckBox(groupBox7, QStringLiteral("checkBox10"));
    checkBox9 = makeCheckBox(groupBox7, QStringLiteral("checkBox9"));
    checkBox11 = makeCheckBox(groupBox7, QStringLiteral("checkBox11"));
    checkBox13 = makeCheckBox(groupBox7, QStringLiteral("checkBox13"));
    checkBox12 = makeCheckBox(groupBox7, QStringLiteral("checkBox12"));
    checkBox15 = makeCheckBox(groupBox7, QStringLiteral("checkBox15"));
    // Buddies let the mnemonics that languageChange sets, such as "TCP &1", move focus to the
    // matching spin box.
    textLabel8_3->setBuddy(spinBox11);
    textLabel10->setBuddy(spinBox12);
    textLabel9->setBuddy(spinBox13);

    auto *portLayout = new QVBoxLayout(groupBox7);
    portLayout->setContentsMargins(11, 6, 11, 11);
    portLayout->setSpacing(10);
    auto *ports = new QGridLayout();
    ports->setSpacing(6);
    ports->addWidget(textLabel8_3, 0, 0);
    ports->addWidget(textLabel10, 1, 0);
    ports->addWidget(textLabel9, 2, 0);
    ports->addWidget(spinBox11, 0, 1);
    ports->addWidget(spinBox12, 1, 1);
    ports->addWidget(spinBox13, 2, 1);
    // The empty column 2 takes the spare width, which keeps the labels and spin boxes at the left.
    ports->setColumnStretch(2, 1);
    portLayout->addLayout(ports);
    auto *services = new QGridLayout();
    services->setHorizontalSpacing(18);
    services->setVerticalSpacing(6);
    // By the texts set in languageChange, row 0 holds FTP, Telnet, TFTP and POP3, and row 1 holds
    // SSH, SMTP and HTTP. Column 4 takes the spare width.
    services->addWidget(checkBox14, 1, 2);
    services->addWidget(checkBox10, 1, 0);
    services->addWidget(checkBox9, 0, 0);
    services->addWidget(checkBox11, 0, 1);
    services->addWidget(checkBox13, 0, 2);
    services->addWidget(checkBox12, 1, 1);
    services->addWidget(checkBox15, 0, 3);
    services->setColumnStretch(4, 1);
    portLayout->addLayout(services);
    itemLayout->addWidget(groupBox7);

    // radioPair sets radioButton49/50 and radioButton51/52 through its reference parameters.
    // showValues and storePortFilter use these pointers.
    buttonGroup23 = radioPair(page1_2, "buttonGroup23", radioButton49, "radioButton49", radioButton50, "radioButton50");
    buttonGroup24 = radioPair(page1_2, "buttonGroup24", radioButton51, "radioButton51", radioButton52, "radioButton52");
    auto *choices = new QHBoxLayout();
    choices->setSpacing(6);
    choices->addWidget(buttonGroup23);
    choices->addWidget(buttonGroup24);
    itemLayout->addLayout(choices);
    // The trailing stretch keeps the contents at the top of the item.
    itemLayout->addStretch();
    toolBox1->addItem(page1_2, QStringLiteral("Port filtering"));
}

// MAC filtering item: MacFilterCount label/field rows split into two halves of eight, then the
// "Other MAC's" and "Status" radio pairs.
void FirewallPage::buildMacFilter()
{
    QVBoxLayout *itemLayout = nullptr;
    page2_2 = makeItem(this, QStringLiteral("page2_2"), &itemLayout);

    groupBox7_3 = makeGroupBox(page2_2, QStringLiteral("groupBox7_3"));
    auto *grid = new QGridLayout(groupBox7_3);
    grid->setContentsMargins(11, 6, 11, 11);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    for (int k = 0; k < MacFilterCount; ++k) {
        macFilterLabels[k] = makeLabel(groupBox7_3, QLatin1String(macFilterLabelNames[k]));
        lineEditMF[k] = makeMacField(groupBox7_3, QStringLiteral("lineEditMF%1").arg(k + 1));
        // At least 150 pixels, or a larger minimum if makeMacField already set one.
        lineEditMF[k]->setMinimumWidth(qMax(150, lineEditMF[k]->minimumWidth()));
        // Entries 0..7 go to grid columns 0 and 1, later ones to columns 3 and 4, always on row k
        // % 8. For example, k = 10 lands on row 2 with its label in column 3 and its field in
        // column 4.
        const int column = k < 8 ? 0 : 3;
        grid->addWidget(macFilterLabels[k], k % 8, column);
        grid->addWidget(lineEditMF[k], k % 8, column + 1);
    }
    // Column 2 is an empty gap between the halves, at least 12 pixels wide, and it takes the spare
    // width.
    grid->setColumnMinimumWidth(2, 12);
    grid->setColumnStretch(2, 1);
    itemLayout->addWidget(groupBox7_3);

    buttonGroup23_2 =
        radioPair(page2_2, "buttonGroup23_2", radioButton53, "radioButton53", radioButton54, "radioButton54");
    buttonGroup24_2 =
        radioPair(page2_2, "buttonGroup24_2", radioButton55, "radioButton55", radioButton56, "radioButton56");
    auto *choices = new QHBoxLayout();
    choices->setSpacing(6);
    choices->addWidget(buttonGroup23_2);
    choices->addWidget(buttonGroup24_2);
    itemLayout->addLayout(choices);
    itemLayout->addStretch();
    toolBox1->addItem(page2_2, QStringLiteral("MAC filtering"));
}

// ARP table item: the ETH/WLAN device pair on top, then a grid of ArpCount IP/MAC pairs, then the
// "Other Pair" and "Status" radio pairs.
void FirewallPage::buildArpTable()
{
    QVBoxLayout *itemLayout = nullptr;
    page3 = makeItem(this, QStringLiteral("page3"), &itemLayout);

    buttonGroup32 =
        radioPair(page3, "buttonGroup32", radioButtonARPE, "radioButtonARPE", radioButtonARPW, "radioButtonARPW");
    itemLayout->addWidget(buttonGroup32);

    auto *grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    textLabel20 = makeLabel(page3, QStringLiteral("textLabel20"));
    // Row 0 holds the two headings. Pair k sits on row k + 1, with its IP label in column 1, IP
    // field in column 2, MAC label in column 4 and MAC field in column 5.
    grid->addWidget(textLabel20, 0, 2);
    for (int k = 0; k < ArpCount; ++k) {
        arpIpLabels[k] = makeLabel(page3, QLatin1String(arpIpLabelNames[k]));
        lineEditAIP1[k] = makeIpField(page3, QStringLiteral("lineEditAIP1_%1").arg(k + 1));
        // IP fields get at least 100 pixels, or more if makeIpField already set a larger minimum.
        lineEditAIP1[k]->setMinimumWidth(qMax(100, lineEditAIP1[k]->minimumWidth()));
        grid->addWidget(arpIpLabels[k], k + 1, 1, Qt::AlignRight);
        grid->addWidget(lineEditAIP1[k], k + 1, 2);
    }
    textLabel21 = makeLabel(page3, QStringLiteral("textLabel21"));
    grid->addWidget(textLabel21, 0, 5);
    for (int k = 0; k < ArpCount; ++k) {
        // MAC labels are named from textLabel31 upward, so pair 0 gets "textLabel31".
        arpMacLabels[k] = makeLabel(page3, QStringLiteral("textLabel%1").arg(31 + k));
        lineEditAIP2[k] = makeMacField(page3, QStringLiteral("lineEditAIP2_%1").arg(k + 1));
        grid->addWidget(arpMacLabels[k], k + 1, 4, Qt::AlignRight);
        grid->addWidget(lineEditAIP2[k], k + 1, 5);
    }
    // Stretching columns around and between the two columns of pairs.
    grid->setColumnStretch(0, 1);
    // The existing comment covers the stretches. Column 3 also keeps a gap of at least 12 pixels
    // between the IP and MAC columns.
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(3, 12);
    grid->setColumnStretch(6, 1);
    itemLayout->addLayout(grid);
    itemLayout->addStretch();

    buttonGroup23_2_2 =
        radioPair(page3, "buttonGroup23_2_2", radioButton57, "radioButton57", radioButton58, "radioButton58");
    buttonGroup24_3 =
        radioPair(page3, "buttonGroup24_3", radioButton59, "radioButton59", radioButton60, "radioButton60");
    auto *choices = new QHBoxLayout();
    choices->setSpacing(6);
    choices->addWidget(buttonGroup23_2_2);
    choices->addWidget(buttonGroup24_3);
    itemLayout->addLayout(choices);
    toolBox1->addItem(page3, QStringLiteral("ARP table"));
}

// Sets the texts of all three items. It also applies the IP input mask to every ARP IP field, so
// those fields have no mask until this has run.
void FirewallPage::languageChange()
{
    groupBox7->setTitle(text("Port"));
    textLabel8_3->setText(text("TCP &1"));
    textLabel10->setText(text("TCP &2"));
    textLabel9->setText(text("&UDP"));
    checkBox14->setText(text("80 - &HTTP"));
    checkBox10->setText(text("22 - &SSH"));
    checkBox9->setText(text("21 - &FTP"));
    checkBox11->setText(text("23 - &Telnet"));
    checkBox13->setText(text("69 - TFTP"));
    checkBox12->setText(text("25 - S&MTP"));
    checkBox15->setText(text("110 - P&OP3"));
    buttonGroup23->setTitle(text("Other protocol"));
    radioButton49->setText(text("&Permit"));
    radioButton50->setText(text("&Deny"));
    buttonGroup24->setTitle(text("Status"));
    radioButton51->setText(text("&Enable"));
    radioButton52->setText(text("Disa&ble"));

    groupBox7_3->setTitle(text("Filtered MAC's"));
    for (int k = 0; k < MacFilterCount; ++k)
        macFilterLabels[k]->setText(text("MAC %1").arg(k + 1));
    buttonGroup23_2->setTitle(text("Other MAC's"));
    radioButton53->setText(text("&Permit"));
    radioButton54->setText(text("&Deny"));
    buttonGroup24_2->setTitle(text("Status"));
    radioButton55->setText(text("&Enable"));
    radioButton56->setText(text("Disa&ble"));

    buttonGroup32->setTitle(text("Active for "));
    radioButtonARPE->setText(text("ETH"));
    radioButtonARPW->setText(text("WLAN"));
    textLabel20->setText(text("IP address:"));
    textLabel21->setText(text("MAC address (HEX):"));
    for (int k = 0; k < ArpCount; ++k) {
        // Pair numbers are plain digits and are not passed through text.
        arpIpLabels[k]->setText(QString::number(k + 1));
        arpMacLabels[k]->setText(QString::number(k + 1));
        lineEditAIP1[k]->setInputMask(ipMask());
    }
    buttonGroup23_2_2->setTitle(text("Other Pair"));
    radioButton57->setText(text("&Permit"));
    radioButton58->setText(text("&Deny"));
    buttonGroup24_3->setTitle(text("Status"));
    radioButton59->setText(text("&Enable"));
    radioButton60->setText(text("Disa&ble"));
}

// Loads all three items from r. For the radio pairs, codes 0 and 1 are tested explicitly, so a
// value other than 0 or 1 asks for neither button of some pairs to be checked.
void FirewallPage::showValues(const ConfigRecord &r)
{
    spinBox11->setValue(r.portFilterTcp1);
    spinBox12->setValue(r.portFilterTcp2);
    spinBox13->setValue(r.portFilterUdp);
    // The two arrays run in parallel: services[i] drives boxes[i], from FTP to checkBox9 up to
    // POP3 to checkBox15. These are the same pairs storePortFilter writes. Any nonzero value ticks
    // the box.
    const std::uint8_t services[] = {r.serviceFtp,  r.serviceSsh,  r.serviceTelnet, r.serviceSmtp,
                                     r.serviceTftp, r.serviceHttp, r.servicePop3};
    QCheckBox *boxes[] = {checkBox9, checkBox10, checkBox11, checkBox12, checkBox13, checkBox14, checkBox15};
    for (int i = 0; i < 7; ++i)
        boxes[i]->setChecked(services[i] != 0);
    setButtonChecked(radioButton49, r.portFilterOtherPermit == 1);
    setButtonChecked(radioButton50, r.portFilterOtherPermit == 0);
    setButtonChecked(radioButton51, r.portFilterEnable == 1);
    // Port filter "Disable" is chosen for any value other than 1. The MAC and ARP status pairs
    // below instead test for 0 exactly.
    setButtonChecked(radioButton52, r.portFilterEnable != 1);

    for (int k = 0; k < MacFilterCount; ++k)
        lineEditMF[k]->setText(macText(r.macFilter[k]));
    setButtonChecked(radioButton53, r.macFilterOtherPermit == 1);
    setButtonChecked(radioButton54, r.macFilterOtherPermit == 0);
    setButtonChecked(radioButton55, r.macFilterEnable == 1);
    setButtonChecked(radioButton56, r.macFilterEnable == 0);

    // Code 1 selects WLAN and any other code selects ETH. storeArpDevice writes ETH back as 0, so
    // a stored 2 returns as 0.
    setButtonChecked(radioButtonARPW, r.arpDevice == 1);
    setButtonChecked(radioButtonARPE, r.arpDevice != 1);
    for (int k = 0; k < ArpCount; ++k) {
        // Pair k's IP and MAC go to the fields on the same grid row.
        lineEditAIP1[k]->setText(ipText(r.arpPairs[k].ip));
        lineEditAIP2[k]->setText(macText(r.arpPairs[k].mac));
    }
    setButtonChecked(radioButton57, r.arpOtherPermit == 1);
    setButtonChecked(radioButton58, r.arpOtherPermit == 0);
    setButtonChecked(radioButton59, r.arpEnable == 1);
    setButtonChecked(radioButton60, r.arpEnable == 0);
}

// Writes the port filter without a check, because the spin boxes and buttons can only hold valid
// values.
void FirewallPage::storePortFilter(ConfigRecord &r) const
{
    r.portFilterTcp1 = static_cast<std::uint16_t>(spinBox11->value());
    r.portFilterTcp2 = static_cast<std::uint16_t>(spinBox12->value());
    r.portFilterUdp = static_cast<std::uint16_t>(spinBox13->value());
    // A ticked service is stored as its port number.
    const auto port = [](const QCheckBox *box, int number) {
        // A ticked POP3 box gives 110 and an unticked box gives 0. All seven numbers fit in
        // uint8_t.
        return std::uint8_t(box->isChecked() ? number : 0);
    };
    r.serviceFtp = port(checkBox9, 21);
    r.serviceSsh = port(checkBox10, 22);
    r.serviceTelnet = port(checkBox11, 23);
    r.serviceSmtp = port(checkBox12, 25);
    r.serviceTftp = port(checkBox13, 69);
    r.serviceHttp = port(checkBox14, 80);
    r.servicePop3 = port(checkBox15, 110);
    // Only the first button of each pair is read. flag turns its state into the stored code.
    r.portFilterOtherPermit = flag(radioButton49);
    r.portFilterEnable = flag(radioButton51);
}

// Parses the MAC lines in order and returns refuse's result for the first that fails, numbered
// from 1. Lines before it are already written into r, and the two flags stay unchanged.
// std::nullopt means every line parsed.
Check FirewallPage::storeMacFilter(ConfigRecord &r) const
{
    for (int k = 0; k < MacFilterCount; ++k)
        if (!macFromText(lineEditMF[k]->text(), r.macFilter[k]))
            return refuse(lineEditMF[k],
                          text("You entered wrong MAC address in\nFirewall/MAC table, line %1.").arg(k + 1));
    r.macFilterOtherPermit = flag(radioButton53);
    r.macFilterEnable = flag(radioButton55);
    return std::nullopt;
}

Check FirewallPage::storeArpTable(ConfigRecord &r) const
{
    for (int k = 0; k < ArpCount; ++k) {
        if (!ipFromText(lineEditAIP1[k]->text(), r.arpPairs[k].ip))
            return refuse(lineEditAIP1[k],
                          text("You entered wrong IP address\nin Firewall/ARP table, line %1.").arg(k + 1));
        if (!macFromText(lineEditAIP2[k]->text(), r.arpPairs[k].mac))
            return refuse(lineEditAIP2[k],
                          text("You entered wrong MAC address in\nFirewall/ARP table, line %1.").arg(k + 1));
    }
    r.arpOtherPermit = flag(radioButton57);
    r.arpEnable = flag(radioButton59);
    return std::nullopt;
}

// Writes 0 when ETH is checked and 1 otherwise, the inverse of showValues' test.
void FirewallPage::storeArpDevice(ConfigRecord &r) const
{
    r.arpDevice = radioButtonARPE->isChecked() ? 0 : 1;
}

// The one validator passed in is set on every MAC field of both the MAC filter and the ARP table.
void FirewallPage::setMacValidator(QValidator *validator)
{
    for (QLineEdit *mac : lineEditMF)
        mac->setValidator(validator);
    for (QLineEdit *mac : lineEditAIP2)
        mac->setValidator(validator);
}

void FirewallPage::fitToolBox()
{
    editor::fitToolBox(toolBox1);
}

// Port and MAC tab order: the spin boxes, then the service boxes from checkBox9 to checkBox15,
// then only the first button of each radio pair.
QList<QWidget *> FirewallPage::filterFocusChain() const
{
    QList<QWidget *> chain{spinBox11,  spinBox12,  spinBox13,  checkBox9,  checkBox10,    checkBox11,
                           checkBox12, checkBox13, checkBox14, checkBox15, radioButton49, radioButton51};
    // The first column of MAC fields only.
    for (int k = 0; k < 8; ++k)
        chain << lineEditMF[k];
    chain << radioButton53 << radioButton55;
    return chain;
}

// Row by row, the IP then the MAC of each pair, then the first button of the two bottom pairs. The
// ETH/WLAN pair is not included.
QList<QWidget *> FirewallPage::arpFocusChain() const
{
    QList<QWidget *> chain;
    for (int k = 0; k < ArpCount; ++k)
        chain << lineEditAIP1[k] << lineEditAIP2[k];
    chain << radioButton57 << radioButton59;
    return chain;
}
