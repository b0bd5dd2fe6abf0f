#pragma once

#include <QWidget>

#include <array>

#include "config/core/configimage.h"
#include "config/pagekit.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolBox;
class QValidator;

// Page "Access point" of the configuration editor: the associated MAC
// addresses, WDS and the access point's own settings.
class AccessPointPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MacCount = configimage::AssocMacCount;

    explicit AccessPointPage(QWidget *parent = nullptr);

    void languageChange();

    void showValues(const ConfigRecord &r);
    // "Split ethernet" is offered only by a device with a second Ethernet port.
    void showSplitEthernet(const ConfigRecord &r);
    editor::Check storeAssociated(ConfigRecord &r) const;
    void storeAccessPoint(ConfigRecord &r) const;
    void storeSplitEthernet(ConfigRecord &r) const;
    editor::Check storeLateAssociated(ConfigRecord &r) const;
    // WDS and a full client bridge cannot go together: refuses WDS when
    // the bridge is on.
    editor::Check refuseWdsBeside(bool fullClientBridge) const;

    // The MAC fields follow "MAC enable", the WDS MAC "WDS enable".
    void updateEnables();
    void setMacValidator(QValidator *validator);
    void fitToolBox();

signals:
    void rulesChanged();

private:
    QToolBox *toolBox5 = nullptr;

    // "Associated MAC": MAC n is lineEditAP1[n - 1], named "lineEditAP1" for
    // n = 1 and "lineEditAP1_n" after; its label is assocMacLabels[n - 1].
    QWidget *page1_3 = nullptr;
    QGroupBox *groupBox7_2 = nullptr;
    std::array<QLabel *, MacCount> assocMacLabels{};
    std::array<QLineEdit *, MacCount> lineEditAP1{};
    QCheckBox *checkBoxAP1 = nullptr;

    // "WDS MAC"
    QWidget *page2_3 = nullptr;
    QGroupBox *groupBox9 = nullptr;
    QCheckBox *checkBoxWDS = nullptr;
    QLabel *textLabel41 = nullptr;
    QLineEdit *lineEditAPWDS = nullptr;
    QCheckBox *checkBoxSplEth = nullptr;
    QCheckBox *checkBoxAP2 = nullptr;
    QLabel *textLabel1_3 = nullptr;
    QSpinBox *spinBoxAP1 = nullptr;
    QLabel *textLabel2_5 = nullptr;
    QSpinBox *spinBoxAP2 = nullptr;
    QLabel *textLabel3_4 = nullptr;
    QSpinBox *spinBoxAP3 = nullptr;
    QCheckBox *checkBoxAP3 = nullptr;

    // The MAC numbers (1-based) in the order their cells were created, which
    // is also their keyboard focus order.
    static const std::array<int, MacCount> creationOrder;

    void buildAssociated();
    void buildWds();
};
