// The emulated device, driven with a plain UDP socket the way the tool would.
#include "emulator/client/emulatorprocess.h"

#include "config/core/passwordblockaddend.h"
#include "support/bytes.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTest>
#include <QUdpSocket>
#include <QtEndian>

#include <functional>
#include <optional>

namespace
{

// These are the ports a Scenario uses when no --ports is given, and no test here passes --ports,
// so the emulator serves exactly these.
constexpr quint16 DevicePort = 30213;
constexpr quint16 MonitorPort = 18761;
constexpr quint16 FirmwarePort = 18786;
const QString Device2 = QStringLiteral("127.0.0.2");
const QString Device3 = QStringLiteral("127.0.0.3");
// Handed to the device through "set ... nextChallenge" so that the digests in the vector table can
// be reproduced.
const QByteArray FixedChallenge = QByteArray::fromHex("000102030405060708090A0B0C0D0E0F");

// Builds a request of `length` zero bytes with the type at byte 0, the sub-type at byte 2 and
// `data` from byte 3; byte 1 stays zero. frame(73, 0) is 1203 bytes starting 73, 0, 0, and
// frame(2, 1, two bytes + 1024 bytes, 1029) is filled exactly, 3 + 2 + 1024 = 1029.
QByteArray frame(int type, int sub, const QByteArray &data = {}, int length = 1203)
{
    QByteArray b(length, '\0');
    b[0] = static_cast<char>(type);
    b[2] = static_cast<char>(sub);
    b.replace(3, data.size(), data);
    return b;
}

// The tool's digest: challenge combined with the password, then MD5.
QByteArray digest(const QByteArray &challenge, const QString &password)
{
    // Byte 0 of the 16-byte challenge is XORed with the password's length and bytes 1..15 with its
    // first 15 characters; a character above 255 XORs with zero, and characters past the fifteenth
    // count only through the length. For "abc" byte 0 takes ^3 and bytes 1..3 take ^'a', ^'b',
    // ^'c'; for twenty characters byte 0 takes ^20 and the last five characters are ignored.
    QByteArray block = challenge;
    block[0] = static_cast<char>(static_cast<quint8>(block.at(0)) ^ (password.size() & 0xFF));
    for (int i = 1; i <= 15 && i <= password.size(); ++i) {
        const ushort code = password.at(i - 1).unicode();
        block[i] = static_cast<char>(static_cast<quint8>(block.at(i)) ^ (code > 255 ? 0 : code));
    }
    return QCryptographicHash::hash(block, QCryptographicHash::Md5);
}

// Three bytes by default; the firmware tests ask for four, where byte 3 of the reply carries the
// login's result.
QByteArray header(const QNetworkDatagram &d, int n = 3)
{
    return d.data().left(n);
}

// Also true for an empty array.
bool allZero(const QByteArray &b)
{
    return b.count('\0') == b.size();
}

// The tool's side: one unbound socket, like each window of the tool.
class Link
{
public:
    // QVERIFY2 returns only from send, so a failed write is recorded while the calling test
    // carries on and waits for a reply.
    void send(const QByteArray &data, const QString &to, quint16 port)
    {
        QVERIFY2(m_socket.writeDatagram(data, QHostAddress(to), port) == data.size(),
                 qPrintable(m_socket.errorString()));
    }
    // A datagram already queued is returned without waiting; otherwise this blocks up to
    // timeoutMs. receive(0) thus looks only at what has already arrived, which the tests use to
    // prove that nothing more came.
    std::optional<QNetworkDatagram> receive(int timeoutMs = 1000)
    {
        if (!m_socket.hasPendingDatagrams() && !m_socket.waitForReadyRead(timeoutMs))
            return std::nullopt;
        return m_socket.receiveDatagram(65536);
    }
    // The reply's bytes; empty when none came.
    QByteArray exchangeData(const QByteArray &data, const QString &to, quint16 port)
    {
        const auto reply = exchange(data, to, port);
        return reply ? reply->data() : QByteArray();
    }
    // One request, then the first datagram the socket holds; a datagram already queued before the
    // send would be returned in place of the reply.
    std::optional<QNetworkDatagram> exchange(const QByteArray &data, const QString &to, quint16 port,
                                             int timeoutMs = 1000)
    {
        send(data, to, port);
        return receive(timeoutMs);
    }
    // Logs in on `port` and returns the reply to the digest request built by
    // `request` from the challenge's digest.
    std::optional<QNetworkDatagram> login(const QString &to, quint16 port, const QString &password,
                                          const std::function<QByteArray(const QByteArray &)> &request)
    {
        // The challenge request is frame(1, 1); its answer must start 1, 0, 2 and carries the 16
        // challenge bytes at 3..18, from which the digest is built. A missing or differently
        // headed answer gives nullopt, and the second request is never sent.
        const auto challenge = exchange(frame(1, 1), to, port);
        if (!challenge || header(*challenge) != bytes({1, 0, 2}))
            return std::nullopt;
        return exchange(request(digest(challenge->data().mid(3, 16), password)), to, port);
    }

private:
    // Never bound explicitly: QUdpSocket binds it to an ephemeral port on its first write, and the
    // device's replies come back to that port.
    QUdpSocket m_socket;
};

// isEqual in its default mode also matches an IPv4 sender reported as an IPv4-mapped IPv6 address.
bool fromAddress(const QNetworkDatagram &d, const QString &address)
{
    return d.senderAddress().isEqual(QHostAddress(address));
}

} // namespace

// Each test starts its own emulator process through EmulatorProcess, drives it over UDP with a
// Link and reads its state back through control commands such as status, record and stats.
class TestEmulator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusesOutsideTheTestNetwork();
    void refusesUnbindableAddresses();
    void infoRequestBroadcastAndUnicast();
    void searchAnswersWithTheCurrentConfiguration();
    void loginDigestVectors_data();
    void loginDigestVectors();
    void blockingAndRecovery();
    void defaultsReplyAndRestart();
    void configWritePasswordBlock_data();
    void configWritePasswordBlock();
    void changeOfAddress();
    void firmwareAcks();
    void firmwareRefusals();
    void monitorRecords();
    void logPages();
    void hooks();
    void chaosFaultsDoWhatTheRecordSays();
    void chaosRules();
    void lossyPathDoesWhatTheRecordSays();
    void lossyPathRules();
    void lossyPathRepeats();
};

// Runs before every other test; the emulator itself exits with code 2 outside a loopback broadcast
// route, and this check turns that into one clear message.
void TestEmulator::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(),
             "255.255.255.255 must route to lo: run this test through tests/netns-run.sh, never in the machine's "
             "own network namespace");
}

