// The configuration read of the main window, its late path, the editor's
// write and recovery, driven against the emulated device with no window.
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

#include "config/core/passwordblockaddend.h"
#include "exchange/challenge.h"
#include "exchange/configtransfer.h"
#include "exchange/devicelink.h"
#include "exchange/recovery.h"
#include "exchangefixture.h"
#include "link/devicepacket.h"
#include "support/spies.h"

using exch::Status;

namespace
{
// The challenge every test's device issues next, and the digest of "admin" for it.
const QByteArray FixedChallenge = QByteArray::fromHex("000102030405060708090A0B0C0D0E0F");
const QByteArray AdminDigest = QByteArray::fromHex("2B3AEEBD00F67E706F8028A1B86B097D");
// The emulated device's serial number at 127.0.0.2.
const QByteArray Serial = QByteArray::fromHex("544152000002");

// Builds the 32 hex digits of 16 bytes of `fill`, used as the 16-byte payload after a 3-byte
// header in "replace hex:" and "extra-other hex:" hook commands; for example, hex16('\x42') gives
// "42" sixteen times.
QString hex16(char fill)
{
    return QString::fromLatin1(QByteArray(16, fill).toHex());
}

// The NewPasswordBlock that tells the device to keep `password`.
QByteArray passwordBlock(const QString &password)
{
    // Builds the 16 bytes the tests place at image offset 409 so that a write keeps `password`;
    // the addend and XOR wrap modulo 256 through quint8.
    QByteArray b(16, '\0');
    const QByteArray latin = password.toLatin1();
    // Byte 0 carries the password length, XORed with the first serial byte and then raised by
    // PasswordBlockAddend.
    b[0] = char(quint8((quint8(latin.size()) ^ quint8(Serial.at(0))) + PasswordBlockAddend));
    // Bytes 1 to 15 carry the characters, so only the first 15 are kept. Past the end, c is 0, so
    // the byte becomes the serial byte plus the addend. For "admin", bytes 1 to 5 hold the letters
    // and bytes 6 to 15 hold the encoded zeros. i % 6 cycles through the 6 serial bytes, so i = 6
    // and i = 12 reuse Serial[0].
    for (int i = 1; i < 16; ++i) {
        const quint8 c = i <= latin.size() ? quint8(latin.at(i - 1)) : 0;
        b[i] = char(quint8((c ^ quint8(Serial.at(i % 6))) + PasswordBlockAddend));
    }
    return b;
}

} // namespace

// Each slot runs against a fresh emulator holding one device, whose next challenge is fixed.
// Expected digests can therefore be recomputed with exch::digestOf, and the emulator's record can
// be searched by request header.
class TestConfigTransfer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readConfig_data();
    void readConfig();
    void latePath_data();
    void latePath();
    void writeConfig_data();
    void writeConfig();
    void writeThenReadGivesTheEdits();
    void editorRecovery_data();
    void editorRecovery();
    void nothingGoesToNoDevice_data();
    void nothingGoesToNoDevice();
    void passwordDigestModes();

private:
    void commands(const QStringList &lines);
    QByteArray deviceImage();
    // The keys read from this JSON are keyCode, configWrites, recoveryCode and blocked; they let
    // checks look at device state without sending a datagram.
    QJsonObject deviceStatus() { return m_emu->status(fixture::deviceText()); }
    // Created in init() and destroyed in cleanup(), so hooks, blocks and recorded datagrams never
    // carry over from one test row to the next.
    std::unique_ptr<EmulatorProcess> m_emu;
};

void TestConfigTransfer::initTestCase()
{
    // Every exchange sends real UDP to 127.0.0.2. If broadcast left loopback, the whole run would
    // fail here before any row.
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
}

void TestConfigTransfer::init()
{
    m_emu = std::make_unique<EmulatorProcess>();
    QVERIFY2(m_emu->start({fixture::deviceText()}), qPrintable(m_emu->errorString()));
    // Fixing the challenge makes the digest in every request predictable, so tests can compare
    // request bytes 3 to 18 with digestOf(FixedChallenge, password).
    commands({QStringLiteral("set 127.0.0.2 nextChallenge ") + QString::fromLatin1(FixedChallenge.toHex())});
}

