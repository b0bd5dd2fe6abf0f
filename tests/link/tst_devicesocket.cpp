// Runs inside its own network namespace (tests/netns-run.sh).
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QUdpSocket>
#include <QtTest>

#include "link/devicepacket.h"
#include "link/devicesocket.h"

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
} // namespace

class TestDeviceSocket : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void foreignSenderIsIgnored();
    void broadcastTakesAnySender();
    void silentWaitLastsItsLimit();
    void broadcastReachesListener();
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

QTEST_GUILESS_MAIN(TestDeviceSocket)
#include "tst_devicesocket.moc"
