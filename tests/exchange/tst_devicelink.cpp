// The link's own rules (sends, waits, reads, the no-reply rule, packet
// timers), driven against the emulated device with no window at all.
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

#include "exchange/challenge.h"
#include "exchange/configtransfer.h"
#include "exchange/devicecontrol.h"
#include "exchange/devicelink.h"
#include "exchange/devicesearch.h"
#include "exchange/logops.h"
#include "exchange/monitorops.h"
#include "exchange/recovery.h"
#include "exchangefixture.h"
#include "link/devicepacket.h"
#include "link/devicesocket.h"
#include "support/spies.h"

using exch::PacketSlot;
using exch::ReceiveMode;

namespace
{
// This and infoRequest build the two requests most tests send, both at the full MainLength.
QByteArray loginRequest()
{
    return packet::makeRequest(packet::LoginRequest, packet::MainLength);
}

QByteArray infoRequest()
{
    return packet::makeRequest(packet::InfoRequest, packet::MainLength);
}

// The exchanges whose end may or may not hold a port for late answers.
enum class Exchange
{
    ConfigRead,
    MonitorLogin,
    StaleRefresh,
    Probe,
    LogDownload,
    Recovery,
    OnlineCheck,
    ConfigReplyTick,
};

// Runs one exchange for lateAnswerHolds. The result is discarded, because only the ports the link
// holds afterwards and the requests the emulator received are checked.
void runExchange(Exchange e, DeviceLink &link)
{
    const QString password = QStringLiteral("admin");
    // configReplyTick takes this counter by pointer; each run passes a fresh 0.
    int silentTicks = 0;
    switch (e) {
    case Exchange::ConfigRead:
        exch::readConfig(link, password);
        break;
    case Exchange::MonitorLogin:
        exch::monitorFirstRecord(link, password);
        break;
    case Exchange::StaleRefresh:
        exch::monitorRefreshSample(link, password, 0, true);
        break;
    case Exchange::Probe:
        exch::probeDevice(link, fixture::Device);
        break;
    case Exchange::LogDownload:
        exch::monitorDownloadLog(link, password, exch::DeviceLog::Error);
        break;
    case Exchange::Recovery:
        exch::sendRecovery(link, fixture::Device, QString());
        break;
    case Exchange::OnlineCheck:
        exch::checkOnline(link, fixture::Device);
        break;
    case Exchange::ConfigReplyTick:
        exch::configReplyTick(link, &silentTicks);
        break;
    }
}

} // namespace

class TestDeviceLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readsWholeDatagrams_data();
    void readsWholeDatagrams();
    void noReplyRule_data();
    void noReplyRule();
    void scopesNest();
    void retryReportsOnce_data();
    void retryReportsOnce();
    void waitSkipsWhatReadsDrop_data();
    void waitSkipsWhatReadsDrop();
    void otherSenderDroppedWithinWait_data();
    void otherSenderDroppedWithinWait();
    void answersFromTheDevicesOtherPorts_data();
    void answersFromTheDevicesOtherPorts();
    void sendPacketWaitsThenStartsSlot_data();
    void sendPacketWaitsThenStartsSlot();
    void lateReplyTakenByPacketTimer();
    void stopPacketTimers();
    void failedSendFailsThatSendOnly();
    void receiveWithRetries_data();
    void receiveWithRetries();
    void lateAnswerHolds_data();
    void lateAnswerHolds();

private:
    void hook(const QString &rest);
    std::unique_ptr<EmulatorProcess> m_emu;
};

void TestDeviceLink::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
}

void TestDeviceLink::init()
{
    // Each test function and data row starts its own emulator from the fixture's device text.
    // Hooks and recorded requests therefore never carry over.
    m_emu = std::make_unique<EmulatorProcess>();
    QVERIFY2(m_emu->start({fixture::deviceText()}), qPrintable(m_emu->errorString()));
}

void TestDeviceLink::cleanup()
{
    // Resetting here ends the emulator before the next init starts a new one.
    m_emu.reset();
}

void TestDeviceLink::hook(const QString &rest)
{
    // Every hook in this file targets the device at 127.0.0.2. The rest of the command names the
    // service or port, the request bytes to match and the action.
    const QString reply = m_emu->command(QStringLiteral("hook 127.0.0.2 ") + rest);
    QVERIFY2(reply.startsWith(QLatin1String("ok")), qPrintable(reply));
}