void TestConfigTransfer::cleanup()
{
    m_emu.reset();
}

void TestConfigTransfer::commands(const QStringList &lines)
{
    // Commands are sent in order, because several rows stack hooks on the same request header. Any
    // reply that does not begin with "ok" is recorded as a failure naming the command.
    for (const QString &line : lines) {
        const QString reply = m_emu->command(line);
        QVERIFY2(reply.startsWith(QLatin1String("ok")), qPrintable(line + QStringLiteral(": ") + reply));
    }
}

QByteArray TestConfigTransfer::deviceImage()
{
    const QString reply = m_emu->command(QStringLiteral("imageget 127.0.0.2"));
    // Drops the first three characters of the reply and decodes the rest as hex into the device's
    // current image.
    return QByteArray::fromHex(reply.mid(3).toLatin1());
}

void TestConfigTransfer::readConfig_data()
{
    // setup holds emulator commands run before the read. challenged says whether the read got past
    // the challenge, and responses counts the 1,0,3 digest requests the device saw.
    // expectedGaveUps lists the argument of each gaveUp signal, in order.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("challenged");
    QTest::addColumn<int>("responses");
    QTest::addColumn<QList<bool>>("expectedGaveUps");

    // Hooks are keyed by the request header the device receives: 1,0,1 is the login and 1,0,3 the
    // digest reply, as the requests() checks below confirm.
    const QString login = QStringLiteral("hook 127.0.0.2 device 1,0,1 ");
    const QString response = QStringLiteral("hook 127.0.0.2 device 1,0,3 ");
    QTest::newRow("accepted") << QStringList() << QStringLiteral("admin") << int(Status::Done) << true << 1
                              << QList<bool>();
    QTest::newRow("wrong password") << QStringList() << QStringLiteral("nimda") << int(Status::WrongPassword) << true
                                    << 1 << QList<bool>();
    QTest::newRow("device blocked") << QStringList{QStringLiteral("block 127.0.0.2")} << QStringLiteral("admin")
                                    << int(Status::Blocked) << true << 1 << QList<bool>();
    // The login is answered with a 19-byte packet of header 1,0,5 and a payload of sixteen 0x42
    // bytes. The read returns that payload as its data, as checked for unchallenged Blocked rows
    // below.
    QTest::newRow("blocked in place of the challenge")
        << QStringList{login + QStringLiteral("replace hex:010005") + hex16('\x42')} << QStringLiteral("admin")
        << int(Status::Blocked) << false << 0 << QList<bool>();
    // A verdict answers a digest, never a LoginRequest: one in place of the
    // challenge is passed over while the reads wait, and when nothing else
    // comes the login ends on it as on any answer that is no challenge:
    // nothing more is sent, and the device is not called silent.
    QTest::newRow("wrong password in place of the challenge")
        << QStringList{login + QStringLiteral("replace 1,0,4")} << QStringLiteral("admin") << int(Status::Refused)
        << false << 0 << QList<bool>{false};
    // Any answer to the login that is not a challenge ends the read as Refused, with no digest
    // sent and one gaveUp(false).
    QTest::newRow("an image in place of the challenge")
        << QStringList{login + QStringLiteral("replace 1,0,6,9,9,9")} << QStringLiteral("admin") << int(Status::Refused)
        << false << 0 << QList<bool>{false};
    // A stray image before the real challenge is skipped, so the read still completes with one
    // digest.
    QTest::newRow("an earlier login's image before the challenge")
        << QStringList{login + QStringLiteral("extra 1,0,6,9,9,9")} << QStringLiteral("admin") << int(Status::Done)
        << true << 1 << QList<bool>();
    // With the login dropped, the signals come as gaveUp(false) and then gaveUp(true), and the
    // read ends NoReply without a second login, since the requests(1, 1) check expects one.
    QTest::newRow("silent device") << QStringList{login + QStringLiteral("drop")} << QStringLiteral("admin")
                                   << int(Status::NoReply) << false << 0 << QList<bool>{false, true};
    QTest::newRow("silent after the challenge")
        << QStringList{response + QStringLiteral("drop")} << QStringLiteral("admin") << int(Status::NoReply) << true
        << 1 << QList<bool>{false, true};
    // A reply shortened to 1202 bytes is not taken as the image. The read reports NoReply without
    // emitting gaveUp.
    QTest::newRow("image cut short") << QStringList{response + QStringLiteral("length 1202")} << QStringLiteral("admin")
                                     << int(Status::NoReply) << true << 1 << QList<bool>();
    // A challenge sent from another address is ignored; only the device's own challenge is
    // answered.
    QTest::newRow("a challenge from another address first")
        << QStringList{login + QStringLiteral("extra-other hex:010002") + hex16('\x77')} << QStringLiteral("admin")
        << int(Status::Done) << true << 1 << QList<bool>();
    // Delaying the image by 450 ms misses the first wait, giving one gaveUp(false), and the retry
    // still receives it and completes as Done.
    QTest::newRow("the image in the retry")
        << QStringList{response + QStringLiteral("delay 450")} << QStringLiteral("admin") << int(Status::Done) << true
        << 1 << QList<bool>{false};
}

