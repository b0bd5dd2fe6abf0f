/*
 * Exercises the configuration editor TConf the way a user would. Each test opens it on a device
 * image from the fixture, or on a bare editor, and finds widgets by object name. It then checks
 * what the pages show, which widgets the enable rules switch on or off, and what a store refuses
 * or writes into the image bytes. It also checks how files are saved, reopened and rejected.
 * Data-driven tests pass Action callables that act on a TConf, so one test body runs many cases.
 * Expected dialogs are answered by handlers registered with whenShown before the action that opens
 * them.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBox>
#include <QValidator>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <functional>

#include "config/core/configfields.h"
#include "config/core/configimage.h"
#include "config/core/tcfgfile.h"
#include "config/networkpage.h"
#include "config/newpas.h"
#include "config/tconf.h"
#include "config/wirelesspage.h"
#include "dialogs/infomessage.h"
#include "dialogs/messageerr.h"
#include "editorfixture.h"
#include "emulator/emulatorbytes.h"
#include "support/dialogwatch.h"
#include "support/editoraccess.h"
#include "support/testfiles.h"
#include "support/writefaults.h"

#include <sys/stat.h>

using namespace configimage;
using Action = std::function<void(TConf &)>;

namespace
{
// Reads the C string as UTF-8, so literals with escaped multi-byte sequences become the characters
// those bytes encode.
QString str(const char *text)
{
    return QString::fromUtf8(text);
}

// Only the low eight bits of value reach the byte, so callers pass 0 to 255 or one of the named
// device codes.
void setByte(QByteArray &image, int offset, int value)
{
    image[offset] = static_cast<char>(value);
}

// A record as the bytes it encodes to, with the one member the image lacks.
QByteArray recordBytes(const ConfigRecord &record)
{
    // Starts from Size zero bytes so encodeImage has a full buffer to fill. Every record gets the
    // same empty PasswordBlock, so only the record's own members decide the bytes.
    QByteArray bytes(Size, '\0');
    encodeImage(record, PasswordBlock{}, reinterpret_cast<std::uint8_t *>(bytes.data()));
    // Without this extra byte, two records that differ only in their key form would compare equal
    // in the refused-store checks.
    return bytes + char(record.keyFormatAscii);
}

bool enabled(const TConf &editor, const char *name)
{
    // isEnabled is false when the widget or any ancestor is disabled, so a group box switched off
    // also reports its children as off.
    return widget<QWidget>(editor, name)->isEnabled();
}

void UndoChanges(TConf &editor)
{
    // Cancel puts every page back to the record the editor holds, which undoRestoresEveryPage
    // checks page by page.
    editor.pushButtonCancel->click();
}

void click(TConf &editor, const char *name)
{
    // QAbstractButton::click sends toggled and clicked as a mouse click would, so the editor's
    // rules react to it.
    widget<QAbstractButton>(editor, name)->click();
}

void type(TConf &editor, const char *name, const QString &text)
{
    // setText emits textChanged but not textEdited, so only handlers bound to textChanged see
    // these edits.
    edit(editor, name)->setText(text);
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed QVERIFY or QCOMPARE in a void helper returns from the helper only. The failure is
    // still recorded, but the calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An edit on every page, all of them valid.
void editEveryPage(TConf &e)
{
    type(e, "lineEditNet1_3", QStringLiteral("10.20.30.40"));
    // setCurrentIndex alone does not emit activated, which QComboBox sends only for user choices,
    // so the signal is emitted by hand for the editor to take the choice.
    widget<QComboBox>(e, "comboBoxN1_3")->setCurrentIndex(4);
    emit widget<QComboBox>(e, "comboBoxN1_3")->activated(4);
    widget<QSpinBox>(e, "spinBoxPF1_3")->setValue(8443);
    click(e, "checkBox14");
    type(e, "lineEditAIP2_4", QStringLiteral("00AA00BB00CC"));
    click(e, "checkBoxDHCP1");
    type(e, "lineEditDHCP10", QStringLiteral("1.1.1.1"));
    click(e, "checkBoxSec3");
    type(e, "lineEditSecIP", QStringLiteral("192.168.10.77"));
    type(e, "lineEditSIpass", QStringLiteral("public"));
    click(e, "radioButtonMDX2");
    type(e, "lineEdit3", QStringLiteral("field-net"));
    click(e, "checkBox3");
    type(e, "lineEditK1", QStringLiteral("A1B2C3D4E5"));
    type(e, "lineEditAP1_25", QStringLiteral("0011223344FF"));
    widget<QSpinBox>(e, "spinBoxAP2")->setValue(12);
    click(e, "checkBoxWIPING");
    type(e, "lineEditIPWATG", QStringLiteral("192.168.10.1"));
    click(e, "checkBoxTR_STR");
    widget<QSpinBox>(e, "spinBoxSTRH")->setValue(6);
    click(e, "checkBoxSNTP");
    type(e, "sntpIP1", QStringLiteral("129.6.15.28"));
}
} // namespace

// Each private slot is one QtTest test function. A slot ending in _data fills the rows for the
// slot of the same name without it, and that slot reads each row through QFETCH.
class TestEditor : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after every test function, so the guard spans each test
    // on its own.
    void init() { dialogGuard.start(); }
    void cleanup() { dialogGuard.stop(); }
    void startUpShowsTheZeroRecord();
    void deviceImageShowsEveryPage();
    void statusLine();
    void deviceLists_data();
    void deviceLists();
    void unshownDeviceCodeIsKept();
    void loadFactory();
    void showEdgeCases_data();
    void showEdgeCases();
    void undoRestoresEveryPage();

    void rules_data();
    void rules();
    void keyForms();
    void chipBoxesExcludeEachOther();
    void mdiChoiceSurvivesOtherClicks();
    void keysKeepTheirLengthWithWepOff();
    void macFieldsTakeOnlyTwelveDigits();

    void storeWithoutEdits_data();
    void storeWithoutEdits();
    void storeChecks_data();
    void storeChecks();
    void storeConversions_data();
    void storeConversions();
    void refusedStoreChangesNothing();
    void passwordBlockUsesTheDeviceSerial();

    void saveAndOpenInAFreshEditor();
    void openedFileKeepsTheDeviceModel_data();
    void openedFileKeepsTheDeviceModel();
    void eth1RulesNeedThePort_data();
    void eth1RulesNeedThePort();
    void openedFileKeepsTheDeviceSerial();
    void badFiles_data();
    void badFiles();
    void saveFailures_data();
    void saveFailures();
    void refusedStoreWritesNoFile();
    void fileCommands();

    void newPasswordDialog();
    void newPasswordChecks_data();
    void newPasswordChecks();
    void newPasswordGoesIntoTheNextStore();

private:
    // Only init and cleanup touch the guard; no test function uses it directly.
    UnexpectedDialogGuard dialogGuard;
};

void TestEditor::startUpShowsTheZeroRecord()
{
    // Built without openEditor, so every value shown comes from the record a new editor starts
    // with.
    TConf editor;
    for (const char *ip : {"lineEditNet1", "lineEditNet3_13", "lineEditDHCP10", "sntpIP4", "lineEditPF1_5"})
        QCOMPARE(edit(editor, ip)->text(), QStringLiteral("0.0.0.0"));
    for (const char *mac : {"lineEdit1", "lineEditMF16", "lineEditAP1_40", "lineEditSecMac2"})
        QCOMPARE(edit(editor, mac)->text(), QStringLiteral("000000000000"));
    for (int k = 1; k <= 13; ++k)
        QCOMPARE(widget<QComboBox>(editor, numberedName("comboBoxN1", k).constData())->currentText(), str("None"));
    // Radios the zero record must check. The groups in the next loop must have none checked,
    // because zero selects no button there.
    const QStringList on = {
        str("radioButton5"),      str("radioButton2"),     str("radioButton3"),     str("radioButtonRoaA"),
        str("radioButtonAW16"),   str("radioButtonAW17"),  str("radioButtonAW19"),  str("radioButtonPFT1_3"),
        str("radioButton50"),     str("radioButton52"),    str("radioButton54"),    str("radioButton56"),
        str("radioButton58"),     str("radioButton60"),    str("radioButtonARPE"),  str("radioButtonSNMPD1"),
        str("radioButtonSNTPD1"), str("radioButtonETH0E"), str("radioButtonETH1E"), str("radioButtonMDX1")};
    for (const QString &name : on)
        QVERIFY2(editor.findChild<QRadioButton *>(name)->isChecked(), qPrintable(name));
    for (const char *group : {"buttonGroup5", "ButtonGroup6", "buttonGroup11_2", "buttonGroup7"})
        for (QRadioButton *radio : widget<QGroupBox>(editor, group)->findChildren<QRadioButton *>())
            QVERIFY2(!radio->isChecked(), qPrintable(radio->objectName()));
    QCOMPARE(widget<QComboBox>(editor, "comboBox1")->currentText(), str("HERMES II"));
    QCOMPARE(widget<QComboBox>(editor, "comboBoxPFD1_2")->currentText(), str("ETH0"));
    // Zeros below a spin box's range show its lowest value.
    QCOMPARE(widget<QSpinBox>(editor, "spinBox1")->value(), 1);
    // Its lowest value is 256, so the stored 0 shows as 256.
    QCOMPARE(widget<QSpinBox>(editor, "spinBox4")->value(), 256);
    QCOMPARE(widget<QSpinBox>(editor, "spinBoxAP1")->value(), 1);
    QCOMPARE(widget<QSpinBox>(editor, "spinBoxAP3")->value(), 1);
    QCOMPARE(widget<QSpinBox>(editor, "spinBox5")->value(), 1);
    // Ten digits is the 64-bit hex key length, as keyForms shows, here all zero.
    for (const char *key : {"lineEditK1", "lineEditK4"})
        QCOMPARE(edit(editor, key)->text(), QStringLiteral("0000000000"));
    QVERIFY(!widget<QCheckBox>(editor, "checkBoxSplEth")->isChecked());
    // These stay off because the zero record has no second port. openedFileKeepsTheDeviceModel
    // shows the same three controls following the port.
    QVERIFY(!enabled(editor, "checkBoxSplEth"));
    QVERIFY(!enabled(editor, "buttonGroupDE1"));
    QVERIFY(!enabled(editor, "radioButtonSNTPD3"));
    QCOMPARE(editor.ConfigTab->currentIndex(), 0);
    QCOMPARE(widget<QToolBox>(editor, "toolBox1")->currentIndex(), 2);
}

void TestEditor::deviceImageShowsEveryPage()
{
    const auto editor = openEditor(deviceImage());
    const TConf &e = *editor;
    QCOMPARE(edit(e, "lineEditNet1")->text(), QStringLiteral("127.0.0.2"));
    QCOMPARE(edit(e, "lineEditNet2")->text(), QStringLiteral("255.255.255.0"));
    QCOMPARE(widget<QComboBox>(e, "comboBoxN1")->currentText(), str("Eth0"));
    QCOMPARE(edit(e, "lineEditNet1_2")->text(), QStringLiteral("192.168.10.1"));
    QCOMPARE(widget<QComboBox>(e, "comboBoxN1_2")->currentText(), str("Wlap0"));
    QCOMPARE(widget<QComboBox>(e, "comboBoxPFD1_4")->currentText(), str("ETH0"));
    QVERIFY(widget<QRadioButton>(e, "radioButtonPFT1_5")->isChecked());
    QVERIFY(widget<QRadioButton>(e, "radioButton49")->isChecked());
    QVERIFY(widget<QRadioButton>(e, "radioButton52")->isChecked());
    QVERIFY(widget<QRadioButton>(e, "radioButton53")->isChecked());
    QVERIFY(widget<QRadioButton>(e, "radioButton57")->isChecked());
    QCOMPARE(edit(e, "lineEditDHCP1")->text(), QStringLiteral("192.168.10.100"));
    QCOMPARE(edit(e, "lineEditDHCP2")->text(), QStringLiteral("192.168.10.200"));
    // The image has the Eth0 DHCP server off, so its fields are disabled although they hold
    // addresses.
    QVERIFY(!widget<QCheckBox>(e, "checkBoxDHCP1")->isChecked());
    QVERIFY(!enabled(e, "lineEditDHCP1"));
    QCOMPARE(widget<QSpinBox>(e, "spinBoxTRAP")->value(), 3);
    QCOMPARE(widget<QSpinBox>(e, "spinBoxTemp")->value(), 50);
    QCOMPARE(edit(e, "lineEdit1")->text(), QStringLiteral("024152000002"));
    QCOMPARE(edit(e, "lineEdit2")->text(), QStringLiteral("Tarv"));
    QCOMPARE(edit(e, "lineEdit3")->text(), QStringLiteral("tarvnet"));
    QVERIFY(widget<QRadioButton>(e, "radioButton4")->isChecked());
    QVERIFY(widget<QRadioButton>(e, "radioButton6_1")->isChecked());
    QCOMPARE(widget<QComboBox>(e, "comboBox1")->currentText(), str("PRISM"));
    QCOMPARE(widget<QSpinBox>(e, "spinBox1")->value(), 6);
    QVERIFY(widget<QRadioButton>(e, "RBTX5")->isChecked());
    QVERIFY(widget<QCheckBox>(e, "checkBoxBR2")->isChecked());
    QVERIFY(!widget<QCheckBox>(e, "checkBoxBR3")->isChecked());
    QVERIFY(widget<QCheckBox>(e, "checkBoxSR4")->isChecked());
    QCOMPARE(widget<QSpinBox>(e, "spinBox3")->value(), 2347);
    QCOMPARE(widget<QSpinBox>(e, "spinBox4")->value(), 2346);
    QVERIFY(widget<QRadioButton>(e, "radioButton12")->isChecked());
    QVERIFY(widget<QRadioButton>(e, "radioButtonAW11")->isChecked());
    QVERIFY(widget<QRadioButton>(e, "radioButtonAW14")->isChecked());
    QVERIFY(!widget<QCheckBox>(e, "checkBox3")->isChecked());
    QCOMPARE(widget<QSpinBox>(e, "spinBoxAP1")->value(), 100);
    QCOMPARE(widget<QSpinBox>(e, "spinBoxAP2")->value(), 30);
    // Tab 5 is the Access point page, which is enabled in access-point mode; radioButton6_1,
    // checked above, is that mode.
    QVERIFY(e.ConfigTab->isTabEnabled(5));
    QCOMPARE(widget<QSpinBox>(e, "spinBoxIPWCH_TT")->value(), 10);
    QCOMPARE(widget<QSpinBox>(e, "spinBoxIPWCH_PI")->value(), 50);
    QCOMPARE(widget<QSpinBox>(e, "spinBoxNTPM")->value(), 0);
    QVERIFY(widget<QRadioButton>(e, "radioButtonSNTPD1")->isChecked());
    // Opening from bytes gives no file name; only a save or a file open sets one.
    QCOMPARE(e.fileName(), QString());
}

void TestEditor::statusLine()
{
    QByteArray image = deviceImage();
    // The six serial bytes show as uppercase hex in order. The three firmware bytes 2, 10 and 7
    // show in decimal as 2.10.7.
    const QByteArray serial = QByteArray::fromHex("0a1b00ff03c4");
    image.replace(SerialOffset, SerialSize, serial);
    setByte(image, FirmwareOffset, 2);
    setByte(image, FirmwareOffset + 1, 10);
    setByte(image, FirmwareOffset + 2, 7);
    const auto editor = openEditor(image);
    QCOMPARE(editor->TestText->text(), QStringLiteral("Serial number: 0A1B00FF03C4     Firmware version:  2.10.7"));
    QCOMPARE(editor->deviceSerialText(), QStringLiteral("0A1B00FF03C4"));
}

void TestEditor::deviceLists_data()
{
    QTest::addColumn<bool>("hasEth1");
    QTest::addColumn<bool>("hasWlan1");
    QTest::addColumn<QStringList>("tail");
    QTest::addColumn<int>("code10Item");
    // With both, 6 + 3 + 2 = 11 items and Wlap1 is last, at index 10. With the second card only
    // there are 8 items and Wlap1 is at index 7.
    QTest::newRow("both") << true << true << QStringList{str("Etc1"), str("Wlan1"), str("Wlap1")} << 10;
    QTest::newRow("second port only") << true << false << QStringList{str("Eth1"), str("Nat1"), str("Etc1")} << -1;
    QTest::newRow("second card only") << false << true << QStringList{str("Etc0"), str("Wlan1"), str("Wlap1")} << 7;
    QTest::newRow("neither") << false << false << QStringList{str("Wlap0"), str("Nat0"), str("Etc0")} << -1;
}

void TestEditor::deviceLists()
{
    QFETCH(bool, hasEth1);
    QFETCH(bool, hasWlan1);
    QFETCH(QStringList, tail);
    QFETCH(int, code10Item);
    QByteArray image = deviceImage(hasEth1, hasWlan1);
    setByte(image, 3 * 13 + 12, Wlap1); // line 4
    setByte(image, 4 * 13 + 12, Wlan1); // line 5
    const auto editor = openEditor(image);
    // Six items on every model, three more with a second port and two more with a second card.
    const int count = 6 + (hasEth1 ? 3 : 0) + (hasWlan1 ? 2 : 0);
    for (int k = 1; k <= 13; ++k) {
        QComboBox *box = widget<QComboBox>(*editor, numberedName("comboBoxN1", k).constData());
        QCOMPARE(box->count(), count);
        // Only the last three items differ between models, so they are what each row names.
        QCOMPARE((QStringList{box->itemText(count - 3), box->itemText(count - 2), box->itemText(count - 1)}), tail);
    }
    QComboBox *line4 = widget<QComboBox>(*editor, "comboBoxN1_4");
    if (code10Item >= 0) {
        QCOMPARE(line4->currentIndex(), code10Item);
        QCOMPARE(line4->currentText(), str("Wlap1"));
        QCOMPARE(widget<QComboBox>(*editor, "comboBoxN1_5")->currentText(), str("Wlan1"));
        // Picking "Wlan1" stores its code, whatever its place in the list.
        line4->setCurrentIndex(line4->findText(str("Wlan1")));
        emit line4->activated(line4->currentIndex());
        QVERIFY(editor->StoreChanges());
        QCOMPARE(int(editor->record().netLines[3].device), int(Wlan1));
        QCOMPARE(int(editor->record().netLines[4].device), int(Wlan1));
        QCOMPARE(int(std::uint8_t(editor->image().at(3 * 13 + 12))), int(Wlan1));
    }
}

void TestEditor::unshownDeviceCodeIsKept()
{
    // Line 3 of a device without a second port says Eth1: the list cannot
    // show it, and a store must not turn it into whatever the list shows.
    QByteArray image = deviceImage(false, true);
    setByte(image, 2 * 13 + 12, Eth1);
    const auto editor = openEditor(image);
    // The line shows no item of the list, and names the device it keeps.
    QComboBox *line3 = widget<QComboBox>(*editor, "comboBoxN1_3");
    QCOMPARE(line3->currentIndex(), -1);
    QCOMPARE(line3->currentText(), QString());
    QCOMPARE(line3->placeholderText(), str("(Eth1)"));
    QVERIFY(line3->toolTip().contains(str("no Eth1")));
    QCOMPARE(widget<QComboBox>(*editor, "comboBoxN1_2")->placeholderText(), QString());
    QVERIFY(editor->StoreChanges());
    QCOMPARE(int(editor->record().netLines[2].device), int(Eth1));
    // Record and image both hold Eth1 after the store, the image at 2 * 13 + 12 = 38.
    QCOMPARE(int(std::uint8_t(editor->image().at(2 * 13 + 12))), int(Eth1));
    // Undo after that store still selects no item, so the kept code survives the pages being
    // refilled.
    UndoChanges(*editor);
    QCOMPARE(line3->currentIndex(), -1);
    // Once the user picks a device for the line, that is what is stored.
    line3->setCurrentIndex(line3->findText(str("Etc0")));
    emit line3->activated(line3->currentIndex());
    QVERIFY(editor->StoreChanges());
    QCOMPARE(int(editor->record().netLines[2].device), int(Etc0));
}

void TestEditor::loadFactory()
{
    const auto editor = openEditor(deviceImage(false, true));
    const QString status = editor->TestText->text();
    // LoadDefault resets the pages to factory values but keeps what belongs to the device: status
    // line, serial and second-card flag. The password to set becomes admin.
    editor->LoadDefault->trigger();
    QCOMPARE(edit(*editor, "lineEditNet1")->text(), QStringLiteral("0.0.0.0"));
    QCOMPARE(edit(*editor, "lineEditDHCP2")->text(), QStringLiteral("0.0.0.0"));
    QCOMPARE(widget<QComboBox>(*editor, "comboBoxN1")->currentText(), str("None"));
    QCOMPARE(editor->TestText->text(), status);
    QCOMPARE(editor->passwordToSet(), QStringLiteral("admin"));
    QCOMPARE(editor->deviceSerialText(), deviceSerial());
    // The device keeps its second card: "Wlan1" is still stored as Wlan1.
    QCOMPARE(int(editor->record().hasWlan1), 1);
    QComboBox *line1 = widget<QComboBox>(*editor, "comboBoxN1");
    line1->setCurrentIndex(line1->findText(str("Wlan1")));
    emit line1->activated(line1->currentIndex());
    widget<QComboBox>(*editor, "comboBoxN1_2")->setCurrentIndex(2);
    type(*editor, "lineEdit2", str("x"));
    type(*editor, "lineEdit3", str("y"));
    QVERIFY2(editor->StoreChanges(), qPrintable(lastMessage(*editor)));
    QCOMPARE(int(editor->record().netLines[0].device), int(Wlan1));
    // The second-card flag stays 1 in the stored image as well as in the record.
    QCOMPARE(int(std::uint8_t(editor->image().at(HasWlan1Offset))), 1);
}

void TestEditor::showEdgeCases_data()
{
    // Each row copies the device image, patches a few bytes and pairs it with a check. The check
    // runs on an editor opened on the patched bytes.
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<Action>("check");
    const QByteArray base = deviceImage();
    // base is captured by reference; every row is built before the function returns, so the
    // reference stays valid.
    const auto row = [&base](const char *tag, std::function<void(QByteArray &)> patch, Action check) {
        QByteArray image = base;
        patch(image);
        QTest::newRow(tag) << image << check;
    };
    // The 32 bytes at 464 and the 32 at 497 fill the station name and ESSID fields to their full
    // width.
    row(
        "32-character names",
        [](QByteArray &i) { i.replace(464, 32, QByteArray(32, 's')).replace(497, 32, QByteArray(32, 'e')); },
        [](TConf &e) {
            QCOMPARE(edit(e, "lineEdit2")->text(), QString(32, QLatin1Char('s')));
            QCOMPARE(edit(e, "lineEdit3")->text(), QString(32, QLatin1Char('e')));
        });
    // A zero at 496, the ESSID's length byte, makes the field show ANY instead of the text after
    // it.
    row(
        "ESSID length 0 reads ANY", [](QByteArray &i) { setByte(i, 496, 0); },
        [](TConf &e) { QCOMPARE(edit(e, "lineEdit3")->text(), QStringLiteral("ANY")); });
    row(
        "password count above 10",
        [](QByteArray &i) {
            // The count byte at 860, 0xC8 = 200, exceeds the ten characters after it. The trap
            // password shows those ten and no more.
            i.replace(860, 11,
                      QByteArray("\xC8"
                                 "abcdefghij",
                                 11));
        },
        [](TConf &e) { QCOMPARE(edit(e, "lineEditSTpass")->text(), QStringLiteral("abcdefghij")); });
    // A zero count at 704 shows an empty SNMP info password even though characters follow it.
    row(
        "password count 0", [](QByteArray &i) { i.replace(704, 3, QByteArray("\0ab", 3)); },
        [](TConf &e) { QCOMPARE(edit(e, "lineEditSIpass")->text(), QString()); });
    // 0x00000E8D read big-endian is 3725 = 3600 + 2 * 60 + 5, so the boxes show 1 h, 2 min, 5 s.
    row(
        "restart 3725 s", [](QByteArray &i) { i.replace(757, 4, QByteArray::fromHex("00000e8d")); },
        [](TConf &e) {
            QCOMPARE(widget<QSpinBox>(e, "spinBoxNTPH")->value(), 1);
            QCOMPARE(widget<QSpinBox>(e, "spinBoxNTPM")->value(), 2);
            QCOMPARE(widget<QSpinBox>(e, "spinBoxNTPS")->value(), 5);
        });
    // 0x00015F90 is 90000 s, which is 25 hours. The hour box stops at its top, 23, and the minutes
    // show 0.
    row(
        "restart 25 hours is clamped", [](QByteArray &i) { i.replace(762, 4, QByteArray::fromHex("00015f90")); },
        [](TConf &e) {
            QCOMPARE(widget<QSpinBox>(e, "spinBoxSTRH")->value(), 23);
            QCOMPARE(widget<QSpinBox>(e, "spinBoxSTRM")->value(), 0);
        });
    // Byte 755 counts tens of percent, as the store row with 70 % stored as 7 shows. 11 would be
    // 110 %, so the box shows its top, 100.
    row(
        "error level 7 and 11", [](QByteArray &i) { setByte(i, 755, 11); },
        [](TConf &e) { QCOMPARE(widget<QSpinBox>(e, "spinBoxIPWCH_PI")->value(), 100); });
    // Byte 533 picks the chip box; 2 checks the second one. A checked chip box enables the TX
    // power spin box.
    row(
        "TX power chip 2", [](QByteArray &i) { setByte(i, 533, 2); },
        [](TConf &e) {
            QVERIFY(!widget<QCheckBox>(e, "checkBoxAWT1")->isChecked());
            QVERIFY(widget<QCheckBox>(e, "checkBoxAWT2")->isChecked());
            QVERIFY(enabled(e, "spinBox2"));
        });
    row(
        "key form byte 2 shows 64 bit and ten digits",
        [](QByteArray &i) {
            // Byte 543 picks the key form. With 2, the 64-bit hex form, only the first five of the
            // 13 key bytes at 546 show, as ten digits.
            setByte(i, 543, 2);
            i.replace(546, 13, QByteArray::fromHex("0102030405060708090a0b0c0d"));
        },
        [](TConf &e) {
            QVERIFY(widget<QRadioButton>(e, "radioButtonAW16")->isChecked());
            QCOMPARE(edit(e, "lineEditK1")->text(), QStringLiteral("0102030405"));
        });
    row(
        "128-bit keys show 26 digits",
        [](QByteArray &i) {
            // With form 1 all 13 bytes show, as 26 uppercase digits. lineEditK4's bytes start at
            // 585 = 546 + 3 * 13.
            setByte(i, 543, 1);
            i.replace(585, 13, QByteArray::fromHex("0102030405060708090a0b0c0d"));
        },
        [](TConf &e) {
            QVERIFY(widget<QRadioButton>(e, "radioButtonAW15")->isChecked());
            QCOMPARE(edit(e, "lineEditK4")->text(), QStringLiteral("0102030405060708090A0B0C0D"));
        });
    // A code past those the three radios stand for leaves the whole group unchecked.
    row(
        "network type beyond its codes checks no radio", [](QByteArray &i) { setByte(i, 462, 7); },
        [](TConf &e) {
            for (const char *r : {"radioButton5", "radioButton6", "radioButton6_1"})
                QVERIFY2(!widget<QRadioButton>(e, r)->isChecked(), r);
        });
    // Chipset 9 is past the list, and the combo box stays on item 0 rather than going blank.
    row(
        "chipset beyond the list keeps the item", [](QByteArray &i) { setByte(i, 461, 9); },
        [](TConf &e) { QCOMPARE(widget<QComboBox>(e, "comboBox1")->currentIndex(), 0); });
    // Any nonzero byte at 181 checks the box; when stored, the box writes 110 there.
    row(
        "services on when not 0", [](QByteArray &i) { setByte(i, 181, 1); },
        [](TConf &e) { QVERIFY(widget<QCheckBox>(e, "checkBox15")->isChecked()); });
    row(
        "forward device 12 is ETH1, 13 is ETH0",
        [](QByteArray &i) {
            // Forward entries are 9 bytes each from 892. Byte 1 holds the protocol, where 17
            // checks UDP, and byte 8 holds the device; item 1 is ETH1 and item 0 is ETH0.
            setByte(i, 892 + 8, 12);
            setByte(i, 892 + 9 + 8, 13);
            setByte(i, 892 + 1, 17);
        },
        [](TConf &e) {
            QCOMPARE(widget<QComboBox>(e, "comboBoxPFD1")->currentIndex(), 1);
            QCOMPARE(widget<QComboBox>(e, "comboBoxPFD1_2")->currentIndex(), 0);
            QVERIFY(widget<QRadioButton>(e, "radioButtonPFU1")->isChecked());
        });
    // Security 2 set while security 1 is not shows unchecked and disabled, as it is under security
    // 1's rules.
    row(
        "MAC security 2 without 1 ends unchecked", [](QByteArray &i) { setByte(i, 432, 1); },
        [](TConf &e) {
            QVERIFY(!widget<QCheckBox>(e, "checkBoxSec2_2")->isChecked());
            QVERIFY(!enabled(e, "checkBoxSec2_2"));
        });
    row(
        "split ethernet and ETH1 with a second port",
        [](QByteArray &i) {
            // With the port present, byte 889 checks split Ethernet and 884 = 2 checks the third
            // time-device radio, ETH1.
            setByte(i, HasEth1Offset, 1);
            setByte(i, 889, 1);
            setByte(i, 884, 2);
        },
        [](TConf &e) {
            QVERIFY(widget<QCheckBox>(e, "checkBoxSplEth")->isChecked());
            QVERIFY(enabled(e, "checkBoxSplEth"));
            QVERIFY(widget<QRadioButton>(e, "radioButtonSNTPD3")->isChecked());
            QVERIFY(enabled(e, "buttonGroupDE1"));
        });
    row(
        "ETH1 time device without the port checks none",
        [](QByteArray &i) {
            // The same two bytes without the port: ETH1 cannot be shown, so no time radio is
            // checked and the split box stays clear.
            setByte(i, 884, 2);
            setByte(i, 889, 1);
        },
        [](TConf &e) {
            for (const char *r : {"radioButtonSNTPD1", "radioButtonSNTPD2", "radioButtonSNTPD3"})
                QVERIFY2(!widget<QRadioButton>(e, r)->isChecked(), r);
            QVERIFY(!widget<QCheckBox>(e, "checkBoxSplEth")->isChecked());
        });
    row(
        "random bytes",
        [](QByteArray &i) {
            // A fixed seed makes the random image the same on every run. The check asks only that
            // the editor shows something and that undo runs on it.
            QRandomGenerator random(31);
            for (char &c : i)
                c = static_cast<char>(random.bounded(256));
        },
        [](TConf &e) {
            QVERIFY(e.TestText->text().startsWith(QLatin1String("Serial number: ")));
            QVERIFY(!edit(e, "lineEditNet1")->text().isEmpty());
            UndoChanges(e);
        });
    row(
        "all 0xFF", [](QByteArray &i) { i.fill('\xFF'); },
        [](TConf &e) {
            QCOMPARE(edit(e, "lineEditNet1")->text(), QStringLiteral("255.255.255.255"));
            QCOMPARE(widget<QSpinBox>(e, "spinBox2")->value(), -1);
            QCOMPARE(widget<QSpinBox>(e, "spinBoxAP2")->value(), 255);
            QCOMPARE(edit(e, "lineEdit2")->text().size(), 32);
        });
}

void TestEditor::showEdgeCases()
{
    QFETCH(QByteArray, image);
    QFETCH(Action, check);
    const auto editor = openEditor(image);
    check(*editor);
}

void TestEditor::undoRestoresEveryPage()
{
    const auto editor = openEditor(deviceImage(true, true));
    TConf &e = *editor;
    // pageState snapshots the pages as name-to-text pairs. The edits below touch every page, and
    // all of them must go back on Cancel.
    const QMap<QString, QString> shown = pageState(e);
    type(e, "lineEditNet3_4", str("1.2.3.4"));
    widget<QComboBox>(e, "comboBoxN1_9")->setCurrentIndex(3);
    widget<QSpinBox>(e, "spinBoxPF1_2")->setValue(8080);
    click(e, "checkBox12");
    type(e, "lineEditMF3", str("AB"));
    click(e, "checkBoxDHCP1");
    type(e, "lineEditDHCP9", str("8.8.8.8"));
    click(e, "checkBoxSec2");
    type(e, "lineEditSTpass", str("trap"));
    click(e, "radioButtonMDX3");
    type(e, "lineEdit2", str("renamed"));
    click(e, "radioButton5");
    click(e, "checkBox3");
    type(e, "lineEditK2", str("abcdef"));
    click(e, "checkBoxAP1");
    type(e, "lineEditAP1_33", str("1"));
    click(e, "checkBoxWIPING");
    widget<QSpinBox>(e, "spinBoxSTRS")->setValue(30);
    click(e, "checkBoxSNTP");
    type(e, "sntpIP2", str("9.9.9.9"));
    // Without this, edits that changed nothing would let the comparison after undo pass without
    // proving anything.
    QVERIFY(pageState(e) != shown);
    e.pushButtonCancel->click();
    const QMap<QString, QString> back = pageState(e);
    // Only keys of the first snapshot are checked, so widgets absent from it do not count.
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        QVERIFY2(back.value(it.key()) == it.value(),
                 qPrintable(it.key() + QStringLiteral(": ") + back.value(it.key()) + QStringLiteral(" after undo")));
}

void TestEditor::rules_data()
{
    // Each row drives the editor and names widgets that must then be on
    // (enabled) and off (disabled).
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<Action>("act");
    QTest::addColumn<QStringList>("on");
    QTest::addColumn<QStringList>("off");
    const QByteArray plain = deviceImage();
    const QByteArray both = deviceImage(true, true);
    const auto names = [](std::initializer_list<const char *> list) {
        QStringList out;
        for (const char *n : list)
            out << str(n);
        return out;
    };
    // Checks the editor as opened, with nothing done to it.
    const Action none = [](TConf &) {
    };
    QTest::newRow("NTP restart follows SNTP time")
        << plain << Action([](TConf &e) { click(e, "checkBoxSNTP"); }) << names({"checkBoxTR_NTPR"}) << QStringList();
    // Turning SNTP off disables the restart box but leaves it checked. Its spin boxes stay on,
    // following its checked state rather than whether it is enabled.
    QTest::newRow("SNTP off: restart box off, its spin boxes follow its own state") << plain << Action([](TConf &e) {
        click(e, "checkBoxSNTP");
        click(e, "checkBoxTR_NTPR");
        click(e, "checkBoxSNTP");
        QVERIFY(widget<QCheckBox>(e, "checkBoxTR_NTPR")->isChecked());
    }) << names({"spinBoxNTPH", "spinBoxNTPM", "spinBoxNTPS"}) << names({"checkBoxTR_NTPR"});
    QTest::newRow("system time restart") << plain << Action([](TConf &e) { click(e, "checkBoxTR_STR"); })
                                         << names({"spinBoxSTRH", "spinBoxSTRM", "spinBoxSTRS"}) << QStringList();
    // The device image is in access-point mode, so the channel and the Access point page start
    // enabled.
    QTest::newRow("access point: channel and the Access point page")
        << plain << none << names({"spinBox1", "AccessPage", "checkBoxAP1"}) << QStringList();
    QTest::newRow("infrastructure: no channel, no Access point page")
        << plain << Action([](TConf &e) { click(e, "radioButton6"); }) << QStringList()
        << names({"spinBox1", "AccessPage", "checkBoxAP1", "lineEditAPWDS", "buttonGroup5_2"});
    QTest::newRow("ad-hoc: channel, no Access point page")
        << plain << Action([](TConf &e) { click(e, "radioButton5"); }) << names({"spinBox1"}) << names({"AccessPage"});
    // After infrastructure and back, each child of the page follows its own rule again: the check
    // boxes are on, and the fields under unchecked boxes are off.
    QTest::newRow("Access point page back: each child its own state") << plain << Action([](TConf &e) {
        click(e, "radioButton6");
        click(e, "radioButton6_1");
    }) << names({"checkBoxAP1", "checkBoxWDS"}) << names({"lineEditAP1_20", "lineEditAPWDS"});
    QTest::newRow("MAC enable and WDS enable") << plain << Action([](TConf &e) {
        click(e, "checkBoxAP1");
        click(e, "checkBoxWDS");
    }) << names({"lineEditAP1", "lineEditAP1_40", "lineEditAPWDS"})
                                               << QStringList();
    // WEP on enables the form radios and every key. With WEP off, in the next row, they are off
    // while the other wireless controls stay on.
    QTest::newRow("WEP on") << plain << Action([](TConf &e) { click(e, "checkBox3"); })
                            << names({"radioButtonAW15", "radioButtonAW18", "lineEditK1", "lineEditK4"})
                            << QStringList();
    QTest::newRow("WEP off") << plain << none << names({"spinBox5", "checkBox4", "checkBoxAW3", "radioButtonAW19"})
                             << names({"radioButtonAW15", "radioButtonAW16", "radioButtonAW17", "radioButtonAW18",
                                       "lineEditK1", "lineEditK2", "lineEditK3", "lineEditK4"});
    // With the image's chipset, the groups it uses are on. The TX power spin box is off because it
    // follows the chip boxes.
    QTest::newRow("PRISM, access point") << plain << none
                                         << names({"ButtonGroup2", "buttonGroup6", "buttonGroupRoaming", "groupBox2",
                                                   "spinBox4", "buttonGroup5_2", "buttonGroup5_3", "checkBoxAWT1"})
                                         << names({"spinBox2"});
    // Item 1 of the chipset list turns every one of those groups off, spinBox2 and radioButtonAW9
    // included.
    QTest::newRow("HERMES: the PRISM groups off")
        << plain << Action([](TConf &e) {
               auto *chipset = widget<QComboBox>(e, "comboBox1");
               chipset->setCurrentIndex(1);
               emit chipset->activated(1);
           })
        << QStringList()
        << names({"ButtonGroup2", "buttonGroup6", "buttonGroupRoaming", "groupBox2", "spinBox4", "buttonGroup5_2",
                  "buttonGroup5_3", "checkBoxAWT1", "spinBox2", "radioButtonAW9"});
    // Item 0 and then item 2 bring the groups back, with spinBox2 still following its chip boxes.
    QTest::newRow("PRISM back: the TX power spin box follows its chip boxes") << plain << Action([](TConf &e) {
        auto *chipset = widget<QComboBox>(e, "comboBox1");
        chipset->setCurrentIndex(0);
        emit chipset->activated(0);
        chipset->setCurrentIndex(2);
        emit chipset->activated(2);
    }) << names({"buttonGroup6", "checkBoxAWT1"}) << names({"spinBox2"});
    QTest::newRow("PRISM in infrastructure: rates off")
        << plain << Action([](TConf &e) { click(e, "radioButton6"); }) << names({"buttonGroup6"})
        << names({"buttonGroup5_2", "buttonGroup5_3"});
    QTest::newRow("Eth0 DHCP server") << plain << Action([](TConf &e) {
        click(e, "checkBoxDHCP1");
    }) << names({"lineEditDHCP1", "lineEditDHCP2", "lineEditDHCP3", "lineEditDHCP4", "lineEditDHCP9", "lineEditDHCP10"})
                                      << QStringList();
    // Without a second port, the Eth1 DHCP controls and page2 are off and the temperature controls
    // on. The next two rows, with the port, flip this.
    QTest::newRow("no second port") << plain << none << names({"checkBoxTempEn", "spinBoxTemp", "lineEditDHCP9"})
                                    << names({"checkBoxDHCP1_2", "lineEditDHCP1_2", "lineEditDHCP4_2", "page2",
                                              "checkBoxPF1", "lineEditDHCP1"});
    // With the port, the Eth1 server box is on, but its fields stay off until it is checked.
    QTest::newRow("second port, Eth1 server off")
        << both << none << names({"checkBoxDHCP1_2", "page2", "checkBoxPF1_3"})
        << names({"checkBoxTempEn", "spinBoxTemp", "lineEditDHCP1_2", "lineEditDHCP3_2"});
    QTest::newRow("second port, Eth1 server on")
        << both << Action([](TConf &e) { click(e, "checkBoxDHCP1_2"); })
        << names({"lineEditDHCP1_2", "lineEditDHCP2_2", "lineEditDHCP3_2", "lineEditDHCP4_2"}) << QStringList();
    QTest::newRow("MAC and IP security 1 on") << plain << Action([](TConf &e) {
        click(e, "checkBoxSec2");
        click(e, "checkBoxSec3");
    }) << names({"lineEditSecMac", "checkBoxSec2_2", "lineEditSecIP", "checkBoxSec3_2"})
                                              << names({"lineEditSecMac2", "lineEditSecIP2"});
    QTest::newRow("security 2 on") << plain << Action([](TConf &e) {
        click(e, "checkBoxSec2");
        click(e, "checkBoxSec2_2");
        click(e, "checkBoxSec3");
        click(e, "checkBoxSec3_2");
    }) << names({"lineEditSecMac2", "lineEditSecIP2"})
                                   << QStringList();
    // Unchecking security 1 also unchecks security 2, and checking 1 again does not bring 2 back.
    QTest::newRow("security 1 off again unchecks 2") << plain << Action([](TConf &e) {
        click(e, "checkBoxSec2");
        click(e, "checkBoxSec2_2");
        click(e, "checkBoxSec2");
        QVERIFY(!widget<QCheckBox>(e, "checkBoxSec2_2")->isChecked());
        click(e, "checkBoxSec2");
        QVERIFY(!widget<QCheckBox>(e, "checkBoxSec2_2")->isChecked());
    }) << names({"checkBoxSec2_2", "lineEditSecMac"}) << names({"lineEditSecMac2"});
}

void TestEditor::rules()
{
    QFETCH(QByteArray, image);
    QFETCH(Action, act);
    QFETCH(QStringList, on);
    QFETCH(QStringList, off);
    const auto editor = openEditor(image);
    act(*editor);
    // Each message names the widget whose state differs from the row.
    for (const QString &name : on)
        QVERIFY2(editor->findChild<QWidget *>(name)->isEnabled(), qPrintable(name + QStringLiteral(" is off")));
    for (const QString &name : off)
        QVERIFY2(!editor->findChild<QWidget *>(name)->isEnabled(), qPrintable(name + QStringLiteral(" is on")));
}

void TestEditor::keyForms()
{
    const auto editor = openEditor(deviceImage());
    TConf &e = *editor;
    QLineEdit *key = edit(e, "lineEditK1");
    // WEP on with the image's form gives ten hex digits, and the validator takes hex digits in
    // either case.
    click(e, "checkBox3");
    QCOMPARE(e.keyLength(), 10);
    QCOMPARE(key->maxLength(), 10);
    QVERIFY(key->validator());
    int pos = 0;
    QString text = str("0aF9");
    QCOMPARE(key->validator()->validate(text, pos), QValidator::Acceptable);
    text = str("0g");
    QCOMPARE(key->validator()->validate(text, pos), QValidator::Invalid);

    // Changing the form to 128-bit empties the key typed before and widens every key to 26 digits.
    type(e, "lineEditK2", str("12"));
    click(e, "radioButtonAW15");
    QCOMPARE(edit(e, "lineEditK2")->text(), QString());
    QCOMPARE(e.keyLength(), 26);
    QCOMPARE(key->maxLength(), 26);

    // The ASCII 128-bit form takes 13 characters. Its validator accepts punctuation but refuses a
    // blank.
    click(e, "radioButtonAW18");
    QCOMPARE(e.keyLength(), 13);
    text = str("a b");
    QCOMPARE(key->validator()->validate(text, pos), QValidator::Invalid);
    text = str("p@ss!");
    QCOMPARE(key->validator()->validate(text, pos), QValidator::Acceptable);
    // The 64-bit ASCII form gives 5 characters, and the limit applies to every key field, K4
    // included.
    click(e, "radioButtonAW16");
    QCOMPARE(e.keyLength(), 5);
    QCOMPARE(edit(e, "lineEditK4")->maxLength(), 5);

    // The checked "Hex" clicked again still empties the keys.
    click(e, "radioButtonAW17");
    type(e, "lineEditK3", str("abcd"));
    click(e, "radioButtonAW17");
    QCOMPARE(edit(e, "lineEditK3")->text(), QString());
}

void TestEditor::chipBoxesExcludeEachOther()
{
    const auto editor = openEditor(deviceImage());
    TConf &e = *editor;
    auto *xi325 = widget<QCheckBox>(e, "checkBoxAWT1");
    auto *xi300 = widget<QCheckBox>(e, "checkBoxAWT2");
    // Checking the first chip box after the second clears the second. Unchecking the only checked
    // box then disables the TX power spin box.
    click(e, "checkBoxAWT2");
    click(e, "checkBoxAWT1");
    QVERIFY(xi325->isChecked());
    QVERIFY(!xi300->isChecked());
    QVERIFY(enabled(e, "spinBox2"));
    click(e, "checkBoxAWT1");
    QVERIFY(!xi325->isChecked());
    QVERIFY(!enabled(e, "spinBox2"));
}

void TestEditor::mdiChoiceSurvivesOtherClicks()
{
    QByteArray image = deviceImage();
    // Byte 845 = 1 checks the second MDI radio, so the mode is the radio's place counted from 0
    // and the third radio stores as 2.
    setByte(image, 845, 1);
    const auto editor = openEditor(image);
    TConf &e = *editor;
    QVERIFY(widget<QRadioButton>(e, "radioButtonMDX2")->isChecked());
    click(e, "radioButtonMDX3");
    // Clicks that run other pages' rules must not reset the MDI group.
    click(e, "checkBoxSNTP");
    click(e, "checkBoxDHCP1");
    click(e, "radioButton5");
    QVERIFY2(widget<QRadioButton>(e, "radioButtonMDX3")->isChecked(), "another click took the user's MDI choice");
    QVERIFY(e.StoreChanges());
    QCOMPARE(int(e.record().mdiMode), 2);
}

void TestEditor::keysKeepTheirLengthWithWepOff()
{
    // An ASCII 64-bit choice leaves the keys at 5 characters; a record with
    // WEP off and 128-bit keys shown next must still show all 26 digits.
    QByteArray image = deviceImage();
    setByte(image, 543, 1);
    image.replace(546, 13, QByteArray::fromHex("0102030405060708090a0b0c0d"));
    const auto editor = openEditor(image);
    TConf &e = *editor;
    // WEP on, ASCII and then 64-bit cut the key fields to 5. WEP off and Cancel then reload the
    // 128-bit key, which must get all 26 digits back.
    click(e, "checkBox3");
    click(e, "radioButtonAW18");
    click(e, "radioButtonAW16");
    QCOMPARE(edit(e, "lineEditK1")->maxLength(), 5);
    click(e, "checkBox3");
    e.pushButtonCancel->click();
    QCOMPARE(edit(e, "lineEditK1")->text(), QStringLiteral("0102030405060708090A0B0C0D"));
    // The 13 stored bytes must equal the opened ones, so nothing was cut on the way back.
    QVERIFY(e.StoreChanges());
    QCOMPARE(e.image().mid(546, 13).toHex(), QByteArray("0102030405060708090a0b0c0d"));
}

void TestEditor::macFieldsTakeOnlyTwelveDigits()
{
    TConf editor;
    for (const char *name : {"lineEdit1", "lineEditMF16", "lineEditAIP2_10", "lineEditSecMac", "lineEditSecMac2",
                             "lineEditAP1", "lineEditAP1_40", "lineEditAPWDS"}) {
        QLineEdit *mac = edit(editor, name);
        // The field and every ancestor are enabled, because QTest key clicks do nothing on a
        // disabled widget.
        for (QWidget *w = mac; w; w = w->parentWidget())
            w->setEnabled(true);
        mac->clear();
        // Only hex digits pass, at most twelve. The thirteenth digit 6 and the blank, colon, dash
        // and g are all dropped, leaving 0a1B2c3D4e5F in the case typed.
        QTest::keyClicks(mac, str("0a1B2c3D4e5F6 :-g"));
        QVERIFY2(mac->text() == str("0a1B2c3D4e5F"), qPrintable(str(name) + QLatin1Char(' ') + mac->text()));
    }
}

void TestEditor::storeWithoutEdits_data()
{
    QTest::addColumn<bool>("hasEth1");
    QTest::addColumn<bool>("hasWlan1");
    QTest::newRow("plain device") << false << false;
    QTest::newRow("second port and card") << true << true;
    QTest::newRow("second card only") << false << true;
}

void TestEditor::storeWithoutEdits()
{
    QFETCH(bool, hasEth1);
    QFETCH(bool, hasWlan1);
    const QByteArray before = deviceImage(hasEth1, hasWlan1);
    const auto editor = openEditor(before);
    QVERIFY2(editor->StoreChanges(), qPrintable(lastMessage(*editor)));
    const QByteArray after = editor->image();
    const QByteArray block = after.mid(PasswordBlockOffset, PasswordBlockSize);
    // Every byte outside the password block must come back as opened, except ranges a store writes
    // as zeros.
    for (int i = 0; i < Size; ++i) {
        // Ranges that come out as zero after storing this image.
        const bool zeroed = i == 727 || (i >= 728 && i <= 733) || (i >= 767 && i <= 821) || (i >= 840 && i <= 844) ||
                            (i >= 938 && i <= 953);
        const bool rebuilt = i >= PasswordBlockOffset && i < PasswordBlockOffset + PasswordBlockSize;
        // The password block is rebuilt from the password and serial, so it is checked by decoding
        // rather than byte by byte.
        if (rebuilt)
            continue;
        char expected = zeroed ? '\0' : before.at(i);
        // A restart interval is at least a minute once stored.
        for (int interval : {757, 762})
            if (i >= interval && i < interval + 4 && qFromBigEndian<quint32>(before.constData() + interval) < 60)
                expected = i == interval + 3 ? char(60) : '\0';
        // For an interval under 60, the expected four bytes are 00 00 00 3C, which is 60
        // big-endian.
        QVERIFY2(after.at(i) == expected, qPrintable(QStringLiteral("byte %1").arg(i)));
    }
    // The device reads its own password back out of the block.
    const emu::Password read =
        emu::decodePasswordBlock(block, QByteArray::fromHex("544152000002"), PasswordBlockAddend);
    // The serial bytes and PasswordBlockAddend passed above undo the scrambling, and the result
    // must be the default password.
    QCOMPARE(read.text(), QStringLiteral("admin"));
}

void TestEditor::storeChecks_data()
{
    // One row per check of a store, in the order they run: what is typed,
    // the message, the page and tool-box item brought forward, the field
    // focused (empty: the focus stays) and whether its text is selected.
    QTest::addColumn<Action>("spoil");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("toolBox");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("selected");
    // selected defaults to true, so only rows whose field is focused without its text selected
    // pass false. page -1 means the tab must stay where it was. item -1 means no tool box is
    // checked, and -2 means it must stay put.
    const auto row = [](const char *tag, Action spoil, const char *message, int page, const char *toolBox, int item,
                        const char *focus, bool selected = true) {
        QTest::newRow(tag) << spoil << str(message) << page << str(toolBox) << item << str(focus) << selected;
    };
    // An emptied address or MAC field is refused by the checks.
    const auto clear = [](const char *name) {
        return Action([name](TConf &e) { edit(e, name)->clear(); });
    };
    // Switches the field's feature on first, as a user must to reach it.
    const auto clearOn = [](std::initializer_list<const char *> boxes, const char *name) {
        const QList<const char *> list(boxes);
        return Action([list, name](TConf &e) {
            for (const char *box : list)
                click(e, box);
            edit(e, name)->clear();
        });
    };
    // The wording and spacing of the messages differ from line to line, so each row gives its
    // exact text.
    row("line 1 address", clear("lineEditNet1"), "You entered wrong IP address\nin Network table, line 1.", 0,
        "toolBoxNetwork", 0, "lineEditNet1");
    row("line 2 address", clear("lineEditNet1_2"), "You entered bad IP address \nin Network table, line 2.", 0,
        "toolBoxNetwork", 0, "lineEditNet1_2");
    row("line 13 address", clear("lineEditNet1_13"), "You entered bad IP address \nin Network table, line 13.", 0,
        "toolBoxNetwork", 0, "lineEditNet1_13");
    row("line 1 mask", clear("lineEditNet2"), "You entered wrong netmask\nin Network table, line 1.", 0,
        "toolBoxNetwork", 0, "lineEditNet2");
    row("line 2 mask", clear("lineEditNet2_2"), "You entered wrong netmask  \nin Network table,  line 2.", 0,
        "toolBoxNetwork", 0, "lineEditNet2_2");
    row("line 3 mask", clear("lineEditNet2_3"), "You entered wrong netmask  \nin Network table, line 3.", 0,
        "toolBoxNetwork", 0, "lineEditNet2_3");
    row("line 1 gateway", clear("lineEditNet3"), "You entered wrong Gateway address  \nin Network table, line 1.", 0,
        "toolBoxNetwork", 0, "lineEditNet3");
    row("line 6 gateway", clear("lineEditNet3_6"), "You entered wrong Gateway address\nin Network table, line 6.", 0,
        "toolBoxNetwork", 0, "lineEditNet3_6");
    row("line 7 gateway", clear("lineEditNet3_7"), "You entered wrong Gateway address  \nin Network table, line 7.", 0,
        "toolBoxNetwork", 0, "lineEditNet3_7");
    row(
        "no wireless device",
        [](TConf &e) {
            auto *box = widget<QComboBox>(e, "comboBoxN1_2");
            box->setCurrentIndex(0);
            emit box->activated(0);
        },
        "You must select at least two devices \nETH, ETC or NAT and WLAN or WLAP", 0, "", -1, "");
    row("MAC filter 1", clear("lineEditMF1"), "You entered wrong MAC address in\nFirewall/MAC table, line 1.", 1,
        "toolBox1", 1, "lineEditMF1");
    row("MAC filter 16", clear("lineEditMF16"), "You entered wrong MAC address in\nFirewall/MAC table, line 16.", 1,
        "toolBox1", 1, "lineEditMF16");
    row("ARP address 1", clear("lineEditAIP1_1"), "You entered wrong IP address\nin Firewall/ARP table, line 1.", 1,
        "toolBox1", 2, "lineEditAIP1_1");
    row("ARP MAC 10", clear("lineEditAIP2_10"), "You entered wrong MAC address in\nFirewall/ARP table, line 10.", 1,
        "toolBox1", 2, "lineEditAIP2_10");
    row("DHCP from", clearOn({"checkBoxDHCP1"}, "lineEditDHCP1"),
        "You entered wrong IP \"Form\" address\nin DHCP table. ", 2, "", -1, "lineEditDHCP1");
    row(
        "DHCP from above to, server off",
        [](TConf &e) {
            type(e, "lineEditDHCP1", str("10.0.0.20"));
            type(e, "lineEditDHCP2", str("10.0.0.10"));
        },
        "IP \"From\" address must be lower \nthan IP \"To\" address.", -1, "", -1, "");
    row(
        "DHCP to refused after the comparison",
        [](TConf &e) {
            click(e, "checkBoxDHCP1");
            type(e, "lineEditDHCP1", str("192.168.10.150"));
            edit(e, "lineEditDHCP2")->clear();
        },
        "You entered wrong IP \"To\" address\nin DHCP table. ", 2, "", -1, "lineEditDHCP2");
    row(
        "DHCP refused to compared as it was",
        [](TConf &e) {
            type(e, "lineEditDHCP1", str("192.168.10.201"));
            edit(e, "lineEditDHCP2")->clear();
        },
        "IP \"From\" address must be lower \nthan IP \"To\" address.", -1, "", -1, "");
    row("DHCP gateway", clearOn({"checkBoxDHCP1"}, "lineEditDHCP3"),
        "You entered wrong Gateway IP  address\nin DHCP table. ", 2, "", -1, "lineEditDHCP3");
    row("DHCP mask", clearOn({"checkBoxDHCP1"}, "lineEditDHCP4"), "You entered wrong Net Mask\nin DHCP table. ", 2, "",
        -1, "lineEditDHCP4");
    row("DNS 1", clear("lineEditDHCP9"), "You entered wrong DNS1 address\nin DHCP table. ", 2, "", -1, "lineEditDHCP9");
    row("DNS 2", clear("lineEditDHCP10"), "You entered wrong DNS2 address\nin DHCP table. ", 2, "", -1,
        "lineEditDHCP10");
    row("security MAC 1", clearOn({"checkBoxSec2"}, "lineEditSecMac"),
        "You entered wrong MAC1 address in\nSecuriry table.", 3, "", -1, "lineEditSecMac");
    row("security MAC 2", clearOn({"checkBoxSec2", "checkBoxSec2_2"}, "lineEditSecMac2"),
        "You entered wrong MAC2 address in\nSecuriry table.", 3, "", -1, "lineEditSecMac2");
    row("security IP 1", clearOn({"checkBoxSec3"}, "lineEditSecIP"),
        "You entered wrong IP address\nin Security table. ", 3, "", -1, "lineEditSecIP");
    row("security IP 2", clearOn({"checkBoxSec3", "checkBoxSec3_2"}, "lineEditSecIP2"),
        "You entered wrong IP2 address\nin Security table. ", 3, "", -1, "lineEditSecIP2");
    row("device MAC", clear("lineEdit1"), "You entered wrong MAC address in\nBasic wireless table.", 4, "toolBoxWL", 0,
        "lineEdit1");
    // Name checks focus the field without selecting its text, hence false.
    row("empty station name", clear("lineEdit2"), "Station name can't be NULL.", 4, "toolBoxWL", 0, "lineEdit2", false);
    // ANY matches in any case, so Any is refused in access-point mode.
    row(
        "ANY in access-point mode", [](TConf &e) { type(e, "lineEdit3", str("Any")); },
        "ESSID name can't be \"ANY\" in\nAd-Hoc or Access Point mode.", 4, "toolBoxWL", 0, "lineEdit3", false);
    // In ad-hoc mode an empty ESSID counts as ANY too, as a zero length shows as ANY.
    row(
        "empty ESSID in ad-hoc mode",
        [](TConf &e) {
            click(e, "radioButton5");
            edit(e, "lineEdit3")->clear();
        },
        "ESSID name can't be \"ANY\" in\nAd-Hoc or Access Point mode.", 4, "toolBoxWL", 0, "lineEdit3", false);
    // Five digits against the ten the 64-bit hex form needs.
    row(
        "short key with WEP on",
        [](TConf &e) {
            click(e, "checkBox3");
            type(e, "lineEditK3", str("12345"));
        },
        "Key must have length exactly 10 charecters.", 4, "toolBoxWL", 1, "lineEditK3");
    // Texts stored as Latin-1: a character beyond it would reach the device as 0.
    row(
        "station name beyond Latin-1",
        [](TConf &e) {
            // The message names only the first character that Latin-1 cannot hold.
            type(e, "lineEdit2",
                 str("\xc5\x81\xc3\xb3"
                     "d\xc5\xba"));
        },
        "Station name can't hold the character \"\xc5\x81\".\nOnly Latin-1 characters can be stored.", 4, "toolBoxWL",
        0, "lineEdit2");
    row(
        "ESSID beyond Latin-1", [](TConf &e) { type(e, "lineEdit3", str("net-\xf0\x9f\x93\xb6")); },
        "ESSID name can't hold the character \"\xf0\x9f\x93\xb6\".\nOnly Latin-1 characters can be stored.", 4,
        "toolBoxWL", 0, "lineEdit3");
    row(
        "ASCII key beyond Latin-1",
        [](TConf &e) {
            click(e, "checkBox3");
            click(e, "radioButtonAW18");
            type(e, "lineEditK2", str("\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"));
        },
        "Key 2 can't hold the character \"\xe2\x82\xac\".\nOnly Latin-1 characters can be stored.", 4, "toolBoxWL", 1,
        "lineEditK2");
    row("associated MAC 1", clearOn({"checkBoxAP1"}, "lineEditAP1"),
        "You entered wrong MAC address in\nAccess point table.", 5, "toolBox5", 0, "lineEditAP1");
    row("associated MAC 16", clearOn({"checkBoxAP1"}, "lineEditAP1_16"),
        "You entered wrong MAC address in\nAccess point table.", 5, "toolBox5", 0, "lineEditAP1_16");
    row("WDS MAC", clearOn({"checkBoxWDS"}, "lineEditAPWDS"),
        "You entered wrong WDS MAC address in\nAccess point table, line 1.", 5, "toolBox5", 1, "lineEditAPWDS");
    row(
        "SNMP info password beyond Latin-1", [](TConf &e) { type(e, "lineEditSIpass", str("pub\xe2\x82\xac")); },
        "SNMP info password can't hold the character \"\xe2\x82\xac\".\nOnly Latin-1 characters can be stored.", 3, "",
        -1, "lineEditSIpass");
    row(
        "SNMP reboot password beyond Latin-1",
        [](TConf &e) {
            type(e, "lineEditSNMPRP",
                 str("\xc4\x8c"
                     "au"));
        },
        "SNMP reboot password can't hold the character \"\xc4\x8c\".\nOnly Latin-1 characters can be stored.", 3, "",
        -1, "lineEditSNMPRP");
    row("ping from", clear("lineEditIPWATF"), "You entered wrong IP address\nin WiFi watch table.", 6, "toolBox2", 0,
        "lineEditIPWATF");
    row("ping gateway", clear("lineEditIPWATG"), "You entered wrong IP address\nin WiFi watch table.", 6, "toolBox2", 0,
        "lineEditIPWATG");
    row(
        "line 3 inside the Eth0 range",
        [](TConf &e) {
            click(e, "checkBoxDHCP1");
            type(e, "lineEditDHCP1", str("10.0.0.10"));
            type(e, "lineEditDHCP2", str("10.0.0.20"));
            type(e, "lineEditNet1_3", str("10.0.0.15"));
        },
        "You  entered wrong IP address in Network table, line 3.\nThis address is used for DHCP server (see DHCP "
        "table).",
        0, "toolBoxNetwork", -2, "lineEditNet1_3");
    row(
        "line 9 inside the Eth0 range",
        [](TConf &e) {
            click(e, "checkBoxDHCP1");
            type(e, "lineEditDHCP1", str("10.0.0.10"));
            type(e, "lineEditDHCP2", str("10.0.0.20"));
            type(e, "lineEditNet1_9", str("10.0.0.20"));
        },
        "You  entered wrong IP address in Network table, line 9.\nThis address is used for DHCP server. (see DHCP "
        "table)",
        0, "toolBoxNetwork", -2, "lineEditNet1_9");
    row("Eth1 DHCP from", clearOn({"checkBoxDHCP1_2"}, "lineEditDHCP1_2"),
        "You entered wrong IP \"Form\" address\nin DHCP table. ", 2, "", -1, "lineEditDHCP1_2");
    row(
        "Eth1 from above to, server on",
        [](TConf &e) {
            click(e, "checkBoxDHCP1_2");
            type(e, "lineEditDHCP1_2", str("10.1.0.9"));
            type(e, "lineEditDHCP2_2", str("10.1.0.1"));
        },
        "IP \"From 2\" address must be lower \nthan IP \"To 2\" address.", -1, "", -1, "");
    row("Eth1 DHCP to", clearOn({"checkBoxDHCP1_2"}, "lineEditDHCP2_2"),
        "You entered wrong IP \"To\" address\nin DHCP table. ", 2, "", -1, "lineEditDHCP2_2");
    row("Eth1 DHCP mask", clearOn({"checkBoxDHCP1_2"}, "lineEditDHCP4_2"),
        "You entered wrong Net Mask\nin DHCP table. ", 2, "", -1, "lineEditDHCP4_2");
    row(
        "line 2 inside the Eth1 range",
        [](TConf &e) {
            click(e, "checkBoxDHCP1_2");
            type(e, "lineEditDHCP1_2", str("192.168.10.1"));
            type(e, "lineEditDHCP2_2", str("192.168.10.9"));
        },
        "You  entered wrong IP address in Network table, line 2.\nThis address is used for DHCP server (see DHCP "
        "table).",
        0, "toolBoxNetwork", -2, "lineEditNet1_2");
    row("trap address", clear("lineEditSNMPIP"), "You entered wrong SNMP trap IP  address\nin security table. ", 3, "",
        -1, "lineEditSNMPIP");
    row("trap gateway", clear("lineEditSNTgtw"), "You entered wrong SNMP trap Gateway  address\nin security table. ", 3,
        "", -1, "lineEditSNTgtw");
    row(
        "SNMP trap password beyond Latin-1", [](TConf &e) { type(e, "lineEditSTpass", str("tr\xc4\x85p")); },
        "SNMP trap password can't hold the character \"\xc4\x85\".\nOnly Latin-1 characters can be stored.", 3, "", -1,
        "lineEditSTpass");
    row("time server 1", clear("sntpIP1"), "You entered wrong Time server  IP  address\nin SNTP time table. ", 7, "",
        -1, "sntpIP1");
    row("time gateway", clear("sntpIP4"), "You entered wrong Time server  IP  address\nin SNTP time table. ", 7, "", -1,
        "sntpIP4");
    row("forward 1 address", clear("lineEditPF1"), "You entered wrong  IP  address\nin Port forwarding table. ", 0,
        "toolBoxNetwork", 1, "lineEditPF1");
    row("forward 5 address", clear("lineEditPF1_5"), "You entered wrong  IP  address\nin Port forwarding table. ", 0,
        "toolBoxNetwork", 1, "lineEditPF1_5");
    // WDS together with the full client bridge is refused. The focus goes to the WDS box without
    // selecting anything, and the tool box stays.
    row(
        "WDS with full client bridge",
        [](TConf &e) {
            click(e, "checkBoxFC");
            click(e, "checkBoxWDS");
        },
        "You can't select WDS and Full bridge client  \n(advanced wireless settings) together.", 5, "toolBox5", -2,
        "checkBoxWDS", false);
    row("associated MAC 17", clearOn({"checkBoxAP1"}, "lineEditAP1_17"),
        "You entered wrong MAC address in\nAccess point table", 5, "toolBox5", 0, "lineEditAP1_17");
    row("associated MAC 40", clearOn({"checkBoxAP1"}, "lineEditAP1_40"),
        "You entered wrong MAC address in\nAccess point table", 5, "toolBox5", 0, "lineEditAP1_40");
}

void TestEditor::storeChecks()
{
    QFETCH(Action, spoil);
    QFETCH(QString, message);
    QFETCH(int, page);
    QFETCH(QString, toolBox);
    QFETCH(int, item);
    QFETCH(QString, focus);
    QFETCH(bool, selected);
    const auto editor = openEditor(deviceImage(true, true));
    TConf &e = *editor;
    // The window is shown and made active so that setFocus and focusWidget behave as they would
    // for a real window.
    e.show();
    QApplication::setActiveWindow(&e);
    // Start away from every page and item a check may bring forward.
    e.ConfigTab->setCurrentIndex(6);
    widget<QToolBox>(e, "toolBox2")->setCurrentIndex(1);
    QToolBox *box = toolBox.isEmpty() ? nullptr : e.findChild<QToolBox *>(toolBox);
    // The box starts on item 0 when the check must bring item 1 forward, and on its last item
    // otherwise, so a correct move shows up as a change.
    if (box)
        box->setCurrentIndex(item == 1 ? 0 : box->count() - 1);
    // Kept for rows with item -2, whose tool box must not move.
    const int itemBefore = box ? box->currentIndex() : -1;
    edit(e, "lineEditNet1")->setFocus();
    spoil(e);
    // Record, image and focus are taken after the edits, so the comparisons see only what the
    // refused store itself did.
    const ConfigRecord record = e.record();
    const QByteArray image = e.image();
    QWidget *focusBefore = e.focusWidget();

    QVERIFY(!e.StoreChanges());
    QCOMPARE(lastMessage(e), message);
    // page -1 means the tab stays on 6, where the test put it.
    QCOMPARE(e.ConfigTab->currentIndex(), page < 0 ? 6 : page);
    if (box && item >= 0)
        QCOMPARE(box->currentIndex(), item);
    if (box && item == -2) // the tool box stays
        QCOMPARE(box->currentIndex(), itemBefore);
    if (focus.isEmpty()) {
        QCOMPARE(e.focusWidget(), focusBefore);
    } else {
        QVERIFY(e.focusWidget());
        QCOMPARE(e.focusWidget()->objectName(), focus);
        // Selection is checked only when the field has text, since an empty field has nothing to
        // select.
        if (auto *line = qobject_cast<QLineEdit *>(e.focusWidget()); line && !line->text().isEmpty())
            QCOMPARE(line->hasSelectedText(), selected);
    }
    QVERIFY2(recordBytes(record) == recordBytes(e.record()), "a refused store changed the record");
    QVERIFY2(e.image() == image, "a refused store changed the image");
    // Closes any dialog left under the editor before it is destroyed.
    for (QDialog *d : e.findChildren<QDialog *>())
        d->close();
}

void TestEditor::storeConversions_data()
{
    QTest::addColumn<Action>("edit");
    QTest::addColumn<Action>("check");
    const auto row = [](const char *tag, Action editAction, Action check) {
        QTest::newRow(tag) << editAction << check;
    };
    row(
        "0.0.0.0 and a short MAC are accepted",
        [](TConf &e) {
            type(e, "lineEditDHCP9", str("0.0.0.0"));
            type(e, "lineEditMF2", str("1A"));
        },
        [](TConf &e) {
            QCOMPARE(e.image().mid(400, 4).toHex(), QByteArray("00000000"));
            QCOMPARE(e.image().mid(190, 6).toHex(), QByteArray("00000000001a"));
        });
    // In infrastructure mode the length byte becomes 0, while the text Any stays in the bytes
    // after it.
    row(
        "ANY in infrastructure mode",
        [](TConf &e) {
            click(e, "radioButton6");
            type(e, "lineEdit3", str("Any"));
        },
        [](TConf &e) {
            QCOMPARE(int(e.image().at(496)), 0);
            QCOMPARE(e.image().mid(497, 4), QByteArray("Any\0", 4));
        });
    // With a leading blank, ANY is an ordinary four-character name, so the length byte is 4.
    row(
        "ANY after a blank is a name", [](TConf &e) { type(e, "lineEdit3", str(" ANY")); },
        [](TConf &e) { QCOMPARE(int(e.image().at(496)), 4); });
    // Six characters give length byte 6, each stored as its one-byte Latin-1 code and followed by
    // 0. The ASCII key is five such bytes and a 0, and the trap password has count 1.
    row(
        "Latin-1 beyond ASCII is stored as typed",
        [](TConf &e) {
            type(e, "lineEdit2", str("Caf\xc3\xa9 \xc3\xbf"));
            click(e, "checkBox3");
            click(e, "radioButtonAW18");
            type(e, "lineEditK1", str("\xc2\xa3\xc2\xa3\xc2\xa3\xc2\xa3\xc3\x9f"));
            type(e, "lineEditSTpass", str("\xc3\xa5"));
        },
        [](TConf &e) {
            QCOMPARE(e.image().mid(463, 8).toHex(), QByteArray("06436166e920ff00"));
            QCOMPARE(e.image().mid(546, 6).toHex(), QByteArray("a3a3a3a3df00"));
            QCOMPARE(e.image().mid(860, 3).toHex(), QByteArray("01e500"));
        });
    // WEP on and off again leaves WEP off, where no length check applies. The hex digits abc give
    // 0xAB at 559, followed by a zero byte.
    row(
        "WEP off takes a key of any length",
        [](TConf &e) {
            click(e, "checkBox3");
            click(e, "checkBox3");
            type(e, "lineEditK2", str("abc"));
        },
        [](TConf &e) { QCOMPARE(e.image().mid(559, 2).toHex(), QByteArray("ab00")); });
    // The WEP flag at 542 is 1, and the emptied key 1 is thirteen zero bytes. Key 2's ten digits
    // fill its first five bytes, and the sixth is 0.
    row(
        "WEP on takes an empty key",
        [](TConf &e) {
            click(e, "checkBox3");
            edit(e, "lineEditK1")->clear();
            type(e, "lineEditK2", str("A1B2C3D4E5"));
        },
        [](TConf &e) {
            QCOMPARE(int(e.image().at(542)), 1);
            QCOMPARE(e.image().mid(546, 13), QByteArray(13, '\0'));
            QCOMPARE(e.image().mid(559, 6).toHex(), QByteArray("a1b2c3d4e500"));
        });
    // 128-bit first, then ASCII, gives 13-character keys. keyFormatAscii records the ASCII choice,
    // while byte 543 holds 1 for 128 bits.
    row(
        "ASCII keys",
        [](TConf &e) {
            click(e, "checkBox3");
            click(e, "radioButtonAW15");
            click(e, "radioButtonAW18");
            type(e, "lineEditK4", str("thirteen-char"));
        },
        [](TConf &e) {
            QCOMPARE(e.image().mid(585, 13), QByteArray("thirteen-char"));
            QCOMPARE(int(e.record().keyFormatAscii), 1);
            QCOMPARE(int(e.image().at(543)), 1);
        });
    // 30 s is below a minute, so the store raises it to 1 min 0 s in the boxes and to 60 (0x3C) at
    // 757.
    row(
        "NTP restart below a minute", [](TConf &e) { widget<QSpinBox>(e, "spinBoxNTPS")->setValue(30); },
        [](TConf &e) {
            QCOMPARE(widget<QSpinBox>(e, "spinBoxNTPM")->value(), 1);
            QCOMPARE(widget<QSpinBox>(e, "spinBoxNTPS")->value(), 0);
            QCOMPARE(e.image().mid(757, 4).toHex(), QByteArray("0000003c"));
        });
    // Each ticked service writes its number into its own byte: 110 at 181 and 21 at 175.
    row(
        "ticked services store their ports",
        [](TConf &e) {
            click(e, "checkBox15");
            click(e, "checkBox9");
        },
        [](TConf &e) {
            QCOMPARE(int(std::uint8_t(e.image().at(181))), 110);
            QCOMPARE(int(std::uint8_t(e.image().at(175))), 21);
        });
    row(
        "forward on UDP and ETH1",
        [](TConf &e) {
            click(e, "checkBoxPF1_2");
            click(e, "radioButtonPFU1_2");
            widget<QSpinBox>(e, "spinBoxPF1_2")->setValue(8080);
            type(e, "lineEditPF1_2", str("10.0.0.9"));
            widget<QComboBox>(e, "comboBoxPFD1_2")->setCurrentIndex(1);
        },
        [](TConf &e) { QCOMPARE(e.image().mid(901, 9).toHex(), QByteArray("01111f900a0000090c")); });
    // 0 % is stored as 0, not raised to a minimum.
    row(
        "error level 0 % is stored", [](TConf &e) { widget<QSpinBox>(e, "spinBoxIPWCH_PI")->setValue(0); },
        [](TConf &e) { QCOMPARE(int(e.image().at(755)), 0); });
    // 70 % stores 7, one unit for each ten percent.
    row(
        "error level 70 %", [](TConf &e) { widget<QSpinBox>(e, "spinBoxIPWCH_PI")->setValue(70); },
        [](TConf &e) { QCOMPARE(int(e.image().at(755)), 7); });
    // Byte 533 gets 2 for the second chip box, and byte 534 gets -20 as 0xEC.
    row(
        "TX power and rates",
        [](TConf &e) {
            click(e, "checkBoxAWT2");
            widget<QSpinBox>(e, "spinBox2")->setValue(-20);
            click(e, "checkBoxBR4");
            click(e, "RBTX3");
        },
        [](TConf &e) { QCOMPARE(e.image().mid(530, 5).toHex(), QByteArray("030b0f02ec")); });
    row(
        "WDS and bridge apart store their flags", [](TConf &e) { click(e, "checkBoxFC"); },
        [](TConf &e) {
            // The full client bridge without WDS is accepted: byte 937 becomes 1 and 697 stays 0.
            QCOMPARE(int(e.image().at(937)), 1);
            QCOMPARE(int(e.image().at(697)), 0);
        });
    row(
        "passwords and names",
        [](TConf &e) {
            type(e, "lineEditSNMPRP", str("reboot"));
            type(e, "lineEdit2", QString::fromUtf8("Stación"));
        },
        [](TConf &e) {
            // The reboot password is stored as count 6, the text and a 0. The seven-character
            // station name has length 7, with its accented letter stored as 0xF3.
            QCOMPARE(e.image().mid(716, 8), QByteArray("\x06reboot\0", 8));
            QCOMPARE(int(e.image().at(463)), 7);
            QCOMPARE(e.image().mid(464, 8), QByteArray("Staci\xF3n\0", 8));
        });
}

void TestEditor::storeConversions()
{
    QFETCH(Action, edit);
    QFETCH(Action, check);
    // Every row starts from the image with both the second port and card, which the ETH1
    // forwarding row relies on.
    const auto editor = openEditor(deviceImage(true, true));
    edit(*editor);
    QVERIFY2(editor->StoreChanges(), qPrintable(lastMessage(*editor)));
    check(*editor);
}

void TestEditor::refusedStoreChangesNothing()
{
    const auto editor = openEditor(deviceImage());
    TConf &e = *editor;
    const QByteArray image = e.image();
    // Three edits, the last an emptied MAC that makes the store refuse. Image and record stay as
    // opened, and Cancel then drops all three edits from the pages.
    type(e, "lineEdit2", str("changed"));
    type(e, "lineEditNet1_5", str("10.9.9.9"));
    edit(e, "lineEditAP1_30")->clear();
    QVERIFY(!e.StoreChanges());
    QCOMPARE(e.image(), image);
    QCOMPARE(nameText(e.record().stationName), QStringLiteral("Tarv"));
    e.pushButtonCancel->click();
    QCOMPARE(edit(e, "lineEdit2")->text(), QStringLiteral("Tarv"));
    QCOMPARE(edit(e, "lineEditNet1_5")->text(), QStringLiteral("0.0.0.0"));
    QCOMPARE(edit(e, "lineEditAP1_30")->text(), QStringLiteral("000000000000"));
}

void TestEditor::passwordBlockUsesTheDeviceSerial()
{
    // A file saved by the editor has zeros where the serial number was; the
    // password still goes out scrambled with the device's own serial.
    const auto editor = openEditor(deviceImage());
    QVERIFY(editor->StoreChanges());
    QByteArray stored = editor->image();
    QCOMPARE(stored.mid(SerialOffset, SerialSize), QByteArray(SerialSize, '\0'));
    QCOMPARE(editor->deviceSerialText(), deviceSerial());
    // makePasswordBlock builds the block straight from the password and serial, so the stored
    // block must match it byte for byte.
    const PasswordBlock expected = makePasswordBlock(QStringLiteral("admin"), deviceSerial());
    QCOMPARE(stored.mid(PasswordBlockOffset, PasswordBlockSize),
             QByteArray(reinterpret_cast<const char *>(expected.data()), PasswordBlockSize));
}

void TestEditor::saveAndOpenInAFreshEditor()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("device.tcfg"));
    const auto editor = openEditor(deviceImage(true, true));
    editEveryPage(*editor);
    // DoSaveF runs the store checks before writing, so an empty last message means neither the
    // checks nor the write failed.
    editor->DoSaveF(path);
    QVERIFY2(lastMessage(*editor).isEmpty(), qPrintable(lastMessage(*editor)));
    QCOMPARE(editor->fileName(), path);
    QCOMPARE(QFileInfo(path).size(), qint64(tcfg::FileSize));
    struct stat st = {};
    QCOMPARE(stat(QFile::encodeName(path).constData(), &st), 0);
    // 07777 masks the file-type bits out of st_mode, leaving only the permissions, which must be
    // owner read and write.
    QCOMPARE(int(st.st_mode & 07777), 0600);
    std::uint8_t saved[Size];
    QVERIFY(tcfg::readFile(path, saved));
    // The file carries zeros where the password block goes, and every other byte equals the
    // editor's image.
    QVERIFY2(std::all_of(saved + PasswordBlockOffset, saved + PasswordBlockOffset + PasswordBlockSize,
                         [](std::uint8_t b) { return b == 0; }),
             "the password travelled into the file");
    const QByteArray image = editor->image();
    for (int i = 0; i < Size; ++i)
        if (i < PasswordBlockOffset || i >= PasswordBlockOffset + PasswordBlockSize)
            QVERIFY2(saved[i] == std::uint8_t(image.at(i)), qPrintable(QStringLiteral("byte %1").arg(i)));

    // A fresh editor that reads the file must show every page as the editor that saved it did.
    TConf fresh;
    QVERIFY(fresh.openFile(path));
    QCOMPARE(fresh.fileName(), path);
    const QMap<QString, QString> want = pageState(*editor);
    const QMap<QString, QString> got = pageState(fresh);
    for (auto it = want.cbegin(); it != want.cend(); ++it)
        QVERIFY2(got.value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(": ") + got.value(it.key()) +
                                                               QStringLiteral(", saved ") + it.value()));
    // The file holds zeros for serial and firmware, and the fresh editor, opened on no device,
    // shows them.
    QCOMPARE(fresh.TestText->text(), QStringLiteral("Serial number: 000000000000     Firmware version:  0.0.0"));
}

void TestEditor::openedFileKeepsTheDeviceModel_data()
{
    QTest::addColumn<bool>("fileEth1");
    QTest::addColumn<bool>("fileWlan1");
    QTest::addColumn<bool>("deviceEth1");
    QTest::addColumn<bool>("deviceWlan1");
    QTest::newRow("two ports and cards into one of each") << true << true << false << false;
    QTest::newRow("one of each into two ports and cards") << false << false << true << true;
    QTest::newRow("second card into second port") << false << true << true << false;
}

void TestEditor::openedFileKeepsTheDeviceModel()
{
    // Whether a device has a second port or card is its own fact: a file
    // saved from another model changes neither the controls nor what a write sends.
    QFETCH(bool, fileEth1);
    QFETCH(bool, fileWlan1);
    QFETCH(bool, deviceEth1);
    QFETCH(bool, deviceWlan1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.tcfg"));
    {
        // The other editor lives only inside this block and is destroyed before the device's
        // editor opens the file.
        const auto other = openEditor(deviceImage(fileEth1, fileWlan1));
        // With a second port, the Eth1 server is switched on, so the file carries a setting the
        // receiving device may not have.
        if (fileEth1)
            click(*other, "checkBoxDHCP1_2");
        other->DoSaveF(path);
        QVERIFY2(lastMessage(*other).isEmpty(), qPrintable(lastMessage(*other)));
    }
    const auto editor = openEditor(deviceImage(deviceEth1, deviceWlan1));
    // After the open, the model flags, the controls that depend on the port and the stored flag
    // bytes all follow the device.
    QVERIFY(editor->openFile(path));
    QCOMPARE(int(editor->record().hasEth1), int(deviceEth1));
    QCOMPARE(int(editor->record().hasWlan1), int(deviceWlan1));
    QCOMPARE(enabled(*editor, "checkBoxDHCP1_2"), deviceEth1);
    QCOMPARE(enabled(*editor, "radioButtonSNTPD3"), deviceEth1);
    QCOMPARE(enabled(*editor, "checkBoxSplEth"), deviceEth1);
    QVERIFY(editor->StoreChanges());
    QCOMPARE(int(editor->image().at(HasEth1Offset)), int(deviceEth1));
    QCOMPARE(int(editor->image().at(HasWlan1Offset)), int(deviceWlan1));
}

void TestEditor::eth1RulesNeedThePort_data()
{
    QTest::addColumn<bool>("hasEth1");
    QTest::addColumn<QByteArray>("range"); // Eth1 DHCP From and To; network line 1 is 10.1.0.15
    QTest::addColumn<QString>("message");
    const QByteArray reversed = QByteArray::fromHex("0A01001E0A010001");
    const QByteArray aroundLine1 = QByteArray::fromHex("0A01000A0A010014");
    // Without the port neither range is checked, so the store passes with no message.
    QTest::newRow("no port, From above To") << false << reversed << QString();
    QTest::newRow("no port, range around line 1") << false << aroundLine1 << QString();
    QTest::newRow("port, From above To") << true << reversed
                                         << str("IP \"From 2\" address must be lower \nthan IP \"To 2\" address.");
    QTest::newRow("port, range around line 1")
        << true << aroundLine1
        << str("You  entered wrong IP address in Network table, line 1.\nThis address is used for DHCP server (see "
               "DHCP table).");
}

void TestEditor::eth1RulesNeedThePort()
{
    // An Eth1 DHCP server that a device without the port brought along:
    // every widget that could change it is disabled, so it holds up no store.
    QFETCH(bool, hasEth1);
    QFETCH(QByteArray, range);
    QFETCH(QString, message);
    QByteArray image = deviceImage(hasEth1, false);
    setByte(image, 839, 1); // Eth1 DHCP server on
    // Eight bytes from 823: From, then To, four bytes each.
    image.replace(823, 8, range);
    image.replace(0, 4, QByteArray::fromHex("0A01000F"));
    const auto editor = openEditor(image);
    QCOMPARE(enabled(*editor, "checkBoxDHCP1_2"), hasEth1);
    QCOMPARE(enabled(*editor, "lineEditDHCP1_2"), hasEth1);
    // The store must succeed exactly when the row expects no message.
    QCOMPARE(editor->StoreChanges(), message.isEmpty());
    QCOMPARE(lastMessage(*editor), message);
    if (message.isEmpty()) {
        // What the device sent travels back unchanged.
        QCOMPARE(editor->image().mid(823, 8), range);
        QCOMPARE(int(editor->image().at(839)), 1);
    }
    for (QDialog *d : editor->findChildren<QDialog *>())
        d->close();
}

void TestEditor::openedFileKeepsTheDeviceSerial()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.tcfg"));
    const auto editor = openEditor(deviceImage());
    // Saving puts zeros in the file's serial, so the reopened status shows twelve zeros. The next
    // store still scrambles the password with the serial of the device image first opened.
    editor->DoSaveF(path);
    QVERIFY(editor->openFile(path));
    QVERIFY(editor->TestText->text().contains(QLatin1String("000000000000")));
    QVERIFY(editor->StoreChanges());
    const PasswordBlock expected = makePasswordBlock(QStringLiteral("admin"), deviceSerial());
    QCOMPARE(editor->image().mid(PasswordBlockOffset, PasswordBlockSize).toHex(),
             QByteArray(reinterpret_cast<const char *>(expected.data()), PasswordBlockSize).toHex());
}

void TestEditor::badFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("more");
    std::uint8_t image[Size] = {};
    // encode turns the zero image into a valid file. The bad rows are cut, padded, re-signed or
    // random versions of that length.
    const QByteArray good = tcfg::encode(image, 1);
    // more follows the common message. Only a wrong size adds a line, giving the expected 1804
    // bytes and the file's own count.
    QTest::newRow("truncated") << str("file") << good.left(1000)
                               << str("\nA configuration file has 1804 bytes, this one has 1000.");
    QTest::newRow("oversize") << str("file") << good + QByteArray(10, 'x')
                              << str("\nA configuration file has 1804 bytes, this one has 1814.");
    QTest::newRow("wrong signature") << str("file") << QByteArray("tarv") + good.mid(4) << QString();
    QByteArray random(tcfg::FileSize, '\0');
    QRandomGenerator generator(12);
    for (char &c : random)
        c = static_cast<char>(generator.bounded(256));
    QTest::newRow("random") << str("file") << random << QString();
    QTest::newRow("empty") << str("file") << QByteArray() << QString();
    // These kinds write no bytes; badFiles turns them into a missing path, a named pipe or the
    // temporary folder itself.
    QTest::newRow("missing") << str("missing") << QByteArray() << QString();
    QTest::newRow("pipe") << str("fifo") << QByteArray() << QString();
    QTest::newRow("folder") << str("folder") << QByteArray() << QString();
}

void TestEditor::badFiles()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, more);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.tcfg"));
    const auto editor = openEditor(deviceImage());
    // A good file is opened and then edited, so a failed open must keep the unsaved edit, the file
    // name, the image and the status line.
    editor->DoSaveF(good);
    QVERIFY(editor->openFile(good));
    type(*editor, "lineEdit2", str("unsaved edit"));
    const QMap<QString, QString> shown = pageState(*editor);
    const QByteArray image = editor->image();
    const QString status = editor->TestText->text();

    QString path = dir.filePath(QStringLiteral("bad.tcfg"));
    // A named pipe is made with mode 0600, and mkfifo returning 0 means it exists. For folder, the
    // path becomes the temporary folder itself.
    if (kind == QLatin1String("file"))
        writeBytes(path, bytes);
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        path = dir.path();
    QVERIFY(!editor->openFile(path));
    // The message names the path that was tried, followed by the size line for wrong sizes.
    QCOMPARE(lastMessage(*editor), QStringLiteral("File %1\n isn't valid Tarv config filename.").arg(path) + more);
    QCOMPARE(editor->fileName(), good);
    QCOMPARE(editor->image(), image);
    QCOMPARE(editor->TestText->text(), status);
    QVERIFY(pageState(*editor) == shown);
}

void TestEditor::saveFailures_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("read-only folder") << false;
    QTest::newRow("full disk") << true;
}

void TestEditor::saveFailures()
{
    QFETCH(bool, fullDisk);
    writefaults::SmallFileSystem fs;
    // SmallFileSystem reports why it cannot run, and the test is skipped then. It is also skipped
    // when the folder cannot be made read-only.
    if (!fs.problem().isEmpty())
        QSKIP(qPrintable(fs.problem()));
    if (!fullDisk) {
        const QString readOnly = fs.makeReadOnly();
        if (!readOnly.isEmpty())
            QSKIP(qPrintable(readOnly));
    }
    const QString path = fs.filePath(QStringLiteral("device.tcfg"));
    const auto editor = openEditor(deviceImage());
    QByteArray before;
    // For the full disk, a first save must succeed with a full-size file. After the disk is filled
    // and a name changed, the second save must fail and leave that file as it was.
    if (fullDisk) {
        editor->DoSaveF(path);
        before = fileBytes(path);
        QCOMPARE(before.size(), tcfg::FileSize);
        QVERIFY2(fs.fill(), "the file system is full");
        type(*editor, "lineEdit2", str("changed"));
    }
    // The file name before the failing save, which the failure must leave unchanged.
    const QString current = editor->fileName();
    editor->DoSaveF(path);
    QVERIFY2(lastMessage(*editor).startsWith(QStringLiteral("File %1\n can't be written.\n").arg(path)),
             qPrintable(lastMessage(*editor)));
    QCOMPARE(editor->fileName(), current);
    // For the read-only folder, before stays empty and no bytes may appear at the path.
    QCOMPARE(fileBytes(path), before);
}

void TestEditor::refusedStoreWritesNoFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("never.tcfg"));
    const auto editor = openEditor(deviceImage());
    // An empty station name makes the store refuse. DoSaveF then shows that message, writes no
    // file and sets no file name.
    edit(*editor, "lineEdit2")->clear();
    editor->DoSaveF(path);
    QCOMPARE(lastMessage(*editor), str("Station name can't be NULL."));
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(editor->fileName(), QString());
}

void TestEditor::fileCommands()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.tcfg"));
    const QString second = dir.filePath(QStringLiteral("second.tcfg"));
    const auto editor = openEditor(deviceImage());
    TConf &e = *editor;

    // "Save settings" without a current file asks for a name.
    whenShown<QFileDialog>(QStringLiteral("Open file"), [&](QFileDialog *files) { chooseFile(files, first); });
    e.fileSaveAction->trigger();
    QCOMPARE(e.fileName(), first);
    QCOMPARE(fileBytes(first).size(), tcfg::FileSize);

    // With one, it writes there at once.
    type(e, "lineEdit2", str("again"));
    e.fileSaveAction->trigger();
    std::uint8_t saved[Size];
    QVERIFY(tcfg::readFile(first, saved));
    // The station name text starts at 464, so the second save wrote the new name into the current
    // file.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(saved) + 464, 5), QByteArray("again"));

    // "Save As..." onto an existing file asks first; "No" writes nothing.
    writeBytes(second, QByteArray("keep me"));
    whenShown<QFileDialog>(QStringLiteral("Open file"), [&](QFileDialog *files) { chooseFile(files, second); });
    // pushButtonInf2 answers so that the file is kept, as the checks after the trigger show.
    whenShown<InfoMessage>(QStringLiteral("infomess"), [](InfoMessage *question) {
        QVERIFY(question->textLabel6->text().contains(QLatin1String(" exists.\nDo you want rewrite it?")));
        question->pushButtonInf2->click();
    });
    e.fileSaveAsAction->trigger();
    QCOMPARE(fileBytes(second), QByteArray("keep me"));
    QCOMPARE(e.fileName(), first);
    whenShown<QFileDialog>(QStringLiteral("Open file"), [&](QFileDialog *files) { chooseFile(files, second); });
    // pushButtonInf1 accepts the overwrite, so the save goes ahead and second becomes the current
    // file.
    whenShown<InfoMessage>(QStringLiteral("infomess"),
                           [](InfoMessage *question) { question->pushButtonInf1->click(); });
    e.fileSaveAsAction->trigger();
    QCOMPARE(fileBytes(second).size(), tcfg::FileSize);
    QCOMPARE(e.fileName(), second);

    // "Open settings..." loads the chosen file into a fresh editor.
    TConf fresh;
    whenShown<QFileDialog>(QStringLiteral("Open file"), [&](QFileDialog *files) { chooseFile(files, first); });
    fresh.fileOpenAction->trigger();
    QCOMPARE(fresh.fileName(), first);
    QCOMPARE(edit(fresh, "lineEdit2")->text(), str("again"));

    // A cancelled dialog does nothing.
    whenShown<QFileDialog>(QStringLiteral("Open file"), [](QFileDialog *files) { files->reject(); });
    fresh.fileOpenAction->trigger();
    QCOMPARE(fresh.fileName(), first);
}

void TestEditor::newPasswordDialog()
{
    NewPas dialog;
    QCOMPARE(dialog.objectName(), str("NewPas"));
    QCOMPARE(dialog.windowTitle(), str("New Password"));
    QCOMPARE(dialog.textLabel1->text(), str("Enter old password:"));
    QCOMPARE(dialog.textLabel2->text(), str("Enter new password:"));
    QCOMPARE(dialog.pushButtonNP1->text(), str("&Accept"));
    QCOMPARE(dialog.pushButtonNP2->text(), str("&Cancel"));
    QCOMPARE(dialog.pushButtonNP1->shortcut(), QKeySequence(str("Alt+A")));
    QCOMPARE(dialog.pushButtonNP2->shortcut(), QKeySequence(str("Alt+C")));
    QVERIFY(!dialog.pushButtonNP1->autoDefault() && !dialog.pushButtonNP2->autoDefault());
    QVERIFY(dialog.width() >= 243 && dialog.height() >= 186);
    // Each of the three fields hides its text and keeps only 15 of the 20 characters typed.
    for (QLineEdit *field : {dialog.lineEditNP1, dialog.lineEditNP2, dialog.lineEditNP3}) {
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QTest::keyClicks(field, QString(20, QLatin1Char('x')));
        QCOMPARE(field->text().size(), 15);
    }
}

void TestEditor::newPasswordChecks_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("typedNew");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::newRow("accepted") << str("admin") << str("n3w") << str("n3w") << QString();
    // An empty new password with an empty repetition is accepted, and the password to set becomes
    // empty.
    QTest::newRow("empty new password") << str("admin") << QString() << QString() << QString();
    QTest::newRow("wrong old password") << str("admn") << str("n3w") << str("n3w")
                                        << str("You entered incorrect old password.");
    // The old password is compared case by case, so ADMIN is refused.
    QTest::newRow("old password in other case")
        << str("ADMIN") << str("n3w") << str("n3w") << str("You entered incorrect old password.");
    // The old password is checked before the repetition, so only its message shows.
    QTest::newRow("both wrong: the old one is named")
        << str("x") << str("n3w") << str("new") << str("You entered incorrect old password.");
    QTest::newRow("repetition differs") << str("admin") << str("n3w") << str("N3w")
                                        << str("New passwords doesn't match.");
}

void TestEditor::newPasswordChecks()
{
    QFETCH(QString, old);
    QFETCH(QString, typedNew);
    QFETCH(QString, again);
    QFETCH(QString, message);
    const auto editor = openEditor(deviceImage());
    QString shown;
    bool stayedOpen = false;
    whenShown<NewPas>(str("newpassword"), [&](NewPas *dialog) {
        dialog->lineEditNP1->setText(old);
        dialog->lineEditNP2->setText(typedNew);
        dialog->lineEditNP3->setText(again);
        dialog->pushButtonNP1->click();
        // Checked right after Accept: a refusal keeps the dialog open, and an acceptance closes
        // it.
        stayedOpen = dialog->isVisible();
        // The error box is a child of the dialog. Its label holds the message, in the window-text
        // colour 100, 10, 10.
        if (auto *box = dialog->findChild<MessageErr *>(str("meser"))) {
            shown = box->textLabelMeEr->text();
            QCOMPARE(box->textLabelMeEr->palette().color(QPalette::WindowText), QColor(100, 10, 10));
        }
        // A dialog still open after a refusal is rejected here, so the click that opened it can
        // return.
        if (stayedOpen)
            dialog->reject();
    });
    // This button opens the new-password dialog, which the handler above fills and answers once it
    // is shown.
    editor->findChild<QPushButton *>(str("pushButtonSECCH1"))->click();
    QCOMPARE(shown, message);
    QCOMPARE(stayedOpen, !message.isEmpty());
    // On success the typed password becomes the one to set; any refusal keeps admin.
    QCOMPARE(editor->passwordToSet(), message.isEmpty() ? typedNew : str("admin"));
    // The dialog must be gone once the click returns, and the typed passwords with it.
    QVERIFY2(!editor->findChild<NewPas *>(), "the dialog with the typed passwords outlived its use");
}

void TestEditor::newPasswordGoesIntoTheNextStore()
{
    const auto editor = openEditor(deviceImage());
    whenShown<NewPas>(str("newpassword"), [](NewPas *dialog) {
        dialog->lineEditNP1->setText(str("admin"));
        dialog->lineEditNP2->setText(str("s3cret"));
        dialog->lineEditNP3->setText(str("s3cret"));
        dialog->pushButtonNP1->click();
    });
    // askNewPassword returns true on Accept, and the next store scrambles the new password into
    // the block.
    QVERIFY(editor->askNewPassword());
    QVERIFY(editor->StoreChanges());
    const emu::Password read = emu::decodePasswordBlock(editor->image().mid(PasswordBlockOffset, PasswordBlockSize),
                                                        QByteArray::fromHex("544152000002"), PasswordBlockAddend);
    QCOMPARE(read.text(), str("s3cret"));

    // Cancelling keeps the password the next write will carry.
    whenShown<NewPas>(str("newpassword"), [](NewPas *dialog) { dialog->pushButtonNP2->click(); });
    // Cancel returns false and leaves s3cret as the password the next store carries.
    QVERIFY(!editor->askNewPassword());
    QCOMPARE(editor->passwordToSet(), str("s3cret"));
}

// QTEST_MAIN creates the application object and runs every test slot of TestEditor in order.
QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
