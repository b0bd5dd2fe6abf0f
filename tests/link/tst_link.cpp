/*
 * Unit tests for the link helpers that need no window: parsing and converting dotted addresses,
 * unicast checks, big-endian reads and writes, hex and recovery-code text, MD5 against known
 * digests and against Qt's own hash, the login digest, request building and message recognition.
 * Most tests are data-driven, so each *_data slot adds named rows and the slot of the same name
 * fetches one row per run with QFETCH. Each test builds its own inputs, so no test relies on
 * another having run first.
 */
#include <QCryptographicHash>
#include <QtTest>

#include "link/addresstext.h"
#include "link/devicepacket.h"
#include "link/logindigest.h"
#include "link/md5.h"

class TestLink : public QObject
{
    Q_OBJECT
private slots:
    void parseIp_data();
    void parseIp();
    void parseIpLeavesOutputOnFailure();
    void addressConversions();
    void deviceAddresses_data();
    void deviceAddresses();
    void bigEndianNumbers();
    void hexAndRecovery_data();
    void hexAndRecovery();
    void md5Suite_data();
    void md5Suite();
    void md5AgreesWithQt();
    void digest_data();
    void digest();
    void requestsAreZeroFilled();
    void recognisers();
};

void TestLink::parseIp_data()
{
    // Each row gives the text, whether parseIp must accept it, and the four bytes it must produce
    // in text order. The rows show that a field may have up to four characters ("0001" passes,
    // "12345" fails), that leading blanks and a plus sign are accepted, and that a blank inside a
    // number is not.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");
    // Builds the expected output from four values; char(192) may be a negative char but still
    // holds the same byte.
    const auto b = [](int a, int b2, int c, int d) {
        const char raw[4] = {char(a), char(b2), char(c), char(d)};
        return QByteArray(raw, 4);
    };
    QTest::newRow("plain") << QStringLiteral("192.168.1.5") << true << b(192, 168, 1, 5);
    QTest::newRow("leading zeros") << QStringLiteral("010.001.000.255") << true << b(10, 1, 0, 255);
    QTest::newRow("four-char first field") << QStringLiteral("0001.2.3.4") << true << b(1, 2, 3, 4);
    QTest::newRow("above 255") << QStringLiteral("256.1.1.1") << false << QByteArray();
    QTest::newRow("three fields") << QStringLiteral("1.2.3") << false << QByteArray();
    QTest::newRow("empty field") << QStringLiteral("1..2.3") << false << QByteArray();
    QTest::newRow("five fields") << QStringLiteral("1.2.3.4.5") << false << QByteArray();
    QTest::newRow("mask only") << QStringLiteral("...") << false << QByteArray();
    QTest::newRow("empty") << QStringLiteral("") << false << QByteArray();
    QTest::newRow("empty last field") << QStringLiteral("192.168.1.") << false << QByteArray();
    QTest::newRow("spaces before numbers") << QStringLiteral(" 1. 2. 3. 4") << true << b(1, 2, 3, 4);
    QTest::newRow("plus sign") << QStringLiteral("+1.2.3.4") << true << b(1, 2, 3, 4);
    QTest::newRow("space inside number") << QStringLiteral("1 2.2.3.4") << false << QByteArray();
    // The fourth field is read for at most four characters, so "0004" gives 4 and the trailing x
    // does not cause a refusal.
    QTest::newRow("fourth field stops at four") << QStringLiteral("1.2.3.0004x") << true << b(1, 2, 3, 4);
    QTest::newRow("first field too long") << QStringLiteral("12345.1.1.1") << false << QByteArray();
    QTest::newRow("trailing blanks") << QStringLiteral("1.2.3.4  ") << true << b(1, 2, 3, 4);
    QTest::newRow("zero address") << QStringLiteral("0.0.0.0") << true << b(0, 0, 0, 0);
}

void TestLink::parseIp()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);
    // Prefilled with 9s so that, on success, every expected byte must really have been written. On
    // failure this test checks only the return value, and the next test checks the buffer.
    unsigned char out[4] = {9, 9, 9, 9};
    QCOMPARE(::parseIp(text, out), ok);
    if (ok)
        QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 4), bytes);
}

void TestLink::parseIpLeavesOutputOnFailure()
{
    unsigned char out[4] = {1, 2, 3, 4};
    // Only the third field is out of range, so two valid fields come before the refusal; out must
    // still hold its old bytes afterwards.
    QVERIFY(!::parseIp(QStringLiteral("1.2.300.4"), out));
    QVERIFY2(out[0] == 1 && out[1] == 2 && out[2] == 3 && out[3] == 4, "a refused text must not touch the output");
}

