// The main window's settings, preferences and debug-settings slots. Sends no
// device traffic.
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "app/mainwindow.h"
#include "dialogs/debsettings.h"
#include "dialogs/iptable.h"
#include "dialogs/preferences.h"
#include "link/addresstext.h"
#include "link/settingsrecord.h"
#include "support/dialogwatch.h"
#include "support/testfiles.h"

class TestMainSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void settingsStartAndStopBackgroundTimer();
    void cancelledPreferencesChangeNothing();
    void scanTableShowsTheFileTable();
    void debugSettings_data();
    void debugSettings();

private:
    // A temporary folder that init enters before each test, so that tconf.ini and any other file
    // the window writes land there.
    QTemporaryDir m_dir;
};

void TestMainSettings::init()
{
    // enterTestFolder gives an empty path when it fails, which stops the test at this point.
    QVERIFY(!enterTestFolder(m_dir).isEmpty());
}

void TestMainSettings::settingsStartAndStopBackgroundTimer()
{
    MainWindow w;
    QCOMPARE(w.backgroundTimer, MainWindow::NoTimer); // never started at start-up
    // The callback runs on the Preferences dialog named setdialog when Settings() shows it. It
    // sets the fields and presses pushButtonSE2, which these tests treat as accepting.
    whenShown<Preferences>(QStringLiteral("setdialog"), [](Preferences *p) {
        p->checkBoxSE1->setChecked(true);
        p->radioButtonSE1->setChecked(true); // seconds
        p->spinBoxSE1->setValue(45);
        p->pushButtonSE2->click();
    });
    w.Settings();
    QVERIFY(w.backgroundTimer != MainWindow::NoTimer);
    QCOMPARE(int(w.settings.bgMonitoring), 1);
    QCOMPARE(int(w.settings.saveInterval), 45);
    // In seconds mode the value 45 becomes 45 × 1000 = 45000 ms.
    QCOMPARE(w.settings.backgroundIntervalMs(), 45000);

    // Accepted again with monitoring off: the running timer stops.
    whenShown<Preferences>(QStringLiteral("setdialog"), [](Preferences *p) {
        p->checkBoxSE1->setChecked(false);
        p->pushButtonSE2->click();
    });
    w.Settings();
    QCOMPARE(w.backgroundTimer, MainWindow::NoTimer);
    QCOMPARE(int(w.settings.bgMonitoring), 0);
}

void TestMainSettings::cancelledPreferencesChangeNothing()
{
    MainWindow w;
    // The settings file's bytes before the dialog; a cancel must leave them unchanged even though
    // monitoring is ticked.
    const QByteArray before = fileBytes(QStringLiteral("tconf.ini"));
    whenShown<Preferences>(QStringLiteral("setdialog"), [](Preferences *p) {
        p->checkBoxSE1->setChecked(true);
        // pushButtonSE3 closes without applying, so the ticked box neither starts the timer nor
        // reaches the file.
        p->pushButtonSE3->click();
    });
    w.Settings();
    QCOMPARE(w.backgroundTimer, MainWindow::NoTimer);
    QVERIFY(QFileInfo::exists(QStringLiteral("tconf.ini")));
    QCOMPARE(fileBytes(QStringLiteral("tconf.ini")), before);
}

void TestMainSettings::scanTableShowsTheFileTable()
{
    MainWindow w;
    // Another program (or an earlier session) changed the file meanwhile.
    const unsigned char table[tconf::TableSize] = {10, 1, 2, 3};
    QVERIFY(patchScanTable(settingsFilePath(), table));
    w.showIPtable();
    QVERIFY(w.scanTableDialog->isVisible());
    QCOMPARE(int(w.settings.ScanIpTable[0]), 10);
    auto *first = w.scanTableDialog->findChild<QLineEdit *>(QStringLiteral("lineEditSecIP"));
    QVERIFY(first);
    QCOMPARE(first->text(), QStringLiteral("10.1.2.3"));
    w.scanTableDialog->hide();
}

void TestMainSettings::debugSettings_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("scanPort");
    QTest::addColumn<bool>("result");
    QTest::addColumn<quint32>("currentIP");
    QTest::addColumn<int>("port");
    QTest::newRow("initial values") << QString() << QString() << true << quint32(0xC0A80101) << 30213;
    // The port text is read as hex, so 4962 gives 0x4962 = 18786.
    QTest::newRow("other port") << QStringLiteral("127.0.0.5") << QStringLiteral("4962") << true << quint32(0x7F000005)
                                << 18786;
    // An address field above 255 is refused, and 1G is not valid hex; after the refusal currentIP
    // and scanPort are expected to read 0.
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
    QCOMPARE(w.currentIP, currentIP);
    QCOMPARE(int(w.scanPort), port);
    // The password-check port is the same in every row, whatever the dialog returns.
    QCOMPARE(int(w.passwordCheckPort), 18761);
    unsigned char bytes[4];
    // currentIPBytes must hold currentIP in the order IPtoBytes gives, with the most significant
    // byte first.
    IPtoBytes(currentIP, bytes);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(w.currentIPBytes), 4), QByteArray(reinterpret_cast<char *>(bytes), 4));
}

QTEST_MAIN(TestMainSettings)
#include "tst_mainsettings.moc"
