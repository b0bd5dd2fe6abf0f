/*
 * Checks the configuration editor TConf, and its eight pages built on their own, against the form.
 * The checks cover names, classes and texts from pageWidgets(), input masks, spin box and line
 * edit limits, starting states, combo items, radio exclusivity, typing into address fields,
 * geometry, menus and actions, which slot each control reaches, shortcuts, focus order, and how
 * two editors stay apart. Read-only checks share one editor and one PageHost made in initTestCase;
 * any test that clicks, types, resizes or sends events builds its own. ProbeConf replaces the
 * editor where a test must see which slots ran, recording each call instead of doing its work. An
 * UnexpectedDialogGuard is started before each test function and stopped after it.
 */
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBox>
#include <QUdpSocket>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "config/accesspointpage.h"
#include "config/dhcppage.h"
#include "config/firewallpage.h"
#include "config/networkpage.h"
#include "config/securitypage.h"
#include "config/sntppage.h"
#include "config/tconf.h"
#include "config/watchdogpage.h"
#include "config/wirelesspage.h"
#include "dialogs/infomes2.h"
#include "dialogs/messageerr.h"
#include "pagewidgets.h"
#include "support/dialogwatch.h"

namespace
{
// Reads the literal as UTF-8, so the " °C" suffix of spinBoxTemp compares equal to the spin box's
// text.
QString str(const char *text)
{
    return QString::fromUtf8(text);
}

// The eight pages on their own, as their constructors leave them: the
// starting states of the form, before any configuration is shown.
struct PageHost
{
    // Owns the pages through parenting, so they and all their children are destroyed with the
    // PageHost.
    QWidget host;
    // The pages are laid out in tab order, and then each gets one languageChange() call. Tests
    // using PageHost therefore see each page as its constructor and that one call leave it, with
    // no editor and no configuration around it.
    PageHost()
    {
        auto *layout = new QVBoxLayout(&host);
        auto *network = new NetworkPage(&host);
        auto *firewall = new FirewallPage(&host);
        auto *dhcp = new DhcpPage(&host);
        auto *security = new SecurityPage(&host);
        auto *wireless = new WirelessPage(&host);
        auto *access = new AccessPointPage(&host);
        auto *watchdog = new WatchdogPage(&host);
        auto *sntp = new SntpPage(&host);
        // The casts give the initializer list a single element type, because the eight page
        // pointers have different classes.
        for (QWidget *page :
             {static_cast<QWidget *>(network), static_cast<QWidget *>(firewall), static_cast<QWidget *>(dhcp),
              static_cast<QWidget *>(security), static_cast<QWidget *>(wireless), static_cast<QWidget *>(access),
              static_cast<QWidget *>(watchdog), static_cast<QWidget *>(sntp)})
            layout->addWidget(page);
        network->languageChange();
        firewall->languageChange();
        dhcp->languageChange();
        security->languageChange();
        wireless->languageChange();
        access->languageChange();
        watchdog->languageChange();
        sntp->languageChange();
    }
    // Searches all descendants of host by object name and returns null when no child of type T has
    // that name. Callers that may miss must check the result before using it.
    template <class T> T *get(const char *name) { return host.findChild<T *>(QLatin1String(name)); }
};

// Returns the text a table entry is compared against: a label's text, a button's caption or a
// group box's title. A group box is neither a label nor a button, so the three tests cannot clash.
// Any other class yields an empty string.
QString widgetText(QObject *object)
{
    if (auto *label = qobject_cast<QLabel *>(object))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        return button->text();
    if (auto *box = qobject_cast<QGroupBox *>(object))
        return box->title();
    return QString();
}

// Records which of the editor's slots ran, in order.
class ProbeConf : public TConf
{
public:
    // Records slot names in the order they ran. The connections test clears this list after
    // construction and compares it whole.
    QStringList calls;
    // Each override replaces the editor's slot, so only the name is recorded and no dialog, file
    // or network work takes place.
    void Update() override { calls << QStringLiteral("Update"); }
    void KeyClear() override { calls << QStringLiteral("KeyClear"); }
    void TXRcheckXor1() override { calls << QStringLiteral("TXRcheckXor1"); }
    void TXRcheckXor2() override { calls << QStringLiteral("TXRcheckXor2"); }
    void ShowSlog() override { calls << QStringLiteral("ShowSlog"); }
    void ShowElog() override { calls << QStringLiteral("ShowElog"); }
    void UndoChanges() override { calls << QStringLiteral("UndoChanges"); }
    // Records the call and returns false without sending anything.
    bool sendconfig() override
    {
        calls << QStringLiteral("sendconfig");
        return false;
    }
    void fileOpen() override { calls << QStringLiteral("fileOpen"); }
    void fileSave() override { calls << QStringLiteral("fileSave"); }
    void fileSaveAs() override { calls << QStringLiteral("fileSaveAs"); }
    void helpAbout() override { calls << QStringLiteral("helpAbout"); }
    void LoadFactory() override { calls << QStringLiteral("LoadFactory"); }
    // Records the call and returns false without showing any prompt.
    bool askNewPassword() override
    {
        calls << QStringLiteral("askNewPassword");
        return false;
    }
};
} // namespace

class TestConfig : public QObject
{
    Q_OBJECT

    std::unique_ptr<TConf> sharedEditor;
    // sharedEditor serves namedWidgets, and sharedPages serves spinBoxes and lineEditLimits. Those
    // tests only read, so one instance holds for every data row. Tests that change anything make
    // their own editor or PageHost, so no state reaches later rows.
    std::unique_ptr<PageHost> sharedPages;

private slots:
    void initTestCase();
    void cleanupTestCase();
    // The guard covers only the span of a test function: init starts it and cleanup stops it.
    void init() { dialogGuard.start(); }
    void cleanup() { dialogGuard.stop(); }
    void namedWidgets_data();
    void namedWidgets();
    void everyLineEditHasTheRightMask();
    void spinBoxes_data();
    void spinBoxes();
    void lineEditLimits_data();
    void lineEditLimits();
    void startingStates();
    void comboBoxItems();
    void retranslationKeepsItemsAndCodes();
    void radioGroupsExcludeCheckBoxesDoNot();
    void ipFieldTyping_data();
    void ipFieldTyping();
    void sntpDeviceButtonsKeepTheirPlaces();
    void windowFrame();
    void actionsAndMenus_data();
    void actionsAndMenus();
    void connections_data();
    void connections();
    void shortcutsReachTheirWidgets();
    void returnOnlyHides();
    void messagesAndAboutBoxes();
    void focusChain();
    void everyPageFitsTheWindow();
    void editorsKeepTheirOwnState();

private:
    UnexpectedDialogGuard dialogGuard;
};

void TestConfig::initTestCase()
{
    // Read-only checks share one editor and one set of pages.
    sharedEditor = std::make_unique<TConf>();
    sharedPages = std::make_unique<PageHost>();
}

void TestConfig::cleanupTestCase()
{
    sharedPages.reset();
    sharedEditor.reset();
}

