/*
 * Declares FirewallPage, a widget whose tool box holds port filtering, MAC filtering and the ARP
 * table for one ConfigRecord. Public methods load a record into the widgets, store it back item by
 * item, and expose layout fitting and tab order. The arrays of per-row widgets are sized by
 * configimage's counts, so the same index k addresses a widget and its record entry.
 */
#pragma once

#include <QList>
#include <QWidget>

#include <array>

#include "config/core/configimage.h"
#include "config/pagekit.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolBox;
class QValidator;

// Page "Firewall" of the configuration editor: port filtering, MAC
// filtering and the ARP table.
class FirewallPage : public QWidget
{
    Q_OBJECT
public:
    // Taken from configimage, so lineEditMF and lineEditAIP1/AIP2 have exactly as many entries as
    // the record arrays the loops index with the same k.
    static constexpr int MacFilterCount = configimage::MacFilterCount;
    static constexpr int ArpCount = configimage::ArpPairCount;

    explicit FirewallPage(QWidget *parent = nullptr);

    void languageChange();

    void showValues(const ConfigRecord &r);
    // storePortFilter and storeArpDevice return nothing, because their widgets hold only storable
    // values. The two Check results name the first field that failed to parse.
    void storePortFilter(ConfigRecord &r) const;
    editor::Check storeMacFilter(ConfigRecord &r) const;
    editor::Check storeArpTable(ConfigRecord &r) const;
    void storeArpDevice(ConfigRecord &r) const;

    // Applies the validator to the MAC fields of both the MAC filter and the ARP table.
    void setMacValidator(QValidator *validator);
    void fitToolBox();
    // The page's parts of the editor's keyboard focus order: the port and
    // MAC filters, then the ARP table.
    QList<QWidget *> filterFocusChain() const;
    QList<QWidget *> arpFocusChain() const;

private:
    // Items in order: port filtering at 0, MAC filtering at 1 and the ARP table at 2, as the
    // constructor builds them.
    QToolBox *toolBox1 = nullptr;

    // "Port filtering"
    QWidget *page1_2 = nullptr;
    QGroupBox *groupBox7 = nullptr;
    QLabel *textLabel8_3 = nullptr;
    QLabel *textLabel10 = nullptr;
    QLabel *textLabel9 = nullptr;
    QSpinBox *spinBox11 = nullptr;
    QSpinBox *spinBox12 = nullptr;
    QSpinBox *spinBox13 = nullptr;
    QCheckBox *checkBox14 = nullptr;
    QCheckBox *checkBox10 = nullptr;
    QCheckBox *checkBox9 = nullptr;
    QCheckBox *checkBox11 = nullptr;
    QCheckBox *checkBox13 = nullptr;
    QCheckBox *checkBox12 = nullptr;
    QCheckBox *checkBox15 = nullptr;
    QGroupBox *buttonGroup23 = nullptr;
    QRadioButton *radioButton49 = nullptr;
    QRadioButton *radioButton50 = nullptr;
    QGroupBox *buttonGroup24 = nullptr;
    QRadioButton *radioButton51 = nullptr;
    QRadioButton *radioButton52 = nullptr;

    // "MAC filtering": MAC k (0-based) is lineEditMF[k], named "lineEditMF1" .. "lineEditMF16".
    QWidget *page2_2 = nullptr;
    QGroupBox *groupBox7_3 = nullptr;
    // The arrays start out all null and are filled only by buildMacFilter and buildArpTable.
    std::array<QLabel *, MacFilterCount> macFilterLabels{};
    std::array<QLineEdit *, MacFilterCount> lineEditMF{};
    QGroupBox *buttonGroup23_2 = nullptr;
    QRadioButton *radioButton53 = nullptr;
    QRadioButton *radioButton54 = nullptr;
    QGroupBox *buttonGroup24_2 = nullptr;
    QRadioButton *radioButton55 = nullptr;
    QRadioButton *radioButton56 = nullptr;

    // "ARP table": pair k (0-based) is lineEditAIP1[k] / lineEditAIP2[k],
    // named "lineEditAIP1_1" .. "lineEditAIP1_10" and "lineEditAIP2_1" .. "lineEditAIP2_10".
    QWidget *page3 = nullptr;
    QGroupBox *buttonGroup32 = nullptr;
    QRadioButton *radioButtonARPE = nullptr;
    QRadioButton *radioButtonARPW = nullptr;
    QLabel *textLabel20 = nullptr;
    std::array<QLabel *, ArpCount> arpIpLabels{};
    std::array<QLineEdit *, ArpCount> lineEditAIP1{};
    QLabel *textLabel21 = nullptr;
    std::array<QLabel *, ArpCount> arpMacLabels{};
    std::array<QLineEdit *, ArpCount> lineEditAIP2{};
    QGroupBox *buttonGroup23_2_2 = nullptr;
    QRadioButton *radioButton57 = nullptr;
    QRadioButton *radioButton58 = nullptr;
    QGroupBox *buttonGroup24_3 = nullptr;
    QRadioButton *radioButton59 = nullptr;
    QRadioButton *radioButton60 = nullptr;

    void buildPortFilter();
    void buildMacFilter();
    void buildArpTable();
};
