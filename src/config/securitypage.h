/*
 * Declares the Security tab of the configuration editor. showValues fills the page from a
 * ConfigRecord, and the store methods write its controls back into one. Those returning
 * editor::Check report a refused entry the same way the SNTP page does, where an empty result
 * means everything was stored. The remaining signals are handled by the main window: rulesChanged
 * makes it rerun Update across all pages, the log signals open the success and error logs, and
 * passwordChangeAsked opens the new-password dialog.
 */
#pragma once

#include <QList>
#include <QWidget>

#include "config/core/configimage.h"
#include "config/pagekit.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QValidator;

// Page "Security" of the configuration editor: password, access checks,
// SNMP, temperature switch-off, Ethernet ports and the device logs.
class SecurityPage : public QWidget
{
    Q_OBJECT
public:
    explicit SecurityPage(QWidget *parent = nullptr);

    void languageChange();

    // Copies the record into the widgets only; the enable rules are applied separately through
    // updateEnables.
    void showValues(const ConfigRecord &r);
    // Each store method writes only its own group of fields, so the caller must call every one of
    // them to store the whole page.
    editor::Check storeAccessChecks(ConfigRecord &r) const;
    editor::Check storeSnmpPasswords(ConfigRecord &r) const;
    void storePorts(ConfigRecord &r) const;
    editor::Check storeTrap(ConfigRecord &r) const;
    void storeTemperature(ConfigRecord &r) const;

    // The temperature switch-off belongs to devices without a second port;
    // each second access check needs its first one, and unticking the
    // first unticks the second.
    void updateEnables(bool hasEth1);
    // The validator object is handed in from outside; the page does not build its own.
    void setMacValidator(QValidator *validator);
    // The page's part of the editor's keyboard focus order.
    QList<QWidget *> focusChain() const;

signals:
    // The main window connects this to its Update, which runs the enable rules of every page.
    void rulesChanged();
    // "Change" beside "System password:".
    void passwordChangeAsked();
    // Connected to the main window's ShowSlog; errorLogAsked goes to ShowElog.
    void successLogAsked();
    void errorLogAsked();

private:
    QLabel *textLabel14 = nullptr;
    QPushButton *pushButtonSECCH1 = nullptr;

    QGroupBox *buttonGroupSEC2 = nullptr;
    QRadioButton *radioButtonMDX1 = nullptr;
    QRadioButton *radioButtonMDX2 = nullptr;
    QRadioButton *radioButtonMDX3 = nullptr;

    QCheckBox *checkBoxSec2 = nullptr;
    QLineEdit *lineEditSecMac = nullptr;
    QCheckBox *checkBoxSec3 = nullptr;
    QLineEdit *lineEditSecIP = nullptr;
    QCheckBox *checkBoxSec2_2 = nullptr;
    QLineEdit *lineEditSecMac2 = nullptr;
    QCheckBox *checkBoxSec3_2 = nullptr;
    QLineEdit *lineEditSecIP2 = nullptr;

    QLabel *textLabel5_6 = nullptr;
    QLabel *textLabelSTpass = nullptr;
    QLineEdit *lineEditSNMPIP = nullptr;
    QLineEdit *lineEditSTpass = nullptr;
    QLabel *textLabelSNTgtw = nullptr;
    QLabel *textLabelSTpass_2 = nullptr;
    QLineEdit *lineEditSNTgtw = nullptr;
    QLineEdit *lineEditSIpass = nullptr;

    QGroupBox *groupBox9_2 = nullptr;
    QCheckBox *checkBoxSNMPRE = nullptr;
    QLabel *textLabel1_10 = nullptr;
    QLineEdit *lineEditSNMPRP = nullptr;

    QSpinBox *spinBoxTRAP = nullptr;
    QLabel *textLabel1_7 = nullptr;
    QGroupBox *buttonGroup26 = nullptr;
    QRadioButton *radioButtonSNMPD1 = nullptr;
    QRadioButton *radioButtonSNMPD2 = nullptr;

    QCheckBox *checkBoxTempEn = nullptr;
    QLabel *textLabel1_8 = nullptr;
    QSpinBox *spinBoxTemp = nullptr;

    QCheckBox *checkBoxSec4 = nullptr;
    QCheckBox *checkBoxSec6 = nullptr;
    QCheckBox *checkBoxSec5 = nullptr;
    QCheckBox *checkBoxSec7 = nullptr;

    QGroupBox *buttonGroupDE0 = nullptr;
    QRadioButton *radioButtonETH0E = nullptr;
    QRadioButton *radioButtonETH0D = nullptr;
    QGroupBox *buttonGroupDE1 = nullptr;
    QRadioButton *radioButtonETH1E = nullptr;
    QRadioButton *radioButtonETH1D = nullptr;

    QPushButton *pushButton5 = nullptr;
    QPushButton *pushButton6 = nullptr;
};
