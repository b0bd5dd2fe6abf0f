/*
 * Tests the settings record and every function that reads, writes, patches or loads it at
 * start-up, from byte layout to disk faults. The helpers below build the two reference records;
 * each test either encodes and decodes in memory or works on files in its own QTemporaryDir.
 * Between them the tests fix the record's shape: an 88-byte fixed part, saveInterval little-endian
 * in bytes 1 and 2, the 80-byte scan table in bytes 7 to 86, the name's length in byte 87 and the
 * name's Latin-1 bytes after it. The later groups check start-up, in-place patching, full disks,
 * locked folders, FIFOs and which files the log guard may empty.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <cstring>

#include <unistd.h>

#include "link/safefile.h"
#include "link/settingsrecord.h"
#include "support/fifoguard.h"
#include "support/testfiles.h"
#include "support/writefaults.h"

using writefaults::SmallFileSystem;
using writefaults::UnwritableFolder;

namespace
{

QByteArray defaultFileBytes()
{
    // 88 bytes is the fixed part with a zero-length name. Byte 1 is the low byte of saveInterval,
    // so the default file reads back with an interval of 1. The second-start test reads this file
    // as rewriteLog 1 with an empty name.
    QByteArray expected(88, '\0');
    expected[1] = 1;
    expected[3] = 1;
    expected[6] = 1;
    return expected;
}

SettingsRecord sampleRecord()
{
    // Every field is set away from its default so a round trip that drops or swaps a field is
    // caught. 0x1234 has distinct bytes, which shows their order in the file.
    SettingsRecord r;
    r.bgMonitoring = 1;
    r.saveInterval = 0x1234;
    r.saveUnitMinutes = 1;
    r.useLogFile = 1;
    r.floatingColours = 1;
    r.rewriteLog = 0;
    // Entries run 1 to 80, so the table's last entry, at byte 86, reads 80.
    for (int i = 0; i < settingsfile::TableSize; ++i)
        r.ScanIpTable[i] = static_cast<unsigned char>(i + 1);
    // Seven characters make the encoded record 95 bytes long.
    r.logFileName = QStringLiteral("bg7.log");
    return r;
}
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void defaultFileIsTheDocumentedBytes();
    void roundTrip_data();
    void roundTrip();
    void layoutIsLittleEndianWithNameAfterTable();
    void nameFit_data();
    void nameFit();
    void tooLongNameIsNeverWritten();
    void shortData_data();
    void shortData();
    void fixtures_data();
    void fixtures();
    void readerStopsAtTheRecordsEnd();

    void firstStartWritesDefaultFile();
    void secondStartEmptiesMonitorLog();
    void shortFileIsReplacedAtStartup();
    void startupLogGuard_data();
    void startupLogGuard();
    void oddRewriteValueEmptiesNothing();
    void startupInMissingFolder();
    void unreadableSettingsAreNotReplaced();
    void danglingLinkIsNotFollowedAtStartup();

    void patch_data();
    void patch();
    void patchFailures();
    void tableFiles();
    void backgroundInterval_data();
    void backgroundInterval();

    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void lockedFolderIsWrittenInPlace();
    void inPlaceWriteOnFullDiskKeepsTheOldFile();
    void nonRegularFilesAreNeverOpened_data();
    void nonRegularFilesAreNeverOpened();
    void logIsNeverAnotherFile_data();
    void logIsNeverAnotherFile();
};

void TestSettings::defaultFileIsTheDocumentedBytes()
{
    // The file's defaults, the main window's defaults and the preferences defaults are three
    // different records. Start-up writes the first but works with the second.
    QCOMPARE(encodeSettingsRecord(SettingsRecord::defaultFile()), defaultFileBytes());

    const SettingsRecord w = SettingsRecord::mainWindowDefaults();
    QCOMPARE(int(w.bgMonitoring), 0);
    QCOMPARE(int(w.saveInterval), 30);
    QCOMPARE(int(w.saveUnitMinutes), 0);
    QCOMPARE(int(w.useLogFile), 1);
    QCOMPARE(int(w.floatingColours), 0);
    QCOMPARE(int(w.rewriteLog), 0);
    QCOMPARE(w.logFileName, QStringLiteral("monitor.log"));

    const SettingsRecord p = SettingsRecord::preferencesDefaults();
    // One QVERIFY2 covers the whole preferences record, so a failure names no single field.
    QVERIFY2(p.bgMonitoring == 0 && p.saveInterval == 1 && p.saveUnitMinutes == 1 && p.useLogFile == 0 &&
                 p.floatingColours == 0 && p.rewriteLog == 1 && p.logFileName == QStringLiteral("monitor.log"),
             "the preferences dialog's own defaults differ from both the file's and the main window's");
}

void TestSettings::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    // The rows cover both ends of the name's range: an empty name, and 255 characters, the most a
    // one-byte length in byte 87 can count.
    QTest::newRow("empty name") << QString();
    QTest::newRow("seven characters") << QStringLiteral("bg7.log");
    // Latin-1 accents fit because each character below 256 is stored as one byte.
    QTest::newRow("latin-1 accents") << QStringLiteral("journ\u00e9e-\u00ff.log");
    QTest::newRow("255 characters") << QString(255, QLatin1Char('n'));
}

void TestSettings::roundTrip()
{
    QFETCH(QString, name);
    SettingsRecord r = sampleRecord();
    r.logFileName = name;
    const QByteArray data = encodeSettingsRecord(r);
    // One byte per character. For example, "bg7.log" gives 88 + 7 = 95.
    QCOMPARE(data.size(), 88 + qsizetype(name.size()));

    SettingsRecord back;
    QVERIFY(decodeSettingsRecord(data, back));
    QVERIFY2(back == r, "a record must read back exactly as written");

    // The same record is then taken through a real file, which must hold exactly the encoded
    // bytes.
    QTemporaryDir dir;
    const QString path = settingsFilePath(dir.path());
    QVERIFY(writeSettingsFile(path, r));
    QCOMPARE(fileBytes(path), data);
    SettingsRecord fromFile;
    QVERIFY(readSettingsFile(path, fromFile));
    QVERIFY(fromFile == r);
}

void TestSettings::layoutIsLittleEndianWithNameAfterTable()
{
    const QByteArray data = encodeSettingsRecord(sampleRecord());
    // Byte order, checked with the sample's numbers: 0x1234 is stored as 0x34, 0x12. Byte 86 is
    // the table's last entry (80), byte 87 is the name length 7, and the name starts at byte 88.
    QCOMPARE(data.size(), 95); // a 7-character name ends the file at byte 94
    QCOMPARE(quint8(data[0]), quint8(1));
    QCOMPARE(quint8(data[1]), quint8(0x34));
    QCOMPARE(quint8(data[2]), quint8(0x12));
    QCOMPARE(quint8(data[7]), quint8(1));
    QCOMPARE(quint8(data[86]), quint8(80));
    QCOMPARE(quint8(data[87]), quint8(7));
    QCOMPARE(data.mid(88), QByteArray("bg7.log"));
}

void TestSettings::nameFit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fits");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("255 characters") << QString(255, QLatin1Char('a')) << true;
    // 256 characters cannot be counted by the length byte.
    QTest::newRow("256 characters") << QString(256, QLatin1Char('a')) << false;
    QTest::newRow("latin-1 letter") << QStringLiteral("\u00e9t\u00e9.log") << true;
    // U+0436 is above 255, so it has no single-byte form.
    QTest::newRow("cyrillic letter") << QStringLiteral("\u0436.log") << false;
}

void TestSettings::nameFit()
{
    QFETCH(QString, name);
    QFETCH(bool, fits);
    QCOMPARE(fitsLogFileName(name), fits);

    // The record format itself keeps a character above 255 as 0.
    if (name.size() <= 255) {
        SettingsRecord r;
        r.logFileName = name;
        const QByteArray data = encodeSettingsRecord(r);
        QCOMPARE(data.size(), 88 + qsizetype(name.size()));
        for (int i = 0; i < name.size(); ++i)
            QCOMPARE(quint8(data[88 + i]), quint8(name.at(i).unicode() > 255 ? 0 : name.at(i).unicode()));
    }
}

void TestSettings::tooLongNameIsNeverWritten()
{
    QTemporaryDir dir;
    const QString path = settingsFilePath(dir.path());
    QVERIFY(putFile(path, fileBytes(fixture("named.ini"))));

    SettingsRecord r = sampleRecord();
    r.logFileName = QString(256, QLatin1Char('x'));
    // An empty encoding is how the encoder refuses a name. Truncating it instead would store a
    // different name.
    QVERIFY2(encodeSettingsRecord(r).isEmpty(), "a 256-character name must not be stored as a shorter one");
    // Both refusals must fail before the file is opened, so the byte comparison below finds the
    // fixture unchanged.
    QVERIFY(!writeSettingsFile(path, r));
    r.logFileName = QStringLiteral("\u0436.log");
    QVERIFY(!writeSettingsFile(path, r));
    QCOMPARE(fileBytes(path), fileBytes(fixture("named.ini")));
}

void TestSettings::shortData_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("one byte") << 1 << false;
    QTest::newRow("87 bytes") << 87 << false;
    QTest::newRow("88 bytes") << 88 << true;
}

void TestSettings::shortData()
{
    QFETCH(int, size);
    QFETCH(bool, valid);
    // Each byte is 0x01 so that the only difference between rows is the length.
    QByteArray data(size, '\x01');
    // For the 88-byte row, byte 87 is set to zero, making a name of length zero, so exactly 88
    // bytes is a complete record.
    if (size > 87)
        data[87] = 0; // no name
    // The output starts as the sample record, not a default. A reader that partly filled it before
    // rejecting the data would then be caught.
    SettingsRecord out = sampleRecord();
    QCOMPARE(decodeSettingsRecord(data, out), valid);
    if (!valid)
        QVERIFY2(out == sampleRecord(), "a rejected record must leave the working settings alone");

    QTemporaryDir dir;
    const QString path = settingsFilePath(dir.path());
    QVERIFY(putFile(path, data));
    SettingsRecord fromFile = sampleRecord();
    QCOMPARE(readSettingsFile(path, fromFile), valid);
    if (!valid)
        QVERIFY(fromFile == sampleRecord());
}

void TestSettings::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("bg");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("rewrite");
    QTest::addColumn<QString>("name");
    QTest::newRow("named") << fixture("named.ini") << true << 1 << 90 << 0 << 0 << QStringLiteral("bg7.log");
    QTest::newRow("odd option values") << fixture("oddvalues.ini") << true << 2 << 0x1234 << 255 << 2 << QString();
    QTest::newRow("name cut short") << fixture("cutname.ini") << true << 0 << 5 << 0 << 1 << QStringLiteral("cut.");
    // For an invalid file the remaining columns are never fetched, because the test returns right
    // after the read.
    QTest::newRow("87 bytes") << fixture("short87.ini") << false << 0 << 0 << 0 << 0 << QString();
}

void TestSettings::fixtures()
{
    QFETCH(QString, file);
    QFETCH(bool, valid);
    SettingsRecord r;
    QCOMPARE(readSettingsFile(file, r), valid);
    if (!valid)
        return;
    QFETCH(int, bg);
    QFETCH(int, interval);
    QFETCH(int, unit);
    QFETCH(int, rewrite);
    QFETCH(QString, name);
    QCOMPARE(int(r.bgMonitoring), bg);
    QCOMPARE(int(r.saveInterval), interval);
    QCOMPARE(int(r.saveUnitMinutes), unit);
    QCOMPARE(int(r.rewriteLog), rewrite);
    QCOMPARE(r.logFileName, name);
    // All valid fixtures share the same first eight table bytes, so one check covers every row.
    const unsigned char first[8] = {192, 168, 1, 5, 10, 0, 0, 1};
    QVERIFY(std::memcmp(r.ScanIpTable, first, 8) == 0);
}

void TestSettings::readerStopsAtTheRecordsEnd()
{
    // A device holding more than one record is read one record at a time.
    QByteArray data = encodeSettingsRecord(sampleRecord()) + encodeSettingsRecord(SettingsRecord::defaultFile());
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    SettingsRecord a;
    SettingsRecord b;
    QVERIFY(readSettingsRecord(&buffer, a));
    QVERIFY(readSettingsRecord(&buffer, b));
    QVERIFY(a == sampleRecord());
    QVERIFY(b == SettingsRecord::defaultFile());
    // The buffer is now empty: a third read must fail rather than return an empty record.
    QVERIFY(!readSettingsRecord(&buffer, b));
}

void TestSettings::firstStartWritesDefaultFile()
{
    QTemporaryDir dir;
    // No file exists yet, so this call creates the default file.
    const StartupSettings s = loadStartupSettings(dir.path());
    QCOMPARE(fileBytes(settingsFilePath(dir.path())), defaultFileBytes());
    QVERIFY(s.defaultWritten);
    // What the program works with is the main window's defaults, not the values just written to
    // disk.
    QVERIFY2(s.working == SettingsRecord::mainWindowDefaults(), "the working settings are not those of the file");
    QVERIFY2(!s.logEmptied && !QFileInfo::exists(dir.filePath(QStringLiteral("monitor.log"))),
             "a first start empties no log file");
    QVERIFY(s.message.isEmpty());
}

void TestSettings::secondStartEmptiesMonitorLog()
{
    QTemporaryDir dir;
    // The first call writes the default file, so the second reads it back with rewriteLog 1 and an
    // empty name.
    loadStartupSettings(dir.path());
    const StartupSettings s = loadStartupSettings(dir.path());
    QVERIFY(!s.defaultWritten);
    QCOMPARE(int(s.working.rewriteLog), 1);
    QCOMPARE(s.working.logFileName, QStringLiteral("monitor.log"));
    QVERIFY(s.logEmptied);
    const QFileInfo log(dir.filePath(QStringLiteral("monitor.log")));
    QVERIFY2(log.exists() && log.size() == 0, "the empty name means monitor.log, created empty");
    QCOMPARE(fileBytes(settingsFilePath(dir.path())), defaultFileBytes());
}

void TestSettings::shortFileIsReplacedAtStartup()
{
    QTemporaryDir dir;
    // 87 bytes is one short of a valid record, so start-up treats the file as absent and replaces
    // it.
    QVERIFY(putFile(settingsFilePath(dir.path()), fileBytes(fixture("short87.ini"))));
    const StartupSettings s = loadStartupSettings(dir.path());
    QVERIFY(s.defaultWritten);
    QCOMPARE(fileBytes(settingsFilePath(dir.path())), defaultFileBytes());
    QVERIFY(s.working == SettingsRecord::mainWindowDefaults());
}

void TestSettings::startupLogGuard_data()
{
    // Negative sizes are codes for non-file cases, not lengths.
    QTest::addColumn<int>("size"); // -1: no file, -2: a folder of that name, -3: a link to nothing
    QTest::addColumn<bool>("emptied");
    QTest::newRow("missing") << -1 << true;
    QTest::newRow("empty") << 0 << true;
    // By these rows a monitor log is whole 128-byte records: 0 and 256 are emptied, while 100 and
    // 129 ("one record and a byte") are kept.
    QTest::newRow("two records") << 256 << true;
    QTest::newRow("100 bytes") << 100 << false;
    QTest::newRow("one record and a byte") << 129 << false;
    QTest::newRow("a folder") << -2 << false;
    QTest::newRow("a link to nothing") << -3 << false;
}

void TestSettings::startupLogGuard()
{
    QFETCH(int, size);
    QFETCH(bool, emptied);
    QTemporaryDir dir;
    SettingsRecord r = sampleRecord();
    r.rewriteLog = 1;
    r.logFileName = QStringLiteral("run.log");
    QVERIFY(writeSettingsFile(settingsFilePath(dir.path()), r));
    const QString logPath = dir.filePath(QStringLiteral("run.log"));
    // For the negative codes this yields an empty array that is never written.
    const QByteArray content(qMax(size, 0), 'L');
    if (size >= 0)
        QVERIFY(putFile(logPath, content));
    else if (size == -2)
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("run.log")));
    const QString target = dir.filePath(QStringLiteral("elsewhere.log"));
    // The link points at a file that does not exist. Emptying the log must not create it.
    if (size == -3)
        QVERIFY(QFile::link(target, logPath));

    const StartupSettings s = loadStartupSettings(dir.path());
    QVERIFY(s.working == r);
    QCOMPARE(s.logEmptied, emptied);
    // A message is given exactly when the log was left alone.
    QCOMPARE(s.message.isEmpty(), emptied);
    if (emptied) {
        QCOMPARE(QFileInfo(logPath).size(), qint64(0));
    } else if (size >= 0) {
        QVERIFY2(fileBytes(logPath) == content, "a file that is no monitor log must be left as it is");
        QVERIFY(s.message.contains(QStringLiteral("run.log")));
    } else if (size == -2) {
        QVERIFY(QFileInfo(logPath).isDir());
    } else {
        QVERIFY2(!QFileInfo::exists(target) && QFileInfo(logPath).isSymLink(),
                 "emptying the log must not make the file a link points to");
    }
}

void TestSettings::unreadableSettingsAreNotReplaced()
{
    // Something that exists at the settings path and is long enough to be
    // valid, but cannot be read (a folder stands in for an unreadable file:
    // the tests run as root). The program works with its defaults and
    // writes nothing there.
    QTemporaryDir dir;
    const QString path = settingsFilePath(dir.path());
    // A folder under the settings file's name is long enough to be valid but cannot be read.
    // Start-up must neither read it nor replace it.
    QVERIFY(QDir(dir.path()).mkdir(settingsfile::fileName()));
    QVERIFY(settingsFileUnreadable(path));
    const StartupSettings s = loadStartupSettings(dir.path());
    QVERIFY(!s.defaultWritten);
    QVERIFY(s.working == SettingsRecord::mainWindowDefaults());
    QVERIFY(QFileInfo(path).isDir());

    QVERIFY(putFile(dir.filePath(QStringLiteral("short.ini")), QByteArray(87, '\0')));
    // An invalid or missing file counts as replaceable. Only one that exists and cannot be read is
    // kept.
    QVERIFY2(!settingsFileUnreadable(dir.filePath(QStringLiteral("short.ini"))), "a short file is simply invalid");
    QVERIFY(!settingsFileUnreadable(dir.filePath(QStringLiteral("missing.ini"))));
}

void TestSettings::danglingLinkIsNotFollowedAtStartup()
{
    // A settings file that is a link to nothing stands in the way as a FIFO
    // would: the default file is not made where the link points.
    QTemporaryDir dir;
    const QString path = settingsFilePath(dir.path());
    const QString target = dir.filePath(QStringLiteral("gone/tconf.ini"));
    QVERIFY(QFile::link(target, path));
    const StartupSettings s = loadStartupSettings(dir.path());
    QVERIFY(!s.defaultWritten);
    QVERIFY(s.working == SettingsRecord::mainWindowDefaults());
    // The message names the link's path, not its target, and start-up works with the main window's
    // defaults.
    QCOMPARE(s.message, QStringLiteral("File ") + path + QStringLiteral("\n can't be read."));
    QVERIFY2(!QFileInfo::exists(target) && QFileInfo(path).isSymLink(), "the link still leads nowhere");
}

void TestSettings::oddRewriteValueEmptiesNothing()
{
    // rewriteLog 2 is not 1: the start-up leaves the log alone.
    QTemporaryDir dir;
    // The fixture holds rewriteLog 2. Only the value 1 allows the log to be emptied.
    QVERIFY(putFile(settingsFilePath(dir.path()), fileBytes(fixture("oddvalues.ini"))));
    const StartupSettings s = loadStartupSettings(dir.path());
    QVERIFY(!s.defaultWritten && !s.logEmptied);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("monitor.log"))));
    // The settings file is neither replaced nor rewritten.
    QCOMPARE(fileBytes(settingsFilePath(dir.path())), fileBytes(fixture("oddvalues.ini")));
}

void TestSettings::startupInMissingFolder()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no/such/folder"));
    // A missing folder still yields working defaults, and start-up must not create the folder to
    // write the default file.
    const StartupSettings s = loadStartupSettings(missing);
    QVERIFY(s.working == SettingsRecord::mainWindowDefaults());
    QVERIFY(!QFileInfo::exists(missing));
}

void TestSettings::patch_data()
{
    // A null QByteArray means no file is created; QByteArray("") is an empty file that does exist.
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::addColumn<int>("size");
    // The expected sizes: any file up to 88 bytes comes out at 89 bytes, the named fixture keeps
    // its 95, 1024 bytes stay 1024, and anything longer is cut to 1024.
    QTest::newRow("no file") << QByteArray() << 89;
    QTest::newRow("empty file") << QByteArray("") << 89;
    QTest::newRow("50 bytes") << QByteArray(50, '\xAA') << 89;
    QTest::newRow("88 bytes") << defaultFileBytes() << 89;
    QTest::newRow("named file") << fileBytes(fixture("named.ini")) << 95;
    QTest::newRow("1024 bytes") << QByteArray(1024, '\x55') << 1024;
    // Anything past 1024 bytes is no part of a settings file and is dropped.
    QTest::newRow("2000 bytes") << QByteArray(2000, '\x55') << 1024;
}

void TestSettings::patch()
{
    QFETCH(QByteArray, before);
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = settingsFilePath(dir.path());
    if (!before.isNull())
        QVERIFY(putFile(path, before));
    unsigned char table[settingsfile::TableSize];
    for (int i = 0; i < settingsfile::TableSize; ++i)
        table[i] = static_cast<unsigned char>(200 - i);
    QVERIFY(patchScanTable(path, table));

    const QByteArray after = fileBytes(path);
    QCOMPARE(after.size(), size);
    QVERIFY2(std::memcmp(after.constData() + 7, table, 80) == 0, "the whole table must be in bytes 7 to 86");
    for (int i = 0; i < after.size(); ++i) {
        if (i >= 7 && i < 87)
            continue;
        // Where the file grew, the new bytes outside the table must be zero.
        const char old = i < before.size() ? before[i] : '\0';
        QVERIFY2(after[i] == old, qPrintable(QStringLiteral("byte %1 outside the table changed").arg(i)));
    }
}

void TestSettings::patchFailures()
{
    QTemporaryDir dir;
    const unsigned char table[settingsfile::TableSize] = {1, 2, 3, 4};
    const QString inMissingFolder = dir.filePath(QStringLiteral("missing/tconf.ini"));
    // Patching a file whose folder is missing fails and creates nothing.
    QVERIFY(!patchScanTable(inMissingFolder, table));
    QVERIFY(!QFileInfo::exists(inMissingFolder));

    // An existing path that cannot be read is not replaced by zeros.
    const QString folder = dir.filePath(QStringLiteral("tconf.ini"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("tconf.ini")));
    QVERIFY(!patchScanTable(folder, table));
    QVERIFY(QFileInfo(folder).isDir());
}

void TestSettings::tableFiles()
{
    QTemporaryDir dir;
    unsigned char table[settingsfile::TableSize];
    // A table file is exactly the 80 raw table bytes. table80.dat holds 1 to 80.
    QCOMPARE(readScanTableFile(fixture("table80.dat"), table), TableFileStatus::Ok);
    QCOMPARE(int(table[0]), 1);
    QCOMPARE(int(table[79]), 80);

    const QString out = dir.filePath(QStringLiteral("copy.dat"));
    // Writing the table back must reproduce the fixture exactly.
    QVERIFY(writeScanTableFile(out, table));
    QCOMPARE(fileBytes(out), fileBytes(fixture("table80.dat")));

    unsigned char untouched[settingsfile::TableSize] = {};
    QCOMPARE(readScanTableFile(fixture("table79.dat"), untouched), TableFileStatus::WrongSize);
    QCOMPARE(readScanTableFile(fixture("table81.dat"), untouched), TableFileStatus::WrongSize);
    QCOMPARE(readScanTableFile(dir.filePath(QStringLiteral("none.dat")), untouched), TableFileStatus::CannotOpen);
    // Neither the wrong sizes nor the missing file wrote into the array.
    QCOMPARE(int(untouched[0]), 0);

    QVERIFY(!writeScanTableFile(dir.filePath(QStringLiteral("missing/t.dat")), table));
}

void TestSettings::backgroundInterval_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("ms");
    // The millisecond value is the interval times 1000 when the unit byte is 0, and times 60000
    // otherwise: 5 at unit 1 gives 300000.
    QTest::newRow("1 s") << 1 << 0 << 1000;
    QTest::newRow("30 s") << 30 << 0 << 30000;
    QTest::newRow("5 min") << 5 << 1 << 300000;
    // Any nonzero unit counts minutes, as 255 shows: 2 minutes gives 120000.
    QTest::newRow("unit 255 counts minutes") << 2 << 255 << 120000;
    QTest::newRow("0 is one unit, never a busy timer") << 0 << 0 << 1000;
    // 65535 × 60000 = 3,932,100,000, which is above INT_MAX (2,147,483,647), so the result is
    // clamped rather than wrapped.
    QTest::newRow("65535 min does not overflow") << 65535 << 1 << INT_MAX;
}

void TestSettings::backgroundInterval()
{
    QFETCH(int, interval);
    QFETCH(int, unit);
    QFETCH(int, ms);
    SettingsRecord r;
    r.saveInterval = static_cast<std::uint16_t>(interval);
    r.saveUnitMinutes = static_cast<unsigned char>(unit);
    QCOMPARE(r.backgroundIntervalMs(), ms);
}

void TestSettings::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("settings record") << QStringLiteral("record");
    QTest::newRow("scan table patched in") << QStringLiteral("patch");
    QTest::newRow("table file") << QStringLiteral("table");
    QTest::newRow("default file at start-up") << QStringLiteral("default");
}

void TestSettings::fullDiskKeepsTheOldFile()
{
    QFETCH(QString, writer);
    SmallFileSystem fs;
    // Without a small test file system the test is skipped rather than failed.
    if (!fs.problem().isEmpty())
        QSKIP(qPrintable(fs.problem()));
    const QString name = writer == QLatin1String("table") ? QStringLiteral("scan.dat") : settingsfile::fileName();
    const QString path = fs.filePath(name);
    // The "table" writer targets scan.dat with a table file's bytes. The others target the
    // settings file.
    QByteArray old = fileBytes(fixture(writer == QLatin1String("table") ? "table80.dat" : "named.ini"));
    if (writer == QLatin1String("default"))
        old = QByteArray(50, '\x5A'); // too short: the start-up replaces it
    QVERIFY(putFile(path, old));
    QVERIFY2(fs.fill(), "the test file system must be full");

    unsigned char table[settingsfile::TableSize];
    for (int i = 0; i < settingsfile::TableSize; ++i)
        table[i] = static_cast<unsigned char>(i + 100);
    const auto write = [&]() -> bool {
        if (writer == QLatin1String("record"))
            return writeSettingsFile(path, sampleRecord());
        if (writer == QLatin1String("patch"))
            return patchScanTable(path, table);
        if (writer == QLatin1String("table"))
            return writeScanTableFile(path, table);
        // Start-up reports no success of its own here. It counts as written only if the file now
        // holds the default bytes.
        loadStartupSettings(fs.path());
        return fileBytes(path) == defaultFileBytes();
    };
    QVERIFY2(!write(), "a write that did not reach the disk must not count as done");
    QVERIFY2(fileBytes(path) == old, "the old file survives byte for byte");
    const QStringList left = QDir(fs.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // The sorted listing must hold just the filler and the original file. A temporary file left
    // behind by the failed write would show up here.
    QVERIFY2(left == (QStringList{QStringLiteral(".filler"), name}), qPrintable(left.join(QLatin1Char(' '))));

    fs.makeRoom();
    // With room again, the same lambda writes successfully, which shows the earlier failure came
    // from the full disk.
    QVERIFY2(write(), "with room again the same write works");
    QVERIFY(fileBytes(path) != old);
}

void TestSettings::lockedFolderIsWrittenInPlace()
{
    QTemporaryDir dir;
    const QString path = settingsFilePath(dir.path());
    QVERIFY(putFile(path, fileBytes(fixture("named.ini"))));
    const QString newFile = dir.filePath(QStringLiteral("new.dat"));
    // A locked folder allows no new files, so any write that works must change the existing file
    // in place.
    UnwritableFolder locked(dir.path());
    if (!locked.problem().isEmpty())
        QSKIP(qPrintable(locked.problem()));

    // Shorter, then longer than the file it replaces.
    SettingsRecord r = sampleRecord();
    // The fixture is 95 bytes. An empty name makes 88 bytes, then 40 characters make 128, so the
    // file is rewritten both shorter and longer.
    r.logFileName.clear();
    QVERIFY2(writeSettingsFile(path, r), "a writable file in a locked folder is still saved");
    QCOMPARE(fileBytes(path), encodeSettingsRecord(r));
    r.logFileName = QString(40, QLatin1Char('n'));
    QVERIFY(writeSettingsFile(path, r));
    QCOMPARE(fileBytes(path), encodeSettingsRecord(r));

    unsigned char table[settingsfile::TableSize];
    std::memset(table, 7, sizeof table);
    QVERIFY(patchScanTable(path, table));
    QCOMPARE(fileBytes(path).mid(7, 80), QByteArray(80, '\x07'));

    // A new file needs a folder entry, which the locked folder refuses.
    QVERIFY2(!writeScanTableFile(newFile, table), "no new file can be made in a locked folder");
    QVERIFY(!QFileInfo::exists(newFile));
}

void TestSettings::inPlaceWriteOnFullDiskKeepsTheOldFile()
{
    SmallFileSystem fs;
    if (!fs.problem().isEmpty())
        QSKIP(qPrintable(fs.problem()));
    const QString path = fs.filePath(settingsfile::fileName());
    const QByteArray old = fileBytes(fixture("named.ini"));
    QVERIFY(putFile(path, old));
    QVERIFY(fs.fill());
    // The full disk and the locked folder together leave only an in-place write, with no room to
    // grow.
    UnwritableFolder locked(fs.path());
    if (!locked.problem().isEmpty())
        QSKIP(qPrintable(locked.problem()));

    QString reason;
    // 3 × 4096 bytes needs more blocks than the full disk can give. The write must fail before the
    // old content is lost.
    QVERIFY2(!writeWholeFile(path, QByteArray(3 * 4096, 'x'), &reason), "more than the disk can take");
    QVERIFY2(fileBytes(path) == old, "the old file survives byte for byte");
    QVERIFY2(!reason.isEmpty(), "the failure says why");

    // 200 bytes fit in the block the 95-byte file already holds, so no new space is needed.
    const QByteArray fits(200, 'y'); // within the block the file already has
    QVERIFY(writeWholeFile(path, fits, &reason));
    QCOMPARE(fileBytes(path), fits);
}

void TestSettings::nonRegularFilesAreNeverOpened_data()
{
    QTest::addColumn<QString>("use");
    QTest::addColumn<bool>("fifoIsLog");
    QTest::newRow("read settings") << QStringLiteral("read") << false;
    QTest::newRow("start with settings") << QStringLiteral("startup") << false;
    QTest::newRow("write settings") << QStringLiteral("write") << false;
    QTest::newRow("patch the scan table") << QStringLiteral("patch") << false;
    QTest::newRow("import a table") << QStringLiteral("import") << false;
    QTest::newRow("export a table") << QStringLiteral("export") << false;
    // Here the FIFO stands at the log's path instead, so the settings are written first and name
    // it as the log to empty.
    QTest::newRow("empty the log at start") << QStringLiteral("startup") << true;
}

void TestSettings::nonRegularFilesAreNeverOpened()
{
    QFETCH(QString, use);
    QFETCH(bool, fifoIsLog);
    QTemporaryDir dir;
    const QString settings = settingsFilePath(dir.path());
    if (fifoIsLog) {
        SettingsRecord r = sampleRecord();
        r.rewriteLog = 1;
        r.logFileName = QStringLiteral("run.log");
        QVERIFY(writeSettingsFile(settings, r));
    }
    const QString path = fifoIsLog ? dir.filePath(QStringLiteral("run.log")) : settings;
    // The FIFO stands where a regular file is expected. Opening it for reading or writing would
    // wait for a peer.
    FifoGuard fifo(path);
    QVERIFY(fifo.isValid());

    unsigned char table[settingsfile::TableSize] = {9, 9, 9, 9};
    SettingsRecord out = sampleRecord();
    if (use == QLatin1String("read")) {
        QVERIFY(!readSettingsFile(path, out));
        QVERIFY2(settingsFileUnreadable(path), "a FIFO is kept like an unreadable file");
    } else if (use == QLatin1String("startup")) {
        const StartupSettings s = loadStartupSettings(dir.path());
        // In both FIFO cases start-up must report the file it left alone.
        QVERIFY2(!s.logEmptied && !s.message.isEmpty(), "the user is told the file was left alone");
        if (!fifoIsLog) {
            QVERIFY(s.working == SettingsRecord::mainWindowDefaults());
            QCOMPARE(s.message, QStringLiteral("File ") + path + QStringLiteral("\n can't be read."));
        }
    } else if (use == QLatin1String("write")) {
        QVERIFY(!writeSettingsFile(path, sampleRecord()));
    } else if (use == QLatin1String("patch")) {
        QVERIFY(!patchScanTable(path, table));
    } else if (use == QLatin1String("import")) {
        QCOMPARE(readScanTableFile(path, table), TableFileStatus::CannotOpen);
    } else {
        QVERIFY(!writeScanTableFile(path, table));
    }
    // FifoGuard records whether any open() waited on the FIFO; a wait fails the test even if the
    // call returned.
    QVERIFY2(!fifo.blocked(), "open() waited on a FIFO");
    // No writer may have replaced the FIFO with a regular file.
    QVERIFY2(fileKind(path) == FileKind::Other, "the FIFO is still there, not replaced by a file");
    // Only the "read" row passes out to a function, and it must come back unchanged.
    QVERIFY(out == sampleRecord());
}

void TestSettings::logIsNeverAnotherFile_data()
{
    QTest::addColumn<QString>("logName"); // as stored in the settings; %1 is the folder
    QTest::addColumn<QString>("victim");  // the file that must survive
    // Each row names, in a different way, a file that is not a monitor log. Start-up must leave
    // every one of them alone.
    QTest::newRow("the settings file") << QStringLiteral("tconf.ini") << QStringLiteral("tconf.ini");
    QTest::newRow("the settings file by its full path")
        << QStringLiteral("%1/tconf.ini") << QStringLiteral("tconf.ini");
    QTest::newRow("the settings file by a detour") << QStringLiteral("sub/../tconf.ini") << QStringLiteral("tconf.ini");
    // "linked.log" becomes a hard link to the settings file, so a check that compares names only
    // would miss it.
    QTest::newRow("a hard link to the settings file") << QStringLiteral("linked.log") << QStringLiteral("tconf.ini");
    QTest::newRow("another folder's settings file")
        << QStringLiteral("sub/tconf.ini") << QStringLiteral("sub/tconf.ini");
    QTest::newRow("a scan table") << QStringLiteral("scan.dat") << QStringLiteral("scan.dat");
    // The capitals catch a guard that compares names case-sensitively.
    QTest::newRow("a scan table in capitals") << QStringLiteral("SCAN.DAT") << QStringLiteral("SCAN.DAT");
}

void TestSettings::logIsNeverAnotherFile()
{
    QFETCH(QString, logName);
    QFETCH(QString, victim);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    SettingsRecord r = sampleRecord();
    r.rewriteLog = 1;
    // The full-path row puts the temporary folder's path in place of %1.
    r.logFileName = logName.contains(QLatin1String("%1")) ? logName.arg(dir.path()) : logName;
    // Two records long: by its size alone it could be a monitor log.
    QByteArray settings = encodeSettingsRecord(r);
    // Padding to 256 bytes makes the settings file two whole records long, so the file size alone
    // cannot protect it.
    settings.append(QByteArray(256 - settings.size(), '\0'));
    const QString settingsPath = settingsFilePath(dir.path());
    QVERIFY(putFile(settingsPath, settings));
    const QString victimPath = dir.filePath(victim);
    // When the victim is the settings file itself, its expected bytes are the padded settings.
    // Otherwise a separate 256-byte file is made.
    const QByteArray victimBytes = victimPath == settingsPath ? settings : QByteArray(256, 'V');
    if (victimPath != settingsPath)
        QVERIFY(putFile(victimPath, victimBytes));
    if (logName == QLatin1String("linked.log"))
        QVERIFY(::link(QFile::encodeName(settingsPath).constData(),
                       QFile::encodeName(dir.filePath(logName)).constData()) == 0);

    const StartupSettings s = loadStartupSettings(dir.path());
    QVERIFY2(!s.logEmptied, "only a monitor log is ever emptied");
    // The user must be told that the named log was not emptied.
    QVERIFY2(s.message.contains(QStringLiteral("It was not emptied.")), qPrintable(s.message));
    QVERIFY2(fileBytes(victimPath) == victimBytes, "the file survives byte for byte");
    // The settings file survives in every row, not only in those that name it.
    QCOMPARE(fileBytes(settingsPath), settings);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
