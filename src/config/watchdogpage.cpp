/*
 * Builds the watchdog page as a tool box with two items: a ping watch (enable flag, from, to and
 * gateway addresses, interval and error level) and two timed restarts, NTP and system time, each
 * set in hours, minutes and seconds. The editor fills the page from a ConfigRecord with showValues
 * and reads it back with storePing and storeRestarts. It passes in the SNTP state through
 * updateEnables. A user click on either restart box emits rulesChanged. languageChange sets every
 * text and also the IP input masks, so it must run before the address fields are edited.
 */
#include "config/watchdogpage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolBox>
#include <QVBoxLayout>

#include "config/core/configfields.h"
#include "config/pagekit.h"

using namespace editor;

WatchdogPage::WatchdogPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabPage_6"));
    toolBox2 = new QToolBox(this);
    toolBox2->setObjectName(QStringLiteral("toolBox2"));
    pageLayout(this)->addWidget(toolBox2);

    buildPing();
    buildRestart();
    // The ping item is the one open when the page first shows.
    toolBox2->setCurrentIndex(0);
    // The clicked signal fires only for user clicks, so filling the boxes in showValues emits
    // nothing.
    connect(checkBoxTR_NTPR, &QCheckBox::clicked, this, &WatchdogPage::rulesChanged);
    connect(checkBoxTR_STR, &QCheckBox::clicked, this, &WatchdogPage::rulesChanged);
}

void WatchdogPage::buildPing()
{
    QVBoxLayout *itemLayout = nullptr;
    page1_4 = makeItem(this, QStringLiteral("page1_4"), &itemLayout);

    checkBoxWIPING = makeCheckBox(page1_4, QStringLiteral("checkBoxWIPING"));
    itemLayout->addWidget(checkBoxWIPING);

    textLabel1_11 = makeLabel(page1_4, QStringLiteral("textLabel1_11"));
    lineEditIPWATF = makeIpField(page1_4, QStringLiteral("lineEditIPWATF"));
    textLabel1_11_2 = makeLabel(page1_4, QStringLiteral("textLabel1_11_2"));
    lineEditIPWATT = makeIpField(page1_4, QStringLiteral("lineEditIPWATT"));
    textLabel1_11_3 = makeLabel(page1_4, QStringLiteral("textLabel1_11_3"));
    lineEditIPWATG = makeIpField(page1_4, QStringLiteral("lineEditIPWATG"));
    auto *range = new QHBoxLayout();
    range->setSpacing(6);
    range->addWidget(textLabel1_11);
    range->addWidget(lineEditIPWATF);
    range->addSpacing(6);
    range->addWidget(textLabel1_11_2);
    range->addWidget(lineEditIPWATT);
    range->addSpacing(6);
    range->addWidget(textLabel1_11_3);
    range->addWidget(lineEditIPWATG);
    range->addStretch();
    itemLayout->addLayout(range);

    textLabelIPWCH_1 = makeLabel(page1_4, QStringLiteral("textLabelIPWCH_1"));
    spinBoxIPWCH_TT = makeSpinBox(page1_4, QStringLiteral("spinBoxIPWCH_TT"), 0, 255);
    textLabelIWCH_2 = makeLabel(page1_4, QStringLiteral("textLabelIWCH_2"));
    spinBoxIPWCH_PI = makeSpinBox(page1_4, QStringLiteral("spinBoxIPWCH_PI"), 0, 100, 0, 10);
    auto *ping = new QHBoxLayout();
    ping->setSpacing(6);
    ping->addWidget(textLabelIPWCH_1);
    ping->addWidget(spinBoxIPWCH_TT);
    ping->addSpacing(24);
    ping->addWidget(textLabelIWCH_2);
    ping->addWidget(spinBoxIPWCH_PI);
    ping->addStretch();
    itemLayout->addLayout(ping);
    itemLayout->addStretch();
    toolBox2->addItem(page1_4, QStringLiteral("IP Watchdog"));
}

