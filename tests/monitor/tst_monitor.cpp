/*
 * Widget tests for the monitor window. Each test builds a Monitor, feeds it buffers through
 * showmon (or showmonBytes for raw byte arrays) and checks label texts, signal bars, rates, the
 * ARP and station windows, log files, replay, path display, the log buttons and the arrow keys.
 * Records come from the device emulator through Buffer, and tests patch them at the offsets in
 * monrec::off before showing them. As these tests use SetBehaviour, its second argument turns on
 * logging, its third picks floating colours and its fourth selects replay. A guard is started
 * before each test and stopped after it.
 */
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include "dialogs/messageerr.h"
#include "emulator/deviceimages.h"
#include "monitor/core/monitorrecord.h"
#include "monitor/macassoc.h"
#include "monitor/monarptable.h"
#include "monitor/monitor.h"
#include "monitor/pathlabel.h"
#include "monitor/signalbar.h"
#include "support/dialogwatch.h"
#include "support/testfiles.h"

namespace off = monrec::off;

namespace
{
constexpr quint32 Device = 0x7F000002;  // 127.0.0.2
constexpr quint32 Another = 0x0A000007; // 10.0.0.7

// A monitor buffer as the main window hands it over: a record the emulated
// device generates, the device address at 860..863, and room behind it.
struct Buffer
{
    // 2048 bytes, so the overlay address and the station blocks lie inside the buffer; the record
    // fills only the front and the rest stays zero.
    QByteArray bytes = QByteArray(2048, '\0');

