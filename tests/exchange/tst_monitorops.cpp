// The monitor logins of the main window ("&Monitor", the refresh tick and
// background logging's tick), driven against the emulated device with no
// window.
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "exchange/challenge.h"
#include "exchange/configtransfer.h"
#include "exchange/devicelink.h"
#include "exchange/monitorops.h"
#include "exchangefixture.h"
#include "link/devicepacket.h"
#include "support/bytes.h"
#include "support/spies.h"

using exch::Status;

namespace
{
// The challenge init makes the emulated device send next, so each expected digest can be computed
// here with exch::digestOf from the row's password.
const QByteArray FixedChallenge = QByteArray::fromHex("000102030405060708090A0B0C0D0E0F");
// The six bytes every finished monitor record must carry from offset 5, compared with
// o.data.mid(5, 6).
const QByteArray Serial = QByteArray::fromHex("544152000002");

// Chooses which of the three monitor operations run() calls; data rows store it as an int.
enum Kind
{
    Show,
    Refresh,
    Background
};

// The rule of an exchange whose scope holds the link around the login.
enum Around
{
    // The outer scope is left as constructed, with no rule set on it.
    Clean,
    Strict,  // strict reads
    GivenUp, // after a failed strict read: tolerant, missCount past the limit
};

// Background breaks out of the switch to the return after it, so it and any value outside the enum
// both run monitorBackgroundSample. refreshMisses reaches only the Refresh call.
exch::Outcome run(Kind kind, DeviceLink &link, const QString &password, int refreshMisses)
{
    switch (kind) {
    case Show:
        return exch::monitorFirstRecord(link, password);
    case Refresh:
        return exch::monitorRefreshSample(link, password, refreshMisses);
    case Background:
        break;
    }
    return exch::monitorBackgroundSample(link, password);
}

} // namespace

// Each test function gets its own emulator process: init starts one and cleanup destroys it, so
// hooks, blocks and recorded datagrams never carry over between rows.
class TestMonitorOps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void monitorLogin_data();
    void monitorLogin();
    void answeredWithoutAChallenge_data();
    void answeredWithoutAChallenge();
    void samplesMove();
    void nothingGoesToNoDevice();

private:
    // Owned here, created in init and released in cleanup.
    std::unique_ptr<EmulatorProcess> m_emu;
};

void TestMonitorOps::initTestCase()
{
    // Runs once before any test and stops the whole run if broadcast traffic could leave loopback.
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
}

void TestMonitorOps::init()
{
    m_emu = std::make_unique<EmulatorProcess>();
    QVERIFY2(m_emu->start({fixture::deviceText()}), qPrintable(m_emu->errorString()));
    const QString line = QStringLiteral("set 127.0.0.2 nextChallenge ") + QString::fromLatin1(FixedChallenge.toHex());
    QVERIFY(m_emu->command(line).startsWith(QLatin1String("ok")));
}

void TestMonitorOps::cleanup()
{
    // Destroying the process here discards every hook the row set up.
    m_emu.reset();
}

