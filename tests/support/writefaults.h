#pragma once

// Places where every write fails, for the tests of the tool's writers: a
// read-only folder, a full file system and a file replaced by a folder.
// Each place starts with the previous file in it, so a test can run its
// writer there and then check the message, previousIntact() and strays().
//
// The read-only folder and the full file system are small tmpfs mounts. Only
// root may mount, and a mount must stay out of the machine's own tree, so a
// test that uses them declares
//
//     static void initMain() { writefaults::enterPrivateMountNamespace(); }
//
// in its test class: as root, QTEST_MAIN then starts the test again under
// `unshare -m` (a private mount namespace that ends with the test). Without
// root the read-only folder falls back to file modes (which root would
// ignore) and the full file system is skipped: ready() is false and
// skipReason() says why, for QSKIP.
//
// On the full file system a new file cannot take a byte, but the previous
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
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace writefaults
{
enum class Fault
{
    ReadOnlyFolder, // nothing in the folder can be written: not the file, no new file
    FullFileSystem, // the file system holding the folder has no byte left
    FileIsFolder,   // a folder (with a file in it) stands where the file would be
};

inline const char *namespaceVariable()
{
    return "TARV_WRITEFAULTS_MOUNT_NS";
}

// True inside the private mount namespace this test started itself in.
inline bool inPrivateMountNamespace()
{
    return qgetenv(namespaceVariable()) == "1";
}

// As root, executes this test again under `unshare -m` with the same
// arguments; returns only when that is not possible (then mounts are not
// made and the places that need one are skipped).
inline void enterPrivateMountNamespace()
{
    if (inPrivateMountNamespace() || ::geteuid() != 0 || qEnvironmentVariableIsSet("TARV_WRITEFAULTS_NO_NS"))
        return;
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> words = cmdline.readAll().split('\0');
    std::vector<std::string> args = {"unshare", "-m", "--propagation", "private", "--"};
    args.push_back(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toStdString());
    for (qsizetype i = 1; i < words.size(); ++i)
        if (!(i == words.size() - 1 && words.at(i).isEmpty())) // the last NUL ends the list
            args.push_back(words.at(i).toStdString());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ::setenv(namespaceVariable(), "1", 1);
    ::execvp("unshare", argv.data());
    ::unsetenv(namespaceVariable()); // unshare is missing: go on without mounts
}

class Place
{
public:
    Place(Fault fault, const QString &fileName, const QByteArray &previous)
        : m_fault(fault), m_fileName(fileName), m_previous(previous)
    {
        if (!m_dir.isValid()) {
            m_skip = QStringLiteral("no temporary folder");
            return;
        }
        m_folder = m_dir.filePath(QStringLiteral("place"));
        QDir().mkpath(m_folder);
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
                m_skip = QStringLiteral("root ignores file modes and no private mount namespace: "
                                        "use writefaults::enterPrivateMountNamespace() in initMain()");
            break;
        case Fault::FullFileSystem:
            if (canMount())
                makeMounted(false);
            else
                m_skip = QStringLiteral("a full file system needs root and a private mount namespace "
                                        "(writefaults::enterPrivateMountNamespace() in initMain())");
            break;
        }
    }

    ~Place()
    {
        if (m_byModes) {
            QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::setPermissions(filePath(), QFile::ReadOwner | QFile::WriteOwner);
        }
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }

    Place(const Place &) = delete;
    Place &operator=(const Place &) = delete;

    static bool canMount() { return inPrivateMountNamespace() && ::geteuid() == 0; }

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
        names.removeAll(fillerName());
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

private:
    static QString fillerName() { return QStringLiteral(".filler"); }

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

    void makeFileIsFolder()
    {
        QDir().mkpath(filePath());
        writePrevious(QDir(filePath()).filePath(QStringLiteral("inside")));
    }

    void makeReadOnlyByModes()
    {
        if (!writePrevious(filePath()))
            return;
        m_byModes = true;
        QFile::setPermissions(filePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::ExeOther);
    }

    void makeMounted(bool readOnly)
    {
        const QByteArray target = QFile::encodeName(m_folder);
        if (::mount("tarv-writefaults", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") !=
            0) {
            m_skip = QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
        if (!writePrevious(filePath()))
            return;
        if (readOnly) {
            if (::mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) !=
                0)
                m_skip = QStringLiteral("cannot make the tmpfs read-only: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        fill();
    }

    // Writes a filler file until not one byte more fits.
    void fill()
    {
        QFile filler(QDir(m_folder).filePath(fillerName()));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            m_skip = QStringLiteral("cannot make the filler: %1").arg(filler.errorString());
            return;
        }
        for (qint64 chunk = 64 * 1024; chunk > 0; chunk /= 2) {
            const QByteArray block(chunk, 'F');
            while (filler.write(block) == chunk) {
            }
        }
        filler.close();
        // Check: not even a byte fits in a new file now.
        QFile probe(QDir(m_folder).filePath(QStringLiteral(".probe")));
        const bool full = !probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || probe.write("x", 1) != 1;
        probe.close();
        probe.remove();
        if (!full)
            m_skip = QStringLiteral("the tmpfs did not fill up");
    }

    Fault m_fault;
    QString m_fileName;
    QByteArray m_previous;
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_skip;
    bool m_mounted = false;
    bool m_byModes = false;
};
} // namespace writefaults