// Makes one row per table entry, tagged with the object name. A name listed twice would give two
// rows the same tag.
void TestConfig::namedWidgets_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<bool>("hasText");
    QTest::addColumn<QString>("text");
    for (const Named &w : pageWidgets())
        QTest::newRow(w.name.constData()) << w.name << w.kind << w.hasText << w.text;
}

void TestConfig::namedWidgets()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, kind);
    QFETCH(bool, hasText);
    QFETCH(QString, text);
    // findChildren searches the whole editor, so the size check fails when two widgets share the
    // name as well as when the name is missing.
    const QList<QObject *> found = sharedEditor->findChildren<QObject *>(QLatin1String(name));
    QVERIFY2(found.size() == 1, qPrintable(QStringLiteral("%1 object(s) named so").arg(found.size())));
    // inherits() accepts subclasses, so an entry's kind is a minimum rather than an exact class.
    // The failure message names the class actually found.
    QVERIFY2(found.first()->inherits(kind.constData()),
             qPrintable(QStringLiteral("is a %1").arg(QLatin1String(found.first()->metaObject()->className()))));
    // Entries without text skip this check. For an entry with text, widgetText() must return
    // exactly the form's string, including an empty title.
    if (hasText)
        QCOMPARE(widgetText(found.first()), text);
}

void TestConfig::everyLineEditHasTheRightMask()
{
    TConf editor;
    const std::set<QByteArray> ipFields = ipFieldNames();
    int masked = 0;
    for (QLineEdit *edit : editor.findChildren<QLineEdit *>()) {
        if (edit->objectName().startsWith(QLatin1String("qt_")))
            continue; // a spin box's own editor
        // Object names are converted to Latin-1 bytes because the set holds QByteArray.
        const bool ip = ipFields.count(edit->objectName().toLatin1()) > 0;
        // Qt keeps the mask without its default blank ("; " for a space).
        QVERIFY2(
            edit->inputMask() == (ip ? QStringLiteral("000.000.000.000") : QString()),
            qPrintable(edit->objectName() + QStringLiteral(" has mask \"") + edit->inputMask() + QLatin1Char('"')));
        // The check above proves that no edit outside the set has a mask. Counting the masked IP
        // fields and comparing the count with the set size (75) also proves that every listed name
        // exists as a line edit.
        masked += ip ? 1 : 0;
    }
    QCOMPARE(masked, int(ipFields.size()));
}

void TestConfig::spinBoxes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("suffix");
    // Each row is tagged by the object name. The suffix goes through str() so that the degree sign
    // stays intact.
    const auto row = [](const QByteArray &name, int min, int max, int step, int value, const char *suffix) {
        QTest::newRow(name.constData()) << name << min << max << step << value << str(suffix);
    };
    // The five forwarding ports, and the three firewall ports below, take the full range 0 to
    // 65535 with no suffix.
    for (int k = 1; k <= 5; ++k)
        row(numbered("spinBoxPF1", k), 0, 65535, 1, 0, "");
    for (const char *port : {"spinBox11", "spinBox12", "spinBox13"})
        row(port, 0, 65535, 1, 0, "");
    row("spinBoxTRAP", 0, 100, 1, 3, " x");
    row("spinBoxTemp", 0, 99, 1, 50, " °C");
    row("spinBox1", 1, 13, 1, 1, "");
    row("spinBox3", 0, 3000, 1, 2347, "");
    row("spinBox4", 256, 2346, 1, 2346, "");
    row("spinBox2", -43, 20, 1, 0, "");
    row("spinBox5", 1, 4, 1, 1, "");
    row("spinBoxAP1", 1, 1000, 1, 1, " ms");
    row("spinBoxAP2", 0, 255, 1, 0, "");
    row("spinBoxAP3", 1, 100, 1, 1, "");
    row("spinBoxIPWCH_TT", 0, 255, 1, 0, " s");
    // This is the only spin box with a step other than 1; its arrows move through 0, 10, …, 100.
    row("spinBoxIPWCH_PI", 0, 100, 10, 0, " %");
    for (const char *hours : {"spinBoxNTPH", "spinBoxSTRH"})
        row(hours, 0, 23, 1, 0, " h");
    for (const char *minutes : {"spinBoxNTPM", "spinBoxSTRM"})
        row(minutes, 0, 59, 1, 0, " m");
    for (const char *seconds : {"spinBoxNTPS", "spinBoxSTRS"})
        row(seconds, 0, 59, 1, 0, " s ");
}

// Reads the shared pages, whose spin boxes no test changes, so value is the starting value.
void TestConfig::spinBoxes()
{
    QFETCH(QByteArray, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, step);
    QFETCH(int, value);
    QFETCH(QString, suffix);
    QSpinBox *spin = sharedPages->get<QSpinBox>(name.constData());
    // get() returns null for a missing name, so the result is checked before use.
    QVERIFY2(spin, "no such spin box");
    QCOMPARE(spin->minimum(), minimum);
    QCOMPARE(spin->maximum(), maximum);
    QCOMPARE(spin->singleStep(), step);
    QCOMPARE(spin->value(), value);
    QCOMPARE(spin->suffix(), suffix);
}

void TestConfig::lineEditLimits_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<int>("minimumWidth");
    // The three SNMP passwords allow at most 10 characters and are shown as password dots.
    for (const char *password : {"lineEditSTpass", "lineEditSIpass", "lineEditSNMPRP"})
        QTest::newRow(password) << QByteArray(password) << 10 << true << 0;
    // The key limits come from the enable rules; the form leaves the default.
    for (const char *key : {"lineEditK1", "lineEditK2", "lineEditK3", "lineEditK4"})
        QTest::newRow(key) << QByteArray(key) << 32767 << true << 0;
    // These rows carry readable tags instead of object names; the name column says which edit is
    // meant.
    QTest::newRow("station name") << QByteArray("lineEdit2") << 32 << false << 0;
    QTest::newRow("ESSID") << QByteArray("lineEdit3") << 32 << false << 0;
    // 32767 is the QLineEdit default maxLength, so this edit has no limit of its own.
    QTest::newRow("device MAC") << QByteArray("lineEdit1") << 32767 << false << 0;
    // The 16 MAC filter edits must be at least 150 pixels wide. The test checks width as a minimum
    // with >=.
    for (int k = 1; k <= 16; ++k) {
        const QByteArray name = "lineEditMF" + QByteArray::number(k);
        QTest::newRow(name.constData()) << name << 32767 << false << 150;
    }
    // The mask of an IP field limits it to its 15 characters.
    for (int k = 1; k <= 10; ++k) {
        const QByteArray name = "lineEditAIP1_" + QByteArray::number(k);
        QTest::newRow(name.constData()) << name << 15 << false << 100;
    }
}

