// Every byte layout of the tool against offsets written here as literals,
// independent of the product's own constants: a field is written alone at
// its documented place into zeros and read back through the product's
// decoder (and written again through its encoder, where there is one). Two
// fields of the same width that trade places in the product's tables then
// fail here, where a round trip through the product's own offsets passes.
#include <QtTest>

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "config/core/configimage.h"
#include "link/addresstext.h"
#include "link/deviceinfo.h"
#include "link/logpage.h"
#include "link/settingsrecord.h"
#include "monitor/core/monitorrecord.h"

namespace
{
using Bytes = const std::uint8_t *;

// A field's value as the image holds it: numbers big-endian, byte arrays as
// they are.
QByteArray bytesOf(std::uint8_t v)
{
    return QByteArray(1, char(v));
}
QByteArray bytesOf(std::int8_t v)
{
    return QByteArray(1, char(v));
}
QByteArray bytesOf(std::uint16_t v)
{
    // High byte first: 0x1234 gives the bytes 12 34, in the image's order.
    const char b[2] = {char(v >> 8), char(v)};
    return QByteArray(b, 2);
}
QByteArray bytesOf(std::uint32_t v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}
// Byte arrays such as MAC addresses and fixed texts are copied as they are, with no byte order
// applied.
template <std::size_t N> QByteArray bytesOf(const std::array<std::uint8_t, N> &v)
{
    return QByteArray(reinterpret_cast<const char *>(v.data()), int(N));
}
// Gives the bytes of the length followed by the bytes of the text, in that order.
QByteArray bytesOf(const CountedText &v)
{
    return bytesOf(v.length) + bytesOf(v.text);
}

// A distinct, non-zero value for every byte of a field.
QByteArray pattern(int offset, int width)
{
    // Each byte is 1 + (5 × offset + 3 × i) mod 255, so it always lies in 1..255 and a field that
    // reads back as zeros shows. Offset 0 with width 4 gives 01 04 07 0a, and offset 169 gives 51
    // 54. Within a field of up to 85 bytes every byte differs, so swapped bytes show too.
    QByteArray value(width, '\0');
    for (int i = 0; i < width; ++i)
        value[i] = char(1 + (offset * 5 + i * 3) % 255);
    return value;
}

// ---- configuration image -------------------------------------------------

struct ImageRow
{
    const char *name;
    int offset;
    int width;
    // Only the reader in a ZEROED row and the two rows for the serial number and firmware version
    // read the raw image; FIELD rows read the record.
    bool writtenBack; // false: decoded (or shown) but written as 0
    // Returns the field's bytes as they stand after decoding, either from the record or, for
    // values the record does not hold, straight from the image.
    QByteArray (*read)(const ConfigRecord &record, Bytes image);
};

// The reader formats the named record member with bytesOf, so the member's type selects the
// overload. configImage checks that the result is exactly width bytes long.
#define FIELD(member, offset, width)                                                                                   \
    {                                                                                                                  \
#member, offset, width, true, [](const ConfigRecord &r, Bytes) {                                               \
            return bytesOf(r.member);                                                                                  \
        }                                                                                                              \
    }
// The reader is the same as for FIELD, but configImage expects the encoder to write zeros over
// these bytes instead of the decoded value.
#define ZEROED(member, offset, width)                                                                                  \
    {                                                                                                                  \
#member, offset, width, false, [](const ConfigRecord &r, Bytes) {                                              \
            return bytesOf(r.member);                                                                                  \
        }                                                                                                              \
    }

