/*
 * Exercises the monrec decoding of a raw monitor record. Fixed-size records are built from zero
 * bytes with patches at field offsets, passed to fieldTexts, and the resulting label texts are
 * compared. sizeText, clockText, RateMeter, the bar scales and the ARP and station table decoders
 * are checked on worked values. One case checks that heldByLogRecord agrees with which fields
 * change when only bytes from 124 on vary. badRecords feeds zero, saturated, short, empty,
 * oversized and seeded random input to the decoders and to the fuzz entry point, which must return
 * 0. Each rate case creates its own meter, so no rate state carries between cases.
 */
#include <QRandomGenerator>
#include <QtTest>

#include <array>
#include <utility>

#include "fuzz/entries/monitorentries.h"
#include "monitor/core/barscale.h"
#include "monitor/core/monitorrecord.h"
#include "monitor/core/ratemeter.h"

using monrec::MonitorRecord;
using Patch = std::pair<int, QByteArray>;
using Patches = QList<Patch>;

namespace
{
// Writes v most significant byte first into four bytes, the order the record's 32-bit counters are
// read in; be32(0x01020304) gives 01 02 03 04, shown as 16909060.
QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// Each int is truncated to one char, so values 0..255 give the byte of that value; used for codes,
// MACs and short fields.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Starts from MonitorRecordSize zero bytes, so every unpatched field decodes from zeros. Each
// patch overwrites as many bytes as it holds at its offset, and patches apply in order, so a later
// one wins where two overlap.
MonitorRecord build(const Patches &patches)
{
    QByteArray raw(monrec::MonitorRecordSize, '\0');
    for (const Patch &p : patches)
        raw.replace(p.first, int(p.second.size()), p.second);
    return MonitorRecord(raw);
}

// Degree Celsius suffix appended to the temperature and card-range texts.
const QString Deg = QStringLiteral("\u00b0C");
} // namespace

class TestMonitorRecord : public QObject
{
    Q_OBJECT

private slots:
    void fieldTexts_data();
    void fieldTexts();
    void sizeTexts_data();
    void sizeTexts();
    void clockTexts_data();
    void clockTexts();
    void rates();
    void ratesByUpTime_data();
    void ratesByUpTime();
    void ratesStartAfresh();
    void fieldsALogRecordHolds();
    void barLengths_data();
    void barLengths();
    void barColours();
    void arpRows();
    void stationRows();
    void addressOverlay();
    void badRecords_data();
    void badRecords();
};

