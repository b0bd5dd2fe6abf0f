// The firmware login and packet pump against an emulated device, with no
// window: what the device receives and how each exchange ends. Runs inside
// its own network namespace (tests/netns-run.sh).
#include <QtTest>

#include "emulator/client/emulatorprocess.h"
#include "exchange/devicelink.h"
#include "exchange/firmwareops.h"
#include "firmware/emulatedfirmware.h"
#include "firmware/firmwarefixture.h"
#include "firmware/pumprun.h"
#include "link/devicepacket.h"
#include "link/logindigest.h"

Q_DECLARE_METATYPE(exch::Status)
Q_DECLARE_METATYPE(exch::PumpStep)

using fwfixture::checkPackets;
using fwfixture::paddedPayload;
using fwfixture::PumpRun;
using fwfixture::pumpUntilEnd;

namespace
{
const QString Device = QStringLiteral("127.0.0.2");
constexpr std::uint32_t DeviceAddress = 0x7F000002u;

FirmwareFile fileOf(std::uint32_t payloadLength, std::uint8_t model = 0)
{
    FirmwareFile file;
    QString message;
    if (!readFirmwareFile(fwfixture::makeFile(payloadLength, nullptr, model), QString(), &file, &message))
        qFatal("fixture refused: %s", qPrintable(message));
    return file;
}

} // namespace

class TestFirmwareOps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loginWire();
    void login_data();
    void login();
    void refusesNoSingleDevice_data();
    void refusesNoSingleDevice();
    void upload_data();
    void upload();
    void earlierExchangeLeavesNoRuleBehind_data();
    void earlierExchangeLeavesNoRuleBehind();
};

void TestFirmwareOps::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
}

void TestFirmwareOps::loginWire()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({Device + QStringLiteral(",password=secret")}), qPrintable(emu.errorString()));
    QCOMPARE(emu.command(QStringLiteral("set %1 nextChallenge 000102030405060708090A0B0C0D0E0F").arg(Device)),
             QStringLiteral("ok"));
    DeviceLink link;
    link.setDestination(DeviceAddress);
    const FirmwareFile file = fileOf(3000, 0x33);
    const exch::Outcome outcome = exch::firmwareLogin(link, file, QStringLiteral("secret"));
    QCOMPARE(outcome.status, exch::Status::Done);

    const auto requests = emu.requests(1, 1, packet::FirmwarePort);
    const auto logins = emu.requests(1, 3, packet::FirmwarePort);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(logins.size(), 1);
    QCOMPARE(requests.at(0).bytes, packet::makeRequest(packet::LoginRequest, 1203));
    const QByteArray login = logins.at(0).bytes;
    QCOMPARE(login.size(), 1203);
    QCOMPARE(logins.at(0).destination.toString(), Device);
    unsigned char challenge[16];
    for (int i = 0; i < 16; ++i)
        challenge[i] = static_cast<unsigned char>(i);
    unsigned char digest[16];
    loginDigest(challenge, QStringLiteral("secret"), digest);
    QCOMPARE(login.mid(3, 16), QByteArray(reinterpret_cast<const char *>(digest), 16));
    QCOMPARE(login.mid(19, 8), QByteArray::fromHex("33020713") + QByteArray::fromHex("00000bb8"));
    QCOMPARE(login.mid(27), QByteArray(1203 - 27, '\0'));
    QCOMPARE(emu.status(Device).value(QStringLiteral("fwLength")).toInt(), 3000);
}