    // By default the uptime is 7200 s and the sample is 1. ratesPerWindowAndDevice passes other
    // uptimes so that the device's own interval can differ from the caller's.
    explicit Buffer(quint32 address = Device, quint32 uptime = 7200, quint32 sample = 1)
    {
        // The device's serial number whatever address the record names.
        emu::DeviceFacts facts = emu::factsFor(QHostAddress(Device));
        facts.address = QHostAddress(address);
        // The record overwrites the first MonitorRecordSize bytes, so the buffer keeps its length
        // of 2048.
        bytes.replace(0, monrec::MonitorRecordSize, emu::monitorRecord(facts, uptime, sample));
        setAddress(address);
    }
    // Returns *this so patches can be chained, as in b.setByte(...).set(...).
    Buffer &setAddress(quint32 address)
    {
        monrec::writeOverlayAddress(data(), address);
        return *this;
    }
    Buffer &set(int offset, const QByteArray &b)
    {
        // Overwrites b.size() bytes at offset, so the buffer keeps its length while the range lies
        // inside it.
        bytes.replace(offset, int(b.size()), b);
        return *this;
    }
    Buffer &setByte(int offset, int v) { return set(offset, QByteArray(1, char(v))); }
    Buffer &set32(int offset, quint32 v)
    {
        QByteArray b(4, '\0');
        // Written big-endian, the same way recordTexts builds its 32-bit fields.
        qToBigEndian(v, b.data());
        return set(offset, b);
    }
    unsigned char *data() { return reinterpret_cast<unsigned char *>(bytes.data()); }
};

QString labelText(const Monitor &m, const char *name)
{
    const auto *label = m.findChild<QLabel *>(QLatin1String(name));
    // A missing label gives a marker text that names it, so a comparison fails and shows the name
    // instead of dereferencing null.
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

QString cell(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    // A cell with no item reads as empty, which filledRows treats as an unused row.
    return item ? item->text() : QString();
}

int filledRows(const QTableWidget *table)
{
    // A row counts as filled when its first column has text, so entries are compared by count and
    // not by the rows they sit in.
    int rows = 0;
    for (int r = 0; r < table->rowCount(); ++r) {
        if (!cell(table, r, 0).isEmpty())
            ++rows;
    }
    return rows;
}

QString errorText(const Monitor &m)
{
    const auto *label = m.errorDialog()->findChild<QLabel *>(QStringLiteral("textLabelMeEr"));
    return label ? label->text() : QString();
}

// The colour painted at a point of a bar frame, as the user sees it.
QColor pixel(SignalBar *bar, const QPoint &at)
{
    // grab() renders in device pixels, so the logical point is scaled by the ratio before the
    // colour is read.
    return bar->grab().toImage().pixelColor(at * bar->devicePixelRatio());
}
} // namespace

class TestMonitor : public QObject
{
    Q_OBJECT

private slots:
    void init() { dialogGuard.start(); }
    void cleanup() { dialogGuard.stop(); }
    void formAsBuilt();
    void everyLabelShowsItsField();
    void recordTexts_data();
    void recordTexts();
    void deviceTextsArePlain();
    void modeDecidesBarsAndStations();
    void barsFromTheirFrames();
    void floatingColours();
    void ratesPerWindowAndDevice();
    void arpTableFollowsRecords();
    void stationWindowGetsEntries();
    void logsLiveRecordsOnly();
    void refusedLogSaysSoOnce();
    void replayShowsOnlyLoggedBytes();
    void longLogPathKeepsTextsWhole();
    void pathFitting_data();
    void pathFitting();
    void logButtonsNeedALiveDevice();
    void closeAndKeys();
    void badRecords_data();
    void badRecords();

private:
    // Log files written by the tests live here; QTemporaryDir removes them when the test object is
    // destroyed.
    QTemporaryDir dir;
    UnexpectedDialogGuard dialogGuard;
};

void TestMonitor::formAsBuilt()
{
    Monitor m;
    QCOMPARE(m.objectName(), QStringLiteral("Monitor"));
    QCOMPARE(m.windowTitle(), QStringLiteral("Tarv Monitor"));
    QVERIFY2(m.windowFlags().testFlag(Qt::Dialog), "a top-level window with its own caption");
    QVERIFY2(m.isHidden(), "built hidden until a monitor command shows it");
    QVERIFY2(m.width() >= 600 && m.height() >= 550, "at least its designed size");
    QVERIFY2(m.width() >= m.minimumSizeHint().width() && m.height() >= m.minimumSizeHint().height(),
             "and never smaller than its layout needs");

    // Label texts of a freshly built window before any record arrives.
    const struct
    {
        const char *name;
        const char *text;
    } initial[] = {{"textLabelWLS", "Unknown"},
                   {"textLabelMWTX", "2"},
                   {"textLabelMOETH", "NO"},
                   {"textLabelMOAP", "Unknown"},
                   {"textLabelMWFileR", "Real time monitoring"},
                   {"textLabelETH0", "Enabled"},
                   {"textLabelETH1", "N/A"},
                   {"textLabelMTPI", "0"},
                   {"textLabelMDIN", "0 B"},
                   {"textLabelSPEEDI", "0"},
                   {"textLabelsuni2", "bit/s"},
                   {"textLabelSig", "dBm"},
                   {"textLabelQua", "dB"},
                   {"textLabel4", "SSIS of access point:"},
                   {"textLabelM5", "ICPM packets:"},
                   {"textLabelMO4", "Data  IN:"},
                   {"textLabelspo", "Actual speed Data OUT:"}};
    for (const auto &i : initial)
        QCOMPARE(labelText(m, i.name), QString::fromLatin1(i.text));

    // Associated MACs is the only button disabled before a record; modeDecidesBarsAndStations
    // shows which modes enable it.
    const struct
    {
        const char *name;
        const char *text;
        bool enabled;
    } buttons[] = {{"pushButtonMon", "&Close", true},
                   {"pushButtonSL", "Success Log", true},
                   {"pushButtonEL", "Error Log", true},
                   {"pushButtonMon3", "A&RP table", true},
                   {"pushButtonMon_2", "&Associated MACs", false}};
    for (const auto &b : buttons) {
        const auto *button = m.findChild<QPushButton *>(QLatin1String(b.name));
        QVERIFY2(button, b.name);
        QCOMPARE(button->text(), QString::fromLatin1(b.text));
        QCOMPARE(button->isEnabled(), b.enabled);
    }
    const auto *groupBox = m.findChild<QWidget *>(QStringLiteral("groupBoxMW5"));
    QVERIFY(groupBox);
    // Each of the three bar frames is 188 × 20 pixels.
    for (const char *frame : {"frameSig", "frameNoise", "frameQua"}) {
        const auto *bar = m.findChild<SignalBar *>(QLatin1String(frame));
        QVERIFY2(bar && bar->size() == QSize(188, 20), frame);
    }
    const auto *arp = m.findChild<MonArpTable *>(QStringLiteral("moap"));
    QVERIFY2(arp && arp->isHidden() && arp->windowTitle() == QStringLiteral("ARP table"),
             "the ARP window is built hidden with the monitor");
}

void TestMonitor::everyLabelShowsItsField()
{
    // Every label the record fills shows the text its field decodes to.
    Monitor m;
    Buffer b;
    // TX rate 0 leaves its label as it was, so 3 is set instead; the card range is set to 1 before
    // the fields are decoded.
    b.setByte(off::TxRate, 3).setByte(off::CardRange, 1);
    m.showmon(b.data(), 10, QStringLiteral("admin"));
    // fieldTexts decodes the record on its own and gives an optional text for each field. Here
    // every field must have one, and its label must show it.
    const auto texts = monrec::fieldTexts(monrec::MonitorRecord(b.data(), monrec::MonitorRecordSize));
    for (int f = 0; f < monrec::FieldCount; ++f) {
        const char *name = monrec::labelName(monrec::Field(f));
        QVERIFY2(texts[std::size_t(f)].has_value(), name);
        QCOMPARE(labelText(m, name), *texts[std::size_t(f)]);
    }
}

void TestMonitor::recordTexts_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    const auto be = [](quint32 v) {
        QByteArray b(4, '\0');
        qToBigEndian(v, b.data());
        return b;
    };
    // 90000 s is one day of 86400 s plus 3600 s, giving 1 days + 1:00:00; 90061 adds another 61 s,
    // giving 1:01:01.
    QTest::newRow("up time of 25 hours") << off::UpTime << be(90000) << QStringLiteral("textLabelTUP")
                                         << QStringLiteral("1 days + 1:00:00");
    QTest::newRow("up time of 90061 s") << off::UpTime << be(90061) << QStringLiteral("textLabelTUP")
                                        << QStringLiteral("1 days + 1:01:01");
    // The same clock field shows small values as running time with a Sys time prefix, and large
    // values as a time followed by a date.
    QTest::newRow("running clock") << off::Clock << be(90061) << QStringLiteral("textLabelNTPT")
                                   << QStringLiteral("Sys time: 1 days + 1:01:01");
    QTest::newRow("calendar clock") << off::Clock << be(3345000000u) << QStringLiteral("textLabelNTPT")
                                    << QStringLiteral("7:40:00 - 31. 12. 2005 ");
    QTest::newRow("first calendar clock")
        << off::Clock << be(63114789) << QStringLiteral("textLabelNTPT") << QStringLiteral("12:53:09 - 1. 1. 1902 ");
    QTest::newRow("TX rate 0 keeps the text")
        << off::TxRate << QByteArray(1, '\0') << QStringLiteral("textLabelMWTX") << QStringLiteral("2");
    QTest::newRow("TX rate 3") << off::TxRate << QByteArray(1, '\3') << QStringLiteral("textLabelMWTX")
                               << QStringLiteral("5.5 ");
    // The address is stored least significant byte first, so 07 00 00 0A reads as 10.0.0.7.
    QTest::newRow("address 10.0.0.7") << off::Address << QByteArray("\x07\x00\x00\x0a", 4)
                                      << QStringLiteral("textLabelMACTIP") << QStringLiteral("10.0.0.7");
    // 0xF6 is read as a signed byte: 246 − 256 = −10.
    QTest::newRow("board -10") << off::BoardTemperature << QByteArray(1, '\xf6') << QStringLiteral("textLabelMBtemp")
                               << QStringLiteral("-10 \u00b0C");
    QTest::newRow("ETH1 code 2") << off::Eth1 << QByteArray(1, '\2') << QStringLiteral("textLabelETH1")
                                 << QStringLiteral("N/A");
    // The length byte says 40, but the label shows only the first 32 of the characters that
    // follow.
    QTest::newRow("SSID of length 40") << off::SsidLength
                                       << QByteArray(1, char(40)) + QByteArray("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                       << QStringLiteral("textLabelMWSSID")
                                       << QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUV");
}

void TestMonitor::recordTexts()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, label);
    QFETCH(QString, text);
    Monitor m; // freshly built: the TX rate label reads "2"
    Buffer b;
    // The TX rate is forced to 0 so its label keeps the built text 2 unless the row sets that
    // field itself.
    b.setByte(off::TxRate, 0).set(offset, bytes);
    m.showmon(b.data(), 10, QString());
    QCOMPARE(labelText(m, qPrintable(label)), text);
}

