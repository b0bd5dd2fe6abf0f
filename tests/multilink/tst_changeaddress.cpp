// The change of address on a machine with several network links: the
// request leaves by the chosen device's link only, whatever the default
// route says or when there is none; the question before it counts the
// devices on that link; a request that cannot leave is reported and the
// search still follows. Runs only through `multilink-run.sh --layout
// change`, which builds that network in private namespaces.
//
// The devices keep the addresses the tests give them from one test to the
// next: every test reads where they are now from their wire records.
#include <QTemporaryDir>
#include <QtTest>

#include "app/mainwindow.h"
#include "dialogs/changeip.h"
#include "dialogs/infomessage.h"
#include "dialogs/messageerr.h"
#include "exchange/devicelink.h"
#include "link/addresstext.h"
#include "multilinkenv.h"
#include "support/dialogwatch.h"
#include "support/iproute.h"
#include "support/mainwindowaccess.h"
#include "support/testfiles.h"

namespace
{
using Access = MainWindowTestAccess;
using multilink::RouteGuard;

const QByteArray ChangeHeader("\x03\x00\x01", 3);
const QStringList DefaultViaFirstLink{QStringLiteral("default"), QStringLiteral("dev"), QStringLiteral("tca1")};

// Each device's two places on its link: where it started and the spare.
QString otherPlace(const QString &address)
{
    const QString net = address.section(QLatin1Char('.'), 0, 2);
    return net + (address.endsWith(QLatin1String(".9")) ? QStringLiteral(".2") : QStringLiteral(".9"));
}

void answerChangeWith(const QString &address)
{
    whenShown<ChangeIP>(QStringLiteral("info"), [address](ChangeIP *d) {
        d->lineEditNewIP->setText(address);
        d->pushButtonN1->click();
    });
}

int rowOnNet(const MainWindowWidgets &ui, const QString &net)
{
    for (int r = 0; r < exch::SearchRows; ++r)
        if (ui.cell(r, 1).startsWith(net + QLatin1Char('.')))
            return r;
    return -1;
}

QStringList listed(const MainWindowWidgets &ui)
{
    QStringList addresses;
    for (int r = 0; r < exch::SearchRows; ++r)
        if (!ui.cell(r, 1).isEmpty())
            addresses << ui.cell(r, 1);
    return addresses;
}

// Searches, and chooses the device listed on `net`: its row, or -1 when the
// search did not list all four devices or none on `net`.
int searchAndChoose(MainWindow &w, const MainWindowWidgets &ui, const QString &net)
{
    w.Scan();
    const QStringList found = listed(ui);
    const int row = found.size() == 4 ? rowOnNet(ui, net) : -1;
    if (row < 0)
        qWarning("the search listed %s", qPrintable(found.join(QStringLiteral(", "))));
    else
        ui.MainTable->setCurrentCell(row, 1);
    return row;
}

bool rescanPending(MainWindow &w)
{
    return Access::link(w).packetTimerRunning(exch::PacketSlot::NewAddressRescan);
}

// The script's removable link: a bridge over a veth that stays. Removed as
// an adapter is unplugged, and made again under a new index; whatever a
// test removed is there again when it ends.
struct RemovableLink
{
    QString name, port, address;

    bool exists() const { return QNetworkInterface::interfaceFromName(name).isValid(); }
    int index() const { return QNetworkInterface::interfaceFromName(name).index(); }
    bool remove() const { return ipCommand({QStringLiteral("link"), QStringLiteral("del"), name}); }
    bool create() const
    {
        return ipCommand({QStringLiteral("link"), QStringLiteral("add"), name, QStringLiteral("type"),
                          QStringLiteral("bridge")}) &&
               ipCommand({QStringLiteral("link"), QStringLiteral("set"), port, QStringLiteral("master"), name}) &&
               ipCommand({QStringLiteral("addr"), QStringLiteral("add"), address, QStringLiteral("dev"), name}) &&
               ipCommand({QStringLiteral("link"), QStringLiteral("set"), name, QStringLiteral("up")});
    }
    bool running() const
    {
        return QNetworkInterface::interfaceFromName(name).flags().testFlag(QNetworkInterface::IsRunning);
    }
};

struct LinkBack
{
    const RemovableLink &link;
    ~LinkBack()
    {
        if (!link.exists())
            link.create();
    }
};
} // namespace

