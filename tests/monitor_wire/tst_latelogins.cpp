// A login the user starts while answers to an earlier request may still come
// late: Monitor, Configure, Defaults and the monitor window's log download,
// fired right after a refresh tick or a probe whose answers came late, on a
// device whose answers all come 600 ms late. The user's login never takes
// the earlier request's challenge for its own: no refused password, and the
// device never counts a wrong digest. Runs inside its own network namespace
// (tests/netns-run.sh).
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include "config/tconf.h"
#include "dialogs/log.h"
#include "link/devicepacket.h"
#include "monitorwirefixture.h"
#include "support/dialogwatch.h"

using namespace wire;

namespace
{
enum Command
{
    MonitorCommand,
    ConfigureCommand,
    DefaultsCommand,
    LogCommand,
};

// Every answer of the device, on each of its ports, leaves 600 ms late: a
// refresh tick (400 ms before it gives up) never gets its own, a user's
// login (its second reads wait longer) always does.
const QString LateEverywhere = QStringLiteral("lossy 127.0.0.2 * seed=1 delay=600-600");
} // namespace

class TestLateLogins : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { dialogGuard.stop(); }
    void userLoginAfterLateAnswers_data();
    void userLoginAfterLateAnswers();
    void closedInsideTheWait_data();
    void closedInsideTheWait();
    void logDownloadAfterNoReply();

private:
    QTemporaryDir m_dir;
    UnexpectedDialogGuard dialogGuard;
};

void TestLateLogins::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
    QVERIFY(m_dir.isValid());
}

void TestLateLogins::init()
{
    dialogGuard.start();
    QVERIFY(!enterTestFolder(m_dir).isEmpty());
}

void TestLateLogins::userLoginAfterLateAnswers_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("afterProbe");
    QTest::addColumn<int>("afterMs");
    const struct
    {
        Command command;
        const char *name;
    } commands[] = {{MonitorCommand, "Monitor"},
                    {ConfigureCommand, "Configure"},
                    {DefaultsCommand, "Default"},
                    {LogCommand, "Error Log"}};
    for (const auto &c : commands)
        for (const bool probe : {false, true})
            for (const int ms : {0, 300})
                QTest::addRow("%s %d ms after a %s answered late", c.name, ms, probe ? "probe" : "refresh tick")
                    << int(c.command) << probe << ms;
}

void TestLateLogins::userLoginAfterLateAnswers()
{
    QFETCH(int, which);
    QFETCH(bool, afterProbe);
    QFETCH(int, afterMs);
    QVERIFY(writeSettings({}));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    QVERIFY(connectDevice(w));
    Monitor *m = openMonitor(w, 1);
    QVERIFY(m);
    QVERIFY(command(emu, LateEverywhere));

    if (afterProbe) {
        // The probe's challenge comes 900 ms late, after the probe has
        // given up (and with it live monitoring, silently as the user sees it).
        QVERIFY(command(emu, QStringLiteral("hook 127.0.0.2 device 1,0,1 delay 300")));
        w.CheckDevice();
        QCOMPARE(emu.requests(1, 1, packet::DevicePort).size(), 2);
    } else {
        // The next refresh tick: its login gets no answer in time.
        const int before = emu.requests(1, 1, packet::MonitorPort).size();
        QElapsedTimer t;
        t.start();
        while (emu.requests(1, 1, packet::MonitorPort).size() == before && t.elapsed() < 3000)
            QTest::qWait(5);
        QVERIFY2(t.elapsed() < 3000, "a refresh tick came");
    }
    QTest::qWait(afterMs);

    // A login that waits out late answers to its own port keeps the window
    // going meanwhile (its timers run) under a wait cursor; one on another
    // port does not wait.
    const bool waits = afterProbe ? (which == ConfigureCommand || which == DefaultsCommand) : which == MonitorCommand;
    int waitTicks = 0;
    QTimer look;
    connect(&look, &QTimer::timeout, [&waitTicks] {
        if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
            ++waitTicks;
    });
    look.start(20);
    const int samples = deviceStatus(emu, "monitorSamples");
    switch (Command(which)) {
    case MonitorCommand:
        answerPassword(QStringLiteral("admin"));
        w.ShowMonitor();
        QVERIFY2(deviceStatus(emu, "monitorSamples") > samples, "the monitor login was accepted");
        QVERIFY(Access::monitorWindow(w) && Access::monitorWindow(w)->isVisible());
        break;
    case ConfigureCommand: {
        answerPassword(QStringLiteral("admin"));
        w.Configure();
        auto *editor = w.findChild<TConf *>(QStringLiteral("config"));
        QVERIFY2(editor && editor->isVisible(), "the editor opened with the configuration");
        editor->close();
        break;
    }
    case DefaultsCommand:
        answerPassword(QStringLiteral("admin"));
        QVERIFY(w.DafaultSet());
        QCOMPARE(deviceStatus(emu, "defaultsDone"), 1);
        break;
    case LogCommand:
        QTest::mouseClick(button(*m, "pushButtonEL"), Qt::LeftButton);
        QVERIFY2(visibleWidget<LOG>(QStringLiteral("logmonitoe")), "the error log opened");
        QCOMPARE(errorText(m->errorDialog()), QString());
        break;
    }
    look.stop();
    QVERIFY2(waits ? waitTicks > 10 : waitTicks == 0,
             qPrintable(QStringLiteral("%1 ticks under the wait cursor").arg(waitTicks)));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(mainErrorText(w) != wrongPasswordText());
    QVERIFY(!Access::devicePassword(w).isEmpty() || Command(which) == LogCommand);
    QCOMPARE(deviceStatus(emu, "errorLogCount"), 0);
    QCOMPARE(deviceStatus(emu, "wrongCount"), 0);
}

