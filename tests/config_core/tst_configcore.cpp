/*
 * Checks the fixed-size configuration image from four sides: the layout table, the record codec,
 * the text and number helpers, and the tcfg file format. Images are `std::array` buffers of `Size`
 * bytes. `decodeImage` fills a `ConfigRecord` from one, and `encodeImage` writes a record plus a
 * `PasswordBlock` back into an existing image. The byte classes from `imageLayout` decide what
 * each image byte must hold after such a store. The tcfg tests wrap an image in a file with a
 * signature and filler bytes, and read it back in memory and on disk. The fuzz entry points must
 * return 0 for any input.
 */
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "config/core/configfields.h"
#include "config/core/configimage.h"
#include "config/core/tcfgfile.h"
#include "emulator/deviceimages.h"
#include "emulator/emulatorbytes.h"
#include "fuzz/entries/configentries.h"
#include "support/fifoguard.h"
#include "support/writefaults.h"

using namespace configimage;
using Image = std::array<std::uint8_t, Size>;
using Setter = std::function<void(ConfigRecord &)>;

namespace
{
// Copies at most `Size` bytes. A shorter array leaves the tail zero, because `image{}`
// value-initialises it, and a longer one is cut.
Image imageOf(const QByteArray &bytes)
{
    Image image{};
    std::memcpy(image.data(), bytes.constData(), std::min<size_t>(size_t(bytes.size()), Size));
    return image;
}

Image factoryImage(bool hasEth1 = false, bool hasWlan1 = false)
{
    emu::DeviceFacts facts = emu::factsFor(QHostAddress(QStringLiteral("127.0.0.2")));
    facts.hasEth1 = hasEth1;
    facts.hasWlan1 = hasWlan1;
    return imageOf(emu::factoryImage(facts));
}

// Seeded, so every run builds the same image. Each byte is the low 8 bits of one 32-bit draw.
Image randomImage(quint32 seed)
{
    QRandomGenerator random(seed);
    Image image{};
    for (std::uint8_t &b : image)
        b = static_cast<std::uint8_t>(random.generate());
    return image;
}

// The byte class of image byte i, from the layout table.
ByteClass classOf(int i)
{
    // Scans the layout linearly for the field whose half-open range [offset, offset + width) holds
    // i. `layoutCoversTheImage` requires the table to have no gaps, so for 0 <= i < Size the
    // answer always comes from a table entry, and the Unused fallback is reached only past the
    // end.
    int count = 0;
    const ImageField *fields = imageLayout(&count);
    for (int k = 0; k < count; ++k)
        if (i >= fields[k].offset && i < fields[k].offset + fields[k].width)
            return fields[k].bytes;
    return ByteClass::Unused;
}

// Empty when equal, else where the two images first differ.
QString difference(const Image &got, const Image &want)
{
    // Stops at the first differing byte. For example, it returns "byte 496 is 5, not 0", so a
    // QCOMPARE against an empty QString shows exactly where two images part.
    for (int i = 0; i < Size; ++i)
        if (got[i] != want[i])
            return QStringLiteral("byte %1 is %2, not %3").arg(i).arg(got[i]).arg(want[i]);
    return QString();
}

// One value in every block byte makes a block byte written to the wrong offset show up in
// `compareStore`.
PasswordBlock blockOf(std::uint8_t fill)
{
    PasswordBlock block;
    block.fill(fill);
    return block;
}

// Checks that a store of `before` (decoded, encoded) gives back every byte
// the editor keeps, zeros where it writes zeros, and the block.
void compareStore(const Image &before, const Image &after, const PasswordBlock &block)
{
    // Each byte's expected value comes from its class. Edited bytes must survive the decode/encode
    // round trip, and PassedOn bytes must not be touched, so both keep the value in `before`.
    // WrittenOnly bytes take the block byte at the same distance from `PasswordBlockOffset`.
    // ZeroWritten, ReadOnly and Unused bytes must come out as 0.
    for (int i = 0; i < Size; ++i) {
        std::uint8_t expected = before[i];
        switch (classOf(i)) {
        case ByteClass::Edited:
        case ByteClass::PassedOn:
            break;
        case ByteClass::WrittenOnly:
            expected = block[i - PasswordBlockOffset];
            break;
        case ByteClass::ZeroWritten:
        case ByteClass::ReadOnly:
        case ByteClass::Unused:
            expected = 0;
            break;
        }
        // QVERIFY2 returns from this helper at the first mismatch, so at most one byte is reported
        // per store.
        QVERIFY2(after[i] == expected,
                 qPrintable(QStringLiteral("byte %1 is %2, not %3").arg(i).arg(after[i]).arg(expected)));
    }
}
} // namespace

// QtTest runs the private slots in their declared order and, for each slot with a matching `_data`
// slot, once per row added there.
class TestConfigCore : public QObject
{
    Q_OBJECT

private slots:
    void layoutCoversTheImage();
    void byteClasses_data();
    void byteClasses();
    void fieldsAtTheirOffsets_data();
    void fieldsAtTheirOffsets();
    void storeKeepsWhatItShould_data();
    void storeKeepsWhatItShould();
    void recordSurvivesEncodeAndDecode();
    void emptyEssidReadsAny();
    void factoryImageDecodes();
    void badImagesDecode();

    void macFromText_data();
    void macFromText();
    void ipFromText_data();
    void ipFromText();
    void keys_data();
    void keys();
    void texts();
    void anyEssid_data();
    void anyEssid();
    void restartTimes_data();
    void restartTimes();
    void deviceRule_data();
    void deviceRule();
    void missingDevices_data();
    void missingDevices();
    void serialTexts();
    void passwordBlock_data();
    void passwordBlock();
    void passwordBlockAsTheDeviceReadsIt();

    void tcfgRoundTrip();
    void tcfgLayout();
    void tcfgNeverHoldsThePassword();
    void tcfgBadFiles_data();
    void tcfgBadFiles();
    void tcfgFileOnDisk();
    void tcfgRefusesOtherFileKinds();
    void tcfgReadOnlyFolder();
    void tcfgFullDisk();
    void fuzzEntries();
};

