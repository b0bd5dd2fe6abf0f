/*
 * Builds the "Network" page: a tool box with the network lines table as item 0 and port forwarding
 * as item 1. Each line has IP, mask and gateway fields plus a device combo whose items carry
 * device codes. deviceKept marks lines whose stored code has no item, so storeLines leaves that
 * code alone until the user picks a device. languageChange fills the combos, removeMissingDevices
 * trims them, and showLines then looks codes up in what is left. The store methods stop at the
 * first unparsable field, and checkDhcpRange tests stored line addresses against a DHCP range.
 */
#include "config/networkpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBox>
#include <QVBoxLayout>

#include "config/core/configfields.h"
#include "config/pagekit.h"

using namespace editor;

namespace
{
// The forward groups and their labels were copied one from another, so
// their names grow by copy suffixes rather than by number.
const char *const forwardSuffix[NetworkPage::ForwardCount] = {"", "_2", "_2_2", "_2_2_2", "_2_2_3"};

// Appends the copy suffix of forward entry to base. For example, suffixed("textLabel2_8", 2) gives
// "textLabel2_8_2_2". entry must be below ForwardCount.
QString suffixed(const char *base, int entry)
{
    return QLatin1String(base) + QLatin1String(forwardSuffix[entry]);
}

// The device items in the order of their codes.
QStringList deviceNames()
{
    // Each name's index equals its device code, so names.at(6) is "Eth1". showLines relies on this
    // to name a code that no item carries.
    return {text("None"), text("Wlan0"), text("Eth0"), text("Wlap0"), text("Nat0"), text("Etc0"),
            text("Eth1"), text("Nat1"),  text("Etc1"), text("Wlan1"), text("Wlap1")};
}
} // namespace

NetworkPage::NetworkPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabPage"));
    toolBoxNetwork = new QToolBox(this);
    toolBoxNetwork->setObjectName(QStringLiteral("toolBoxNetwork"));
    pageLayout(this)->addWidget(toolBoxNetwork);

    buildLines();
    buildForwards();
    // Opens the network lines item, index 0, at start.
    toolBoxNetwork->setCurrentIndex(0);
}

void NetworkPage::buildLines()
{
    QVBoxLayout *itemLayout = nullptr;
    page1 = makeItem(this, QStringLiteral("page1"), &itemLayout);

    auto *grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    textLabel5_3 = makeLabel(page1, QStringLiteral("textLabel5_3"));
    textLabel6_3 = makeLabel(page1, QStringLiteral("textLabel6_3"));
    textLabel7_3 = makeLabel(page1, QStringLiteral("textLabel7_3"));
    textLabel8_4 = makeLabel(page1, QStringLiteral("textLabel8_4"));
    grid->addWidget(textLabel5_3, 0, 0);
    grid->addWidget(textLabel6_3, 0, 1);
    grid->addWidget(textLabel7_3, 0, 2);
    grid->addWidget(textLabel8_4, 0, 3);

    // Row 0 holds the headings, and line k sits on row k + 1 with IP, mask, gateway and device in
    // columns 0 to 3.
    for (int k = 0; k < LineCount; ++k) {
        lineEditNet1[k] = makeIpField(page1, numbered("lineEditNet1", k + 1));
        lineEditNet2[k] = makeIpField(page1, numbered("lineEditNet2", k + 1));
        lineEditNet3[k] = makeIpField(page1, numbered("lineEditNet3", k + 1));
        comboBoxN1[k] = new QComboBox(page1);
        comboBoxN1[k]->setObjectName(numbered("comboBoxN1", k + 1));
        grid->addWidget(lineEditNet1[k], k + 1, 0);
        grid->addWidget(lineEditNet2[k], k + 1, 1);
        grid->addWidget(lineEditNet3[k], k + 1, 2);
        grid->addWidget(comboBoxN1[k], k + 1, 3);
        // Choosing any item, even the one already shown, ends the keeping. storeLines then writes
        // the chosen code, and the tooltip that explained the kept code is cleared.
        connect(comboBoxN1[k], qOverload<int>(&QComboBox::activated), this, [this, k] {
            deviceKept[k] = false;
            comboBoxN1[k]->setToolTip(QString());
        });
    }
    itemLayout->addLayout(grid);
    itemLayout->addStretch();
    toolBoxNetwork->addItem(page1, QStringLiteral("Network settings"));
}

