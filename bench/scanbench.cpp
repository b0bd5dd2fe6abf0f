// Times the main window's device search against emulated devices and sets
// each search's wall time beside the least time its waits allow.
//
// Runs only inside the test network namespace (bench/run-scan-bench.sh or
// tests/netns-run.sh): the search broadcasts to 255.255.255.255.
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/mainwindow.h"
#include "emulator/client/emulatorprocess.h"

namespace
{
// The search's waits (mainscan.cpp): a pass that took a datagram still waits
// up to PassWait for the next one; a pass that read nothing waits PassWait,
// then RetryWait more. The first wait (up to 1000 ms) ends as soon as the
// first reply is there.
constexpr int Passes = 20;
constexpr int PassWait = 100;
constexpr int RetryWait = 200;
constexpr double AllowedRatio = 1.05;
// A search quicker than its waits allow skipped some of them.
constexpr double LeastRatio = 0.99;

// N devices answering the broadcast at once, empty scan table: passes 1..N
// each take a reply without waiting except the N-th, which waits out its
// PassWait; each of the 20 - N silent passes waits PassWait + RetryWait; the
// table phase sends nothing, so it waits nothing.
int boundMs(int devices)
{
    return PassWait + (PassWait + RetryWait) * std::max(0, Passes - devices);
}

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QStringList deviceSpecs(int count)
{
    QStringList specs;
    for (int i = 0; i < count; ++i)
        specs << QStringLiteral("127.0.0.%1").arg(2 + i);
    return specs;
}

// Hides every window the search left open besides the main window (the
// "No Tarv device found." message, a progress dialog that outlived it) and
// names them, so that a leftover window counts against the search.
QStringList closeLeftoverWindows(const MainWindow &window)
{
    QStringList names;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        if (w == &window || !w->isVisible())
            continue;
        names << w->objectName();
        w->hide();
    }
    return names;
}

// What the table shows after a search with the given devices; empty when
// rows 0..N-1 hold exactly those addresses and every other row is empty.
QString checkTable(const QTableWidget &table, const QStringList &devices)
{
    QSet<QString> seen;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QTableWidgetItem *item = table.item(row, 1);
        const QString address = item ? item->text() : QString();
        if (row < devices.size()) {
            if (address.isEmpty())
                return QStringLiteral("row %1 empty").arg(row);
            if (!devices.contains(address))
                return QStringLiteral("row %1 lists %2").arg(row).arg(address);
            if (seen.contains(address))
                return QStringLiteral("%1 listed twice").arg(address);
            seen.insert(address);
        } else if (!address.isEmpty()) {
            return QStringLiteral("row %1 lists %2, beyond the %3 devices").arg(row).arg(address).arg(devices.size());
        }
    }
    return QString();
}

struct ScanResult
{
    double ms = 0;
    qint64 sentAfterMs = -1; // when the emulator heard the broadcast, from the start of Scan()
    int broadcasts = 0;
    int unicasts = 0;
    QString fault;
};

struct Case
{
    int devices = 0;
    std::vector<ScanResult> scans;
    QString fault;
};

ScanResult timedScan(MainWindow &window, EmulatorProcess &emulator)
{
    ScanResult scan;
    if (!emulator.clearRecord()) {
        scan.fault = QStringLiteral("the emulator did not clear its record");
        return scan;
    }
    const qint64 started = EmulatorProcess::monotonicMs();
    QElapsedTimer timer;
    timer.start();
    window.Scan();
    scan.ms = double(timer.nsecsElapsed()) / 1e6;

    // Everything the search sent has been recorded long before it ended.
    for (const RecordedDatagram &d : emulator.record()) {
        if (d.destination == QHostAddress(QHostAddress::Broadcast)) {
            if (scan.broadcasts++ == 0)
                scan.sentAfterMs = d.timeMs - started;
        } else {
            ++scan.unicasts;
        }
    }

    const QStringList leftovers = closeLeftoverWindows(window);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QStringList faults;
    const QString table =
        checkTable(*window.findChild<QTableWidget *>(QStringLiteral("MainTable")), emulator.deviceAddresses());
    if (!table.isEmpty())
        faults << QStringLiteral("table: ") + table;
    if (!leftovers.isEmpty())
        faults << QStringLiteral("left open: ") + leftovers.join(QStringLiteral(", "));
    if (scan.broadcasts != 1 || scan.unicasts != 0)
        faults << QStringLiteral("sent %1 broadcasts and %2 unicasts, expected one broadcast")
                      .arg(scan.broadcasts)
                      .arg(scan.unicasts);
    scan.fault = faults.join(QStringLiteral("; "));
    return scan;
}

