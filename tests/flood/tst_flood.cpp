// Floods of datagrams during the exchanges, against the emulated device.
// Runs inside its own network namespace (tests/netns-run.sh).
//
// Anything on the segment can send the tool datagrams, and UDP senders are
// easy to forge: whatever arrives, no exchange may hold the event loop for
// longer than its own waits allow. Each row floods the link's socket from a
// loopback address while one exchange runs from the event loop, and a 5 ms
// timer beside it measures the longest time the loop went without a turn.
//
// The default run holds the rows that reach a different skip path each;
// TARV_FLOOD_ALL=1 runs every flood during every exchange.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

#include <functional>
#include <memory>
#include <sys/socket.h>

#include "emulator/client/emulatorprocess.h"
#include "exchange/configtransfer.h"
#include "exchange/devicecontrol.h"
#include "exchange/devicelink.h"
#include "exchange/devicesearch.h"
#include "exchange/firmwareops.h"
#include "exchange/monitorops.h"
#include "link/devicepacket.h"
#include "link/devicesocket.h"
#include "support/udpflood.h"

namespace
{
constexpr std::uint32_t Device = 0x7F000002;    // 127.0.0.2
constexpr std::uint32_t OtherHost = 0x7F000009; // 127.0.0.9
const QString Password = QStringLiteral("admin");
// The challenge the device hands out next, so that a flood can copy it.
const QByteArray Challenge = QByteArray::fromHex("00112233445566778899aabbccddeeff");

enum class Flood
{
    Scraps,   // datagrams of 0, 1 and 2 bytes from the device's address
    Copies,   // copies of the device's challenge from its address
    Others,   // small datagrams from another host
    FullSize, // 65507 bytes of garbage from the device's address
};

enum class Exchange
{
    Probe,
    Defaults,
    Configure,      // the configuration read, then the ticks that wait for a late answer
    MonitorRefresh, // one sample of live monitoring
    FirmwarePump,   // three ticks of the packet pump
    OnlineCheck,
    Search, // the whole search, its progress painted between passes as the window does
};

QString floodName(Flood f)
{
    switch (f) {
    case Flood::Scraps:
        return QStringLiteral("scraps");
    case Flood::Copies:
        return QStringLiteral("challenge copies");
    case Flood::Others:
        return QStringLiteral("other sender");
    case Flood::FullSize:
        return QStringLiteral("full-size garbage");
    }
    return {};
}

QString exchangeName(Exchange e)
{
    switch (e) {
    case Exchange::Probe:
        return QStringLiteral("probe");
    case Exchange::Defaults:
        return QStringLiteral("defaults");
    case Exchange::Configure:
        return QStringLiteral("configure");
    case Exchange::MonitorRefresh:
        return QStringLiteral("monitor refresh");
    case Exchange::FirmwarePump:
        return QStringLiteral("firmware pump");
    case Exchange::OnlineCheck:
        return QStringLiteral("on-line check");
    case Exchange::Search:
        return QStringLiteral("search");
    }
    return {};
}

// The longest stretch of waiting an exchange may hold the event loop for:
// the sum of its waits, or for the timer-driven ones the waits of one tick,
// and for the search (which lets the window paint between its passes) its
// first wait and first pass.
int waitsMs(Exchange e)
{
    switch (e) {
    case Exchange::Probe:
        return 200 + 500;
    case Exchange::Defaults:
        return 2 * (200 + 200 + 1000);
    case Exchange::Configure:
        return 2 * (200 + 500);
    case Exchange::MonitorRefresh:
        return 2 * (200 + 200);
    case Exchange::FirmwarePump:
        return 200 + exch::FirmwarePump::AckWindowMs;
    case Exchange::OnlineCheck:
        return 500;
    case Exchange::Search:
        return 1000 + 100 + 200;
    }
    return 0;
}

// Room for reads, scheduling and sanitizers on a busy machine.
int allowedStallMs(Exchange e)
{
    return waitsMs(e) + waitsMs(e) / 4 + 300;
}

// A flood outlasts the allowance by far: a read that holds the loop until
// the flood ends shows at once.
int floodMs(Exchange e)
{
    return 2 * waitsMs(e) + 2500;
}

// Which floods reach an exchange at all (only a login after its challenge
// drops copies of it) and which of those the default run covers: one row
// per skip path and exchange.
bool applies(Exchange e, Flood f)
{
    if (f == Flood::Copies)
        return e != Exchange::FirmwarePump && e != Exchange::OnlineCheck && e != Exchange::Search;
    return true;
}

bool inDefaultRun(Exchange e, Flood f)
{
    switch (e) {
    case Exchange::Probe:
        return f != Flood::Copies;
    case Exchange::Defaults:
    case Exchange::Configure:
    case Exchange::MonitorRefresh:
        return f == Flood::Scraps || f == Flood::Copies;
    case Exchange::FirmwarePump:
        return f == Flood::Scraps || f == Flood::FullSize;
    case Exchange::OnlineCheck:
        return f == Flood::Scraps;
    case Exchange::Search:
        return f == Flood::Scraps || f == Flood::Others;
    }
    return false;
}

QList<QByteArray> payloads(Flood f)
{
    switch (f) {
    case Flood::Scraps:
        return {QByteArray(), QByteArray(1, '\x01'), QByteArray(2, '\x01')};
    case Flood::Copies: {
        QByteArray copy = packet::makeRequest(packet::LoginChallenge, packet::MainLength);
        copy.replace(packet::ChallengeOffset, packet::ChallengeSize, Challenge);
        return {copy};
    }
    case Flood::Others:
        return {QByteArray::fromHex("0100060000000000")};
    case Flood::FullSize:
        return {QByteArray(packet::MaxDatagram, '\x55')};
    }
    return {};
}

std::uint32_t floodSender(Flood f)
{
    return f == Flood::Others ? OtherHost : Device;
}

// A receive buffer that holds a second or so of the flood: a reader that
// reads while datagrams keep coming then never finds the socket empty,
// even when a busy machine holds the flood's threads back for a while.
void holdMuchOfTheFlood(DeviceLink &link)
{
    // The link keeps its socket to itself; the test finds it among its children.
    auto *socket = link.findChild<QUdpSocket *>();
    QVERIFY2(socket, "the link holds no datagram socket");
    const int fd = int(socket->socketDescriptor());
    const int size = 32 * 1024 * 1024;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

// Runs `start` from the event loop, with a 5 ms timer beside it, until it
// or a later event calls quit (or maxMs have passed); returns the longest
// time the loop went without a turn.
qint64 longestStall(const std::function<void(QEventLoop &)> &start, int maxMs)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    const auto turn = [&] {
        const qint64 now = clock.elapsed();
        longest = qMax(longest, now - last);
        last = now;
    };
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, turn);
    ticker.start(5);
    QTimer::singleShot(maxMs, &loop, &QEventLoop::quit);
    QTimer::singleShot(10, &loop, [&] {
        turn();
        start(loop);
    });
    loop.exec();
    turn();
    return longest;
}