// Offsets are written as literals. Repeated structures list only their first, second and last
// elements, spaced by the element size: netLines entries take 13 bytes, so entry 12 starts at 12 ×
// 13 = 156; arpPairs take 10 bytes (282 + 9 × 10 = 372); portForwards take 9 bytes (892 + 4 × 9 =
// 928). assocMacs[39] at 954 + 23 × 6 = 1092 ends at 1098, the editor's end.
const ImageRow imageRows[] = {
    FIELD(netLines[0].ip, 0, 4),
    FIELD(netLines[0].mask, 4, 4),
    FIELD(netLines[0].gateway, 8, 4),
    FIELD(netLines[0].device, 12, 1),
    FIELD(netLines[1].ip, 13, 4),
    FIELD(netLines[12].ip, 156, 4),
    FIELD(netLines[12].mask, 160, 4),
    FIELD(netLines[12].gateway, 164, 4),
    FIELD(netLines[12].device, 168, 1),
    FIELD(portFilterTcp1, 169, 2),
    FIELD(portFilterTcp2, 171, 2),
    FIELD(portFilterUdp, 173, 2),
    FIELD(serviceFtp, 175, 1),
    FIELD(serviceSsh, 176, 1),
    FIELD(serviceTelnet, 177, 1),
    FIELD(serviceSmtp, 178, 1),
    FIELD(serviceTftp, 179, 1),
    FIELD(serviceHttp, 180, 1),
    FIELD(servicePop3, 181, 1),
    FIELD(portFilterOtherPermit, 182, 1),
    FIELD(portFilterEnable, 183, 1),
    FIELD(macFilter[0], 184, 6),
    FIELD(macFilter[1], 190, 6),
    FIELD(macFilter[15], 274, 6),
    FIELD(macFilterOtherPermit, 280, 1),
    FIELD(macFilterEnable, 281, 1),
    FIELD(arpPairs[0].ip, 282, 4),
    FIELD(arpPairs[0].mac, 286, 6),
    FIELD(arpPairs[9].ip, 372, 4),
    FIELD(arpPairs[9].mac, 376, 6),
    FIELD(arpOtherPermit, 382, 1),
    FIELD(arpEnable, 383, 1),
    FIELD(dhcp0From, 384, 4),
    FIELD(dhcp0To, 388, 4),
    FIELD(dhcp0Gateway, 392, 4),
    FIELD(dhcp0Mask, 396, 4),
    FIELD(dhcpDns1, 400, 4),
    FIELD(dhcpDns2, 404, 4),
    FIELD(dhcp0Enable, 408, 1),
    FIELD(macSecurity1Enable, 425, 1),
    FIELD(macSecurity1, 426, 6),
    FIELD(macSecurity2Enable, 432, 1),
    FIELD(macSecurity2, 433, 6),
    FIELD(ipSecurity1Enable, 439, 1),
    FIELD(ipSecurity1, 440, 4),
    FIELD(ipSecurity2Enable, 444, 1),
    FIELD(ipSecurity2, 445, 4),
    FIELD(secBadPassword3x, 449, 1),
    FIELD(secMonitorPacket, 450, 1),
    FIELD(secUploadFirmware, 451, 1),
    FIELD(secForceReload, 452, 1),
    FIELD(wlanMac, 453, 6),
    FIELD(wlanMacUserDefined, 459, 1),
    FIELD(preambleShort, 460, 1),
    FIELD(chipset, 461, 1),
    FIELD(networkType, 462, 1),
    FIELD(stationNameLength, 463, 1),
    FIELD(stationName, 464, 32),
    FIELD(essidLength, 496, 1),
    FIELD(essid, 497, 32),
    FIELD(channel, 529, 1),
    FIELD(txRate, 530, 1),
    FIELD(basicRates, 531, 1),
    FIELD(supportedRates, 532, 1),
    FIELD(txPowerChip, 533, 1),
    FIELD(txPower, 534, 1),
    FIELD(rtsThreshold, 535, 2),
    FIELD(fragmentThreshold, 537, 2),
    FIELD(apDensity, 539, 1),
    FIELD(rxAntenna, 540, 1),
    FIELD(txAntenna, 541, 1),
    FIELD(wepEnable, 542, 1),
    FIELD(wep128, 543, 1),
    FIELD(robustness, 544, 1),
    FIELD(wepKeyIndex, 545, 1),
    FIELD(wepKeys[0], 546, 13),
    FIELD(wepKeys[1], 559, 13),
    FIELD(wepKeys[3], 585, 13),
    FIELD(authentication, 598, 1),
    FIELD(denyUnencrypted, 599, 1),
    FIELD(assocMacs[0], 600, 6),
    FIELD(assocMacs[15], 690, 6),
    FIELD(assocMacEnable, 696, 1),
    FIELD(wdsEnable, 697, 1),
    FIELD(wdsMac, 698, 6),
    FIELD(snmpInfoPassword, 704, 11),
    FIELD(snmpRebootEnable, 715, 1),
    FIELD(snmpRebootPassword, 716, 11),
    ZEROED(reserved728, 728, 6),
    FIELD(closedWireless, 734, 1),
    FIELD(beaconInterval, 735, 2),
    FIELD(maxStations, 737, 1),
    FIELD(dtimInterval, 738, 2),
    FIELD(multicastBuffering, 740, 1),
    FIELD(pingWatchEnable, 741, 1),
    FIELD(pingFrom, 742, 4),
    FIELD(pingTo, 746, 4),
    FIELD(pingGateway, 750, 4),
    FIELD(pingInterval, 754, 1),
    FIELD(pingErrorLevel, 755, 1),
    FIELD(ntpRestartEnable, 756, 1),
    FIELD(ntpRestartSeconds, 757, 4),
    FIELD(timeRestartEnable, 761, 1),
    FIELD(timeRestartSeconds, 762, 4),
    FIELD(arpDevice, 766, 1),
    FIELD(hasEth1, 822, 1),
    FIELD(dhcp1From, 823, 4),
    FIELD(dhcp1To, 827, 4),
    FIELD(dhcp1Gateway, 831, 4),
    FIELD(dhcp1Mask, 835, 4),
    FIELD(dhcp1Enable, 839, 1),
    ZEROED(reserved840, 840, 1),
    ZEROED(reserved841, 841, 2),
    ZEROED(reserved843, 843, 2),
    FIELD(mdiMode, 845, 1),
    FIELD(hasWlan1, 846, 1),
    FIELD(roamingFixed, 847, 1),
    FIELD(eth0Disabled, 848, 1),
    FIELD(eth1Disabled, 849, 1),
    FIELD(badLoginTrapCount, 850, 1),
    FIELD(snmpTrapIp, 851, 4),
    FIELD(snmpTrapGateway, 855, 4),
    FIELD(snmpTrapDevice, 859, 1),
    FIELD(snmpTrapPassword, 860, 11),
    FIELD(sntpEnable, 871, 1),
    FIELD(sntpServers[0], 872, 4),
    FIELD(sntpServers[1], 876, 4),
    FIELD(sntpServers[2], 880, 4),
    FIELD(sntpDevice, 884, 1),
    FIELD(sntpGateway, 885, 4),
    FIELD(splitEthernet, 889, 1),
    FIELD(offTemperature, 890, 1),
    FIELD(offTemperatureEnable, 891, 1),
    FIELD(portForwards[0].enable, 892, 1),
    FIELD(portForwards[0].protocol, 893, 1),
    FIELD(portForwards[0].port, 894, 2),
    FIELD(portForwards[0].ip, 896, 4),
    FIELD(portForwards[0].device, 900, 1),
    FIELD(portForwards[1].enable, 901, 1),
    FIELD(portForwards[4].enable, 928, 1),
    FIELD(portForwards[4].protocol, 929, 1),
    FIELD(portForwards[4].port, 930, 2),
    FIELD(portForwards[4].ip, 932, 4),
    FIELD(portForwards[4].device, 936, 1),
    FIELD(fullClientBridge, 937, 1),
    {"serialNumber", 945, 6, false,
     [](const ConfigRecord &, Bytes image) {
         // The serial number and firmware version are taken from the image through imageSerial and
         // imageFirmware. Their rows are not written back, so the encoder must write zeros over
         // bytes 945..953.
         return bytesOf(imageSerial(image));
     }},
    {"firmwareVersion", 951, 3, false,
     [](const ConfigRecord &, Bytes image) {
         return bytesOf(imageFirmware(image));
     }},
    FIELD(assocMacs[16], 954, 6),
    FIELD(assocMacs[39], 1092, 6),
};
#undef FIELD
#undef ZEROED

