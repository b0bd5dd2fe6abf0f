#include "link/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool fail(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString notRegular()
{
    return QStringLiteral("not a regular file");
}

// A file system that cannot sync says so with EINVAL; that is no failure
// of the write itself.
bool syncToDisk(int fd, int *error)
{
    if (::fsync(fd) == 0 || errno == EINVAL)
        return true;
    *error = errno;
    return false;
}

// Writes from offset 0; written (when given) counts the bytes that went in,
// also when a later part failed.
bool writeAllAt(int fd, const char *data, qint64 size, int *error, qint64 *written = nullptr)
{
    qint64 done = 0;
    bool ok = true;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? errno : EIO;
            ok = false;
            break;
        }
        done += n;
    }
    if (written)
        *written = done;
    return ok;
}

// Reads at most size bytes from offset 0; fewer when the file is shorter.
bool readStart(int fd, qint64 size, QByteArray &out, int *error)
{
    out.resize(size);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out.data() + done, size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = errno;
            return false;
        }
        if (n == 0)
            break;
        done += n;
    }
    out.resize(done);
    return true;
}

// Opens without waiting for a FIFO's other end, then keeps the descriptor
// only when it is a regular file. Returns -1 with the reason otherwise.
int openRegular(const QString &path, int flags, QString *reason)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        fail(reason, systemError(errno));
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(reason, notRegular());
        return -1;
    }
    // Regular files never block; clear the flag so later reads and writes
    // behave as usual.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

mode_t modeOf(QFileDevice::Permissions permissions)
{
    // Qt keeps the owner's bits twice (owner and user); the owner's count.
    static const struct
    {
        QFileDevice::Permission permission;
        mode_t mode;
    } bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH},
    };
    mode_t mode = 0;
    for (const auto &bit : bits)
        if (permissions.testFlag(bit.permission))
            mode |= bit.mode;
    return mode;
}

bool setMode(int fd, QFileDevice::Permissions permissions, int *error)
{
    if (permissions == QFileDevice::Permissions() || ::fchmod(fd, modeOf(permissions)) == 0)
        return true;
    *error = errno;
    return false;
}

// What an in-place write changes of the old file: its first bytes, as far
// as the new content reaches, its length and its mode. Only those bytes are
// kept, so a huge old file is never read whole.
struct OldFile
{
    QByteArray start;
    off_t size = 0;
    mode_t mode = 0;
};

// True when the file reads as the old one: its length, and the first bytes
// (the only ones an in-place write changes below that length).
bool holdsOld(int fd, const OldFile &old)
{
    struct stat st;
    QByteArray start;
    int ignored = 0;
    return ::fstat(fd, &st) == 0 && st.st_size == old.size && readStart(fd, old.start.size(), start, &ignored) &&
           start == old.start;
}

// Puts the old file back after a failed in-place write that got `written`
// bytes in: those bytes, then the old length, which cuts off what a longer
// new content added (a shorter one has cut nothing yet: that comes last).
// It all fits in the blocks and below the offsets the failed write reached,
// so this works on a full disk and under a file-size limit too. A step here
// that fails may have nothing left to do (a cut that failed cut nothing), so
// the file is then read back. False when the old content could not be put
// back: the file then holds neither, and keeps the new content's mode.
bool restore(int fd, const OldFile &old, qint64 written)
{
    int ignored = 0;
    if ((!writeAllAt(fd, old.start.constData(), std::min<qint64>(written, old.start.size()), &ignored) ||
         ::ftruncate(fd, old.size) != 0) &&
        !holdsOld(fd, old))
        return false;
    ::fchmod(fd, old.mode);
    // A failing sync here is the fault that failed the write; the file
    // reads as it did before.
    syncToDisk(fd, &ignored);
    return true;
}

// Why an in-place write failed, and what became of the file.
QString inPlaceFailure(int error, bool restored)
{
    if (restored)
        return systemError(error);
    return systemError(error) + QStringLiteral(". The file is damaged: its old content could not be put back.");
}

// True when path leads to a file in a sticky folder (such as /tmp) where
// neither the file nor the folder is this user's.
bool ownedByOthersInStickyFolder(const QString &path)
{
    const QFileInfo target(QFileInfo(path).canonicalFilePath());
    struct stat file;
    struct stat folder;
    if (target.filePath().isEmpty() || ::stat(QFile::encodeName(target.filePath()).constData(), &file) != 0 ||
        ::stat(QFile::encodeName(target.absolutePath()).constData(), &folder) != 0)
        return false;
    const uid_t me = ::geteuid();
    return (folder.st_mode & S_ISVTX) != 0 && file.st_uid != me && folder.st_uid != me;
}

