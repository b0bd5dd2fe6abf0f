// The tool itself, started as a user starts it, under a file-size limit
// (ulimit -f): a write past the limit fails like any other failed write and
// is put back; the limit's signal does not end the tool part-way through a
// file.
//
// The settings file at start is the write: a file too short to be valid is
// replaced by the default file, in place, as the folder is one the tool may
// not make files in. The tool is known to be past that write once its
// datagram socket is open, which the main window makes right after reading
// the settings; the test runs in a network namespace of its own, so that
// socket is the only one there.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "link/settingsrecord.h"
#include "support/testfiles.h"

namespace
{
// Sockets of this network namespace, from the kernel's UDP table.
int udpSockets()
{
    QFile table(QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    return int(table.readAll().count('\n')) - 1; // without the heading
}

// What the child gets before it runs the tool, as from a login shell with
// `ulimit -f`: the limit, the signal's usual action, and no core file. Root
// also loses the override of file permissions for good, so that the locked
// folder holds for it as for any user.
void limitedChild()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 40; // less than the 88 bytes of the default file
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGXFSZ, SIG_DFL);
    if (::geteuid() == 0)
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
}

QString exitText(const QProcess &process)
{
    return process.exitStatus() == QProcess::CrashExit
               ? QStringLiteral("the tool was ended by a signal: ") + process.errorString()
               : QStringLiteral("the tool exited with %1").arg(process.exitCode());
}
} // namespace

class TestToolFileLimit : public QObject
{
    Q_OBJECT

private slots:
    void startUnderFileSizeLimit();
};

void TestToolFileLimit::startUnderFileSizeLimit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = settingsFilePath(dir.path());
    const QByteArray old(87, 'S');
    QVERIFY(putFile(path, old));
    const QByteArray folder = QFile::encodeName(dir.path());
    QVERIFY(::chmod(folder.constData(), 0555) == 0);
    const auto unlock = qScopeGuard([&] { ::chmod(folder.constData(), 0700); });

    QProcess probe;
    probe.setWorkingDirectory(dir.path());
    probe.setChildProcessModifier(limitedChild);
    probe.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral(": > probe 2>/dev/null")});
    QVERIFY(probe.waitForFinished(10000));
    if (probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
        QSKIP("the folder stays writable for the tool");

    const int before = udpSockets();
    QVERIFY2(before >= 0, "the UDP table can be read");
    QProcess tool;
    tool.setWorkingDirectory(dir.path());
    tool.setChildProcessModifier(limitedChild);
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QStringLiteral(TARV_TOOL_PATH), {});
    QVERIFY2(tool.waitForStarted(10000), qPrintable(tool.errorString()));
    QElapsedTimer waited;
    waited.start();
    while (udpSockets() <= before && tool.state() == QProcess::Running && waited.elapsed() < 30000)
        tool.waitForFinished(50);
    const bool running = tool.state() == QProcess::Running;
    const bool pastStart = udpSockets() > before;
    if (running) {
        tool.terminate();
        if (!tool.waitForFinished(10000)) {
            tool.kill();
            tool.waitForFinished(10000);
        }
    }
    QVERIFY2(running, qPrintable(exitText(tool)));
    QVERIFY2(pastStart, "the tool opened its socket after reading the settings");
    QVERIFY2(fileBytes(path) == old, "the settings file the limit cut off is put back whole");
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{settingsfile::fileName()});
}

QTEST_GUILESS_MAIN(TestToolFileLimit)
#include "tst_toolfilelimit.moc"