// The full image, including the tail past ImageEditorEnd.
constexpr int ImageSize = 1200;
constexpr int ImageEditorEnd = 1098; // bytes from here on pass through the editor
// The same offset as the essidLength row. Every test image sets it to 7, because a length of 0
// reads as "ANY".
constexpr int EssidLengthAt = 496;

// Decodes the image, then encodes the record into a fresh zeroed buffer with a default password
// block. Bytes the encoder never writes stay zero, so the result shows only what the encoder
// derives from the record.
QByteArray decodedAgain(const QByteArray &image)
{
    ConfigRecord record;
    decodeImage(reinterpret_cast<Bytes>(image.constData()), record);
    QByteArray out(ImageSize, '\0');
    encodeImage(record, PasswordBlock{}, reinterpret_cast<std::uint8_t *>(out.data()));
    return out;
}

// ---- monitor record --------------------------------------------------------

struct RecordRow
{
    const char *name;
    int offset;
    // The bytes written at offset, as hex; the row's width is the length of this value.
    const char *valueHex;
    // The access point row sets byte 1, the WLAN status, to 4. The SSID row sets byte 475 to 7,
    // the length of "tarvnet".
    int alsoOffset; // a second byte the field needs to show, or -1
    int alsoValue;
    QString (*read)(const monrec::MonitorRecord &record);
    // The text the reader must return, as UTF-8 so that the degree sign survives.
    const char *expected;
};

// Looks up the field's text in fieldTexts by its enumerator and dereferences the result.
#define TEXT(field)                                                                                                    \
    [](const monrec::MonitorRecord &r) {                                                                               \
        return *monrec::fieldTexts(r)[monrec::field];                                                                  \
    }
// The raw byte at the offset named in monrec::off, in decimal.
#define BYTE(name)                                                                                                     \
    [](const monrec::MonitorRecord &r) {                                                                               \
        return QString::number(r.u8(monrec::off::name));                                                               \
    }