void TestEmulator::refusesOutsideTheTestNetwork()
{
    // A fresh namespace has no broadcast route; the emulator must not start.
    QProcess p;
    p.start(QStringLiteral("unshare"),
            {QStringLiteral("-n"), QString::fromUtf8(TARV_EMULATOR_PATH), QStringLiteral("--device"), Device2});
    QVERIFY(p.waitForFinished(10000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // An exit code other than 2 with "unshare" in the error output means unshare itself could not
    // create the namespace, so the emulator never ran and the case is skipped.
    if (p.exitCode() != 2 && err.contains(QLatin1String("unshare")))
        QSKIP("cannot enter a nested network namespace here");
    QCOMPARE(p.exitCode(), 2);
    QVERIFY2(err.contains(QLatin1String("does not route to lo")), qPrintable(err));
}

void TestEmulator::refusesUnbindableAddresses()
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
        QString message;
    };
    // Each case lists its arguments, the exit code and part of the message: an address outside
    // 127/8 without --allow-non-loopback is a bad option (1), the same address with the flag
    // passes that check but cannot be bound (3), and a rejected serial knob value is a bad option
    // (1).
    const QList<Case> cases = {
        {{QStringLiteral("--device"), QStringLiteral("192.168.1.5")}, 1, QStringLiteral("outside 127.0.0.0/8")},
        {{QStringLiteral("--device"), QStringLiteral("10.9.9.9"), QStringLiteral("--allow-non-loopback")},
         3,
         QStringLiteral("cannot bind 10.9.9.9:30213")},
        {{QStringLiteral("--device"), QStringLiteral("127.0.0.2,serial=12")}, 1, QStringLiteral("serial")},
    };
    for (const Case &c : cases) {
        QProcess p;
        p.start(QString::fromUtf8(TARV_EMULATOR_PATH), c.arguments);
        QVERIFY(p.waitForFinished(10000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitCode(), c.exitCode);
        QVERIFY2(err.contains(c.message), qPrintable(err));
        // A refused start must fail before main prints "ready".
        QVERIFY2(!p.readAllStandardOutput().contains("ready"), "a refused start must not report ready");
    }
}

void TestEmulator::infoRequestBroadcastAndUnicast()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({Device2, QStringLiteral("127.0.0.3,name=Lab AP,serial=0A0B0C0D0E0F,firmware=4.5.6,snr=77,"
                                                "channel=11")}),
             qPrintable(emu.errorString()));
    QCOMPARE(emu.deviceAddresses(), QStringList({Device2, Device3}));

    Link link;
    // The broadcast reaches both devices; replies are gathered until 500 ms pass with nothing new,
    // each keyed by its sender as plain IPv4 text.
    link.send(frame(73, 0), QStringLiteral("255.255.255.255"), DevicePort);
    QHash<QString, QByteArray> replies;
    while (const auto d = link.receive(500))
        replies.insert(QHostAddress(d->senderAddress().toIPv4Address()).toString(), d->data());
    QCOMPARE(replies.size(), 2);
    for (auto it = replies.cbegin(); it != replies.cend(); ++it) {
        QCOMPARE(it->size(), 1203);
        QCOMPARE(it->left(3), bytes({73, 0, 0}));
        // Bytes 3..6 name the sender itself.
        QCOMPARE(QHostAddress(qFromBigEndian<quint32>(it->constData() + 3)).toString(), it.key());
        QVERIFY2(allZero(it->mid(51)), "DeviceInfo is zero after byte 50");
    }
    const QByteArray lab = replies.value(Device3);
    QCOMPARE(lab.mid(7, 1), bytes({77}));
    QCOMPARE(lab.mid(8, 6), QByteArray::fromHex("0A0B0C0D0E0F"));
    QCOMPARE(lab.mid(14, 3), bytes({4, 5, 6}));
    QCOMPARE(lab.mid(17, 7), QByteArray("\x06Lab AP"));
    QCOMPARE(lab.at(50), char(11));
    QCOMPARE(replies.value(Device2).mid(17, 15), QByteArray("\x0eTarv 127.0.0.2"));

    // Unicast of the scan table (1200 bytes): only that device answers.
    const auto one = link.exchange(frame(73, 0, {}, 1200), Device3, DevicePort);
    // The 1200-byte form of the request is answered too, by the addressed device alone.
    QVERIFY(one && fromAddress(*one, Device3));
    QVERIFY2(!link.receive(200), "one reply per request");

    // An address nobody owns: recorded, unanswered.
    QVERIFY(!link.exchange(frame(73, 0), QStringLiteral("127.0.0.9"), DevicePort, 300));

    const QList<RecordedDatagram> record = emu.record();
    QCOMPARE(record.size(), 3);
    QCOMPARE(record.at(0).destination.toString(), QStringLiteral("255.255.255.255"));
    QCOMPARE(record.at(0).device, QStringLiteral("127.0.0.2;127.0.0.3"));
    QCOMPARE(record.at(0).bytes, frame(73, 0));
    QCOMPARE(record.at(1).bytes.size(), 1200);
    QCOMPARE(record.at(1).reply, QStringLiteral("73,0,0"));
    QCOMPARE(record.at(2).note, QStringLiteral("no device at this address"));
    QVERIFY(record.at(0).timeMs <= EmulatorProcess::monotonicMs());
    QCOMPARE(emu.stop(), 0);
}

// A search finds the name and channel of the configuration the device holds
// now: after a write, after a change of its image, after a reset to defaults.
void TestEmulator::searchAnswersWithTheCurrentConfiguration()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2,name=Lab AP,channel=11")}), qPrintable(emu.errorString()));
    Link link;
    // Only Device2 runs here, so the first reply to the broadcast is its reply.
    auto search = [&]() {
        return link.exchangeData(frame(73, 0), QStringLiteral("255.255.255.255"), DevicePort);
    };
    // Takes the length byte at 17 and that many name bytes from 18, plus the channel at 50; a
    // reply of 50 bytes or fewer, or none, gives "no answer".
    auto nameAndChannel = [](const QByteArray &info) {
        return info.size() > 50 ? QStringLiteral("%1 / %2")
                                      .arg(QString::fromLatin1(info.mid(18, static_cast<quint8>(info.at(17)))))
                                      .arg(static_cast<quint8>(info.at(50)))
                                : QStringLiteral("no answer");
    };
    auto statusNameAndChannel = [&]() {
        const QJsonObject status = emu.status(Device2);
        return QStringLiteral("%1 / %2")
            .arg(status.value(QStringLiteral("name")).toString())
            .arg(status.value(QStringLiteral("channel")).toInt());
    };
    QCOMPARE(nameAndChannel(search()), QStringLiteral("Lab AP / 11"));
    // imageget answers "ok " followed by the image in hex, hence mid(3). In the 1200-byte image
    // the name sits at 463 as a length byte followed by text, and the channel sits at 529.
    QByteArray image = QByteArray::fromHex(emu.command(QStringLiteral("imageget %1").arg(Device2)).mid(3).toLatin1());
    QCOMPARE(image.size(), 1200);
    QCOMPARE(image.mid(463, 8), QByteArray("\x06Lab AP", 7) + '\0');
    QCOMPARE(image.at(529), char(11));

    // The editor's write: another station name (its 32-byte area filled with
    // zeros behind the text) and channel.
    image.replace(463, 33, QByteArray("\x09Roof link") + QByteArray(23, '\0'));
    image[529] = char(3);
    // The new name area is 33 bytes, the length byte 9, "Roof link" and 23 zeros. The write
    // request carries the digest at 3..18 and image bytes 0..1180 at 19..1199, 3 + 16 + 1181 =
    // 1200 bytes, the length given to frame; the reply header 1, 0, 3 accepts it.
    const auto written = link.login(Device2, DevicePort, QStringLiteral("admin"),
                                    [&](const QByteArray &d) { return frame(1, 9, d + image.left(1181), 1200); });
    QVERIFY(written);
    QCOMPARE(header(*written), bytes({1, 0, 3}));
    QCOMPARE(nameAndChannel(search()), QStringLiteral("Roof link / 3"));
    QCOMPARE(statusNameAndChannel(), QStringLiteral("Roof link / 3"));

    // A name as long as its area; a length byte past it counts as the area.
    QCOMPARE(emu.command(QStringLiteral("image %1 463 40").arg(Device2)), QStringLiteral("ok"));
    // The length byte 40 exceeds the 32-byte area, and 464..495 now hold 31 'A's and a 'B'; the
    // search reports exactly those 32 characters, so the length is capped at the area.
    QCOMPARE(
        emu.command(
            QStringLiteral("image %1 464 %2").arg(Device2, QStringLiteral("65,").repeated(31) + QStringLiteral("66"))),
        QStringLiteral("ok"));
    QCOMPARE(nameAndChannel(search()), QString(31, QLatin1Char('A')) + QStringLiteral("B / 3"));

    // Defaults: the factory name and channel again.
    QCOMPARE(emu.command(QStringLiteral("set %1 password admin").arg(Device2)), QStringLiteral("ok"));
    // The defaults request logs in with admin, so the password is set to admin first; afterwards
    // search and status both report the name and channel from the device's start knobs again.
    const auto reset =
        link.login(Device2, DevicePort, QStringLiteral("admin"), [](const QByteArray &d) { return frame(1, 8, d); });
    QVERIFY(reset);
    QCOMPARE(reset->data().left(7), QByteArray::fromHex("01000676051749"));
    QCOMPARE(nameAndChannel(search()), QStringLiteral("Lab AP / 11"));
    QCOMPARE(statusNameAndChannel(), QStringLiteral("Lab AP / 11"));
}

