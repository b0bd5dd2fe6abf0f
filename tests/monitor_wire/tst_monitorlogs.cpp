// The device logs from the monitor window ("Error Log", "Success Log")
// against the emulated device. Runs inside its own network namespace
// (tests/netns-run.sh).
#include <QDateTime>
#include <QDir>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include "dialogs/log.h"
#include "monitorwirefixture.h"
#include "support/dialogwatch.h"
#include "support/logtime.h"

using namespace wire;

namespace
{
// Entry i of a test log: even entries carry the device's running time, odd
// ones its clock (seconds since 1900-01-01 00:00:00 UTC).
quint32 entryTime(int i)
{
    // Even entries grow by whole days plus an hour offset and 61 s per step; for i = 40 that is 40
    // * 86400 + 3600 * 16 + 2441, so 16:40:41 past day 40, as the check below expects.
    if (i % 2 == 0)
        return quint32(86400 * i + 3600 * (i % 24) + 61 * i + 1);
    // Odd entries start from one fixed clock value and step by 17 days plus 3723 s (1:02:03) per
    // index, so each carries a different date and time of day.
    return 3786825600u + quint32(i) * (86400u * 17 + 3723u);
}

QString entryText(int i)
{
    return QStringLiteral("entry %1 of the log").arg(i);
}

// Only visible viewers are counted, so a viewer closed or hidden by the window drops out of the
// count.
QList<LOG *> viewers(const Monitor &m)
{
    QList<LOG *> out;
    for (LOG *log : m.findChildren<LOG *>(QStringLiteral("logmonitoe")))
        if (log->isVisible())
            out << log;
    return out;
}

// The rows the viewer shows, "time | text", until the first empty row.
QStringList rows(const LOG &log)
{
    QStringList out;
    for (int r = 0; r < log.tableLog->rowCount(); ++r) {
        const QTableWidgetItem *time = log.tableLog->item(r, 0);
        const QTableWidgetItem *text = log.tableLog->item(r, 1);
        // A missing or empty time cell ends the list, so blank rows after the entries are not
        // compared; a missing text cell counts as empty text.
        if (!time || time->text().isEmpty())
            break;
        out << time->text() + QStringLiteral(" | ") + (text ? text->text() : QString());
    }
    return out;
}

// The entries are ordered by their raw time value, so running-time and clock entries interleave by
// number; a count of 0 gives an empty list.
QStringList expectedRows(int count, int zone)
{
    QList<int> order;
    for (int i = 0; i < count; ++i)
        order << i;
    std::sort(order.begin(), order.end(), [](int a, int b) { return entryTime(a) < entryTime(b); });
    QStringList out;
    for (int i : order)
        out << expectedLogTime(entryTime(i), zone) + QStringLiteral(" | ") + entryText(i);
    return out;
}
} // namespace

class TestMonitorLogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void timeTextsAreExact();
    void everyEntryInBothZones_data();
    void everyEntryInBothZones();
    void failures_data();
    void failures();
    void noLogWithoutALiveDevice();

private:
    // A live session of the emulated device in a window that does not
    // refresh during the test.
    Monitor *startLive(MainWindow &w);
    // Empties the emulated device's log of the given kind, then adds `count` entries built by
    // entryTime and entryText, in index order.
    void fillLog(const QString &kind, int count);

    QTemporaryDir m_dir;
    // Made anew in each init and destroyed in cleanup, so no hook, lossy setting or log carries
    // over from one test to the next.
    std::unique_ptr<EmulatorProcess> m_emu;
    UnexpectedDialogGuard dialogGuard;
};

void TestMonitorLogs::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
    QVERIFY(m_dir.isValid());
}

void TestMonitorLogs::init()
{
    dialogGuard.start();
    QVERIFY(!enterTestFolder(m_dir).isEmpty());
    QVERIFY(writeSettings({}));
    m_emu = std::make_unique<EmulatorProcess>();
    QVERIFY2(m_emu->start({deviceText()}), qPrintable(m_emu->errorString()));
}

void TestMonitorLogs::cleanup()
{
    dialogGuard.stop();
    m_emu.reset();
}

// Refresh set to 360 s so no refresh tick sends anything while a log is read.
Monitor *TestMonitorLogs::startLive(MainWindow &w)
{
    if (!connectDevice(w))
        return nullptr;
    MainWindowWidgets::find<QSpinBox>(w, "spinBoxRefr")->setValue(360);
    answerPassword(QStringLiteral("admin"));
    w.ShowMonitor();
    Monitor *m = Access::monitorWindow(w);
    return m && m->isVisible() ? m : nullptr;
}

