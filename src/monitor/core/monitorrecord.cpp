/*
 * Turns one 1200-byte device status record into the texts of the monitor window's labels and the
 * rows of its ARP and station tables. MonitorRecord keeps a zero-padded copy, and u32 reads its
 * big-endian counters. The address overlay at 860..863 is read and written the other way round,
 * lowest byte first. fieldTexts assigns each Field slot from fixed offsets through the small text
 * helpers, leaving only the TX rate possibly empty. heldByLogRecord tells a replay which of those
 * fields its 128-byte log records can still supply.
 */
#include "monitor/core/monitorrecord.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cstring>

#include "link/addresstext.h"
#include "link/devicepacket.h"

namespace monrec
{
namespace
{
// The same translation context as the monitor log's messages, so both share one set of
// translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("Monitor", text);
}

QString number(std::uint32_t n)
{
    return QString::number(n);
}

// Plain appends instead of arg() chains: the tables hold up to 70 of these
// texts per record, and a refresh must stay cheap.
void appendTwoDigits(QString &s, std::uint32_t v)
{
    // Expects 0..99; durationText passes only minutes and seconds, 0..59, so 7 becomes "07".
    s += QLatin1Char(char('0' + v / 10));
    s += QLatin1Char(char('0' + v % 10));
}

QString dottedText(const unsigned char *octets)
{
    QString s;
    s.reserve(15);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            s += QLatin1Char('.');
        s += QString::number(octets[i]);
    }
    return s;
}

// Indexed by Field, so the order must follow the enum exactly. A longer list than FieldCount does
// not compile, and a shorter one leaves null names at the end.
const char *const LabelNames[FieldCount] = {
    "textLabelWLS",    "textLabelSer",    "textLabelMFirm", "textLabelMTPI",   "textLabelMUPI",  "textLabelMIPI",
    "textLabelMOPI",   "textLabelMTPO",   "textLabelMUPO",  "textLabelMIPO",   "textLabelMOPO",  "textLabelMPIN",
    "textLabelMPOUT",  "textLabelMTDI",   "textLabelMUDI",  "textLabelMIDI",   "textLabelMODI",  "textLabelMTDO",
    "textLabelMUDO",   "textLabelMIDO",   "textLabelMODO",  "textLabelMDIN",   "textLabelMDOUT", "textLabelTUP",
    "textLabelMFAI",   "textLabelMFAO",   "textLabelMFPI",  "textLabelMFPO",   "textLabelMFMI",  "textLabelMFMO",
    "textLabelMODHCP", "textLabelMOETH",  "textLabelMOAP",  "textLabelMACTIP", "textLabelMWTX",  "textLabelMWSSID",
    "textLabelMCtemp", "textLabelMBtemp", "textLabelNTPT",  "textLabelETH0",   "textLabelETH1",  "textLabelPKTCol",
    "textLabelMXWLC"};
} // namespace

MonitorRecord::MonitorRecord(const unsigned char *data, qsizetype size)
{
    // Zeroed first so that bytes past a short input read as 0. Input beyond 1200 bytes is ignored.
    bytes.fill(0);
    if (data && size > 0)
        std::memcpy(bytes.data(), data, std::size_t(std::min<qsizetype>(size, MonitorRecordSize)));
}

MonitorRecord::MonitorRecord(const QByteArray &data)
    : MonitorRecord(reinterpret_cast<const unsigned char *>(data.constData()), data.size())
{}

std::uint32_t MonitorRecord::u32(int offset) const
{
    // Each off:: counter leaves four bytes inside the record; the last one, Collisions, ends at
    // 849.
    return packet::readBe32(bytes.data() + offset);
}

std::uint32_t MonitorRecord::address() const
{
    return overlayAddress(bytes.data());
}

void MonitorRecord::setAddress(std::uint32_t address)
{
    writeOverlayAddress(bytes.data(), address);
}

std::uint32_t overlayAddress(const unsigned char *record)
{
    const unsigned char *a = record + off::Address;
    return (std::uint32_t(a[3]) << 24) | (std::uint32_t(a[2]) << 16) | (std::uint32_t(a[1]) << 8) | std::uint32_t(a[0]);
}

