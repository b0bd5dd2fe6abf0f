// The main window against emulated devices: the form at start, the on-line
// check of a typed address, the probe and the device search. Runs inside its
// own network namespace (tests/netns-run.sh).
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include "app/mainwindow.h"
#include "dialogs/messageerr.h"
#include "dialogs/password.h"
#include "dialogs/tarvabout.h"
#include "emulator/client/emulatorprocess.h"
#include "link/devicepacket.h"
#include "link/devicesocket.h"
#include "link/settingsrecord.h"
#include "support/dialogwatch.h"
#include "support/mainwindowaccess.h"
#include "support/testfiles.h"

namespace
{
QList<RecordedDatagram> requestsTo(const EmulatorProcess &emu, const QString &address, std::uint8_t type,
                                   std::uint8_t sub)
{
    QList<RecordedDatagram> out;
    for (const RecordedDatagram &d : emu.requests(type, sub))
        if (d.destination.toString() == address)
            out.append(d);
    return out;
}

using Access = MainWindowTestAccess;
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { dialogGuard.stop(); }
    void startsIdle();
    void onlineCheck();
    void onlineCheckIgnoresOtherSenders();
    void probe_data();
    void probe();
    void scanListsBroadcastAndTableDevices();
    void scanReportsWhenNothingListed();
    void secondScanJudgesRepeatsAfresh();
    void scanListsSingleDevicesWithNamesInTheirDatagram();
    void keysReachCommandsAfterScan_data();
    void keysReachCommandsAfterScan();
    void addressFieldShowsWholeAddresses();

private:
    QTemporaryDir m_dir;
    UnexpectedDialogGuard dialogGuard;
};

void TestMainWindow::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
    QVERIFY(m_dir.isValid());
}

void TestMainWindow::init()
{
    dialogGuard.start();
    // Every test starts in an empty folder: the window writes its own settings.
    QVERIFY(!enterTestFolder(m_dir).isEmpty());
}

void TestMainWindow::startsIdle()
{
    MainWindow w;
    const MainWindowWidgets ui(w);
    QCOMPARE(ui.MainTable->rowCount(), 20);
    QCOMPARE(ui.MainTable->columnCount(), 5);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 5; ++c)
            QVERIFY(ui.cell(r, c).isEmpty());
    QVERIFY2(ui.deviceButtonsEnabled(false), "device buttons start disabled");
    QVERIFY(ui.textLabelOFF->text().contains(QLatin1String("OFF Line")));
    QCOMPARE(ui.spinBoxRefr->value(), 10);
    QCOMPARE(Access::pingTimer(w), MainWindow::NoTimer);
    QCOMPARE(Access::backgroundTimer(w), MainWindow::NoTimer);
    QCOMPARE(QFileInfo(QStringLiteral("tconf.ini")).size(), qint64(88));
    QCOMPARE(Access::currentIP(w), 0xFFFFFFFFu);
}

void TestMainWindow::onlineCheck()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2")}), qPrintable(emu.errorString()));
    MainWindow w;
    const MainWindowWidgets ui(w);
    w.show();
    QTest::keyClicks(ui.lineEditMW1, QStringLiteral("127.0.0.2"));
    const qint64 typed = EmulatorProcess::monotonicMs();
    QCOMPARE(ui.lineEditMW1->text(), QStringLiteral("127.0.0.2"));
    QVERIFY(ui.textLabelOFF->text().contains(QLatin1String("Checking...")));
    QCOMPARE(Access::currentIP(w), 0x7F000002u);
    QVERIFY2(ui.deviceButtonsEnabled(false), "typing an address does not enable the buttons");

    QTRY_VERIFY_WITH_TIMEOUT(ui.textLabelOFF->text().contains(QLatin1String("ON Line")), 3000);
    QVERIFY(emu.waitForRecord(1, 1000));
    QTRY_VERIFY_WITH_TIMEOUT(requestsTo(emu, QStringLiteral("127.0.0.2"), 73, 0).size() >= 2, 4000);
    const auto checks = requestsTo(emu, QStringLiteral("127.0.0.2"), 73, 0);
    QCOMPARE(checks.at(0).bytes.size(), 1203);
    QCOMPARE(checks.at(0).destinationPort, quint16(30213));
    QCOMPARE(checks.at(0).bytes.mid(3), QByteArray(1200, '\0'));
    const qint64 first = checks.at(0).timeMs - typed;
    const qint64 second = checks.at(1).timeMs - checks.at(0).timeMs;
    QVERIFY2(first >= 900 && first < 1400, qPrintable(QStringLiteral("first check after %1 ms").arg(first)));
    QVERIFY2(second >= 1900 && second < 2500, qPrintable(QStringLiteral("next check after %1 ms").arg(second)));

    // The device falls silent: the next check fails and the checks end.
    QCOMPARE(emu.command(QStringLiteral("hook 127.0.0.2 30213 73,0,0 drop count=all")).left(2), QStringLiteral("ok"));
    QTRY_VERIFY_WITH_TIMEOUT(ui.textLabelOFF->text().contains(QLatin1String("OFF Line")), 4000);
    QCOMPARE(Access::pingTimer(w), MainWindow::NoTimer);
}

