// Every writer of a file the tool writes, under every write fault: it fails
// with a message (or, where it only says yes or no, with a false its dialog
// words as "can't be written"), the previous file keeps every byte, and no
// temporary or half-written file is left beside it.
//
// The dialogs' own messages for the writers that only say yes or no are
// tested with their dialogs: tests/settings (tst_settingsdialogs:
// fullDiskKeepsOldFiles, fifosAreNeverOpened) for the settings file and the
// scan-table export, tests/monitor for the monitor window's log message.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <vector>

#include "config/core/configimage.h"
#include "config/core/tcfgfile.h"
#include "config/editorfixture.h"
#include "config/tconf.h"
#include "dialogs/messageerr.h"
#include "link/settingsrecord.h"
#include "monitor/core/monitorlog.h"
#include "support/dialogwatch.h"
#include "support/editoraccess.h"
#include "support/testfiles.h"
#include "support/writefaults.h"

using writefaults::Fault;
using writefaults::Place;

namespace
{
struct Outcome
{
    bool ok = false;
    QString message; // what the writer says; empty for one that only says yes or no
};

struct Writer
{
    const char *name;
    QString fileName;
    QByteArray previous; // the file before the write
    std::function<Outcome(const QString &path)> write;
    // The message of a failed write under a fault, %1 the path. Empty: the
    // writer says no message of its own.
    std::function<QString(Fault)> message;
    // The message goes on with the system's reason.
    bool reasonFollows = false;
};

QByteArray settingsBytes()
{
    SettingsRecord record = SettingsRecord::preferencesDefaults();
    record.saveInterval = 5;
    record.logFileName = QStringLiteral("bg7.log");
    for (int i = 0; i < 8; ++i)
        record.ScanIpTable[i] = static_cast<unsigned char>(i % 4 == 0 ? 192 : i + 1);
    return encodeSettingsRecord(record);
}

const unsigned char *newTable()
{
    static unsigned char table[tconf::TableSize];
    for (int i = 0; i < tconf::TableSize; ++i)
        table[i] = static_cast<unsigned char>(200 - i);
    return table;
}

QByteArray deviceImageBytes()
{
    static const QByteArray image = deviceImage();
    return image;
}

// A log of 32 records fills its 4 KiB block: one more record needs a new
// block, which a full file system does not have.
QByteArray fullBlockLog()
{
    QByteArray log;
    for (int k = 0; k < 32; ++k)
        log += QByteArray(monlog::RecordSize, char(k + 1));
    return log;
}

const std::vector<Writer> &writers()
{
    static const std::vector<Writer> all = [] {
        std::vector<Writer> w;
        w.push_back({"settings file", tconf::fileName(), settingsBytes(),
                     [](const QString &path) {
                         SettingsRecord record = SettingsRecord::preferencesDefaults();
                         record.logFileName = QStringLiteral("other.log");
                         return Outcome{writeSettingsFile(path, record), {}};
                     },
                     [](Fault) {
                         return QString();
                     }});
        w.push_back({"scan table into the settings file", tconf::fileName(), settingsBytes(),
                     [](const QString &path) {
                         return Outcome{patchScanTable(path, newTable()), {}};
                     },
                     [](Fault) {
                         return QString();
                     }});
        w.push_back({"scan-table export", QStringLiteral("scan.dat"), QByteArray(tconf::TableSize, '\x0A'),
                     [](const QString &path) {
                         return Outcome{writeScanTableFile(path, newTable()), {}};
                     },
                     [](Fault) {
                         return QString();
                     }});
        w.push_back({"configuration file", QStringLiteral("device.tcfg"),
                     tcfg::encode(reinterpret_cast<const std::uint8_t *>(deviceImageBytes().constData()), 7),
                     [](const QString &path) {
                         QByteArray image = deviceImageBytes();
                         image[464] = 'Z'; // another station name
                         tcfg::Error error = tcfg::Error::None;
                         QString detail;
                         const bool ok = tcfg::writeFile(
                             path, reinterpret_cast<const std::uint8_t *>(image.constData()), &error, &detail);
                         // A write that failed says so as a write failure, with the system's reason.
                         return Outcome{ok || error != tcfg::Error::CannotWrite, detail};
                     },
                     [](Fault) { return QString(); }, true});
        w.push_back({"configuration editor, Save", QStringLiteral("device.tcfg"),
                     tcfg::encode(reinterpret_cast<const std::uint8_t *>(deviceImageBytes().constData()), 7),
                     [](const QString &path) {
                         const auto editor = openEditor(deviceImageBytes());
                         editor->DoSaveF(path);
                         const QString message = lastMessage(*editor);
                         return Outcome{message.isEmpty(), message};
                     },
                     [](Fault) { return QStringLiteral("File %1\n can't be written.\n"); }, true});
        w.push_back({"monitor log, append", tconf::defaultLogName(), fullBlockLog(),
                     [](const QString &path) {
                         QString error;
                         const bool ok = monlog::appendRecord(path, QByteArray(monlog::RecordSize, 'N'), &error);
                         return Outcome{ok, error};
                     },
                     [](Fault fault) {
                         return fault == Fault::FileIsFolder ? QStringLiteral("File %1\nisn't valid monitor log file.")
                                                             : QStringLiteral("File %1\ncan't be written.");
                     }});
        return w;
    }();
    return all;
}

} // namespace

