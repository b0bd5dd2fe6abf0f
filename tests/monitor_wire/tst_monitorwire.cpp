// Live monitoring, background logging and replay from the main window,
// against the emulated device. Runs inside its own network namespace
// (tests/netns-run.sh).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include "dialogs/badpasw.h"
#include "dialogs/infomessage.h"
#include "dialogs/iptable.h"
#include "monitor/core/ratemeter.h"
#include "monitorwirefixture.h"
#include "support/dialogwatch.h"

using namespace wire;

namespace
{
// Compared with the four bytes at monrec::off::Address of the live monitor buffer, and with
// everything from monlog::AddressOffset to the end of a log record. That second check passes only
// when the address is the record's last four bytes.
const QByteArray DeviceOverlay = QByteArray::fromHex("0200007f"); // 127.0.0.2, fourth octet first

// A 128-byte log record whose "TCP packets" in counter is `count`.
QByteArray syntheticRecord(quint32 count)
{
    // The record starts as all zeros, so every field other than byte 1 and the counter stays zero.
    QByteArray r(monlog::LogRecordSize, '\0');
    r[1] = 4;
    // Writes the counter most significant byte first: i = 0 takes bits 24 to 31. For count 1000
    // (0x000003E8) the four bytes are 00 00 03 E8.
    for (int i = 0; i < 4; ++i)
        r[monrec::off::TcpPacketsIn + i] = char(count >> (24 - 8 * i));
    return r;
}

// Record k carries counter 1000 + k, so a three-record log pages as "1000", "1001", "1002" in the
// replay tests. Zero records give an empty array.
QByteArray syntheticLog(int records)
{
    QByteArray out;
    for (int k = 0; k < records; ++k)
        out += syntheticRecord(1000 + quint32(k));
    return out;
}

// The replay tests read this label to see which synthetic record is on screen, because it shows
// the record's "TCP packets" in counter.
QString tcpIn(const Monitor &m)
{
    return label(m, "textLabelMTPI");
}

// Checks the three replay buttons at once. MW9 is "<<", MW10 is "Auto" and MW11 is ">>", as the
// paging steps below use them. It is true only when each button's enabled state matches its
// argument.
bool replayButtons(MainWindow &w, bool prev, bool autoOn, bool next)
{
    return button(w, "pushButtonMW9")->isEnabled() == prev && button(w, "pushButtonMW10")->isEnabled() == autoOn &&
           button(w, "pushButtonMW11")->isEnabled() == next;
}
} // namespace

// Each private slot is a Qt Test case. A slot with a _data twin runs once per row of that table.
// init and cleanup run around every case, so each one gets its own folder and its own
// unexpected-dialog guard.
class TestMonitorWire : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    // Stops the guard that init started, so an unexpected dialog counts against the case that
    // opened it.
    void cleanup() { dialogGuard.stop(); }
    void liveThenReplay();
    void firstRateUsesThisSessionsInterval();
    void changedIntervalForTicksAndRates();
    void showMonitorOutcomes_data();
    void showMonitorOutcomes();
    void refreshEnds_data();
    void refreshEnds();
    void refreshStaysWithItsDevice();
    void oneMissKeepsMonitoring_data();
    void oneMissKeepsMonitoring();
    void stoppedMonitoringIsNotShownLive_data();
    void stoppedMonitoringIsNotShownLive();
    void logNeverGoesIntoTheSettingsFile();
    void backgroundLogging();
    void backgroundWaitsForADevice();
    void backgroundOutcomes_data();
    void backgroundOutcomes();
    void backgroundEndsWithASilentDevice();
    void oneLateSampleKeepsLogging_data();
    void oneLateSampleKeepsLogging();
    void staleAnswersAreNotThisTicks_data();
    void staleAnswersAreNotThisTicks();
    void backgroundNeverLogsIntoTheSettingsFile();
    void replayRefusesBadFiles_data();
    void replayRefusesBadFiles();
    void replayFileShrinksOrGoes();
    void replayKeepsItsFile();
    void autoOnASingleRecord();
    void replayWindowEndsWithTheMainWindow();

private:
    // Lives for the whole run and holds one folder per case. m_folder is the folder the current
    // case works in, as returned by enterTestFolder.
    QTemporaryDir m_dir;
    QString m_folder;
    UnexpectedDialogGuard dialogGuard;
};

void TestMonitorWire::initTestCase()
{
    // Each case broadcasts to find the emulated device. Without the namespace those datagrams
    // would leave the machine.
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
    QVERIFY(m_dir.isValid());
}

void TestMonitorWire::init()
{
    // Started before the folder is entered, so any dialog raised from here on is watched.
    dialogGuard.start();
    // Relative names such as "monitor.log" and "tconf.ini" in the cases resolve inside this
    // folder.
    m_folder = enterTestFolder(m_dir);
    QVERIFY(!m_folder.isEmpty());
}