void TestEmulator::loginDigestVectors_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("expected");
    // The rows cover an empty password, short ones, one longer than the 15 characters the digest
    // uses, and one with a character outside Latin-1, which digest() treats as zero.
    QTest::newRow("empty") << QString() << QByteArray::fromHex("1AC1EF01E96CAF1BE0D329331A4FC2A8");
    QTest::newRow("abc") << QStringLiteral("abc") << QByteArray::fromHex("9755E20B5A1C2B7B6474FB3D68301726");
    QTest::newRow("admin") << QStringLiteral("admin") << QByteArray::fromHex("2B3AEEBD00F67E706F8028A1B86B097D");
    QTest::newRow("twenty characters") << QStringLiteral("ABCDEFGHIJKLMNOPQRST")
                                       << QByteArray::fromHex("67EA0C7788F77FEC295AC64593E31AB1");
    QTest::newRow("character above Latin-1")
        << QStringLiteral("a\u0100c") << QByteArray::fromHex("2D9241E623670096DA3BC5565DE2EC91");
}

void TestEmulator::loginDigestVectors()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, expected);
    // The vector is checked against the test's own digest() first, so a mismatch there can be told
    // apart from one in the device.
    QCOMPARE(digest(FixedChallenge, password), expected);

    EmulatorProcess emu;
    QVERIFY2(emu.start({Device2}), qPrintable(emu.errorString()));
    QCOMPARE(emu.command(QStringLiteral("set %1 password %2").arg(Device2, password)), QStringLiteral("ok"));
    Link link;
    // The device and monitor ports run the same login. nextChallenge is set again before each
    // challenge request, and the comparison of the challenge bytes shows the set value was the one
    // served.
    for (quint16 port : {DevicePort, MonitorPort}) {
        QCOMPARE(
            emu.command(
                QStringLiteral("set %1 nextChallenge %2").arg(Device2, QString::fromLatin1(FixedChallenge.toHex()))),
            QStringLiteral("ok"));
        const auto challenge = link.exchange(frame(1, 1), Device2, port);
        QVERIFY(challenge);
        QCOMPARE(challenge->data().left(19), bytes({1, 0, 2}) + FixedChallenge);
        const auto accepted = link.exchange(frame(1, 3, expected), Device2, port);
        QVERIFY(accepted);
        QCOMPARE(header(*accepted), bytes({1, 0, 6}));
        // An accepted login answers with a full 1203-byte datagram under the header 1, 0, 6.
        QCOMPARE(accepted->data().size(), 1203);
    }
    // The challenge stays pending: a wrong digest against it is refused.
    const auto wrong = link.exchange(frame(1, 3, digest(FixedChallenge, QStringLiteral("nope"))), Device2, DevicePort);
    QVERIFY(wrong);
    QCOMPARE(header(*wrong), bytes({1, 0, 4}));
}

void TestEmulator::blockingAndRecovery()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2,serial=010203040506")}), qPrintable(emu.errorString()));
    Link link;
    auto configRead = [&](const QString &password) {
        return link.login(Device2, DevicePort, password, [](const QByteArray &d) { return frame(1, 3, d); });
    };
    const QByteArray key = QByteArray::fromHex("84DB03267D7B00240583C75DAEC819EA");
    const QByteArray sequence = QByteArray::fromHex("9CD0A76FAA70BB627298442D6AC04EFA");

    // Not blocked: any recovery is refused.
    auto refused = link.exchange(frame(2, 7, sequence), Device2, DevicePort);
    QVERIFY(refused);
    QCOMPARE(header(*refused), bytes({2, 0, 4}));

    // A digest with no challenge pending is wrong and counts.
    auto stray = link.exchange(frame(1, 3, digest(FixedChallenge, QStringLiteral("admin"))), Device2, DevicePort);
    QVERIFY(stray);
    QCOMPARE(header(*stray), bytes({1, 0, 4}));
    // Counting spans ports: a wrong monitor login is the second.
    auto monitor =
        link.login(Device2, MonitorPort, QStringLiteral("x"), [](const QByteArray &d) { return frame(1, 3, d); });
    QVERIFY(monitor);
    QCOMPARE(header(*monitor), bytes({1, 0, 4}));
    // The third wrong digest is still answered "wrong" and blocks.
    auto third = configRead(QStringLiteral("y"));
    QVERIFY(third);
    QCOMPARE(header(*third), bytes({1, 0, 4}));
    // Three wrong digests make the block: the stray one with no challenge pending, the wrong
    // monitor login and this wrong configuration read. The count spans ports.
    QCOMPARE(emu.status(Device2).value(QStringLiteral("blocked")).toBool(), true);

    // Blocked: the right password gets DeviceBlocked with the KeyCode;
    // information and challenges are still served.
    auto blocked = configRead(QStringLiteral("admin"));
    QVERIFY(blocked);
    QCOMPARE(blocked->data().left(19), bytes({1, 0, 5}) + key);
    auto info = link.exchange(frame(73, 0), Device2, DevicePort);
    QVERIFY(info);
    QCOMPARE(header(*info), bytes({73, 0, 0}));

    QByteArray wrongSequence = sequence;
    // Flipping the lowest bit of the last byte is enough for the recovery to be refused.
    wrongSequence[15] = static_cast<char>(wrongSequence.at(15) ^ 1);
    refused = link.exchange(frame(2, 7, wrongSequence), Device2, DevicePort);
    QVERIFY(refused);
    QCOMPARE(header(*refused), bytes({2, 0, 4}));
    const auto done = link.exchange(frame(2, 7, sequence), Device2, DevicePort);
    QVERIFY(done);
    QCOMPARE(header(*done), bytes({2, 0, 3}));

    // Unblocked, password kept, count back at zero.
    const auto again = configRead(QStringLiteral("admin"));
    QVERIFY(again);
    QCOMPARE(header(*again), bytes({1, 0, 6}));
    // After recovery the wrong count is back at zero, while blockCount keeps the one block that
    // happened.
    const QJsonObject status = emu.status(Device2);
    QCOMPARE(status.value(QStringLiteral("blocked")).toBool(), false);
    QCOMPARE(status.value(QStringLiteral("wrongCount")).toInt(), 0);
    QCOMPARE(status.value(QStringLiteral("blockCount")).toInt(), 1);
}

void TestEmulator::defaultsReplyAndRestart()
{
    EmulatorProcess emu;
    // restartMs=300 is how long the device stays silent after a reset to defaults; the patch
    // "ABCD" (length 4) at 463 makes the image differ from the factory image, so its return can be
    // seen.
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2,password=secret,restartMs=300")}), qPrintable(emu.errorString()));
    const QString factoryImage = emu.command(QStringLiteral("imageget %1").arg(Device2));
    QCOMPARE(emu.command(QStringLiteral("image %1 463 4,65,66,67,68").arg(Device2)), QStringLiteral("ok"));
    Link link;
    auto defaults = [&](const QString &password) {
        return link.login(Device2, DevicePort, password, [](const QByteArray &d) { return frame(1, 8, d); });
    };
    // The device starts with password=secret, so admin is wrong and gets 1, 0, 4.
    const auto wrong = defaults(QStringLiteral("admin"));
    QVERIFY(wrong);
    QCOMPARE(header(*wrong), bytes({1, 0, 4}));

    const auto done = defaults(QStringLiteral("secret"));
    QVERIFY(done);
    QCOMPARE(done->data().size(), 1203);
    QCOMPARE(done->data().left(7), QByteArray::fromHex("01000676051749"));
    QVERIFY(allZero(done->data().mid(7)));

    // Restarting: recorded but silent, then back.
    QVERIFY2(!link.exchange(frame(73, 0), Device2, DevicePort, 100), "a restarting device answers nothing");
    // The request sent at once after the reset falls inside the 300 ms restart and gets no answer;
    // after another 300 ms a request is answered.
    QTest::qWait(300);
    QVERIFY(link.exchange(frame(73, 0), Device2, DevicePort));
    // The silent request is the second to last record entry, before the answered one.
    QCOMPARE(emu.record().at(emu.record().size() - 2).note, QStringLiteral("restarting"));

    // Factory image and password are back.
    QCOMPARE(emu.command(QStringLiteral("imageget %1").arg(Device2)), factoryImage);
    // The reset also brings back admin as the password.
    const auto login =
        link.login(Device2, DevicePort, QStringLiteral("admin"), [](const QByteArray &d) { return frame(1, 3, d); });
    QVERIFY(login);
    QCOMPARE(header(*login), bytes({1, 0, 6}));
}