void TestMonitorRecord::fieldTexts_data()
{
    QTest::addColumn<Patches>("patches");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text"); // null: the label keeps its text

    using namespace monrec;
    namespace o = monrec::off;
    // The field travels as a plain int column; the test turns it back into an index into the
    // FieldTexts array.
    const auto row = [](const char *name, Patches p, Field f, const QString &text) {
        QTest::newRow(name) << p << int(f) << text;
    };

    row("WLAN status 0", {{o::WlanStatus, bytes({0})}}, WlanStatusText, QStringLiteral("Unknown"));
    row("WLAN status 1", {{o::WlanStatus, bytes({1})}}, WlanStatusText, QStringLiteral("Disabled"));
    row("WLAN status 2", {{o::WlanStatus, bytes({2})}}, WlanStatusText, QStringLiteral("Searching..."));
    row("WLAN status 3", {{o::WlanStatus, bytes({3})}}, WlanStatusText, QStringLiteral("Ad-Hoc"));
    row("WLAN status 4", {{o::WlanStatus, bytes({4})}}, WlanStatusText, QStringLiteral("Infrastructure"));
    row("WLAN status 5", {{o::WlanStatus, bytes({5})}}, WlanStatusText, QStringLiteral("Disconnected from AP"));
    // A code outside 1..5 falls back to Unknown, as 0 does.
    row("WLAN status 9", {{o::WlanStatus, bytes({9})}}, WlanStatusText, QStringLiteral("Unknown"));
    const QByteArray mac = bytes({0x00, 0x0A, 0x1B, 0xFF, 0x00, 0x01});
    // The access point's MAC is shown, colon-separated in upper-case hex, only while the status is
    // 4; with status 5 the same bytes give Unknown.
    row("access point while Infrastructure", {{o::WlanStatus, bytes({4})}, {o::AccessPointMac, mac}}, AccessPointText,
        QStringLiteral("00:0A:1B:FF:00:01"));
    row("access point while disconnected", {{o::WlanStatus, bytes({5})}, {o::AccessPointMac, mac}}, AccessPointText,
        QStringLiteral("Unknown"));
    // Serial bytes print as upper-case hex, two digits each, with no separators.
    row("serial number", {{o::Serial, bytes({0x01, 0x02, 0x03, 0x0A, 0x0B, 0xFF})}}, SerialText,
        QStringLiteral("0102030A0BFF"));
    row("firmware", {{o::Firmware, bytes({1, 0, 4})}}, FirmwareText, QStringLiteral("1.0.4"));
    row("firmware, large numbers", {{o::Firmware, bytes({255, 10, 200})}}, FirmwareText, QStringLiteral("255.10.200"));

    // Counters are unsigned 32-bit: 0xFFFFFFFF prints as 4294967295, not -1.
    row("TCP packets in", {{o::TcpPacketsIn, be32(0xFFFFFFFF)}}, TcpPacketsInText, QStringLiteral("4294967295"));
    row("UDP packets in", {{o::UdpPacketsIn, be32(7)}}, UdpPacketsInText, QStringLiteral("7"));
    row("ICMP packets in", {{o::IcmpPacketsIn, be32(8)}}, IcmpPacketsInText, QStringLiteral("8"));
    row("other packets in", {{o::OtherPacketsIn, be32(9)}}, OtherPacketsInText, QStringLiteral("9"));
    row("TCP packets out", {{o::TcpPacketsOut, be32(0x01020304)}}, TcpPacketsOutText, QStringLiteral("16909060"));
    row("UDP packets out", {{o::UdpPacketsOut, be32(11)}}, UdpPacketsOutText, QStringLiteral("11"));
    row("ICMP packets out", {{o::IcmpPacketsOut, be32(12)}}, IcmpPacketsOutText, QStringLiteral("12"));
    row("other packets out", {{o::OtherPacketsOut, be32(13)}}, OtherPacketsOutText, QStringLiteral("13"));
    // Totals are read from raw offsets: bytes 14, 22, 30 and 38 hold the four in-counters, 1 + 2 +
    // 3 + 4 = 10, while the 100 at 18, an out-counter, must not be added.
    row("packets in, total", {{14, be32(1)}, {22, be32(2)}, {30, be32(3)}, {38, be32(4)}, {18, be32(100)}},
        PacketsInTotalText, QStringLiteral("10"));
    // The sum wraps modulo 2^32: 0xFFFFFFFF + 2 = 1.
    row("packets in, total wraps", {{14, be32(0xFFFFFFFF)}, {22, be32(2)}}, PacketsInTotalText, QStringLiteral("1"));
    // The out-counters sit 4 bytes after the in-counters, at 18, 26, 34 and 42: 10 + 20 + 30 + 40
    // = 100, with the 5 at 14 ignored.
    row("packets out, total", {{18, be32(10)}, {26, be32(20)}, {34, be32(30)}, {42, be32(40)}, {14, be32(5)}},
        PacketsOutTotalText, QStringLiteral("100"));

    // Byte sizes switch to decimal kilo at 1000, not 1024, and keep three decimals.
    row("TCP data in", {{o::TcpDataIn, be32(999)}}, TcpDataInText, QStringLiteral("999 B"));
    row("UDP data in", {{o::UdpDataIn, be32(1000)}}, UdpDataInText, QStringLiteral("1.000 kB"));
    row("ICMP data in", {{o::IcmpDataIn, be32(1500000)}}, IcmpDataInText, QStringLiteral("1.500 MB"));
    row("other data in", {{o::OtherDataIn, be32(0)}}, OtherDataInText, QStringLiteral("0 B"));
    row("TCP data out", {{o::TcpDataOut, be32(2000)}}, TcpDataOutText, QStringLiteral("2.000 kB"));
    row("UDP data out", {{o::UdpDataOut, be32(3)}}, UdpDataOutText, QStringLiteral("3 B"));
    row("ICMP data out", {{o::IcmpDataOut, be32(4000000000u)}}, IcmpDataOutText, QStringLiteral("4.000 GB"));
    row("other data out", {{o::OtherDataOut, be32(5)}}, OtherDataOutText, QStringLiteral("5 B"));
    // Data totals follow the same pattern from 46: 500 + 300 + 150 + 50 = 1000 gives 1.000 kB; the
    // 7 at 50, an out-counter, is left out.
    row("data in, total", {{46, be32(500)}, {54, be32(300)}, {62, be32(150)}, {70, be32(50)}, {50, be32(7)}},
        DataInTotalText, QStringLiteral("1.000 kB"));
    // 0xFFFFFFFF + 1000 wraps to 999, which stays below the kB step.
    row("data out, total wraps", {{50, be32(0xFFFFFFFF)}, {74, be32(1000)}}, DataOutTotalText, QStringLiteral("999 B"));

    // Up time splits seconds into whole days and h:mm:ss with the hour unpadded; 90061 = 86400 +
    // 3600 + 60 + 1.
    row("up time, seconds", {{o::UpTime, be32(5)}}, UpTimeText, QStringLiteral("0 days + 0:00:05"));
    row("up time, one day", {{o::UpTime, be32(86400)}}, UpTimeText, QStringLiteral("1 days + 0:00:00"));
    row("up time, 25 hours", {{o::UpTime, be32(90000)}}, UpTimeText, QStringLiteral("1 days + 1:00:00"));
    row("up time, 90061 s", {{o::UpTime, be32(90061)}}, UpTimeText, QStringLiteral("1 days + 1:01:01"));
    // 0xFFFFFFFF = 49710 × 86400 + 23295, and 23295 s is 6:28:15.
    row("up time, largest", {{o::UpTime, be32(0xFFFFFFFF)}}, UpTimeText, QStringLiteral("49710 days + 6:28:15"));

    row("ARP thrown in", {{o::ArpDropIn, be32(1)}}, ArpDropInText, QStringLiteral("1"));
    row("ARP thrown out", {{o::ArpDropOut, be32(2)}}, ArpDropOutText, QStringLiteral("2"));
    row("protocol thrown in", {{o::ProtocolDropIn, be32(3)}}, ProtocolDropInText, QStringLiteral("3"));
    row("protocol thrown out", {{o::ProtocolDropOut, be32(4)}}, ProtocolDropOutText, QStringLiteral("4"));
    row("MAC filter thrown in", {{o::MacDropIn, be32(5)}}, MacDropInText, QStringLiteral("5"));
    row("MAC filter thrown out", {{o::MacDropOut, be32(0xFFFFFFFE)}}, MacDropOutText, QStringLiteral("4294967294"));
    row("DHCP stations", {{o::DhcpStations, bytes({255})}}, DhcpStationsText, QStringLiteral("255"));
    // Link byte 0 gives a red Disconnect; the other value tested, 200, gives a green Connect.
    row("Ethernet link 0", {{o::EthernetLink, bytes({0})}}, EthernetLinkText,
        QStringLiteral("<font color=\"#aa0000\">Disconnect</font>"));
    row("Ethernet link 200", {{o::EthernetLink, bytes({200})}}, EthernetLinkText,
        QStringLiteral("<font color=\"#005500\">Connect</font>"));

    // The address is stored lowest octet first: bytes 7, 0, 0, 10 read as 10.0.0.7.
    row("address 10.0.0.7", {{o::Address, bytes({7, 0, 0, 10})}}, AddressText, QStringLiteral("10.0.0.7"));
    row("address none", {}, AddressText, QStringLiteral("0.0.0.0"));

    // Rate codes 1..4 map to 1, 2, 5.5 and 11 with a trailing space; 0 and 5 give no text, so the
    // label keeps whatever it showed.
    row("TX rate 1", {{o::TxRate, bytes({1})}}, TxRateText, QStringLiteral("1 "));
    row("TX rate 2", {{o::TxRate, bytes({2})}}, TxRateText, QStringLiteral("2 "));
    row("TX rate 3", {{o::TxRate, bytes({3})}}, TxRateText, QStringLiteral("5.5 "));
    row("TX rate 4", {{o::TxRate, bytes({4})}}, TxRateText, QStringLiteral("11 "));
    row("TX rate 0 keeps the label", {{o::TxRate, bytes({0})}}, TxRateText, QString());
    row("TX rate 5 keeps the label", {{o::TxRate, bytes({5})}}, TxRateText, QString());

    const QByteArray ssid = QByteArray("0123456789abcdefghijklmnopqrstuvWXYZ");
    // The SSID length byte decides how many bytes are shown; bytes past it are ignored.
    row("SSID", {{o::SsidLength, bytes({7})}, {o::Ssid, QByteArray("tarvnet")}}, SsidText, QStringLiteral("tarvnet"));
    // Length 0 yields an empty but non-null text, so the label is cleared rather than kept, and
    // "hidden" in the field never appears.
    row("SSID of length 0", {{o::SsidLength, bytes({0})}, {o::Ssid, QByteArray("hidden")}}, SsidText,
        QLatin1String(""));
    // A length beyond the field is capped at the field: 40 asks for more than the 36 bytes
    // patched, yet only the first 32 appear.
    row("SSID length 40 stops at the field", {{o::SsidLength, bytes({40})}, {o::Ssid, ssid}}, SsidText,
        QStringLiteral("0123456789abcdefghijklmnopqrstuv"));
    // SSID bytes are decoded as Latin-1, so 0xE9 becomes é.
    row("SSID in Latin-1", {{o::SsidLength, bytes({4})}, {o::Ssid, QByteArray("caf\xe9")}}, SsidText,
        QStringLiteral("caf\u00e9"));

    // Card range 0 means no card and 1..3 name temperature ranges; another code such as 7 gives
    // Unknown.
    row("card range 0", {{o::CardRange, bytes({0})}}, CardRangeText,
        QStringLiteral("<font color=\"#d00000\">No card inserted</font>"));
    row("card range 1", {{o::CardRange, bytes({1})}}, CardRangeText, QStringLiteral("0..40 ") + Deg);
    row("card range 2", {{o::CardRange, bytes({2})}}, CardRangeText, QStringLiteral("-20..50 ") + Deg);
    row("card range 3", {{o::CardRange, bytes({3})}}, CardRangeText, QStringLiteral("-30..70 ") + Deg);
    row("card range 7", {{o::CardRange, bytes({7})}}, CardRangeText, QStringLiteral("Unknown"));
    // The board temperature byte is signed: 0xF6 is -10 and 0x80 is -128.
    row("board -10", {{o::BoardTemperature, bytes({0xF6})}}, BoardTemperatureText, QStringLiteral("-10 ") + Deg);
    row("board 127", {{o::BoardTemperature, bytes({0x7F})}}, BoardTemperatureText, QStringLiteral("127 ") + Deg);
    row("board -128", {{o::BoardTemperature, bytes({0x80})}}, BoardTemperatureText, QStringLiteral("-128 ") + Deg);
    // A clock value this small counts as running time, shown as a duration after the Sys time
    // prefix.
    row("clock", {{o::Clock, be32(90061)}}, ClockText, QStringLiteral("Sys time: 1 days + 1:01:01"));

    // Eth0 and Eth1 both read 0 as Enabled and 1 as Disabled; only Eth1 is tested with 2, which
    // gives N/A.
    row("ETH0 0", {{o::Eth0, bytes({0})}}, Eth0Text, QStringLiteral("Enabled"));
    row("ETH0 1", {{o::Eth0, bytes({1})}}, Eth0Text, QStringLiteral("Disabled"));
    row("ETH1 0", {{o::Eth1, bytes({0})}}, Eth1Text, QStringLiteral("Enabled"));
    row("ETH1 1", {{o::Eth1, bytes({1})}}, Eth1Text, QStringLiteral("Disabled"));
    row("ETH1 2", {{o::Eth1, bytes({2})}}, Eth1Text, QStringLiteral("N/A"));
    row("collisions", {{o::Collisions, be32(123456)}}, CollisionsText, QStringLiteral("123456"));
    row("highest channel", {{o::MaxChannel, bytes({13})}}, MaxChannelText, QStringLiteral("13"));
}

