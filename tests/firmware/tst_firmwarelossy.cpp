// Firmware uploads over a bad link: a share of the packets lost on the way
// to the device, a share of the acknowledgements lost on the way back, and
// acknowledgements late by up to four times the pump's window, so that
// answers to a packet's copies overtake each other and come while the next
// packet is in flight; also a device that sends every answer twice, or
// repeats it 130-170 or 900-1200 ms later, and answers up to 1600 ms late.
// With a device that echoes the packet index and with one that puts 0
// there, whatever the seed: the device gets its packets in order, never one
// past a gap, and the upload says "complete" only over the whole payload.
// On a mild profile the whole upload goes through; on the others a failure
// may end it. Runs inside its own network namespace (tests/netns-run.sh).
//
// By default each case runs on the profile, length and seeds that once
// showed a fault. TARV_LOSSY_SHARD=i/n (the `long` label) runs every case of
// longCases(), rows i, i + n, ... of them; TARV_LOSSY_SEEDS=a,b,... runs the
// given seeds instead, TARV_LOSSY_PACKETS=n uploads of n packets,
// TARV_LOSSY_PROFILE=text only the profiles whose name holds the text. A
// failure names its seed.
#include <QtTest>

#include "emulator/client/emulatorprocess.h"
#include "exchange/devicelink.h"
#include "exchange/firmwareops.h"
#include "firmware/emulatedfirmware.h"
#include "firmware/firmwarefixture.h"
#include "firmware/pumprun.h"

namespace
{
const QString Device = QStringLiteral("127.0.0.2");
constexpr std::uint32_t DeviceAddress = 0x7F000002u;
// The window's packet timer.
constexpr int TickMs = 100;

// A bad network between the tool and the device's firmware port, and what
// the device itself does to its answers.
struct Profile
{
    QString name;
    QString path;      // the lossy path's options after seed=
    QStringList hooks; // hooks on the firmware packets, DEV in place of the device
    // The latest an answer, or a repeat of one, comes after its packet.
    int latestMs = 0;
    // Mild: the whole upload must go through; on the others a failure
    // message may end it.
    bool mild = false;
};

Profile profile(const char *name, const char *path, int latestMs, bool mild = false, QStringList hooks = {})
{
    return {QString::fromLatin1(name), QString::fromLatin1(path), hooks, latestMs, mild};
}

const Profile Lossy20 = profile("20% lost, 0-400 ms", "in=20 out=20 delay=0-400", 400, true);
const Profile Lossy30 = profile("30% lost, 0-800 ms", "in=30 out=30 delay=0-800", 800);
const Profile Lossy30Twice = profile("30% lost, 0-800 ms, every ack twice", "in=30 out=30 delay=0-800", 800, false,
                                     {QStringLiteral("twice count=all")});
const Profile Lossy20Late = profile("20% lost, 0-800 ms", "in=20 out=20 delay=0-800", 800);
// The first copy of packets 3 and 7 lost, every ack repeated 130-170 ms
// after it: the repeat of packet 2's answer comes while packet 3 is in
// flight.
const Profile Repeats = profile("acks repeated, 3 and 7 lost once", "repeat=130-170", 170, true,
                                {QStringLiteral("drop at=3"), QStringLiteral("drop at=7")});
// Every ack sent again 900-1200 ms after it: the repeat of packet 0's answer
// may come after the quiet time, while packet 1 or a later one is in flight.
const Profile LateRepeats =
    profile("20% lost, 0-400 ms, acks repeated 900-1200 ms later", "in=20 out=20 delay=0-400 repeat=900-1200", 1600);
const Profile Lossy20VeryLate = profile("20% lost, 0-1600 ms", "in=20 out=20 delay=0-1600", 1600);
const Profile Lossy30VeryLate = profile("30% lost, 0-1600 ms", "in=30 out=30 delay=0-1600", 1600);

struct Case
{
    Profile profile;
    bool echoes;
    int packets;
    QList<quint32> seeds;
};

// The cases of the default program: the profile, length and seeds on which
// the pump once skipped packets (a device that echoes taken for one that
// does not; a late answer to a copy, or a repeated one, taken for the next
// packet's).
const QList<Case> DefaultCases = {
    {Lossy20, true, 16, {13, 18, 20}}, {Lossy20, false, 16, {1, 3, 5}},  {Repeats, false, 10, {1}},
    {Lossy30Twice, false, 10, {1, 2}}, {Lossy30Twice, true, 10, {3}},    {Lossy30, false, 10, {3}},
    {LateRepeats, true, 8, {17, 18}},  {Lossy20VeryLate, true, 8, {20}},
};
QList<quint32> seedRange(quint32 first, quint32 last)
{
    QList<quint32> seeds;
    for (quint32 s = first; s <= last; ++s)
        seeds << s;
    return seeds;
}
const QList<quint32> AllSeeds = seedRange(1, 10);
const QList<quint32> HarshSeeds = seedRange(1, 20);

// Every case of the `long` label.
QList<Case> longCases()
{
    QList<Case> cases;
    for (bool echoes : {false, true}) {
        // Whole files; a device that puts 0 there takes over 1.4 s a packet
        // on this link, so its uploads stop at half the length.
        cases << Case{Lossy20, echoes, echoes ? 255 : 128, AllSeeds} << Case{Lossy20, echoes, 64, AllSeeds};
        for (const Profile &p : {Lossy30, Lossy30Twice, Lossy20Late, Repeats})
            cases << Case{p, echoes, 64, HarshSeeds};
        for (const Profile &p : {LateRepeats, Lossy20VeryLate, Lossy30VeryLate})
            cases << Case{p, echoes, 32, HarshSeeds};
    }
    return cases;
}

QList<quint32> seedsFromEnvironment()
{
    QList<quint32> seeds;
    for (const QString &word : qEnvironmentVariable("TARV_LOSSY_SEEDS").split(QLatin1Char(','), Qt::SkipEmptyParts))
        seeds << word.trimmed().toUInt();
    return seeds;
}

FirmwareFile fileOf(int packets)
{
    FirmwareFile file;
    QString message;
    if (!readFirmwareFile(fwfixture::makeFile(fwfixture::fullPackets(packets) - 100), QString(), &file, &message))
        qFatal("fixture refused: %s", qPrintable(message));
    return file;
}
} // namespace

