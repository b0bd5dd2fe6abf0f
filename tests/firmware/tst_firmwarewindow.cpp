// The main window's firmware command against an emulated device: the
// questions, the file checks, the login's answers, the pump with its
// progress dialog and every way it ends. Runs inside its own network
// namespace (tests/netns-run.sh).
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/firmwareupload.h"
#include "app/mainwindow.h"
#include "dialogs/badpasw.h"
#include "dialogs/changeip.h"
#include "dialogs/infomes2.h"
#include "dialogs/infomessage.h"
#include "dialogs/messageerr.h"
#include "dialogs/password.h"
#include "dialogs/writing.h"
#include "emulator/client/emulatorprocess.h"
#include "exchange/devicelink.h"
#include "exchange/firmwareops.h"
#include "firmware/emulatedfirmware.h"
#include "firmware/firmwarefixture.h"
#include "support/dialogwatch.h"
#include "support/fifoguard.h"
#include "support/mainwindowaccess.h"

namespace
{
// Every test's emulated device answers at this loopback address. The hook and set commands below
// spell it out again in their strings, so changing it means changing those as well.
const QString Device = QStringLiteral("127.0.0.2");

// How the user answers the upload's dialogs, and what they showed.
struct Answers
{
    // Answers the first InfoMessage the Answerer sees, which it treats as the warning. True clicks
    // the first button and false clicks the second.
    bool warningYes = true;
    QString file; // empty: the file dialog is cancelled
    // Answers every InfoMessage after the first. The two-device question in
    // commandsDuringTheUpload is one of these.
    bool versionYes = true;
    QString password = QStringLiteral("admin");
    // Chooses between the Password dialog's OK button (true) and its Cancel button (false), after
    // the password has been typed.
    bool passwordOk = true;

    // The fields from here down are written by the Answerer as dialogs come up. A field that is
    // still empty or false afterwards shows that its dialog never appeared, and the tests rely on
    // that.
    QString warningText;
    QString dialogName;
    QString dialogCaption;
    QStringList dialogFilters;
    QString versionText;
    // Set by every Password dialog, including a later command's own one. commandsDuringTheUpload
    // therefore resets it before that command runs.
    bool passwordAsked = false;
    QString recoverySerial;
    QString recoveryKey;
};

// Answers each dialog of the upload as it comes up, once, and never
// outlives the test step that made it: a stray answer cannot reach the
// dialogs of the next step.
class Answerer : public QObject
{
public:
    // Polls every 10 ms for the active modal dialog. The timer is a member, so polling stops when
    // the Answerer goes out of scope at the end of the test step.
    explicit Answerer(Answers *a) : m_a(a)
    {
        connect(&m_timer, &QTimer::timeout, this, &Answerer::poll);
        m_timer.start(10);
    }

private:
    // Answers each dialog once. m_last is a QPointer, so a deleted dialog reads as null and cannot
    // block the next one.
    void poll()
    {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d == m_last)
            return;
        // Recorded before the type filter, so a dialog of another type is also looked at only
        // once. It is then left to other handlers such as onNextModal, whenShown or the guard.
        m_last = d;
        if (!qobject_cast<InfoMessage *>(d) && !qobject_cast<QFileDialog *>(d) && !qobject_cast<Password *>(d) &&
            !qobject_cast<BadPasw *>(d))
            return;
        markAnswered(d);
        // Whatever happens, none of the upload's questions waits for ever.
        QTimer::singleShot(5000, d, [d] {
            if (d->isVisible())
                d->reject();
        });
        if (auto *q = qobject_cast<InfoMessage *>(d)) {
            // The post-increment makes only the first InfoMessage the warning: 0 == 0 is true, and
            // every later count is greater than 0. A second upload therefore needs a fresh
            // Answerer.
            const bool warning = m_questions++ == 0;
            (warning ? m_a->warningText : m_a->versionText) = q->textLabel6->text();
            const bool yes = warning ? m_a->warningYes : m_a->versionYes;
            (yes ? q->pushButtonInf1 : q->pushButtonInf2)->click();
        } else if (auto *f = qobject_cast<QFileDialog *>(d)) {
            m_a->dialogName = f->objectName();
            m_a->dialogCaption = f->windowTitle();
            m_a->dialogFilters = f->nameFilters();
            // An empty file name is also what writeFile returns when writing fails. That case
            // would look like a cancelled file dialog.
            if (m_a->file.isEmpty()) {
                f->reject();
            } else {
                // Typed, as a user would: selectFile() depends on the
                // dialog's folder listing, which fills in later.
                f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(m_a->file);
                static_cast<QDialog *>(f)->accept(); // QFileDialog's own, which checks the name
            }
        } else if (auto *p = qobject_cast<Password *>(d)) {
            // Set before the button is clicked, so a cancelled password still counts as asked.
            m_a->passwordAsked = true;
            p->lineEditPasw->setText(m_a->password);
            (m_a->passwordOk ? p->pushButtonPswOk : p->pushButtonPaswCan)->click();
        } else if (auto *b = qobject_cast<BadPasw *>(d)) {
            // Reads the recovery dialog's serial label and key field before pressing its button.
            // loginAnswers compares these to the emulator's own values.
            m_a->recoverySerial = b->textLabelMWS->text();
            m_a->recoveryKey = b->lineEditRW2->text();
            b->pushButtonRW2->click();
        }
    }

