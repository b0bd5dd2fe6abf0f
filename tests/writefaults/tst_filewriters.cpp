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

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "config/core/configimage.h"
#include "config/core/tcfgfile.h"
#include "config/editorfixture.h"
#include "config/tconf.h"
#include "dialogs/messageerr.h"
#include "link/settingsrecord.h"
#include "monitor/core/monitorlog.h"
#include "support/dialogwatch.h"
#include "support/editoraccess.h"
#include "support/fifoguard.h"
#include "support/testfiles.h"
#include "support/writefaults.h"

using writefaults::Fault;
using writefaults::Place;
using writefaults::UnwritableFolder;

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
    // Grows the file instead of replacing it.
    bool appends = false;
    // The size of the file it writes over a huge one.
    qint64 sizeOverHuge = 0;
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
    static unsigned char table[settingsfile::TableSize];
    for (int i = 0; i < settingsfile::TableSize; ++i)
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
        log += QByteArray(monlog::LogRecordSize, char(k + 1));
    return log;
}

const std::vector<Writer> &writers()
{
    static const std::vector<Writer> all = [] {
        std::vector<Writer> w;
        w.push_back({"settings file", settingsfile::fileName(), settingsBytes(),
                     [](const QString &path) {
                         SettingsRecord record = SettingsRecord::preferencesDefaults();
                         record.logFileName = QStringLiteral("other.log");
                         return Outcome{writeSettingsFile(path, record), {}};
                     },
                     [](Fault) { return QString(); }, false, false, 88 + 9});
        w.push_back({"scan table into the settings file", settingsfile::fileName(), settingsBytes(),
                     [](const QString &path) {
                         return Outcome{patchScanTable(path, newTable()), {}};
                     },
                     [](Fault) { return QString(); }, false, false, settingsfile::MaxPatchedSize});
        w.push_back({"scan-table export", QStringLiteral("scan.dat"), QByteArray(settingsfile::TableSize, '\x0A'),
                     [](const QString &path) {
                         return Outcome{writeScanTableFile(path, newTable()), {}};
                     },
                     [](Fault) { return QString(); }, false, false, settingsfile::TableSize});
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
                     [](Fault) { return QString(); }, true, false, tcfg::FileSize});
        w.push_back({"configuration editor, Save", QStringLiteral("device.tcfg"),
                     tcfg::encode(reinterpret_cast<const std::uint8_t *>(deviceImageBytes().constData()), 7),
                     [](const QString &path) {
                         const auto editor = openEditor(deviceImageBytes());
                         editor->DoSaveF(path);
                         const QString message = lastMessage(*editor);
                         return Outcome{message.isEmpty(), message};
                     },
                     [](Fault) { return QStringLiteral("File %1\n can't be written.\n"); }, true, false,
                     tcfg::FileSize});
        w.push_back({"monitor log, append", settingsfile::defaultLogName(), fullBlockLog(),
                     [](const QString &path) {
                         QString error;
                         const bool ok = monlog::appendRecord(path, QByteArray(monlog::LogRecordSize, 'N'), &error);
                         return Outcome{ok, error};
                     },
                     [](Fault fault) {
                         return fault == Fault::FileIsFolder ? QStringLiteral("File %1\nisn't valid monitor log file.")
                                                             : QStringLiteral("File %1\ncan't be written.");
                     },
                     false, true});
        return w;
    }();
    return all;
}

// The writer's previous file, made in folder; its path, or an empty string
// when it could not be made.
QString putPrevious(const QTemporaryDir &folder, const Writer &w)
{
    const QString path = folder.filePath(w.fileName);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(w.previous) == w.previous.size() ? path : QString();
}

// A sparse file of 1 TiB that starts with the writer's previous file and
// ends with HugeEnd, with a hole between: no writer may read it whole.
constexpr qint64 HugeSize = qint64(1) << 40;
const QByteArray HugeEnd = QByteArrayLiteral("the end");

QString putHugeFile(const QTemporaryDir &folder, const Writer &w)
{
    const QString path = folder.filePath(w.fileName);
    QFile file(path);
    return putFile(path, w.previous) && file.open(QIODevice::ReadWrite) && file.seek(HugeSize - HugeEnd.size()) &&
                   file.write(HugeEnd) == HugeEnd.size() && file.flush()
               ? path
               : QString();
}