void WatchdogPage::buildRestart()
{
    QVBoxLayout *itemLayout = nullptr;
    page2_4 = makeItem(this, QStringLiteral("page2_4"), &itemLayout);

    checkBoxTR_NTPR = makeCheckBox(page2_4, QStringLiteral("checkBoxTR_NTPR"));
    checkBoxTR_STR = makeCheckBox(page2_4, QStringLiteral("checkBoxTR_STR"));
    spinBoxNTPH = makeSpinBox(page2_4, QStringLiteral("spinBoxNTPH"), 0, 23);
    textLabel4_6 = makeLabel(page2_4, QStringLiteral("textLabel4_6"));
    spinBoxNTPM = makeSpinBox(page2_4, QStringLiteral("spinBoxNTPM"), 0, 59);
    textLabel5_7 = makeLabel(page2_4, QStringLiteral("textLabel5_7"));
    spinBoxNTPS = makeSpinBox(page2_4, QStringLiteral("spinBoxNTPS"), 0, 59);
    spinBoxSTRH = makeSpinBox(page2_4, QStringLiteral("spinBoxSTRH"), 0, 23);
    textLabel4_6_3 = makeLabel(page2_4, QStringLiteral("textLabel4_6_3"));
    spinBoxSTRM = makeSpinBox(page2_4, QStringLiteral("spinBoxSTRM"), 0, 59);
    textLabel5_7_3 = makeLabel(page2_4, QStringLiteral("textLabel5_7_3"));
    spinBoxSTRS = makeSpinBox(page2_4, QStringLiteral("spinBoxSTRS"), 0, 59);

    auto *grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->addWidget(checkBoxTR_NTPR, 0, 0);
    grid->addWidget(checkBoxTR_STR, 1, 0);
    // Column 0 holds the check boxes and column 1 is a fixed 12-pixel gap. Each row's h : m : s
    // widgets fill columns 2 to 6, and the stretch in column 7 takes any extra width.
    grid->setColumnMinimumWidth(1, 12);
    const QList<QWidget *> rows[2] = {{spinBoxNTPH, textLabel4_6, spinBoxNTPM, textLabel5_7, spinBoxNTPS},
                                      {spinBoxSTRH, textLabel4_6_3, spinBoxSTRM, textLabel5_7_3, spinBoxSTRS}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < rows[row].size(); ++column)
            grid->addWidget(rows[row].at(column), row, column + 2);
    grid->setColumnStretch(7, 1);
    itemLayout->addLayout(grid);
    itemLayout->addStretch();
    toolBox2->addItem(page2_4, QStringLiteral("Time restart"));
}

void WatchdogPage::languageChange()
{
    checkBoxWIPING->setText(text("Enable ping"));
    textLabel1_11->setText(text("IP From:"));
    textLabel1_11_2->setText(text("IP To:"));
    textLabel1_11_3->setText(text("Gateway:"));
    for (QLineEdit *field : {lineEditIPWATF, lineEditIPWATT, lineEditIPWATG})
        field->setInputMask(ipMask());
    textLabelIPWCH_1->setText(text("Ping interval"));
    spinBoxIPWCH_TT->setSuffix(text(" s"));
    textLabelIWCH_2->setText(text("Error level:"));
    spinBoxIPWCH_PI->setSuffix(text(" %"));

    checkBoxTR_NTPR->setText(text("NTP restart"));
    checkBoxTR_STR->setText(text("System time restart"));
    for (QSpinBox *hours : {spinBoxNTPH, spinBoxSTRH})
        hours->setSuffix(text(" h"));
    for (QSpinBox *minutes : {spinBoxNTPM, spinBoxSTRM})
        minutes->setSuffix(text(" m"));
    for (QSpinBox *seconds : {spinBoxNTPS, spinBoxSTRS})
        seconds->setSuffix(text(" s "));
    for (QLabel *colon : {textLabel4_6, textLabel5_7, textLabel4_6_3, textLabel5_7_3})
        colon->setText(text(":"));
}