void TestMonitor::deviceTextsArePlain()
{
    Monitor m;
    // Markup in the SSID, which a rich-text label would render instead of showing.
    const QByteArray markup("<b>x</b><img src=a>");
    Buffer b;
    b.setByte(off::SsidLength, int(markup.size())).set(off::Ssid, markup);
    m.showmon(b.data(), 10, QString());
    const auto *ssid = m.findChild<QLabel *>(QStringLiteral("textLabelMWSSID"));
    QVERIFY2(ssid->textFormat() == Qt::PlainText, "an SSID is shown as it is, never as markup");
    QCOMPARE(ssid->text(), QString::fromLatin1(markup));

    // The fourth argument true makes this a replay, and in replay the file label shows the path
    // given here.
    m.SetBehaviour(QStringLiteral("<i>logs</i>/m.log"), 0, 0, true);
    m.showmon(b.data(), 10, QString());
    const auto *file = m.findChild<QLabel *>(QStringLiteral("textLabelMWFileR"));
    QVERIFY2(file->textFormat() == Qt::PlainText && file->text() == QStringLiteral("<i>logs</i>/m.log"),
             "a file name is plain text too");
    QVERIFY2(m.findChild<QLabel *>(QStringLiteral("textLabelMOETH"))->textFormat() == Qt::RichText,
             "the window's own coloured texts stay rich text");
}

void TestMonitor::modeDecidesBarsAndStations()
{
    Monitor m;
    auto *stations = m.findChild<QPushButton *>(QStringLiteral("pushButtonMon_2"));
    auto *signal = m.findChild<SignalBar *>(QStringLiteral("frameSig"));
    const struct
    {
        int mode;
        bool bars;
        bool button;
    } steps[] = {{3, false, false}, {0, true, false}, {2, false, true}, {1, true, true}, {3, false, false}};
    for (const auto &s : steps) {
        Buffer b;
        b.setByte(off::Mode, s.mode);
        m.showmon(b.data(), 10, QString());
        QVERIFY2(signal->hasBar() == s.bars, qPrintable(QStringLiteral("bars after mode %1").arg(s.mode)));
        QVERIFY2(stations->isEnabled() == s.button,
                 qPrintable(QStringLiteral("Associated MACs after mode %1").arg(s.mode)));
    }
    // The −60 dBm came from an earlier record that had bars; the later mode 3 records leave it
    // alone.
    QVERIFY2(labelText(m, "textLabelSig") == QStringLiteral("-60 dBm"),
             "a record without radio values leaves the level labels as they were");
}

