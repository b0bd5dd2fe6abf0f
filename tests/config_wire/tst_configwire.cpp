// "&Configure" and "&Write to Tarv" end to end: the main window reads the
// emulated device's configuration into a new editor, the editor writes it
// back, and the device keeps exactly what the user changed. Runs inside its
// own network namespace (tests/netns-run.sh).
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "app/mainwindow.h"
#include "config/newpas.h"
#include "config/tconf.h"
#include "dialogs/badpasw.h"
#include "dialogs/changeip.h"
#include "dialogs/infomes2.h"
#include "dialogs/infomessage.h"
#include "exchange/devicelink.h"
#include "monitor/monitor.h"
#include "support/dialogwatch.h"
#include "support/mainwindowaccess.h"
#include "support/portguard.h"
#include "support/testfiles.h"
#include "wirefixture.h"

using Access = MainWindowTestAccess;
using namespace wire;

namespace
{
// Exact text the editor's error dialog shows each time the device refuses the password of a write;
// writeOutcomes expects it once per refusal, and QCOMPARE matches it character for character.
QString wrongPasswordOnWrite()
{
    return QStringLiteral("New configuration wasn't accepted. \nPassword is inccorect.");
}
// Editor error expected when a write gets a reply that is neither acceptance nor refusal, and also
// when the login step brings no challenge.
QString unexpectedAnswer()
{
    return QStringLiteral("New configuration wasn't accepted.\nTarv device sent an unexpected reply.");
}

// Counts only live TConf objects named "config" under the main window, so the size shows both
// whether Configure opened an editor and whether a closed one has already been deleted.
QList<TConf *> editors(const MainWindow &w)
{
    return w.findChildren<TConf *>(QStringLiteral("config"));
}

// Overwrites exactly bytes.size() bytes at offset, so an image keeps its length as long as the
// range lies inside it.
void put(QByteArray &image, int offset, const QByteArray &bytes)
{
    image.replace(offset, bytes.size(), bytes);
}

// One change on each of the eight pages, and what each makes of the image.
void editEveryPage(TConf &e)
{
    // Each setter here has a matching put in withEdits; adding a change on one side without the
    // other makes the final image comparison fail.
    child<QLineEdit>(e, "lineEditNet1_3")->setText(QStringLiteral("10.20.30.40"));
    // Index 4 is later read back as the text "Nat0" and is stored as byte 04 at offset 38.
    child<QComboBox>(e, "comboBoxN1_3")->setCurrentIndex(4);
    child<QCheckBox>(e, "checkBox14")->setChecked(true);
    child<QLineEdit>(e, "lineEditDHCP10")->setText(QStringLiteral("1.1.1.1"));
    child<QCheckBox>(e, "checkBoxSec3")->setChecked(true);
    child<QLineEdit>(e, "lineEditSecIP")->setText(QStringLiteral("192.168.10.77"));
    child<QLineEdit>(e, "lineEdit3")->setText(QStringLiteral("field-net"));
    // 12 stations is stored as the single byte 0C at offset 737.
    child<QSpinBox>(e, "spinBoxAP2")->setValue(12);
    child<QCheckBox>(e, "checkBoxTR_STR")->setChecked(true);
    // Six hours appears in the image as 21600 seconds, see withEdits.
    child<QSpinBox>(e, "spinBoxSTRH")->setValue(6);
    child<QCheckBox>(e, "checkBoxSNTP")->setChecked(true);
    child<QLineEdit>(e, "sntpIP1")->setText(QStringLiteral("129.6.15.28"));
}

// Takes the image by value, so the caller's snapshot stays untouched, and returns what the device
// must hold after the write of editEveryPage's changes.
QByteArray withEdits(QByteArray image)
{
    put(image, 26, QByteArray::fromHex("0A141E28"));    // network line 3: address
    put(image, 38, QByteArray::fromHex("04"));          // and device Nat0
    put(image, 180, QByteArray::fromHex("50"));         // HTTP filtered
    put(image, 404, QByteArray::fromHex("01010101"));   // DNS 2
    put(image, 439, QByteArray::fromHex("01C0A80A4D")); // IP security 1 on, its address
    // The name field is 33 bytes: a length byte, the text, then zeros; "field-net" gives 09, its
    // nine characters and 23 zero bytes.
    QByteArray essid(33, '\0');
    essid[0] = 9;
    essid.replace(1, 9, "field-net");
    put(image, 496, essid);
    put(image, 737, QByteArray::fromHex("0C"));         // stations
    // Flag 01, then 00 00 54 60, which is 21600 seconds, i.e. 6 h times 3600.
    put(image, 761, QByteArray::fromHex("0100005460")); // time restart on, every 6 h
    put(image, 871, QByteArray::fromHex("0181060F1C")); // SNTP on, first server
    return image;
}

// Every byte that differs, as "offset: got, wanted".
QString differences(const QByteArray &got, const QByteArray &wanted)
{
    // Runs to the longer size; past the end mid(i, 1) is empty, so a length difference shows as a
    // byte against an empty hex value.
    QStringList out;
    for (int i = 0; i < qMax(got.size(), wanted.size()); ++i)
        if (got.mid(i, 1) != wanted.mid(i, 1))
            out << QStringLiteral("%1: %2, wanted %3")
                       .arg(i)
                       .arg(QString::fromLatin1(got.mid(i, 1).toHex()))
                       .arg(QString::fromLatin1(wanted.mid(i, 1).toHex()));
    // Used as the failure message of QVERIFY2, so a mismatch lists every wrong offset at once.
    return out.join(QStringLiteral("; "));
}
} // namespace

