/*
 * Builds the security page of the configuration editor and moves its values between the widgets
 * and a ConfigRecord. The constructor lays out the page's rows and groups top to bottom, then
 * forwards log, rule and password clicks as signals. languageChange sets all texts and the IP
 * masks, and showValues fills every widget from a record. The store methods write back in parts;
 * those that return a Check stop at the first refused field, after the fields before it have
 * already been written into the record. updateEnables keeps the second MAC and IP rules usable
 * only while the first rule of the same kind is ticked.
 */
#include "config/securitypage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "config/core/configfields.h"
#include "config/pagekit.h"

using namespace editor;

namespace
{
// Password fields take at most the 10 characters a device stores.
QLineEdit *makePasswordField(QWidget *parent, const char *name)
{
    QLineEdit *edit = makeLineEdit(parent, QLatin1String(name));
    // Echo mode hides the characters on screen, but text() still returns them for storing.
    edit->setMaxLength(10);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Appends a horizontal row to the page layout. Rows appear in the order this is called, so the
// constructor's call order is the page's top-to-bottom order.
QHBoxLayout *row(QVBoxLayout *page)
{
    auto *layout = new QHBoxLayout();
    layout->setSpacing(6);
    page->addLayout(layout);
    return layout;
}
} // namespace

SecurityPage::SecurityPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabPage_4"));
    QVBoxLayout *layout = pageLayout(this);

    textLabel14 = makeLabel(this, QStringLiteral("textLabel14"));
    pushButtonSECCH1 = makeButton(this, QStringLiteral("pushButtonSECCH1"));
    QHBoxLayout *passwordRow = row(layout);
    passwordRow->addWidget(textLabel14);
    passwordRow->addWidget(pushButtonSECCH1);
    passwordRow->addStretch();

    buttonGroupSEC2 = makeRadioGroup(this, QStringLiteral("buttonGroupSEC2"));
    // Auto starts checked, so the group has a checked button before any record is shown.
    // showValues can leave all three unchecked when the record's mode is not 0, 1 or 2.
    radioButtonMDX1 = makeRadio(buttonGroupSEC2, QStringLiteral("radioButtonMDX1"), true);
    radioButtonMDX2 = makeRadio(buttonGroupSEC2, QStringLiteral("radioButtonMDX2"));
    radioButtonMDX3 = makeRadio(buttonGroupSEC2, QStringLiteral("radioButtonMDX3"));
    rowLayout(buttonGroupSEC2, {radioButtonMDX1, radioButtonMDX2, radioButtonMDX3});
    layout->addWidget(buttonGroupSEC2);

    checkBoxSec2 = makeCheckBox(this, QStringLiteral("checkBoxSec2"));
    lineEditSecMac = makeMacField(this, QStringLiteral("lineEditSecMac"));
    checkBoxSec3 = makeCheckBox(this, QStringLiteral("checkBoxSec3"));
    lineEditSecIP = makeIpField(this, QStringLiteral("lineEditSecIP"));
    checkBoxSec2_2 = makeCheckBox(this, QStringLiteral("checkBoxSec2_2"));
    // The second MAC and IP boxes start disabled. updateEnables enables them only while the
    // matching first box is ticked.
    checkBoxSec2_2->setEnabled(false);
    lineEditSecMac2 = makeMacField(this, QStringLiteral("lineEditSecMac2"));
    checkBoxSec3_2 = makeCheckBox(this, QStringLiteral("checkBoxSec3_2"));
    checkBoxSec3_2->setEnabled(false);
    lineEditSecIP2 = makeIpField(this, QStringLiteral("lineEditSecIP2"));
    auto *access = new QGridLayout();
    access->setHorizontalSpacing(6);
    access->setVerticalSpacing(4);
    access->addWidget(checkBoxSec2, 0, 0);
    access->addWidget(lineEditSecMac, 0, 1);
    // Column 2 is an empty gap of at least 12 pixels between the MAC and IP pairs. Column 5
    // absorbs extra width, so the fields keep their minimum width.
    access->setColumnMinimumWidth(2, 12);
    access->addWidget(checkBoxSec3, 0, 3);
    access->addWidget(lineEditSecIP, 0, 4);
    access->addWidget(checkBoxSec2_2, 1, 0);
    access->addWidget(lineEditSecMac2, 1, 1);
    access->addWidget(checkBoxSec3_2, 1, 3);
    access->addWidget(lineEditSecIP2, 1, 4);
    access->setColumnStretch(5, 1);
    layout->addLayout(access);