    // Not owned. Each test declares its Answers before the Answerer, so the Answers outlives every
    // poll.
    Answers *m_a;
    QTimer m_timer;
    QPointer<QDialog> m_last;
    // Counts only InfoMessage dialogs. File, password and recovery dialogs do not move it.
    int m_questions = 0;
};

// "&Firmware" in the state a user reaches: the typed address's on-line
// check has run (connectTo), and left the link strict.
bool startFirmware(MainWindow &w)
{
    // Each test wraps this in QVERIFY, and the rows that end in a refusal or error message still
    // expect true. The outcome is checked through messages and dialogs instead.
    return w.Firmware();
}

FirmwareUpload *uploadOf(MainWindow &w)
{
    // Found by object name. Callers dereference the result without a null check, so the upload
    // object must exist once Firmware() has run.
    return w.findChild<FirmwareUpload *>(QStringLiteral("firmwareUpload"));
}

QString stoppedText()
{
    // Returns an empty string when no "uploadStopped" message is visible, so comparing it to
    // QString() asserts that no stop was reported.
    auto *message = visibleWidget<MessageErr>(QStringLiteral("uploadStopped"));
    return message ? message->textLabelMeEr->text() : QString();
}

// The packet number is appended by each row. For example, a pump that goes silent at packet 1
// expects this text followed by "1".
const QString TimeoutText = QStringLiteral(
    "There is no reply from tarv device.\nPlease check connection and power source\n Timeout at packet number: ");
} // namespace

class TestFirmwareWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void uploadsWholeFile_data();
    void uploadsWholeFile();
    void nothingSentBeforeTheLogin_data();
    void nothingSentBeforeTheLogin();
    void loginAnswers_data();
    void loginAnswers();
    void pumpEnds_data();
    void pumpEnds();
    void cancelByClosingTheProgressDialog();
    void missesDoNotEndThePump_data();
    void missesDoNotEndThePump();
    void commandsDuringTheUpload_data();
    void commandsDuringTheUpload();
    void fifoIsNotOpened();
    void broadcastDeviceIsRefused();
    void uploadStaysWithItsDevice();

private:
    // Returns the file's full path inside the temporary directory, or an empty string if it cannot
    // be opened or fully written.
    QString writeFile(const QString &name, const QByteArray &bytes);
    // A window whose current device is the emulated one.
    void connectTo(MainWindow &w);

    // Holds every file the tests write. initTestCase also makes it the working directory.
    QTemporaryDir m_dir;
    // Replaced for each test row by init, so one row's hooks and records never reach the next.
    // commandsDuringTheUpload may replace it again.
    std::unique_ptr<EmulatorProcess> m_emu;
    // Started in init and stopped in cleanup, around each row.
    UnexpectedDialogGuard dialogGuard;
};

void TestFirmwareWindow::initTestCase()
{
    // The tests send through the network stack. The namespace script is what keeps broadcast on
    // loopback, so nothing reaches a real network.
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestFirmwareWindow::init()
{
    // init runs before every data row, not only before each test function, so every row starts
    // with a fresh emulator.
    dialogGuard.start();
    m_emu = std::make_unique<EmulatorProcess>();
    QVERIFY2(m_emu->start({Device}), qPrintable(m_emu->errorString()));
}

void TestFirmwareWindow::cleanup()
{
    dialogGuard.stop();
    // Each MainWindow is local to its test function and is destroyed before cleanup. The emulator
    // therefore stops after the window has stopped using it.
    m_emu.reset();
}

QString TestFirmwareWindow::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(m_dir.filePath(name));
    // A short write is treated the same as a failed open: both return an empty path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return file.fileName();
}

void TestFirmwareWindow::connectTo(MainWindow &w)
{
    // Typing the address and calling ConnectToIP runs the same on-line check a user triggers.
    MainWindowWidgets(w).lineEditMW1->setText(Device);
    QVERIFY(w.ConnectToIP());
    // The on-line check learns the device's serial number (for the recovery dialog).
    QTRY_COMPARE_WITH_TIMEOUT(MainWindowTestAccess::serialText(w), QStringLiteral("544152000002"), 3000);
    // Clears the check's own datagrams, so later record() checks see only what the firmware
    // command sends.
    m_emu->clearRecord();
}

void TestFirmwareWindow::uploadsWholeFile_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<int>("packets");
    // Applied before the upload starts. count=all makes every acknowledgement of packet traffic
    // arrive twice, not only the first.
    const QString twice = QStringLiteral("hook 127.0.0.2 firmware 2,0,1 twice count=all");
    const QString zero = QStringLiteral("set 127.0.0.2 ackIndex 0");
    QTest::newRow("255 packets") << QStringList() << 255;
    QTest::newRow("255 packets, every ack twice") << QStringList{twice} << 255;
    // Devices that put 0 in the acknowledgement's index byte.
    QTest::newRow("64 packets, index 0") << QStringList{zero} << 64;
    // Once such a device answers twice, each packet waits 3 s for repeats.
    QTest::newRow("16 packets, index 0, every ack twice") << QStringList{zero, twice} << 16;
}

