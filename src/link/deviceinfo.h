#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

#include "link/devicepacket.h"

// The answer to an InfoRequest, as the search lists it:
//
//   0..2    73, 0, 0        recognises the reply
//   3..6    address         a, b, c, d
//   7       SNR             unsigned
//   8..13   serial number   six bytes
//   14..16  firmware        three unsigned numbers
//   17      name length L
//   18..    adapter name    L bytes, Latin-1
//   50      channel         unsigned
//
// Devices may send shorter datagrams than the tool's: a byte past the end of
// the datagram reads as zero, as in the tool's zero-filled read buffer, and
// the name stops at the end of the datagram whatever its length byte says.
struct DeviceInfo
{
    static constexpr int AddressOffset = 3;
    static constexpr int SnrOffset = 7;
    static constexpr int SerialOffset = 8;
    static constexpr int SerialSize = 6;
    static constexpr int FirmwareOffset = 14;
    static constexpr int NameLengthOffset = 17;
    static constexpr int NameOffset = 18;
    static constexpr int ChannelOffset = 50;
    // The longest name that ends before the channel byte.
    static constexpr int MaxEncodedName = ChannelOffset - NameOffset;

    std::uint32_t address = 0; // a in the top byte
    std::uint8_t snr = 0;
    std::array<std::uint8_t, SerialSize> serial{};
    std::array<std::uint8_t, 3> firmware{};
    QString name;
    std::uint8_t channel = 0;

    // "1.2.3": the firmware as the broadcast phase lists it.
    QString firmwareDotted() const;
    // "010203": as the scan-table phase lists it, two digits per number.
    QString firmwareDigits() const;
    // Twelve upper-case hexadecimal digits.
    QString serialText() const;

    bool operator==(const DeviceInfo &other) const;
    bool operator!=(const DeviceInfo &other) const { return !(*this == other); }
};

// Decodes a received datagram. False, leaving out untouched, when it is no
// DeviceInfo (its first three bytes are not 73, 0, 0, or it is shorter).
bool decodeDeviceInfo(const unsigned char *data, qsizetype size, DeviceInfo *out);
inline bool decodeDeviceInfo(const QByteArray &datagram, DeviceInfo *out)
{
    return decodeDeviceInfo(reinterpret_cast<const unsigned char *>(datagram.constData()), datagram.size(), out);
}

// The datagram a device sends: zero-filled to length (at least 51 bytes);
// a name longer than 32 characters is cut so it ends before the channel
// byte, and characters above Latin-1 become 0.
QByteArray encodeDeviceInfo(const DeviceInfo &info, int length = packet::MainLength);
