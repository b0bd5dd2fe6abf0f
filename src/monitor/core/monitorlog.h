#pragma once

#include <QByteArray>
#include <QString>

#include "link/settingsrecord.h"

class QIODevice;

// The monitor log: a plain sequence of 128-byte records, oldest first, with
// no header and no count. A record is bytes 0..123 of a monitor record
// followed by the device address (record bytes 860..863, fourth octet
// first). Two writers append (the monitor window and background logging),
// the replay reads the records back one at a time by seeking to them.
namespace monlog
{
constexpr int LogRecordSize = settingsfile::LogRecordSize;
constexpr int AddressOffset = 124;

// The log record of a monitor record that carries its address overlay;
// `monitorRecord` holds at least 864 bytes. Every writer uses it.
QByteArray logRecord(const unsigned char *monitorRecord);

// Appends one record to the file at path. Only a file that does not exist
// yet, an empty file or a valid log (a whole number of records) is written
// to, never a folder, a device or a pipe, and never the settings file at
// settingsPath ("tconf.ini" in the working directory when empty) or a file
// named like a settings file or a scan table, by whatever name or link. A
// failed write takes back what it wrote, so the log never ends in part of a
// record. On failure returns false with a message for the user.
bool appendRecord(const QString &path, const QByteArray &record, QString *error,
                  const QString &settingsPath = QString());

// The number of records of a log that can be replayed: a regular file whose
// size is above 0 and a multiple of 128. Otherwise -1 and a message.
qint64 recordCount(const QString &path, QString *error);

// Reads record `index` (from 0) into out[0..127], seeking to it; the file is
// opened for this one read. On failure out keeps its bytes and the message
// says which record could not be read.
bool readRecord(const QString &path, qint64 index, unsigned char *out, QString *error);
bool readRecord(QIODevice *device, qint64 index, unsigned char *out, QString *error, const QString &name);

// What a user is told of a file that is no monitor log (or may not become one).
QString notALogText(const QString &path);
} // namespace monlog
