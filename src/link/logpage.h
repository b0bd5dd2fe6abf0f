#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>

#include "link/deviceclock.h"

// The entries of a device's error or success log, as its two log pages carry
// them: behind a 3-byte message header, the log's entry count (byte 3, on the
// first page), then from byte 4 21 records of 68 bytes per page, each a
// big-endian 32-bit time (0 for an empty record) followed by up to 64 Latin-1
// characters ended by a zero.
namespace logpage
{
constexpr int CountOffset = 3;
constexpr int EntriesOffset = 4;
constexpr int EntriesPerPage = 21;
constexpr int MaxEntries = 2 * EntriesPerPage;
constexpr int EntrySize = 68;
constexpr int TextSize = EntrySize - 4;
// The bytes of a page, counted from its first record, that a viewer keeps.
constexpr int PageDataSize = 1500;
// Up to this many seconds a time is the device's running time; above it,
// the device clock.
using deviceclock::RunningTimeLimit;

struct LogEntry
{
    std::int16_t rank = 0; // place in time order
    std::uint32_t time = 0;
    QString text;
};

// One record; record points at EntrySize readable bytes.
LogEntry decodeEntry(const unsigned char *record);

// The entry count of a log as its first page (the whole datagram) gives it
// in byte 3, clamped to 0..MaxEntries; 0 for a datagram too short to hold it.
int pageCount(const QByteArray &firstPageDatagram);

// True when a page datagram holds its count byte and the first `entries`
// records whole: a page cut short would show blank entries as the device's.
bool holdsEntries(const QByteArray &datagram, int entries);

// A page datagram from its first record on, as the viewer takes it.
QByteArray pageRecords(const QByteArray &datagram);

// The first count entries (clamped to 0..MaxEntries) of a log, entries 0..20
// from the first page and 21..41 from the second, each page given from its
// first record with at least PageDataSize bytes. Returned in time order,
// rank set: earliest first, and among equal times the later record first.
QVector<LogEntry> orderedEntries(const unsigned char *firstPage, const unsigned char *secondPage, int count);
// The same for pages held in byte arrays; bytes beyond an array's end count
// as zero, so nothing is read outside a page.
QVector<LogEntry> orderedEntries(const QByteArray &firstPage, const QByteArray &secondPage, int count);

// A time as the viewer shows it. Running time: "Sys time: D days + H:MM:SS".
// Clock time (seconds since 1900-01-01 00:00:00 UTC): "d. M. yyyy  h:mm:ss",
// one hour on for timeZone 1 (Europe), as it is for 0 (UTC).
QString timeText(std::uint32_t time, int timeZone);
} // namespace logpage