class TestFileWriters : public QObject
{
    Q_OBJECT

private slots:
    void init() { dialogGuard.start(); }
    void cleanup() { dialogGuard.stop(); }
    void writersWork_data();
    void writersWork();
    void faultsLeaveThePreviousFile_data();
    void faultsLeaveThePreviousFile();

private:
    UnexpectedDialogGuard dialogGuard;
};

void TestFileWriters::writersWork_data()
{
    QTest::addColumn<int>("writer");
    for (std::size_t w = 0; w < writers().size(); ++w)
        QTest::newRow(writers()[w].name) << int(w);
}

// Without a fault every writer replaces (or grows) the previous file: what
// fails under a fault fails because of it.
void TestFileWriters::writersWork()
{
    QFETCH(int, writer);
    const Writer &w = writers()[std::size_t(writer)];
    QTemporaryDir dir;
    const QString path = dir.filePath(w.fileName);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(w.previous) == w.previous.size());
    }
    const Outcome outcome = w.write(path);
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    QVERIFY2(outcome.message.isEmpty(), qPrintable(outcome.message));
    QVERIFY2(fileBytes(path) != w.previous, "the file holds what was written");
    const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY2(left == QStringList{w.fileName}, qPrintable(left.join(QLatin1Char(' '))));
}

void TestFileWriters::faultsLeaveThePreviousFile_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<int>("fault");
    for (std::size_t w = 0; w < writers().size(); ++w)
        for (const Fault f : {Fault::ReadOnlyFolder, Fault::FullFileSystem, Fault::FileIsFolder})
            QTest::addRow("%s, %s", writers()[w].name, Place::faultName(f)) << int(w) << int(f);
}

void TestFileWriters::faultsLeaveThePreviousFile()
{
    QFETCH(int, writer);
    QFETCH(int, fault);
    const Writer &w = writers()[std::size_t(writer)];
    Place place(Fault(fault), w.fileName, w.previous);
    if (!place.ready())
        QSKIP(qPrintable(place.skipReason()));

    const Outcome outcome = w.write(place.filePath());
    QVERIFY2(!outcome.ok, "a write that did not happen must not count as done");
    QString expected = w.message(Fault(fault));
    if (!expected.isEmpty())
        expected = expected.arg(place.filePath());
    if (w.reasonFollows)
        QVERIFY2(outcome.message.startsWith(expected) && outcome.message.size() > expected.size(),
                 qPrintable(QStringLiteral("the message and the system's reason, not: ") + outcome.message));
    else
        QCOMPARE(outcome.message, expected);
    QVERIFY2(place.previousIntact(), "the previous file keeps every byte");
    QVERIFY2(place.strays().isEmpty(),
             qPrintable(QStringLiteral("left behind: ") + place.strays().join(QLatin1Char(' '))));
}

QTEST_MAIN(TestFileWriters)
#include "tst_filewriters.moc"