// Each slot starts its own emulated device and tears it down at its end; the dialog guard and the
// temporary folder are shared across slots.
class TestConfigWire : public QObject
{
    Q_OBJECT
private slots:
    // Runs once: refuses to go on unless the broadcast route stays on loopback and the temporary
    // folder exists.
    void initTestCase();
    // Arms the dialog guard and enters the test folder before every slot; cleanup stops the guard,
    // so it spans exactly one test function.
    void init();
    void cleanup() { dialogGuard.stop(); }
    void configureEditWriteConfigureAgain();
    void newPasswordOpensTheNextLogin();
    void returnFreesTheEditor();
    void configureOutcomes_data();
    void configureOutcomes();
    void configureBlockedOpensRecovery();
    void configureRightAfterAChangeOfAddress();
    void writeOutcomes_data();
    void writeOutcomes();
    void refusedStoreSendsNothing();
    void blockedWrite_data();
    void blockedWrite();
    void failedSocketIsNamed();

private:
    // Starts the emulator for device() and then applies setup; false from either step fails the
    // caller's QVERIFY.
    bool startDevice(EmulatorProcess &emu, const QStringList &setup = {});
    // One temporary folder for the whole run, entered again by init before each test.
    QTemporaryDir m_dir;
    UnexpectedDialogGuard dialogGuard;
};

void TestConfigWire::initTestCase()
{
    // Outside the namespace the configuration broadcasts could leave the machine or reach other
    // devices.
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
    QVERIFY(m_dir.isValid());
}

void TestConfigWire::init()
{
    dialogGuard.start();
    // enterTestFolder reports an empty result on failure.
    QVERIFY(!enterTestFolder(m_dir).isEmpty());
}

bool TestConfigWire::startDevice(EmulatorProcess &emu, const QStringList &setup)
{
    // A failed start is logged with the emulator's own error text before returning false, so the
    // reason appears in the test log; an empty setup list makes commands a no-op step.
    if (!emu.start({device()})) {
        qWarning("%s", qPrintable(emu.errorString()));
        return false;
    }
    return commands(emu, setup);
}

