// Both writers of the monitor log (the monitor window's live logging and
// background logging) when the log cannot take a record: a read-only folder,
// a full file system, a folder in the log's place. Runs inside its own
// network namespace (tests/netns-run.sh) and, as root, its own mount
// namespace for the small file systems.
#include <QTemporaryDir>

#include "dialogs/preferences.h"
#include "monitorwirefixture.h"
#include "support/dialogwatch.h"
#include "support/writefaults.h"

using namespace wire;
using writefaults::Fault;

namespace
{
// A log that ends on a block boundary: the next record needs a new block,
// which a full file system cannot give.
QByteArray previousLog()
{
    QByteArray log;
    for (int k = 0; k < 32; ++k)
        log += QByteArray(monlog::LogRecordSize, char('a' + k % 26));
    return log;
}

QString expectedMessage(Fault fault, const QString &path)
{
    if (fault == Fault::FileIsFolder)
        return QStringLiteral("File %1\nisn't valid monitor log file.").arg(path);
    return QStringLiteral("File %1\ncan't be written.").arg(path);
}
} // namespace

class TestMonitorWriteFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { dialogGuard.stop(); }
    void liveLogging_data() { writefaults::Place::addRows(); }
    void liveLogging();
    void backgroundLogging_data();
    void backgroundLogging();

private:
    QTemporaryDir m_dir;
    UnexpectedDialogGuard dialogGuard;
};

void TestMonitorWriteFaults::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
    QVERIFY(m_dir.isValid());
}

void TestMonitorWriteFaults::init()
{
    dialogGuard.start();
    QVERIFY(!enterTestFolder(m_dir).isEmpty());
}

void TestMonitorWriteFaults::liveLogging()
{
    QFETCH(int, fault);
    writefaults::Place place(Fault(fault), QStringLiteral("monitor.log"), previousLog());
    if (!place.ready())
        QSKIP(qPrintable(place.skipReason()));
    Options options;
    options.logName = place.filePath();
    QVERIFY(writeSettings(options));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    QVERIFY(connectDevice(w));

    answerPassword(QStringLiteral("admin"));
    w.ShowMonitor();
    Monitor *m = Access::monitorWindow(w);
    QVERIFY2(m && m->isVisible(), "the record is shown all the same");
    QCOMPARE(label(*m, "textLabelMACTIP"), deviceText());
    QVERIFY(Access::refreshTimer(w) != MainWindow::NoTimer);
    const QString said = Fault(fault) == Fault::FileIsFolder ? mainErrorText(w) : errorText(m->errorDialog());
    QCOMPARE(said, expectedMessage(Fault(fault), place.filePath()));
    QVERIFY2(place.previousIntact(), "the log is as it was: no part of a record");
    QCOMPARE(place.strays(), QStringList());
}

// The preferences never take a folder for the log, so background logging
// meets only the other two.
void TestMonitorWriteFaults::backgroundLogging_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("read-only folder") << int(Fault::ReadOnlyFolder);
    QTest::newRow("full file system") << int(Fault::FullFileSystem);
}

void TestMonitorWriteFaults::backgroundLogging()
{
    QFETCH(int, fault);
    writefaults::Place place(Fault(fault), QStringLiteral("monitor.log"), previousLog());
    if (!place.ready())
        QSKIP(qPrintable(place.skipReason()));
    Options options;
    options.background = true;
    options.useLog = false;
    options.logName = place.filePath();
    QVERIFY(writeSettings(options));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    QVERIFY(connectDevice(w));

    whenShown<Preferences>(QStringLiteral("setdialog"), [](Preferences *p) { p->pushButtonSE2->click(); });
    answerPassword(QStringLiteral("admin"));
    w.Settings();
    QCOMPARE(Access::settings(w).logFileName, place.filePath());
    QTRY_COMPARE_WITH_TIMEOUT(mainErrorText(w), expectedMessage(Fault(fault), place.filePath()), 4000);
    // Said once: the next ticks try again without a word.
    Access::mainError(w)->hide();
    const int logins = emu.requests(1, 3).size();
    QTRY_VERIFY_WITH_TIMEOUT(emu.requests(1, 3).size() >= logins + 2, 4000);
    QVERIFY(mainErrorText(w).isEmpty());
    QVERIFY(Access::backgroundTimer(w) != MainWindow::NoTimer);
    QVERIFY2(place.previousIntact(), "the log is as it was: no part of a record");
    QCOMPARE(place.strays(), QStringList());
}

QTEST_MAIN(TestMonitorWriteFaults)
#include "tst_monitorwritefaults.moc"