    textLabel5_6 = makeLabel(this, QStringLiteral("textLabel5_6"));
    textLabelSTpass = makeLabel(this, QStringLiteral("textLabelSTpass"));
    lineEditSNMPIP = makeIpField(this, QStringLiteral("lineEditSNMPIP"));
    lineEditSTpass = makePasswordField(this, "lineEditSTpass");
    textLabelSNTgtw = makeLabel(this, QStringLiteral("textLabelSNTgtw"));
    textLabelSTpass_2 = makeLabel(this, QStringLiteral("textLabelSTpass_2"));
    lineEditSNTgtw = makeIpField(this, QStringLiteral("lineEditSNTgtw"));
    lineEditSIpass = makePasswordField(this, "lineEditSIpass");
    textLabel5_6->setBuddy(lineEditSNMPIP);
    auto *snmp = new QGridLayout();
    snmp->setHorizontalSpacing(6);
    snmp->setVerticalSpacing(4);
    snmp->addWidget(textLabel5_6, 0, 0);
    snmp->addWidget(textLabelSTpass, 1, 0);
    snmp->addWidget(lineEditSNMPIP, 0, 1);
    snmp->addWidget(lineEditSTpass, 1, 1);
    // The same column plan as the access grid keeps the SNMP fields in two aligned columns with a
    // gap between them.
    snmp->setColumnMinimumWidth(2, 12);
    snmp->addWidget(textLabelSNTgtw, 0, 3);
    snmp->addWidget(textLabelSTpass_2, 1, 3);
    snmp->addWidget(lineEditSNTgtw, 0, 4);
    snmp->addWidget(lineEditSIpass, 1, 4);
    snmp->setColumnStretch(5, 1);
    layout->addLayout(snmp);

    groupBox9_2 = makeGroupBox(this, QStringLiteral("groupBox9_2"));
    checkBoxSNMPRE = makeCheckBox(groupBox9_2, QStringLiteral("checkBoxSNMPRE"));
    textLabel1_10 = makeLabel(groupBox9_2, QStringLiteral("textLabel1_10"));
    lineEditSNMPRP = makePasswordField(groupBox9_2, "lineEditSNMPRP");
    rowLayout(groupBox9_2, {checkBoxSNMPRE, textLabel1_10, lineEditSNMPRP});
    layout->addWidget(groupBox9_2);

    // The trap count runs from 0 to 100 and starts at 3. By its label, 0 turns the trap off.
    spinBoxTRAP = makeSpinBox(this, QStringLiteral("spinBoxTRAP"), 0, 100, 3);
    textLabel1_7 = makeLabel(this, QStringLiteral("textLabel1_7"));
    buttonGroup26 = makeRadioGroup(this, QStringLiteral("buttonGroup26"));
    radioButtonSNMPD1 = makeRadio(buttonGroup26, QStringLiteral("radioButtonSNMPD1"), true);
    radioButtonSNMPD2 = makeRadio(buttonGroup26, QStringLiteral("radioButtonSNMPD2"));
    rowLayout(buttonGroup26, {radioButtonSNMPD1, radioButtonSNMPD2});
    QHBoxLayout *trapRow = row(layout);
    trapRow->addWidget(spinBoxTRAP);
    trapRow->addWidget(textLabel1_7);
    trapRow->addStretch();
    // The stretch before the device group pushes the group to the right end of the trap row.
    trapRow->addWidget(buttonGroup26);