void TestConfigWire::configureEditWriteConfigureAgain()
{
    // Full round trip: read the configuration, edit every page, write it, and read it again into a
    // fresh editor.
    EmulatorProcess emu;
    // Restart intervals a store keeps as they are (it raises a zero to one minute).
    QVERIFY(startDevice(
        emu, {QStringLiteral("image 127.0.0.2 757 0,0,14,16"), QStringLiteral("image 127.0.0.2 762 0,0,14,16")}));
    // Snapshot taken after the setup commands, so the wanted image includes the restart intervals
    // they fixed; 1200 is also the length of the write request checked below.
    const QByteArray before = deviceImage(emu);
    QCOMPARE(before.size(), 1200);
    MainWindow w;
    const MainWindowWidgets ui(w);
    ui.lineEditMW1->setText(device());
    // The device buttons act on the address connected here, so this must come before any click.
    QVERIFY(w.ConnectToIP());

    // Arms an answer for the next password dialog; the returned flag, read through *asked, turns
    // true once that dialog was actually shown.
    auto asked = answerPassword(QStringLiteral("admin"));
    ui.deviceButtons.at(2)->click(); // "&Configure"
    QVERIFY2(*asked, "Configure asks for the password");
    QCOMPARE(editors(w).size(), 1);
    // Held through QPointer so the later deletion of the editor can be observed rather than left
    // dangling.
    QPointer<TConf> editor = editors(w).at(0);
    QVERIFY(editor->isVisible());
    QVERIFY2(editor->windowFlags() & Qt::Dialog, "the editor is a dialog-type window");
    QCOMPARE(editor->windowModality(), Qt::ApplicationModal);
    // The editor's buffer must equal the device's bytes exactly, before any edit.
    QCOMPARE(editor->image(), before);
    QCOMPARE(editor->deviceLink()->destination(), DeviceIp);
    QCOMPARE(editor->loginPassword(), QStringLiteral("admin"));
    QCOMPARE(editor->deviceSerialText(), serial());
    QCOMPARE(editor->monitorRefreshMs(), 10000);

    editEveryPage(*editor);
    const QByteArray wanted = withEdits(before);
    // Guards the test itself: if an edit happened to match the starting image at its offset (first
    // byte or next four), the final comparison would pass even if the editor ignored that field.
    for (const int offset : {26, 38, 180, 404, 439, 496, 737, 761, 871})
        QVERIFY2(wanted.at(offset) != before.at(offset) || wanted.mid(offset + 1, 4) != before.mid(offset + 1, 4),
                 qPrintable(QStringLiteral("the edit at %1 changes nothing").arg(offset)));
    editor->pushButtonOK->click(); // "&Write to Tarv"
    // Held through QPointer because the acceptance message must survive the editor and then vanish
    // when closed.
    QPointer<InfoMes2> accepted = visibleWidget<InfoMes2>(QStringLiteral("imse"));
    QVERIFY2(accepted, "the device's acceptance is shown");
    QVERIFY(accepted->textLabelIM->text().contains(QLatin1String("New configuration was accepted.")));
    QVERIFY2(!editor->isVisible(), "an accepted write closes the editor");
    // The closed editor is freed, socket and all; its answer stays for the user to read.
    QTRY_VERIFY2(editor.isNull(), "a closed editor is freed");
    QVERIFY2(accepted && accepted->isVisible(), "the acceptance outlives the editor");
    accepted->close();
    QTRY_VERIFY2(accepted.isNull(), "the acceptance goes when it is closed");
    // requests(1, 9) counts the requests recorded under the same pair the write hooks use; exactly
    // one full-size write must have gone out.
    QCOMPARE(emu.requests(1, 9).size(), 1);
    QCOMPARE(emu.requests(1, 9).at(0).bytes.size(), 1200);

    // The device holds the edits and nothing else changed: its own bytes,
    // the private tail and the password it keeps are as they were.
    const QByteArray after = deviceImage(emu);
    // Compares the whole image, so a byte changed outside the edited fields also fails, naming its
    // offset.
    QVERIFY2(after == wanted, qPrintable(differences(after, wanted)));
    // The write must not change the password the device keeps.
    QCOMPARE(status(emu).value(QStringLiteral("password")).toString(), QStringLiteral("admin"));

    // Configure again: a new editor shows what was written.
    asked = answerPassword(QStringLiteral("admin"));
    // Same Configure button; the earlier editor is already freed, so exactly one editor must exist
    // again.
    ui.deviceButtons.at(2)->click();
    QVERIFY(*asked);
    QCOMPARE(editors(w).size(), 1);
    TConf *again = editors(w).at(0);
    QVERIFY(again->isVisible());
    // The second read returns exactly what the first write left on the device.
    QCOMPARE(again->image(), after);
    QCOMPARE(child<QLineEdit>(*again, "lineEditNet1_3")->text(), QStringLiteral("10.20.30.40"));
    // The stored 04 reads back as the text "Nat0".
    QCOMPARE(child<QComboBox>(*again, "comboBoxN1_3")->currentText(), QStringLiteral("Nat0"));
    QVERIFY(child<QCheckBox>(*again, "checkBox14")->isChecked());
    QCOMPARE(child<QLineEdit>(*again, "lineEditDHCP10")->text(), QStringLiteral("1.1.1.1"));
    QCOMPARE(child<QLineEdit>(*again, "lineEditSecIP")->text(), QStringLiteral("192.168.10.77"));
    QCOMPARE(child<QLineEdit>(*again, "lineEdit3")->text(), QStringLiteral("field-net"));
    QCOMPARE(child<QSpinBox>(*again, "spinBoxAP2")->value(), 12);
    QCOMPARE(child<QSpinBox>(*again, "spinBoxSTRH")->value(), 6);
    QCOMPARE(child<QLineEdit>(*again, "sntpIP1")->text(), QStringLiteral("129.6.15.28"));
}

// A new password set through the editor's dialog becomes both the device's password and the one
// the editor logs in with; the old one then fails at the main window.
void TestConfigWire::newPasswordOpensTheNextLogin()
{
    EmulatorProcess emu;
    QVERIFY(startDevice(emu));
    {
        // The inner block ends this editor's lifetime before the main window connects.
        const auto editor = editorFor(emu);
        // Armed before askNewPassword opens the dialog: the old password, then the new one typed
        // twice.
        whenShown<NewPas>(QStringLiteral("newpassword"), [](NewPas *d) {
            d->lineEditNP1->setText(QStringLiteral("admin"));
            // The new password contains a non-ASCII character, which checks that the device
            // decodes the same text the user typed.
            d->lineEditNP2->setText(QStringLiteral("Ab3\xe9xyz"));
            d->lineEditNP3->setText(QStringLiteral("Ab3\xe9xyz"));
            d->pushButtonNP1->click();
        });
        // askNewPassword only collects the password; sendconfig is what carries it to the device.
        QVERIFY(editor->askNewPassword());
        QVERIFY(editor->sendconfig());
        // The password the device now expects is the one later logins of this editor use.
        QCOMPARE(editor->loginPassword(), QStringLiteral("Ab3\xe9xyz"));
    }
    // The device decoded exactly the password the user typed.
    QCOMPARE(status(emu).value(QStringLiteral("password")).toString(), QStringLiteral("Ab3\xe9xyz"));

    MainWindow w;
    const MainWindowWidgets ui(w);
    ui.lineEditMW1->setText(device());
    QVERIFY(w.ConnectToIP());
    auto asked = answerPassword(QStringLiteral("admin"));
    ui.deviceButtons.at(2)->click();
    QVERIFY(*asked);
    // The refused login opens no editor and leaves the refusal text in the main window.
    QVERIFY2(editors(w).isEmpty(), "the old password no longer opens the device");
    QCOMPARE(mainErrorText(w), QStringLiteral("You entered incorrect password.\nAccess denied."));
    asked = answerPassword(QStringLiteral("Ab3\xe9xyz"));
    ui.deviceButtons.at(2)->click();
    QVERIFY(*asked);
    QCOMPARE(editors(w).size(), 1);
}

