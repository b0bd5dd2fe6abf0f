// Firmware uploads over a bad link: a share of the packets lost on the way
// to the device, a share of the acknowledgements lost on the way back, and
// every acknowledgement late by up to twice the pump's window, so that
// answers to a packet's copies overtake each other and come while the next
// packet is in flight. With a device that echoes the packet index and with
// one that puts 0 there, whatever the seed: the device gets every packet in
// order and the whole payload, and the upload completes. Runs inside its own
// network namespace (tests/netns-run.sh).
//
// By default each case runs on the length and the seeds that once showed a
// fault. TARV_LOSSY_SHARD=i/n (the `long` label) runs every seed at 64 and
// 255 packets, rows i, i + n, ... of them; TARV_LOSSY_SEEDS=a,b,... runs the
// given seeds instead, TARV_LOSSY_PACKETS=n uploads of n packets. A failure
// names its seed.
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
const QString Path = QStringLiteral("in=20 out=20 delay=0-400");

struct Case
{
    bool echoes;
    int packets;
    QList<quint32> seeds;
};

// The cases of the default program: the length and the seeds on which the
// pump once skipped packets (a device that echoes taken for one that does
// not; a late answer to a copy taken for the next packet's).
const QList<Case> DefaultCases = {
    {true, 16, {13, 18, 20}},
    {false, 16, {1, 3, 5}},
};
const QList<quint32> AllSeeds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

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
    QTest::addColumn<bool>("echoes");
    QTest::addColumn<int>("packets");
    QTest::addColumn<quint32>("seed");

    // "i/n": shard i of n.
    const QStringList shard = qEnvironmentVariable("TARV_LOSSY_SHARD").split(QLatin1Char('/'));
    const int shards = shard.size() == 2 ? std::max(1, shard.at(1).toInt()) : 0;
    const int ownShard = shards > 0 ? shard.at(0).toInt() : 0;
    QList<Case> cases = DefaultCases;
    if (shards > 0)
        cases = {{false, 255, AllSeeds}, {true, 255, AllSeeds}, {false, 64, AllSeeds}, {true, 64, AllSeeds}};
    const QList<quint32> chosen = seedsFromEnvironment();
    const int length = qEnvironmentVariableIntValue("TARV_LOSSY_PACKETS");
    int row = 0;
    for (const Case &c : std::as_const(cases)) {
        for (quint32 seed : chosen.isEmpty() ? c.seeds : chosen) {
            // The long rows dealt out over the shards, one by one.
            if (shards > 0 && row++ % shards != ownShard)
                continue;
            const QString name = QStringLiteral("%1, %2 packets, seed %3")
                                     .arg(c.echoes ? QStringLiteral("echoes") : QStringLiteral("index 0"))
                                     .arg(length > 0 ? length : c.packets)
                                     .arg(seed);
            QTest::newRow(qPrintable(name)) << c.echoes << (length > 0 ? length : c.packets) << seed;
        }
    }
}

void TestFirmwareLossy::upload()
{
    QFETCH(bool, echoes);
    QFETCH(int, packets);
    QFETCH(quint32, seed);
    const QString context =
        QStringLiteral("%1 (lossy seed=%2 %3): ").arg(QString::fromLatin1(QTest::currentDataTag())).arg(seed).arg(Path);

    EmulatorProcess emu;
    QVERIFY2(emu.start({echoes ? Device : Device + QStringLiteral(",ackIndex=0")}), qPrintable(emu.errorString()));
    DeviceLink link;
    link.setDestination(DeviceAddress);
    const FirmwareFile file = fileOf(packets);
    QCOMPARE(exch::firmwareLogin(link, file, QStringLiteral("admin")).status, exch::Status::Done);
    QCOMPARE(emu.command(QStringLiteral("lossy %1 firmware seed=%2 %3").arg(Device).arg(seed).arg(Path)),
             QStringLiteral("ok lossy 1"));

    // No packet may take more than the 51 silent ticks that end the upload.
    const fwfixture::PumpRun run = fwfixture::pumpUntilEnd(link, file, packets * 60, TickMs);
    const QString summary = QStringLiteral("ended %1 at packet %2 after %3 ticks and %4 waiting ones, %5 ms; %6")
                                .arg(int(run.end))
                                .arg(run.index)
                                .arg(run.ticks)
                                .arg(run.waits)
                                .arg(run.ms)
                                .arg(emu.command(QStringLiteral("lossystats 1")));
    qInfo("%s", qPrintable(context + summary));

    const QString gap = fwfixture::firstGap(fwfixture::receivedPackets(emu, Device));
    QVERIFY2(gap.isEmpty(), qPrintable(context + gap + QStringLiteral("; ") + summary));
    const QString order = fwfixture::checkPackets(emu, file, Device);
    QVERIFY2(order.isEmpty(), qPrintable(context + order + QStringLiteral("; ") + summary));
    const QJsonObject status = emu.status(Device);
    const int stored = status.value(QStringLiteral("fwPackets")).toInt();
    QVERIFY2(fwfixture::storedPayload(emu, Device) == fwfixture::paddedPayload(file, stored),
             qPrintable(context + QStringLiteral("the device holds other bytes; ") + summary));
    QVERIFY2(stored == packets && status.value(QStringLiteral("uploads")).toInt() == 1,
             qPrintable(context + QStringLiteral("the device stored %1 of %2 packets; ").arg(stored).arg(packets) +
                        summary));
    // "New firware was uploaded." over the whole payload. The device restarts
    // on the last packet: when its answer is lost, nothing answers the
    // repeats, and the upload ends with the timeout at that packet.
    const bool lastAnswerLost = run.end == exch::PumpStep::TimedOut && run.index == packets - 1;
    QVERIFY2(run.end == exch::PumpStep::Complete || lastAnswerLost, qPrintable(context + summary));
}

QTEST_GUILESS_MAIN(TestFirmwareLossy)
#include "tst_firmwarelossy.moc"