void writeOverlayAddress(unsigned char *record, std::uint32_t address)
{
    unsigned char *a = record + off::Address;
    // The inverse of overlayAddress: the lowest byte, the fourth octet, is stored first.
    a[0] = static_cast<unsigned char>(address);
    a[1] = static_cast<unsigned char>(address >> 8);
    a[2] = static_cast<unsigned char>(address >> 16);
    a[3] = static_cast<unsigned char>(address >> 24);
}

const char *labelName(Field field)
{
    // No range check; field must lie below FieldCount.
    return LabelNames[field];
}

bool heldByLogRecord(Field field)
{
    // A log record holds only LoggedBytes (124) of the record for certain. Every field listed here
    // reads further on, and AddressText is among them because bytes 124..127 hold the address only
    // for some writers.
    switch (field) {
    // Taken from record bytes 474 and on.
    case TxRateText:
    case SsidText:
    case CardRangeText:
    case BoardTemperatureText:
    case ClockText:
    case Eth0Text:
    case Eth1Text:
    case CollisionsText:
    case MaxChannelText:
    case AddressText:
        return false;
    default:
        return true;
    }
}

std::uint32_t dataInTotal(const MonitorRecord &r)
{
    // An unsigned 32-bit sum, so it wraps: counters of 0xFFFFFFFF and 2 total 1.
    return r.u32(off::OtherDataIn) + r.u32(off::UdpDataIn) + r.u32(off::TcpDataIn) + r.u32(off::IcmpDataIn);
}

std::uint32_t dataOutTotal(const MonitorRecord &r)
{
    return r.u32(off::OtherDataOut) + r.u32(off::UdpDataOut) + r.u32(off::TcpDataOut) + r.u32(off::IcmpDataOut);
}

FieldTexts fieldTexts(const MonitorRecord &r)
{
    FieldTexts t;
    t[WlanStatusText] = wlanStatusText(r.u8(off::WlanStatus));
    t[SerialText] = hexText(r.data() + off::Serial, 6);
    // The three firmware bytes 1, 4 and 12 show as "1.4.12".
    t[FirmwareText] =
        QStringLiteral("%1.%2.%3").arg(r.u8(off::Firmware)).arg(r.u8(off::Firmware + 1)).arg(r.u8(off::Firmware + 2));

    // Counters shown as plain decimal numbers. Collisions is one of them, although it lies beyond
    // the logged bytes.
    const struct
    {
        Field field;
        int offset;
    } counters[] = {
        {TcpPacketsInText, off::TcpPacketsIn},     {UdpPacketsInText, off::UdpPacketsIn},
        {IcmpPacketsInText, off::IcmpPacketsIn},   {OtherPacketsInText, off::OtherPacketsIn},
        {TcpPacketsOutText, off::TcpPacketsOut},   {UdpPacketsOutText, off::UdpPacketsOut},
        {IcmpPacketsOutText, off::IcmpPacketsOut}, {OtherPacketsOutText, off::OtherPacketsOut},
        {ArpDropInText, off::ArpDropIn},           {ArpDropOutText, off::ArpDropOut},
        {ProtocolDropInText, off::ProtocolDropIn}, {ProtocolDropOutText, off::ProtocolDropOut},
        {MacDropInText, off::MacDropIn},           {MacDropOutText, off::MacDropOut},
        {CollisionsText, off::Collisions},
    };
    for (const auto &c : counters)
        t[c.field] = number(r.u32(c.offset));
    // The packet totals wrap modulo 2^32, like the data totals.
    t[PacketsInTotalText] = number(r.u32(off::OtherPacketsIn) + r.u32(off::UdpPacketsIn) + r.u32(off::TcpPacketsIn) +
                                   r.u32(off::IcmpPacketsIn));
    t[PacketsOutTotalText] = number(r.u32(off::OtherPacketsOut) + r.u32(off::UdpPacketsOut) +
                                    r.u32(off::TcpPacketsOut) + r.u32(off::IcmpPacketsOut));

    // Byte counters, shown with decimal prefixes through sizeText.
    const struct
    {
        Field field;
        int offset;
    } sizes[] = {
        {TcpDataInText, off::TcpDataIn},     {UdpDataInText, off::UdpDataIn},       {IcmpDataInText, off::IcmpDataIn},
        {OtherDataInText, off::OtherDataIn}, {TcpDataOutText, off::TcpDataOut},     {UdpDataOutText, off::UdpDataOut},
        {IcmpDataOutText, off::IcmpDataOut}, {OtherDataOutText, off::OtherDataOut},
    };
    for (const auto &s : sizes)
        t[s.field] = sizeText(r.u32(s.offset));
    t[DataInTotalText] = sizeText(dataInTotal(r));
    t[DataOutTotalText] = sizeText(dataOutTotal(r));

    t[UpTimeText] = durationText(r.u32(off::UpTime));
    t[DhcpStationsText] = number(r.u8(off::DhcpStations));
    t[EthernetLinkText] = ethernetLinkText(r.u8(off::EthernetLink));
    // The access point's MAC means something only in Infrastructure mode (status 4); any other
    // status shows "Unknown".
    t[AccessPointText] = r.u8(off::WlanStatus) == 4 ? colonMacText(r.data() + off::AccessPointMac) : tr("Unknown");
    const unsigned char *a = r.data() + off::Address;
    // The overlay holds the fourth octet first, so it is reversed into display order for
    // dottedText.
    const unsigned char address[4] = {a[3], a[2], a[1], a[0]};
    t[AddressText] = dottedText(address);
    t[TxRateText] = txRateText(r.u8(off::TxRate));
    t[SsidText] = ssidText(r);
    t[CardRangeText] = cardRangeText(r.u8(off::CardRange));
    // Read as a signed byte: 0xF6 shows as "-10 °C".
    t[BoardTemperatureText] = boardTemperatureText(static_cast<std::int8_t>(r.u8(off::BoardTemperature)));
    t[ClockText] = clockText(r.u32(off::Clock));
    t[Eth0Text] = eth0Text(r.u8(off::Eth0));
    t[Eth1Text] = eth1Text(r.u8(off::Eth1));
    t[MaxChannelText] = number(r.u8(off::MaxChannel));
    return t;
}

