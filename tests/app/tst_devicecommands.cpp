// The main window's device commands against emulated devices: defaults,
// blocking and recovery, change of address. Runs inside its own network
// namespace (tests/netns-run.sh).
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/mainwindow.h"
#include "dialogs/badpasw.h"
#include "dialogs/changeip.h"
#include "dialogs/infomes2.h"
#include "dialogs/infomessage.h"
#include "dialogs/messageerr.h"
#include "dialogs/password.h"
#include "emulator/client/emulatorprocess.h"
#include "support/dialogwatch.h"
#include "support/mainwindowaccess.h"
#include "support/passwordanswer.h"
#include "support/testfiles.h"

namespace
{
using Access = MainWindowTestAccess;

// Reports whether the link's packet timer for `slot` is running; the tests read a running
// DefaultsRescan or NewAddressRescan timer as a search that is scheduled but has not yet gone out.
bool rescanPending(MainWindow &w, exch::PacketSlot slot)
{
    return Access::link(w).packetTimerRunning(slot);
}
} // namespace

// Each test starts its own emulator and its own MainWindow, so no test sees another test's
// devices, records or timers.
class TestDeviceCommands : public QObject
{
    Q_OBJECT
private slots:
    // Stops the whole run unless the broadcast route stays on loopback, so every broadcast reaches
    // the emulator and nothing else; the temporary folder must also exist before any test enters
    // it.
    void initTestCase();
    // Runs before every test: it arms the guard against unexpected dialogs and enters a test
    // folder inside `m_dir`, and an empty path fails the test before it starts.
    void init();
    // Stops the guard after each test so that its watch ends with the test.
    void cleanup() { dialogGuard.stop(); }
    void defaultsThenRescan();
    void defaultsFailures_data();
    void defaultsFailures();
    void wrongPasswordsBlockThenRecover();
    void blockedInPlaceOfChallengeOpensRecovery();
    void ticksWaitWhileAskingPassword();
    void changeAddressThenRescan();
    void refusedNewAddresses_data();
    void refusedNewAddresses();
    void changeAddressAsksWhenSeveralListed_data();
    void changeAddressAsksWhenSeveralListed();

private:
    // Lives for the whole run; `init` enters a test folder inside it before every test.
    QTemporaryDir m_dir;
    UnexpectedDialogGuard dialogGuard;
};

void TestDeviceCommands::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
    QVERIFY(m_dir.isValid());
}

void TestDeviceCommands::init()
{
    dialogGuard.start();
    QVERIFY(!enterTestFolder(m_dir).isEmpty());
}

// Runs defaults on a connected device and then waits for the search the window schedules about
// three seconds later.
void TestDeviceCommands::defaultsThenRescan()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2")}), qPrintable(emu.errorString()));
    MainWindow w;
    const MainWindowWidgets ui(w);
    ui.lineEditMW1->setText(QStringLiteral("127.0.0.2"));
    QVERIFY(w.ConnectToIP());
    QVERIFY(!Access::tableMode(w));

    // The answer is arranged before `DafaultSet`, because the password dialog appears during that
    // call.
    answerPassword(QStringLiteral("admin"));
    QVERIFY(w.DafaultSet());
    QCOMPARE(emu.status(QStringLiteral("127.0.0.2")).value(QStringLiteral("defaultsDone")).toInt(), 1);
    const auto defaults = emu.requests(1, 8);
    QCOMPARE(defaults.size(), 1);
    QCOMPARE(defaults.at(0).destination.toString(), QStringLiteral("127.0.0.2"));
    // 1203 bytes is the full datagram length; the change-address request below has the same size
    // (7 leading bytes plus 1196 zeros).
    QCOMPARE(defaults.at(0).bytes.size(), 1203);
    QVERIFY(visibleWidget<InfoMes2>(QStringLiteral("mse")));
    // Right after success the rescan is scheduled but not yet sent, so its timer must still be
    // running.
    QVERIFY(rescanPending(w, exch::PacketSlot::DefaultsRescan));

    // Three seconds later the window searches again and finds the device.
    QTRY_VERIFY_WITH_TIMEOUT(ui.MainTable->item(0, 1) && !ui.MainTable->item(0, 1)->text().isEmpty(), 15000);
    QCOMPARE(ui.MainTable->item(0, 1)->text(), QStringLiteral("127.0.0.2"));
    // Looks for the first broadcast request (73,0) after the defaults request; if none is found,
    // `rescanAt` stays -1, the difference is negative and the check fails.
    const qint64 doneAt = defaults.at(0).timeMs;
    qint64 rescanAt = -1;
    for (const RecordedDatagram &d : emu.requests(73, 0))
        if (d.destination.toString() == QLatin1String("255.255.255.255") && d.timeMs > doneAt && rescanAt < 0)
            rescanAt = d.timeMs;
    // Accepts 2900 to 3599 ms after the defaults request: 100 ms early or up to 600 ms late
    // against the three seconds, to allow for timer and scheduling jitter.
    QVERIFY2(rescanAt - doneAt >= 2900 && rescanAt - doneAt < 3600,
             qPrintable(QStringLiteral("search %1 ms after the defaults").arg(rescanAt - doneAt)));
    // Once the search has gone out, the timer is no longer running.
    QVERIFY(!rescanPending(w, exch::PacketSlot::DefaultsRescan));
}

