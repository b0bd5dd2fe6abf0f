/*
 * Decodes log pages into time-ordered entries and formats their times. orderedEntries takes each
 * record from the first or second page by its index, decodes it, then sorts. The QByteArray form
 * first pads both pages to PageDataSize, so the pointer form never reads outside them. pageCount
 * and holdsEntries let a caller check a datagram before its records are used.
 */
#include "link/logpage.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>

#include "link/devicepacket.h"

namespace logpage
{
namespace
{
QByteArray padded(const QByteArray &page)
{
    // A longer page is cut and a shorter one zero-padded, so the result always has exactly
    // PageDataSize bytes.
    QByteArray copy = page.left(PageDataSize);
    copy.append(QByteArray(PageDataSize - copy.size(), '\0'));
    return copy;
}
} // namespace

LogEntry decodeEntry(const unsigned char *record)
{
    LogEntry entry;
    entry.time = packet::readBe32(record);
    const char *text = reinterpret_cast<const char *>(record + 4);
    // A text filling all 64 bytes with no zero stops at the record's end.
    const auto end = std::find(text, text + TextSize, '\0');
    entry.text = QString::fromLatin1(text, int(end - text));
    return entry;
}

int pageCount(const QByteArray &firstPageDatagram)
{
    if (firstPageDatagram.size() <= CountOffset)
        return 0;
    // A count byte of 50 is clamped to 42, the two pages' capacity.
    return std::min<int>(static_cast<unsigned char>(firstPageDatagram.at(CountOffset)), MaxEntries);
}

bool holdsEntries(const QByteArray &datagram, int entries)
{
    // Two records need at least 4 + 2 × 68 = 140 bytes.
    return datagram.size() > CountOffset && datagram.size() >= EntriesOffset + EntrySize * qint64(entries);
}

QByteArray pageRecords(const QByteArray &datagram)
{
    return datagram.mid(EntriesOffset);
}

QVector<LogEntry> orderedEntries(const QByteArray &firstPage, const QByteArray &secondPage, int count)
{
    const QByteArray first = padded(firstPage);
    const QByteArray second = padded(secondPage);
    return orderedEntries(reinterpret_cast<const unsigned char *>(first.constData()),
                          reinterpret_cast<const unsigned char *>(second.constData()), count);
}

QVector<LogEntry> orderedEntries(const unsigned char *firstPage, const unsigned char *secondPage, int count)
{
    count = std::clamp(count, 0, MaxEntries);
    QVector<LogEntry> entries;
    entries.reserve(count);
    for (int k = 0; k < count; ++k) {
        // Entry 25, for one, is record 4 of the second page, at byte 272 of it.
        const unsigned char *record =
            k < EntriesPerPage ? firstPage + EntrySize * k : secondPage + EntrySize * (k - EntriesPerPage);
        entries.append(decodeEntry(record));
    }
    // Equal times put the later record first: reverse, then a stable sort.
    std::reverse(entries.begin(), entries.end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LogEntry &a, const LogEntry &b) { return a.time < b.time; });
    for (int n = 0; n < entries.size(); ++n)
        entries[n].rank = static_cast<std::int16_t>(n);
    return entries;
}

QString timeText(std::uint32_t time, int timeZone)
{
    // Clock times move by whole hours: timeZone 1 adds 3600 seconds before formatting.
    if (!deviceclock::isRunningTime(time))
        return deviceclock::clockTime(time, 3600 * qint64(timeZone)).toString(QStringLiteral("d. M. yyyy  h:mm:ss"));
    // A running time of 90061 seconds is 1 day with 3661 seconds left over, shown as "1 days +
    // 1:01:01".
    const std::uint32_t days = time / 86400;
    const std::uint32_t rest = time % 86400;
    return QCoreApplication::translate("LOG", "Sys time: %1 days + %2:%3:%4")
        .arg(days)
        .arg(rest / 3600)
        .arg((rest % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(rest % 60, 2, 10, QLatin1Char('0'));
}
} // namespace logpage
