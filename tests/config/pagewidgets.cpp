/*
 * Builds, once, a table of every named widget on the editor's eight pages: its object name, the
 * class it must have, and the form's text where there is one. It also builds the set of line edits
 * that must carry the dotted-address mask. A lambda fills the table in page order through add(),
 * which turns each C string into a Named. Repeated rows use numbered(), or explicit suffix and
 * label lists where the form's names follow no single scheme. The config test makes one data row
 * per entry and counts the check boxes and radio buttons the pages should hold, so each widget
 * must appear exactly once.
 */
#include "pagewidgets.h"

// The names, kinds and texts below are those of the editor's form, page by
// page; repeated rows follow the form's own numbering.

namespace
{
// Reads the literal as UTF-8, so any non-ASCII text in the table compares equal to the widget's
// QString.
QString str(const char *text)
{
    return QString::fromUtf8(text);
}

// hasText is set only when a text pointer is given. An entry with no text is checked for name and
// class alone, while an empty string "" still demands an empty text or title. The text is copied
// into a QString here, so the pointer only has to stay valid for this call.
void add(std::vector<Named> &out, const QByteArray &name, const char *kind, const char *text = nullptr)
{
    out.push_back({name, kind, text != nullptr, text ? str(text) : QString()});
}
} // namespace

// k == 1 keeps the bare base; any other k appends an underscore and the number.
// numbered("comboBoxN1", 1) is "comboBoxN1" and numbered("comboBoxN1", 13) is "comboBoxN1_13".
// numberedName in editorfixture.h applies the same rule.
QByteArray numbered(const char *base, int k)
{
    return k == 1 ? QByteArray(base) : QByteArray(base) + '_' + QByteArray::number(k);
}

