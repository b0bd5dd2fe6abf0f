// Decoders of bytes that come from outside: devices' datagrams and files.
#include <QtTest>

#include "exchange/challenge.h"
#include "link/addresstext.h"
#include "link/deviceinfo.h"
#include "link/devicepacket.h"
#include "support/bytes.h"

// Registers DeviceInfo with Qt's meta-type system so it can be a column type in the data tables
// and be read back with QFETCH.
Q_DECLARE_METATYPE(DeviceInfo)

namespace
{

// A reference device with every field set to a non-zero value, so a field the decoder skips or
// misplaces shows up as a mismatch; the name holds a Latin-1 character above ASCII.
DeviceInfo labDevice()
{
    DeviceInfo info;
    unsigned char address[4] = {192, 168, 1, 20};
    info.address = BytesToIP(address);
    info.snr = 77;
    info.serial = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
    info.firmware = {1, 12, 3};
    info.name = QStringLiteral("Lab AP \u00e9");
    info.channel = 11;
    return info;
}
} // namespace

class TestDecoders : public QObject
{
    Q_OBJECT
private slots:
    void deviceInfo_data();
    void deviceInfo();
    void deviceInfoRefusesOtherDatagrams_data();
    void deviceInfoRefusesOtherDatagrams();
    void deviceInfoTexts();
    void challengeAnswers_data();
    void challengeAnswers();
};

// Each row pairs a datagram with the DeviceInfo that decodeDeviceInfo must produce from it,
// covering full, cut and inconsistent replies.
void TestDecoders::deviceInfo_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<DeviceInfo>("expected");

    const DeviceInfo lab = labDevice();
    QTest::newRow("full reply") << encodeDeviceInfo(lab) << lab;
    QTest::newRow("shortest complete reply") << encodeDeviceInfo(lab, 51) << lab;

    // Cut inside the name: the name stops at the end of the datagram, and
    // the channel byte beyond it reads as zero.
    DeviceInfo cut = lab;
    cut.name = QStringLiteral("Lab");
    cut.channel = 0;
    // Keeping 21 bytes of the encoded reply leaves only the first three name characters, so the
    // expected name is "Lab" and the channel is zero.
    QTest::newRow("cut inside the name") << encodeDeviceInfo(lab).left(21) << cut;

    // Only the header: every field reads as zero.
    QTest::newRow("header only") << bytes({73, 0, 0}) << DeviceInfo();

    // A length byte that claims more than the datagram holds.
    QByteArray claims = encodeDeviceInfo(lab).left(30);
    // The length byte claims 200 characters but only 30 bytes exist, so the expected name is every
    // byte from NameOffset to the end, read as Latin-1.
    claims[DeviceInfo::NameLengthOffset] = char(200);
    DeviceInfo claimed = lab;
    claimed.name = QString::fromLatin1(claims.mid(DeviceInfo::NameOffset));
    claimed.channel = 0;
    QTest::newRow("length byte past the end") << claims << claimed;

    // A name longer than the field runs over the channel byte, as the
    // device wrote it; the channel is still read from byte 50.
    QByteArray longName = encodeDeviceInfo(lab);
    // Only the length byte changes, to 40, so the expected name is the 40 bytes from NameOffset
    // while the channel stays lab's 11.
    longName[DeviceInfo::NameLengthOffset] = char(40);
    DeviceInfo over = lab;
    over.name = QString::fromLatin1(longName.mid(DeviceInfo::NameOffset, 40));
    QTest::newRow("name over the channel byte") << longName << over;
}

void TestDecoders::deviceInfo()
{
    QFETCH(QByteArray, datagram);
    QFETCH(DeviceInfo, expected);
    DeviceInfo got;
    // The names are compared on their own first so that a name mismatch prints both strings; the
    // full comparison then prints the decoded fields when anything else differs.
    QVERIFY2(decodeDeviceInfo(datagram, &got), "a datagram starting 73, 0, 0 is a DeviceInfo");
    QCOMPARE(got.name, expected.name);
    QVERIFY2(got == expected, qPrintable(QStringLiteral("%1 %2 %3 %4 %5")
                                             .arg(addressText(got.address), got.serialText(), got.firmwareDotted())
                                             .arg(got.snr)
                                             .arg(got.channel)));
}