void TestMonitorOps::monitorLogin_data()
{
    // Per row: which login runs, emulator commands applied first, the password, the refresh miss
    // count, the outer rule, the expected Status as an int, how many digests must go out, the
    // gaveUp signal values in order, and a time window [minMs, maxMs) for the call.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("refreshMisses");
    QTest::addColumn<int>("around");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("responses");
    QTest::addColumn<QList<bool>>("expectedGaveUps");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");

    const QString login = QStringLiteral("hook 127.0.0.2 monitor 1,0,1 ");
    const QString response = QStringLiteral("hook 127.0.0.2 monitor 1,0,3 ");
    const QString admin = QStringLiteral("admin");
    const QStringList none;
    // No gaveUp signal expected.
    const QList<bool> quiet;
    const struct
    {
        Kind kind;
        const char *name;
    } kinds[] = {{Show, "show"}, {Refresh, "refresh"}, {Background, "background"}};
    // Rows where the device answers at once, so every kind must finish in under 190 ms.
    for (const auto &k : kinds) {
        // Answers at once: no wait is waited out.
        QTest::addRow("%s: accepted", k.name)
            << int(k.kind) << none << admin << 0 << int(Clean) << int(Status::Done) << 1 << quiet << 0 << 190;
        // The digest is still sent (responses 1), and the device's refusal of it yields
        // WrongPassword.
        QTest::addRow("%s: wrong password", k.name) << int(k.kind) << none << QStringLiteral("nimda") << 0 << int(Clean)
                                                    << int(Status::WrongPassword) << 1 << quiet << 0 << 190;
        // A device blocked through the emulator still gets one digest. The Blocked outcome's data
        // is then checked against the device's keyCode.
        QTest::addRow("%s: device blocked", k.name)
            << int(k.kind) << QStringList{QStringLiteral("block 127.0.0.2")} << admin << 0 << int(Clean)
            << int(Status::Blocked) << 1 << quiet << 0 << 190;
        // The challenge is replaced by a block packet whose 16 bytes are all 0x44. No digest goes
        // out (responses 0), and monitorLogin expects those 16 bytes as the outcome's data.
        QTest::addRow("%s: blocked in place of the challenge", k.name)
            << int(k.kind) << QStringList{login + QStringLiteral("replace hex:010005") + QString(32, QLatin1Char('4'))}
            << admin << 0 << int(Clean) << int(Status::Blocked) << 0 << quiet << 0 << 190;
        // Verdicts of an earlier login, and a challenge after the digest
        // went, answer another step: passed over, they leave the login to
        // its own answers.
        QTest::addRow("%s: an earlier login's record before the challenge", k.name)
            << int(k.kind) << QStringList{login + QStringLiteral("extra 1,0,6,1,2,3")} << admin << 0 << int(Clean)
            << int(Status::Done) << 1 << quiet << 0 << 190;
        // A stale 1,0,4 packet ahead of the challenge must not be taken as a wrong password. The
        // login still ends Done.
        QTest::addRow("%s: an earlier refusal before the challenge", k.name)
            << int(k.kind) << QStringList{login + QStringLiteral("extra 1,0,4")} << admin << 0 << int(Clean)
            << int(Status::Done) << 1 << quiet << 0 << 190;
        // An extra 1,0,2 packet with 16 bytes arrives after the digest. It is skipped, and the
        // real record still gives Done.
        QTest::addRow("%s: another challenge before the record", k.name)
            << int(k.kind) << QStringList{response + QStringLiteral("extra 1,0,2,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9")}
            << admin << 0 << int(Clean) << int(Status::Done) << 1 << quiet << 0 << 190;
        // The only answer to the digest is three unknown bytes, which ends the login Refused
        // rather than NoReply.
        QTest::addRow("%s: garbage after the digest", k.name)
            << int(k.kind) << QStringList{response + QStringLiteral("replace 7,7,7")} << admin << 0 << int(Clean)
            << int(Status::Refused) << 1 << quiet << 0 << 190;
        // The copy of the challenge is no answer to the digest: the record is.
        QTest::addRow("%s: challenge twice, record 60 ms late", k.name)
            << int(k.kind) << QStringList{login + QStringLiteral("twice"), response + QStringLiteral("delay 60")}
            << admin << 0 << int(Clean) << int(Status::Done) << 1 << quiet << 50 << 250;
        // A record of 1202 bytes fails the ImageSize check and counts as NoReply, not Refused. The
        // digest has already gone out.
        QTest::addRow("%s: record cut short", k.name)
            << int(k.kind) << QStringList{response + QStringLiteral("length 1202")} << admin << 0 << int(Clean)
            << int(Status::NoReply) << 1 << quiet << 0 << 190;
    }
    // Silent devices: the waits and second reads of each login.
    QTest::newRow("show: silent") << int(Show) << QStringList{login + QStringLiteral("drop")} << admin << 0
                                  << int(Clean) << int(Status::NoReply) << 0 << QList<bool>{true} << 1390 << 1700;
    // Silence after the digest costs about 300 ms more than silence from the start (at least 1690
    // ms against 1390 ms), and still gives up once.
    QTest::newRow("show: silent after the challenge")
        << int(Show) << QStringList{response + QStringLiteral("drop")} << admin << 0 << int(Clean)
        << int(Status::NoReply) << 1 << QList<bool>{true} << 1690 << 2000;
    // A record delayed 900 ms misses the first read and is caught by the second, so the call ends
    // Done between 890 and 1150 ms with no gaveUp.
    QTest::newRow("show: the record in the second read")
        << int(Show) << QStringList{response + QStringLiteral("delay 900")} << admin << 0 << int(Clean)
        << int(Status::Done) << 1 << quiet << 890 << 1150;
    // With refreshMisses 2, a silent device costs only about 400 ms and emits no gaveUp.
    QTest::newRow("refresh: silent, fewer than 3 misses")
        << int(Refresh) << QStringList{login + QStringLiteral("drop")} << admin << 2 << int(Clean)
        << int(Status::NoReply) << 0 << quiet << 390 << 600;
    // With refreshMisses 3, the same silence waits at least 890 ms and emits gaveUp(true) once.
    QTest::newRow("refresh: silent, 3 misses")
        << int(Refresh) << QStringList{login + QStringLiteral("drop")} << admin << 3 << int(Clean)
        << int(Status::NoReply) << 0 << QList<bool>{true} << 890 << 1150;
    // Dropping the digest's answer at 3 misses gives the same window and one gaveUp as dropping
    // the challenge.
    QTest::newRow("refresh: silent after the challenge, 3 misses")
        << int(Refresh) << QStringList{response + QStringLiteral("drop")} << admin << 3 << int(Clean)
        << int(Status::NoReply) << 1 << QList<bool>{true} << 890 << 1150;
    // Each login reads by its own rule, whatever rule holds the link around it.
    QTest::newRow("refresh: silent, inside a strict rule")
        << int(Refresh) << QStringList{login + QStringLiteral("drop")} << admin << 0 << int(Strict)
        << int(Status::NoReply) << 0 << quiet << 390 << 600;
    // The outer rule is strict and has already given up after a failed read, yet the refresh login
    // keeps its own 390–600 ms timing.
    QTest::newRow("refresh: silent, inside a rule that gave up")
        << int(Refresh) << QStringList{login + QStringLiteral("drop")} << admin << 0 << int(GivenUp)
        << int(Status::NoReply) << 0 << quiet << 390 << 600;
    // The background sample's silent timing and single gaveUp match the show login's.
    QTest::newRow("background: silent") << int(Background) << QStringList{login + QStringLiteral("drop")} << admin << 0
                                        << int(Clean) << int(Status::NoReply) << 0 << QList<bool>{true} << 1390 << 1700;
    // Inside a strict outer rule, the background login takes the show login's after-challenge
    // window of 1690–2000 ms.
    QTest::newRow("background: silent after the challenge, inside a strict rule")
        << int(Background) << QStringList{response + QStringLiteral("drop")} << admin << 0 << int(Strict)
        << int(Status::NoReply) << 1 << QList<bool>{true} << 1690 << 2000;
    // A challenge delayed 600 ms is still awaited under the strict outer rule, so the login ends
    // Done within 590–1000 ms.
    QTest::newRow("background: a late challenge, inside a strict rule")
        << int(Background) << QStringList{login + QStringLiteral("delay 600")} << admin << 0 << int(Strict)
        << int(Status::Done) << 1 << quiet << 590 << 1000;
}

