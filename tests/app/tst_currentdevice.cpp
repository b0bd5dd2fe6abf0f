// Which device the main window's exchanges reach: a typed broadcast or
// 0.0.0.0 reaches none, the on-line check and the commands ask the current
// device wherever the last exchange pointed the link, and the recovery
// dialog shows the current device's own serial number. Runs inside its own
// network namespace (tests/netns-run.sh).
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "app/mainwindow.h"
#include "dialogs/badpasw.h"
#include "dialogs/changeip.h"
#include "dialogs/messageerr.h"
#include "dialogs/password.h"
#include "emulator/client/emulatorprocess.h"
#include "exchange/devicelink.h"
#include "support/dialogwatch.h"
#include "support/mainwindowaccess.h"
#include "support/passwordanswer.h"
#include "support/testfiles.h"

namespace
{
using Access = MainWindowTestAccess;

void changeAddressTo(const QString &address)
{
    whenShown<ChangeIP>(QStringLiteral("info"), [address](ChangeIP *d) {
        d->lineEditNewIP->setText(address);
        d->pushButtonN1->click();
    });
}

bool ok(EmulatorProcess &emu, const QString &command)
{
    return emu.command(command).startsWith(QLatin1String("ok"));
}
} // namespace

class TestCurrentDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { dialogGuard.stop(); }
    void typedBroadcastReachesNoDevice_data();
    void typedBroadcastReachesNoDevice();
    void recoveryShowsTheCurrentDevicesSerial_data();
    void recoveryShowsTheCurrentDevicesSerial();
    void onlineCheckWaitsWhileAnswersAreAwaited_data();
    void onlineCheckWaitsWhileAnswersAreAwaited();
    void commandsAfterAddressChangeGoToTheDevice();
    void onlineCheckAfterAddressChangeAsksTheDevice();

private:
    QTemporaryDir m_dir;
    UnexpectedDialogGuard dialogGuard;
};

void TestCurrentDevice::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
    QVERIFY(m_dir.isValid());
}

void TestCurrentDevice::init()
{
    dialogGuard.start();
    QVERIFY(!enterTestFolder(m_dir).isEmpty());
}

void TestCurrentDevice::typedBroadcastReachesNoDevice_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<quint32>("address");
    QTest::newRow("broadcast") << QStringLiteral("255.255.255.255") << quint32(0xFFFFFFFF);
    QTest::newRow("zero") << QStringLiteral("0.0.0.0") << quint32(0);
}

void TestCurrentDevice::typedBroadcastReachesNoDevice()
{
    QFETCH(QString, typed);
    QFETCH(quint32, address);
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}), qPrintable(emu.errorString()));
    MainWindow w;
    const MainWindowWidgets ui(w);

    // Typed, it is the current device, but no on-line check starts.
    ui.lineEditMW1->setText(typed);
    QCOMPARE(Access::currentIP(w), address);
    QVERIFY(ui.textLabelOFF->text().contains(QLatin1String("OFF Line")));
    QCOMPARE(Access::pingTimer(w), MainWindow::NoTimer);

    // The probe and the defaults refuse it where the user asked for them.
    QVERIFY(w.ConnectToIP());
    QCOMPARE(mainErrorText(w), QStringLiteral("You entered wrong IP address."));
    QVERIFY(Access::tableMode(w));
    QVERIFY(ui.deviceButtonsEnabled(false));
    Access::mainError(w)->hide();

    // Were the password asked, it is refused at once; the watch goes with the test.
    bool passwordAsked = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&passwordAsked] {
        if (auto *p = visibleWidget<Password>(QStringLiteral("pas"))) {
            passwordAsked = true;
            p->reject();
        }
    });
    watch.start(10);
    QVERIFY(!w.DafaultSet());
    QVERIFY2(!passwordAsked, "nothing to ask a password for");
    QCOMPARE(mainErrorText(w), QStringLiteral("You entered wrong IP address."));

    // Long enough for a first on-line check to have gone out.
    QTest::qWait(1300);
    QVERIFY2(emu.record().isEmpty(), "no datagram for a broadcast or 0.0.0.0 current device");
}

