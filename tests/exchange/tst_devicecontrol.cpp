// The main window's device operations over a DeviceLink, with no window:
// the search, the on-line check, the probe, defaults, change of address and
// recovery against emulated devices. Runs inside its own network namespace
// (tests/netns-run.sh).
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include "exchange/devicecontrol.h"
#include "exchange/devicelink.h"
#include "exchange/devicesearch.h"
#include "exchange/recovery.h"
#include "exchangefixture.h"
#include "link/devicepacket.h"
#include "link/devicesocket.h"

namespace
{
using fixture::Device;                          // 127.0.0.2
constexpr std::uint32_t Nobody = 0x7F000009;    // nothing lives there
constexpr std::uint32_t Elsewhere = 0x7F000003; // where the link pointed before

// Builds a DeviceInfo reply of the given length. It takes the four address bytes, a fixed run of
// bytes that is the same in every row, a one-byte name length and the name. These are copied in
// after the first three bytes and cut to fit. Each copy replaces exactly as many bytes as it
// writes, so the result always keeps `length` bytes.
QByteArray deviceInfo(const QByteArray &address, const QByteArray &name, int length)
{
    QByteArray info = packet::makeRequest(packet::DeviceInfo, length);
    const QByteArray head = address + QByteArray::fromHex("28544152000002010203") + char(name.size()) + name;
    // Worked example for length 20: 17 bytes of room are left after the first three. The head is 4
    // + 10 + 1 + 6 = 21 bytes, so it is cut to 17. That keeps only the name's first 2 bytes, "La",
    // while the length byte still says 6.
    info.replace(3, std::min<int>(head.size(), length - 3), head.left(length - 3));
    // Byte 50 is where readDeviceInfo finds the channel. A reply of 50 bytes or fewer has no such
    // byte, and the test then expects channel "0".
    if (length > 50)
        info[50] = 6;
    return info;
}

// Every operation that refuses an address must refuse it before sending.
using Operation = std::function<exch::Status(DeviceLink &, std::uint32_t)>;
} // namespace

// Both enums are registered so they can serve as QTest data columns and be fetched with QFETCH and
// QTEST.
Q_DECLARE_METATYPE(exch::SearchPhase)
Q_DECLARE_METATYPE(exch::Status)

class TestDeviceControl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readDeviceInfo_data();
    void readDeviceInfo();
    void searchListsEachDeviceOnce();
    void onlineCheck_data();
    void onlineCheck();
    void scrapBeforeTheInfo_data();
    void scrapBeforeTheInfo();
    void probe_data();
    void probe();
    void defaults_data();
    void defaults();
    void changeOfAddressIsBroadcast();
    void recovery_data();
    void recovery();
    void noSingleDeviceGetsNothing_data();
    void noSingleDeviceGetsNothing();
};

void TestDeviceControl::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
}

// Each row hands one datagram to readDeviceInfo. Rows that must not be listed carry empty name and
// firmware, which the test never reads because it returns first.
void TestDeviceControl::readDeviceInfo_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<exch::SearchPhase>("phase");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firmware");
    const QByteArray device = QByteArray::fromHex("7f000002");
    const auto bc = exch::SearchPhase::Broadcast;
    // The same reply is used in both phases. Only the firmware text changes: dotted in the
    // broadcast phase, plain two-digit groups in the table phase.
    QTest::newRow("broadcast phase") << deviceInfo(device, "Lab AP", 1203) << bc << true << "Lab AP"
                                     << "1.2.3";
    QTest::newRow("table phase") << deviceInfo(device, "Lab AP", 1203) << exch::SearchPhase::Table << true << "Lab AP"
                                 << "010203";
    // The name length says 6, the datagram ends 2 bytes into the name.
    QTest::newRow("name cut by the datagram") << deviceInfo(device, "Lab AP", 20) << bc << true << "La"
                                              << "1.2.3";
    // Replies that claim a broadcast, zero or multicast address must be refused although the rest
    // is well formed. The 51-byte rows are just long enough to include byte 50.
    QTest::newRow("claims the broadcast address")
        << deviceInfo(QByteArray::fromHex("ffffffff"), "Lab AP", 1203) << bc << false << QString() << QString();
    QTest::newRow("claims 0.0.0.0") << deviceInfo(QByteArray::fromHex("00000000"), "Lab AP", 51) << bc << false
                                    << QString() << QString();
    QTest::newRow("claims a multicast address")
        << deviceInfo(QByteArray::fromHex("e0000001"), "Lab AP", 51) << bc << false << QString() << QString();
    // A full-length WrongPassword message shows that the message kind is checked, not only the
    // size.
    QTest::newRow("no DeviceInfo") << packet::makeRequest(packet::WrongPassword, 1203) << bc << false << QString()
                                   << QString();
}