void TestMonitorLogs::fillLog(const QString &kind, int count)
{
    QVERIFY(command(*m_emu, QStringLiteral("log 127.0.0.2 %1 clear").arg(kind)));
    for (int i = 0; i < count; ++i)
        QVERIFY(command(*m_emu,
                        QStringLiteral("log 127.0.0.2 %1 add %2 %3").arg(kind).arg(entryTime(i)).arg(entryText(i))));
}

void TestMonitorLogs::timeTextsAreExact()
{
    // Worked out apart from any code of the tool.
    QCOMPARE(expectedLogTime(entryTime(1), 0), QStringLiteral("18. 1. 2020  1:02:03"));
    QCOMPARE(expectedLogTime(entryTime(1), 1), QStringLiteral("18. 1. 2020  2:02:03"));
    QCOMPARE(expectedLogTime(entryTime(41), 0), QStringLiteral("29. 11. 2021  18:24:03"));
    QCOMPARE(expectedLogTime(entryTime(40), 1), QStringLiteral("Sys time: 40 days + 16:40:41"));
}

void TestMonitorLogs::everyEntryInBothZones_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    for (const QString &kind : {QStringLiteral("error"), QStringLiteral("success")})
        for (int count : {0, 21, 42})
            QTest::newRow(qPrintable(QStringLiteral("%1 log, %2 entries").arg(kind).arg(count))) << kind << count;
}

void TestMonitorLogs::everyEntryInBothZones()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    MainWindow w;
    Monitor *m = startLive(w);
    QVERIFY(m);
    fillLog(kind, count);
    // From here the recording holds only the datagrams of the log download.
    m_emu->clearRecord();

    const bool error = kind == QLatin1String("error");
    QTest::mouseClick(button(*m, error ? "pushButtonEL" : "pushButtonSL"), Qt::LeftButton);
    const QList<LOG *> shown = viewers(*m);
    QCOMPARE(shown.size(), 1);
    LOG *log = shown.first();
    QCOMPARE(log->windowTitle(), error ? QStringLiteral("Error LOG") : QStringLiteral("Success LOG"));
    QVERIFY(errorText(m->errorDialog()).isEmpty());
    // The viewer first shows times in zone 1; clicking radioButtonUT0 shows them again in zone 0.
    QCOMPARE(rows(*log), expectedRows(count, 1));
    log->radioButtonUT0->click();
    QCOMPARE(rows(*log), expectedRows(count, 0));

    // On the window's own link: 1472-byte requests to the device's monitor
    // port; the second page only for more than 21 entries.
    const QList<RecordedDatagram> requests = m_emu->record();
    // 21 entries still fit one page, so a second page request appears only above 21; 0 entries
    // still give two datagrams.
    QCOMPARE(requests.size(), count > 21 ? 3 : 2);
    for (const RecordedDatagram &d : requests) {
        QCOMPARE(d.bytes.size(), 1472);
        QCOMPARE(d.destinationPort, quint16(18761));
        QCOMPARE(d.destination.toString(), deviceText());
    }
    const quint8 sub = error ? 12 : 11;
    // Byte 2 of the second datagram names the log, 12 for error and 11 for success; the second
    // page adds 128, e.g. 140 for the error log, the value the "no second page" case drops.
    QCOMPARE(quint8(requests.at(1).bytes.at(2)), sub);
    if (count > 21)
        QCOMPARE(quint8(requests.at(2).bytes.at(2)), quint8(sub + 128));

    // Fetching again gives a second viewer.
    QTest::mouseClick(button(*m, error ? "pushButtonEL" : "pushButtonSL"), Qt::LeftButton);
    QCOMPARE(viewers(*m).size(), 2);
}