// Paints between passes, as the main window's progress dialog does.
class PaintingProgress : public exch::SearchProgress
{
public:
    void phaseStarted(exch::SearchPhase, int) override { QCoreApplication::processEvents(); }
    void stepDone(int, int) override { QCoreApplication::processEvents(); }
};

// Starts `tick` on every tick of the slot's packet timer until it returns
// true or `ticks` ticks have run, then ends the loop.
void runTicks(DeviceLink &link, QEventLoop &loop, exch::PacketSlot slot, int ticks, const std::function<bool()> &tick)
{
    auto left = std::make_shared<int>(ticks);
    QObject::connect(&link, &DeviceLink::packetTick, &loop, [&link, &loop, slot, left, tick](exch::PacketSlot s) {
        if (s != slot)
            return;
        if (tick() || --*left <= 0) {
            link.StopPacketTimers();
            loop.quit();
        }
    });
    if (!link.packetTimerRunning(slot))
        link.startPacketTimer(slot);
}
} // namespace

Q_DECLARE_METATYPE(Flood)
Q_DECLARE_METATYPE(Exchange)

class TestFlood : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void floodDuringExchange_data();
    void floodDuringExchange();
    void junkBeforeTheDeviceAnswer();

private:
    EmulatorProcess m_emu;
};

void TestFlood::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast route must be on lo");
    QVERIFY2(m_emu.start({QStringLiteral("127.0.0.2")}), qPrintable(m_emu.errorString()));
}

void TestFlood::init()
{
    // Whatever a row did to the device, the next starts from a device that
    // takes logins.
    QCOMPARE(m_emu.command(QStringLiteral("unhook all")).left(2), QStringLiteral("ok"));
    QCOMPARE(m_emu.command(QStringLiteral("unblock 127.0.0.2")).left(2), QStringLiteral("ok"));
    QCOMPARE(m_emu.command(QStringLiteral("set 127.0.0.2 wrongCount 0")).left(2), QStringLiteral("ok"));
    QCOMPARE(
        m_emu.command(QStringLiteral("set 127.0.0.2 nextChallenge ") + QString::fromLatin1(Challenge.toHex())).left(2),
        QStringLiteral("ok"));
}

void TestFlood::floodDuringExchange_data()
{
    QTest::addColumn<Exchange>("exchange");
    QTest::addColumn<Flood>("flood");
    const bool all = qEnvironmentVariableIntValue("TARV_FLOOD_ALL") != 0;
    for (Exchange e : {Exchange::Probe, Exchange::Defaults, Exchange::Configure, Exchange::MonitorRefresh,
                       Exchange::FirmwarePump, Exchange::OnlineCheck, Exchange::Search})
        for (Flood f : {Flood::Scraps, Flood::Copies, Flood::Others, Flood::FullSize})
            if (applies(e, f) && (all || inDefaultRun(e, f)))
                QTest::newRow(qPrintable(exchangeName(e) + QStringLiteral(", ") + floodName(f))) << e << f;
}

