// Pages through a monitor log of 1,000,000 records (128 MB) the way the
// replay does: one record read by seeking to it per step. Times the steps at
// the start, at the end and at random places, and shows that the memory in
// use does not grow with the file.
//
//   tarv-monitorlogbench [--records N] [--folder DIR]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "monitor/core/monitorlog.h"

namespace
{
// Compared with the mean of each set of steps, not with its slowest step.
constexpr double StepBoundMs = 1.0;

// Resident and peak memory of this process in kB.
std::pair<long, long> memoryKb()
{
    // Linux only: VmRSS is resident memory and VmHWM its peak. Both stay -1 if the file cannot be
    // opened or a line is missing. mid(6) drops the 6-character tag, so "VmRSS:   5120 kB" yields
    // 5120.
    QFile status(QStringLiteral("/proc/self/status"));
    long rss = -1;
    long peak = -1;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').first().toLong();
            else if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return {rss, peak};
}

struct Figures
{
    double mean = 0;
    double max = 0;
};

Figures page(const QString &path, const std::vector<qint64> &indexes, bool *ok)
{
    Figures f;
    // One buffer serves every step, so paging itself allocates nothing per record.
    unsigned char record[monlog::LogRecordSize];
    QElapsedTimer clock;
    for (qint64 k : indexes) {
        clock.start();
        QString error;
        // A step: the log is checked and one record read, as a replay does.
        if (monlog::recordCount(path, &error) <= k || !monlog::readRecord(path, k, record, &error)) {
            std::printf("step %lld failed: %s\n", static_cast<long long>(k), qPrintable(error));
            *ok = false;
        }
        // Record k begins with the low two bytes of k; k = 300 gives 44 then 1. Only 16 bits are
        // compared, so records 65536 apart look the same.
        if (record[0] != static_cast<unsigned char>(k) || record[1] != static_cast<unsigned char>(k >> 8)) {
            std::printf("step %lld read the wrong record\n", static_cast<long long>(k));
            *ok = false;
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        f.mean += ms;
        f.max = std::max(f.max, ms);
    }
    // Every set passed here has 2000 indexes, so this never divides by zero.
    f.mean /= double(indexes.size());
    return f;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("records"), QStringLiteral("Records in the log."), QStringLiteral("N"),
                      QStringLiteral("1000000")});
    parser.addOption({QStringLiteral("folder"), QStringLiteral("Where to write the log."), QStringLiteral("DIR")});
    parser.process(app);
    // A count below 1000, or text that is not a number, becomes 1000.
    const qint64 count = std::max<qint64>(1000, parser.value(QStringLiteral("records")).toLongLong());
    // With --folder the directory is made inside DIR, with XXXXXX replaced to give a unique name.
    // It is removed together with the log when dir goes out of scope.
    QTemporaryDir dir(parser.isSet(QStringLiteral("folder"))
                          ? parser.value(QStringLiteral("folder")) + QStringLiteral("/monitorlog-XXXXXX")
                          : QString());
    if (!dir.isValid()) {
        std::printf("no temporary folder\n");
        return 2;
    }
    const QString path = dir.filePath(QStringLiteral("monitor.log"));

    // Taken before writing so that the three samples show whether writing or paging makes memory
    // grow.
    const auto before = memoryKb();
    {
        // Record k starts with the low bytes of k, so a step shows what it read.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 2;
        }
        // The log is written 8192 records at a time, so writing holds one chunk in memory and
        // never the whole file. Apart from the two leading bytes of each record the chunk stays
        // zero, so reusing it needs no clearing.
        QByteArray chunk(monlog::LogRecordSize * 8192, '\0');
        for (qint64 k = 0; k < count;) {
            // With 1,000,000 records this gives 122 full chunks (999,424 records), then one of
            // 576. Only the first n records of the last chunk are written.
            const qint64 n = std::min<qint64>(8192, count - k);
            for (qint64 i = 0; i < n; ++i) {
                chunk[int(i * monlog::LogRecordSize)] = char(k + i);
                chunk[int(i * monlog::LogRecordSize + 1)] = char((k + i) >> 8);
            }
            if (file.write(chunk.constData(), n * monlog::LogRecordSize) != n * monlog::LogRecordSize) {
                std::printf("cannot write %s\n", qPrintable(path));
                return 2;
            }
            k += n;
        }
    }
    // Sampled after the QFile has closed at the end of its scope.
    const auto written = memoryKb();

    constexpr int Steps = 2000;
    std::vector<qint64> start;
    std::vector<qint64> end;
    std::vector<qint64> anywhere;
    // A fixed seed keeps the random positions the same from one run to the next.
    QRandomGenerator random(128);
    for (int i = 0; i < Steps; ++i) {
        start.push_back(i);
        // The last 2000 records, count - 2000 to count - 1.
        end.push_back(count - Steps + i);
        anywhere.push_back(qint64(random.bounded(quint64(count))));
    }
    bool ok = true;
    const Figures s = page(path, start, &ok);
    const Figures e = page(path, end, &ok);
    const Figures a = page(path, anywhere, &ok);
    const auto after = memoryKb();

    std::printf("log: %lld records, %lld bytes\n", static_cast<long long>(count),
                static_cast<long long>(count * monlog::LogRecordSize));
    std::printf("step at the start:   mean %.4f ms, max %.4f ms\n", s.mean, s.max);
    std::printf("step at the end:     mean %.4f ms, max %.4f ms\n", e.mean, e.max);
    std::printf("step anywhere:       mean %.4f ms, max %.4f ms   (bound %.1f ms a step)\n", a.mean, a.max,
                StepBoundMs);
    std::printf("memory (VmRSS): %ld kB before, %ld kB after writing, %ld kB after %d steps; peak %ld kB\n",
                before.first, written.first, after.first, 3 * Steps, after.second);
    // A pass needs every mean under the bound and resident memory to grow by less than 1024 kB
    // over the 6000 steps. The max values are only printed.
    ok = ok && s.mean < StepBoundMs && e.mean < StepBoundMs && a.mean < StepBoundMs &&
         after.first - written.first < 1024;
    std::printf("%s\n", ok ? "within bounds" : "OVER BOUND");
    return ok ? 0 : 1;
}