void TestMonitorWire::liveThenReplay()
{
    // Empty Options write the default settings, so the log is "monitor.log" in the test folder.
    QVERIFY(writeSettings({}));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    w.show();
    QVERIFY(connectDevice(w));
    // A one-second refresh keeps the four records below within the 15-second budget.
    MainWindowWidgets::find<QSpinBox>(w, "spinBoxRefr")->setValue(1);
    const QString log = QDir(m_folder).filePath(QStringLiteral("monitor.log"));

    // The answer is arranged before the click, since the click itself opens the password prompt.
    answerPassword(QStringLiteral("admin"));
    QTest::mouseClick(button(w, "pushButtonMW3"), Qt::LeftButton);
    Monitor *m = Access::monitorWindow(w);
    // The monitor window is built with the main window and reused. After the login it must already
    // be showing the first record.
    QVERIFY2(m && m->isVisible(), "the window built at start-up shows the first record");
    QCOMPARE(m->parent(), &w);
    QCOMPARE(label(*m, "textLabelMACTIP"), deviceText());
    QCOMPARE(label(*m, "textLabelMWSSID"), QStringLiteral("tarvnet"));
    QCOMPARE(label(*m, "textLabelMWFileR"), QStringLiteral("Real time monitoring..."));
    // The live buffer carries the device's address in the same byte order as the log records.
    QCOMPARE(Access::monitorBuffer(w).mid(monrec::off::Address, 4), DeviceOverlay);
    QCOMPARE(Access::refreshSeconds(w), 1);
    // A running refresh timer is the sign that live monitoring goes on after the first record.
    QVERIFY(Access::refreshTimer(w) != MainWindow::NoTimer);

    // Every refresh shows new values and adds exactly one record to the log.
    QList<QStringList> shown{loggedTexts(*m)};
    // The record shown at start-up is logged at once, before any tick.
    QCOMPARE(logRecords(log), 1);
    QElapsedTimer clock;
    clock.start();
    // Polls the log every 10 ms. Each time the file grows, it must grow by one record, and the
    // labels must differ from the last ones seen. The loop stops after four records or 15 seconds.
    while (shown.size() < 4 && clock.elapsed() < 15000) {
        QTest::qWait(10);
        const qint64 records = logRecords(log);
        if (records > shown.size()) {
            QVERIFY2(records == shown.size() + 1, "one record per refresh");
            shown << loggedTexts(*m);
            QVERIFY2(shown.last() != shown.at(shown.size() - 2), "each refresh shows new values");
        }
    }
    // Fewer than four means the refresh stopped or slowed before the budget ran out.
    QCOMPARE(shown.size(), 4);
    QVERIFY(mainErrorText(w).isEmpty());

    // Closing the window ends the refresh at its next tick, which sends nothing.
    QTest::mouseClick(button(*m, "pushButtonMon"), Qt::LeftButton);
    QVERIFY(m->isHidden());
    // The tick that notices the closed window clears the timer rather than sending another login.
    QTRY_COMPARE_WITH_TIMEOUT(Access::refreshTimer(w), MainWindow::NoTimer, 3000);
    // Counts logins now and again after 1.5 seconds, more than one refresh interval. An equal
    // count proves that no tick still runs.
    const int logins = emu.requests(1, 1).size();
    QTest::qWait(1500);
    QCOMPARE(emu.requests(1, 1).size(), logins);
    const qint64 records = logRecords(log);
    // A partly written record would leave a size that is not a whole multiple of the record size.
    QCOMPARE(QFileInfo(log).size(), records * monlog::LogRecordSize);
    // The emulator's count of samples it served must equal the records logged, so every sample
    // sent was written once.
    QCOMPARE(records, emu.status(deviceText()).value(QStringLiteral("monitorSamples")).toInteger());
    for (int k = 0; k < records; ++k)
        QVERIFY2(logRecordAt(log, k).mid(monlog::AddressOffset) == DeviceOverlay, "each record names its device");

    // Replay of a copy of that log shows the same values record by record.
    const QString copy = QDir(m_folder).filePath(QStringLiteral("replay.log"));
    // Replaying a copy keeps the live log untouched, which the final check of this case relies on.
    QVERIFY(QFile::copy(log, copy));
    // Sets up the file dialog's answer before the button that opens it.
    chooseLog(copy);
    QTest::mouseClick(button(w, "pushButtonMWM"), Qt::LeftButton);
    QVERIFY(Access::replayActive(w));
    // Replay reuses the live window instead of building a second one.
    QCOMPARE(Access::monitorWindow(w), m);
    QVERIFY(m->isVisible());
    QCOMPARE(label(*m, "textLabelMWFileR"), copy);
    // The first replayed record must show exactly the texts that the first live refresh showed.
    QCOMPARE(loggedTexts(*m), shown.at(0));
    // What a log does not hold is blank, not left over from the live session.
    QCOMPARE(label(*m, "textLabelMACTIP"), QString());
    QCOMPARE(label(*m, "textLabelMWSSID"), QString());
    // On the first record, "<<" is off while "Auto" and ">>" are on.
    QVERIFY(replayButtons(w, false, true, true));

    // Paging is tried three ways in turn: the ">>" button, the arrow keys on the main window and
    // the arrow keys on the monitor window.
    QTest::mouseClick(button(w, "pushButtonMW11"), Qt::LeftButton);
    QCOMPARE(loggedTexts(*m), shown.at(1));
    QTest::keyClick(&w, Qt::Key_Right);
    QCOMPARE(loggedTexts(*m), shown.at(2));
    QTest::keyClick(m, Qt::Key_Left); // the monitor window passes the arrows on
    QCOMPARE(loggedTexts(*m), shown.at(1));
    QTest::mouseClick(button(w, "pushButtonMW9"), Qt::LeftButton);
    QCOMPARE(loggedTexts(*m), shown.at(0));
    QVERIFY(replayButtons(w, false, true, true));
    QTest::keyClick(&w, Qt::Key_Left); // "<<" is disabled: nothing happens
    // The offset points just past the record on screen. After record 0 it is one record size, and
    // a refused "<<" leaves it there.
    QCOMPARE(Access::replayOffset(w), qint64(monlog::LogRecordSize));
    QTest::keyClick(&w, Qt::Key_Escape); // never closes the main window
    QVERIFY(w.isVisible());

    // "Auto" starts at the first record and steps on each second to the end.
    QTest::mouseClick(button(w, "pushButtonMW10"), Qt::LeftButton);
    QCOMPARE(loggedTexts(*m), shown.at(0));
    for (int k = 1; k < shown.size(); ++k)
        QTRY_COMPARE_WITH_TIMEOUT(loggedTexts(*m), shown.at(k), 2500);
    // The replay timer is cleared after the last record. The budget allows 1.5 seconds per record
    // for the one-second steps.
    QTRY_COMPARE_WITH_TIMEOUT(Access::replayTimer(w), MainWindow::NoTimer, 1500 * int(records));
    // After the last of `records` records the offset equals the whole file size.
    QCOMPARE(Access::replayOffset(w), records * monlog::LogRecordSize);
    // At the end only ">>" is off. "<<" and "Auto" stay available.
    QVERIFY(replayButtons(w, true, true, false));
    QVERIFY(mainErrorText(w).isEmpty());

    // No device log is asked of a replay.
    emu.clearRecord();
    QTest::mouseClick(button(*m, "pushButtonEL"), Qt::LeftButton);
    // During replay the window refuses to ask for a device log and says so in its own error
    // dialog.
    QCOMPARE(errorText(m->errorDialog()), Monitor::noDeviceText());
    QVERIFY(emu.requests(2, 1).isEmpty());
    m->errorDialog()->hide();

    // The replayed log is the one that live logging appends to from now on.
    answerPassword(QStringLiteral("admin"));
    // A new live session on the same main window ends the replay.
    QTest::mouseClick(button(w, "pushButtonMW3"), Qt::LeftButton);
    QVERIFY(!Access::replayActive(w));
    QVERIFY2(replayButtons(w, false, false, false), "no replay paging into a live session");
    // Live logging now appends to the file that was replayed. The copy grows by one record while
    // the original log stays the same.
    QCOMPARE(logRecords(copy), records + 1);
    QCOMPARE(logRecords(log), records);
    QCOMPARE(label(*m, "textLabelMACTIP"), deviceText());
}

void TestMonitorWire::firstRateUsesThisSessionsInterval()
{
    QVERIFY(writeSettings({}));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    QVERIFY(connectDevice(w));
    auto *spin = MainWindowWidgets::find<QSpinBox>(w, "spinBoxRefr");

    answerPassword(QStringLiteral("admin"));
    // Called directly instead of by button, so the first record arrives before the next line.
    w.ShowMonitor();
    Monitor *m = Access::monitorWindow(w);
    QVERIFY(m);
    // A rate needs two samples, so the first record shows "Unknown".
    QCOMPARE(label(*m, "textLabelSPEEDI"), QStringLiteral("Unknown"));
    // Keeps the first sample so the expected rate can be worked out the same way the window does
    // it.
    const auto first = monrec::MonitorRecord(
        reinterpret_cast<const unsigned char *>(Access::monitorBuffer(w).constData()), monrec::MonitorRecordSize);
    m->close();

    // The next session of the same device, at 2 seconds: its first rate
    // counts the 2 seconds chosen now, not the 10 of the session before.
    spin->setValue(2);
    answerPassword(QStringLiteral("admin"));
    w.ShowMonitor();
    QCOMPARE(Access::refreshSeconds(w), 2);
    const auto second = monrec::MonitorRecord(
        reinterpret_cast<const unsigned char *>(Access::monitorBuffer(w).constData()), monrec::MonitorRecordSize);
    // A fresh meter is fed both samples at 2 seconds. Its second reading is the value and unit the
    // window must show; the first update only primes it.
    monrec::RateMeter meter;
    meter.update(monrec::dataInTotal(first), first.u32(monrec::off::UpTime), 2);
    const monrec::RateMeter::Reading expected =
        meter.update(monrec::dataInTotal(second), second.u32(monrec::off::UpTime), 2);
    QVERIFY(expected.known);
    QCOMPARE(label(*m, "textLabelSPEEDI"), expected.value);
    QCOMPARE(label(*m, "textLabelsuni1"), expected.unit);
}

