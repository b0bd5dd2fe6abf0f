// The ".tcfg" configuration file as the editor opens it: from its bytes and
// through a real file per input.
#include "fuzzsupport.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "config/core/configimage.h"
#include "config/core/tcfgfile.h"
#include "fuzz/entries/configentries.h"

namespace
{
using Image = std::array<std::uint8_t, configimage::Size>;

constexpr std::uint8_t Untouched = 0xA5;

bool untouched(const Image &image)
{
    return std::all_of(image.begin(), image.end(), [](std::uint8_t b) { return b == Untouched; });
}

bool inPasswordBlock(int i)
{
    return i >= configimage::PasswordBlockOffset &&
           i < configimage::PasswordBlockOffset + configimage::PasswordBlockSize;
}

// Where image byte i is stored: groups of three from byte 4, the middle
// byte of each a filler.
int storedOffset(int i)
{
    // Even bytes take the first place of a group and odd bytes the third: i = 0 goes to 4, i = 1
    // to 6, i = 2 to 7 and i = 3 to 9, so 5 and 8 are fillers.
    return 4 + 3 * (i / 2) + (i % 2 == 0 ? 0 : 2);
}
} // namespace

void tarvFuzzOne(const std::uint8_t *data, std::size_t size)
{
    const QByteArray file = fuzzBytes(data, size);
    const bool signature = size >= 4 && std::memcmp(data, tcfg::Signature, 4) == 0;
    const bool valid = signature && size == std::size_t(tcfg::FileSize);

    Image image;
    image.fill(Untouched);
    // Both error variables start at CannotWrite, a reason these checks never expect, so a decoder
    // that leaves its reason unset is caught.
    tcfg::Error error = tcfg::Error::CannotWrite;
    const bool decoded = tcfg::decode(file, image.data(), &error);
    fuzzCheck(decoded == valid, "exactly 1804 bytes that begin with Tarv are a file");
    if (decoded) {
        fuzzCheck(error == tcfg::Error::None, "a decoded file has no error");
    } else {
        fuzzCheck(untouched(image), "a refused file leaves the image as it was");
        // The signature is judged first: a 3-byte input has no signature, so it is refused as
        // WrongSignature even though its size is also wrong.
        fuzzCheck(error == (signature ? tcfg::Error::WrongSize : tcfg::Error::WrongSignature),
                  "the reason names what is wrong");
    }

    // The reader of a path agrees with the decoder, and tells a wrong size
    // by the file's size.
    const QString path = fuzzFile(data, size, QStringLiteral("input.tcfg"));
    Image read;
    read.fill(Untouched);
    tcfg::Error readError = tcfg::Error::CannotWrite;
    QString detail;
    fuzzCheck(tcfg::readFile(path, read.data(), &readError, &detail) == decoded,
              "reading the file agrees with decoding");
    fuzzCheck(readError == error, "reading the file gives the decoder's reason");
    fuzzCheck(decoded ? read == image : untouched(read), "reading the file gives the decoder's image");
    // Only the WrongSize reason comes with a detail text that is checked.
    if (readError == tcfg::Error::WrongSize)
        fuzzCheck(detail == QString::number(size), "a wrong size is told with the file's size");

    // fuzzTcfg must return 0 for every input, whether or not it decodes.
    fuzzCheck(fuzzTcfg(data, size) == 0, "the whole pass the tests run");
    if (!decoded)
        return;

    // decode(encode(x)) == x, but for the password block, which no file
    // carries.
    std::uint32_t seed = 0;
    // Reading 4 bytes from offset 5 stays inside the input, because only a decoded input of
    // exactly tcfg::FileSize bytes gets this far.
    std::memcpy(&seed, data + 5, sizeof seed); // filler bytes: any value
    const QByteArray again = tcfg::encode(image.data(), seed);
    fuzzCheck(again.size() == tcfg::FileSize && again.startsWith("Tarv"), "a file has 1804 bytes and its signature");
    Image back;
    fuzzCheck(tcfg::decode(again, back.data()), "an encoded file decodes");
    // The password block comes back as zero. Every other image byte must match, and its stored
    // byte must equal the input's, so two files differ only in filler and password bytes.
    for (int i = 0; i < configimage::Size; ++i) {
        fuzzCheck(back[std::size_t(i)] == (inPasswordBlock(i) ? 0 : image[std::size_t(i)]), "decode(encode(x)) == x");
        if (!inPasswordBlock(i))
            fuzzCheck(again.at(storedOffset(i)) == file.at(storedOffset(i)), "only fillers differ between two files");
    }
}

QList<QByteArray> tarvFuzzSeeds()
{
    Image factory{};
    encodeImage(ConfigRecord{}, PasswordBlock{}, factory.data());
    Image device{};
    for (int i = 0; i < configimage::Size; ++i)
        device[std::size_t(i)] = static_cast<std::uint8_t>(i * 7 + 3);
    // The pattern i * 7 + 3 wraps modulo 256, so every byte value can occur in the image.
    const QByteArray file = tcfg::encode(device.data(), 1);
    QByteArray foreign = file;
    // Changing one letter keeps the right size but breaks the signature.
    foreign[0] = 't';
    return {tcfg::encode(factory.data(), 20240101),
            file,
            file.left(tcfg::FileSize - 1),
            file + QByteArray(1, '\0'),
            foreign,
            QByteArray("Tarv"),
            QByteArray()};
}