// The valid station entries as "number:text", so a shifted entry shows: the
// station buffer holds 40 entries of 12 bytes, stations 1..30 then 31..40.
QString stationsText(const monrec::MonitorRecord &r)
{
    // stationEntries joins both runs into one buffer. Entry k counts as valid when its first byte
    // is 1, and its number is k + 1.
    const QByteArray entries = monrec::stationEntries(r);
    QStringList numbers;
    for (int k = 0; k < 40; ++k)
        if (entries.at(12 * k) == 1)
            numbers << QString::number(k + 1);
    QStringList found;
    // Each parsed row is shown as MAC, time and quality. A station written at the wrong offset
    // therefore changes either the number before the colon or the text after it.
    for (const auto &row : monrec::stationRows(reinterpret_cast<const unsigned char *>(entries.constData())))
        found << QStringLiteral("%1 %2 %3").arg(row.mac, row.time, row.quality);
    return numbers.join(QLatin1Char(',')) + QLatin1Char(':') + found.join(QLatin1Char('|'));
}

QString arpText(const monrec::MonitorRecord &r)
{
    QStringList found;
    // The ARP table is parsed straight from the raw record at off::Arp. The entries take 11 bytes
    // each, so entry 30 sits at 508 + 29 × 11 = 827.
    for (const auto &row : monrec::arpRows(r.data() + monrec::off::Arp))
        found << row.address + QLatin1Char(' ') + row.mac;
    return found.join(QLatin1Char('|'));
}

// Worked values: 01020304 is 16909060 read big-endian; 000f4240 is 1,000,000 bytes, shown as
// "1.000 MB"; 00015fcd is 90061 s, which is one day plus 3661 s, shown as "1 days + 1:01:01". f6
// is read as signed, -10. The stations take 12 bytes each: station 30 sits at 114 + 29 × 12 = 462,
// and station 40 at 851 + 9 × 12 = 959.
const RecordRow recordRows[] = {
    {"mode", 0, "02", -1, 0, BYTE(Mode), "2"},
    {"WLAN status", 1, "05", -1, 0, TEXT(WlanStatusText), "Disconnected from AP"},
    {"link quality", 2, "2a", -1, 0, BYTE(Quality), "42"},
    {"signal level", 3, "3c", -1, 0, BYTE(Signal), "60"},
    {"noise level", 4, "5f", -1, 0, BYTE(Noise), "95"},
    {"serial number", 5, "0a1b2c3d4e5f", -1, 0, TEXT(SerialText), "0A1B2C3D4E5F"},
    {"firmware version", 11, "010004", -1, 0, TEXT(FirmwareText), "1.0.4"},
    {"other packets in", 14, "01020304", -1, 0, TEXT(OtherPacketsInText), "16909060"},
    {"other packets out", 18, "01020304", -1, 0, TEXT(OtherPacketsOutText), "16909060"},
    {"UDP packets in", 22, "01020304", -1, 0, TEXT(UdpPacketsInText), "16909060"},
    {"UDP packets out", 26, "01020304", -1, 0, TEXT(UdpPacketsOutText), "16909060"},
    {"TCP packets in", 30, "01020304", -1, 0, TEXT(TcpPacketsInText), "16909060"},
    {"TCP packets out", 34, "01020304", -1, 0, TEXT(TcpPacketsOutText), "16909060"},
    {"ICMP packets in", 38, "01020304", -1, 0, TEXT(IcmpPacketsInText), "16909060"},
    {"ICMP packets out", 42, "01020304", -1, 0, TEXT(IcmpPacketsOutText), "16909060"},
    {"other data in", 46, "000f4240", -1, 0, TEXT(OtherDataInText), "1.000 MB"},
    {"other data out", 50, "000f4240", -1, 0, TEXT(OtherDataOutText), "1.000 MB"},
    {"UDP data in", 54, "000f4240", -1, 0, TEXT(UdpDataInText), "1.000 MB"},
    {"UDP data out", 58, "000f4240", -1, 0, TEXT(UdpDataOutText), "1.000 MB"},
    {"TCP data in", 62, "000f4240", -1, 0, TEXT(TcpDataInText), "1.000 MB"},
    {"TCP data out", 66, "000f4240", -1, 0, TEXT(TcpDataOutText), "1.000 MB"},
    {"ICMP data in", 70, "000f4240", -1, 0, TEXT(IcmpDataInText), "1.000 MB"},
    {"ICMP data out", 74, "000f4240", -1, 0, TEXT(IcmpDataOutText), "1.000 MB"},
    {"up time", 78, "00015fcd", -1, 0, TEXT(UpTimeText), "1 days + 1:01:01"},
    {"ARP thrown in", 82, "01020304", -1, 0, TEXT(ArpDropInText), "16909060"},
    {"ARP thrown out", 86, "01020304", -1, 0, TEXT(ArpDropOutText), "16909060"},
    {"protocol thrown in", 90, "01020304", -1, 0, TEXT(ProtocolDropInText), "16909060"},
    {"protocol thrown out", 94, "01020304", -1, 0, TEXT(ProtocolDropOutText), "16909060"},
    {"MAC filter thrown in", 98, "01020304", -1, 0, TEXT(MacDropInText), "16909060"},
    {"MAC filter thrown out", 102, "01020304", -1, 0, TEXT(MacDropOutText), "16909060"},
    {"DHCP stations", 106, "07", -1, 0, TEXT(DhcpStationsText), "7"},
    {"Ethernet link", 107, "01", -1, 0, TEXT(EthernetLinkText), "<font color=\"#005500\">Connect</font>"},
    {"access point MAC", 108, "000a1bff0001", 1, 4, TEXT(AccessPointText), "00:0A:1B:FF:00:01"},
    {"station 1", 114,
     "010011223344550001"
     "5fcd2a",
     -1, 0, stationsText, "1:001122334455 1 days + 1:01:01 42 dB"},
    {"station 30", 462,
     "010011223344550001"
     "5fcd2a",
     -1, 0, stationsText, "30:001122334455 1 days + 1:01:01 42 dB"},
    {"TX rate", 474, "03", -1, 0, TEXT(TxRateText), "5.5 "},
    {"SSID", 476, "746172766e6574", 475, 7, TEXT(SsidText), "tarvnet"},
    {"ARP entry 1", 508, "01c0a8011e001122334455", -1, 0, arpText, "192.168.1.30 001122334455"},
    {"ARP entry 30", 827, "01c0a8011e001122334455", -1, 0, arpText, "192.168.1.30 001122334455"},
    {"card temperature range", 838, "02", -1, 0, TEXT(CardRangeText), "-20..50 \u00b0C"},
    {"board temperature", 839, "f6", -1, 0, TEXT(BoardTemperatureText), "-10 \u00b0C"},
    {"device clock", 840, "00015fcd", -1, 0, TEXT(ClockText), "Sys time: 1 days + 1:01:01"},
    {"ETH0 state", 844, "01", -1, 0, TEXT(Eth0Text), "Disabled"},
    {"ETH1 state", 845, "01", -1, 0, TEXT(Eth1Text), "Disabled"},
    {"collisions", 846, "01020304", -1, 0, TEXT(CollisionsText), "16909060"},
    {"highest channel", 850, "0d", -1, 0, TEXT(MaxChannelText), "13"},
    {"station 31", 851,
     "010011223344550001"
     "5fcd2a",
     -1, 0, stationsText, "31:001122334455 1 days + 1:01:01 42 dB"},
    {"device address", 860, "0700000a", -1, 0, TEXT(AddressText), "10.0.0.7"},
    {"station 40", 959,
     "010011223344550001"
     "5fcd2a",
     -1, 0, stationsText, "40:001122334455 1 days + 1:01:01 42 dB"},
};
#undef TEXT
#undef BYTE
} // namespace