// The table is a function-local static built by an immediately invoked lambda. It is made on the
// first call, and every later call returns the same vector by reference. The order of the add()
// calls below is the order of the entries.
const std::vector<Named> &pageWidgets()
{
    static const std::vector<Named> table = [] {
        // Each section starts with its page containers. Their kind "QWidget" passes for any
        // widget, because the check uses inherits().
        std::vector<Named> t;
        // Network
        for (const char *page : {"TabPage", "page1", "page2"})
            add(t, page, "QWidget");
        add(t, "toolBoxNetwork", "QToolBox");
        // These are the column headings of the thirteen address rows. The headings carry texts;
        // the edits and combos below do not.
        add(t, "textLabel5_3", "QLabel", "IP address");
        add(t, "textLabel6_3", "QLabel", "Net mask");
        add(t, "textLabel7_3", "QLabel", "Gateway");
        add(t, "textLabel8_4", "QLabel", "Device");
        // Thirteen rows of four widgets each, 52 entries. k = 1 gives lineEditNet1 to comboBoxN1,
        // k = 2 gives lineEditNet1_2 to comboBoxN1_2, and so on up to _13. The three edits of
        // every row are also listed in ipFieldNames().
        for (int k = 1; k <= 13; ++k) {
            add(t, numbered("lineEditNet1", k), "QLineEdit");
            add(t, numbered("lineEditNet2", k), "QLineEdit");
            add(t, numbered("lineEditNet3", k), "QLineEdit");
            add(t, numbered("comboBoxN1", k), "QComboBox");
        }
        // The five forwarding frames and their labels follow the form's own suffix chain rather
        // than numbered(), while their inputs use numbered(). For k = 3 the frame is
        // buttonGroup29_2_2 and the port label is textLabel2_8_2_2, but the check box is
        // checkBoxPF1_3.
        const char *const forwardSuffix[] = {"", "_2", "_2_2", "_2_2_2", "_2_2_3"};
        const char *const forwardTitle[] = {"Port forward 1", "Port forward 2", "Port forward 3", "Port forward 4",
                                            "Port forward 5"};
        for (int k = 1; k <= 5; ++k) {
            const QByteArray suffix = forwardSuffix[k - 1];
            add(t, "buttonGroup29" + suffix, "QGroupBox", forwardTitle[k - 1]);
            add(t, numbered("checkBoxPF1", k), "QCheckBox", "Enable");
            add(t, numbered("radioButtonPFT1", k), "QRadioButton", "TCP");
            add(t, numbered("radioButtonPFU1", k), "QRadioButton", "UDP");
            add(t, "textLabel2_8" + suffix, "QLabel", "Port:");
            add(t, numbered("spinBoxPF1", k), "QSpinBox");
            add(t, "textLabel1_9" + suffix, "QLabel", "IP address:");
            add(t, numbered("lineEditPF1", k), "QLineEdit");
            add(t, numbered("comboBoxPFD1", k), "QComboBox");
        }

        // Firewall
        for (const char *page : {"TabPage_2", "page1_2", "page2_2", "page3"})
            add(t, page, "QWidget");
        // The firewall section holds the port filter, then 16 MAC filter rows and 10 ARP pairs.
        // Each block is followed by its permit/deny and enable/disable frames.
        add(t, "toolBox1", "QToolBox");
        add(t, "groupBox7", "QGroupBox", "Port");
        // The & in a text marks its accelerator and is part of the string that is compared.
        add(t, "textLabel8_3", "QLabel", "TCP &1");
        add(t, "textLabel10", "QLabel", "TCP &2");
        add(t, "textLabel9", "QLabel", "&UDP");
        for (const char *spin : {"spinBox11", "spinBox12", "spinBox13"})
            add(t, spin, "QSpinBox");
        add(t, "checkBox14", "QCheckBox", "80 - &HTTP");
        add(t, "checkBox10", "QCheckBox", "22 - &SSH");
        add(t, "checkBox9", "QCheckBox", "21 - &FTP");
        add(t, "checkBox11", "QCheckBox", "23 - &Telnet");
        add(t, "checkBox13", "QCheckBox", "69 - TFTP");
        add(t, "checkBox12", "QCheckBox", "25 - S&MTP");
        add(t, "checkBox15", "QCheckBox", "110 - P&OP3");
        add(t, "buttonGroup23", "QGroupBox", "Other protocol");
        add(t, "radioButton49", "QRadioButton", "&Permit");
        add(t, "radioButton50", "QRadioButton", "&Deny");
        add(t, "buttonGroup24", "QGroupBox", "Status");
        add(t, "radioButton51", "QRadioButton", "&Enable");
        add(t, "radioButton52", "QRadioButton", "Disa&ble");
        add(t, "groupBox7_3", "QGroupBox", "Filtered MAC's");
        // These are the label names of the 16 MAC filter rows, in row order; index k - 1 holds row
        // k. They follow no pattern, so they are listed one by one.
        const char *const macLabels[] = {"textLabel1_5",  "textLabel2_7",  "textLabel3_6",  "textLabel4_4",
                                         "textLabel5_5",  "textLabel6_5",  "textLabel7_5",  "textLabel8_5",
                                         "textLabel9_3",  "textLabel10_4", "textLabel11_3", "textLabel12_2",
                                         "textLabel13_2", "textLabel14_3", "textLabel15_3", "textLabel16_2"};
        // Holds the texts "MAC 1" to "MAC 40". The firewall rows use the first 16 and the Access
        // point page uses all 40.
        static QByteArray macTexts[40];
        for (int k = 1; k <= 40; ++k)
            macTexts[k - 1] = "MAC " + QByteArray::number(k);
        // The filter edits are lineEditMF1 to lineEditMF16, with a bare number and no underscore,
        // so numbered() cannot produce them.
        for (int k = 1; k <= 16; ++k) {
            add(t, macLabels[k - 1], "QLabel", macTexts[k - 1].constData());
            add(t, "lineEditMF" + QByteArray::number(k), "QLineEdit");
        }
        add(t, "buttonGroup23_2", "QGroupBox", "Other MAC's");
        add(t, "radioButton53", "QRadioButton", "&Permit");
        add(t, "radioButton54", "QRadioButton", "&Deny");
        add(t, "buttonGroup24_2", "QGroupBox", "Status");
        add(t, "radioButton55", "QRadioButton", "&Enable");
        add(t, "radioButton56", "QRadioButton", "Disa&ble");
        // The ARP table has a frame choosing the interface, two column headings, and then the
        // pairs.
        add(t, "buttonGroup32", "QGroupBox", "Active for ");
        add(t, "radioButtonARPE", "QRadioButton", "ETH");
        add(t, "radioButtonARPW", "QRadioButton", "WLAN");
        add(t, "textLabel20", "QLabel", "IP address:");
        add(t, "textLabel21", "QLabel", "MAC address (HEX):");
        // These are the row-number labels of the IP column. The MAC column's labels are
        // textLabel31 to textLabel40, built in the loop below.
        const char *const arpLabels[] = {"textLabel17", "textLabel18", "textLabel19", "textLabel20_2", "textLabel21_2",
                                         "textLabel22", "textLabel23", "textLabel24", "textLabel25",   "textLabel26"};
        static QByteArray rowTexts[10];
        // Each of the 10 ARP pairs adds four entries. For k = 3 these are textLabel19 with text
        // "3", lineEditAIP1_3 (an IP field), textLabel33 with text "3" and lineEditAIP2_3 (not an
        // IP field).
        for (int k = 1; k <= 10; ++k) {
            rowTexts[k - 1] = QByteArray::number(k);
            add(t, arpLabels[k - 1], "QLabel", rowTexts[k - 1].constData());
            add(t, "lineEditAIP1_" + QByteArray::number(k), "QLineEdit");
            add(t, "textLabel" + QByteArray::number(30 + k), "QLabel", rowTexts[k - 1].constData());
            add(t, "lineEditAIP2_" + QByteArray::number(k), "QLineEdit");
        }
        add(t, "buttonGroup23_2_2", "QGroupBox", "Other Pair");
        add(t, "radioButton57", "QRadioButton", "&Permit");
        add(t, "radioButton58", "QRadioButton", "&Deny");
        add(t, "buttonGroup24_3", "QGroupBox", "Status");
        add(t, "radioButton59", "QRadioButton", "&Enable");
        add(t, "radioButton60", "QRadioButton", "Disa&ble");

        // DHCP
        add(t, "TabPage_3", "QWidget");
        add(t, "groupBox5", "QGroupBox", "Ethernet DHCP server");
        // There are two identical DHCP blocks: suffix "" for Eth0 and "_2" for Eth1. The second
        // block's names are therefore textLabel1_2_2, lineEditDHCP1_2 and so on. Only the check
        // box text differs between the blocks.
        for (const char *suffix : {"", "_2"}) {
            const QByteArray s = suffix;
            add(t, "checkBoxDHCP1" + s, "QCheckBox", s.isEmpty() ? "&Eth0" : "&Eth1");
            add(t, "textLabel1_2" + s, "QLabel", "IP address &From:");
            add(t, "textLabel3_3" + s, "QLabel", "&Gateway:");
            add(t, "textLabel2_3" + s, "QLabel", "IP address &To:");
            add(t, "textLabel4_2" + s, "QLabel", "&Netmask:");
            for (const char *field : {"lineEditDHCP1", "lineEditDHCP2", "lineEditDHCP3", "lineEditDHCP4"})
                add(t, field + s, "QLineEdit");
        }
        // The two DNS fields belong to neither block and are listed after both.
        add(t, "textLabel5_2", "QLabel", "F&irst DNS:");
        add(t, "lineEditDHCP9", "QLineEdit");
        add(t, "textLabel6_2", "QLabel", "&Second DNS");
        add(t, "lineEditDHCP10", "QLineEdit");

        // Security
        add(t, "TabPage_4", "QWidget");
        // The security section covers the password button, MDI/MDX, two MAC and two IP security
        // pairs, the SNMP settings, the temperature cut-off, the logging boxes and the two
        // Ethernet enable frames.
        add(t, "textLabel14", "QLabel", "System password:");
        add(t, "pushButtonSECCH1", "QPushButton", "Change");
        add(t, "buttonGroupSEC2", "QGroupBox", "MDI / MDX");
        add(t, "radioButtonMDX1", "QRadioButton", "Auto");
        add(t, "radioButtonMDX2", "QRadioButton", "MDI");
        add(t, "radioButtonMDX3", "QRadioButton", "MDX");
        add(t, "checkBoxSec2", "QCheckBox", "MAC security 1");
        add(t, "lineEditSecMac", "QLineEdit");
        add(t, "checkBoxSec3", "QCheckBox", "IP security 1");
        add(t, "lineEditSecIP", "QLineEdit");
        add(t, "checkBoxSec2_2", "QCheckBox", "MAC security 2");
        add(t, "lineEditSecMac2", "QLineEdit");
        add(t, "checkBoxSec3_2", "QCheckBox", "IP security 2");
        add(t, "lineEditSecIP2", "QLineEdit");
        add(t, "textLabel5_6", "QLabel", "SNMP trap IP address:");
        add(t, "textLabelSTpass", "QLabel", "SNMP trap password:");
        add(t, "lineEditSNMPIP", "QLineEdit");
        add(t, "lineEditSTpass", "QLineEdit");
        add(t, "textLabelSNTgtw", "QLabel", "SNMP trap gateway:");
        add(t, "textLabelSTpass_2", "QLabel", "SNMP info password:");
        add(t, "lineEditSNTgtw", "QLineEdit");
        add(t, "lineEditSIpass", "QLineEdit");
        add(t, "groupBox9_2", "QGroupBox", "SNMP reboot");
        add(t, "checkBoxSNMPRE", "QCheckBox", "SNMP reboot edable");
        add(t, "textLabel1_10", "QLabel", "Password:");
        add(t, "lineEditSNMPRP", "QLineEdit");
        add(t, "spinBoxTRAP", "QSpinBox");
        // Texts are compared whole, with spacing and punctuation, so any text changed on the form
        // must be changed here as well.
        add(t, "textLabel1_7", "QLabel", "bad login SNMP trap ( 0 = disabled )");
        add(t, "buttonGroup26", "QGroupBox", "SNMP trap device");
        add(t, "radioButtonSNMPD1", "QRadioButton", "ETH0");
        add(t, "radioButtonSNMPD2", "QRadioButton", "WLAN0");
        add(t, "checkBoxTempEn", "QCheckBox", "Temperature OFF enable");
        add(t, "textLabel1_8", "QLabel", "Turn OFF at temperature:");
        add(t, "spinBoxTemp", "QSpinBox");
        add(t, "checkBoxSec4", "QCheckBox", "3x Bad password");
        add(t, "checkBoxSec6", "QCheckBox", "Upload firmware");
        add(t, "checkBoxSec5", "QCheckBox", "Monitor packet");
        add(t, "checkBoxSec7", "QCheckBox", "Force reload");
        add(t, "buttonGroupDE0", "QGroupBox", "Device ETH0");
        add(t, "radioButtonETH0E", "QRadioButton", "Enabled");
        add(t, "radioButtonETH0D", "QRadioButton", "Disabled");
        add(t, "buttonGroupDE1", "QGroupBox", "Device ETH1");
        add(t, "radioButtonETH1E", "QRadioButton", "Enabled");
        add(t, "radioButtonETH1D", "QRadioButton", "Disabled");
        add(t, "pushButton5", "QPushButton", "Success Log");
        add(t, "pushButton6", "QPushButton", "Error Log");

        // Wireless
        for (const char *page : {"TabPage_5", "BW", "AW"})
            add(t, page, "QWidget");
        // The Wireless section's tool box holds two pages, and its entries follow in form order
        // across both.
        add(t, "toolBoxWL", "QToolBox");
        add(t, "ButtonGroup1", "QGroupBox", "Device's MAC address");
        add(t, "lineEdit1", "QLineEdit");
        add(t, "MACLabel", "QLabel", "&MAC address:");
        add(t, "radioButton2", "QRadioButton", "From &WLAN card");
        add(t, "radioButton1", "QRadioButton", "&User defined");
        add(t, "ButtonGroup2", "QGroupBox", "Preamble (INTERSIL only)");
        add(t, "radioButton3", "QRadioButton", "E&xc. long");
        add(t, "radioButton4", "QRadioButton", "S&hort");
        add(t, "groupBox1", "QGroupBox", "Chipset");
        add(t, "comboBox1", "QComboBox");
        add(t, "buttonGroup4", "QGroupBox", "Network type");
        add(t, "radioButton5", "QRadioButton", "&Ad-Hoc");
        add(t, "radioButton6", "QRadioButton", "Inf&ra");
        add(t, "radioButton6_1", "QRadioButton", "Access po&int");
        add(t, "spinBox1", "QSpinBox");
        add(t, "textLabel3", "QLabel", "&Station name:");
        add(t, "textLabel4", "QLabel", "&ESSID:");
        add(t, "textLabel2", "QLabel", "&Channel:");
        add(t, "lineEdit3", "QLineEdit");
        add(t, "lineEdit2", "QLineEdit");
        add(t, "buttonGroupRoaming", "QGroupBox", "Roaming (Intersil only)");
        add(t, "radioButtonRoaA", "QRadioButton", "Automatic");
        add(t, "radioButtonRoaF", "QRadioButton", "Fixed");
        add(t, "buttonGroup5", "QGroupBox", "TX rate - Mb/s");
        // Both the TX rate radios and the rate check boxes take their texts from this array.
        const char *const rates[] = {"1", "2", "5.5", "11", "Auto"};
        // RBTX1 to RBTX5 take the five texts in order, so RBTX5 is "Auto".
        for (int n = 1; n <= 5; ++n)
            add(t, "RBTX" + QByteArray::number(n), "QRadioButton", rates[n - 1]);
        add(t, "ButtonGroup6", "QGroupBox", "&AP density");
        add(t, "radioButton12", "QRadioButton", "Low");
        add(t, "radioButton13", "QRadioButton", "Medium");
        add(t, "radioButton14", "QRadioButton", "High");
        add(t, "checkBoxFC", "QCheckBox", "Allow full client bridge");
        add(t, "buttonGroup5_3", "QGroupBox", "Supported rates - Mb/s");
        add(t, "buttonGroup5_2", "QGroupBox", "Basic rates - Mb/s");
        // Only the first four rates have supported and basic check boxes; "Auto" has neither. Each
        // n adds checkBoxSRn and then checkBoxBRn.
        for (int n = 1; n <= 4; ++n) {
            add(t, "checkBoxSR" + QByteArray::number(n), "QCheckBox", rates[n - 1]);
            add(t, "checkBoxBR" + QByteArray::number(n), "QCheckBox", rates[n - 1]);
        }
        add(t, "groupBox3", "QGroupBox", "Threshold");
        add(t, "textLabelRTS", "QLabel", "RTS:");
        add(t, "spinBox3", "QSpinBox");
        add(t, "textLabelFrag", "QLabel", "Fragment:");
        add(t, "spinBox4", "QSpinBox");
        add(t, "buttonGroup6", "QGroupBox", "TX Power (XI325/300)");
        add(t, "checkBoxAWT1", "QCheckBox", "XI325");
        add(t, "checkBoxAWT2", "QCheckBox", "XI300");
        add(t, "spinBox2", "QSpinBox");
        add(t, "textLabel1", "QLabel", "dB");
        add(t, "groupBox2", "QGroupBox", "Antena selection");
        add(t, "buttonGroup11_2", "QGroupBox", "Receive:");
        add(t, "radioButtonAW9", "QRadioButton", "Left");
        add(t, "radioButtonAW10", "QRadioButton", "Right");
        add(t, "radioButtonAW11", "QRadioButton", "Diversity");
        add(t, "buttonGroup7", "QGroupBox", "Transmit:");
        add(t, "radioButtonAW12", "QRadioButton", "Left");
        add(t, "radioButtonAW13", "QRadioButton", "Right");
        add(t, "radioButtonAW14", "QRadioButton", "Diversity");
        add(t, "textLabel3_2", "QLabel", "Robustness (HERMES):");
        add(t, "checkBox4", "QCheckBox", "Enabled");
        add(t, "buttonGroup9", "QGroupBox", "WEP");
        add(t, "checkBox3", "QCheckBox", "Enabled");
        // The title is given as "", so the check requires that this frame has no title. The frame
        // is still checked, not skipped.
        add(t, "buttonGroup11", "QGroupBox", "");
        add(t, "radioButtonAW15", "QRadioButton", "128 bit");
        add(t, "radioButtonAW16", "QRadioButton", "64 bit");
        add(t, "buttonGroup10", "QGroupBox", "");
        add(t, "radioButtonAW17", "QRadioButton", "Hex");
        add(t, "radioButtonAW18", "QRadioButton", "ASCII");
        add(t, "textLabel5", "QLabel", "Key:");
        add(t, "spinBox5", "QSpinBox");
        add(t, "textLabel6", "QLabel", "Key 1:");
        add(t, "textLabel7", "QLabel", "Key 2:");
        add(t, "textLabel8", "QLabel", "Key 3:");
        add(t, "textLabel2_2", "QLabel", "Key 4:");
        for (const char *key : {"lineEditK1", "lineEditK2", "lineEditK3", "lineEditK4"})
            add(t, key, "QLineEdit");
        add(t, "checkBoxAW3", "QCheckBox", "Deny unencrypted data");
        add(t, "buttonGroup19", "QGroupBox", "Authentication");
        add(t, "radioButtonAW19", "QRadioButton", "Open");
        add(t, "radioButtonAW20", "QRadioButton", "Shared key");
        add(t, "radioButtonAW21", "QRadioButton", "Both");

        // Access point
        for (const char *page : {"AccessPage", "page1_3", "page2_3"})
            add(t, page, "QWidget");
        add(t, "toolBox5", "QToolBox");
        add(t, "groupBox7_2", "QGroupBox", "Associated MAC addresses");
        add(t, "checkBoxAP1", "QCheckBox", "MAC enable");
        // These are the label names of the 40 associated-MAC rows, in row order. Index k - 1 is
        // row k and takes the text "MAC k" from macTexts.
        const char *const assocLabels[] = {
            "textLabel1_4",    "textLabel2_6",    "textLabel3_5",      "textLabel4_3",      "textLabel5_4",
            "textLabel6_4",    "textLabel7_4",    "textLabel8_2",      "textLabel9_2_2",    "textLabel10_3_2",
            "textLabel11_2_2", "textLabel12_3",   "textLabel13_3",     "textLabel14_2_2",   "textLabel15_2_2",
            "textLabel16_3",   "textLabel13_3_2", "textLabel14_2_2_2", "textLabel15_2_2_2", "textLabel16_3_2",
            "textLabel9_2",    "textLabel10_3",   "textLabel11_2",     "textLabel12",       "textLabel13",
            "textLabel14_2",   "textLabel15_2",   "textLabel16",       "textLabel9_2_4",    "textLabel10_3_4",
            "textLabel11_2_4", "textLabel12_5",   "textLabel13_5",     "textLabel14_2_4",   "textLabel15_2_4",
            "textLabel16_5",   "textLabel13_3_3", "textLabel14_2_2_3", "textLabel15_2_2_3", "textLabel16_3_3"};
        // Adds 40 rows. The edits use numbered() names: lineEditAP1, then lineEditAP1_2 up to
        // lineEditAP1_40.
        for (int k = 1; k <= 40; ++k) {
            add(t, assocLabels[k - 1], "QLabel", macTexts[k - 1].constData());
            add(t, numbered("lineEditAP1", k), "QLineEdit");
        }
        add(t, "groupBox9", "QGroupBox", "WDS MAC addresses");
        add(t, "checkBoxWDS", "QCheckBox", "WDS enable");
        add(t, "textLabel41", "QLabel", "WDS MAC:");
        add(t, "lineEditAPWDS", "QLineEdit");
        add(t, "checkBoxSplEth", "QCheckBox", "Split ethernet");
        add(t, "checkBoxAP2", "QCheckBox", "Closed wireless");
        add(t, "textLabel1_3", "QLabel", "Beacon interval:");
        add(t, "spinBoxAP1", "QSpinBox");
        add(t, "textLabel2_5", "QLabel", "Max. assoc. stations:");
        add(t, "spinBoxAP2", "QSpinBox");
        add(t, "textLabel3_4", "QLabel", "DTIM interval:");
        add(t, "spinBoxAP3", "QSpinBox");
        add(t, "checkBoxAP3", "QCheckBox", "Multicast PM buffering");

        // WiFi Watchdog
        for (const char *page : {"TabPage_6", "page1_4", "page2_4"})
            add(t, page, "QWidget");
        add(t, "toolBox2", "QToolBox");
        add(t, "checkBoxWIPING", "QCheckBox", "Enable ping");
        add(t, "textLabel1_11", "QLabel", "IP From:");
        add(t, "lineEditIPWATF", "QLineEdit");
        add(t, "textLabel1_11_2", "QLabel", "IP To:");
        add(t, "lineEditIPWATT", "QLineEdit");
        add(t, "textLabel1_11_3", "QLabel", "Gateway:");
        add(t, "lineEditIPWATG", "QLineEdit");
        add(t, "textLabelIPWCH_1", "QLabel", "Ping interval");
        add(t, "spinBoxIPWCH_TT", "QSpinBox");
        add(t, "textLabelIWCH_2", "QLabel", "Error level:");
        add(t, "spinBoxIPWCH_PI", "QSpinBox");
        add(t, "checkBoxTR_NTPR", "QCheckBox", "NTP restart");
        add(t, "checkBoxTR_STR", "QCheckBox", "System time restart");
        // These are the hour, minute and second spins of the NTP restart and of the system time
        // restart.
        for (const char *spin :
             {"spinBoxNTPH", "spinBoxNTPM", "spinBoxNTPS", "spinBoxSTRH", "spinBoxSTRM", "spinBoxSTRS"})
            add(t, spin, "QSpinBox");
        // Four separator labels whose whole text is a single colon.
        for (const char *colon : {"textLabel4_6", "textLabel5_7", "textLabel4_6_3", "textLabel5_7_3"})
            add(t, colon, "QLabel", ":");

        // SNTP time
        add(t, "TabPage_7", "QWidget");
        add(t, "checkBoxSNTP", "QCheckBox", "SNTP time");
        add(t, "textLabel1_6", "QLabel", "SNTP time server 1");
        add(t, "textLabel2_4", "QLabel", "SNTP time server 2");
        add(t, "textLabel3_7", "QLabel", "SNTP time server 3");
        add(t, "textLabel4_5", "QLabel", "SNTP time Gateway");
        for (const char *field : {"sntpIP1", "sntpIP2", "sntpIP3", "sntpIP4"})
            add(t, field, "QLineEdit");
        // The three SNTP device radios are listed as ETH1, WLAN0, ETH0, matching their names D3,
        // D2, D1.
        add(t, "buttonGroup25", "QGroupBox", "Device");
        add(t, "radioButtonSNTPD3", "QRadioButton", "ETH1");
        add(t, "radioButtonSNTPD2", "QRadioButton", "WLAN0");
        add(t, "radioButtonSNTPD1", "QRadioButton", "ETH0");
        return t;
    }();
    return table;
}