// Walks the layout table in order and requires each field to start where the previous one ended,
// so the table tiles bytes 0..Size-1 with no gap or overlap.
void TestConfigCore::layoutCoversTheImage()
{
    int count = 0;
    const ImageField *fields = imageLayout(&count);
    int next = 0;
    for (int k = 0; k < count; ++k) {
        const ImageField &f = fields[k];
        QVERIFY2(
            f.offset == next,
            qPrintable(
                QStringLiteral("%1 starts at %2, expected %3").arg(QLatin1String(f.name)).arg(f.offset).arg(next)));
        QVERIFY2(f.width > 0, f.name);
        // A field carries a decode function exactly when its class is Edited or ZeroWritten.
        // PassedOn, WrittenOnly, ReadOnly and Unused fields have no record member behind them.
        const bool hasMember = f.decode != nullptr;
        const bool wantsMember = f.bytes == ByteClass::Edited || f.bytes == ByteClass::ZeroWritten;
        QVERIFY2(hasMember == wantsMember, f.name);
        next = f.offset + f.width;
    }
    // The last field must end exactly at `Size`, so no byte of the image falls outside the table.
    QCOMPARE(next, Size);
}

void TestConfigCore::byteClasses_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("bytes");
    // Stores the class as int, because the column type is int.
    const auto row = [](const char *tag, int first, int last, ByteClass c) {
        QTest::newRow(tag) << first << last << int(c);
    };
    // Both ends of each range are inclusive, and `byteClasses` checks every byte from first to
    // last.
    row("network lines", 0, 168, ByteClass::Edited);
    row("password block", 409, 424, ByteClass::WrittenOnly);
    row("727", 727, 727, ByteClass::Unused);
    row("728..733", 728, 733, ByteClass::ZeroWritten);
    row("767..821", 767, 821, ByteClass::Unused);
    row("hasEth1", 822, 822, ByteClass::Edited);
    row("840..844", 840, 844, ByteClass::ZeroWritten);
    row("hasWlan1", 846, 846, ByteClass::Edited);
    row("938..944", 938, 944, ByteClass::Unused);
    row("serial and firmware", 945, 953, ByteClass::ReadOnly);
    // 24 MACs of 6 bytes are 144 bytes, which is exactly 954..1097. MACs 1..16 lie elsewhere:
    // `fieldsAtTheirOffsets` puts MAC 16 at 690.
    row("associated MACs 17..40", 954, 1097, ByteClass::Edited);
    row("not interpreted", 1098, 1199, ByteClass::PassedOn);
}

void TestConfigCore::byteClasses()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, bytes);
    // Reports the first byte whose class differs, with its index.
    for (int i = first; i <= last; ++i)
        QVERIFY2(int(classOf(i)) == bytes, qPrintable(QStringLiteral("byte %1").arg(i)));
}

void TestConfigCore::fieldsAtTheirOffsets_data()
{
    // Each row sets one member of an empty record and names the bytes that
    // must appear, and where; the rest of bytes 0..1097 stays zero.
    QTest::addColumn<Setter>("set");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    // An empty hex string means no member bytes are expected at all, only zeros.
    const auto row = [](const char *tag, Setter set, int offset, const char *hexBytes) {
        QTest::newRow(tag) << set << offset << QByteArray::fromHex(hexBytes);
    };
    row(
        "line 1 address",
        [](ConfigRecord &r) {
            r.netLines[0].ip = {10, 1, 2, 3};
        },
        0, "0a010203");
    row(
        "line 13 device", [](ConfigRecord &r) { r.netLines[12].device = Wlap1; }, 168, "0a");
    row(
        "line 2 gateway",
        [](ConfigRecord &r) {
            r.netLines[1].gateway = {1, 2, 3, 4};
        },
        21, "01020304");
    // Two-byte numbers are big-endian: 0x1234 is stored as 12 then 34.
    row(
        "TCP port big-endian", [](ConfigRecord &r) { r.portFilterTcp1 = 0x1234; }, 169, "1234");
    row(
        "UDP port", [](ConfigRecord &r) { r.portFilterUdp = 65535; }, 173, "ffff");
    // The POP3 member takes one byte here: 110 is 0x6e.
    row(
        "POP3 stores its port", [](ConfigRecord &r) { r.servicePop3 = 110; }, 181, "6e");
    row(
        "MAC filter 16", [](ConfigRecord &r) { r.macFilter[15] = {1, 2, 3, 4, 5, 6}; }, 274, "010203040506");
    row(
        "ARP pair 10 MAC", [](ConfigRecord &r) { r.arpPairs[9].mac = {0xAA, 0, 0, 0, 0, 0xBB}; }, 376, "aa00000000bb");
    row(
        "DNS 2",
        [](ConfigRecord &r) {
            r.dhcpDns2 = {8, 8, 4, 4};
        },
        404, "08080404");
    row(
        "MAC security 2", [](ConfigRecord &r) { r.macSecurity2 = {9, 9, 9, 9, 9, 9}; }, 433, "090909090909");
    row(
        "IP security 2",
        [](ConfigRecord &r) {
            r.ipSecurity2 = {5, 6, 7, 8};
        },
        445, "05060708");
    row(
        "station name", [](ConfigRecord &r) { r.stationName[31] = 'z'; }, 495, "7a");
    row(
        "ESSID length", [](ConfigRecord &r) { r.essidLength = 7; }, 496, "07");
    // A signed byte in two's complement: -5 is stored as 0xfb.
    row(
        "signed TX power", [](ConfigRecord &r) { r.txPower = -5; }, 534, "fb");
    // 2346 = 9 * 256 + 42, so the bytes are 09 2a.
    row(
        "fragment threshold", [](ConfigRecord &r) { r.fragmentThreshold = 2346; }, 537, "092a");
    row(
        "WEP key 4", [](ConfigRecord &r) { r.wepKeys[3][12] = 0xEE; }, 597, "ee");
    row(
        "associated MAC 16", [](ConfigRecord &r) { r.assocMacs[15] = {1, 1, 1, 1, 1, 1}; }, 690, "010101010101");
    row(
        "associated MAC 17", [](ConfigRecord &r) { r.assocMacs[16] = {2, 2, 2, 2, 2, 2}; }, 954, "020202020202");
    row(
        "associated MAC 40", [](ConfigRecord &r) { r.assocMacs[39] = {3, 3, 3, 3, 3, 3}; }, 1092, "030303030303");
    row(
        "WDS MAC", [](ConfigRecord &r) { r.wdsMac = {4, 4, 4, 4, 4, 4}; }, 698, "040404040404");
    // Counted text is a length byte followed by the characters: 02, then 'o' (6f) and 'k' (6b).
    row(
        "SNMP reboot password",
        [](ConfigRecord &r) {
            r.snmpRebootPassword.length = 2;
            r.snmpRebootPassword.text[0] = 'o';
            r.snmpRebootPassword.text[1] = 'k';
        },
        716, "026f6b");
    row(
        "beacon interval", [](ConfigRecord &r) { r.beaconInterval = 1000; }, 735, "03e8");
    row(
        "NTP restart seconds", [](ConfigRecord &r) { r.ntpRestartSeconds = 0x01020304; }, 757, "01020304");
    // 3725 = 0x0e8d, written as four big-endian bytes 00 00 0e 8d.
    row(
        "time restart seconds", [](ConfigRecord &r) { r.timeRestartSeconds = 3725; }, 762, "00000e8d");
    row(
        "ARP device", [](ConfigRecord &r) { r.arpDevice = 1; }, 766, "01");
    row(
        "hasEth1 as held", [](ConfigRecord &r) { r.hasEth1 = 1; }, 822, "01");
    row(
        "Eth1 DHCP mask",
        [](ConfigRecord &r) {
            r.dhcp1Mask = {255, 255, 0, 0};
        },
        835, "ffff0000");
    row(
        "MDI mode", [](ConfigRecord &r) { r.mdiMode = 2; }, 845, "02");
    row(
        "hasWlan1 as held", [](ConfigRecord &r) { r.hasWlan1 = 1; }, 846, "01");
    row(
        "trap password", [](ConfigRecord &r) { r.snmpTrapPassword.length = 10; }, 860, "0a");
    row(
        "time server 3",
        [](ConfigRecord &r) {
            r.sntpServers[2] = {1, 2, 3, 4};
        },
        880, "01020304");
    row(
        "SNTP gateway",
        [](ConfigRecord &r) {
            r.sntpGateway = {4, 3, 2, 1};
        },
        885, "04030201");
    // A forward takes 9 bytes: the flag, the protocol, the big-endian port (8080 = 0x1f90), four
    // address bytes and the device code. Forward 5 at 928 therefore ends right before the
    // full-client-bridge byte at 937.
    row(
        "forward 5",
        [](ConfigRecord &r) {
            r.portForwards[4] = {1, ProtocolUdp, 8080, {10, 0, 0, 9}, ForwardEth1};
        },
        928,
        "0111"
        "1f90"
        "0a000009"
        "0c");
    row(
        "full client bridge", [](ConfigRecord &r) { r.fullClientBridge = 1; }, 937, "01");
    // With no expected bytes, the whole interpreted area must stay zero, so values placed in the
    // reserved members must not reach the image.
    row(
        "reserved bytes are written as 0",
        [](ConfigRecord &r) {
            r.reserved728.fill(7);
            r.reserved841 = 9;
        },
        728, "");
}