void WatchdogPage::showValues(const ConfigRecord &r)
{
    checkBoxWIPING->setChecked(r.pingWatchEnable == 1);
    lineEditIPWATF->setText(ipText(r.pingFrom));
    lineEditIPWATT->setText(ipText(r.pingTo));
    lineEditIPWATG->setText(ipText(r.pingGateway));
    spinBoxIPWCH_TT->setValue(r.pingInterval);
    // The record stores the error level in tens of percent. A stored 7 shows as 70 %.
    spinBoxIPWCH_PI->setValue(r.pingErrorLevel * 10);
    checkBoxTR_NTPR->setChecked(r.ntpRestartEnable == 1);
    checkBoxTR_STR->setChecked(r.timeRestartEnable == 1);
    const RestartTime ntp = splitSeconds(r.ntpRestartSeconds);
    spinBoxNTPH->setValue(ntp.hours);
    spinBoxNTPM->setValue(ntp.minutes);
    spinBoxNTPS->setValue(ntp.seconds);
    const RestartTime time = splitSeconds(r.timeRestartSeconds);
    spinBoxSTRH->setValue(time.hours);
    spinBoxSTRM->setValue(time.minutes);
    spinBoxSTRS->setValue(time.seconds);
}

Check WatchdogPage::storePing(ConfigRecord &r) const
{
    // The enable flag is written before the addresses are checked. A later refusal leaves it in r,
    // which StoreChanges then discards.
    r.pingWatchEnable = flag(checkBoxWIPING);
    const QString message = text("You entered wrong IP address\nin WiFi watch table.");
    // The three addresses are checked in order: from, to, then gateway. The first bad one is
    // refused with the shared message and focus goes to it.
    if (!ipFromText(lineEditIPWATF->text(), r.pingFrom))
        return refuse(lineEditIPWATF, message);
    if (!ipFromText(lineEditIPWATT->text(), r.pingTo))
        return refuse(lineEditIPWATT, message);
    if (!ipFromText(lineEditIPWATG->text(), r.pingGateway))
        return refuse(lineEditIPWATG, message);
    r.pingInterval = static_cast<std::uint8_t>(spinBoxIPWCH_TT->value());
    // 0 % is a level like any other: it is stored, not passed over.
    r.pingErrorLevel = static_cast<std::uint8_t>(spinBoxIPWCH_PI->value() / 10);
    return std::nullopt;
}

void WatchdogPage::storeRestarts(ConfigRecord &r)
{
    // A restart interval is never under one minute. When both hours and minutes are 0, the spin
    // boxes themselves are corrected, so 0 h 0 m 30 s becomes 0 h 1 m 0 s on screen and in the
    // record. This happens whether or not the restart is enabled.
    const auto interval = [](QSpinBox *hours, QSpinBox *minutes, QSpinBox *seconds) {
        if (minutes->value() == 0 && hours->value() == 0) {
            minutes->setValue(1);
            seconds->setValue(0);
        }
        return joinSeconds(hours->value(), minutes->value(), seconds->value());
    };
    r.ntpRestartEnable = flag(checkBoxTR_NTPR);
    r.ntpRestartSeconds = interval(spinBoxNTPH, spinBoxNTPM, spinBoxNTPS);
    r.timeRestartEnable = flag(checkBoxTR_STR);
    r.timeRestartSeconds = interval(spinBoxSTRH, spinBoxSTRM, spinBoxSTRS);
}

void WatchdogPage::updateEnables(bool sntpOn)
{
    // Only the NTP check box follows the SNTP state. Each row of spin boxes follows just whether
    // its own check box is checked.
    checkBoxTR_NTPR->setEnabled(sntpOn);
    const bool ntp = checkBoxTR_NTPR->isChecked();
    for (QSpinBox *spin : {spinBoxNTPH, spinBoxNTPM, spinBoxNTPS})
        spin->setEnabled(ntp);
    const bool time = checkBoxTR_STR->isChecked();
    for (QSpinBox *spin : {spinBoxSTRH, spinBoxSTRM, spinBoxSTRS})
        spin->setEnabled(time);
}

void WatchdogPage::fitToolBox()
{
    editor::fitToolBox(toolBox2);
}
