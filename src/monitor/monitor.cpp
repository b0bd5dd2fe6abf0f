/*
 * Builds the device monitor window: one coloured value label per monrec field, captions and group
 * boxes around them, speed labels and a row of buttons. Captions and box titles are stored with
 * their untranslated texts, so languageChange can translate them again on each language change
 * event. The constructor builds the widgets before languageChange, setInitialTexts and
 * reserveValueWidths touch them, and sizes the window only after widths are reserved. The buttons
 * close the window or open the logs and the ARP and station windows. In replay mode the Left and
 * Right keys, like the replay arrows, emit replayStep.
 */
#include "monitor/monitor.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

#include "dialogs/messageerr.h"
#include "images/imagecollection.h"
#include "monitor/macassoc.h"
#include "monitor/monarptable.h"
#include "monitor/pathlabel.h"
#include "monitor/replayarrows.h"
#include "monitor/signalbar.h"
#include "widgetkit/buttons.h"

namespace
{
// Colours for device values and for the log file name, applied through the label palette in
// makeLabel.
const QColor ValueColour(0, 0, 127);
const QColor FileColour(0, 85, 0);

QSpacerItem *stretch()
{
    return new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// Each nullptr in widgets becomes an expanding spacer, and stretchAtEnd adds one more at the end:
// {a, nullptr, b} lays out a, space, b, space, which pushes the groups apart and keeps the row
// left-aligned.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets, bool stretchAtEnd = true)
{
    auto *layout = new QHBoxLayout();
    layout->setSpacing(6);
    for (QWidget *w : widgets) {
        if (w)
            layout->addWidget(w);
        else
            layout->addItem(stretch());
    }
    if (stretchAtEnd)
        layout->addItem(stretch());
    return layout;
}
} // namespace

Monitor::Monitor(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : QWidget(parent, flags), recordBuf(2048, '\0'), stationBuf(1000, '\0')
{
    setObjectName(name);
    // buildForm must run first, because languageChange, setInitialTexts and reserveValueWidths all
    // dereference the labels, boxes and buttons it creates.
    buildForm();
    languageChange();
    setInitialTexts();
    reserveValueWidths();
    // The minimum is 600 by 550, or the layout's minimum hint where that is larger, which already
    // includes the reserved label widths; the maximum never falls below that minimum.
    setMinimumSize(QSize(600, 550).expandedTo(minimumSizeHint()));
    setMaximumSize(QSize(1280, 1024).expandedTo(minimumSize()));
    setBaseSize(320, 580);
    // The window starts at 600 by 560, raised to the minimum where that is larger.
    resize(QSize(600, 560).expandedTo(minimumSize()));

    connect(pushButtonMon, &QPushButton::clicked, this, &QWidget::close);
    connect(pushButtonSL, &QPushButton::clicked, this, &Monitor::ShowSlogM);
    connect(pushButtonEL, &QPushButton::clicked, this, &Monitor::ShowElogM);
    connect(pushButtonMon3, &QPushButton::clicked, this, &Monitor::showARPTable);
    connect(pushButtonMon_2, &QPushButton::clicked, this, &Monitor::showAssoc);

    // ReplayArrows gets a callback rather than the current value, so it reads replayMode as it
    // stands at each call.
    auto *arrows = new ReplayArrows(this, [this] { return replayMode; });
    // A signal-to-signal connection: arrow clicks reach the same replayStep receivers as the arrow
    // keys in keyPressEvent.
    connect(arrows, &ReplayArrows::step, this, &Monitor::replayStep);

    // With this window as parent but the Qt::Dialog flag, the ARP table is a separate top-level
    // window that Qt deletes together with the monitor.
    arpWindow = new MonArpTable(this, QStringLiteral("moap"), Qt::Dialog);
    monitorError = new MessageErr(this, QStringLiteral("mes"), true);
}

Monitor::~Monitor() = default;

QLabel *Monitor::makeLabel(const char *name, const QColor &colour, QLabel *label)
{
    // With no label given a plain QLabel is made; a caller can pass its own subclass, as buildForm
    // does with PathLabel, to get the same name, text format and colour set-up.
    if (!label)
        label = new QLabel(this);
    label->setObjectName(QLatin1String(name));
    // Device data and file names are never taken for markup.
    label->setTextFormat(Qt::PlainText);
    // Only a valid colour changes the palette; otherwise the label keeps its inherited text
    // colour.
    if (colour.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
    return label;
}

QLabel *Monitor::caption(const char *name, const char *text)
{
    QLabel *label = makeLabel(name);
    // The text is stored untranslated, only marked with QT_TR_NOOP at the call site;
    // languageChange sets the label text from it, so the pointer must stay valid as long as the
    // window, as string literals do.
    captions.emplace_back(label, text);
    return label;
}

void Monitor::buildForm()
{
    setWindowIcon(images::pixmap(QStringLiteral("monitoring_section.png")));
    MonitorLayout = new QVBoxLayout(this);
    MonitorLayout->setObjectName(QStringLiteral("MonitorLayout"));
    MonitorLayout->setContentsMargins(11, 11, 11, 11);
    MonitorLayout->setSpacing(6);

    // Every field label is created here, before any value lookup further down, named after
    // monrec::labelName of its field.
    for (int f = 0; f < monrec::FieldCount; ++f)
        fieldLabels[std::size_t(f)] = makeLabel(monrec::labelName(monrec::Field(f)), ValueColour);
    // The two texts the window colours itself.
    value(monrec::EthernetLinkText)->setTextFormat(Qt::RichText);
    value(monrec::CardRangeText)->setTextFormat(Qt::RichText);
    // A long log path must neither widen the window nor squeeze its neighbours.
    textLabelMWFileR = makeLabel("textLabelMWFileR", FileColour, new PathLabel(this));

    // The radio grid comes first; the rows after it fill the window from top to bottom in the
    // order they are added.
    buildRadioRow();
    MonitorLayout->addLayout(row({caption("textLabelMW15", QT_TR_NOOP("Network WLAN status:")),
                                  value(monrec::WlanStatusText), nullptr, caption("textLabel1", QT_TR_NOOP("TX rate:")),
                                  value(monrec::TxRateText), caption("textLabel3", QT_TR_NOOP("Mbps"))}));
    MonitorLayout->addLayout(
        row({caption("textLabel4", QT_TR_NOOP("SSIS of access point:")), value(monrec::SsidText)}));
    buildCounters();
    MonitorLayout->addLayout(
        row({caption("textLabelNTPTl", QT_TR_NOOP("Time from NTP server:")), value(monrec::ClockText), nullptr,
             caption("textLabelETH0l", QT_TR_NOOP("ETH0:")), value(monrec::Eth0Text), nullptr,
             caption("textLabelETH1l", QT_TR_NOOP("ETH1:")), value(monrec::Eth1Text)},
            false));
    // This vertically expanding spacer takes extra height when the window grows, so the speed row
    // and the buttons move down with the bottom edge.
    MonitorLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // The speed labels and their unit labels are not monrec fields, so they are made by name here
    // rather than in the field loop.
    textLabelSPEEDI = makeLabel("textLabelSPEEDI", ValueColour);
    textLabelSPEEDO = makeLabel("textLabelSPEEDO", ValueColour);
    textLabelsuni1 = makeLabel("textLabelsuni1");
    textLabelsuni2 = makeLabel("textLabelsuni2");
    MonitorLayout->addLayout(
        row({nullptr, caption("textLabelspti", QT_TR_NOOP("Actual speed IN:")), textLabelSPEEDI, textLabelsuni1,
             nullptr, caption("textLabelspo", QT_TR_NOOP("Actual speed Data OUT:")), textLabelSPEEDO, textLabelsuni2}));
    buildButtons();
}

void Monitor::buildRadioRow()
{
    // Three rows of six columns: caption, bar, level text, a stretch, then a second caption and
    // value, so the temperature and channel pairs sit at the right edge.
    auto *grid = new QGridLayout();
    grid->setObjectName(QStringLiteral("layoutRadio"));
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    frameSig = new SignalBar(this);
    frameSig->setObjectName(QStringLiteral("frameSig"));
    frameNoise = new SignalBar(this);
    frameNoise->setObjectName(QStringLiteral("frameNoise"));
    frameQua = new SignalBar(this);
    frameQua->setObjectName(QStringLiteral("frameQua"));
    textLabelSig = makeLabel("textLabelSig");
    textLabelNoi = makeLabel("textLabelNoi");
    textLabelQua = makeLabel("textLabelQua");

    const struct
    {
        QLabel *caption;
        SignalBar *bar;
        QLabel *level;
        QLabel *otherCaption;
        QLabel *otherValue;
    } rows[] = {
        {caption("textLabelMOS", QT_TR_NOOP("Signal:")), frameSig, textLabelSig,
         caption("textLabelMTel", QT_TR_NOOP("WLAN card temperature range:")), value(monrec::CardRangeText)},
        {caption("textLabelMON", QT_TR_NOOP("Noise:")), frameNoise, textLabelNoi,
         caption("textLabelMBtel", QT_TR_NOOP("Board temperature:")), value(monrec::BoardTemperatureText)},
        {caption("textLabelMOQ", QT_TR_NOOP("Quality:")), frameQua, textLabelQua,
         caption("textLabelMXWLCl", QT_TR_NOOP("Max wlan channel:")), value(monrec::MaxChannelText)},
    };
    int r = 0;
    for (const auto &line : rows) {
        grid->addWidget(line.caption, r, 0);
        grid->addWidget(line.bar, r, 1);
        grid->addWidget(line.level, r, 2);
        grid->addItem(stretch(), r, 3);
        grid->addWidget(line.otherCaption, r, 4);
        grid->addWidget(line.otherValue, r, 5);
        ++r;
    }
    // These are floors: reserveValueWidths only raises minimum widths, so they stay where its own
    // measure is smaller.
    value(monrec::CardRangeText)->setMinimumWidth(120);
    value(monrec::BoardTemperatureText)->setMinimumWidth(70);
    MonitorLayout->addLayout(grid);
}

QGroupBox *Monitor::counterBox(const char *name, const char *title, std::initializer_list<CounterRow> rows,
                               int perColumn)
{
    auto *box = new QGroupBox(this);
    box->setObjectName(QLatin1String(name));
    // The title is stored untranslated and set by languageChange.
    boxTitles.emplace_back(box, title);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    int k = 0;
    for (const CounterRow &line : rows) {
        // Rows fill one column pair before the next: with perColumn 3, entry k = 4 goes to grid
        // row 1, caption in column 2 and value in column 3.
        const int column = 2 * (k / perColumn);
        grid->addWidget(caption(line.name, line.text), k % perColumn, column);
        grid->addWidget(value(line.field), k % perColumn, column + 1);
        ++k;
    }
    // A stretch after the last used column keeps the pairs packed to the left when the box is
    // wider than they are.
    grid->addItem(stretch(), 0, grid->columnCount());
    return box;
}

void Monitor::buildCounters()
{
    using namespace monrec;
    auto *columns = new QHBoxLayout();
    columns->setSpacing(6);

    auto *left = new QVBoxLayout();
    left->setSpacing(6);
    auto *boxes = new QGridLayout();
    boxes->setSpacing(6);
    // The four traffic boxes form a two-by-two grid: per-protocol counters on top, totals below,
    // with IN on the left and OUT on the right.
    boxes->addWidget(counterBox("groupBoxMO2", QT_TR_NOOP("Data IN"),
                                {{"textLabelM3", QT_TR_NOOP("TCP packets:"), TcpPacketsInText},
                                 {"textLabelM4", QT_TR_NOOP("UDP packets:"), UdpPacketsInText},
                                 {"textLabelM5", QT_TR_NOOP("ICPM packets:"), IcmpPacketsInText},
                                 {"textLabelM6", QT_TR_NOOP("Other packets:"), OtherPacketsInText},
                                 {"textLabelM11", QT_TR_NOOP("TCP data:"), TcpDataInText},
                                 {"textLabelM12", QT_TR_NOOP("UDP data:"), UdpDataInText},
                                 {"textLabelM13", QT_TR_NOOP("ICMP data:"), IcmpDataInText},
                                 {"textLabelM14", QT_TR_NOOP("Other data:"), OtherDataInText}},
                                8),
                     0, 0);
    boxes->addWidget(counterBox("groupBoxMO1", QT_TR_NOOP("Data OUT"),
                                {{"textLabelM7", QT_TR_NOOP("TCP packets:"), TcpPacketsOutText},
                                 {"textLabelM8", QT_TR_NOOP("UDP packets:"), UdpPacketsOutText},
                                 {"textLabelM9", QT_TR_NOOP("ICMP packets:"), IcmpPacketsOutText},
                                 {"textLabelM10", QT_TR_NOOP("Other packets:"), OtherPacketsOutText},
                                 {"textLabelM15", QT_TR_NOOP("TCP data:"), TcpDataOutText},
                                 {"textLabelM16", QT_TR_NOOP("UDP data:"), UdpDataOutText},
                                 {"textLabelM17", QT_TR_NOOP("ICMP data:"), IcmpDataOutText},
                                 {"textLabelM18", QT_TR_NOOP("Other data:"), OtherDataOutText}},
                                8),
                     0, 1);
    boxes->addWidget(counterBox("groupBoxMO3", QT_TR_NOOP("Total Data IN"),
                                {{"textLabelMO2", QT_TR_NOOP("Packets IN:"), PacketsInTotalText},
                                 {"textLabelMO4", QT_TR_NOOP("Data  IN:"), DataInTotalText}},
                                2),
                     1, 0);
    boxes->addWidget(counterBox("groupBoxMO4", QT_TR_NOOP("Total Data OUT"),
                                {{"textLabelMO3", QT_TR_NOOP("Packets OUT:"), PacketsOutTotalText},
                                 {"textLabelMO5", QT_TR_NOOP("Data OUT:"), DataOutTotalText}},
                                2),
                     1, 1);
    left->addLayout(boxes);
    left->addLayout(
        row({caption("textLabelPKTColl", QT_TR_NOOP("Ethernet packet collision:")), value(CollisionsText)}));
    columns->addLayout(left);

    auto *right = new QVBoxLayout();
    right->setSpacing(6);
    right->addWidget(counterBox("groupBoxMW5", QT_TR_NOOP("Firewall packets thrown"),
                                {{"textLabelMW3", QT_TR_NOOP("ARP IN:"), ArpDropInText},
                                 {"textLabelMW5", QT_TR_NOOP("Protocol IN:"), ProtocolDropInText},
                                 {"textLabelMW7", QT_TR_NOOP("MAC filter IN:"), MacDropInText},
                                 {"textLabelMW4", QT_TR_NOOP("ARP OUT:"), ArpDropOutText},
                                 {"textLabelMW6", QT_TR_NOOP("Protocol OUT:"), ProtocolDropOutText},
                                 {"textLabelMW8", QT_TR_NOOP("MAC filter OUT:"), MacDropOutText}},
                                3));
    auto *facts = new QGridLayout();
    facts->setHorizontalSpacing(6);
    facts->setVerticalSpacing(6);
    // Puts a caption at column c and its value at c + 1, spanning span columns; a span of 3 lets a
    // long value reach column 3, while rows 1 and 4 fit two pairs into the same columns.
    const auto pair = [&](int r, int c, const char *name, const char *text, QLabel *shown, int span) {
        facts->addWidget(caption(name, text), r, c);
        facts->addWidget(shown, r, c + 1, 1, span);
    };
    pair(0, 0, "textLabelMO10", QT_TR_NOOP("System time up:"), value(UpTimeText), 3);
    pair(1, 0, "textLabelMO15", QT_TR_NOOP("DHCP station:"), value(DhcpStationsText), 1);
    pair(1, 2, "textLabelMO16", QT_TR_NOOP("Ethernet link:"), value(EthernetLinkText), 1);
    pair(2, 0, "textLabelMO12", QT_TR_NOOP("MAC address of Access Point:"), value(AccessPointText), 3);
    pair(3, 0, "textLabelMO1", QT_TR_NOOP("Serial number:"), value(SerialText), 3);
    pair(4, 0, "textLabelM30", QT_TR_NOOP("Firmware version:"), value(FirmwareText), 1);
    pair(4, 2, "textLabelMIPL", QT_TR_NOOP("Actual IP:"), value(AddressText), 1);
    pair(5, 0, "textLabelMff", QT_TR_NOOP("Read from file:"), textLabelMWFileR, 3);
    // Column 4 takes the spare width, keeping the facts grid left-aligned.
    facts->addItem(stretch(), 0, 4);
    right->addLayout(facts);
    // This zero-height expanding spacer pushes the right column's contents to the top when the
    // left column is taller.
    right->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    columns->addLayout(right);

    MonitorLayout->addLayout(columns);
}

void Monitor::buildButtons()
{
    const auto button = [this](const char *name, const char *icon) {
        QPushButton *b = widgetkit::makeButton(this, QLatin1String(name), icon);
        b->setAutoDefault(false);
        return b;
    };
    pushButtonMon = button("pushButtonMon", "stock_exit.png");
    pushButtonMon->setMinimumSize(100, 30);
    pushButtonSL = button("pushButtonSL", nullptr);
    pushButtonEL = button("pushButtonEL", nullptr);
    pushButtonMon3 = button("pushButtonMon3", "insert-table.png");
    pushButtonMon3->setMinimumHeight(30);
    pushButtonMon_2 = button("pushButtonMon_2", "index.png");
    pushButtonMon_2->setMinimumSize(100, 30);
    pushButtonMon_2->setEnabled(false);
    // The two nullptrs leave stretches between the close button, the log pair and the table pair;
    // with no trailing stretch the last button sits at the right edge.
    MonitorLayout->addLayout(
        row({pushButtonMon, nullptr, pushButtonSL, pushButtonEL, nullptr, pushButtonMon3, pushButtonMon_2}, false));
}

void Monitor::setInitialTexts()
{
    using namespace monrec;
    // Every value label listed here gets a starting text; counts, temperatures and the channel
    // show "0", and data sizes show sizeText(0).
    const QString zero = QStringLiteral("0");
    for (Field f :
         {TcpPacketsInText,  UdpPacketsInText,   IcmpPacketsInText,   OtherPacketsInText,  TcpPacketsOutText,
          UdpPacketsOutText, IcmpPacketsOutText, OtherPacketsOutText, PacketsInTotalText,  PacketsOutTotalText,
          ArpDropInText,     ArpDropOutText,     ProtocolDropInText,  ProtocolDropOutText, MacDropInText,
          MacDropOutText,    DhcpStationsText,   CollisionsText,      CardRangeText,       BoardTemperatureText,
          MaxChannelText})
        value(f)->setText(zero);
    for (Field f : {TcpDataInText, UdpDataInText, IcmpDataInText, OtherDataInText, TcpDataOutText, UdpDataOutText,
                    IcmpDataOutText, OtherDataOutText, DataInTotalText, DataOutTotalText})
        value(f)->setText(sizeText(0));
    value(WlanStatusText)->setText(tr("Unknown"));
    value(TxRateText)->setText(QStringLiteral("2"));
    value(UpTimeText)->setText(durationText(0));
    value(EthernetLinkText)->setText(tr("NO"));
    value(AccessPointText)->setText(tr("Unknown"));
    value(Eth0Text)->setText(tr("Enabled"));
    value(Eth1Text)->setText(tr("N/A"));
    // The file label keeps this text in live monitoring until showStopped replaces it.
    textLabelMWFileR->setText(tr("Real time monitoring"));
    textLabelSig->setText(tr("dBm"));
    textLabelNoi->setText(tr("dBm"));
    textLabelQua->setText(tr("dB"));
    textLabelSPEEDI->setText(zero);
    textLabelSPEEDO->setText(zero);
    textLabelsuni1->setText(tr("bit/s"));
    textLabelsuni2->setText(tr("bit/s"));
}

void Monitor::reserveValueWidths()
{
    // Each value label keeps room for the widest text it can show, so that
    // growing counters never cut a text or make the window jump.
    using namespace monrec;
    // All widths are measured in this one label's font, which holds while the value labels share a
    // font.
    const QFontMetrics metrics(value(WlanStatusText)->font());
    // widest(chars, count) is the widest single glyph of chars times count, so any string of count
    // such characters fits even in a proportional font: if "0" is the widest digit at 7 pixels,
    // widest(digits, 10) is 70.
    const auto widest = [&](const QString &chars, int count) {
        int w = 0;
        for (QChar c : chars)
            w = std::max(w, metrics.horizontalAdvance(c));
        return w * count;
    };
    const QString digits = QStringLiteral("0123456789");
    const int number = widest(digits, 10);
    // Never lowers a minimum width, so larger widths set while building survive.
    const auto reserve = [&](QLabel *label, int width) {
        label->setMinimumWidth(std::max(label->minimumWidth(), width));
    };
    // The sample's own advance plus 2 pixels of slack, used for fixed separators, units and words.
    const auto text = [&](const QString &sample) {
        return metrics.horizontalAdvance(sample) + 2;
    };
    // Packet counts, drop counters and collisions get room for ten digits.
    for (Field f : {TcpPacketsInText, UdpPacketsInText, IcmpPacketsInText, OtherPacketsInText, TcpPacketsOutText,
                    UdpPacketsOutText, IcmpPacketsOutText, OtherPacketsOutText, PacketsInTotalText, PacketsOutTotalText,
                    ArpDropInText, ArpDropOutText, ProtocolDropInText, ProtocolDropOutText, MacDropInText,
                    MacDropOutText, CollisionsText})
        reserve(value(f), number);
    // Data sizes get seven digits plus the dot, a space and the unit letters.
    for (Field f : {TcpDataInText, UdpDataInText, IcmpDataInText, OtherDataInText, TcpDataOutText, UdpDataOutText,
                    IcmpDataOutText, OtherDataOutText, DataInTotalText, DataOutTotalText})
        reserve(value(f), widest(digits, 7) + text(QStringLiteral(". MB")));
    // Eleven digits cover five for the days and two each for hours, minutes and seconds, plus the
    // fixed " days + " and two colons.
    reserve(value(UpTimeText), widest(digits, 11) + text(QStringLiteral(" days + ::")));
    // The clock label takes whichever is wider: clockText(RunningTimeLimit) with two more digits,
    // or fourteen digits with the separators of a date and time.
    reserve(value(ClockText), std::max(text(clockText(RunningTimeLimit)) + widest(digits, 2),
                                       widest(digits, 14) + text(QStringLiteral(":: - . . "))));
    // Twelve hex digits; the access point MAC also gets five colons between its six bytes.
    reserve(value(SerialText), widest(QStringLiteral("0123456789ABCDEF"), 12));
    reserve(value(AccessPointText), widest(QStringLiteral("0123456789ABCDEF"), 12) + text(QStringLiteral(":::::")));
    reserve(value(FirmwareText), widest(digits, 9) + text(QStringLiteral("..")));
    // Four groups of up to three digits with three dots between them.
    reserve(value(AddressText), widest(digits, 12) + text(QStringLiteral("...")));
    // SsidSize characters, each counted as wide as the wider of M and W.
    reserve(value(SsidText), widest(QStringLiteral("MW"), SsidSize));
    reserve(value(WlanStatusText), text(wlanStatusText(5)));
    reserve(value(DhcpStationsText), widest(digits, 3));
    // Words are measured as translated when this runs; languageChange does not measure them again.
    reserve(value(EthernetLinkText), text(tr("Disconnect")));
    reserve(value(Eth0Text), text(tr("Disabled")));
    reserve(value(Eth1Text), text(tr("Disabled")));
    reserve(value(MaxChannelText), widest(digits, 3));
    reserve(value(TxRateText), text(QStringLiteral("5.5 ")));
    reserve(value(BoardTemperatureText), text(boardTemperatureText(-128)));
    reserve(value(CardRangeText), text(tr("No card inserted")));
    for (QLabel *level : {textLabelSig, textLabelNoi})
        reserve(level, text(QStringLiteral("-255 dBm")));
    reserve(textLabelQua, text(QStringLiteral("255 dB")));
    // The speed labels need room for "Unknown" or eight digits and a dot, whichever is wider.
    for (QLabel *speed : {textLabelSPEEDI, textLabelSPEEDO})
        reserve(speed, std::max(text(tr("Unknown")), widest(digits, 8) + text(QStringLiteral("."))));
    for (QLabel *unit : {textLabelsuni1, textLabelsuni2})
        reserve(unit, text(tr("kbit/s")));
}

void Monitor::languageChange()
{
    setWindowTitle(tr("Tarv Monitor"));
    // tr looks each stored source text up in this class's context on every call, so each caption
    // and box title follows a language switch.
    for (const auto &[label, text] : captions)
        label->setText(tr(text));
    for (const auto &[box, text] : boxTitles)
        box->setTitle(tr(text));
    pushButtonMon->setText(tr("&Close"));
    pushButtonMon->setShortcut(QKeySequence(tr("Alt+C")));
    pushButtonSL->setText(tr("Success Log"));
    pushButtonEL->setText(tr("Error Log"));
    pushButtonMon3->setText(tr("A&RP table"));
    pushButtonMon3->setShortcut(QKeySequence(tr("Alt+R")));
    pushButtonMon_2->setText(tr("&Associated MACs"));
    pushButtonMon_2->setShortcut(QKeySequence(tr("Alt+A")));
}

void Monitor::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QWidget::changeEvent(event);
}

void Monitor::keyPressEvent(QKeyEvent *event)
{
    // In replay mode Left steps back (-1) and Right forward (+1), and the key is consumed; other
    // keys, and these two in live mode, go to QWidget's handler.
    if (replayMode && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        emit replayStep(event->key() == Qt::Key_Left ? -1 : 1);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Monitor::showStopped()
{
    // In replay mode the file label is left as it is.
    if (!replayMode)
        textLabelMWFileR->setText(tr("Monitoring stopped"));
}