void TestConfigTransfer::readConfig()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(bool, challenged);
    QFETCH(int, responses);
    QFETCH(QList<bool>, expectedGaveUps);
    commands(setup);
    // Captured before the read so the image and key the device hands out can be compared with what
    // the read returns.
    const QByteArray image = deviceImage();
    const QString key = deviceStatus().value(QStringLiteral("keyCode")).toString();

    DeviceLink link;
    link.setDestination(fixture::Device);
    QSignalSpy gaveUp(&link, &DeviceLink::gaveUp);
    QElapsedTimer t;
    t.start();
    const exch::ConfigRead r = exch::readConfig(link, password);
    const qint64 took = t.elapsed();

    // pending would mean an unrelated answer passed the read to packet slot 3; latePath covers
    // that case.
    QVERIFY2(!r.pending, "nothing unrelated came");
    QCOMPARE(int(r.outcome.status), status);
    QCOMPARE(r.challenged, challenged);
    QCOMPARE(gaveUps(gaveUp), expectedGaveUps);
    QVERIFY2(!link.packetTimerRunning(exch::PacketSlot::ConfigReply), "every ending stops packet slot 3");
    // Only an immediate answer is held to 190 ms; rows with a retry have their timing shown
    // through gaveUp instead.
    if (r.outcome.status == Status::Done) {
        QCOMPARE(r.outcome.data, image);
        if (expectedGaveUps.isEmpty())
            QVERIFY2(took < 190, qPrintable(QStringLiteral("an answer at once took %1 ms").arg(took)));
    }
    // A Blocked read returns the device's keyCode when the block came after the digest, and the
    // replaced payload when it came in place of the challenge.
    if (status == int(Status::Blocked))
        QCOMPARE(r.outcome.data.toHex().toUpper(),
                 challenged ? key.toLatin1().toUpper() : QByteArray(16, '\x42').toHex().toUpper());

    // Each row expects exactly one login of MainLength with zeros after the header, so retries
    // never repeat the login.
    const auto requests = m_emu->requests(1, 1);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).bytes.size(), packet::MainLength);
    QVERIFY(fixture::zeroFrom(requests.at(0).bytes, 3));
    // Each digest reply carries digestOf(FixedChallenge, password) at bytes 3 to 18 and zeros from
    // byte 19 to the end.
    const auto sent = m_emu->requests(1, 3);
    QCOMPARE(sent.size(), responses);
    if (responses) {
        QCOMPARE(sent.at(0).bytes.size(), packet::MainLength);
        QCOMPARE(sent.at(0).bytes.mid(3, 16), exch::digestOf(FixedChallenge, password));
        QVERIFY(fixture::zeroFrom(sent.at(0).bytes, 19));
    }
}