// Encodes each single-member record over a random image. The expected image is all zeros apart
// from the row's bytes and the untouched tail from `Interpreted` on. Every other interpreted byte,
// including the block written from a default `PasswordBlock`, must therefore be overwritten with
// 0.
void TestConfigCore::fieldsAtTheirOffsets()
{
    QFETCH(Setter, set);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    ConfigRecord record;
    set(record);
    // Random starting bytes make any byte the encoder fails to write show up as a difference.
    Image image = randomImage(7);
    const Image before = image;
    encodeImage(record, PasswordBlock{}, image.data());
    Image expected{};
    std::memcpy(expected.data() + offset, bytes.constData(), size_t(bytes.size()));
    // Bytes from `Interpreted` to `Size` are expected unchanged from before the store.
    std::memcpy(expected.data() + Interpreted, before.data() + Interpreted, Size - Interpreted);
    QCOMPARE(difference(image, expected), QString());

    // And back: the member decodes to what was set and encodes to the same bytes.
    ConfigRecord decoded;
    // Only the row's own slice is compared after the second encode, which starts from a zero
    // image.
    decodeImage(image.data(), decoded);
    Image again{};
    encodeImage(decoded, PasswordBlock{}, again.data());
    QVERIFY(std::equal(again.begin() + offset, again.begin() + offset + bytes.size(), image.begin() + offset));
}

void TestConfigCore::storeKeepsWhatItShould_data()
{
    QTest::addColumn<QByteArray>("image");
    // Turns an image back into a QByteArray, because the column type is QByteArray.
    const auto bytes = [](const Image &image) {
        return QByteArray(reinterpret_cast<const char *>(image.data()), Size);
    };
    QTest::newRow("factory image") << bytes(factoryImage(true, true));
    for (quint32 seed : {1u, 2u, 3u}) {
        Image image = randomImage(seed);
        // A length byte of 0 decodes as "ANY" (see `emptyEssidReadsAny`), which would rewrite the
        // ESSID bytes and break the comparison in `compareStore`.
        image[496] = 5; // an ESSID that is not "ANY" keeps its bytes
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(seed))) << bytes(image);
    }
    // Left uninitialised on purpose: `fill` sets every byte on the next line.
    Image ones;
    ones.fill(0xFF);
    QTest::newRow("all 0xFF") << bytes(ones);
}

// A store works on a copy of the original image, not on a blank one. This is why `compareStore`
// can expect PassedOn bytes to be kept.
void TestConfigCore::storeKeepsWhatItShould()
{
    QFETCH(QByteArray, image);
    const Image before = imageOf(image);
    ConfigRecord record;
    decodeImage(before.data(), record);
    Image after = before;
    // A block of 0xA5 in every byte differs from zeros and from most random bytes, so a block byte
    // written to the wrong place is detected.
    const PasswordBlock block = blockOf(0xA5);
    encodeImage(record, block, after.data());
    compareStore(before, after, block);
}

