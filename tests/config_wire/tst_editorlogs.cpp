// The editor's "Error Log" and "Success Log" against the emulated device:
// every entry with its exact time text in both time zones, and a page shown
// only behind a real challenge from the device. Runs inside its own network
// namespace (tests/netns-run.sh).
#include <QDate>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>

#include "config/newpas.h"
#include "config/tconf.h"
#include "dialogs/badpasw.h"
#include "dialogs/log.h"
#include "exchange/challenge.h"
#include "exchange/configtransfer.h"
#include "support/dialogwatch.h"
#include "support/logtime.h"
#include "wirefixture.h"

using namespace wire;

namespace
{
// The emulator is told to issue this challenge next, so each test can compute the digest a page
// request must carry with exch::digestOf.
const QByteArray FixedChallenge = QByteArray::fromHex("000102030405060708090A0B0C0D0E0F");
// The last time value the viewer shows as running time. In the timeTexts rows, 63114788 reads "Sys
// time: 730 days + 11:53:08", and one more reads as 1. 1. 1902.
constexpr quint32 RunningTimeLimit = 63114788;

// One log line: the value the emulator stores, and the two cells the viewer is expected to show
// for it.
struct Entry
{
    quint32 time;
    QString text;
};

// The first n of a log's entries: the cases that matter first (running
// time, the last second of it, the turn of a year, a leap day, the last
// second the device can tell, a text of 64 characters), then dates spread
// over more than a century.
QList<Entry> logEntries(int n)
{
    // The seven fixed cases always come first, so any n of 7 or less tests only these, in this
    // order.
    QList<Entry> all{
        {90061, QStringLiteral("link up")},
        {RunningTimeLimit, QStringLiteral("last second of running time")},
        {RunningTimeLimit + 1, QStringLiteral("first clock second")},
        {3347776800u, QStringLiteral("1 February 2006, 10:00")},
        {3913054205u, QStringLiteral("New Year's Eve 2023")},
        {3918196800u, QStringLiteral("leap day 2024")},
        {4294967295u, QString(64, QLatin1Char('x'))},
    };
    // Fills up to n with made-up times, taken modulo 4200000000 and then offset by 70000000, so
    // each stays within quint32 and past the running-time range. For example, k = 0 gives 70000000
    // and k = 1 gives 171934517.
    for (int k = 0; all.size() < n; ++k)
        all.append({quint32(70000000u + quint64(k) * 101934517u % 4200000000u), QStringLiteral("entry %1").arg(k)});
    // mid trims the list when n is below the seven fixed cases; with n = 0 the list is empty.
    return all.mid(0, n);
}

QString cell(const LOG &viewer, int row, int column)
{
    // A row the viewer left empty has no item, and reads as an empty string, so it matches an
    // expected blank.
    const QTableWidgetItem *item = viewer.tableLog->item(row, column);
    return item ? item->text() : QString();
}

QColor errorColour(const TConf &editor)
{
    // The colour the editor's message label paints its text in; it tells silence, failure and
    // refusal apart.
    return editor.findChild<MessageErr *>(QStringLiteral("mse"))->textLabelMeEr->palette().color(QPalette::WindowText);
}

QList<LOG *> viewers(const TConf &editor)
{
    // Every viewer the editor has opened as a child named "log". Counting them shows whether a log
    // was opened at all, and whether it was opened only once.
    return editor.findChildren<LOG *>(QStringLiteral("log"));
}

// Every row as the viewer shows it, against the entries in time order.
QString rowsDiffer(const LOG &viewer, QList<Entry> entries, int zone)
{
    // The entries are taken by value, so sorting leaves the caller's list alone. A stable sort
    // keeps entries with equal times in the order they were given.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.time < b.time; });
    for (int row = 0; row < viewer.tableLog->rowCount(); ++row) {
        // Rows past the last entry must be blank in both columns, so leftover or invented rows are
        // caught.
        const QString time = row < entries.size() ? expectedLogTime(entries.at(row).time, zone) : QString();
        const QString text = row < entries.size() ? entries.at(row).text : QString();
        if (cell(viewer, row, 0) != time || cell(viewer, row, 1) != text)
            return QStringLiteral("row %1: \"%2\" \"%3\", wanted \"%4\" \"%5\"")
                .arg(row)
                .arg(cell(viewer, row, 0), cell(viewer, row, 1), time, text);
    }
    // An empty result means every row matched; otherwise the first differing row is described for
    // the failure message.
    return QString();
}
} // namespace