void TestMonitorOps::monitorLogin()
{
    QFETCH(int, kind);
    QFETCH(QStringList, setup);
    QFETCH(QString, password);
    QFETCH(int, refreshMisses);
    QFETCH(int, around);
    QFETCH(int, status);
    QFETCH(int, responses);
    QFETCH(QList<bool>, expectedGaveUps);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    // Applies each setup command in order, showing the command and the emulator's reply if it is
    // refused.
    for (const QString &line : setup) {
        const QString reply = m_emu->command(line);
        QVERIFY2(reply.startsWith(QLatin1String("ok")), qPrintable(line + QStringLiteral(": ") + reply));
    }
    // The device's keyCode as the emulator reports it, compared below with a Blocked outcome's
    // data when a digest went out.
    const QString key = m_emu->status(fixture::deviceText()).value(QStringLiteral("keyCode")).toString();

    // The link is set to the firmware send length. The size checks below still require every login
    // and digest packet to be MainLength bytes.
    DeviceLink link;
    link.setDestination(fixture::Device);
    link.setSendLength(packet::FirmwarePacketLength);
    // The rule an exchange around the login holds (none reaches the login
    // from an exchange before it: each one's rule ends with its scope).
    DeviceLink::Scope outer(link);
    // Strict and GivenUp both make the outer scope strict.
    if (around != Clean)
        outer.beStrict();
    // For GivenUp, one receive is made with no buffer before the login, so the login starts under
    // a rule that has already gone through a read.
    if (around == GivenUp)
        link.ReceivePacket(nullptr, false);
    // Taken before the login, so the check after it can show the login put the link's strict
    // setting back as it found it.
    const bool strictAround = link.strict();
    // Attached before the timer starts, so every gaveUp the login emits is counted.
    QSignalSpy gaveUp(&link, &DeviceLink::gaveUp);
    QElapsedTimer t;
    t.start();
    // Only the operation itself is timed; setup and emulator commands fall outside t.
    const exch::Outcome o = run(Kind(kind), link, password, refreshMisses);
    const qint64 took = t.elapsed();

    QCOMPARE(int(o.status), status);
    // gaveUps turns the spy's recorded signals into their bool arguments, in order.
    QCOMPARE(gaveUps(gaveUp), expectedGaveUps);
    // The lower bound shows the waits were really waited out; the upper bound shows no extra read
    // or wait was added.
    QVERIFY2(took >= minMs && took < maxMs, qPrintable(QStringLiteral("the login took %1 ms").arg(took)));
    QVERIFY2(link.strict() == strictAround, "no login leaves its strict retry to the rule around it");
    // A finished record is the full image, with the serial at offset 5 and four zero bytes at
    // offset 860.
    if (o.status == Status::Done) {
        QCOMPARE(o.data.size(), packet::ImageSize);
        QCOMPARE(o.data.mid(5, 6), Serial);
        QCOMPARE(o.data.mid(860, 4), QByteArray(4, '\0'));
    }
    // With a digest sent, the blocked data is the device's keyCode. Without one, it is the 16
    // bytes the replace hook put in place of the challenge.
    if (o.status == Status::Blocked)
        QCOMPARE(QString::fromLatin1(o.data.toHex().toUpper()),
                 responses ? key.toUpper() : QString(32, QLatin1Char('4')));

    // Exactly one login request reached the monitor port, MainLength bytes long and zero from byte
    // 3. A resent login would make the count 2.
    const auto logins = m_emu->requests(1, 1, packet::MonitorPort);
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.at(0).bytes.size(), packet::MainLength);
    QVERIFY(fixture::zeroFrom(logins.at(0).bytes, 3));
    // responses digests were sent. Each carries the 16-byte digest of FixedChallenge and the
    // password at bytes 3–18, with zeros after.
    const auto sent = m_emu->requests(1, 3, packet::MonitorPort);
    QCOMPARE(sent.size(), responses);
    if (responses) {
        QCOMPARE(sent.at(0).bytes.size(), packet::MainLength);
        QCOMPARE(sent.at(0).bytes.mid(3, 16), exch::digestOf(FixedChallenge, password));
        QVERIFY(fixture::zeroFrom(sent.at(0).bytes, 19));
    }
    // The emulator recorded nothing beyond the login and its digests.
    QCOMPARE(m_emu->record().size(), 1 + responses);
}

