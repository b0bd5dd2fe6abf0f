// The main window's settings, preferences and debug-settings slots. Sends no
// device traffic.
#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "app/mainwindow.h"
#include "dialogs/debsettings.h"
#include "dialogs/iptable.h"
#include "dialogs/preferences.h"
#include "link/addresstext.h"
#include "link/settingsrecord.h"
#include "support/dialogwatch.h"
#include "support/fifoguard.h"
#include "support/mainwindowaccess.h"
#include "support/testfiles.h"

using Access = MainWindowTestAccess;

class TestMainSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // Stops the guard that init() started, so it covers exactly one test function at a time.
    void cleanup() { dialogGuard.stop(); }
    void settingsStartAndStopBackgroundTimer();
    void monitoringSwitchedOnTwiceRunsOneTimer();
    void cancelledPreferencesChangeNothing();
    void scanTableShowsTheFileTable();
    void debugSettings_data();
    void debugSettings();
    void debugPacketFileMustBeARegularFile_data();
    void debugPacketFileMustBeARegularFile();

private:
    // Shared by every test; init() enters it again before each one, and the tests below open
    // tconf.ini by a relative name.
    QTemporaryDir m_dir;
    // Runs from init() to cleanup(), spanning each test function.
    UnexpectedDialogGuard dialogGuard;
};

void TestMainSettings::init()
{
    dialogGuard.start();
    // enterTestFolder gives an empty string on failure, which stops the test before a window is
    // built.
    QVERIFY(!enterTestFolder(m_dir).isEmpty());
}

void TestMainSettings::settingsStartAndStopBackgroundTimer()
{
    MainWindow w;
    QCOMPARE(Access::backgroundTimer(w), MainWindow::NoTimer); // never started at start-up
    // The callback must be registered before Settings() runs, because the dialog is only driven
    // from inside it.
    whenShown<Preferences>(QStringLiteral("setdialog"), [](Preferences *p) {
        p->checkBoxSE1->setChecked(true);
        p->radioButtonSE1->setChecked(true); // seconds
        p->spinBoxSE1->setValue(45);
        // pushButtonSE2 accepts the dialog; pushButtonSE3, used in
        // cancelledPreferencesChangeNothing, cancels it.
        p->pushButtonSE2->click();
    });
    w.Settings();
    QVERIFY(Access::backgroundTimer(w) != MainWindow::NoTimer);
    QCOMPARE(int(Access::settings(w).bgMonitoring), 1);
    QCOMPARE(int(Access::settings(w).saveInterval), 45);
    // With seconds selected, the interval is the spin box value times 1000: 45 gives 45000 ms.
    QCOMPARE(Access::settings(w).backgroundIntervalMs(), 45000);

    // Accepted again with monitoring off: the running timer stops.
    whenShown<Preferences>(QStringLiteral("setdialog"), [](Preferences *p) {
        p->checkBoxSE1->setChecked(false);
        p->pushButtonSE2->click();
    });
    w.Settings();
    QCOMPARE(Access::backgroundTimer(w), MainWindow::NoTimer);
    QCOMPARE(int(Access::settings(w).bgMonitoring), 0);
}

void TestMainSettings::monitoringSwitchedOnTwiceRunsOneTimer()
{
    MainWindow w;
    // Accepts twice with monitoring on: 45 s first, then 30 s, without switching monitoring off in
    // between.
    for (int interval : {45, 30}) {
        whenShown<Preferences>(QStringLiteral("setdialog"), [interval](Preferences *p) {
            p->checkBoxSE1->setChecked(true);
            p->radioButtonSE1->setChecked(true); // seconds
            p->spinBoxSE1->setValue(interval);
            p->pushButtonSE2->click();
        });
        w.Settings();
    }
    QList<int> logging;
    // The window's timers and those of the objects it owns.
    QList<QObject *> owners = w.findChildren<QObject *>();
    owners << &w;
    for (QObject *owner : owners)
        for (const QAbstractEventDispatcher::TimerInfo &t :
             QAbstractEventDispatcher::instance()->registeredTimers(owner))
            if (t.interval == 45000 || t.interval == 30000)
                logging << t.interval;
    // A single 30000 entry means the 45 s timer was stopped when the second one started.
    QCOMPARE(logging, QList<int>({30000}));
    QVERIFY(Access::backgroundTimer(w) != MainWindow::NoTimer);
}

void TestMainSettings::cancelledPreferencesChangeNothing()
{
    MainWindow w;
    // The file is read before the dialog opens; cancelling must leave it byte for byte unchanged.
    const QByteArray before = fileBytes(QStringLiteral("tconf.ini"));
    whenShown<Preferences>(QStringLiteral("setdialog"), [](Preferences *p) {
        p->checkBoxSE1->setChecked(true);
        // The box is ticked and then cancelled, so no timer may start even though monitoring was
        // switched on in the dialog.
        p->pushButtonSE3->click();
    });
    w.Settings();
    QCOMPARE(Access::backgroundTimer(w), MainWindow::NoTimer);
    QVERIFY(QFileInfo::exists(QStringLiteral("tconf.ini")));
    QCOMPARE(fileBytes(QStringLiteral("tconf.ini")), before);
}

