/*
 * Translates between the packed 1200-byte configuration image and ConfigRecord through one table
 * of ranges. The Wire templates give each member type its byte width and its big-endian read and
 * write. field, slice and bytesAt turn a whole member, a run of array entries or a bare range into
 * an ImageField with captureless decode and encode functions. decodeImage walks the table calling
 * each decode it finds, then rewrites a zero-length ESSID. encodeImage zeroes the interpreted part
 * and walks the table again, writing Edited ranges from the record and the password block into its
 * own range, while imageSerial and imageFirmware copy the two device-set ranges straight out of an
 * image.
 */
#include "config/core/configimage.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "config/core/configfields.h"

using namespace configimage;

namespace
{
// How one record member travels: its width in the image and its big-endian
// reading and writing.
template <class T> struct Wire;

template <> struct Wire<std::uint8_t>
{
    static constexpr int size = 1;
    static void get(const std::uint8_t *p, std::uint8_t &v) { v = p[0]; }
    static void put(std::uint8_t *p, std::uint8_t v) { p[0] = v; }
};

template <> struct Wire<std::int8_t>
{
    static constexpr int size = 1;
    // The byte is reinterpreted as signed, so a stored 0xF6 reads back as -10 and -10 is written
    // as 0xF6; this is what lets txPower hold negative values.
    static void get(const std::uint8_t *p, std::int8_t &v) { v = static_cast<std::int8_t>(p[0]); }
    static void put(std::uint8_t *p, std::int8_t v) { p[0] = static_cast<std::uint8_t>(v); }
};

template <> struct Wire<std::uint16_t>
{
    static constexpr int size = 2;
    // Most significant byte first: image bytes 0x05 0xDC read as 1500, and 1500 is written back as
    // those same two bytes.
    static void get(const std::uint8_t *p, std::uint16_t &v) { v = packet::readBe16(p); }
    static void put(std::uint8_t *p, std::uint16_t v) { packet::writeBe16(p, v); }
};

template <> struct Wire<std::uint32_t>
{
    static constexpr int size = 4;
    // Most significant byte first over four bytes: 0x00 0x01 0x51 0x80 read as 86400.
    static void get(const std::uint8_t *p, std::uint32_t &v) { v = packet::readBe32(p); }
    static void put(std::uint8_t *p, std::uint32_t v) { packet::writeBe32(p, v); }
};

// Addresses, MACs, texts and keys: bytes in image order.
template <std::size_t N> struct Wire<std::array<std::uint8_t, N>>
{
    // Plain byte arrays, Ip and Mac among them, pick this specialization over the generic array
    // one below because it is more specialized, so they are copied in one memcpy with width N: 4
    // for an Ip, 6 for a Mac, 13 for a WEP key.
    static constexpr int size = int(N);
    static void get(const std::uint8_t *p, std::array<std::uint8_t, N> &v) { std::memcpy(v.data(), p, N); }
    static void put(std::uint8_t *p, const std::array<std::uint8_t, N> &v) { std::memcpy(p, v.data(), N); }
};

// Repeated records, one after another.
template <class T, std::size_t N> struct Wire<std::array<T, N>>
{
    // The width is the entry width times N, so 13 NetLines of 13 bytes take 169 bytes from offset
    // 0, which is exactly where portFilterTcp1 begins in the layout.
    static constexpr int size = int(N) * Wire<T>::size;
    static void get(const std::uint8_t *p, std::array<T, N> &v)
    {
        // Entry i lies at p + i times the entry width, with no padding between entries.
        for (std::size_t i = 0; i < N; ++i)
            Wire<T>::get(p + i * Wire<T>::size, v[i]);
    }
    static void put(std::uint8_t *p, const std::array<T, N> &v)
    {
        for (std::size_t i = 0; i < N; ++i)
            Wire<T>::put(p + i * Wire<T>::size, v[i]);
    }
};

template <> struct Wire<NetLine>
{
    // Three 4-byte addresses and one device byte: 4 + 4 + 4 + 1 = 13.
    static constexpr int size = 13;
    static void get(const std::uint8_t *p, NetLine &v)
    {
        Wire<Ip>::get(p, v.ip);
        Wire<Ip>::get(p + 4, v.mask);
        Wire<Ip>::get(p + 8, v.gateway);
        // The device code comes last, after ip at 0..3, mask at 4..7 and gateway at 8..11.
        v.device = p[12];
    }
    static void put(std::uint8_t *p, const NetLine &v)
    {
        Wire<Ip>::put(p, v.ip);
        Wire<Ip>::put(p + 4, v.mask);
        Wire<Ip>::put(p + 8, v.gateway);
        p[12] = v.device;
    }
};

template <> struct Wire<ArpPair>
{
    // A 4-byte IP directly followed by a 6-byte MAC, so ten pairs from offset 282 end at 382 where
    // arpOtherPermit starts.
    static constexpr int size = 10;
    static void get(const std::uint8_t *p, ArpPair &v)
    {
        Wire<Ip>::get(p, v.ip);
        Wire<Mac>::get(p + 4, v.mac);
    }
    static void put(std::uint8_t *p, const ArpPair &v)
    {
        Wire<Ip>::put(p, v.ip);
        Wire<Mac>::put(p + 4, v.mac);
    }
};

template <> struct Wire<PortForward>
{
    // enable, protocol, a 2-byte port, a 4-byte IP and device: 1 + 1 + 2 + 4 + 1 = 9, so five
    // entries from 892 end at 937, the offset of fullClientBridge.
    static constexpr int size = 9;
    static void get(const std::uint8_t *p, PortForward &v)
    {
        v.enable = p[0];
        v.protocol = p[1];
        // The port sits big-endian at bytes 2..3 of the entry.
        Wire<std::uint16_t>::get(p + 2, v.port);
        Wire<Ip>::get(p + 4, v.ip);
        v.device = p[8];
    }
    static void put(std::uint8_t *p, const PortForward &v)
    {
        p[0] = v.enable;
        p[1] = v.protocol;
        Wire<std::uint16_t>::put(p + 2, v.port);
        Wire<Ip>::put(p + 4, v.ip);
        p[8] = v.device;
    }
};

template <> struct Wire<CountedText>
{
    // A length byte and the full text buffer: 1 + 10 = 11 bytes, so snmpInfoPassword at 704 ends
    // at 715.
    static constexpr int size = 1 + PasswordSize;
    static void get(const std::uint8_t *p, CountedText &v)
    {
        v.length = p[0];
        // All PasswordSize bytes are copied whatever the length byte says, so bytes past the
        // length travel through decode and encode unchanged.
        std::memcpy(v.text.data(), p + 1, PasswordSize);
    }
    static void put(std::uint8_t *p, const CountedText &v)
    {
        p[0] = v.length;
        std::memcpy(p + 1, v.text.data(), PasswordSize);
    }
};

// The declared type of a ConfigRecord member, found from its pointer; applying .* to an lvalue
// yields a reference, which is stripped so that Wire is chosen on the plain type.
template <auto Member> using MemberType = std::remove_reference_t<decltype(std::declval<ConfigRecord &>().*Member)>;

// A record member at its offset.
template <auto Member, int Offset> constexpr ImageField field(const char *name, ByteClass bytes = ByteClass::Edited)
{
    using T = MemberType<Member>;
    // Member and Offset are template arguments, so the lambdas need no capture and convert to the
    // plain function pointers ImageField holds; each instantiation gets its own pair. For example
    // field<&R::rtsThreshold, 535> gets width 2 and reads bytes 535 and 536 big-endian.
    return {name,
            Offset,
            Wire<T>::size,
            bytes,
            [](const std::uint8_t *image, ConfigRecord &r) { Wire<T>::get(image + Offset, r.*Member); },
            [](const ConfigRecord &r, std::uint8_t *image) {
                Wire<T>::put(image + Offset, r.*Member);
            }};
}

// Entries First .. First + Count - 1 of a repeated member, at their offset.
template <auto Member, int Offset, int First, int Count> constexpr ImageField slice(const char *name)
{
    using Entry = typename MemberType<Member>::value_type;
    // The width is Count entries; image entry i goes to array index First + i. For the second
    // assocMacs part First is 16 and Count 24, so MACs 16..39 lie at 954 + 6i and the range ends
    // at 1098, the first byte not interpreted.
    return {name,
            Offset,
            Count * Wire<Entry>::size,
            ByteClass::Edited,
            [](const std::uint8_t *image, ConfigRecord &r) {
                for (int i = 0; i < Count; ++i)
                    Wire<Entry>::get(image + Offset + i * Wire<Entry>::size, (r.*Member)[First + i]);
            },
            [](const ConfigRecord &r, std::uint8_t *image) {
                for (int i = 0; i < Count; ++i)
                    Wire<Entry>::put(image + Offset + i * Wire<Entry>::size, (r.*Member)[First + i]);
            }};
}

// A range without a record member.
constexpr ImageField bytesAt(const char *name, int offset, int width, ByteClass bytes)
{
    // Both function pointers are null, so decodeImage skips the range; no bytesAt range in the
    // layout is Edited, so encodeImage never calls its encode either.
    return {name, offset, width, bytes, nullptr, nullptr};
}

using R = ConfigRecord;

// The image, byte by byte.
const ImageField layout[] = {
    field<&R::netLines, 0>("netLines"),
    field<&R::portFilterTcp1, 169>("portFilterTcp1"),
    field<&R::portFilterTcp2, 171>("portFilterTcp2"),
    field<&R::portFilterUdp, 173>("portFilterUdp"),
    field<&R::serviceFtp, 175>("serviceFtp"),
    field<&R::serviceSsh, 176>("serviceSsh"),
    field<&R::serviceTelnet, 177>("serviceTelnet"),
    field<&R::serviceSmtp, 178>("serviceSmtp"),
    field<&R::serviceTftp, 179>("serviceTftp"),
    field<&R::serviceHttp, 180>("serviceHttp"),
    field<&R::servicePop3, 181>("servicePop3"),
    field<&R::portFilterOtherPermit, 182>("portFilterOtherPermit"),
    field<&R::portFilterEnable, 183>("portFilterEnable"),
    field<&R::macFilter, 184>("macFilter"),
    field<&R::macFilterOtherPermit, 280>("macFilterOtherPermit"),
    field<&R::macFilterEnable, 281>("macFilterEnable"),
    field<&R::arpPairs, 282>("arpPairs"),
    field<&R::arpOtherPermit, 382>("arpOtherPermit"),
    field<&R::arpEnable, 383>("arpEnable"),
    field<&R::dhcp0From, 384>("dhcp0From"),
    field<&R::dhcp0To, 388>("dhcp0To"),
    field<&R::dhcp0Gateway, 392>("dhcp0Gateway"),
    field<&R::dhcp0Mask, 396>("dhcp0Mask"),
    field<&R::dhcpDns1, 400>("dhcpDns1"),
    field<&R::dhcpDns2, 404>("dhcpDns2"),
    field<&R::dhcp0Enable, 408>("dhcp0Enable"),
    bytesAt("newPasswordBlock", PasswordBlockOffset, PasswordBlockSize, ByteClass::WrittenOnly),
    field<&R::macSecurity1Enable, 425>("macSecurity1Enable"),
    field<&R::macSecurity1, 426>("macSecurity1"),
    field<&R::macSecurity2Enable, 432>("macSecurity2Enable"),
    field<&R::macSecurity2, 433>("macSecurity2"),
    field<&R::ipSecurity1Enable, 439>("ipSecurity1Enable"),
    field<&R::ipSecurity1, 440>("ipSecurity1"),
    field<&R::ipSecurity2Enable, 444>("ipSecurity2Enable"),
    field<&R::ipSecurity2, 445>("ipSecurity2"),
    field<&R::secBadPassword3x, 449>("secBadPassword3x"),
    field<&R::secMonitorPacket, 450>("secMonitorPacket"),
    field<&R::secUploadFirmware, 451>("secUploadFirmware"),
    field<&R::secForceReload, 452>("secForceReload"),
    field<&R::wlanMac, 453>("wlanMac"),
    field<&R::wlanMacUserDefined, 459>("wlanMacUserDefined"),
    field<&R::preambleShort, 460>("preambleShort"),
    field<&R::chipset, 461>("chipset"),
    field<&R::networkType, 462>("networkType"),
    field<&R::stationNameLength, 463>("stationNameLength"),
    field<&R::stationName, 464>("stationName"),
    field<&R::essidLength, 496>("essidLength"),
    field<&R::essid, 497>("essid"),
    field<&R::channel, 529>("channel"),
    field<&R::txRate, 530>("txRate"),
    field<&R::basicRates, 531>("basicRates"),
    field<&R::supportedRates, 532>("supportedRates"),
    field<&R::txPowerChip, 533>("txPowerChip"),
    field<&R::txPower, 534>("txPower"),
    field<&R::rtsThreshold, 535>("rtsThreshold"),
    field<&R::fragmentThreshold, 537>("fragmentThreshold"),
    field<&R::apDensity, 539>("apDensity"),
    field<&R::rxAntenna, 540>("rxAntenna"),
    field<&R::txAntenna, 541>("txAntenna"),
    field<&R::wepEnable, 542>("wepEnable"),
    field<&R::wep128, 543>("wep128"),
    field<&R::robustness, 544>("robustness"),
    field<&R::wepKeyIndex, 545>("wepKeyIndex"),
    field<&R::wepKeys, 546>("wepKeys"),
    field<&R::authentication, 598>("authentication"),
    field<&R::denyUnencrypted, 599>("denyUnencrypted"),
    slice<&R::assocMacs, 600, 0, AssocMacFirstPart>("assocMacs 1..16"),
    field<&R::assocMacEnable, 696>("assocMacEnable"),
    field<&R::wdsEnable, 697>("wdsEnable"),
    field<&R::wdsMac, 698>("wdsMac"),
    field<&R::snmpInfoPassword, 704>("snmpInfoPassword"),
    field<&R::snmpRebootEnable, 715>("snmpRebootEnable"),
    field<&R::snmpRebootPassword, 716>("snmpRebootPassword"),
    bytesAt("reserved 727", 727, 1, ByteClass::Unused),
    field<&R::reserved728, 728>("reserved 728..733", ByteClass::ZeroWritten),
    field<&R::closedWireless, 734>("closedWireless"),
    field<&R::beaconInterval, 735>("beaconInterval"),
    field<&R::maxStations, 737>("maxStations"),
    field<&R::dtimInterval, 738>("dtimInterval"),
    field<&R::multicastBuffering, 740>("multicastBuffering"),
    field<&R::pingWatchEnable, 741>("pingWatchEnable"),
    field<&R::pingFrom, 742>("pingFrom"),
    field<&R::pingTo, 746>("pingTo"),
    field<&R::pingGateway, 750>("pingGateway"),
    field<&R::pingInterval, 754>("pingInterval"),
    field<&R::pingErrorLevel, 755>("pingErrorLevel"),
    field<&R::ntpRestartEnable, 756>("ntpRestartEnable"),
    field<&R::ntpRestartSeconds, 757>("ntpRestartSeconds"),
    field<&R::timeRestartEnable, 761>("timeRestartEnable"),
    field<&R::timeRestartSeconds, 762>("timeRestartSeconds"),
    field<&R::arpDevice, 766>("arpDevice"),
    bytesAt("reserved 767..821", 767, 55, ByteClass::Unused),
    field<&R::hasEth1, HasEth1Offset>("hasEth1"),
    field<&R::dhcp1From, 823>("dhcp1From"),
    field<&R::dhcp1To, 827>("dhcp1To"),
    field<&R::dhcp1Gateway, 831>("dhcp1Gateway"),
    field<&R::dhcp1Mask, 835>("dhcp1Mask"),
    field<&R::dhcp1Enable, 839>("dhcp1Enable"),
    field<&R::reserved840, 840>("reserved 840", ByteClass::ZeroWritten),
    field<&R::reserved841, 841>("reserved 841..842", ByteClass::ZeroWritten),
    field<&R::reserved843, 843>("reserved 843..844", ByteClass::ZeroWritten),
    field<&R::mdiMode, 845>("mdiMode"),
    field<&R::hasWlan1, HasWlan1Offset>("hasWlan1"),
    field<&R::roamingFixed, 847>("roamingFixed"),
    field<&R::eth0Disabled, 848>("eth0Disabled"),
    field<&R::eth1Disabled, 849>("eth1Disabled"),
    field<&R::badLoginTrapCount, 850>("badLoginTrapCount"),
    field<&R::snmpTrapIp, 851>("snmpTrapIp"),
    field<&R::snmpTrapGateway, 855>("snmpTrapGateway"),
    field<&R::snmpTrapDevice, 859>("snmpTrapDevice"),
    field<&R::snmpTrapPassword, 860>("snmpTrapPassword"),
    field<&R::sntpEnable, 871>("sntpEnable"),
    field<&R::sntpServers, 872>("sntpServers"),
    field<&R::sntpDevice, 884>("sntpDevice"),
    field<&R::sntpGateway, 885>("sntpGateway"),
    field<&R::splitEthernet, 889>("splitEthernet"),
    field<&R::offTemperature, 890>("offTemperature"),
    field<&R::offTemperatureEnable, 891>("offTemperatureEnable"),
    field<&R::portForwards, 892>("portForwards"),
    field<&R::fullClientBridge, 937>("fullClientBridge"),
    bytesAt("reserved 938..944", 938, 7, ByteClass::Unused),
    bytesAt("serialNumber", SerialOffset, SerialSize, ByteClass::ReadOnly),
    bytesAt("firmwareVersion", FirmwareOffset, FirmwareSize, ByteClass::ReadOnly),
    slice<&R::assocMacs, 954, AssocMacFirstPart, AssocMacCount - AssocMacFirstPart>("assocMacs 17..40"),
    bytesAt("not interpreted", Interpreted, Size - Interpreted, ByteClass::PassedOn),
};
} // namespace

