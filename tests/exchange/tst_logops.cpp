// The device-log download from the configuration editor and from the
// monitor window, driven against the emulated device with no window.
#include <QElapsedTimer>
#include <QJsonObject>
#include <QtTest>

#include <memory>

#include "exchange/challenge.h"
#include "exchange/configtransfer.h"
#include "exchange/devicelink.h"
#include "exchange/logops.h"
#include "exchangefixture.h"
#include "link/devicepacket.h"
#include "link/logpage.h"
#include "support/bytes.h"

using exch::DeviceLog;
using exch::Status;

namespace
{
// Set in init as the emulator's next challenge, so the test can work out with digestOf the digest
// each page request must carry.
const QByteArray FixedChallenge = QByteArray::fromHex("000102030405060708090A0B0C0D0E0F");

// Entry k of a download: its page, its place in that page.
QByteArray entry(const exch::LogDownload &d, int k)
{
    // Entries 0 to EntriesPerPage - 1 come from the first page and the rest from the second; with
    // 21 per page, k = 25 reads the second page.
    const QByteArray &page = k < logpage::EntriesPerPage ? d.firstPage : d.secondPage;
    // Each entry is 68 bytes after a 4-byte head; k = 25 gives 25 % 21 = 4, so the slice starts at
    // 4 + 68 * 4 = 276.
    return page.mid(4 + 68 * (k % logpage::EntriesPerPage), 68);
}

QString entryText(int k)
{
    // The same text is written by fillLogs and by pageHex and is looked for in every downloaded
    // entry, so the three stay in step.
    return QStringLiteral("entry %1").arg(k);
}

// A first page of the error log as a device sends it: the count, then
// `entries` entries (time 1000 + k, the text of entry k).
QString pageHex(int count, int entries)
{
    // The three header bytes are those of the error log's page answer, the "2,0,12" the failures
    // rows hook.
    QByteArray page = QByteArray::fromHex("02000C");
    // The count is one byte at offset 3, which is why entries start at offset 4 in entry(). A
    // count above 255 would wrap.
    page.append(char(count));
    for (int k = 0; k < entries; ++k) {
        QByteArray e(68, '\0');
        const quint32 time = quint32(1000 + k);
        // The time goes in big-endian order, the order be32 reads back; for k = 3, 1003 is
        // 0x000003EB, giving 00 00 03 EB.
        for (int i = 0; i < 4; ++i)
            e[i] = char(time >> (24 - 8 * i));
        // The text overwrites bytes 4 onward in place, so the entry keeps its 68 bytes and the
        // rest stays zero-padded.
        e.replace(4, entryText(k).size(), entryText(k).toLatin1());
        page.append(e);
    }
    // The "hex:" form lets a hook reply carry raw bytes, where the other rows give comma-separated
    // numbers.
    return QStringLiteral("hex:") + QString::fromLatin1(page.toHex());
}
} // namespace

// Each test row gets its own emulator process, started in init and ended in cleanup, so hooks and
// logs never carry over between rows.
class TestLogOps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pages_data();
    void pages();
    void failures_data();
    void failures();
    void answeredWithoutAChallenge_data();
    void answeredWithoutAChallenge();
    void nothingGoesToNoDevice();

private:
    void commands(const QStringList &lines);
    void fillLogs(int entries);
    std::unique_ptr<EmulatorProcess> m_emu;
};

void TestLogOps::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
}

void TestLogOps::init()
{
    m_emu = std::make_unique<EmulatorProcess>();
    QVERIFY2(m_emu->start({fixture::deviceText()}), qPrintable(m_emu->errorString()));
    // Fixing the challenge before any row runs is what lets pages() compare the digest bytes
    // exactly.
    commands({QStringLiteral("set 127.0.0.2 nextChallenge ") + QString::fromLatin1(FixedChallenge.toHex())});
}

void TestLogOps::cleanup()
{
    m_emu.reset();
}

// Every emulator command must answer "ok"; the first that does not fails the row, with the command
// and its reply in the message.
void TestLogOps::commands(const QStringList &lines)
{
    for (const QString &line : lines) {
        const QString reply = m_emu->command(line);
        QVERIFY2(reply.startsWith(QLatin1String("ok")), qPrintable(line + QStringLiteral(": ") + reply));
    }
}

