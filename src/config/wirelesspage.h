#pragma once

#include <QWidget>

#include <array>

#include "config/core/configimage.h"
#include "config/pagekit.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolBox;
class QValidator;
class QVBoxLayout;

// Page "Wireless" of the configuration editor: the basic and the advanced
// settings of the device's radio.
class WirelessPage : public QWidget
{
    Q_OBJECT
public:
    explicit WirelessPage(QWidget *parent = nullptr);

    void languageChange();

    void showBasic(const ConfigRecord &r);
    // The advanced settings up to the key index; "Hex" is checked after them.
    void showAdvanced(const ConfigRecord &r);
    // The four keys in the length the shown 64/128-bit choice gives.
    void showKeys(const ConfigRecord &r);
    void showAuthentication(const ConfigRecord &r);
    // Gives the key fields the length limit and validator of the key form
    // the radio buttons choose; returns that length (0 without a form).
    int applyKeyForm();
    editor::Check storeBasic(ConfigRecord &r) const;
    editor::Check storeAdvanced(ConfigRecord &r, int keyLength) const;
    // "Allow full client bridge" into the record, checked beside WDS first.
    bool fullClientBridge() const;
    void storeFullClientBridge(ConfigRecord &r) const;

    // "Access point" is the chosen network type.
    bool accessPointMode() const;
    // Enables what the chipset, the network type, the TX power boxes and WEP
    // allow. While WEP is on the keys get their form too: returns its length
    // then, else 0.
    int updateEnables();
    void clearKeys();
    // XI325 (chip 1) and XI300 (chip 2) exclude each other: when the box of
    // `chip` is ticked, the other one is unticked.
    void uncheckOtherChip(int chip);
    // Keys typed or loaded are read as hexadecimal digits.
    void chooseHexKeys();
    void setMacValidator(QValidator *validator);
    void fitToolBox();

signals:
    // A choice that other widgets' enabling depends on was made.
    void rulesChanged();
    // A key form was clicked: the keys no longer fit it.
    void keyFormClicked();
    // XI325 or XI300 was clicked.
    void chip1Clicked();
    void chip2Clicked();

private:
    QToolBox *toolBoxWL = nullptr;

    // "Basic Wireless"
    QWidget *BW = nullptr;
    QGroupBox *ButtonGroup1 = nullptr;
    QLineEdit *lineEdit1 = nullptr;
    QLabel *MACLabel = nullptr;
    QRadioButton *radioButton2 = nullptr;
    QRadioButton *radioButton1 = nullptr;
    QGroupBox *ButtonGroup2 = nullptr;
    QRadioButton *radioButton3 = nullptr;
    QRadioButton *radioButton4 = nullptr;
    QGroupBox *groupBox1 = nullptr;
    QComboBox *comboBox1 = nullptr;
    QGroupBox *buttonGroup4 = nullptr;
    QRadioButton *radioButton5 = nullptr;
    QRadioButton *radioButton6 = nullptr;
    QRadioButton *radioButton6_1 = nullptr;
    QSpinBox *spinBox1 = nullptr;
    QLabel *textLabel3 = nullptr;
    QLabel *textLabel4 = nullptr;
    QLabel *textLabel2 = nullptr;
    QLineEdit *lineEdit3 = nullptr;
    QLineEdit *lineEdit2 = nullptr;
    QGroupBox *buttonGroupRoaming = nullptr;
    QRadioButton *radioButtonRoaA = nullptr;
    QRadioButton *radioButtonRoaF = nullptr;

    // "Advanced Wireless". RBTX[n - 1] is "RBTXn", checkBoxBR[n - 1] is
    // "checkBoxBRn", checkBoxSR[n - 1] is "checkBoxSRn", lineEditK[n - 1] is "lineEditKn".
    QWidget *AW = nullptr;
    QGroupBox *buttonGroup5 = nullptr;
    std::array<QRadioButton *, 5> RBTX{};
    QGroupBox *ButtonGroup6 = nullptr;
    QRadioButton *radioButton12 = nullptr;
    QRadioButton *radioButton13 = nullptr;
    QRadioButton *radioButton14 = nullptr;
    QCheckBox *checkBoxFC = nullptr;
    QGroupBox *buttonGroup5_3 = nullptr;
    std::array<QCheckBox *, 4> checkBoxSR{};
    QGroupBox *groupBox3 = nullptr;
    QLabel *textLabelRTS = nullptr;
    QSpinBox *spinBox3 = nullptr;
    QLabel *textLabelFrag = nullptr;
    QSpinBox *spinBox4 = nullptr;
    QGroupBox *buttonGroup5_2 = nullptr;
    std::array<QCheckBox *, 4> checkBoxBR{};
    QGroupBox *buttonGroup6 = nullptr;
    QCheckBox *checkBoxAWT1 = nullptr;
    QCheckBox *checkBoxAWT2 = nullptr;
    QSpinBox *spinBox2 = nullptr;
    QLabel *textLabel1 = nullptr;

    QGroupBox *groupBox2 = nullptr;
    QGroupBox *buttonGroup11_2 = nullptr;
    QRadioButton *radioButtonAW9 = nullptr;
    QRadioButton *radioButtonAW10 = nullptr;
    QRadioButton *radioButtonAW11 = nullptr;
    QGroupBox *buttonGroup7 = nullptr;
    QRadioButton *radioButtonAW12 = nullptr;
    QRadioButton *radioButtonAW13 = nullptr;
    QRadioButton *radioButtonAW14 = nullptr;
    QLabel *textLabel3_2 = nullptr;
    QCheckBox *checkBox4 = nullptr;
    QGroupBox *buttonGroup9 = nullptr;
    QCheckBox *checkBox3 = nullptr;
    QGroupBox *buttonGroup11 = nullptr;
    QRadioButton *radioButtonAW15 = nullptr;
    QRadioButton *radioButtonAW16 = nullptr;
    QGroupBox *buttonGroup10 = nullptr;
    QRadioButton *radioButtonAW17 = nullptr;
    QRadioButton *radioButtonAW18 = nullptr;
    QLabel *textLabel5 = nullptr;
    QSpinBox *spinBox5 = nullptr;
    QLabel *textLabel6 = nullptr;
    QLabel *textLabel7 = nullptr;
    QLabel *textLabel8 = nullptr;
    QLabel *textLabel2_2 = nullptr;
    std::array<QLineEdit *, configimage::KeyCount> lineEditK{};
    QCheckBox *checkBoxAW3 = nullptr;
    QGroupBox *buttonGroup19 = nullptr;
    QRadioButton *radioButtonAW19 = nullptr;
    QRadioButton *radioButtonAW20 = nullptr;
    QRadioButton *radioButtonAW21 = nullptr;

    QValidator *hexKeys = nullptr;
    QValidator *asciiKeys = nullptr;

    void buildBasic();
    void buildAdvanced();
    void buildRates(QGridLayout *grid);
    void buildSecurity(QVBoxLayout *itemLayout);
};