void NetworkPage::buildForwards()
{
    QVBoxLayout *itemLayout = nullptr;
    page2 = makeItem(this, QStringLiteral("page2"), &itemLayout);

    for (int k = 0; k < ForwardCount; ++k) {
        // Group boxes and labels take copy-suffixed names. The other widgets are numbered from 1.
        QGroupBox *box = makeRadioGroup(page2, suffixed("buttonGroup29", k));
        buttonGroup29[k] = box;
        checkBoxPF1[k] = new QCheckBox(box);
        checkBoxPF1[k]->setObjectName(numbered("checkBoxPF1", k + 1));
        radioButtonPFT1[k] = makeRadio(box, numbered("radioButtonPFT1", k + 1));
        radioButtonPFU1[k] = makeRadio(box, numbered("radioButtonPFU1", k + 1));
        textLabel2_8[k] = makeLabel(box, suffixed("textLabel2_8", k));
        spinBoxPF1[k] = makeSpinBox(box, numbered("spinBoxPF1", k + 1), 0, 65535);
        textLabel1_9[k] = makeLabel(box, suffixed("textLabel1_9", k));
        lineEditPF1[k] = makeIpField(box, numbered("lineEditPF1", k + 1));
        comboBoxPFD1[k] = new QComboBox(box);
        comboBoxPFD1[k]->setObjectName(numbered("comboBoxPFD1", k + 1));
        comboBoxPFD1[k]->setFixedWidth(80);

        // One row per forward: enable box, TCP/UDP column, port column, address column and device
        // combo, with stretches between them.
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(11, 6, 11, 6);
        row->setSpacing(6);
        row->addWidget(checkBoxPF1[k]);
        row->addStretch();
        auto *protocol = new QVBoxLayout();
        protocol->setSpacing(2);
        protocol->addWidget(radioButtonPFT1[k]);
        protocol->addWidget(radioButtonPFU1[k]);
        row->addLayout(protocol);
        row->addStretch();
        auto *port = new QVBoxLayout();
        port->setSpacing(2);
        port->addWidget(textLabel2_8[k]);
        port->addWidget(spinBoxPF1[k]);
        row->addLayout(port);
        row->addStretch();
        auto *address = new QVBoxLayout();
        address->setSpacing(2);
        address->addWidget(textLabel1_9[k]);
        address->addWidget(lineEditPF1[k]);
        row->addLayout(address);
        row->addStretch();
        row->addWidget(comboBoxPFD1[k]);
        itemLayout->addWidget(box);
    }
    itemLayout->addStretch();
    toolBoxNetwork->addItem(page2, QStringLiteral("Port forwarding"));
}

void NetworkPage::languageChange()
{
    textLabel5_3->setText(text("IP address"));
    textLabel6_3->setText(text("Net mask"));
    textLabel7_3->setText(text("Gateway"));
    textLabel8_4->setText(text("Device"));
    const QStringList devices = deviceNames();
    for (int k = 0; k < LineCount; ++k) {
        // The IP masks are set here rather than at construction.
        lineEditNet1[k]->setInputMask(ipMask());
        lineEditNet2[k]->setInputMask(ipMask());
        lineEditNet3[k]->setInputMask(ipMask());
        setComboItems(comboBoxN1[k], devices);
    }

    static const char *const titles[ForwardCount] = {"Port forward 1", "Port forward 2", "Port forward 3",
                                                     "Port forward 4", "Port forward 5"};
    // Item 0 is ETH0 and item 1 is ETH1, the positions showForwards and storeForwards map to
    // ForwardEth0 and ForwardEth1.
    const QStringList ports = {text("ETH0"), text("ETH1")};
    for (int k = 0; k < ForwardCount; ++k) {
        buttonGroup29[k]->setTitle(text(titles[k]));
        checkBoxPF1[k]->setText(text("Enable"));
        radioButtonPFT1[k]->setText(text("TCP"));
        radioButtonPFU1[k]->setText(text("UDP"));
        textLabel2_8[k]->setText(text("Port:"));
        textLabel1_9[k]->setText(text("IP address:"));
        lineEditPF1[k]->setInputMask(ipMask());
        setComboItems(comboBoxPFD1[k], ports);
    }
}