void TestConfigCore::recordSurvivesEncodeAndDecode()
{
    // A record goes into an image and comes back whole: encoding what was
    // decoded gives the same image again, and the key form stays the record's.
    const Image source = randomImage(11);
    ConfigRecord record;
    decodeImage(source.data(), record);
    // A non-zero ESSID length keeps the empty-ESSID "ANY" rule out of the round trip.
    record.essidLength = 9;
    record.keyFormatAscii = 1;
    Image first{};
    encodeImage(record, PasswordBlock{}, first.data());
    ConfigRecord back;
    // `back` gets the same key form before decoding. The check below then requires `decodeImage`
    // to leave it at 1 rather than reset it.
    back.keyFormatAscii = 1;
    decodeImage(first.data(), back);
    QCOMPARE(int(back.keyFormatAscii), 1);
    Image second{};
    encodeImage(back, PasswordBlock{}, second.data());
    // Encoding what was decoded must reproduce the first image byte for byte. The member checks
    // that follow cover wide and signed fields once more.
    QCOMPARE(difference(second, first), QString());
    QCOMPARE(back.ntpRestartSeconds, record.ntpRestartSeconds);
    QCOMPARE(back.txPower, record.txPower);
    QVERIFY(back.assocMacs == record.assocMacs);
    QVERIFY(back.wepKeys == record.wepKeys);
}

// Byte 496 holds the ESSID length, and the text starts at 497.
void TestConfigCore::emptyEssidReadsAny()
{
    Image image = randomImage(5);
    image[496] = 0;
    // Byte 507 is ESSID character 10, captured before decoding.
    const std::uint8_t tail = image[497 + 10];
    ConfigRecord record;
    decodeImage(image.data(), record);
    QCOMPARE(nameText(record.essid), QStringLiteral("ANY"));
    // Only the start of the ESSID is replaced by "ANY". Character 10 still holds the image's byte.
    QCOMPARE(record.essid[10], tail);
}

void TestConfigCore::factoryImageDecodes()
{
    // No second Ethernet port but a second wireless card, matching the two flag checks below.
    const Image image = factoryImage(false, true);
    ConfigRecord r;
    decodeImage(image.data(), r);
    QCOMPARE(ipText(r.netLines[0].ip), QStringLiteral("127.0.0.2"));
    QCOMPARE(r.netLines[0].device, std::uint8_t(Eth0));
    QCOMPARE(r.netLines[1].device, std::uint8_t(Wlap0));
    QCOMPARE(ipText(r.dhcp0To), QStringLiteral("192.168.10.200"));
    QCOMPARE(nameText(r.stationName), QStringLiteral("Tarv"));
    QCOMPARE(nameText(r.essid), QStringLiteral("tarvnet"));
    QCOMPARE(r.rtsThreshold, std::uint16_t(2347));
    QCOMPARE(r.beaconInterval, std::uint16_t(100));
    QCOMPARE(r.portForwards[2].device, ForwardEth0);
    QCOMPARE(r.hasEth1, std::uint8_t(0));
    QCOMPARE(r.hasWlan1, std::uint8_t(1));
    QCOMPARE(serialDigits(imageSerial(image.data()).data()), QStringLiteral("544152000002"));
    QCOMPARE(imageFirmware(image.data())[1], std::uint8_t(2));
}

void TestConfigCore::badImagesDecode()
{
    // All-zero and all-0xFF images are the two extremes decoding must accept.
    for (std::uint8_t fill : {std::uint8_t(0), std::uint8_t(0xFF)}) {
        Image image;
        image.fill(fill);
        ConfigRecord r;
        decodeImage(image.data(), r);
        // A length byte of 255 still yields only 10 characters, and an all-zero block yields none.
        QCOMPARE(countedText(r.snmpTrapPassword).size(), fill ? 10 : 0);
        // With no zero byte, a name runs to its full 32 bytes.
        QCOMPARE(nameText(r.stationName).size(), fill ? 32 : 0);
        // 0xFFFFFFFF seconds = 4294967295, and 4294967295 / 3600 = 1193046 whole hours.
        QCOMPARE(splitSeconds(r.ntpRestartSeconds).hours, fill ? 1193046 : 0);
    }
}

void TestConfigCore::macFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("twelve digits") << QStringLiteral("0A1B2C3D4E5F") << true << QByteArray::fromHex("0a1b2c3d4e5f");
    // A short text fills the low bytes: "1A" ends up in the last byte.
    QTest::newRow("short text is the low bytes") << QStringLiteral("1A") << true << QByteArray::fromHex("00000000001a");
    QTest::newRow("lower case") << QStringLiteral("abcdef012345") << true << QByteArray::fromHex("abcdef012345");
    // 14 digits still fit in 64 bits, and the low 12 digits are kept: 34567890ABCD.
    QTest::newRow("more than 48 bits keeps the low ones")
        << QStringLiteral("1234567890ABCD") << true << QByteArray::fromHex("34567890abcd");
    QTest::newRow("empty") << QString() << false << QByteArray();
    QTest::newRow("not hexadecimal") << QStringLiteral("00112233445G") << false << QByteArray();
    QTest::newRow("separators") << QStringLiteral("00:11:22:33:44:55") << false << QByteArray();
    // 17 digits exceed 64 bits and are refused.
    QTest::newRow("beyond 64 bits") << QStringLiteral("11112222333344445") << false << QByteArray();
}

void TestConfigCore::macFromText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);
    // The MAC starts as all 9s, so a refused text can be shown to leave it unchanged.
    Mac mac = {9, 9, 9, 9, 9, 9};
    QCOMPARE(::macFromText(text, mac), ok);
    const QByteArray expected = ok ? bytes : QByteArray::fromHex("090909090909");
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(mac.data()), 6), expected);
    // `macText` gives the 12 digits in upper case.
    if (ok)
        QCOMPARE(macText(mac), QString::fromLatin1(bytes.toHex().toUpper()));
    // `macToNumber` reads the MAC big-endian: the first byte becomes the highest of the 48 bits.
    QCOMPARE(macToNumber(Mac{1, 2, 3, 4, 5, 6}), Q_UINT64_C(0x010203040506));
}

