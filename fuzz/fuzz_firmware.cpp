// A firmware file as the upload reads it: the header checks, and for an
// accepted file every packet and the login bytes the upload will send.
#include "fuzzsupport.h"

#include <QBuffer>

#include "exchange/firmwarefile.h"
#include "firmware/firmwarefixture.h"
#include "fuzz/entries/firmwareentries.h"

using firmware::FileError;

namespace
{
std::uint8_t at(const std::uint8_t *data, int offset)
{
    return data[offset];
}

// The reason a file is refused, checked in the order the reader promises:
// header present, signature, checksum, length field, packet count. (Inputs
// are far below the buffer size.)
FileError expectedError(const std::uint8_t *data, std::size_t size)
{
    if (size < std::size_t(firmware::HeaderSize) || at(data, 0) != 0x76 || at(data, 1) != 0x05)
        return FileError::NotFirmware;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        if (i != std::size_t(firmware::ChecksumOffset) && i != std::size_t(firmware::ChecksumOffset) + 1)
            sum += data[i];
    if (std::uint16_t(sum) != ((at(data, 6) << 8) | at(data, 7)))
        return FileError::BadChecksum;
    const std::uint32_t length = std::uint32_t(at(data, 8)) << 24 | std::uint32_t(at(data, 9)) << 16 |
                                 std::uint32_t(at(data, 10)) << 8 | at(data, 11);
    if (std::uint64_t(length) + firmware::HeaderSize != size)
        return FileError::LengthMismatch;
    if ((std::uint64_t(length) + firmware::PacketDataSize - 1) / firmware::PacketDataSize > firmware::MaxPackets)
        return FileError::TooManyPackets;
    return FileError::None;
}
void checkDevice(const QByteArray &bytes, bool accepted, FileError error, const QString &message)
{
    QByteArray held = bytes;
    QBuffer buffer(&held);
    fuzzCheck(buffer.open(QIODevice::ReadOnly), "the buffer opens");
    FirmwareFile file;
    QString deviceMessage;
    FileError deviceError = FileError::Unreadable;
    fuzzCheck(readFirmwareFile(&buffer, QStringLiteral("fuzz.bin"), &file, &deviceMessage, &deviceError) == accepted &&
                  deviceError == error && deviceMessage == message && (!accepted || file.bytes == bytes),
              "reading a device agrees with reading its bytes");
}
} // namespace

void tarvFuzzOne(const std::uint8_t *data, std::size_t size)
{
    // The reader's own promises (an accepted file fits the buffer and the
    // packet count, every packet is whole, a refusal names its reason).
    if (const char *broken = firmwareBrokenPromise(data, size))
        fuzzCheck(false, broken);

    const QByteArray bytes = fuzzBytes(data, size);
    const FileError expected = expectedError(data, size);
    FirmwareFile file;
    file.bytes = QByteArrayLiteral("as it was");
    QString message;
    FileError error = FileError::Unreadable;
    const bool accepted = readFirmwareFile(bytes, QStringLiteral("fuzz.bin"), &file, &message, &error);
    fuzzCheck(error == expected, "the checks run in their order and name the first that fails");
    fuzzCheck(accepted == (expected == FileError::None), "a file is accepted exactly when every check passes");

    // Read from an open device, the same file gives the same answer. The
    // device reader takes a buffer of the largest file every time, which
    // costs more than all the rest: one input in four checks it, chosen by
    // its length, so that an input always takes the same path.
    if (size % 4 == 0)
        checkDevice(bytes, accepted, error, message);

    if (!accepted) {
        fuzzCheck(file.bytes == QByteArrayLiteral("as it was"), "a refused file leaves the output as it was");
        return;
    }
    fuzzCheck(file.bytes == bytes, "an accepted file is the file's bytes");
    fuzzCheck(file.payloadLength() == std::uint32_t(size) - firmware::HeaderSize, "the length field is the payload's");
    fuzzCheck(file.versionText() == QStringLiteral("%1.%2.%3").arg(at(data, 2)).arg(at(data, 3)).arg(at(data, 4)),
              "the version shows as x.y.z");
    const QByteArray login = file.loginBytes();
    const int loginOffsets[8] = {5, 2, 3, 4, 8, 9, 10, 11};
    for (int i = 0; i < 8; ++i)
        fuzzCheck(std::uint8_t(login.at(i)) == at(data, loginOffsets[i]), "the login carries model, version, length");
    // The packets are the payload in order, zeros after its end.
    for (int k = 0; k < file.packetCount(); ++k) {
        const QByteArray packet = file.packetData(k);
        for (int j = 0; j < firmware::PacketDataSize; ++j) {
            const std::size_t offset =
                std::size_t(firmware::HeaderSize) + std::size_t(k) * firmware::PacketDataSize + j;
            fuzzCheck(std::uint8_t(packet.at(j)) == (offset < size ? data[offset] : 0),
                      "a packet is its part of the payload, zero past the end");
        }
    }
}

QList<QByteArray> tarvFuzzSeeds()
{
    const QByteArray small = fwfixture::makeFile(100);
    QByteArray badSum = small;
    badSum[7] = char(badSum[7] ^ 1);
    return {
        small, fwfixture::makeFile(fwfixture::fullPackets(2)), fwfixture::makeFile(0), small.left(12), small.left(11),
        badSum};
}
