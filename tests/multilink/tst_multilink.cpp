// The search on a machine with several network links and no default route:
// the devices behind every link are found, and a device that hears the
// search on two links is listed once. Runs only through multilink-run.sh,
// which builds that network in private namespaces and starts the devices.
#include <QNetworkInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include "dialogs/messageerr.h"
#include "exchange/devicelink.h"
#include "exchange/devicesearch.h"
#include "link/devicepacket.h"
#include "link/devicesocket.h"
#include "multilinkenv.h"
#include "support/dialogwatch.h"
#include "support/mainwindowaccess.h"
#include "support/testfiles.h"

namespace
{
using multilink::fromEnvironment;
using multilink::RouteGuard;

// The broadcast InfoRequests a device received, from its wire record.
QList<QByteArray> broadcastInfoRequests(const QString &record)
{
    QList<QByteArray> requests;
    for (const multilink::Heard &h : multilink::heard(record, QByteArray("\x49\x00\x00", 3)))
        if (h.destination == QLatin1String("255.255.255.255"))
            requests << h.bytes;
    return requests;
}
} // namespace

class TestMultiLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { dialogGuard.stop(); }
    void searchReachesEveryLink_data();
    void searchReachesEveryLink();
    void scanListsEveryLinksDevices();

private:
    QStringList m_devices;
    QStringList m_records;
    QTemporaryDir m_dir;
    UnexpectedDialogGuard dialogGuard;
};

void TestMultiLink::initTestCase()
{
    const QStringList links = fromEnvironment("TARV_MULTILINK_LINKS");
    m_devices = fromEnvironment("TARV_MULTILINK_DEVICES");
    m_records = fromEnvironment("TARV_MULTILINK_RECORDS");
    QVERIFY2(!links.isEmpty() && m_devices.size() == 3 && m_records.size() == 3,
             "run through tests/multilink/multilink-run.sh");
    // Only the script's links and loopback: this is its private namespace,
    // and no broadcast can leave the machine.
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &link : interfaces)
        QVERIFY2(
            link.name() == QLatin1String("lo") || links.contains(link.name()),
            qPrintable(QStringLiteral("link %1 is not the test's: run through multilink-run.sh").arg(link.name())));
    // What the search meets here: the limited broadcast has no route.
    DeviceSocket plain;
    QCOMPARE(plain.send(packet::makeRequest(packet::InfoRequest, packet::MainLength), DeviceSocket::Broadcast,
                        packet::DevicePort),
             qint64(-1));
    QVERIFY(m_dir.isValid());
}

void TestMultiLink::init()
{
    dialogGuard.start();
    QVERIFY(!enterTestFolder(m_dir).isEmpty());
}

void TestMultiLink::searchReachesEveryLink_data()
{
    QTest::addColumn<QStringList>("route");
    QTest::newRow("no default route") << QStringList();
    // A gateway behind tml2: the ordinary broadcast would leave by tml2, and
    // tml2 still carries one copy only.
    QTest::newRow("default route on tml2")
        << QStringList{QStringLiteral("default"), QStringLiteral("dev"), QStringLiteral("tml2")};
}

void TestMultiLink::searchReachesEveryLink()
{
    QFETCH(QStringList, route);
    const RouteGuard guard(route);
    QVERIFY2(guard.added, "ip route add failed");
    QList<int> before;
    for (const QString &record : m_records)
        before << broadcastInfoRequests(record).size();

    DeviceLink link;
    const exch::SearchResult found = exch::searchDevices(link, exch::SearchOptions());

    QStringList listed;
    for (const exch::DeviceRow &row : found.rows)
        if (!row.empty())
            listed << row.address;
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, m_devices);
    QCOMPARE(found.listed, 3);

    // The same 1203-byte request out of each link: d1 heard it on both of
    // its links, the others on theirs.
    const QList<int> copies = {2, 1, 1};
    for (int i = 0; i < m_records.size(); ++i) {
        const QList<QByteArray> heard = broadcastInfoRequests(m_records.at(i)).mid(before.at(i));
        QCOMPARE(heard.size(), copies.at(i));
        for (const QByteArray &request : heard)
            QCOMPARE(request, packet::makeRequest(packet::InfoRequest, packet::MainLength));
    }
}

void TestMultiLink::scanListsEveryLinksDevices()
{
    MainWindow w;
    const MainWindowWidgets ui(w);
    w.show();
    w.Scan();
    QStringList listed;
    for (int r = 0; r < 3; ++r)
        listed << ui.cell(r, 1);
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, m_devices);
    QVERIFY2(ui.cell(3, 1).isEmpty(), "each device is listed once");
    QVERIFY2(!MainWindowTestAccess::mainError(w)->isVisible(), "devices were found: no message");
    QVERIFY2(ui.deviceButtonsEnabled(true), "row 0 holds a device");
}

QTEST_MAIN(TestMultiLink)
#include "tst_multilink.moc"
