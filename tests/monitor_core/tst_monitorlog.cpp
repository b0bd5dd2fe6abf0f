/*
 * Tests the monitor log functions in monlog: building a 128-byte log record from a monitor record,
 * appending records, counting them and reading one back by index. Each test and each data row gets
 * a fresh temporary folder from init(), so files from one case never reach the next. Records are
 * filled with a single repeated byte, so any record read back shows which position it came from.
 * The data-driven cases build their target (a short file, a folder, a pipe, a link, the settings
 * file) by the "kind" column, then check the refusal, its "File <path>\n<message>" text and that
 * the target keeps its bytes.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <limits>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

#include "monitor/core/monitorlog.h"
#include "monitor/core/monitorrecord.h"
#include "support/fifoguard.h"
#include "support/testfiles.h"

namespace
{
// Record number n: every byte n, so a record read back shows where it came from.
QByteArray numbered(int n)
{
    return QByteArray(monlog::LogRecordSize, char(n));
}

// QVERIFY and QCOMPARE return only from this helper, so a failed write is logged as a failure but
// the calling test goes on running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestMonitorLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void logRecordCarriesAddress();
    void appendCreatesAndGrows();
    void appendRefuses_data();
    void appendRefuses();
    void fullDiskLeavesWholeRecords();
    void recordCounts_data();
    void recordCounts();
    void readSeeksToRecord();
    void readFailuresSayWhich();
    void largeSparseLog();

private:
    // Held by pointer so init() can replace it for each test and row; destroying the old
    // QTemporaryDir removes its folder.
    std::unique_ptr<QTemporaryDir> dir;
    QString path(const QString &name) const { return dir->filePath(name); }
};

void TestMonitorLog::init()
{
    // A fresh folder for every test and row.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestMonitorLog::logRecordCarriesAddress()
{
    QByteArray raw(monrec::MonitorRecordSize, '\0');
    for (int i = 0; i < 128; ++i)
        raw[i] = char(i + 1);
    monrec::MonitorRecord record(raw);
    // Bytes start as 1..128; the log record must keep bytes 0..123 and put 0x0A000007
    // little-endian in 124..127, i.e. 07 00 00 0a.
    record.setAddress(0x0A000007);
    const QByteArray log = monlog::logRecord(record.data());
    QCOMPARE(log.size(), 128);
    QVERIFY2(log.left(124) == raw.left(124), "bytes 0..123 of the record, unchanged");
    QVERIFY2(log.mid(124) == QByteArray("\x07\x00\x00\x0a", 4),
             "bytes 124..127 hold the device address, whoever writes");
}

void TestMonitorLog::appendCreatesAndGrows()
{
    const QString log = path(QStringLiteral("grow.log"));
    QString error;
    QVERIFY2(monlog::appendRecord(log, numbered(1), &error), qPrintable(error));
    QVERIFY2(monlog::appendRecord(log, numbered(2), &error), qPrintable(error));
    // Two appends leave 256 bytes, the records in the order written.
    QCOMPARE(fileBytes(log), numbered(1) + numbered(2));

    const QString empty = path(QStringLiteral("empty.log"));
    writeFile(empty, QByteArray());
    QVERIFY2(monlog::appendRecord(empty, numbered(3), &error), "an empty file becomes a log");
    QCOMPARE(fileBytes(empty), numbered(3));

    // A 127-byte record is refused and the log stays at its two records, 256 bytes.
    QVERIFY2(!monlog::appendRecord(log, QByteArray(127, 'x'), &error), "only whole records are written");
    QCOMPARE(QFileInfo(log).size(), qint64(256));
}

void TestMonitorLog::appendRefuses_data()
{
    // "kind" tells appendRefuses how to build the target: a number is a file of that many bytes,
    // the other words name a folder, a pipe, a link or a file under a chosen name.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("127 bytes") << QStringLiteral("127") << QStringLiteral("isn't valid monitor log file.");
    QTest::newRow("129 bytes") << QStringLiteral("129") << QStringLiteral("isn't valid monitor log file.");
    QTest::newRow("a settings file") << QStringLiteral("88") << QStringLiteral("isn't valid monitor log file.");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("isn't valid monitor log file.");
    QTest::newRow("a pipe") << QStringLiteral("fifo") << QStringLiteral("isn't valid monitor log file.");
    QTest::newRow("a dangling link") << QStringLiteral("link") << QStringLiteral("isn't valid monitor log file.");
    QTest::newRow("a missing folder") << QStringLiteral("nofolder") << QStringLiteral("can't be written.");
    // Sized as a whole record, which no size check tells from a log.
    QTest::newRow("the settings file, 128 bytes")
        << QStringLiteral("settings") << QStringLiteral("isn't valid monitor log file.");
    QTest::newRow("a link to the settings file")
        << QStringLiteral("settingslink") << QStringLiteral("isn't valid monitor log file.");
    QTest::newRow("a scan table name, 128 bytes")
        << QStringLiteral("table") << QStringLiteral("isn't valid monitor log file.");
}

void TestMonitorLog::appendRefuses()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QString target = path(QStringLiteral("target"));
    QByteArray before;
    std::unique_ptr<FifoGuard> fifo;
    if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("target")));
    } else if (kind == QStringLiteral("fifo")) {
        // Opening a pipe for writing would wait for a reader forever.
        fifo = std::make_unique<FifoGuard>(target);
        QVERIFY(fifo->isValid());
    } else if (kind == QStringLiteral("link")) {
        // The link points at elsewhere.log, which does not exist; the last check makes sure
        // appending never creates it.
        QVERIFY(QFile::link(path(QStringLiteral("elsewhere.log")), target));
    } else if (kind == QStringLiteral("nofolder")) {
        target = path(QStringLiteral("no/such/folder.log"));
    } else if (kind == QStringLiteral("settings") || kind == QStringLiteral("table")) {
        // Both files are exactly one record long, so their size alone would pass as a log of one
        // record.
        target = path(kind == QStringLiteral("table") ? QStringLiteral("addresses.dat") : QStringLiteral("tconf.ini"));
        before = QByteArray(monlog::LogRecordSize, 's');
        writeFile(target, before);
    } else if (kind == QStringLiteral("settingslink")) {
        before = QByteArray(monlog::LogRecordSize, 's');
        writeFile(path(QStringLiteral("tconf.ini")), before);
        QVERIFY(QFile::link(path(QStringLiteral("tconf.ini")), target));
    } else {
        before = QByteArray(kind.toInt(), 'k');
        writeFile(target, before);
    }
    QString error;
    // The fourth argument names the settings file, so that file and a link to it are both expected
    // to be refused.
    QVERIFY2(!monlog::appendRecord(target, numbered(1), &error, path(QStringLiteral("tconf.ini"))),
             "only an empty file or a valid log grows");
    if (fifo)
        QVERIFY2(!fifo->blocked(), "open() waited on a FIFO");
    QVERIFY2(error.startsWith(QStringLiteral("File ") + target + QLatin1Char('\n')) && error.endsWith(message),
             qPrintable(error));
    // Rows that make a folder, pipe, dangling link or missing folder leave before empty and skip
    // the byte check.
    if (!before.isEmpty())
        QVERIFY2(fileBytes(target) == before, "a refused file keeps every byte");
    QVERIFY2(!QFileInfo::exists(path(QStringLiteral("elsewhere.log"))), "a link never creates its target");
}

void TestMonitorLog::fullDiskLeavesWholeRecords()
{
    // A file-size limit fails the write part-way, as a full disk does.
    const QString log = path(QStringLiteral("full.log"));
    writeFile(log, numbered(1) + numbered(2));
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, going past the limit makes the write fail with an error instead of
    // ending the test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    // The log already holds 256 bytes, so only 64 of the new record's 128 bytes fit under a
    // 320-byte limit.
    limit.rlim_cur = 256 + 64;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    QString error;
    const bool written = monlog::appendRecord(log, numbered(3), &error);
    // The limit and handler are put back before any check runs, since a failing QVERIFY returns at
    // once and would leave them on the rest of the run.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY2(!written, "a write that did not take the whole record fails");
    QCOMPARE(error, QStringLiteral("File %1\ncan't be written.").arg(log));
    // The half-written record must not remain: the file is back to exactly 256 bytes.
    QVERIFY2(fileBytes(log) == numbered(1) + numbered(2), "the log keeps its records and no part of the new one");
}

void TestMonitorLog::recordCounts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("message");
    // A count of -1 marks a failure with its message; otherwise the count is size / 128, e.g. 384
    // bytes gives 3.
    QTest::newRow("0 bytes") << QStringLiteral("0") << qint64(-1) << QStringLiteral("has zero length.");
    QTest::newRow("127 bytes") << QStringLiteral("127") << qint64(-1)
                               << QStringLiteral("isn't valid monitor log file.");
    QTest::newRow("128 bytes") << QStringLiteral("128") << qint64(1) << QString();
    QTest::newRow("129 bytes") << QStringLiteral("129") << qint64(-1)
                               << QStringLiteral("isn't valid monitor log file.");
    QTest::newRow("384 bytes") << QStringLiteral("384") << qint64(3) << QString();
    QTest::newRow("missing") << QStringLiteral("missing") << qint64(-1) << QStringLiteral("can't be read.");
    QTest::newRow("a folder") << QStringLiteral("folder") << qint64(-1)
                              << QStringLiteral("isn't valid monitor log file.");
    QTest::newRow("a pipe") << QStringLiteral("fifo") << qint64(-1) << QStringLiteral("isn't valid monitor log file.");
}

void TestMonitorLog::recordCounts()
{
    QFETCH(QString, kind);
    QFETCH(qint64, count);
    QFETCH(QString, message);
    const QString target = path(QStringLiteral("count-") + kind);
    if (kind == QStringLiteral("folder"))
        QVERIFY(QDir(dir->path()).mkdir(QFileInfo(target).fileName()));
    else if (kind == QStringLiteral("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    else if (kind != QStringLiteral("missing"))
        writeFile(target, QByteArray(kind.toInt(), 'r'));
    QString error;
    QCOMPARE(monlog::recordCount(target, &error), count);
    // The error text is only checked when the count reports a failure.
    if (count < 0)
        QCOMPARE(error, QStringLiteral("File %1\n").arg(target) + message);
}

void TestMonitorLog::readSeeksToRecord()
{
    const QString log = path(QStringLiteral("three.log"));
    writeFile(log, numbered(10) + numbered(11) + numbered(12));
    unsigned char out[monlog::LogRecordSize];
    QString error;
    // Reading back, forward and repeating forces each read to seek to 128k instead of going on
    // from the last position.
    for (int k : {1, 0, 2, 1}) {
        QVERIFY2(monlog::readRecord(log, k, out, &error), qPrintable(error));
        QVERIFY2(QByteArray(reinterpret_cast<const char *>(out), monlog::LogRecordSize) == numbered(10 + k),
                 "record k is bytes 128k..128k+127");
    }
}

void TestMonitorLog::readFailuresSayWhich()
{
    const QString log = path(QStringLiteral("shrinking.log"));
    writeFile(log, numbered(1) + numbered(2) + numbered(3));
    unsigned char out[monlog::LogRecordSize];
    QString error;
    // This read fills out with record 2's bytes; every later failure must leave them untouched.
    QVERIFY(monlog::readRecord(log, 1, out, &error));

    const auto failsKeepingRecord2 = [&](qint64 index, const char *why) {
        error.clear();
        QVERIFY2(!monlog::readRecord(log, index, out, &error), why);
        // Messages number records from 1, so index 3 reads "Record 4" and index -1 reads "Record
        // 0".
        QCOMPARE(error, QStringLiteral("Record %1 of file %2\ncan't be read.").arg(index + 1).arg(log));
        QVERIFY2(QByteArray(reinterpret_cast<const char *>(out), monlog::LogRecordSize) == numbered(2),
                 "the record shown before is never passed off as the one asked for");
    };
    failsKeepingRecord2(3, "past the end");
    failsKeepingRecord2(-1, "before the start");

    // Record numbers no file reaches: refused without an overflow in the
    // reading or in the message.
    const struct
    {
        qint64 index;
        const char *number;
    } far[] = {
        {5927111335457063937, "5927111335457063938"}, // fuzz_monitorlog's find
        {std::numeric_limits<qint64>::max(), "9223372036854775808"},
        {std::numeric_limits<qint64>::min(), "-9223372036854775807"},
    };
    // The expected text is index + 1 worked outside qint64: max + 1 gives 9223372036854775808,
    // which qint64 cannot hold, and min + 1 gives -9223372036854775807.
    for (const auto &f : far) {
        error.clear();
        QVERIFY2(!monlog::readRecord(log, f.index, out, &error), f.number);
        QCOMPARE(error, QStringLiteral("Record %1 of file %2\ncan't be read.").arg(QLatin1String(f.number), log));
        QVERIFY2(QByteArray(reinterpret_cast<const char *>(out), monlog::LogRecordSize) == numbered(2), f.number);
    }

    // 256 bytes holds records 0 and 1 only, so index 2 is now past the end.
    QVERIFY(QFile::resize(log, 256));
    failsKeepingRecord2(2, "the file shrank during the replay");
    // At 300 bytes the third record has only 44 of its 128 bytes.
    QVERIFY(QFile::resize(log, 300));
    failsKeepingRecord2(2, "a record cut short");

    QVERIFY(QFile::remove(log));
    failsKeepingRecord2(0, "the file disappeared");
    // A pipe takes the removed log's name; FifoGuard lets the test see whether an open waited on
    // it.
    const FifoGuard fifo(log);
    QVERIFY(fifo.isValid());
    failsKeepingRecord2(0, "a pipe in the log's place is not opened");
    QVERIFY2(!fifo.blocked(), "open() waited on a FIFO");
}

void TestMonitorLog::largeSparseLog()
{
    // A sparse log past 4 GiB, read at its end without reading the rest: an
    // offset or a count held in 32 bits, signed or not, wraps below this.
    const QString log = path(QStringLiteral("large.log"));
    // 5 GiB plus three records is 5368709504 bytes, 41943043 records, which a 32-bit count or
    // offset cannot hold.
    const qint64 size = (qint64(5) << 30) + 3 * monlog::LogRecordSize;
    {
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
        // Only the last record is written, with byte 7, so reading index count - 1 must reach this
        // exact offset.
        QVERIFY(file.seek(size - monlog::LogRecordSize));
        QCOMPARE(file.write(numbered(7)), qint64(monlog::LogRecordSize));
    }
    QString error;
    const qint64 count = monlog::recordCount(log, &error);
    QCOMPARE(count, size / monlog::LogRecordSize);
    unsigned char out[monlog::LogRecordSize];
    QVERIFY2(monlog::readRecord(log, count - 1, out, &error), qPrintable(error));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out), monlog::LogRecordSize), numbered(7));
    // Appending past 4 GiB must work as well and raise the count by one, to 41943044.
    QVERIFY2(monlog::appendRecord(log, numbered(8), &error), qPrintable(error));
    QCOMPARE(monlog::recordCount(log, &error), count + 1);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestMonitorLog)
#include "tst_monitorlog.moc"
