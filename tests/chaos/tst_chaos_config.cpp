// The configuration exchanges under the emulated device's chaos mode: the
// main window's read with its late path, the editor's write and the editor's
// recovery. Each row runs its exchange several times on one link, as the
// windows do, so what a fault leaves behind meets the next run.
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "chaosfixture.h"
#include "config/core/configfields.h"
#include "exchange/configtransfer.h"
#include "exchange/devicelink.h"
#include "exchange/recovery.h"
#include "link/devicepacket.h"

using chaos::Bench;
using chaos::Row;
using chaos::Run;
using chaos::Step;
using exch::Status;

namespace
{
constexpr std::uint16_t Port = packet::DevicePort;
const QList<Step> ReadSteps{{Port, "1,0,1"}, {Port, "1,0,3"}};
const QList<Step> WriteSteps{{Port, "1,0,1"}, {Port, "1,0,9"}};
const QList<Step> RecoverySteps{{Port, "2,0,7"}};
constexpr int Runs = 3;

// The waits: the read's two steps of 200 + 500 ms, each
// tick of its late path up to 500 ms (ticks every 100 ms); the editor's
// send waits 500 ms (400 more in the write) and its receive 800 ms.
constexpr qint64 ReadWaits = 2 * (200 + 500);
constexpr qint64 LateTickWaits = 100 + 500;
constexpr int LateTicks = exch::MissLimit + 1;
constexpr qint64 WriteWaits = 2 * (500 + 400 + 800);
constexpr qint64 EditorRecoveryWaits = 500 + 800;

// Bytes the write carries that the device keeps as they came: the editor's
// part of the image without the password block, which the device clears.
constexpr int EditorBytes = 1098;
constexpr int BlockAt = 409;
constexpr int BlockSize = 16;

QByteArray editorPart(QByteArray image)
{
    image.truncate(EditorBytes);
    image.replace(BlockAt, BlockSize, QByteArray(BlockSize, '\0'));
    return image;
}
} // namespace

class TestChaosConfig : public chaos::Program
{
    Q_OBJECT
private slots:
    void table_data();
    void table();

private:
    void read(Bench &bench, const Row &row);
    void write(Bench &bench, const Row &row);
    void recovery(Bench &bench, const Row &row);
};

void TestChaosConfig::table_data()
{
    chaos::addColumns();
    chaos::addRows(QStringLiteral("read"), ReadSteps);
    chaos::addRows(QStringLiteral("write"), WriteSteps);
    chaos::addRows(QStringLiteral("editor recovery"), RecoverySteps);
}

void TestChaosConfig::table()
{
    const Row row = chaos::fetchRow();
    Bench bench;
    // The device decodes the password block with the tool's own addend.
    QVERIFY(bench.start({}, {QStringLiteral("--addend"), QString::number(PasswordBlockAddend)}));
    if (row.exchange == QLatin1String("read"))
        read(bench, row);
    else if (row.exchange == QLatin1String("write"))
        write(bench, row);
    else if (row.exchange == QLatin1String("editor recovery"))
        recovery(bench, row);
    else
        QFAIL("no such exchange");
}

void TestChaosConfig::read(Bench &bench, const Row &row)
{
    QVERIFY(bench.arm(row, ReadSteps, Port));
    const chaos::Login login(ReadSteps, bench.status());
    const QByteArray image = bench.image();
    QCOMPARE(image.size(), packet::ImageSize);
    DeviceLink link;
    link.setDestination(chaos::Device);
    for (int i = 0; i < Runs; ++i) {
        Run run = chaos::begin(bench, i);
        const exch::ConfigRead r = exch::readConfig(link, chaos::password());
        exch::Outcome o = r.outcome;
        // The late path: the window's ticks of packet slot ConfigReply.
        int ticks = 0;
        int silentTicks = 0;
        while (r.pending) {
            ++ticks;
            const std::optional<exch::Outcome> late = exch::configReplyTick(link, &silentTicks);
            if (late) {
                o = *late;
                break;
            }
            QVERIFY2(ticks <= LateTicks, "the late path outlives its 51 silent ticks");
        }
        chaos::end(bench, &run);
        QVERIFY2(!link.packetTimerRunning(exch::PacketSlot::ConfigReply),
                 qPrintable(chaos::explain(run, o, QStringLiteral("packet slot 3 left running"))));
        QVERIFY2(run.took <= chaos::budget(ReadWaits + ticks * LateTickWaits),
                 qPrintable(chaos::explain(run, o, QStringLiteral("too slow (%1 late ticks)").arg(ticks))));
        const QString broken = login.broken(run, o, bench.status());
        QVERIFY2(broken.isEmpty(), qPrintable(chaos::explain(run, o, broken)));
        switch (o.status) {
        case Status::Done: // the editor opens with this image
            QVERIFY2(o.data == image || chaos::corruptedInto(run.requests, QStringLiteral("1,0,6")),
                     qPrintable(chaos::explain(run, o, QStringLiteral("an image the device does not hold"))));
            break;
        case Status::Refused: // no challenge, or the late path's unrelated datagram: no message
            QVERIFY2(
                !chaos::copiedChallenge(run, o.data),
                qPrintable(chaos::explain(run, o, QStringLiteral("a copy of the challenge taken for the verdict"))));
            break;
        case Status::NoReply:       // "There is no reply from tarv device."
        case Status::WrongPassword: // the login's verdicts: checked above
        case Status::Blocked:
        case Status::NotDevice:
            break;
        }
    }
}

