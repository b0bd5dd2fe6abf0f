/*
 * Converts settings between a SettingsRecord and its binary layout: flag bytes, a two-byte
 * interval, the scan table and a length-prefixed log file name of one byte per character. Settings
 * and scan-table files are opened only through openRegularFile and written only through
 * writeWholeFile. loadStartupSettings reads the settings file or falls back to defaults, and
 * writes a default file when none usable exists. When rewriteLog is 1, it empties the log only
 * after checking that the log path is not the settings file and looks like a monitor log.
 */
#include "link/settingsrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <climits>
#include <cstring>

#include <sys/stat.h>

#include "link/addresstext.h"
#include "link/safefile.h"

namespace settingsfile
{
const QString &fileName()
{
    static const QString name = QStringLiteral("tconf.ini");
    return name;
}

const QString &defaultLogName()
{
    static const QString name = QStringLiteral("monitor.log");
    return name;
}
} // namespace settingsfile

// Written to disk when no valid settings file exists; unlike mainWindowDefaults, the set the
// program then works with, it carries no log name.
SettingsRecord SettingsRecord::defaultFile()
{
    SettingsRecord r;
    r.saveInterval = 1;
    r.saveUnitMinutes = 1;
    r.rewriteLog = 1;
    return r;
}

SettingsRecord SettingsRecord::mainWindowDefaults()
{
    SettingsRecord r;
    r.saveInterval = 30;
    r.useLogFile = 1;
    r.logFileName = settingsfile::defaultLogName();
    return r;
}

SettingsRecord SettingsRecord::preferencesDefaults()
{
    SettingsRecord r;
    r.saveInterval = 1;
    r.saveUnitMinutes = 1;
    r.rewriteLog = 1;
    r.logFileName = settingsfile::defaultLogName();
    return r;
}

int SettingsRecord::backgroundIntervalMs() const
{
    // A zero saveInterval counts as 1, so the result is never 0 ms. 10 in minutes gives 600000 ms,
    // while 40000 minutes would be 2400000000 ms and is cut to INT_MAX.
    const qint64 unit = saveUnitMinutes != 0 ? 60000 : 1000;
    const qint64 ms = std::max<qint64>(saveInterval, 1) * unit;
    return int(std::min<qint64>(ms, INT_MAX));
}

bool SettingsRecord::operator==(const SettingsRecord &other) const
{
    return bgMonitoring == other.bgMonitoring && saveInterval == other.saveInterval &&
           saveUnitMinutes == other.saveUnitMinutes && useLogFile == other.useLogFile &&
           floatingColours == other.floatingColours && rewriteLog == other.rewriteLog &&
           std::memcmp(ScanIpTable, other.ScanIpTable, sizeof ScanIpTable) == 0 && logFileName == other.logFileName;
}

bool fitsLogFileName(const QString &name)
{
    // Passes only names encodeSettingsRecord can store in full: at most MaxNameLength characters,
    // each with a code of at most 255, since the record keeps one byte per character.
    if (name.size() > settingsfile::MaxNameLength)
        return false;
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() <= 255; });
}

QByteArray encodeSettingsRecord(const SettingsRecord &record)
{
    // A name that is too long yields an empty array; writeSettingsFile checks fitsLogFileName
    // first, so such an array never reaches a file.
    if (record.logFileName.size() > settingsfile::MaxNameLength)
        return {};
    const int n = int(record.logFileName.size());
    QByteArray data(settingsfile::MinimumSize + n, '\0');
    auto *p = reinterpret_cast<unsigned char *>(data.data());
    p[0] = record.bgMonitoring;
    // The interval is stored low byte first: 300 gives 0x2C, then 0x01.
    p[1] = static_cast<unsigned char>(record.saveInterval & 0xff);
    p[2] = static_cast<unsigned char>(record.saveInterval >> 8);
    p[3] = record.saveUnitMinutes;
    p[4] = record.useLogFile;
    p[5] = record.floatingColours;
    p[6] = record.rewriteLog;
    std::memcpy(p + settingsfile::TableOffset, record.ScanIpTable, settingsfile::TableSize);
    p[settingsfile::NameLengthOffset] = static_cast<unsigned char>(n);
    for (int i = 0; i < n; ++i)
        p[settingsfile::MinimumSize + i] = latin1Code(record.logFileName.at(i));
    return data;
}