// minMs here is only a lower bound: the login must wait out all its reads before acting on a
// packet it passed over.
void TestMonitorOps::answeredWithoutAChallenge_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("minMs");

    const QString login = QStringLiteral("hook 127.0.0.2 monitor 1,0,1 ");
    const struct
    {
        Kind kind;
        const char *name;
        int waits; // the login's reads, all of them
    } kinds[] = {{Show, "show", 1390}, {Refresh, "refresh", 390}, {Background, "background", 1390}};
    for (const auto &k : kinds) {
        // A record sent in place of the challenge is taken as the device's answer once the waits
        // end. Its data starts 1,2,3.
        QTest::addRow("%s: a record", k.name)
            << int(k.kind) << QStringList{login + QStringLiteral("replace 1,0,6,1,2,3")} << int(Status::Done)
            << k.waits;
        // The two hooks act together: the record replaces the challenge, then is cut to 100 bytes.
        // The short record counts as NoReply and keeps its 100 bytes.
        QTest::addRow("%s: a record cut short", k.name)
            << int(k.kind)
            << QStringList{login + QStringLiteral("replace 1,0,6,1,2,3"), login + QStringLiteral("length 100")}
            << int(Status::NoReply) << k.waits;
        // A refusal in place of the challenge is reported as WrongPassword, though no digest was
        // sent.
        QTest::addRow("%s: a refusal", k.name) << int(k.kind) << QStringList{login + QStringLiteral("replace 1,0,4")}
                                               << int(Status::WrongPassword) << k.waits;
        // A log page (first byte 2) in place of the challenge is reported as Refused.
        QTest::addRow("%s: a log page", k.name)
            << int(k.kind) << QStringList{login + QStringLiteral("replace 2,0,12,1,0,0,3,232")} << int(Status::Refused)
            << k.waits;
    }
}