bool writeInPlace(const QString &path, const QByteArray &data, QString *reason, QFileDevice::Permissions permissions)
{
    const int fd = openRegular(path, O_RDWR, reason);
    if (fd < 0)
        return false;
    int error = 0;
    struct stat st;
    OldFile old;
    if (::fstat(fd, &st) != 0 || !readStart(fd, std::min<qint64>(st.st_size, data.size()), old.start, &error)) {
        if (error == 0)
            error = errno;
        ::close(fd);
        return fail(reason, systemError(error));
    }
    old.size = st.st_size;
    old.mode = st.st_mode & 07777;
    // The mode comes first: new content is never readable by more than it
    // allows.
    if (!setMode(fd, permissions, &error)) {
        ::close(fd);
        return fail(reason, systemError(error));
    }
    // The new bytes are on disk before anything past them is cut off: up to
    // then a failure can still give back the whole old file.
    qint64 written = 0;
    if (!writeAllAt(fd, data.constData(), data.size(), &error, &written) || !syncToDisk(fd, &error) ||
        (old.size > data.size() && ::ftruncate(fd, off_t(data.size())) != 0)) {
        if (error == 0)
            error = errno;
        const bool restored = restore(fd, old, written);
        ::close(fd);
        return fail(reason, inPlaceFailure(error, restored));
    }
    // Past this point the old tail is gone, so nothing is put back: the file
    // holds the new content, and a failing sync is only reported.
    const bool synced = old.size <= data.size() || syncToDisk(fd, &error);
    if (::close(fd) != 0 && synced)
        error = errno;
    if (!synced || error != 0)
        return fail(reason, systemError(error));
    return true;
}
} // namespace

bool danglingLink(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // stat() follows every link of a chain; a loop counts as leading nowhere.
    return ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(name.constData(), &st) != 0;
}

FileKind fileKind(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return FileKind::Missing;
    return info.isFile() ? FileKind::Regular : FileKind::Other;
}

bool openRegularFile(QFile &file, const QString &path, QIODevice::OpenMode mode, QString *reason)
{
    const bool reads = mode.testFlag(QIODevice::ReadOnly);
    const bool writes = mode.testFlag(QIODevice::WriteOnly);
    if (!reads && !writes)
        return fail(reason, QStringLiteral("no open mode"));
    int flags = reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    if (writes && !mode.testFlag(QIODevice::ExistingOnly))
        flags |= O_CREAT;
    if (writes && mode.testFlag(QIODevice::NewOnly))
        flags |= O_EXCL;
    if (mode.testFlag(QIODevice::Append))
        flags |= O_APPEND;
    // As with QFile: WriteOnly alone empties the file.
    const bool truncate = mode.testFlag(QIODevice::Truncate) ||
                          (writes && !reads && !mode.testFlag(QIODevice::Append) && !mode.testFlag(QIODevice::NewOnly));

    const int fd = openRegular(path, flags, reason);
    if (fd < 0)
        return false;
    if (truncate && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(reason, systemError(error));
    }
    file.setFileName(path);
    const QIODevice::OpenMode handleMode = mode & ~(QIODevice::Truncate | QIODevice::NewOnly | QIODevice::ExistingOnly);
    if (!file.open(fd, handleMode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(reason, file.errorString());
    }
    return true;
}

bool writeWholeFile(const QString &path, const QByteArray &data, QString *reason, QFileDevice::Permissions permissions)
{
    const FileKind kind = fileKind(path);
    // A link to nothing would have its target made wherever it points.
    if (kind == FileKind::Other || (kind == FileKind::Missing && danglingLink(path)))
        return fail(reason, notRegular());

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // No temporary file beside the target: write the target itself,
        // when there is one.
        if (kind == FileKind::Missing)
            return fail(reason, file.errorString());
        return writeInPlace(path, data, reason, permissions);
    }
    // QSaveFile::write() only fills a buffer and commit() renames even after
    // a failed flush, so every step is checked here before the rename.
    int error = 0;
    if (!setMode(file.handle(), permissions, &error)) {
        file.cancelWriting();
        return fail(reason, systemError(error));
    }
    if (file.write(data) != data.size() || !file.flush()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(reason, why);
    }
    if (!syncToDisk(file.handle(), &error)) {
        file.cancelWriting();
        return fail(reason, systemError(error));
    }
    if (!file.commit()) {
        // A sticky folder lets only the owners of a file or of the folder
        // replace it, however writable the file is: such a file is written
        // in place, as in a folder where no file can be made.
        if (ownedByOthersInStickyFolder(path))
            return writeInPlace(path, data, reason, permissions);
        return fail(reason, file.errorString());
    }
    return true;
}