void TestFirmwareWindow::uploadsWholeFile()
{
    QFETCH(QStringList, setup);
    QFETCH(int, packets);
    for (const QString &line : setup)
        QVERIFY2(m_emu->command(line).startsWith(QLatin1String("ok")), qPrintable(line));
    // The file is ten bytes shorter than fullPackets gives for this packet count, so the last
    // packet must be filled out with zeros. The payload check below expects exactly that.
    const QByteArray bytes = fwfixture::makeFile(fwfixture::fullPackets(packets) - 10);
    Answers a;
    a.file = writeFile(QStringLiteral("full.bin"), bytes);
    MainWindow w;
    connectTo(w);

    // Created after connectTo, so no dialog of the on-line check can be taken for one of the
    // upload's.
    Answerer answerer(&a);
    QVERIFY(startFirmware(w));
    QCOMPARE(a.warningText, QStringLiteral("You are going to upload new firmware into Tarv Device.\nAre you sure?"));
    QCOMPARE(a.dialogName, QStringLiteral("Open file"));
    QCOMPARE(a.dialogCaption, QStringLiteral("Choose a filename with Firmware"));
    // The dialog tidies the blanks of "All   (*)".
    QCOMPARE(a.dialogFilters, (QStringList{QStringLiteral("(*.bin)"), QStringLiteral("All (*)")}));
    QCOMPARE(a.versionText, QStringLiteral("Firmware version: 2.7.19.\nDo you want continue?"));

    auto *writing = visibleWidget<Writing>(QStringLiteral("Wri"));
    QVERIFY2(writing, "the progress dialog shows while the pump runs");
    QCOMPARE(writing->textLabelWR2->text(),
             QStringLiteral("Uploading new Firmware into Tarv device.<br>Firmware version: 2.7.19"));
    // The bar's maximum is one less than the packet count. For example, 255 packets give a maximum
    // of 254.
    QCOMPARE(writing->progressBarWF3->maximum(), packets - 1);
    // A value of at least 1 proves the bar advances while the pump runs, not only at the end.
    QTRY_VERIFY_WITH_TIMEOUT(writing->progressBarWF3->value() >= 1, 5000);

    FirmwareUpload *upload = uploadOf(w);
    // Allows up to 120 s. The slowest row, 16 packets waiting about 3 s each, needs roughly 48 s.
    QTRY_VERIFY_WITH_TIMEOUT(!upload->pumping(), 120000);
    // If the success dialog is missing, the failure message names the packet where the pump
    // stopped and the window's error text.
    QVERIFY2(
        visibleWidget<InfoMes2>(QStringLiteral("imse")),
        qPrintable(QStringLiteral("ended at packet %1 with \"%2\"").arg(upload->packetIndex()).arg(mainErrorText(w))));
    QCOMPARE(
        visibleWidget<InfoMes2>(QStringLiteral("imse"))->textLabelIM->text(),
        QStringLiteral("<font color=\"#0000aa\">New firware was uploaded.<br>Please wait for Tarv's restart.</font>"));
    QVERIFY2(!visibleWidget<Writing>(QStringLiteral("Wri")), "the progress dialog goes when the upload is done");
    QCOMPARE(mainErrorText(w), QString());

    // The first 12 bytes of the file are not stored. The rest is padded with zeros to whole
    // 1024-byte packets; for example, 64 packets expect exactly 65536 bytes.
    QByteArray expected = bytes.mid(12);
    expected.append(QByteArray(packets * 1024 - expected.size(), '\0'));
    QVERIFY2(fwfixture::storedPayload(*m_emu, Device) == expected,
             "the device keeps the file's payload, byte for byte");
    // The version the device reports afterwards matches the one shown in the version question,
    // 2.7.19.
    QCOMPARE(m_emu->status(Device).value(QStringLiteral("firmware")).toString(), QStringLiteral("2.7.19"));
    // Because connectTo cleared the record, this covers only the firmware command's datagrams, and
    // each must have gone to the device's own address.
    for (const RecordedDatagram &d : m_emu->record())
        QVERIFY2(d.destination.toString() == Device, "nothing of an upload is broadcast");
}

void TestFirmwareWindow::nothingSentBeforeTheLogin_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The letters may be combined. Each letter turns one answer to No or cancel, and a missing
    // letter leaves the default "yes".
    QTest::addColumn<QString>("answers"); // w: warning No, f: no file, v: version No, p: password cancelled
    QTest::addColumn<QString>("message"); // %1: the file's path
    QTest::addColumn<bool>("passwordAsked");

    const QByteArray good = fwfixture::makeFile(3000);
    QByteArray signature = good;
    // Only the signature byte changes. The checksum is recomputed, so the signature check is the
    // one that refuses the file.
    signature[1] = 0x06;
    fwfixture::setChecksum(&signature);
    QByteArray sum = good;
    // Flips one payload bit without recomputing the checksum, so only the checksum check fails.
    sum[100] = char(sum[100] ^ 0x40);
    QByteArray shorter = good;
    // Lowers byte 11, which the row name treats as part of the length field. The checksum is
    // recomputed, so the refusal comes from the length mismatch alone.
    shorter[11] = char(shorter[11] - 1);
    fwfixture::setChecksum(&shorter);

    QTest::newRow("warning answered No") << good << QStringLiteral("w") << QString() << false;
    QTest::newRow("no file chosen") << good << QStringLiteral("f") << QString() << false;
    QTest::newRow("version answered No") << good << QStringLiteral("v") << QString() << false;
    QTest::newRow("password cancelled") << good << QStringLiteral("p") << QString() << true;
    QTest::newRow("0x76 0x06") << signature << QString() << QStringLiteral("File %1\nisn't tarv's firmware file.")
                               << false;
    QTest::newRow("empty file") << QByteArray() << QString() << QStringLiteral("File %1\nisn't tarv's firmware file.")
                                << false;
    QTest::newRow("wrong checksum") << sum << QString() << QStringLiteral("Check sum is Incorrect.") << false;
    QTest::newRow("length field smaller than the payload")
        << shorter << QString() << QStringLiteral("File %1\nis damaged: its length doesn't match its header.") << false;
    // One byte more than 255 full packets, so the file needs a 256th packet.
    QTest::newRow("256 packets") << fwfixture::makeFile(fwfixture::fullPackets(255) + 1) << QString()
                                 << QStringLiteral("This firmware is too large:\nit needs 256 packets, Tarv device "
                                                   "takes at most 255.")
                                 << false;
    // One byte over the 328704-byte limit stated in the expected message.
    QTest::newRow("328,705 bytes") << QByteArray(328705, '\x76') << QString()
                                   << QStringLiteral(
                                          "File %1\nis too large: tarv's firmware file has at most 328704 bytes.")
                                   << false;
}