// Datagrams that must be refused: too short, a non-zero second or third byte even with plenty of
// payload, and a login challenge request.
void TestDecoders::deviceInfoRefusesOtherDatagrams_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("two bytes") << bytes({73, 0});
    QTest::newRow("byte 1 not zero") << bytes({73, 1, 0}) + QByteArray(100, 'x');
    QTest::newRow("other sub-code") << bytes({73, 0, 1}) + QByteArray(100, 'x');
    QTest::newRow("a challenge") << packet::makeRequest(packet::LoginChallenge, 1203);
}

void TestDecoders::deviceInfoRefusesOtherDatagrams()
{
    QFETCH(QByteArray, datagram);
    // Starts from the reference device rather than a default, so any write made before a refusal
    // would break the equality check.
    DeviceInfo untouched = labDevice();
    QVERIFY2(!decodeDeviceInfo(datagram, &untouched), "only 73, 0, 0 is a DeviceInfo");
    QVERIFY2(untouched == labDevice(), "a refused datagram leaves the output as it was");
}

void TestDecoders::deviceInfoTexts()
{
    const DeviceInfo lab = labDevice();
    // Firmware {1, 12, 3} is dotted as written, and as digits each part takes two places: 1, 12
    // and 3 become "011203".
    QCOMPARE(lab.firmwareDotted(), QStringLiteral("1.12.3"));
    QCOMPARE(lab.firmwareDigits(), QStringLiteral("011203"));
    QCOMPARE(lab.serialText(), QStringLiteral("0A0B0C0D0E0F"));

    // A name too long for the field is cut where the channel byte begins,
    // a character above Latin-1 goes out as 0.
    DeviceInfo wide = lab;
    // A 40-character name with 0x0100 at index 1 checks three things: the length byte is clamped
    // to MaxEncodedName, that character is written as a zero byte, and the channel byte keeps 11.
    wide.name = QString(40, QLatin1Char('n'));
    wide.name[1] = QChar(0x0100);
    const QByteArray d = encodeDeviceInfo(wide);
    QCOMPARE(int(d.at(DeviceInfo::NameLengthOffset)), DeviceInfo::MaxEncodedName);
    QCOMPARE(d.at(DeviceInfo::NameOffset + 1), '\0');
    QCOMPARE(int(d.at(DeviceInfo::ChannelOffset)), 11);
}

// The rows give a reply, the ChallengeStep kind expected for it, and the bytes the step should
// carry.
void TestDecoders::challengeAnswers_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("stepBytes");
    const QByteArray sixteen = QByteArray::fromHex("000102030405060708090A0B0C0D0E0F");
    // Three header bytes with sixteen key bytes make a Challenge; with fifteen the reply becomes
    // Other and carries no bytes.
    QTest::newRow("challenge") << bytes({1, 0, 2}) + sixteen << int(exch::ChallengeStep::Challenge) << sixteen;
    QTest::newRow("challenge one byte short")
        << bytes({1, 0, 2}) + sixteen.left(15) << int(exch::ChallengeStep::Other) << QByteArray();
    // A Blocked reply (third byte 5) with a single key byte yields that byte padded with zeros to
    // sixteen.
    QTest::newRow("blocked, key cut short")
        << bytes({1, 0, 5, 9}) << int(exch::ChallengeStep::Blocked) << bytes({9}) + QByteArray(15, '\0');
    QTest::newRow("byte 1 not zero") << bytes({1, 1, 2}) + sixteen << int(exch::ChallengeStep::Other) << QByteArray();
    QTest::newRow("two bytes") << bytes({1, 0}) << int(exch::ChallengeStep::Other) << QByteArray();
}

void TestDecoders::challengeAnswers()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, kind);
    QFETCH(QByteArray, stepBytes);
    // The reply is classified against the login challenge, the same request kind used to build the
    // refused datagram above.
    const exch::ChallengeStep step = exch::classifyChallenge(reply, packet::LoginChallenge);
    QCOMPARE(int(step.kind), kind);
    QCOMPARE(step.bytes, stepBytes);
}

// No QApplication is created, since the decoders use no widgets.
QTEST_APPLESS_MAIN(TestDecoders)
#include "tst_decoders.moc"