void TestMonitor::barsFromTheirFrames()
{
    Monitor m;
    Buffer b;
    b.setByte(off::Signal, 60).setByte(off::Noise, 92).setByte(off::Quality, 92);
    // Resized and shown so the layout gives the frames real geometry and grab() has something
    // painted to read.
    m.resize(1200, 900);
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    m.showmon(b.data(), 10, QString());
    QCOMPARE(labelText(m, "textLabelSig"), QStringLiteral("-60 dBm"));
    QCOMPARE(labelText(m, "textLabelNoi"), QStringLiteral("-92 dBm"));
    QCOMPARE(labelText(m, "textLabelQua"), QStringLiteral("92 dB"));

    const struct
    {
        const char *frame;
        int length;
        QColor colour;
    } expected[] = {{"frameSig", 83, QColor(0, 255, 0)},
                    {"frameNoise", 20, QColor(255, 255, 0)},
                    {"frameQua", 180, QColor(0, 255, 0)}};
    for (const auto &e : expected) {
        auto *bar = m.findChild<SignalBar *>(QLatin1String(e.frame));
        QCOMPARE(bar->length(), e.length);
        QCOMPARE(bar->colour(), e.colour);
        // A style or margins that leave less room: the bar stays inside.
        bar->setContentsMargins(3, 3, 3, 3);
        const QRect inside = bar->contentsRect();
        const QRect painted = bar->barRect();
        QVERIFY2(inside.contains(painted), "the bar lies within its own frame's contents");
        QVERIFY2(pixel(bar, painted.center()) == e.colour, "the bar is painted where it is said to be");
        QVERIFY2(pixel(bar, QPoint(painted.left(), inside.top() - 1)) != e.colour, "nothing above the bar");
        // With 3-pixel margins, a 188-wide frame has 182 pixels inside. Quality needs 180 + 1 =
        // 181, which exceeds 182 − 2 = 180, so its bar is cut to 180; signal gets 84 and noise 21.
        QVERIFY2(painted.width() == std::min(e.length + 1, inside.width() - 2), "one pixel more than its length");
        bar->setContentsMargins(0, 0, 0, 0);
    }
}

void TestMonitor::floatingColours()
{
    Monitor m;
    Buffer b;
    b.setByte(off::Signal, 102).setByte(off::Noise, 10).setByte(off::Quality, 20);
    // A third argument of 1 selects floating colours, giving a hue for each level with full
    // saturation and a value of 220.
    m.SetBehaviour(QString(), 0, 1, false);
    m.showmon(b.data(), 10, QString());
    const struct
    {
        const char *frame;
        int hue;
    } expected[] = {{"frameSig", 25}, {"frameNoise", 135}, {"frameQua", 64}};
    for (const auto &e : expected) {
        const QColor colour = m.findChild<SignalBar *>(QLatin1String(e.frame))->colour();
        QVERIFY2(colour.hue() == e.hue && colour.saturation() == 255 && colour.value() == 220, e.frame);
    }
}

void TestMonitor::ratesPerWindowAndDevice()
{
    const auto show = [](Monitor &m, quint32 address, quint32 tcpIn, int seconds, quint32 upTime = 7200) {
        Buffer b(address, upTime);
        // Every counter from OtherDataIn to IcmpDataOut is zeroed, so only the TCP-in counter
        // drives the rate.
        for (int o = off::OtherDataIn; o <= off::IcmpDataOut; o += 4)
            b.set32(o, 0);
        b.set32(off::TcpDataIn, tcpIn);
        m.showmon(b.data(), seconds, QString());
        return std::make_pair(labelText(m, "textLabelSPEEDI"), labelText(m, "textLabelsuni1"));
    };
    using Shown = std::pair<QString, QString>;
    const Shown unknown{QStringLiteral("Unknown"), QStringLiteral("bit/s")};

    Monitor first;
    // Each expected value is half the sum of the new rate and the previous average, which starts
    // at 0. 1000 bytes in 10 s is 800 bit/s, giving 400. Then 1000000 bytes in 10 s is 800000
    // bit/s, giving (800000 + 400) / 2 = 400200, shown as 400.200 kbit/s.
    QVERIFY2(show(first, Device, 5000, 10) == unknown, "no rate before a second record; the unit stays");
    QCOMPARE(show(first, Device, 6000, 10), Shown(QStringLiteral("400"), QStringLiteral("bit/s")));
    QCOMPARE(show(first, Device, 1006000, 10), Shown(QStringLiteral("400.200"), QStringLiteral("kbit/s")));

    // A new window owes nothing to the averages of an earlier one.
    Monitor second;
    QCOMPARE(show(second, Device, 10000, 10).first, QStringLiteral("Unknown"));
    QCOMPARE(show(second, Device, 11000, 10), Shown(QStringLiteral("400"), QStringLiteral("bit/s")));

    // After a missed refresh the bytes of two intervals are divided by the
    // device's own 20 seconds, not by the caller's 10.
    Monitor third;
    show(third, Device, 0, 10, 7200);
    // The uptime moves from 7200 to 7220, so 4000 bytes over 20 s is 1600 bit/s, which halves to
    // 800.
    QCOMPARE(show(third, Device, 4000, 10, 7220), Shown(QStringLiteral("800"), QStringLiteral("bit/s")));

    // 300 is below the last count of 1006000, so there is no rate and the average resets; 1000
    // more bytes then give 400, as in the first window.
    QVERIFY2(show(first, Device, 300, 10).first == QStringLiteral("Unknown"),
             "counters that went down (a restart) give no rate");
    QVERIFY2(show(first, Device, 1300, 10).first == QStringLiteral("400"), "and the average starts again");
    QVERIFY2(show(first, Another, 2300, 10).first == QStringLiteral("Unknown"),
             "another device's counters are never compared with these");
}