void TestConfig::lineEditLimits()
{
    QFETCH(QByteArray, name);
    QFETCH(int, maxLength);
    QFETCH(bool, masked);
    QFETCH(int, minimumWidth);
    QLineEdit *edit = sharedPages->get<QLineEdit>(name.constData());
    QVERIFY2(edit, "no such line edit");
    QCOMPARE(edit->maxLength(), maxLength);
    // masked is compared with the echo mode, so it is true exactly when the edit shows password
    // dots.
    QCOMPARE(edit->echoMode() == QLineEdit::Password, masked);
    QVERIFY2(edit->minimumWidth() >= minimumWidth, "narrower than the form allows");
}

// Uses a fresh PageHost, so these are the states the constructors and languageChange() leave.
void TestConfig::startingStates()
{
    PageHost pages;
    // These are the only checkable buttons that start checked; every other check box and radio
    // button must start unchecked.
    const std::set<QString> checked = {QStringLiteral("radioButton49"),     QStringLiteral("radioButton51"),
                                       QStringLiteral("radioButton53"),     QStringLiteral("radioButton55"),
                                       QStringLiteral("radioButton57"),     QStringLiteral("radioButton59"),
                                       QStringLiteral("radioButtonARPE"),   QStringLiteral("radioButtonMDX1"),
                                       QStringLiteral("radioButtonSNMPD1"), QStringLiteral("radioButtonETH0E"),
                                       QStringLiteral("radioButtonETH1E"),  QStringLiteral("radioButton2"),
                                       QStringLiteral("radioButton3"),      QStringLiteral("radioButton6"),
                                       QStringLiteral("radioButtonRoaA"),   QStringLiteral("RBTX5"),
                                       QStringLiteral("radioButton13"),     QStringLiteral("radioButtonAW11"),
                                       QStringLiteral("radioButtonAW14"),   QStringLiteral("radioButtonAW16"),
                                       QStringLiteral("radioButtonAW17"),   QStringLiteral("radioButtonAW19"),
                                       QStringLiteral("radioButtonSNTPD1")};
    // Qt sets WA_ForceDisabled only on a widget that was itself disabled, not on one disabled
    // through a parent. This set therefore lists exactly the widgets the pages switch off
    // directly.
    const std::set<QString> disabled = {QStringLiteral("checkBoxSec2_2"),  QStringLiteral("checkBoxSec3_2"),
                                        QStringLiteral("spinBox1"),        QStringLiteral("radioButtonAW15"),
                                        QStringLiteral("radioButtonAW16"), QStringLiteral("radioButtonAW17"),
                                        QStringLiteral("radioButtonAW18"), QStringLiteral("radioButtonSNTPD3")};
    int buttons = 0;
    for (QAbstractButton *button : pages.host.findChildren<QAbstractButton *>()) {
        if (!button->isCheckable())
            continue;
        ++buttons;
        QVERIFY2(button->isChecked() == (checked.count(button->objectName()) > 0),
                 qPrintable(button->objectName() + QStringLiteral(" starts ") +
                            (button->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked"))));
    }
    // Counts the check boxes and radio buttons in the table. Equality with the number of checkable
    // buttons found ties the pages' buttons to the table's entries.
    const auto expected = std::count_if(pageWidgets().begin(), pageWidgets().end(), [](const Named &w) {
        return w.kind == "QCheckBox" || w.kind == "QRadioButton";
    });
    QCOMPARE(buttons, int(expected));
    for (QWidget *widget : pages.host.findChildren<QWidget *>()) {
        // Unnamed widgets and Qt's internal qt_ children are not part of the form, so they are
        // skipped.
        if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const bool off = widget->testAttribute(Qt::WA_ForceDisabled);
        QVERIFY2(off == (disabled.count(widget->objectName()) > 0),
                 qPrintable(widget->objectName() +
                            (off ? QStringLiteral(" starts disabled") : QStringLiteral(" starts enabled"))));
    }

    QCOMPARE(pages.get<QToolBox>("toolBoxNetwork")->currentIndex(), 0);
    // The firewall tool box starts on its third item, the ARP table; the other tool boxes start on
    // their first item.
    QCOMPARE(pages.get<QToolBox>("toolBox1")->currentIndex(), 2);
    QCOMPARE(pages.get<QToolBox>("toolBoxWL")->currentIndex(), 0);
    QCOMPARE(pages.get<QToolBox>("toolBox5")->currentIndex(), 0);
    QCOMPARE(pages.get<QToolBox>("toolBox2")->currentIndex(), 0);
    // Lists each tool box's item captions in order.
    const QList<QPair<const char *, QStringList>> items = {
        {"toolBoxNetwork", {QStringLiteral("Network settings"), QStringLiteral("Port forwarding")}},
        {"toolBox1", {QStringLiteral("Port filtering"), QStringLiteral("MAC filtering"), QStringLiteral("ARP table")}},
        {"toolBoxWL", {QStringLiteral("Basic Wireless"), QStringLiteral("Advanced Wireless")}},
        {"toolBox5", {QStringLiteral("Associated MAC"), QStringLiteral("WDS MAC")}},
        {"toolBox2", {QStringLiteral("IP Watchdog"), QStringLiteral("Time restart")}}};
    for (const auto &box : items) {
        QToolBox *toolBox = pages.get<QToolBox>(box.first);
        QStringList labels;
        for (int i = 0; i < toolBox->count(); ++i)
            labels << toolBox->itemText(i);
        QCOMPARE(labels, box.second);
    }

    QCOMPARE(pages.get<QLineEdit>("lineEdit1")->toolTip(), QStringLiteral("Device's MAC address"));
    QCOMPARE(pages.get<QSpinBox>("spinBox2")->toolTip(), QStringLiteral("value from -23 to 10"));
    QCOMPARE(pages.get<QCheckBox>("checkBox4")->toolTip(),
             QStringLiteral("Enable or disable robustness (for Hermes chipset only)"));
    QCOMPARE(pages.get<QCheckBox>("checkBox3")->toolTip(), QStringLiteral("Enable or disable WEP "));
    QCOMPARE(pages.get<QSpinBox>("spinBox5")->toolTip(), QStringLiteral("Select key number"));
    QCOMPARE(pages.get<QLineEdit>("lineEditK3")->toolTip(), QStringLiteral("Third key, max. length 13 Bytes"));
    QCOMPARE(pages.get<QSpinBox>("spinBox1")->buttonSymbols(), QAbstractSpinBox::UpDownArrows);
    // These colours are set explicitly in the palettes: grey text for a disabled station name and
    // a navy highlight for the MAC field.
    QCOMPARE(pages.get<QLineEdit>("lineEdit2")->palette().color(QPalette::Disabled, QPalette::Text),
             QColor(128, 128, 128));
    QCOMPARE(pages.get<QLineEdit>("lineEdit1")->palette().color(QPalette::Active, QPalette::Highlight),
             QColor(0, 0, 128));

    // A label's accelerator moves the focus to the field it names.
    const QList<QPair<const char *, const char *>> buddies = {{"textLabel8_3", "spinBox11"},
                                                              {"textLabel10", "spinBox12"},
                                                              {"textLabel9", "spinBox13"},
                                                              {"textLabel1_2", "lineEditDHCP1"},
                                                              {"textLabel2_3", "lineEditDHCP2"},
                                                              {"textLabel3_3", "lineEditDHCP3"},
                                                              {"textLabel4_2", "lineEditDHCP4"},
                                                              {"textLabel1_2_2", "lineEditDHCP1_2"},
                                                              {"textLabel2_3_2", "lineEditDHCP2_2"},
                                                              {"textLabel3_3_2", "lineEditDHCP3_2"},
                                                              {"textLabel4_2_2", "lineEditDHCP4_2"},
                                                              {"textLabel5_2", "lineEditDHCP9"},
                                                              {"textLabel6_2", "lineEditDHCP10"},
                                                              {"textLabel5_6", "lineEditSNMPIP"},
                                                              {"MACLabel", "lineEdit1"},
                                                              {"textLabel3", "lineEdit2"},
                                                              {"textLabel4", "lineEdit3"},
                                                              {"textLabel2", "spinBox1"},
                                                              {"textLabel5", "spinBox5"},
                                                              {"textLabel1_6", "sntpIP1"},
                                                              {"textLabel2_4", "sntpIP2"},
                                                              {"textLabel3_7", "sntpIP3"},
                                                              {"textLabel4_5", "sntpIP4"}};
    // label is tested for null first, so a missing label fails the check instead of crashing. The
    // buddy must be the named field itself.
    for (const auto &pair : buddies) {
        QLabel *label = pages.get<QLabel>(pair.first);
        QVERIFY2(label && label->buddy() && label->buddy()->objectName() == QLatin1String(pair.second), pair.first);
    }
}

void TestConfig::comboBoxItems()
{
    PageHost pages;
    // These are the eleven interface names of a network combo with nothing removed; each item's
    // data is its position, 0 to 10.
    const QStringList devices = {QStringLiteral("None"),  QStringLiteral("Wlan0"), QStringLiteral("Eth0"),
                                 QStringLiteral("Wlap0"), QStringLiteral("Nat0"),  QStringLiteral("Etc0"),
                                 QStringLiteral("Eth1"),  QStringLiteral("Nat1"),  QStringLiteral("Etc1"),
                                 QStringLiteral("Wlan1"), QStringLiteral("Wlap1")};
    const auto itemsOf = [](QComboBox *box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    for (int k = 1; k <= 13; ++k) {
        QComboBox *box = pages.get<QComboBox>(numbered("comboBoxN1", k).constData());
        QCOMPARE(itemsOf(box), devices);
        QVERIFY(!box->isEditable());
        // itemData is the code stored with each item, and here it equals the index.
        // retranslationKeepsItemsAndCodes checks that codes stay with their items when items are
        // removed.
        for (int code = 0; code < box->count(); ++code)
            QCOMPARE(box->itemData(code).toInt(), code);
    }
    for (int k = 1; k <= 5; ++k) {
        QComboBox *box = pages.get<QComboBox>(numbered("comboBoxPFD1", k).constData());
        QCOMPARE(itemsOf(box), (QStringList{QStringLiteral("ETH0"), QStringLiteral("ETH1")}));
        QCOMPARE(box->currentIndex(), 0);
        // Checks a width of 80 pixels, read without showing the pages.
        QCOMPARE(box->width(), 80);
    }
    QComboBox *chipset = pages.get<QComboBox>("comboBox1");
    QCOMPARE(itemsOf(chipset),
             (QStringList{QStringLiteral("HERMES II"), QStringLiteral("HERMES"), QStringLiteral("PRISM")}));
    // Index 2 is "PRISM", the third chipset.
    QCOMPARE(chipset->currentIndex(), 2);
    QCOMPARE(chipset->maxVisibleItems(), 15);
    QCOMPARE(chipset->maxCount(), 100);
}

void TestConfig::retranslationKeepsItemsAndCodes()
{
    // A device without a second Ethernet port loses "Eth1", "Nat1" and
    // "Etc1"; retranslating must neither bring them back nor shift codes.
    TConf editor;
    QComboBox *box = editor.findChild<QComboBox *>(QStringLiteral("comboBoxN1_7"));
    // Items are removed from the back so the remaining indices stay valid; removing 6 first would
    // move "Nat1" to 6. Afterwards the box holds None to Etc0 at 0 to 5, Wlan1 at 6 with code 9
    // and Wlap1 at 7 with code 10, so setCurrentIndex(6) picks Wlan1.
    for (int index : {8, 7, 6})
        box->removeItem(index);
    box->setCurrentIndex(6);
    QComboBox *chipset = editor.findChild<QComboBox *>(QStringLiteral("comboBox1"));
    // Moves the chipset off its starting index 2, so a retranslation that resets it would be
    // caught.
    chipset->setCurrentIndex(0);
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers the LanguageChange synchronously, so the checks below see its effect at
    // once.
    QApplication::sendEvent(&editor, &change);
    // The box must still hold 8 items, with Wlan1 at 6 and code 9. This shows the removed entries
    // did not return and no code shifted.
    QCOMPARE(box->count(), 8);
    QCOMPARE(box->currentIndex(), 6);
    QCOMPARE(box->itemText(6), QStringLiteral("Wlan1"));
    QCOMPARE(box->itemData(6).toInt(), 9);
    QCOMPARE(chipset->count(), 3);
    QCOMPARE(chipset->currentIndex(), 0);
}

void TestConfig::radioGroupsExcludeCheckBoxesDoNot()
{
    TConf editor;
    int groups = 0;
    for (QGroupBox *box : editor.findChildren<QGroupBox *>()) {
        // Only direct children are taken. A radio in a frame nested inside this one belongs to
        // that frame and is checked when the loop reaches it.
        const QList<QRadioButton *> radios = box->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
        if (radios.isEmpty())
            continue;
        ++groups;
        // The first radio's group is the reference; every radio of the frame must share it, and it
        // must be exclusive.
        QButtonGroup *group = radios.first()->group();
        QVERIFY2(group && group->exclusive(), qPrintable(box->objectName()));
        for (QRadioButton *radio : radios) {
            QVERIFY2(radio->group() == group, qPrintable(radio->objectName()));
            // The enable rules may have switched the radio's frame or page off.
            for (QWidget *w = radio; w; w = w->parentWidget())
                w->setEnabled(true);
            // After each click, the clicked radio must be the only checked radio in its frame.
            radio->click();
            for (QRadioButton *other : radios)
                QVERIFY2(other->isChecked() == (other == radio),
                         qPrintable(radio->objectName() + QStringLiteral(" then ") + other->objectName()));
        }
    }
    // This is the number of frames that hold radio buttons directly, so adding or removing such a
    // frame changes it.
    QCOMPARE(groups, 28);
    // A check box may belong to a button group, but never to an exclusive one.
    for (QCheckBox *check : editor.findChildren<QCheckBox *>())
        QVERIFY2(!check->group() || !check->group()->exclusive(), qPrintable(check->objectName()));

    // Rates and the two chip boxes share a frame but are switched one by one.
    const QStringList together = {QStringLiteral("checkBoxBR1"),  QStringLiteral("checkBoxBR2"),
                                  QStringLiteral("checkBoxSR3"),  QStringLiteral("checkBoxSR4"),
                                  QStringLiteral("checkBoxAWT1"), QStringLiteral("checkBoxAWT2")};
    // All six boxes are set, and then all must still be checked. If any two were in an exclusive
    // group, setting the later one would clear the earlier one.
    for (const QString &name : together)
        editor.findChild<QCheckBox *>(name)->setChecked(true);
    for (const QString &name : together)
        QVERIFY2(editor.findChild<QCheckBox *>(name)->isChecked(), qPrintable(name));
}

void TestConfig::ipFieldTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::newRow("dotted address") << QStringLiteral("192.168.1.10") << QStringLiteral("192.168.1.10");
    // Letters are refused, and a typed dot jumps to the next group. The keys 1, a (refused), 0,
    // dot, x (refused), 0, dot, 0, dot, z (refused), 1 give 10.0.0.1.
    QTest::newRow("letters are refused") << QStringLiteral("1a0.x0.0.z1") << QStringLiteral("10.0.0.1");
    // The mask's 0 allows a digit but does not require one, so empty groups vanish from text()
    // while the dots stay. Typing 123 fills the first group and 4 starts the second, giving
    // 123.4..
    QTest::newRow("a fourth digit goes to the next group") << QStringLiteral("1234") << QStringLiteral("123.4..");
    // The last group takes three digits, 456; the 7 has no place left and is dropped.
    QTest::newRow("nothing beyond the last group") << QStringLiteral("1.2.3.4567") << QStringLiteral("1.2.3.456");
}

void TestConfig::ipFieldTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    // Uses a fresh PageHost for each row, so text typed in an earlier row is not already in the
    // field.
    PageHost pages;
    QLineEdit *field = pages.get<QLineEdit>("lineEditNet1");
    field->setFocus();
    // Moves the cursor to the start without selecting, so the keys fill the mask from its first
    // position.
    field->home(false);
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), text);
}

