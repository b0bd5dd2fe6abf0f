#pragma once

#include <QByteArray>

#include <cstdint>

// The frame every datagram between the tool and a device shares: byte 0 the
// message family, byte 1 always zero, byte 2 the message within the family,
// data from byte 3, zero-filled up to the datagram's length. Numbers inside
// the data are big-endian, addresses in the order a, b, c, d.
namespace packet
{
constexpr std::uint16_t DevicePort = 30213;
constexpr std::uint16_t MonitorPort = 18761;
constexpr std::uint16_t FirmwarePort = 18786;

// Lengths of the datagrams each window sends.
constexpr int MainLength = 1203;
constexpr int TableQueryLength = 1200;
constexpr int FirmwarePacketLength = 1029;
constexpr int EditorLength = 1200;
constexpr int MonitorLogLength = 1472;

// Read buffer sizes.
constexpr int MainReadSize = 2048;
constexpr int ScanReadSize = 12288;
constexpr int EditorReadSize = 4096;

constexpr int ChallengeOffset = 3;
constexpr int ChallengeSize = 16;
constexpr int DigestSize = 16;
constexpr int DataOffset = 3;
// A configuration write carries the digest at 3..18 and image bytes
// 0..1180 from here on.
constexpr int WriteImageOffset = 19;
constexpr int WrittenImageBytes = 1181;
// The largest payload one UDP datagram can carry over IPv4.
constexpr int MaxDatagram = 65507;
constexpr int ImageSize = 1200;

// Bytes 0 and 2 of each message (byte 1 is always 0).
struct Header
{
    std::uint8_t type;
    std::uint8_t sub;
};

constexpr Header InfoRequest{73, 0};
constexpr Header DeviceInfo{73, 0};
constexpr Header LoginRequest{1, 1};
constexpr Header LoginChallenge{1, 2};
constexpr Header LoginResponse{1, 3};
constexpr Header LoginAccepted{1, 6};
constexpr Header WrongPassword{1, 4};
constexpr Header DeviceBlocked{1, 5};
constexpr Header DefaultsRequest{1, 8};
constexpr Header DefaultsDone{1, 6}; // with bytes 3..6 = DefaultsDoneTail
constexpr Header NewConfigRequest{1, 9};
constexpr Header NewConfigAccepted{1, 3};
constexpr Header FirmwareLogin{1, 3};
constexpr Header FirmwareRefused{1, 3}; // with byte 3 = FirmwareRefusedCode
constexpr Header FirmwarePacket{2, 1};
constexpr Header FirmwareAck{2, 1};
constexpr Header LogRequest{2, 1};
constexpr Header LogChallenge{2, 2};
constexpr Header ErrorLogRequest{2, 12};
constexpr Header SuccessLogRequest{2, 11};
constexpr Header RecoveryRequest{2, 7};
constexpr Header RecoveryDone{2, 3};
constexpr Header RecoveryRefused{2, 4};
constexpr Header ChangeIpRequest{3, 1};

constexpr std::uint8_t DefaultsDoneTail[4] = {118, 5, 23, 73};
constexpr std::uint8_t FirmwareRefusedCode = 118;
constexpr std::uint8_t FirmwareMarker = 23;
constexpr std::uint8_t LogPageOffset = 128; // second page: the log's sub-code plus this

// A zero-filled request of the given length with its header written.
QByteArray makeRequest(Header h, int length);

// Writes the header into a buffer that the caller has zero-filled.
void writeHeader(unsigned char *buf, Header h);

// True when the first bytes of a received datagram of n bytes are the
// message's header (byte 1 zero). A datagram too short to hold them is no
// message at all.
bool isMessage(const unsigned char *buf, qsizetype n, Header h);
inline bool isMessage(const QByteArray &d, Header h)
{
    return isMessage(reinterpret_cast<const unsigned char *>(d.constData()), d.size(), h);
}

// Byte i of a datagram or file, 0 past its end (or before its start).
inline std::uint8_t byteAt(const QByteArray &d, qsizetype i)
{
    return i >= 0 && i < d.size() ? static_cast<std::uint8_t>(d.at(i)) : 0;
}

// Big-endian numbers as datagrams, images and files carry them; p points at
// 2 or 4 readable (writable) bytes.
inline std::uint16_t readBe16(const unsigned char *p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t readBe32(const unsigned char *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}
inline void writeBe16(unsigned char *p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}
inline void writeBe32(unsigned char *p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}
// The same read at byte i of a datagram or file; bytes past its end count 0.
inline std::uint16_t be16At(const QByteArray &d, qsizetype i)
{
    const unsigned char b[2] = {byteAt(d, i), byteAt(d, i + 1)};
    return readBe16(b);
}
inline std::uint32_t be32At(const QByteArray &d, qsizetype i)
{
    const unsigned char b[4] = {byteAt(d, i), byteAt(d, i + 1), byteAt(d, i + 2), byteAt(d, i + 3)};
    return readBe32(b);
}
} // namespace packet