void TestFirmwareOps::login_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("password");
    QTest::addColumn<exch::Status>("status");
    QTest::addColumn<int>("firmwareLogins");

    const QString admin = QStringLiteral("admin");
    QTest::newRow("accepted") << QStringList() << admin << exch::Status::Done << 1;
    QTest::newRow("wrong password") << QStringList() << QStringLiteral("nimda") << exch::Status::WrongPassword << 1;
    QTest::newRow("blocked device") << QStringList{QStringLiteral("block 127.0.0.2")} << admin << exch::Status::Blocked
                                    << 1;
    QTest::newRow("firmware for another model")
        << QStringList{QStringLiteral("set 127.0.0.2 model 9")} << admin << exch::Status::Refused << 1;
    // Only a real challenge is answered with the digest.
    QTest::newRow("no challenge") << QStringList{QStringLiteral("hook 127.0.0.2 firmware 1,0,1 replace 1,0,3,5")}
                                  << admin << exch::Status::Refused << 0;
    QTest::newRow("blocked in place of the challenge")
        << QStringList{QStringLiteral(
               "hook 127.0.0.2 firmware 1,0,1 replace 1,0,5,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16")}
        << admin << exch::Status::Blocked << 0;
    QTest::newRow("challenge from another address first")
        << QStringList{QStringLiteral(
               "hook 127.0.0.2 firmware 1,0,1 extra-other 1,0,2,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9")}
        << admin << exch::Status::Done << 1;
    QTest::newRow("challenge late, within the second wait")
        << QStringList{QStringLiteral("hook 127.0.0.2 firmware 1,0,1 delay 600")} << admin << exch::Status::Done << 1;
    QTest::newRow("silent device") << QStringList{QStringLiteral("hook 127.0.0.2 firmware 1,0,1 drop count=all")}
                                   << admin << exch::Status::NoReply << 0;
    // A challenge answers a LoginRequest, never the digest.
    const QString otherChallenge = QStringLiteral("1,0,2,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9");
    QTest::newRow("second challenge, then the verdict")
        << QStringList{QStringLiteral("hook 127.0.0.2 firmware 1,0,3 extra ") + otherChallenge}
        << QStringLiteral("nimda") << exch::Status::WrongPassword << 1;
    QTest::newRow("a challenge in place of the verdict")
        << QStringList{QStringLiteral("hook 127.0.0.2 firmware 1,0,3 replace ") + otherChallenge}
        << QStringLiteral("nimda") << exch::Status::NoReply << 1;
    QTest::newRow("silent after the login")
        << QStringList{QStringLiteral("hook 127.0.0.2 firmware 1,0,3 drop")} << admin << exch::Status::NoReply << 1;
}

void TestFirmwareOps::login()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, password);
    QFETCH(exch::Status, status);
    QFETCH(int, firmwareLogins);

    EmulatorProcess emu;
    QVERIFY2(emu.start({Device}), qPrintable(emu.errorString()));
    for (const QString &line : setup)
        QVERIFY2(emu.command(line).startsWith(QLatin1String("ok")), qPrintable(line));
    DeviceLink link;
    link.setDestination(DeviceAddress);
    const exch::Outcome outcome = exch::firmwareLogin(link, fileOf(100), password);
    QCOMPARE(outcome.status, status);
    QCOMPARE(emu.requests(1, 3, packet::FirmwarePort).size(), firmwareLogins);

    const QJsonObject state = emu.status(Device);
    QCOMPARE(state.value(QStringLiteral("fwSession")).toBool(), status == exch::Status::Done);
    if (status == exch::Status::Blocked && firmwareLogins == 1)
        QCOMPARE(outcome.data.toHex().toUpper(),
                 state.value(QStringLiteral("keyCode")).toString().toUpper().toLatin1());
    if (status == exch::Status::Refused)
        QCOMPARE(exch::isFirmwareRefused(outcome.data), firmwareLogins == 1);
}

void TestFirmwareOps::refusesNoSingleDevice_data()
{
    QTest::addColumn<quint32>("destination");
    QTest::newRow("255.255.255.255") << 0xFFFFFFFFu;
    QTest::newRow("0.0.0.0") << 0u;
    QTest::newRow("224.0.0.1") << 0xE0000001u;
}

void TestFirmwareOps::refusesNoSingleDevice()
{
    QFETCH(quint32, destination);
    EmulatorProcess emu;
    QVERIFY2(emu.start({Device}), qPrintable(emu.errorString()));
    DeviceLink link;
    link.setDestination(destination);
    QCOMPARE(exch::firmwareLogin(link, fileOf(100), QStringLiteral("admin")).status, exch::Status::NotDevice);
    QTest::qWait(100);
    QVERIFY2(emu.record().isEmpty(), "nothing of an upload is broadcast");
}