void TestConfig::sntpDeviceButtonsKeepTheirPlaces()
{
    TConf editor;
    // The window is shown so its layouts give widgets their real geometry; tab 7 is SNTP time.
    editor.show();
    editor.ConfigTab->setCurrentIndex(7);
    const auto place = [&](const char *name) {
        return editor.findChild<QRadioButton *>(QLatin1String(name))->geometry();
    };
    // These rectangles are positions and sizes within the buttons' frame, buttonGroup25.
    const QRect eth1(330, 20, 90, 20), wlan(160, 20, 91, 20), eth0(20, 20, 90, 20);
    QCOMPARE(place("radioButtonSNTPD3"), eth1);
    // The window grows by 200 by 100 and its layouts run; none of the three buttons may move. This
    // shows they have fixed places in their frame.
    editor.resize(editor.width() + 200, editor.height() + 100);
    QCoreApplication::processEvents();
    QCOMPARE(place("radioButtonSNTPD3"), eth1);
    QCOMPARE(place("radioButtonSNTPD2"), wlan);
    QCOMPARE(place("radioButtonSNTPD1"), eth0);
    QGroupBox *device = editor.findChild<QGroupBox *>(QStringLiteral("buttonGroup25"));
    // Both rectangles are in the frame's own coordinates, so this checks that the whole ETH1
    // button lies inside the frame.
    QVERIFY2(device->rect().contains(eth1), "the ETH1 button sticks out of its frame");
}