// Both logs hold `entries` entries: k has the time 1000 + k and the text "entry k".
void TestLogOps::fillLogs(int entries)
{
    // Both logs are filled the same way, so a row can ask for either one and expect the same
    // entries.
    for (const char *log : {"error", "success"}) {
        // Clearing first means each log holds exactly `entries` entries, whatever the emulator
        // started with.
        QStringList lines{QStringLiteral("log 127.0.0.2 %1 clear").arg(QLatin1String(log))};
        for (int k = 0; k < entries; ++k)
            lines
                << QStringLiteral("log 127.0.0.2 %1 add %2 %3").arg(QLatin1String(log)).arg(1000 + k).arg(entryText(k));
        commands(lines);
    }
}

void TestLogOps::pages_data()
{
    QTest::addColumn<bool>("editor");
    QTest::addColumn<int>("log");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("countHook"); // a count byte other than the number of entries
    QTest::addColumn<int>("count");

    for (const bool editor : {true, false})
        for (const int log : {int(DeviceLog::Error), int(DeviceLog::Success)}) {
            const char *who = editor ? "editor" : "monitor";
            const char *which = log == int(DeviceLog::Error) ? "error" : "success";
            // The sizes sit around the page boundary: empty, one entry, a full first page, one
            // entry over, and two full pages.
            for (const int n : {0, 1, 21, 22, 42})
                QTest::addRow("%s, %s log, %d entries", who, which, n) << editor << log << n << QString() << n;
            // Here the device's page says 200 while it holds 42 entries, and the download must
            // still report 42.
            QTest::addRow("%s, %s log, count 200", who, which)
                << editor << log << 42 << QStringLiteral("logcount 200") << 42;
        }
}

void TestLogOps::pages()
{
    QFETCH(bool, editor);
    QFETCH(int, log);
    QFETCH(int, entries);
    QFETCH(QString, countHook);
    QFETCH(int, count);
    fillLogs(entries);
    if (!countHook.isEmpty())
        commands({QStringLiteral("hook 127.0.0.2 monitor 2,0,%1 %2").arg(log).arg(countHook)});

    // Both links take the test as parent but are deleted straight after the download, so a link
    // never outlives its row.
    DeviceLink *link = editor ? DeviceLink::forEditor(this) : DeviceLink::forMonitor(this);
    link->setDestination(fixture::Device);
    QElapsedTimer t;
    t.start();
    const exch::LogDownload d = editor ? exch::editorDownloadLog(*link, QStringLiteral("admin"), DeviceLog(log))
                                       : exch::monitorDownloadLog(*link, QStringLiteral("admin"), DeviceLog(log));
    const qint64 took = t.elapsed();
    delete link;

    QCOMPARE(int(d.outcome.status), int(Status::Done));
    // With no hook delaying anything, a download that waited out any receive would break this
    // bound.
    QVERIFY2(took < 200, qPrintable(QStringLiteral("a device that answers at once took %1 ms").arg(took)));
    QCOMPARE(d.count, count);
    QVERIFY(!d.secondPageMissing);
    QVERIFY(!d.firstPageOnly);
    // The editor and the monitor read pages of different sizes, and both pages are padded to that
    // size.
    const int size = editor ? packet::EditorReadSize : packet::MainReadSize;
    QCOMPARE(d.firstPage.size(), size);
    QCOMPARE(d.secondPage.size(), size);
    // The first page starts with the byte 2 and carries the requested log's number in its third
    // byte.
    QCOMPARE(quint8(d.firstPage.at(0)), quint8(2));
    QCOMPARE(quint8(d.firstPage.at(2)), quint8(log));
    for (int k = 0; k < count; ++k) {
        const QByteArray e = entry(d, k);
        // Each entry is checked both for its big-endian time and for its text; rows where the
        // entry number is at least `entries` skip the check.
        QVERIFY2(k >= entries || (be32(e, 0) == quint32(1000 + k) && e.mid(4).startsWith(entryText(k).toLatin1())),
                 qPrintable(QStringLiteral("entry %1").arg(k)));
    }
    // When everything fits one page, the second page stays all zeros because it was never asked
    // for.
    if (count <= logpage::EntriesPerPage)
        QVERIFY2(d.secondPage == QByteArray(size, '\0'), "no second page below 22 entries");

    // On the wire: the log request, the first page behind the digest, and
    // the second page with the same digest only for more than 21 entries.
    const int length = editor ? packet::EditorLength : packet::MonitorLogLength;
    const QList<RecordedDatagram> record = m_emu->record();
    // The request, then the first page, plus a second page only when the count is above one page.
    QCOMPARE(record.size(), count > logpage::EntriesPerPage ? 3 : 2);
    // The second page's header adds 128 to the log's number; for the error log 12 that gives
    // "2,0,140", the header the "second page missing" row drops.
    QStringList expected{QStringLiteral("2,0,1"), QStringLiteral("2,0,%1").arg(log)};
    if (count > logpage::EntriesPerPage)
        expected << QStringLiteral("2,0,%1").arg(log + 128);
    QCOMPARE(fixture::headers(*m_emu), expected);
    const QByteArray digest = exch::digestOf(FixedChallenge, QStringLiteral("admin"));
    // Every datagram goes to the monitor port at the caller's fixed length.
    for (int i = 0; i < record.size(); ++i) {
        const RecordedDatagram &r = record.at(i);
        QCOMPARE(r.destinationPort, packet::MonitorPort);
        QCOMPARE(r.bytes.size(), length);
        // Page requests carry the 16-byte digest at offsets 3 to 18 and zeros after it; the first
        // request is zero from offset 3.
        if (i > 0)
            QCOMPARE(r.bytes.mid(3, 16), digest);
        QVERIFY(fixture::zeroFrom(r.bytes, i == 0 ? 3 : 19));
    }
}

