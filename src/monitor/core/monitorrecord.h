#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <array>
#include <cstdint>
#include <optional>

#include "link/deviceclock.h"
#include "link/devicepacket.h"

// The block of live status data a device returns after a login on its monitor
// port: 1200 bytes, numbers big-endian. The tool itself writes the device
// address into bytes 860..863 (fourth octet first) before the record is shown
// or logged; those bytes lie over stations 31 and 32, whose values there are
// lost (the log format relies on the address being there).
namespace monrec
{
constexpr int MonitorRecordSize = packet::ImageSize;
// What a caller hands to the window: the record and the bytes after it.
constexpr int HandOverSize = 1400;

namespace off
{
constexpr int Mode = 0;
constexpr int WlanStatus = 1;
constexpr int Quality = 2;
constexpr int Signal = 3;
constexpr int Noise = 4;
constexpr int Serial = 5;
constexpr int Firmware = 11;
constexpr int OtherPacketsIn = 14;
constexpr int OtherPacketsOut = 18;
constexpr int UdpPacketsIn = 22;
constexpr int UdpPacketsOut = 26;
constexpr int TcpPacketsIn = 30;
constexpr int TcpPacketsOut = 34;
constexpr int IcmpPacketsIn = 38;
constexpr int IcmpPacketsOut = 42;
constexpr int OtherDataIn = 46;
constexpr int OtherDataOut = 50;
constexpr int UdpDataIn = 54;
constexpr int UdpDataOut = 58;
constexpr int TcpDataIn = 62;
constexpr int TcpDataOut = 66;
constexpr int IcmpDataIn = 70;
constexpr int IcmpDataOut = 74;
constexpr int UpTime = 78;
constexpr int ArpDropIn = 82;
constexpr int ArpDropOut = 86;
constexpr int ProtocolDropIn = 90;
constexpr int ProtocolDropOut = 94;
constexpr int MacDropIn = 98;
constexpr int MacDropOut = 102;
constexpr int DhcpStations = 106;
constexpr int EthernetLink = 107;
constexpr int AccessPointMac = 108;
constexpr int Stations = 114; // stations 1..30
constexpr int TxRate = 474;
constexpr int SsidLength = 475;
constexpr int Ssid = 476;
constexpr int Arp = 508;
constexpr int CardRange = 838;
constexpr int BoardTemperature = 839;
constexpr int Clock = 840;
constexpr int Eth0 = 844;
constexpr int Eth1 = 845;
constexpr int Collisions = 846;
constexpr int MaxChannel = 850;
constexpr int MoreStations = 851; // stations 31..40
constexpr int Address = 860;
} // namespace off

constexpr int SsidSize = 32;
constexpr int StationSize = 12;
constexpr int StationCount = 40;
constexpr int FirstStations = 30;
constexpr int StationBytes = StationSize * StationCount;
constexpr int ArpSize = 11;
constexpr int ArpCount = 30;
constexpr int ArpBytes = ArpSize * ArpCount;
// Up to this many seconds the device clock is its running time; above, the
// seconds since 1 January 1900.
using deviceclock::RunningTimeLimit;

// One record, always the full 1200 bytes: input that is shorter counts as
// zero beyond its end, so no field is ever read outside the record.
class MonitorRecord
{
public:
    MonitorRecord() { bytes.fill(0); }
    MonitorRecord(const unsigned char *data, qsizetype size);
    explicit MonitorRecord(const QByteArray &data);

    const unsigned char *data() const { return bytes.data(); }
    unsigned char *data() { return bytes.data(); }

    std::uint8_t u8(int offset) const { return bytes[std::size_t(offset)]; }
    std::uint32_t u32(int offset) const;

