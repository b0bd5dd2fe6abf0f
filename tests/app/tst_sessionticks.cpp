// The monitoring session on its own, against the emulated device and
// without a main window: the outcome each tick hands the window, what the
// session has done itself by then (timers, password), and what the device
// saw; and what becomes of ticks that fall while the window is busy (in a
// dialog they are skipped; in a user's login waiting out late answers they
// are held and run once it ends). Runs inside its own network namespace.
#include <QJsonObject>
#include <QtTest>

#include <memory>

#include "app/monitorsession.h"
#include "emulator/client/emulatorprocess.h"
#include "exchange/devicelink.h"
#include "exchange/digestrecord.h"
#include "exchange/monitorops.h"
#include "link/addresstext.h"

namespace
{
const QString Device = QStringLiteral("127.0.0.2");

std::uint32_t deviceAddress()
{
    unsigned char bytes[4];
    return parseIp(Device, bytes) ? BytesToIP(bytes) : 0;
}

using Result = MonitorSession::Result;
using Tick = MonitorSession::Tick;

// A window for the session: what it asks, what it was told.
struct FakeWindow
{
    bool busy = false;
    bool lateWait = false;
    bool watching = true;
    std::uint32_t current = deviceAddress();
    std::optional<QString> typed; // what the user types at background logging's prompt
    int prompts = 0;
    QList<MonitorSession::Report> reports;

    MonitorSession::Window window()
    {
        MonitorSession::Window w;
        w.busy = [this] {
            return busy;
        };
        w.waitingLate = [this] {
            return busy && lateWait;
        };
        w.watchedDevice = [this]() -> std::optional<std::uint32_t> {
            if (!watching)
                return std::nullopt;
            return deviceAddress();
        };
        w.currentDevice = [this] {
            return current;
        };
        w.askPassword = [this] {
            ++prompts;
            return typed;
        };
        w.report = [this](const MonitorSession::Report &r) {
            reports << r;
        };
        return w;
    }
    int count(Tick tick, Result result) const
    {
        int n = 0;
        for (const MonitorSession::Report &r : reports)
            n += r.tick == tick && r.result == result ? 1 : 0;
        return n;
    }
};
} // namespace

class TestSessionTicks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { m_emu.reset(); }
    void outcomes_data();
    void outcomes();
    void busyTicks_data();
    void busyTicks();

private:
    int status(const char *key) { return m_emu->status(Device).value(QLatin1String(key)).toInt(); }

    std::unique_ptr<EmulatorProcess> m_emu;
};

void TestSessionTicks::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
}

void TestSessionTicks::init()
{
    m_emu = std::make_unique<EmulatorProcess>();
    QVERIFY2(m_emu->start({Device}), qPrintable(m_emu->errorString()));
}

void TestSessionTicks::outcomes_data()
{
    QTest::addColumn<int>("tick");
    QTest::addColumn<QString>("before");   // "", "block", "refused twice", "lost twice", "no password"
    QTest::addColumn<QString>("password"); // the session's
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("timerRuns"); // the tick's timer after the outcome
    QTest::addColumn<bool>("keepsPassword");
    QTest::addColumn<int>("wrongCount"); // the device's, after the tick
    QTest::addColumn<int>("prompts");

    const QString admin = QStringLiteral("admin");
    const QString wrong = QStringLiteral("nimda");
    const QString none;
    const int refresh = int(Tick::Refresh);
    const int background = int(Tick::Background);
    QTest::newRow("refresh: record") << refresh << none << admin << int(Result::Record) << true << true << 0 << 0;
    QTest::newRow("refresh: refused") << refresh << none << wrong << int(Result::Refused) << false << false << 1 << 0;
    QTest::newRow("refresh: blocked") << refresh << QStringLiteral("block") << admin << int(Result::Blocked) << true
                                      << false << 0 << 0;
    QTest::newRow("refresh: two refused, no third") << refresh << QStringLiteral("refused twice") << admin
                                                    << int(Result::StoppedRefused) << false << false << 2 << 0;
    QTest::newRow("refresh: two lost, no third") << refresh << QStringLiteral("lost twice") << admin
                                                 << int(Result::StoppedUnanswered) << false << true << 0 << 0;
    QTest::newRow("refresh: no password")
        << refresh << QStringLiteral("no password") << admin << int(Result::NoPassword) << false << false << 0 << 0;
    QTest::newRow("background: record") << background << none << admin << int(Result::Record) << true << true << 0 << 0;
    QTest::newRow("background: refused") << background << none << wrong << int(Result::Refused) << true << false << 1
                                         << 0;
    QTest::newRow("background: two refused, no prompt, no third")
        << background << QStringLiteral("refused twice") << admin << int(Result::StoppedRefused) << false << false << 2
        << 0;
    QTest::newRow("background: two lost, no third") << background << QStringLiteral("lost twice") << admin
                                                    << int(Result::StoppedUnanswered) << false << true << 0 << 0;
    QTest::newRow("background: prompt, then record")
        << background << QStringLiteral("no password") << admin << int(Result::Record) << true << true << 0 << 1;
}