// `defaultsRequests` is the expected count of (1,8) requests; an empty `message` marks a row that
// must succeed.
void TestDeviceCommands::defaultsFailures_data()
{
    QTest::addColumn<QString>("hook");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("defaultsRequests");
    const QString failed = QStringLiteral("Error: Default values can't  be set.");
    QTest::newRow("wrong password") << QString() << QStringLiteral("nimda")
                                    << QStringLiteral("You entered incorrect password.\nAccess denied.") << 1;
    QTest::newRow("one byte wrong") << QStringLiteral("hook 127.0.0.2 30213 1,0,8 replace 1,0,6,0x76,5,0x17,0x48")
                                    << QStringLiteral("admin") << failed << 1;
    QTest::newRow("silent after the request")
        << QStringLiteral("hook 127.0.0.2 30213 1,0,8 drop") << QStringLiteral("admin") << failed << 1;
    // Dropping the device's answer to (1,0,1) means no password exchange follows, so no (1,8)
    // request is sent (count 0).
    QTest::newRow("silent device") << QStringLiteral("hook 127.0.0.2 30213 1,0,1 drop") << QStringLiteral("admin")
                                   << failed << 0;
    // No challenge, no digest: whatever answered is not asked for the password.
    QTest::newRow("no challenge") << QStringLiteral("hook 127.0.0.2 30213 1,0,1 replace 1,0,4")
                                  << QStringLiteral("admin") << failed << 0;
    // The challenge and DefaultsDone end in the datagram's last bytes: the
    // whole datagram must reach the digest and the check.
    QTest::newRow("shortest replies") << QStringLiteral("set 127.0.0.2 replyLength minimal") << QStringLiteral("admin")
                                      << QString() << 1;
    // An extra reply from another source must be ignored, so defaults still succeed with the
    // device's own challenge and one (1,8) request.
    QTest::newRow("challenge from elsewhere")
        << QStringLiteral("hook 127.0.0.2 30213 1,0,1 extra-other 1,0,2,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9")
        << QStringLiteral("admin") << QString() << 1;
}

void TestDeviceCommands::defaultsFailures()
{
    QFETCH(QString, hook);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(int, defaultsRequests);
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2")}), qPrintable(emu.errorString()));
    MainWindow w;
    const MainWindowWidgets ui(w);
    ui.lineEditMW1->setText(QStringLiteral("127.0.0.2"));
    QVERIFY(w.ConnectToIP());
    // Clears the record after connecting, so the request counts below include only what
    // `DafaultSet` sends.
    emu.clearRecord();
    // The wrong-password row has no hook; the emulator must answer "ok" to each hook that is
    // given.
    if (!hook.isEmpty())
        QCOMPARE(emu.command(hook).left(2), QStringLiteral("ok"));

    answerPassword(password);
    const bool done = w.DafaultSet();
    QCOMPARE(emu.requests(1, 8).size(), defaultsRequests);
    // Rows with no expected message must succeed; the emulator's own `defaultsDone` counter
    // confirms that exactly one defaults run reached the device.
    if (message.isEmpty()) {
        // Done: with the device's own challenge (a foreign one is passed over).
        QVERIFY(done);
        QCOMPARE(emu.status(QStringLiteral("127.0.0.2")).value(QStringLiteral("defaultsDone")).toInt(), 1);
        return;
    }
    QVERIFY(!done);
    QCOMPARE(mainErrorText(w), message);
    // A failed defaults run schedules no rescan.
    QVERIFY(!rescanPending(w, exch::PacketSlot::DefaultsRescan));
}

