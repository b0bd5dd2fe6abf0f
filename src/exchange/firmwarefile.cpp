/*
 * Reads and checks a firmware file, then serves its header fields and packet data for sending.
 * readFirmwareFile reads a device into a buffer one byte larger than the limit. check then tests,
 * in order, the size, the two leading bytes, the checksum, the stated payload length against the
 * file size, and the packet count. finish turns the first failure into a translated message and an
 * error code, or stores the bytes. FirmwareFile then gives the version, model, login bytes and
 * each packet's zero-padded data.
 */
#include "exchange/firmwarefile.h"

#include <QCoreApplication>
#include <QIODevice>

#include <algorithm>

#include "link/devicepacket.h"

using firmware::FileError;

namespace
{
std::uint32_t lengthField(const QByteArray &bytes)
{
    return packet::be32At(bytes, firmware::LengthOffset);
}

// Packets a payload of `length` bytes needs; 64-bit, so a length field near
// 4 GiB cannot overflow.
qint64 packetsFor(std::uint32_t length)
{
    const qint64 packets = (qint64(length) + firmware::PacketDataSize - 1) / firmware::PacketDataSize;
    // A payload of 0 bytes still needs one packet. A payload of PacketDataSize + 1 bytes rounds up
    // to 2.
    return packets < 1 ? 1 : packets;
}

QString tr(const char *text)
{
    // The texts belong to the main window, which shows them.
    return QCoreApplication::translate("MainWindow", text);
}

FileError check(const QByteArray &bytes)
{
    if (bytes.size() > firmware::BufferSize)
        return FileError::TooLarge;
    if (bytes.size() < firmware::HeaderSize || packet::byteAt(bytes, 0) != 0x76 || packet::byteAt(bytes, 1) != 0x05)
        return FileError::NotFirmware;
    const std::uint16_t stated = packet::be16At(bytes, firmware::ChecksumOffset);
    // The stored checksum sits in the header and is left out of the sum that firmwareChecksum
    // computes.
    if (firmwareChecksum(bytes) != stated)
        return FileError::BadChecksum;
    const std::uint32_t length = lengthField(bytes);
    // The header's length must equal exactly the bytes after the header, so a cut or padded file
    // fails here. The 64-bit sum keeps a length near 4 GiB from wrapping.
    if (qint64(length) + firmware::HeaderSize != bytes.size())
        return FileError::LengthMismatch;
    if (packetsFor(length) > firmware::MaxPackets)
        return FileError::TooManyPackets;
    return FileError::None;
}

QString messageFor(FileError error, const QString &fileName, const QByteArray &bytes)
{
    switch (error) {
    case FileError::None:
        break;
    case FileError::Unreadable:
        return tr("File %1\ncan't be read.").arg(fileName);
    case FileError::TooLarge:
        return tr("File %1\nis too large: tarv's firmware file has at most 328704 bytes.").arg(fileName);
    case FileError::NotFirmware:
        return tr("File ") + fileName + tr("\nisn't tarv's firmware file.");
    case FileError::BadChecksum:
        return tr("Check sum is Incorrect.");
    case FileError::LengthMismatch:
        return tr("File %1\nis damaged: its length doesn't match its header.").arg(fileName);
    case FileError::TooManyPackets:
        // The count is worked out again from the bytes, which is why messageFor takes them.
        return tr("This firmware is too large:\nit needs %1 packets, Tarv device takes at most 255.")
            .arg(packetsFor(lengthField(bytes)));
    }
    return QString();
}

bool finish(FileError error, const QByteArray &bytes, const QString &fileName, FirmwareFile *out, QString *message,
            FileError *errorOut)
{
    if (errorOut)
        *errorOut = error;
    if (error != FileError::None) {
        if (message)
            *message = messageFor(error, fileName, bytes);
        return false;
    }
    if (out)
        out->bytes = bytes;
    if (message)
        message->clear();
    return true;
}
} // namespace