void TestMonitorLogs::failures_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("message");
    // Colours of the message text for the three kinds of outcome: no reply, an unusable reply, a
    // refused password.
    QTest::addColumn<int>("rowsShown"); // -1: no viewer
    QTest::addColumn<QColor>("colour");
    const QColor silence(100, 10, 10), failure(150, 10, 10), refusal(180, 30, 30);
    const QString unexpected = QStringLiteral("Tarv device sent an unexpected reply.\nThe log can't be shown.");
    const QString hook = QStringLiteral("hook 127.0.0.2 monitor ");
    QTest::newRow("password changed on the device")
        << QStringList{QStringLiteral("set 127.0.0.2 password other")} << 3 << wrongPasswordText() << -1 << refusal;
    QTest::newRow("device blocked") << QStringList{QStringLiteral("block 127.0.0.2")} << 3
                                    << QStringLiteral("Tarv device is blocked,\nYou can't read its log.") << -1
                                    << failure;
    QTest::newRow("garbage in place of the challenge")
        << QStringList{hook + QStringLiteral("2,0,1 replace 7,7,7")} << 3 << unexpected << -1 << failure;
    // Answers to a digest answer no LogRequest: passed over while the reads
    // wait, then acted on: a first page sent at once is shown, a refusal is
    // an unexpected reply; neither is silence.
    QTest::newRow("a page in place of the challenge")
        << QStringList{hook + QStringLiteral("2,0,1 replace hex:02000C0100000001656E7472792030206F6620746865206C6F67")}
        << 3 << QString() << 1 << QColor();
    // The second hook makes the early page 1472 bytes long; the page claims 42 entries, so the
    // message reports that only 21 of them could be read, yet the one viewer still opens.
    QTest::newRow("a page of 42 entries in place of the challenge")
        << QStringList{hook + QStringLiteral("2,0,1 replace hex:02000C2A00000001656E7472792030206F6620746865206C6F67"),
                       hook + QStringLiteral("2,0,1 length 1472")}
        << 3
        << QStringLiteral("Tarv device sent its log at once, without a login.\nOnly the first page could be read: 21 "
                          "of its 42 entries.")
        << 1 << failure;
    QTest::newRow("wrong password in place of the challenge")
        << QStringList{hook + QStringLiteral("2,0,1 replace 1,0,4")} << 3 << unexpected << -1 << failure;
    // Dropping the challenge leaves the reads waiting for nothing and ends in the no-reply
    // message.
    QTest::newRow("silent") << QStringList{hook + QStringLiteral("2,0,1 drop")} << 3 << noReplyText() << -1 << silence;
    // Here the challenge arrives, and it is the datagram after the digest that is dropped.
    QTest::newRow("silent after the digest")
        << QStringList{hook + QStringLiteral("2,0,12 drop")} << 3 << noReplyText() << -1 << silence;
    // A challenge from a different source is added before the real one; the download must ignore
    // it, showing all 3 entries and no message.
    QTest::newRow("challenge from another address first")
        << QStringList{hook + QStringLiteral("2,0,1 extra-other 2,0,2,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9")} << 3
        << QString() << 3 << QColor();
    // 30 entries need two pages; the second page request (sub-code 140) is dropped, so the first
    // page's 21 rows show together with the no-reply message.
    QTest::newRow("no second page") << QStringList{hook + QStringLiteral("2,0,140 drop")} << 30 << noReplyText() << 21
                                    << silence;
}

void TestMonitorLogs::failures()
{
    QFETCH(QStringList, setup);
    QFETCH(int, entries);
    QFETCH(QString, message);
    QFETCH(int, rowsShown);
    QFETCH(QColor, colour);
    MainWindow w;
    Monitor *m = startLive(w);
    QVERIFY(m);
    fillLog(QStringLiteral("error"), entries);
    for (const QString &line : setup)
        QVERIFY2(command(*m_emu, line), qPrintable(line));

    QTest::mouseClick(button(*m, "pushButtonEL"), Qt::LeftButton);
    QCOMPARE(errorText(m->errorDialog()), message);
    // The colour is only checked when a message is expected, since an empty message leaves the
    // dialog hidden.
    if (!message.isEmpty())
        QCOMPARE(m->errorDialog()->textLabelMeEr->palette().color(QPalette::WindowText), colour);
    const QList<LOG *> shown = viewers(*m);
    QCOMPARE(shown.size(), rowsShown < 0 ? 0 : 1);
    if (rowsShown >= 0)
        QCOMPARE(rows(*shown.first()), expectedRows(rowsShown, 1)); // the first page: entries 0..20
}

void TestMonitorLogs::noLogWithoutALiveDevice()
{
    MainWindow w;
    QVERIFY(connectDevice(w));
    // Cleared after the probe so any datagram recorded later comes from the log button alone.
    m_emu->clearRecord();
    // Before the first record the window built at start-up knows no device.
    Monitor *m = Access::monitorWindow(w);
    QVERIFY(m);
    m->show();
    QTest::mouseClick(button(*m, "pushButtonSL"), Qt::LeftButton);
    QCOMPARE(errorText(m->errorDialog()), Monitor::noDeviceText());
    QVERIFY(viewers(*m).isEmpty());
    // The click must fail before sending anything, not even toward an all-zero address.
    QVERIFY2(m_emu->record().isEmpty(), "nothing goes to 0.0.0.0 or anywhere else");
}

QTEST_MAIN(TestMonitorLogs)
#include "tst_monitorlogs.moc"
