/*
 * Builds the SNTP tab: an enable box, four address lines in a grid and a three-button device
 * choice. showValues copies a ConfigRecord into these widgets, and storeValues parses them back,
 * stopping at the first bad address and returning refuse's result. The ETH1 button is enabled, and
 * is stored as device 2, only when the record's hasEth1 is 1. Ticking the enable box emits
 * rulesChanged, which the main window connects to its Update.
 */
#include "config/sntppage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "config/core/configfields.h"
#include "config/pagekit.h"

using namespace editor;

SntpPage::SntpPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabPage_7"));
    QVBoxLayout *layout = pageLayout(this);

    checkBoxSNTP = makeCheckBox(this, QStringLiteral("checkBoxSNTP"));
    auto *enableRow = new QHBoxLayout();
    enableRow->addWidget(checkBoxSNTP);
    enableRow->addStretch();
    layout->addLayout(enableRow);

    textLabel1_6 = makeLabel(this, QStringLiteral("textLabel1_6"));
    textLabel2_4 = makeLabel(this, QStringLiteral("textLabel2_4"));
    textLabel3_7 = makeLabel(this, QStringLiteral("textLabel3_7"));
    textLabel4_5 = makeLabel(this, QStringLiteral("textLabel4_5"));
    sntpIP1 = makeIpField(this, QStringLiteral("sntpIP1"));
    sntpIP2 = makeIpField(this, QStringLiteral("sntpIP2"));
    sntpIP3 = makeIpField(this, QStringLiteral("sntpIP3"));
    sntpIP4 = makeIpField(this, QStringLiteral("sntpIP4"));
    auto *servers = new QGridLayout();
    servers->setHorizontalSpacing(12);
    servers->setVerticalSpacing(6);
    // The two arrays are index-aligned: row k pairs label k with field k, and setBuddy sends the
    // label's mnemonic focus to its field.
    QLabel *const labels[4] = {textLabel1_6, textLabel2_4, textLabel3_7, textLabel4_5};
    QLineEdit *const fields[4] = {sntpIP1, sntpIP2, sntpIP3, sntpIP4};
    for (int row = 0; row < 4; ++row) {
        labels[row]->setBuddy(fields[row]);
        servers->addWidget(labels[row], row, 0);
        servers->addWidget(fields[row], row, 1);
    }
    // The empty third column takes any extra width, so the labels and fields keep their natural
    // widths.
    servers->setColumnStretch(2, 1);
    layout->addLayout(servers);

    // The device choice has no layout: its buttons keep fixed places.
    buttonGroup25 = makeRadioGroup(this, QStringLiteral("buttonGroup25"));
    radioButtonSNTPD3 = makeRadio(buttonGroup25, QStringLiteral("radioButtonSNTPD3"));
    radioButtonSNTPD3->setGeometry(330, 20, 90, 20);
    // The button starts disabled; showValues enables it only for a record with hasEth1 equal to 1.
    radioButtonSNTPD3->setEnabled(false);
    radioButtonSNTPD2 = makeRadio(buttonGroup25, QStringLiteral("radioButtonSNTPD2"));
    radioButtonSNTPD2->setGeometry(160, 20, 91, 20);
    radioButtonSNTPD1 = makeRadio(buttonGroup25, QStringLiteral("radioButtonSNTPD1"), true);
    radioButtonSNTPD1->setGeometry(20, 20, 90, 20);
    // The rightmost button ends at x = 330 + 90 = 420, so a minimum width of 440 keeps all three
    // buttons inside the frame.
    buttonGroup25->setMinimumSize(440, 50);
    layout->addWidget(buttonGroup25);
    layout->addStretch();
    // clicked fires only on user action and not on setChecked, so filling the page in showValues
    // does not trigger the rules.
    connect(checkBoxSNTP, &QCheckBox::clicked, this, &SntpPage::rulesChanged);
}

void SntpPage::languageChange()
{
    checkBoxSNTP->setText(text("SNTP time"));
    textLabel1_6->setText(text("SNTP time server 1"));
    textLabel2_4->setText(text("SNTP time server 2"));
    textLabel3_7->setText(text("SNTP time server 3"));
    textLabel4_5->setText(text("SNTP time Gateway"));
    for (QLineEdit *field : {sntpIP1, sntpIP2, sntpIP3, sntpIP4})
        field->setInputMask(ipMask());
    buttonGroup25->setTitle(text("Device"));
    radioButtonSNTPD3->setText(text("ETH1"));
    radioButtonSNTPD2->setText(text("WLAN0"));
    radioButtonSNTPD1->setText(text("ETH0"));
}

void SntpPage::showValues(const ConfigRecord &r)
{
    // Only the value 1 counts as enabled; any other value shows the box unticked.
    checkBoxSNTP->setChecked(r.sntpEnable == 1);
    sntpIP1->setText(ipText(r.sntpServers[0]));
    sntpIP2->setText(ipText(r.sntpServers[1]));
    sntpIP3->setText(ipText(r.sntpServers[2]));
    sntpIP4->setText(ipText(r.sntpGateway));
    const bool port = r.hasEth1 == 1;
    setButtonChecked(radioButtonSNTPD1, r.sntpDevice == 0);
    setButtonChecked(radioButtonSNTPD2, r.sntpDevice == 1);
    // With sntpDevice 2 but hasEth1 0, none of the three calls passes true.
    setButtonChecked(radioButtonSNTPD3, r.sntpDevice == 2 && port);
    radioButtonSNTPD3->setEnabled(port);
}

Check SntpPage::storeValues(ConfigRecord &r) const
{
    // The same message is used for every address line; refuse receives the offending field as
    // well.
    const QString message = text("You entered wrong Time server  IP  address\nin SNTP time table. ");
    r.sntpEnable = flag(checkBoxSNTP);
    QLineEdit *servers[] = {sntpIP1, sntpIP2, sntpIP3};
    for (int k = 0; k < configimage::SntpServerCount; ++k)
        if (!ipFromText(servers[k]->text(), r.sntpServers[k]))
            return refuse(servers[k], message);
    // If no button is checked, or ETH1 is checked while hasEth1 is not 1, none of these branches
    // runs and sntpDevice keeps its earlier value.
    if (radioButtonSNTPD1->isChecked())
        r.sntpDevice = 0;
    if (radioButtonSNTPD2->isChecked())
        r.sntpDevice = 1;
    if (radioButtonSNTPD3->isChecked() && r.hasEth1 == 1)
        r.sntpDevice = 2;
    // The gateway is parsed after the device, so a bad gateway still leaves the device choice
    // stored.
    if (!ipFromText(sntpIP4->text(), r.sntpGateway))
        return refuse(sntpIP4, message);
    // An empty Check means every field was accepted.
    return std::nullopt;
}

bool SntpPage::sntpOn() const
{
    // Reads the live checkbox, so the result includes a tick that has not yet been stored.
    return checkBoxSNTP->isChecked();
}