void TestMainWindow::onlineCheckIgnoresOtherSenders()
{
    // Nothing lives at 127.0.0.9; another address keeps sending a DeviceInfo
    // for it through the first check and past the time a second would come.
    QUdpSocket other;
    QVERIFY(other.bind(QHostAddress(QStringLiteral("127.0.0.5")), 0));
    MainWindow w;
    const MainWindowWidgets ui(w);
    ui.lineEditMW1->setText(QStringLiteral("127.0.0.9"));
    QVERIFY(ui.textLabelOFF->text().contains(QLatin1String("Checking...")));
    QByteArray info = packet::makeRequest(packet::DeviceInfo, 51);
    info[3] = 127;
    info[6] = 9;
    const quint16 port = Access::link(w).localPort();
    QTimer sender;
    connect(&sender, &QTimer::timeout, [&] { other.writeDatagram(info, QHostAddress::LocalHost, port); });
    sender.start(100);

    // Clock time, not a count of polling steps: each check blocks the loop
    // for up to 500 ms.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3500) {
        QTest::qWait(10);
        QVERIFY2(
            !ui.textLabelOFF->text().contains(QLatin1String("ON Line")),
            qPrintable(QStringLiteral("\"ON Line\" for another sender's answer after %1 ms").arg(clock.elapsed())));
    }
    QVERIFY2(ui.textLabelOFF->text().contains(QLatin1String("OFF Line")), "the first check found no answer");
    QCOMPARE(Access::pingTimer(w), MainWindow::NoTimer);
}

void TestMainWindow::probe_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("hook");
    QTest::addColumn<bool>("direct");
    QTest::addColumn<bool>("noReplyMessage");
    QTest::addColumn<bool>("checksEnd"); // the on-line checks end: only with the no-reply message
    QTest::newRow("answers") << QStringLiteral("127.0.0.2") << QString() << true << false << false;
    QTest::newRow("answers after 300 ms")
        << QStringLiteral("127.0.0.2") << QStringLiteral("hook 127.0.0.2 30213 1,0,1 delay 300") << true << false
        << false;
    QTest::newRow("answers blocked") << QStringLiteral("127.0.0.2")
                                     << QStringLiteral("hook 127.0.0.2 30213 1,0,1 replace 1,0,5") << false << false
                                     << false;
    QTest::newRow("silent") << QStringLiteral("127.0.0.9") << QString() << false << true << true;
    QTest::newRow("two-byte answer") << QStringLiteral("127.0.0.2")
                                     << QStringLiteral("hook 127.0.0.2 30213 1,0,1 length 2") << false << true << true;
}