class TestChangeAddress : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void chosenDeviceMovesAlone_data();
    void chosenDeviceMovesAlone();
    void typedDeviceGoesByItsRoute();
    void twoDevicesOnTheLinkAreAskedForAndBothMove();
    void goneLinkSendsNothing_data();
    void goneLinkSendsNothing();
    void linkMadeAgainCarriesTheRequest();
    void requestThatCannotLeaveIsReported();

private:
    // How many change requests each record holds now.
    QList<int> changeCounts() const;
    // The change requests each device heard since `before`, checked to be
    // the whole request for `address`, to 255.255.255.255 on the device port.
    void verifyHeard(const QList<int> &before, int device, const QString &address, int handlers) const;
    void verifyNoneHeard(const QList<int> &before, int except) const;
    // The change to `target` of the two devices behind tca3, the chosen
    // ones: the user agrees to the question that counts them, both move and
    // the search that follows lists both there.
    void verifyBothBehindTca3Move(MainWindow &w, const MainWindowWidgets &ui, const QList<int> &before,
                                  const QString &target) const;
    // The address the device of record `device` has now (the last change it took).
    QString placeOf(int device, const QString &start) const;

    QStringList m_records;
    RemovableLink m_removable;
    QTemporaryDir m_dir;
    UnexpectedDialogGuard dialogGuard;
};

void TestChangeAddress::initTestCase()
{
    const QStringList links = multilink::fromEnvironment("TARV_MULTILINK_LINKS");
    m_records = multilink::fromEnvironment("TARV_MULTILINK_RECORDS");
    const QStringList removable = multilink::fromEnvironment("TARV_MULTILINK_REMOVABLE");
    QVERIFY2(links.size() == 3 && m_records.size() == 3 && removable.size() == 3,
             "run through tests/multilink/multilink-run.sh --layout change");
    m_removable = RemovableLink{removable.at(0), removable.at(1), removable.at(2)};
    // Only the script's links and loopback: no broadcast can leave the machine.
    const QString foreign = multilink::foreignLink(links + QStringList{m_removable.port});
    QVERIFY2(foreign.isEmpty(), qPrintable(QStringLiteral("link %1 is not the test's").arg(foreign)));
    QVERIFY(m_dir.isValid());
}

void TestChangeAddress::init()
{
    dialogGuard.start();
    QVERIFY(!enterTestFolder(m_dir).isEmpty());
}

void TestChangeAddress::cleanup()
{
    dialogGuard.stop();
}

QList<int> TestChangeAddress::changeCounts() const
{
    QList<int> counts;
    for (const QString &record : m_records)
        counts << multilink::heard(record, ChangeHeader).size();
    return counts;
}

void TestChangeAddress::verifyHeard(const QList<int> &before, int device, const QString &address, int handlers) const
{
    const QList<multilink::Heard> changes = multilink::heard(m_records.at(device), ChangeHeader).mid(before.at(device));
    QCOMPARE(changes.size(), 1);
    const multilink::Heard &change = changes.first();
    QCOMPARE(change.destination, QStringLiteral("255.255.255.255"));
    QCOMPARE(change.port, 30213);
    QCOMPARE(change.bytes.size(), 1203);
    unsigned char bytes[4] = {};
    QVERIFY(parseIp(address, bytes));
    QCOMPARE(change.bytes.left(7), ChangeHeader + QByteArray(reinterpret_cast<const char *>(bytes), 4));
    QCOMPARE(change.bytes.mid(7), QByteArray(1196, '\0'));
    // Every device behind that link took it.
    QCOMPARE(change.devices.split(QLatin1Char(';')).size(), handlers);
    QCOMPARE(change.note.count(QStringLiteral("change of address to %1").arg(address)), handlers);
}

void TestChangeAddress::verifyNoneHeard(const QList<int> &before, int except) const
{
    const QList<int> now = changeCounts();
    for (int i = 0; i < m_records.size(); ++i)
        if (i != except)
            QVERIFY2(
                now.at(i) == before.at(i),
                qPrintable(QStringLiteral("a device behind another link heard the request (%1)").arg(m_records.at(i))));
}

