// Live monitoring and background logging over a slow, lossy link, run for
// long: requests and answers lost now and then, every answer of the monitor
// port late by a random delay, some longer than a refresh. Whatever happens,
// monitoring goes on or ends with a message: never a silent stop, never an
// unexpected reply or a refused password, and the device never sees a digest
// of a challenge that was not its latest.
//
// TARV_LONG_GROUP picks the cases (background, monitor2, monitor1; all when
// unset). By default each case runs on the seeds and for the length that
// once showed its fault; TARV_LONG_FULL=1 runs every seed for three minutes.
// TARV_LONG_TRACE=1 prints what the device saw when a run ends.
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>

#include "monitor_wire/monitorwirefixture.h"
#include "support/dialogwatch.h"

using namespace wire;

namespace
{
enum Kind
{
    Background,
    Live,
};
enum Start
{
    OnlineCheck, // the address typed: its on-line checks run throughout
    Probe,       // typed, then probed with the plug button
};

bool fullRun()
{
    return qEnvironmentVariableIntValue("TARV_LONG_FULL") == 1;
}

bool groupWanted(const char *group)
{
    const QByteArray wanted = qgetenv("TARV_LONG_GROUP");
    return wanted.isEmpty() || wanted == group;
}

// Chaos rules that make the monitor port lossy: requests dropped with
// probability in %, answers lost with out %, every answer that goes late by
// one of the delays minMs, minMs + step, ..., maxMs, evenly.
QStringList lossyRules(quint32 seed, int in, int out, int minMs, int maxMs, int step)
{
    const QString head = QStringLiteral("chaos 127.0.0.2 monitor * seed=%1 ");
    QStringList rules;
    rules << head.arg(seed) + QStringLiteral("faults=drop rate=%1").arg(in);
    rules << head.arg(seed + 1) + QStringLiteral("faults=lose rate=%1").arg(out);
    const int delays = (maxMs - minMs) / step + 1;
    // The first rule that draws a fault decides: rule k fires with 1/(n-k)
    // of what the ones before left.
    for (int k = 0; k < delays; ++k)
        rules << head.arg(seed + 2 + quint32(k)) +
                     QStringLiteral("faults=delay delay=%1 rate=%2").arg(minMs + k * step).arg(100 / (delays - k));
    return rules;
}
} // namespace

class TestMonitorLong : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { dialogGuard.stop(); }
    void slowLossyLink_data();
    void slowLossyLink();

private:
    QTemporaryDir m_dir;
    QString m_folder;
    UnexpectedDialogGuard dialogGuard;
};

void TestMonitorLong::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
    QVERIFY(m_dir.isValid());
}

void TestMonitorLong::init()
{
    dialogGuard.start();
    m_folder = enterTestFolder(m_dir);
    QVERIFY(!m_folder.isEmpty());
}

void TestMonitorLong::slowLossyLink_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("seconds"); // refresh or logging interval
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("loss"); // percent of the requests dropped, and of the answers lost
    QTest::addColumn<int>("runMs");

    const bool full = fullRun();
    const int fullMs = 180000;
    struct Case
    {
        const char *group;
        const char *name;
        Kind kind;
        Start start;
        int seconds;
        int minMs;
        int maxMs;
        int ciMs; // long enough for the fault it once showed
    };
    const Case cases[] = {
        {"background", "background 2 s, 300-900 ms, on-line checks", Background, OnlineCheck, 2, 300, 900, 35000},
        {"background", "background 2 s, 300-900 ms, after a probe", Background, Probe, 2, 300, 900, 35000},
        {"monitor2", "live 2 s, 300-900 ms, on-line checks", Live, OnlineCheck, 2, 300, 900, 35000},
        {"monitor2", "live 2 s, 300-900 ms, after a probe", Live, Probe, 2, 300, 900, 35000},
        {"monitor1", "live 1 s, 300-900 ms", Live, OnlineCheck, 1, 300, 900, 45000},
        {"monitor1", "live 1 s, 1100-1300 ms", Live, Probe, 1, 1100, 1300, 25000},
    };
    // Late answers only, as the faults showed; in the full runs also with
    // loss both ways, where a run may end, but only with the message.
    struct Run
    {
        quint32 seed;
        int loss;
    };
    const QList<Run> ciRuns{{7, 0}};
    const QList<Run> fullRuns{{7, 0}, {1001, 2}};
    for (const Case &c : cases) {
        if (!groupWanted(c.group))
            continue;
        for (const Run &r : full ? fullRuns : ciRuns)
            QTest::addRow("%s, loss %d %%, seed %u", c.name, r.loss, r.seed)
                << int(c.kind) << int(c.start) << c.seconds << c.minMs << c.maxMs << r.seed << r.loss
                << (full ? fullMs : c.ciMs);
    }
}