void TestMonitorRecord::fieldTexts()
{
    QFETCH(Patches, patches);
    QFETCH(int, field);
    QFETCH(QString, text);
    // fieldTexts returns one optional text per field, indexed by the Field value; an empty
    // optional means the label is left alone.
    const auto texts = monrec::fieldTexts(build(patches));
    const auto &got = texts[std::size_t(field)];
    if (text.isNull()) {
        QVERIFY2(!got.has_value(), "this code leaves the label as it was");
        return;
    }
    QVERIFY2(got.has_value(), "the record gives this label a text");
    QCOMPARE(*got, text);
}

void TestMonitorRecord::sizeTexts_data()
{
    QTest::addColumn<quint32>("n");
    QTest::addColumn<QString>("text");
    // Sizes scale by 1000 per unit step and round to three decimals.
    QTest::newRow("0") << 0u << QStringLiteral("0 B");
    QTest::newRow("999") << 999u << QStringLiteral("999 B");
    QTest::newRow("1000") << 1000u << QStringLiteral("1.000 kB");
    QTest::newRow("999,999") << 999999u << QStringLiteral("999.999 kB");
    QTest::newRow("1,000,000") << 1000000u << QStringLiteral("1.000 MB");
    // 123456789 is 123.456789 MB, rounded to 123.457; the largest counter likewise reads 4.295 GB.
    QTest::newRow("123,456,789") << 123456789u << QStringLiteral("123.457 MB");
    QTest::newRow("1,000,000,000") << 1000000000u << QStringLiteral("1.000 GB");
    QTest::newRow("4,294,967,295") << 4294967295u << QStringLiteral("4.295 GB");
}