    checkBoxTempEn = makeCheckBox(this, QStringLiteral("checkBoxTempEn"));
    textLabel1_8 = makeLabel(this, QStringLiteral("textLabel1_8"));
    // The shut-off temperature runs from 0 to 99 and starts at 50. The whole range fits the byte
    // storeTemperature writes.
    spinBoxTemp = makeSpinBox(this, QStringLiteral("spinBoxTemp"), 0, 99, 50);
    QHBoxLayout *temperatureRow = row(layout);
    temperatureRow->addWidget(checkBoxTempEn);
    temperatureRow->addSpacing(12);
    temperatureRow->addWidget(textLabel1_8);
    temperatureRow->addWidget(spinBoxTemp);
    temperatureRow->addStretch();

    checkBoxSec4 = makeCheckBox(this, QStringLiteral("checkBoxSec4"));
    checkBoxSec6 = makeCheckBox(this, QStringLiteral("checkBoxSec6"));
    checkBoxSec5 = makeCheckBox(this, QStringLiteral("checkBoxSec5"));
    checkBoxSec7 = makeCheckBox(this, QStringLiteral("checkBoxSec7"));
    auto *checks = new QGridLayout();
    checks->setHorizontalSpacing(24);
    checks->setVerticalSpacing(4);
    checks->addWidget(checkBoxSec4, 0, 0);
    checks->addWidget(checkBoxSec6, 1, 0);
    checks->addWidget(checkBoxSec5, 0, 1);
    checks->addWidget(checkBoxSec7, 1, 1);
    checks->setColumnStretch(2, 1);
    layout->addLayout(checks);

    buttonGroupDE0 = makeRadioGroup(this, QStringLiteral("buttonGroupDE0"));
    radioButtonETH0E = makeRadio(buttonGroupDE0, QStringLiteral("radioButtonETH0E"), true);
    radioButtonETH0D = makeRadio(buttonGroupDE0, QStringLiteral("radioButtonETH0D"));
    rowLayout(buttonGroupDE0, {radioButtonETH0E, radioButtonETH0D});
    buttonGroupDE1 = makeRadioGroup(this, QStringLiteral("buttonGroupDE1"));
    radioButtonETH1E = makeRadio(buttonGroupDE1, QStringLiteral("radioButtonETH1E"), true);
    radioButtonETH1D = makeRadio(buttonGroupDE1, QStringLiteral("radioButtonETH1D"));
    rowLayout(buttonGroupDE1, {radioButtonETH1E, radioButtonETH1D});
    QHBoxLayout *portRow = row(layout);
    portRow->addWidget(buttonGroupDE0);
    portRow->addWidget(buttonGroupDE1);

    // The stretch above the log buttons keeps them at the bottom when the page is taller than its
    // contents.
    layout->addStretch();
    pushButton5 = makeButton(this, QStringLiteral("pushButton5"));
    pushButton6 = makeButton(this, QStringLiteral("pushButton6"));
    QHBoxLayout *logRow = row(layout);
    logRow->addWidget(pushButton5);
    logRow->addWidget(pushButton6);
    logRow->addStretch();

    connect(pushButton5, &QPushButton::clicked, this, &SecurityPage::successLogAsked);
    connect(pushButton6, &QPushButton::clicked, this, &SecurityPage::errorLogAsked);
    // The first boxes follow program changes too, the second ones only clicks.
    connect(checkBoxSec2, &QCheckBox::stateChanged, this, &SecurityPage::rulesChanged);
    connect(checkBoxSec3, &QCheckBox::stateChanged, this, &SecurityPage::rulesChanged);
    // Because clicked is not emitted for programmatic changes, updateEnables unticking a second
    // box does not emit rulesChanged through these connections.
    connect(checkBoxSec2_2, &QCheckBox::clicked, this, &SecurityPage::rulesChanged);
    connect(checkBoxSec3_2, &QCheckBox::clicked, this, &SecurityPage::rulesChanged);
    connect(pushButtonSECCH1, &QPushButton::clicked, this, &SecurityPage::passwordChangeAsked);
}