void TestMonitorLong::slowLossyLink()
{
    QFETCH(int, kind);
    QFETCH(int, start);
    QFETCH(int, seconds);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    QFETCH(quint32, seed);
    QFETCH(int, loss);
    QFETCH(int, runMs);
    const QString why = QStringLiteral("seed %1: ").arg(seed);

    Options options;
    options.background = kind == Background;
    options.interval = seconds;
    options.useLog = false;
    QVERIFY(writeSettings(options));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    // The first on-line check, as a user typing the address gets it. On a
    // machine loaded with every long run at once, the emulated device may
    // miss a check's 500 ms: the user sees "OFF Line" and types it again.
    QLineEdit *address = MainWindowWidgets::find<QLineEdit>(w, "lineEditMW1");
    qsizetype checks = 0;
    for (int attempt = 0; attempt < 3 && Access::pingTimer(w) == MainWindow::NoTimer; ++attempt) {
        address->clear();
        address->setText(deviceText());
        QTRY_VERIFY_WITH_TIMEOUT(emu.requests(73, 0, packet::DevicePort).size() > checks, 3000);
        checks = emu.requests(73, 0, packet::DevicePort).size();
    }
    if (start == Probe)
        QVERIFY(w.ConnectToIP() && !Access::tableMode(w));
    QVERIFY(Access::pingTimer(w) != MainWindow::NoTimer);

    for (const QString &rule : lossyRules(seed, loss, loss, minMs, maxMs, 100))
        QVERIFY2(command(emu, rule), qPrintable(rule));

    if (kind == Background) {
        acceptPreferences();
        answerPassword(QStringLiteral("admin"));
        w.Settings();
        QVERIFY(Access::backgroundTimer(w) != MainWindow::NoTimer);
    } else {
        MainWindowWidgets::find<QSpinBox>(w, "spinBoxRefr")->setValue(seconds);
        answerPassword(QStringLiteral("admin"));
        w.ShowMonitor();
        // The first login may meet the loss too: then it says so, and there is nothing to watch.
        if (!Access::monitorWindow(w) || Access::monitorWindow(w)->isHidden()) {
            QVERIFY2(mainErrorText(w) == noReplyText(), qPrintable(why + mainErrorText(w)));
            return;
        }
    }
    const auto running = [&w, kind] {
        return (kind == Background ? Access::backgroundTimer(w) : Access::refreshTimer(w)) != MainWindow::NoTimer;
    };

    QElapsedTimer clock;
    clock.start();
    QString stopped;
    while (clock.elapsed() < runMs) {
        QTest::qWait(20);
        const QString text = mainErrorText(w);
        QVERIFY2(text.isEmpty() || text == noReplyText(),
                 qPrintable(why + QStringLiteral("after %1 ms: %2").arg(clock.elapsed()).arg(text)));
        if (!running()) {
            // Ended: only with the no-reply message, and for live monitoring
            // with the window saying so.
            QVERIFY2(text == noReplyText(),
                     qPrintable(why + QStringLiteral("stopped without a word after %1 ms").arg(clock.elapsed())));
            if (kind == Live && Access::monitorWindow(w))
                QCOMPARE(label(*Access::monitorWindow(w), "textLabelMWFileR"), stoppedText());
            stopped = QStringLiteral(" (ended with the no-reply message after %1 ms)").arg(clock.elapsed());
            if (qEnvironmentVariableIsSet("TARV_LONG_TRACE"))
                for (const RecordedDatagram &d : emu.record())
                    qInfo("%lld %d %s %s %s", d.timeMs, d.destinationPort, d.bytes.left(3).toHex().constData(),
                          qPrintable(d.reply), qPrintable(d.note));
            break;
        }
    }
    // Late answers still under way are let in before the device is asked.
    QTest::qWait(maxMs + 200);
    const QJsonObject status = emu.status(deviceText());
    QVERIFY2(status.value(QStringLiteral("errorLogCount")).toInt() == 0 &&
                 !status.value(QStringLiteral("blocked")).toBool(),
             qPrintable(why + QStringLiteral("the device refused %1 digests")
                                  .arg(status.value(QStringLiteral("errorLogCount")).toInt())));
    QVERIFY2(!Access::devicePassword(w).isEmpty(), qPrintable(why + QStringLiteral("the password was forgotten")));
    qInfo("%s%d samples%s", qPrintable(why), status.value(QStringLiteral("monitorSamples")).toInt(),
          qPrintable(stopped));
}

QTEST_MAIN(TestMonitorLong)
#include "tst_monitorlong.moc"
