// The configuration image as a login reply or a ".tcfg" file delivers it,
// decoded into the editor's record, shown as the pages' texts and built
// again for a write.
#include "fuzzsupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "config/core/configfields.h"
#include "config/core/configimage.h"

using namespace configimage;

namespace
{
using Bytes = std::vector<std::uint8_t>;

bool allZero(const std::uint8_t *p, int n)
{
    return std::all_of(p, p + n, [](std::uint8_t b) { return b == 0; });
}

// A name field shown and stored again keeps its bytes up to the first zero
// and is zero behind them.
void checkName(const NameBytes &name)
{
    const QString text = nameText(name);
    fuzzCheck(text.size() <= NameSize, "a name shows at most 32 characters");
    const NameBytes back = latin1Bytes<NameSize>(text);
    const auto end = std::find(name.begin(), name.end(), std::uint8_t(0));
    const auto kept = std::size_t(end - name.begin());
    fuzzCheck(std::equal(name.begin(), end, back.begin()) && allZero(back.data() + kept, int(NameSize - kept)),
              "a name shown and stored again keeps its bytes up to the first zero");
}

void checkTexts(const ConfigRecord &r, const std::uint8_t *image)
{
    checkName(r.stationName);
    checkName(r.essid);
    for (const CountedText &password : {r.snmpInfoPassword, r.snmpRebootPassword, r.snmpTrapPassword}) {
        const CountedText back = countedFromText(countedText(password));
        const int n = std::min<int>(password.length, PasswordSize);
        fuzzCheck(back.length == n, "a password's length is at most ten");
        fuzzCheck(std::equal(password.text.begin(), password.text.begin() + n, back.text.begin()) &&
                      allZero(back.text.data() + n, PasswordSize - n),
                  "a password shown and stored again keeps its first bytes");
    }
    for (const WepKey &key : r.wepKeys) {
        fuzzCheck(keyFromHex(keyText(key, true)) == key, "a 128-bit key survives its hexadecimal text");
        const WepKey narrow = keyFromHex(keyText(key, false));
        fuzzCheck(std::equal(key.begin(), key.begin() + 5, narrow.begin()) && allZero(narrow.data() + 5, KeySize - 5),
                  "a 64-bit key keeps its five bytes");
    }
    // One MAC and one address of each kind of place: the conversions do
    // not depend on where the bytes lie, and every one costs allocations.
    for (const Mac &mac : {r.macFilter[0], r.assocMacs[AssocMacCount - 1], r.arpPairs[0].mac, r.wdsMac}) {
        Mac back{};
        fuzzCheck(macText(mac).size() == 12 && macFromText(macText(mac), back) && back == mac,
                  "a MAC survives its twelve digits");
    }
    for (const Ip &ip : {r.netLines[0].ip, r.netLines[NetLineCount - 1].gateway, r.sntpServers[0]}) {
        Ip back{};
        fuzzCheck(ipFromText(ipText(ip), back) && back == ip, "an address survives its dotted text");
    }
    for (const std::uint32_t seconds : {r.ntpRestartSeconds, r.timeRestartSeconds}) {
        const RestartTime t = splitSeconds(seconds);
        fuzzCheck(joinSeconds(t.hours, t.minutes, t.seconds) == seconds,
                  "a restart time survives hours, minutes, seconds");
    }
    const auto serial = imageSerial(image);
    fuzzCheck(serialFromText(serialDigits(serial.data())) == serial, "the serial number survives its digits");

    // The password block carries the password's length and first codes,
    // each combined with the serial and the addend.
    const QString password = nameText(r.essid);
    const PasswordBlock block = makePasswordBlock(password, serialDigits(serial.data()));
    for (int i = 0; i < PasswordBlockSize; ++i) {
        const std::uint8_t plain = static_cast<std::uint8_t>(block[i] - PasswordBlockAddend) ^ serial[i % SerialSize];
        const std::uint8_t expected = i == 0 ? static_cast<std::uint8_t>(password.size())
                                      : i - 1 < password.size()
                                          ? static_cast<std::uint8_t>(password.at(i - 1).unicode())
                                          : 0;
        fuzzCheck(plain == expected, "the password block carries the password");
    }
}
} // namespace