void TestFirmwareOps::upload_data()
{
    QTest::addColumn<int>("packets");
    QTest::addColumn<QStringList>("hooks");
    QTest::addColumn<exch::PumpStep>("end");
    QTest::addColumn<int>("index");  // packet index the pump ends at
    QTest::addColumn<int>("stored"); // packets the device keeps
    QTest::addColumn<int>("minTicks");
    QTest::addColumn<int>("maxTicks");
    QTest::addColumn<int>("period"); // ms from tick to tick; 0: back to back

    using S = exch::PumpStep;
    const QString fw = QStringLiteral("hook 127.0.0.2 firmware 2,0,1 ");
    QTest::newRow("255 packets") << 255 << QStringList() << S::Complete << 254 << 255 << 255 << 255 << 0;
    QTest::newRow("255 packets, every ack twice")
        << 255 << QStringList{fw + QStringLiteral("twice count=all")} << S::Complete << 254 << 255 << 255 << 255 << 0;
    // Devices that put 0 in every acknowledgement's index byte.
    const QString zero = QStringLiteral("set 127.0.0.2 ackIndex 0");
    // Until its answer to packet 1 names 0, such a device may be one that
    // echoes and repeats the answer to packet 0: packet 1 goes once more
    // when nothing of packet 0 can come any longer.
    QTest::newRow("255 packets, index 0") << 255 << QStringList{zero} << S::Complete << 254 << 255 << 256 << 256 << 0;
    // Both copies of an acknowledgement name packet 0: once the device has
    // answered more often than it got packets, each packet waits until no
    // copy of the answer before can come.
    QTest::newRow("16 packets, index 0, every ack twice")
        << 16 << QStringList{zero, fw + QStringLiteral("twice count=all")} << S::Complete << 15 << 16 << 17 << 17
        << 100;
    // The late acknowledgement is dropped before the next packet goes.
    QTest::newRow("index 0, ack of packet 2 300 ms late")
        << 8 << QStringList{zero, fw + QStringLiteral("delay 300 at=2")} << S::Complete << 7 << 8 << 10 << 10 << 0;
    QTest::newRow("one packet") << 1 << QStringList() << S::Complete << 0 << 1 << 1 << 1 << 0;
    // A late ack: packet 3 goes again and its repeat is acknowledged; the
    // late ack of 3 then arrives while packet 4, which the device never got,
    // is in flight. Taking it would skip packet 4.
    QTest::newRow("late ack while the next packet is lost")
        << 8 << QStringList{fw + QStringLiteral("delay 260 at=3"), fw + QStringLiteral("drop at=4")} << S::Complete << 7
        << 8 << 10 << 10 << 0;
    // The device seemed not to echo: both answers to packet 1 name 0, and
    // the second is taken. Then, with packet 2's own answer lost, answers
    // naming 1 and 0 come: the device echoes after all, and packet 2 goes
    // again until its own echo comes.
    QTest::newRow("answer naming 0 taken for packet 1, then one naming 1")
        << 8
        << QStringList{fw + QStringLiteral("ackindex 0 at=1 count=2"), fw + QStringLiteral("lose at=2"),
                       fw + QStringLiteral("extra 2,0,1,1,23,5 at=2"), fw + QStringLiteral("extra 2,0,1,0,23,5 at=2")}
        << S::Complete << 7 << 8 << 10 << 10 << 0;
    QTest::newRow("one ack with a wrong index")
        << 8 << QStringList{fw + QStringLiteral("ackindex 77 at=2")} << S::Complete << 7 << 8 << 9 << 9 << 0;
    // The device stores packet 2 but acknowledges it as packet 1, every time.
    QTest::newRow("packet 2 acknowledged as packet 1")
        << 8 << QStringList{fw + QStringLiteral("ackindex 1 at=2 count=all")} << S::TimedOut << 2 << 3 << 53 << 53 << 0;
    QTest::newRow("crc error at packet 3")
        << 8 << QStringList{fw + QStringLiteral("ackcode 0x62 at=3")} << S::CrcError << 3 << 4 << 4 << 4 << 0;
    QTest::newRow("not for this device at packet 2")
        << 8 << QStringList{fw + QStringLiteral("ackcode 0x76 at=2")} << S::WrongFirmware << 2 << 3 << 3 << 3 << 0;
    QTest::newRow("blocked during the upload")
        << 8 << QStringList{fw + QStringLiteral("ackcode 0x17 at=5")} << S::Blocked << 5 << 6 << 6 << 6 << 0;
    QTest::newRow("last packet not confirmed")
        << 4 << QStringList{fw + QStringLiteral("ackcode 5 at=3")} << S::Unconfirmed << 4 << 4 << 4 << 4 << 0;
    QTest::newRow("silent at packet 0") << 4 << QStringList{fw + QStringLiteral("drop at=0 count=all")} << S::TimedOut
                                        << 0 << 0 << 51 << 51 << 0;
    QTest::newRow("silent at packet 1") << 4 << QStringList{fw + QStringLiteral("drop at=1 count=all")} << S::TimedOut
                                        << 1 << 1 << 52 << 52 << 0;
    // Every packet went; the last one's answer never came (a device that
    // restarted on it): the upload is unconfirmed, not a silent device.
    QTest::newRow("silent at packet 254") << 255 << QStringList{fw + QStringLiteral("drop at=254 count=all")}
                                          << S::Unconfirmed << 254 << 254 << 305 << 305 << 0;
    // Every answer the pump reads has its code read, also one that comes
    // after its packet's window, before the next send (the next tick late)
    // or while the pump holds: the device's "complete" (it answers nothing
    // more) and its refusals end the upload.
    QTest::newRow("complete after the window, the next tick late")
        << 4 << QStringList{fw + QStringLiteral("delay 260 at=3")} << S::Complete << 3 << 4 << 5 << 5 << 300;
    const QList<std::pair<int, S>> refusals = {{0x76, S::WrongFirmware}, {0x17, S::Blocked}, {0x62, S::CrcError}};
    for (const auto &[code, step] : refusals) {
        const QString ack = fw + QStringLiteral("ackcode %1 at=3").arg(code);
        QTest::newRow(qPrintable(QStringLiteral("0x%1 after the window, the next tick late").arg(code, 0, 16)))
            << 8 << QStringList{ack, fw + QStringLiteral("delay 260 at=3")} << step << 3 << 4 << 5 << 5 << 300;
        // Packet 3 goes twice; the answer to the second copy may stand in
        // for the first's, so the pump holds, and the first copy's answer
        // comes meanwhile.
        QTest::newRow(qPrintable(QStringLiteral("index 0, 0x%1 while the pump holds").arg(code, 0, 16)))
            << 8 << QStringList{zero, ack, fw + QStringLiteral("delay 450 at=3")} << step << 3 << 4 << 6 << 6 << 0;
    }
    // Silence now and then is only a repeated packet.
    QTest::newRow("silent for 50 ticks at packet 1")
        << 4 << QStringList{fw + QStringLiteral("drop at=1 count=50")} << S::Complete << 3 << 4 << 54 << 54 << 0;
}