void TestLink::addressConversions()
{
    const unsigned char bytes[4] = {192, 168, 1, 5};
    const std::uint32_t n = BytesToIP(bytes);
    QCOMPARE(n, (192u << 24) | (168u << 16) | (1u << 8) | 5u);
    unsigned char back[4];
    IPtoBytes(n, back);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(back), 4), QByteArray(reinterpret_cast<const char *>(bytes), 4));
    // addressText takes either the byte array or the number, and both forms must give the same
    // dotted text.
    QCOMPARE(addressText(bytes), QStringLiteral("192.168.1.5"));
    QCOMPARE(addressText(n), QStringLiteral("192.168.1.5"));
}

void TestLink::deviceAddresses_data()
{
    QTest::addColumn<quint32>("address");
    QTest::addColumn<bool>("unicast");
    QTest::newRow("0.0.0.0") << 0u << false;
    QTest::newRow("0.1.2.3") << 0x00010203u << false;
    QTest::newRow("10.0.0.7") << 0x0A000007u << true;
    QTest::newRow("127.0.0.2") << 0x7F000002u << true;
    QTest::newRow("223.255.255.254") << 0xDFFFFFFEu << true;
    QTest::newRow("224.0.0.1") << 0xE0000001u << false;
    QTest::newRow("255.255.255.255") << 0xFFFFFFFFu << false;
}

void TestLink::deviceAddresses()
{
    QFETCH(quint32, address);
    QFETCH(bool, unicast);
    QCOMPARE(isDeviceAddress(address), unicast);
}

void TestLink::bigEndianNumbers()
{
    // Five bytes, 80 01 FE 7F 42; the high bits in 0x80 and 0xFE check that the bytes are read as
    // unsigned.
    const QByteArray bytes = QByteArray::fromHex("8001fe7f42");
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    QCOMPARE(packet::readBe16(p), std::uint16_t(0x8001));
    QCOMPARE(packet::readBe32(p), 0x8001FE7Fu);
    unsigned char out[4] = {};
    packet::writeBe32(out, 0x8001FE7Fu);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 4), bytes.left(4));
    packet::writeBe16(out, 0xFE7F);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 2), bytes.mid(2, 2));
    // Read at an index: bytes past the end (or before the start) count zero.
    QCOMPARE(packet::be32At(bytes, 1), 0x01FE7F42u);
    // Index 3 reads 7F 42 and then two bytes past the end, giving 0x7F420000. Index -1 reads a
    // zero before the start and then 0x80, giving 0x0080.
    QCOMPARE(packet::be32At(bytes, 3), 0x7F420000u);
    QCOMPARE(packet::be16At(bytes, 4), std::uint16_t(0x4200));
    QCOMPARE(packet::be16At(bytes, -1), std::uint16_t(0x0080));
    QCOMPARE(packet::be32At(QByteArray(), 0), 0u);
}

void TestLink::hexAndRecovery_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QByteArray>("code");
    // The sequence is read as two hex digits per byte, so 32 characters make the 16 bytes of the
    // code.
    const QByteArray pairs = QByteArray::fromHex("0123456789ABCDEF");
    QTest::newRow("hex twice") << QStringLiteral("0123456789ABCDEF0123456789ABCDEF") << pairs + pairs;
    // A G followed by 31 zeros gives an all-zero code, so the letter beyond F counts as a zero
    // digit.
    QTest::newRow("letter beyond F") << (QStringLiteral("G") + QString(31, QLatin1Char('0'))) << QByteArray(16, '\0');
    // Lower-case digits are accepted: 32 f characters give sixteen 0xFF bytes.
    QTest::newRow("lower case") << QString(32, QLatin1Char('f')) << QByteArray(16, char(0xFF));
    // Thirty 1s fill fifteen bytes of 0x11; the sixteenth byte has no digits left and must come
    // out zero.
    QByteArray shortCode = QByteArray::fromHex(QByteArray(30, '1'));
    shortCode.append('\0');
    QTest::newRow("30 characters") << QString(30, QLatin1Char('1')) << shortCode;
}

void TestLink::hexAndRecovery()
{
    QFETCH(QString, sequence);
    QFETCH(QByteArray, code);
    unsigned char out[16];
    recoveryCode(sequence, out);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 16), code);
    // hexText writes two upper-case digits per byte and keeps the leading zero, so 0 gives 00 and
    // 160 gives A0.
    const unsigned char serial[6] = {0, 160, 5, 1, 2, 255};
    QCOMPARE(hexText(serial, 6), QStringLiteral("00A0050102FF"));
}