class TestLayouts : public QObject
{
    Q_OBJECT

private slots:
    void configImage_data();
    void configImage();
    void configImageRangesWithoutAMember();
    void monitorRecord_data();
    void monitorRecord();
    void deviceInfo_data();
    void deviceInfo();
    void logPage_data();
    void logPage();
    void logPageLengths();
    void settingsRecord_data();
    void settingsRecord();
};

// Rows carry only an index into imageRows, so each row's name and data come from the table.
void TestLayouts::configImage_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(imageRows)); ++i)
        QTest::newRow(imageRows[i].name) << i;
}

void TestLayouts::configImage()
{
    QFETCH(int, row);
    const ImageRow &f = imageRows[row];
    // An ESSID length of 0 reads as "ANY": every image here has one.
    QByteArray image(ImageSize, '\0');
    image[EssidLengthAt] = char(7);
    // The pattern is the only non-zero content apart from the ESSID length. A decoder that reads
    // the field from another offset therefore gets zeros or the wrong bytes.
    const QByteArray value = pattern(f.offset, f.width);
    image.replace(f.offset, f.width, value);

    ConfigRecord record;
    decodeImage(reinterpret_cast<Bytes>(image.constData()), record);
    const QByteArray read = f.read(record, reinterpret_cast<Bytes>(image.constData()));
    // The size check catches a row whose width disagrees with the member's type before the
    // contents are compared.
    QCOMPARE(read.size(), f.width);
    QVERIFY2(read == value, qPrintable(QStringLiteral("%1 at %2 read %3, wrote %4")
                                           .arg(QLatin1String(f.name))
                                           .arg(f.offset)
                                           .arg(QLatin1String(read.toHex()), QLatin1String(value.toHex()))));

    // Written again, the field lands where it came from and nowhere else.
    QByteArray written = image;
    // The encoder writes over a copy of the patterned input, not over zeros. A field moved to a
    // wrong place then changes a byte that should have kept its value.
    encodeImage(record, PasswordBlock{}, reinterpret_cast<std::uint8_t *>(written.data()));
    QByteArray expected = image;
    // For fields that are not written back, the encoder must have put zeros where the pattern was.
    if (!f.writtenBack)
        expected.replace(f.offset, f.width, QByteArray(f.width, '\0'));
    // Every one of the 1200 bytes is compared, and the first byte that differs fails the row.
    for (int i = 0; i < ImageSize; ++i)
        QVERIFY2(written.at(i) == expected.at(i), qPrintable(QStringLiteral("byte %1").arg(i)));
}