void TestConfigCore::ipFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("shown");
    // Leading zeros from a masked input field are accepted and not shown: 010 becomes 10.
    QTest::newRow("masked field") << QStringLiteral("192.168.010.001") << true << QStringLiteral("192.168.10.1");
    QTest::newRow("zeros are an address") << QStringLiteral("0.0.0.0") << true << QStringLiteral("0.0.0.0");
    QTest::newRow("empty masked field") << QStringLiteral("...") << false << QString();
    QTest::newRow("partial") << QStringLiteral("10.0..1") << false << QString();
    QTest::newRow("above 255") << QStringLiteral("10.0.0.256") << false << QString();
}

void TestConfigCore::ipFromText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, shown);
    Ip ip = {7, 7, 7, 7};
    QCOMPARE(::ipFromText(text, ip), ok);
    QCOMPARE(ipText(ip), ok ? shown : QStringLiteral("7.7.7.7"));
}

void TestConfigCore::keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("ten digits fill bytes 0..4")
        << QStringLiteral("0102030405") << QByteArray::fromHex("01020304050000000000000000");
    QTest::newRow("26 digits") << QStringLiteral("000102030405060708090a0b0C")
                               << QByteArray::fromHex("000102030405060708090a0b0c");
    // "ABC" fills one byte with AB. The lone C does not make a byte of its own, so byte 1 stays 0.
    QTest::newRow("a lone last digit is 0")
        << QStringLiteral("ABC") << QByteArray::fromHex("ab000000000000000000000000");
    // An unconvertible pair gives 0 for its byte and does not stop the rest: "zz11" gives 00 11.
    QTest::newRow("a pair that does not convert is 0")
        << QStringLiteral("zz11") << QByteArray::fromHex("00110000000000000000000000");
    QTest::newRow("empty") << QString() << QByteArray(13, '\0');
}

void TestConfigCore::keys()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, key);
    const WepKey k = keyFromHex(text);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(k.data()), KeySize), key);
    // Shown in full, a key is always 13 bytes as 26 hex digits, whatever it holds.
    QCOMPARE(keyText(k, true).size(), 26);
    // In the short form only the first 5 bytes are shown, as 10 upper-case digits.
    QCOMPARE(keyText(k, false), QString::fromLatin1(key.left(5).toHex().toUpper()));
}

void TestConfigCore::texts()
{
    NameBytes full;
    full.fill('x');
    // A name with no zero byte is read as all 32 characters.
    QCOMPARE(nameText(full), QString(32, QLatin1Char('x')));
    NameBytes shortName{};
    std::memcpy(shortName.data(), "ab\0cd", 5);
    // Reading stops at the first zero byte.
    QCOMPARE(nameText(shortName), QStringLiteral("ab"));

    // Latin-1 above 127 is a character of its own; above 255 it is stored as 0.
    const NameBytes stored = latin1Bytes<NameSize>(QString::fromUtf8("é€x"));
    // The character that fits in Latin-1 keeps its code. The one above 255 becomes 0 and still
    // takes its position, so 'x' lands at index 2 and the next byte is 0.
    QCOMPARE(int(stored[0]), 0xE9);
    QCOMPARE(int(stored[1]), 0);
    QCOMPARE(int(stored[2]), int('x'));
    QCOMPARE(int(stored[3]), 0);
    // What the editor refuses before it would store such a 0: the first
    // such character, whole also beyond 16 bits.
    QCOMPARE(firstNonLatin1(QString::fromUtf8("Caf\xc3\xa9 \xc3\xbf")), QString());
    // An empty string, or one with only Latin-1 characters, gives an empty result.
    QCOMPARE(firstNonLatin1(QString()), QString());
    QCOMPARE(firstNonLatin1(QString::fromUtf8("\xc3\xa9\xe2\x82\xac\xc5\x81")), QString::fromUtf8("\xe2\x82\xac"));
    // A four-byte UTF-8 character is returned whole, not as half of a surrogate pair.
    QCOMPARE(firstNonLatin1(QString::fromUtf8("ab\xf0\x9f\x93\xb6")), QString::fromUtf8("\xf0\x9f\x93\xb6"));
    // A lone high surrogate is returned as itself.
    QCOMPARE(firstNonLatin1(QString(QChar(0xD83D))), QString(QChar(0xD83D)));

    CountedText password;
    password.length = 200;
    password.text.fill('p');
    // The length byte says 200, but at most 10 characters are read.
    QCOMPARE(countedText(password), QString(10, QLatin1Char('p')));
    password.length = 0;
    QCOMPARE(countedText(password), QString());
    // Text from the user sets the length to its character count, 6 here, and the byte after the
    // text stays 0.
    const CountedText typed = countedFromText(QStringLiteral("secret"));
    QCOMPARE(int(typed.length), 6);
    QCOMPARE(countedText(typed), QStringLiteral("secret"));
    QCOMPARE(int(typed.text[6]), 0);
}

void TestConfigCore::anyEssid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("any");
    // All eight case mixes of the three letters count as "ANY"; any extra, missing or different
    // character does not.
    for (const char *word : {"ANY", "any", "Any", "aNy", "ANy", "anY", "AnY", "aNY"})
        QTest::newRow(word) << QString::fromLatin1(word) << true;
    QTest::newRow("leading blank") << QStringLiteral(" ANY") << false;
    QTest::newRow("longer") << QStringLiteral("ANYY") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("other word") << QStringLiteral("ANT") << false;
}

void TestConfigCore::anyEssid()
{
    QFETCH(QString, text);
    QFETCH(bool, any);
    QCOMPARE(isAnyEssid(text), any);
}

void TestConfigCore::restartTimes_data()
{
    QTest::addColumn<uint>("seconds");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("s");
    // 3725 = 3600 + 2 * 60 + 5, so the split is 1 h 2 min 5 s.
    QTest::newRow("3725") << 3725u << 1 << 2 << 5;
    // Hours have no upper bound: 90000 s is 25 h, not 1 h of the next day.
    QTest::newRow("25 hours") << 90000u << 25 << 0 << 0;
    QTest::newRow("zero") << 0u << 0 << 0 << 0;
    QTest::newRow("59:59") << 3599u << 0 << 59 << 59;
}