void TestMonitorWire::changedIntervalForTicksAndRates()
{
    QVERIFY(writeSettings({}));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    QVERIFY(connectDevice(w));
    auto *spin = MainWindowWidgets::find<QSpinBox>(w, "spinBoxRefr");
    // Starts at one second so the change to 2 seconds takes effect during a running session.
    spin->setValue(1);
    answerPassword(QStringLiteral("admin"));
    w.ShowMonitor();
    Monitor *m = Access::monitorWindow(w);
    QVERIFY(m);

    // From the next accepted refresh on, the ticks come every 2 seconds and
    // each record's rate counts those 2 seconds.
    spin->setValue(2);
    // Only logins from after the change are counted. Each tick's login shows up as one (1, 3)
    // request.
    emu.clearRecord();
    QTRY_VERIFY_WITH_TIMEOUT(emu.requests(1, 3).size() >= 3, 7000);
    const QList<RecordedDatagram> logins = emu.requests(1, 3);
    // The first gap may still be the one-second tick that was already running, so only the gap
    // between the second and third logins is checked.
    const qint64 gap = logins.at(2).timeMs - logins.at(1).timeMs;
    QVERIFY2(gap >= 1900 && gap < 3000, qPrintable(QStringLiteral("ticks %1 ms apart").arg(gap)));
    QCOMPARE(Access::refreshSeconds(w), 2);

    // The rate on screen is that of the logged records: by the device's up
    // time between them, else 1 second for the tick that was already
    // running, then 2.
    const QString log = QDir(m_folder).filePath(QStringLiteral("monitor.log"));
    // Four records: the one at start-up plus one per tick up to now.
    QCOMPARE(logRecords(log), 4);
    monrec::RateMeter meter;
    monrec::RateMeter::Reading reading;
    // The interval fed with each logged record. The first only primes the meter; then come the
    // one-second tick and two 2-second ticks.
    const int seconds[] = {1, 1, 2, 2};
    for (int k = 0; k < 4; ++k) {
        QByteArray record = logRecordAt(log, k);
        // Makes the log record exactly MonitorRecordSize bytes, zero-padding if it is shorter, so
        // the record is built from a buffer of the size it is told.
        record.resize(monrec::MonitorRecordSize, '\0');
        const monrec::MonitorRecord logged(reinterpret_cast<const unsigned char *>(record.constData()),
                                           monrec::MonitorRecordSize);
        // Replaying every record through a fresh meter gives the final reading that the window
        // must show after the last refresh.
        reading = meter.update(monrec::dataInTotal(logged), logged.u32(monrec::off::UpTime), seconds[k]);
    }
    QVERIFY(reading.known);
    QCOMPARE(label(*m, "textLabelSPEEDI"), reading.value);
    QCOMPARE(label(*m, "textLabelsuni1"), reading.unit);
}

void TestMonitorWire::showMonitorOutcomes_data()
{
    QTest::addColumn<QString>("setup");
    // The "responses" column counts (1, 3) requests, the digests the device received during the
    // attempt.
    QTest::addColumn<QString>("password"); // empty: "&Cancel"
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("recovery");
    QTest::addColumn<int>("responses");
    const QString admin = QStringLiteral("admin");
    const QString unexpected =
        QStringLiteral("Tarv device sent an unexpected reply.\nPlease check connection and power source.");
    QTest::newRow("cancel") << QString() << QString() << QString() << false << 0;
    QTest::newRow("wrong password") << QString() << QStringLiteral("nimda") << wrongPasswordText() << false << 1;
    QTest::newRow("device blocked") << QStringLiteral("block 127.0.0.2") << admin << QString() << true << 1;
    // The hook replaces the first reply with a fixed byte string plus 32 'a' characters. The
    // recovery dialog must follow, with no digest sent.
    QTest::newRow("blocked in place of the challenge")
        << QStringLiteral("hook 127.0.0.2 monitor 1,0,1 replace hex:010005") + QString(32, QLatin1Char('a')) << admin
        << QString() << true << 0;
    QTest::newRow("garbage in place of the challenge")
        << QStringLiteral("hook 127.0.0.2 monitor 1,0,1 replace 7,7,7") << admin << unexpected << false << 0;
    QTest::newRow("garbage after the digest")
        << QStringLiteral("hook 127.0.0.2 monitor 1,0,3 replace 7,7,7") << admin << unexpected << false << 1;
    QTest::newRow("silent") << QStringLiteral("hook 127.0.0.2 monitor 1,0,1 drop") << admin << noReplyText() << false
                            << 0;
    QTest::newRow("silent after the digest")
        << QStringLiteral("hook 127.0.0.2 monitor 1,0,3 drop") << admin << noReplyText() << false << 1;
    // The record reply is cut to 1202 bytes. A short record counts as no reply.
    QTest::newRow("record cut short") << QStringLiteral("hook 127.0.0.2 monitor 1,0,3 length 1202") << admin
                                      << noReplyText() << false << 1;
}

void TestMonitorWire::showMonitorOutcomes()
{
    QFETCH(QString, setup);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(bool, recovery);
    QFETCH(int, responses);
    QVERIFY(writeSettings({}));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    QVERIFY(connectDevice(w));
    // Cleared after connecting, so the request counts below cover only the monitoring attempt.
    emu.clearRecord();
    if (!setup.isEmpty())
        QVERIFY2(command(emu, setup), qPrintable(setup));

    bool recoveryShown = false;
    // Set up before ShowMonitor. recoveryShown becomes true only if the recovery dialog appears.
    if (recovery)
        cancelRecovery(&recoveryShown);
    if (password.isEmpty())
        cancelPassword();
    else
        answerPassword(password);
    w.ShowMonitor();

    // Cancelling the password prompt sends nothing. Any answer sends exactly one login.
    QCOMPARE(emu.requests(1, 1).size(), password.isEmpty() ? 0 : 1);
    QCOMPARE(emu.requests(1, 3).size(), responses);
    QVERIFY(emu.requests(2, 7).isEmpty()); // "&Cancel" in the recovery dialog sends nothing
    QCOMPARE(recoveryShown, recovery);
    QCOMPARE(mainErrorText(w), message);
    // The start-up window may exist but must stay hidden when no record arrived.
    QVERIFY2(!Access::monitorWindow(w) || Access::monitorWindow(w)->isHidden(), "no record, no window");
    QCOMPARE(Access::refreshTimer(w), MainWindow::NoTimer);
    // No record was ever received, so no log file may appear in the test folder.
    QVERIFY(!QFileInfo::exists(QStringLiteral("monitor.log")));
    // A refused password and a device-block recovery both make the main window forget the
    // password.
    if (message == wrongPasswordText() || recovery)
        QVERIFY(Access::devicePassword(w).isEmpty());
}

