#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "link/devicepacket.h"

// The configuration image: the 1200-byte packed, big-endian block a device
// sends after a login and takes back with a configuration write, and that
// ".tcfg" files carry. ConfigRecord is the editor's decoded copy of it, with
// numbers in native order and addresses and MACs as bytes in image order.
//
// The layout lives in one table (imageLayout(), configimage.cpp): every
// range of the image, named, with its offset, width and what the editor does
// with its bytes. decodeImage and encodeImage walk that table.

namespace configimage
{
constexpr int Size = packet::ImageSize;
// Bytes 0..1097 are the editor's; the rest travels through it untouched.
constexpr int Interpreted = 1098;
// A configuration write carries bytes 0..1180.
constexpr int WriteLength = packet::WrittenImageBytes;

constexpr int PasswordBlockOffset = 409;
constexpr int PasswordBlockSize = 16;
constexpr int HasEth1Offset = 822;
constexpr int HasWlan1Offset = 846;
constexpr int SerialOffset = 945;
constexpr int SerialSize = 6;
constexpr int FirmwareOffset = 951;
constexpr int FirmwareSize = 3;

constexpr int NetLineCount = 13;
constexpr int MacFilterCount = 16;
constexpr int ArpPairCount = 10;
constexpr int KeyCount = 4;
constexpr int KeySize = 13;
constexpr int AssocMacCount = 40;
constexpr int AssocMacFirstPart = 16; // the others lie behind the serial number
constexpr int SntpServerCount = 3;
constexpr int PortForwardCount = 5;
constexpr int NameSize = 32;
constexpr int PasswordSize = 10;

// The device of a network line (`DeviceCode`): the items of the device
// combo boxes in this order.
enum DeviceCode : std::uint8_t
{
    DeviceNone = 0,
    Wlan0 = 1,
    Eth0 = 2,
    Wlap0 = 3,
    Nat0 = 4,
    Etc0 = 5,
    Eth1 = 6,
    Nat1 = 7,
    Etc1 = 8,
    Wlan1 = 9,
    Wlap1 = 10,
};
constexpr int DeviceCodeCount = 11;

// Port forward protocol and device codes.
constexpr std::uint8_t ProtocolTcp = 6;
constexpr std::uint8_t ProtocolUdp = 17;
constexpr std::uint8_t ForwardEth0 = 11;
constexpr std::uint8_t ForwardEth1 = 12;

// What the editor does with the bytes of a range.
enum class ByteClass
{
    Edited,      // decoded into the record and written back from it
    ZeroWritten, // decoded into the record, written as 0
    WrittenOnly, // the password block: built for every write, never decoded
    ReadOnly,    // serial number and firmware version: shown, written as 0
    Unused,      // neither read nor written: 0 in every image the editor builds
    PassedOn,    // neither read nor written: keeps what the device or file put there
};
} // namespace configimage

using Ip = std::array<std::uint8_t, 4>;
using Mac = std::array<std::uint8_t, 6>;
using WepKey = std::array<std::uint8_t, configimage::KeySize>;
using NameBytes = std::array<std::uint8_t, configimage::NameSize>;
using PasswordBlock = std::array<std::uint8_t, configimage::PasswordBlockSize>;

struct NetLine
{
    Ip ip{};
    Ip mask{};
    Ip gateway{};
    std::uint8_t device = 0; // DeviceCode
};

struct ArpPair
{
    Ip ip{};
    Mac mac{};
};

struct PortForward
{
    std::uint8_t enable = 0;
    std::uint8_t protocol = 0; // 17 UDP, else TCP
    std::uint16_t port = 0;
    Ip ip{};
    std::uint8_t device = 0; // 12 ETH1, else ETH0
};

// A password of the image: a length byte and ten Latin-1 bytes.
struct CountedText
{
    std::uint8_t length = 0;
    std::array<std::uint8_t, configimage::PasswordSize> text{};
};