// Each test starts its own emulated device, prepares it through emulator commands, clicks an
// editor log button, and then checks the viewer, the editor's message and the datagrams the
// emulator recorded.
class TestEditorLogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { dialogGuard.start(); }
    void cleanup() { dialogGuard.stop(); }
    void timeTexts_data();
    void timeTexts();
    void everyEntryInBothZones_data();
    void everyEntryInBothZones();
    void pagesOnlyBehindARealChallenge_data();
    void pagesOnlyBehindARealChallenge();
    void logAfterAWriteUsesTheNewPassword();
    void blockedDeviceOffersRecovery();
    void noLogFromAnAddressOfNoDevice();

private:
    // Started before and stopped after each test function, so a dialog that no test handles is
    // caught within the test that raised it.
    UnexpectedDialogGuard dialogGuard;
};

void TestEditorLogs::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
}

// The rule the tests below derive their texts from, pinned to texts worked out by hand.
void TestEditorLogs::timeTexts_data()
{
    QTest::addColumn<quint32>("time");
    QTest::addColumn<QString>("utc");
    QTest::addColumn<QString>("europe");
    // Zone 0 is UTC and zone 1 is Europe. In every row, Europe is one hour ahead, and on New
    // Year's Eve that hour moves the date into 2024.
    const auto row = [](const char *name, quint32 t, const char *utc, const char *europe) {
        QTest::newRow(name) << t << QString::fromLatin1(utc) << QString::fromLatin1(europe);
    };
    row("running time", 90061, "Sys time: 1 days + 1:01:01", "Sys time: 1 days + 1:01:01");
    row("last running second", 63114788, "Sys time: 730 days + 11:53:08", "Sys time: 730 days + 11:53:08");
    row("first clock second", 63114789, "1. 1. 1902  11:53:09", "1. 1. 1902  12:53:09");
    row("2006", 3347776800u, "1. 2. 2006  10:00:00", "1. 2. 2006  11:00:00");
    row("turn of the year", 3913054205u, "31. 12. 2023  23:30:05", "1. 1. 2024  0:30:05");
    row("leap day", 3918196800u, "29. 2. 2024  12:00:00", "29. 2. 2024  13:00:00");
    row("last second", 4294967295u, "7. 2. 2036  6:28:15", "7. 2. 2036  7:28:15");
}

void TestEditorLogs::timeTexts()
{
    QFETCH(quint32, time);
    QFETCH(QString, utc);
    QFETCH(QString, europe);
    QCOMPARE(expectedLogTime(time, 0), utc);
    QCOMPARE(expectedLogTime(time, 1), europe);
}

void TestEditorLogs::everyEntryInBothZones_data()
{
    QTest::addColumn<bool>("errorLog");
    QTest::addColumn<int>("entries");
    // 21 is the most a single page carries: the test below expects a second page request only
    // above 21 entries, so 42 needs exactly two pages.
    for (const bool errorLog : {true, false})
        for (const int n : {0, 21, 42})
            QTest::addRow("%s log, %d entries", errorLog ? "error" : "success", n) << errorLog << n;
}

