// tarv-emulator: emulated Tarv devices for the exchange tests.
//
//   tarv-emulator --scenario FILE [--record FILE]
//   tarv-emulator --device 127.0.0.2 --device "127.0.0.3,name=Lab AP,password=secret" [--record FILE]
//
// Options: --device ADDRESS[,knob=value...] (repeatable; commas separate
// knobs, so use a scenario file for values holding commas), --scenario FILE
// (JSON, see README.md), --record FILE (JSON lines, one per datagram
// received, flushed at once), --addend N, --policy all|none|marked,
// --ports D,M,F (only the emulator's own tests change them),
// --allow-non-loopback (lets device addresses and replies leave 127/8),
// --chaos RULE (repeatable; the chaos mode, see README.md), --lossy RULE
// (repeatable; the lossy path, see README.md).
//
// It refuses to start unless `ip route get 255.255.255.255` says `dev lo`,
// i.e. unless it runs inside the test network namespace (tests/netns-run.sh),
// so that no datagram of it can leave the machine.
//
// Prints "device <address> <port> <port> <port>" per device, then "ready";
// then reads one control command per line on stdin and answers each with one
// line ("ok ...", "error ...", "pong", a JSON object for status); lines it
// reports on its own start with "event ". Exits 0 when stdin closes, on
// "quit", SIGTERM or SIGINT; 1 on bad options, 2 outside the test namespace,
// 3 when a socket cannot be bound (the message names it).

#include "emulatorcore.h"
#include "scenario.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    const ssize_t ignored = ::write(signalPipe[0], &byte, 1);
    (void)ignored;
}

void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int fail(int code, const QString &message)
{
    const QByteArray bytes = QStringLiteral("tarv-emulator: %1\n").arg(message).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    return code;
}

bool broadcastRoutesToLoopback(QString *said)
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), {QStringLiteral("route"), QStringLiteral("get"), QStringLiteral("255.255.255.255")});
    if (!ip.waitForFinished(5000)) {
        *said = QStringLiteral("'ip route get' did not run: ") + ip.errorString();
        return false;
    }
    *said = QString::fromLocal8Bit(ip.readAllStandardOutput() + ip.readAllStandardError()).simplified();
    return ip.exitCode() == 0 && said->contains(QLatin1String(" dev lo "));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarv-emulator"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Emulated Tarv devices for the exchange tests."));
    parser.addHelpOption();
    const QCommandLineOption scenarioOption(QStringLiteral("scenario"), QStringLiteral("JSON scenario file."),
                                            QStringLiteral("file"));
    const QCommandLineOption deviceOption(
        QStringLiteral("device"), QStringLiteral("A device: ADDRESS[,knob=value...]."), QStringLiteral("device"));
    const QCommandLineOption recordOption(QStringLiteral("record"), QStringLiteral("Wire record (JSON lines)."),
                                          QStringLiteral("file"));
    const QCommandLineOption addendOption(QStringLiteral("addend"), QStringLiteral("Password block addend."),
                                          QStringLiteral("n"));
    const QCommandLineOption policyOption(QStringLiteral("policy"),
                                          QStringLiteral("Who takes a change of address: all, none, marked."),
                                          QStringLiteral("policy"));
    const QCommandLineOption portsOption(QStringLiteral("ports"), QStringLiteral("Device, monitor, firmware ports."),
                                         QStringLiteral("d,m,f"));
    const QCommandLineOption chaosOption(QStringLiteral("chaos"),
                                         QStringLiteral("A chaos rule: DEVICE|* PORT HEADER seed=S [options]."),
                                         QStringLiteral("rule"));
    const QCommandLineOption lossyOption(
        QStringLiteral("lossy"),
        QStringLiteral("A lossy path: DEVICE|* PORT seed=S [in=P] [out=P] [delay=MIN-MAX] [repeat=MIN-MAX]."),
        QStringLiteral("rule"));
    const QCommandLineOption allowOption(QStringLiteral("allow-non-loopback"),
                                         QStringLiteral("Allow addresses outside 127.0.0.0/8."));
    parser.addOptions({scenarioOption, deviceOption, recordOption, addendOption, policyOption, portsOption, chaosOption,
                       lossyOption, allowOption});
    parser.process(app);

    QString said;
    if (!broadcastRoutesToLoopback(&said))
        return fail(2, QStringLiteral("255.255.255.255 does not route to lo here (%1); run inside "
                                      "tests/netns-run.sh so that no datagram leaves the machine")
                           .arg(said));

    Scenario scenario;
    QString error;
    if (parser.isSet(scenarioOption)) {
        QFile file(parser.value(scenarioOption));
        if (!file.open(QIODevice::ReadOnly))
            return fail(1, QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        if (!parseScenarioJson(file.readAll(), &scenario, &error))
            return fail(1, file.fileName() + QStringLiteral(": ") + error);
    }
    for (const QString &option : parser.values(deviceOption)) {
        DeviceSetup device;
        if (!parseDeviceOption(option, &device, &error))
            return fail(1, error);
        scenario.devices.append(device);
    }
    if (parser.isSet(addendOption))
        scenario.knobsForAll.append(qMakePair(QStringLiteral("addend"), parser.value(addendOption)));
    if (parser.isSet(policyOption))
        scenario.policy = parser.value(policyOption);
    if (parser.isSet(portsOption) && !parsePorts(parser.value(portsOption), &scenario.ports))
        return fail(1, QStringLiteral("--ports wants three port numbers"));
    if (parser.isSet(allowOption))
        scenario.allowNonLoopback = true;
    scenario.chaos.append(parser.values(chaosOption));
    scenario.lossy.append(parser.values(lossyOption));

    EmulatorCore core;
    if (!core.start(scenario, parser.value(recordOption), &error))
        return fail(error.startsWith(QLatin1String("cannot bind")) ? 3 : 1, error);

    for (const EmulatedDevice *device : core.devices()) {
        printLine(QStringLiteral("device %1 %2 %3 %4")
                      .arg(device->address().toString())
                      .arg(device->port(EmulatedDevice::DeviceRole))
                      .arg(device->port(EmulatedDevice::MonitorRole))
                      .arg(device->port(EmulatedDevice::FirmwareRole)));
    }

    QObject::connect(&core, &EmulatorCore::eventLine, &core, &printLine);
    QObject::connect(&core, &EmulatorCore::quitRequested, &app, &QCoreApplication::quit);

    // SIGTERM and SIGINT end the event loop through a socket pair.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return fail(1, QStringLiteral("socketpair failed"));
    QSocketNotifier signalNotifier(signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&]() {
        char byte = 0;
        const ssize_t ignored = ::read(signalPipe[1], &byte, 1);
        (void)ignored;
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    QByteArray pending;
    QSocketNotifier stdinNotifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, &app, [&]() {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0) {
            stdinNotifier.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, int(n));
        int newline;
        while ((newline = int(pending.indexOf('\n'))) >= 0) {
            const QString line = QString::fromUtf8(pending.left(newline));
            pending.remove(0, newline + 1);
            if (!line.trimmed().isEmpty())
                printLine(core.command(line));
        }
    });

    printLine(QStringLiteral("ready"));
    const int rc = app.exec();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    return rc;
}