QString wlanStatusText(std::uint8_t code)
{
    switch (code) {
    case 1:
        return tr("Disabled");
    case 2:
        return tr("Searching...");
    case 3:
        return tr("Ad-Hoc");
    case 4:
        return tr("Infrastructure");
    case 5:
        return tr("Disconnected from AP");
    default:
        return tr("Unknown");
    }
}

QString ethernetLinkText(std::uint8_t code)
{
    return code == 0 ? tr("<font color=\"#aa0000\">Disconnect</font>") : tr("<font color=\"#005500\">Connect</font>");
}

// Only codes 1 to 4 have a text, each with a trailing space. Any other code gives nullopt, which
// leaves the label as it was.
std::optional<QString> txRateText(std::uint8_t code)
{
    switch (code) {
    case 1:
        return QStringLiteral("1 ");
    case 2:
        return QStringLiteral("2 ");
    case 3:
        return QStringLiteral("5.5 ");
    case 4:
        return QStringLiteral("11 ");
    default:
        return std::nullopt;
    }
}

QString cardRangeText(std::uint8_t code)
{
    switch (code) {
    case 0:
        return tr("<font color=\"#d00000\">No card inserted</font>");
    case 1:
        return tr("0..40 \u00b0C");
    case 2:
        return tr("-20..50 \u00b0C");
    case 3:
        return tr("-30..70 \u00b0C");
    default:
        return tr("Unknown");
    }
}

QString boardTemperatureText(std::int8_t degrees)
{
    return QString::number(int(degrees)) + QStringLiteral(" \u00b0C");
}

QString eth0Text(std::uint8_t code)
{
    return code == 0 ? tr("Enabled") : tr("Disabled");
}

QString eth1Text(std::uint8_t code)
{
    switch (code) {
    case 0:
        return tr("Enabled");
    case 1:
        return tr("Disabled");
    default:
        return tr("N/A");
    }
}