std::uint8_t FirmwareFile::versionByte(int i) const
{
    return i >= 0 && i < 3 ? packet::byteAt(bytes, 2 + i) : 0;
}

std::uint8_t FirmwareFile::model() const
{
    return packet::byteAt(bytes, 5);
}

std::uint16_t FirmwareFile::checksum() const
{
    return packet::be16At(bytes, firmware::ChecksumOffset);
}

std::uint32_t FirmwareFile::payloadLength() const
{
    return lengthField(bytes);
}

QString FirmwareFile::versionText() const
{
    return QStringLiteral("%1.%2.%3").arg(versionByte(0)).arg(versionByte(1)).arg(versionByte(2));
}

int FirmwareFile::packetCount() const
{
    // Capped at MaxPackets, which check already enforces for files read through readFirmwareFile.
    return int(qMin<qint64>(packetsFor(payloadLength()), firmware::MaxPackets));
}

int FirmwareFile::packetTotal() const
{
    // Counts whole packets plus one. A payload of exactly two packets' data gives 3 here, while
    // packetCount gives 2.
    return int(payloadLength() / firmware::PacketDataSize) + 1;
}

QByteArray FirmwareFile::packetData(int k) const
{
    QByteArray data(firmware::PacketDataSize, '\0');
    if (k < 0)
        return data;
    // Packet k starts after the header. A packet wholly past the end stays all zeros, and the last
    // one is zero-padded to PacketDataSize.
    const qint64 start = firmware::HeaderSize + qint64(firmware::PacketDataSize) * k;
    if (start < bytes.size()) {
        const qint64 n = qMin<qint64>(firmware::PacketDataSize, bytes.size() - start);
        std::copy_n(bytes.constData() + start, n, data.data());
    }
    return data;
}

// Eight bytes: the model byte, the three version bytes, then the four length bytes in the order
// the file stores them.
QByteArray FirmwareFile::loginBytes() const
{
    QByteArray out;
    out.append(char(model()));
    for (int i = 0; i < 3; ++i)
        out.append(char(versionByte(i)));
    for (int i = 0; i < 4; ++i)
        out.append(char(packet::byteAt(bytes, firmware::LengthOffset + i)));
    return out;
}

std::uint16_t firmwareChecksum(const QByteArray &bytes)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < bytes.size(); ++i)
        if (i != firmware::ChecksumOffset && i != firmware::ChecksumOffset + 1)
            sum += static_cast<std::uint8_t>(bytes.at(i));
    // Sum of the bytes modulo 65536, skipping the two checksum bytes so the stored value does not
    // count itself.
    return std::uint16_t(sum & 0xFFFFu);
}

bool readFirmwareFile(const QByteArray &bytes, const QString &fileName, FirmwareFile *out, QString *message,
                      FileError *error)
{
    return finish(check(bytes), bytes, fileName, out, message, error);
}

bool readFirmwareFile(QIODevice *device, const QString &fileName, FirmwareFile *out, QString *message, FileError *error)
{
    if (!device || !device->isReadable())
        return finish(FileError::Unreadable, {}, fileName, out, message, error);
    // A seekable device with too much left is refused before any read. A sequential device is
    // measured by the read loop below.
    if (!device->isSequential() && device->size() - device->pos() > firmware::BufferSize)
        return finish(FileError::TooLarge, {}, fileName, out, message, error);
    // One byte more than the buffer tells a file that does not fit.
    QByteArray bytes(firmware::BufferSize + 1, '\0');
    qint64 total = 0;
    while (total < bytes.size()) {
        const qint64 n = device->read(bytes.data() + total, bytes.size() - total);
        if (n < 0)
            return finish(FileError::Unreadable, {}, fileName, out, message, error);
        // End of data. A file that fits stops here with total at most BufferSize.
        if (n == 0)
            break;
        total += n;
    }
    if (total > firmware::BufferSize)
        return finish(FileError::TooLarge, {}, fileName, out, message, error);
    bytes.truncate(total);
    return readFirmwareFile(bytes, fileName, out, message, error);
}