void SecurityPage::languageChange()
{
    textLabel14->setText(text("System password:"));
    pushButtonSECCH1->setText(text("Change"));
    buttonGroupSEC2->setTitle(text("MDI / MDX"));
    radioButtonMDX1->setText(text("Auto"));
    radioButtonMDX2->setText(text("MDI"));
    radioButtonMDX3->setText(text("MDX"));
    checkBoxSec2->setText(text("MAC security 1"));
    checkBoxSec3->setText(text("IP security 1"));
    checkBoxSec2_2->setText(text("MAC security 2"));
    checkBoxSec3_2->setText(text("IP security 2"));
    textLabel5_6->setText(text("SNMP trap IP address:"));
    textLabelSTpass->setText(text("SNMP trap password:"));
    textLabelSNTgtw->setText(text("SNMP trap gateway:"));
    textLabelSTpass_2->setText(text("SNMP info password:"));
    groupBox9_2->setTitle(text("SNMP reboot"));
    checkBoxSNMPRE->setText(text("SNMP reboot edable"));
    textLabel1_10->setText(text("Password:"));
    spinBoxTRAP->setSuffix(text(" x"));
    textLabel1_7->setText(text("bad login SNMP trap ( 0 = disabled )"));
    buttonGroup26->setTitle(text("SNMP trap device"));
    radioButtonSNMPD1->setText(text("ETH0"));
    radioButtonSNMPD2->setText(text("WLAN0"));
    checkBoxTempEn->setText(text("Temperature OFF enable"));
    textLabel1_8->setText(text("Turn OFF at temperature:"));
    spinBoxTemp->setSuffix(text(" °C"));
    checkBoxSec4->setText(text("3x Bad password"));
    checkBoxSec6->setText(text("Upload firmware"));
    checkBoxSec5->setText(text("Monitor packet"));
    checkBoxSec7->setText(text("Force reload"));
    buttonGroupDE0->setTitle(text("Device ETH0"));
    radioButtonETH0E->setText(text("Enabled"));
    radioButtonETH0D->setText(text("Disabled"));
    buttonGroupDE1->setTitle(text("Device ETH1"));
    radioButtonETH1E->setText(text("Enabled"));
    radioButtonETH1D->setText(text("Disabled"));
    pushButton5->setText(text("Success Log"));
    pushButton6->setText(text("Error Log"));
    // The IP fields get their mask here rather than at construction. They stay unmasked until
    // languageChange has run once.
    for (QLineEdit *field : {lineEditSecIP, lineEditSecIP2, lineEditSNMPIP, lineEditSNTgtw})
        field->setInputMask(ipMask());
}