// Two rounds show that, after the first editor is freed, the main window still opens a fresh one
// reading the same image.
void TestConfigWire::returnFreesTheEditor()
{
    // "&Return " frees the editor with its socket; the main window holds
    // nothing of it and reads the next configuration into a new one.
    EmulatorProcess emu;
    QVERIFY(startDevice(emu));
    MainWindow w;
    const MainWindowWidgets ui(w);
    ui.lineEditMW1->setText(device());
    QVERIFY(w.ConnectToIP());
    for (int round = 0; round < 2; ++round) {
        auto asked = answerPassword(QStringLiteral("admin"));
        ui.deviceButtons.at(2)->click(); // "&Configure"
        QVERIFY(*asked);
        QCOMPARE(editors(w).size(), 1);
        QPointer<TConf> editor = editors(w).at(0);
        // The link is watched separately to prove the socket object is deleted together with its
        // editor.
        QPointer<DeviceLink> link = editor->deviceLink();
        QCOMPARE(editor->image(), deviceImage(emu));
        // fileExitAction is the "&Return " action named above.
        editor->fileExitAction->trigger();
        QTRY_VERIFY2(editor.isNull(), "a closed editor is freed");
        QVERIFY2(link.isNull(), "its link goes with it");
        QVERIFY(editors(w).isEmpty());
    }
}

// Columns: setup are emulator commands applied after connecting, password is what the user types,
// opens says whether an editor appears, late marks a first reply that is no answer so the read
// keeps waiting, and message is the main window's error text.
void TestConfigWire::configureOutcomes_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("late");
    QTest::addColumn<QString>("message");

    // The two prefixes hook the device's replies at the login step and at the response step; each
    // row appends the action to take.
    const QString login = QStringLiteral("hook 127.0.0.2 device 1,0,1 ");
    const QString response = QStringLiteral("hook 127.0.0.2 device 1,0,3 ");
    const QString wrong = QStringLiteral("You entered incorrect password.\nAccess denied.");
    QTest::newRow("accepted") << QStringList() << QStringLiteral("admin") << true << false << QString();
    // The device is set to an empty password and the user types nothing; the empty text must still
    // open the editor.
    QTest::newRow("an empty password, as typed")
        << QStringList{QStringLiteral("set 127.0.0.2 password")} << QString() << true << false << QString();
    QTest::newRow("wrong password") << QStringList() << QStringLiteral("nimda") << false << false << wrong;
    QTest::newRow("silent after the challenge")
        << QStringList{response + QStringLiteral("drop")} << QStringLiteral("admin") << false << false << noReply();
    // The row's name says the image arrives cut short; the read ends with noReply, as if nothing
    // came.
    QTest::newRow("the image cut short") << QStringList{response + QStringLiteral("length 1202")}
                                         << QStringLiteral("admin") << false << false << noReply();
    QTest::newRow("silent device") << QStringList{login + QStringLiteral("drop")} << QStringLiteral("admin") << false
                                   << false << noReply();
    // An unexpected reply in place of the challenge opens nothing and shows no message.
    QTest::newRow("no challenge") << QStringList{login + QStringLiteral("replace 7,0,7")} << QStringLiteral("admin")
                                  << false << false << QString();
    // A verdict answers no LoginRequest: passed over while the reads wait,
    // then the device's answer that is no challenge: no editor, no message.
    QTest::newRow("a refusal in place of the challenge") << QStringList{login + QStringLiteral("replace 1,0,4")}
                                                         << QStringLiteral("admin") << false << false << QString();
    // A challenge from another address arrives first; it must be ignored, and the device's own
    // challenge still opens the editor.
    QTest::newRow("a challenge from another address first")
        << QStringList{login + QStringLiteral("extra-other hex:01000277777777777777777777777777777777")}
        << QStringLiteral("admin") << true << false << QString();
    // An extra datagram arrives before the image, which is delayed by 300 ms, so the editor
    // appears only after the read timer has kept waiting.
    QTest::newRow("the image after an unrelated datagram")
        << QStringList{response + QStringLiteral("extra 9,0,9"), response + QStringLiteral("delay 300")}
        << QStringLiteral("admin") << true << true << QString();
    QTest::newRow("wrong password after an unrelated datagram")
        << QStringList{response + QStringLiteral("extra 9,0,9"), response + QStringLiteral("delay 300")}
        << QStringLiteral("nimda") << false << true << wrong;
}

