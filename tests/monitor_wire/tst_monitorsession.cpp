// Live monitoring and background logging as one session against one
// device: what the device sees of a password it refuses (it locks itself
// after three wrong digests in a row), and what the hold for late answers
// costs in samples, records and time. Runs inside its own network namespace
// (tests/netns-run.sh).
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include "dialogs/badpasw.h"
#include "dialogs/infomessage.h"
#include "exchange/monitorops.h"
#include "firmware/firmwarefixture.h"
#include "monitorwirefixture.h"
#include "support/dialogwatch.h"

using namespace wire;

namespace
{
// Answers every dialog of the commands and ticks as a user would: each
// password dialog with `password`, each question with yes, the firmware
// file dialog with `file`; a recovery dialog is cancelled (and counted).
class DialogAnswers
{
public:
    explicit DialogAnswers(const QString &typed) : password(typed)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(20);
    }

    QString password;
    QString file;
    int prompts = 0;
    int recoveries = 0;

private:
    void answer()
    {
        if (Password *p = visibleWidget<Password>(QStringLiteral("pas"))) {
            ++prompts;
            p->lineEditPasw->setText(password);
            p->pushButtonPswOk->click();
        } else if (InfoMessage *q = visibleWidget<InfoMessage>(QStringLiteral("info"))) {
            q->pushButtonInf1->click();
        } else if (QFileDialog *f = visibleWidget<QFileDialog>(QStringLiteral("Open file"))) {
            chooseFile(f, file);
        } else if (BadPasw *b = visibleWidget<BadPasw>(QStringLiteral("badpass"))) {
            ++recoveries;
            b->pushButtonRW2->click();
        }
    }
    QTimer m_timer;
};

// Waits ms, noting whether the wrong-password message showed meanwhile.
bool waitNotingRefusal(const MainWindow &w, int ms)
{
    bool told = false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QTest::qWait(20);
        told = told || mainErrorText(w) == wrongPasswordText();
    }
    return told;
}
} // namespace

class TestMonitorSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { dialogGuard.stop(); }
    void passwordChangedOnTheDevice_data();
    void passwordChangedOnTheDevice();
    void wrongPasswordInACommand_data();
    void wrongPasswordInACommand();
    void lostLoginCostsNoRecord();
    void silentDeviceToldSoon();

private:
    // Live monitoring at 1 s and/or background logging at 2 s with the
    // password "admin", through the user's own steps, until the device has
    // given a few samples.
    bool startSession(MainWindow &w, EmulatorProcess &emu, bool refresh, bool background);

    QTemporaryDir m_dir;
    QString m_folder;
    UnexpectedDialogGuard dialogGuard;
};

void TestMonitorSession::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
    QVERIFY(m_dir.isValid());
}

void TestMonitorSession::init()
{
    dialogGuard.start();
    m_folder = enterTestFolder(m_dir);
    QVERIFY(!m_folder.isEmpty());
}

bool TestMonitorSession::startSession(MainWindow &w, EmulatorProcess &emu, bool refresh, bool background)
{
    Options options;
    options.background = background;
    options.interval = 2;
    options.useLog = false;
    if (!writeSettings(options) || !emu.start({deviceText()}))
        return false;
    if (!connectDevice(w))
        return false;
    if (background) {
        acceptPreferences();
        w.Settings();
    }
    if (refresh) {
        MainWindowWidgets::find<QSpinBox>(w, "spinBoxRefr")->setValue(1);
        w.ShowMonitor();
        if (!Access::monitorWindow(w) || !Access::monitorWindow(w)->isVisible())
            return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (deviceStatus(emu, "monitorSamples") < 3 && clock.elapsed() < 10000)
        QTest::qWait(50);
    return deviceStatus(emu, "monitorSamples") >= 3;
}

void TestMonitorSession::passwordChangedOnTheDevice_data()
{
    QTest::addColumn<bool>("refresh");
    QTest::addColumn<bool>("background");
    // One refused digest for the monitor; background logging asks again and
    // may send the old password once more; never a third in a row.
    QTest::addColumn<int>("mostRefused");
    QTest::newRow("refresh at 1 s") << true << false << 1;
    QTest::newRow("background logging at 2 s") << false << true << 2;
    QTest::newRow("refresh at 1 s, background logging at 2 s") << true << true << 2;
}

// Another technician changes the password while the session runs; the
// user, who does not know, types the old one at every prompt.
void TestMonitorSession::passwordChangedOnTheDevice()
{
    QFETCH(bool, refresh);
    QFETCH(bool, background);
    QFETCH(int, mostRefused);
    EmulatorProcess emu;
    MainWindow w;
    DialogAnswers answers(QStringLiteral("admin"));
    QVERIFY(startSession(w, emu, refresh, background));
    QCOMPARE(deviceStatus(emu, "errorLogCount"), 0);

    QVERIFY(command(emu, QStringLiteral("set 127.0.0.2 password other")));
    const bool told = waitNotingRefusal(w, 7000);
    QVERIFY2(!deviceBlocked(emu), "the device locked itself");
    const int refused = deviceStatus(emu, "errorLogCount");
    QVERIFY2(refused >= 1 && refused <= mostRefused,
             qPrintable(QStringLiteral("the device refused %1 digests").arg(refused)));
    QVERIFY2(told, "the user is told that the password was refused");
    QCOMPARE(answers.recoveries, 0);
    QCOMPARE(Access::refreshTimer(w), MainWindow::NoTimer);
}

void TestMonitorSession::wrongPasswordInACommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Default") << QStringLiteral("defaults");
    QTest::newRow("Configure") << QStringLiteral("configure");
    QTest::newRow("Firmware") << QStringLiteral("firmware");
}

