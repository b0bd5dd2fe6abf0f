#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// Small file systems for the save-failure cases: a full disk and a folder
// that cannot be written. They need a private mount namespace, which only
// root can make (CI runs as root); elsewhere the test skips with a reason.
class ScratchFs
{
public:
    // Makes the mount namespace of this process private, once.
    static bool enter(QString *why)
    {
        static int state = 0; // 0 untried, 1 ready, -1 refused
        static QString reason;
        if (state == 0) {
            state = -1;
            if (geteuid() != 0)
                reason = QStringLiteral("needs root for a private mount namespace");
            else if (unshare(CLONE_NEWNS) != 0)
                reason = QStringLiteral("unshare(CLONE_NEWNS) refused");
            else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                reason = QStringLiteral("cannot make the mounts private");
            else
                state = 1;
        }
        *why = reason;
        return state == 1;
    }

    // A tmpfs of one page at a fresh folder; readOnly mounts it read-only.
    bool mount(bool readOnly, QString *why)
    {
        if (!enter(why) || !dir.isValid())
            return false;
        const QByteArray where = QFile::encodeName(dir.path());
        if (::mount("tarvscratch", where.constData(), "tmpfs", readOnly ? MS_RDONLY : 0, "size=4k,mode=0777") != 0) {
            *why = QStringLiteral("cannot mount a tmpfs");
            return false;
        }
        mounted = true;
        return true;
    }

    // Fills the file system until not one more byte fits.
    void fill()
    {
        QFile filler(dir.filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        const QByteArray one(1, 'x');
        while (filler.write(one) == 1 && filler.flush()) {
        }
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    ~ScratchFs()
    {
        if (mounted)
            umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }

private:
    QTemporaryDir dir;
    bool mounted = false;
};