void TestConfigCore::restartTimes()
{
    QFETCH(uint, seconds);
    QFETCH(int, h);
    QFETCH(int, m);
    QFETCH(int, s);
    const RestartTime t = splitSeconds(seconds);
    QCOMPARE(t.hours, h);
    QCOMPARE(t.minutes, m);
    QCOMPARE(t.seconds, s);
    // Joining the parts back must give the same number of seconds.
    QCOMPARE(joinSeconds(h, m, s), std::uint32_t(seconds));
}

void TestConfigCore::deviceRule_data()
{
    QTest::addColumn<QVector<int>>("codes");
    QTest::addColumn<bool>("ok");
    // Value-initialised lines all hold device code 0, the empty case.
    QTest::newRow("all None") << QVector<int>{} << false;
    QTest::newRow("Eth0 and Wlap0") << QVector<int>{Eth0, Wlap0} << true;
    QTest::newRow("Nat1 and Wlan1") << QVector<int>{Nat1, Wlan1} << true;
    QTest::newRow("two wired") << QVector<int>{Eth0, Etc1} << false;
    QTest::newRow("two wireless") << QVector<int>{Wlan0, Wlap1} << false;
    // Codes 11 and 200 are outside the listed devices and count as neither wired nor wireless, so
    // Eth0 alone fails.
    QTest::newRow("codes beyond the list count as neither") << QVector<int>{Eth0, 11, 200} << false;
}

void TestConfigCore::deviceRule()
{
    QFETCH(QVector<int>, codes);
    QFETCH(bool, ok);
    std::array<NetLine, NetLineCount> lines{};
    for (int i = 0; i < codes.size(); ++i)
        lines[size_t(12 - i)].device = static_cast<std::uint8_t>(codes.at(i));
    QCOMPARE(hasWiredAndWireless(lines), ok);
}

void TestConfigCore::missingDevices_data()
{
    QTest::addColumn<bool>("hasEth1");
    QTest::addColumn<bool>("hasWlan1");
    QTest::addColumn<QVector<int>>("missing");
    QTest::newRow("both") << true << true << QVector<int>{};
    // Without the second wireless card, its two device codes are missing. Without the second
    // Ethernet port, three codes are.
    QTest::newRow("second port only") << true << false << QVector<int>{Wlan1, Wlap1};
    QTest::newRow("second card only") << false << true << QVector<int>{Eth1, Nat1, Etc1};
    QTest::newRow("neither") << false << false << QVector<int>{Eth1, Nat1, Etc1, Wlan1, Wlap1};
}

void TestConfigCore::missingDevices()
{
    QFETCH(bool, hasEth1);
    QFETCH(bool, hasWlan1);
    QFETCH(QVector<int>, missing);
    const std::vector<int> codes = missingDeviceCodes(hasEth1, hasWlan1);
    QCOMPARE(QVector<int>(codes.begin(), codes.end()), missing);
}

void TestConfigCore::serialTexts()
{
    const std::uint8_t serial[6] = {0x0A, 0x1B, 0x00, 0xFF, 0x03, 0xC4};
    // Six bytes become 12 upper-case hex digits.
    QCOMPARE(serialDigits(serial), QStringLiteral("0A1B00FF03C4"));
    const auto back = serialFromText(QStringLiteral("0a1b00ff03c4"));
    QVERIFY(std::equal(back.begin(), back.end(), serial));
    // A non-hex digit counts as a 0 nibble and a missing digit as well: "1G" gives 0x10, the lone
    // "2" gives 0x20, and the rest stays 0.
    const auto partial = serialFromText(QStringLiteral("1G2"));
    QCOMPARE(int(partial[0]), 0x10);
    QCOMPARE(int(partial[1]), 0x20);
    QCOMPARE(int(partial[2]), 0);
}

void TestConfigCore::passwordBlock_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("serial");
    // The serial is given as 12 hex digits.
    QTest::addColumn<QByteArray>("plain"); // the block before the addend
    // With a zero serial, the plain block is the length byte, the characters and zeros.
    QTest::newRow("three characters, zero serial") << QStringLiteral("abc") << QStringLiteral("000000000000")
                                                   << QByteArray::fromHex("03616263000000000000000000000000");
    QTest::newRow("empty password") << QString() << QStringLiteral("000000000000") << QByteArray(16, '\0');
    QTest::newRow("serial order s1..s5, s0, s1") << QStringLiteral("abc") << QStringLiteral("010203040506")
                                                 << QByteArray::fromHex("02636167050601020304050601020304");
    // The block has 16 bytes, so after the length byte only 15 characters fit, while the length
    // byte still says 16.
    QTest::newRow("sixteen characters: fifteen travel, the length is 16")
        << QStringLiteral("ABCDEFGHIJKLMNOP") << QStringLiteral("000000000000")
        << QByteArray::fromHex("10") + QByteArray("ABCDEFGHIJKLMNO");
    QTest::newRow("a character above 255 is 0") << QString::fromUtf8("a€") << QStringLiteral("000000000000")
                                                << QByteArray::fromHex("02610000000000000000000000000000");
}

void TestConfigCore::passwordBlock()
{
    QFETCH(QString, password);
    QFETCH(QString, serial);
    QFETCH(QByteArray, plain);
    const PasswordBlock block = makePasswordBlock(password, serial);
    QByteArray expected = plain;
    // Adds `PasswordBlockAddend` to each plain byte, wrapping modulo 256 through the 8-bit cast.
    for (char &c : expected)
        c = static_cast<char>(static_cast<std::uint8_t>(c) + PasswordBlockAddend);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(block.data()), 16).toHex(), expected.toHex());
    // The same password and serial must always give the same block.
    QCOMPARE(makePasswordBlock(password, serial), block);
}