void TestMonitorRecord::sizeTexts()
{
    QFETCH(quint32, n);
    QFETCH(QString, text);
    QCOMPARE(monrec::sizeText(n), text);
}

void TestMonitorRecord::clockTexts_data()
{
    // Calendar times: seconds since 1900-01-01 00:00:00 UTC by the real
    // calendar, shown one hour on.
    QTest::addColumn<quint32>("t");
    QTest::addColumn<QString>("text");
    // Values up to 63114788 are running time with the Sys time prefix; that last value is 730 days
    // + 11:53:08.
    QTest::newRow("start") << 0u << QStringLiteral("Sys time: 0 days + 0:00:00");
    QTest::newRow("one day and more") << 90061u << QStringLiteral("Sys time: 1 days + 1:01:01");
    QTest::newRow("last running time") << 63114788u << QStringLiteral("Sys time: 730 days + 11:53:08");
    // From 63114789 on the value is a calendar time. 730 days after 1900-01-01 is 1902-01-01,
    // since neither 1900 nor 1901 is a leap year, and 11:53:09 shifted one hour shows as 12:53:09.
    // The date reads day, month, year with a trailing space.
    QTest::newRow("first calendar time") << 63114789u << QStringLiteral("12:53:09 - 1. 1. 1902 ");
    QTest::newRow("end of 2005") << 3345000000u << QStringLiteral("7:40:00 - 31. 12. 2005 ");
    QTest::newRow("leap day 2004") << 3287044800u << QStringLiteral("13:00:00 - 29. 2. 2004 ");
    // The added hour can carry into the next day, month and year.
    QTest::newRow("the hour moves the date") << 3376596600u << QStringLiteral("0:30:00 - 1. 1. 2007 ");
    // 0xFFFFFFFF is the last second a 32-bit count from 1900 reaches, 6:28:15 UTC on 7 February
    // 2036, shown one hour on as 7:28:15.
    QTest::newRow("largest clock, 2036") << 0xFFFFFFFFu << QStringLiteral("7:28:15 - 7. 2. 2036 ");
}