// Builds a new set on each call. It holds the 21 single fields, the 39 network edits, the 5
// forwarding addresses and the IP column of the 10 ARP pairs: 75 names in all. The config test
// requires that exactly these line edits have the address mask. It counts the masked edits it
// finds against this set's size, so every name here must exist once in the editor.
std::set<QByteArray> ipFieldNames()
{
    std::set<QByteArray> names = {
        "lineEditDHCP1",   "lineEditDHCP2",   "lineEditDHCP3",  "lineEditDHCP4",  "lineEditDHCP1_2", "lineEditDHCP2_2",
        "lineEditDHCP3_2", "lineEditDHCP4_2", "lineEditDHCP9",  "lineEditDHCP10", "lineEditSecIP",   "lineEditSecIP2",
        "lineEditSNMPIP",  "lineEditSNTgtw",  "lineEditIPWATF", "lineEditIPWATT", "lineEditIPWATG",  "sntpIP1",
        "sntpIP2",         "sntpIP3",         "sntpIP4"};
    // Covers lineEditNet1 to lineEditNet3 of each of the 13 rows. comboBoxN1 is left out because
    // it is not a line edit.
    for (int k = 1; k <= 13; ++k)
        for (const char *base : {"lineEditNet1", "lineEditNet2", "lineEditNet3"})
            names.insert(numbered(base, k));
    for (int k = 1; k <= 5; ++k)
        names.insert(numbered("lineEditPF1", k));
    // Only the first column of the ARP pairs is included. lineEditAIP2_k holds a MAC address and
    // must stay unmasked.
    for (int k = 1; k <= 10; ++k)
        names.insert("lineEditAIP1_" + QByteArray::number(k));
    return names;
}
