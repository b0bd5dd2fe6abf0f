// The firmware upload under the emulated device's chaos mode: the login on
// FirmwarePort and the packet pump, two uploads in a row on one link as the
// main window runs them. Whatever the faults, the pump never skips or
// repeats a packet: the device holds the file's payload, or what it holds is
// the payload's beginning and the upload ends with a failure.
#include <QCryptographicHash>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include "chaosfixture.h"
#include "exchange/devicelink.h"
#include "exchange/firmwarefile.h"
#include "exchange/firmwareops.h"
#include "firmware/firmwarefixture.h"
#include "link/devicepacket.h"

using chaos::Bench;
using chaos::Row;
using chaos::Run;
using chaos::Step;
using exch::PumpStep;
using exch::Status;

namespace
{
constexpr std::uint16_t Port = packet::FirmwarePort;
const QList<Step> Steps{{Port, "1,0,1"}, {Port, "1,0,3"}, {Port, "2,0,1"}};
const QList<Step> LoginSteps = Steps.mid(0, 2);
const Step &PacketStep = Steps.at(2);
constexpr int PacketRow = 2;
constexpr int Runs = 2;
// Five whole packets and a part: six packets, the last one padded.
constexpr std::uint32_t PayloadLength = 5 * 1024 + 300;
// Of the packets' requests, the share a packet row faults.
constexpr int PacketRate = 25;

// The firmware login: the LoginRequest's 200 ms and 1000 more, the FirmwareLogin's
// 200 + 200 and 1000 more; each pump tick waits up to 200 ms and reads.
constexpr qint64 LoginWaits = 200 + 1000 + 200 + 200 + 1000;
constexpr qint64 TickWaits = 200;

QString stepText(PumpStep step)
{
    static const char *const names[] = {"Advanced", "NoAck",       "Complete", "WrongFirmware", "Blocked",
                                        "CrcError", "Unconfirmed", "TimedOut", "Waiting",       "CompleteInDoubt"};
    return QString::fromLatin1(names[int(step)]);
}

// The packets' indices in the order they went out; -1 for a packet the
// device acknowledged whole, from its own address, marked after its index.
struct Pumped
{
    QList<int> indices;
    QList<bool> acknowledged;
};

Pumped pumped(const Run &run)
{
    Pumped p;
    for (const chaos::Request &r : run.of(PacketStep)) {
        p.indices << (r.bytes.size() > 3 ? int(quint8(r.bytes.at(3))) : -1);
        p.acknowledged << r.carried(QStringLiteral("2,0,1"), 6);
    }
    return p;
}
} // namespace

class TestChaosFirmware : public chaos::Program
{
    Q_OBJECT
private slots:
    void initTestCase();
    void table_data();
    void table();

private:
    FirmwareFile m_file;
};

void TestChaosFirmware::initTestCase()
{
    chaos::Program::initTestCase();
    QString message;
    QVERIFY2(readFirmwareFile(fwfixture::makeFile(PayloadLength), QStringLiteral("chaos.bin"), &m_file, &message),
             qPrintable(message));
    QCOMPARE(m_file.packetCount(), 6);
}

void TestChaosFirmware::table_data()
{
    chaos::addColumns();
    chaos::addRows(QStringLiteral("firmware"), LoginSteps);
    // The pump: a share of every packet's sends meets the fault.
    for (const QString &fault : chaos::allFaults())
        for (std::uint32_t seed : chaos::rowSeeds(fault))
            chaos::addRow({QStringLiteral("firmware"), PacketRow, fault, PacketRate, seed}, Steps);
}

