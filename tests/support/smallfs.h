#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

// Writes that fail the way they fail on a full disk or in a folder the user
// may not write into. The full disk is a small tmpfs of the test's own,
// mounted in a mount namespace private to the test program: nothing is
// mounted in the machine's namespace, and a crash leaves no mount behind.

namespace smallfs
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

inline const QString &mountProblem()
{
    static const QString problem = enterPrivateMounts();
    return problem;
}

// Entered before main(), while the program has one thread: the namespace
// then holds for every thread the program starts.
inline const bool privateMountsEntered = mountProblem().isEmpty();
} // namespace smallfs

// A tmpfs of a few kilobytes on a folder of its own, unmounted again when
// the object goes. Check problem() first and skip the test when it says why
// there is none.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(int kilobytes = 64)
    {
        if (!smallfs::mountProblem().isEmpty()) {
            m_problem = smallfs::mountProblem();
            return;
        }
        if (!m_dir.isValid()) {
            m_problem = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        if (::mount("tarv-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            m_problem = smallfs::systemError("mount(tmpfs)");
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

    // Takes every free block with a filler file. True when the file system
    // is full afterwards.
    bool fill()
    {
        const QByteArray filler = QFile::encodeName(filePath(QStringLiteral(".filler")));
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
        return ::statvfs(QFile::encodeName(path()).constData(), &st) == 0 && st.f_bavail == 0;
    }

    void makeRoom() { QFile::remove(filePath(QStringLiteral(".filler"))); }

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
            m_problem = smallfs::systemError("chmod");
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