    // Mode 0 or 1: bytes 2..4 carry the radio values.
    bool hasRadioValues() const { return u8(off::Mode) <= 1; }
    std::uint32_t address() const;
    void setAddress(std::uint32_t address);

private:
    std::array<unsigned char, MonitorRecordSize> bytes;
};

// The address at 860..863 (fourth octet first) as a number with the first
// octet on top, and the other way round; `record` holds at least 864 bytes.
std::uint32_t overlayAddress(const unsigned char *record);
void writeOverlayAddress(unsigned char *record, std::uint32_t address);

// The labels of the monitor window that a record fills on its own (the rates
// and the bar values depend on more than one record and are not here).
enum Field : int
{
    WlanStatusText,
    SerialText,
    FirmwareText,
    TcpPacketsInText,
    UdpPacketsInText,
    IcmpPacketsInText,
    OtherPacketsInText,
    TcpPacketsOutText,
    UdpPacketsOutText,
    IcmpPacketsOutText,
    OtherPacketsOutText,
    PacketsInTotalText,
    PacketsOutTotalText,
    TcpDataInText,
    UdpDataInText,
    IcmpDataInText,
    OtherDataInText,
    TcpDataOutText,
    UdpDataOutText,
    IcmpDataOutText,
    OtherDataOutText,
    DataInTotalText,
    DataOutTotalText,
    UpTimeText,
    ArpDropInText,
    ArpDropOutText,
    ProtocolDropInText,
    ProtocolDropOutText,
    MacDropInText,
    MacDropOutText,
    DhcpStationsText,
    EthernetLinkText,
    AccessPointText,
    AddressText,
    TxRateText,
    SsidText,
    CardRangeText,
    BoardTemperatureText,
    ClockText,
    Eth0Text,
    Eth1Text,
    CollisionsText,
    MaxChannelText,
    FieldCount
};

// Object name of the window's label that shows a field.
const char *labelName(Field field);

// The record bytes every monitor-log record holds, whoever wrote it (bytes
// 124..127 are the device address or station bytes, depending on the writer).
constexpr int LoggedBytes = 124;
// Whether a field comes from those bytes alone, so that a replayed record
// can show it; the others are not in the log.
bool heldByLogRecord(Field field);

// The text of each field; none where the record leaves the label as it was
// (a TX rate code without a text).
using FieldTexts = std::array<std::optional<QString>, FieldCount>;
FieldTexts fieldTexts(const MonitorRecord &record);

// The sums of the four byte counters of each direction, modulo 2^32.
std::uint32_t dataInTotal(const MonitorRecord &record);
std::uint32_t dataOutTotal(const MonitorRecord &record);

// Texts of the enumerated bytes and of formatted values.
QString wlanStatusText(std::uint8_t code);
QString ethernetLinkText(std::uint8_t code); // rich text
std::optional<QString> txRateText(std::uint8_t code);
QString cardRangeText(std::uint8_t code); // rich text
QString boardTemperatureText(std::int8_t degrees);
QString eth0Text(std::uint8_t code);
QString eth1Text(std::uint8_t code);
// The SSID's first min(length, 32) bytes as Latin-1 characters.
QString ssidText(const MonitorRecord &record);
// Six bytes as "00:0A:1B:FF:00:01".
QString colonMacText(const unsigned char *mac);
// Bytes with decimal prefixes: "999 B", "1.000 kB", "4.295 GB".
QString sizeText(std::uint32_t bytes);
// "D days + H:MM:SS": the up time, a station's time and the running clock.
QString durationText(std::uint32_t seconds);
// The device clock: its running time, or its calendar time (seconds since
// 1900-01-01 00:00:00 UTC) one hour on, as "h:mm:ss - d. M. yyyy ".
QString clockText(std::uint32_t seconds);

// The ARP table's valid entries in entry order; `arp` holds ArpBytes bytes.
struct ArpRow
{
    QString address;
    QString mac;
};
QVector<ArpRow> arpRows(const unsigned char *arp);

// The 40 station entries in the order the station window reads them:
// stations 1..30 (record 114..473), then 31..40 (record 851..970).
QByteArray stationEntries(const MonitorRecord &record);

// The valid station entries of StationBytes bytes, in entry order.
struct StationRow
{
    QString mac;
    QString time;
    QString quality;
};
QVector<StationRow> stationRows(const unsigned char *stations);

} // namespace monrec