void TestDeviceControl::readDeviceInfo()
{
    QFETCH(QByteArray, reply);
    QFETCH(exch::SearchPhase, phase);
    QFETCH(bool, listed);
    exch::DeviceRow row;
    // The return value alone decides listing; the row's fields are compared only when it is true.
    QCOMPARE(exch::readDeviceInfo(reply, phase, &row), listed);
    if (!listed)
        return;
    QTEST(row.adapter, "name");
    QTEST(row.firmware, "firmware");
    // Every listed row carries the address bytes 7f000002, so the address text and numeric ip are
    // both checked against 127.0.0.2.
    QCOMPARE(row.address, QStringLiteral("127.0.0.2"));
    QCOMPARE(row.ip, Device);
    QCOMPARE(row.serialText, QStringLiteral("544152000002"));
    QCOMPARE(row.snr, QStringLiteral("40 of 92 dB"));
    // The channel is 6 where deviceInfo wrote byte 50, and "0" for the 20-byte reply that has
    // none.
    QCOMPARE(row.channel, reply.size() > 50 ? QStringLiteral("6") : QStringLiteral("0"));
}

void TestDeviceControl::searchListsEachDeviceOnce()
{
    // .2 answers twice in a row (listed once); .3 claims the broadcast
    // address (never listed); .4 misses the broadcast and is asked through
    // the last table entry.
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"),
                        QStringLiteral("127.0.0.4,firmware=1.12.3")}),
             qPrintable(emu.errorString()));
    // Each hook must be accepted by the emulator; only the "ok" prefix of its answer is compared.
    QCOMPARE(emu.command(QStringLiteral("hook 127.0.0.2 30213 73,0,0 twice")).left(2), QStringLiteral("ok"));
    QCOMPARE(emu.command(QStringLiteral("hook 127.0.0.3 30213 73,0,0 replace 73,0,0,255,255,255,255,40")).left(2),
             QStringLiteral("ok"));
    QCOMPARE(emu.command(QStringLiteral("hook 127.0.0.4 30213 73,0,0 drop")).left(2), QStringLiteral("ok"));

    // Records the phases in order and counts every step callback, so the test can show that the
    // broadcast phase ran before the table phase.
    struct Steps : exch::SearchProgress
    {
        QList<exch::SearchPhase> phases;
        int steps = 0;
        void phaseStarted(exch::SearchPhase phase, int) override { phases << phase; }
        void stepDone(int, int) override { ++steps; }
    } progress;
    DeviceLink link;
    exch::SearchOptions options;
    // Because .4 drops the broadcast InfoRequest, this table slot is the only way it can be found.
    options.table[19] = 0x7F000004;
    const exch::SearchResult found = exch::searchDevices(link, options, &progress);

    // .2 answered twice but is counted once, and .3 is never listed, which leaves two rows.
    QCOMPARE(found.listed, 2);
    QCOMPARE(found.rows[0].address, QStringLiteral("127.0.0.2"));
    QCOMPARE(found.rows[0].firmware, QStringLiteral("1.2.3"));
    QCOMPARE(found.rows[1].address, QStringLiteral("127.0.0.4"));
    // The emulator's firmware 1.12.3 comes back as 011203 because .4 was found in the table phase.
    QCOMPARE(found.rows[1].firmware, QStringLiteral("011203"));
    // Rows past the listed ones stay empty.
    QVERIFY(found.rows[2].empty());
    // The last listed device is given as a number: 0x7F000004 for 127.0.0.4.
    QCOMPARE(found.lastListed, 0x7F000004u);
    QCOMPARE(progress.phases, QList<exch::SearchPhase>({exch::SearchPhase::Broadcast, exch::SearchPhase::Table}));
    QCOMPARE(progress.steps, 40);

    // The emulator logs every InfoRequest it received. The first is the broadcast and the last is
    // the table query to .4.
    const auto infos = emu.requests(73, 0);
    QCOMPARE(infos.at(0).destination.toString(), QStringLiteral("255.255.255.255"));
    QCOMPARE(infos.at(0).destinationPort, quint16(packet::DevicePort));
    QCOMPARE(infos.at(0).bytes, packet::makeRequest(packet::InfoRequest, 1203));
    const RecordedDatagram &query = infos.last();
    QCOMPARE(query.destination.toString(), QStringLiteral("127.0.0.4"));
    // The table query is 1200 bytes long, three short of the broadcast's 1203.
    QCOMPARE(query.bytes, packet::makeRequest(packet::InfoRequest, 1200));
}

