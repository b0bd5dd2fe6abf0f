// The tool's record of each device's wrong digests in a row, against the
// emulated device, which locks itself at the third: every login after two
// that the device may have refused (both refused, or one refused and the
// answer to the other lost) asks before it sends, sends nothing on "No",
// and on "Yes" locks the device only where it really refused two. A login
// accepted again clears the record; a refusal by another device leaves the
// watched one alone; the ticks stop before a third. Runs inside its own
// network namespace (tests/netns-run.sh).
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include "config/tconf.h"
#include "dialogs/badpasw.h"
#include "dialogs/infomessage.h"
#include "dialogs/log.h"
#include "firmware/firmwarefixture.h"
#include "monitorwirefixture.h"
#include "support/dialogwatch.h"

using namespace wire;

namespace
{
enum Login
{
    MonitorLogin,
    DefaultLogin,
    ConfigureLogin,
    FirmwareLogin,
    EditorWrite,
    EditorLog,
    MonitorLog,
};

// How the device answered the second of the two logins before the one under test.
enum Second
{
    Refused,     // refused, and the refusal came
    RefusalLost, // refused, and the refusal was lost on the way back
    DigestLost,  // the digest never reached the device
};

QString riskText()
{
    return QStringLiteral("Tarv device may have refused the last two passwords. A third wrong password locks it, and "
                          "unlocking needs its recovery sequence. Send this password?");
}

// Answers every dialog as the user of a row does: each password dialog
// with `password` (or cancels it), the risk question with `yes`, every
// other question with yes, the firmware file dialog with `file`, the
// editor's modal messages with OK; a recovery dialog is cancelled.
class Answers
{
public:
    Answers()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(20);
    }

    QString password = QStringLiteral("admin");
    bool cancelPasswords = false;
    bool yes = false;
    QString file;
    int risks = 0;
    QString riskShown;
    int recoveries = 0;

private:
    void answer()
    {
        if (InfoMessage *q = visibleWidget<InfoMessage>(QStringLiteral("risk"))) {
            ++risks;
            riskShown = q->textLabel6->text();
            (yes ? q->pushButtonInf1 : q->pushButtonInf2)->click();
        } else if (Password *p = visibleWidget<Password>(QStringLiteral("pas"))) {
            p->lineEditPasw->setText(password);
            (cancelPasswords ? p->pushButtonPaswCan : p->pushButtonPswOk)->click();
        } else if (InfoMessage *i = visibleWidget<InfoMessage>(QStringLiteral("info"))) {
            i->pushButtonInf1->click();
        } else if (QFileDialog *f = visibleWidget<QFileDialog>(QStringLiteral("Open file"))) {
            chooseFile(f, file);
        } else if (BadPasw *b = visibleWidget<BadPasw>(QStringLiteral("badpass"))) {
            ++recoveries;
            b->pushButtonRW2->click();
        } else {
            // The editor's refusal waits in a modal message for its OK.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *m = qobject_cast<MessageErr *>(widget);
                if (m && m->isVisible() && m->isModal() && qobject_cast<TConf *>(m->parentWidget()) &&
                    QApplication::activeModalWidget() == m) {
                    m->pushButtonMeEr->click();
                    return;
                }
            }
        }
    }
    QTimer m_timer;
};

TConf *openEditor(MainWindow &w)
{
    w.Configure();
    auto *editor = w.findChild<TConf *>(QStringLiteral("config"));
    return editor && editor->isVisible() ? editor : nullptr;
}

// The hook that makes the second login's digest or its refusal go astray.
QString secondHook(Login login, Second second)
{
    const char *kind = second == RefusalLost ? "lose" : "drop";
    switch (login) {
    case EditorWrite:
    case EditorLog:
        return QStringLiteral("hook 127.0.0.2 device 1,0,9 %1").arg(QLatin1String(kind));
    case MonitorLog:
        return QStringLiteral("hook 127.0.0.2 monitor 2,0,12 %1").arg(QLatin1String(kind));
    default:
        return QStringLiteral("hook 127.0.0.2 device 1,0,8 %1").arg(QLatin1String(kind));
    }
}
} // namespace

class TestPasswordRecord : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { dialogGuard.stop(); }
    void loginAfterTwoRefusals_data();
    void loginAfterTwoRefusals();
    void refusalByAnotherDevice();
    void firmwareRefusalsCount();
    void tickStopsBeforeThird_data();
    void tickStopsBeforeThird();

private:
    QTemporaryDir m_dir;
    QString m_folder;
    UnexpectedDialogGuard dialogGuard;
};

void TestPasswordRecord::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
    QVERIFY(m_dir.isValid());
}

void TestPasswordRecord::init()
{
    dialogGuard.start();
    m_folder = enterTestFolder(m_dir);
    QVERIFY(!m_folder.isEmpty());
}

