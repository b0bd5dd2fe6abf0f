// The main window's short exchanges under the emulated device's chaos mode:
// the on-line check, the probe, defaults and the recovery of a blocked
// device. Each row runs its exchange several times on one link, as the
// window does, so what a fault leaves behind meets the next run.
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include "chaosfixture.h"
#include "exchange/devicecontrol.h"
#include "exchange/devicelink.h"
#include "exchange/devicesearch.h"
#include "exchange/recovery.h"
#include "link/devicepacket.h"
#include "support/spies.h"

using chaos::Bench;
using chaos::Row;
using chaos::Run;
using chaos::Step;
using exch::Status;

namespace
{
constexpr std::uint16_t Port = packet::DevicePort;
const QList<Step> OnlineSteps{{Port, "73,0,0"}};
const QList<Step> ProbeSteps{{Port, "1,0,1"}};
const QList<Step> DefaultsSteps{{Port, "1,0,1"}, {Port, "1,0,8"}};
const QList<Step> RecoverySteps{{Port, "2,0,7"}};
// Each row runs its exchange three times in a row on the one DeviceLink its method creates, so a
// reply a fault delayed in one run can reach the next one.
constexpr int Runs = 3;

// The waits of each exchange.
constexpr qint64 OnlineWaits = 500;
constexpr qint64 ProbeWaits = 200 + 500;
// Each budget is the sum of the exchange's own waits; for defaults, 200 + 200 + 1000 + 200 + 200 +
// 1000 gives 2800 ms, which chaos::budget turns into the bound on each run's run.took.
constexpr qint64 DefaultsWaits = 200 + 200 + 1000 + 200 + 200 + 1000;
constexpr qint64 RecoveryWaits = 200 + 1000;

} // namespace

class TestChaosMain : public chaos::Program
{
    Q_OBJECT
private slots:
    void table_data();
    void table();

private:
    // Each helper arms the row's fault on its own steps, then runs its exchange Runs times on one
    // link, checking the time against its budget and the outcome against the device's own status.
    void online(Bench &bench, const Row &row);
    void probe(Bench &bench, const Row &row);
    void defaults(Bench &bench, const Row &row);
    void recovery(Bench &bench, const Row &row);
};

void TestChaosMain::table_data()
{
    // The columns must exist before any row is added.
    chaos::addColumns();
    chaos::addRows(QStringLiteral("online"), OnlineSteps);
    // A DeviceInfo of an earlier check, left waiting, made a later check "ON Line".
    const QString mixed = chaos::allFaults().join(QLatin1Char(','));
    // These two rows fix their seeds, so the same runs repeat on every test pass.
    chaos::addPinned(QStringLiteral("online"), OnlineSteps, -1, mixed, 3921633032u, 40);
    chaos::addPinned(QStringLiteral("online"), OnlineSteps, -1, mixed, 3836312200u, 40);
    chaos::addRows(QStringLiteral("probe"), ProbeSteps);
    chaos::addRows(QStringLiteral("defaults"), DefaultsSteps);
    chaos::addRows(QStringLiteral("recovery"), RecoverySteps);
}

void TestChaosMain::table()
{
    const Row row = chaos::fetchRow();
    // A new Bench for each row, started before the helper arms it; a failed start ends the row
    // before any exchange runs.
    Bench bench;
    QVERIFY(bench.start());
    // The row's exchange name picks the helper; a name that matches none of the four fails the
    // row.
    if (row.exchange == QLatin1String("online"))
        online(bench, row);
    else if (row.exchange == QLatin1String("probe"))
        probe(bench, row);
    else if (row.exchange == QLatin1String("defaults"))
        defaults(bench, row);
    else if (row.exchange == QLatin1String("recovery"))
        recovery(bench, row);
    else
        QFAIL("no such exchange");
}

