#pragma once

#include <QWidget>

#include "config/core/configimage.h"
#include "config/pagekit.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// Page "SNTP time" of the configuration editor: the time servers and the
// port they are reached through.
class SntpPage : public QWidget
{
    Q_OBJECT
public:
    explicit SntpPage(QWidget *parent = nullptr);

    void languageChange();

    void showValues(const ConfigRecord &r);
    editor::Check storeValues(ConfigRecord &r) const;
    // "SNTP time" is ticked.
    bool sntpOn() const;

signals:
    void rulesChanged();

private:
    QCheckBox *checkBoxSNTP = nullptr;
    QLabel *textLabel1_6 = nullptr;
    QLabel *textLabel2_4 = nullptr;
    QLabel *textLabel3_7 = nullptr;
    QLabel *textLabel4_5 = nullptr;
    QLineEdit *sntpIP1 = nullptr;
    QLineEdit *sntpIP2 = nullptr;
    QLineEdit *sntpIP3 = nullptr;
    QLineEdit *sntpIP4 = nullptr;
    QGroupBox *buttonGroup25 = nullptr;
    QRadioButton *radioButtonSNTPD3 = nullptr;
    QRadioButton *radioButtonSNTPD2 = nullptr;
    QRadioButton *radioButtonSNTPD1 = nullptr;
};