QString ssidText(const MonitorRecord &r)
{
    // The length byte is capped at 32, so a bad length never reads past the SSID into the ARP
    // table at 508.
    const int length = std::min<int>(r.u8(off::SsidLength), SsidSize);
    return QString::fromLatin1(reinterpret_cast<const char *>(r.data() + off::Ssid), length);
}

QString colonMacText(const unsigned char *mac)
{
    // Relies on hexText giving two characters per byte; each pair is cut out and joined with
    // colons.
    const QString hex = hexText(mac, 6);
    QString text;
    text.reserve(17);
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            text += QLatin1Char(':');
        text += QStringView(hex).mid(2 * i, 2);
    }
    return text;
}

QString sizeText(std::uint32_t n)
{
    // Single-precision scale factors, as the counters have always been shown.
    if (n < 1000u)
        return number(n) + QStringLiteral(" B");
    // 999 gives "999 B" and 1000 gives "1.000 kB".
    if (n < 1000000u)
        return QString::number(double(float(n) * 0.001f), 'f', 3) + QStringLiteral(" kB");
    if (n < 1000000000u)
        return QString::number(double(float(n) * 0.000001f), 'f', 3) + QStringLiteral(" MB");
    // 4294967295 rounds to 4294967296 as a float, so it shows as "4.295 GB".
    return QString::number(double(float(n) * 0.000000001f), 'f', 3) + QStringLiteral(" GB");
}

QString durationText(std::uint32_t t)
{
    // 90061 seconds is 1 day with 3661 left over, giving "1 days + 1:01:01".
    const std::uint32_t rest = t % 86400;
    QString s = QString::number(t / 86400);
    s.reserve(24);
    s += tr(" days + ");
    s += QString::number(rest / 3600);
    s += QLatin1Char(':');
    appendTwoDigits(s, (rest % 3600) / 60);
    s += QLatin1Char(':');
    appendTwoDigits(s, rest % 60);
    return s;
}

QString clockText(std::uint32_t t)
{
    // deviceclock decides whether the value is a running time or a calendar time. Only a calendar
    // time is shifted, by 3600 seconds.
    if (deviceclock::isRunningTime(t))
        return tr("Sys time: ") + durationText(t);
    // The monitor has always shown the clock one hour on.
    return deviceclock::clockTime(t, 3600).toString(QStringLiteral("h:mm:ss - d. M. yyyy "));
}

QVector<ArpRow> arpRows(const unsigned char *arp)
{
    QVector<ArpRow> rows;
    // Each 11-byte entry has a valid flag at byte 0 (exactly 1), the address in display order at
    // 1..4 and the MAC at 5..10.
    for (int k = 0; k < ArpCount; ++k) {
        const unsigned char *entry = arp + ArpSize * k;
        if (entry[0] != 1)
            continue;
        rows.append({dottedText(entry + 1), hexText(entry + 5, 6)});
    }
    return rows;
}

QByteArray stationEntries(const MonitorRecord &r)
{
    QByteArray out(StationBytes, '\0');
    const char *bytes = reinterpret_cast<const char *>(r.data());
    // Stations 1..30 are 360 bytes from 114, and 31..40 are 120 bytes from 851, giving one
    // 480-byte buffer. Bytes 860..863 are copied into stations 31 and 32 as they stand, address
    // overlay included.
    std::memcpy(out.data(), bytes + off::Stations, FirstStations * StationSize);
    std::memcpy(out.data() + FirstStations * StationSize, bytes + off::MoreStations,
                (StationCount - FirstStations) * StationSize);
    return out;
}

QVector<StationRow> stationRows(const unsigned char *stations)
{
    QVector<StationRow> rows;
    for (int k = 0; k < StationCount; ++k) {
        const unsigned char *entry = stations + StationSize * k;
        // Each 12-byte entry has a flag at byte 0 (exactly 1), the MAC at 1..6, big-endian seconds
        // at 7..10 and the quality in dB at 11.
        if (entry[0] != 1)
            continue;
        rows.append({hexText(entry + 1, 6), durationText(packet::readBe32(entry + 7)),
                     QString::number(entry[11]) + QCoreApplication::translate("MacAssoc", " dB")});
    }
    return rows;
}
} // namespace monrec