void TestDeviceControl::onlineCheck_data()
{
    QTest::addColumn<std::uint32_t>("address");
    QTest::addColumn<QString>("hook");
    QTest::addColumn<bool>("foreignAnswer");
    QTest::addColumn<exch::Status>("status");
    QTest::newRow("answers") << Device << QString() << false << exch::Status::Done;
    QTest::newRow("answers something else")
        << Device << QStringLiteral("hook 127.0.0.2 30213 73,0,0 replace 1,0,4") << false << exch::Status::Refused;
    QTest::newRow("silent") << Nobody << QString() << false << exch::Status::NoReply;
    // Another address answers for the silent one, within the wait.
    QTest::newRow("foreign answer") << Nobody << QString() << true << exch::Status::NoReply;
}

void TestDeviceControl::onlineCheck()
{
    QFETCH(std::uint32_t, address);
    QFETCH(QString, hook);
    QFETCH(bool, foreignAnswer);
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2")}), qPrintable(emu.errorString()));
    if (!hook.isEmpty())
        QCOMPARE(emu.command(hook).left(2), QStringLiteral("ok"));
    DeviceLink link;
    link.setDestination(Elsewhere); // the check asks the address it is given
    QUdpSocket other;
    if (foreignAnswer) {
        QVERIFY(other.bind(QHostAddress(QStringLiteral("127.0.0.5")), 0));
        const QByteArray info = deviceInfo(QByteArray::fromHex("7f000009"), "Liar", 1203);
        QCOMPARE(other.writeDatagram(info, QHostAddress::LocalHost, link.localPort()), qint64(info.size()));
    }

    const exch::Outcome outcome = exch::checkOnline(link, address);
    QTEST(outcome.status, "status");
    QVERIFY2(!link.strict() && link.missCount() == 0, "the check leaves no rule to the next read of the link");
    const auto checks = emu.requests(73, 0);
    // Requests are counted only for the live device: exactly one 1203-byte InfoRequest to .2, with
    // no retry.
    if (address == Device) {
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.at(0).destination.toString(), QStringLiteral("127.0.0.2"));
        QCOMPARE(checks.at(0).bytes, packet::makeRequest(packet::InfoRequest, 1203));
    }
    if (outcome.ok())
        QCOMPARE(exch::deviceInfoSerial(outcome.data), QStringLiteral("544152000002"));
}

void TestDeviceControl::scrapBeforeTheInfo_data()
{
    QTest::addColumn<bool>("tableQuery"); // else the on-line check
    QTest::addColumn<QString>("scrap");
    // Each scrap is tried on both paths, which gives four rows.
    for (const bool table : {false, true}) {
        const char *name = table ? "table query" : "on-line check";
        // "hex:" with nothing after it makes the emulator send an empty datagram. "73,0" sends 2
        // bytes that begin like a DeviceInfo header.
        QTest::addRow("%s, empty datagram first", name) << table << QStringLiteral("hex:");
        QTest::addRow("%s, 2 bytes first", name) << table << QStringLiteral("73,0");
    }
}

void TestDeviceControl::scrapBeforeTheInfo()
{
    QFETCH(bool, tableQuery);
    QFETCH(QString, scrap);
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2")}), qPrintable(emu.errorString()));
    // The scrap and the DeviceInfo come 50 ms after the request, one behind the other.
    for (const QString &hook : {QStringLiteral("extra ") + scrap, QStringLiteral("delay 50")})
        QCOMPARE(emu.command(QStringLiteral("hook 127.0.0.2 30213 73,0,0 ") + hook).left(2), QStringLiteral("ok"));
    DeviceLink link;
    QByteArray info;
    if (tableQuery) {
        // queryDevice must pass over the empty or too-short datagram and still return the
        // DeviceInfo that follows it.
        QVERIFY2(exch::queryDevice(link, Device, packet::DevicePort, &info), "the scrap hid the DeviceInfo");
    } else {
        const exch::Outcome outcome = exch::checkOnline(link, Device);
        QCOMPARE(outcome.status, exch::Status::Done);
        info = outcome.data;
    }
    QCOMPARE(exch::deviceInfoSerial(info), QStringLiteral("544152000002"));
}