// Three wrong passwords block the device; the next login opens the recovery dialog, and the
// sequence typed there unblocks the device.
void TestDeviceCommands::wrongPasswordsBlockThenRecover()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2")}), qPrintable(emu.errorString()));
    MainWindow w;
    const MainWindowWidgets ui(w);
    w.Scan(); // learns the device's serial number
    QCOMPARE(Access::serialText(w), QStringLiteral("544152000002"));

    // The third goes only on the user's yes to the question.
    auto risks = std::make_shared<int>(0);
    // Each call arms a watch for one "risk" question that answers yes; `risks` is shared through a
    // `shared_ptr`, so the callback can count it however long it lives.
    const auto sayYes = [risks] {
        whenShown<InfoMessage>(QStringLiteral("risk"), [risks](InfoMessage *q) {
            ++*risks;
            q->pushButtonInf1->click();
        });
    };
    // The risk question must appear only on the third wrong try (i == 2), so `risks` reads 0, 0
    // and then 1.
    for (int i = 0; i < 3; ++i) {
        answerPassword(QStringLiteral("wrong"));
        if (i == 2)
            sayYes();
        QVERIFY(!w.DafaultSet());
        QCOMPARE(*risks, i == 2 ? 1 : 0);
        QCOMPARE(mainErrorText(w), QStringLiteral("You entered incorrect password.\nAccess denied."));
        // Hides the error so the next try's `mainErrorText` comes from that try and not from this
        // one.
        Access::mainError(w)->hide();
    }
    // The key and sequence are upper-cased to match how the dialog shows the key and how the
    // request's bytes are compared as upper-case hex.
    const QJsonObject blocked = emu.status(QStringLiteral("127.0.0.2"));
    QVERIFY(blocked.value(QStringLiteral("blocked")).toBool());
    const QString key = blocked.value(QStringLiteral("keyCode")).toString().toUpper();
    const QString sequence = blocked.value(QStringLiteral("recoveryCode")).toString().toUpper();
    QCOMPARE(key.size(), 32);

    // The next login meets the blocked device: the recovery dialog shows
    // its serial number and key code and sends the typed sequence.
    QString shownSerial, shownKey;
    // Starts true so that, if the recovery dialog never opens, the check on Apply below fails
    // instead of passing by default.
    bool applyBefore32 = true;
    whenShown<BadPasw>(QStringLiteral("badpass"), [&](BadPasw *d) {
        shownSerial = d->textLabelMWS->text();
        shownKey = d->lineEditRW2->text();
        // Types the first 31 characters in lower case, reads whether Apply is already enabled,
        // then types the 32nd character and applies.
        QTest::keyClicks(d->lineEditRW11, sequence.left(31).toLower());
        applyBefore32 = d->pushButtonRW1->isEnabled();
        QTest::keyClicks(d->lineEditRW11, sequence.right(1).toLower());
        d->pushButtonRW1->click();
    });
    // This login meets the blocked device and raises one more risk question, so `risks` ends at 2.
    answerPassword(QStringLiteral("admin"));
    sayYes();
    QVERIFY(!w.DafaultSet());
    QCOMPARE(*risks, 2);
    QCOMPARE(shownSerial, QStringLiteral("544152000002"));
    QCOMPARE(shownKey, key);
    QVERIFY2(!applyBefore32, "Apply waits for all 32 characters");
    QVERIFY(visibleWidget<InfoMes2>(QStringLiteral("imse")));
    const auto recoveries = emu.requests(2, 7);
    QCOMPARE(recoveries.size(), 1);
    // Bytes 3 to 18 of the recovery request, shown as upper-case hex, must equal the 32-character
    // sequence: 16 bytes make 32 hex digits.
    QCOMPARE(recoveries.at(0).bytes.mid(3, 16).toHex().toUpper(), sequence.toLatin1());
    QVERIFY(!emu.status(QStringLiteral("127.0.0.2")).value(QStringLiteral("blocked")).toBool());
}

// The device answers the challenge request with a blocked reply; the recovery dialog must open
// with that reply's key, and Cancel sends nothing.
void TestDeviceCommands::blockedInPlaceOfChallengeOpensRecovery()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2")}), qPrintable(emu.errorString()));
    MainWindow w;
    const MainWindowWidgets ui(w);
    ui.lineEditMW1->setText(QStringLiteral("127.0.0.2"));
    QVERIFY(w.ConnectToIP());
    // The 16 bytes after "1,0,5" in the replacement reply are what the dialog must show as the
    // key.
    QVERIFY(emu.command(QStringLiteral("hook 127.0.0.2 30213 1,0,1 replace "
                                       "1,0,5,0xa0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,0x0f"))
                .startsWith(QLatin1String("ok")));

    QString shownKey;
    whenShown<BadPasw>(QStringLiteral("badpass"), [&shownKey](BadPasw *d) {
        shownKey = d->lineEditRW2->text();
        d->pushButtonRW2->click();
    });
    answerPassword(QStringLiteral("admin"));
    QVERIFY(!w.DafaultSet());
    // 0xa0, 1 to 14 and 0x0f, written as two hex digits each: A0 01 02 ... 0E 0F.
    QCOMPARE(shownKey, QStringLiteral("A00102030405060708090A0B0C0D0E0F"));
    QVERIFY2(emu.requests(1, 8).isEmpty(), "no digest goes to a device that answered blocked");
    QVERIFY2(emu.requests(2, 7).isEmpty(), "Cancel sends no recovery");
    // Cancelling the recovery leaves no error on the main window.
    QCOMPARE(mainErrorText(w), QString());
}