void TestFirmwareWindow::nothingSentBeforeTheLogin()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, answers);
    QFETCH(QString, message);
    QFETCH(bool, passwordAsked);

    Answers a;
    a.warningYes = !answers.contains(QLatin1Char('w'));
    // The "f" row leaves the path empty. Its expected message is also empty, so the %1
    // substitution below does not matter for it.
    a.file = answers.contains(QLatin1Char('f')) ? QString() : writeFile(QStringLiteral("fw.bin"), bytes);
    a.versionYes = !answers.contains(QLatin1Char('v'));
    a.passwordOk = !answers.contains(QLatin1Char('p'));
    MainWindow w;
    connectTo(w);
    Answerer answerer(&a);
    QVERIFY(startFirmware(w));
    // Only messages containing %1 get the file's path, because it differs per temporary directory.
    QCOMPARE(mainErrorText(w), message.contains(QLatin1String("%1")) ? message.arg(a.file) : message);
    QCOMPARE(a.passwordAsked, passwordAsked);
    QVERIFY(!visibleWidget<Writing>(QStringLiteral("Wri")));
    // Gives any datagram the window might have sent time to reach the emulator's record before
    // asserting that the record is empty.
    QTest::qWait(50);
    QVERIFY2(m_emu->record().isEmpty(), "nothing goes to the device before the password is given");
}

void TestFirmwareWindow::loginAnswers_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("recovery");

    QTest::newRow("wrong password") << QString() << QStringLiteral("nimda")
                                    << QStringLiteral("You entered incorrect password.\nAccess denied.") << false;
    QTest::newRow("firmware for another model") << QStringLiteral("set 127.0.0.2 model 9") << QStringLiteral("admin")
                                                << QStringLiteral("This firmware can't be uploaded.") << false;
    // A blocked device shows the recovery dialog instead of an error message, so the expected main
    // error text is empty.
    QTest::newRow("blocked device") << QStringLiteral("block 127.0.0.2") << QStringLiteral("admin") << QString()
                                    << true;
    QTest::newRow("no challenge") << QStringLiteral("hook 127.0.0.2 firmware 1,0,1 replace 7,0,7")
                                  << QStringLiteral("admin")
                                  << QStringLiteral("Tarv device refused the login.\nNew firmware wasn't uploaded.")
                                  << false;
    // Drops every firmware answer from the start, so even the login gets no reply.
    QTest::newRow("silent device")
        << QStringLiteral("hook 127.0.0.2 firmware * drop count=all") << QStringLiteral("admin")
        << QStringLiteral("There is no reply from tarv device.\nPlease check connection and power source.") << false;
}

void TestFirmwareWindow::loginAnswers()
{
    QFETCH(QString, setup);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(bool, recovery);

    Answers a;
    a.file = writeFile(QStringLiteral("fw.bin"), fwfixture::makeFile(3000));
    a.password = password;
    MainWindow w;
    connectTo(w);
    // Applied after connectTo, so the on-line check still runs against an unmodified device.
    if (!setup.isEmpty())
        QVERIFY(m_emu->command(setup).startsWith(QLatin1String("ok")));
    Answerer answerer(&a);
    QVERIFY(startFirmware(w));
    QCOMPARE(mainErrorText(w), message);
    if (recovery) {
        QCOMPARE(a.recoverySerial, QStringLiteral("544152000002"));
        // The recovery dialog shows the emulator's key code in upper case.
        QCOMPARE(a.recoveryKey, m_emu->status(Device).value(QStringLiteral("keyCode")).toString().toUpper());
    } else {
        QCOMPARE(a.recoveryKey, QString());
    }
    QVERIFY(!visibleWidget<Writing>(QStringLiteral("Wri")));
    QVERIFY(!uploadOf(w)->pumping());
    QTest::qWait(150);
    // Uses the same request filter the pump tests count packets with. An empty result means no
    // packet followed a refused or failed login.
    QVERIFY2(m_emu->requests(2, 1, packet::FirmwarePort).isEmpty(), "no packet without an accepted login");
}