Q_DECLARE_METATYPE(Profile)

class TestFirmwareLossy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void upload_data();
    void upload();
};

void TestFirmwareLossy::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
}

void TestFirmwareLossy::upload_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<bool>("echoes");
    QTest::addColumn<int>("packets");
    QTest::addColumn<quint32>("seed");

    // "i/n": shard i of n.
    const QStringList shard = qEnvironmentVariable("TARV_LOSSY_SHARD").split(QLatin1Char('/'));
    const int shards = shard.size() == 2 ? std::max(1, shard.at(1).toInt()) : 0;
    const int ownShard = shards > 0 ? shard.at(0).toInt() : 0;
    const QList<Case> cases = shards > 0 ? longCases() : DefaultCases;
    const QList<quint32> chosen = seedsFromEnvironment();
    const int length = qEnvironmentVariableIntValue("TARV_LOSSY_PACKETS");
    const QString only = qEnvironmentVariable("TARV_LOSSY_PROFILE");
    int row = 0;
    for (const Case &c : cases) {
        if (!only.isEmpty() && !c.profile.name.contains(only))
            continue;
        for (quint32 seed : chosen.isEmpty() ? c.seeds : chosen) {
            // The long rows dealt out over the shards, one by one.
            if (shards > 0 && row++ % shards != ownShard)
                continue;
            const QString name = QStringLiteral("%1, %2, %3 packets, seed %4")
                                     .arg(c.profile.name)
                                     .arg(c.echoes ? QStringLiteral("echoes") : QStringLiteral("index 0"))
                                     .arg(length > 0 ? length : c.packets)
                                     .arg(seed);
            QTest::newRow(qPrintable(name)) << c.profile << c.echoes << (length > 0 ? length : c.packets) << seed;
        }
    }
}