void TestMainWindow::probe()
{
    QFETCH(QString, address);
    QFETCH(QString, hook);
    QFETCH(bool, direct);
    QFETCH(bool, noReplyMessage);
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2")}), qPrintable(emu.errorString()));
    if (!hook.isEmpty())
        QCOMPARE(emu.command(hook).left(2), QStringLiteral("ok"));

    MainWindow w;
    const MainWindowWidgets ui(w);
    ui.lineEditMW1->setText(address);
    QVERIFY(Access::pingTimer(w) != MainWindow::NoTimer);
    QVERIFY(w.ConnectToIP());
    QCOMPARE(Access::tableMode(w), !direct);
    QVERIFY(ui.deviceButtonsEnabled(direct));
    QCOMPARE(Access::mainError(w)->isVisible(), noReplyMessage);
    if (noReplyMessage)
        QCOMPARE(Access::mainError(w)->textLabelMeEr->text(),
                 QStringLiteral("There is no reply from tarv device.\nPlease check connection and power source."));
    QFETCH(bool, checksEnd);
    QCOMPARE(Access::pingTimer(w) == MainWindow::NoTimer, checksEnd);

    if (address == QLatin1String("127.0.0.2")) {
        const auto logins = requestsTo(emu, address, 1, 1);
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins.at(0).bytes.size(), 1203);
        QVERIFY2(requestsTo(emu, address, 1, 3).isEmpty(), "the probe never answers the challenge");
    }

    // A click on an empty row neither changes the device nor the buttons in direct mode.
    ui.MainTable->setCurrentCell(5, 1);
    QVERIFY(ui.deviceButtonsEnabled(direct));
}

void TestMainWindow::scanListsBroadcastAndTableDevices()
{
    // 127.0.0.4 misses the broadcast and is found through the scan table.
    SettingsRecord settings = SettingsRecord::mainWindowDefaults();
    const unsigned char entry[4] = {127, 0, 0, 4};
    // The last entry: asked although the broadcast already found two devices.
    std::copy(entry, entry + 4, settings.ScanIpTable + 76);
    QVERIFY(writeSettingsFile(settingsFilePath(), settings));

    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3,name=Yard bridge,snr=17,channel=11"),
                        QStringLiteral("127.0.0.4,firmware=1.12.3")}),
             qPrintable(emu.errorString()));
    QCOMPARE(emu.command(QStringLiteral("hook 127.0.0.4 30213 73,0,0 drop count=1")).left(2), QStringLiteral("ok"));
    // The largest datagram the search reads.
    QCOMPARE(emu.command(QStringLiteral("hook 127.0.0.3 30213 73,0,0 length 12288")).left(2), QStringLiteral("ok"));

    MainWindow w;
    const MainWindowWidgets ui(w);
    w.Scan();
    QStringList firstTwo = {ui.cell(0, 1), ui.cell(1, 1)};
    firstTwo.sort();
    QCOMPARE(firstTwo, QStringList({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}));
    const int yard = ui.cell(0, 1) == QLatin1String("127.0.0.3") ? 0 : 1;
    QCOMPARE(ui.cell(yard, 0), QStringLiteral("Yard bridge"));
    QCOMPARE(ui.cell(yard, 2), QStringLiteral("1.2.3"));
    QCOMPARE(ui.cell(yard, 3), QStringLiteral("17 of 92 dB"));
    QCOMPARE(ui.cell(yard, 4), QStringLiteral("11"));
    QCOMPARE(ui.cell(2, 1), QStringLiteral("127.0.0.4"));
    QCOMPARE(ui.cell(2, 2), QStringLiteral("011203")); // the table phase writes no dots
    QVERIFY(ui.cell(3, 1).isEmpty());
    QVERIFY2(!Access::mainError(w)->isVisible(), "devices were found");

    // The first row is the current device, its serial the serial text.
    QCOMPARE(ui.MainTable->currentRow(), 0);
    QCOMPARE(Access::currentIP(w), ui.cell(0, 1) == QLatin1String("127.0.0.2") ? 0x7F000002u : 0x7F000003u);
    QCOMPARE(Access::serialText(w), QStringLiteral("54415200000") + ui.cell(0, 1).right(1));
    QVERIFY(ui.deviceButtonsEnabled(true));
    ui.MainTable->setCurrentCell(2, 0);
    QCOMPARE(Access::currentIP(w), 0x7F000004u);
    QCOMPARE(Access::serialText(w), QStringLiteral("544152000004"));

    const auto tableQueries = requestsTo(emu, QStringLiteral("127.0.0.4"), 73, 0);
    QCOMPARE(tableQueries.size(), 1);
    QCOMPARE(tableQueries.at(0).bytes.size(), 1200);
    const auto broadcasts = requestsTo(emu, QStringLiteral("255.255.255.255"), 73, 0);
    QVERIFY(!broadcasts.isEmpty());
    QCOMPARE(broadcasts.at(0).bytes.size(), 1203);

    // A click on an empty row disables the buttons and keeps the device.
    ui.MainTable->setCurrentCell(7, 0);
    QCOMPARE(Access::currentIP(w), 0x7F000004u);
    QVERIFY(ui.deviceButtonsEnabled(false));
}