// One mistyped password in another command while the device is watched
// and logged: the device sees that one wrong digest and no other.
void TestMonitorSession::wrongPasswordInACommand()
{
    QFETCH(QString, command);
    EmulatorProcess emu;
    MainWindow w;
    DialogAnswers answers(QStringLiteral("admin"));
    QVERIFY(startSession(w, emu, true, true));

    answers.password = QStringLiteral("nimda");
    if (command == QLatin1String("defaults")) {
        QVERIFY(!w.DafaultSet());
    } else if (command == QLatin1String("configure")) {
        w.Configure();
    } else {
        answers.file = QDir(m_folder).filePath(QStringLiteral("fw.bin"));
        QVERIFY(putFile(answers.file, fwfixture::makeFile(3000)));
        w.Firmware();
    }
    const int samples = deviceStatus(emu, "monitorSamples");
    const bool told = waitNotingRefusal(w, command == QLatin1String("defaults") ? 4500 : 2500);
    QVERIFY2(!deviceBlocked(emu), "the device locked itself");
    QCOMPARE(deviceStatus(emu, "errorLogCount"), 1);
    QVERIFY(told);
    // Monitoring goes on with its own password after a command that leaves
    // it running.
    if (command == QLatin1String("defaults")) {
        QVERIFY(Access::refreshTimer(w) != MainWindow::NoTimer);
        QVERIFY(deviceStatus(emu, "monitorSamples") > samples + 2);
        QCOMPARE(answers.prompts, 2); // the monitor's, and Default's
    }
}

// One LoginRequest of the refresh lost, with background logging at 2 s:
// the logins that fall inside the hold for its late answer run when it
// ends, so background logging still writes a record for every interval.
void TestMonitorSession::lostLoginCostsNoRecord()
{
    EmulatorProcess emu;
    MainWindow w;
    DialogAnswers answers(QStringLiteral("admin"));
    QVERIFY(startSession(w, emu, true, true));
    const QString log = QDir(m_folder).filePath(QStringLiteral("monitor.log"));
    // Just after a record: the next login is the refresh's, and the next
    // background tick falls inside the hold.
    const qint64 before = logRecords(log);
    QTRY_VERIFY_WITH_TIMEOUT(logRecords(log) > before, 4000);
    const qint64 records = logRecords(log);
    emu.clearRecord();
    QVERIFY(command(emu, QStringLiteral("hook 127.0.0.2 monitor 1,0,1 drop")));

    QTest::qWait(9500);
    QVERIFY2(logRecords(log) - records >= 4,
             qPrintable(QStringLiteral("%1 records in 9.5 s of logging every 2 s").arg(logRecords(log) - records)));
    // The first login after the lost one goes as soon as its hold ends.
    const QList<RecordedDatagram> logins = emu.requests(1, 1);
    QVERIFY(logins.size() >= 2);
    QVERIFY2(logins.at(0).note.contains(QLatin1String("dropped")), qPrintable(logins.at(0).note));
    const qint64 gap = logins.at(1).timeMs - logins.at(0).timeMs;
    QVERIFY2(gap < exch::LateAnswerMs + 800, qPrintable(QStringLiteral("the next login %1 ms later").arg(gap)));
    QCOMPARE(mainErrorText(w), QString());
    QCOMPARE(deviceStatus(emu, "errorLogCount"), 0);
}

// A device that falls silent during a refresh at 1 s: the message comes
// after the three silent misses and one hold, not after a hold per miss.
void TestMonitorSession::silentDeviceToldSoon()
{
    EmulatorProcess emu;
    MainWindow w;
    DialogAnswers answers(QStringLiteral("admin"));
    QVERIFY(startSession(w, emu, true, false));
    QVERIFY(command(emu, QStringLiteral("hook 127.0.0.2 monitor 1,0,1 drop count=all")));
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(mainErrorText(w), noReplyText(), 15000);
    // Up to a second to the first tick, three misses and the reported one,
    // one hold.
    QVERIFY2(clock.elapsed() < 4500 + exch::LateAnswerMs + 500,
             qPrintable(QStringLiteral("told after %1 ms").arg(clock.elapsed())));
    QCOMPARE(Access::refreshTimer(w), MainWindow::NoTimer);
    QCOMPARE(label(*Access::monitorWindow(w), "textLabelMWFileR"), stoppedText());
}

QTEST_MAIN(TestMonitorSession)
#include "tst_monitorsession.moc"
