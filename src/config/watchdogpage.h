#pragma once

#include <QWidget>

#include "config/core/configimage.h"
#include "config/pagekit.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolBox;

// Page "WiFi Watchdog" of the configuration editor: the ping watchdog and
// the timed restarts.
class WatchdogPage : public QWidget
{
    Q_OBJECT
public:
    explicit WatchdogPage(QWidget *parent = nullptr);

    void languageChange();

    void showValues(const ConfigRecord &r);
    editor::Check storePing(ConfigRecord &r) const;
    // A restart interval below one minute is raised to one on screen first.
    void storeRestarts(ConfigRecord &r);

    // "NTP restart" is offered only while SNTP time is on; each restart's
    // time only while its box is ticked.
    void updateEnables(bool sntpOn);
    void fitToolBox();

signals:
    void rulesChanged();

private:
    QToolBox *toolBox2 = nullptr;

    // "IP Watchdog"
    QWidget *page1_4 = nullptr;
    QCheckBox *checkBoxWIPING = nullptr;
    QLabel *textLabel1_11 = nullptr;
    QLineEdit *lineEditIPWATF = nullptr;
    QLabel *textLabel1_11_2 = nullptr;
    QLineEdit *lineEditIPWATT = nullptr;
    QLabel *textLabel1_11_3 = nullptr;
    QLineEdit *lineEditIPWATG = nullptr;
    QLabel *textLabelIPWCH_1 = nullptr;
    QSpinBox *spinBoxIPWCH_TT = nullptr;
    QLabel *textLabelIWCH_2 = nullptr;
    QSpinBox *spinBoxIPWCH_PI = nullptr;

    // "Time restart"
    QWidget *page2_4 = nullptr;
    QCheckBox *checkBoxTR_NTPR = nullptr;
    QCheckBox *checkBoxTR_STR = nullptr;
    QSpinBox *spinBoxNTPH = nullptr;
    QLabel *textLabel4_6 = nullptr;
    QSpinBox *spinBoxNTPM = nullptr;
    QLabel *textLabel5_7 = nullptr;
    QSpinBox *spinBoxNTPS = nullptr;
    QSpinBox *spinBoxSTRH = nullptr;
    QLabel *textLabel4_6_3 = nullptr;
    QSpinBox *spinBoxSTRM = nullptr;
    QLabel *textLabel5_7_3 = nullptr;
    QSpinBox *spinBoxSTRS = nullptr;

    void buildPing();
    void buildRestart();
};