void TestLayouts::configImageRangesWithoutAMember()
{
    // The password block at 409..424 is written from what the store hands
    // in and never decoded; 727, 767..821 and 938..944 are neither read nor
    // written; 1098..1199 pass through the editor unchanged.
    QByteArray image(ImageSize, '\0');
    image[EssidLengthAt] = char(7);
    // The baseline: what the encoder writes from an image that holds only the ESSID length.
    const QByteArray plain = decodedAgain(image);
    // Each range lies between listed fields: 767 + 55 = 822, where hasEth1 starts, and 938 + 7 =
    // 945, where the serial number starts.
    const struct
    {
        int offset;
        int width;
    } ignored[] = {{409, 16}, {727, 1}, {767, 55}, {938, 7}};
    for (const auto &range : ignored)
        image.replace(range.offset, range.width, pattern(range.offset, range.width));
    image.replace(ImageEditorEnd, ImageSize - ImageEditorEnd, pattern(ImageEditorEnd, ImageSize - ImageEditorEnd));
    // Filling the unmapped ranges and the tail must leave the encoder's output for bytes 0..1097
    // the same as the baseline.
    QVERIFY2(decodedAgain(image).left(ImageEditorEnd) == plain.left(ImageEditorEnd),
             "bytes without a record member change nothing the editor writes");

    ConfigRecord record;
    decodeImage(reinterpret_cast<Bytes>(image.constData()), record);
    PasswordBlock block;
    // The block holds 0xB0, 0xB1 and so on, so a shifted or reversed copy shows at 409.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = std::uint8_t(0xB0 + i);
    QByteArray written = image;
    encodeImage(record, block, reinterpret_cast<std::uint8_t *>(written.data()));
    // The password block comes from the caller, not from the decoded image, and is copied there
    // byte for byte.
    QCOMPARE(written.mid(409, 16), QByteArray(reinterpret_cast<const char *>(block.data()), 16));
    // written started with patterns in these ranges, so the zeros there must come from the
    // encoder.
    for (const auto &range : ignored)
        if (range.offset != 409)
            QVERIFY2(written.mid(range.offset, range.width) == QByteArray(range.width, '\0'),
                     qPrintable(QStringLiteral("%1 is written as 0").arg(range.offset)));
    // The editor copies the tail past ImageEditorEnd through, with its pattern intact.
    QVERIFY2(written.mid(ImageEditorEnd) == image.mid(ImageEditorEnd), "1098..1199 keep what they held");
}

void TestLayouts::monitorRecord_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(recordRows)); ++i)
        QTest::newRow(recordRows[i].name) << i;
}

void TestLayouts::monitorRecord()
{
    QFETCH(int, row);
    const RecordRow &f = recordRows[row];
    // A zeroed 1200-byte record with only the row's bytes set.
    QByteArray raw(1200, '\0');
    const QByteArray value = QByteArray::fromHex(f.valueHex);
    raw.replace(f.offset, value.size(), value);
    if (f.alsoOffset >= 0)
        raw[f.alsoOffset] = char(f.alsoValue);
    const monrec::MonitorRecord record(raw);
    // The product's formatter must turn the placed bytes into exactly the expected text.
    QCOMPARE(f.read(record), QString::fromUtf8(f.expected));
}

void TestLayouts::deviceInfo_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    // Offsets: address at 3, SNR at 7, serial number at 8, firmware at 14, then the name's length
    // byte at 17 followed by up to 32 bytes of text. A full name therefore ends at 17 + 1 + 32 =
    // 50, where the channel sits.
    QTest::newRow("address") << 3 << QByteArray::fromHex("c0a80114") << QStringLiteral("address 192.168.1.20");
    QTest::newRow("SNR") << 7 << QByteArray::fromHex("4d") << QStringLiteral("snr 77");
    // Which six bytes carry the serial number is the tool's own choice.
    QTest::newRow("serial number") << 8 << QByteArray::fromHex("0a0b0c0d0e0f") << QStringLiteral("serial 0A0B0C0D0E0F");
    QTest::newRow("firmware version") << 14 << QByteArray::fromHex("010c03") << QStringLiteral("firmware 1.12.3");
    QTest::newRow("name with its length") << 17 << QByteArray("\x06Lab AP") << QStringLiteral("name Lab AP");
    QTest::newRow("longest name") << 17 << QByteArray(1, char(32)) + QByteArray(32, 'n')
                                  << QStringLiteral("name ") + QString(32, QLatin1Char('n'));
    QTest::newRow("channel") << 50 << QByteArray::fromHex("0b") << QStringLiteral("channel 11");
}