// Drives Configure under each row's conditions and checks the editor, the main window's message
// and the monitor window.
void TestConfigWire::configureOutcomes()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, password);
    QFETCH(bool, opens);
    QFETCH(bool, late);
    QFETCH(QString, message);
    EmulatorProcess emu;
    QVERIFY(startDevice(emu));
    MainWindow w;
    const MainWindowWidgets ui(w);
    ui.lineEditMW1->setText(device());
    QVERIFY(w.ConnectToIP());
    // Applying the hooks before the connect would let the connection's own login consume them.
    QVERIFY(commands(emu, setup)); // after the probe, which logs in too
    // An open monitor window: whichever path brings the image, it goes.
    QPointer<Monitor> monitor = Access::monitorWindow(w);
    QVERIFY2(monitor, "the main window builds its monitor window at start");
    monitor->show();

    const auto asked = answerPassword(password);
    ui.deviceButtons.at(2)->click();
    QVERIFY2(*asked, "Configure asks for the password");
    // For late rows the first datagram leaves no editor and no message while the ConfigReply timer
    // still runs; the test waits up to 5 s for it to stop.
    if (late) {
        QVERIFY2(editors(w).isEmpty() && mainErrorText(w).isEmpty(), "the first answer was no answer");
        QVERIFY(Access::link(w).packetTimerRunning(exch::PacketSlot::ConfigReply));
        QTRY_VERIFY_WITH_TIMEOUT(!Access::link(w).packetTimerRunning(exch::PacketSlot::ConfigReply), 5000);
    }
    // Whatever the outcome, no read is left pending afterwards.
    QVERIFY2(!Access::link(w).packetTimerRunning(exch::PacketSlot::ConfigReply), "the read is over");
    QCOMPARE(editors(w).size(), opens ? 1 : 0);
    QCOMPARE(mainErrorText(w), message);
    if (opens) {
        QVERIFY(editors(w).at(0)->isVisible());
        // The editor keeps the password that opened it, including the empty one.
        QCOMPARE(editors(w).at(0)->loginPassword(), password);
        QVERIFY2(!monitor, "the monitor window is closed and deleted before the editor opens");
        QVERIFY(!Access::monitorWindow(w));
    } else {
        QVERIFY2(monitor && monitor->isVisible(), "nothing was read: the monitor window stays");
    }
    // Only real refusals clear the stored password; a silent device or an unexpected reply leaves
    // it.
    if (!message.isEmpty() && message != noReply())
        QVERIFY2(Access::devicePassword(w).isEmpty(), "a refused password is forgotten");
}

// A blocked device answers Configure with the recovery dialog, showing the serial number and the
// key code; cancelling sends nothing.
void TestConfigWire::configureBlockedOpensRecovery()
{
    EmulatorProcess emu;
    QVERIFY(startDevice(emu, {QStringLiteral("block 127.0.0.2")}));
    // Upper-cased to compare with the text the recovery dialog shows.
    const QString key = status(emu).value(QStringLiteral("keyCode")).toString().toUpper();
    MainWindow w;
    const MainWindowWidgets ui(w);
    ui.lineEditMW1->setText(device());
    // The on-line check learns the device's serial number.
    QTRY_VERIFY_WITH_TIMEOUT(Access::serialText(w) == serial(), 5000);
    QVERIFY(w.ConnectToIP());

    QString shownSerial, shownKey;
    // Records what the dialog shows, then presses the button the later check treats as Cancel.
    whenShown<BadPasw>(QStringLiteral("badpass"), [&](BadPasw *d) {
        shownSerial = d->textLabelMWS->text();
        shownKey = d->lineEditRW2->text();
        d->pushButtonRW2->click();
    });
    const auto asked = answerPassword(QStringLiteral("admin"));
    ui.deviceButtons.at(2)->click();
    QVERIFY(*asked);
    QCOMPARE(shownSerial, serial());
    QCOMPARE(shownKey, key);
    QVERIFY(editors(w).isEmpty());
    QVERIFY2(Access::devicePassword(w).isEmpty(), "a blocked device's password is forgotten");
    // requests(2, 7) are the recovery requests, also counted in blockedWrite.
    QVERIFY2(emu.requests(2, 7).isEmpty(), "Cancel sends no recovery");
    QVERIFY(!Access::link(w).packetTimerRunning(exch::PacketSlot::ConfigReply));
}