// While the password dialog is open, no exchange starts; on-line checks resume only after the
// answer.
void TestDeviceCommands::ticksWaitWhileAskingPassword()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2")}), qPrintable(emu.errorString()));
    MainWindow w;
    const MainWindowWidgets ui(w);
    ui.lineEditMW1->setText(QStringLiteral("127.0.0.2")); // on-line checks every second from now
    QVERIFY(Access::pingTimer(w) != MainWindow::NoTimer);
    qint64 answeredAt = 0;
    whenShown<Password>(QStringLiteral("pas"), [&](Password *p) {
        // Answers 2.5 s after the dialog appears, long enough for at least two on-line checks to
        // have been due in between.
        QTimer::singleShot(2500, p, [&answeredAt, p] {
            answeredAt = EmulatorProcess::monotonicMs();
            p->lineEditPasw->setText(QStringLiteral("admin"));
            p->pushButtonPswOk->click();
        });
    });
    QVERIFY(w.DafaultSet());
    QVERIFY(answeredAt > 0);
    // The record is not cleared, so every datagram since emulator start must be timed at or after
    // the answer.
    for (const RecordedDatagram &d : emu.record())
        QVERIFY2(d.timeMs >= answeredAt, "no exchange starts while the password is asked");
}

// Changes the address of a connected device and waits for the search that finds it at the new
// address.
void TestDeviceCommands::changeAddressThenRescan()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2")}), qPrintable(emu.errorString()));
    MainWindow w;
    const MainWindowWidgets ui(w);
    ui.lineEditMW1->setText(QStringLiteral("127.0.0.2"));
    QVERIFY(w.ConnectToIP());

    QString oldShown;
    whenShown<ChangeIP>(QStringLiteral("info"), [&](ChangeIP *d) {
        oldShown = d->lineEditOldIP->text();
        QTest::keyClicks(d->lineEditNewIP, QStringLiteral("127.0.0.7"));
        d->pushButtonN1->click();
    });
    QVERIFY(w.IPchan());
    QCOMPARE(oldShown, QStringLiteral("127.0.0.2"));
    QVERIFY(rescanPending(w, exch::PacketSlot::NewAddressRescan));

    QTRY_VERIFY_WITH_TIMEOUT(ui.MainTable->item(0, 1) && !ui.MainTable->item(0, 1)->text().isEmpty(), 15000);
    QCOMPARE(ui.MainTable->item(0, 1)->text(), QStringLiteral("127.0.0.7"));
    QCOMPARE(Access::currentIP(w), 0x7F000007u);

    const auto changes = emu.requests(3, 1);
    QCOMPARE(changes.size(), 1);
    // The request goes to the broadcast address on port 30213, so any device that hears it takes
    // the new address.
    QCOMPARE(changes.at(0).destination.toString(), QStringLiteral("255.255.255.255"));
    QCOMPARE(changes.at(0).destinationPort, quint16(30213));
    QCOMPARE(changes.at(0).bytes.size(), 1203);
    QCOMPARE(changes.at(0).bytes.left(7), QByteArray("\x03\x00\x01\x7f\x00\x00\x07", 7));
    QCOMPARE(changes.at(0).bytes.mid(7), QByteArray(1196, '\0'));
    qint64 rescanAt = -1;
    for (const RecordedDatagram &d : emu.requests(73, 0))
        if (d.timeMs > changes.at(0).timeMs && rescanAt < 0)
            rescanAt = d.timeMs;
    const qint64 after = rescanAt - changes.at(0).timeMs;
    // The search must follow the change by 750 to 1299 ms.
    QVERIFY2(after >= 750 && after < 1300, qPrintable(QStringLiteral("search %1 ms after the change").arg(after)));
}