void TestLink::md5Suite_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("digest");
    // Known digests of short texts, written as lower-case hex to match toHex(); the empty row
    // checks hashing with no data at all.
    QTest::newRow("empty") << QByteArray("") << QByteArray("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("a") << QByteArray("a") << QByteArray("0cc175b9c0f1b6a831c399e269772661");
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("message digest") << QByteArray("message digest") << QByteArray("f96b697d7cb7938d525a2f31aaf161d0");
    QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz")
                              << QByteArray("c3fcd3d76192e4007dfb496cca67e13b");
    QTest::newRow("alnum") << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
                           << QByteArray("d174ab98d277d9f5a5611c2c9f419d9f");
    QTest::newRow("digits") << QByteArray("1234567890123456789012345678901234567890"
                                          "1234567890123456789012345678901234567890")
                            << QByteArray("57edf4a22be3c955ac49da2e2107b67a");
}

void TestLink::md5Suite()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, digest);
    unsigned char out[16];
    md5(out, reinterpret_cast<const unsigned char *>(input.constData()), size_t(input.size()));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 16).toHex(), digest);
}

void TestLink::md5AgreesWithQt()
{
    // Piecewise updates across block boundaries must agree with one-shot hashing.
    QByteArray data;
    // 1000 bytes of a repeating pattern; because 7 is odd, i*7+3 runs through every byte value
    // once in each 256 steps.
    for (int i = 0; i < 1000; ++i)
        data.append(char(i * 7 + 3));
    // The splits fall on and around the 64-byte block size (55, 56, 63, 64, 65), plus an empty
    // first part (0) and an empty second part (1000). This makes partly filled blocks carry over
    // from the first update to the second.
    for (int split : {0, 1, 55, 56, 63, 64, 65, 500, 1000}) {
        MD5Context ctx;
        MD5Init(&ctx);
        const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
        MD5Update(&ctx, p, size_t(split));
        MD5Update(&ctx, p + split, size_t(data.size() - split));
        unsigned char out[16];
        MD5Final(out, &ctx);
        QVERIFY2(QByteArray(reinterpret_cast<char *>(out), 16) ==
                     QCryptographicHash::hash(data, QCryptographicHash::Md5),
                 qPrintable(QStringLiteral("split at %1").arg(split)));
        // Only the first state word and the first count word are sampled to check the wipe.
        QVERIFY2(ctx.state[0] == 0 && ctx.count[0] == 0, "the context is wiped after the final step");
    }
}

void TestLink::digest_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("digest");
    QTest::newRow("empty") << QString() << QByteArray("1AC1EF01E96CAF1BE0D329331A4FC2A8");
    QTest::newRow("abc") << QStringLiteral("abc") << QByteArray("9755E20B5A1C2B7B6474FB3D68301726");
    QTest::newRow("admin") << QStringLiteral("admin") << QByteArray("2B3AEEBD00F67E706F8028A1B86B097D");
    QTest::newRow("20 characters") << QStringLiteral("ABCDEFGHIJKLMNOPQRST")
                                   << QByteArray("67EA0C7788F77FEC295AC64593E31AB1");
    QTest::newRow("character above 255") << (QStringLiteral("a") + QChar(0x100) + QStringLiteral("c"))
                                         << QByteArray("2D9241E623670096DA3BC5565DE2EC91");
}

void TestLink::digest()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, digest);
    // A fixed challenge of 0, 1, … 15, so each row's expected digest depends only on its password.
    unsigned char challenge[16];
    for (int i = 0; i < 16; ++i)
        challenge[i] = static_cast<unsigned char>(i);
    unsigned char out[16];
    loginDigest(challenge, password, out);
    // Compared as upper-case hex to match the way the rows are written.
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 16).toHex().toUpper(), digest);
}

void TestLink::requestsAreZeroFilled()
{
    const QByteArray login = packet::makeRequest(packet::LoginRequest, packet::MainLength);
    // The request is 1203 bytes: a three-byte header, 01 00 01, followed by 1200 zero bytes. Any
    // non-zero byte left in the body fails the comparison.
    QCOMPARE(login.size(), 1203);
    QCOMPARE(login.left(3), QByteArray("\x01\x00\x01", 3));
    QCOMPARE(login.mid(3), QByteArray(1200, '\0'));
}

void TestLink::recognisers()
{
    const unsigned char accepted[] = {1, 0, 6};
    const unsigned char wrongByte1[] = {1, 1, 6};
    // A three-byte datagram with byte 1 at zero is recognised. Changing byte 1, or passing only
    // two bytes, makes isMessage refuse it.
    QVERIFY(packet::isMessage(accepted, 3, packet::LoginAccepted));
    QVERIFY2(!packet::isMessage(wrongByte1, 3, packet::LoginAccepted), "byte 1 must be zero");
    QVERIFY2(!packet::isMessage(accepted, 2, packet::LoginAccepted), "a datagram of two bytes is no message");
}

// No QApplication is created, and none is needed, because these tests build no widgets.
QTEST_APPLESS_MAIN(TestLink)
#include "tst_link.moc"