void TestMonitorWire::refreshEnds_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<bool>("probeFirst");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("recovery");
    // windowKept says whether the monitor window still exists afterwards. keepsRunning says
    // whether the refresh timer is still running.
    QTest::addColumn<bool>("windowKept");
    QTest::addColumn<bool>("keepsRunning");
    const QString unexpected =
        QStringLiteral("Tarv device sent an unexpected reply.\nPlease check connection and power source.");
    QTest::newRow("password changed on the device") << QStringList{QStringLiteral("set 127.0.0.2 password other")}
                                                    << false << wrongPasswordText() << false << false << false;
    QTest::newRow("device blocked, recovery cancelled")
        << QStringList{QStringLiteral("block 127.0.0.2")} << false << QString() << true << false << false;
    // Exactly three refreshes are dropped, then the device answers again. Monitoring goes on and
    // the miss count returns to 0.
    QTest::newRow("three misses, then an answer")
        << QStringList{QStringLiteral("hook 127.0.0.2 monitor 1,0,1 drop count=3")} << false << QString() << false
        << true << true;
    QTest::newRow("silent for good") << QStringList{QStringLiteral("hook 127.0.0.2 monitor 1,0,1 drop count=all")}
                                     << false << noReplyText() << false << true << false;
    QTest::newRow("garbage for good") << QStringList{QStringLiteral("hook 127.0.0.2 monitor 1,0,3 replace 7,7,7 "
                                                                    "count=all")}
                                      << false << unexpected << false << true << false;
    // The refresh reads by its own rule, whatever the exchange before it did.
    QTest::newRow("silent, after a probe") << QStringList{QStringLiteral("hook 127.0.0.2 monitor 1,0,1 drop count=all")}
                                           << true << noReplyText() << false << true << false;
}

void TestMonitorWire::refreshEnds()
{
    QFETCH(QStringList, setup);
    QFETCH(bool, probeFirst);
    QFETCH(QString, message);
    QFETCH(bool, recovery);
    QFETCH(bool, windowKept);
    QFETCH(bool, keepsRunning);
    QVERIFY(writeSettings({}));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    QVERIFY(connectDevice(w));
    MainWindowWidgets::find<QSpinBox>(w, "spinBoxRefr")->setValue(1);
    answerPassword(QStringLiteral("admin"));
    w.ShowMonitor();
    // The setup commands are sent only after live monitoring is running, so the faults hit
    // refreshes and not the first login.
    QVERIFY(Access::monitorWindow(w) && Access::refreshTimer(w) != MainWindow::NoTimer);
    for (const QString &line : setup)
        QVERIFY2(command(emu, line), qPrintable(line));
    // A probe just before: its strict reads are its own.
    if (probeFirst)
        QVERIFY(w.ConnectToIP());
    bool recoveryShown = false;
    if (recovery)
        cancelRecovery(&recoveryShown);

    // Three failed refreshes in a row pass without a word.
    int mostMisses = 0;
    QElapsedTimer clock;
    clock.start();
    // Polls every 20 ms for up to 12 seconds and keeps the highest miss count seen. The loop ends
    // when the refresh stops or when the recovering row has reached 3 misses and dropped back to
    // 0.
    while (clock.elapsed() < 12000) {
        QTest::qWait(20);
        mostMisses = std::max(mostMisses, Access::refreshMisses(w));
        // While the timer runs and at most three refreshes in a row have failed, any message shown
        // fails the case.
        if (Access::refreshMisses(w) <= 3 && Access::refreshTimer(w) != MainWindow::NoTimer)
            QVERIFY2(mainErrorText(w).isEmpty(), "no message within three missed refreshes");
        if (Access::refreshTimer(w) == MainWindow::NoTimer)
            break;
        if (keepsRunning && mostMisses == 3 && Access::refreshMisses(w) == 0)
            break;
    }
    QCOMPARE(Access::refreshTimer(w) != MainWindow::NoTimer, keepsRunning);
    QCOMPARE(mainErrorText(w), message);
    QCOMPARE(recoveryShown, recovery);
    QCOMPARE(bool(Access::monitorWindow(w)), windowKept);
    if (keepsRunning)
        QCOMPARE(mostMisses, 3);
    // In every row where the window went away, the password is forgotten as well.
    if (!windowKept)
        QVERIFY(Access::devicePassword(w).isEmpty());
    // A window left open never calls the last values live once the refresh has stopped.
    if (windowKept)
        QCOMPARE(label(*Access::monitorWindow(w), "textLabelMWFileR"), keepsRunning ? liveText() : stoppedText());
}

void TestMonitorWire::oneMissKeepsMonitoring_data()
{
    QTest::addColumn<QString>("hook");
    QTest::newRow("a refresh dropped") << QStringLiteral("hook 127.0.0.2 monitor 1,0,1 drop");
    // A reply 700 ms late counts as a miss for its refresh, just as a dropped one does.
    QTest::newRow("a refresh answered late") << QStringLiteral("hook 127.0.0.2 monitor 1,0,3 delay 700");
}

void TestMonitorWire::oneMissKeepsMonitoring()
{
    QFETCH(QString, hook);
    QVERIFY(writeSettings({}));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    // After the probe, with the on-line checks of a typed address running
    // throughout: their reads and this refresh's rule are each their own.
    Monitor *m = monitorTypedDevice(w);
    QVERIFY(m);
    // Waits until the emulator has recorded a (73, 0) request on packet::DevicePort, so the hook
    // below is set while those checks run.
    QTRY_VERIFY_WITH_TIMEOUT(!emu.requests(73, 0, packet::DevicePort).isEmpty(), 3000);
    QVERIFY2(command(emu, hook), qPrintable(hook));

    int mostMisses = 0;
    QElapsedTimer clock;
    clock.start();
    // Stops at the first recovery, that is, once a miss has been counted and the count is back to
    // 0.
    while (clock.elapsed() < 8000 && Access::refreshTimer(w) != MainWindow::NoTimer) {
        QTest::qWait(20);
        mostMisses = std::max(mostMisses, Access::refreshMisses(w));
        if (mostMisses > 0 && Access::refreshMisses(w) == 0)
            break;
    }
    QVERIFY2(Access::refreshTimer(w) != MainWindow::NoTimer, "one missed refresh does not end live monitoring");
    // Exactly one miss, because the hook affects a single refresh.
    QCOMPARE(mostMisses, 1);
    QCOMPARE(Access::refreshMisses(w), 0);
    QVERIFY2(Access::pingTimer(w) != MainWindow::NoTimer, "nor the on-line checks");
    QCOMPARE(mainErrorText(w), QString());
    QCOMPARE(label(*m, "textLabelMWFileR"), liveText());
}

void TestMonitorWire::stoppedMonitoringIsNotShownLive_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Scan") << QStringLiteral("scan");
    QTest::newRow("Configure, then Cancel") << QStringLiteral("configure");
    QTest::newRow("Monitor, then Cancel") << QStringLiteral("monitor");
    QTest::newRow("Firmware, then no file") << QStringLiteral("firmware");
}