void TestMainWindow::scanReportsWhenNothingListed()
{
    // The only answer is no DeviceInfo: nothing is listed, and the user is told.
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2")}), qPrintable(emu.errorString()));
    QCOMPARE(emu.command(QStringLiteral("hook 127.0.0.2 30213 73,0,0 replace 1,0,4 count=all")).left(2),
             QStringLiteral("ok"));
    MainWindow w;
    const MainWindowWidgets ui(w);
    w.Scan();
    QVERIFY(ui.cell(0, 1).isEmpty());
    QVERIFY(Access::mainError(w)->isVisible());
    QCOMPARE(Access::mainError(w)->textLabelMeEr->text(),
             QStringLiteral("No Tarv device found.\nPlease check connection and power source."));
    QVERIFY(ui.deviceButtonsEnabled(false));
}

void TestMainWindow::secondScanJudgesRepeatsAfresh()
{
    // The first search lists 127.0.0.4 last, from the scan table; the second
    // hears the same reply first in its broadcast phase and must list it.
    SettingsRecord settings = SettingsRecord::mainWindowDefaults();
    const unsigned char entry[4] = {127, 0, 0, 4};
    std::copy(entry, entry + 4, settings.ScanIpTable);
    QVERIFY(writeSettingsFile(settingsFilePath(), settings));
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.4")}), qPrintable(emu.errorString()));
    QCOMPARE(emu.command(QStringLiteral("hook 127.0.0.4 30213 73,0,0 drop count=1")).left(2), QStringLiteral("ok"));

    MainWindow w;
    const MainWindowWidgets ui(w);
    w.Scan();
    QCOMPARE(ui.cell(0, 2), QStringLiteral("010203"));
    QVERIFY(ui.cell(1, 1).isEmpty());
    w.Scan();
    QCOMPARE(ui.cell(0, 1), QStringLiteral("127.0.0.4"));
    QCOMPARE(ui.cell(0, 2), QStringLiteral("1.2.3")); // heard in the broadcast phase
}

void TestMainWindow::scanListsSingleDevicesWithNamesInTheirDatagram()
{
    // 127.0.0.2's reply ends two bytes into its 14-character name;
    // 127.0.0.3 claims the broadcast address and must never be selectable.
    EmulatorProcess emu;
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}), qPrintable(emu.errorString()));
    QCOMPARE(emu.command(QStringLiteral("hook 127.0.0.2 30213 73,0,0 length 20")).left(2), QStringLiteral("ok"));
    QCOMPARE(emu.command(QStringLiteral("hook 127.0.0.3 30213 73,0,0 replace 73,0,0,255,255,255,255,40")).left(2),
             QStringLiteral("ok"));
    MainWindow w;
    const MainWindowWidgets ui(w);
    w.Scan();
    QCOMPARE(ui.cell(0, 1), QStringLiteral("127.0.0.2"));
    QCOMPARE(ui.cell(0, 0), QStringLiteral("Ta"));
    QCOMPARE(ui.cell(0, 2), QStringLiteral("1.2.3"));
    QVERIFY2(ui.cell(1, 1).isEmpty(), "a DeviceInfo naming the broadcast address is not listed");
    QCOMPARE(Access::currentIP(w), 0x7F000002u);
}