void TestDeviceLink::readsWholeDatagrams_data()
{
    QTest::addColumn<QString>("hookText");
    QTest::addColumn<int>("readSize");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QByteArray>("expected");

    // A DeviceInfo-like reply of 1203 bytes whose last three bytes are not zero.
    QByteArray full(packet::MainLength, '\0');
    // Bytes 0, 3 and 6 give the 73 head and the address 7f000002 in bytes 3 to 6. Bytes 1200 to
    // 1202 make the tail non-zero, so a read that stopped at 1200 would not match.
    full[0] = 73;
    full[3] = 127;
    full[6] = 2;
    full[1200] = char(0xAA);
    full[1201] = char(0xBB);
    full[1202] = char(0xCC);
    // The whole datagram replaces the device's answer in hex, so the read must return it byte for
    // byte.
    QTest::newRow("1203 bytes, the last three count")
        << QStringLiteral("device 73,0,0 replace hex:") + QString::fromLatin1(full.toHex()) << 2048 << true << full;
    // A 3000-byte answer is cut to the read size: 2048 by default, all 3000 with 4096. An empty
    // expected value means only the length is compared.
    QTest::newRow("longer than the read size")
        << QStringLiteral("device 73,0,0 length 3000") << 2048 << true << QByteArray();
    QTest::newRow("the editor reads 4096")
        << QStringLiteral("device 73,0,0 length 3000") << 4096 << true << QByteArray();
    QTest::newRow("3 bytes is a reply") << QStringLiteral("device 73,0,0 length 3") << 2048 << true
                                        << QByteArray("\x49\x00\x00", 3);
    // Under 3 bytes a datagram neither ends the wait nor counts as a read.
    QTest::newRow("2 bytes is no reply") << QStringLiteral("device 73,0,0 length 2") << 2048 << false << QByteArray();
    QTest::newRow("empty is no reply") << QStringLiteral("device 73,0,0 length 0") << 2048 << false << QByteArray();
}

void TestDeviceLink::readsWholeDatagrams()
{
    QFETCH(QString, hookText);
    QFETCH(int, readSize);
    QFETCH(bool, read);
    QFETCH(QByteArray, expected);
    hook(hookText);

    // The send length is MainLength and the read size comes from the row.
    DeviceLink link(nullptr, packet::MainLength, readSize);
    link.setDestination(fixture::Device);
    QSignalSpy gaveUp(&link, &DeviceLink::gaveUp);
    // A non-zero lateReply is planted first so that the check at the end can see a successful read
    // reset it to BufferSize zeros.
    link.keepLateReply(QByteArray(2048, 'x'));
    QCOMPARE(link.sendRaw(infoRequest(), packet::DevicePort), qint64(packet::MainLength));
    // The device answers every InfoRequest; the wait ends only on a datagram the read takes.
    QCOMPARE(link.wait(read ? 1000 : 300), read);
    QByteArray out;
    QCOMPARE(link.ReceivePacket(&out, true), read);
    if (!read) {
        QVERIFY2(gaveUp.isEmpty(), "a tolerant read with missCount 0 gives nothing up");
        return;
    }
    if (!expected.isEmpty())
        QCOMPARE(out, expected);
    else
        QCOMPARE(out.size(), qMin(3000, readSize));
    QVERIFY2(link.lastReply() == QByteArray(DeviceLink::BufferSize, '\0'), "a successful read clears lastReply");
}

void TestDeviceLink::noReplyRule_data()
{
    QTest::addColumn<bool>("strict");
    QTest::addColumn<bool>("gaveUpBefore"); // a strict read of the scope has failed already
    QTest::addColumn<bool>("report");
    QTest::addColumn<bool>("givesUp");
    QTest::addColumn<int>("missAfter");

    // Columns are strict, gaveUpBefore, report, givesUp and missAfter. A failed strict read gives
    // up with 51 misses whether or not it reports. A tolerant read gives up only once the scope
    // has already given up.
    QTest::newRow("strict, not reported") << true << false << false << true << 51;
    QTest::newRow("strict, reported") << true << false << true << true << 51;
    QTest::newRow("tolerant") << false << false << true << false << 0;
    QTest::newRow("tolerant after giving up, reported again") << false << true << true << true << 51;
    QTest::newRow("tolerant after giving up, not reported") << false << true << false << true << 51;
}

