// A monitor record as a monitor login or refresh delivers it: the window's
// texts, the ARP and station tables, the address overlay and the log record
// made of it. This runs what fuzzMonitorRecord (entries/monitorentries.h)
// runs, with checks.
#include "fuzzsupport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "emulator/deviceimages.h"
#include "monitor/core/monitorlog.h"
#include "monitor/core/monitorrecord.h"

using namespace monrec;

namespace
{
using Bytes = std::vector<unsigned char>;

// Part of a record copied into a heap block of exactly its size, so that a
// reader that goes beyond the part is caught.
Bytes part(const MonitorRecord &record, int offset, int size)
{
    return Bytes(record.data() + offset, record.data() + offset + size);
}

std::uint32_t be32(const unsigned char *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
} // namespace

void tarvFuzzOne(const std::uint8_t *data, std::size_t size)
{
    // On the heap: a field read past the record's 1200 bytes is caught.
    const auto record = std::make_unique<MonitorRecord>(data, qsizetype(size));
    const std::size_t taken = std::min<std::size_t>(size, MonitorRecordSize);
    fuzzCheck(std::memcmp(record->data(), data, taken) == 0 &&
                  std::all_of(record->data() + taken, record->data() + MonitorRecordSize,
                              [](unsigned char b) { return b == 0; }),
              "a record is its input, zero beyond the input's end");

    const FieldTexts texts = fieldTexts(*record);
    for (int f = 0; f < FieldCount; ++f)
        fuzzCheck(labelName(Field(f)) != nullptr, "every field has its label");
    fuzzCheck(texts[SerialText] && texts[SerialText]->size() == 12, "the serial number shows 12 digits");
    fuzzCheck(texts[SsidText] && *texts[SsidText] == ssidText(*record), "the SSID field is the SSID's text");
    const int ssidLength = std::min<int>(record->u8(off::SsidLength), SsidSize);
    fuzzCheck(ssidText(*record) ==
                  QString::fromLatin1(reinterpret_cast<const char *>(record->data() + off::Ssid), ssidLength),
              "the SSID is its first min(length, 32) bytes");
    fuzzCheck(texts[TxRateText].has_value() == txRateText(record->u8(off::TxRate)).has_value(),
              "only a TX rate without a text leaves its label");
    fuzzCheck(colonMacText(record->data() + off::AccessPointMac).size() == 17, "a MAC shows as 17 characters");
    std::uint32_t in = 0;
    for (const int offset : {off::OtherDataIn, off::UdpDataIn, off::TcpDataIn, off::IcmpDataIn})
        in += be32(record->data() + offset);
    fuzzCheck(dataInTotal(*record) == in, "the data-in total is the sum of its counters modulo 2^32");

    // The address overlay: read, written back, moved to another record.
    const std::uint32_t address = record->address();
    Bytes head = part(*record, 0, off::Address + 4);
    fuzzCheck(overlayAddress(head.data()) == address, "the overlay reads the same from 864 bytes");
    writeOverlayAddress(head.data(), address);
    fuzzCheck(std::memcmp(head.data(), record->data(), head.size()) == 0, "writing the address read changes nothing");
    writeOverlayAddress(head.data(), ~address);
    fuzzCheck(overlayAddress(head.data()) == ~address, "an address written reads back");
    fuzzCheck(texts[AddressText] && *texts[AddressText] == QStringLiteral("%1.%2.%3.%4")
                                                               .arg(address >> 24)
                                                               .arg((address >> 16) & 0xFF)
                                                               .arg((address >> 8) & 0xFF)
                                                               .arg(address & 0xFF),
              "the address field shows the overlay, first octet first");

    // The log record: bytes 0..123 and the address, from 864 bytes.
    const Bytes head864 = part(*record, 0, off::Address + 4);
    const QByteArray logged = monlog::logRecord(head864.data());
    fuzzCheck(logged.size() == monlog::LogRecordSize &&
                  std::memcmp(logged.constData(), record->data(), monlog::AddressOffset) == 0 &&
                  std::memcmp(logged.constData() + monlog::AddressOffset, record->data() + off::Address, 4) == 0,
              "a log record is bytes 0..123 and the address");

    // The tables, each from a block of exactly its own size.
    const Bytes arp = part(*record, off::Arp, ArpBytes);
    const QVector<ArpRow> arpTable = arpRows(arp.data());
    int valid = 0;
    for (int k = 0; k < ArpCount; ++k)
        valid += arp[std::size_t(k * ArpSize)] == 1 ? 1 : 0;
    fuzzCheck(arpTable.size() == valid, "the ARP table lists exactly the valid entries");

    const QByteArray stations = stationEntries(*record);
    fuzzCheck(stations.size() == StationBytes &&
                  std::memcmp(stations.constData(), record->data() + off::Stations, FirstStations * StationSize) == 0 &&
                  std::memcmp(stations.constData() + FirstStations * StationSize, record->data() + off::MoreStations,
                              (StationCount - FirstStations) * StationSize) == 0,
              "stations 1..30, then 31..40");
    const Bytes stationBlock(stations.constData(), stations.constData() + stations.size());
    const QVector<StationRow> stationTable = stationRows(stationBlock.data());
    valid = 0;
    for (int k = 0; k < StationCount; ++k)
        valid += stationBlock[std::size_t(k * StationSize)] == 1 ? 1 : 0;
    fuzzCheck(stationTable.size() == valid, "the station table lists exactly the valid entries");
    for (const StationRow &row : stationTable)
        fuzzCheck(row.mac.size() == 12, "a station's MAC shows 12 digits");
}

QList<QByteArray> tarvFuzzSeeds()
{
    emu::DeviceFacts facts;
    facts.address = QHostAddress(QStringLiteral("192.168.1.20"));
    facts.serial = QByteArray::fromHex("544152000114");
    facts.firmware = QByteArray::fromHex("010203");
    QByteArray first = emu::monitorRecord(facts, 10, 0);
    QByteArray later = emu::monitorRecord(facts, 63114800, 5); // the clock is calendar time
    // The tool writes the device address over bytes 860..863.
    writeOverlayAddress(reinterpret_cast<unsigned char *>(first.data()), 0xC0A80114);
    writeOverlayAddress(reinterpret_cast<unsigned char *>(later.data()), 0x0A000001);
    return {first,
            later,
            first.left(off::Address + 4),
            first.left(monlog::AddressOffset),
            first + QByteArray(200, '\1'),
            QByteArray()};
}