void TestConfigTransfer::latePath_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("missesAfterRead");
    // With -1, the tick counter starts at 0.
    QTest::addColumn<int>("startMisses"); // -1: as the read left them
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("ticks");

    const QString response = QStringLiteral("hook 127.0.0.2 device 1,0,3 ");
    // The device sends an unrelated 9,0,9 datagram ahead of its real answer to the digest.
    // readConfig then returns pending and leaves slot 3 running.
    const QString unrelated = response + QStringLiteral("extra 9,0,9");
    QTest::newRow("unrelated first, then the image")
        << QStringList{unrelated} << QStringLiteral("admin") << 0 << -1 << int(Status::Done) << 1;
    QTest::newRow("unrelated first, then wrong password")
        << QStringList{unrelated} << QStringLiteral("nimda") << 0 << -1 << int(Status::WrongPassword) << 1;
    QTest::newRow("unrelated first, then blocked") << QStringList{QStringLiteral("block 127.0.0.2"), unrelated}
                                                   << QStringLiteral("admin") << 0 << -1 << int(Status::Blocked) << 1;
    QTest::newRow("unrelated first, then another unrelated")
        << QStringList{unrelated, response + QStringLiteral("replace 7,0,7")} << QStringLiteral("admin") << 0 << -1
        << int(Status::Refused) << 1;
    // A first read that failed (strict) stopped the slot: it must run again.
    QTest::newRow("unrelated, late, after a failed first read")
        << QStringList{unrelated, response + QStringLiteral("delay 450")} << QStringLiteral("admin") << 51 << -1
        << int(Status::Done) << 1;
    // Starting the counter at 49 with the answer lost means two silent ticks carry it past
    // MissLimit, ending as NoReply.
    QTest::newRow("unrelated first, then nothing past 50 misses")
        << QStringList{unrelated, response + QStringLiteral("lose")} << QStringLiteral("admin") << 0 << 49
        << int(Status::NoReply) << 2;
}

void TestConfigTransfer::latePath()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, password);
    QFETCH(int, missesAfterRead);
    QFETCH(int, startMisses);
    QFETCH(int, status);
    QFETCH(int, ticks);
    commands(setup);
    const QByteArray image = deviceImage();

    DeviceLink link;
    link.setDestination(fixture::Device);
    const exch::ConfigRead r = exch::readConfig(link, password);
    // These checks establish the state configReplyTick starts from: slot 3 running, miss count
    // zero and strict mode off.
    QVERIFY2(r.pending, "an unrelated answer leaves the read to packet slot 3");
    QVERIFY(r.challenged);
    QVERIFY2(link.packetTimerRunning(exch::PacketSlot::ConfigReply), "someone must take the late answer");
    QVERIFY2(link.missCount() == 0 && !link.strict(), "the read's own rule ended with it");
    Q_UNUSED(missesAfterRead);
    // silentTicks is handed to configReplyTick by pointer and counts ticks with no datagram. The
    // checks below expect it above MissLimit on NoReply and 0 otherwise.
    int silentTicks = startMisses >= 0 ? startMisses : 0;

    std::optional<exch::Outcome> result;
    int seen = 0;
    // Ticks of other slots are ignored, and once a result exists later ticks are too, so seen
    // counts exactly the ticks that led to the outcome.
    connect(&link, &DeviceLink::packetTick, this, [&](exch::PacketSlot slot) {
        if (slot != exch::PacketSlot::ConfigReply || result)
            return;
        ++seen;
        result = exch::configReplyTick(link, &silentTicks);
    });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
    QCOMPARE(int(result->status), status);
    QCOMPARE(seen, ticks);
    // Whatever the outcome, configReplyTick must stop slot 3 itself.
    QVERIFY2(!link.packetTimerRunning(exch::PacketSlot::ConfigReply), "the late path ends with its first datagram");
    if (status == int(Status::Done)) {
        QCOMPARE(result->data, image);
        // The link's last reply keeps the full receive buffer, with the image as its first
        // ImageSize bytes.
        QCOMPARE(link.lastReply().left(packet::ImageSize), image);
        QCOMPARE(link.lastReply().size(), DeviceLink::BufferSize);
    }
    if (status == int(Status::NoReply))
        QVERIFY(silentTicks > exch::MissLimit);
    else
        QCOMPARE(silentTicks, 0);
    // The late path waits without sending, so the single digest from readConfig stays the only
    // one.
    QCOMPARE(m_emu->requests(1, 3).size(), 1);
}

