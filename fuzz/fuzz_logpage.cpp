// The two pages of a device's error or success log as the log viewer gets
// them: the entry count of the first page, the entries in time order and
// their time texts.
//
// Input: two bytes that say where the first page ends, then the first page's
// datagram and the second page's.
#include "fuzzsupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "link/logpage.h"

using namespace logpage;

namespace
{
constexpr int RecordsOffset = 4; // a page's records follow its 4-byte header
constexpr int PageRecords = EntriesPerPage * EntrySize;

// A page from its first record, PageDataSize bytes on the heap and zero
// beyond the datagram: what the viewer keeps of it.
std::vector<unsigned char> keptPage(const QByteArray &datagram)
{
    std::vector<unsigned char> page(PageDataSize, 0);
    const QByteArray records = datagram.mid(RecordsOffset);
    std::memcpy(page.data(), records.constData(), std::min<std::size_t>(std::size_t(records.size()), page.size()));
    return page;
}

struct Decoded
{
    int record;
    LogEntry entry;
};

// The order the viewer promises: earliest first; among equal times the
// later record first.
std::vector<Decoded> expectedOrder(const std::vector<unsigned char> &first, const std::vector<unsigned char> &second,
                                   int count)
{
    std::vector<Decoded> all;
    for (int k = 0; k < count; ++k) {
        const std::vector<unsigned char> &page = k < EntriesPerPage ? first : second;
        // Each record from a block of exactly its own size.
        const int at = EntrySize * (k % EntriesPerPage);
        const std::vector<unsigned char> record(page.begin() + at, page.begin() + at + EntrySize);
        all.push_back({k, decodeEntry(record.data())});
    }
    std::sort(all.begin(), all.end(), [](const Decoded &a, const Decoded &b) {
        return a.entry.time != b.entry.time ? a.entry.time < b.entry.time : a.record > b.record;
    });
    return all;
}

void checkEntries(const QVector<LogEntry> &entries, const std::vector<Decoded> &expected, bool times)
{
    fuzzCheck(entries.size() == qsizetype(expected.size()), "one entry per record counted");
    for (qsizetype n = 0; n < entries.size(); ++n) {
        const LogEntry &e = entries.at(n);
        fuzzCheck(e.rank == n, "ranks count from 0 in time order");
        fuzzCheck(e.time == expected[std::size_t(n)].entry.time && e.text == expected[std::size_t(n)].entry.text,
                  "earliest first, and among equal times the later record first");
        fuzzCheck(e.text.size() <= TextSize && !e.text.contains(QChar(0)), "a text stops at its zero, 64 at most");
        if (!times)
            continue;
        const bool running = e.time <= RunningTimeLimit;
        for (const int zone : {0, 1})
            fuzzCheck(timeText(e.time, zone).startsWith(QStringLiteral("Sys time: ")) == running,
                      "a running time and a clock time read differently");
    }
}
} // namespace

void tarvFuzzOne(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return;
    const std::size_t rest = size - 2;
    const std::size_t split = std::min<std::size_t>(std::size_t(data[0]) | std::size_t(data[1]) << 8, rest);
    const QByteArray firstDatagram = fuzzBytes(data + 2, split);
    const QByteArray secondDatagram = fuzzBytes(data + 2 + split, rest - split);

    const int count = pageCount(firstDatagram);
    fuzzCheck(count == (firstDatagram.size() < 4 ? 0 : std::min<int>(std::uint8_t(firstDatagram.at(3)), MaxEntries)),
              "the count is byte 3, at most 42");

    // A page holds its count byte and its first n records whole, or it is cut.
    for (const int n : {0, 1, std::min(count, int(EntriesPerPage)), int(EntriesPerPage)})
        fuzzCheck(holdsEntries(firstDatagram, n) ==
                      (firstDatagram.size() >= 4 && firstDatagram.size() >= RecordsOffset + EntrySize * n),
                  "a page holds n entries when its datagram reaches past the n-th record");
    fuzzCheck(pageRecords(secondDatagram) == secondDatagram.mid(RecordsOffset), "the records follow the header");

    const std::vector<unsigned char> first = keptPage(firstDatagram);
    const std::vector<unsigned char> second = keptPage(secondDatagram);
    const std::vector<Decoded> expected = expectedOrder(first, second, count);
    // From byte arrays of any length, and from the viewer's kept pages.
    checkEntries(orderedEntries(pageRecords(firstDatagram), pageRecords(secondDatagram), count), expected, true);
    checkEntries(orderedEntries(first.data(), second.data(), count), expected, false);

    // A count from anywhere is clamped to the pages' 42 records.
    int anyCount = 0;
    std::memcpy(&anyCount, data + 2, std::min<std::size_t>(rest, sizeof anyCount));
    const int clamped = std::clamp(anyCount, 0, MaxEntries);
    if (clamped != count)
        checkEntries(orderedEntries(first.data(), second.data(), anyCount), expectedOrder(first, second, clamped),
                     false);
}

QList<QByteArray> tarvFuzzSeeds()
{
    // The tool reads pages and never writes one: these follow the layout a
    // device sends, page header 2, 0, sub-code, count, then the records.
    const auto page = [](int subCode, int count, int firstEntry, int entries) {
        QByteArray datagram(RecordsOffset + PageRecords, '\0');
        datagram[0] = 2;
        datagram[2] = char(subCode);
        datagram[3] = char(count);
        for (int k = 0; k < entries; ++k) {
            const int at = RecordsOffset + EntrySize * k;
            // Times in the running range, two equal, and one clock time.
            const std::uint32_t time = k == 3 ? 3786825600u : std::uint32_t(60 * ((firstEntry + k) / 2 + 1));
            for (int b = 0; b < 4; ++b)
                datagram[at + b] = char(time >> (24 - 8 * b));
            const QByteArray text = "entry " + QByteArray::number(firstEntry + k) + " of the log";
            datagram.replace(at + 4, text.size(), text);
        }
        return datagram;
    };
    const auto seed = [](const QByteArray &first, const QByteArray &second) {
        const auto split = std::uint16_t(first.size());
        return QByteArray(1, char(split & 0xFF)) + QByteArray(1, char(split >> 8)) + first + second;
    };
    QByteArray full = page(12, 42, 0, EntriesPerPage);
    QByteArray longText = page(12, 1, 0, 1);
    longText.replace(RecordsOffset + 4, TextSize + 4, QByteArray(TextSize + 4, 'T')); // no zero in the text
    return {seed(page(12, 5, 0, 5), QByteArray()), seed(full, page(12 + 128, 42, EntriesPerPage, EntriesPerPage)),
            seed(page(13, 0, 0, 0), QByteArray()), seed(longText, QByteArray()), seed(full.left(3), QByteArray())};
}