void TestPasswordRecord::loginAfterTwoRefusals_data()
{
    QTest::addColumn<int>("login");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("changedBack"); // the device's password is the typed one again
    const struct
    {
        Login login;
        const char *name;
    } logins[] = {{MonitorLogin, "Monitor"},        {DefaultLogin, "Default"},     {ConfigureLogin, "Configure"},
                  {FirmwareLogin, "Firmware"},      {EditorWrite, "editor write"}, {EditorLog, "editor Error Log"},
                  {MonitorLog, "monitor Error Log"}};
    for (const auto &l : logins) {
        QTest::addRow("%s after two refusals, no", l.name) << int(l.login) << int(Refused) << false << false;
        QTest::addRow("%s after two refusals, yes", l.name) << int(l.login) << int(Refused) << true << false;
        QTest::addRow("%s after a refusal and one lost, yes", l.name)
            << int(l.login) << int(RefusalLost) << true << false;
        QTest::addRow("%s after a refusal and a lost digest, yes", l.name)
            << int(l.login) << int(DigestLost) << true << false;
        QTest::addRow("%s after two refusals, password changed back, yes", l.name)
            << int(l.login) << int(Refused) << true << true;
    }
}

// The device's password is changed under the user, who goes on typing the
// old one: two logins the device may have refused, then the row's.
void TestPasswordRecord::loginAfterTwoRefusals()
{
    QFETCH(int, login);
    QFETCH(int, second);
    QFETCH(bool, yes);
    QFETCH(bool, changedBack);
    QVERIFY(writeSettings({}));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    Answers answers;
    answers.yes = yes;
    answers.file = QDir(m_folder).filePath(QStringLiteral("fw.bin"));
    QVERIFY(putFile(answers.file, fwfixture::makeFile(3000)));
    QVERIFY(connectDevice(w));

    // Where the row's login runs, opened while the password was right.
    QPointer<TConf> editor;
    Monitor *m = nullptr;
    if (login == EditorWrite || login == EditorLog) {
        editor = openEditor(w);
        QVERIFY(editor);
    } else if (login == MonitorLog) {
        m = openMonitor(w, 360);
        QVERIFY(m);
    }
    QVERIFY(command(emu, QStringLiteral("set 127.0.0.2 password other")));

    // Two logins with the old password, in the window of the row's login.
    answers.cancelPasswords = true;
    for (int i = 0; i < 2; ++i) {
        if (i == 1 && second != Refused)
            QVERIFY(command(emu, secondHook(Login(login), Second(second))));
        if (editor)
            QVERIFY(!editor->sendconfig());
        else if (m)
            QTest::mouseClick(button(*m, "pushButtonEL"), Qt::LeftButton);
        else {
            answers.cancelPasswords = false;
            QVERIFY(!w.DafaultSet());
        }
    }
    QCOMPARE(deviceStatus(emu, "wrongCount"), second == DigestLost ? 1 : 2);
    QCOMPARE(answers.risks, 0);
    // The user closes the message of the last refusal.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<MessageErr *>(widget))
            widget->hide();
    if (changedBack)
        QVERIFY(command(emu, QStringLiteral("set 127.0.0.2 password admin")));
    const int wrongBefore = deviceStatus(emu, "wrongCount");
    const qsizetype received = emu.record().size();

    answers.cancelPasswords = false;
    switch (Login(login)) {
    case MonitorLogin:
        w.ShowMonitor();
        break;
    case DefaultLogin:
        w.DafaultSet();
        break;
    case ConfigureLogin:
        w.Configure();
        break;
    case FirmwareLogin:
        w.Firmware();
        break;
    case EditorWrite:
        // A refusal now asks for the password again: the user gives up.
        answers.cancelPasswords = true;
        editor->sendconfig();
        break;
    case EditorLog:
        editor->ShowElog();
        break;
    case MonitorLog:
        QTest::mouseClick(button(*m, "pushButtonEL"), Qt::LeftButton);
        break;
    }
    QTest::qWait(200);
    QCOMPARE(answers.risks, 1);
    QCOMPARE(answers.riskShown, riskText());
    if (!yes) {
        QCOMPARE(emu.record().size(), received);
        QCOMPARE(deviceStatus(emu, "wrongCount"), wrongBefore);
        QVERIFY(!deviceBlocked(emu));
        return;
    }
    QTRY_VERIFY(emu.record().size() > received);
    if (!changedBack) {
        QTRY_COMPARE(deviceStatus(emu, "wrongCount"), qMin(wrongBefore + 1, 3));
        QCOMPARE(deviceBlocked(emu), second != DigestLost);
        return;
    }
    QVERIFY(!deviceBlocked(emu));
    QTRY_COMPARE(deviceStatus(emu, "wrongCount"), 0);
    // Accepted again: nothing more is asked, and monitoring works.
    if (login == FirmwareLogin)
        QTRY_COMPARE_WITH_TIMEOUT(deviceStatus(emu, "uploads"), 1, 15000);
    for (TConf *open : w.findChildren<TConf *>())
        open->close();
    QTest::qWait(300);
    answers.risks = 0;
    answers.cancelPasswords = false;
    const int samples = deviceStatus(emu, "monitorSamples");
    MainWindowWidgets::find<QSpinBox>(w, "spinBoxRefr")->setValue(1);
    w.ShowMonitor();
    QVERIFY(Access::monitorWindow(w) && Access::monitorWindow(w)->isVisible());
    QTRY_VERIFY(deviceStatus(emu, "monitorSamples") >= samples + 2);
    QCOMPARE(answers.risks, 0);
    w.CloseMon();
}