void TestMonitor::arpTableFollowsRecords()
{
    Monitor m;
    auto *arp = m.findChild<MonArpTable *>(QStringLiteral("moap"));
    auto *table = arp->findChild<QTableWidget *>(QStringLiteral("arptable2"));
    QCOMPARE(table->rowCount(), 30);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("IP Address"));
    QCOMPARE(table->verticalHeaderItem(29)->text(), QStringLiteral("30"));

    Buffer b;
    b.set(off::Arp, QByteArray(monrec::ArpBytes, '\0'));
    const auto entry = [&](int k, int valid, const QByteArray &ip, const QByteArray &mac) {
        // Each ARP entry is a flag byte, four address bytes in text order and six MAC bytes.
        b.set(off::Arp + k * monrec::ArpSize, QByteArray(1, char(valid)) + ip + mac);
    };
    entry(0, 1, QByteArray("\xc0\xa8\x0a\x64", 4), QByteArray("\x00\x0a\x1b\xff\x00\x01", 6));
    // An entry with flag 2 is not shown, and the table is compacted: entry 3 lands in row 1 and
    // entry 29 in row 2.
    entry(2, 2, QByteArray("\x0a\x00\x00\x02", 4), QByteArray(6, '\1'));
    entry(3, 1, QByteArray("\x0a\x00\x00\x03", 4), QByteArray(6, '\3'));
    entry(29, 1, QByteArray("\xff\xff\xff\xff", 4), QByteArray(6, '\xff'));
    m.showmon(b.data(), 10, QString());
    QVERIFY2(arp->isHidden(), "the table is kept up to date whether it is shown or not");
    QCOMPARE(filledRows(table), 3);
    QCOMPARE(cell(table, 0, 0), QStringLiteral("192.168.10.100"));
    // The MAC is shown as twelve upper-case hex digits with no separators.
    QCOMPARE(cell(table, 0, 1), QStringLiteral("000A1BFF0001"));
    QCOMPARE(cell(table, 1, 0), QStringLiteral("10.0.0.3"));
    QCOMPARE(cell(table, 2, 1), QStringLiteral("FFFFFFFFFFFF"));

    QTest::mouseClick(m.findChild<QPushButton *>(QStringLiteral("pushButtonMon3")), Qt::LeftButton);
    QVERIFY2(arp->isVisible(), "A&RP table shows the window");
    b.set(off::Arp, QByteArray(monrec::ArpBytes, '\0'));
    m.showmon(b.data(), 10, QString());
    QVERIFY2(filledRows(table) == 0, "a record without entries empties the table");
    QTest::mouseClick(arp->findChild<QPushButton *>(QStringLiteral("pushButtonAT")), Qt::LeftButton);
    QVERIFY2(arp->isHidden() && m.findChild<MonArpTable *>(QStringLiteral("moap")) == arp, "Close only hides it");
}

void TestMonitor::stationWindowGetsEntries()
{
    Monitor m;
    m.show();
    Buffer b;
    b.setByte(off::Mode, 2);
    b.set(off::Stations, QByteArray("\x01\x00\x11\x22\x33\x44\x55\x00\x00\x0e\x8d\x1b", 12)); // 3725 s, 27 dB
    // An entry 48 bytes into the second station block, which is its fifth 12-byte entry; its time
    // bytes 00 01 5F CD are 90061 s, shown as 1 days + 1:01:01.
    b.set(off::MoreStations + 48, QByteArray("\x01\xaa\xbb\xcc\xdd\xee\xff\x00\x01\x5f\xcd\x05", 12));
    m.showmon(b.data(), 10, QString());

    auto *button = m.findChild<QPushButton *>(QStringLiteral("pushButtonMon_2"));
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // The click creates the window as a child named assoc; a second click creates another one
    // rather than reusing it.
    const auto windows = m.findChildren<MacAssoc *>(QStringLiteral("assoc"));
    QCOMPARE(windows.size(), 1);
    MacAssoc *window = windows.first();
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Associated MACs"));
    auto *table = window->findChild<QTableWidget *>(QStringLiteral("tablemaca1"));
    QCOMPARE(table->rowCount(), 40);
    QVERIFY2(filledRows(table) == 2, "the window shows the stations of the record, stations 1 to 40");
    QCOMPARE(cell(table, 0, 0), QStringLiteral("001122334455"));
    QCOMPARE(cell(table, 0, 1), QStringLiteral("0 days + 1:02:05"));
    QCOMPARE(cell(table, 0, 2), QStringLiteral("27 dB"));
    QCOMPARE(cell(table, 1, 0), QStringLiteral("AABBCCDDEEFF"));
    QCOMPARE(cell(table, 1, 1), QStringLiteral("1 days + 1:01:01"));

    // Clearing that entry's bytes removes it from the open window at the next record.
    b.set(off::MoreStations + 48, QByteArray(12, '\0'));
    m.showmon(b.data(), 10, QString());
    QVERIFY2(filledRows(table) == 1, "an open station window follows the records");

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m.findChildren<MacAssoc *>(QStringLiteral("assoc")).size(), 2);
}