void TestCurrentDevice::recoveryShowsTheCurrentDevicesSerial_data()
{
    // The search lists 127.0.0.2 (selected) and, unless hooked, 127.0.0.3;
    // then 127.0.0.3 is typed, probed and found blocked.
    QTest::addColumn<QStringList>("hooks");
    QTest::addColumn<bool>("waitOnLine");
    QTest::addColumn<QString>("serial");
    const QString unlisted = QStringLiteral("hook 127.0.0.3 30213 73,0,0 drop");
    QTest::newRow("listed") << QStringList() << false << QStringLiteral("544152000003");
    QTest::newRow("known from the on-line check") << QStringList{unlisted} << true << QStringLiteral("544152000003");
    QTest::newRow("not known") << QStringList{unlisted + QStringLiteral(" count=all")} << false
                               << QStringLiteral("unknown");
    // On line, but the DeviceInfo ends before the serial number's bytes.
    QTest::newRow("on-line answer cut before the serial")
        << QStringList{unlisted, QStringLiteral("hook 127.0.0.3 30213 73,0,0 length 12 count=all")} << true
        << QStringLiteral("unknown");
}

void TestCurrentDevice::recoveryShowsTheCurrentDevicesSerial()
{
    QFETCH(QStringList, hooks);
    QFETCH(bool, waitOnLine);
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}), qPrintable(emu.errorString()));
    for (const QString &hook : hooks)
        QVERIFY(ok(emu, hook));
    MainWindow w;
    const MainWindowWidgets ui(w);
    w.Scan();
    const int other = ui.cell(0, 1) == QLatin1String("127.0.0.2") ? 0 : 1;
    ui.MainTable->setCurrentCell(other, 0);
    QCOMPARE(Access::serialText(w), QStringLiteral("544152000002"));

    ui.lineEditMW1->setText(QStringLiteral("127.0.0.3"));
    if (waitOnLine)
        QTRY_VERIFY_WITH_TIMEOUT(ui.textLabelOFF->text().contains(QLatin1String("ON Line")), 3000);
    QVERIFY(w.ConnectToIP());
    QVERIFY(!Access::tableMode(w));
    QVERIFY(ok(emu, QStringLiteral("block 127.0.0.3")));

    QString shown;
    whenShown<BadPasw>(QStringLiteral("badpass"), [&shown](BadPasw *d) {
        shown = d->textLabelMWS->text();
        d->pushButtonRW2->click();
    });
    answerPassword(QStringLiteral("admin"));
    QVERIFY(!w.DafaultSet());
    QTEST(shown, "serial");
    QVERIFY2(emu.requests(2, 7).isEmpty(), "Cancel sends no recovery");
}

void TestCurrentDevice::onlineCheckWaitsWhileAnswersAreAwaited_data()
{
    QTest::addColumn<int>("slot");
    QTest::newRow("late configuration reply") << int(exch::PacketSlot::ConfigReply);
    QTest::newRow("firmware pump") << int(exch::PacketSlot::FirmwarePump);
}

void TestCurrentDevice::onlineCheckWaitsWhileAnswersAreAwaited()
{
    // While the link waits for a late configuration reply or a firmware
    // acknowledgement, no on-line check goes out to take it; afterwards the
    // checks go on.
    QFETCH(int, slot);
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2")}), qPrintable(emu.errorString()));
    MainWindow w;
    const MainWindowWidgets ui(w);
    ui.lineEditMW1->setText(QStringLiteral("127.0.0.2"));
    QTRY_VERIFY_WITH_TIMEOUT(ui.textLabelOFF->text().contains(QLatin1String("ON Line")), 3000);
    DeviceLink &link = Access::link(w);
    const auto awaited = static_cast<exch::PacketSlot>(slot);
    link.startPacketTimer(awaited, 60000);
    emu.clearRecord();
    QTest::qWait(2500);
    QVERIFY2(emu.requests(73, 0).isEmpty(), "an on-line check while an answer was awaited");
    link.stopPacketTimer(awaited);
    QTRY_VERIFY_WITH_TIMEOUT(!emu.requests(73, 0).isEmpty(), 3000);
    QVERIFY(ui.textLabelOFF->text().contains(QLatin1String("ON Line")));
}