// One member per field of the image, under the field's name. An all-zero
// record is the factory record.
struct ConfigRecord
{
    std::array<NetLine, configimage::NetLineCount> netLines{};
    std::uint16_t portFilterTcp1 = 0;
    std::uint16_t portFilterTcp2 = 0;
    std::uint16_t portFilterUdp = 0;
    // A ticked service holds its port number (21, 22, 23, 25, 69, 80, 110).
    std::uint8_t serviceFtp = 0;
    std::uint8_t serviceSsh = 0;
    std::uint8_t serviceTelnet = 0;
    std::uint8_t serviceSmtp = 0;
    std::uint8_t serviceTftp = 0;
    std::uint8_t serviceHttp = 0;
    std::uint8_t servicePop3 = 0;
    std::uint8_t portFilterOtherPermit = 0;
    std::uint8_t portFilterEnable = 0;
    std::array<Mac, configimage::MacFilterCount> macFilter{};
    std::uint8_t macFilterOtherPermit = 0;
    std::uint8_t macFilterEnable = 0;
    std::array<ArpPair, configimage::ArpPairCount> arpPairs{};
    std::uint8_t arpOtherPermit = 0;
    std::uint8_t arpEnable = 0;
    Ip dhcp0From{};
    Ip dhcp0To{};
    Ip dhcp0Gateway{};
    Ip dhcp0Mask{};
    Ip dhcpDns1{};
    Ip dhcpDns2{};
    std::uint8_t dhcp0Enable = 0;
    std::uint8_t macSecurity1Enable = 0;
    Mac macSecurity1{};
    std::uint8_t macSecurity2Enable = 0;
    Mac macSecurity2{};
    std::uint8_t ipSecurity1Enable = 0;
    Ip ipSecurity1{};
    std::uint8_t ipSecurity2Enable = 0;
    Ip ipSecurity2{};
    std::uint8_t secBadPassword3x = 0;
    std::uint8_t secMonitorPacket = 0;
    std::uint8_t secUploadFirmware = 0;
    std::uint8_t secForceReload = 0;
    Mac wlanMac{};
    std::uint8_t wlanMacUserDefined = 0;
    std::uint8_t preambleShort = 0;
    std::uint8_t chipset = 0;
    std::uint8_t networkType = 0;
    std::uint8_t stationNameLength = 0;
    NameBytes stationName{};
    std::uint8_t essidLength = 0; // 0 is "ANY"
    NameBytes essid{};
    std::uint8_t channel = 0;
    std::uint8_t txRate = 0;
    std::uint8_t basicRates = 0;
    std::uint8_t supportedRates = 0;
    std::uint8_t txPowerChip = 0;
    std::int8_t txPower = 0;
    std::uint16_t rtsThreshold = 0;
    std::uint16_t fragmentThreshold = 0;
    std::uint8_t apDensity = 0;
    std::uint8_t rxAntenna = 0;
    std::uint8_t txAntenna = 0;
    std::uint8_t wepEnable = 0;
    std::uint8_t wep128 = 0;
    std::uint8_t robustness = 0;
    std::uint8_t wepKeyIndex = 0;
    std::array<WepKey, configimage::KeyCount> wepKeys{};
    std::uint8_t authentication = 0;
    std::uint8_t denyUnencrypted = 0;
    std::array<Mac, configimage::AssocMacCount> assocMacs{};
    std::uint8_t assocMacEnable = 0;
    std::uint8_t wdsEnable = 0;
    Mac wdsMac{};
    CountedText snmpInfoPassword{};
    std::uint8_t snmpRebootEnable = 0;
    CountedText snmpRebootPassword{};
    std::array<std::uint8_t, 6> reserved728{};
    std::uint8_t closedWireless = 0;
    std::uint16_t beaconInterval = 0;
    std::uint8_t maxStations = 0;
    std::uint16_t dtimInterval = 0;
    std::uint8_t multicastBuffering = 0;
    std::uint8_t pingWatchEnable = 0;
    Ip pingFrom{};
    Ip pingTo{};
    Ip pingGateway{};
    std::uint8_t pingInterval = 0;
    std::uint8_t pingErrorLevel = 0; // percent / 10
    std::uint8_t ntpRestartEnable = 0;
    std::uint32_t ntpRestartSeconds = 0;
    std::uint8_t timeRestartEnable = 0;
    std::uint32_t timeRestartSeconds = 0;
    std::uint8_t arpDevice = 0;
    std::uint8_t hasEth1 = 0; // set by the device
    Ip dhcp1From{};
    Ip dhcp1To{};
    Ip dhcp1Gateway{};
    Ip dhcp1Mask{};
    std::uint8_t dhcp1Enable = 0;
    std::uint8_t reserved840 = 0;
    std::uint16_t reserved841 = 0;
    std::uint16_t reserved843 = 0;
    std::uint8_t mdiMode = 0;
    std::uint8_t hasWlan1 = 0; // set by the device
    std::uint8_t roamingFixed = 0;
    std::uint8_t eth0Disabled = 0;
    std::uint8_t eth1Disabled = 0;
    std::uint8_t badLoginTrapCount = 0;
    Ip snmpTrapIp{};
    Ip snmpTrapGateway{};
    std::uint8_t snmpTrapDevice = 0;
    CountedText snmpTrapPassword{};
    std::uint8_t sntpEnable = 0;
    std::array<Ip, configimage::SntpServerCount> sntpServers{};
    std::uint8_t sntpDevice = 0;
    Ip sntpGateway{};
    std::uint8_t splitEthernet = 0;
    std::uint8_t offTemperature = 0;
    std::uint8_t offTemperatureEnable = 0;
    std::array<PortForward, configimage::PortForwardCount> portForwards{};
    std::uint8_t fullClientBridge = 0;

    // Not in the image: 1 when the keys were typed as ASCII at the last store.
    std::uint8_t keyFormatAscii = 0;
};

// One range of the image.
struct ImageField
{
    const char *name;
    int offset;
    int width;
    configimage::ByteClass bytes;
    // Null for ranges without a record member.
    void (*decode)(const std::uint8_t *image, ConfigRecord &record);
    void (*encode)(const ConfigRecord &record, std::uint8_t *image);
};

// Every range of the image in offset order, from 0 to 1199 without a gap.
const ImageField *imageLayout(int *count);

// Fills record from the 1200 bytes of image. keyFormatAscii is left as it
// was. An ESSID of length 0 reads "ANY" (the first four bytes become "ANY"
// and a 0), whatever bytes the image holds there.
void decodeImage(const std::uint8_t *image, ConfigRecord &record);

// Rebuilds bytes 0..1097 of the 1200 bytes of image from record, with the
// password block in its place. Bytes 1098..1199 keep what they held.
void encodeImage(const ConfigRecord &record, const PasswordBlock &passwordBlock, std::uint8_t *image);

// The serial number and firmware version the device put into an image.
std::array<std::uint8_t, configimage::SerialSize> imageSerial(const std::uint8_t *image);
std::array<std::uint8_t, configimage::FirmwareSize> imageFirmware(const std::uint8_t *image);