void TestMonitorRecord::clockTexts()
{
    QFETCH(quint32, t);
    QFETCH(QString, text);
    QCOMPARE(monrec::clockText(t), text);
}

void TestMonitorRecord::rates()
{
    monrec::RateMeter meter;
    // update takes the byte total, the device's up time and the seconds the caller counted; with
    // up time 0 in both records the caller's 10 s are used.
    auto r = meter.update(5000, 0, 10);
    QVERIFY2(!r.known && r.value == QStringLiteral("Unknown") && r.unit.isEmpty(),
             "the first record has no rate and leaves the unit as it was");
    // 1000 bytes over 10 s is 100 B/s; averaged with the first update, which counts as zero, that
    // is 50 B/s, and 50 × 8 = 400 bit/s.
    r = meter.update(6000, 0, 10);
    QCOMPARE(r.value, QStringLiteral("400"));
    QCOMPARE(r.unit, QStringLiteral("bit/s"));
    QCOMPARE(meter.average(), 50.0f);

    // Each case reads perSecond bytes over one second, averaged with zero to perSecond / 2 B/s,
    // i.e. perSecond × 4 bit/s. 248 gives 992 bit/s, 250 gives 1000 and so the first kbit/s text,
    // and 400000 gives 1.600 Mbit/s.
    const struct
    {
        quint32 perSecond;
        const char *value;
        const char *unit;
    } averages[] = {{248, "992", "bit/s"}, {250, "1.000", "kbit/s"}, {400000, "1.600", "Mbit/s"}};
    // A fresh meter per case keeps earlier readings out of the average.
    for (const auto &a : averages) {
        monrec::RateMeter m;
        m.update(0, 0, 1);
        const auto reading = m.update(a.perSecond, 0, 1);
        QCOMPARE(reading.value, QString::fromLatin1(a.value));
        QCOMPARE(reading.unit, QString::fromLatin1(a.unit));
    }
}

void TestMonitorRecord::ratesByUpTime_data()
{
    // Two records of one device: totals, the device's up times, the seconds
    // the caller counted; then the rate of the second (average from zero).
    QTest::addColumn<quint32>("total0");
    QTest::addColumn<quint32>("up0");
    QTest::addColumn<quint32>("total1");
    QTest::addColumn<quint32>("up1");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("rate"); // empty: Unknown
    // 2000 bytes over 110 - 100 = 10 s of up time is 200 B/s; averaged with zero that is 100 B/s,
    // 800 bit/s.
    QTest::newRow("one refresh") << 0u << 100u << 2000u << 110u << 10 << QStringLiteral("800 bit/s");
    // The up time spans 20 s, so 4000 bytes give the same 200 B/s even though the caller counted
    // only 10.
    QTest::newRow("a missed refresh: two intervals of bytes over two intervals")
        << 0u << 100u << 4000u << 120u << 10 << QStringLiteral("800 bit/s");
    // 600000 bytes over 600 s of up time is 1000 B/s, averaged to 500 B/s, 4000 bit/s; the
    // caller's 10 s play no part when up time is present.
    QTest::newRow("background records minutes apart, replayed at 10 s")
        << 0u << 600u << 600000u << 1200u << 10 << QStringLiteral("4.000 kbit/s");
    QTest::newRow("no up time in the records: the caller's seconds")
        << 0u << 0u << 2000u << 0u << 10 << QStringLiteral("800 bit/s");
    // 0xFFFFF830 is 2000 short of 2^32, so the counter grew by 4000 to 0x7D0; 400 B/s averaged to
    // 200 B/s is 1.600 kbit/s.
    QTest::newRow("a counter passed 2^32 while the device ran on")
        << 0xFFFFF830u << 100u << 0x000007D0u << 110u << 10 << QStringLiteral("1.600 kbit/s");
    // Up time falling below the last value is a restart whatever the counters do: the reading is
    // Unknown and the average drops to zero.
    QTest::newRow("the up time went back: a restart") << 900000u << 5000u << 1000u << 3u << 10 << QString();
    QTest::newRow("the up time went back, counters up: still a restart")
        << 1000u << 5000u << 9000u << 3u << 10 << QString();
    // With up time 0 in both records, a counter that falls is taken as a restart too.
    QTest::newRow("counters down, the up time standing still: a restart")
        << 9000u << 0u << 1000u << 0u << 10 << QString();
    // With equal up times and no caller seconds there is no interval to divide by, so the rate
    // stays Unknown.
    QTest::newRow("no up time and no seconds") << 0u << 7u << 2000u << 7u << 0 << QString();
}