// The last bytes of a file, however large it is.
QByteArray fileEnd(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.seek(file.size() - size) ? file.read(size) : QByteArray();
}

// The blocks a file takes on disk, in bytes.
qint64 diskUsage(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

// The first bytes of a file, however large it is.
QByteArray fileStart(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

QStringList entries(const QTemporaryDir &folder)
{
    return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

int modeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

const QLatin1String DamagedText(". The file is damaged: its old content could not be put back.");

// A failed write: not done, the writer's message (with the system's reason
// where one follows), and nothing but the previous file in the folder.
void checkRefused(const Writer &w, const Outcome &outcome, QString expected, const QString &path)
{
    QVERIFY2(!outcome.ok, "a write that did not happen must not count as done");
    if (!expected.isEmpty())
        expected = expected.arg(path);
    if (w.reasonFollows)
        QVERIFY2(outcome.message.startsWith(expected) && outcome.message.size() > expected.size(),
                 qPrintable(QStringLiteral("the message and the system's reason, not: ") + outcome.message));
    else
        QCOMPARE(outcome.message, expected);
}

// Steps of a whole-file write that fail on their own, as a disk or a file
// system may make them fail: the writing (the file grows past the limit of
// its size), the sync to disk, the rename over the old file, the cut of a
// longer old file down to the new length (and every cut after it); and a disk
// that fails a write partway and every write after it, so that the old bytes
// cannot go back either. Only files in the armed folder are hit, so the
// toolkit's own caches are left alone.
enum class Step
{
    Write,
    Sync,
    Rename,
    Cut,
    WriteAndUndo
};

std::atomic<bool> syncFails{false};
std::atomic<bool> renameFails{false};
std::atomic<bool> cutFails{false};
// Off, or the next write puts in all but its last byte and every write
// after it fails.
enum class ShortWrite
{
    Off,
    Next,
    Failing
};
std::atomic<ShortWrite> shortWrite{ShortWrite::Off};
// The folder by its name and by its real path (/proc names files by theirs).
QByteArray armedFolder;
QByteArray armedRealFolder;

bool inArmedFolder(const char *path)
{
    const QByteArray p(path ? path : "");
    return !armedFolder.isEmpty() && (p.startsWith(armedFolder) || p.startsWith(armedRealFolder));
}

bool fdInArmedFolder(int fd)
{
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    return inArmedFolder(target);
}

template <typename F> F next(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// The step fails for as long as the object lives.
class StepFault
{
public:
    StepFault(Step step, const QString &folder) : m_step(step)
    {
        armedFolder = QFile::encodeName(QDir(folder).absolutePath()) + '/';
        armedRealFolder = QFile::encodeName(QDir(folder).canonicalPath()) + '/';
        switch (step) {
        case Step::Write: {
            m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &m_oldLimit);
            rlimit limit = m_oldLimit;
            limit.rlim_cur = 64; // less than any of the files
            ::setrlimit(RLIMIT_FSIZE, &limit);
            break;
        }
        case Step::Sync:
            syncFails = true;
            break;
        case Step::Rename:
            renameFails = true;
            break;
        case Step::Cut:
            cutFails = true;
            break;
        case Step::WriteAndUndo:
            shortWrite = ShortWrite::Next;
            break;
        }
    }

    ~StepFault()
    {
        if (m_step == Step::Write) {
            ::setrlimit(RLIMIT_FSIZE, &m_oldLimit);
            std::signal(SIGXFSZ, m_oldHandler);
        }
        syncFails = false;
        renameFails = false;
        cutFails = false;
        shortWrite = ShortWrite::Off;
        armedFolder.clear();
        armedRealFolder.clear();
    }

    StepFault(const StepFault &) = delete;
    StepFault &operator=(const StepFault &) = delete;

private:
    Step m_step;
    rlimit m_oldLimit{};
    void (*m_oldHandler)(int) = nullptr;
};
// Another user's writable file in another user's sticky folder (as in
// /tmp), seen by a user who is neither: the folder lets such a user write
// the file but not replace it. Needs root to give the file and the folder
// away; this thread then loses the override of the owners' rights (which
// lets root replace anything) while the object lives.
class StickyFolder
{
public:
    static constexpr uid_t Other = 65534;

    explicit StickyFolder(const Writer &w)
    {
        if (::geteuid() != 0) {
            m_problem = QStringLiteral("giving a file to another user needs root");
            return;
        }
        m_path = putPrevious(m_dir, w);
        const QByteArray folder = QFile::encodeName(m_dir.path());
        const QByteArray file = QFile::encodeName(m_path);
        if (m_path.isEmpty() || ::chmod(folder.constData(), 01777) != 0 ||
            ::chown(folder.constData(), Other, Other) != 0 || ::chmod(file.constData(), 0666) != 0 ||
            ::chown(file.constData(), Other, Other) != 0) {
            m_problem = QStringLiteral("cannot make the sticky folder");
            return;
        }
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0; // this thread
        __user_cap_data_struct reduced[2];
        if (::syscall(SYS_capget, &m_header, m_caps) != 0) {
            m_problem = writefaults::systemError("capget");
            return;
        }
        reduced[0] = m_caps[0];
        reduced[1] = m_caps[1];
        reduced[0].effective &= ~(1u << CAP_FOWNER);
        if (::syscall(SYS_capset, &m_header, reduced) != 0) {
            m_problem = writefaults::systemError("capset");
            return;
        }
        m_capsChanged = true;
    }

    ~StickyFolder() { giveBack(); }

    StickyFolder(const StickyFolder &) = delete;
    StickyFolder &operator=(const StickyFolder &) = delete;

    // This thread's rights as they were.
    void giveBack()
    {
        if (m_capsChanged)
            ::syscall(SYS_capset, &m_header, m_caps);
        m_capsChanged = false;
    }

    QString problem() const { return m_problem; }
    QString filePath() const { return m_path; }
    const QTemporaryDir &dir() const { return m_dir; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_problem;
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_caps[2]{};
    bool m_capsChanged = false;
};
} // namespace

// The program's own definitions come before the C library's, for the tool's
// code and the toolkit's alike.
extern "C" int fsync(int fd)
{
    if (syncFails && fdInArmedFolder(fd)) {
        errno = EIO;
        return -1;
    }
    static const auto real = next<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" ssize_t pwrite(int fd, const void *data, size_t size, off_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    if (shortWrite != ShortWrite::Off && fdInArmedFolder(fd)) {
        if (shortWrite.exchange(ShortWrite::Failing) == ShortWrite::Failing || size < 2) {
            errno = EIO;
            return -1;
        }
        return real(fd, data, size - 1, offset);
    }
    return real(fd, data, size, offset);
}

extern "C" int ftruncate(int fd, off_t length)
{
    if (cutFails && fdInArmedFolder(fd)) {
        errno = EIO;
        return -1;
    }
    static const auto real = next<int (*)(int, off_t)>("ftruncate");
    return real(fd, length);
}

extern "C" int rename(const char *from, const char *to)
{
    if (renameFails && inArmedFolder(to)) {
        errno = EIO;
        return -1;
    }
    static const auto real = next<int (*)(const char *, const char *)>("rename");
    return real(from, to);
}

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
    void lockedFolderIsWrittenInPlace_data();
    void lockedFolderIsWrittenInPlace();
    void failedStepsLeaveThePreviousFile_data();
    void failedStepsLeaveThePreviousFile();
    void fifoIsNeverOpened_data();
    void fifoIsNeverOpened();
    void hugeFileIsNeverReadWhole_data();
    void hugeFileIsNeverReadWhole();
    void hugeFileSurvivesAFailedWriteInPlace_data();
    void hugeFileSurvivesAFailedWriteInPlace();
    void failedUndoSaysTheFileIsDamaged_data();
    void failedUndoSaysTheFileIsDamaged();
    void danglingLinkIsNeverFollowed_data();
    void danglingLinkIsNeverFollowed();
    void stickyFolderIsWrittenInPlace_data();
    void stickyFolderIsWrittenInPlace();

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
    const QString path = putPrevious(dir, w);
    QVERIFY(!path.isEmpty());
    const Outcome outcome = w.write(path);
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    QVERIFY2(outcome.message.isEmpty(), qPrintable(outcome.message));
    QVERIFY2(fileBytes(path) != w.previous, "the file holds what was written");
    const QStringList left = entries(dir);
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
    checkRefused(w, outcome, w.message(Fault(fault)), place.filePath());
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(place.previousIntact(), "the previous file keeps every byte");
    QVERIFY2(place.strays().isEmpty(),
             qPrintable(QStringLiteral("left behind: ") + place.strays().join(QLatin1Char(' '))));
}

void TestFileWriters::lockedFolderIsWrittenInPlace_data()
{
    writersWork_data();
}

// Where no new file can be made beside it, a file that is there is still
// written: in place, with the permissions its writer gives it.
void TestFileWriters::lockedFolderIsWrittenInPlace()
{
    QFETCH(int, writer);
    const Writer &w = writers()[std::size_t(writer)];
    QTemporaryDir dir;
    const QString path = putPrevious(dir, w);
    QVERIFY(!path.isEmpty());
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    UnwritableFolder locked(dir.path());
    if (!locked.problem().isEmpty())
        QSKIP(qPrintable(locked.problem()));
    const Outcome outcome = w.write(path);
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    QVERIFY2(fileBytes(path) != w.previous, "the file holds what was written");
    QCOMPARE(modeOf(path), w.fileName.endsWith(QLatin1String(".tcfg")) ? 0600 : 0604);
    const QStringList left = entries(dir);
    QVERIFY2(left == QStringList{w.fileName}, qPrintable(left.join(QLatin1Char(' '))));
}

void TestFileWriters::failedStepsLeaveThePreviousFile_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("inPlace");
    const struct
    {
        Step step;
        bool inPlace;
        const char *name;
    } steps[] = {
        {Step::Write, false, "write"},         {Step::Sync, false, "sync"},         {Step::Rename, false, "rename"},
        {Step::Write, true, "write in place"}, {Step::Sync, true, "sync in place"},
    };
    for (std::size_t w = 0; w < writers().size(); ++w) {
        if (writers()[w].appends)
            continue;
        for (const auto &step : steps)
            QTest::addRow("%s, %s", writers()[w].name, step.name) << int(w) << int(step.step) << step.inPlace;
    }
}