void TestMainSettings::scanTableShowsTheFileTable()
{
    MainWindow w;
    // Another program (or an earlier session) changed the file meanwhile.
    const unsigned char table[settingsfile::TableSize] = {10, 1, 2, 3};
    QVERIFY(patchScanTable(settingsFilePath(), table));
    w.showIPtable();
    QVERIFY(Access::scanTableDialog(w)->isVisible());
    // Both checks pass only if showIPtable reads the file again instead of using the copy loaded
    // at start-up.
    QCOMPARE(int(Access::settings(w).ScanIpTable[0]), 10);
    auto *first = Access::scanTableDialog(w)->findChild<QLineEdit *>(QStringLiteral("lineEditSecIP"));
    QVERIFY(first);
    QCOMPARE(first->text(), QStringLiteral("10.1.2.3"));
    Access::scanTableDialog(w)->hide();
}

void TestMainSettings::debugSettings_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("scanPort");
    QTest::addColumn<bool>("result");
    QTest::addColumn<quint32>("currentIP");
    QTest::addColumn<int>("port");
    // Empty strings leave the dialog's fields as they are, so this row checks the values the
    // window starts with.
    QTest::newRow("initial values") << QString() << QString() << true << quint32(0xC0A80101) << 30213;
    // "4962" gives port 18786, which is 0x4962: the scan port field is read as hexadecimal.
    QTest::newRow("other port") << QStringLiteral("127.0.0.5") << QStringLiteral("4962") << true << quint32(0x7F000005)
                                << 18786;
    // An octet above 255 makes DebugSettings return false, and the address and scan port both end
    // up 0.
    QTest::newRow("refused address") << QStringLiteral("300.1.1.1") << QStringLiteral("1G") << false << quint32(0) << 0;
}

void TestMainSettings::debugSettings()
{
    QFETCH(QString, address);
    QFETCH(QString, scanPort);
    QFETCH(bool, result);
    QFETCH(quint32, currentIP);
    QFETCH(int, port);
    MainWindow w;
    whenShown<DebSettings>(QStringLiteral("deb"), [&](DebSettings *d) {
        if (!address.isEmpty())
            d->lineEditDW1->setText(address);
        if (!scanPort.isEmpty())
            d->lineEditDW2->setText(scanPort);
        d->pushButtonDW1->click();
    });
    QCOMPARE(w.DebugSettings(), result);
    QCOMPARE(Access::currentIP(w), currentIP);
    QCOMPARE(int(Access::scanPort(w)), port);
    // The password check port is the same in every row, whatever the dialog was given.
    QCOMPARE(int(Access::passwordCheckPort(w)), 18761);
    unsigned char bytes[4];
    IPtoBytes(currentIP, bytes);
    // currentIPBytes must match IPtoBytes applied to currentIP, so the numeric address and its
    // byte form stay in step.
    QCOMPARE(Access::currentIPBytes(w), QByteArray(reinterpret_cast<char *>(bytes), 4));
}

void TestMainSettings::debugPacketFileMustBeARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("request");
    // Only the regular file yields a request: its four bytes are read back unchanged.
    QTest::newRow("regular file") << QStringLiteral("file") << QByteArray("\x03\x00\x01\x7f", 4);
    QTest::newRow("FIFO") << QStringLiteral("fifo") << QByteArray();
    QTest::newRow("folder") << QStringLiteral("folder") << QByteArray();
}

void TestMainSettings::debugPacketFileMustBeARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, request);
    // A folder of its own, so the FIFO or directory named packet.bin never lands in m_dir.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("packet.bin"));
    // Holds the FIFO until the end of the test; it stays empty for the other two kinds.
    std::unique_ptr<FifoGuard> fifo;
    if (kind == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(request);
    } else if (kind == QLatin1String("fifo")) {
        fifo = std::make_unique<FifoGuard>(path);
        QVERIFY(fifo->isValid());
    } else {
        // The path becomes a directory rather than a file.
        QVERIFY(QDir().mkpath(path));
    }
    MainWindow w;
    Access::setPacketFile(w, path);
    // Nothing waits for a writer: a FIFO or a folder gives no request at all.
    QCOMPARE(Access::developerRequest(w), request);
    // blocked() is asked only in the FIFO row, the only one where a read could wait for a writer.
    if (fifo)
        QVERIFY2(!fifo->blocked(), "the request was read from a FIFO");
}

QTEST_MAIN(TestMainSettings)
#include "tst_mainsettings.moc"