void TestDeviceLink::noReplyRule()
{
    QFETCH(bool, strict);
    QFETCH(bool, gaveUpBefore);
    QFETCH(bool, report);
    QFETCH(bool, givesUp);
    QFETCH(int, missAfter);

    DeviceLink link;
    link.setDestination(fixture::Device);
    {
        DeviceLink::Scope scope(link);
        if (gaveUpBefore) {
            scope.beStrict();
            // A strict read that finds nothing sets up the rows in which a later tolerant read in
            // the same scope gives up again.
            QVERIFY(!link.ReceivePacket(nullptr, false));
            QVERIFY2(!link.strict(), "giving up leaves the scope tolerant");
        }
        if (strict)
            scope.beStrict();
        // The ConfigReply timer runs so the test can see whether giving up stops it.
        link.startPacketTimer(PacketSlot::ConfigReply);
        QSignalSpy gaveUp(&link, &DeviceLink::gaveUp);

        // A failed read must leave the caller's buffer untouched.
        QByteArray out("untouched");
        QVERIFY(!link.ReceivePacket(&out, report));
        QCOMPARE(out, QByteArray("untouched"));
        QCOMPARE(int(link.missCount()), missAfter);
        if (givesUp) {
            QCOMPARE(gaveUps(gaveUp), QList<bool>{report});
            QVERIFY2(!link.packetTimerRunning(PacketSlot::ConfigReply), "giving up stops the packet timers");
            QVERIFY2(link.mode() == ReceiveMode::Tolerant, "giving up leaves the link tolerant");
        } else {
            QVERIFY2(gaveUp.isEmpty(), "this failed read changes nothing");
            QVERIFY(link.packetTimerRunning(PacketSlot::ConfigReply));
            QVERIFY(link.mode() == ReceiveMode::Tolerant);
        }
        // The scope is made strict just before it closes, so the check below shows that closing
        // resets even a strict mode.
        scope.beStrict();
    }
    // Nothing of the exchange's rule outlives its scope.
    QVERIFY2(!link.strict() && link.missCount() == 0, "the scope's mode and misses end with it");
    QSignalSpy after(&link, &DeviceLink::gaveUp);
    QVERIFY(!link.ReceivePacket(nullptr, false));
    QVERIFY2(after.isEmpty(), "a read after the scope closed follows no rule of it");
}

void TestDeviceLink::scopesNest()
{
    DeviceLink link;
    link.setDestination(fixture::Device);
    DeviceLink::Scope outer(link);
    outer.beStrict();
    // The outer scope is strict and also carries a skip rule before the inner one opens.
    outer.skipRepeatsOf(QByteArray("\x49\0\0abc", 6));
    {
        DeviceLink::Scope inner(link);
        QVERIFY2(!link.strict(), "an exchange opens tolerant, whatever holds the link around it");
        inner.beStrict();
        // This failed strict read inside the inner scope gives up; none of that may leak into the
        // outer state.
        QVERIFY(!link.ReceivePacket(nullptr, false));
    }
    QVERIFY2(link.strict() && link.missCount() == 0, "the outer exchange's rule is back as it was");
}

void TestDeviceLink::retryReportsOnce_data()
{
    QTest::addColumn<QString>("hookText");
    QTest::addColumn<QList<bool>>("expectedGaveUps");
    QTest::addColumn<bool>("read");
    QTest::newRow("silent device") << QStringLiteral("device 1,0,1 drop") << QList<bool>{false, true} << false;
    QTest::newRow("answer within the retry's wait")
        << QStringLiteral("device 1,0,1 delay 300") << QList<bool>{false} << true;
}

void TestDeviceLink::retryReportsOnce()
{
    QFETCH(QString, hookText);
    QFETCH(QList<bool>, expectedGaveUps);
    QFETCH(bool, read);
    hook(hookText);

    // The configuration read's pattern: strict, a silent first read, then a
    // reported one after 500 ms. The first gives up without a message, the
    // second reports once.
    DeviceLink link;
    link.setDestination(fixture::Device);
    QSignalSpy gaveUp(&link, &DeviceLink::gaveUp);
    // The LoginRequest goes out before the scope opens, as in the configuration read. Whether and
    // when the device answers is set by the row's hook.
    link.sendRaw(loginRequest(), packet::DevicePort);
    DeviceLink::Scope scope(link);
    scope.beStrict();
    QElapsedTimer t;
    t.start();
    QByteArray out;
    // Following the pattern above, false and true are the report flags of the first read and of
    // the retry, and 500 is the retry's wait in ms.
    QCOMPARE(link.receiveOrRetry(&out, false, 500, true), read);
    QCOMPARE(gaveUps(gaveUp), expectedGaveUps);
    if (read)
        QVERIFY(packet::isMessage(out, packet::LoginChallenge));
    else
        QVERIFY2(t.elapsed() >= 490 && t.elapsed() < 800, qPrintable(QString::number(t.elapsed())));
}