void SecurityPage::showValues(const ConfigRecord &r)
{
    lineEditSecMac->setText(macText(r.macSecurity1));
    lineEditSecMac2->setText(macText(r.macSecurity2));
    lineEditSNMPIP->setText(ipText(r.snmpTrapIp));
    lineEditSNTgtw->setText(ipText(r.snmpTrapGateway));
    // Each radio is set from its own test. A trap device code other than 0 or 1 leaves both
    // unchecked, and storeTrap then keeps that code through radioCode.
    setButtonChecked(radioButtonSNMPD1, r.snmpTrapDevice == 0);
    setButtonChecked(radioButtonSNMPD2, r.snmpTrapDevice == 1);
    spinBoxTRAP->setValue(r.badLoginTrapCount);
    // The disabled flags are tested against 0, so any nonzero byte shows Disabled. Exactly one
    // radio of each port pair ends up checked.
    setButtonChecked(radioButtonETH0E, r.eth0Disabled == 0);
    setButtonChecked(radioButtonETH0D, r.eth0Disabled != 0);
    setButtonChecked(radioButtonETH1E, r.eth1Disabled == 0);
    setButtonChecked(radioButtonETH1D, r.eth1Disabled != 0);
    // The ETH1 choice is editable only when hasEth1 is exactly 1. It is still shown, and
    // storePorts still writes it, either way.
    buttonGroupDE1->setEnabled(r.hasEth1 == 1);
    lineEditSTpass->setText(countedText(r.snmpTrapPassword));
    lineEditSIpass->setText(countedText(r.snmpInfoPassword));
    lineEditSNMPRP->setText(countedText(r.snmpRebootPassword));
    // Enable bytes count as on only when they equal 1. Example: a stored 2 shows the box unticked,
    // and storing then writes 0 through flag.
    checkBoxSNMPRE->setChecked(r.snmpRebootEnable == 1);
    spinBoxTemp->setValue(r.offTemperature);
    checkBoxTempEn->setChecked(r.offTemperatureEnable == 1);
    lineEditSecIP->setText(ipText(r.ipSecurity1));
    lineEditSecIP2->setText(ipText(r.ipSecurity2));
    checkBoxSec2->setChecked(r.macSecurity1Enable == 1);
    checkBoxSec3->setChecked(r.ipSecurity1Enable == 1);
    checkBoxSec2_2->setChecked(r.macSecurity2Enable == 1);
    checkBoxSec3_2->setChecked(r.ipSecurity2Enable == 1);
    checkBoxSec4->setChecked(r.secBadPassword3x == 1);
    checkBoxSec5->setChecked(r.secMonitorPacket == 1);
    checkBoxSec6->setChecked(r.secUploadFirmware == 1);
    checkBoxSec7->setChecked(r.secForceReload == 1);
    // Set from the record only here, so that a choice the user makes holds
    // until it is stored, whatever else is clicked meanwhile.
    setButtonChecked(radioButtonMDX1, r.mdiMode == 0);
    setButtonChecked(radioButtonMDX2, r.mdiMode == 1);
    setButtonChecked(radioButtonMDX3, r.mdiMode == 2);
}

Check SecurityPage::storeAccessChecks(ConfigRecord &r) const
{
    // Each enable flag is written before its field is parsed. A refused field leaves the earlier
    // flags and fields already written in r.
    r.macSecurity1Enable = flag(checkBoxSec2);
    if (!macFromText(lineEditSecMac->text(), r.macSecurity1))
        return refuse(lineEditSecMac, text("You entered wrong MAC1 address in\nSecuriry table."));
    // The second flags are stored even while their boxes are disabled. updateEnables has unticked
    // them whenever the first box is off, so they then store 0.
    r.macSecurity2Enable = flag(checkBoxSec2_2);
    if (!macFromText(lineEditSecMac2->text(), r.macSecurity2))
        return refuse(lineEditSecMac2, text("You entered wrong MAC2 address in\nSecuriry table."));
    r.ipSecurity1Enable = flag(checkBoxSec3);
    if (!ipFromText(lineEditSecIP->text(), r.ipSecurity1))
        return refuse(lineEditSecIP, text("You entered wrong IP address\nin Security table. "));
    r.ipSecurity2Enable = flag(checkBoxSec3_2);
    if (!ipFromText(lineEditSecIP2->text(), r.ipSecurity2))
        return refuse(lineEditSecIP2, text("You entered wrong IP2 address\nin Security table. "));
    r.secBadPassword3x = flag(checkBoxSec4);
    r.secMonitorPacket = flag(checkBoxSec5);
    r.secUploadFirmware = flag(checkBoxSec6);
    r.secForceReload = flag(checkBoxSec7);
    return std::nullopt;
}

Check SecurityPage::storeSnmpPasswords(ConfigRecord &r) const
{
    // Each password is tested for Latin-1 before it is converted, so a refused password leaves its
    // record field as it was. The reboot flag is written between the two tests, so it is stored
    // even when the reboot password is then refused.
    if (Check bad = refuseNonLatin1(lineEditSIpass, text("SNMP info password")))
        return bad;
    r.snmpInfoPassword = countedFromText(lineEditSIpass->text());
    r.snmpRebootEnable = flag(checkBoxSNMPRE);
    if (Check bad = refuseNonLatin1(lineEditSNMPRP, text("SNMP reboot password")))
        return bad;
    r.snmpRebootPassword = countedFromText(lineEditSNMPRP->text());
    return std::nullopt;
}