void TestEditorLogs::everyEntryInBothZones()
{
    QFETCH(bool, errorLog);
    QFETCH(int, entries);
    EmulatorProcess emu;
    QVERIFY2(emu.start({device()}), qPrintable(emu.errorString()));
    const QString which = QLatin1String(errorLog ? "error" : "success");
    const QList<Entry> log = logEntries(entries);
    // The clear comes first, so only the entries added here are in the device's log.
    QStringList lines{QStringLiteral("log 127.0.0.2 %1 clear").arg(which)};
    // Stored newest first: the viewer puts them in time order.
    for (auto it = log.crbegin(); it != log.crend(); ++it)
        lines << QStringLiteral("log 127.0.0.2 %1 add %2 %3").arg(which).arg(it->time).arg(it->text);
    QVERIFY(commands(emu, lines));
    const auto editor = editorFor(emu);

    // pushButton6 opens the error log and pushButton5 the success log.
    child<QPushButton>(*editor, errorLog ? "pushButton6" : "pushButton5")->click();
    QCOMPARE(viewers(*editor).size(), 1);
    LOG *viewer = viewers(*editor).at(0);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->windowTitle(), QLatin1String(errorLog ? "Error LOG" : "Success LOG"));
    QCOMPARE(editorError(*editor), QString());
    // The viewer opens in the Europe zone. Switching to UTC and back checks that the rows are
    // rewritten each time and not only on first display.
    QVERIFY(viewer->radioButtonUT1->isChecked());
    QString differs = rowsDiffer(*viewer, log, 1);
    QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("Europe, ") + differs));
    viewer->radioButtonUT0->click();
    differs = rowsDiffer(*viewer, log, 0);
    QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("UTC, ") + differs));
    viewer->radioButtonUT1->click();
    differs = rowsDiffer(*viewer, log, 1);
    QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("Europe again, ") + differs));

    // The first-page request is 12 for the error log and 11 for the success log. The second page
    // is the same number plus 128, for example 140 for the error log.
    const int sub = errorLog ? 12 : 11;
    QCOMPARE(emu.requests(2, 1).size(), 1);
    // Exactly one request of type 2,1 is sent, 1200 bytes long, before any page.
    QCOMPARE(emu.requests(2, 1).at(0).bytes.size(), 1200);
    QCOMPARE(emu.requests(2, quint8(sub)).size(), 1);
    // A second page is asked for only when the log has more than 21 entries.
    QCOMPARE(emu.requests(2, quint8(sub + 128)).size(), entries > 21 ? 1 : 0);
}

void TestEditorLogs::pagesOnlyBehindARealChallenge_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<int>("shown"); // entries the viewer shows; -1: no viewer
    QTest::addColumn<int>("pageRequests");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QColor>("colour");

    // Each failure kind has its own message colour: silence, failure and refusal.
    const QColor silence(100, 10, 10), failure(150, 10, 10), refusal(180, 30, 30);
    // Hooks on the first request of the read; firstPage hooks on the error log's first-page
    // request.
    const QString request = QStringLiteral("hook 127.0.0.2 monitor 2,0,1 ");
    const QString firstPage = QStringLiteral("hook 127.0.0.2 monitor 2,0,12 ");
    // A first page of one entry (time 1000, text "forged").
    const QString forged = QStringLiteral("hex:02000C01000003E8666F72676564");
    const QString unexpected = QStringLiteral("Tarv device sent an unexpected reply.\nThe log was not read.");
    // Answers to a digest answer no LogRequest: passed over while the
    // receive waits, then acted on: a first page sent at once is shown (no
    // page is asked for without a real challenge), a refusal is an
    // unexpected reply; neither is silence.
    QTest::newRow("a page in place of the challenge")
        << QStringList{request + QStringLiteral("replace hex:02000C01000003E8656E7472792030")} << 1 << 0 << QString()
        << QColor();
    // With more entries than a page holds, no second page can be asked for:
    // the user is told that only the first one was read.
    QTest::newRow("a page of 42 entries in place of the challenge")
        << QStringList{request + QStringLiteral("replace hex:02000C2A000003E8656E7472792030"),
                       request + QStringLiteral("length 1472")}
        << 1 << 0
        << QStringLiteral("Tarv device sent its log at once, without a login.\nOnly the first page could be read: 21 "
                          "of its 42 entries.")
        << failure;
    // The wrong-password reply arrives where no digest was sent, so it counts as an unexpected
    // reply and not as a refusal.
    QTest::newRow("a wrong password in place of the challenge")
        << QStringList{request + QStringLiteral("replace 1,0,4")} << -1 << 0 << unexpected << failure;
    // The stray challenge comes from another address and is ignored. The device's own challenge
    // still leads to one page with all three entries.
    QTest::newRow("a challenge from another address first")
        << QStringList{request + QStringLiteral("extra-other hex:02000277777777777777777777777777777777")} << 3 << 1
        << QString() << QColor();
    QTest::newRow("a page from another address first")
        << QStringList{firstPage + QStringLiteral("extra-other ") + forged} << 3 << 1 << QString() << QColor();
    // The forged page from another address is ignored and the real page is lost, so nothing is
    // shown and the user is told there was no reply.
    QTest::newRow("a page from another address only")
        << QStringList{firstPage + QStringLiteral("extra-other ") + forged, firstPage + QStringLiteral("lose")} << -1
        << 1 << noReply() << silence;
    QTest::newRow("wrong password") << QStringList{QStringLiteral("set 127.0.0.2 password other")} << -1 << 1
                                    << QStringLiteral("You entered incorrect password.\nAccess denied.") << refusal;
    QTest::newRow("silent device") << QStringList{request + QStringLiteral("drop")} << -1 << 0 << noReply() << silence;
    // Dropping the second-page request leaves the 21 entries of the first page shown, and still
    // reports silence.
    QTest::newRow("no second page") << QStringList{QStringLiteral("hook 127.0.0.2 monitor 2,0,140 drop")} << 21 << 2
                                    << noReply() << silence;
}

