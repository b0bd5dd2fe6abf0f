#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QString>

class QFile;

// The tool's own files (the settings file, scan tables, logs) are small
// regular files. Everything that opens or writes one goes through here, so
// that a FIFO, a device or a folder in a file's place never blocks the
// program in open() or gets replaced, and a failed write never leaves less
// than the old file behind.

enum class FileKind
{
    Missing,
    Regular, // a regular file, also when reached through a symbolic link
    Other    // a folder, a FIFO, a device, a socket
};
FileKind fileKind(const QString &path);

// True when path is a symbolic link that leads to no file (its target, or a
// link on the way there, is missing, or the links go round in a loop).
// fileKind() sees such a path as Missing; a writer that would create the
// file must not, as the target would be made wherever the link points.
bool danglingLink(const QString &path);

// Opens path into file only when it is a regular file; a mode that writes
// also creates a missing one (unless ExistingOnly). Never waits for the
// other end of a FIFO. WriteOnly alone empties the file, as QFile does, but
// only after the file was found to be a regular one. Append, NewOnly,
// ExistingOnly and Unbuffered mean what they mean to QFile. On failure returns
// false with why in reason (when given) and leaves file closed.
bool openRegularFile(QFile &file, const QString &path, QIODevice::OpenMode mode, QString *reason = nullptr);

// Replaces the file at path with data, or leaves it exactly as it was.
// The new content is written beside the target, flushed and synced before
// it replaces the old file. Where no file can be made beside an existing
// target (a folder the user may not write into), or the new one may not
// replace it (another owner's file in another owner's sticky folder), the
// target is overwritten in place instead, checked, and put back as it was
// when that fails; only the bytes it overwrites are kept for that, so the
// old file may be of any size. When even that fails, reason says that the
// file is damaged. A target that is not a regular file, or a
// link that leads nowhere, is refused and nothing is written. False with
// why in reason (when given) whenever the new content is not the file's
// content now; also, in place, when the sync after cutting a longer old
// file down to the new length fails (the file then holds the new content,
// as the part cut off cannot come back). With permissions, the file has
// exactly those once it holds the new content (the new content is never
// readable by more than that); without, an existing file keeps its own and
// a new one gets the usual ones.
bool writeWholeFile(const QString &path, const QByteArray &data, QString *reason = nullptr,
                    QFileDevice::Permissions permissions = {});