// Configure right after a change of address must still reach the device at its address, once the
// device has rebound its sockets.
void TestConfigWire::configureRightAfterAChangeOfAddress()
{
    EmulatorProcess emu;
    QVERIFY(startDevice(emu));
    MainWindow w;
    const MainWindowWidgets ui(w);
    ui.lineEditMW1->setText(device());
    QVERIFY(w.ConnectToIP());
    // The change of address is broadcast and leaves the link there; the
    // device keeps its address, and Configure comes before the search.
    whenShown<ChangeIP>(QStringLiteral("info"), [](ChangeIP *d) {
        d->lineEditNewIP->setText(device());
        d->pushButtonN1->click();
    });
    // IPchan runs the dialog armed above and broadcasts the new address, which here equals the old
    // one.
    QVERIFY(w.IPchan());
    // The device takes the address (the same one) as it would: it closes and
    // binds its sockets again. A request that lands in between is lost, as it
    // is with a real device; a user's click comes after that.
    QVERIFY(emu.waitForEvent(QStringLiteral("event address"), 5000));
    const auto asked = answerPassword(QStringLiteral("admin"));
    ui.deviceButtons.at(2)->click();
    QVERIFY(*asked);
    QCOMPARE(editors(w).size(), 1);
    // The last login went to the device's own address, not to the broadcast left in place by the
    // change of address.
    const auto logins = emu.requests(1, 1);
    QVERIFY(!logins.isEmpty());
    QCOMPARE(logins.last().destination.toString(), device());
}

// Columns besides the commented one: result is sendconfig's return, message the editor's error
// text, stored whether the edit reached the device, writes the number of write requests,
// passwordAfter the device's password at the end.
void TestConfigWire::writeOutcomes_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("answers"); // the password dialogs, in turn: a password, or "-" to cancel
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("writes");
    QTest::addColumn<QString>("passwordAfter");

    const QString login = QStringLiteral("hook 127.0.0.2 device 1,0,1 ");
    // The write prefix hooks the device's reply to a write; other sets a device password the
    // editor does not know, so its first write is refused.
    const QString write = QStringLiteral("hook 127.0.0.2 device 1,0,9 ");
    const QString other = QStringLiteral("set 127.0.0.2 password other");
    const QString admin = QStringLiteral("admin");
    QTest::newRow("accepted") << QStringList() << QStringList() << true << QString() << true << 1 << admin;
    QTest::newRow("the shortest replies") << QStringList{QStringLiteral("set 127.0.0.2 replyLength minimal")}
                                          << QStringList() << true << QString() << true << 1 << admin;
    // Each refusal's message comes first and must be closed before the
    // password is asked again; none stays open when the write ends.
    QTest::newRow("wrong password, not typed again") << QStringList{other} << QStringList{QStringLiteral("-")} << false
                                                     << QString() << false << 1 << QStringLiteral("other");
    // One refusal, then the right password: two write requests, the second accepted.
    QTest::newRow("wrong password, then the right one") << QStringList{other} << QStringList{QStringLiteral("other")}
                                                        << true << QString() << true << 2 << QStringLiteral("other");
    // Two refusals bring the risk question before the third try, which is answered yes; three
    // writes in all.
    QTest::newRow("wrong password twice, then the right one")
        << QStringList{other} << QStringList{QStringLiteral("nimda"), QStringLiteral("other")} << true << QString()
        << true << 3 << QStringLiteral("other");
    // Silent at login: no write is ever sent.
    QTest::newRow("silent device") << QStringList{login + QStringLiteral("drop")} << QStringList() << false << noReply()
                                   << false << 0 << admin;
    QTest::newRow("silent after the write")
        << QStringList{write + QStringLiteral("drop")} << QStringList() << false << noReply() << false << 1 << admin;
    // The device stores the image but its reply is replaced, so the write is reported as failed
    // although the bytes changed.
    QTest::newRow("an unlisted answer") << QStringList{write + QStringLiteral("replace 1,0,7")} << QStringList()
                                        << false << unexpectedAnswer() << true << 1 << admin;
    QTest::newRow("an answer of another family") << QStringList{write + QStringLiteral("replace 2,0,3")}
                                                 << QStringList() << false << unexpectedAnswer() << true << 1 << admin;
    // Without a challenge no write is sent and the editor reports an unexpected reply.
    QTest::newRow("no challenge") << QStringList{login + QStringLiteral("replace 7,0,7")} << QStringList() << false
                                  << unexpectedAnswer() << false << 0 << admin;
    // A refusal from another address during the write is ignored; the device's own acceptance
    // decides.
    QTest::newRow("a refusal from another address during the write")
        << QStringList{write + QStringLiteral("extra-other 1,0,4")} << QStringList() << true << QString() << true << 1
        << admin;
    QTest::newRow("a challenge from another address first")
        << QStringList{login + QStringLiteral("extra-other hex:01000277777777777777777777777777777777")}
        << QStringList() << true << QString() << true << 1 << admin;
}