void TestEditorLogs::pagesOnlyBehindARealChallenge()
{
    QFETCH(QStringList, setup);
    QFETCH(int, shown);
    QFETCH(int, pageRequests);
    QFETCH(QString, message);
    QFETCH(QColor, colour);
    EmulatorProcess emu;
    QVERIFY2(emu.start({device()}), qPrintable(emu.errorString()));
    // Only the "no second page" case needs two pages' worth of entries; every other case uses
    // three.
    const int entries = shown == 21 ? 42 : 3;
    QStringList lines{QStringLiteral("log 127.0.0.2 error clear"),
                      QStringLiteral("set 127.0.0.2 nextChallenge ") + QString::fromLatin1(FixedChallenge.toHex())};
    for (int k = 0; k < entries; ++k)
        lines << QStringLiteral("log 127.0.0.2 error add %1 entry %2").arg(5000 + k).arg(k);
    // The setup lines come after the log is filled, so the hooks act on the read that the click
    // below starts.
    QVERIFY(commands(emu, lines + setup));
    const auto editor = editorFor(emu);

    child<QPushButton>(*editor, "pushButton6")->click();
    QCOMPARE(editorError(*editor), message);
    // The colour is checked only when a message is expected; an empty message means the label was
    // left as it was.
    if (!message.isEmpty())
        QCOMPARE(errorColour(*editor), colour);
    QCOMPARE(viewers(*editor).size(), shown < 0 ? 0 : 1);
    // Both pages of the error log are counted together, so the 42-entry case expects 2.
    const auto pages = emu.requests(2, 12) + emu.requests(2, 140);
    QCOMPARE(pages.size(), pageRequests);
    // Every page request carries the digest of the device's own challenge.
    for (const RecordedDatagram &d : pages)
        QCOMPARE(d.bytes.mid(3, 16), exch::digestOf(FixedChallenge, QStringLiteral("admin")));
    if (shown < 0)
        return;
    LOG *viewer = viewers(*editor).at(0);
    // The times 5000 + k rise with k, so time order is "entry 0", "entry 1", … up to shown. All
    // rows past that must be blank, which also shows that no forged text got in.
    for (int row = 0; row < 42; ++row)
        QCOMPARE(cell(*viewer, row, 1), row < shown ? QStringLiteral("entry %1").arg(row) : QString());
}