void TestEmulator::configWritePasswordBlock_data()
{
    // An addend of -1 stands for a start without --addend.
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("addend");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("password");
    QTest::newRow("serial 01..06") << QStringLiteral("010203040506") << 0
                                   << QByteArray::fromHex("02636167050601020304050601020304") << QStringLiteral("abc");
    QTest::newRow("zero serial") << QStringLiteral("000000000000") << 0
                                 << QByteArray::fromHex("03616263000000000000000000000000") << QStringLiteral("abc");
    QTest::newRow("addend 7") << QStringLiteral("000000000000") << 7
                              << QByteArray::fromHex("0A68696A070707070707070707070707") << QStringLiteral("abc");
    // No --addend: the device decodes with the tool's own addend.
    QByteArray toolBlock = QByteArray::fromHex("03616263000000000000000000000000");
    // Each byte of the block plus PasswordBlockAddend, wrapping at 256 through the quint8 casts.
    for (char &b : toolBlock)
        b = char(quint8(quint8(b) + PasswordBlockAddend));
    QTest::newRow("the tool's addend by default")
        << QStringLiteral("000000000000") << -1 << toolBlock << QStringLiteral("abc");
}

void TestEmulator::configWritePasswordBlock()
{
    QFETCH(QString, serial);
    QFETCH(int, addend);
    QFETCH(QByteArray, block);
    QFETCH(QString, password);

    EmulatorProcess emu;
    // Only rows with an addend of 0 or more pass --addend.
    const QStringList options =
        addend < 0 ? QStringList() : QStringList{QStringLiteral("--addend"), QString::number(addend)};
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2,serial=%1").arg(serial)}, options), qPrintable(emu.errorString()));
    const QByteArray before =
        QByteArray::fromHex(emu.command(QStringLiteral("imageget %1").arg(Device2)).mid(3).toLatin1());
    QCOMPARE(before.size(), 1200);

    // The editor's write: image bytes 0..1180 (all 0x5A here, zeros where
    // the editor writes them) behind the digest.
    QByteArray image(1181, '\x5A');
    // The row's password block goes to bytes 409..424, and 938..953 are zeroed.
    image.replace(409, 16, block);
    image.replace(938, 16, QByteArray(16, '\0'));
    Link link;
    // Logged in as admin, the factory password, since no password knob is given.
    const auto accepted = link.login(Device2, DevicePort, QStringLiteral("admin"),
                                     [&](const QByteArray &d) { return frame(1, 9, d + image, 1200); });
    QVERIFY(accepted);
    QCOMPARE(header(*accepted), bytes({1, 0, 3}));

    const QByteArray after =
        QByteArray::fromHex(emu.command(QStringLiteral("imageget %1").arg(Device2)).mid(3).toLatin1());
    QCOMPARE(after.size(), 1200);
    // After the write, bytes 822, 846 and 945..953 keep the device's earlier values, 409..424 and
    // 938..944 read zero, and every other byte up to 1097 holds the written 0x5A. From 1098 on
    // nothing changes, which includes 1181..1199, bytes the write never carried.
    for (int i = 0; i < 1098; ++i) {
        const bool own = i == 822 || i == 846 || (i >= 945 && i <= 953);
        const char expected = own ? before.at(i) : (i >= 409 && i <= 424) ? '\0' : i >= 938 && i <= 944 ? '\0' : '\x5A';
        QVERIFY2(after.at(i) == expected, qPrintable(QStringLiteral("image byte %1").arg(i)));
    }
    QCOMPARE(after.mid(1098), before.mid(1098));
    // The password the device decoded from the block under this row's serial and addend.
    QCOMPARE(emu.status(Device2).value(QStringLiteral("password")).toString(), password);

    const auto login = link.login(Device2, DevicePort, password, [](const QByteArray &d) { return frame(1, 3, d); });
    QVERIFY(login);
    // The configuration read returns the whole stored 1200-byte image right after its 3-byte
    // header.
    QCOMPARE(login->data().mid(3), after);
}

void TestEmulator::changeOfAddress()
{
    EmulatorProcess emu;
    // With policy marked, only devices named by a "mark" command take a change of address.
    QVERIFY2(emu.start({Device2, Device3}, {QStringLiteral("--policy"), QStringLiteral("marked")}),
             qPrintable(emu.errorString()));
    QCOMPARE(emu.command(QStringLiteral("mark ") + Device3), QStringLiteral("ok"));
    Link link;
    // A change of address goes to the broadcast address and carries the new address in bytes 3..6
    // of the request.
    auto changeTo = [&](int d) {
        link.send(frame(3, 1, bytes({127, 0, 0, d})), QStringLiteral("255.255.255.255"), DevicePort);
    };

    changeTo(20);
    QVERIFY2(emu.waitForEvent(QStringLiteral("event address 127.0.0.3 127.0.0.20"), 2000), "the marked device moves");
    // No reply may come within 200 ms.
    QVERIFY2(!link.receive(200), "a change of address is not answered");
    auto info = link.exchange(frame(73, 0), QStringLiteral("127.0.0.20"), DevicePort);
    QVERIFY(info && fromAddress(*info, QStringLiteral("127.0.0.20")));
    // The moved device reports its new address in its info reply as well.
    QCOMPARE(info->data().mid(3, 4), bytes({127, 0, 0, 20}));
    info = link.exchange(frame(73, 0), Device2, DevicePort);
    QVERIFY2(info && fromAddress(*info, Device2), "the unmarked device stays");
    // The record's first entry is the broadcast change request.
    const RecordedDatagram request = emu.record().at(0);
    QCOMPARE(request.destination.toString(), QStringLiteral("255.255.255.255"));
    QCOMPARE(request.bytes, frame(3, 1, bytes({127, 0, 0, 20})));

    QCOMPARE(emu.command(QStringLiteral("policy none")), QStringLiteral("ok"));
    changeTo(21);
    QTest::qWait(100);
    QCOMPARE(emu.status(Device2).value(QStringLiteral("address")).toString(), Device2);

    // Outside loopback the device goes out of reach instead of binding there.
    QCOMPARE(emu.command(QStringLiteral("policy all")), QStringLiteral("ok"));
    link.send(frame(3, 1, bytes({192, 168, 1, 20})), Device2, DevicePort);
    QVERIFY(emu.waitForEvent(QStringLiteral("event unreachable 127.0.0.2 192.168.1.20"), 2000));
    QCOMPARE(emu.status(Device2).value(QStringLiteral("reachable")).toBool(), false);
}