// Runs sendconfig under each row, answering every refusal's message and password dialog in turn,
// and checks the dialogs' order and what reached the device.
void TestConfigWire::writeOutcomes()
{
    QFETCH(QStringList, setup);
    QFETCH(QStringList, answers);
    QFETCH(bool, result);
    QFETCH(QString, message);
    QFETCH(bool, stored);
    QFETCH(int, writes);
    QFETCH(QString, passwordAfter);
    EmulatorProcess emu;
    QVERIFY(startDevice(emu));
    const auto editor = editorFor(emu);
    // The before snapshot is taken after the setup commands, so stored rows compare against the
    // state they leave.
    QVERIFY(commands(emu, setup));
    const QByteArray before = deviceImage(emu);
    // This field lies at offset 463 as a length byte and text: 05 then "Lab 7".
    child<QLineEdit>(*editor, "lineEdit2")->setText(QStringLiteral("Lab 7"));

    // Every refusal: its message alone, then, once the user has closed it,
    // the password dialog alone.
    int asked = 0;
    QStringList reasons;
    bool together = false;
    // Recursive arming: each refusal message records its text and checks no password dialog is
    // already open, then arms the password handler and closes the message; that handler checks the
    // editor error is gone, takes the next answer, cancels on "-" or types it.
    std::function<void()> answerNext = [&]() {
        // Once the answers run out nothing is armed, so a further refusal would meet no handler.
        if (asked >= answers.size())
            return;
        whenShown<MessageErr>(QStringLiteral("mse"), [&](MessageErr *m) {
            reasons << m->textLabelMeEr->text();
            together = together || visibleWidget<Password>(QStringLiteral("pas"));
            whenShown<Password>(QStringLiteral("pas"), [&](Password *p) {
                together = together || editorError(*editor) != QString();
                const QString answer = answers.at(asked++);
                if (answer == QLatin1String("-")) {
                    p->pushButtonPaswCan->click();
                    return;
                }
                p->lineEditPasw->setText(answer);
                // Armed before OK is clicked, so the handler is already waiting when the next
                // refusal's message appears.
                answerNext(); // the next refusal asks again
                p->pushButtonPswOk->click();
            });
            m->pushButtonMeEr->click();
        });
    };
    answerNext();
    // After two refusals the third password goes only on the user's yes.
    const bool risky = answers.size() >= 2;
    // The handler captures the counter by shared pointer, keeping it alive whenever the handler
    // runs.
    auto risks = std::make_shared<int>(0);
    if (risky)
        whenShown<InfoMessage>(QStringLiteral("risk"), [risks](InfoMessage *q) {
            ++*risks;
            q->pushButtonInf1->click();
        });
    QCOMPARE(editor->sendconfig(), result);
    QCOMPARE(*risks, risky ? 1 : 0);
    QCOMPARE(asked, int(answers.size()));
    // One refusal message per answer given, each with the same wrong-password text.
    QCOMPARE(reasons, QStringList(answers.size(), wrongPasswordOnWrite()));
    QVERIFY2(!together, "the password dialog opens only after its reason is closed");
    QCOMPARE(editorError(*editor), message);
    QCOMPARE(emu.requests(1, 9).size(), writes);
    const QByteArray after = deviceImage(emu);
    // Six bytes at 463: the length byte and "Lab 7" when stored, otherwise what was there before.
    QCOMPARE(after.mid(463, 6), stored ? QByteArray("\x05Lab 7", 6) : before.mid(463, 6));
    QCOMPARE(status(emu).value(QStringLiteral("password")).toString(), passwordAfter);
    // A write that failed keeps the editor open with every edit.
    QCOMPARE(editor->isVisible(), !result);
    QCOMPARE(child<QLineEdit>(*editor, "lineEdit2")->text(), QStringLiteral("Lab 7"));
    QCOMPARE(visibleWidget<InfoMes2>(QStringLiteral("imse")) != nullptr, result);
    // After acceptance the editor's login password follows the device's, e.g. "other" after the
    // retried rows.
    if (result)
        QCOMPARE(editor->loginPassword(), passwordAfter);
}

// A field the editor refuses, here the octet 300, stops the write before anything is sent.
void TestConfigWire::refusedStoreSendsNothing()
{
    EmulatorProcess emu;
    QVERIFY(startDevice(emu));
    const auto editor = editorFor(emu);
    child<QLineEdit>(*editor, "lineEditNet1_2")->setText(QStringLiteral("300.1.1.1"));
    QVERIFY(!editor->sendconfig());
    // The short wait lets any datagram that was sent reach the emulator before its record is
    // checked.
    QTest::qWait(100);
    QVERIFY2(emu.record().isEmpty(), "a refused field sends nothing");
    QVERIFY(editor->isVisible());
}

// Rows: the recovery sequence to type, extra setup commands, the editor error expected, and
// whether the device ends unblocked.
void TestConfigWire::blockedWrite_data()
{
    QTest::addColumn<QString>("sequence"); // "right", "wrong" or "" to cancel
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("unblocked");
    QTest::newRow("right sequence") << QStringLiteral("right") << QStringList() << QString() << true;
    QTest::newRow("wrong sequence") << QStringLiteral("wrong") << QStringList()
                                    << QStringLiteral("You entered wrong recovery seqvence.\nTarv device is still "
                                                      "blocked.")
                                    << false;
    QTest::newRow("cancelled") << QString() << QStringList() << QString() << false;
    QTest::newRow("silent to the sequence")
        << QStringLiteral("right") << QStringList{QStringLiteral("hook 127.0.0.2 device 2,0,7 drop")} << noReply()
        << false;
    // The login reply is replaced by a blocked answer carrying the bytes 1 to 16, so the dialog's
    // key comes from the hook, not from the emulator.
    QTest::newRow("blocked in place of the challenge")
        << QStringLiteral("right")
        << QStringList{QStringLiteral(
               "hook 127.0.0.2 device 1,0,1 replace 1,0,5,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16")}
        << QString() << true;
}