// A whole-file writer that meets a failing step reports it and leaves the
// previous file byte for byte, with nothing beside it.
void TestFileWriters::failedStepsLeaveThePreviousFile()
{
    QFETCH(int, writer);
    QFETCH(int, step);
    QFETCH(bool, inPlace);
    const Writer &w = writers()[std::size_t(writer)];
    QTemporaryDir dir;
    const QString path = putPrevious(dir, w);
    QVERIFY(!path.isEmpty());
    const int mode = modeOf(path);
    std::unique_ptr<UnwritableFolder> locked;
    if (inPlace) {
        locked = std::make_unique<UnwritableFolder>(dir.path());
        if (!locked->problem().isEmpty())
            QSKIP(qPrintable(locked->problem()));
    }
    Outcome outcome;
    {
        const StepFault fault(Step(step), dir.path());
        outcome = w.write(path);
    }
    locked.reset();
    checkRefused(w, outcome, w.message(Fault::ReadOnlyFolder), path);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!outcome.message.contains(DamagedText), "a file that is whole is not called damaged");
    QVERIFY2(fileBytes(path) == w.previous, "the previous file keeps every byte");
    QCOMPARE(modeOf(path), mode);
    const QStringList left = entries(dir);
    QVERIFY2(left == QStringList{w.fileName},
             qPrintable(QStringLiteral("left behind: ") + left.join(QLatin1Char(' '))));
}