void TestConfigCore::passwordBlockAsTheDeviceReadsIt()
{
    // The emulated device decodes the block on its own; what it reads must
    // be the password the user set, for any serial.
    QRandomGenerator random(99);
    // 50 rounds with a random 6-byte serial and a password of 0..15 characters, each character
    // between 32 and 255.
    for (int round = 0; round < 50; ++round) {
        QByteArray serial(6, '\0');
        for (char &c : serial)
            c = static_cast<char>(random.bounded(256));
        QString password;
        const int length = random.bounded(16);
        for (int i = 0; i < length; ++i)
            password.append(QChar(ushort(32 + random.bounded(224))));
        // The block is made from the serial as hex text. The emulator reads it with the raw serial
        // bytes.
        const PasswordBlock block = makePasswordBlock(password, QString::fromLatin1(serial.toHex()));
        const emu::Password read = emu::decodePasswordBlock(
            QByteArray(reinterpret_cast<const char *>(block.data()), 16), serial, PasswordBlockAddend);
        QVERIFY2(read == emu::Password::fromText(password), qPrintable(password));
    }
}

void TestConfigCore::tcfgRoundTrip()
{
    Image image = randomImage(21);
    // The block is cleared first because the file never carries it (see
    // `tcfgNeverHoldsThePassword`). Without this, the decoded image would differ in those bytes.
    std::fill(image.begin() + PasswordBlockOffset, image.begin() + PasswordBlockOffset + PasswordBlockSize, 0);
    const QByteArray file = tcfg::encode(image.data(), 1);
    QCOMPARE(file.size(), tcfg::FileSize);
    // The file must start with the four-byte signature "Tarv".
    QVERIFY(file.startsWith("Tarv"));
    Image back{};
    // The error starts at a value other than None, so the QCOMPARE below shows that a successful
    // decode sets it.
    tcfg::Error error = tcfg::Error::CannotOpen;
    QVERIFY(tcfg::decode(file, back.data(), &error));
    QCOMPARE(int(error), int(tcfg::Error::None));
    QCOMPARE(difference(back, image), QString());

    // Two saves of the same image differ in their fillers only.
    const QByteArray other = tcfg::encode(image.data(), 2);
    QVERIFY(other != file);
    for (int i = 0; i < tcfg::FileSize; ++i) {
        // Past the 4-byte signature, each group of three file bytes is even image byte, filler,
        // odd image byte. The middle byte of each group is the filler, the only byte allowed to
        // change with the second argument.
        const bool filler = i >= 4 && (i - 4) % 3 == 1;
        if (!filler)
            QVERIFY2(other.at(i) == file.at(i), qPrintable(QStringLiteral("offset %1").arg(i)));
    }
}

void TestConfigCore::tcfgLayout()
{
    // Image byte i sits at 4 + 3(i div 2), +2 when odd, as image[i] + i mod (B + 1).
    Image zeros{};
    // With an all-zero image, each stored byte shows the counter alone.
    const QByteArray file = tcfg::encode(zeros.data(), 3);
    const auto stored = [&file](int i) {
        // Image byte i sits at 4 + 3 * (i / 2), plus 2 when i is odd. For example, byte 1 is at 6
        // and byte 200 is at 304.
        return std::uint8_t(file.at(4 + 3 * (i / 2) + (i % 2 ? 2 : 0)));
    };
    QCOMPARE(int(stored(0)), 0);
    QCOMPARE(int(stored(1)), 1);
    // A stored 200 shows the counter has not wrapped by byte 200, so the wrap found below lies
    // between 201 and 256.
    QCOMPARE(int(stored(200)), 200);
    // The counter wraps after its bound and starts again at 0.
    int wrap = 0;
    // The first later byte that is 0 marks where the counter came back to 0.
    for (int i = 1; i < Size; ++i)
        if (stored(i) == 0) {
            wrap = i;
            break;
        }
    QVERIFY2(wrap > 0 && wrap <= 256, "the counter never wrapped");
    for (int i = 0; i < Size; ++i)
        QCOMPARE(int(stored(i)), i % wrap);
}

void TestConfigCore::tcfgNeverHoldsThePassword()
{
    Image image = randomImage(4);
    const QByteArray file = tcfg::encode(image.data(), 5);
    Image back{};
    QVERIFY(tcfg::decode(file, back.data()));
    for (int i = 0; i < Size; ++i) {
        const bool block = i >= PasswordBlockOffset && i < PasswordBlockOffset + PasswordBlockSize;
        // Block bytes come back as 0 whatever the image held there; every other byte comes back
        // unchanged.
        QCOMPARE(int(back[i]), block ? 0 : int(image[i]));
    }
}

void TestConfigCore::tcfgBadFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("error");
    Image image = randomImage(8);
    const QByteArray good = tcfg::encode(image.data(), 1);
    // The signature is checked before the size, so an empty file is refused for its signature.
    QTest::newRow("empty") << QByteArray() << int(tcfg::Error::WrongSignature);
    // A correct signature alone passes the first check and fails on size.
    QTest::newRow("signature only") << QByteArray("Tarv") << int(tcfg::Error::WrongSize);
    QTest::newRow("truncated by one") << good.left(tcfg::FileSize - 1) << int(tcfg::Error::WrongSize);
    QTest::newRow("oversize by one") << good + 'x' << int(tcfg::Error::WrongSize);
    QByteArray lower = good;
    lower[0] = 't';
    // The signature check is case-sensitive.
    QTest::newRow("signature in other case") << lower << int(tcfg::Error::WrongSignature);
    QByteArray random(tcfg::FileSize, '\0');
    QRandomGenerator gen(3);
    for (char &c : random)
        c = static_cast<char>(gen.bounded(256));
    random[0] = 'X';
    QTest::newRow("random") << random << int(tcfg::Error::WrongSignature);
}

void TestConfigCore::tcfgBadFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(int, error);
    Image image;
    // 0x77 in every byte shows whether a refused decode wrote anything.
    image.fill(0x77);
    tcfg::Error got = tcfg::Error::None;
    QVERIFY(!tcfg::decode(file, image.data(), &got));
    QCOMPARE(int(got), error);
    QVERIFY2(std::all_of(image.begin(), image.end(), [](std::uint8_t b) { return b == 0x77; }),
             "a refused file must leave the image alone");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.tcfg"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    QString detail;
    // Reading the same bytes from disk must fail with the same error.
    QVERIFY(!tcfg::readFile(path, image.data(), &got, &detail));
    QCOMPARE(int(got), error);
    if (got == tcfg::Error::WrongSize)
        QCOMPARE(detail, QString::number(file.size()));
    QCOMPARE(int(image[0]), 0x77);
}

