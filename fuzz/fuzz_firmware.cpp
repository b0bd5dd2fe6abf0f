// A firmware file as the upload reads it: the header checks, and for an
// accepted file every packet and the login bytes the upload will send.
#include "fuzzsupport.h"

#include "exchange/firmwarefile.h"
#include "firmware/firmwarefixture.h"

void tarvFuzzOne(const std::uint8_t *data, std::size_t size)
{
    // The reader's own promises (an accepted file fits the buffer and the
    // packet count, every packet is whole, a refusal names its reason).
    firmwareFuzzOne(data, size);

    const QByteArray bytes = fuzzBytes(data, size);
    FirmwareFile file;
    QString message;
    if (!readFirmwareFile(bytes, QStringLiteral("fuzz.bin"), &file, &message))
        return;
    fuzzCheck(file.bytes == bytes, "an accepted file is the file's bytes");
    fuzzCheck(firmwareChecksum(bytes) == ((std::uint8_t(bytes[6]) << 8) | std::uint8_t(bytes[7])),
              "an accepted file has the checksum its header names");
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