void TestLayouts::deviceInfo()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    // A 1203-byte datagram with byte 0 set to 73; apart from that only the row's field is filled.
    QByteArray datagram(1203, '\0');
    datagram[0] = char(73);
    datagram.replace(offset, value.size(), value);
    DeviceInfo info;
    QVERIFY(decodeDeviceInfo(datagram, &info));
    QStringList fields;
    // Only non-zero fields are listed. A field decoded from the wrong offset then shows up as a
    // missing entry or an extra one.
    if (info.address)
        fields << QStringLiteral("address ") + addressText(info.address);
    if (info.snr)
        fields << QStringLiteral("snr %1").arg(info.snr);
    if (info.serial != decltype(info.serial){})
        fields << QStringLiteral("serial ") + info.serialText();
    if (info.firmware != decltype(info.firmware){})
        fields << QStringLiteral("firmware ") + info.firmwareDotted();
    if (!info.name.isEmpty())
        fields << QStringLiteral("name ") + info.name;
    if (info.channel)
        fields << QStringLiteral("channel %1").arg(info.channel);
    QCOMPARE(fields.join(QLatin1Char(',')), expected);
    // The encoder must rebuild the whole 1203-byte datagram, with the field where the decoder
    // found it.
    QVERIFY2(encodeDeviceInfo(info, 1203) == datagram, "the encoder puts the field where the decoder found it");
}

void TestLayouts::logPage_data()
{
    // Offsets in the datagram: the count at 3, entry k of a page at
    // 4 + 68 k, its time in the first four bytes, its text in the next 64.
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("expected");
    // 0x21 is 33.
    QTest::newRow("count") << 1 << 3 << QByteArray::fromHex("21") << -1 << QStringLiteral("count 33");
    // 255 is limited to 42, the 21 entries of each of the two pages.
    QTest::newRow("count clamped") << 1 << 3 << QByteArray::fromHex("ff") << -1 << QStringLiteral("count 42");
    // A time with empty text prints as "90061 " with a trailing space.
    QTest::newRow("entry 1 time") << 1 << 4 << QByteArray::fromHex("00015fcd") << 0 << QStringLiteral("90061 ");
    QTest::newRow("entry 1 text") << 1 << 8 << QByteArray("boot") << 0 << QStringLiteral("0 boot");
    QTest::newRow("entry 1 text of 64") << 1 << 8 << QByteArray(64, 'w') << 0
                                        << QStringLiteral("0 ") + QString(64, QLatin1Char('w'));
    QTest::newRow("entry 2 time") << 1 << 72 << QByteArray::fromHex("00015fcd") << 1 << QStringLiteral("90061 ");
    // Entry 21, the last on a page, sits at 4 + 68 × 20 = 1364, and its text starts four bytes
    // later at 1368. Entry 22 is the first entry of page 2.
    QTest::newRow("entry 21 time") << 1 << 1364 << QByteArray::fromHex("00015fcd") << 20 << QStringLiteral("90061 ");
    QTest::newRow("entry 21 text") << 1 << 1368 << QByteArray("last") << 20 << QStringLiteral("0 last");
    QTest::newRow("entry 22 time") << 2 << 4 << QByteArray::fromHex("00015fcd") << 21 << QStringLiteral("90061 ");
    QTest::newRow("entry 42 text") << 2 << 1368 << QByteArray("end") << 41 << QStringLiteral("0 end");
}

void TestLayouts::logPage()
{
    QFETCH(int, page);
    QFETCH(int, offset);
    QFETCH(QByteArray, value);
    QFETCH(int, entry);
    QFETCH(QString, expected);
    // Two pages of 1472 bytes. Bytes 0 and 2 of page 1 are set to 2 and 12 in every row.
    QByteArray pages[2] = {QByteArray(1472, '\0'), QByteArray(1472, '\0')};
    pages[0][0] = char(2);
    pages[0][2] = char(12);
    pages[page - 1].replace(offset, value.size(), value);
    if (entry < 0) {
        QCOMPARE(QStringLiteral("count %1").arg(logpage::pageCount(pages[0])), expected);
        return;
    }
    // The viewer gets each page from its first record on.
    const auto shown = [&](int count) {
        QStringList found;
        for (const logpage::LogEntry &e :
             logpage::orderedEntries(logpage::pageRecords(pages[0]), logpage::pageRecords(pages[1]), count))
            if (e.time != 0 || !e.text.isEmpty())
                found << QStringLiteral("%1 %2").arg(e.time).arg(e.text);
        return found.join(QLatin1Char('|'));
    };
    // Asking for entry + 1 entries must show just the written entry, since it is the last of them.
    QCOMPARE(shown(entry + 1), expected);
    // One entry fewer must show nothing, so the field cannot belong to an earlier entry.
    QVERIFY2(shown(entry).isEmpty(), "the field belongs to entry k, the last of the first k + 1");
}