bool decodeSettingsRecord(const QByteArray &data, SettingsRecord &out)
{
    if (data.size() < settingsfile::MinimumSize)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    SettingsRecord r;
    r.bgMonitoring = p[0];
    r.saveInterval = static_cast<std::uint16_t>(p[1] | (p[2] << 8));
    r.saveUnitMinutes = p[3];
    r.useLogFile = p[4];
    r.floatingColours = p[5];
    r.rewriteLog = p[6];
    std::memcpy(r.ScanIpTable, p + settingsfile::TableOffset, settingsfile::TableSize);
    const int wanted = p[settingsfile::NameLengthOffset];
    // A length byte larger than the bytes present is no error: a length of 10 with 4 bytes after
    // the fixed part gives a 4-character name. Bytes past the name are ignored.
    const int present = std::min<int>(wanted, int(data.size()) - settingsfile::MinimumSize);
    r.logFileName = QString::fromLatin1(data.constData() + settingsfile::MinimumSize, present);
    out = r;
    return true;
}

bool readSettingsRecord(QIODevice *device, SettingsRecord &out)
{
    if (!device)
        return false;
    QByteArray data = device->read(settingsfile::MinimumSize);
    if (data.size() < settingsfile::MinimumSize)
        return false;
    // Reads only as many name bytes as the length byte names, so nothing after the record is taken
    // from the device; a short read still decodes.
    const int n = static_cast<unsigned char>(data.at(settingsfile::NameLengthOffset));
    if (n > 0)
        data.append(device->read(n));
    return decodeSettingsRecord(data, out);
}

QString settingsFilePath(const QString &folder)
{
    // An empty folder gives the bare name, which is relative to the current directory.
    return folder.isEmpty() ? settingsfile::fileName() : QDir(folder).filePath(settingsfile::fileName());
}

QString logFilePath(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    return QDir(folder).filePath(name);
}

bool readSettingsFile(const QString &path, SettingsRecord &out)
{
    QFile file;
    if (!openRegularFile(file, path, QIODevice::ReadOnly))
        return false;
    return readSettingsRecord(&file, out);
}

bool settingsFileUnreadable(const QString &path)
{
    // A missing file may get a default written. Anything but a regular file counts as unreadable,
    // so it is never replaced.
    switch (fileKind(path)) {
    case FileKind::Missing:
        return false;
    case FileKind::Other:
        return true;
    case FileKind::Regular:
        break;
    }
    // A regular file too short to hold a record is no settings file and may be overwritten. A long
    // enough one counts as unreadable only when reading it fails now.
    if (QFileInfo(path).size() < settingsfile::MinimumSize)
        return false;
    SettingsRecord ignored;
    return !readSettingsFile(path, ignored);
}

bool writeSettingsFile(const QString &path, const SettingsRecord &record)
{
    if (!fitsLogFileName(record.logFileName))
        return false;
    return writeWholeFile(path, encodeSettingsRecord(record));
}

bool patchScanTable(const QString &path, const unsigned char table[settingsfile::TableSize])
{
    QByteArray image;
    if (fileKind(path) != FileKind::Missing) {
        // An existing file that cannot be read must not be replaced by one
        // made of zeros: its options and name would be lost. Only its start
        // is read and kept: a settings file is far shorter, and anything
        // past that is no part of it.
        QFile existing;
        if (!openRegularFile(existing, path, QIODevice::ReadOnly))
            return false;
        // Reads at most MaxPatchedSize bytes; a read error refuses the patch rather than write a
        // partial copy.
        image = existing.read(settingsfile::MaxPatchedSize);
        if (existing.error() != QFileDevice::NoError)
            return false;
    }
    // A missing or short file is padded with zeros up to PatchedNewSize before the table is copied
    // in at TableOffset.
    if (image.size() < settingsfile::PatchedNewSize)
        image.append(QByteArray(settingsfile::PatchedNewSize - image.size(), '\0'));
    std::memcpy(image.data() + settingsfile::TableOffset, table, settingsfile::TableSize);
    return writeWholeFile(path, image);
}