// Two devices with different passwords: a refusal on the second, with the
// password of the first, leaves the watch on the first running.
void TestPasswordRecord::refusalByAnotherDevice()
{
    QVERIFY(writeSettings({}));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText(), QStringLiteral("127.0.0.3,password=other")}), qPrintable(emu.errorString()));
    MainWindow w;
    Answers answers;
    Monitor *m = monitorTypedDevice(w);
    QVERIFY(m);
    w.TimeOut(Access::pingTimer(w));
    MainWindowWidgets::find<QLineEdit>(w, "lineEditMW1")->setText(QStringLiteral("127.0.0.3"));
    QVERIFY(w.ConnectToIP());
    w.TimeOut(Access::pingTimer(w));
    for (int i = 0; i < 2; ++i)
        QVERIFY(!w.DafaultSet());
    QCOMPARE(deviceStatus(emu, "wrongCount", QStringLiteral("127.0.0.3")), 2);
    const int samples = deviceStatus(emu, "monitorSamples");
    QTest::qWait(3500);
    QVERIFY2(deviceStatus(emu, "monitorSamples") >= samples + 2, "the watched device is still refreshed");
    QVERIFY(Access::refreshTimer(w) != MainWindow::NoTimer);
    QCOMPARE(label(*m, "textLabelMWFileR"), liveText());
    QCOMPARE(answers.risks, 0);
    QCOMPARE(deviceStatus(emu, "wrongCount"), 0);
}

// Two firmware logins refused: the next login, of any command, asks.
void TestPasswordRecord::firmwareRefusalsCount()
{
    QVERIFY(writeSettings({}));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    Answers answers;
    answers.file = QDir(m_folder).filePath(QStringLiteral("fw.bin"));
    QVERIFY(putFile(answers.file, fwfixture::makeFile(3000)));
    QVERIFY(connectDevice(w));
    QVERIFY(command(emu, QStringLiteral("set 127.0.0.2 password other")));
    for (int i = 0; i < 2; ++i) {
        w.Firmware();
        QCOMPARE(mainErrorText(w), wrongPasswordText());
        Access::mainError(w)->hide();
    }
    QCOMPARE(deviceStatus(emu, "wrongCount"), 2);
    const qsizetype received = emu.record().size();
    w.ShowMonitor();
    QCOMPARE(answers.risks, 1);
    QCOMPARE(emu.record().size(), received);
    QVERIFY(!deviceBlocked(emu));
}

void TestPasswordRecord::tickStopsBeforeThird_data()
{
    QTest::addColumn<bool>("refresh");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("wrong");
    // The refresh's misses pass without a word; background logging says at
    // once that the device did not answer, and stops.
    QTest::newRow("refresh at 1 s") << true
                                    << QStringLiteral("Tarv device did not answer the last two passwords.\n"
                                                      "A third wrong password would lock it: Monitoring stopped.")
                                    << 2;
    QTest::newRow("background logging at 2 s") << false << noReplyText() << 1;
}

// The password changed on the device, and every refusal of it lost: the
// ticks send at most two digests, then stop and say why.
void TestPasswordRecord::tickStopsBeforeThird()
{
    QFETCH(bool, refresh);
    QFETCH(QString, message);
    QFETCH(int, wrong);
    Options options;
    options.background = !refresh;
    options.interval = 2;
    options.useLog = false;
    QVERIFY(writeSettings(options));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    Answers answers;
    QVERIFY(connectDevice(w));
    if (refresh) {
        QVERIFY(openMonitor(w, 1));
    } else {
        acceptPreferences();
        w.Settings();
    }
    QTRY_VERIFY_WITH_TIMEOUT(deviceStatus(emu, "monitorSamples") >= 2, 8000);
    QVERIFY(command(emu, QStringLiteral("hook 127.0.0.2 monitor 1,0,3 lose count=all")));
    QVERIFY(command(emu, QStringLiteral("set 127.0.0.2 password other")));
    QTRY_VERIFY_WITH_TIMEOUT(mainErrorText(w) != QString(), 20000);
    QCOMPARE(mainErrorText(w), message);
    QTest::qWait(3000);
    QCOMPARE(deviceStatus(emu, "wrongCount"), wrong);
    QVERIFY(!deviceBlocked(emu));
    QCOMPARE(Access::refreshTimer(w), MainWindow::NoTimer);
    QCOMPARE(Access::backgroundTimer(w), MainWindow::NoTimer);
    QCOMPARE(answers.risks, 0);
}

QTEST_MAIN(TestPasswordRecord)
#include "tst_passwordrecord.moc"