void TestMonitorRecord::ratesByUpTime()
{
    QFETCH(quint32, total0);
    QFETCH(quint32, up0);
    QFETCH(quint32, total1);
    QFETCH(quint32, up1);
    QFETCH(int, seconds);
    QFETCH(QString, rate);
    monrec::RateMeter meter;
    meter.update(total0, up0, seconds);
    const auto r = meter.update(total1, up1, seconds);
    // An empty expected rate means Unknown, and then the meter must also hold no average.
    if (rate.isEmpty()) {
        QVERIFY2(!r.known && r.value == QStringLiteral("Unknown"), qPrintable(r.value + QLatin1Char(' ') + r.unit));
        QCOMPARE(meter.average(), 0.0f);
    } else {
        QVERIFY(r.known);
        QCOMPARE(r.value + QLatin1Char(' ') + r.unit, rate);
    }
}

void TestMonitorRecord::ratesStartAfresh()
{
    monrec::RateMeter meter;
    // These two updates build a large average, 100000 B/s against the first update's zero, which
    // the restart must discard.
    meter.update(1000000, 100, 10);
    meter.update(2000000, 110, 10);
    QVERIFY(meter.average() > 0.0f);

    // The device restarted: its up time began again.
    const auto restarted = meter.update(500, 5, 10);
    QVERIFY2(!restarted.known, "a restart gives Unknown, not a rate of gigabits");
    QCOMPARE(restarted.value, QStringLiteral("Unknown"));
    // After the restart, 1000 bytes over 15 - 5 = 10 s is 100 B/s, averaged with the restart's
    // zero to 50 B/s, 400 bit/s; nothing of the earlier average remains.
    const auto after = meter.update(1500, 15, 10);
    QVERIFY2(after.known && after.value == QStringLiteral("400"), "the average begins again from the restart");

    // reset makes the next update a first reading again, so it is Unknown and the average is zero.
    meter.reset();
    QVERIFY2(!meter.update(9000, 20, 10).known && meter.average() == 0.0f, "a new device starts with no average");
}

void TestMonitorRecord::fieldsALogRecordHolds()
{
    // A log keeps record bytes 0..123: a field is held exactly when no byte
    // beyond them changes its text.
    QRandomGenerator random(128);
    // Seed 128 makes the random base record the same on every run.
    QByteArray base(monrec::MonitorRecordSize, '\0');
    for (char &c : base)
        c = char(random.bounded(256));
    base[monrec::off::WlanStatus] = 4; // the access point's MAC is shown
    // Codes whose texts the trials below change for certain.
    base[monrec::off::TxRate] = 0;
    base[monrec::off::CardRange] = char(200);
    base[monrec::off::Eth0] = 1;
    base[monrec::off::Eth1] = 5;
    const monrec::FieldTexts before = monrec::fieldTexts(MonitorRecord(base));
    // changed[f] turns true once any trial gives field f a text other than the base record's.
    std::array<bool, monrec::FieldCount> changed{};
    for (int trial = 0; trial < 8; ++trial) {
        QByteArray other = base;
        // Apart from the four forced codes, only bytes from 124 on are redrawn in each trial.
        for (int k = 124; k < monrec::MonitorRecordSize; ++k)
            other[k] = char(random.bounded(256));
        // The trial number cycles each forced code through values that differ from the base:
        // TxRate 1..4 against 0, CardRange 0..3 against 200, Eth0 0 on even trials against 1, Eth1
        // 0..2 against 5.
        other[monrec::off::TxRate] = char(1 + trial % 4);
        other[monrec::off::CardRange] = char(trial % 4);
        other[monrec::off::Eth0] = char(trial % 2);
        other[monrec::off::Eth1] = char(trial % 3);
        const monrec::FieldTexts after = monrec::fieldTexts(MonitorRecord(other));
        for (int f = 0; f < monrec::FieldCount; ++f)
            changed[std::size_t(f)] = changed[std::size_t(f)] || after[std::size_t(f)] != before[std::size_t(f)];
    }
    for (int f = 0; f < monrec::FieldCount; ++f) {
        const auto field = monrec::Field(f);
        // heldByLogRecord must be true exactly for the fields no trial changed; labelName names
        // the field that fails.
        QVERIFY2(monrec::heldByLogRecord(field) == !changed[std::size_t(f)], monrec::labelName(field));
    }
}