void TestDeviceLink::waitSkipsWhatReadsDrop_data()
{
    // "copy": the previous challenge came twice; else a datagram of these
    // bytes from the device is waiting while the exchange is at `step`.
    QTest::addColumn<QString>("junk");
    QTest::addColumn<int>("step");
    const int none = int(exch::LoginStep::None);
    QTest::newRow("a copy of the challenge taken") << QStringLiteral("copy") << none;
    QTest::newRow("an empty datagram") << QStringLiteral("hex:") << none;
    QTest::newRow("2 bytes") << QStringLiteral("1,0") << none;
    const int challenge = int(exch::LoginStep::Challenge);
    // While a challenge is awaited, a login record, a digest refusal or a log page can only be
    // leftovers of earlier exchanges.
    QTest::newRow("an earlier login's record, awaiting a challenge") << QStringLiteral("1,0,6,1,2,3") << challenge;
    QTest::newRow("an earlier digest's refusal, awaiting a challenge") << QStringLiteral("1,0,4") << challenge;
    QTest::newRow("an earlier log page, awaiting a log challenge") << QStringLiteral("2,0,12,1") << challenge;
    const int verdict = int(exch::LoginStep::Verdict);
    // While the verdict or a page is awaited, a second challenge is a leftover.
    QTest::newRow("a second challenge, awaiting the verdict") << QStringLiteral("1,0,2,9,9,9") << verdict;
    QTest::newRow("a second log challenge, awaiting a page") << QStringLiteral("2,0,2,9,9,9") << verdict;
}

void TestDeviceLink::waitSkipsWhatReadsDrop()
{
    QFETCH(QString, junk);
    QFETCH(int, step);
    DeviceLink link;
    link.setDestination(fixture::Device);
    DeviceLink::Scope scope(link);
    QByteArray first;
    if (junk == QLatin1String("copy")) {
        hook(QStringLiteral("device 1,0,1 twice"));
        link.sendRaw(loginRequest(), packet::DevicePort);
        QVERIFY(link.wait(1000));
        QVERIFY(link.ReceivePacket(&first, false));
        QVERIFY(packet::isMessage(first, packet::LoginChallenge));
        // The first challenge is read and then marked to be skipped; its copy is still waiting in
        // the socket.
        scope.skipRepeatsOf(first);
    } else {
        // The emulator sends the junk from the device's address and port 30213 to the link's port,
        // so the sender alone does not rule it out.
        const QString sent =
            m_emu->command(QStringLiteral("send 127.0.0.2 30213 127.0.0.1 %1 %2").arg(link.localPort()).arg(junk));
        QVERIFY2(sent.startsWith(QLatin1String("ok")), qPrintable(sent));
    }
    // The step the scope now awaits decides which of these datagrams the reads drop.
    scope.awaitStep(static_cast<exch::LoginStep>(step));

    // The answer comes 80 ms late: nothing a read drops may end the wait
    // first, nor be read in its place. A DeviceInfo answers every step.
    hook(QStringLiteral("device 73,0,0 delay 80"));
    QElapsedTimer t;
    t.start();
    link.sendRaw(infoRequest(), packet::DevicePort);
    QVERIFY2(link.wait(1000), "the late answer ends the wait");
    // The bound is 60 ms rather than 80 to leave slack for timer granularity.
    QVERIFY2(t.elapsed() >= 60, qPrintable(QStringLiteral("the wait ended after %1 ms").arg(t.elapsed())));
    QByteArray second;
    QVERIFY2(link.ReceivePacket(&second, false), "the wait ended on a datagram the read takes");
    QVERIFY(packet::isMessage(second, packet::DeviceInfo));
}

void TestDeviceLink::otherSenderDroppedWithinWait_data()
{
    QTest::addColumn<QString>("hookText");
    QTest::addColumn<bool>("deviceAnswers");
    QTest::newRow("the device answers after another sender")
        << QStringLiteral("device 73,0,0 extra-other 73,0,0,127,0,0,9") << true;
    QTest::newRow("only another sender answers")
        << QStringLiteral("device 73,0,0 extra-other 73,0,0,127,0,0,9") << false;
}