// A monitor login answered by a verdict or a log page and by nothing else:
// passed over while its reads wait (the challenge would win), then acted on
// as the device's first answer, never reported as silence. No digest goes
// out, and the login's own challenge may still come late.
void TestMonitorOps::answeredWithoutAChallenge()
{
    QFETCH(int, kind);
    QFETCH(QStringList, setup);
    QFETCH(int, status);
    QFETCH(int, minMs);
    for (const QString &line : setup)
        QVERIFY2(m_emu->command(line).startsWith(QLatin1String("ok")), qPrintable(line));

    // No send length or outer scope here: the link is used with its defaults.
    DeviceLink link;
    link.setDestination(fixture::Device);
    QSignalSpy gaveUp(&link, &DeviceLink::gaveUp);
    QElapsedTimer t;
    t.start();
    const exch::Outcome o = run(Kind(kind), link, QStringLiteral("admin"), 0);
    const qint64 took = t.elapsed();

    QCOMPARE(int(o.status), status);
    // gaveUp may still be emitted, but never with true.
    QVERIFY2(!gaveUps(gaveUp).contains(true), "a device that answers is not reported silent");
    QVERIFY2(took >= minMs, qPrintable(QStringLiteral("passed over for %1 ms only").arg(took)));
    // After the call returns, the link still keeps a wait open for late monitor-port answers.
    QVERIFY2(link.lateAnswersLeftMs(packet::MonitorPort) > 0, "the login's own challenge may still come");
    if (o.status == Status::Done)
        QCOMPARE(o.data.mid(0, 3), QByteArray("\x01\x02\x03", 3));
    if (o.status == Status::NoReply)
        QCOMPARE(o.data.size(), 100);
    // No digest was ever sent, whatever the outcome.
    QCOMPARE(m_emu->requests(1, 3, packet::MonitorPort).size(), 0);
    // The emulated device logged no error from these exchanges.
    QCOMPARE(m_emu->status(fixture::deviceText()).value(QStringLiteral("errorLogCount")).toInt(), 0);
}

// Takes a first record and then a refresh sample on the same link, checking that the device's live
// values differ between the two.
void TestMonitorOps::samplesMove()
{
    DeviceLink link;
    link.setDestination(fixture::Device);
    const exch::Outcome first = exch::monitorFirstRecord(link, QStringLiteral("admin"));
    QCOMPARE(int(first.status), int(Status::Done));
    // Gives the device more than a second between the samples so its up time and counters can
    // move.
    QTest::qWait(1100);
    const exch::Outcome next = exch::monitorRefreshSample(link, QStringLiteral("admin"), 0);
    QCOMPARE(int(next.status), int(Status::Done));
    // The big-endian 32-bit up time at offset 78 must be larger in the later sample.
    QVERIFY2(be32(next.data, 78) > be32(first.data, 78), "the device's up time grows between samples");
    QVERIFY2(next.data.mid(14, 92) != first.data.mid(14, 92), "its counters move between samples");
}

void TestMonitorOps::nothingGoesToNoDevice()
{
    // Both the all-ones broadcast address and the zero address must be refused as NotDevice by all
    // three operations, even with refreshMisses 3.
    for (const quint32 a : {0xFFFFFFFFu, 0u}) {
        DeviceLink link;
        link.setDestination(a);
        QCOMPARE(int(exch::monitorFirstRecord(link, QStringLiteral("admin")).status), int(Status::NotDevice));
        QCOMPARE(int(exch::monitorRefreshSample(link, QStringLiteral("admin"), 3).status), int(Status::NotDevice));
        QCOMPARE(int(exch::monitorBackgroundSample(link, QStringLiteral("admin")).status), int(Status::NotDevice));
    }
    // Leaves time for any stray datagram to reach the emulator before its record is checked.
    QTest::qWait(50);
    QVERIFY2(m_emu->record().isEmpty(), "nothing may be sent to a broadcast or null address");
}

// Runs without a GUI application object, since no window is involved.
QTEST_GUILESS_MAIN(TestMonitorOps)
#include "tst_monitorops.moc"