void NetworkPage::showForwards(const ConfigRecord &r)
{
    for (int k = 0; k < ForwardCount; ++k) {
        const PortForward &f = r.portForwards[k];
        // Only enable == 1 ticks the box.
        checkBoxPF1[k]->setChecked(f.enable == 1);
        setButtonChecked(radioButtonPFU1[k], f.protocol == configimage::ProtocolUdp);
        // Any protocol code other than ProtocolUdp shows TCP, and storeForwards writes it back as
        // ProtocolTcp.
        setButtonChecked(radioButtonPFT1[k], f.protocol != configimage::ProtocolUdp);
        spinBoxPF1[k]->setValue(f.port);
        lineEditPF1[k]->setText(ipText(f.ip));
        // Any device code other than ForwardEth1 shows item 0 and is stored back as ForwardEth0.
        comboBoxPFD1[k]->setCurrentIndex(f.device == configimage::ForwardEth1 ? 1 : 0);
    }
}

void NetworkPage::showLines(const ConfigRecord &r)
{
    for (int k = 0; k < LineCount; ++k) {
        const NetLine &line = r.netLines[k];
        lineEditNet1[k]->setText(ipText(line.ip));
        lineEditNet2[k]->setText(ipText(line.mask));
        lineEditNet3[k]->setText(ipText(line.gateway));
        // Items carry their device codes, so a shortened list still finds its code.
        QComboBox *box = comboBoxN1[k];
        // findData gives -1 when no item carries the code, and setCurrentIndex(-1) leaves nothing
        // selected, so the placeholder shows. For example, code 6 after Eth1 was removed shows
        // "(Eth1)" and sets deviceKept.
        const int item = box->findData(int(line.device));
        deviceKept[k] = item < 0;
        box->setCurrentIndex(item);
        // A code this device lacks shows no item: its name in brackets
        // instead, never the name of another device.
        const QStringList names = deviceNames();
        // A code beyond the name list is named by number, so 20 shows as "(code 20)".
        const QString name = line.device < names.size() ? names.at(line.device) : text("code %1").arg(int(line.device));
        box->setPlaceholderText(item < 0 ? QStringLiteral("(%1)").arg(name) : QString());
        box->setToolTip(
            item < 0 ? text("This Tarv device has no %1.\nThe line keeps it until you choose a device.").arg(name)
                     : QString());
    }
}

// Removes each code from missingDeviceCodes from every line's combo, skipping codes already
// absent. Removal is by item data, not position, so the other items keep their codes. It must run
// before showLines for the lookups there to see the trimmed list.
void NetworkPage::removeMissingDevices(bool hasEth1, bool hasWlan1)
{
    for (QComboBox *box : comboBoxN1)
        for (int code : missingDeviceCodes(hasEth1, hasWlan1)) {
            const int item = box->findData(code);
            if (item >= 0)
                box->removeItem(item);
        }
}