void TestFirmwareLossy::upload()
{
    QFETCH(Profile, profile);
    QFETCH(bool, echoes);
    QFETCH(int, packets);
    QFETCH(quint32, seed);
    const QString context =
        QStringLiteral("%1 (lossy seed=%2 %3%4): ")
            .arg(QString::fromLatin1(QTest::currentDataTag()))
            .arg(seed)
            .arg(profile.path)
            .arg(profile.hooks.isEmpty() ? QString() : QStringLiteral("; ") + profile.hooks.join(QStringLiteral(", ")));

    EmulatorProcess emu;
    QVERIFY2(emu.start({echoes ? Device : Device + QStringLiteral(",ackIndex=0")}), qPrintable(emu.errorString()));
    DeviceLink link;
    link.setDestination(DeviceAddress);
    const FirmwareFile file = fileOf(packets);
    QCOMPARE(exch::firmwareLogin(link, file, QStringLiteral("admin")).status, exch::Status::Done);
    for (const QString &hook : profile.hooks) {
        const QString line = QStringLiteral("hook %1 firmware 2,0,1 %2").arg(Device, hook);
        QVERIFY2(emu.command(line).startsWith(QLatin1String("ok")), qPrintable(line));
    }
    QCOMPARE(emu.command(QStringLiteral("lossy %1 firmware seed=%2 %3").arg(Device).arg(seed).arg(profile.path)),
             QStringLiteral("ok lossy 1"));

    // No packet may take more than the 51 silent ticks that end the upload,
    // and the holds between packets.
    const fwfixture::PumpRun run = fwfixture::pumpUntilEnd(link, file, packets * 120, TickMs);
    const QString summary = QStringLiteral("ended %1 at packet %2 after %3 ticks and %4 waiting ones, %5 ms; %6")
                                .arg(int(run.end))
                                .arg(run.index)
                                .arg(run.ticks)
                                .arg(run.waits)
                                .arg(run.ms)
                                .arg(emu.command(QStringLiteral("lossystats 1")));
    qInfo("%s", qPrintable(context + summary));

    // Never a gap: every packet the device got came in order. A device that
    // puts 0 in its answers is vouched for only while they come within the
    // pump's answer wait; past it a packet may be skipped, and the upload
    // must then end in a failure (the device here stores nothing past a
    // gap, so it never says complete).
    const bool vouched = echoes || profile.latestMs <= exch::FirmwarePump::AnswerWaitMs;
    const QString gap = fwfixture::firstGap(fwfixture::receivedPackets(emu, Device));
    QVERIFY2(gap.isEmpty() || !vouched, qPrintable(context + gap + QStringLiteral("; ") + summary));
    const QString order = fwfixture::checkPackets(emu, file, Device);
    QVERIFY2(order.isEmpty() || !vouched, qPrintable(context + order + QStringLiteral("; ") + summary));
    if (!gap.isEmpty())
        qWarning("%s", qPrintable(context + gap + QStringLiteral("; ") + summary));
    const QJsonObject status = emu.status(Device);
    const int stored = status.value(QStringLiteral("fwPackets")).toInt();
    QVERIFY2(fwfixture::storedPayload(emu, Device) == fwfixture::paddedPayload(file, stored),
             qPrintable(context + QStringLiteral("the device holds other bytes; ") + summary));
    // "New firware was uploaded." only over the whole payload; an upload
    // that ends otherwise says so.
    if (run.end == exch::PumpStep::Complete || run.end == exch::PumpStep::CompleteInDoubt)
        QVERIFY2(
            stored == packets && status.value(QStringLiteral("uploads")).toInt() == 1,
            qPrintable(context +
                       QStringLiteral("complete, but the device stored %1 of %2 packets; ").arg(stored).arg(packets) +
                       summary));
    QVERIFY2(exch::pumpEnded(run.end), qPrintable(context + QStringLiteral("no end the user is told of; ") + summary));
    // The device restarts on the last packet: when its answer is lost,
    // nothing answers the copies, and the upload ends unconfirmed. On a mild
    // profile nothing else may end it; any other failure on the others is
    // counted here, to be seen.
    const bool whole = run.end == exch::PumpStep::Complete ||
                       (run.end == exch::PumpStep::Unconfirmed && run.index == packets - 1 && stored == packets);
    QVERIFY2(whole || !profile.mild,
             qPrintable(context + QStringLiteral("ended without the whole upload; ") + summary));
    if (!whole)
        qWarning("%s", qPrintable(context + QStringLiteral("ended without the whole upload; ") + summary));
}

QTEST_GUILESS_MAIN(TestFirmwareLossy)
#include "tst_firmwarelossy.moc"
