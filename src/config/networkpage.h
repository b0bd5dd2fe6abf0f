#pragma once

#include <QList>
#include <QWidget>

#include <array>

#include "config/core/configimage.h"
#include "config/pagekit.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolBox;
class QVBoxLayout;

// Page "Network" of the configuration editor: the 13 network lines and the
// five port forwards.
class NetworkPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int LineCount = configimage::NetLineCount;
    static constexpr int ForwardCount = configimage::PortForwardCount;

    explicit NetworkPage(QWidget *parent = nullptr);

    // Sets every text, mask and combo-box item of the page.
    void languageChange();

    void showForwards(const ConfigRecord &r);
    void showLines(const ConfigRecord &r);
    // Takes the devices a device lacks out of every line's list.
    void removeMissingDevices(bool hasEth1, bool hasWlan1);
    editor::Check storeLines(ConfigRecord &r) const;
    editor::Check storeForwards(ConfigRecord &r) const;
    // The first line whose address lies within from..to, a DHCP server's range.
    editor::Check checkDhcpRange(const ConfigRecord &r, const Ip &from, const Ip &to) const;

    // Port forwarding is a matter of devices with a second Ethernet port.
    void updateEnables(bool hasEth1);
    void fitToolBox();
    // The page's part of the editor's keyboard focus order.
    QList<QWidget *> focusChain() const;

private:
    QToolBox *toolBoxNetwork = nullptr;

    // "Network settings": line k (0-based) is lineEditNet1[k] and so on,
    // named "lineEditNet1", "lineEditNet1_2", ..., "lineEditNet1_13".
    QWidget *page1 = nullptr;
    QLabel *textLabel5_3 = nullptr;
    QLabel *textLabel6_3 = nullptr;
    QLabel *textLabel7_3 = nullptr;
    QLabel *textLabel8_4 = nullptr;
    std::array<QLineEdit *, LineCount> lineEditNet1{};
    std::array<QLineEdit *, LineCount> lineEditNet2{};
    std::array<QLineEdit *, LineCount> lineEditNet3{};
    std::array<QComboBox *, LineCount> comboBoxN1{};

    // "Port forwarding": entry k (0-based), named "checkBoxPF1", "checkBoxPF1_2", ...
    QWidget *page2 = nullptr;
    std::array<QGroupBox *, ForwardCount> buttonGroup29{};
    std::array<QCheckBox *, ForwardCount> checkBoxPF1{};
    std::array<QRadioButton *, ForwardCount> radioButtonPFT1{};
    std::array<QRadioButton *, ForwardCount> radioButtonPFU1{};
    std::array<QLabel *, ForwardCount> textLabel2_8{};
    std::array<QSpinBox *, ForwardCount> spinBoxPF1{};
    std::array<QLabel *, ForwardCount> textLabel1_9{};
    std::array<QLineEdit *, ForwardCount> lineEditPF1{};
    std::array<QComboBox *, ForwardCount> comboBoxPFD1{};

    // A line whose device code its list cannot show keeps that code until
    // the user picks a device for the line: a store never rewrites it.
    std::array<bool, LineCount> deviceKept{};

    void buildLines();
    void buildForwards();
};