Case runCase(int devices, int runs)
{
    Case result;
    result.devices = devices;
    EmulatorProcess emulator;
    if (!emulator.start(deviceSpecs(devices))) {
        result.fault = QStringLiteral("emulator: ") + emulator.errorString();
        return result;
    }
    {
        MainWindow window;
        window.show();
        closeLeftoverWindows(window); // a start-up message is no concern here
        QApplication::processEvents();

        // The first search pays for first-time costs (fonts, styles,
        // caches) that a user pays once per session.
        const ScanResult warmUp = timedScan(window, emulator);
        if (!warmUp.fault.isEmpty()) {
            result.fault = QStringLiteral("warm-up: ") + warmUp.fault;
        } else {
            for (int i = 0; i < runs; ++i)
                result.scans.push_back(timedScan(window, emulator));
        }
    }
    emulator.stop();
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Width of the measured-times column: runs times "%7.1f", one space apart.
int timesWidth(int runs)
{
    return 8 * runs - 1;
}

QString fixed(double value, int width, int decimals)
{
    return QStringLiteral("%1").arg(value, width, 'f', decimals);
}

// Prints one line per case and returns true when its median kept within the
// allowed ratio, no search skipped a wait and every search listed its devices.
bool report(const Case &c, int runs)
{
    const int bound = boundMs(c.devices);
    QStringList times;
    std::vector<double> values;
    double worst = 0;
    double least = 1e9;
    qint64 sentWorst = -1;
    QStringList faults;
    if (!c.fault.isEmpty())
        faults << c.fault;
    for (size_t i = 0; i < c.scans.size(); ++i) {
        const ScanResult &s = c.scans[i];
        times << fixed(s.ms, 7, 1);
        values.push_back(s.ms);
        worst = std::max(worst, s.ms / bound);
        least = std::min(least, s.ms / bound);
        sentWorst = std::max(sentWorst, s.sentAfterMs);
        if (!s.fault.isEmpty())
            faults << QStringLiteral("search %1: %2").arg(i + 1).arg(s.fault);
    }
    if (c.scans.empty() && faults.isEmpty())
        faults << QStringLiteral("no search ran");
    // The case is judged on its median: one search preempted by the rest of
    // the machine says nothing about the tool. A search quicker than its
    // waits is a fault of its own, whichever it is.
    const double med = median(values);
    if (!c.scans.empty()) {
        if (med / bound > AllowedRatio)
            faults << QStringLiteral("the median search took %1 x its waits, more than %2")
                          .arg(med / bound, 0, 'f', 3)
                          .arg(AllowedRatio);
        if (least < LeastRatio)
            faults << QStringLiteral("a search took %1 x its waits: some waits were skipped").arg(least, 0, 'f', 3);
    }
    out() << QStringLiteral("%1 %2  %3 %4 %5 %6 %7  %8")
                 .arg(c.devices, 7)
                 .arg(bound, 8)
                 .arg(times.join(QLatin1Char(' ')), -timesWidth(runs))
                 .arg(fixed(med, 9, 1))
                 .arg(fixed(med / bound, 7, 3))
                 .arg(fixed(worst, 7, 3))
                 .arg(sentWorst, 7)
                 .arg(faults.isEmpty() ? QStringLiteral("ok") : QStringLiteral("FAIL"))
          << Qt::endl;
    for (const QString &f : std::as_const(faults))
        out() << QStringLiteral("        %1 devices: %2").arg(c.devices).arg(f) << Qt::endl;
    return faults.isEmpty();
}

QtMessageHandler previousHandler = nullptr;

// The offscreen platform warns on every dialog it shows; nothing to act on.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

int main(int argc, char *argv[])
{
    // The search broadcasts to 255.255.255.255: outside the test namespace
    // that would leave the machine.
    if (!broadcastRouteIsLoopback()) {
        std::fprintf(stderr, "tarv-scanbench: `ip route get 255.255.255.255` does not say \" dev lo \"; "
                             "run it through tests/netns-run.sh (or bench/run-scan-bench.sh)\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarv-scanbench"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the device search against emulated devices."));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Timed searches per case (3)."),
                                        QStringLiteral("count"), QStringLiteral("3"));
    const QCommandLineOption devicesOption(QStringLiteral("devices"),
                                           QStringLiteral("Device counts, comma-separated, 1 to 20 (1,5,20)."),
                                           QStringLiteral("list"), QStringLiteral("1,5,20"));
    parser.addOption(runsOption);
    parser.addOption(devicesOption);
    parser.process(app);

    bool ok = false;
    const int runs = parser.value(runsOption).toInt(&ok);
    if (!ok || runs < 1 || runs > 100) {
        std::fprintf(stderr, "tarv-scanbench: --runs takes 1 to 100\n");
        return 2;
    }
    std::vector<int> counts;
    for (const QString &part : parser.value(devicesOption).split(QLatin1Char(','))) {
        const int n = part.trimmed().toInt(&ok);
        // Up to 20: past that, later devices overwrite row 19 and the table
        // can no longer show every device.
        if (!ok || n < 1 || n > Passes) {
            std::fprintf(stderr, "tarv-scanbench: --devices takes counts from 1 to 20\n");
            return 2;
        }
        counts.push_back(n);
    }

    // The main window reads and writes "tconf.ini" in the working directory.
    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path())) {
        std::fprintf(stderr, "tarv-scanbench: no temporary working directory\n");
        return 2;
    }

    out() << "Device search against N emulated devices answering at once, empty scan table.\n"
          << "bound(N) = " << PassWait << " + " << PassWait + RetryWait << " x (" << Passes
          << " - N) ms: the N-th pass waits out " << PassWait << " ms after the last reply, each of the " << Passes
          << " - N silent passes waits " << PassWait << " + " << RetryWait << " ms, the table phase asks nothing.\n"
          << "One warm-up search per case, then " << runs << " timed; ratio = median / bound, allowed up to "
          << AllowedRatio << "; worst = slowest / bound.\n"
          << "'sent' = latest ms from the start of Scan() to the emulator hearing the broadcast.\n\n"
          << QStringLiteral("%1 %2  %3 %4 %5 %6 %7  %8")
                 .arg(QStringLiteral("devices"))
                 .arg(QStringLiteral("bound ms"), 8)
                 .arg(QStringLiteral("measured ms"), -timesWidth(runs))
                 .arg(QStringLiteral("median ms"), 9)
                 .arg(QStringLiteral("ratio"), 7)
                 .arg(QStringLiteral("worst"), 7)
                 .arg(QStringLiteral("sent"), 7)
                 .arg(QStringLiteral("result"))
          << Qt::endl;

    bool allPassed = true;
    for (int n : counts)
        allPassed = report(runCase(n, runs), runs) && allPassed;
    return allPassed ? 0 : 1;
}