void TestDeviceLink::otherSenderDroppedWithinWait()
{
    QFETCH(QString, hookText);
    QFETCH(bool, deviceAnswers);
    hook(hookText);
    if (!deviceAnswers)
        hook(QStringLiteral("device 73,0,0 lose"));

    DeviceLink link;
    link.setDestination(fixture::Device);
    QElapsedTimer t;
    t.start();
    link.sendRaw(infoRequest(), packet::DevicePort);
    // With the device's answer the wait ends early. Without it the stranger's datagram must not
    // end the wait, so the full 400 ms pass.
    QCOMPARE(link.wait(400), deviceAnswers);
    const qint64 waited = t.elapsed();
    QByteArray out;
    QCOMPARE(link.ReceivePacket(&out, false), deviceAnswers);
    if (deviceAnswers) {
        QVERIFY2(waited < 200,
                 qPrintable(QStringLiteral("the device's answer ended the wait after %1 ms").arg(waited)));
        // Bytes 3 to 6 hold the device's address 7f000002, not the other sender's.
        QCOMPARE(out.mid(3, 4), QByteArray("\x7f\x00\x00\x02", 4));
    } else {
        QVERIFY2(waited >= 390 && waited < 600,
                 qPrintable(QStringLiteral("another sender's datagram ended the wait after %1 ms").arg(waited)));
    }
    // Nothing is left to read afterwards: the stranger's datagram was discarded, not queued.
    QVERIFY2(!link.readDatagram(&out), "the other sender's datagram is dropped, not kept for a later read");
    QCOMPARE(link.pendingCount(), 0);
}

void TestDeviceLink::answersFromTheDevicesOtherPorts_data()
{
    QTest::addColumn<quint16>("fromPort"); // 0: a port of the device's choosing
    QTest::addColumn<bool>("taken");
    // The device port and firmware port are the device's other service ports. Port 0 binds a port
    // the system picks on the device's address.
    QTest::newRow("the device port") << packet::DevicePort << false;
    QTest::newRow("the firmware port") << packet::FirmwarePort << false;
    QTest::newRow("a port of the device's choosing") << quint16(0) << true;
}

// A challenge from another service port of the device answers a login there
// (an earlier one, late), never this one: the wait and the read pass it
// over. From a port that is none of those the device answers this login.
void TestDeviceLink::answersFromTheDevicesOtherPorts()
{
    QFETCH(quint16, fromPort);
    QFETCH(bool, taken);
    // The monitor's own challenge is delayed 200 ms, so an early datagram that ended the wait
    // would show as a wait well under 180 ms.
    hook(QStringLiteral("monitor 1,0,1 delay 200"));
    DeviceLink link;
    link.setDestination(fixture::Device);
    // A 19-byte datagram: a three-byte challenge head, then sixteen 0x99 bytes that are easy to
    // tell from the emulator's challenge.
    const QByteArray early = QByteArray::fromHex("010002" + QByteArray(32, '9'));
    QUdpSocket chosen;
    QVERIFY(chosen.bind(QHostAddress(fixture::Device), 0));
    QElapsedTimer t;
    t.start();
    // The login goes to the monitor port, so an answer from the device port or firmware port
    // belongs to another service.
    link.sendRaw(loginRequest(), packet::MonitorPort);
    if (fromPort == 0) {
        QCOMPARE(chosen.writeDatagram(early, QHostAddress::LocalHost, link.localPort()), qint64(early.size()));
    } else {
        const QString sent = m_emu->command(QStringLiteral("send 127.0.0.2 %1 127.0.0.1 %2 hex:%3")
                                                .arg(fromPort)
                                                .arg(link.localPort())
                                                .arg(QString::fromLatin1(early.toHex())));
        QVERIFY2(sent.startsWith(QLatin1String("ok")), qPrintable(sent));
    }
    QVERIFY(link.wait(1000));
    const qint64 waited = t.elapsed();
    QByteArray reply;
    QVERIFY(link.ReceivePacket(&reply, false));
    QVERIFY(packet::isMessage(reply, packet::LoginChallenge));
    if (taken) {
        QVERIFY2(waited < 150, qPrintable(QStringLiteral("the answer waited %1 ms").arg(waited)));
        // The 16 bytes after the head are the early datagram's, so it was read as this login's
        // answer.
        QCOMPARE(reply.mid(3, 16), early.mid(3, 16));
        return;
    }
    QVERIFY2(waited >= 180, qPrintable(QStringLiteral("the wait ended after %1 ms").arg(waited)));
    QVERIFY2(reply.mid(3, 16) != early.mid(3, 16), "the monitor port's own challenge");
    QVERIFY2(!link.readDatagram(&reply), "the other port's datagram is dropped, not kept");
}

void TestDeviceLink::sendPacketWaitsThenStartsSlot_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("silent");
    QTest::newRow("no slot, silent device") << int(PacketSlot::None) << true;
    QTest::newRow("slot 3, silent device") << int(PacketSlot::ConfigReply) << true;
    QTest::newRow("slot 3, the answer ends the wait") << int(PacketSlot::ConfigReply) << false;
}