void TestConfig::windowFrame()
{
    // An editor built without a name names itself TConf; the second constructor argument sets the
    // object name.
    TConf unnamed;
    QCOMPARE(unnamed.objectName(), QStringLiteral("TConf"));
    TConf editor(nullptr, QStringLiteral("config"));
    QCOMPARE(editor.objectName(), QStringLiteral("config"));
    QCOMPARE(editor.windowTitle(), QStringLiteral("Tarv Configurator"));
    QCOMPARE(editor.windowIconText(), QStringLiteral("Tarv Configurator"));
    // 572 x 705 is a floor: the window may not shrink below what its content needs either.
    const QSize minimum = editor.minimumSize();
    QVERIFY(minimum.width() >= 572 && minimum.height() >= 705);
    QVERIFY2(minimum.width() >= editor.minimumSizeHint().width() &&
                 minimum.height() >= editor.minimumSizeHint().height(),
             "the window can be shrunk until its content is cut off");
    QCOMPARE(editor.baseSize(), QSize(560, 610));
    QVERIFY(editor.width() >= 572 && editor.height() >= 705);
    QVERIFY(editor.width() >= editor.minimumSizeHint().width() && editor.height() >= editor.minimumSizeHint().height());
    // Whole on a 1366 x 768 laptop screen with a task bar: tall pages scroll instead.
    QVERIFY2(editor.height() <= 705 && minimum.height() <= 705,
             qPrintable(QStringLiteral("the window opens %1 pixels high").arg(editor.height())));
    QVERIFY(editor.statusBar());
    QVERIFY(editor.findChild<QWidget *>(QStringLiteral("qt_central_widget")));
    QVERIFY(editor.findChild<QVBoxLayout *>(QStringLiteral("TConfLayout")));

    QTabWidget *tabs = editor.ConfigTab;
    QCOMPARE(tabs->objectName(), QStringLiteral("ConfigTab"));
    // The tab widget itself must stay at least 550 by 580.
    QVERIFY(tabs->minimumWidth() >= 550 && tabs->minimumHeight() >= 580);
    QCOMPARE(tabs->whatsThis(), QStringLiteral("You can change basic wireles configuration."));
    QCOMPARE(tabs->currentIndex(), 0);
    const QStringList labels = {QStringLiteral("Network"),       QStringLiteral("Firewall"),
                                QStringLiteral("DHCP"),          QStringLiteral("Security"),
                                QStringLiteral("Wireless"),      QStringLiteral("Access point"),
                                QStringLiteral("WiFi Watchdog"), QStringLiteral("SNTP time")};
    // Gives the object name of the page under each tab; tabs and pages are checked in pairs by
    // index.
    const QStringList pages = {QStringLiteral("TabPage"),   QStringLiteral("TabPage_2"), QStringLiteral("TabPage_3"),
                               QStringLiteral("TabPage_4"), QStringLiteral("TabPage_5"), QStringLiteral("AccessPage"),
                               QStringLiteral("TabPage_6"), QStringLiteral("TabPage_7")};
    QCOMPARE(tabs->count(), 8);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(tabs->tabText(i), labels.at(i));
        QCOMPARE(tabs->widget(i)->objectName(), pages.at(i));
    }

    QCOMPARE(editor.TestText->text(),
             QStringLiteral("This line is for testing purposes...   Serial number may be displayed here."));
    // This dark green text colour is set in the label's palette.
    QCOMPARE(editor.TestText->palette().color(QPalette::WindowText), QColor(0, 85, 0));
    QCOMPARE(editor.pushButtonOK->text(), QStringLiteral("&Write to Tarv"));
    QCOMPARE(editor.pushButtonOK->toolTip(), QStringLiteral("Save changes"));
    QCOMPARE(editor.pushButtonOK->shortcut(), QKeySequence(QStringLiteral("Alt+W")));
    QCOMPARE(editor.pushButtonOK->minimumSize(), QSize(100, 30));
    QCOMPARE(editor.pushButtonOK->maximumSize(), QSize(120, 30));
    QCOMPARE(editor.pushButtonCancel->text(), QStringLiteral("&Undo"));
    QCOMPARE(editor.pushButtonCancel->toolTip(), QStringLiteral("Undo changes"));
    QCOMPARE(editor.pushButtonCancel->shortcut(), QKeySequence(QStringLiteral("Alt+U")));
    QCOMPARE(editor.pushButtonCancel->minimumSize(), QSize(100, 30));
}