void TestDeviceCommands::refusedNewAddresses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("zero address") << QStringLiteral("0.0.0.0");
    QTest::newRow("incomplete") << QStringLiteral("10.1.2");
    QTest::newRow("limited broadcast") << QStringLiteral("255.255.255.255");
    QTest::newRow("multicast") << QStringLiteral("224.0.0.1");
    QTest::newRow("this network") << QStringLiteral("0.1.2.3");
}

// Each refused address must raise the error message, send no change request and schedule no
// rescan.
void TestDeviceCommands::refusedNewAddresses()
{
    QFETCH(QString, typed);
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2")}), qPrintable(emu.errorString()));
    MainWindow w;
    const MainWindowWidgets ui(w);
    whenShown<ChangeIP>(QStringLiteral("info"), [&](ChangeIP *d) {
        QTest::keyClicks(d->lineEditNewIP, typed);
        d->pushButtonN1->click();
    });
    QVERIFY(!w.IPchan());
    auto *message = visibleWidget<MessageErr>(QStringLiteral("mse"));
    QVERIFY2(message, "a refused address is reported");
    QCOMPARE(message->textLabelMeEr->text(), QStringLiteral("You entered wrong IP address."));
    // Gives a request that was wrongly sent 100 ms to reach the emulator's record before its
    // absence is checked.
    QTest::qWait(100);
    QVERIFY2(emu.requests(3, 1).isEmpty(), "nothing is sent for a refused address");
    QVERIFY(!rescanPending(w, exch::PacketSlot::NewAddressRescan));
}

void TestDeviceCommands::changeAddressAsksWhenSeveralListed_data()
{
    QTest::addColumn<int>("devices");
    QTest::addColumn<bool>("agree");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("sent");
    QTest::newRow("one device listed") << 1 << false << false << true;
    QTest::newRow("three listed, user declines") << 3 << false << true << false;
    QTest::newRow("three listed, user agrees") << 3 << true << true << true;
}

// With several devices listed, the change asks first, because every device that hears the
// broadcast request takes the address; the request goes out only when nothing was asked or the
// user agrees.
void TestDeviceCommands::changeAddressAsksWhenSeveralListed()
{
    QFETCH(int, devices);
    QFETCH(bool, agree);
    QFETCH(bool, asked);
    QFETCH(bool, sent);
    QStringList addresses;
    for (int i = 0; i < devices; ++i)
        addresses << QStringLiteral("127.0.0.%1").arg(2 + i);
    EmulatorProcess emu;
    QVERIFY2(emu.start(addresses), qPrintable(emu.errorString()));
    MainWindow w;
    const MainWindowWidgets ui(w);
    w.Scan();
    // The last device's row is filled and the next row is empty, so exactly `devices` rows are
    // listed.
    QVERIFY(!ui.cell(devices - 1, 1).isEmpty());
    QVERIFY(ui.cell(devices, 1).isEmpty());

    whenShown<ChangeIP>(QStringLiteral("info"), [](ChangeIP *d) {
        QTest::keyClicks(d->lineEditNewIP, QStringLiteral("127.0.0.9"));
        d->pushButtonN1->click();
    });
    // The question would come at once after Apply; the watcher gives up soon
    // after, so none is left polling when no question is due.
    constexpr int QuestionDeadlineMs = 2000;
    // Stays empty unless the question dialog appears, which the branches below use to tell whether
    // anything was asked.
    QString question;
    whenShown<InfoMessage>(
        QStringLiteral("infomess"),
        [&](InfoMessage *q) {
            question = q->textLabel6->text();
            (agree ? q->pushButtonInf1 : q->pushButtonInf2)->click();
        },
        QuestionDeadlineMs);
    QCOMPARE(w.IPchan(), sent);
    if (asked) {
        QVERIFY2(question.contains(QLatin1String("listed 3 Tarv devices")), qPrintable(question));
        QVERIFY2(question.contains(QLatin1String("Every device that hears this request takes the address 127.0.0.9")),
                 qPrintable(question));
    } else {
        QVERIFY2(question.isEmpty(), "with one device listed nothing is asked");
    }
    QTest::qWait(100);
    QCOMPARE(emu.requests(3, 1).size(), sent ? 1 : 0);
    // A scheduled rescan must go with the request: pending exactly when it was sent.
    QCOMPARE(rescanPending(w, exch::PacketSlot::NewAddressRescan), sent);
    if (!asked) {
        // Waits past the watcher's deadline to check that no late question appeared after the
        // watch ended.
        QTest::qWait(QuestionDeadlineMs + 200);
        QVERIFY2(question.isEmpty(), "nor later");
    }
}

QTEST_MAIN(TestDeviceCommands)
#include "tst_devicecommands.moc"