void TestEditorLogs::logAfterAWriteUsesTheNewPassword()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({device()}), qPrintable(emu.errorString()));
    const auto editor = editorFor(emu);
    // Fills in the password dialog when it appears: admin in the first field, then s3cret twice.
    whenShown<NewPas>(QStringLiteral("newpassword"), [](NewPas *d) {
        d->lineEditNP1->setText(QStringLiteral("admin"));
        d->lineEditNP2->setText(QStringLiteral("s3cret"));
        d->lineEditNP3->setText(QStringLiteral("s3cret"));
        d->pushButtonNP1->click();
    });
    QVERIFY(editor->askNewPassword());
    // The write goes through before the challenge is fixed, so the log read is the first login to
    // use FixedChallenge.
    QVERIFY(editor->sendconfig());
    QVERIFY(
        commands(emu, {QStringLiteral("set 127.0.0.2 nextChallenge ") + QString::fromLatin1(FixedChallenge.toHex())}));

    child<QPushButton>(*editor, "pushButton5")->click(); // "Success Log", from the closed editor's button
    QCOMPARE(editorError(*editor), QString());
    QCOMPARE(viewers(*editor).size(), 1);
    const auto page = emu.requests(2, 11);
    QCOMPARE(page.size(), 1);
    // The page's digest must come from the new password, not from admin.
    QCOMPARE(page.at(0).bytes.mid(3, 16), exch::digestOf(FixedChallenge, QStringLiteral("s3cret")));
    // The write's login is in the log the device sent.
    QVERIFY(viewers(*editor).at(0)->tableLog->item(0, 1));
}

void TestEditorLogs::blockedDeviceOffersRecovery()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({device()}), qPrintable(emu.errorString()));
    const auto editor = editorFor(emu);
    // Blocks the device after the editor is connected, so only the log read meets the block.
    QVERIFY(commands(emu, {QStringLiteral("block 127.0.0.2")}));
    // The dialog is expected to show the key in upper case, whatever case the status reports it
    // in.
    const QString key = status(emu).value(QStringLiteral("keyCode")).toString().toUpper();

    QString shownSerial, shownKey;
    whenShown<BadPasw>(QStringLiteral("badpass"), [&](BadPasw *d) {
        shownSerial = d->textLabelMWS->text();
        shownKey = d->lineEditRW2->text();
        d->pushButtonRW2->click(); // "Cancel": nothing is sent
    });
    // With the device blocked, the click opens the recovery dialog instead of a viewer or an error
    // message.
    child<QPushButton>(*editor, "pushButton6")->click();
    QCOMPARE(shownSerial, serial());
    QCOMPARE(shownKey, key);
    QCOMPARE(editorError(*editor), QString());
    QVERIFY(viewers(*editor).isEmpty());
    // After Cancel, no request of type 2,7 is recorded.
    QCOMPARE(emu.requests(2, 7).size(), 0);
}

void TestEditorLogs::noLogFromAnAddressOfNoDevice()
{
    EmulatorProcess emu;
    QVERIFY2(emu.start({device()}), qPrintable(emu.errorString()));
    const auto editor = editorFor(emu);
    // The editor is pointed at the broadcast address.
    editor->setIPaddr(0xFFFFFFFFu);
    // Clearing the record means traffic from setting up the editor does not count against the
    // check below.
    emu.clearRecord();

    child<QPushButton>(*editor, "pushButton5")->click();
    QCOMPARE(
        editorError(*editor),
        QStringLiteral("Tarv device address 255.255.255.255 is not the address of one device.\nNothing was sent."));
    // This is the same colour as the failure cases above.
    QCOMPARE(errorColour(*editor), QColor(150, 10, 10));
    QVERIFY(viewers(*editor).isEmpty());
    // An empty record shows the editor refused before sending anything at all.
    QVERIFY2(emu.record().isEmpty(), "nothing goes to a broadcast address");
}

// Builds the application object that the widgets need, then runs each private slot with its data
// rows.
QTEST_MAIN(TestEditorLogs)
#include "tst_editorlogs.moc"