void TestChaosConfig::write(Bench &bench, const Row &row)
{
    QVERIFY(bench.arm(row, WriteSteps, Port));
    const QJsonObject start = bench.status();
    const chaos::Login login(WriteSteps, start);
    const PasswordBlock block = makePasswordBlock(chaos::password(), start.value(QStringLiteral("serial")).toString());
    std::unique_ptr<DeviceLink> link(DeviceLink::forEditor(nullptr));
    link->setDestination(chaos::Device);
    for (int i = 0; i < Runs; ++i) {
        // Each run writes something new, so a write that did not happen shows.
        QByteArray image = bench.image();
        QCOMPARE(image.size(), packet::ImageSize);
        image.replace(1000, 16, QByteArray(16, char(0xA0 + i)));
        image.replace(BlockAt, BlockSize, QByteArray(reinterpret_cast<const char *>(block.data()), BlockSize));
        const int writes = bench.status().value(QStringLiteral("configWrites")).toInt();

        Run run = chaos::begin(bench, i);
        const exch::Outcome o = exch::writeConfig(*link, image, chaos::password());
        chaos::end(bench, &run);
        const QJsonObject after = bench.status();
        QVERIFY2(run.took <= chaos::budget(WriteWaits), qPrintable(chaos::explain(run, o, QStringLiteral("too slow"))));
        const QString broken = login.broken(run, o, after);
        QVERIFY2(broken.isEmpty(), qPrintable(chaos::explain(run, o, broken)));
        QVERIFY2(after.value(QStringLiteral("password")).toString() == chaos::password(),
                 qPrintable(chaos::explain(run, o, QStringLiteral("the device took another password"))));
        switch (o.status) {
        case Status::Done: // "New configuration was accepted."
            QVERIFY2(after.value(QStringLiteral("configWrites")).toInt() == writes + 1,
                     qPrintable(chaos::explain(run, o, QStringLiteral("accepted reported, nothing written"))));
            QVERIFY2(editorPart(bench.image()) == editorPart(image),
                     qPrintable(chaos::explain(run, o, QStringLiteral("the device holds another image"))));
            break;
        case Status::Refused:       // "New configuration wasn't accepted."
        case Status::NoReply:       // "There is no reply from tarv device."
        case Status::WrongPassword: // the login's verdicts: checked above
        case Status::Blocked:
        case Status::NotDevice:
            break;
        }
    }
}

void TestChaosConfig::recovery(Bench &bench, const Row &row)
{
    QVERIFY(bench.arm(row, RecoverySteps, Port));
    std::unique_ptr<DeviceLink> link(DeviceLink::forEditor(nullptr));
    link->setDestination(chaos::Device);
    for (int i = 0; i < Runs; ++i) {
        QVERIFY(bench.ok(QStringLiteral("block ") + chaos::deviceText()));
        const QJsonObject blocked = bench.status();
        QByteArray code = QByteArray::fromHex(blocked.value(QStringLiteral("recoveryCode")).toString().toLatin1());
        QCOMPARE(code.size(), 16);
        // The middle run sends a wrong code: the device stays blocked.
        const bool right = i != 1;
        if (!right)
            code[0] = char(code.at(0) ^ 0x01);
        Run run = chaos::begin(bench, i);
        const exch::Outcome o = exch::editorRecovery(*link, code);
        chaos::end(bench, &run);
        const QJsonObject after = bench.status();
        QVERIFY2(run.took <= chaos::budget(EditorRecoveryWaits),
                 qPrintable(chaos::explain(run, o, QStringLiteral("too slow"))));
        switch (o.status) {
        case Status::Done: // "Tarv device is now unblocked."
            QVERIFY2(right && chaos::unblocked(blocked, after),
                     qPrintable(chaos::explain(run, o, QStringLiteral("unblocked reported, still blocked"))));
            break;
        case Status::Refused: // RecoveryRefused: "You entered wrong recovery seqvence."; else nothing
            if (packet::isMessage(o.data, packet::RecoveryRefused))
                QVERIFY2(!right || chaos::justified(run, QStringLiteral("2,0,4")),
                         qPrintable(chaos::explain(run, o, QStringLiteral("a refusal the device never said"))));
            break;
        case Status::NoReply: // "There is no reply from tarv device."
            break;
        default:
            QFAIL(qPrintable(chaos::explain(run, o, QStringLiteral("not an outcome of the recovery"))));
        }
    }
}

QTEST_GUILESS_MAIN(TestChaosConfig)
#include "tst_chaos_config.moc"