void TestChaosMain::online(Bench &bench, const Row &row)
{
    // The status taken after arming but before any run gives the serial number that every later
    // DeviceInfo must match.
    QVERIFY(bench.arm(row, OnlineSteps, Port));
    const QJsonObject device = bench.status();
    DeviceLink link;
    for (int i = 0; i < Runs; ++i) {
        Run run = chaos::begin(bench, i);
        // The check takes the destination itself, so this link is never given one.
        const exch::Outcome o = exch::checkOnline(link, chaos::Device);
        chaos::end(bench, &run);
        QVERIFY2(run.took <= chaos::budget(OnlineWaits),
                 qPrintable(chaos::explain(run, o, QStringLiteral("too slow"))));
        QVERIFY2(o.status == Status::Done || o.status == Status::Refused || o.status == Status::NoReply,
                 qPrintable(chaos::explain(run, o, QStringLiteral("not an outcome of the check"))));
        if (!o.ok())
            continue; // the window shows "OFF Line"
        QVERIFY2(chaos::justified(run, QStringLiteral("73,0,0")),
                 qPrintable(chaos::explain(run, o, QStringLiteral("on line without a DeviceInfo from the device"))));
        // A reply shorter than 7 bytes skips the address check; a longer one must hold exactly
        // these four bytes at offsets 3 to 6.
        QVERIFY2(o.data.size() < 7 || o.data.mid(3, 4) == QByteArray::fromHex("7f000002"),
                 qPrintable(chaos::explain(run, o, QStringLiteral("another address in the DeviceInfo"))));
        // The serial number is compared only when the reply has at least 14 bytes.
        if (o.data.size() >= 14)
            QVERIFY2(exch::deviceInfoSerial(o.data) == device.value(QStringLiteral("serial")).toString(),
                     qPrintable(chaos::explain(run, o, QStringLiteral("another serial number"))));
    }
}

void TestChaosMain::probe(Bench &bench, const Row &row)
{
    QVERIFY(bench.arm(row, ProbeSteps, Port));
    DeviceLink link;
    for (int i = 0; i < Runs; ++i) {
        // The spy is made again for each run, so it sees only that run's gaveUp signals.
        QSignalSpy gaveUp(&link, &DeviceLink::gaveUp);
        Run run = chaos::begin(bench, i);
        const exch::Outcome o = exch::probeDevice(link, chaos::Device);
        chaos::end(bench, &run);
        // The device's last issued challenge is read after the run ends, so it includes any
        // challenge issued during this run.
        const QString issued =
            bench.status().value(QStringLiteral("challenges")).toObject().value(QStringLiteral("device")).toString();
        QVERIFY2(run.took <= chaos::budget(ProbeWaits), qPrintable(chaos::explain(run, o, QStringLiteral("too slow"))));
        switch (o.status) {
        case Status::Done:
            // Direct mode: only on the challenge the device issued last.
            QVERIFY2(QString::fromLatin1(o.data.toHex()).compare(issued, Qt::CaseInsensitive) == 0,
                     qPrintable(chaos::explain(run, o,
                                               QStringLiteral("a challenge the device did not issue: ") +
                                                   QString::fromLatin1(o.data.toHex()))));
            break;
        case Status::NoReply:
            // The window relies on the link's no-reply message.
            QVERIFY2(gaveUps(gaveUp).contains(true),
                     qPrintable(chaos::explain(run, o, QStringLiteral("silent device, no message"))));
            break;
        case Status::Refused: // table mode, no message
            break;
        // WrongPassword, Blocked and NotDevice are not results of a probe, so they fail the row.
        default:
            QFAIL(qPrintable(chaos::explain(run, o, QStringLiteral("not an outcome of the probe"))));
        }
    }
}