void TestDeviceLink::sendPacketWaitsThenStartsSlot()
{
    QFETCH(int, slot);
    QFETCH(bool, silent);
    if (silent)
        hook(QStringLiteral("device 1,0,1 drop"));

    DeviceLink link;
    link.setDestination(fixture::Device);
    int ticks = 0;
    // Only ConfigReply ticks are counted.
    connect(&link, &DeviceLink::packetTick, this, [&ticks](PacketSlot s) {
        if (s == PacketSlot::ConfigReply)
            ++ticks;
    });
    QElapsedTimer t;
    t.start();
    // A short request is padded with zeros to the send length.
    QVERIFY(link.SendPacket(QByteArray("\x01\x00\x01", 3), packet::DevicePort, PacketSlot(slot)));
    const qint64 waited = t.elapsed();
    // For a silent device SendPacket itself waits about 200 ms. When an answer arrives it returns
    // at once.
    if (silent)
        QVERIFY2(waited >= 190 && waited < 400, qPrintable(QStringLiteral("SendPacket waited %1 ms").arg(waited)));
    else
        QVERIFY2(waited < 150, qPrintable(QStringLiteral("SendPacket waited %1 ms for a waiting answer").arg(waited)));
    // The slot's timer runs after SendPacket returns only when a slot other than None was given.
    QCOMPARE(link.packetTimerRunning(PacketSlot::ConfigReply), slot != int(PacketSlot::None));

    const auto sent = m_emu->requests(1, 1);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).bytes.size(), packet::MainLength);
    // The request was 3 bytes long, so every byte from 3 onward must be padding zeros.
    QVERIFY(fixture::zeroFrom(sent.at(0).bytes, 3));
    if (!silent) {
        QByteArray out;
        QVERIFY2(link.ReceivePacket(&out, false), "SendPacket waits for the answer but leaves it to be read");
        QVERIFY(packet::isMessage(out, packet::LoginChallenge));
    }
    // 2 to 5 ticks in 450 ms; the range leaves room for timing.
    QTest::qWait(450);
    if (slot == int(PacketSlot::None))
        QCOMPARE(ticks, 0);
    else
        QVERIFY2(ticks >= 2 && ticks <= 5, qPrintable(QStringLiteral("%1 ticks in 450 ms").arg(ticks)));
}

void TestDeviceLink::lateReplyTakenByPacketTimer()
{
    // The challenge comes 450 ms late, after both SendPacket's own wait and the read below have
    // run out.
    hook(QStringLiteral("device 1,0,1 delay 450"));
    DeviceLink link;
    link.setDestination(fixture::Device);
    QByteArray late;
    int ticks = 0;
    qint64 tookAt = -1;
    QElapsedTimer t;
    // Each tick tries one readDatagram. Once the late challenge is taken, the handler stops every
    // packet timer, so no ticks follow.
    connect(&link, &DeviceLink::packetTick, this, [&](PacketSlot s) {
        QCOMPARE(s, PacketSlot::ConfigReply);
        ++ticks;
        if (link.readDatagram(&late)) {
            tookAt = t.elapsed();
            link.StopPacketTimers();
        }
    });
    t.start();
    link.SendPacket(loginRequest(), packet::DevicePort, PacketSlot::ConfigReply);
    QByteArray out;
    QVERIFY2(!link.ReceivePacket(&out, false), "the answer is late");
    // Ticks arrive only through the event loop, which the macro keeps running for up to 3000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(tookAt >= 0, 3000);
    QVERIFY(packet::isMessage(late, packet::LoginChallenge));
    QVERIFY2(tookAt >= 440 && tookAt < 800, qPrintable(QStringLiteral("taken after %1 ms").arg(tookAt)));
    QVERIFY2(ticks >= 2, qPrintable(QStringLiteral("%1 ticks").arg(ticks)));
    QVERIFY(!link.packetTimerRunning(PacketSlot::ConfigReply));
    // After StopPacketTimers no further tick may come.
    const int before = ticks;
    QTest::qWait(250);
    QCOMPARE(ticks, before);
}

void TestDeviceLink::stopPacketTimers()
{
    DeviceLink link;
    link.StopPacketTimers(); // none running: nothing to do
    int ticks = 0;
    connect(&link, &DeviceLink::packetTick, this, [&ticks](PacketSlot) { ++ticks; });
    // Slots 0 and 7 are given by number beside the named ones.
    const PacketSlot all[] = {PacketSlot(0),
                              PacketSlot::ConfigReply,
                              PacketSlot::NewAddressRescan,
                              PacketSlot::FirmwarePump,
                              PacketSlot::DefaultsRescan,
                              PacketSlot(7)};
    // Each slot runs at a 50 ms interval, so any timer StopPacketTimers missed would tick within
    // the 200 ms wait.
    for (PacketSlot s : all)
        link.startPacketTimer(s, 50);
    for (PacketSlot s : all)
        QVERIFY(link.packetTimerRunning(s));
    link.StopPacketTimers();
    // Every slot up to PacketSlotCount is checked, not only the ones started.
    for (int i = 0; i < exch::PacketSlotCount; ++i)
        QVERIFY2(!link.packetTimerRunning(PacketSlot(i)), "every slot is none after StopPacketTimers");
    QTest::qWait(200);
    QCOMPARE(ticks, 0);
}