void TestMonitorRecord::barLengths_data()
{
    QTest::addColumn<bool>("quality");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("length");
    // Level bars shrink as the value rises: 10 and below fill all 180, 102 and above give 0, and
    // 60 gives 83.
    QTest::newRow("signal 60") << false << 60 << 83;
    QTest::newRow("signal 102") << false << 102 << 0;
    QTest::newRow("signal 10") << false << 10 << 180;
    QTest::newRow("signal 5") << false << 5 << 180;
    QTest::newRow("signal 255") << false << 255 << 0;
    // Quality bars grow with the value: 92 and above fill 180, 0 gives 0, and 30 gives 58.
    QTest::newRow("quality 92") << true << 92 << 180;
    QTest::newRow("quality 30") << true << 30 << 58;
    QTest::newRow("quality 200") << true << 200 << 180;
    QTest::newRow("quality 0") << true << 0 << 0;
}

void TestMonitorRecord::barLengths()
{
    QFETCH(bool, quality);
    QFETCH(int, value);
    QFETCH(int, length);
    QCOMPARE(quality ? bars::qualityLength(value) : bars::levelLength(value), length);
}

void TestMonitorRecord::barColours()
{
    // Fixed colours switch at 15 and 31: below 15 red, 15..30 yellow, 31 and up green.
    QVERIFY(bars::fixedColour(14) == bars::Fixed::Red);
    QVERIFY(bars::fixedColour(15) == bars::Fixed::Yellow);
    QVERIFY(bars::fixedColour(30) == bars::Fixed::Yellow);
    QVERIFY(bars::fixedColour(31) == bars::Fixed::Green);
    // The rows fit a hue of 25 + value up to 40, then a slower rise to 135 at 180.
    QCOMPARE(bars::floatingHue(0), 25);
    QCOMPARE(bars::floatingHue(39), 64);
    QCOMPARE(bars::floatingHue(40), 65);
    QCOMPARE(bars::floatingHue(180), 135);
}

void TestMonitorRecord::arpRows()
{
    // Each entry is a valid byte, four IP octets in display order and six MAC bytes, written at k
    // × ArpSize.
    QByteArray arp(monrec::ArpBytes, '\0');
    const auto entry = [&](int k, int valid, std::initializer_list<int> ip, std::initializer_list<int> mac) {
        QByteArray e = bytes({valid}) + bytes(ip) + bytes(mac);
        arp.replace(k * monrec::ArpSize, monrec::ArpSize, e);
    };
    // Entry 2 stays zero and entry 1 has valid byte 2, so only entries with valid byte 1 become
    // rows, which close up over the gaps.
    entry(0, 1, {192, 168, 10, 100}, {0x00, 0x0A, 0x1B, 0xFF, 0x00, 0x01});
    entry(1, 2, {10, 0, 0, 2}, {1, 2, 3, 4, 5, 6});
    entry(3, 1, {10, 0, 0, 3}, {0, 0, 0, 0, 0, 3});
    // Entry 29 shows the decoder reads at least as far as the thirtieth entry.
    entry(29, 1, {255, 255, 255, 255}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    const auto rows = monrec::arpRows(reinterpret_cast<const unsigned char *>(arp.constData()));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].address, QStringLiteral("192.168.10.100"));
    // ARP MACs print as twelve upper-case hex digits without separators.
    QCOMPARE(rows[0].mac, QStringLiteral("000A1BFF0001"));
    QVERIFY2(rows[1].address == QStringLiteral("10.0.0.3"), "valid byte 2 is no entry; the rows close up");
    QCOMPARE(rows[2].address, QStringLiteral("255.255.255.255"));
    QCOMPARE(rows[2].mac, QStringLiteral("FFFFFFFFFFFF"));
}