void TestChaosMain::defaults(Bench &bench, const Row &row)
{
    QVERIFY(bench.arm(row, DefaultsSteps, Port));
    const chaos::Login login(DefaultsSteps, bench.status());
    DeviceLink link;
    for (int i = 0; i < Runs; ++i) {
        // The counter is read before each run, so Done must raise it by exactly one, for example
        // from 2 to 3.
        const int before = bench.status().value(QStringLiteral("defaultsDone")).toInt();
        Run run = chaos::begin(bench, i);
        const exch::Outcome o = exch::restoreDefaults(link, chaos::Device, chaos::password());
        chaos::end(bench, &run);
        const QJsonObject after = bench.status();
        QVERIFY2(run.took <= chaos::budget(DefaultsWaits),
                 qPrintable(chaos::explain(run, o, QStringLiteral("too slow"))));
        const QString broken = login.broken(run, o, after);
        QVERIFY2(broken.isEmpty(), qPrintable(chaos::explain(run, o, broken)));
        switch (o.status) {
        case Status::Done:
            QVERIFY2(after.value(QStringLiteral("defaultsDone")).toInt() == before + 1,
                     qPrintable(chaos::explain(run, o, QStringLiteral("defaults reported, not restored"))));
            break;
        case Status::WrongPassword: // the login's verdicts: checked above
        case Status::Blocked:
        case Status::NotDevice:
            break;
        case Status::Refused:   // "Error: Default values can't  be set."
        case Status::NoReply: { // the same message
            // A device that restored its defaults and said so, whole and in
            // time, must not be reported as refusing.
            const QList<chaos::Request> answers = run.of(DefaultsSteps.at(1));
            // The run counts as confirmed only if the counter rose by one and exactly one request
            // of the second step was made, with no fault marked on it, and that request carried
            // 1,0,6.
            const bool confirmed = after.value(QStringLiteral("defaultsDone")).toInt() == before + 1 &&
                                   answers.size() == 1 && answers.at(0).mark.fault.isEmpty() &&
                                   answers.at(0).carried(QStringLiteral("1,0,6"), 7);
            QVERIFY2(!confirmed, qPrintable(chaos::explain(run, o,
                                                           QStringLiteral("restored and confirmed, "
                                                                          "reported as failed"))));
            break;
        }
        }
    }
}

void TestChaosMain::recovery(Bench &bench, const Row &row)
{
    QVERIFY(bench.arm(row, RecoverySteps, Port));
    DeviceLink link;
    for (int i = 0; i < Runs; ++i) {
        // Every run blocks the device again first, so each recovery starts from a blocked device
        // with a fresh recovery code.
        QVERIFY(bench.ok(QStringLiteral("block ") + chaos::deviceText()));
        const QJsonObject blocked = bench.status();
        QString sequence = blocked.value(QStringLiteral("recoveryCode")).toString().toUpper();
        // The recovery code must be 32 characters long, or the sequence typed below is not the one
        // the device expects.
        QCOMPARE(sequence.size(), 32);
        // The middle run types a wrong sequence: the device stays blocked.
        const bool right = i != 1;
        if (!right)
            sequence[0] = sequence.at(0) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        QSignalSpy gaveUp(&link, &DeviceLink::gaveUp);
        Run run = chaos::begin(bench, i);
        const exch::Outcome o = exch::sendRecovery(link, chaos::Device, sequence);
        chaos::end(bench, &run);
        const QJsonObject after = bench.status();
        QVERIFY2(run.took <= chaos::budget(RecoveryWaits),
                 qPrintable(chaos::explain(run, o, QStringLiteral("too slow"))));
        switch (o.status) {
        case Status::Done: // "Tarv device is now unblocked."
            // Done is accepted only on a run that used the right sequence and only if the status
            // shows the device unblocked.
            QVERIFY2(right && chaos::unblocked(blocked, after),
                     qPrintable(chaos::explain(run, o, QStringLiteral("unblocked reported, still blocked"))));
            break;
        case Status::WrongPassword: // "You entered wrong recovery seqvence."
            // On the wrong run this verdict is expected; on a right run it needs a 2,0,4 reply
            // from the device in the run.
            QVERIFY2(!right || chaos::justified(run, QStringLiteral("2,0,4")),
                     qPrintable(chaos::explain(run, o, QStringLiteral("a refusal the device never said"))));
            break;
        case Status::NoReply:
            QVERIFY2(gaveUps(gaveUp).contains(true),
                     qPrintable(chaos::explain(run, o, QStringLiteral("silent device, no message"))));
            break;
        case Status::Refused: // no message: the device answered something else
            break;
        // Blocked and NotDevice are not results of a recovery, so they fail the row.
        default:
            QFAIL(qPrintable(chaos::explain(run, o, QStringLiteral("not an outcome of the recovery"))));
        }
    }
}

// The test runs with a core application and no GUI, so DeviceLink's signals and the spies work
// without a window.
QTEST_GUILESS_MAIN(TestChaosMain)
#include "tst_chaos_main.moc"