void TestLayouts::logPageLengths()
{
    // A page holds n entries when it reaches to the end of record n at
    // 4 + 68 n; the count byte alone holds none.
    const auto holds = [](int size, int entries) {
        return logpage::holdsEntries(QByteArray(size, '\0'), entries);
    };
    // Worked lengths from 4 + 68 n: 0 entries need 4 bytes, 1 entry needs 72, and 21 entries need
    // 4 + 1428 = 1432. One byte short fails each time.
    QVERIFY(!holds(3, 0));
    QVERIFY(holds(4, 0));
    QVERIFY(holds(72, 1));
    QVERIFY(!holds(71, 1));
    QVERIFY(holds(1432, 21));
    QVERIFY(!holds(1431, 21));
}

void TestLayouts::settingsRecord_data()
{
    // Offsets in "tconf.ini"; numbers little-endian.
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("background monitoring") << 0 << QByteArray::fromHex("01") << QStringLiteral("bg 1");
    // Little-endian: 68 01 is 0x0168, which is 360.
    QTest::newRow("save interval") << 1 << QByteArray::fromHex("6801") << QStringLiteral("interval 360");
    QTest::newRow("interval in minutes") << 3 << QByteArray::fromHex("01") << QStringLiteral("minutes 1");
    QTest::newRow("use log file") << 4 << QByteArray::fromHex("01") << QStringLiteral("uselog 1");
    QTest::newRow("floating colours") << 5 << QByteArray::fromHex("01") << QStringLiteral("floating 1");
    QTest::newRow("rewrite log") << 6 << QByteArray::fromHex("01") << QStringLiteral("rewrite 1");
    // The scan table holds 20 addresses of 4 bytes from offset 7, so entry 19 sits at 7 + 19 × 4 =
    // 83 and ends at 87, where the log name's length byte starts.
    QTest::newRow("first scan address") << 7 << QByteArray::fromHex("c0a80101")
                                        << QStringLiteral("table 0:192.168.1.1");
    QTest::newRow("last scan address") << 83 << QByteArray::fromHex("0a000007") << QStringLiteral("table 19:10.0.0.7");
    QTest::newRow("log name with its length") << 87 << QByteArray("\x05x.log") << QStringLiteral("name x.log");
}

void TestLayouts::settingsRecord()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    QByteArray file(88, '\0');
    // The file is grown when the field runs past 88 bytes: the log name row writes 6 bytes at 87,
    // so 5 zero bytes are added and the file is 93 bytes long.
    file.append(QByteArray(qMax(0, offset + int(value.size()) - 88), '\0'));
    file.replace(offset, value.size(), value);
    SettingsRecord r;
    QVERIFY(decodeSettingsRecord(file, r));
    QStringList fields;
    const struct
    {
        const char *name;
        int value;
    } numbers[] = {{"bg", r.bgMonitoring},   {"interval", r.saveInterval},    {"minutes", r.saveUnitMinutes},
                   {"uselog", r.useLogFile}, {"floating", r.floatingColours}, {"rewrite", r.rewriteLog}};
    for (const auto &n : numbers)
        if (n.value)
            fields << QStringLiteral("%1 %2").arg(QLatin1String(n.name)).arg(n.value);
    // Only non-zero table entries are listed, each with its index, so an address decoded into the
    // wrong slot shows.
    for (int k = 0; k < 20; ++k)
        if (std::memcmp(r.ScanIpTable + 4 * k, "\0\0\0\0", 4) != 0)
            fields << QStringLiteral("table %1:%2.%3.%4.%5")
                          .arg(k)
                          .arg(r.ScanIpTable[4 * k])
                          .arg(r.ScanIpTable[4 * k + 1])
                          .arg(r.ScanIpTable[4 * k + 2])
                          .arg(r.ScanIpTable[4 * k + 3]);
    if (!r.logFileName.isEmpty())
        fields << QStringLiteral("name ") + r.logFileName;
    QCOMPARE(fields.join(QLatin1Char(',')), expected);
    // The encoder must give back the file exactly, its length included.
    QVERIFY2(encodeSettingsRecord(r) == file, "the encoder puts the field where the decoder found it");
}

QTEST_GUILESS_MAIN(TestLayouts)
#include "tst_layouts.moc"