void TestMonitorWire::stoppedMonitoringIsNotShownLive()
{
    QFETCH(QString, command);
    QVERIFY(writeSettings({}));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    // A QPointer, because some of the commands below may delete the window, and the final check
    // must see that.
    QPointer<Monitor> m = monitorTypedDevice(w);
    QVERIFY(m);

    if (command == QLatin1String("scan")) {
        w.Scan();
    } else if (command == QLatin1String("configure")) {
        // Each cancel is arranged before the call that opens its prompt. The command then ends
        // without doing its work, yet monitoring must already have stopped.
        cancelPassword();
        w.Configure();
    } else if (command == QLatin1String("monitor")) {
        cancelPassword();
        w.ShowMonitor();
    } else {
        // The information message is accepted and then the file dialog is rejected, so Firmware
        // ends with no file chosen.
        whenShown<InfoMessage>(QStringLiteral("info"), [](InfoMessage *q) { q->pushButtonInf1->click(); });
        whenShown<QFileDialog>(QStringLiteral("Open file"), [](QFileDialog *files) { files->reject(); });
        w.Firmware();
    }
    // Every one of the four commands stops the refresh before its first prompt or action.
    QCOMPARE(Access::refreshTimer(w), MainWindow::NoTimer);
    // Counts logins on packet::MonitorPort only and checks them again after 1.5 seconds. No
    // refresh may slip through after the stop.
    const int logins = emu.requests(1, 1, packet::MonitorPort).size();
    QTest::qWait(1500);
    QCOMPARE(emu.requests(1, 1, packet::MonitorPort).size(), logins);
    // Closed, or saying that its values are no longer live.
    if (m && m->isVisible())
        QCOMPARE(label(*m, "textLabelMWFileR"), stoppedText());
}

void TestMonitorWire::refreshStaysWithItsDevice()
{
    QVERIFY(writeSettings({}));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText(), QStringLiteral("127.0.0.3")}), qPrintable(emu.errorString()));
    MainWindow w;
    QVERIFY(connectDevice(w));
    MainWindowWidgets::find<QSpinBox>(w, "spinBoxRefr")->setValue(1);
    answerPassword(QStringLiteral("admin"));
    w.ShowMonitor();
    Monitor *m = Access::monitorWindow(w);
    QVERIFY(m && m->isVisible());

    // Another device becomes the current one while the window watches the first.
    MainWindowWidgets::find<QLineEdit>(w, "lineEditMW1")->setText(QStringLiteral("127.0.0.3"));
    w.TimeOut(Access::pingTimer(w));
    QCOMPARE(Access::currentIP(w), 0x7F000003u);
    emu.clearRecord();
    // Two more refresh digests after the switch are enough to see which device the refresh talks
    // to.
    QTRY_VERIFY_WITH_TIMEOUT(emu.requests(1, 3).size() >= 2, 4000);
    // Every datagram since the clear, not just the logins, must go to the first device.
    for (const RecordedDatagram &d : emu.record())
        QCOMPARE(d.destination.toString(), deviceText());
    QCOMPARE(label(*m, "textLabelMACTIP"), deviceText());
    QCOMPARE(Access::monitorBuffer(w).mid(monrec::off::Address, 4), DeviceOverlay);
}

void TestMonitorWire::logNeverGoesIntoTheSettingsFile()
{
    // A name of 40 characters for the settings file itself: the file is then
    // 128 bytes long, a whole "record", and must still never take one.
    Options options;
    // Fifteen "./" make 30 characters, and "/tconf.ini" adds 10, giving 40. The path still
    // resolves to the settings file in the test folder.
    options.logName = QStringLiteral("./").repeated(15) + QStringLiteral("/tconf.ini");
    QCOMPARE(options.logName.size(), 40);
    QVERIFY(writeSettings(options));
    // Kept byte for byte, to prove that nothing was appended.
    const QByteArray settingsBefore = fileBytes(QStringLiteral("tconf.ini"));
    QCOMPARE(settingsBefore.size(), monlog::LogRecordSize);
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    QVERIFY(connectDevice(w));
    const QString refused = QStringLiteral("File %1\nisn't valid monitor log file.").arg(options.logName);

    answerPassword(QStringLiteral("admin"));
    // Monitoring still shows the record; only the logging is refused.
    w.ShowMonitor();
    QVERIFY(Access::monitorWindow(w) && Access::monitorWindow(w)->isVisible());
    QCOMPARE(mainErrorText(w), refused);
    Access::mainError(w)->hide();
    QCOMPARE(fileBytes(QStringLiteral("tconf.ini")), settingsBefore);
    // The refusal happens before the window tries to open the file, so the window's own error
    // dialog stays hidden.
    QVERIFY2(!Access::monitorWindow(w)->errorDialog()->isVisible(), "the window did not even try");
}

void TestMonitorWire::backgroundLogging()
{
    Options options;
    options.background = true;
    // useLog is off, yet background logging still writes to logName.
    options.useLog = false;
    options.logName = QStringLiteral("background.log");
    QVERIFY(writeSettings(options));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    QVERIFY(connectDevice(w));
    const QString log = QDir(m_folder).filePath(options.logName);

    // The first tick asks for the password; "&Cancel" sends nothing and the next tick asks again.
    acceptPreferences();
    w.Settings();
    QVERIFY(Access::backgroundTimer(w) != MainWindow::NoTimer);
    emu.clearRecord();
    bool asked = false;
    // Only the first prompt is cancelled. The answer set up after it is for the next tick's
    // prompt.
    whenShown<Password>(QStringLiteral("pas"), [&asked](Password *p) {
        asked = true;
        p->pushButtonPaswCan->click();
    });
    QTRY_VERIFY_WITH_TIMEOUT(asked, 3000);
    // Nothing was sent after the cancel, since the record was cleared before the first tick.
    QVERIFY(emu.record().isEmpty());
    answerPassword(QStringLiteral("admin"));
    QTRY_VERIFY_WITH_TIMEOUT(logRecords(log) >= 3, 6000);

    // Nothing is shown, and every record is a whole sample naming its device.
    QVERIFY(Access::monitorWindow(w) && Access::monitorWindow(w)->isHidden());
    QVERIFY(mainErrorText(w).isEmpty());
    QCOMPARE(QFileInfo(log).size() % monlog::LogRecordSize, 0);
    for (int k = 0; k < 3; ++k) {
        const QByteArray record = logRecordAt(log, k);
        QVERIFY2(record.mid(monlog::AddressOffset) == DeviceOverlay, "each record names its device");
        // The serial field of each record holds the emulated device's fixed value.
        QCOMPARE(record.mid(monrec::off::Serial, 6), QByteArray::fromHex("544152000002"));
        if (k > 0)
            QVERIFY2(record != logRecordAt(log, k - 1), "each tick logs a new sample");
    }
    // One login per tick, a second apart.
    const QList<RecordedDatagram> logins = emu.requests(1, 3);
    QVERIFY(logins.size() >= 3);
    for (int k = 1; k < logins.size(); ++k) {
        const qint64 gap = logins.at(k).timeMs - logins.at(k - 1).timeMs;
        QVERIFY2(gap >= 900 && gap < 2000, qPrintable(QStringLiteral("ticks %1 ms apart").arg(gap)));
    }
}

