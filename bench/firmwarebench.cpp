// Times the main window's firmware upload of a 255-packet file to an
// emulated device that acknowledges every packet at once (one that echoes
// the packet index and one that puts 0 there), against the 255 pump ticks
// of 100 ms that such an upload needs at least. Then, with no
// bound, the same upload over a lossy link (a fifth of the packets and of
// the acknowledgements lost, every acknowledgement 0-400 ms late), to a
// device that echoes the packet index and to one that puts 0 there.
//
// Runs only inside the test network namespace (bench/run-firmware-bench.sh
// or tests/netns-run.sh).
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "app/firmwareupload.h"
#include "app/mainwindow.h"
#include "dialogs/infomes2.h"
#include "dialogs/infomessage.h"
#include "dialogs/password.h"
#include "emulator/client/emulatorprocess.h"
#include "firmware/firmwarefixture.h"

namespace
{
constexpr int Packets = 255;
constexpr int TickMs = 100;
constexpr double AllowedRatio = 1.05;
const QString Device = QStringLiteral("127.0.0.2");

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Answers the upload's dialogs as they come up: "Yes" to both questions,
// the file, the password. Notes when the password was given: from then on
// the time is the device exchange's.
class Answerer : public QObject
{
public:
    Answerer(const QString &file, QElapsedTimer *clock) : m_file(file), m_clock(clock)
    {
        connect(&m_timer, &QTimer::timeout, this, &Answerer::poll);
        m_timer.start(5);
    }

private:
    void poll()
    {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d == m_last)
            return;
        m_last = d;
        if (!qobject_cast<InfoMessage *>(d) && !qobject_cast<QFileDialog *>(d) && !qobject_cast<Password *>(d))
            return;
        // Whatever happens, none of the upload's questions waits for ever.
        QTimer::singleShot(5000, d, [d] {
            if (d->isVisible())
                d->reject();
        });
        if (auto *q = qobject_cast<InfoMessage *>(d)) {
            q->pushButtonInf1->click();
        } else if (auto *f = qobject_cast<QFileDialog *>(d)) {
            // Typed: selectFile() depends on the folder listing, which fills in later.
            f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(m_file);
            static_cast<QDialog *>(f)->accept();
        } else if (auto *p = qobject_cast<Password *>(d)) {
            p->lineEditPasw->setText(QStringLiteral("admin"));
            m_clock->start();
            p->pushButtonPswOk->click();
        }
    }

    QString m_file;
    QElapsedTimer *m_clock;
    QTimer m_timer;
    QPointer<QDialog> m_last;
};

struct Run
{
    double ms = 0;
    QString fault;
    QString note;
};

// The lossy link of the second part; the seed follows.
const QString LossyPath = QStringLiteral("in=20 out=20 delay=0-400 seed=");

