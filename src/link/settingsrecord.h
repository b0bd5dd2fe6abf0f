#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;

// The user settings kept in "tconf.ini" and the 80-byte scan address tables.
// The settings file is little-endian, unlike the device formats:
//
//   0      bgMonitoring        1 = background monitoring on
//   1..2   saveInterval        unsigned 16-bit, little-endian
//   3      saveUnitMinutes     nonzero = minutes, 0 = seconds
//   4      useLogFile          1 = visual monitoring writes the log file
//   5      floatingColours     nonzero = signal bars in a floating hue
//   6      rewriteLog          1 = the log file is emptied at start-up
//   7..86  ScanIpTable         20 addresses a, b, c, d; 0.0.0.0 = empty entry
//   87     N                   length of the log-file name, 0 to 255
//   88..   log-file name       N bytes, Latin-1
//
// A file is valid when it is at least 88 bytes long. The option bytes are
// kept as read: each user of a byte applies its own test ("is 1" for some,
// "nonzero" for others), so odd values such as 2 or 255 keep their meaning.

namespace settingsfile
{
constexpr int ScanEntries = 20;
constexpr int TableSize = 80; // also the exact size of a table file
constexpr int TableOffset = 7;
constexpr int NameLengthOffset = 87;
constexpr int MinimumSize = 88; // the smallest valid file; the default file
constexpr int MaxNameLength = 255;
constexpr int PatchedNewSize = 89;   // a file first made by patching in a table
constexpr int MaxPatchedSize = 1024; // patching keeps at most this much of a file
constexpr int LogRecordSize = 128;   // a monitor log is a whole number of these

const QString &fileName();       // "tconf.ini"
const QString &defaultLogName(); // "monitor.log"
} // namespace settingsfile

struct SettingsRecord
{
    unsigned char bgMonitoring = 0;
    std::uint16_t saveInterval = 0;
    unsigned char saveUnitMinutes = 0;
    unsigned char useLogFile = 0;
    unsigned char floatingColours = 0;
    unsigned char rewriteLog = 0;
    unsigned char ScanIpTable[settingsfile::TableSize] = {};
    QString logFileName;

    // The 88-byte file written at a first start: interval 1 minute, rewrite
    // on, everything else 0, empty table and name.
    static SettingsRecord defaultFile();
    // What the main window works with after writing that default file:
    // off, 30 seconds, log file used, fixed colours, append, "monitor.log".
    static SettingsRecord mainWindowDefaults();
    // What the preferences dialog shows when there is no file:
    // off, 1 minute, log file not used, fixed colours, rewrite, "monitor.log".
    static SettingsRecord preferencesDefaults();

    // The background timer's interval: saveInterval seconds, or minutes when
    // saveUnitMinutes is nonzero. At least one unit, at most what a timer
    // can hold, so an odd file value never gives a busy or overflowing timer.
    int backgroundIntervalMs() const;

    bool operator==(const SettingsRecord &other) const;
    bool operator!=(const SettingsRecord &other) const { return !(*this == other); }
};

// True when name can be stored as it stands: at most 255 characters, each
// one Latin-1. Anything else would come back as a different name.
bool fitsLogFileName(const QString &name);

// The record as bytes: 88 + N. Returns an empty array when the name does
// not fit (see fitsLogFileName); nothing shorter than the truth is made.
QByteArray encodeSettingsRecord(const SettingsRecord &record);

// Reads a record from data or from the device's current position. Returns
// false, leaving out untouched, when fewer than 88 bytes are there. A name
// cut short by the end of the data is taken as far as it goes.
bool decodeSettingsRecord(const QByteArray &data, SettingsRecord &out);
bool readSettingsRecord(QIODevice *device, SettingsRecord &out);

// The settings file in folder, or "tconf.ini" in the working directory when
// folder is empty.
QString settingsFilePath(const QString &folder = QString());

// A log-file name as the program opens it: a relative name lies in folder
// (the working directory when folder is empty), where the settings file is.
QString logFilePath(const QString &folder, const QString &name);

// Reads the settings file into out when it is a valid regular file;
// otherwise returns false and leaves out as it was (the caller keeps its
// working settings).
bool readSettingsFile(const QString &path, SettingsRecord &out);

// True when a settings file long enough to be valid exists but cannot be
// read, or something other than a regular file is in its place. Such a file
// is neither replaced by the default file nor overwritten with values that
// were never read from it.
bool settingsFileUnreadable(const QString &path);

// Writes the whole record (writeWholeFile): on any failure the old file is
// left whole. Returns false, with nothing written, when the name does not
// fit or the file cannot be written.
bool writeSettingsFile(const QString &path, const SettingsRecord &record);

// Puts the 20 addresses into bytes 7 to 86 of the settings file at path and
// keeps every other byte. A missing, empty or short file is made up to 89
// bytes (zero options, the table, zero name length, one zero byte) so the
// table is never cut off. Only the first 1024 bytes of a longer file are
// read and kept. Returns false, with nothing written, when an existing file
// cannot be read or the file cannot be written.
bool patchScanTable(const QString &path, const unsigned char table[settingsfile::TableSize]);

// Table files: exactly 80 bytes, the table alone.
enum class TableFileStatus
{
    Ok,
    CannotOpen,
    WrongSize
};
TableFileStatus readScanTableFile(const QString &path, unsigned char out[settingsfile::TableSize]);
bool writeScanTableFile(const QString &path, const unsigned char table[settingsfile::TableSize]);

// A log-file name is usable when it names a regular file or nothing yet
// (a symbolic link to nothing is neither), and neither the settings file at settingsPath nor a file of the kind the
// tool keeps its settings or scan tables in ("tconf.ini", "*.dat"):
// emptying it or appending records to it would destroy that file.
bool usableLogFile(const QString &logPath, const QString &settingsPath);

// True when the log at logPath may be emptied at start-up: usable as above
// and missing, empty, or a whole number of 128-byte monitor records.
bool logMayBeEmptied(const QString &logPath, const QString &settingsPath);

// What the main window does with the settings file when it starts.
struct StartupSettings
{
    SettingsRecord working;      // the main window's working settings
    bool defaultWritten = false; // the file was missing or too short; the default file was written (or tried)
    bool logEmptied = false;     // the log file was emptied or created empty
    QString message;             // set when the log file was left alone; empty otherwise
};

// Reads the settings file in folder, or writes the default file and uses the
// main window's defaults when it is not valid. Then, when rewriteLog is 1,
// empties the log file (named "monitor.log" when the name is empty) when
// logMayBeEmptied() allows it: a settings file may name any file, and any
// other file is left as it is, with a message. Something other than a
// regular file in the settings file's place (a link that leads nowhere
// included) is neither read nor replaced; the defaults are used, with a
// message. Starts no timer.
StartupSettings loadStartupSettings(const QString &folder = QString());