void TestFirmwareWindow::pumpEnds_data()
{
    QTest::addColumn<QStringList>("hooks");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("lastPacket");

    // Each row changes the device's answer at one packet (at=N). lastPacket is the packet number
    // carried by the final packet sent.
    const QString fw = QStringLiteral("hook 127.0.0.2 firmware 2,0,1 ");
    QTest::newRow("crc error") << QStringList{fw + QStringLiteral("ackcode 0x62 at=2")} << false
                               << QStringLiteral("CRC error.") << 2;
    QTest::newRow("not for this device")
        << QStringList{fw + QStringLiteral("ackcode 0x76 at=1")} << false
        << QStringLiteral("This firmware can't be used with this device.\nFirmware version: 2.7.19") << 1;
    QTest::newRow("blocked during the upload")
        << QStringList{fw + QStringLiteral("ackcode 0x17 at=3")} << false
        << QStringLiteral("Tarv device is blocked,\nYou can't upload new firmware.") << 3;
    QTest::newRow("last packet not confirmed")
        << QStringList{fw + QStringLiteral("ackcode 5 at=4")} << false
        << QStringLiteral("All packets were sent, but Tarv device didn't confirm the upload.\nFirmware version: 2.7.19")
        << 4;
    // Every packet went, but the last one's answer never came: as from a
    // device that restarted on it with its answer lost.
    QTest::newRow("last packet unanswered")
        << QStringList{fw + QStringLiteral("drop at=4 count=all")} << false
        << QStringLiteral("All packets were sent, but Tarv device didn't confirm the upload.\nFirmware version: 2.7.19")
        << 4;
    // A device that puts 0 in its answers sends one more than packet 3 asked
    // for: the pump took one of them for packet 3 and cannot tell which.
    QTest::newRow("index 0, an answer too many")
        << QStringList{QStringLiteral("set 127.0.0.2 ackIndex 0"), fw + QStringLiteral("extra 2,0,1,0,23,5 at=3")}
        << false
        << QStringLiteral("Tarv device finished the upload, but its answers came too late to be sure that every "
                          "packet arrived.\nPlease upload the firmware again after Tarv's restart.\nFirmware "
                          "version: 2.7.19")
        << 4;
    QTest::newRow("silent at packet 1") << QStringList{fw + QStringLiteral("drop at=1 count=all")} << false
                                        << TimeoutText + QLatin1Char('1') << 1;
    // A login that needed its second read went strict: the pump still
    // runs by its own rule, 51 silent ticks.
    QTest::newRow("silent at packet 1, strict")
        << QStringList{fw + QStringLiteral("drop at=1 count=all")} << true << TimeoutText + QLatin1Char('1') << 1;
}

void TestFirmwareWindow::pumpEnds()
{
    QFETCH(QStringList, hooks);
    QFETCH(bool, strict);
    QFETCH(QString, message);
    QFETCH(int, lastPacket);

    Answers a;
    a.file = writeFile(QStringLiteral("fw.bin"), fwfixture::makeFile(5 * 1024));
    MainWindow w;
    connectTo(w);
    for (const QString &hook : hooks)
        QVERIFY2(m_emu->command(hook).startsWith(QLatin1String("ok")), qPrintable(hook));
    // Delaying the login's answer by 400 ms forces its second read, which leaves the link strict
    // before the pump starts.
    if (strict)
        QVERIFY(
            m_emu->command(QStringLiteral("hook 127.0.0.2 firmware 1,0,1 delay 400")).startsWith(QLatin1String("ok")));
    Answerer answerer(&a);
    QVERIFY(startFirmware(w));
    FirmwareUpload *upload = uploadOf(w);
    QVERIFY(upload->pumping());
    QVERIFY(visibleWidget<Writing>(QStringLiteral("Wri")));

    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(!upload->pumping(), 20000);
    QCOMPARE(mainErrorText(w), message);
    QVERIFY2(!visibleWidget<Writing>(QStringLiteral("Wri")), "the progress dialog closes however the pump ends");
    if (strict)
        QVERIFY2(clock.elapsed() >= 51 * 100, "one silent tick never ends the pump");
    const auto packets = m_emu->requests(2, 1, packet::FirmwarePort);
    QVERIFY(!packets.isEmpty());
    // Byte 3 of the last packet datagram is read as its packet number and must match the packet
    // where the row makes the pump end.
    QCOMPARE(int(std::uint8_t(packets.last().bytes[3])), lastPacket);
    // After waiting, the packet count must not have grown: nothing is sent once the pump has
    // ended.
    QTest::qWait(300);
    QCOMPARE(m_emu->requests(2, 1, packet::FirmwarePort).size(), packets.size());
}