void TestDeviceControl::probe_data()
{
    QTest::addColumn<std::uint32_t>("address");
    QTest::addColumn<QString>("hook");
    QTest::addColumn<exch::Status>("status");
    // gaveUp lists the argument of each gaveUp signal in order; an empty list means the link never
    // gave up.
    QTest::addColumn<QList<bool>>("gaveUp");
    QTest::newRow("challenge") << Device << QString() << exch::Status::Done << QList<bool>();
    // With a 300 ms delay the first read gives up silently (false) and the retry then gets the
    // challenge. A silent device gives a silent give-up followed by a reported one.
    QTest::newRow("challenge after 300 ms") << Device << QStringLiteral("hook 127.0.0.2 30213 1,0,1 delay 300")
                                            << exch::Status::Done << QList<bool>({false});
    QTest::newRow("blocked") << Device << QStringLiteral("hook 127.0.0.2 30213 1,0,1 replace 1,0,5")
                             << exch::Status::Refused << QList<bool>();
    QTest::newRow("silent") << Nobody << QString() << exch::Status::NoReply << QList<bool>({false, true});
}

void TestDeviceControl::probe()
{
    QFETCH(std::uint32_t, address);
    QFETCH(QString, hook);
    EmulatorProcess emu;
    // The emulator's next challenge is fixed, so the probe's returned data can be compared byte
    // for byte.
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2,nextChallenge=000102030405060708090a0b0c0d0e0f")}),
             qPrintable(emu.errorString()));
    if (!hook.isEmpty())
        QCOMPARE(emu.command(hook).left(2), QStringLiteral("ok"));
    DeviceLink link;
    QSignalSpy gaveUp(&link, &DeviceLink::gaveUp);

    const exch::Outcome outcome = exch::probeDevice(link, address);
    QTEST(outcome.status, "status");
    QList<bool> reports;
    // QSignalSpy stores each emission's arguments as a list; the first argument is the report
    // flag.
    for (const QList<QVariant> &args : std::as_const(gaveUp))
        reports << args.at(0).toBool();
    QTEST(reports, "gaveUp");
    if (outcome.ok())
        QCOMPARE(outcome.data.toHex(), QByteArray("000102030405060708090a0b0c0d0e0f"));
    if (address == Device) {
        // For the live device there is exactly one full-length LoginRequest, and no digest request
        // of kind (1,3).
        const auto logins = emu.requests(1, 1);
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins.at(0).bytes, packet::makeRequest(packet::LoginRequest, 1203));
        QVERIFY2(emu.requests(1, 3).isEmpty(), "the probe never answers the challenge");
    }
}

void TestDeviceControl::defaults_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("hook");
    QTest::addColumn<QString>("password");
    QTest::addColumn<exch::Status>("status");
    // Counts the (1,8) requests the emulator received, which shows how far the exchange got before
    // it ended.
    QTest::addColumn<int>("defaultsRequests");
    const QString device = QStringLiteral("127.0.0.2");
    QTest::newRow("done") << device << QString() << "admin" << exch::Status::Done << 1;
    // Challenge and DefaultsDone end in the datagram's last three bytes.
    QTest::newRow("shortest replies") << device + QStringLiteral(",replyLength=minimal") << QString() << "admin"
                                      << exch::Status::Done << 1;
    // A wrong password still sends one defaults request: the digest goes out and the device
    // refuses it.
    QTest::newRow("wrong password") << device << QString() << "nimda" << exch::Status::WrongPassword << 1;
    QTest::newRow("challenge twice, answer 60 ms late")
        << device << QStringLiteral("hook 127.0.0.2 30213 1,0,1 twice;hook 127.0.0.2 30213 1,0,8 delay 60") << "admin"
        << exch::Status::Done << 1;
    QTest::newRow("blocked in place of the challenge")
        << device << QStringLiteral("hook 127.0.0.2 30213 1,0,1 replace 1,0,5,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16")
        << "admin" << exch::Status::Blocked << 0;
    QTest::newRow("blocked after the digest")
        << device + QStringLiteral(",blocked=1") << QString() << "admin" << exch::Status::Blocked << 1;
    QTest::newRow("one byte wrong") << device
                                    << QStringLiteral("hook 127.0.0.2 30213 1,0,8 replace 1,0,6,0x76,5,0x17,0x48")
                                    << "admin" << exch::Status::Refused << 1;
    QTest::newRow("no challenge") << device << QStringLiteral("hook 127.0.0.2 30213 1,0,1 replace 7,0,7") << "admin"
                                  << exch::Status::Refused << 0;
    // A verdict answers no LoginRequest: passed over while the reads wait,
    // then the device's only answer, which is no challenge: nothing is sent.
    QTest::newRow("a refusal in place of the challenge")
        << device << QStringLiteral("hook 127.0.0.2 30213 1,0,1 replace 1,0,4") << "admin" << exch::Status::Refused
        << 0;
    QTest::newRow("silent after the request")
        << device << QStringLiteral("hook 127.0.0.2 30213 1,0,8 drop") << "admin" << exch::Status::NoReply << 1;
    QTest::newRow("silent") << device << QStringLiteral("hook 127.0.0.2 30213 1,0,1 drop") << "admin"
                            << exch::Status::NoReply << 0;
}