void TestLateLogins::closedInsideTheWait_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("Default, the main window closed") << int(DefaultsCommand);
    QTest::newRow("Monitor, both windows closed") << int(MonitorCommand);
}

// The user closes the windows while a login waits out late answers: the
// command ends there, and nothing is sent.
void TestLateLogins::closedInsideTheWait()
{
    QFETCH(int, which);
    QVERIFY(writeSettings({}));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    w.show();
    QVERIFY(connectDevice(w));
    Monitor *m = openMonitor(w, 1);
    QVERIFY(m);
    QVERIFY(command(emu, LateEverywhere));
    const std::uint16_t port = which == DefaultsCommand ? packet::DevicePort : packet::MonitorPort;
    if (which == DefaultsCommand) {
        QVERIFY(command(emu, QStringLiteral("hook 127.0.0.2 device 1,0,1 delay 300")));
        w.CheckDevice();
    } else {
        const int before = emu.requests(1, 1, port).size();
        QTRY_VERIFY_WITH_TIMEOUT(emu.requests(1, 1, port).size() > before, 3000);
    }
    const int logins = emu.requests(1, 1, port).size();
    answerPassword(QStringLiteral("admin"));
    QTimer::singleShot(700, m, [&w, m] {
        m->close();
        w.close();
    });
    if (which == DefaultsCommand)
        QVERIFY(!w.DafaultSet());
    else
        w.ShowMonitor();
    QTest::qWait(1500);
    QCOMPARE(emu.requests(1, 1, port).size(), logins);
    QCOMPARE(deviceStatus(emu, "defaultsDone"), 0);
    QCOMPARE(Access::refreshTimer(w), MainWindow::NoTimer);
    QVERIFY(!Access::monitorWindow(w) || !Access::monitorWindow(w)->isVisible());
}

// "Error Log" clicked again right after the first one's "There is no reply",
// with every answer 800 ms late: the second never answers the first one's
// late challenge with a digest the device refuses.
void TestLateLogins::logDownloadAfterNoReply()
{
    QVERIFY(writeSettings({}));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    QVERIFY(connectDevice(w));
    Monitor *m = openMonitor(w, 360);
    QVERIFY(m);
    QVERIFY(command(emu, QStringLiteral("lossy 127.0.0.2 * seed=1 delay=800-800")));
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(button(*m, "pushButtonEL"), Qt::LeftButton);
        QCOMPARE(errorText(m->errorDialog()), noReplyText());
        m->errorDialog()->hide();
    }
    QTest::qWait(1500);
    QCOMPARE(deviceStatus(emu, "wrongCount"), 0);
    QCOMPARE(deviceStatus(emu, "errorLogCount"), 0);
}

QTEST_MAIN(TestLateLogins)
#include "tst_latelogins.moc"
