// Times "&Configure" and "&Write to Tarv" against an emulated device: the
// exchange on its own, and the window work around it (building and showing
// the editor; storing the edits). Once with a device that answers at once,
// once with one that answers each step 150 ms late. No wait that an answer
// should end may be waited out: at once, an exchange stays under 20 ms on
// loopback; late, it takes at most 1.05 times the sum of the delays.
//
// Runs only inside the test network namespace (bench/run-config-bench.sh or
// tests/netns-run.sh).
//
//   tarv-configbench [--rounds N]
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "config/tconf.h"
#include "emulator/client/emulatorprocess.h"
#include "exchange/configtransfer.h"
#include "exchange/devicelink.h"

namespace
{
constexpr std::uint32_t Device = 0x7F000002; // 127.0.0.2
constexpr double AtOnceLimitMs = 20.0;
constexpr int LateMs = 150;
constexpr int Steps = 2; // the login, then the digest with the read or the write
constexpr double AllowedRatio = 1.05;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

struct Figures
{
    double median = 0;
    double worst = 0;
};

Figures measure(int rounds, const std::function<bool()> &once, bool *allOk)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        if (!once())
            *allOk = false;
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

QByteArray deviceImage(EmulatorProcess &emu)
{
    return QByteArray::fromHex(emu.command(QStringLiteral("imageget 127.0.0.2")).mid(3).toLatin1());
}

void line(const QString &what, const Figures &f, const QString &verdict)
{
    out() << QStringLiteral("%1 %2 %3  %4").arg(what, -40).arg(f.median, 9, 'f', 2).arg(f.worst, 9, 'f', 2).arg(verdict)
          << Qt::endl;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Rounds per figure."),
                                          QStringLiteral("N"), QStringLiteral("20"));
    parser.addOption(roundsOption);
    parser.addHelpOption();
    parser.process(app);
    const int rounds = std::max(3, parser.value(roundsOption).toInt());

    if (!broadcastRouteIsLoopback()) {
        out() << "run through bench/run-config-bench.sh: the device traffic must stay on loopback" << Qt::endl;
        return 2;
    }
    EmulatorProcess emu;
    if (!emu.start({QStringLiteral("127.0.0.2")})) {
        out() << "emulator: " << emu.errorString() << Qt::endl;
        return 2;
    }

    DeviceLink mainLink;
    mainLink.setDestination(Device);
    std::unique_ptr<DeviceLink> editorLink(DeviceLink::forEditor(nullptr));
    editorLink->setDestination(Device);
    QByteArray image = deviceImage(emu);

    const auto readOnce = [&] {
        return exch::readConfig(mainLink, QStringLiteral("admin")).outcome.ok();
    };
    const auto writeOnce = [&] {
        return exch::writeConfig(*editorLink, image, QStringLiteral("admin")).status == exch::Status::Done;
    };
    // As the main window opens it: build, hand over, show, one pass of events.
    const auto openEditor = [&] {
        auto editor = std::make_unique<TConf>(nullptr, QStringLiteral("config"), Qt::Dialog);
        editor->setIPaddr(Device);
        editor->SetData(reinterpret_cast<unsigned char *>(image.data()), 1200, QStringLiteral("544152000002"),
                        QStringLiteral("admin"));
        editor->setMonitorDat(QStringLiteral("monitor.log"), 0, 0, 10000);
        editor->show();
        QCoreApplication::processEvents();
        return editor->isVisible();
    };
    TConf storing(nullptr, QStringLiteral("config"), Qt::Dialog);
    storing.setIPaddr(Device);
    storing.SetData(reinterpret_cast<unsigned char *>(image.data()), 1200, QStringLiteral("544152000002"),
                    QStringLiteral("admin"));
    const auto storeOnce = [&] {
        return storing.StoreChanges();
    };
    // The password block the device decodes is the one a store builds.
    storing.StoreChanges();
    image = storing.image();

    // Warm-up: fonts, styles and pictures load once; the first socket binds.
    bool ok = readOnce() && writeOnce() && openEditor();
    bool pass = ok;
    out() << QStringLiteral("%1 %2 %3")
                 .arg(QStringLiteral("ms, over %1 rounds").arg(rounds), -40)
                 .arg(QStringLiteral("median"), 9)
                 .arg(QStringLiteral("worst"), 9)
          << Qt::endl;

    const auto atOnce = [&](const QString &what, const std::function<bool()> &once) {
        const Figures f = measure(rounds, once, &ok);
        const bool good = f.worst < AtOnceLimitMs;
        pass = pass && good;
        line(what, f, good ? QStringLiteral("ok (< 20 ms)") : QStringLiteral("SLOW (>= 20 ms)"));
    };
    out() << "A device that answers at once" << Qt::endl;
    atOnce(QStringLiteral("  Configure: the exchange"), readOnce);
    line(QStringLiteral("  Configure: build and show the editor"), measure(rounds, openEditor, &ok), QString());
    line(QStringLiteral("  Write to Tarv: store the edits"), measure(rounds, storeOnce, &ok), QString());
    atOnce(QStringLiteral("  Write to Tarv: the exchange"), writeOnce);

    for (const char *header : {"1,0,1", "1,0,3", "1,0,9"})
        emu.command(
            QStringLiteral("hook 127.0.0.2 device %1 delay %2 count=all").arg(QLatin1String(header)).arg(LateMs));
    const double bound = AllowedRatio * Steps * LateMs;
    const auto late = [&](const QString &what, const std::function<bool()> &once) {
        const Figures f = measure(std::max(3, rounds / 4), once, &ok);
        const bool good = f.worst <= bound;
        pass = pass && good;
        line(what, f,
             QStringLiteral("%1 (%2 x the delays, at most %3)")
                 .arg(good ? QStringLiteral("ok") : QStringLiteral("SLOW"))
                 .arg(f.worst / (Steps * LateMs), 0, 'f', 3)
                 .arg(AllowedRatio, 0, 'f', 2));
    };
    out() << QStringLiteral("A device that answers each step %1 ms late (%2 steps)").arg(LateMs).arg(Steps) << Qt::endl;
    late(QStringLiteral("  Configure: the exchange"), readOnce);
    late(QStringLiteral("  Write to Tarv: the exchange"), writeOnce);

    if (!ok)
        out() << "FAILED: an exchange did not end as it should" << Qt::endl;
    emu.stop();
    return ok && pass ? 0 : 1;
}