void TestChangeAddress::verifyBothBehindTca3Move(MainWindow &w, const MainWindowWidgets &ui, const QList<int> &before,
                                                 const QString &target) const
{
    answerChangeWith(target);
    QString question;
    whenShown<InfoMessage>(QStringLiteral("infomess"), [&](InfoMessage *q) {
        question = q->textLabel6->text();
        q->pushButtonInf1->click();
    });
    QVERIFY(w.IPchan());
    QVERIFY2(question.contains(QLatin1String("listed 2 Tarv devices")), qPrintable(question));
    QTRY_VERIFY_WITH_TIMEOUT(listed(ui).count(target) == 2, 20000);
    verifyHeard(before, 2, target, 2);
    verifyNoneHeard(before, 2);
}

QString TestChangeAddress::placeOf(int device, const QString &start) const
{
    QString place = start;
    for (const multilink::Heard &h : multilink::heard(m_records.at(device), ChangeHeader))
        if (h.note.startsWith(QLatin1String("change of address to ")))
            place = h.note.section(QLatin1Char(';'), 0, 0).mid(int(qstrlen("change of address to ")));
    return place;
}

void TestChangeAddress::chosenDeviceMovesAlone_data()
{
    QTest::addColumn<QStringList>("route");
    QTest::addColumn<int>("device"); // record index: 0 a on tca1, 1 b on tca2
    QTest::addColumn<QString>("net");
    // The ordinary broadcast would leave by tca1 and move a.
    QTest::newRow("default route through the other link") << DefaultViaFirstLink << 1 << QStringLiteral("10.202.2");
    // The ordinary broadcast could not leave at all.
    QTest::newRow("no default route") << QStringList() << 0 << QStringLiteral("10.202.1");
}

void TestChangeAddress::chosenDeviceMovesAlone()
{
    QFETCH(QStringList, route);
    QFETCH(int, device);
    QFETCH(QString, net);
    const RouteGuard guard(route);
    QVERIFY2(guard.added, "ip route add failed");

    MainWindow w;
    const MainWindowWidgets ui(w);
    w.show();
    const int row = searchAndChoose(w, ui, net);
    QVERIFY(row >= 0);
    const QString target = otherPlace(ui.cell(row, 1));

    const QList<int> before = changeCounts();
    // Alone on its link: no question (the dialog guard fails on one).
    answerChangeWith(target);
    QVERIFY(w.IPchan());
    QVERIFY(rescanPending(w));
    // The search that follows finds it at its new address.
    QTRY_VERIFY_WITH_TIMEOUT(listed(ui).contains(target), 20000);
    QCOMPARE(listed(ui).size(), 4);
    verifyHeard(before, device, target, 1);
    verifyNoneHeard(before, device);
}

void TestChangeAddress::typedDeviceGoesByItsRoute()
{
    // Typed and probed, never searched for: the device's link is the one
    // the system routes its address to, not the default route's.
    const RouteGuard guard(DefaultViaFirstLink);
    QVERIFY2(guard.added, "ip route add failed");
    const QString address = placeOf(1, QStringLiteral("10.202.2.2"));
    const QString target = otherPlace(address);

    MainWindow w;
    const MainWindowWidgets ui(w);
    w.show();
    ui.lineEditMW1->setText(address);
    QVERIFY(w.ConnectToIP());
    QVERIFY2(!Access::tableMode(w), "the typed device answered the probe");

    const QList<int> before = changeCounts();
    answerChangeWith(target);
    QVERIFY(w.IPchan());
    QTRY_VERIFY_WITH_TIMEOUT(listed(ui).contains(target), 20000);
    verifyHeard(before, 1, target, 1);
    verifyNoneHeard(before, 1);
}

void TestChangeAddress::twoDevicesOnTheLinkAreAskedForAndBothMove()
{
    // Four devices listed, two of them behind tca3: the question counts
    // those two, and both take the address (the request names no device).
    const RouteGuard guard(DefaultViaFirstLink);
    QVERIFY2(guard.added, "ip route add failed");
    MainWindow w;
    const MainWindowWidgets ui(w);
    w.show();
    const int row = searchAndChoose(w, ui, QStringLiteral("10.202.3"));
    QVERIFY(row >= 0);
    const QString target = otherPlace(ui.cell(row, 1));

    const QList<int> before = changeCounts();
    verifyBothBehindTca3Move(w, ui, before, target);
}

void TestChangeAddress::goneLinkSendsNothing_data()
{
    QTest::addColumn<bool>("duringQuestion");
    QTest::newRow("link removed before the question") << false;
    QTest::newRow("link removed during the question") << true;
}