// Each row gives an action's texts, its shortcut and the one menu that must hold it. An empty tool
// tip skips that check, and an empty menu means the action is in no menu.
void TestConfig::actionsAndMenus_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menuText");
    QTest::addColumn<QString>("iconText");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("menu");
    QTest::newRow("open") << QStringLiteral("fileOpenAction") << QStringLiteral("&Open settings...")
                          << QStringLiteral("&Open settings...") << QStringLiteral("Open settings from file")
                          << QKeySequence(QStringLiteral("Ctrl+O")) << QStringLiteral("&File");
    QTest::newRow("save") << QStringLiteral("fileSaveAction") << QStringLiteral("&Save settings")
                          << QStringLiteral("Save settings") << QStringLiteral("Save settings into actual filename.")
                          << QKeySequence(QStringLiteral("Ctrl+S")) << QStringLiteral("&File");
    QTest::newRow("save as") << QStringLiteral("fileSaveAsAction") << QStringLiteral("Save &As...")
                             << QStringLiteral("Save As") << QStringLiteral("Save settings into user defined filename.")
                             << QKeySequence() << QStringLiteral("&File");
    QTest::newRow("return") << QStringLiteral("fileExitAction") << QStringLiteral("&Return ")
                            << QStringLiteral("&Return ") << QStringLiteral("Return to main menu.") << QKeySequence()
                            << QStringLiteral("&File");
    QTest::newRow("help") << QStringLiteral("helpAboutAction") << QStringLiteral("&Help") << QStringLiteral("&Help")
                          << QString() << QKeySequence() << QStringLiteral("&Help");
    // Load default is in no menu, yet its Ctrl+L must still work. The test below requires the
    // window itself to hold this action.
    QTest::newRow("defaults") << QStringLiteral("LoadDefault") << QStringLiteral("&Load default...")
                              << QStringLiteral("&Load default...") << QStringLiteral("Load default factory settings")
                              << QKeySequence(QStringLiteral("Ctrl+L")) << QString();
}

void TestConfig::actionsAndMenus()
{
    QFETCH(QString, name);
    QFETCH(QString, menuText);
    QFETCH(QString, iconText);
    QFETCH(QString, toolTip);
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, menu);
    TConf editor;
    auto *action = editor.findChild<QAction *>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), menuText);
    QCOMPARE(action->iconText(), iconText);
    // The help row gives no tool tip, so no tool tip is compared for it.
    if (!toolTip.isEmpty())
        QCOMPARE(action->toolTip(), toolTip);
    QCOMPARE(action->shortcut(), shortcut);

    QStringList menusHolding;
    // Collects every top-level menu that holds the action, so an action in two menus, or in the
    // wrong one, fails the comparison.
    for (QAction *top : editor.menuBar()->actions())
        if (top->menu() && top->menu()->actions().contains(action))
            menusHolding << top->menu()->title();
    QCOMPARE(menusHolding, menu.isEmpty() ? QStringList() : QStringList{menu});
    // An action's shortcut fires only if the action is added to a widget. An action in no menu
    // must therefore be held by the window itself.
    if (menu.isEmpty())
        QVERIFY2(editor.actions().contains(action), "a shortcut of an action in no menu needs the window");

    // The File menu layout is checked on every row: open, save, save as, a separator, then return.
    QMenu *file = editor.fileMenu;
    const QList<QAction *> entries = file->actions();
    QCOMPARE(entries.size(), 5);
    QCOMPARE(entries.at(0), editor.fileOpenAction);
    QCOMPARE(entries.at(1), editor.fileSaveAction);
    QCOMPARE(entries.at(2), editor.fileSaveAsAction);
    QVERIFY(entries.at(3)->isSeparator());
    QCOMPARE(entries.at(4), editor.fileExitAction);
    QCOMPARE(editor.menuBar()->objectName(), QStringLiteral("MenuBar"));
}

void TestConfig::connections_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("calls");
    const QStringList update = {QStringLiteral("Update")};
    const QStringList none;
    // Row tags are given separately because each check box gets two rows.
    const auto row = [](const char *tag, const char *sender, const char *how, const QStringList &calls) {
        QTest::newRow(tag) << str(sender) << str(how) << calls;
    };
    row("open", "fileOpenAction", "trigger", {QStringLiteral("fileOpen")});
    row("save", "fileSaveAction", "trigger", {QStringLiteral("fileSave")});
    row("save as", "fileSaveAsAction", "trigger", {QStringLiteral("fileSaveAs")});
    row("help", "helpAboutAction", "trigger", {QStringLiteral("helpAbout")});
    row("defaults", "LoadDefault", "trigger", {QStringLiteral("LoadFactory")});
    row("undo", "pushButtonCancel", "click", {QStringLiteral("UndoChanges")});
    row("write", "pushButtonOK", "click", {QStringLiteral("sendconfig")});
    row("success log", "pushButton5", "click", {QStringLiteral("ShowSlog")});
    row("error log", "pushButton6", "click", {QStringLiteral("ShowElog")});
    row("change password", "pushButtonSECCH1", "click", {QStringLiteral("askNewPassword")});
    // Boxes tied to stateChanged follow program changes too, the others only clicks.
    for (const char *name : {"checkBoxDHCP1", "checkBoxSec2", "checkBoxSec3"}) {
        // Each box gets a "clicked" row and a "set" row. For these three boxes, a change made from
        // code calls Update as well.
        row(QByteArray(name).append(" clicked").constData(), name, "click", update);
        row(QByteArray(name).append(" set").constData(), name, "set", update);
    }
    for (const char *name : {"checkBoxDHCP1_2", "checkBoxSec2_2", "checkBoxSec3_2", "checkBoxAP1", "checkBoxWDS",
                             "checkBoxTR_NTPR", "checkBoxTR_STR", "checkBoxSNTP", "checkBox3"}) {
        row(QByteArray(name).append(" clicked").constData(), name, "click", update);
        // These boxes call Update only on a click; setting them from code calls nothing.
        row(QByteArray(name).append(" set").constData(), name, "set", none);
    }
    for (const char *name : {"radioButton5", "radioButton6", "radioButton6_1"})
        row(name, name, "click", update);
    row("chipset chosen", "comboBox1", "activate", update);
    // The order counts: Update must run before the box's own exclusion slot.
    row("XI325", "checkBoxAWT1", "click", {QStringLiteral("Update"), QStringLiteral("TXRcheckXor1")});
    row("XI300", "checkBoxAWT2", "click", {QStringLiteral("Update"), QStringLiteral("TXRcheckXor2")});
    // The key-format radios clear the keys and do not call Update.
    for (const char *name : {"radioButtonAW15", "radioButtonAW16", "radioButtonAW17", "radioButtonAW18"})
        row(name, name, "click", {QStringLiteral("KeyClear")});
    // These are negative rows: clicking these boxes must reach no recorded slot.
    row("ping box is not connected", "checkBoxWIPING", "click", none);
    row("robustness is not connected", "checkBox4", "click", none);
}