void TestFileWriters::fifoIsNeverOpened_data()
{
    writersWork_data();
}

// A FIFO where the file would be is refused as a folder is, without waiting
// for its other end, and stays a FIFO.
void TestFileWriters::fifoIsNeverOpened()
{
    QFETCH(int, writer);
    const Writer &w = writers()[std::size_t(writer)];
    QTemporaryDir dir;
    const QString path = dir.filePath(w.fileName);
    FifoGuard fifo(path);
    QVERIFY(fifo.isValid());
    const Outcome outcome = w.write(path);
    QVERIFY2(!fifo.blocked(), "open() waited on a FIFO");
    checkRefused(w, outcome, w.message(Fault::FileIsFolder), path);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(QFileInfo(path).exists() && !QFileInfo(path).isFile(), "the FIFO is still there");
}

void TestFileWriters::hugeFileIsNeverReadWhole_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("inPlace");
    for (std::size_t w = 0; w < writers().size(); ++w) {
        if (writers()[w].appends)
            continue;
        QTest::addRow("%s, beside", writers()[w].name) << int(w) << false;
        QTest::addRow("%s, in place", writers()[w].name) << int(w) << true;
    }
}

// A file of any size may stand where a writer writes: it is replaced, and
// no more of it is read than the format can hold.
void TestFileWriters::hugeFileIsNeverReadWhole()
{
    QFETCH(int, writer);
    QFETCH(bool, inPlace);
    const Writer &w = writers()[std::size_t(writer)];
    QTemporaryDir dir;
    const QString path = putHugeFile(dir, w);
    QVERIFY(!path.isEmpty());
    if (diskUsage(path) > 1024 * 1024)
        QSKIP("this file system has no sparse files");
    std::unique_ptr<UnwritableFolder> locked;
    if (inPlace) {
        locked = std::make_unique<UnwritableFolder>(dir.path());
        if (!locked->problem().isEmpty())
            QSKIP(qPrintable(locked->problem()));
    }
    const Outcome outcome = w.write(path);
    locked.reset();
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    QCOMPARE(QFileInfo(path).size(), w.sizeOverHuge);
    const QStringList left = entries(dir);
    QVERIFY2(left == QStringList{w.fileName}, qPrintable(left.join(QLatin1Char(' '))));
}