void TestChangeAddress::goneLinkSendsNothing()
{
    // The chosen devices' link goes after the search. The routing table's
    // way would take the request to the device behind tca1: it goes
    // nowhere, and the user is told.
    QFETCH(bool, duringQuestion);
    const RouteGuard guard(DefaultViaFirstLink);
    QVERIFY2(guard.added, "ip route add failed");
    MainWindow w;
    const MainWindowWidgets ui(w);
    w.show();
    const int row = searchAndChoose(w, ui, QStringLiteral("10.202.3"));
    QVERIFY(row >= 0);
    const QString device = ui.cell(row, 1);
    const QByteArray oldAddress = Access::currentIPBytes(w);

    const QList<int> before = changeCounts();
    const LinkBack back{m_removable};
    if (!duringQuestion)
        QVERIFY(m_removable.remove());
    answerChangeWith(otherPlace(device));
    bool asked = false;
    bool removed = false;
    if (duringQuestion)
        whenShown<InfoMessage>(QStringLiteral("infomess"), [&](InfoMessage *q) {
            asked = true;
            removed = m_removable.remove();
            q->pushButtonInf1->click();
        });
    QVERIFY2(!w.IPchan(), "nothing was sent");
    // Once gone before the question, there is nothing to ask about.
    QCOMPARE(asked, duringQuestion);
    QCOMPARE(removed, duringQuestion);
    auto *box = visibleWidget<MessageErr>(QStringLiteral("notsent"));
    QVERIFY2(box, "the gone link is reported");
    QCOMPARE(box->textLabelMeEr->text(), QStringLiteral("The network link to Tarv device %1 is gone.\n"
                                                        "The new IP address was not sent.\n"
                                                        "Please check connection and search again.")
                                             .arg(device));
    QVERIFY2(!rescanPending(w), "nothing changed: no search follows");
    QCOMPARE(Access::currentIPBytes(w), oldAddress);
    QTest::qWait(300);
    verifyNoneHeard(before, -1);
}

void TestChangeAddress::linkMadeAgainCarriesTheRequest()
{
    // The link of the two devices behind tca3 is made again under a new
    // index after the search: the request goes out of the new one, which
    // holds their network, and only they move.
    const RouteGuard guard(DefaultViaFirstLink);
    QVERIFY2(guard.added, "ip route add failed");
    MainWindow w;
    const MainWindowWidgets ui(w);
    w.show();
    const int row = searchAndChoose(w, ui, QStringLiteral("10.202.3"));
    QVERIFY(row >= 0);
    const QString target = otherPlace(ui.cell(row, 1));

    const QList<int> before = changeCounts();
    const LinkBack back{m_removable};
    const int oldIndex = m_removable.index();
    QVERIFY(m_removable.remove());
    QVERIFY(m_removable.create());
    QVERIFY(m_removable.index() != oldIndex);
    QTRY_VERIFY_WITH_TIMEOUT(m_removable.running(), 5000);

    verifyBothBehindTca3Move(w, ui, before, target);
}

void TestChangeAddress::requestThatCannotLeaveIsReported()
{
    // No default route, and a typed address no link leads to: the request
    // has no way out. The user is told, and the search still runs.
    MainWindow w;
    const MainWindowWidgets ui(w);
    w.show();
    ui.lineEditMW1->setText(QStringLiteral("10.99.0.5"));
    QCOMPARE(Access::currentIP(w), 0x0A630005u);

    const QList<int> before = changeCounts();
    answerChangeWith(QStringLiteral("10.99.0.6"));
    QVERIFY2(!w.IPchan(), "nothing was sent");
    QVERIFY(rescanPending(w));
    auto *box = visibleWidget<MessageErr>(QStringLiteral("notsent"));
    QVERIFY2(box, "the failed send is reported");
    QCOMPARE(box->textLabelMeEr->text(),
             QStringLiteral("The new IP address could not be sent: Network is unreachable.\n"
                            "No Tarv device has changed its address."));
    QTRY_VERIFY_WITH_TIMEOUT(listed(ui).size() == 4, 20000);
    QVERIFY2(box->isVisible(), "the search leaves the report in place");
    verifyNoneHeard(before, -1);
}

QTEST_MAIN(TestChangeAddress)
#include "tst_changeaddress.moc"
