// The device search and the change of address under the emulated device's
// chaos mode. The search's broadcast phase takes any sender, so a DeviceInfo
// from another address is listed there; what must hold is that every row
// names the device where it really is.
#include <QJsonObject>
#include <QtTest>

#include "chaosfixture.h"
#include "exchange/devicecontrol.h"
#include "exchange/devicelink.h"
#include "exchange/devicesearch.h"
#include "link/devicepacket.h"

using chaos::Bench;
using chaos::Row;
using chaos::Run;
using chaos::Step;

namespace
{
constexpr std::uint16_t Port = packet::DevicePort;
const QList<Step> SearchSteps{{Port, "73,0,0"}};
const QList<Step> NewAddressSteps{{Port, "3,0,1"}};
constexpr std::uint32_t NewAddress = 0x7F000003; // 127.0.0.3

// The search: up to 1000 ms, then 20 passes of up to 100 + 200 ms; one
// remembered address, up to 200 + 300 ms. The search follows a change of
// address 800 ms later.
constexpr qint64 SearchWaits = 1000 + 20 * 300 + 500;
constexpr int RescanDelay = 800;

struct Truth
{
    QString address;
    QString name;
    QString serial;
    QString firmware;
};

Truth truth(Bench &bench)
{
    const QJsonObject s = bench.status();
    return {s.value(QStringLiteral("address")).toString(), s.value(QStringLiteral("name")).toString(),
            s.value(QStringLiteral("serial")).toString(), s.value(QStringLiteral("firmware")).toString()};
}

// The search as the window runs it: a fresh socket, then both phases.
exch::SearchResult search(DeviceLink &link, std::uint32_t remembered)
{
    link.renewSocket();
    exch::SearchOptions options;
    options.table[0] = remembered;
    return exch::searchDevices(link, options);
}

// Every row names the device where it is. A DeviceInfo cut short lists its
// name and serial only as far as the datagram went (bytes past its end read
// as zero), so those are compared as far as they are not blank.
QString wrongRow(const exch::SearchResult &found, const Truth &device)
{
    for (const exch::DeviceRow &row : found.rows) {
        if (row.empty())
            continue;
        if (row.address != device.address)
            return QStringLiteral("a row for %1, the device is at %2").arg(row.address, device.address);
        if (!device.name.startsWith(row.adapter))
            return QStringLiteral("the name %1").arg(row.adapter);
        const QString serial = row.serialText;
        for (int i = 0; i < serial.size(); i += 2)
            if (serial.mid(i, 2) != QLatin1String("00") && serial.mid(i, 2) != device.serial.mid(i, 2))
                return QStringLiteral("the serial number %1").arg(serial);
    }
    return QString();
}
} // namespace

class TestChaosSearch : public chaos::Program
{
    Q_OBJECT
private slots:
    void table_data();
    void table();
};

void TestChaosSearch::table_data()
{
    chaos::addColumns();
    // Every InfoRequest of the search (the broadcast and the remembered
    // address) meets the fault.
    for (const QString &fault : chaos::allFaults())
        for (std::uint32_t seed : chaos::rowSeeds(fault))
            chaos::addRow({QStringLiteral("search"), -1, fault, 100, seed}, SearchSteps);
    // Cuts inside the address: 5 bytes in the broadcast phase, 4 in the table phase.
    chaos::addPinned(QStringLiteral("search"), SearchSteps, -1, QStringLiteral("truncate"), 16);
    for (std::uint32_t seed : chaos::seeds(chaos::FixedSeed)) {
        chaos::addRow({QStringLiteral("search"), -1, chaos::allFaults().join(QLatin1Char(',')), 50, seed}, SearchSteps);
        // The change of address has no answer to disturb: only whether the
        // device hears it matters.
        for (const char *fault : {"drop", "lose"})
            chaos::addRow({QStringLiteral("new address"), 0, QString::fromLatin1(fault), 100, seed}, NewAddressSteps);
    }
}

void TestChaosSearch::table()
{
    const Row row = chaos::fetchRow();
    Bench bench;
    QVERIFY(bench.start());
    DeviceLink link;
    exch::Outcome none;
    if (row.exchange == QLatin1String("search")) {
        QVERIFY(bench.arm(row, SearchSteps, Port));
        const Truth device = truth(bench);
        Run run = chaos::begin(bench, 0);
        const exch::SearchResult found = search(link, chaos::Device);
        chaos::end(bench, &run);
        QVERIFY2(run.took <= chaos::budget(SearchWaits), qPrintable(chaos::explain(run, none, QStringLiteral("slow"))));
        const QString wrong = wrongRow(found, device);
        QVERIFY2(wrong.isEmpty(), qPrintable(chaos::explain(run, none, wrong)));
        // Listed only on a DeviceInfo the device sent (from anywhere in the
        // broadcast phase); nothing listed means "No Tarv device found.".
        if (found.listed > 0) {
            bool sent = false;
            for (const chaos::Request &r : run.requests)
                sent = sent || (r.reply == QLatin1String("73,0,0") && r.mark.fault != QLatin1String("drop") &&
                                r.mark.fault != QLatin1String("lose"));
            QVERIFY2(sent, qPrintable(chaos::explain(run, none, QStringLiteral("listed without a DeviceInfo"))));
        }
        return;
    }

    QVERIFY(row.exchange == QLatin1String("new address"));
    QVERIFY(bench.arm(row, NewAddressSteps, Port));
    Run run = chaos::begin(bench, 0);
    QVERIFY2(exch::sendNewAddress(link, NewAddress, Port), "the change of address goes out");
    QTest::qWait(RescanDelay);
    const exch::SearchResult found = search(link, chaos::Device);
    chaos::end(bench, &run);
    const Truth device = truth(bench);
    const bool heard = row.fault() != QLatin1String("drop");
    QCOMPARE(device.address, heard ? QStringLiteral("127.0.0.3") : chaos::deviceText());
    QVERIFY2(run.took <= chaos::budget(RescanDelay + SearchWaits),
             qPrintable(chaos::explain(run, none, QStringLiteral("slow"))));
    // The rescan lists the device where it is now, and nowhere else.
    const QString wrong = wrongRow(found, device);
    QVERIFY2(wrong.isEmpty(), qPrintable(chaos::explain(run, none, wrong)));
    QVERIFY2(found.listed > 0, qPrintable(chaos::explain(run, none, QStringLiteral("the rescan found nothing"))));
}

QTEST_GUILESS_MAIN(TestChaosSearch)
#include "tst_chaos_search.moc"
