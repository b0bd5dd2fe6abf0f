// The monitor logins under the emulated device's chaos mode: "&Monitor"
// followed by refresh ticks, refresh ticks alone (also after three silent
// ones), and background logging's ticks, each on one link as the main window
// runs them.
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include "chaosfixture.h"
#include "exchange/devicelink.h"
#include "exchange/monitorops.h"
#include "link/devicepacket.h"

using chaos::Bench;
using chaos::Row;
using chaos::Run;
using chaos::Step;
using exch::Status;

namespace
{
constexpr std::uint16_t Port = packet::MonitorPort;
const QList<Step> LoginSteps{{Port, "1,0,1"}, {Port, "1,0,3"}};
constexpr int Runs = 3;

// The monitor waits: "&Monitor" and a background tick 200 + 200 and
// 1000 more, then 200 + 500 and 1000 more; a refresh tick 200 + 200 and
// 200 + 200, each with 500 more once three ticks in a row went unanswered.
constexpr qint64 FirstWaits = 200 + 200 + 1000 + 200 + 500 + 1000;
qint64 refreshWaits(int misses)
{
    return 200 + 200 + 200 + 200 + (misses >= 3 ? 2 * 500 : 0);
}

// Every record of the device carries these bytes, so a record taken shows
// whether it is the device's.
constexpr int MarkAt = 1180;
const QByteArray Mark = QByteArray::fromHex("c4a05f0e11223344556677889900aabb");

} // namespace

class TestChaosMonitor : public chaos::Program
{
    Q_OBJECT
private slots:
    void table_data();
    void table();
};

void TestChaosMonitor::table_data()
{
    chaos::addColumns();
    chaos::addRows(QStringLiteral("monitor"), LoginSteps);
    chaos::addRows(QStringLiteral("refresh"), LoginSteps);
    // Refresh ticks after three silent ones: each read gets a second, strict one.
    chaos::addRows(QStringLiteral("late refresh"), LoginSteps);
    chaos::addRows(QStringLiteral("background"), LoginSteps);
}

void TestChaosMonitor::table()
{
    const Row row = chaos::fetchRow();
    Bench bench;
    QVERIFY(bench.start());
    QVERIFY(bench.ok(QStringLiteral("recordbytes %1 %2 hex:%3")
                         .arg(chaos::deviceText())
                         .arg(MarkAt)
                         .arg(QString::fromLatin1(Mark.toHex()))));
    QVERIFY(bench.arm(row, LoginSteps, Port));
    const QJsonObject start = bench.status();
    const chaos::Login login(LoginSteps, start);
    const QString serial = start.value(QStringLiteral("serial")).toString();

    DeviceLink link;
    link.setDestination(chaos::Device);
    int refreshMisses = row.exchange == QLatin1String("late refresh") ? 3 : 0;
    for (int i = 0; i < Runs; ++i) {
        const qint64 samples = bench.status().value(QStringLiteral("monitorSamples")).toInteger();
        QSignalSpy gaveUp(&link, &DeviceLink::gaveUp);
        Run run = chaos::begin(bench, i);
        exch::Outcome o;
        qint64 waits = FirstWaits;
        // Whether this login ends a silence with its own reported read: the
        // windows rely on the link's message then (a refresh tick only once
        // three in a row went unanswered).
        bool reports = true;
        if (row.exchange == QLatin1String("background")) {
            o = exch::monitorBackgroundSample(link, chaos::password());
        } else if (row.exchange == QLatin1String("monitor") && i == 0) {
            o = exch::monitorFirstRecord(link, chaos::password());
        } else {
            waits = refreshWaits(refreshMisses);
            reports = refreshMisses >= 3;
            o = exch::monitorRefreshSample(link, chaos::password(), refreshMisses);
            // As the window counts: every tick without a record.
            refreshMisses = o.ok() ? 0 : refreshMisses + 1;
        }
        chaos::end(bench, &run);
        const QJsonObject after = bench.status();
        QVERIFY2(run.took <= chaos::budget(waits), qPrintable(chaos::explain(run, o, QStringLiteral("too slow"))));
        const QString broken = login.broken(run, o, after);
        QVERIFY2(broken.isEmpty(), qPrintable(chaos::explain(run, o, broken)));
        switch (o.status) {
        case Status::Done: {
            // Shown (or logged) only when it is the record the device just gave.
            const bool corrupted = chaos::corruptedInto(run.requests, QStringLiteral("1,0,6"));
            QVERIFY2(corrupted || (o.data.size() == packet::ImageSize && o.data.mid(MarkAt, Mark.size()) == Mark &&
                                   QString::fromLatin1(o.data.mid(5, 6).toHex()).toUpper() == serial),
                     qPrintable(chaos::explain(run, o, QStringLiteral("a record the device did not send"))));
            QVERIFY2(corrupted || after.value(QStringLiteral("monitorSamples")).toInteger() > samples,
                     qPrintable(chaos::explain(run, o, QStringLiteral("a record of no sample"))));
            break;
        }
        case Status::WrongPassword: // the login's verdicts: checked above
        case Status::Blocked:
        case Status::NotDevice:
            break;
        case Status::NoReply: // the no-reply message, or a refresh tick counted
            // A record cut short is reported by the window itself.
            if (reports && o.data.isEmpty())
                QVERIFY2(gaveUp.contains(QVariantList{true}),
                         qPrintable(chaos::explain(run, o, QStringLiteral("silent device, no message"))));
            break;
        case Status::Refused: // "Tarv device sent an unexpected reply."
            QVERIFY2(
                !chaos::copiedChallenge(run, o.data),
                qPrintable(chaos::explain(run, o, QStringLiteral("a copy of the challenge taken for the verdict"))));
            break;
        }
    }
}

QTEST_GUILESS_MAIN(TestChaosMonitor)
#include "tst_chaos_monitor.moc"