TableFileStatus readScanTableFile(const QString &path, unsigned char out[settingsfile::TableSize])
{
    QFile file;
    if (!openRegularFile(file, path, QIODevice::ReadOnly))
        return TableFileStatus::CannotOpen;
    // Read one byte more than needed so a longer file is caught even where
    // size() cannot tell (pipes, devices).
    const QByteArray data = file.read(settingsfile::TableSize + 1);
    // A file that is shorter or longer than the table gives WrongSize.
    if (data.size() != settingsfile::TableSize)
        return TableFileStatus::WrongSize;
    std::memcpy(out, data.constData(), settingsfile::TableSize);
    return TableFileStatus::Ok;
}

bool writeScanTableFile(const QString &path, const unsigned char table[settingsfile::TableSize])
{
    return writeWholeFile(path, QByteArray(reinterpret_cast<const char *>(table), settingsfile::TableSize));
}

namespace
{
// True when both paths reach one existing file, by any name or link.
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa;
    struct stat sb;
    // False when either path does not exist, so a log not yet created never matches the settings
    // file.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
} // namespace

bool usableLogFile(const QString &logPath, const QString &settingsPath)
{
    // A link to nothing would have its target made wherever it points.
    if (fileKind(logPath) == FileKind::Other || danglingLink(logPath))
        return false;
    const QString name = QFileInfo(logPath).fileName();
    // Refused names are the settings file's own name in any folder and any name ending in .dat, in
    // any letter case.
    if (name == settingsfile::fileName() || name.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive))
        return false;
    return !sameFile(logPath, settingsPath);
}

bool logMayBeEmptied(const QString &logPath, const QString &settingsPath)
{
    if (!usableLogFile(logPath, settingsPath))
        return false;
    // Emptying is destructive, so an existing file must look like a monitor
    // log as well: a whole number of records, or none.
    const QFileInfo info(logPath);
    // A missing log may be created empty. An existing one must hold a whole number of records:
    // with record size n, sizes 0 and 3n pass, but 3n+1 does not.
    return !info.exists() || info.size() % settingsfile::LogRecordSize == 0;
}

StartupSettings loadStartupSettings(const QString &folder)
{
    StartupSettings result;
    const QString path = settingsFilePath(folder);
    if (fileKind(path) == FileKind::Other || danglingLink(path)) {
        // Not even the default file may replace it; the defaults' log is
        // appended to, so nothing else happens.
        result.working = SettingsRecord::mainWindowDefaults();
        result.message = QStringLiteral("File ") + path + QStringLiteral("\n can't be read.");
        return result;
    }
    if (!readSettingsFile(path, result.working)) {
        // Failing to write the default is not reported: the program works
        // with its defaults either way. A valid file that merely cannot be
        // read now keeps its contents.
        result.working = SettingsRecord::mainWindowDefaults();
        // defaultWritten records that a write was tried; whether the write succeeded is not
        // checked.
        if (!settingsFileUnreadable(path)) {
            writeSettingsFile(path, SettingsRecord::defaultFile());
            result.defaultWritten = true;
        }
    }
    // Only a rewriteLog of exactly 1 goes on to empty the log.
    if (result.working.rewriteLog != 1)
        return result;
    // The default name is also stored in working, so the caller sees the log name actually used.
    if (result.working.logFileName.isEmpty())
        result.working.logFileName = settingsfile::defaultLogName();
    const QString logPath = logFilePath(folder, result.working.logFileName);
    if (!logMayBeEmptied(logPath, path)) {
        result.message = QStringLiteral("File ") + result.working.logFileName +
                         QStringLiteral("\n isn't a monitor log file.\nIt was not emptied.");
        return result;
    }
    QFile log;
    // A failure to open or empty the log leaves logEmptied false and sets no message.
    if (openRegularFile(log, logPath, QIODevice::WriteOnly | QIODevice::Truncate)) {
        log.close();
        result.logEmptied = true;
    }
    return result;
}
