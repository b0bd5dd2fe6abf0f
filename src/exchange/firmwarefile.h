#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

class QIODevice;

// A firmware file as the user picks it for an upload (numbers big-endian):
//
//   0      0x76            first signature byte
//   1      0x05            second signature byte
//   2..4   x, y, z         version, shown as "x.y.z"
//   5      model           passed on to the device in the firmware login
//   6..7   checksum        unsigned 16-bit: the sum of every other byte of the
//                          file (all but offsets 6 and 7) modulo 65536
//   8..11  L               payload length, unsigned 32-bit
//   12..   payload         L bytes
//
// The payload travels in packets of 1024 bytes, the last one padded with
// zeros; the device numbers them in one byte, so a file it can take needs at
// most 255 packets. An empty payload still goes as one packet of zeros.
namespace firmware
{
constexpr qint64 BufferSize = 328704; // the largest file the upload holds
constexpr int HeaderSize = 12;
constexpr int ChecksumOffset = 6;
constexpr int LengthOffset = 8;
constexpr int PacketDataSize = 1024;
constexpr int MaxPackets = 255;

enum class FileError
{
    None,
    Unreadable,     // the file could not be opened or read
    TooLarge,       // larger than BufferSize: not read at all
    NotFirmware,    // shorter than its header, or a wrong signature
    BadChecksum,    // the sum does not match bytes 6..7
    LengthMismatch, // 12 + L is not the file's size
    TooManyPackets, // the payload needs more than 255 packets
};
} // namespace firmware

struct FirmwareFile
{
    QByteArray bytes; // the whole file, header included

    bool isEmpty() const { return bytes.isEmpty(); }
    std::uint8_t versionByte(int i) const; // i = 0, 1, 2
    std::uint8_t model() const;            // file byte 5
    std::uint16_t checksum() const;        // as the header states it
    std::uint32_t payloadLength() const;   // L
    QString versionText() const;           // "x.y.z"

    // Packets the upload sends: L / 1024 rounded up, at least one.
    int packetCount() const;
    // L / 1024 + 1: what the progress display counts in.
    int packetTotal() const;
    // The 1024 payload bytes of packet k (file offsets 12 + 1024 k ...),
    // zero past the end of the file.
    QByteArray packetData(int k) const;
    // The eight header bytes the firmware login carries behind the digest:
    // file byte 5, the version bytes 2..4 and the length bytes 8..11.
    QByteArray loginBytes() const;
};

// The sum of every byte but those at offsets 6 and 7, modulo 65536.
std::uint16_t firmwareChecksum(const QByteArray &bytes);

// Checks a whole file held in memory. On success fills *out (when given) and
// returns true; otherwise returns false, leaves *out alone and sets *message
// to the user's message (naming fileName where it helps) and *error, each
// when given. The checks run in this order: size against the buffer, header
// present, signature, checksum, length field against the file's size,
// packet count.
bool readFirmwareFile(const QByteArray &bytes, const QString &fileName, FirmwareFile *out, QString *message,
                      firmware::FileError *error = nullptr);
// The same from a device opened for reading; a device larger than the buffer
// is refused before any of it is read.
bool readFirmwareFile(QIODevice *device, const QString &fileName, FirmwareFile *out, QString *message,
                      firmware::FileError *error = nullptr);