void TestEmulator::firmwareAcks()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({Device2}), qPrintable(emu.errorString()));
    Link link;
    // 2 * 1024 + 10 = 2058 bytes are announced; three 1024-byte packets carry 3072 >= 2058 bytes,
    // so the third packet completes the upload.
    const quint32 length = 2 * 1024 + 10;
    QByteArray payload(3 * 1024, '\0');
    // Each byte is (i * 13) & 0xFF, so the MD5 of the stored payload changes if any packet is
    // stored in the wrong place.
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>((i * 13) & 0xFF);
    // Packet k is type 2, sub-type 1, then the index cut to its low byte, 0x17 and the k-th 1024
    // payload bytes: 3 + 2 + 1024 = 1029.
    auto packet = [&](int k) {
        return frame(2, 1, bytes({k & 0xFF, 0x17}) + payload.mid(1024 * k, 1024), 1029);
    };
    // The acknowledgement of packet k: 2, 0, 1, the index, 0x17 and a code, compared over its
    // first six bytes.
    auto ack = [](int k, int code) {
        return bytes({2, 0, 1, k, 0x17, code});
    };

    // After the digest come 9, 2, 0, 1 and then the length big-endian: 2058 = 0x080A gives 0, 0,
    // 8, 10.
    const auto login = link.login(Device2, FirmwarePort, QStringLiteral("admin"), [&](const QByteArray &d) {
        QByteArray data = d + bytes({9, 2, 0, 1});
        data.append(static_cast<char>(length >> 24)).append(static_cast<char>(length >> 16));
        data.append(static_cast<char>(length >> 8)).append(static_cast<char>(length));
        return frame(1, 3, data);
    });
    QVERIFY(login);
    // Byte 3 of the login reply is the result; 5 accepts here, and firmwareRefusals shows 0x76 for
    // a refusal.
    QCOMPARE(header(*login, 4), bytes({1, 0, 3, 5}));

    struct Step
    {
        int packet;
        std::optional<QByteArray> ack;
    };
    const QList<Step> steps = {
        {0, ack(0, 5)},    {0, ack(0, 5)},    // repeat: acknowledged again, not stored
        {2, std::nullopt},                    // out of order: silence
        {1, ack(1, 5)},    {2, ack(2, 0x49)}, // 1024 * 3 >= L: complete
    };
    for (const Step &s : steps) {
        // A step expecting silence waits only 200 ms, one expecting an ack waits a full second.
        const auto reply = link.exchange(packet(s.packet), Device2, FirmwarePort, s.ack ? 1000 : 200);
        QCOMPARE(reply.has_value(), s.ack.has_value());
        if (reply) {
            QCOMPARE(reply->data().left(6), *s.ack);
            QCOMPARE(reply->data().size(), 1203);
        }
    }
    // The strict record: each packet as it came, repeats and skips marked.
    QCOMPARE(emu.command(QStringLiteral("fwreceived %1").arg(Device2)), QStringLiteral("ok 0 0= 2! 1 2"));
    // Three packets are stored, the repeat not among them; firmware becomes 2.0.1 from the bytes
    // 2, 0, 1 of the login, and the MD5 covers only the announced 2058 bytes of payload.
    const QJsonObject status = emu.status(Device2);
    QCOMPARE(status.value(QStringLiteral("fwPackets")).toInt(), 3);
    QCOMPARE(status.value(QStringLiteral("firmware")).toString(), QStringLiteral("2.0.1"));
    QCOMPARE(
        status.value(QStringLiteral("fwPayloadMd5")).toString(),
        QString::fromLatin1(QCryptographicHash::hash(payload.left(length), QCryptographicHash::Md5).toHex().toUpper()));

    // Re-acknowledgement off: the repeat goes unanswered.
    QCOMPARE(emu.command(QStringLiteral("set %1 reack 0").arg(Device2)), QStringLiteral("ok"));
    // A new upload announcing 0x1000 = 4096 bytes, as 0, 0, 0x10, 0 after 9, 2, 0, 2.
    QVERIFY(link.login(Device2, FirmwarePort, QStringLiteral("admin"), [&](const QByteArray &d) {
        return frame(1, 3, d + bytes({9, 2, 0, 2, 0, 0, 0x10, 0}));
    }));
    QCOMPARE(link.exchangeData(packet(0), Device2, FirmwarePort).left(6), ack(0, 5));
    QVERIFY(!link.exchange(packet(0), Device2, FirmwarePort, 200));

    // A device that does not echo the index: every ack names packet 0.
    QCOMPARE(emu.command(QStringLiteral("set %1 ackIndex 0").arg(Device2)), QStringLiteral("ok"));
    QCOMPARE(link.exchangeData(packet(1), Device2, FirmwarePort).left(6), ack(0, 5));
    // set refuses the value 7 for ackIndex.
    QVERIFY(emu.command(QStringLiteral("set %1 ackIndex 7").arg(Device2)).startsWith(QLatin1String("error")));
}

void TestEmulator::firmwareRefusals()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2,model=7")}), qPrintable(emu.errorString()));
    Link link;
    // The device has model=7; a login whose byte after the digest is 8 gets 0x76 at index 3, one
    // with 7 gets 5.
    auto firmwareLogin = [&](int model) {
        return link.login(Device2, FirmwarePort, QStringLiteral("admin"), [model](const QByteArray &d) {
            return frame(1, 3, d + bytes({model, 1, 0, 0, 0, 0, 0x20, 0}));
        });
    };
    auto refused = firmwareLogin(8);
    QVERIFY(refused);
    QCOMPARE(header(*refused, 4), bytes({1, 0, 3, 0x76}));
    auto accepted = firmwareLogin(7);
    QVERIFY(accepted);
    QCOMPARE(header(*accepted, 4), bytes({1, 0, 3, 5}));

    // Blocked during the upload: each packet gets 0x17 with its index.
    QCOMPARE(emu.command(QStringLiteral("block ") + Device2), QStringLiteral("ok"));
    const auto ack = link.exchange(frame(2, 1, bytes({0, 0x17}), 1029), Device2, FirmwarePort);
    QVERIFY(ack);
    QCOMPARE(ack->data().left(6), bytes({2, 0, 1, 0, 0x17, 0x17}));
}

void TestEmulator::monitorRecords()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2,serial=010203040506,firmware=1.0.4")}),
             qPrintable(emu.errorString()));
    // queuerecord 0 3 puts 3 at record byte 0 of the next sample only, as the second sample's zero
    // there shows.
    QCOMPARE(emu.command(QStringLiteral("queuerecord %1 0 3").arg(Device2)), QStringLiteral("ok"));
    Link link;
    // Each sample is a full monitor login; the payload of the accepted reply after its 3-byte
    // header is the monitor record.
    auto sample = [&]() {
        const auto reply = link.login(Device2, MonitorPort, QStringLiteral("admin"),
                                      [](const QByteArray &d) { return frame(1, 3, d); });
        return reply ? reply->data() : QByteArray();
    };
    const QByteArray first = sample();
    const QByteArray second = sample();
    QCOMPARE(first.size(), 1203);
    QCOMPARE(first.left(3), bytes({1, 0, 6}));
    const QByteArray record = first.mid(3);
    QCOMPARE(record.at(0), char(3)); // the queued patch, first sample only
    QCOMPARE(second.at(3), char(0));
    // The knobs show in the record: the serial at 5..10 and firmware 1.0.4 at 11..13.
    QCOMPARE(record.mid(5, 6), QByteArray::fromHex("010203040506"));
    QCOMPARE(record.mid(11, 3), bytes({1, 0, 4}));
    QVERIFY2(allZero(record.mid(860, 4)), "the tool writes the address at 860..863");
    // The big-endian value at record byte 14 (reply byte 17) grows from one sample to the next,
    // and record bytes 2..3 change.
    QVERIFY2(qFromBigEndian<quint32>(second.constData() + 3 + 14) > qFromBigEndian<quint32>(record.constData() + 14),
             "counters grow between samples");
    QVERIFY2(second.mid(3 + 2, 2) != record.mid(2, 2), "radio values move between samples");
}

void TestEmulator::logPages()
{
    // 22 error entries at times 100..121, with texts "error 0" to "error 21".
    QJsonArray errors;
    for (int i = 0; i < 22; ++i)
        errors.append(QJsonObject{{QStringLiteral("time"), 100 + i},
                                  {QStringLiteral("text"), QStringLiteral("error %1").arg(i)}});
    const QJsonObject scenario{
        {QStringLiteral("devices"),
         QJsonArray{QJsonObject{{QStringLiteral("address"), Device2}, {QStringLiteral("errorLog"), errors}}}}};
    EmulatorProcess emu;
    QVERIFY2(emu.start(scenario), qPrintable(emu.errorString()));
    Link link;

    // The monitor challenge is asked for with type 2, sub-type 1 in a 1472-byte frame; one digest
    // then serves every page below.
    const auto challenge = link.exchange(frame(2, 1, {}, 1472), Device2, MonitorPort);
    QVERIFY(challenge);
    QCOMPARE(header(*challenge), bytes({2, 0, 2}));
    const QByteArray d = digest(challenge->data().mid(3, 16), QStringLiteral("admin"));

    struct Page
    {
        int sub;
        int count;
        int firstTime;
        QByteArray firstText;
    };
    const QList<Page> pages = {
        {12, 22, 100, "error 0"},   // first page of the error log
        {140, 22, 121, "error 21"}, // second page, same digest
        {11, 0, 0, ""},             // empty success log
    };
    // Each page reply is 1472 bytes: 2, 0, the sub-type, the entry count, then the first entry's
    // time big-endian at 4..7 and its text zero-padded to 64 bytes at 8..71. The count is 22 on
    // both pages while the first entry moves from time 100 to 121.
    for (const Page &p : pages) {
        const auto page = link.exchange(frame(2, p.sub, d, 1472), Device2, MonitorPort);
        QVERIFY(page);
        QCOMPARE(page->data().size(), 1472);
        QCOMPARE(header(*page, 4), bytes({2, 0, p.sub, p.count}));
        QCOMPARE(qFromBigEndian<quint32>(page->data().constData() + 4), quint32(p.firstTime));
        QCOMPARE(page->data().mid(8, 64), p.firstText + QByteArray(64 - p.firstText.size(), '\0'));
    }
    // A logcount hook on the page reply sets its count byte to 50, more entries than the log
    // holds; it is the first hook here, hence "ok hook 1".
    QCOMPARE(emu.command(QStringLiteral("hook %1 monitor 2,0,12 logcount 50").arg(Device2)),
             QStringLiteral("ok hook 1"));
    const auto clamped = link.exchange(frame(2, 12, d, 1472), Device2, MonitorPort);
    QVERIFY(clamped);
    QCOMPARE(clamped->data().at(3), char(50));
}