void tarvFuzzOne(const std::uint8_t *data, std::size_t size)
{
    // Exactly Size bytes on the heap: a read past the image is caught.
    Bytes image(Size, 0);
    std::memcpy(image.data(), data, std::min<std::size_t>(size, Size));

    ConfigRecord record;
    record.keyFormatAscii = 0x5A;
    decodeImage(image.data(), record);
    fuzzCheck(record.keyFormatAscii == 0x5A, "decoding leaves keyFormatAscii as it was");
    const bool any = record.essidLength == 0;
    if (any)
        fuzzCheck(std::memcmp(record.essid.data(), "ANY", 4) == 0, "an ESSID of length 0 reads ANY");

    // Built again, every range holds what its class promises.
    PasswordBlock block{};
    for (int i = 0; i < PasswordBlockSize; ++i)
        block[std::size_t(i)] = static_cast<std::uint8_t>(i * 29 + 7);
    Bytes encoded = image;
    encodeImage(record, block, encoded.data());
    int count = 0;
    const ImageField *layout = imageLayout(&count);
    for (int k = 0; k < count; ++k) {
        const ImageField &f = layout[k];
        const std::uint8_t *was = image.data() + f.offset;
        const std::uint8_t *now = encoded.data() + f.offset;
        switch (f.bytes) {
        case ByteClass::Edited:
            if (any && f.offset == 497) // "ANY" and its zero replace the first four bytes
                fuzzCheck(std::memcmp(now, "ANY", 4) == 0 &&
                              std::memcmp(now + 4, was + 4, std::size_t(f.width - 4)) == 0,
                          "the ESSID of length 0 is written as ANY");
            else
                fuzzCheck(std::memcmp(now, was, std::size_t(f.width)) == 0, "an edited range is written as read");
            break;
        case ByteClass::ZeroWritten:
        case ByteClass::ReadOnly:
        case ByteClass::Unused:
            fuzzCheck(allZero(now, f.width), "a range the editor does not write holds zeros");
            break;
        case ByteClass::WrittenOnly:
            fuzzCheck(std::memcmp(now, block.data(), PasswordBlockSize) == 0, "the password block is the one given");
            break;
        case ByteClass::PassedOn:
            fuzzCheck(std::memcmp(now, was, std::size_t(f.width)) == 0, "the bytes after the editor's pass through");
            break;
        }
    }

    // decode(encode(x)) == x: what was written decodes to a record that
    // writes the same bytes.
    ConfigRecord again;
    decodeImage(encoded.data(), again);
    Bytes twice = encoded;
    encodeImage(again, block, twice.data());
    fuzzCheck(twice == encoded, "decode(encode(x)) == x");

    // What fuzzConfigImage (entries/configentries.h) runs unchecked, with its checks.
    checkTexts(record, image.data());
}

QList<QByteArray> tarvFuzzSeeds()
{
    const auto bytesOf = [](const Bytes &image) {
        return QByteArray(reinterpret_cast<const char *>(image.data()), qsizetype(image.size()));
    };
    const PasswordBlock noBlock{};
    Bytes factory(Size, 0);
    encodeImage(ConfigRecord{}, noBlock, factory.data());

    // A record with every kind of field in use.
    ConfigRecord r;
    r.netLines[0] = {{192, 168, 1, 20}, {255, 255, 255, 0}, {192, 168, 1, 1}, Wlan0};
    r.netLines[1] = {{10, 0, 0, 1}, {255, 0, 0, 0}, {0, 0, 0, 0}, Eth0};
    r.portFilterTcp1 = 8080;
    r.serviceHttp = 80;
    r.macFilter[0] = {0x00, 0x0A, 0x1B, 0xFF, 0x00, 0x01};
    r.arpPairs[0] = {{192, 168, 1, 30}, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};
    r.stationName = latin1Bytes<NameSize>(QStringLiteral("Tarv station"));
    r.stationNameLength = 12;
    r.essid = latin1Bytes<NameSize>(QStringLiteral("tarvnet"));
    r.essidLength = 7;
    r.channel = 6;
    r.wepEnable = 1;
    r.wep128 = 1;
    r.wepKeys[0] = keyFromHex(QStringLiteral("00112233445566778899AABBCC"));
    r.assocMacs[39] = {0x02, 0, 0, 0, 0, 0x27};
    r.snmpInfoPassword = countedFromText(QStringLiteral("public"));
    r.ntpRestartEnable = 1;
    r.ntpRestartSeconds = joinSeconds(26, 3, 4);
    r.portForwards[4] = {1, ProtocolUdp, 5000, {192, 168, 1, 40}, ForwardEth1};
    Bytes full(Size, 0);
    for (int i = Interpreted; i < Size; ++i)
        full[std::size_t(i)] = static_cast<std::uint8_t>(i * 7 + 3); // what a device passes through
    const std::uint8_t serial[SerialSize] = {0x54, 0x41, 0x52, 0x00, 0x01, 0x14};
    encodeImage(r, makePasswordBlock(QStringLiteral("secret"), serialDigits(serial)), full.data());
    std::memcpy(full.data() + SerialOffset, serial, SerialSize);

    const QByteArray whole = bytesOf(full);
    return {bytesOf(factory), whole, whole.left(Size - 1), whole + QByteArray(1, '\1'), QByteArray()};
}
