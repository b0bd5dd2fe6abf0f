#include "monitor/core/monitorlog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#include "link/safefile.h"
#include "link/settingsrecord.h"
#include "monitor/core/monitorrecord.h"

namespace monlog
{
namespace
{
QString tr(const char *text)
{
    return QCoreApplication::translate("Monitor", text);
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString recordUnreadable(qint64 index, const QString &path)
{
    // Counted from 1; the last index a qint64 holds still has its number.
    const QString number = index >= 0 ? QString::number(quint64(index) + 1) : QString::number(index + 1);
    return tr("Record %1 of file %2\ncan't be read.").arg(number, path);
}
} // namespace

QString notALogText(const QString &path)
{
    return tr("File %1\nisn't valid monitor log file.").arg(path);
}

QByteArray logRecord(const unsigned char *monitorRecord)
{
    QByteArray record(LogRecordSize, '\0');
    std::memcpy(record.data(), monitorRecord, AddressOffset);
    std::memcpy(record.data() + AddressOffset, monitorRecord + monrec::off::Address, 4);
    return record;
}

bool appendRecord(const QString &path, const QByteArray &record, QString *error, const QString &settingsPath)
{
    if (record.size() != LogRecordSize) {
        setError(error, tr("File %1\ncan't be written.").arg(path));
        return false;
    }
    // Every writer, not only the callers that check their log name first: a
    // settings file whose size happens to be a whole number of records
    // would otherwise grow by a record at every sample.
    if (!usableLogFile(path, settingsPath.isEmpty() ? settingsFilePath() : settingsPath)) {
        setError(error, notALogText(path));
        return false;
    }
    // A log that is there is appended to as it is; only a missing one is
    // made, and never through a link that points nowhere. Neither open
    // waits on a pipe or takes anything but a regular file, and what stood
    // in the way is looked at only to word the refusal.
    QFile file;
    const QIODevice::OpenMode append = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered;
    if (!openRegularFile(file, path, append | QIODevice::ExistingOnly) &&
        (fileKind(path) != FileKind::Missing || !openRegularFile(file, path, append | QIODevice::NewOnly))) {
        const bool inTheWay = fileKind(path) == FileKind::Other || QFileInfo(path).isSymLink();
        setError(error, inTheWay ? notALogText(path) : tr("File %1\ncan't be written.").arg(path));
        return false;
    }
    const qint64 before = file.size();
    if (before % LogRecordSize != 0) {
        setError(error, notALogText(path));
        return false;
    }
    if (file.write(record) != LogRecordSize) {
        // A full disk may have taken part of the record: take it back.
        file.resize(before);
        setError(error, tr("File %1\ncan't be written.").arg(path));
        return false;
    }
    return true;
}

qint64 recordCount(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        setError(error, tr("File %1\ncan't be read.").arg(path));
        return -1;
    }
    if (!info.isFile()) {
        setError(error, notALogText(path));
        return -1;
    }
    const qint64 size = info.size();
    if (size == 0) {
        setError(error, tr("File %1\nhas zero length.").arg(path));
        return -1;
    }
    if (size % LogRecordSize != 0) {
        setError(error, notALogText(path));
        return -1;
    }
    return size / LogRecordSize;
}

bool readRecord(QIODevice *device, qint64 index, unsigned char *out, QString *error, const QString &name)
{
    char record[LogRecordSize];
    // Compared in whole records: any index, however large, is refused
    // without an overflow.
    if (index < 0 || !device->isReadable() || index >= device->size() / LogRecordSize ||
        !device->seek(index * LogRecordSize) || device->read(record, LogRecordSize) != LogRecordSize) {
        setError(error, recordUnreadable(index, name));
        return false;
    }
    std::memcpy(out, record, LogRecordSize);
    return true;
}

bool readRecord(const QString &path, qint64 index, unsigned char *out, QString *error)
{
    // The file may have gone or changed since the replay began.
    QFile file;
    if (!openRegularFile(file, path, QIODevice::ReadOnly)) {
        setError(error, recordUnreadable(index, path));
        return false;
    }
    return readRecord(&file, index, out, error, path);
}
} // namespace monlog
