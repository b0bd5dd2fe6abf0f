// A whole pass over the monitor record's decoders for any bytes, without
// checks of its own: fuzz_monitorrecord checks the same steps in detail, and
// the ordinary tests run it on noise to see that nothing reads out of bounds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "monitor/core/monitorrecord.h"

// Decodes every field of arbitrary bytes. Returns 0.
inline int fuzzMonitorRecord(const std::uint8_t *data, std::size_t size)
{
    using namespace monrec;
    const MonitorRecord record(data, qsizetype(std::min<std::size_t>(size, MonitorRecordSize)));
    const FieldTexts texts = fieldTexts(record);
    const auto arp = arpRows(record.data() + off::Arp);
    const QByteArray stations = stationEntries(record);
    const auto rows = stationRows(reinterpret_cast<const unsigned char *>(stations.constData()));
    return texts.size() > 0 && arp.size() <= ArpCount && rows.size() <= StationCount ? 0 : 0;
}