void TestCurrentDevice::commandsAfterAddressChangeGoToTheDevice()
{
    // Nobody takes the new address; until the search 800 ms later the link
    // points at the broadcast. Defaults and the recovery they lead to must
    // still go to the current device.
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2,blocked=1")}, {QStringLiteral("--policy"), QStringLiteral("none")}),
             qPrintable(emu.errorString()));
    const QString sequence = emu.status(QStringLiteral("127.0.0.2")).value(QStringLiteral("recoveryCode")).toString();
    MainWindow w;
    const MainWindowWidgets ui(w);
    ui.lineEditMW1->setText(QStringLiteral("127.0.0.2"));
    QVERIFY(w.ConnectToIP());
    changeAddressTo(QStringLiteral("127.0.0.7"));
    QVERIFY(w.IPchan());

    whenShown<BadPasw>(QStringLiteral("badpass"), [sequence](BadPasw *d) {
        d->lineEditRW11->setText(sequence);
        d->pushButtonRW1->click();
    });
    answerPassword(QStringLiteral("admin"));
    QVERIFY(!w.DafaultSet());

    QCOMPARE(emu.requests(1, 8).size(), 1);
    QCOMPARE(emu.requests(1, 8).at(0).destination.toString(), QStringLiteral("127.0.0.2"));
    QCOMPARE(emu.requests(2, 7).size(), 1);
    QCOMPARE(emu.requests(2, 7).at(0).destination.toString(), QStringLiteral("127.0.0.2"));
    QVERIFY(!emu.status(QStringLiteral("127.0.0.2")).value(QStringLiteral("blocked")).toBool());
    for (const RecordedDatagram &d : emu.requests(1, 1))
        QCOMPARE(d.destination.toString(), QStringLiteral("127.0.0.2"));
}

void TestCurrentDevice::onlineCheckAfterAddressChangeAsksTheDevice()
{
    // A change of address 1.6 s into the 2 s between two on-line checks: the
    // next check falls before the search that follows the change.
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2")}, {QStringLiteral("--policy"), QStringLiteral("none")}),
             qPrintable(emu.errorString()));
    MainWindow w;
    const MainWindowWidgets ui(w);
    ui.lineEditMW1->setText(QStringLiteral("127.0.0.2"));
    QTRY_VERIFY_WITH_TIMEOUT(ui.textLabelOFF->text().contains(QLatin1String("ON Line")), 3000);
    QTest::qWait(1600);
    changeAddressTo(QStringLiteral("127.0.0.7"));
    QVERIFY(w.IPchan());
    QTest::qWait(1000);

    const auto changes = emu.requests(3, 1);
    QCOMPARE(changes.size(), 1);
    const qint64 changedAt = changes.at(0).timeMs;
    int checks = 0;
    for (const RecordedDatagram &d : emu.requests(73, 0)) {
        const qint64 after = d.timeMs - changedAt;
        if (after < 0 || after >= 750)
            continue; // before the change, or the search
        QVERIFY2(d.destination.toString() == QLatin1String("127.0.0.2"),
                 qPrintable(QStringLiteral("an on-line check %1 ms after the change went to %2")
                                .arg(after)
                                .arg(d.destination.toString())));
        ++checks;
    }
    QVERIFY2(checks == 1, qPrintable(QStringLiteral("%1 on-line checks between change and search").arg(checks)));
}

QTEST_MAIN(TestCurrentDevice)
#include "tst_currentdevice.moc"