void TestDeviceControl::defaults()
{
    QFETCH(QString, device);
    QFETCH(QString, hook);
    QFETCH(QString, password);
    QFETCH(exch::Status, status);
    EmulatorProcess emu;
    QVERIFY2(emu.start({device}), qPrintable(emu.errorString()));
    // Several hooks in one cell are separated by ';'.
    for (const QString &line : hook.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        QCOMPARE(emu.command(line).left(2), QStringLiteral("ok"));
    DeviceLink link;
    link.setDestination(Elsewhere); // defaults go to the device they name
    QSignalSpy gaveUp(&link, &DeviceLink::gaveUp);

    const exch::Outcome outcome = exch::restoreDefaults(link, Device, password);
    QCOMPARE(outcome.status, status);
    QTEST(int(emu.requests(1, 8).size()), "defaultsRequests");
    // Every datagram the emulator recorded went to .2 at a full 1203 bytes. So no step used the
    // link's earlier destination or a shorter length.
    for (const RecordedDatagram &d : emu.record()) {
        QCOMPARE(d.destination.toString(), QStringLiteral("127.0.0.2"));
        QCOMPARE(d.bytes.size(), 1203);
    }
    const QJsonObject state = emu.status(QStringLiteral("127.0.0.2"));
    if (status == exch::Status::Done)
        QCOMPARE(state.value(QStringLiteral("defaultsDone")).toInt(), 1);
    // With the hook, the blocked data is the hook's bytes 1 to 16. With blocked=1 it must equal
    // the emulator's keyCode, compared in upper case on both sides.
    if (status == exch::Status::Blocked && !hook.isEmpty())
        QCOMPARE(outcome.data.toHex(), QByteArray("0102030405060708090a0b0c0d0e0f10"));
    else if (status == exch::Status::Blocked)
        QCOMPARE(outcome.data.toHex().toUpper(),
                 state.value(QStringLiteral("keyCode")).toString().toUpper().toLatin1());
    // A silent device is reported once the last read has found nothing.
    const bool reported = !gaveUp.isEmpty() && gaveUp.last().at(0).toBool();
    QCOMPARE(reported, status == exch::Status::NoReply);
    // Giving up stops every timer of the window: a device that answered must not cause it.
    if (status == exch::Status::Done)
        QVERIFY2(gaveUp.isEmpty(), "defaults done, but the link gave up on a read");
}

void TestDeviceControl::changeOfAddressIsBroadcast()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2")}, {QStringLiteral("--policy"), QStringLiteral("none")}),
             qPrintable(emu.errorString()));
    DeviceLink link;
    link.setDestination(Device);
    // A ConfigReply timer is started first so the test can see that sending a new address stops
    // it.
    link.startPacketTimer(exch::PacketSlot::ConfigReply);
    QVERIFY(exch::sendNewAddress(link, 0x0A010203, packet::DevicePort));
    QVERIFY(!link.packetTimerRunning(exch::PacketSlot::ConfigReply));
    // Waits up to 2000 ms until the emulator has recorded one datagram before its log is read.
    QVERIFY(emu.waitForRecord(1, 2000));
    const auto changes = emu.requests(3, 1);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).destination.toString(), QStringLiteral("255.255.255.255"));
    QCOMPARE(changes.at(0).destinationPort, quint16(packet::DevicePort));
    QCOMPARE(changes.at(0).bytes.left(7), QByteArray("\x03\x00\x01\x0a\x01\x02\x03", 7));
    QCOMPARE(changes.at(0).bytes.mid(7), QByteArray(1196, '\0'));
}

