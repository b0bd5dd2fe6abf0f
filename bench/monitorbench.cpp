// Decodes and shows 10,000 monitor records in a row and times each step: the
// decoding of one record (its label texts, ARP and station rows) and showmon
// with a repaint of the window. The refresh tick must never be the slow part.
//
//   tarv-monitorbench [--records N]      (QT_QPA_PLATFORM=offscreen or a display)
//
// Sends nothing: the records come from the emulated device's generator.
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "emulator/deviceimages.h"
#include "monitor/core/monitorrecord.h"
#include "monitor/monitor.h"

namespace
{
constexpr double DecodeBoundMs = 0.1;
constexpr double ShowBoundMs = 5.0;

struct Figures
{
    double mean = 0;
    double p99 = 0;
    double max = 0;
};

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    Figures f;
    for (double v : ms)
        f.mean += v;
    f.mean /= double(ms.size());
    f.p99 = ms[std::size_t(double(ms.size() - 1) * 0.99)];
    f.max = ms.back();
    return f;
}

// Records that change from one to the next as a live device's do, with
// stations, ARP entries, a calendar clock and now and then another mode.
std::vector<QByteArray> makeRecords(int count)
{
    const emu::DeviceFacts facts = emu::factsFor(QHostAddress(QStringLiteral("127.0.0.2")));
    QRandomGenerator random(18761);
    std::vector<QByteArray> records;
    records.reserve(std::size_t(count));
    for (int n = 0; n < count; ++n) {
        QByteArray r = emu::monitorRecord(facts, 3600 + 10 * quint32(n), quint32(n + 1));
        r.append(QByteArray(2048 - r.size(), '\0'));
        r[0] = char(n % 50 == 0 ? 2 : 0);
        r[2] = char(random.bounded(20, 60));
        r[3] = char(random.bounded(40, 95));
        for (int k = 1; k < 20; ++k) {
            r[monrec::off::Stations + 12 * k] = 1;
            r[monrec::off::Arp + 11 * k] = 1;
        }
        qToBigEndian<quint32>(3345000000u + 10 * quint32(n), r.data() + monrec::off::Clock);
        monrec::writeOverlayAddress(reinterpret_cast<unsigned char *>(r.data()), 0x7F000002);
        records.push_back(r);
    }
    return records;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("records"), QStringLiteral("How many records."), QStringLiteral("N"), QStringLiteral("10000")});
    parser.process(app);
    const int count = std::max(1, parser.value(QStringLiteral("records")).toInt());
    const std::vector<QByteArray> records = makeRecords(count);

    std::vector<double> decode;
    decode.reserve(records.size());
    QElapsedTimer clock;
    int rows = 0;
    for (const QByteArray &r : records) {
        clock.start();
        const monrec::MonitorRecord record(r);
        const monrec::FieldTexts texts = monrec::fieldTexts(record);
        rows += int(monrec::arpRows(record.data() + monrec::off::Arp).size());
        const QByteArray stations = monrec::stationEntries(record);
        rows += int(monrec::stationRows(reinterpret_cast<const unsigned char *>(stations.constData())).size());
        decode.push_back(double(clock.nsecsElapsed()) / 1e6);
        rows += texts[monrec::SsidText] ? 1 : 0;
    }

    Monitor monitor;
    monitor.SetBehaviour(QString(), 0, 1, false);
    monitor.show();
    app.processEvents();
    // As a refresh tick runs: showmon, then the event loop lays out and
    // repaints what changed.
    std::vector<double> show;
    show.reserve(records.size());
    for (const QByteArray &r : records) {
        clock.start();
        monitor.showmon(reinterpret_cast<const unsigned char *>(r.constData()), 10, QStringLiteral("admin"));
        app.processEvents();
        show.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    // The worst case: the whole window painted again after each record.
    std::vector<double> full;
    full.reserve(records.size());
    for (const QByteArray &r : records) {
        clock.start();
        monitor.showmon(reinterpret_cast<const unsigned char *>(r.constData()), 10, QStringLiteral("admin"));
        monitor.repaint();
        full.push_back(double(clock.nsecsElapsed()) / 1e6);
    }

    const Figures d = figures(decode);
    const Figures s = figures(show);
    const Figures w = figures(full);
    std::printf("records: %d (%d table rows decoded)\n", count, rows);
    std::printf("decode one record:     mean %.4f ms, p99 %.4f ms, max %.4f ms (bound %.1f ms)\n", d.mean, d.p99, d.max,
                DecodeBoundMs);
    std::printf("showmon with repaint:  mean %.3f ms, p99 %.3f ms, max %.3f ms (bound %.1f ms)\n", s.mean, s.p99, s.max,
                ShowBoundMs);
    std::printf("showmon, whole window: mean %.3f ms, p99 %.3f ms, max %.3f ms\n", w.mean, w.p99, w.max);
    const bool ok = d.p99 < DecodeBoundMs && s.p99 < ShowBoundMs;
    std::printf("%s\n", ok ? "within bounds" : "OVER BOUND");
    return ok ? 0 : 1;
}