void SecurityPage::storePorts(ConfigRecord &r) const
{
    // The current mdiMode is the fallback. A mode shown with no radio checked is written back
    // unchanged.
    r.mdiMode = radioCode(r.mdiMode, {{radioButtonMDX1, 0}, {radioButtonMDX2, 1}, {radioButtonMDX3, 2}});
    // showValues checks exactly one radio of each pair, so in practice this stores the Disabled
    // radio's state as 0 or 1.
    r.eth0Disabled = radioButtonETH0E->isChecked() ? 0 : 1;
    r.eth1Disabled = radioButtonETH1E->isChecked() ? 0 : 1;
    // The spin box range of 0 to 100 makes the cast to a byte lossless.
    r.badLoginTrapCount = static_cast<std::uint8_t>(spinBoxTRAP->value());
}

Check SecurityPage::storeTrap(ConfigRecord &r) const
{
    // Both trap addresses must parse before the device and the trap password are written. A
    // refused gateway leaves the trap IP already written.
    if (!ipFromText(lineEditSNMPIP->text(), r.snmpTrapIp))
        return refuse(lineEditSNMPIP, text("You entered wrong SNMP trap IP  address\nin security table. "));
    if (!ipFromText(lineEditSNTgtw->text(), r.snmpTrapGateway))
        return refuse(lineEditSNTgtw, text("You entered wrong SNMP trap Gateway  address\nin security table. "));
    // Like MDI/MDX, a device code with no radio checked is kept as it was.
    r.snmpTrapDevice = radioCode(r.snmpTrapDevice, {{radioButtonSNMPD1, 0}, {radioButtonSNMPD2, 1}});
    if (Check bad = refuseNonLatin1(lineEditSTpass, text("SNMP trap password")))
        return bad;
    r.snmpTrapPassword = countedFromText(lineEditSTpass->text());
    return std::nullopt;
}

void SecurityPage::storeTemperature(ConfigRecord &r) const
{
    // The temperature and its enable are stored even while updateEnables has disabled them for a
    // device with a second Ethernet port.
    r.offTemperature = static_cast<std::uint8_t>(spinBoxTemp->value());
    r.offTemperatureEnable = flag(checkBoxTempEn);
}

void SecurityPage::updateEnables(bool hasEth1)
{
    // Temperature shut-off is editable only on devices without a second Ethernet port.
    checkBoxTempEn->setEnabled(!hasEth1);
    spinBoxTemp->setEnabled(!hasEth1);

    // The second box is unticked before its field follows it.
    const auto checkPair = [](QCheckBox *first, QLineEdit *firstField, QCheckBox *second, QLineEdit *secondField) {
        // Example: with MAC security 1 unticked and MAC security 2 ticked, the first MAC field is
        // disabled, the second box is unticked and disabled, and then the second field is disabled
        // because its box is now off.
        const bool on = first->isChecked();
        firstField->setEnabled(on);
        if (!on)
            second->setChecked(false);
        second->setEnabled(on);
        secondField->setEnabled(second->isChecked());
    };
    checkPair(checkBoxSec2, lineEditSecMac, checkBoxSec2_2, lineEditSecMac2);
    checkPair(checkBoxSec3, lineEditSecIP, checkBoxSec3_2, lineEditSecIP2);
    // MDI/MDX is shown from the record by showValues alone: a choice the
    // user made holds through every other click until it is stored.
}

void SecurityPage::setMacValidator(QValidator *validator)
{
    // Both MAC fields share the one validator object. setValidator does not take ownership, so the
    // caller keeps it alive.
    lineEditSecMac->setValidator(validator);
    lineEditSecMac2->setValidator(validator);
}

QList<QWidget *> SecurityPage::focusChain() const
{
    // Only the first access rules and the four event boxes join the editor's focus order. The
    // other widgets of the page are not listed.
    return {checkBoxSec2, lineEditSecMac, checkBoxSec3, lineEditSecIP,
            checkBoxSec4, checkBoxSec5,   checkBoxSec6, checkBoxSec7};
}