void TestFileWriters::hugeFileSurvivesAFailedWriteInPlace_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<int>("step");
    for (std::size_t w = 0; w < writers().size(); ++w) {
        if (writers()[w].appends)
            continue;
        QTest::addRow("%s, write", writers()[w].name) << int(w) << int(Step::Write);
        QTest::addRow("%s, sync", writers()[w].name) << int(w) << int(Step::Sync);
        QTest::addRow("%s, cut", writers()[w].name) << int(w) << int(Step::Cut);
    }
}

// An in-place write over a file far longer than the new content, failing
// before it is done, gives back the whole old file: its first bytes, its
// length, its holes and its mode. A cut that fails has cut nothing: the old
// bytes written back make the old file again, which is not damaged.
void TestFileWriters::hugeFileSurvivesAFailedWriteInPlace()
{
    QFETCH(int, writer);
    QFETCH(int, step);
    const Writer &w = writers()[std::size_t(writer)];
    QTemporaryDir dir;
    const QString path = putHugeFile(dir, w);
    QVERIFY(!path.isEmpty());
    if (diskUsage(path) > 1024 * 1024)
        QSKIP("this file system has no sparse files");
    const qint64 usage = diskUsage(path);
    const int mode = modeOf(path);
    auto locked = std::make_unique<UnwritableFolder>(dir.path());
    if (!locked->problem().isEmpty())
        QSKIP(qPrintable(locked->problem()));
    Outcome outcome;
    {
        const StepFault fault(Step(step), dir.path());
        outcome = w.write(path);
    }
    locked.reset();
    checkRefused(w, outcome, w.message(Fault::ReadOnlyFolder), path);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!outcome.message.contains(DamagedText), "a file that is whole is not called damaged");
    QCOMPARE(QFileInfo(path).size(), HugeSize);
    QVERIFY2(fileStart(path, 8192) == w.previous + QByteArray(8192 - w.previous.size(), '\0'),
             "the old first bytes are back");
    QVERIFY2(fileEnd(path, HugeEnd.size()) == HugeEnd, "the old last bytes are still there");
    QVERIFY2(diskUsage(path) <= usage + 8192, "the file keeps its holes");
    QCOMPARE(modeOf(path), mode);
    const QStringList left = entries(dir);
    QVERIFY2(left == QStringList{w.fileName}, qPrintable(left.join(QLatin1Char(' '))));
}

void TestFileWriters::failedUndoSaysTheFileIsDamaged_data()
{
    stickyFolderIsWrittenInPlace_data();
}