void TestEmulator::hooks()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({Device2}), qPrintable(emu.errorString()));
    Link link;
    // Every hook of this test must be accepted.
    auto hook = [&](const QString &line) {
        const QString reply = emu.command(QStringLiteral("hook %1 ").arg(Device2) + line);
        QVERIFY2(reply.startsWith(QLatin1String("ok hook")), qPrintable(reply));
    };

    // delay
    hook(QStringLiteral("device 73,0,0 delay 300"));
    // The reply is held 300 ms: nothing arrives within 150 ms, then it comes, at least 300 ms
    // after the send.
    const qint64 sent = EmulatorProcess::monotonicMs();
    QVERIFY2(!link.exchange(frame(73, 0), Device2, DevicePort, 150), "delayed reply came early");
    QVERIFY(link.receive(1000));
    QVERIFY(EmulatorProcess::monotonicMs() - sent >= 300);

    // drop, for the next two requests only
    hook(QStringLiteral("device 1,0,1 drop count=2"));
    QVERIFY(!link.exchange(frame(1, 1), Device2, DevicePort, 150));
    QVERIFY(!link.exchange(frame(1, 1), Device2, DevicePort, 150));
    QVERIFY(link.exchange(frame(1, 1), Device2, DevicePort));
    // Record entry 0 is the delayed info request and entry 1 the first dropped challenge request.
    QCOMPARE(emu.record().at(1).note, QStringLiteral("dropped"));

    // a stray datagram from another address first, then the reply
    hook(QStringLiteral("device 73,0,0 extra-other 1,0,6 from=127.0.0.77"));
    const auto stray = link.exchange(frame(73, 0), Device2, DevicePort);
    QVERIFY(stray && fromAddress(*stray, QStringLiteral("127.0.0.77")));
    QCOMPARE(stray->data().size(), 3);
    const auto real = link.receive();
    QVERIFY(real && fromAddress(*real, Device2));

    // replacement and length: "1,1,6" cut to three bytes
    hook(QStringLiteral("device 73,0,0 replace 1,1,6"));
    hook(QStringLiteral("device 73,0,0 length minimal"));
    const auto replaced = link.exchange(frame(73, 0), Device2, DevicePort);
    QVERIFY(replaced);
    QCOMPARE(replaced->data(), bytes({1, 1, 6}));

    // twice
    hook(QStringLiteral("device 73,0,0 twice"));
    // The reply and one copy arrive, then nothing for 150 ms.
    QVERIFY(link.exchange(frame(73, 0), Device2, DevicePort));
    QVERIFY(link.receive());
    QVERIFY(!link.receive(150));

    // the reply-length knob: minimal forms and a datagram too short to count
    QCOMPARE(emu.command(QStringLiteral("set %1 replyLength minimal").arg(Device2)), QStringLiteral("ok"));
    // In the minimal forms the info reply ends at its channel byte, 51 bytes, and the challenge
    // reply after its 16 challenge bytes, 3 + 16 = 19; replyLength 2 then cuts the info reply to
    // its first two bytes.
    QCOMPARE(link.exchangeData(frame(73, 0), Device2, DevicePort).size(), 51);
    QCOMPARE(link.exchangeData(frame(1, 1), Device2, DevicePort).size(), 19);
    QCOMPARE(emu.command(QStringLiteral("set %1 replyLength 2").arg(Device2)), QStringLiteral("ok"));
    QCOMPARE(link.exchangeData(frame(73, 0), Device2, DevicePort), bytes({73, 0}));
    // By the end no hook of this test is left in force.
    QCOMPARE(emu.command(QStringLiteral("hooks")), QStringLiteral("ok 0"));
}

namespace
{
// Sends `requests` InfoRequests to a device under a chaos rule and checks
// each against the fault the wire record names: the reply that arrives (or
// none), its length, its bytes and its sender. Returns the record's notes.
QStringList runChaos(EmulatorProcess &emu, const QString &rule, int requests, QString *failure)
{
    Link link;
    // This exchange happens before the rule is armed and gives the clean reply each fault is
    // compared with; it is record entry 0, so request i is entry i + 1 and the wait is for i + 2
    // entries.
    const auto cleanReply = link.exchange(frame(73, 0), Device2, DevicePort);
    // The comma expression stores the failure and returns an empty list.
    if (!cleanReply)
        return *failure = QStringLiteral("no clean reply"), QStringList();
    const QByteArray clean = cleanReply->data();
    const QString armed = emu.command(QStringLiteral("chaos ") + rule);
    if (!armed.startsWith(QLatin1String("ok chaos")))
        return *failure = armed, QStringList();

    QStringList notes;
    for (int i = 0; i < requests; ++i) {
        const qint64 sent = EmulatorProcess::monotonicMs();
        link.send(frame(73, 0), Device2, DevicePort);
        if (!emu.waitForRecord(i + 2, 2000))
            return *failure = QStringLiteral("request %1 not recorded").arg(i), notes;
        const RecordedDatagram request = emu.record().at(i + 1);
        const QString note = request.note;
        notes << note;
        // Stores the request's index, its note and the reason, and returns the notes gathered so
        // far.
        auto fail = [&](const QString &why) {
            *failure = QStringLiteral("request %1 (%2): %3").arg(i).arg(note, why);
            return notes;
        };
        // The fault and its detail come from the request's record entry.
        const ChaosMark mark = chaosMark(request);
        const QString &fault = mark.fault;
        // drop and lose both leave the request without any reply within 100 ms.
        if (fault == QLatin1String("drop") || fault == QLatin1String("lose")) {
            if (link.receive(100))
                return fail(QStringLiteral("a reply came"));
            continue;
        }
        const auto reply = link.receive(1500);
        if (!reply)
            return fail(QStringLiteral("no reply"));
        const QByteArray got = reply->data();
        const bool fromDevice = fromAddress(*reply, Device2);
        if (fault == QLatin1String("twice")) {
            const auto second = link.receive(500);
            if (got != clean || !second || second->data() != clean || !fromDevice)
                return fail(QStringLiteral("not the same reply twice"));
        } else if (fault == QLatin1String("delay")) {
            const qint64 waited = EmulatorProcess::monotonicMs() - sent;
            // delay: the clean reply, no sooner than the detail's milliseconds after the send.
            if (got != clean || waited < mark.detail.toInt())
                return fail(QStringLiteral("came after %1 ms").arg(waited));
        } else if (fault == QLatin1String("truncate")) {
            // truncate: the detail is the number of bytes kept, and the datagram still comes from
            // the device.
            if (got != clean.left(mark.detail.toInt()) || !fromDevice)
                return fail(QStringLiteral("%1 bytes").arg(got.size()));
        } else if (fault == QLatin1String("corrupt")) {
            // corrupt: the detail reads OFFSET^MASK with the mask in hex, so "2^ff" expects byte 2
            // of the clean reply XORed with 0xff; the result must differ from the clean reply and
            // lie in the three header bytes.
            const QStringList change = mark.detail.split(QLatin1Char('^'));
            const int offset = change.value(0).toInt();
            QByteArray expected = clean;
            expected[offset] = char(quint8(expected.at(offset)) ^ change.value(1).toUInt(nullptr, 16));
            if (got != expected || got == clean || offset > 2)
                return fail(QStringLiteral("not one header byte changed"));
        } else if (fault == QLatin1String("other")) {
            // other: the clean bytes, but sent from the address in the detail, not from the
            // device.
            if (got != clean || !fromAddress(*reply, mark.detail) || fromDevice)
                return fail(QStringLiteral("came from %1").arg(reply->senderAddress().toString()));
        } else {
            return fail(QStringLiteral("no fault named"));
        }
        // After each checked reply, nothing else may already be queued.
        if (link.receive(0))
            return fail(QStringLiteral("one datagram too many"));
    }
    return notes;
}
} // namespace