void TestConfigTransfer::writeConfig_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    // writes counts the 1,0,9 write requests the device saw. stored says whether the device
    // counted a config write and kept the edited bytes.
    QTest::addColumn<int>("writes");
    QTest::addColumn<bool>("stored");

    const QString login = QStringLiteral("hook 127.0.0.2 device 1,0,1 ");
    const QString write = QStringLiteral("hook 127.0.0.2 device 1,0,9 ");
    QTest::newRow("accepted") << QStringList() << QStringLiteral("admin") << int(Status::Done) << 1 << true;
    QTest::newRow("wrong password") << QStringList() << QStringLiteral("nimda") << int(Status::WrongPassword) << 1
                                    << false;
    QTest::newRow("device blocked") << QStringList{QStringLiteral("block 127.0.0.2")} << QStringLiteral("admin")
                                    << int(Status::Blocked) << 1 << false;
    QTest::newRow("blocked in place of the challenge")
        << QStringList{login + QStringLiteral("replace hex:010005") + hex16('\x42')} << QStringLiteral("admin")
        << int(Status::Blocked) << 0 << false;
    // A challenge of the 2,0,x family in place of the login answer is not accepted, so no write is
    // sent.
    QTest::newRow("a log challenge in place of the challenge")
        << QStringList{login + QStringLiteral("replace hex:020002") + hex16('\x11')} << QStringLiteral("admin")
        << int(Status::Refused) << 0 << false;
    QTest::newRow("wrong password in place of the challenge")
        << QStringList{login + QStringLiteral("replace 1,0,4")} << QStringLiteral("admin") << int(Status::Refused) << 0
        << false;
    // A refusal arriving before the challenge is skipped, and the write goes through.
    QTest::newRow("an earlier refusal before the challenge")
        << QStringList{login + QStringLiteral("extra 1,0,4")} << QStringLiteral("admin") << int(Status::Done) << 1
        << true;
    // Only a foreign challenge arrives and the device's own answer is lost, so the write ends
    // NoReply without sending the image.
    QTest::newRow("a challenge from another address only")
        << QStringList{login + QStringLiteral("extra-other hex:010002") + hex16('\x11'), login + QStringLiteral("lose")}
        << QStringLiteral("admin") << int(Status::NoReply) << 0 << false;
    QTest::newRow("silent device") << QStringList{login + QStringLiteral("drop")} << QStringLiteral("admin")
                                   << int(Status::NoReply) << 0 << false;
    QTest::newRow("silent after the write")
        << QStringList{write + QStringLiteral("drop")} << QStringLiteral("admin") << int(Status::NoReply) << 1 << false;
    // The device has already stored the image when its answer is replaced, so stored is true even
    // though the status is Refused.
    QTest::newRow("an unlisted answer") << QStringList{write + QStringLiteral("replace 1,0,7")}
                                        << QStringLiteral("admin") << int(Status::Refused) << 1 << true;
    QTest::newRow("an answer of another family") << QStringList{write + QStringLiteral("replace 2,0,3")}
                                                 << QStringLiteral("admin") << int(Status::Refused) << 1 << true;
}

void TestConfigTransfer::writeConfig()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(int, writes);
    QFETCH(bool, stored);
    commands(setup);
    const QByteArray before = deviceImage();
    QByteArray image = before;
    // Changes five bytes at offset 463 so the check below can tell whether the device took the
    // write.
    image.replace(463, 5, QByteArray("\x04Lab1", 5));
    // A password block that keeps "admin", so the stored image does not change the password later
    // tests log in with.
    image.replace(409, 16, passwordBlock(QStringLiteral("admin")));

    // The editor's link is used here; its login and write requests are EditorLength long, as
    // checked below.
    DeviceLink *link = DeviceLink::forEditor(this);
    link->setDestination(fixture::Device);
    const exch::Outcome o = exch::writeConfig(*link, image, password);
    delete link;
    QCOMPARE(int(o.status), status);
    QCOMPARE(deviceStatus().value(QStringLiteral("configWrites")).toInt(), stored ? 1 : 0);
    QCOMPARE(deviceImage().mid(463, 5), stored ? QByteArray("\x04Lab1", 5) : before.mid(463, 5));

    const auto logins = m_emu->requests(1, 1);
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.at(0).bytes.size(), packet::EditorLength);
    QVERIFY(fixture::zeroFrom(logins.at(0).bytes, 3));
    const auto sent = m_emu->requests(1, 9);
    QCOMPARE(sent.size(), writes);
    if (writes) {
        const QByteArray w = sent.at(0).bytes;
        QCOMPARE(w.size(), packet::EditorLength);
        QCOMPARE(w.mid(3, 16), exch::digestOf(FixedChallenge, password));
        // The write carries the digest at bytes 3 to 18 and the image's first 1181 bytes from byte
        // 19. Together with the size check, this fixes EditorLength at 19 + 1181 = 1200.
        QCOMPARE(w.mid(19), image.left(1181));
    }
}