void TestFirmwareOps::upload()
{
    QFETCH(int, packets);
    QFETCH(QStringList, hooks);
    QFETCH(exch::PumpStep, end);
    QFETCH(int, index);
    QFETCH(int, stored);
    QFETCH(int, minTicks);
    QFETCH(int, maxTicks);
    QFETCH(int, period);

    EmulatorProcess emu;
    QVERIFY2(emu.start({Device}), qPrintable(emu.errorString()));
    DeviceLink link;
    link.setDestination(DeviceAddress);
    const FirmwareFile file = fileOf(fwfixture::fullPackets(packets) - (packets > 1 ? 100 : 0));
    QCOMPARE(file.packetCount(), packets);
    QCOMPARE(exch::firmwareLogin(link, file, QStringLiteral("admin")).status, exch::Status::Done);
    for (const QString &line : hooks)
        QVERIFY2(emu.command(line).startsWith(QLatin1String("ok")), qPrintable(line));

    const PumpRun run = pumpUntilEnd(link, file, 1000, period);
    QCOMPARE(run.end, end);
    QCOMPARE(run.index, index);
    QVERIFY2(run.ticks >= minTicks && run.ticks <= maxTicks,
             qPrintable(QStringLiteral("%1 ticks, expected %2 to %3").arg(run.ticks).arg(minTicks).arg(maxTicks)));

    const QString order = checkPackets(emu, file, Device);
    QVERIFY2(order.isEmpty(), qPrintable(order));
    // A tick that ends on an answer read before its send sends nothing.
    const int sends = int(emu.requests(2, 1, packet::FirmwarePort).size());
    QVERIFY2(sends == run.ticks || (sends == run.ticks - 1 && end != exch::PumpStep::TimedOut),
             qPrintable(QStringLiteral("%1 packets sent in %2 ticks").arg(sends).arg(run.ticks)));
    const QByteArray payload = fwfixture::storedPayload(emu, Device);
    QVERIFY2(payload == paddedPayload(file, stored),
             qPrintable(QStringLiteral("the device keeps %1 bytes, not the file's first %2 packets")
                            .arg(payload.size())
                            .arg(stored)));
    for (const RecordedDatagram &d : emu.record())
        QVERIFY2(d.destination.toString() == Device, "nothing of an upload is broadcast");
    QCOMPARE(link.sendLength(), packet::MainLength);
}