void TestMainWindow::keysReachCommandsAfterScan_data()
{
    QTest::addColumn<bool>("byShortcut");
    QTest::newRow("Scan clicked") << false;
    QTest::newRow("Alt+S") << true;
}

void TestMainWindow::keysReachCommandsAfterScan()
{
    // Keys go through the window as a user's would: to its focus widget,
    // and to the shortcuts only while the window is the active one.
    QFETCH(bool, byShortcut);
    EmulatorProcess emu;
    // Names a typed password could run into: typing must not select them either.
    QVERIFY2(emu.start({QStringLiteral("127.0.0.2,name=Admin office"), QStringLiteral("127.0.0.3,name=Admin yard"),
                        QStringLiteral("127.0.0.4,name=Admin lab")}),
             qPrintable(emu.errorString()));
    MainWindow w;
    const MainWindowWidgets ui(w);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QWindow *window = w.windowHandle();
    if (byShortcut)
        QTest::keyClick(window, Qt::Key_S, Qt::AltModifier);
    else
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("pushButtonMW1")), Qt::LeftButton);
    // A shortcut clicks its button a moment later.
    QTRY_VERIFY_WITH_TIMEOUT(!ui.cell(2, 1).isEmpty(), 20000);
    QTRY_VERIFY2_WITH_TIMEOUT(QApplication::activeWindow() == &w, "the main window is active after a search", 2000);

    // A password typed for a dialog that is not there changes nothing.
    QStringList rows;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            rows << ui.cell(r, c);
    const std::uint32_t current = Access::currentIP(w);
    for (char c : QByteArray("admin3"))
        QTest::keyClick(window, c);
    QTest::keyClick(window, Qt::Key_Return);
    QStringList after;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            after << ui.cell(r, c);
    QCOMPARE(after, rows);
    QCOMPARE(ui.MainTable->currentRow(), 0);
    QCOMPARE(Access::currentIP(w), current);

    // Each command's shortcut works at once. The platform of the tests
    // gives the activation back to no window when a dialog closes; a window
    // manager gives it to the dialog's parent, and so does the test.
    for (Qt::Key key : {Qt::Key_C, Qt::Key_D, Qt::Key_M}) {
        bool asked = false;
        whenShown<Password>(QStringLiteral("pas"), [&asked](Password *p) {
            asked = true;
            p->pushButtonPaswCan->click();
        });
        QTest::keyClick(window, key, Qt::AltModifier);
        QTRY_VERIFY2_WITH_TIMEOUT(asked, qPrintable(QKeySequence(key | Qt::AltModifier).toString()), 3000);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    QTest::keyClick(window, Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY2_WITH_TIMEOUT(visibleWidget<TarvAbout>(QStringLiteral("about")), "Alt+A opens the about box", 3000);
    visibleWidget<TarvAbout>(QStringLiteral("about"))->close();
}

void TestMainWindow::addressFieldShowsWholeAddresses()
{
    MainWindow w;
    const MainWindowWidgets ui(w);
    w.show(); // at the size it opens with
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QLineEdit *field = ui.lineEditMW1;
    // Only the display is looked at: no on-line check starts.
    const QSignalBlocker quiet(field);
    for (const QString &address :
         {QStringLiteral("192.168.100.200"), QStringLiteral("255.255.255.255"), QStringLiteral("188.188.188.188")}) {
        // Where the cursor stands before the first and after the last digit:
        // when the field must scroll to show the end, the first digit is
        // cut off and the two lie closer than the text is wide.
        field->setText(address);
        field->setCursorPosition(0);
        field->grab();
        const int start = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        field->setCursorPosition(int(address.size()));
        field->grab();
        const int end = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        const int textWidth = field->fontMetrics().horizontalAdvance(address);
        QVERIFY2(end - start >= textWidth - 1, qPrintable(QStringLiteral("%1: %2 of %3 pixels shown in a field %4 wide")
                                                              .arg(address)
                                                              .arg(end - start)
                                                              .arg(textWidth)
                                                              .arg(field->width())));
    }
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