void TestConfig::connections()
{
    QFETCH(QString, sender);
    QFETCH(QString, how);
    QFETCH(QStringList, calls);
    // A fresh probe is made for each row, and calls is cleared, so only what this row's action
    // causes is compared.
    ProbeConf editor;
    editor.calls.clear();
    if (how == QLatin1String("trigger")) {
        editor.findChild<QAction *>(sender)->trigger();
    } else if (how == QLatin1String("activate")) {
        // The signal is emitted directly with index 1, as a user's choice would be, without moving
        // the box's current item.
        emit editor.findChild<QComboBox *>(sender)->activated(1);
    } else {
        auto *button = editor.findChild<QAbstractButton *>(sender);
        QVERIFY(button);
        // click() does nothing on a disabled button, and the enable rules may have disabled the
        // button or a parent. The whole parent chain is therefore enabled first.
        for (QWidget *w = button; w; w = w->parentWidget())
            w->setEnabled(true);
        if (how == QLatin1String("click"))
            button->click();
        else
            button->setChecked(!button->isChecked());
    }
    // The comparison is exact and ordered, so an extra call, a missing call or a different order
    // all fail.
    QCOMPARE(editor.calls, calls);
}

void TestConfig::shortcutsReachTheirWidgets()
{
    ProbeConf editor;
    editor.show();
    QApplication::setActiveWindow(&editor);
    // Shortcuts need an active window, so platforms that give none skip this test instead of
    // failing it.
    if (!QTest::qWaitForWindowActive(&editor))
        QSKIP("the platform gives no active window");
    editor.calls.clear();
    // Ctrl+L belongs to LoadDefault, which is in no menu, so it reaches LoadFactory only through
    // the window.
    QTest::keyClick(&editor, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(editor.calls, QStringList{QStringLiteral("LoadFactory")});

    // The "1" of the basic rates answers to End while it is on screen.
    editor.ConfigTab->setCurrentIndex(4);
    editor.findChild<QToolBox *>(QStringLiteral("toolBoxWL"))->setCurrentIndex(1);
    QCheckBox *one = editor.findChild<QCheckBox *>(QStringLiteral("checkBoxBR1"));
    QCheckBox *two = editor.findChild<QCheckBox *>(QStringLiteral("checkBoxBR2"));
    // Enables the whole parent chain, so the shortcut can toggle the box whatever state the enable
    // rules left.
    for (QWidget *w = one; w; w = w->parentWidget())
        w->setEnabled(true);
    QTRY_VERIFY(one->isVisible());
    // Away from any text field, which would keep End for its cursor.
    two->setFocus();
    QTRY_VERIFY(two->hasFocus());
    const bool before = one->isChecked();
    // The key goes to whatever has focus, as a real key press would, and the shortcut must then
    // toggle the "1" box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTRY_COMPARE(one->isChecked(), !before);
    // The focused box must stay unchanged, which shows that End went to the shortcut and not to
    // the widget holding focus.
    QVERIFY(!two->isChecked());
}

void TestConfig::returnOnlyHides()
{
    auto *owner = new QWidget;
    // The editor is a child window of owner with the dialog flag; the QPointer becomes null once
    // the editor is deleted.
    QPointer<TConf> editor = new TConf(owner, QStringLiteral("config"), Qt::Dialog);
    editor->show();
    QVERIFY(editor->isVisible());
    editor->fileExitAction->trigger();
    QVERIFY(!editor->isVisible());
    // Lets any deferred deletion run, so a deleteLater() on return would show up here as a null
    // pointer.
    QCoreApplication::processEvents();
    QVERIFY2(editor, "the editor must live until its owner goes");
    // Deleting the owner deletes its children, the editor among them.
    delete owner;
    QVERIFY(!editor);
}

void TestConfig::messagesAndAboutBoxes()
{
    TConf editor;
    // Two calls must leave two MessageErr dialogs named errmes, which shows that each call opens a
    // new dialog instead of reusing one.
    editor.WrongIp(QStringLiteral("Bad IP address"));
    editor.WrongIp(QStringLiteral("Second"));
    const QList<MessageErr *> messages = editor.findChildren<MessageErr *>(QStringLiteral("errmes"));
    QCOMPARE(messages.size(), 2);
    QVERIFY(messages.at(0)->isVisible() && messages.at(0)->isModal());
    QCOMPARE(messages.at(0)->textLabelMeEr->text(), QStringLiteral("Bad IP address"));
    // The message text colour is set on the label's palette.
    QCOMPARE(messages.at(0)->textLabelMeEr->palette().color(QPalette::WindowText), QColor(10, 10, 160));

    // Likewise, each helpAbout() call adds another InfoMes2 named imse.
    editor.helpAbout();
    editor.helpAbout();
    const QList<InfoMes2 *> abouts = editor.findChildren<InfoMes2 *>(QStringLiteral("imse"));
    QCOMPARE(abouts.size(), 2);
    QVERIFY(abouts.at(1)->isVisible());
    // The about text is rich text that carries this colour code.
    QVERIFY(abouts.at(1)->textLabelIM->text().contains(QLatin1String("#0000aa")));
    // Closes every dialog so none from this test stays open while the editor is destroyed.
    for (QDialog *dialog : editor.findChildren<QDialog *>())
        dialog->close();
}

void TestConfig::focusChain()
{
    TConf editor;
    // This is the expected tab order, from the tab bar through the Network, Firewall, DHCP and
    // Security fields, crossing page boundaries as the form's chain does. Each pair of neighbours
    // is checked in turn.
    QStringList chain = {QStringLiteral("ConfigTab")};
    for (int k = 1; k <= 13; ++k)
        for (const char *base : {"lineEditNet1", "lineEditNet2", "lineEditNet3", "comboBoxN1"})
            chain << QString::fromLatin1(numbered(base, k));
    chain << QStringLiteral("spinBox11") << QStringLiteral("spinBox12") << QStringLiteral("spinBox13");
    for (int n = 9; n <= 15; ++n)
        chain << QStringLiteral("checkBox%1").arg(n);
    chain << QStringLiteral("radioButton49") << QStringLiteral("radioButton51");
    for (int k = 1; k <= 8; ++k)
        chain << QStringLiteral("lineEditMF%1").arg(k);
    chain << QStringLiteral("radioButton53") << QStringLiteral("radioButton55") << QStringLiteral("pushButtonOK")
          << QStringLiteral("pushButtonCancel");
    for (int k = 1; k <= 10; ++k)
        chain << QStringLiteral("lineEditAIP1_%1").arg(k) << QStringLiteral("lineEditAIP2_%1").arg(k);
    chain << QStringLiteral("radioButton57") << QStringLiteral("radioButton59") << QStringLiteral("checkBoxDHCP1")
          << QStringLiteral("lineEditDHCP1") << QStringLiteral("lineEditDHCP2") << QStringLiteral("lineEditDHCP3")
          << QStringLiteral("lineEditDHCP4") << QStringLiteral("lineEditDHCP9") << QStringLiteral("lineEditDHCP10")
          << QStringLiteral("checkBoxSec2") << QStringLiteral("lineEditSecMac") << QStringLiteral("checkBoxSec3")
          << QStringLiteral("lineEditSecIP") << QStringLiteral("checkBoxSec4") << QStringLiteral("checkBoxSec5")
          << QStringLiteral("checkBoxSec6") << QStringLiteral("checkBoxSec7");
    for (int i = 1; i < chain.size(); ++i) {
        // The tab widget is reached through its tab bar.
        QWidget *from = i == 1 ? editor.ConfigTab->focusProxy() : editor.findChild<QWidget *>(chain.at(i - 1));
        QWidget *to = editor.findChild<QWidget *>(chain.at(i));
        QVERIFY(from && to);
        // The next widget of the chain that is not a part of the previous one.
        QWidget *next = from->nextInFocusChain();
        // Skips the previous widget's own parts, such as a spin box's editor, and widgets that
        // take no focus. Stopping at from prevents an endless loop when the chain comes back
        // round.
        while (next != from && (from->isAncestorOf(next) || next->focusPolicy() == Qt::NoFocus))
            next = next->nextInFocusChain();
        // The pair passes if the next focusable widget is the expected widget, a part of it, or
        // its focus proxy.
        QVERIFY2(next == to || to->isAncestorOf(next) || next == to->focusProxy(),
                 qPrintable(chain.at(i - 1) + QStringLiteral(" is followed by ") + next->objectName() +
                            QStringLiteral(", not ") + chain.at(i)));
    }
}

void TestConfig::everyPageFitsTheWindow()
{
    TConf editor;
    editor.show();
    // Waits until the window is on screen, so resizing and layouts take real effect.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The smallest window a user can have must still show every page whole.
    editor.resize(editor.minimumSize());
    QCoreApplication::processEvents();
    const QSize smallest = editor.size();
    QTabBar *bar = editor.ConfigTab->tabBar();
    // The last tab's right edge must lie within the bar, and its bottom-right corner, mapped to
    // the central widget, must lie inside that widget.
    const QRect lastTab = bar->tabRect(bar->count() - 1);
    QVERIFY2(lastTab.right() < bar->width() &&
                 editor.centralWidget()->rect().contains(bar->mapTo(editor.centralWidget(), lastTab.bottomRight())),
             "a tab label is out of view");
    for (int tab = 0; tab < editor.ConfigTab->count(); ++tab) {
        editor.ConfigTab->setCurrentIndex(tab);
        // Takes the first tool box on the page, if there is one; a page without a tool box is
        // checked as a single item.
        QToolBox *toolBox = editor.ConfigTab->currentWidget()->findChild<QToolBox *>();
        const int items = toolBox ? toolBox->count() : 1;
        for (int item = 0; item < items; ++item) {
            if (toolBox)
                toolBox->setCurrentIndex(item);
            QCoreApplication::processEvents();
            // For a tool box item, the widget checked is the item's page; otherwise it is the tab
            // page itself.
            QWidget *content = toolBox ? toolBox->widget(item) : editor.ConfigTab->currentWidget();
            const QString where = editor.ConfigTab->tabText(tab) + QLatin1Char('/') + content->objectName();
            // Content smaller than its minimum size hint would be cut off. The item's scroll area
            // must also show no horizontal bar; it is found as the content's grandparent, since
            // the viewport is the parent.
            QVERIFY2(content->width() >= content->minimumSizeHint().width() &&
                         content->height() >= content->minimumSizeHint().height(),
                     qPrintable(where + QStringLiteral(" is squeezed")));
            // A tall item may scroll up and down, but never sideways.
            if (auto *area = toolBox ? qobject_cast<QScrollArea *>(content->parentWidget()->parentWidget()) : nullptr)
                QVERIFY2(!area->horizontalScrollBar()->isVisible(),
                         qPrintable(where + QStringLiteral(" scrolls sideways")));
        }
    }
    // Visiting every page and item must not have grown the window beyond the smallest size it was
    // given.
    QCOMPARE(editor.size(), smallest);
}

void TestConfig::editorsKeepTheirOwnState()
{
    auto first = std::make_unique<TConf>();
    TConf second;
    // Each editor owns a UDP socket. Distinct sockets bound to distinct nonzero ports mean each
    // editor receives replies on its own port.
    auto *socket1 = first->findChild<QUdpSocket *>();
    auto *socket2 = second.findChild<QUdpSocket *>();
    QVERIFY(socket1 && socket2 && socket1 != socket2);
    QCOMPARE(socket2->state(), QAbstractSocket::BoundState);
    QVERIFY2(socket2->localPort() != 0, "an unbound socket would not wait for replies");
    QVERIFY(socket1->localPort() != socket2->localPort());
    // Each editor must have its own MessageErr named mse.
    QVERIFY(first->findChild<MessageErr *>(QStringLiteral("mse")) !=
            second.findChild<MessageErr *>(QStringLiteral("mse")));

    // An image longer than the editor's buffer is cut, never written past it.
    std::vector<unsigned char> big(6000, 0xAB);
    // Passes 6000 bytes, then a negative length, then a null pointer with a positive length. These
    // calls have no checks of their own; the test relies on each returning normally.
    first->SetData(big.data(), int(big.size()), QString(), QStringLiteral("pw"));
    first->SetData(big.data(), -5, QString(), QStringLiteral("pw"));
    first->SetData(nullptr, 1200, QString(), QStringLiteral("pw"));

    // Destroying the first editor must leave the second editor's socket bound and its dialog in
    // place.
    first.reset();
    QCOMPARE(socket2->state(), QAbstractSocket::BoundState);
    QVERIFY(second.findChild<MessageErr *>(QStringLiteral("mse")));
}

// Creates a full QApplication, which these widget tests need.
QTEST_MAIN(TestConfig)
#include "tst_config.moc"