void TestFirmwareWindow::cancelByClosingTheProgressDialog()
{
    Answers a;
    a.file = writeFile(QStringLiteral("fw.bin"), fwfixture::makeFile(5 * 1024));
    MainWindow w;
    connectTo(w);
    // The device keeps silent at packet 2, so the pump waits there.
    QVERIFY(m_emu->command(QStringLiteral("hook 127.0.0.2 firmware 2,0,1 drop at=2 count=all"))
                .startsWith(QLatin1String("ok")));
    Answerer answerer(&a);
    QVERIFY(startFirmware(w));
    FirmwareUpload *upload = uploadOf(w);
    // Waits until the pump has sent several packets and is held at the silent packet 2.
    QTRY_VERIFY_WITH_TIMEOUT(m_emu->requests(2, 1, packet::FirmwarePort).size() >= 4, 5000);

    // A QPointer, so the check after closing can see that the dialog was deleted.
    QPointer<Writing> writing = visibleWidget<Writing>(QStringLiteral("Wri"));
    QVERIFY(writing);
    // Ticks run on this thread: none is half-way while the dialog closes.
    const qint64 closedAt = EmulatorProcess::monotonicMs();
    writing->close();
    QTRY_COMPARE_WITH_TIMEOUT(mainErrorText(w), QStringLiteral("Uploading was canceled by user."), 1000);
    QVERIFY(!upload->pumping());
    QVERIFY2(!writing, "the closed progress dialog is deleted");
    // 400 ms is long enough for several ticks. None of them may send a packet.
    QTest::qWait(400);
    int after = 0;
    for (const RecordedDatagram &d : m_emu->requests(2, 1, packet::FirmwarePort))
        if (d.timeMs >= closedAt)
            ++after;
    QCOMPARE(after, 0);

    // A second upload in the same run has a progress dialog of its own.
    MainWindowTestAccess::mainError(w)->hide();
    QVERIFY(m_emu->command(QStringLiteral("unhook all")).startsWith(QLatin1String("ok")));
    // A fresh Answers and Answerer are needed because the first Answerer has already counted its
    // warning and would treat the second warning as the version question.
    Answers again;
    again.file = a.file;
    Answerer answererAgain(&again);
    QVERIFY(startFirmware(w));
    QVERIFY(visibleWidget<Writing>(QStringLiteral("Wri")));
    // With the hooks removed, the second upload runs to the success dialog within 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(visibleWidget<InfoMes2>(QStringLiteral("imse")), 10000);
}

void TestFirmwareWindow::missesDoNotEndThePump_data()
{
    QTest::addColumn<QStringList>("hooks");
    const QString fw = QStringLiteral("hook 127.0.0.2 firmware ");
    QTest::newRow("ack 300 ms late at packet 2") << QStringList{fw + QStringLiteral("2,0,1 delay 300 at=2")};
    // count=5 limits the silence to five ticks, after which packet 1 is answered again.
    QTest::newRow("5 silent ticks at packet 1") << QStringList{fw + QStringLiteral("2,0,1 drop at=1 count=5")};
    // The login's first read finds nothing and its second goes strict.
    QTest::newRow("late challenge, then 5 silent ticks")
        << QStringList{fw + QStringLiteral("1,0,1 delay 400"), fw + QStringLiteral("2,0,1 drop at=1 count=5")};
}

// After the on-line check of the typed address, a few misses only
// repeat a packet: the upload finishes, whole.
void TestFirmwareWindow::missesDoNotEndThePump()
{
    QFETCH(QStringList, hooks);
    // Makes 8092 bytes. Without its 12-byte header that is 8080 bytes of payload, padded with 112
    // zeros to 8 packets of 1024 bytes.
    const QByteArray bytes = fwfixture::makeFile(8 * 1024 - 100);
    Answers a;
    a.file = writeFile(QStringLiteral("fw.bin"), bytes);
    MainWindow w;
    connectTo(w);
    for (const QString &line : hooks)
        QVERIFY2(m_emu->command(line).startsWith(QLatin1String("ok")), qPrintable(line));
    Answerer answerer(&a);
    QVERIFY(startFirmware(w));
    FirmwareUpload *upload = uploadOf(w);
    // A 15 s limit. Misses only repeat packets, so the pump must still end in success.
    QTRY_VERIFY_WITH_TIMEOUT(!upload->pumping(), 15000);
    QVERIFY2(
        visibleWidget<InfoMes2>(QStringLiteral("imse")),
        qPrintable(QStringLiteral("ended at packet %1 with \"%2\"").arg(upload->packetIndex()).arg(mainErrorText(w))));
    QCOMPARE(mainErrorText(w), QString());
    QByteArray expected = bytes.mid(12);
    expected.append(QByteArray(8 * 1024 - expected.size(), '\0'));
    QVERIFY2(fwfixture::storedPayload(*m_emu, Device) == expected,
             "the device keeps the file's payload, byte for byte");
}

void TestFirmwareWindow::commandsDuringTheUpload_data()
{
    QTest::addColumn<QString>("command");
    // Tells whether the command is expected to end the running upload.
    QTest::addColumn<bool>("stops");
    QTest::newRow("about box") << QStringLiteral("about") << false;
    QTest::newRow("change of address cancelled") << QStringLiteral("changeip") << false;
    QTest::newRow("change of address, question declined") << QStringLiteral("question") << false;
    QTest::newRow("change of address sent") << QStringLiteral("newip") << true;
    QTest::newRow("StopL") << QStringLiteral("stopl") << true;
    QTest::newRow("defaults") << QStringLiteral("defaults") << true;
    QTest::newRow("defaults, password cancelled") << QStringLiteral("defaults-cancel") << false;
    QTest::newRow("configure") << QStringLiteral("configure") << true;
    QTest::newRow("configure, password cancelled") << QStringLiteral("configure-cancel") << false;
    QTest::newRow("monitor") << QStringLiteral("monitor") << true;
    QTest::newRow("monitor, password cancelled") << QStringLiteral("monitor-cancel") << false;
}