// count must point to writable storage; it receives the number of entries. The returned array is
// the static table itself, listed in ascending offset order.
const ImageField *imageLayout(int *count)
{
    *count = int(std::size(layout));
    // The table ends with the range from Interpreted to Size, so its last entry closes the image
    // at byte 1199.
    return layout;
}

void decodeImage(const std::uint8_t *image, ConfigRecord &record)
{
    // Only ranges with a decode function fill the record, Edited and ZeroWritten members alike;
    // record members outside the table, such as keyFormatAscii, keep the values they had.
    for (const ImageField &f : layout)
        if (f.decode)
            f.decode(image, record);
    // This runs after the loop, which has just copied the image's ESSID bytes; done before it, the
    // loop would overwrite the replacement.
    if (record.essidLength == 0) {
        // The device's way of saying "any network"; the rest of the bytes stay.
        const char any[4] = {'A', 'N', 'Y', 0};
        std::memcpy(record.essid.data(), any, 4);
    }
}

void encodeImage(const ConfigRecord &record, const PasswordBlock &passwordBlock, std::uint8_t *image)
{
    // Zeroing bytes 0..1097 first is what makes ZeroWritten, ReadOnly and Unused ranges come out
    // 0, since the loop writes none of them; bytes from Interpreted up to Size are never touched
    // here, so passed-on content survives.
    std::memset(image, 0, Interpreted);
    for (const ImageField &f : layout) {
        // ZeroWritten members have an encode but only Edited ranges are written from the record,
        // so what was decoded into them never reaches a built image. The WrittenOnly range takes
        // its 16 bytes from passwordBlock, filling 409..424.
        if (f.bytes == ByteClass::Edited)
            f.encode(record, image);
        else if (f.bytes == ByteClass::WrittenOnly)
            std::memcpy(image + f.offset, passwordBlock.data(), PasswordBlockSize);
    }
}

// image must hold at least SerialOffset + SerialSize bytes; bytes 945..950 are returned as they
// stand, without any decoding.
std::array<std::uint8_t, SerialSize> imageSerial(const std::uint8_t *image)
{
    std::array<std::uint8_t, SerialSize> serial{};
    std::memcpy(serial.data(), image + SerialOffset, SerialSize);
    return serial;
}

// Bytes 951..953 as the device put them; encodeImage writes this range as 0, so only images
// received from a device or file carry a value here.
std::array<std::uint8_t, FirmwareSize> imageFirmware(const std::uint8_t *image)
{
    std::array<std::uint8_t, FirmwareSize> firmware{};
    std::memcpy(firmware.data(), image + FirmwareOffset, FirmwareSize);
    return firmware;
}