void TestLogOps::failures_data()
{
    QTest::addColumn<bool>("editor");
    QTest::addColumn<int>("log");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("secondMissing");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");

    // A hook on the log request "2,0,1" acts on whatever answers the step before the digest.
    const QString request = QStringLiteral("hook 127.0.0.2 monitor 2,0,1 ");
    const QString admin = QStringLiteral("admin");
    for (const bool editor : {true, false}) {
        const char *who = editor ? "editor" : "monitor";
        const int err = int(DeviceLog::Error);
        // A wrong password still sends the page request, hence two datagrams, and ends
        // WrongPassword.
        QTest::addRow("%s: wrong password", who) << editor << err << QStringList() << QStringLiteral("nimda")
                                                 << int(Status::WrongPassword) << 2 << false << 0 << 200;
        QTest::addRow("%s: device blocked", who) << editor << err << QStringList{QStringLiteral("block 127.0.0.2")}
                                                 << admin << int(Status::Blocked) << 2 << false << 0 << 200;
        // Sixteen bytes of 0x55 follow the blocked header; failures() expects them back as the
        // outcome's data when only one request went out.
        QTest::addRow("%s: blocked in place of the challenge", who)
            << editor << err
            << QStringList{request + QStringLiteral("replace hex:010005") + QString(32, QLatin1Char('5'))} << admin
            << int(Status::Blocked) << 1 << false << 0 << 200;
        // Answers to an earlier download's digest answer no LogRequest: passed over.
        QTest::addRow("%s: an earlier page before the challenge", who)
            << editor << err << QStringList{request + QStringLiteral("extra 2,0,12,3,0,0,0,1")} << admin
            << int(Status::Done) << 3 << false << 0 << 200;
        // A stray earlier answer arrives before the real challenge, is passed over, and the
        // download goes on to both pages.
        QTest::addRow("%s: an earlier refusal before the challenge", who)
            << editor << err << QStringList{request + QStringLiteral("extra 1,0,4")} << admin << int(Status::Done) << 3
            << false << 0 << 200;
        // An unknown reply in place of the challenge ends the download Refused with no digest
        // sent.
        QTest::addRow("%s: garbage in place of the challenge", who)
            << editor << err << QStringList{request + QStringLiteral("replace 9,9,9,9")} << admin
            << int(Status::Refused) << 1 << false << 0 << 200;
        // A challenge from another address is not taken; the device's own challenge still leads to
        // a full download.
        QTest::addRow("%s: a challenge from another address first", who)
            << editor << err
            << QStringList{request + QStringLiteral("extra-other hex:020002") + QString(32, QLatin1Char('7'))} << admin
            << int(Status::Done) << 3 << false << 0 << 200;
        // A broken answer to the page request ends Refused after two datagrams.
        QTest::addRow("%s: garbage in place of the page", who)
            << editor << err << QStringList{QStringLiteral("hook 127.0.0.2 monitor 2,0,12 replace 2,0,11,5")} << admin
            << int(Status::Refused) << 2 << false << 0 << 200;
        // The dropped second page costs one receive wait, longer for the editor than for the
        // monitor, and the result is still Done with the page flagged missing.
        QTest::addRow("%s: second page missing", who)
            << editor << err << QStringList{QStringLiteral("hook 127.0.0.2 monitor 2,0,140 drop")} << admin
            << int(Status::Done) << 3 << true << (editor ? 1290 : 690) << (editor ? 1600 : 950);
    }
    // The receive's waits, per caller.
    QTest::newRow("editor: silent device")
        << true << int(DeviceLog::Error) << QStringList{request + QStringLiteral("drop")} << admin
        << int(Status::NoReply) << 1 << false << 1290 << 1600;
    // With no answer at all, the time is a single receive wait. For the monitor it is shorter for
    // the success log than for the error log.
    QTest::newRow("monitor: silent device, error log")
        << false << int(DeviceLog::Error) << QStringList{request + QStringLiteral("drop")} << admin
        << int(Status::NoReply) << 1 << false << 690 << 950;
    // The success-log rows bound the monitor's shorter wait both before the challenge and after
    // it.
    QTest::newRow("monitor: silent device, success log")
        << false << int(DeviceLog::Success) << QStringList{request + QStringLiteral("drop")} << admin
        << int(Status::NoReply) << 1 << false << 490 << 750;
    // Only the challenge's answer is dropped here, so the digest goes out, two datagrams are
    // recorded, and the wait that follows is the success log's.
    QTest::newRow("monitor: silent after the challenge, success log")
        << false << int(DeviceLog::Success) << QStringList{QStringLiteral("hook 127.0.0.2 monitor 2,0,11 drop")}
        << admin << int(Status::NoReply) << 2 << false << 490 << 750;
}

