// The firmware login on the main window's link, against the emulated
// device: answered by something that is no challenge, and started right
// after another exchange of the link whose answers came late.
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "exchange/devicecontrol.h"
#include "exchange/devicelink.h"
#include "exchange/firmwarefile.h"
#include "exchange/firmwareops.h"
#include "exchange/monitorops.h"
#include "exchangefixture.h"
#include "firmware/firmwarefixture.h"
#include "link/devicepacket.h"

using exch::Status;

namespace
{
FirmwareFile twoPacketFile()
{
    FirmwareFile file;
    QString message;
    readFirmwareFile(fwfixture::makeFile(fwfixture::fullPackets(2)), QStringLiteral("fw.bin"), &file, &message);
    return file;
}
} // namespace

class TestFirmwareLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void answeredWithoutAChallenge_data();
    void answeredWithoutAChallenge();
    void afterLateAnswers_data();
    void afterLateAnswers();

private:
    int deviceCount(const char *name) const
    {
        return m_emu->status(fixture::deviceText()).value(QLatin1String(name)).toInt();
    }
    std::unique_ptr<EmulatorProcess> m_emu;
};

void TestFirmwareLogin::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
}

void TestFirmwareLogin::init()
{
    m_emu = std::make_unique<EmulatorProcess>();
    QVERIFY2(m_emu->start({fixture::deviceText()}), qPrintable(m_emu->errorString()));
}

void TestFirmwareLogin::cleanup()
{
    m_emu.reset();
}

void TestFirmwareLogin::answeredWithoutAChallenge_data()
{
    QTest::addColumn<QString>("reply");
    QTest::newRow("a record") << QStringLiteral("1,0,6,1,2,3");
    QTest::newRow("a refusal") << QStringLiteral("1,0,4");
    QTest::newRow("a log page") << QStringLiteral("2,0,12,1,0,0,3,232");
}

// Passed over while the login's reads wait, then the device's answer that is
// no challenge: the login ends refused, with no digest sent and no word of
// silence (the window says the device refused the login).
void TestFirmwareLogin::answeredWithoutAChallenge()
{
    QFETCH(QString, reply);
    QVERIFY(m_emu->command(QStringLiteral("hook 127.0.0.2 firmware 1,0,1 replace ") + reply)
                .startsWith(QLatin1String("ok")));
    DeviceLink link;
    link.setDestination(fixture::Device);
    QSignalSpy gaveUp(&link, &DeviceLink::gaveUp);
    QElapsedTimer t;
    t.start();
    const exch::Outcome o = exch::firmwareLogin(link, twoPacketFile(), QStringLiteral("admin"));
    QCOMPARE(int(o.status), int(Status::Refused));
    QVERIFY(o.data.isEmpty());
    QVERIFY2(t.elapsed() >= 1190, qPrintable(QStringLiteral("passed over for %1 ms only").arg(t.elapsed())));
    for (const QList<QVariant> &signal : gaveUp)
        QVERIFY2(!signal.at(0).toBool(), "a device that answers is not reported silent");
    QCOMPARE(m_emu->requests(1, 3, packet::FirmwarePort).size(), 0);
}

void TestFirmwareLogin::afterLateAnswers_data()
{
    QTest::addColumn<bool>("afterProbe");
    QTest::addColumn<int>("afterMs");
    for (const bool probe : {false, true})
        for (const int ms : {0, 300})
            QTest::addRow("%d ms after a %s answered late", ms, probe ? "probe" : "refresh tick") << probe << ms;
}

// Every answer of the device 600 ms late: the refresh tick's login, or the
// probe, gets none in time; the firmware login on the same link right after
// takes only its own challenge, and the device counts no wrong digest.
void TestFirmwareLogin::afterLateAnswers()
{
    QFETCH(bool, afterProbe);
    QFETCH(int, afterMs);
    QVERIFY(m_emu->command(QStringLiteral("lossy 127.0.0.2 * seed=1 delay=600-600")).startsWith(QLatin1String("ok")));
    DeviceLink link;
    if (afterProbe) {
        QVERIFY(
            m_emu->command(QStringLiteral("hook 127.0.0.2 device 1,0,1 delay 300")).startsWith(QLatin1String("ok")));
        QCOMPARE(int(exch::probeDevice(link, fixture::Device).status), int(Status::NoReply));
    } else {
        link.setDestination(fixture::Device);
        QCOMPARE(int(exch::monitorRefreshSample(link, QStringLiteral("admin"), 0).status), int(Status::NoReply));
    }
    QTest::qWait(afterMs);
    link.setDestination(fixture::Device);
    const exch::Outcome o = exch::firmwareLogin(link, twoPacketFile(), QStringLiteral("admin"));
    QCOMPARE(int(o.status), int(Status::Done));
    QCOMPARE(deviceCount("errorLogCount"), 0);
    QCOMPARE(m_emu->requests(1, 3, packet::FirmwarePort).size(), 1);
}

QTEST_GUILESS_MAIN(TestFirmwareLogin)
#include "tst_firmwarelogin.moc"