void TestMonitorWire::backgroundWaitsForADevice()
{
    Options options;
    options.background = true;
    QVERIFY(writeSettings(options));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w; // no device chosen: the current device is the broadcast address
    acceptPreferences();
    w.Settings();
    int asked = 0;
    // Every 20 ms, for 2.5 seconds, any password prompt is rejected and counted.
    QTimer refuse;
    connect(&refuse, &QTimer::timeout, [&asked] {
        if (Password *p = visibleWidget<Password>(QStringLiteral("pas"))) {
            ++asked;
            p->reject();
        }
    });
    refuse.start(20);
    QTest::qWait(2500);
    refuse.stop();
    QVERIFY2(Access::backgroundTimer(w) != MainWindow::NoTimer, "logging waits for a device");
    // One more tick is fired by hand so the count below covers it too.
    w.TimeOut(Access::backgroundTimer(w));
    QVERIFY2(asked == 0, "no password is asked for no device");
    QVERIFY(emu.record().isEmpty());
}

void TestMonitorWire::backgroundOutcomes_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("recovery");
    // True when a second prompt appears, meaning the first password was dropped after the failure.
    QTest::addColumn<bool>("askedAgain"); // the password is forgotten
    const QString unexpected =
        QStringLiteral("Tarv device sent an unexpected reply.\nPlease check connection and power source.");
    QTest::newRow("wrong password") << QString() << QStringLiteral("nimda") << wrongPasswordText() << false << true;
    QTest::newRow("device blocked") << QStringLiteral("block 127.0.0.2") << QStringLiteral("admin") << QString() << true
                                    << true;
    QTest::newRow("garbage after the digest") << QStringLiteral("hook 127.0.0.2 monitor 1,0,3 replace 7,7,7 count=all")
                                              << QStringLiteral("admin") << unexpected << false << false;
    QTest::newRow("record cut short") << QStringLiteral("hook 127.0.0.2 monitor 1,0,3 length 1202 count=all")
                                      << QStringLiteral("admin") << noReplyText() << false << false;
}

void TestMonitorWire::backgroundOutcomes()
{
    QFETCH(QString, setup);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(bool, recovery);
    QFETCH(bool, askedAgain);
    Options options;
    options.background = true;
    QVERIFY(writeSettings(options));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    QVERIFY(connectDevice(w));
    if (!setup.isEmpty())
        QVERIFY2(command(emu, setup), qPrintable(setup));

    // Every password dialog gets the row's password, every recovery dialog "&Cancel".
    int asked = 0;
    int recoveries = 0;
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        if (Password *p = visibleWidget<Password>(QStringLiteral("pas"))) {
            ++asked;
            p->lineEditPasw->setText(password);
            p->pushButtonPswOk->click();
        }
        if (BadPasw *b = visibleWidget<BadPasw>(QStringLiteral("badpass"))) {
            ++recoveries;
            b->pushButtonRW2->click();
        }
    });
    answer.start(20);
    acceptPreferences();
    w.Settings();
    // Waits until a prompt has been answered and the device has received a digest.
    QTRY_VERIFY_WITH_TIMEOUT(asked >= 1 && !emu.requests(1, 3).isEmpty(), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(mainErrorText(w), message, 1000);
    // Longer than one tick, so a forgotten password is asked for again before the count is read.
    QTest::qWait(1300); // one more tick
    answer.stop();
    QVERIFY2(Access::backgroundTimer(w) != MainWindow::NoTimer, "logging goes on");
    // Fires one more tick by hand after the answers stop, to see that it runs without failing.
    w.TimeOut(Access::backgroundTimer(w));
    QCOMPARE(recoveries > 0, recovery);
    QVERIFY(emu.requests(2, 7).isEmpty());
    QCOMPARE(asked > 1, askedAgain);
    // None of these rows ever yields a whole record, so the default log stays empty or absent.
    QCOMPARE(logRecords(QStringLiteral("monitor.log")), 0);
}

void TestMonitorWire::backgroundEndsWithASilentDevice()
{
    Options options;
    options.background = true;
    options.useLog = false;
    QVERIFY(writeSettings(options));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    QVERIFY(connectDevice(w));
    const QString log = QDir(m_folder).filePath(QStringLiteral("monitor.log"));
    acceptPreferences();
    answerPassword(QStringLiteral("admin"));
    w.Settings();
    QTRY_VERIFY_WITH_TIMEOUT(logRecords(log) >= 1, 4000);

    // Every challenge is dropped from now on, so background logging must give up on its own within
    // 5 seconds.
    QVERIFY(command(emu, QStringLiteral("hook 127.0.0.2 monitor 1,0,1 drop count=all")));
    QTRY_COMPARE_WITH_TIMEOUT(Access::backgroundTimer(w), MainWindow::NoTimer, 5000);
    QCOMPARE(mainErrorText(w), noReplyText());
    const qint64 records = logRecords(log);
    // With the timer gone, neither the log nor the emulator's record may grow over the next 2
    // seconds.
    const int requests = emu.record().size();
    QTest::qWait(2000);
    QCOMPARE(logRecords(log), records);
    QCOMPARE(emu.record().size(), requests);
}

void TestMonitorWire::oneLateSampleKeepsLogging_data()
{
    QTest::addColumn<QStringList>("hooks");
    // The challenge comes after the first read: the second read takes it.
    QTest::newRow("a late challenge") << QStringList{QStringLiteral("hook 127.0.0.2 monitor 1,0,1 delay 600")};
    // The record too: the retry for the challenge made the rest of the
    // login strict, and the record's first read misses. It is the second
    // read's to take, and nothing stops before it.
    QTest::newRow("a late challenge and a late record")
        << QStringList{QStringLiteral("hook 127.0.0.2 monitor 1,0,1 delay 600"),
                       QStringLiteral("hook 127.0.0.2 monitor 1,0,3 delay 800")};
}

void TestMonitorWire::oneLateSampleKeepsLogging()
{
    QFETCH(QStringList, hooks);
    Options options;
    options.background = true;
    options.useLog = false;
    QVERIFY(writeSettings(options));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    // The probed, typed device keeps its on-line checks running alongside background logging.
    QVERIFY(typeAndProbeDevice(w)); // the on-line checks run on the same link
    const QString log = QDir(m_folder).filePath(QStringLiteral("monitor.log"));
    acceptPreferences();
    answerPassword(QStringLiteral("admin"));
    w.Settings();
    QTRY_VERIFY_WITH_TIMEOUT(logRecords(log) >= 1, 4000);

    for (const QString &hook : hooks)
        QVERIFY2(command(emu, hook), qPrintable(hook));
    const qint64 records = logRecords(log);
    // Three more records within 8 seconds, despite the late answers.
    QTRY_VERIFY_WITH_TIMEOUT(logRecords(log) >= records + 3, 8000);
    QVERIFY2(Access::backgroundTimer(w) != MainWindow::NoTimer, "one late sample does not end background logging");
    QVERIFY2(Access::pingTimer(w) != MainWindow::NoTimer, "nor the on-line checks");
    QCOMPARE(mainErrorText(w), QString());
    // A late answer must never leave a partial record in the log.
    QCOMPARE(QFileInfo(log).size() % monlog::LogRecordSize, 0);
}