void TestEmulator::chaosFaultsDoWhatTheRecordSays()
{
    // All seven faults are allowed, and with no rate option each of the 28 requests is expected to
    // meet one; delay=250 sets the hold of the delay fault.
    const QString rule =
        QStringLiteral("%1 device 73,0,0 seed=%2 faults=drop,lose,twice,delay,truncate,corrupt,other delay=250");
    QList<QStringList> runs;
    // Seed 7 twice and seed 8 once: equal seeds must give equal notes, different seeds different
    // ones.
    for (int seed : {7, 7, 8}) {
        EmulatorProcess emu;
        QVERIFY2(emu.start({Device2}), qPrintable(emu.errorString()));
        QString failure;
        const QStringList notes = runChaos(emu, rule.arg(Device2).arg(seed), 28, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        runs << notes;
        // Every request met a fault, and the counts add up to the record.
        const QString stats = emu.command(QStringLiteral("chaosstats 1"));
        QVERIFY2(stats.startsWith(QLatin1String("ok matched=28 faulted=28 ")), qPrintable(stats));
        for (const char *fault : {"drop", "lose", "twice", "delay", "truncate", "corrupt", "other"}) {
            // Each fault's count in chaosstats must equal the number of notes that name it.
            const int seen = int(notes.filter(QStringLiteral("chaos %1").arg(QLatin1String(fault))).size());
            QVERIFY2(stats.contains(QStringLiteral(" %1=%2").arg(QLatin1String(fault)).arg(seen)), qPrintable(stats));
            if (seed == 7)
                QVERIFY2(seen > 0, qPrintable(QStringLiteral("seed 7 never chose %1").arg(QLatin1String(fault))));
        }
    }
    QVERIFY2(runs.at(0) == runs.at(1), "the same seed gives the same faults");
    QVERIFY2(runs.at(0) != runs.at(2), "another seed gives other faults");
}

void TestEmulator::chaosRules()
{
    // A rule from the scenario, narrowed to one exchange and a share of
    // its requests; other exchanges stay clean.
    const QJsonObject scenario{
        {QStringLiteral("devices"),
         QJsonArray{QJsonObject{
             {QStringLiteral("address"), Device2},
             {QStringLiteral("chaos"), QJsonArray{QStringLiteral("device 1,0,1 seed=3 faults=drop rate=50")}}}}}};
    EmulatorProcess emu;
    QVERIFY2(emu.start(scenario), qPrintable(emu.errorString()));
    // "chaos" answers with the number of rules in force, here the one from the scenario.
    QCOMPARE(emu.command(QStringLiteral("chaos")), QStringLiteral("ok 1"));
    Link link;
    int answered = 0;
    // The rule names only 1,0,1, so every info request is answered while rate=50 drops a share of
    // the challenge requests; each unanswered one must be a counted drop.
    for (int i = 0; i < 20; ++i) {
        if (link.exchange(frame(1, 1), Device2, DevicePort, 100))
            ++answered;
        QVERIFY2(link.exchange(frame(73, 0), Device2, DevicePort), "an exchange the rule does not name is clean");
    }
    const QString stats = emu.command(QStringLiteral("chaosstats 1"));
    QVERIFY2(stats.startsWith(QStringLiteral("ok matched=20 faulted=%1 drop=%1 ").arg(20 - answered)),
             qPrintable(stats));
    QVERIFY2(answered > 0 && answered < 20, qPrintable(QStringLiteral("%1 of 20 answered").arg(answered)));

    // count=N ends the rule; unchaos removes one.
    QCOMPARE(emu.command(QStringLiteral("chaos * monitor * seed=1 faults=drop count=1")), QStringLiteral("ok chaos 2"));
    // count=1: the first monitor challenge request is dropped, the next is answered, and the rule
    // is gone.
    QVERIFY(!link.exchange(frame(1, 1), Device2, MonitorPort, 100));
    QVERIFY(link.exchange(frame(1, 1), Device2, MonitorPort));
    QCOMPARE(emu.command(QStringLiteral("chaos")), QStringLiteral("ok 1"));
    QCOMPARE(emu.command(QStringLiteral("unchaos 1")), QStringLiteral("ok"));
    QCOMPARE(emu.command(QStringLiteral("chaos")), QStringLiteral("ok 0"));

    const QStringList refused = {
        QStringLiteral("chaos %1 device 1,0,1").arg(Device2),                      // no seed
        QStringLiteral("chaos %1 device 1,0,1 seed=1 faults=melt").arg(Device2),   // unknown fault
        QStringLiteral("chaos %1 device 1,0,1 seed=1 from=10.1.1.1").arg(Device2), // leaves loopback
        QStringLiteral("chaos %1 device 1,0 seed=1").arg(Device2),                 // header of two bytes
        QStringLiteral("chaos 127.0.0.9 device 1,0,1 seed=1"),                     // no such device
        QStringLiteral("chaos %1 device 1,0,1 seed=1 rate=101").arg(Device2),      // rate above 100
    };
    for (const QString &line : refused)
        QVERIFY2(emu.command(line).startsWith(QLatin1String("error")), qPrintable(line));

    // The command line takes rules too; a bad one stops the start.
    EmulatorProcess bad;
    // A command-line rule without seed= fails the start.
    QVERIFY(!bad.start({Device2}, {QStringLiteral("--chaos"), QStringLiteral("* device * faults=drop")}));
    EmulatorProcess good;
    QVERIFY2(good.start({Device2}, {QStringLiteral("--chaos"), QStringLiteral("* device * seed=9")}),
             qPrintable(good.errorString()));
    QCOMPARE(good.command(QStringLiteral("chaos")), QStringLiteral("ok 1"));
}

namespace
{
// Sends `requests` InfoRequests (each answered twice, so every request has
// two datagrams to lose or delay) to a device behind a lossy path and checks
// each against the fates the wire record names: which copies arrive and no
// sooner than their delays. Returns the record's notes.
QStringList runLossy(EmulatorProcess &emu, int requests, QString *failure)
{
    Link link;
    QStringList notes;
    for (int i = 0; i < requests; ++i) {
        const qint64 sent = EmulatorProcess::monotonicMs();
        // No clean exchange comes first here, so request i is record entry i.
        link.send(frame(73, 0), Device2, DevicePort);
        if (!emu.waitForRecord(i + 1, 2000))
            return *failure = QStringLiteral("request %1 not recorded").arg(i), notes;
        const QString note = emu.record().at(i).note;
        notes << note;
        auto fail = [&](const QString &why) {
            *failure = QStringLiteral("request %1 (%2): %3").arg(i).arg(note, why);
            return notes;
        };
        QList<int> delays;
        // A note such as "lossy delay 40; lossy out-drop" gives delays [40] and one out-drop, 1 +
        // 1 = 2 fates for the two copies. "lossy in-drop" alone means the request was never
        // handled, so no copy is expected at all.
        for (const QString &part : note.split(QStringLiteral("; "))) {
            if (part.startsWith(QLatin1String("lossy delay ")))
                delays << part.mid(12).toInt();
        }
        const bool inDrop = note == QLatin1String("lossy in-drop");
        const int outDrops = int(note.count(QLatin1String("lossy out-drop")));
        if (!inDrop && delays.size() + outDrops != 2)
            return fail(QStringLiteral("not one fate per copy"));
        // Copies arrive in the order of their delays, so the shorter is expected first; each
        // receive allows its delay plus a second.
        std::sort(delays.begin(), delays.end());
        for (int delay : std::as_const(delays)) {
            const auto reply = link.receive(delay + 1000);
            if (!reply || !reply->data().startsWith(bytes({73, 0})) || !fromAddress(*reply, Device2))
                return fail(QStringLiteral("a copy did not come"));
            // Time counts from the send, so each copy must have been held at least its delay.
            const qint64 waited = EmulatorProcess::monotonicMs() - sent;
            if (waited < delay)
                return fail(QStringLiteral("a copy delayed %1 ms came after %2 ms").arg(delay).arg(waited));
        }
        // Nothing more within 150 ms, whether the request was lost or both copies came.
        if (link.receive(150))
            return fail(QStringLiteral("one datagram too many"));
    }
    return notes;
}
} // namespace

void TestEmulator::lossyPathDoesWhatTheRecordSays()
{
    QList<QStringList> runs;
    for (int seed : {7, 7, 8}) {
        EmulatorProcess emu;
        QVERIFY2(emu.start({Device2}), qPrintable(emu.errorString()));
        // twice count=all makes every handled request send two replies, so an out-drop can hit
        // either copy.
        QVERIFY(emu.command(QStringLiteral("hook %1 device 73,0,0 twice count=all").arg(Device2))
                    .startsWith(QLatin1String("ok")));
        // 25 percent loss each way and delays of 0..120 ms; the first rule gets id 1.
        QCOMPARE(emu.command(QStringLiteral("lossy %1 device seed=%2 in=25 out=25 delay=0-120").arg(Device2).arg(seed)),
                 QStringLiteral("ok lossy 1"));
        QString failure;
        const QStringList notes = runLossy(emu, 24, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        runs << notes;
        const int inDrops = int(notes.filter(QStringLiteral("lossy in-drop")).size());
        int outDrops = 0;
        for (const QString &note : notes)
            outDrops += int(note.count(QLatin1String("lossy out-drop")));
        // The stats must agree with the notes: all 24 requests draw on the way in, each request
        // that is not lost sends two replies, so out = 2 × (24 − inDrops); 5 in-drops, for
        // example, give out=38.
        QCOMPARE(emu.command(QStringLiteral("lossystats 1")),
                 QStringLiteral("ok in=24 inDropped=%1 out=%2 outDropped=%3")
                     .arg(inDrops)
                     .arg(2 * (24 - inDrops))
                     .arg(outDrops));
        if (seed == 7)
            QVERIFY2(inDrops > 0 && outDrops > 0, "seed 7 loses datagrams both ways");
    }
    QVERIFY2(runs.at(0) == runs.at(1), "the same seed gives the same fates");
    QVERIFY2(runs.at(0) != runs.at(2), "another seed gives other fates");
}

void TestEmulator::lossyPathRules()
{
    // From the scenario, on one port only: the others stay clean. A
    // datagram lost on the way in is never handled (no challenge issued).
    const QJsonObject scenario{
        {QStringLiteral("devices"),
         QJsonArray{QJsonObject{{QStringLiteral("address"), Device2},
                                {QStringLiteral("lossy"), QJsonArray{QStringLiteral("monitor seed=3 in=100")}}}}}};
    EmulatorProcess emu;
    QVERIFY2(emu.start(scenario), qPrintable(emu.errorString()));
    Link link;
    // in=100 loses every request on the monitor port before it is handled, so the monitor holds no
    // challenge while the device port, outside the rule, issued one.
    QVERIFY(!link.exchange(frame(1, 1), Device2, MonitorPort, 200));
    QVERIFY(link.exchange(frame(1, 1), Device2, DevicePort));
    const QJsonObject pending = emu.status(Device2).value(QStringLiteral("challenges")).toObject();
    QVERIFY2(pending.value(QStringLiteral("monitor")).toString().isEmpty(), "the lost request issued no challenge");
    QVERIFY(!pending.value(QStringLiteral("device")).toString().isEmpty());
    // A request lost on the way in produces no reply, so out stays 0.
    QCOMPARE(emu.command(QStringLiteral("lossystats 1")), QStringLiteral("ok in=1 inDropped=1 out=0 outDropped=0"));
    QCOMPARE(emu.command(QStringLiteral("unlossy 1")), QStringLiteral("ok"));
    QVERIFY(link.exchange(frame(1, 1), Device2, MonitorPort));
    // Once removed, the rule's id is unknown to lossystats.
    QVERIFY(emu.command(QStringLiteral("lossystats 1")).startsWith(QLatin1String("error")));

    const QStringList refused = {
        QStringLiteral("lossy %1 device").arg(Device2),                       // no seed
        QStringLiteral("lossy %1 device seed=1 in=101").arg(Device2),         // above 100
        QStringLiteral("lossy %1 device seed=1 delay=300-200").arg(Device2),  // backwards
        QStringLiteral("lossy %1 device seed=1 repeat=170-130").arg(Device2), // backwards
        QStringLiteral("lossy %1 device seed=1 loss=5").arg(Device2),         // unknown option
        QStringLiteral("lossy %1 70000 seed=1").arg(Device2),                 // no port
        QStringLiteral("lossy 127.0.0.9 device seed=1"),                      // no such device
    };
    for (const QString &line : refused)
        QVERIFY2(emu.command(line).startsWith(QLatin1String("error")), qPrintable(line));

    // Stopped before the next emulators start, since they serve the same address and ports.
    QCOMPARE(emu.stop(), 0);
    EmulatorProcess bad;
    // A command-line rule without seed= fails the start.
    QVERIFY(!bad.start({Device2}, {QStringLiteral("--lossy"), QStringLiteral("* * in=5")}));
    EmulatorProcess good;
    QVERIFY2(good.start({Device2}, {QStringLiteral("--lossy"), QStringLiteral("* firmware seed=9 out=100")}),
             qPrintable(good.errorString()));
    // out=100 on the firmware port: the challenge request arrives and is counted, and its reply is
    // always lost.
    QVERIFY(!link.exchange(frame(1, 1), Device2, FirmwarePort, 200));
    QCOMPARE(good.command(QStringLiteral("lossystats 1")), QStringLiteral("ok in=1 inDropped=0 out=1 outDropped=1"));
    QCOMPARE(good.command(QStringLiteral("unlossy all")), QStringLiteral("ok"));
}

// A device that repeats each answer: the second copy comes as late as the
// record says, after the first, and nothing more.
void TestEmulator::lossyPathRepeats()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({Device2}), qPrintable(emu.errorString()));
    // Without a delay option the first copy leaves at once, noted "lossy delay 0", and the repeat
    // follows 130..170 ms later.
    QCOMPARE(emu.command(QStringLiteral("lossy %1 device seed=4 repeat=130-170").arg(Device2)),
             QStringLiteral("ok lossy 1"));
    Link link;
    for (int i = 0; i < 3; ++i) {
        const qint64 sent = EmulatorProcess::monotonicMs();
        link.send(frame(73, 0), Device2, DevicePort);
        const auto first = link.receive(1000);
        QVERIFY2(first && first->data().startsWith(bytes({73, 0})) && fromAddress(*first, Device2),
                 "the first copy comes at once");
        QVERIFY(emu.waitForRecord(i + 1, 2000));
        const QString note = emu.record().at(i).note;
        // The repeat's milliseconds follow "lossy repeat ", 13 characters.
        const int at = int(note.indexOf(QLatin1String("lossy repeat ")));
        QVERIFY2(note.startsWith(QLatin1String("lossy delay 0")) && at > 0, qPrintable(note));
        const int repeat = note.mid(at + 13).toInt();
        QVERIFY2(repeat >= 130 && repeat <= 170, qPrintable(note));
        const auto second = link.receive(1000);
        const qint64 waited = EmulatorProcess::monotonicMs() - sent;
        QVERIFY2(second && second->data() == first->data(), "the repeat is the same datagram");
        // Time counts from the send, which precedes the first copy, so the repeat may not arrive
        // sooner than its noted delay.
        QVERIFY2(waited >= repeat, qPrintable(QStringLiteral("repeat %1 ms came after %2 ms").arg(repeat).arg(waited)));
        QVERIFY2(!link.receive(250), "one repeat, no more");
    }
    // Three replies, each with its repeat, give out=6; nothing was lost.
    QCOMPARE(emu.command(QStringLiteral("lossystats 1")), QStringLiteral("ok in=3 inDropped=0 out=6 outDropped=0"));
}

// Runs the test object under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestEmulator)
#include "tst_emulator.moc"