void TestSessionTicks::outcomes()
{
    QFETCH(int, tick);
    QFETCH(QString, before);
    QFETCH(QString, password);
    QFETCH(int, result);
    QFETCH(bool, timerRuns);
    QFETCH(bool, keepsPassword);
    QFETCH(int, wrongCount);
    QFETCH(int, prompts);

    DeviceLink link;
    FakeWindow fake;
    MonitorSession session(link, fake.window());
    if (before == QLatin1String("block"))
        QVERIFY(m_emu->command(QStringLiteral("block ") + Device).startsWith(QLatin1String("ok")));
    if (before == QLatin1String("refused twice")) {
        // Two logins of the user's with a wrong password, seen refused.
        link.setDestination(deviceAddress());
        for (int i = 0; i < 2; ++i)
            QCOMPARE(exch::monitorFirstRecord(link, QStringLiteral("wrong")).status, exch::Status::WrongPassword);
    }
    if (before == QLatin1String("lost twice")) {
        link.digests().sent(deviceAddress());
        link.digests().sent(deviceAddress());
    }
    if (before == QLatin1String("no password"))
        fake.typed = password;
    else
        session.setPassword(password);

    if (Tick(tick) == Tick::Refresh)
        session.startRefresh(100);
    else
        session.startBackground(100);
    QTRY_VERIFY(!fake.reports.isEmpty());
    const int samples = status("monitorSamples");
    const MonitorSession::Report report = fake.reports.first();
    QCOMPARE(int(report.tick), tick);
    QCOMPARE(int(report.result), result);
    QCOMPARE(report.device, deviceAddress());
    if (report.result == Result::Record)
        QCOMPARE(report.data.size(), 1200);
    if (report.result == Result::Blocked)
        QCOMPARE(report.data.size(), 16);
    const int timer = Tick(tick) == Tick::Refresh ? session.refreshTimer() : session.backgroundTimer();
    QCOMPARE(timer != timerid::NoTimer, timerRuns);
    QCOMPARE(session.hasPassword(), keepsPassword);
    QCOMPARE(fake.prompts, prompts);
    QCOMPARE(status("wrongCount"), wrongCount);
    QVERIFY(!m_emu->status(Device).value(QLatin1String("blocked")).toBool() || before == QLatin1String("block"));
    // A session that stopped sends nothing more.
    if (!timerRuns) {
        QTest::qWait(300);
        QCOMPARE(status("monitorSamples"), samples);
        QCOMPARE(fake.reports.size(), 1);
    }
    session.stopAll();
}

void TestSessionTicks::busyTicks_data()
{
    QTest::addColumn<bool>("lateWait");
    QTest::newRow("in a dialog: skipped") << false;
    QTest::newRow("in a wait for late answers: held") << true;
}

void TestSessionTicks::busyTicks()
{
    QFETCH(bool, lateWait);
    DeviceLink link;
    FakeWindow fake;
    fake.lateWait = lateWait;
    MonitorSession session(link, fake.window());
    session.setPassword(QStringLiteral("admin"));
    session.startRefresh(100);
    session.startBackground(150);
    QTRY_VERIFY(fake.count(Tick::Refresh, Result::Record) >= 1 && fake.count(Tick::Background, Result::Record) >= 1);

    // Several ticks of each timer fall in the busy time.
    fake.busy = true;
    fake.reports.clear();
    const int samples = status("monitorSamples");
    QTest::qWait(700);
    QVERIFY(fake.reports.isEmpty());
    QCOMPARE(status("monitorSamples"), samples);
    // No tick of either timer after the busy time: what runs now is what
    // the busy time left.
    session.startRefresh(60000);
    session.startBackground(60000);
    fake.busy = false;
    QTest::qWait(500);
    session.stopAll();
    if (lateWait) {
        // Each once, however many ticks fell meanwhile.
        QCOMPARE(fake.count(Tick::Refresh, Result::Record), 1);
        QCOMPARE(fake.count(Tick::Background, Result::Record), 1);
        QCOMPARE(status("monitorSamples"), samples + 2);
    } else {
        QVERIFY(fake.reports.isEmpty());
        QCOMPARE(status("monitorSamples"), samples);
    }
}

QTEST_MAIN(TestSessionTicks)
#include "tst_sessionticks.moc"