// A write to a blocked device opens the recovery dialog; the test types the right or a wrong
// sequence, or cancels, and checks the request sent and the device's state.
void TestConfigWire::blockedWrite()
{
    QFETCH(QString, sequence);
    QFETCH(QStringList, setup);
    QFETCH(QString, message);
    QFETCH(bool, unblocked);
    EmulatorProcess emu;
    QVERIFY(startDevice(emu));
    const auto editor = editorFor(emu);
    // Setup commands run before the block, and both after the editor was built.
    QVERIFY(commands(emu, setup + QStringList{QStringLiteral("block 127.0.0.2")}));
    const QJsonObject blocked = status(emu);
    // When the hook supplies the key, the expected key is its 16 bytes in upper-case hex;
    // otherwise it is the emulator's key code.
    const bool keyFromHook = setup.join(QString()).contains(QLatin1String("1,0,5"));
    const QString key = keyFromHook ? QStringLiteral("0102030405060708090A0B0C0D0E0F10")
                                    : blocked.value(QStringLiteral("keyCode")).toString().toUpper();
    const QString right = blocked.value(QStringLiteral("recoveryCode")).toString().toUpper();
    // The wrong sequence is 32 hex digits, the same length as the right one.
    const QString typed = sequence == QLatin1String("right") ? right : QString(32, QLatin1Char('7'));
    child<QLineEdit>(*editor, "lineEdit2")->setText(QStringLiteral("Lab 7"));

    QString shownSerial, shownKey;
    whenShown<BadPasw>(QStringLiteral("badpass"), [&](BadPasw *d) {
        shownSerial = d->textLabelMWS->text();
        shownKey = d->lineEditRW2->text();
        if (sequence.isEmpty()) {
            d->pushButtonRW2->click();
            return;
        }
        // keyClicks types character by character, as a user would.
        QTest::keyClicks(d->lineEditRW11, typed);
        d->pushButtonRW1->click();
    });
    QVERIFY(!editor->sendconfig());
    QCOMPARE(shownSerial, serial());
    QCOMPARE(shownKey, key);
    const auto recoveries = emu.requests(2, 7);
    QCOMPARE(recoveries.size(), sequence.isEmpty() ? 0 : 1);
    if (!recoveries.isEmpty()) {
        // The recovery request is full size and carries the typed sequence as 16 bytes starting at
        // offset 3.
        QCOMPARE(recoveries.at(0).bytes.size(), 1200);
        QCOMPARE(recoveries.at(0).bytes.mid(3, 16).toHex().toUpper(), typed.toLatin1());
    }
    QCOMPARE(editorError(*editor), message);
    // Only an unblocked device shows the acceptance message.
    QCOMPARE(visibleWidget<InfoMes2>(QStringLiteral("imse")) != nullptr, unblocked);
    // The emulator's blocked flag must be the opposite of unblocked.
    QCOMPARE(!status(emu).value(QStringLiteral("blocked")).toBool(), unblocked);
    QVERIFY2(editor->isVisible(), "a blocked device leaves the editor open for the next write");
    QCOMPARE(child<QLineEdit>(*editor, "lineEdit2")->text(), QStringLiteral("Lab 7"));
}

// The editor is built directly, without a main window, so only its own socket is involved.
void TestConfigWire::failedSocketIsNamed()
{
    // An editor whose socket could not be made tells the user so, with the
    // socket layer's code, rather than blaming a silent device.
    EmulatorProcess emu;
    QVERIFY(startDevice(emu));
    QByteArray image = deviceImage(emu);
    // Narrows the ports available to the namespace so the editor's socket cannot be made; if that
    // cannot be done, the test is skipped.
    const PortGuard noPorts;
    if (!noPorts.isValid())
        QSKIP("the namespace's port range cannot be narrowed here");
    // Built as a dialog named "config", then given the address, the image, the serial and the
    // login password before it is shown.
    TConf editor(nullptr, QStringLiteral("config"), Qt::Dialog);
    editor.setIPaddr(DeviceIp);
    editor.SetData(reinterpret_cast<unsigned char *>(image.data()), int(image.size()), serial(),
                   QStringLiteral("admin"));
    editor.show();
    QVERIFY(!editor.sendconfig());
    QVERIFY2(editorError(editor).startsWith(QLatin1String("Network error, error ID: ")),
             qPrintable(editorError(editor)));
    // The error label uses the dark red shown here.
    QCOMPARE(
        editor.findChild<MessageErr *>(QStringLiteral("mse"))->textLabelMeEr->palette().color(QPalette::WindowText),
        QColor(100, 10, 10));
    QVERIFY2(editor.isVisible(), "the editor stays open with its edits");
    // Nothing reached the device: not even a login request was recorded.
    QCOMPARE(emu.requests(1, 1).size(), 0);
}

// QTEST_MAIN supplies main and runs every private slot in order; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestConfigWire)
#include "tst_configwire.moc"