void TestMonitorRecord::stationRows()
{
    namespace o = monrec::off;
    // Station 1 at 114, station 35 (the fifth of the second block) at 851 + 48.
    const MonitorRecord record =
        build({{o::Stations, bytes({1, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}) + be32(3725) + bytes({27})},
               {o::Stations + 12, bytes({3, 9, 9, 9, 9, 9, 9}) + be32(1) + bytes({1})},
               {o::MoreStations + 48, bytes({1, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}) + be32(90061) + bytes({0})}});
    // stationEntries joins the block at Stations with the one at MoreStations into one
    // StationBytes buffer. Each entry there is a valid byte, six MAC bytes, a big-endian time in
    // seconds and a quality byte, 12 bytes in all.
    const QByteArray entries = monrec::stationEntries(record);
    QCOMPARE(entries.size(), monrec::StationBytes);
    const auto rows = monrec::stationRows(reinterpret_cast<const unsigned char *>(entries.constData()));
    // The entry at Stations + 12 has valid byte 3, so only the two entries with valid byte 1
    // become rows.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].mac, QStringLiteral("001122334455"));
    // 3725 s is 1:02:05; quality prints the raw byte followed by dB.
    QCOMPARE(rows[0].time, QStringLiteral("0 days + 1:02:05"));
    QCOMPARE(rows[0].quality, QStringLiteral("27 dB"));
    QCOMPARE(rows[1].mac, QStringLiteral("AABBCCDDEEFF"));
    QCOMPARE(rows[1].time, QStringLiteral("1 days + 1:01:01"));
    QCOMPARE(rows[1].quality, QStringLiteral("0 dB"));

    QCOMPARE(monrec::durationText(5), QStringLiteral("0 days + 0:00:05"));
    // Minutes and seconds are two digits; the hour and days are unpadded.
    QCOMPARE(monrec::durationText(65), QStringLiteral("0 days + 0:01:05"));
}

void TestMonitorRecord::addressOverlay()
{
    MonitorRecord record;
    record.setAddress(0x0A000007); // 10.0.0.7
    // setAddress writes the address lowest octet first at byte 860 of the record.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(record.data()) + 860, 4), bytes({7, 0, 0, 10}));
    QCOMPARE(record.address(), quint32(0x0A000007));
    // The overlay covers station 32's valid byte: it is the first octet.
    record.setAddress(0x01020304);
    // 860 + 3 = 863 = MoreStations + 12 holds the highest byte, 0x01.
    QCOMPARE(int(record.u8(monrec::off::MoreStations + 12)), 1);
}

void TestMonitorRecord::badRecords_data()
{
    QTest::addColumn<QByteArray>("raw");
    // Besides full records of zeros and of 0xFF, the constructor gets 10 bytes, none and 4096, so
    // it must take input of any length.
    QTest::newRow("all zeros") << QByteArray(monrec::MonitorRecordSize, '\0');
    QTest::newRow("all 0xFF") << QByteArray(monrec::MonitorRecordSize, '\xff');
    QTest::newRow("short") << QByteArray(10, '\xff');
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("longer than a record") << QByteArray(4096, '\x01');
    // A fixed seed keeps the 20 random records the same on every run.
    QRandomGenerator random(20050101);
    for (int n = 0; n < 20; ++n) {
        QByteArray raw(monrec::MonitorRecordSize, '\0');
        for (char &c : raw)
            c = char(random.bounded(256));
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(n))) << raw;
    }
}

void TestMonitorRecord::badRecords()
{
    QFETCH(QByteArray, raw);
    const MonitorRecord record(raw);
    const auto texts = monrec::fieldTexts(record);
    // Clock and up-time texts are dereferenced without a check, so fieldTexts must give them a
    // value for any input; the SSID must stay within SsidSize whatever its length byte says.
    QVERIFY2(texts[monrec::SsidText]->size() <= monrec::SsidSize, "the SSID never runs past its field");
    QVERIFY2(!texts[monrec::ClockText]->isEmpty(), "every clock value has a text");
    QVERIFY(!texts[monrec::UpTimeText]->isEmpty());
    QVERIFY(monrec::arpRows(record.data() + monrec::off::Arp).size() <= monrec::ArpCount);
    const QByteArray stations = monrec::stationEntries(record);
    QVERIFY(monrec::stationRows(reinterpret_cast<const unsigned char *>(stations.constData())).size() <=
            monrec::StationCount);
    // The fuzz entry gets the raw bytes at their own length, not a padded record, and must return
    // 0.
    QCOMPARE(fuzzMonitorRecord(reinterpret_cast<const std::uint8_t *>(raw.constData()), size_t(raw.size())), 0);
    // An all-0xFF clock is the largest value, matching the 2036 row of clockTexts.
    if (raw == QByteArray(monrec::MonitorRecordSize, '\xff'))
        QCOMPARE(*texts[monrec::ClockText], QStringLiteral("7:28:15 - 7. 2. 2036 "));
}

QTEST_GUILESS_MAIN(TestMonitorRecord)
#include "tst_monitorrecord.moc"