void TestMonitorWire::staleAnswersAreNotThisTicks_data()
{
    QTest::addColumn<QStringList>("hooks");
    QTest::addColumn<int>("responses"); // digests the device sees while the answers come late
    // Each comes after the tick's last read, and after the next tick began.
    // The challenge 1200 ms late reaches the next tick before that tick's
    // own, 400 ms late: a digest of it would be refused.
    QTest::newRow("a challenge later than the next tick")
        << QStringList{QStringLiteral("hook 127.0.0.2 monitor 1,0,1 delay 400 count=2"),
                       QStringLiteral("hook 127.0.0.2 monitor 1,0,1 delay 800")}
        << 0;
    // Only the record reply is late, so the digest for that tick was already sent.
    QTest::newRow("a record later than the next tick")
        << QStringList{QStringLiteral("hook 127.0.0.2 monitor 1,0,3 delay 900")} << 1;
}

// Live monitoring at one second: an answer to an earlier tick's login is
// never the answer to this one. Monitoring goes on without a word, and the
// device never sees a digest of a challenge that was not its latest.
void TestMonitorWire::staleAnswersAreNotThisTicks()
{
    QFETCH(QStringList, hooks);
    QFETCH(int, responses);
    QVERIFY(writeSettings({}));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    Monitor *m = monitorTypedDevice(w);
    QVERIFY(m);
    // Waits for two samples, so the hooks below hit refreshes and not the start-up record.
    QTRY_VERIFY_WITH_TIMEOUT(emu.status(deviceText()).value(QStringLiteral("monitorSamples")).toInt() >= 2, 4000);
    emu.clearRecord();
    for (const QString &hook : hooks)
        QVERIFY2(command(emu, hook), qPrintable(hook));
    // The tick that meets the late answer, then the ones after it; a tick
    // waits out the late answers first, so on a busy machine three more
    // logins take up to about 8 s.
    QTRY_VERIFY_WITH_TIMEOUT(emu.requests(1, 3).size() > responses + 2, 12000);
    const int samples = emu.status(deviceText()).value(QStringLiteral("monitorSamples")).toInt();
    // A further sample served proves that the refresh still reads whole records after the late
    // answers.
    QTRY_VERIFY_WITH_TIMEOUT(emu.status(deviceText()).value(QStringLiteral("monitorSamples")).toInt() > samples, 4000);
    QCOMPARE(mainErrorText(w), QString());
    QVERIFY2(Access::refreshTimer(w) != MainWindow::NoTimer && Access::monitorWindow(w), "monitoring goes on");
    QCOMPARE(label(*Access::monitorWindow(w), "textLabelMWFileR"), liveText());
    // The late answers never counted as a refused password.
    QVERIFY(!Access::devicePassword(w).isEmpty());
    // The emulator's errorLogCount staying 0 shows that it was never sent a digest of an old
    // challenge.
    QCOMPARE(emu.status(deviceText()).value(QStringLiteral("errorLogCount")).toInt(), 0);
}

void TestMonitorWire::backgroundNeverLogsIntoTheSettingsFile()
{
    Options options;
    options.background = true;
    options.useLog = false;
    QVERIFY(writeSettings(options));
    EmulatorProcess emu;
    QVERIFY2(emu.start({deviceText()}), qPrintable(emu.errorString()));
    MainWindow w;
    QVERIFY(connectDevice(w));
    acceptPreferences();
    answerPassword(QStringLiteral("admin"));
    w.Settings();
    // Logging has started on the default log before the settings are changed under it.
    QTRY_VERIFY_WITH_TIMEOUT(logRecords(QStringLiteral("monitor.log")) >= 1, 4000);

    // The settings file is edited by hand to name itself as the log (128
    // bytes long, a whole "record"); the scan table dialog reads it again.
    options.logName = QStringLiteral("./").repeated(15) + QStringLiteral("/tconf.ini");
    QVERIFY(writeSettings(options));
    const QByteArray settingsBefore = fileBytes(QStringLiteral("tconf.ini"));
    QCOMPARE(settingsBefore.size(), monlog::LogRecordSize);
    // Opening and hiding the scan table is the step that reloads the edited settings.
    w.showIPtable();
    Access::scanTableDialog(w)->hide();
    emu.clearRecord();
    // Two more ticks, so that at least one runs with the new settings.
    QTRY_VERIFY_WITH_TIMEOUT(emu.requests(1, 3).size() >= 2, 5000);
    QCOMPARE(fileBytes(QStringLiteral("tconf.ini")), settingsBefore);
    // Each tick refuses the settings file as its log and shows why.
    QCOMPARE(mainErrorText(w), QStringLiteral("File %1\nisn't valid monitor log file.").arg(options.logName));
}

void TestMonitorWire::replayRefusesBadFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message"); // %1: the path
    const QString notLog = QStringLiteral("File %1\nisn't valid monitor log file.");
    QTest::newRow("0 bytes") << QStringLiteral("empty.log") << QByteArray()
                             << QStringLiteral("File %1\nhas zero length.");
    // Both 127 and 129 bytes fail to be a whole number of records.
    QTest::newRow("127 bytes") << QStringLiteral("short.log") << QByteArray(127, '\1') << notLog;
    QTest::newRow("129 bytes") << QStringLiteral("long.log") << QByteArray(129, '\1') << notLog;
    // A whole number of records, but the settings file: it must never become the log.
    QTest::newRow("the settings file") << QStringLiteral("tconf.ini") << QByteArray() << notLog;
}

void TestMonitorWire::replayRefusesBadFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    Options options;
    // A 40-character log name makes the settings file exactly 128 bytes, the same as the
    // self-naming path does.
    options.logName = QString(40, QLatin1Char('n')); // a settings file of exactly 128 bytes
    QVERIFY(writeSettings(options));
    const QString path = QDir(m_folder).filePath(name);
    // The settings row keeps the file writeSettings made; every other row writes its own content.
    if (name != QLatin1String("tconf.ini"))
        QVERIFY(putFile(path, content));
    if (name == QLatin1String("tconf.ini"))
        QCOMPARE(QFileInfo(path).size(), qint64(monlog::LogRecordSize));
    // The file must come out of a refused replay unchanged.
    const QByteArray before = fileBytes(path);
    MainWindow w;

    chooseLog(path);
    w.FromFile();
    QCOMPARE(mainErrorText(w), message.arg(path));
    QVERIFY(!Access::replayActive(w));
    QVERIFY(replayButtons(w, false, false, false));
    QVERIFY(Access::monitorWindow(w) && Access::monitorWindow(w)->isHidden());
    // A refused file leaves the log name as the settings gave it.
    QVERIFY2(Access::settings(w).logFileName == options.logName, "a refused file never becomes the log");
    QCOMPARE(fileBytes(path), before);
}