void TestFirmwareOps::earlierExchangeLeavesNoRuleBehind_data()
{
    QTest::addColumn<bool>("strict");
    QTest::addColumn<int>("misses");
    QTest::newRow("strict, as an on-line check or a probe leaves it") << true << 0;
    QTest::newRow("tolerant, past the limit after a no-reply message") << false << 60;
}

// The login and the pump run by their own rules whatever the exchange
// before them left on the link: a few silent ticks only repeat the packet.
void TestFirmwareOps::earlierExchangeLeavesNoRuleBehind()
{
    QFETCH(bool, strict);
    QFETCH(int, misses);
    EmulatorProcess emu;
    QVERIFY2(emu.start({Device}), qPrintable(emu.errorString()));
    QVERIFY(
        emu.command(QStringLiteral("hook 127.0.0.2 firmware 2,0,1 drop at=1 count=3")).startsWith(QLatin1String("ok")));
    // The login's first read finds nothing: the challenge comes late.
    QVERIFY(emu.command(QStringLiteral("hook 127.0.0.2 firmware 1,0,1 delay 300")).startsWith(QLatin1String("ok")));
    DeviceLink link;
    link.setDestination(DeviceAddress);
    QSignalSpy gaveUp(&link, &DeviceLink::gaveUp);
    const FirmwareFile file = fileOf(4000);

    // The rule of an exchange around them: strict, or given up.
    DeviceLink::Scope around(link);
    if (strict || misses > 0)
        around.beStrict();
    if (misses > 0)
        link.ReceivePacket(nullptr, false);
    gaveUp.clear();
    const bool strictAround = link.strict();
    QCOMPARE(exch::firmwareLogin(link, file, QStringLiteral("admin")).status, exch::Status::Done);
    QCOMPARE(link.strict(), strictAround);
    const PumpRun run = pumpUntilEnd(link, file, 100);
    QCOMPARE(run.end, exch::PumpStep::Complete);
    QCOMPARE(run.ticks, 4 + 3);
    QCOMPARE(gaveUp.size(), 0);
    QVERIFY2(link.strict() == strictAround, "the upload hands no strict mode on");
    QCOMPARE(fwfixture::storedPayload(emu, Device), paddedPayload(file, 4));
}

QTEST_GUILESS_MAIN(TestFirmwareOps)
#include "tst_firmwareops.moc"