void TestDeviceControl::recovery_data()
{
    QTest::addColumn<std::uint32_t>("address");
    QTest::addColumn<bool>("rightSequence");
    QTest::addColumn<exch::Status>("status");
    QTest::newRow("right sequence") << Device << true << exch::Status::Done;
    QTest::newRow("wrong sequence") << Device << false << exch::Status::WrongPassword;
    QTest::newRow("silent") << Nobody << true << exch::Status::NoReply;
}

void TestDeviceControl::recovery()
{
    QFETCH(std::uint32_t, address);
    QFETCH(bool, rightSequence);
    EmulatorProcess emu;
    // The device starts blocked. Only the emulator's own recoveryCode unblocks it; the wrong
    // sequence is any other 32 hex digits.
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2,blocked=1")}), qPrintable(emu.errorString()));
    const QString sequence =
        rightSequence ? emu.status(QStringLiteral("127.0.0.2")).value(QStringLiteral("recoveryCode")).toString()
                      : QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    DeviceLink link;
    link.setDestination(Elsewhere); // recovery goes to the device it names
    const exch::Outcome outcome = exch::sendRecovery(link, address, sequence);
    QTEST(outcome.status, "status");
    if (address != Device)
        return;
    const auto recoveries = emu.requests(2, 7);
    QCOMPARE(recoveries.size(), 1);
    QCOMPARE(recoveries.at(0).destination.toString(), QStringLiteral("127.0.0.2"));
    QCOMPARE(recoveries.at(0).bytes.size(), 1203);
    // The sequence goes out as 16 raw bytes from offset 3. Their hex in upper case must equal the
    // sequence text.
    QCOMPARE(recoveries.at(0).bytes.mid(3, 16).toHex().toUpper(), sequence.toUpper().toLatin1());
    // The device stays blocked exactly when the wrong sequence was sent.
    QCOMPARE(emu.status(QStringLiteral("127.0.0.2")).value(QStringLiteral("blocked")).toBool(), !rightSequence);
}

void TestDeviceControl::noSingleDeviceGetsNothing_data()
{
    QTest::addColumn<std::uint32_t>("address");
    QTest::addColumn<Operation>("operation");
    // The four operations are wrapped to one signature so that each can be run against both
    // refused addresses.
    const QList<std::pair<const char *, Operation>> operations = {
        {"on-line check",
         [](DeviceLink &l, std::uint32_t a) {
             return exch::checkOnline(l, a).status;
         }},
        {"probe",
         [](DeviceLink &l, std::uint32_t a) {
             return exch::probeDevice(l, a).status;
         }},
        {"defaults",
         [](DeviceLink &l, std::uint32_t a) {
             return exch::restoreDefaults(l, a, QStringLiteral("admin")).status;
         }},
        {"recovery",
         [](DeviceLink &l, std::uint32_t a) {
             return exch::sendRecovery(l, a, QString()).status;
         }},
    };
    for (const auto &[name, operation] : operations) {
        QTest::addRow("%s, broadcast", name) << std::uint32_t(0xFFFFFFFF) << operation;
        QTest::addRow("%s, 0.0.0.0", name) << std::uint32_t(0) << operation;
    }
}

void TestDeviceControl::noSingleDeviceGetsNothing()
{
    QFETCH(std::uint32_t, address);
    QFETCH(Operation, operation);
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2")}), qPrintable(emu.errorString()));
    DeviceLink link;
    // NotDevice must come back without any send. The emulator runs on .2, and the 100 ms wait
    // gives any stray datagram time to be recorded.
    QCOMPARE(operation(link, address), exch::Status::NotDevice);
    QTest::qWait(100);
    QVERIFY2(emu.record().isEmpty(), "nothing is sent to a broadcast or 0.0.0.0 device");
}

QTEST_GUILESS_MAIN(TestDeviceControl)
#include "tst_devicecontrol.moc"
