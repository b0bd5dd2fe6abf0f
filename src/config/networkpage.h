#pragma once

#include <QWidget>

#include <array>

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
    static constexpr int LineCount = 13;
    static constexpr int ForwardCount = 5;

    explicit NetworkPage(QWidget *parent = nullptr);

    // Sets every text, mask and combo-box item of the page.
    void languageChange();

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

private:
    void buildLines();
    void buildForwards();
};
