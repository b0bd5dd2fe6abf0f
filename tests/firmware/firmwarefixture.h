// Firmware files for the upload tests and the upload benchmark.
#pragma once

#include <QByteArray>

#include <cstdint>

#include "exchange/firmwarefile.h"

namespace fwfixture
{
// Writes the sum of every other byte into bytes 6..7 (when there are such).
inline void setChecksum(QByteArray *bytes)
{
    if (bytes->size() < 8)
        return;
    const std::uint16_t sum = firmwareChecksum(*bytes);
    (*bytes)[6] = char(sum >> 8);
    (*bytes)[7] = char(sum & 0xFF);
}

// A well-formed file: signature, version, model byte, the right checksum,
// length field L and an L-byte payload whose bytes differ from packet to
// packet and within each packet, so a skipped, repeated or shifted packet
// shows.
inline QByteArray makeFile(std::uint32_t payloadLength, const std::uint8_t version[3] = nullptr, std::uint8_t model = 0)
{
    static const std::uint8_t defaultVersion[3] = {2, 7, 19};
    const std::uint8_t *v = version ? version : defaultVersion;
    QByteArray bytes(firmware::HeaderSize + int(payloadLength), '\0');
    bytes[0] = char(0x76);
    bytes[1] = char(0x05);
    for (int i = 0; i < 3; ++i)
        bytes[2 + i] = char(v[i]);
    bytes[5] = char(model);
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = char((payloadLength >> (24 - 8 * i)) & 0xFF);
    for (std::uint32_t i = 0; i < payloadLength; ++i)
        bytes[firmware::HeaderSize + int(i)] = char((i * 7 + i / 1024 * 13 + 1) & 0xFF);
    setChecksum(&bytes);
    return bytes;
}

// The payload length of `packets` full packets.
constexpr std::uint32_t fullPackets(int packets)
{
    return std::uint32_t(packets) * firmware::PacketDataSize;
}
} // namespace fwfixture
