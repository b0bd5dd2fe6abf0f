#pragma once

// Places where writes fail, for the tests of the tool's writers.
//
// SmallFileSystem  a tmpfs of a few kilobytes that a test can fill up (a full
//                  disk) or make read-only
// UnwritableFolder a folder this thread cannot make files in, whose files stay
//                  writable (a folder the user may not write into)
// Place            the three faults of the write-failure table, each starting
//                  with the previous file in it: a read-only folder, a full
//                  file system, a file replaced by a folder
//
// Mounts are made in a mount namespace private to the test program, entered
// before main() while the program has one thread (the namespace then holds
// for every thread it starts): nothing is mounted in the machine's own
// namespace, and a crash leaves no mount behind. Only root may do that;
// elsewhere the places that need a mount say why in problem() or
// skipReason(), for QSKIP.
//
// On a full file system a new file cannot take a byte, but the previous
// file's own last block may still have room: a writer that rewrites the file
// in place can get part of its bytes in before it fails, which is exactly
// what an atomic writer must never do.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace writefaults
{
inline QString systemError(const char *call)
{
    return QLatin1String(call) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Enters a private mount namespace; an empty string when that worked.
inline QString enterPrivateMounts()
{
    if (::geteuid() != 0)
        return QStringLiteral("a private mount namespace needs root");
    if (::unshare(CLONE_NEWNS) != 0)
        return systemError("unshare(CLONE_NEWNS)");
    // Mounts made here must not reach the machine's own namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return systemError("mount(MS_PRIVATE)");
    return QString();
}

// Why there are no mounts; empty when there are.
inline const QString &mountProblem()
{
    static const QString problem = enterPrivateMounts();
    return problem;
}

// Entered before main(), while the program has one thread.
inline const bool privateMountsEntered = mountProblem().isEmpty();

// A tmpfs of a few kilobytes on a folder of its own, unmounted again when
// the object goes. Check problem() first and skip the test when it says why
// there is none.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(int kilobytes = 64)
    {
        if (!mountProblem().isEmpty()) {
            m_problem = mountProblem();
            return;
        }
        if (!m_dir.isValid()) {
            m_problem = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        if (::mount("tarv-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            m_problem = systemError("mount(tmpfs)");
            return;
        }
        m_mounted = true;
    }

    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }

    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    QString problem() const { return m_problem; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    static QString fillerName() { return QStringLiteral(".filler"); }

    // Takes every free block with a filler file. True when the file system
    // is full afterwards: no block free, and a new file cannot take a byte.
    bool fill()
    {
        const QByteArray filler = QFile::encodeName(filePath(fillerName()));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'F');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        // The last partial block, byte by byte.
        while (::write(fd, "F", 1) > 0) {
        }
        ::close(fd);
        struct statvfs st;
        if (::statvfs(QFile::encodeName(path()).constData(), &st) != 0 || st.f_bavail != 0)
            return false;
        const QByteArray probe = QFile::encodeName(filePath(QStringLiteral(".probe")));
        const int probeFd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        const bool took = probeFd >= 0 && ::write(probeFd, "x", 1) == 1;
        if (probeFd >= 0) {
            ::close(probeFd);
            ::unlink(probe.constData());
        }
        return !took;
    }

    void makeRoom() { QFile::remove(filePath(fillerName())); }

    // Mounts the file system again read-only; an empty string when it is.
    QString makeReadOnly()
    {
        if (!m_mounted)
            return m_problem.isEmpty() ? QStringLiteral("not mounted") : m_problem;
        if (::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr,
                    MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0)
            return systemError("mount(MS_REMOUNT | MS_RDONLY)");
        return QString();
    }

private:
    QTemporaryDir m_dir;
    QString m_problem;
    bool m_mounted = false;
};

// Makes folder one that this thread cannot make files in, as it is for a
// user without the right to write into it: mode 0555 and, for root, the
// override of file permissions set aside. Both come back when the object
// goes. problem() is empty when a file can no longer be made there.
class UnwritableFolder
{
public:
    explicit UnwritableFolder(const QString &folder) : m_folder(QFile::encodeName(folder))
    {
        struct stat st;
        if (::stat(m_folder.constData(), &st) != 0 || ::chmod(m_folder.constData(), 0555) != 0) {
            m_problem = systemError("chmod");
            return;
        }
        m_mode = st.st_mode & 07777;
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0; // this thread
        if (::syscall(SYS_capget, &m_header, m_caps) == 0 && (m_caps[0].effective & (1u << CAP_DAC_OVERRIDE)) != 0) {
            __user_cap_data_struct reduced[2] = {m_caps[0], m_caps[1]};
            reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            m_capsChanged = ::syscall(SYS_capset, &m_header, reduced) == 0;
        }
        const QByteArray probe = m_folder + "/.probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.constData());
            m_problem = QStringLiteral("the folder stays writable for this user");
        }
    }

    ~UnwritableFolder()
    {
        if (m_capsChanged)
            ::syscall(SYS_capset, &m_header, m_caps);
        if (m_mode >= 0)
            ::chmod(m_folder.constData(), mode_t(m_mode));
    }

    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

    QString problem() const { return m_problem; }

private:
    QByteArray m_folder;
    QString m_problem;
    int m_mode = -1;
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_caps[2]{};
    bool m_capsChanged = false;
};

enum class Fault
{
    ReadOnlyFolder, // nothing in the folder can be written: not the file, no new file
    FullFileSystem, // the file system holding the folder has no byte left
    FileIsFolder,   // a folder (with a file in it) stands where the file would be
};

// One fault with the previous file in place: a test runs its writer on
// filePath() and then checks the message, previousIntact() and strays().
class Place
{
public:
    Place(Fault fault, const QString &fileName, const QByteArray &previous)
        : m_fault(fault), m_fileName(fileName), m_previous(previous)
    {
        switch (fault) {
        case Fault::FileIsFolder:
            makeFileIsFolder();
            break;
        case Fault::ReadOnlyFolder:
            if (canMount())
                makeMounted(true);
            else if (::geteuid() != 0)
                makeReadOnlyByModes();
            else
                m_skip = QStringLiteral("root ignores file modes, and there is no private mount namespace: ") +
                         mountProblem();
            break;
        case Fault::FullFileSystem:
            if (canMount())
                makeMounted(false);
            else
                m_skip = QStringLiteral("a full file system needs a private mount namespace: ") + mountProblem();
            break;
        }
    }

    ~Place()
    {
        if (m_byModes) {
            QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::setPermissions(filePath(), QFile::ReadOwner | QFile::WriteOwner);
        }
    }

    Place(const Place &) = delete;
    Place &operator=(const Place &) = delete;

    static bool canMount() { return mountProblem().isEmpty(); }

    bool ready() const { return m_skip.isEmpty(); }
    QString skipReason() const { return m_skip; }
    Fault fault() const { return m_fault; }
    QString folder() const { return m_folder; }
    QString filePath() const { return QDir(m_folder).filePath(m_fileName); }

    // The previous file is as it was: the same bytes, or for FileIsFolder
    // still a folder with its file inside.
    bool previousIntact() const
    {
        const QString path =
            m_fault == Fault::FileIsFolder ? QDir(filePath()).filePath(QStringLiteral("inside")) : filePath();
        if (m_fault == Fault::FileIsFolder && !QFileInfo(filePath()).isDir())
            return false;
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll() == m_previous;
    }

    // Entries of the folder other than the previous file and the filler:
    // what a failed write left behind (a temporary file, half a file).
    QStringList strays() const
    {
        QStringList names =
            QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeAll(m_fileName);
        names.removeAll(SmallFileSystem::fillerName());
        names.removeAll(QStringLiteral("lost+found"));
        return names;
    }

    // The three faults as rows of a table: column "fault" (int).
    static void addRows()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("read-only folder") << int(Fault::ReadOnlyFolder);
        QTest::newRow("full file system") << int(Fault::FullFileSystem);
        QTest::newRow("file replaced by a folder") << int(Fault::FileIsFolder);
    }

    static const char *faultName(Fault fault)
    {
        switch (fault) {
        case Fault::ReadOnlyFolder:
            return "read-only folder";
        case Fault::FullFileSystem:
            return "full file system";
        case Fault::FileIsFolder:
            return "file replaced by a folder";
        }
        return "";
    }

private:
    bool writePrevious(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(m_previous) != m_previous.size() ||
            !file.flush()) {
            m_skip = QStringLiteral("cannot write the previous file %1: %2").arg(path, file.errorString());
            return false;
        }
        return true;
    }

    bool makeOwnFolder()
    {
        if (!m_dir.isValid()) {
            m_skip = QStringLiteral("no temporary folder");
            return false;
        }
        m_folder = m_dir.filePath(QStringLiteral("place"));
        return QDir().mkpath(m_folder);
    }

    void makeFileIsFolder()
    {
        if (!makeOwnFolder())
            return;
        QDir().mkpath(filePath());
        writePrevious(QDir(filePath()).filePath(QStringLiteral("inside")));
    }

    void makeReadOnlyByModes()
    {
        if (!makeOwnFolder() || !writePrevious(filePath()))
            return;
        m_byModes = true;
        QFile::setPermissions(filePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::ExeOther);
    }

    void makeMounted(bool readOnly)
    {
        m_fs = std::make_unique<SmallFileSystem>(256);
        if (!m_fs->problem().isEmpty()) {
            m_skip = m_fs->problem();
            return;
        }
        m_folder = m_fs->path();
        if (!writePrevious(filePath()))
            return;
        if (readOnly)
            m_skip = m_fs->makeReadOnly();
        else if (!m_fs->fill())
            m_skip = QStringLiteral("the tmpfs did not fill up");
    }

    Fault m_fault;
    QString m_fileName;
    QByteArray m_previous;
    QTemporaryDir m_dir;
    std::unique_ptr<SmallFileSystem> m_fs;
    QString m_folder;
    QString m_skip;
    bool m_byModes = false;
};
} // namespace writefaults
