// Times the main window's firmware upload of a 255-packet file to an
// emulated device that acknowledges every packet at once, against the 255
// pump ticks of 100 ms that such an upload needs at least.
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
};

Run timedUpload(const QString &file, const QByteArray &payload)
{
    Run run;
    EmulatorProcess emulator;
    if (!emulator.start({Device})) {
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
    QEventLoop loop;
    QObject::connect(upload, &FirmwareUpload::pumpEnded, &loop, &QEventLoop::quit);
    QTimer::singleShot(3 * Packets * TickMs, &loop, &QEventLoop::quit);
    if (upload->pumping())
        loop.exec();
    run.ms = double(clock.nsecsElapsed()) / 1e6;

    auto *done = window.findChild<InfoMes2 *>(QStringLiteral("imse"));
    const QString stored = emulator.command(QStringLiteral("fwpayload ") + Device, 20000);
    if (upload->pumping())
        run.fault = QStringLiteral("not done after %1 ms").arg(run.ms);
    else if (!done || !done->isVisible())
        run.fault = QStringLiteral("ended without the completion message");
    else if (QByteArray::fromHex(stored.mid(3).toLatin1()) != payload)
        run.fault = QStringLiteral("the device's payload differs from the file's");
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
    parser.addOption(runsOption);
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());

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
    out() << "  run        ms    ratio\n";
    out().flush();
    std::vector<double> ratios;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        const Run run = timedUpload(file.fileName(), bytes.mid(firmware::HeaderSize));
        const double ratio = run.ms / bound;
        out() << QStringLiteral("%1 %2 %3  %4\n")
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
    const bool within = median <= AllowedRatio;
    out() << QStringLiteral("median ratio %1 (allowed %2): %3\n")
                 .arg(median, 0, 'f', 3)
                 .arg(AllowedRatio, 0, 'f', 2)
                 .arg(within && ok ? QStringLiteral("ok") : QStringLiteral("FAIL"));
    return within && ok ? 0 : 1;
}