void TestDeviceLink::failedSendFailsThatSendOnly()
{
    DeviceLink link;
    // The port is kept so the test can show that later steps never reopen the socket on another
    // port.
    const quint16 port = link.localPort();
    // A host cabled straight to a device has no route for the limited
    // broadcast: the search's broadcast fails (ENETUNREACH).
    QVERIFY2(ipRoute({QStringLiteral("del"), QStringLiteral("255.255.255.255/32")}),
             "the test runs as its namespace's root");
    // The guard re-adds the route on every exit from the test, pass or fail, so later tests still
    // see broadcasts on loopback.
    const auto restoreRoute = qScopeGuard([] {
        ipRoute({QStringLiteral("add"), QStringLiteral("255.255.255.255/32"), QStringLiteral("dev"),
                 QStringLiteral("lo"), QStringLiteral("src"), QStringLiteral("127.0.0.1")});
    });
    link.setDestination(DeviceSocket::Broadcast);
    // sendTo returns -1 for the failed send.
    QCOMPARE(link.sendTo(infoRequest(), DeviceSocket::Broadcast, packet::DevicePort), qint64(-1));
    // Nobody answers: the wait runs out with the send's error pending.
    QVERIFY(!link.wait(300));
    QVERIFY2(!link.socketFailed(), "a failed send fails that send only");
    // The local port is unchanged, so the socket was not replaced.
    QCOMPARE(link.localPort(), port);

    // The next exchange with one device works as ever, route still missing...
    link.setDestination(fixture::Device);
    {
        DeviceLink::Scope scope(link);
        exch::LoginPlan plan;
        // The challenge step gets an extra 200 ms and one retry of 500 ms, which is enough for the
        // emulator to answer.
        plan.challengeStep.extraWait = 200;
        plan.challengeStep.retries = 1;
        plan.challengeStep.retryWait = 500;
        const exch::ChallengeStep step = exch::askChallenge(scope, plan);
        QVERIFY2(step.kind == exch::ChallengeStep::Challenge, "a failed send must not stop later reads");
    }

    // ...and so does a whole search: the device at a scan-table address is
    // listed although the broadcast cannot leave.
    exch::SearchOptions options;
    // Table slot 0 holds the device, which is reached by unicast while the broadcast still fails.
    options.table[0] = fixture::Device;
    const exch::SearchResult found = exch::searchDevices(link, options);
    bool listedByTable = false;
    for (const exch::DeviceRow &row : found.rows)
        listedByTable = listedByTable || (row.ip == fixture::Device && row.firmware == QStringLiteral("010203"));
    QVERIFY2(listedByTable, "the scan-table device answers its unicast InfoRequest");
    QVERIFY(!link.socketFailed());
    QCOMPARE(link.localPort(), port);
}

void TestDeviceLink::receiveWithRetries_data()
{
    QTest::addColumn<int>("retries");
    QTest::addColumn<int>("retryWait");
    QTest::addColumn<int>("delay"); // -1: the device drops the request
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");

    // The window is retries times retryWait: editor 1×800 = 800, error log 5×100 = 500, success
    // log 3×100 = 300. A silent device takes about that window.
    QTest::newRow("editor, silent") << 1 << 800 << -1 << 790 << 1000;
    QTest::newRow("editor, answer in the second read") << 1 << 800 << 300 << 290 << 500;
    QTest::newRow("monitor error log, silent") << 5 << 100 << -1 << 490 << 700;
    QTest::newRow("monitor success log, silent") << 3 << 100 << -1 << 290 << 500;
    QTest::newRow("monitor, answer in a later read") << 5 << 100 << 250 << 240 << 450;
    QTest::newRow("monitor, answer after the last read") << 3 << 100 << 450 << 290 << 500;
}