void TestChaosFirmware::table()
{
    const Row row = chaos::fetchRow();
    Bench bench;
    QVERIFY(bench.start());
    QVERIFY(bench.arm(row, Steps, Port));
    const chaos::Login login(LoginSteps, bench.status());
    QByteArray payload;
    for (int k = 0; k < m_file.packetCount(); ++k)
        payload += m_file.packetData(k);

    DeviceLink link;
    link.setDestination(chaos::Device);
    for (int i = 0; i < Runs; ++i) {
        // Each upload on a fresh socket, as the window starts it.
        link.renewSocket();
        const int uploads = bench.status().value(QStringLiteral("uploads")).toInt();
        Run run = chaos::begin(bench, i);
        const exch::Outcome o = exch::firmwareLogin(link, m_file, chaos::password());
        const qint64 loginTook = chaos::now() - run.from;

        PumpStep step = PumpStep::NoAck;
        qint64 slowestTick = 0;
        int ticks = 0;
        if (o.ok()) {
            exch::FirmwarePump pump(m_file);
            pump.start();
            // The window's ticks; no upload outlives 51 silent ticks per packet.
            while (!exch::pumpEnded(step) && ticks <= m_file.packetCount() * 52) {
                const qint64 start = chaos::now();
                step = pump.tick(link);
                slowestTick = qMax(slowestTick, chaos::now() - start);
                ++ticks;
            }
        }
        chaos::end(bench, &run);
        const QJsonObject after = bench.status();
        const QString pumpText = QStringLiteral("pump %1 after %2 ticks").arg(stepText(step)).arg(ticks);

        QVERIFY2(loginTook <= chaos::budget(LoginWaits),
                 qPrintable(chaos::explain(run, o, QStringLiteral("login too slow: %1 ms").arg(loginTook))));
        QVERIFY2(slowestTick <= chaos::budget(TickWaits),
                 qPrintable(chaos::explain(run, o, QStringLiteral("a tick of %1 ms").arg(slowestTick))));
        QVERIFY2(!o.ok() || exch::pumpEnded(step), qPrintable(chaos::explain(run, o, pumpText)));
        const QString broken = login.broken(run, o, after);
        QVERIFY2(broken.isEmpty(), qPrintable(chaos::explain(run, o, broken)));

        switch (o.status) {
        case Status::Done: // the pump starts, on the device's verdict only
            QVERIFY2(
                !chaos::copiedChallenge(run, o.data),
                qPrintable(chaos::explain(run, o, QStringLiteral("a copy of the challenge taken for the verdict"))));
            break;
        case Status::Refused: // "Tarv device refused the login."; the device takes any model here
            QVERIFY2(!exch::isFirmwareRefused(o.data),
                     qPrintable(chaos::explain(run, o, QStringLiteral("a refusal the device never said"))));
            break;
        case Status::NoReply:       // the no-reply message
        case Status::WrongPassword: // the login's verdicts: checked above
        case Status::Blocked:
        case Status::NotDevice:
            break;
        }
        if (!o.ok())
            continue;

        // One packet in flight: the next goes only after the device
        // acknowledged the one before, whole and from its own address.
        const Pumped p = pumped(run);
        int expected = 0;
        for (int n = 0; n < p.indices.size(); ++n) {
            const int k = p.indices.at(n);
            QVERIFY2(k == expected || (k == expected + 1 && n > 0 && p.indices.at(n - 1) == expected),
                     qPrintable(chaos::explain(
                         run, o, pumpText + QStringLiteral(": packet %1 after %2").arg(k).arg(expected))));
            if (k == expected + 1) {
                bool acked = false;
                for (int m = 0; m < n; ++m)
                    acked = acked || (p.indices.at(m) == expected && p.acknowledged.at(m));
                QVERIFY2(acked, qPrintable(chaos::explain(
                                    run, o, pumpText + QStringLiteral(": packet %1 unacknowledged").arg(expected))));
                expected = k;
            }
            QVERIFY2(k < m_file.packetCount(), qPrintable(chaos::explain(run, o, pumpText)));
        }

        // What the device stored is the payload, or its beginning.
        const QString stored = bench.command(QStringLiteral("fwpayload ") + chaos::deviceText());
        QVERIFY(stored.startsWith(QLatin1String("ok")));
        const QByteArray held = QByteArray::fromHex(stored.mid(3).toLatin1());
        QVERIFY2(held == payload.left(held.size()),
                 qPrintable(chaos::explain(run, o, pumpText + QStringLiteral(": the device holds other bytes"))));
        switch (step) {
        case PumpStep::Complete: // "New firware was uploaded."
        case PumpStep::CompleteInDoubt:
            QVERIFY2(after.value(QStringLiteral("uploads")).toInt() == uploads + 1 && held == payload,
                     qPrintable(chaos::explain(run, o, pumpText + QStringLiteral(": the device has no whole upload"))));
            break;
        case PumpStep::TimedOut: // "There is no reply ... Timeout at packet number: k"
        case PumpStep::Unconfirmed:
            break;
        default: // the device never refuses, blocks or reports a CRC error here
            QFAIL(qPrintable(chaos::explain(run, o, pumpText)));
        }
    }
    // A fixed seed must fault some packet, or the row tests nothing; a
    // random one may miss them all.
    if (row.single() && row.step == PacketRow && bench.faulted() == 0) {
        if (chaos::seedsFromEnvironment())
            QSKIP("this seed faulted no packet");
        QFAIL("the row's fault never met a packet: choose another seed");
    }
}

QTEST_GUILESS_MAIN(TestChaosFirmware)
#include "tst_chaos_firmware.moc"