void TestConfigTransfer::writeThenReadGivesTheEdits()
{
    const QByteArray before = deviceImage();
    QByteArray edited = before;
    edited.replace(463, 5, QByteArray("\x04Lab1", 5));
    // Flips one more byte elsewhere in the image so the read-back is checked beyond the single
    // field.
    edited[100] = char(before.at(100) ^ 0x5A);
    edited.replace(409, 16, passwordBlock(QStringLiteral("admin")));
    // Bytes the device keeps as its own: the serial, the private tail.
    edited[945] = char(0xEE);
    // Byte 1150 lies inside the 1181 bytes the write sends, yet falls in the tail restored from
    // `before` at offset 1098 below.
    edited[1150] = char(0xEE);

    DeviceLink *editor = DeviceLink::forEditor(this);
    editor->setDestination(fixture::Device);
    QCOMPARE(int(exch::writeConfig(*editor, edited, QStringLiteral("admin")).status), int(Status::Done));
    delete editor;

    // The read uses a separate main-window link, so the data must come from the device's stored
    // image and not from the editor link.
    DeviceLink main;
    main.setDestination(fixture::Device);
    const exch::ConfigRead r = exch::readConfig(main, QStringLiteral("admin"));
    QCOMPARE(int(r.outcome.status), int(Status::Done));
    const QByteArray after = r.outcome.data;
    QCOMPARE(after.size(), packet::ImageSize);
    QByteArray expected = edited;
    expected.replace(409, 16, QByteArray(16, '\0')); // the device never hands its password back
    expected[945] = before.at(945);
    // Everything from offset 1098 onward comes back as the device had it before the write.
    expected.replace(1098, 102, before.mid(1098));
    for (int i = 0; i < packet::ImageSize; ++i)
        QVERIFY2(after.at(i) == expected.at(i), qPrintable(QStringLiteral("image byte %1 differs").arg(i)));
}

void TestConfigTransfer::editorRecovery_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<bool>("rightCode");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("blockedAfter");
    const QString block = QStringLiteral("block 127.0.0.2");
    QTest::newRow("right code") << QStringList{block} << true << int(Status::Done) << false;
    QTest::newRow("wrong code") << QStringList{block} << false << int(Status::Refused) << true;
    QTest::newRow("not blocked") << QStringList() << false << int(Status::Refused) << false;
    QTest::newRow("an unlisted answer") << QStringList{block,
                                                       QStringLiteral("hook 127.0.0.2 device 2,0,7 replace 2,0,9")}
                                        << true << int(Status::Refused) << false;
    QTest::newRow("silent device") << QStringList{block, QStringLiteral("hook 127.0.0.2 device 2,0,7 drop")} << true
                                   << int(Status::NoReply) << true;
}