void TestFlood::floodDuringExchange()
{
    QFETCH(Exchange, exchange);
    QFETCH(Flood, flood);
    // The device's answers are lost in the flood: the exchange reads
    // nothing but the flood, to the end of its waits.
    QCOMPARE(m_emu.command(QStringLiteral("hook 127.0.0.2 * * drop count=all")).left(2), QStringLiteral("ok"));
    DeviceLink link;
    link.setDestination(Device);
    holdMuchOfTheFlood(link);
    UdpFlood::Options options;
    // One sender outruns the tool's reads and leaves it a core on a small machine.
    options.senders = 1;
    options.maxMs = floodMs(exchange);
    UdpFlood sender(floodSender(flood), link.localPort(), payloads(flood), options);
    QVERIFY2(sender.waitForSent(1000, 1000), "the flood did not start");

    QElapsedTimer took;
    took.start();
    const qint64 stall = longestStall(
        [&](QEventLoop &loop) {
            switch (exchange) {
            case Exchange::Probe:
                exch::probeDevice(link, Device);
                break;
            case Exchange::Defaults:
                exch::restoreDefaults(link, Device, Password);
                break;
            case Exchange::Configure:
                if (exch::readConfig(link, Password).pending) {
                    auto silentTicks = std::make_shared<int>(0);
                    runTicks(link, loop, exch::PacketSlot::ConfigReply, 3, [&link, silentTicks] {
                        return exch::configReplyTick(link, silentTicks.get()).has_value();
                    });
                    return;
                }
                break;
            case Exchange::MonitorRefresh:
                exch::monitorRefreshSample(link, Password, 0);
                break;
            case Exchange::FirmwarePump: {
                auto pump = std::make_shared<exch::FirmwarePump>();
                pump->start();
                runTicks(link, loop, exch::PacketSlot::FirmwarePump, 3,
                         [&link, pump] { return exch::pumpEnded(pump->tick(link)); });
                return;
            }
            case Exchange::OnlineCheck:
                exch::checkOnline(link, Device);
                break;
            case Exchange::Search: {
                PaintingProgress progress;
                exch::searchDevices(link, exch::SearchOptions(), &progress);
                break;
            }
            }
            loop.quit();
        },
        60000);
    const qint64 total = took.elapsed();
    sender.stop();

    qInfo("%s during the %s: longest stall %lld ms (allowed %d), %lld ms in all, %llu datagrams",
          qPrintable(floodName(flood)), qPrintable(exchangeName(exchange)), stall, allowedStallMs(exchange), total,
          static_cast<unsigned long long>(sender.sent()));
    QVERIFY2(stall <= allowedStallMs(exchange),
             qPrintable(QStringLiteral("the event loop was held %1 ms; the exchange waits %2 ms at most")
                            .arg(stall)
                            .arg(waitsMs(exchange))));
    if (exchange == Exchange::Search) {
        // The broadcast phase ends within its waits, 1000 ms and 20 passes of
        // 100 + 200 ms, and the budgets of each pass's two reads, flood or
        // not; the table phase asks nobody.
        const int phase = 1000 + 20 * (100 + 200 + 2 * DeviceSocket::ReadBudgetMs);
        QVERIFY2(total <= phase + phase / 4 + 300, qPrintable(QStringLiteral("the search took %1 ms").arg(total)));
    }
}

void TestFlood::junkBeforeTheDeviceAnswer()
{
    // Another host answers the broadcast first, with more datagrams than
    // the phase has passes: none of them is a device's answer, and the
    // device behind them is listed.
    DeviceLink link;
    QUdpSocket other;
    QVERIFY(other.bind(QHostAddress(OtherHost), 0));
    const QByteArray junk = QByteArray::fromHex("0100060000000000");
    for (int i = 0; i < 40; ++i)
        QCOMPARE(other.writeDatagram(junk, QHostAddress::LocalHost, link.localPort()), qint64(junk.size()));

    QElapsedTimer took;
    took.start();
    const exch::SearchResult found = exch::searchDevices(link, exch::SearchOptions());
    QCOMPARE(found.listed, 1);
    QCOMPARE(found.rows[0].address, QStringLiteral("127.0.0.2"));
    const int phase = 1000 + 20 * (100 + 200);
    QVERIFY2(took.elapsed() <= phase + phase / 4 + 300, qPrintable(QStringLiteral("%1 ms").arg(took.elapsed())));
}

QTEST_GUILESS_MAIN(TestFlood)
#include "tst_flood.moc"