void TestMonitorWire::replayFileShrinksOrGoes()
{
    QVERIFY(writeSettings({}));
    const QString path = QDir(m_folder).filePath(QStringLiteral("three.log"));
    // Counters 1000, 1001 and 1002, so each record can be told apart by tcpIn.
    QVERIFY(putFile(path, syntheticLog(3)));
    MainWindow w;
    auto *spin = MainWindowWidgets::find<QSpinBox>(w, "spinBoxRefr");
    spin->setValue(1);
    const QString unreadable = QStringLiteral("Record %1 of file %2\ncan't be read.");

    chooseLog(path);
    w.FromFile();
    Monitor *m = Access::monitorWindow(w);
    QVERIFY(m && m->isVisible());
    QCOMPARE(tcpIn(*m), QStringLiteral("1000"));
    // An accepted replay file becomes the log name in the settings.
    QCOMPARE(Access::settings(w).logFileName, path);

    // Shrunk to one record: the second can no longer be read, and says so.
    QVERIFY(QFile::resize(path, monlog::LogRecordSize));
    QTest::mouseClick(button(w, "pushButtonMW11"), Qt::LeftButton);
    // Records are counted from 1 in the message, so the one ">>" failed on is record 2.
    QCOMPARE(mainErrorText(w), unreadable.arg(2).arg(path));
    // The failed read leaves the offset after record 1, at one record size.
    QCOMPARE(Access::replayOffset(w), qint64(monlog::LogRecordSize));
    QVERIFY2(replayButtons(w, false, true, false), "paging goes only as far as the file now reaches");
    Access::mainError(w)->hide();

    // "Auto" on a file that goes while it runs: the tick says so and stops.
    QVERIFY(putFile(path, syntheticLog(3)));
    chooseLog(path);
    w.FromFile();
    // "Auto" shows the first record at once and starts the timer for the rest.
    QTest::mouseClick(button(w, "pushButtonMW10"), Qt::LeftButton);
    QCOMPARE(tcpIn(*m), QStringLiteral("1000"));
    QVERIFY(Access::replayTimer(w) != MainWindow::NoTimer);
    // The file goes while the timer waits, so the next tick cannot read record 2.
    QVERIFY(QFile::remove(path));
    QTRY_COMPARE_WITH_TIMEOUT(mainErrorText(w), unreadable.arg(2).arg(path), 2500);
    QCOMPARE(Access::replayTimer(w), MainWindow::NoTimer);
    // The record on screen stays the last one that was read.
    QCOMPARE(tcpIn(*m), QStringLiteral("1000"));
    QVERIFY(replayButtons(w, false, false, false));
    Access::mainError(w)->hide();
    // With every button off, the arrow key must not try a read that would raise another message.
    QTest::keyClick(&w, Qt::Key_Right);
    QVERIFY(mainErrorText(w).isEmpty());
}

void TestMonitorWire::replayKeepsItsFile()
{
    QVERIFY(writeSettings({}));
    const QString path = QDir(m_folder).filePath(QStringLiteral("three.log"));
    QVERIFY(putFile(path, syntheticLog(3)));
    // A different log with counters 7000 and up, so any read from the wrong file would show up in
    // tcpIn.
    QByteArray other;
    for (int k = 0; k < 3; ++k)
        other += syntheticRecord(7000 + quint32(k));
    QVERIFY(putFile(QStringLiteral("monitor.log"), other));
    MainWindow w;
    chooseLog(path);
    w.FromFile();
    Monitor *m = Access::monitorWindow(w);
    QVERIFY(m);
    QCOMPARE(tcpIn(*m), QStringLiteral("1000"));

    // The preferences name another log for later logging; the replay on
    // screen still pages through its own file.
    acceptPreferences();
    w.Settings();
    // The accepted preferences name monitor.log for later logging.
    QCOMPARE(Access::settings(w).logFileName, QStringLiteral("monitor.log"));
    QTest::mouseClick(button(w, "pushButtonMW11"), Qt::LeftButton);
    // ">>" still reads three.log: 1001, not 7001.
    QCOMPARE(tcpIn(*m), QStringLiteral("1001"));

    // With the window closed the arrow keys do nothing.
    m->close();
    QTest::keyClick(&w, Qt::Key_Right);
    // Two record sizes: the offset after record 1 is unchanged by the ignored key.
    QCOMPARE(Access::replayOffset(w), qint64(2 * monlog::LogRecordSize));
    QVERIFY(m->isHidden());
    // ">>" shows it again with the next record.
    QTest::mouseClick(button(w, "pushButtonMW11"), Qt::LeftButton);
    QVERIFY(m->isVisible());
    // ">>" shows the hidden window again with the record that follows.
    QCOMPARE(tcpIn(*m), QStringLiteral("1002"));
}

void TestMonitorWire::autoOnASingleRecord()
{
    QVERIFY(writeSettings({}));
    const QString path = QDir(m_folder).filePath(QStringLiteral("one.log"));
    QVERIFY(putFile(path, syntheticLog(1)));
    MainWindow w;
    MainWindowWidgets::find<QSpinBox>(w, "spinBoxRefr")->setValue(1);
    chooseLog(path);
    w.FromFile();
    // With one record, only "Auto" is on.
    QVERIFY(replayButtons(w, false, true, false));
    QTest::mouseClick(button(w, "pushButtonMW10"), Qt::LeftButton);
    // "Auto" shows the only record at once.
    QCOMPARE(tcpIn(*Access::monitorWindow(w)), QStringLiteral("1000"));
    // Nothing follows the only record: no tick reads past the end.
    QCOMPARE(Access::replayTimer(w), MainWindow::NoTimer);
    // A wait longer than the one-second step, to be sure no later tick tries to read record 2.
    QTest::qWait(1500);
    QVERIFY(mainErrorText(w).isEmpty());
    QVERIFY(replayButtons(w, false, true, false));
}

void TestMonitorWire::replayWindowEndsWithTheMainWindow()
{
    QVERIFY(writeSettings({}));
    const QString path = QDir(m_folder).filePath(QStringLiteral("one.log"));
    QVERIFY(putFile(path, syntheticLog(1)));
    // Made on the heap so the case can delete it and check that the monitor window goes with it.
    auto *w = new MainWindow;
    w->show();
    // A replay after the start-up window was deleted builds a new one.
    w->CloseMon();
    QVERIFY(!Access::monitorWindow(*w));
    chooseLog(path);
    w->FromFile();
    QPointer<Monitor> m = Access::monitorWindow(*w);
    QVERIFY(m && m->isVisible());
    // The new window has the main window as its parent.
    QCOMPARE(m->parent(), w);

    // The program ends when no visible window is left that stands on its
    // own: a window with a parent window does not keep it running.
    const auto windowsOnTheirOwn = [] {
        int n = 0;
        for (const QWindow *window : QGuiApplication::topLevelWindows())
            if (window->isVisible() && !window->transientParent())
                ++n;
        return n;
    };
    // Only the main window counts; the visible monitor window has a transient parent.
    QCOMPARE(windowsOnTheirOwn(), 1);
    w->close();
    QCOMPARE(windowsOnTheirOwn(), 0);
    delete w;
    // Deleting the main window also deleted its child monitor window, so the QPointer is now null.
    QVERIFY(m.isNull());
}

// Builds the application object and runs every test slot in order. The .moc include after it is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMonitorWire)
#include "tst_monitorwire.moc"