void TestLogOps::failures()
{
    QFETCH(bool, editor);
    QFETCH(int, log);
    QFETCH(QStringList, setup);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(int, requests);
    QFETCH(bool, secondMissing);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    // Thirty entries need both pages with 21 per page, so a Done row exercises the second request.
    fillLogs(30);
    commands(setup);
    // The keyCode is read before the download because a Blocked result after the challenge must
    // return it as data.
    const QString key = m_emu->status(fixture::deviceText()).value(QStringLiteral("keyCode")).toString();

    DeviceLink *link = editor ? DeviceLink::forEditor(this) : DeviceLink::forMonitor(this);
    link->setDestination(fixture::Device);
    QElapsedTimer t;
    t.start();
    const exch::LogDownload d = editor ? exch::editorDownloadLog(*link, password, DeviceLog(log))
                                       : exch::monitorDownloadLog(*link, password, DeviceLog(log));
    const qint64 took = t.elapsed();
    delete link;

    QCOMPARE(int(d.outcome.status), status);
    QCOMPARE(d.secondPageMissing, secondMissing);
    // The time bounds pin down how many receive waits the row spent.
    QVERIFY2(took >= minMs && took < maxMs, qPrintable(QStringLiteral("the download took %1 ms").arg(took)));
    QCOMPARE(m_emu->record().size(), requests);
    // Blocked before any digest returns the hook's sixteen 0x55 bytes; blocked later returns the
    // device's key code.
    if (d.outcome.status == Status::Blocked)
        QCOMPARE(QString::fromLatin1(d.outcome.data.toHex().toUpper()),
                 requests > 1 ? key.toUpper() : QString(32, QLatin1Char('5')));
    if (d.outcome.status == Status::Done) {
        QCOMPARE(d.count, 30);
        // Entry 20 is read from the first page, showing the page came through whole.
        QVERIFY(entry(d, 20).mid(4).startsWith(entryText(20).toLatin1()));
    }
    if (secondMissing)
        QVERIFY2(d.secondPage == QByteArray(d.secondPage.size(), '\0'), "a page that did not come is empty");
    // Without a real challenge and a page answer, the first page stays all zeros.
    if (d.outcome.status != Status::Done)
        QVERIFY2(d.firstPage == QByteArray(d.firstPage.size(), '\0'), "no page without a real challenge and a page");
}