void TestMonitor::logsLiveRecordsOnly()
{
    const QString log = dir.filePath(QStringLiteral("live.log"));
    QFile::remove(log);
    Monitor m;
    Buffer first(Another);
    m.SetBehaviour(log, 1, 0, false);
    m.showmon(first.data(), 10, QString());
    Buffer second(Another, 7210, 2);
    second.setByte(off::WlanStatus, 5);
    m.showmon(second.data(), 10, QString());
    const QByteArray written = fileBytes(log);
    // Each record is logged as 128 bytes, so two records give 256.
    QCOMPARE(written.size(), 256);
    QVERIFY2(written.left(124) == first.bytes.left(124) && written.mid(128, 124) == second.bytes.left(124),
             "bytes 0..123 of each record, in the order shown");
    // The address is logged least significant byte first, the same order as the record's own
    // address field.
    QVERIFY2(written.mid(124, 4) == QByteArray("\x07\x00\x00\x0a", 4) &&
                 written.mid(252, 4) == QByteArray("\x07\x00\x00\x0a", 4),
             "bytes 124..127 hold the device address 10.0.0.7");
    QVERIFY2(!m.errorDialog()->isVisible(), "a good log is written in silence");

    // First logging is off, then logging is on but in replay; in neither case is anything
    // appended.
    m.SetBehaviour(log, 0, 0, false);
    m.showmon(second.data(), 10, QString());
    m.SetBehaviour(log, 1, 0, true);
    m.showmon(second.data(), 10, QString());
    QVERIFY2(fileBytes(log).size() == 256, "nothing is logged without the setting, nor while replaying");
    QCOMPARE(labelText(m, "textLabelMWFileR"), log);
}

void TestMonitor::refusedLogSaysSoOnce()
{
    const QString log = dir.filePath(QStringLiteral("settings.ini"));
    {
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 88 bytes of text stand for an existing file that is not a monitor log.
        file.write(QByteArray(88, 's'));
    }
    Monitor m;
    Buffer b;
    m.SetBehaviour(log, 1, 0, false);
    m.showmon(b.data(), 10, QString());
    QVERIFY2(m.errorDialog()->isVisible(), "a file that is no log is refused with a message");
    QCOMPARE(errorText(m), QStringLiteral("File %1\nisn't valid monitor log file.").arg(log));
    m.errorDialog()->hide();
    m.showmon(b.data(), 10, QString());
    QVERIFY2(!m.errorDialog()->isVisible(), "not again at every refresh");
    // The refused file is left exactly as it was.
    QCOMPARE(fileBytes(log), QByteArray(88, 's'));
}

void TestMonitor::replayShowsOnlyLoggedBytes()
{
    Monitor m;
    Buffer live;
    live.setByte(off::TxRate, 3);
    m.showmon(live.data(), 10, QString());
    // The emulated record's SSID and signal level appear while the data is live.
    QCOMPARE(labelText(m, "textLabelMWSSID"), QStringLiteral("tarvnet"));
    QCOMPARE(labelText(m, "textLabelSig"), QStringLiteral("-60 dBm"));

    // The main window's buffer still holds the live record from byte 128 on.
    const QString log = dir.filePath(QStringLiteral("replay.log"));
    m.SetBehaviour(log, 0, 0, true);
    Buffer replayed = live;
    replayed.setByte(off::WlanStatus, 3).setByte(off::Mode, 3);
    m.showmon(replayed.data(), 10, QString());
    // WLAN status 3 is read from the logged bytes and shown as Ad-Hoc; the serial number also lies
    // in the logged part and is still shown.
    QCOMPARE(labelText(m, "textLabelWLS"), QStringLiteral("Ad-Hoc"));
    QCOMPARE(labelText(m, "textLabelSer"), QStringLiteral("544152000002"));
    // What a log record does not hold is blank: neither the last live value
    // nor the text of zero bytes, which would read like data.
    for (const char *name : {"textLabelMWSSID", "textLabelMACTIP", "textLabelMWTX", "textLabelETH0", "textLabelETH1",
                             "textLabelNTPT", "textLabelMCtemp", "textLabelMBtemp", "textLabelPKTCol", "textLabelMXWLC",
                             "textLabelSig", "textLabelNoi", "textLabelQua"})
        QVERIFY2(labelText(m, name).isEmpty(),
                 qPrintable(QStringLiteral("%1 reads \"%2\" in replay").arg(QLatin1String(name), labelText(m, name))));
    QVERIFY2(filledRows(m.findChild<QTableWidget *>(QStringLiteral("arptable2"))) == 0, "no ARP entries");
    // In replay, stationEntries holds nothing but zero bytes.
    QVERIFY2(m.stationEntries().count('\0') == m.stationEntries().size(), "no stations");

    // A logged record with radio values shows its own.
    replayed.setByte(off::Mode, 1).setByte(off::Signal, 71);
    m.showmon(replayed.data(), 10, QString());
    QCOMPARE(labelText(m, "textLabelSig"), QStringLiteral("-71 dBm"));

    // Live again: every label shows the device's values.
    m.SetBehaviour(log, 0, 0, false);
    m.showmon(live.data(), 10, QString());
    QCOMPARE(labelText(m, "textLabelMWTX"), QStringLiteral("5.5 "));
    QCOMPARE(labelText(m, "textLabelMACTIP"), QStringLiteral("127.0.0.2"));
}