// `device`: the emulator's --device option; `lossy`: a lossy path put on
// the firmware port once the login is done, or none.
Run timedUpload(const QString &file, const QByteArray &payload, const QString &device = Device,
                const QString &lossy = QString())
{
    Run run;
    EmulatorProcess emulator;
    if (!emulator.start({device})) {
        run.fault = QStringLiteral("emulator: ") + emulator.errorString();
        return run;
    }
    MainWindow window;
    window.findChild<QLineEdit *>(QStringLiteral("lineEditMW1"))->setText(Device);
    window.ConnectToIP();

    QElapsedTimer clock;
    Answerer answerer(file, &clock);
    if (!window.UploadFirmware()) {
        run.fault = QStringLiteral("the pump did not start");
        return run;
    }
    auto *upload = window.findChild<FirmwareUpload *>(QStringLiteral("firmwareUpload"));
    if (!lossy.isEmpty() &&
        !emulator.command(QStringLiteral("lossy * firmware ") + lossy).startsWith(QLatin1String("ok lossy"))) {
        run.fault = QStringLiteral("the emulator took no lossy path");
        return run;
    }
    QEventLoop loop;
    QObject::connect(upload, &FirmwareUpload::pumpEnded, &loop, &QEventLoop::quit);
    // Over a lossy link: as long as the silent-tick rule lets a packet take.
    QTimer::singleShot(lossy.isEmpty() ? 3 * Packets * TickMs : Packets * 51 * 200, &loop, &QEventLoop::quit);
    if (upload->pumping())
        loop.exec();
    run.ms = double(clock.nsecsElapsed()) / 1e6;

    auto *done = window.findChild<InfoMes2 *>(QStringLiteral("imse"));
    const QString stored = emulator.command(QStringLiteral("fwpayload ") + Device, 20000);
    const bool whole = QByteArray::fromHex(stored.mid(3).toLatin1()) == payload;
    if (upload->pumping())
        run.fault = QStringLiteral("not done after %1 ms").arg(run.ms);
    else if (!whole)
        run.fault = QStringLiteral("the device's payload differs from the file's");
    else if ((!done || !done->isVisible()) && lossy.isEmpty())
        run.fault = QStringLiteral("ended without the completion message");
    else if (!done || !done->isVisible())
        run.note = QStringLiteral("(the device's answer to the last packet was lost: unconfirmed)");
    emulator.stop();
    return run;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Firmware upload benchmark"));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Uploads to time (default 3)."),
                                        QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption lossyOption(
        QStringLiteral("lossy-runs"), QStringLiteral("Lossy uploads per device kind, seeds 1..n (default 1; 0: none)."),
        QStringLiteral("n"), QStringLiteral("1"));
    parser.addOption(runsOption);
    parser.addOption(lossyOption);
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const int lossyRuns = std::max(0, parser.value(lossyOption).toInt());

    if (!broadcastRouteIsLoopback()) {
        out() << "Run inside the test network namespace (bench/run-firmware-bench.sh).\n";
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 2;
    const QByteArray bytes = fwfixture::makeFile(fwfixture::fullPackets(Packets));
    QFile file(dir.filePath(QStringLiteral("fw.bin")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return 2;
    file.close();

    const int bound = Packets * TickMs;
    out() << QStringLiteral("%1-packet upload, device acknowledging at once; bound %2 packets x %3 ms = %4 ms\n")
                 .arg(Packets)
                 .arg(Packets)
                 .arg(TickMs)
                 .arg(bound);
    out() << "  device     run        ms    ratio\n";
    out().flush();
    bool ok = true;
    bool within = true;
    // Both kinds of device: one that echoes the packet index, one that puts 0 there.
    for (const bool echoes : {true, false}) {
        std::vector<double> ratios;
        for (int i = 0; i < runs; ++i) {
            const Run run = timedUpload(file.fileName(), bytes.mid(firmware::HeaderSize),
                                        echoes ? Device : Device + QStringLiteral(",ackIndex=0"));
            const double ratio = run.ms / bound;
            out() << QStringLiteral("  %1 %2 %3 %4  %5\n")
                         .arg(echoes ? QStringLiteral("echoes ") : QStringLiteral("index 0"))
                         .arg(i + 1, 5)
                         .arg(run.ms, 9, 'f', 1)
                         .arg(ratio, 8, 'f', 3)
                         .arg(run.fault.isEmpty() ? QStringLiteral("ok") : QStringLiteral("FAIL: ") + run.fault);
            out().flush();
            ok = ok && run.fault.isEmpty();
            ratios.push_back(ratio);
        }
        std::sort(ratios.begin(), ratios.end());
        const double median = ratios[ratios.size() / 2];
        within = within && median <= AllowedRatio;
        out() << QStringLiteral("  median ratio %1 (allowed %2): %3\n")
                     .arg(median, 0, 'f', 3)
                     .arg(AllowedRatio, 0, 'f', 2)
                     .arg(median <= AllowedRatio && ok ? QStringLiteral("ok") : QStringLiteral("FAIL"));
    }

    // No bound over the lossy link: the upload must complete, whole, within
    // the silent-tick rule; its time is told beside the loss-free one.
    if (lossyRuns > 0) {
        out() << QStringLiteral("\nthe same upload over a lossy link (%1 on the firmware port; no bound)\n")
                     .arg(LossyPath + QLatin1Char('S'));
        out() << "  device     seed        ms    ratio  per packet\n";
        out().flush();
    }
    for (const bool echoes : {true, false}) {
        for (int seed = 1; seed <= lossyRuns; ++seed) {
            const Run run = timedUpload(file.fileName(), bytes.mid(firmware::HeaderSize),
                                        echoes ? Device : Device + QStringLiteral(",ackIndex=0"),
                                        LossyPath + QString::number(seed));
            out() << QStringLiteral("  %1 %2 %3 %4 %5 ms  %6\n")
                         .arg(echoes ? QStringLiteral("echoes ") : QStringLiteral("index 0"))
                         .arg(seed, 6)
                         .arg(run.ms, 9, 'f', 1)
                         .arg(run.ms / bound, 8, 'f', 3)
                         .arg(run.ms / Packets, 8, 'f', 1)
                         .arg(run.fault.isEmpty() ? QStringLiteral("ok ") + run.note
                                                  : QStringLiteral("FAIL: ") + run.fault);
            out().flush();
            ok = ok && run.fault.isEmpty();
        }
    }
    return within && ok ? 0 : 1;
}