void TestConfigTransfer::editorRecovery()
{
    QFETCH(QStringList, setup);
    QFETCH(bool, rightCode);
    QFETCH(int, status);
    QFETCH(bool, blockedAfter);
    commands(setup);
    // The right code is the device's own recoveryCode. The wrong one is sixteen 0x01 bytes, and
    // both are 16 bytes long.
    const QByteArray code =
        rightCode ? QByteArray::fromHex(deviceStatus().value(QStringLiteral("recoveryCode")).toString().toLatin1())
                  : QByteArray(16, '\x01');
    QCOMPARE(code.size(), 16);

    DeviceLink *link = DeviceLink::forEditor(this);
    link->setDestination(fixture::Device);
    QElapsedTimer t;
    t.start();
    QCOMPARE(int(exch::editorRecovery(*link, code).status), status);
    if (status == int(Status::NoReply))
        QVERIFY2(t.elapsed() >= 1290 && t.elapsed() < 1700, qPrintable(QString::number(t.elapsed())));
    delete link;
    QCOMPARE(deviceStatus().value(QStringLiteral("blocked")).toBool(), blockedAfter);
    // Each row sends exactly one 2,0,7 request holding the code at bytes 3 to 18, followed by
    // zeros.
    const auto sent = m_emu->requests(2, 7);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).bytes.size(), packet::EditorLength);
    QCOMPARE(sent.at(0).bytes.mid(3, 16), code);
    QVERIFY(fixture::zeroFrom(sent.at(0).bytes, 19));
}

void TestConfigTransfer::nothingGoesToNoDevice_data()
{
    QTest::addColumn<quint32>("address");
    QTest::addColumn<int>("op");
    // Covers the broadcast address, zero and a multicast address for each of the three operations.
    for (const quint32 a : {0xFFFFFFFFu, 0u, 0xE0000001u})
        for (int op = 0; op < 3; ++op)
            QTest::addRow("%s, op %d", qPrintable(QHostAddress(a).toString()), op) << a << op;
}

void TestConfigTransfer::nothingGoesToNoDevice()
{
    QFETCH(quint32, address);
    QFETCH(int, op);
    // Operation 0 is the main window's read on a plain link. Operations 1 and 2 are the editor's
    // write and recovery on an editor link.
    DeviceLink *link = op == 0 ? new DeviceLink(this) : DeviceLink::forEditor(this);
    link->setDestination(address);
    exch::Outcome o;
    if (op == 0)
        o = exch::readConfig(*link, QStringLiteral("admin")).outcome;
    else if (op == 1)
        o = exch::writeConfig(*link, deviceImage(), QStringLiteral("admin"));
    else
        o = exch::editorRecovery(*link, QByteArray(16, '\0'));
    delete link;
    QCOMPARE(int(o.status), int(Status::NotDevice));
    // Gives any stray datagram time to reach the emulator before the record is checked.
    QTest::qWait(50);
    QVERIFY2(m_emu->record().isEmpty(), "nothing may be sent to a broadcast or null address");
}

void TestConfigTransfer::passwordDigestModes()
{
    DeviceLink link;
    link.setDestination(fixture::Device);
    // The send length is set to the firmware length first, to show that each mode resets it.
    link.setSendLength(packet::FirmwarePacketLength);
    QByteArray code = FixedChallenge;
    // With send mode off, the challenge in `code` is replaced by the digest and the send length
    // returns to MainLength, but nothing is sent.
    exch::passwordDigest(link, &code, QStringLiteral("admin"), false);
    QCOMPARE(code, AdminDigest);
    QCOMPARE(link.sendLength(), packet::MainLength);
    QVERIFY(m_emu->record().isEmpty());

    code = FixedChallenge;
    link.setSendLength(packet::FirmwarePacketLength);
    // With send mode on, `code` is left unchanged. The digest goes out in a 1,0,3 request on
    // DevicePort and slot 3 is started to wait for the reply.
    exch::passwordDigest(link, &code, QStringLiteral("admin"), true);
    QCOMPARE(code, FixedChallenge);
    QVERIFY2(link.packetTimerRunning(exch::PacketSlot::ConfigReply), "send mode starts packet slot 3");
    // Stopping the timers keeps slot 3 from ticking while the test waits for the datagram.
    link.StopPacketTimers();
    QVERIFY(m_emu->waitForRecord(1, 2000));
    const auto sent = m_emu->requests(1, 3, packet::DevicePort);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).bytes.size(), packet::MainLength);
    QCOMPARE(sent.at(0).bytes.mid(3, 16), AdminDigest);
}

QTEST_GUILESS_MAIN(TestConfigTransfer)
#include "tst_configtransfer.moc"