// Checks each line's IP, mask and gateway in that order and refuses the first that fails. Earlier
// lines and fields are already written by then. The device is written only if the user picked an
// item since showLines and one is selected. Otherwise the stored code stays.
Check NetworkPage::storeLines(ConfigRecord &r) const
{
    for (int k = 0; k < LineCount; ++k) {
        const int n = k + 1;
        NetLine &line = r.netLines[k];
        if (!ipFromText(lineEditNet1[k]->text(), line.ip))
            return refuse(lineEditNet1[k],
                          n == 1 ? text("You entered wrong IP address\nin Network table, line 1.")
                                 : text("You entered bad IP address \nin Network table, line %1.").arg(n));
        if (!ipFromText(lineEditNet2[k]->text(), line.mask)) {
            QString message = text("You entered wrong netmask  \nin Network table, line %1.").arg(n);
            if (n == 1)
                message = text("You entered wrong netmask\nin Network table, line 1.");
            else if (n == 2)
                message = text("You entered wrong netmask  \nin Network table,  line 2.");
            return refuse(lineEditNet2[k], message);
        }
        if (!ipFromText(lineEditNet3[k]->text(), line.gateway))
            return refuse(lineEditNet3[k],
                          n == 6 ? text("You entered wrong Gateway address\nin Network table, line 6.")
                                 : text("You entered wrong Gateway address  \nin Network table, line %1.").arg(n));
        const int item = comboBoxN1[k]->currentIndex();
        if (!deviceKept[k] && item >= 0)
            line.device = static_cast<std::uint8_t>(comboBoxN1[k]->itemData(item).toInt());
    }
    return std::nullopt;
}

// Enable, protocol and port are written before the IP is parsed. A bad IP in one forward therefore
// leaves those three updated and its device unchanged. The message carries no line number.
Check NetworkPage::storeForwards(ConfigRecord &r) const
{
    for (int k = 0; k < ForwardCount; ++k) {
        PortForward &f = r.portForwards[k];
        f.enable = flag(checkBoxPF1[k]);
        f.protocol = radioButtonPFU1[k]->isChecked() ? configimage::ProtocolUdp : configimage::ProtocolTcp;
        f.port = static_cast<std::uint16_t>(spinBoxPF1[k]->value());
        if (!ipFromText(lineEditPF1[k]->text(), f.ip))
            return refuse(lineEditPF1[k], text("You entered wrong  IP  address\nin Port forwarding table. "));
        f.device = comboBoxPFD1[k]->currentIndex() == 1 ? configimage::ForwardEth1 : configimage::ForwardEth0;
    }
    return std::nullopt;
}

Check NetworkPage::checkDhcpRange(const ConfigRecord &r, const Ip &from, const Ip &to) const
{
    for (int k = 0; k < LineCount; ++k) {
        const std::uint32_t address = ipValue(r.netLines[k].ip);
        if (address < ipValue(from) || address > ipValue(to))
            continue;
        const int n = k + 1;
        const QString message =
            n <= 7 ? text("You  entered wrong IP address in Network table, line %1.\nThis address is used for DHCP "
                          "server (see DHCP table).")
                   : text("You  entered wrong IP address in Network table, line %1.\nThis address is used for DHCP "
                          "server. (see DHCP table)");
        BadField bad{lineEditNet1[k], message.arg(n), true, false, -1};
        return bad;
    }
    return std::nullopt;
}

void NetworkPage::updateEnables(bool hasEth1)
{
    // Item 1 is port forwarding. Both the tool box item and its page follow hasEth1.
    toolBoxNetwork->setItemEnabled(1, hasEth1);
    // The item's contents too, should a refused field ever open it.
    page2->setEnabled(hasEth1);
}

void NetworkPage::fitToolBox()
{
    editor::fitToolBox(toolBoxNetwork);
}

// Row by row: IP, mask, gateway, then device. The port forwarding widgets are not in the chain.
QList<QWidget *> NetworkPage::focusChain() const
{
    QList<QWidget *> chain;
    for (int k = 0; k < LineCount; ++k)
        chain << lineEditNet1[k] << lineEditNet2[k] << lineEditNet3[k] << comboBoxN1[k];
    return chain;
}