void TestConfigCore::tcfgFileOnDisk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("device.tcfg"));
    const Image image = factoryImage();
    QVERIFY(tcfg::writeFile(path, image.data()));
    QCOMPARE(QFileInfo(path).size(), qint64(tcfg::FileSize));
    struct stat st = {};
    QCOMPARE(stat(QFile::encodeName(path).constData(), &st), 0);
    // A new file gets mode 0600: read and write for the owner only.
    QCOMPARE(int(st.st_mode & 07777), 0600);
    Image back{};
    QVERIFY(tcfg::readFile(path, back.data()));
    QCOMPARE(difference(back, image), QString());

    // An existing file readable by others becomes private when rewritten.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    QVERIFY(tcfg::writeFile(path, image.data()));
    QCOMPARE(stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0600);

    tcfg::Error error = tcfg::Error::None;
    QVERIFY(!tcfg::readFile(dir.filePath(QStringLiteral("missing.tcfg")), back.data(), &error));
    // A file that does not exist is refused as CannotOpen.
    QCOMPARE(int(error), int(tcfg::Error::CannotOpen));
}

void TestConfigCore::tcfgRefusesOtherFileKinds()
{
    // A pipe would block the reader for ever; a folder is no file either.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.tcfg"));
    FifoGuard guard(fifo);
    QVERIFY(guard.isValid());
    Image image{};
    // Both paths are refused for reading and for writing with the same detail, "Not a regular
    // file".
    for (const QString &path : {fifo, dir.path()}) {
        tcfg::Error error = tcfg::Error::None;
        QString detail;
        QVERIFY(!tcfg::readFile(path, image.data(), &error, &detail));
        QCOMPARE(int(error), int(tcfg::Error::CannotOpen));
        QCOMPARE(detail, QStringLiteral("Not a regular file"));
        detail.clear();
        QVERIFY(!tcfg::writeFile(path, image.data(), &error, &detail));
        QCOMPARE(int(error), int(tcfg::Error::CannotWrite));
        QCOMPARE(detail, QStringLiteral("Not a regular file"));
    }
    // `FifoGuard` records whether opening the pipe blocked.
    QVERIFY2(!guard.blocked(), "open() waited on a FIFO");
    // The refusal must leave the pipe and the folder in place.
    QVERIFY2(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile(), "the FIFO is still there");
    QVERIFY(QFileInfo(dir.path()).isDir());
}

void TestConfigCore::tcfgReadOnlyFolder()
{
    // Needs a small dedicated file system and is skipped, with the reason, when one cannot be set
    // up.
    writefaults::SmallFileSystem fs;
    if (!fs.problem().isEmpty())
        QSKIP(qPrintable(fs.problem()));
    // `makeReadOnly` returns an empty string on success, otherwise the reason to skip.
    const QString readOnly = fs.makeReadOnly();
    if (!readOnly.isEmpty())
        QSKIP(qPrintable(readOnly));
    const Image image = factoryImage();
    tcfg::Error error = tcfg::Error::None;
    QString detail;
    QVERIFY(!tcfg::writeFile(fs.filePath(QStringLiteral("new.tcfg")), image.data(), &error, &detail));
    QCOMPARE(int(error), int(tcfg::Error::CannotWrite));
    // A failed write must carry the system's reason in its detail.
    QVERIFY2(!detail.isEmpty(), "the system's reason goes with the message");
    // The failed write must not leave a file behind.
    QVERIFY(!QFileInfo::exists(fs.filePath(QStringLiteral("new.tcfg"))));
}

void TestConfigCore::tcfgFullDisk()
{
    writefaults::SmallFileSystem fs;
    if (!fs.problem().isEmpty())
        QSKIP(qPrintable(fs.problem()));
    const QString path = fs.filePath(QStringLiteral("kept.tcfg"));
    Image old = factoryImage();
    // A first save while there is still space, kept as the reference content.
    QVERIFY(tcfg::writeFile(path, old.data()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // `fill` must succeed before the second save, or the full-disk case is never reached.
    QVERIFY2(fs.fill(), "the file system is full");

    const Image changed = randomImage(2);
    tcfg::Error error = tcfg::Error::None;
    QVERIFY2(!tcfg::writeFile(path, changed.data(), &error), "a save that did not reach the disk must fail");
    QCOMPARE(int(error), int(tcfg::Error::CannotWrite));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The failed save must leave the earlier file byte for byte as it was.
    QCOMPARE(file.readAll(), before);
    QVERIFY(!tcfg::writeFile(fs.filePath(QStringLiteral("new.tcfg")), changed.data(), &error));
    // A new file that could not be written must not be left behind.
    QVERIFY(!QFileInfo::exists(fs.filePath(QStringLiteral("new.tcfg"))));
}

void TestConfigCore::fuzzEntries()
{
    // A null pointer with length 0 must be accepted and return 0.
    QCOMPARE(fuzzConfigImage(nullptr, 0), 0);
    QCOMPARE(fuzzTcfg(nullptr, 0), 0);
    QRandomGenerator random(17);
    for (int round = 0; round < 200; ++round) {
        // Lengths from 0 to 2199 bytes, so some inputs are shorter than an image and some longer.
        std::vector<std::uint8_t> data(size_t(random.bounded(2200)));
        for (std::uint8_t &b : data)
            b = static_cast<std::uint8_t>(random.generate());
        // Odd rounds carry the signature, so decoding gets past the signature check.
        if (round % 2 && data.size() >= 4)
            std::memcpy(data.data(), "Tarv", 4);
        // Rounds 1, 5, 9 and so on are also odd, so they have both the signature and the exact
        // file size and reach the byte decoding itself.
        if (round % 4 == 1)
            data.resize(tcfg::FileSize);
        QCOMPARE(fuzzConfigImage(data.data(), data.size()), 0);
        QCOMPARE(fuzzTcfg(data.data(), data.size()), 0);
    }
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestConfigCore)
#include "tst_configcore.moc"