void TestMonitor::longLogPathKeepsTextsWhole()
{
    Monitor m;
    const QString path = QStringLiteral("/home/technician/measurements/site-north-ridge/2026-12/"
                                        "access-point-07-overnight.log");
    // Over 80 characters, far more than the label has room for.
    QVERIFY(path.size() > 80);
    m.SetBehaviour(path, 0, 0, true);
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    const QSize before = m.size();
    Buffer b;
    m.showmon(b.data(), 10, QString());
    m.layout()->activate();
    // The long path must not make the window wider.
    QCOMPARE(m.size(), before);

    // Every caption and value shows whole.
    for (const QLabel *label : m.findChildren<QLabel *>()) {
        // Skips labels of other windows, hidden labels and the path label itself, which is checked
        // for elision below.
        if (label->window() != &m || !label->isVisible() || label->objectName() == QLatin1String("textLabelMWFileR"))
            continue;
        QVERIFY2(label->width() >= label->minimumSizeHint().width(),
                 qPrintable(QStringLiteral("%1 (\"%2\") is cut: %3 of %4 pixels")
                                .arg(label->objectName(), label->text())
                                .arg(label->width())
                                .arg(label->minimumSizeHint().width())));
    }
    // The path: elided in its folders, the file name kept, within its label.
    const auto *file = m.findChild<PathLabel *>(QStringLiteral("textLabelMWFileR"));
    QVERIFY(file);
    QCOMPARE(file->text(), path);
    QCOMPARE(file->toolTip(), path);
    // shownText is what gets painted, while text() and toolTip() keep the full path.
    const QString shown = file->shownText();
    QVERIFY2(shown.endsWith(QStringLiteral("/access-point-07-overnight.log")) &&
                 shown.startsWith(QStringLiteral("/home")),
             qPrintable(shown));
    // U+2026 is the ellipsis that stands in the middle for the removed folders.
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY(file->fontMetrics().horizontalAdvance(shown) <= file->contentsRect().width());
    QVERIFY2(file->geometry().right() <= m.rect().right(), "inside the window");

    // A short path shows whole.
    m.SetBehaviour(QStringLiteral("/tmp/m.log"), 0, 0, true);
    m.showmon(b.data(), 10, QString());
    QCOMPARE(file->shownText(), QStringLiteral("/tmp/m.log"));
}

void TestMonitor::pathFitting_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("chars"); // room, in widths of "x"
    QTest::addColumn<QString>("ends");
    QTest::newRow("fits") << QStringLiteral("/a/b/monitor.log") << 40 << QStringLiteral("/a/b/monitor.log");
    QTest::newRow("folders elided") << QStringLiteral("/very/long/folder/names/that/go/on/monitor.log") << 25
                                    << QStringLiteral("/monitor.log");
    QTest::newRow("Windows folders") << QStringLiteral("C:\\Logs\\very long folder name\\of the site\\monitor.log")
                                     << 25 << QStringLiteral("\\monitor.log");
    // When even the file name does not fit, the end of the name is kept.
    QTest::newRow("a name longer than the room keeps its end")
        << QStringLiteral("/logs/a-very-long-name-of-a-monitor-log-file.log") << 12 << QStringLiteral("file.log");
    QTest::newRow("no folder") << QStringLiteral("a-very-long-name-of-a-monitor-log-file.log") << 12
                               << QStringLiteral("file.log");
}

void TestMonitor::pathFitting()
{
    QFETCH(QString, path);
    QFETCH(int, chars);
    QFETCH(QString, ends);
    const QFontMetrics metrics(QApplication::font());
    // The room is the width of the given number of x characters in the application font.
    const int room = metrics.horizontalAdvance(QString(chars, QLatin1Char('x')));
    const QString shown = PathLabel::fitted(path, metrics, room);
    QVERIFY2(shown.endsWith(ends), qPrintable(shown));
    QVERIFY2(metrics.horizontalAdvance(shown) <= room, qPrintable(shown));
    // The path is shown unchanged exactly when it fits in the room.
    QVERIFY2((shown == path) == (metrics.horizontalAdvance(path) <= room), qPrintable(shown));
}

