// The device-log downloads under the emulated device's chaos mode: the
// error log from the configuration editor and the success log from the
// monitor window, each three times on the window's one link.
#include <QJsonObject>
#include <QtTest>

#include <memory>

#include "chaosfixture.h"
#include "exchange/devicelink.h"
#include "exchange/logops.h"
#include "link/devicepacket.h"
#include "link/logpage.h"

using chaos::Bench;
using chaos::Row;
using chaos::Run;
using chaos::Step;
using exch::DeviceLog;
using exch::Status;

namespace
{
constexpr std::uint16_t Port = packet::MonitorPort;
const QList<Step> ErrorSteps{{Port, "2,0,1"}, {Port, "2,0,12"}, {Port, "2,0,140"}};
const QList<Step> SuccessSteps{{Port, "2,0,1"}, {Port, "2,0,11"}, {Port, "2,0,139"}};
constexpr int Runs = 3;
// Two pages: the second is asked for.
constexpr int Entries = 30;
constexpr int EntrySize = 68;
constexpr int EntriesAt = 4;

// The device-log waits for each of the three requests: the editor 500
// and 800 more; the monitor window 200 and 5 (error log) or 3 (success log)
// times 100 more.
constexpr qint64 EditorWaits = 3 * (500 + 800);
constexpr qint64 MonitorSuccessWaits = 3 * (200 + 3 * 100);

QString entryText(int k)
{
    return QStringLiteral("entry %1").arg(k);
}

// Entry k as the download holds it equals the device's entry k.
bool entryIsTheDevices(const exch::LogDownload &d, int k)
{
    const QByteArray &page = k < logpage::EntriesPerPage ? d.firstPage : d.secondPage;
    const QByteArray e = page.mid(EntriesAt + EntrySize * (k % logpage::EntriesPerPage), EntrySize);
    const quint32 time = quint32(quint8(e.at(0))) << 24 | quint32(quint8(e.at(1))) << 16 |
                         quint32(quint8(e.at(2))) << 8 | quint32(quint8(e.at(3)));
    return time == quint32(1000 + k) && e.mid(4).startsWith(entryText(k).toLatin1());
}

} // namespace

class TestChaosLogs : public chaos::Program
{
    Q_OBJECT
private slots:
    void table_data();
    void table();
};

void TestChaosLogs::table_data()
{
    chaos::addColumns();
    chaos::addRows(QStringLiteral("editor log"), ErrorSteps);
    chaos::addRows(QStringLiteral("monitor log"), SuccessSteps);
}

void TestChaosLogs::table()
{
    const Row row = chaos::fetchRow();
    const bool editor = row.exchange == QLatin1String("editor log");
    const QList<Step> &steps = editor ? ErrorSteps : SuccessSteps;
    const DeviceLog log = editor ? DeviceLog::Error : DeviceLog::Success;
    const char *logName = editor ? "error" : "success";

    Bench bench;
    QVERIFY(bench.start());
    QVERIFY(bench.ok(QStringLiteral("log %1 %2 clear").arg(chaos::deviceText(), QLatin1String(logName))));
    for (int k = 0; k < Entries; ++k)
        QVERIFY(bench.ok(QStringLiteral("log %1 %2 add %3 %4")
                             .arg(chaos::deviceText(), QLatin1String(logName))
                             .arg(1000 + k)
                             .arg(entryText(k))));
    QVERIFY(bench.arm(row, steps, Port));
    const chaos::Login login(steps, bench.status(), QStringLiteral("2,0,2"));

    std::unique_ptr<DeviceLink> link(editor ? DeviceLink::forEditor(nullptr) : DeviceLink::forMonitor(nullptr));
    link->setDestination(chaos::Device);
    for (int i = 0; i < Runs; ++i) {
        Run run = chaos::begin(bench, i);
        const exch::LogDownload d = editor ? exch::editorDownloadLog(*link, chaos::password(), log)
                                           : exch::monitorDownloadLog(*link, chaos::password(), log);
        chaos::end(bench, &run);
        const exch::Outcome &o = d.outcome;
        QVERIFY2(run.took <= chaos::budget(editor ? EditorWaits : MonitorSuccessWaits),
                 qPrintable(chaos::explain(run, o, QStringLiteral("too slow"))));
        const QString broken = login.broken(run, o, bench.status());
        QVERIFY2(broken.isEmpty(), qPrintable(chaos::explain(run, o, broken)));
        switch (o.status) {
        case Status::Done: {
            // The viewer opens: every entry it shows is the device's.
            QVERIFY2(d.count == Entries, qPrintable(chaos::explain(run, o, QStringLiteral("count %1").arg(d.count))));
            const int shown = d.secondPageMissing ? logpage::EntriesPerPage : Entries;
            for (int k = 0; k < shown; ++k)
                QVERIFY2(entryIsTheDevices(d, k),
                         qPrintable(chaos::explain(run, o, QStringLiteral("entry %1 is not the device's").arg(k))));
            if (d.secondPageMissing) // the no-reply text, then the first page's entries
                QVERIFY2(d.secondPage == QByteArray(d.secondPage.size(), '\0'),
                         qPrintable(chaos::explain(run, o, QStringLiteral("a second page that did not come"))));
            break;
        }
        case Status::WrongPassword: // the login's verdicts: checked above
        case Status::Blocked:
        case Status::NotDevice:
            break;
        case Status::Refused: // no viewer; "Tarv device sent an unexpected reply."
        case Status::NoReply: // the no-reply text, no viewer
            QVERIFY2(d.firstPage == QByteArray(d.firstPage.size(), '\0'),
                     qPrintable(chaos::explain(run, o, QStringLiteral("a page kept from a failed download"))));
            break;
        }
    }
}

QTEST_GUILESS_MAIN(TestChaosLogs)
#include "tst_chaos_logs.moc"