// A command either leaves the upload alone, or ends it and says where:
// never a progress dialog left standing over a pump that has stopped. A
// command the user cancels before it sent anything ends nothing.
void TestFirmwareWindow::commandsDuringTheUpload()
{
    QFETCH(QString, command);
    QFETCH(bool, stops);
    const QString second = QStringLiteral("127.0.0.3");
    // Replaces the emulator from init with one serving both addresses, so the scan finds two
    // devices.
    if (command == QLatin1String("question")) {
        // Two devices listed: the change of address asks before it sends.
        m_emu = std::make_unique<EmulatorProcess>();
        QVERIFY2(m_emu->start({Device, second}), qPrintable(m_emu->errorString()));
    }
    const QByteArray bytes = fwfixture::makeFile(5 * 1024);
    Answers a;
    a.file = writeFile(QStringLiteral("fw.bin"), bytes);
    MainWindow w;
    if (command == QLatin1String("question")) {
        w.Scan();
        const MainWindowWidgets ui(w);
        // The scan's row order is not fixed, so the row holding the emulated device is found
        // first.
        const int row = ui.cell(0, 1) == Device ? 0 : 1;
        QCOMPARE(ui.cell(row, 1), Device);
        QCOMPARE(ui.cell(1 - row, 1), second);
        ui.MainTable->setCurrentCell(row, 1);
        QCOMPARE(MainWindowTestAccess::currentIP(w), 0x7F000002u);
        // Clears the scan's datagrams, as connectTo does for its check.
        m_emu->clearRecord();
    } else {
        connectTo(w);
    }
    // The device keeps silent at packet 2 for a while, so the pump waits there.
    QVERIFY(m_emu->command(QStringLiteral("hook 127.0.0.2 firmware 2,0,1 drop at=2 count=10"))
                .startsWith(QLatin1String("ok")));
    Answerer answerer(&a);
    QVERIFY(startFirmware(w));
    FirmwareUpload *upload = uploadOf(w);
    QTRY_VERIFY_WITH_TIMEOUT(m_emu->requests(2, 1, packet::FirmwarePort).size() >= 4, 5000);
    QVERIFY(upload->pumping());

    // The command's own password dialog, answered by the Answerer.
    a.passwordAsked = false;
    a.passwordOk = !command.endsWith(QLatin1String("-cancel"));
    if (command == QLatin1String("about")) {
        w.TarvAb();
        auto *about = visibleWidget<QWidget>(QStringLiteral("about"));
        QVERIFY(about);
        QTest::qWait(300);
        about->close();
    } else if (command == QLatin1String("changeip")) {
        onNextModal([](QDialog *d) {
            QVERIFY(qobject_cast<ChangeIP *>(d));
            // The change-of-address dialog is rejected after 300 ms, so IPchan must return false
            // and send nothing.
            QTimer::singleShot(300, d, &QDialog::reject);
        });
        QVERIFY(!w.IPchan());
    } else if (command == QLatin1String("question")) {
        whenShown<ChangeIP>(QStringLiteral("info"), [](ChangeIP *d) {
            d->lineEditNewIP->setText(QStringLiteral("127.0.0.9"));
            d->pushButtonN1->click();
        });
        // By now the Answerer has counted the upload's warning, so this InfoMessage falls to
        // versionYes and versionText.
        a.versionYes = false; // the Answerer's "No", to the question about both devices
        // Cleared so the check below sees only the question about both devices, not the upload's
        // earlier version question.
        a.versionText.clear();
        QVERIFY(!w.IPchan());
        QVERIFY2(a.versionText.contains(QLatin1String("listed 2 Tarv devices")), qPrintable(a.versionText));
    } else if (command == QLatin1String("newip")) {
        MainWindowTestAccess::sendNewIP(w, 0x7F000002u);
    } else if (command.startsWith(QLatin1String("defaults"))) {
        // DafaultSet's result must equal stops. When it succeeds, its confirmation "mse" is
        // visible.
        QCOMPARE(w.DafaultSet(), stops);
        if (stops)
            QVERIFY(visibleWidget<InfoMes2>(QStringLiteral("mse")));
    } else if (command.startsWith(QLatin1String("configure"))) {
        w.Configure();
        if (stops) {
            auto *editor = visibleWidget<QWidget>(QStringLiteral("config"));
            QVERIFY2(editor, "the editor opens");
            editor->close();
        }
    } else if (command.startsWith(QLatin1String("monitor"))) {
        w.ShowMonitor();
        // The monitor window must be open exactly when the command stopped the upload.
        QCOMPARE(MainWindowTestAccess::monitorWindow(w) && MainWindowTestAccess::monitorWindow(w)->isVisible(), stops);
    } else {
        w.StopL();
    }
    // Only the "-cancel" rows contain a dash. Their command must have asked for the password
    // before being cancelled.
    if (command.contains(QLatin1String("-")))
        QVERIFY2(a.passwordAsked, "the command asked for the password");

    // The login a command sends, when it sends one.
    const quint16 loginPort = command.startsWith(QLatin1String("monitor")) ? packet::MonitorPort : packet::DevicePort;
    if (!stops) {
        // A command that leaves the upload alone lets the pump resume after the ten silent ticks
        // and reach the success dialog.
        QTRY_VERIFY_WITH_TIMEOUT(visibleWidget<InfoMes2>(QStringLiteral("imse")), 10000);
        QCOMPARE(stoppedText(), QString());
        QCOMPARE(mainErrorText(w), QString());
        QVERIFY2(m_emu->requests(1, 1, loginPort).isEmpty(), "the command sent nothing");
        // The finished upload must hold the whole 5 × 1024-byte payload, padded as in
        // uploadsWholeFile.
        QByteArray expected = bytes.mid(12);
        expected.append(QByteArray(5 * 1024 - expected.size(), '\0'));
        QVERIFY2(fwfixture::storedPayload(*m_emu, Device) == expected,
                 "the device keeps the file's payload, byte for byte");
        return;
    }
    QVERIFY(!upload->pumping());
    QVERIFY2(!visibleWidget<Writing>(QStringLiteral("Wri")), "the progress dialog goes with the pump");
    // A stopping command ends the pump while it waits at packet 2, and the stop message names that
    // packet.
    QCOMPARE(stoppedText(), QStringLiteral("Uploading was stopped before it was complete.\nNew firmware wasn't "
                                           "uploaded.\n Stopped at packet number: 2"));
    const int sent = m_emu->requests(2, 1, packet::FirmwarePort).size();
    QTest::qWait(400);
    QCOMPARE(m_emu->requests(2, 1, packet::FirmwarePort).size(), sent);
    if (command == QLatin1String("defaults") || command == QLatin1String("configure") ||
        command == QLatin1String("monitor")) {
        // The upload ended before the command's login went out.
        const auto logins = m_emu->requests(1, 1, loginPort);
        QVERIFY(!logins.isEmpty());
        // The last packet's timestamp is at or before the command's first login, so the pump had
        // already stopped when the login went out.
        QVERIFY(m_emu->requests(2, 1, packet::FirmwarePort).last().timeMs <= logins.first().timeMs);
    }
}