void TestMonitor::logButtonsNeedALiveDevice()
{
    Monitor m;
    m.show();
    // Records every logRequested emission together with its LogKind argument.
    QSignalSpy asked(&m, &Monitor::logRequested);
    auto *errorLog = m.findChild<QPushButton *>(QStringLiteral("pushButtonEL"));
    auto *successLog = m.findChild<QPushButton *>(QStringLiteral("pushButtonSL"));
    const QString noDevice =
        QStringLiteral("There is no device to read the log from.\nLogs can be read while a device is monitored live.");

    QTest::mouseClick(errorLog, Qt::LeftButton);
    // No record has arrived yet, so there is no device: the click shows the message and emits
    // nothing.
    QVERIFY2(asked.isEmpty() && errorText(m) == noDevice, "before the first record there is no device to ask");
    m.errorDialog()->hide();

    Buffer b;
    // The password passed with the record is kept and later returned by password().
    m.showmon(b.data(), 10, QStringLiteral("secret"));
    QTest::mouseClick(errorLog, Qt::LeftButton);
    QTest::mouseClick(successLog, Qt::LeftButton);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(0).at(0).value<Monitor::LogKind>(), Monitor::LogKind::Error);
    QCOMPARE(asked.at(1).at(0).value<Monitor::LogKind>(), Monitor::LogKind::Success);
    QCOMPARE(m.deviceAddress().toIPv4Address(), Device);
    QCOMPARE(m.password(), QStringLiteral("secret"));

    for (quint32 address : {0u, 0xFFFFFFFFu}) {
        b.setAddress(address);
        m.showmon(b.data(), 10, QString());
        QTest::mouseClick(successLog, Qt::LeftButton);
        QVERIFY2(asked.size() == 2 && m.errorDialog()->isVisible(), "never to 0.0.0.0 or a broadcast address");
        m.errorDialog()->hide();
    }

    b.setAddress(Device);
    // A replay is refused even when the record holds a usable address.
    m.SetBehaviour(QString(), 0, 0, true);
    m.showmon(b.data(), 10, QString());
    QTest::mouseClick(errorLog, Qt::LeftButton);
    QVERIFY2(asked.size() == 2 && errorText(m) == noDevice, "a replay has no device to ask");
}

void TestMonitor::closeAndKeys()
{
    Monitor m;
    QSignalSpy steps(&m, &Monitor::replayStep);
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));

    // The window is not in replay, so the arrow key emits no step.
    QTest::keyClick(&m, Qt::Key_Right);
    QVERIFY2(steps.isEmpty(), "arrow keys page only a replay");
    m.SetBehaviour(QString(), 0, 0, true);
    QTest::keyClick(&m, Qt::Key_Left);
    QTest::keyClick(&m, Qt::Key_Right);
    QCOMPARE(steps.size(), 2);
    // Left steps back by one record, and Right steps forward by one.
    QCOMPARE(steps.at(0).at(0).toInt(), -1);
    QCOMPARE(steps.at(1).at(0).toInt(), 1);

    QTest::mouseClick(m.findChild<QPushButton *>(QStringLiteral("pushButtonMon")), Qt::LeftButton);
    QVERIFY2(m.isHidden(), "Close hides the window");
}

void TestMonitor::badRecords_data()
{
    QTest::addColumn<QByteArray>("raw");
    // All zeros, all 0xFF, a 100-byte buffer shorter than a record, and ten random buffers.
    QTest::newRow("all zeros") << QByteArray(2048, '\0');
    QTest::newRow("all 0xFF") << QByteArray(2048, '\xff');
    QTest::newRow("short") << QByteArray(100, '\x05');
    // A fixed seed, so the random rows are the same in every run.
    QRandomGenerator random(18761);
    for (int n = 0; n < 10; ++n) {
        QByteArray raw(2048, '\0');
        for (char &c : raw)
            c = char(random.bounded(256));
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(n))) << raw;
    }
}

void TestMonitor::badRecords()
{
    QFETCH(QByteArray, raw);
    Monitor m;
    m.showmonBytes(raw, 10, QString());
    // A second call with an interval of 0 seconds gives no interval, so the rate label must read
    // Unknown.
    m.showmonBytes(raw, 0, QString());
    // Whatever the length byte says, the SSID label stays within SsidSize characters, and the
    // clock label is never empty.
    QVERIFY(labelText(m, "textLabelMWSSID").size() <= monrec::SsidSize);
    QVERIFY(!labelText(m, "textLabelNTPT").isEmpty());
    QVERIFY2(labelText(m, "textLabelSPEEDI") == QStringLiteral("Unknown"), "no interval, no rate");
}

// These widget tests need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(TestMonitor)
#include "tst_monitor.moc"