// An in-place write that fails partway on a disk that then fails the writing
// back of the old bytes too cannot leave the old file: the message says that
// the file is damaged, not only that it could not be written.
void TestFileWriters::failedUndoSaysTheFileIsDamaged()
{
    QFETCH(int, writer);
    const Writer &w = writers()[std::size_t(writer)];
    QTemporaryDir dir;
    const QString path = putPrevious(dir, w);
    QVERIFY(!path.isEmpty());
    auto locked = std::make_unique<UnwritableFolder>(dir.path());
    if (!locked->problem().isEmpty())
        QSKIP(qPrintable(locked->problem()));
    Outcome outcome;
    {
        const StepFault fault(Step::WriteAndUndo, dir.path());
        outcome = w.write(path);
    }
    locked.reset();
    checkRefused(w, outcome, w.message(Fault::ReadOnlyFolder), path);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(fileBytes(path) != w.previous, "the fault left new bytes in the file");
    if (w.reasonFollows)
        QVERIFY2(outcome.message.endsWith(DamagedText), qPrintable(outcome.message));
    const QStringList left = entries(dir);
    QVERIFY2(left == QStringList{w.fileName}, qPrintable(left.join(QLatin1Char(' '))));
}

void TestFileWriters::danglingLinkIsNeverFollowed_data()
{
    writersWork_data();
}

// A symbolic link whose target does not exist is refused as a folder in the
// file's place is; the target is not made wherever the link points.
void TestFileWriters::danglingLinkIsNeverFollowed()
{
    QFETCH(int, writer);
    const Writer &w = writers()[std::size_t(writer)];
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("away")));
    const QString target = dir.filePath(QStringLiteral("away/") + w.fileName);
    const QString path = dir.filePath(w.fileName);
    QVERIFY(QFile::link(target, path));
    const Outcome outcome = w.write(path);
    checkRefused(w, outcome, w.message(Fault::FileIsFolder), path);
    if (QTest::currentTestFailed())
        return;
    if (w.reasonFollows)
        QVERIFY2(outcome.message.endsWith(QLatin1String("Not a regular file")), qPrintable(outcome.message));
    QVERIFY2(!QFileInfo::exists(target), "nothing is made where the link points");
    QVERIFY2(QFileInfo(path).isSymLink(), "the link is still there");
    QVERIFY2(QDir(dir.filePath(QStringLiteral("away"))).isEmpty(), "nothing is made where the link points");
    // A link that leads nowhere is listed as a "system" entry.
    const QStringList left =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QVERIFY2(left == (QStringList{QStringLiteral("away"), w.fileName}), qPrintable(left.join(QLatin1Char(' '))));
}

void TestFileWriters::stickyFolderIsWrittenInPlace_data()
{
    QTest::addColumn<int>("writer");
    for (std::size_t w = 0; w < writers().size(); ++w)
        if (!writers()[w].appends)
            QTest::newRow(writers()[w].name) << int(w);
}

// Another user's writable file in a sticky folder cannot be replaced, so it
// is written in place and stays that user's file. A configuration file is
// refused there: only its owner could make it private.
void TestFileWriters::stickyFolderIsWrittenInPlace()
{
    QFETCH(int, writer);
    const Writer &w = writers()[std::size_t(writer)];
    StickyFolder place(w);
    if (!place.problem().isEmpty())
        QSKIP(qPrintable(place.problem()));
    const QString path = place.filePath();
    const Outcome outcome = w.write(path);
    place.giveBack();
    const bool secret = w.fileName.endsWith(QLatin1String(".tcfg"));
    if (secret) {
        checkRefused(w, outcome, w.message(Fault::ReadOnlyFolder), path);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(fileBytes(path) == w.previous, "the previous file keeps every byte");
    } else {
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QVERIFY2(fileBytes(path) != w.previous, "the file holds what was written");
    }
    QCOMPARE(modeOf(path), 0666);
    QCOMPARE(QFileInfo(path).ownerId(), uint(StickyFolder::Other));
    const QStringList left = entries(place.dir());
    QVERIFY2(left == QStringList{w.fileName}, qPrintable(left.join(QLatin1Char(' '))));
}

QTEST_MAIN(TestFileWriters)
#include "tst_filewriters.moc"
