// Runs inside its own network namespace (tests/netns-run.sh).
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QScopeGuard>
#include <QUdpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "link/devicepacket.h"
#include "link/devicesocket.h"
#include "support/iproute.h"
#include "support/udpflood.h"

namespace
{
constexpr std::uint32_t DeviceA = 0x7F000002; // 127.0.0.2
constexpr std::uint32_t DeviceB = 0x7F000003; // 127.0.0.3

bool broadcastStaysHere()
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), {QStringLiteral("route"), QStringLiteral("get"), QStringLiteral("255.255.255.255")});
    ip.waitForFinished(5000);
    return QString::fromLatin1(ip.readAllStandardOutput()).contains(QLatin1String(" dev lo "));
}

// A plain socket bound to `from` that sends one datagram to the tool's port;
// usable from any thread.
void sendFrom(std::uint32_t from, std::uint16_t toPort, const QByteArray &bytes)
{
    const int fd = openLoopbackSender(from, toPort);
    if (fd < 0)
        return;
    ::send(fd, bytes.constData(), size_t(bytes.size()), 0);
    ::close(fd);
}

// Small datagrams to the tool's port, as fast as they go, from `from`.
UdpFlood::Options floodOptions(int senders = 2, int perMs = 0)
{
    UdpFlood::Options o;
    o.senders = senders;
    o.perMs = perMs;
    return o;
}
const QList<QByteArray> Junk{QByteArray("\x01\x00\x06\x00\x00\x00\x00\x00", 8)};
} // namespace

class TestDeviceSocket : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void foreignSenderIsIgnored();
    void otherServicePortIsIgnored_data();
    void otherServicePortIsIgnored();
    void broadcastTakesAnySender();
    void silentWaitLastsItsLimit();
    void broadcastReachesListener();
    void failedSendFailsThatSendOnly();
    void floodKeepsWaitsBounded_data();
    void floodKeepsWaitsBounded();
    void replyInTheMiddleOfAFlood();
};

void TestDeviceSocket::initTestCase()
{
    QVERIFY2(broadcastStaysHere(), "run through tests/netns-run.sh: the broadcast route must be on lo");
}

void TestDeviceSocket::foreignSenderIsIgnored()
{
    QUdpSocket a, b;
    QVERIFY(a.bind(QHostAddress(DeviceA), 0));
    QVERIFY(b.bind(QHostAddress(DeviceB), 0));
    DeviceSocket s;
    QVERIFY(!s.hasError());
    // The tool talks to A; B answers first, A answers 150 ms later.
    // The tool talks to A; B's datagram comes first and must be passed over.
    b.writeDatagram(QByteArray("\x49\x00\x00", 3), QHostAddress::LocalHost, s.localPort());
    a.writeDatagram(QByteArray("\x01\x00\x02", 3), QHostAddress::LocalHost, s.localPort());
    QVERIFY(s.waitForDatagram(500, DeviceA));
    char buf[16] = {};
    QCOMPARE(s.read(buf, sizeof buf, DeviceA), qint64(3));
    QCOMPARE(buf[2], char(2));
    QCOMPARE(s.read(buf, sizeof buf, DeviceA), qint64(-1));
}

void TestDeviceSocket::otherServicePortIsIgnored_data()
{
    QTest::addColumn<quint16>("askedPort");
    QTest::addColumn<quint16>("otherPort"); // 0: one the system picks
    QTest::addColumn<bool>("taken");
    QTest::newRow("the device port, monitor port asked") << packet::MonitorPort << packet::DevicePort << false;
    QTest::newRow("the firmware port, device port asked") << packet::DevicePort << packet::FirmwarePort << false;
    QTest::newRow("the monitor port, firmware port asked") << packet::FirmwarePort << packet::MonitorPort << false;
    QTest::newRow("a port of the device's choosing") << packet::MonitorPort << quint16(0) << true;
}