void TestLogOps::answeredWithoutAChallenge_data()
{
    QTest::addColumn<bool>("editor");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("count");
    for (const bool editor : {true, false}) {
        const char *who = editor ? "editor" : "monitor";
        // The page is shown as it came; with more than 21 entries, no second
        // page is asked for without a digest of a real challenge.
        QTest::addRow("%s: the log's first page", who) << editor << pageHex(3, 3) << int(Status::Done) << 3;
        QTest::addRow("%s: the log's first page of 30 entries", who)
            << editor << pageHex(30, 21) << int(Status::Done) << 30;
        QTest::addRow("%s: a refusal", who) << editor << QStringLiteral("1,0,4") << int(Status::Refused) << 0;
        QTest::addRow("%s: a monitor record", who)
            << editor << QStringLiteral("1,0,6,1,2,3") << int(Status::Refused) << 0;
        QTest::addRow("%s: the other log's page", who)
            << editor << QStringLiteral("2,0,11,1,0,0,3,232") << int(Status::Refused) << 0;
    }
}

// A log request answered by something that answers another step, and by
// nothing else: passed over while the receive waits, then acted on as the
// device's answer, never reported as silence. No digest goes out.
void TestLogOps::answeredWithoutAChallenge()
{
    QFETCH(bool, editor);
    QFETCH(QString, reply);
    QFETCH(int, status);
    QFETCH(int, count);
    // Sent whole, as long as a page (a challenge's datagram is shorter).
    commands({QStringLiteral("hook 127.0.0.2 monitor 2,0,1 replace ") + reply,
              QStringLiteral("hook 127.0.0.2 monitor 2,0,1 length 1472")});

    DeviceLink *link = editor ? DeviceLink::forEditor(this) : DeviceLink::forMonitor(this);
    link->setDestination(fixture::Device);
    QElapsedTimer t;
    t.start();
    const exch::LogDownload d = editor ? exch::editorDownloadLog(*link, QStringLiteral("admin"), DeviceLog::Error)
                                       : exch::monitorDownloadLog(*link, QStringLiteral("admin"), DeviceLog::Error);
    const qint64 took = t.elapsed();
    // Read before the link is deleted: the link still expects the challenge, so a late one can be
    // told apart from the next exchange's answer.
    const bool lateDue = link->lateAnswersLeftMs(packet::MonitorPort) > 0;
    delete link;

    QCOMPARE(int(d.outcome.status), status);
    // The foreign answer is kept back for a full receive wait before it is acted on.
    QVERIFY2(took >= (editor ? 1290 : 690), qPrintable(QStringLiteral("passed over for %1 ms only").arg(took)));
    QVERIFY2(lateDue, "the challenge may still come");
    // Only the log request goes out; no digest is sent without a real challenge.
    QCOMPARE(m_emu->record().size(), 1);
    QCOMPARE(d.count, count);
    QVERIFY(!d.secondPageMissing);
    // A page that reports more entries than fit on it is marked firstPageOnly, since the second
    // page needs a digest.
    QCOMPARE(d.firstPageOnly, count > logpage::EntriesPerPage);
    for (int k = 0; k < qMin(count, logpage::EntriesPerPage); ++k)
        QVERIFY(entry(d, k).mid(4).startsWith(entryText(k).toLatin1()));
    QCOMPARE(d.secondPage, QByteArray(d.secondPage.size(), '\0'));
}

void TestLogOps::nothingGoesToNoDevice()
{
    // Both the broadcast and the zero address must be turned away as NotDevice by each caller.
    for (const quint32 a : {0xFFFFFFFFu, 0u}) {
        DeviceLink *editor = DeviceLink::forEditor(this);
        DeviceLink *monitor = DeviceLink::forMonitor(this);
        editor->setDestination(a);
        monitor->setDestination(a);
        QCOMPARE(int(exch::editorDownloadLog(*editor, QStringLiteral("admin"), DeviceLog::Error).outcome.status),
                 int(Status::NotDevice));
        QCOMPARE(int(exch::monitorDownloadLog(*monitor, QStringLiteral("admin"), DeviceLog::Success).outcome.status),
                 int(Status::NotDevice));
        delete editor;
        delete monitor;
    }
    // The short wait gives any datagram time to reach the emulator's record before it is checked
    // to be empty.
    QTest::qWait(50);
    QVERIFY2(m_emu->record().isEmpty(), "no log is asked of a broadcast or null address");
}

QTEST_GUILESS_MAIN(TestLogOps)
#include "tst_logops.moc"