void TestDeviceLink::receiveWithRetries()
{
    QFETCH(int, retries);
    QFETCH(int, retryWait);
    QFETCH(int, delay);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    // A delay of -1 drops the InfoRequest; any other value delays the answer by that many ms.
    hook(delay < 0 ? QStringLiteral("device 73,0,0 drop") : QStringLiteral("device 73,0,0 delay %1").arg(delay));

    // forEditor gives a link with the editor's send length. It is parented to the test object and
    // deleted at the end.
    DeviceLink *link = DeviceLink::forEditor(this);
    link->setDestination(fixture::Device);
    QSignalSpy gaveUp(link, &DeviceLink::gaveUp);
    QElapsedTimer t;
    t.start();
    link->sendRaw(infoRequest(), packet::DevicePort);
    QByteArray out;
    const bool got = link->receiveWithRetries(&out, retries, retryWait);
    const qint64 took = t.elapsed();
    // Worked example: delay 250 within 5×100 = 500 is read; delay 450 after a 3×100 = 300 window
    // is not.
    QCOMPARE(got, delay >= 0 && delay < retries * retryWait);
    QVERIFY2(took >= minMs && took < maxMs, qPrintable(QStringLiteral("took %1 ms").arg(took)));
    QVERIFY2(gaveUp.isEmpty() && link->missCount() == 0 && link->mode() == ReceiveMode::Tolerant,
             "the editor's and the monitor's receive have no no-reply rule");
    // The device answers at MainLength even to an editor-length request.
    if (got)
        QCOMPARE(out.size(), packet::MainLength);
    const auto sent = m_emu->requests(73, 0);
    QCOMPARE(sent.size(), 1);
    // Exactly one request went out, at the editor's length, so receiveWithRetries only reads and
    // never resends.
    QCOMPARE(sent.at(0).bytes.size(), packet::EditorLength);
    delete link;
}

void TestDeviceLink::lateAnswerHolds_data()
{
    QTest::addColumn<int>("exchange");
    QTest::addColumn<QString>("hook");
    QTest::addColumn<int>("heldPort"); // 0: no port may be held
    QTest::addColumn<int>("digests");  // LoginResponses the device got: the step reached
    const int device = packet::DevicePort;
    const int monitor = packet::MonitorPort;
    // Drops every request the device port gets for the rest of the test.
    const QString deviceSilent = QStringLiteral("device * drop count=all");
    QTest::newRow("challenge silent") << int(Exchange::ConfigRead) << deviceSilent << device << 0;
    QTest::newRow("challenge silent, plain reads")
        << int(Exchange::LogDownload) << QStringLiteral("monitor * drop count=all") << monitor << 0;
    QTest::newRow("verdict silent") << int(Exchange::MonitorLogin) << QStringLiteral("monitor 1,0,3 drop") << monitor
                                    << 1;
    // The challenge is replaced by a refusal. The login then holds the monitor port without
    // sending any digest.
    QTest::newRow("passed-over verdict taken")
        << int(Exchange::MonitorLogin) << QStringLiteral("monitor 1,0,1 replace 1,0,4") << monitor << 0;
    QTest::newRow("probe silent") << int(Exchange::Probe) << deviceSilent << device << 0;
    QTest::newRow("stale monitor challenge") << int(Exchange::StaleRefresh) << QString() << monitor << 0;
    // Recovery, the on-line check and the reply tick hold no port even when the device stays
    // silent.
    QTest::newRow("recovery silent") << int(Exchange::Recovery) << deviceSilent << 0 << 0;
    QTest::newRow("on-line check silent") << int(Exchange::OnlineCheck) << deviceSilent << 0 << 0;
    QTest::newRow("configuration reply tick silent") << int(Exchange::ConfigReplyTick) << deviceSilent << 0 << 0;
}

// Only a login step that ended without its own answer holds its port, and
// only that port; whatever else reads nothing holds none.
void TestDeviceLink::lateAnswerHolds()
{
    QFETCH(int, exchange);
    QFETCH(QString, hook);
    QFETCH(int, heldPort);
    QFETCH(int, digests);
    if (!hook.isEmpty())
        this->hook(hook);
    DeviceLink link;
    link.setDestination(fixture::Device);
    runExchange(Exchange(exchange), link);
    // Each of the three service ports is checked. The held one must have 1 to LateAnswerMs ms left
    // and every other port 0.
    for (const std::uint16_t port : {packet::DevicePort, packet::MonitorPort, packet::FirmwarePort}) {
        const int left = link.lateAnswersLeftMs(port);
        if (port == heldPort)
            QVERIFY2(left > 0 && left <= exch::LateAnswerMs, qPrintable(QStringLiteral("%1 ms left").arg(left)));
        else
            QVERIFY2(left == 0, qPrintable(QStringLiteral("port %1 held for %2 ms").arg(port).arg(left)));
    }
    // The number of (1,3) LoginResponses shows which login step the exchange reached before it
    // stopped.
    QCOMPARE(m_emu->requests(1, 3).size(), digests);
}

QTEST_GUILESS_MAIN(TestDeviceLink)
#include "tst_devicelink.moc"