// An answer from another of the device's service ports answers another
// exchange and is passed over; from any other port the device answers what
// was asked.
void TestDeviceSocket::otherServicePortIsIgnored()
{
    QFETCH(quint16, askedPort);
    QFETCH(quint16, otherPort);
    QFETCH(bool, taken);
    QUdpSocket asked, other;
    QVERIFY(asked.bind(QHostAddress(DeviceA), askedPort));
    QVERIFY(other.bind(QHostAddress(DeviceA), otherPort));
    DeviceSocket s;
    // The request went to `asked`'s port; the other port answers first.
    other.writeDatagram(QByteArray("\x01\x00\x02\x09", 4), QHostAddress::LocalHost, s.localPort());
    QTest::qWait(20);
    asked.writeDatagram(QByteArray("\x01\x00\x02\x01", 4), QHostAddress::LocalHost, s.localPort());
    QTest::qWait(20);
    QVERIFY(s.waitForDatagram(500, DeviceA, askedPort));
    char buf[16] = {};
    if (taken) {
        QCOMPARE(s.read(buf, sizeof buf, DeviceA, askedPort), qint64(4));
        QCOMPARE(buf[3], char(9));
    }
    QCOMPARE(s.read(buf, sizeof buf, DeviceA, askedPort), qint64(4));
    QCOMPARE(buf[3], char(1));
    QCOMPARE(s.read(buf, sizeof buf, DeviceA, askedPort), qint64(-1));
    // Any port: both are the device's.
    other.writeDatagram(QByteArray("\x01\x00\x02\x09", 4), QHostAddress::LocalHost, s.localPort());
    QVERIFY(s.waitForDatagram(500, DeviceA));
    QCOMPARE(s.read(buf, sizeof buf, DeviceA), qint64(4));
    QCOMPARE(buf[3], char(9));
}

void TestDeviceSocket::broadcastTakesAnySender()
{
    QUdpSocket a, b;
    QVERIFY(a.bind(QHostAddress(DeviceA), 0));
    QVERIFY(b.bind(QHostAddress(DeviceB), 0));
    DeviceSocket s;
    a.writeDatagram(QByteArray(51, 'a'), QHostAddress::LocalHost, s.localPort());
    b.writeDatagram(QByteArray(2, 'b'), QHostAddress::LocalHost, s.localPort());
    QVERIFY(s.waitForDatagram(500, DeviceSocket::Broadcast));
    char buf[64] = {};
    QCOMPARE(s.read(buf, sizeof buf, DeviceSocket::Broadcast), qint64(51));
    QVERIFY(s.waitForDatagram(500, DeviceSocket::Broadcast));
    QCOMPARE(s.read(buf, sizeof buf, DeviceSocket::Broadcast), qint64(2));
    // Each read tells the link its datagram came in on: here, loopback.
    QVERIFY(QNetworkInterface::interfaceIndexFromName(QStringLiteral("lo")) > 0);
    QCOMPARE(s.lastInterface(), QNetworkInterface::interfaceIndexFromName(QStringLiteral("lo")));
}

void TestDeviceSocket::silentWaitLastsItsLimit()
{
    QUdpSocket b;
    QVERIFY(b.bind(QHostAddress(DeviceB), 0));
    DeviceSocket s;
    b.writeDatagram(QByteArray(3, 'x'), QHostAddress::LocalHost, s.localPort());
    QElapsedTimer t;
    t.start();
    QVERIFY2(!s.waitForDatagram(300, DeviceA), "a datagram from another device must not end the wait");
    QVERIFY2(t.elapsed() >= 290 && t.elapsed() < 600, qPrintable(QString::number(t.elapsed())));
    QVERIFY2(!s.hasError(), "a wait that runs out is no socket failure");
    QVERIFY2(!s.waitForDatagram(200, DeviceA) && t.elapsed() >= 480, "the next wait waits again");
}

void TestDeviceSocket::broadcastReachesListener()
{
    QUdpSocket listener;
    QVERIFY(listener.bind(QHostAddress::AnyIPv4, packet::DevicePort, QUdpSocket::ShareAddress));
    DeviceSocket s;
    QCOMPARE(s.send(packet::makeRequest(packet::InfoRequest, packet::MainLength), DeviceSocket::Broadcast,
                    packet::DevicePort),
             qint64(1203));
    QVERIFY(listener.waitForReadyRead(1000));
    QCOMPARE(listener.pendingDatagramSize(), qint64(1203));
}