void TestFirmwareWindow::fifoIsNotOpened()
{
    Answers a;
    a.file = m_dir.filePath(QStringLiteral("fw.fifo"));
    // Creates a FIFO at the path the Answerer will type, so the window is offered a file that is
    // not a regular one.
    FifoGuard fifo(a.file);
    QVERIFY(fifo.isValid());
    MainWindow w;
    connectTo(w);
    Answerer answerer(&a);
    QVERIFY(startFirmware(w));
    QVERIFY2(!fifo.blocked(), "the window waited in open() on a FIFO");
    QCOMPARE(mainErrorText(w), QStringLiteral("File %1\ncan't be read.").arg(a.file));
    // The read failure is reported before the login, so no password is asked and nothing reaches
    // the device.
    QVERIFY(!a.passwordAsked);
    QTest::qWait(50);
    QVERIFY2(m_emu->record().isEmpty(), "nothing goes to the device");
}

void TestFirmwareWindow::broadcastDeviceIsRefused()
{
    Answers a;
    a.file = writeFile(QStringLiteral("fw.bin"), fwfixture::makeFile(5 * 1024));
    MainWindow w;
    // Sets the address directly, bypassing connectTo. The emulator's record therefore starts empty
    // and stays empty if the refusal comes first.
    MainWindowTestAccess::setCurrentIP(w, 0xFFFFFFFFu); // what a typed 255.255.255.255 or a change of address leaves
    Answerer answerer(&a);
    QVERIFY(startFirmware(w));
    QCOMPARE(mainErrorText(w), QStringLiteral("You entered wrong IP address."));
    // An empty caption shows the file dialog never opened.
    QVERIFY2(a.dialogCaption.isEmpty() && !a.passwordAsked, "refused before the file is asked for");
    QTest::qWait(100);
    QVERIFY2(m_emu->record().isEmpty(), "nothing is sent");
}

void TestFirmwareWindow::uploadStaysWithItsDevice()
{
    Answers a;
    a.file = writeFile(QStringLiteral("fw.bin"), fwfixture::makeFile(5 * 1024));
    MainWindow w;
    connectTo(w);
    // count=5 keeps the pump at packet 2 just long enough to change the typed address, and then
    // lets the upload finish.
    QVERIFY(m_emu->command(QStringLiteral("hook 127.0.0.2 firmware 2,0,1 drop at=2 count=5"))
                .startsWith(QLatin1String("ok")));
    Answerer answerer(&a);
    QVERIFY(startFirmware(w));
    QTRY_VERIFY_WITH_TIMEOUT(m_emu->requests(2, 1, packet::FirmwarePort).size() >= 3, 5000);
    // The user types another address while the upload runs.
    MainWindowWidgets(w).lineEditMW1->setText(QStringLiteral("127.0.0.3"));
    QCOMPARE(MainWindowTestAccess::currentIP(w), 0x7F000003u);
    QTRY_VERIFY_WITH_TIMEOUT(visibleWidget<InfoMes2>(QStringLiteral("imse")), 10000);
    // Every packet, including those sent after the address changed, must still go to the device
    // the upload started with.
    for (const RecordedDatagram &d : m_emu->requests(2, 1, packet::FirmwarePort))
        QCOMPARE(d.destination.toString(), Device);
    // The device counted exactly one upload: the address change neither restarted nor split it.
    QCOMPARE(m_emu->status(Device).value(QStringLiteral("uploads")).toInt(), 1);
}

QTEST_MAIN(TestFirmwareWindow)
#include "tst_firmwarewindow.moc"