void TestDeviceSocket::failedSendFailsThatSendOnly()
{
    QUdpSocket device;
    QVERIFY(device.bind(QHostAddress(DeviceA), 0));
    DeviceSocket s;
    const quint16 port = s.localPort();
    // Without a route for the limited broadcast the send fails (ENETUNREACH),
    // as on a host cabled straight to a device with no gateway.
    QVERIFY2(ipRoute({QStringLiteral("del"), QStringLiteral("255.255.255.255/32")}),
             "the test runs as the namespace's root and may change its routes");
    const auto restoreRoute = qScopeGuard([] {
        ipRoute({QStringLiteral("add"), QStringLiteral("255.255.255.255/32"), QStringLiteral("dev"),
                 QStringLiteral("lo"), QStringLiteral("src"), QStringLiteral("127.0.0.1")});
    });
    const QByteArray info = packet::makeRequest(packet::InfoRequest, packet::MainLength);
    QCOMPARE(s.send(info, DeviceSocket::Broadcast, packet::DevicePort), qint64(-1));
    QCOMPARE(s.lastSendError(), QStringLiteral("Network is unreachable"));

    // The wait that follows runs out with the send's error still pending.
    QElapsedTimer t;
    t.start();
    QVERIFY(!s.waitForDatagram(200, DeviceSocket::Broadcast));
    QVERIFY2(t.elapsed() >= 190, "a wait after a failed send still waits");
    QVERIFY2(!s.hasError(), "a send that fails is that send's failure, not the socket's");
    QCOMPARE(s.localPort(), port);

    // The next exchange, unicast to a device, goes out from the same socket
    // and its answer is read.
    QCOMPARE(s.send(info, DeviceA, device.localPort()), qint64(packet::MainLength));
    QVERIFY(device.waitForReadyRead(1000));
    QHostAddress tool;
    quint16 toolPort = 0;
    QByteArray got(2048, '\0');
    QCOMPARE(device.readDatagram(got.data(), got.size(), &tool, &toolPort), qint64(packet::MainLength));
    QCOMPARE(toolPort, port);
    device.writeDatagram(QByteArray("\x49\x00\x00", 3), tool, toolPort);
    QVERIFY2(s.waitForDatagram(500, DeviceA), "a failed send must not stop later reads");
    char buf[16] = {};
    QCOMPARE(s.read(buf, sizeof buf, DeviceA), qint64(3));
    QVERIFY(!s.hasError());
}

void TestDeviceSocket::floodKeepsWaitsBounded_data()
{
    QTest::addColumn<quint32>("flooder");
    QTest::addColumn<bool>("fromDevice");
    QTest::newRow("another sender") << quint32(0x7F000009) << false;
    QTest::newRow("the device itself") << quint32(DeviceA) << true;
}

void TestDeviceSocket::floodKeepsWaitsBounded()
{
    QFETCH(quint32, flooder);
    QFETCH(bool, fromDevice);
    DeviceSocket s;
    UdpFlood flood(flooder, s.localPort(), Junk, floodOptions());
    while (flood.sent() < 10000)
        std::this_thread::yield();

    QElapsedTimer t;
    t.start();
    const bool got = s.waitForDatagram(300, DeviceA);
    const qint64 waited = t.elapsed();
    QCOMPARE(got, fromDevice);
    QVERIFY2(fromDevice ? waited < 250 : (waited >= 290 && waited < 600),
             qPrintable(QStringLiteral("a 300 ms wait took %1 ms during the flood").arg(waited)));
    QVERIFY2(s.queuedCount() <= DeviceSocket::QueueLimit,
             qPrintable(QStringLiteral("%1 datagrams kept").arg(s.queuedCount())));

    char buf[64] = {};
    t.restart();
    const qint64 n = s.read(buf, sizeof buf, DeviceA);
    QVERIFY2(t.elapsed() < 250, qPrintable(QStringLiteral("a read took %1 ms during the flood").arg(t.elapsed())));
    QCOMPARE(n, fromDevice ? qint64(8) : qint64(-1));
    QVERIFY2(s.queuedCount() <= DeviceSocket::QueueLimit,
             qPrintable(QStringLiteral("%1 datagrams kept").arg(s.queuedCount())));
    QVERIFY(!s.hasError());
}

void TestDeviceSocket::replyInTheMiddleOfAFlood()
{
    DeviceSocket s;
    // Some 100,000 datagrams a second: a flood the reader outruns, so that
    // the kernel has room for the answer (a flood that outruns the reader
    // loses datagrams, the answer among them, before the tool sees them).
    UdpFlood flood(0x7F000009, s.localPort(), Junk, floodOptions(2, 50));
    while (flood.sent() < 10000)
        std::this_thread::yield();

    // The device answers 100 ms into the wait, and repeats its answer until
    // the tool has it (as a device answers a repeated request), in case a
    // busy machine lets the flood fill the socket's buffer for a while.
    std::atomic<bool> read{false};
    const quint16 port = s.localPort();
    std::thread answer([&read, port]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (int i = 0; i < 600 && !read; ++i) {
            sendFrom(DeviceA, port, QByteArray("\x01\x00\x02\x2a", 4));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    QElapsedTimer t;
    t.start();
    const bool got = s.waitForDatagram(2000, DeviceA);
    const qint64 waited = t.elapsed();
    char buf[64] = {};
    const qint64 n = s.read(buf, sizeof buf, DeviceA);
    read = true;
    answer.join();
    QVERIFY2(got && waited < 1900, qPrintable(QStringLiteral("the answer took %1 ms").arg(waited)));
    QCOMPARE(n, qint64(4));
    QCOMPARE(buf[3], char(0x2a));
}

QTEST_GUILESS_MAIN(TestDeviceSocket)
#include "tst_devicesocket.moc"
