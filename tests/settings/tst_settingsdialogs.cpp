/*
 * Tests the two settings dialogs: the scan IP table (IPtable), with twenty address fields, import
 * and export of 80-byte files and Accept that writes into the settings file, and Preferences,
 * which holds the monitoring options and the log file name. Each test function gets a fresh
 * temporary folder from init(), and the settings file path is derived from it; cleanup() removes
 * the folder. The unexpected-dialog guard runs from init() to cleanup(). Question and file dialogs
 * are answered by handlers set up with whenShown before the call that opens them. Error messages
 * are found as visible children by object name, and written files are compared byte for byte with
 * fixtures.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

#include "dialogs/infomessage.h"
#include "dialogs/iptable.h"
#include "dialogs/messageerr.h"
#include "dialogs/preferences.h"
#include "link/safefile.h"
#include "link/settingsrecord.h"
#include "support/dialogwatch.h"
#include "support/fifoguard.h"
#include "support/testfiles.h"
#include "support/writefaults.h"

using writefaults::SmallFileSystem;
using writefaults::UnwritableFolder;

namespace
{
// The message dialog of that name among parent's children, if one is open.
MessageErr *openMessage(QObject *parent, const QString &name)
{
    // findChildren searches the whole child tree, so a message parented to a child widget is still
    // found; several may share the name, so visibility picks the one that is open.
    const auto all = parent->findChildren<MessageErr *>(name);
    for (MessageErr *m : all) {
        if (m->isVisible())
            return m;
    }
    // Tests treat a null result as "no message was shown".
    return nullptr;
}

QColor textColour(MessageErr *m)
{
    // The message colour is read from the label's palette, so tests can tell the blue refusal of
    // an address from the red refusal of a file name.
    return m->textLabelMeEr->palette().color(QPalette::WindowText);
}

QString tableText(IPtable &dialog)
{
    // Joins all twenty field texts with spaces, so a whole table can be compared before and after
    // an operation in one string.
    QStringList texts;
    for (QLineEdit *f : dialog.fields)
        texts << f->text();
    return texts.join(QLatin1Char(' '));
}
} // namespace

// One test object runs every slot in declaration order; the paired _data slots supply the rows for
// the test of the same name.
class TestSettingsDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void tableForm();
    void tableSetData();
    void tableFieldsShowWholeAddresses();
    void tableAcceptWithoutSettingsFile();
    void tableRefusedField_data();
    void tableRefusedField();
    void tableAcceptKeepsOptionsAndName();
    void tableUnwritableSettingsFile();
    void tableImport_data();
    void tableImport();
    void tableExportRoundTrip();
    void tableExportAsksBeforeRewriting_data();
    void tableExportAsksBeforeRewriting();
    void tableFileDialogs();

    void prefsWithoutFile();
    void prefsEnableRules_data();
    void prefsEnableRules();
    void prefsBothOffStoresNoName();
    void prefsNewNameIsCreated();
    void prefsNameInMissingFolder();
    void prefsFixtures_data();
    void prefsFixtures();
    void prefsNameThatDoesNotFit_data();
    void prefsNameThatDoesNotFit();
    void prefsUnwritableSettingsFile();
    void prefsFolderButton();
    void prefsLogMustBeALogOfItsOwn_data();
    void prefsLogMustBeALogOfItsOwn();

    void fullDiskKeepsOldFiles_data();
    void fullDiskKeepsOldFiles();
    void lockedFolderStillSaves_data();
    void lockedFolderStillSaves();
    void fifosAreNeverOpened_data();
    void fifosAreNeverOpened();
    void danglingLinksAreNeverFollowed_data();
    void danglingLinksAreNeverFollowed();

private:
    // Owned here and recreated for each test function by init(); deleting it in cleanup() removes
    // the folder and all it holds.
    QTemporaryDir *dir = nullptr;
    // Path of the current temporary folder; the dialogs under test are told to keep their settings
    // file here.
    QString folder;
    // Where the dialogs are expected to put the settings file for folder, as computed by
    // settingsFilePath.
    QString settingsPath;
    // Started before and stopped after each test function, so it covers only the dialogs a test
    // opens.
    UnexpectedDialogGuard dialogGuard;
};

void TestSettingsDialogs::init()
{
    // Started first, so a dialog that pops up while the folder is being set up is also caught.
    dialogGuard.start();
    dir = new QTemporaryDir;
    // A failed temporary folder stops the test here rather than letting dialogs write to an empty
    // path.
    QVERIFY(dir->isValid());
    folder = dir->path();
    // Taken after folder is set, since it is derived from it.
    settingsPath = settingsFilePath(folder);
}

void TestSettingsDialogs::cleanup()
{
    // Stopped before the folder goes away, mirroring the order in init().
    dialogGuard.stop();
    delete dir;
    // Reset so that a second cleanup() cannot delete the folder twice.
    dir = nullptr;
}

void TestSettingsDialogs::tableForm()
{
    IPtable dialog;
    // The default constructor names the dialog "IPtable"; a name passed to the constructor
    // replaces it, as the next line checks with a temporary.
    QCOMPARE(dialog.objectName(), QStringLiteral("IPtable"));
    QCOMPARE(IPtable(nullptr, QStringLiteral("iptable")).objectName(), QStringLiteral("iptable"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("IP table for scan"));
    // Only lower bounds are checked, so a platform style that makes the dialog larger still
    // passes.
    QVERIFY(dialog.width() >= 583 && dialog.height() >= 216);
    for (int k = 0; k < 20; ++k) {
        // The first field has no suffix and the others are numbered from 2: k = 0 gives
        // "lineEditSecIP", k = 1 gives "lineEditSecIP_2", k = 19 gives "lineEditSecIP_20".
        const QString name = k == 0 ? QStringLiteral("lineEditSecIP") : QStringLiteral("lineEditSecIP_%1").arg(k + 1);
        auto *field = dialog.findChild<QLineEdit *>(name);
        // The fields array must hold the same widgets, in the same order, as the names found in
        // the form.
        QVERIFY2(field == dialog.fields[k], qPrintable(name));
        QCOMPARE(field->inputMask(), QStringLiteral("000.000.000.000")); // a blank of " " is not echoed back
        QCOMPARE(field->text(), QStringLiteral("..."));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("textLabel%1").arg(k + 1))->text(),
                 QStringLiteral("IP %1:").arg(k + 1));
    }
    // Object names and texts of the four buttons; the ampersand marks the mnemonic letter.
    const struct
    {
        const char *name;
        const char *text;
    } buttons[] = {{"pushButtonIPAcc", "&Accept"},
                   {"pushButtonIPRej", "&Reject"},
                   {"pushButtonIPExp", "&Export"},
                   {"pushButtonIPImp", "&Import"}};
    for (const auto &b : buttons) {
        auto *button = dialog.findChild<QPushButton *>(QLatin1String(b.name));
        QVERIFY2(button, b.name);
        QCOMPARE(button->text(), QLatin1String(b.text));
        // No button may be an auto-default button, so pressing Enter in a field does not press
        // one.
        QVERIFY(!button->autoDefault());
    }
}

void TestSettingsDialogs::tableSetData()
{
    IPtable dialog;
    // Twenty addresses of four bytes each make up the 80-byte table.
    unsigned char table[80] = {};
    const unsigned char entries[] = {192, 168, 1, 5, 10, 0, 0, 1, 255, 255, 255, 255};
    // Offset 4 * 3 = 12 is the start of field 3, so the three entries fill fields 3, 4 and 5 and
    // the rest stay zero.
    std::memcpy(table + 4 * 3, entries, sizeof entries);
    dialog.setData(table);
    QCOMPARE(dialog.fields[0]->text(), QStringLiteral("0.0.0.0"));
    QCOMPARE(dialog.fields[3]->text(), QStringLiteral("192.168.1.5"));
    QCOMPARE(dialog.fields[4]->text(), QStringLiteral("10.0.0.1"));
    QCOMPARE(dialog.fields[5]->text(), QStringLiteral("255.255.255.255"));
    QCOMPARE(dialog.fields[19]->text(), QStringLiteral("0.0.0.0"));
}

void TestSettingsDialogs::tableFieldsShowWholeAddresses()
{
    IPtable dialog;
    // Shown and exposed so the fields have their real widths before any text is measured.
    dialog.show(); // at the size it opens with
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString widest = QStringLiteral("192.168.100.200");
    // Checked on every field, since a field that is narrower than the others would cut off its
    // address.
    for (QLineEdit *field : dialog.fields) {
        // Where the cursor stands before the first and after the last digit:
        // when the field must scroll to show the end, the first digit is
        // cut off and the two lie closer than the text is wide.
        field->setText(widest);
        field->setCursorPosition(0);
        // Rendering the field brings its scroll position up to date with the cursor just set,
        // before the cursor rectangle is read.
        field->grab();
        const int start = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        field->setCursorPosition(int(widest.size()));
        field->grab();
        const int end = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        const int textWidth = field->fontMetrics().horizontalAdvance(widest);
        // One pixel of slack allows for rounding of the two cursor centres.
        QVERIFY2(end - start >= textWidth - 1,
                 qPrintable(QStringLiteral("%1: %2 of %3 pixels of text shown in a field %4 wide")
                                .arg(field->objectName())
                                .arg(end - start)
                                .arg(textWidth)
                                .arg(field->width())));
    }
}

void TestSettingsDialogs::tableAcceptWithoutSettingsFile()
{
    // The fourth argument is the folder in which the dialog keeps its settings file.
    IPtable dialog(nullptr, QStringLiteral("iptable"), true, folder);
    SettingsRecord working = SettingsRecord::mainWindowDefaults();
    // readSettingsFile returns false when there is no file and leaves the working record as it
    // was.
    QVERIFY(!readSettingsFile(settingsPath, working)); // no file: the working table stays
    dialog.setData(working.ScanIpTable);
    dialog.show();
    QCOMPARE(dialog.fields[6]->text(), QStringLiteral("0.0.0.0"));
    dialog.pushButtonIPAcc->click();
    QVERIFY2(!dialog.isVisible(), "an accepted table closes the dialog");
    // With no file to update, Accept writes a whole new 89-byte file, and with all defaults every
    // byte is zero.
    QCOMPARE(fileBytes(settingsPath), QByteArray(89, '\0'));
}

void TestSettingsDialogs::tableRefusedField_data()
{
    QTest::addColumn<int>("index");
    // The typed text goes through the input mask, so shown can differ from typed.
    QTest::addColumn<QString>("typed"); // empty: the field is cleared
    QTest::addColumn<QString>("shown");
    // A cleared field shows only the mask's dots.
    QTest::newRow("field 7 cleared") << 6 << QString() << QStringLiteral("...");
    // The mask accepts three digits per part, so 256 can be typed but is out of range.
    QTest::newRow("256.1.1.1") << 1 << QStringLiteral("256.1.1.1") << QStringLiteral("256.1.1.1");
    // Only three numbers are typed, so the mask adds a trailing dot and the fourth part stays
    // empty.
    QTest::newRow("three numbers") << 19 << QStringLiteral("10.1.1") << QStringLiteral("10.1.1.");
}

void TestSettingsDialogs::tableRefusedField()
{
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // A settings file is put in place first so the test can check that a refused Accept leaves it
    // untouched.
    QVERIFY(copyFixture("named.ini", settingsPath));
    IPtable dialog(nullptr, QString(), true, folder);
    unsigned char table[80] = {};
    dialog.setData(table);
    dialog.show();
    QLineEdit *field = dialog.fields[index];
    field->clear();
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), shown);

    dialog.pushButtonIPAcc->click();
    QVERIFY2(dialog.isVisible(), "a refused field keeps the dialog open");
    // The settings file must still be the fixture, byte for byte.
    QCOMPARE(fileBytes(settingsPath), fileBytes(fixture("named.ini")));
    // After a refusal the focus moves back to the bad field and its whole text is selected, ready
    // to be typed over.
    QCOMPARE(dialog.focusWidget(), field);
    QCOMPARE(field->selectedText(), field->displayText());
    MessageErr *message = openMessage(&dialog, QStringLiteral("errmes"));
    QVERIFY2(message, "the refusal is reported");
    QCOMPARE(message->textLabelMeEr->text(), QStringLiteral("You entered wrong  IP  address."));
    // Address errors are shown in this blue; file-name errors in Preferences use a red.
    QCOMPARE(textColour(message), QColor(10, 10, 160));
}

void TestSettingsDialogs::tableAcceptKeepsOptionsAndName()
{
    QVERIFY(copyFixture("named.ini", settingsPath));
    // The table starts with what the fixture holds, so only fields 1 and 19 change.
    IPtable dialog(nullptr, QString(), true, folder);
    SettingsRecord before;
    QVERIFY(readSettingsFile(settingsPath, before));
    dialog.setData(before.ScanIpTable);
    dialog.fields[1]->clear();
    QTest::keyClicks(dialog.fields[1], QStringLiteral("010.000.000.001"));
    dialog.fields[19]->clear();
    QTest::keyClicks(dialog.fields[19], QStringLiteral("1.22.3.44"));
    // saveTable is called directly, with the settings path and 0 as its arguments, instead of
    // through the Accept button.
    QVERIFY(dialog.saveTable(settingsPath, 0));

    const QByteArray after = fileBytes(settingsPath);
    const QByteArray old = fileBytes(fixture("named.ini"));
    // In this file the table takes bytes 7 to 86 (7 + 80 = 87); everything before and after it
    // must stay as the fixture had it.
    QCOMPARE(after.size(), old.size());
    QCOMPARE(after.left(7), old.left(7));
    QCOMPARE(after.mid(87), old.mid(87));
    // Field k starts at byte 7 + 4k, so these eight bytes are fields 0 and 1: field 0 as read from
    // the fixture and field 1 as typed.
    QCOMPARE(after.mid(7, 8), QByteArray("\xC0\xA8\x01\x05\x0A\x00\x00\x01", 8));
    QCOMPARE(after.mid(83, 4), QByteArray("\x01\x16\x03\x2C", 4));
}

void TestSettingsDialogs::tableUnwritableSettingsFile()
{
    const QString missing = QDir(folder).filePath(QStringLiteral("missing"));
    // The dialog is given a folder that does not exist, so the settings file cannot be written.
    IPtable dialog(nullptr, QString(), true, missing);
    unsigned char table[80] = {};
    dialog.setData(table);
    dialog.show();
    dialog.pushButtonIPAcc->click();
    QVERIFY2(dialog.isVisible(), "a table that was not saved must not close as if it were");
    // The dialog must not create the missing folder in order to save.
    QVERIFY(!QFileInfo::exists(missing));
    MessageErr *message = openMessage(&dialog, QStringLiteral("errmes"));
    QVERIFY(message);
    // The message names the settings file, tconf.ini.
    QVERIFY(message->textLabelMeEr->text().contains(QStringLiteral("tconf.ini")));
}

void TestSettingsDialogs::tableImport_data()
{
    QTest::addColumn<QString>("file");
    // An empty message means the file is expected to be imported without a message.
    QTest::addColumn<QString>("message"); // empty: imported
    const QString f79 = fixture("table79.dat");
    const QString f81 = fixture("table81.dat");
    const QString none = fixture("no-such.dat");
    // Only a file of exactly 80 bytes is a table; one byte fewer or more is refused.
    QTest::newRow("80 bytes") << fixture("table80.dat") << QString();
    QTest::newRow("79 bytes") << f79 << QStringLiteral("File ") + f79 + QStringLiteral("\n isn't valid IP table.");
    QTest::newRow("81 bytes") << f81 << QStringLiteral("File ") + f81 + QStringLiteral("\n isn't valid IP table.");
    // A file that does not exist gets the "can't be read" message instead of the "isn't valid"
    // one.
    QTest::newRow("missing") << none << QStringLiteral("File ") + none + QStringLiteral("\n can't be read.");
}

void TestSettingsDialogs::tableImport()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    IPtable dialog(nullptr, QString(), true, folder);
    unsigned char zeros[80] = {};
    dialog.setData(zeros);
    // Taken before the import so that a refused file can be shown to leave every field as it was.
    const QString before = tableText(dialog);
    dialog.importFile(file);
    // Importing only fills the fields; only Accept writes the settings file.
    QVERIFY2(!QFileInfo::exists(settingsPath), "importing never touches the settings file");
    MessageErr *shown = openMessage(&dialog, QStringLiteral("errmes"));
    if (message.isEmpty()) {
        QVERIFY(!shown);
        // The first and last fields of the table80 fixture are expected to show these addresses.
        QCOMPARE(dialog.fields[0]->text(), QStringLiteral("1.2.3.4"));
        QCOMPARE(dialog.fields[19]->text(), QStringLiteral("77.78.79.80"));
    } else {
        QVERIFY(shown);
        QCOMPARE(shown->textLabelMeEr->text(), message);
        QCOMPARE(textColour(shown), QColor(10, 10, 160));
        // A refused import changes no field, not even in part.
        QCOMPARE(tableText(dialog), before);
    }
}

void TestSettingsDialogs::tableExportRoundTrip()
{
    IPtable source;
    unsigned char table[80];
    for (int i = 0; i < 80; ++i)
        table[i] = static_cast<unsigned char>(3 * i);
    source.setData(table);
    const QString out = QDir(folder).filePath(QStringLiteral("scan"));
    // No file exists there yet, so no rewrite question is shown.
    QVERIFY(source.exportFile(out));
    // An export is the bare 80 bytes of the table, with no header.
    QCOMPARE(fileBytes(out), QByteArray(reinterpret_cast<const char *>(table), 80));

    IPtable target;
    target.importFile(out);
    // Importing the exported file into a second dialog gives the same twenty addresses.
    QCOMPARE(tableText(target), tableText(source));

    const QString inMissing = QDir(folder).filePath(QStringLiteral("missing/scan.dat"));
    // A path in a folder that does not exist makes the export fail and return false.
    QVERIFY(!source.exportFile(inMissing));
    QVERIFY(openMessage(&source, QStringLiteral("errmes")));
}

void TestSettingsDialogs::tableExportAsksBeforeRewriting_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps the file") << false;
    QTest::newRow("Yes rewrites it") << true;
}

void TestSettingsDialogs::tableExportAsksBeforeRewriting()
{
    QFETCH(bool, yes);
    const QString out = QDir(folder).filePath(QStringLiteral("old.dat"));
    // An existing file of a different size, so a rewrite can be told from a kept file.
    QVERIFY(copyFixture("table79.dat", out));
    IPtable dialog;
    unsigned char zeros[80] = {};
    dialog.setData(zeros);
    QString asked;
    // Set up before exportFile, which shows the question; the first button answers yes and the
    // second no.
    whenShown<InfoMessage>(QStringLiteral("infomess"), [&](InfoMessage *question) {
        asked = question->textLabel6->text();
        (yes ? question->pushButtonInf1 : question->pushButtonInf2)->click();
    });
    // exportFile returns true only when the file was written, so No gives false.
    QCOMPARE(dialog.exportFile(out), yes);
    QCOMPARE(asked, QStringLiteral("File ") + out + QStringLiteral(" exists.\nDo you want rewrite it?"));
    // Yes replaces the file with the 80 zero bytes of the table; No leaves the fixture's bytes.
    QCOMPARE(fileBytes(out), yes ? QByteArray(80, '\0') : fileBytes(fixture("table79.dat")));
}

void TestSettingsDialogs::tableFileDialogs()
{
    // The buttons reach the files through the toolkit's file dialogs.
    IPtable dialog;
    dialog.show();
    QString caption;
    // The file dialog the buttons open is named "Open file" for both Import and Export; only its
    // caption differs.
    whenShown<QFileDialog>(QStringLiteral("Open file"), [&](QFileDialog *files) {
        caption = files->windowTitle();
        chooseFile(files, fixture("table80.dat"));
    });
    // Import goes through the file dialog and then imports the chosen file.
    dialog.pushButtonIPImp->click();
    QCOMPARE(caption, QStringLiteral("Choose a filename with configuration"));
    QCOMPARE(dialog.fields[0]->text(), QStringLiteral("1.2.3.4"));

    const QString out = QDir(folder).filePath(QStringLiteral("exported"));
    whenShown<QFileDialog>(QStringLiteral("Open file"), [&](QFileDialog *files) {
        caption = files->windowTitle();
        chooseFile(files, out);
    });
    dialog.pushButtonIPExp->click();
    QCOMPARE(caption, QStringLiteral("Choose a filename to save configuration"));
    // The table just imported from table80 is exported unchanged, so the new file has the same
    // bytes.
    QCOMPARE(fileBytes(out), fileBytes(fixture("table80.dat")));
    QVERIFY2(QFileInfo::exists(out), "no extension is added to the chosen name");

    // Closing the file dialog without a choice imports nothing, so the earlier table stays in the
    // fields.
    whenShown<QFileDialog>(QStringLiteral("Open file"), [](QFileDialog *files) { files->reject(); });
    dialog.pushButtonIPImp->click();
    QCOMPARE(dialog.fields[0]->text(), QStringLiteral("1.2.3.4"));
}

void TestSettingsDialogs::prefsWithoutFile()
{
    Preferences dialog(nullptr, QString(), true, folder);
    QCOMPARE(dialog.objectName(), QStringLiteral("Preferences"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
    // As with the table, only lower bounds are checked.
    QVERIFY(dialog.width() >= 265 && dialog.height() >= 431);
    QVERIFY(!dialog.checkBoxSE1->isChecked());
    QVERIFY(!dialog.checkBoxSE2->isChecked());
    QCOMPARE(dialog.spinBoxSE1->value(), 1);
    // With no settings file the dialog shows defaults: both boxes off, an interval of 1, and the
    // marked radio choices.
    QVERIFY(dialog.radioButtonSE2->isChecked()); // min
    QVERIFY(dialog.radioButtonSE3->isChecked()); // Fixed
    QVERIFY(dialog.radioButtonSE6->isChecked()); // Rewrite
    QCOMPARE(dialog.lineEditSE1->text(), QStringLiteral("monitor.log"));
    // With both boxes off, the interval controls and the log name controls are all disabled.
    QVERIFY(!dialog.spinBoxSE1->isEnabled() && !dialog.radioButtonSE1->isEnabled());
    QVERIFY(!dialog.lineEditSE1->isEnabled() && !dialog.pushButtonSE1->isEnabled());
    QVERIFY(!dialog.radioButtonSE5->isEnabled() && !dialog.radioButtonSE6->isEnabled());
    // textLabelSE1 and radioButtonSE4 stay enabled even with both boxes off.
    QVERIFY(dialog.textLabelSE1->isEnabled() && dialog.radioButtonSE4->isEnabled());
    QVERIFY2(!QFileInfo::exists(settingsPath), "opening the dialog writes nothing");
}

void TestSettingsDialogs::prefsEnableRules_data()
{
    QTest::addColumn<bool>("enable");
    QTest::addColumn<bool>("useLog");
    QTest::addColumn<bool>("intervalOn");
    QTest::addColumn<bool>("logOn");
    // The log controls are on when either box is checked, but the interval controls need the
    // Enable box.
    QTest::newRow("Use log file only") << false << true << false << true;
    QTest::newRow("Enable only") << true << false << true << true;
    QTest::newRow("both") << true << true << true << true;
}

void TestSettingsDialogs::prefsEnableRules()
{
    QFETCH(bool, enable);
    QFETCH(bool, useLog);
    QFETCH(bool, intervalOn);
    QFETCH(bool, logOn);
    Preferences dialog(nullptr, QString(), true, folder);
    // Both boxes start unchecked, so one click turns each on.
    if (enable)
        dialog.checkBoxSE1->click();
    if (useLog)
        dialog.checkBoxSE2->click();
    QCOMPARE(dialog.spinBoxSE1->isEnabled(), intervalOn);
    QCOMPARE(dialog.radioButtonSE1->isEnabled(), intervalOn);
    QCOMPARE(dialog.radioButtonSE2->isEnabled(), intervalOn);
    QCOMPARE(dialog.lineEditSE1->isEnabled(), logOn);
    QCOMPARE(dialog.pushButtonSE1->isEnabled(), logOn);
    QCOMPARE(dialog.radioButtonSE5->isEnabled(), logOn);
    QCOMPARE(dialog.radioButtonSE6->isEnabled(), logOn);
}

void TestSettingsDialogs::prefsBothOffStoresNoName()
{
    Preferences dialog(nullptr, QString(), true, folder);
    // The name is typed, but with both boxes off it is neither stored nor created as a file.
    dialog.lineEditSE1->setText(QStringLiteral("ignored.log"));
    // pushButtonSE2 applies the settings; result() reports Accepted once they are saved.
    dialog.pushButtonSE2->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QByteArray data = fileBytes(settingsPath);
    // Written without a name, the file is 88 bytes and byte 87 is zero.
    QCOMPARE(data.size(), 88);
    QCOMPARE(int(data[87]), 0);
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("ignored.log"))));
}

void TestSettingsDialogs::prefsNewNameIsCreated()
{
    Preferences dialog(nullptr, QString(), true, folder);
    dialog.show();
    dialog.checkBoxSE1->click();
    dialog.spinBoxSE1->setValue(45);
    // The seconds button is used, so the record keeps 0 as its minutes flag.
    dialog.radioButtonSE1->click(); // seconds
    dialog.lineEditSE1->setText(QStringLiteral("fresh.log"));
    dialog.pushButtonSE2->click();
    // A single press saves and closes; no second press or confirmation is needed.
    QVERIFY2(dialog.result() == QDialog::Accepted && !dialog.isVisible(), "the first press closes the dialog");
    const QFileInfo log(QDir(folder).filePath(QStringLiteral("fresh.log")));
    // A new log name is created at once as an empty file.
    QVERIFY(log.exists() && log.size() == 0);
    SettingsRecord stored;
    QVERIFY(readSettingsFile(settingsPath, stored));
    QCOMPARE(stored.logFileName, QStringLiteral("fresh.log"));
    QCOMPARE(int(stored.bgMonitoring), 1);
    QCOMPARE(int(stored.saveInterval), 45);
    QCOMPARE(int(stored.saveUnitMinutes), 0);
    // 45 in seconds gives 45 * 1000 = 45000 milliseconds.
    QCOMPARE(stored.backgroundIntervalMs(), 45000);
}

void TestSettingsDialogs::prefsNameInMissingFolder()
{
    // As the main window runs it: a child dialog that is gone once exec() returns.
    QWidget mainWindow;
    // Parented to mainWindow and deleted after Apply, so the message must belong to mainWindow to
    // still be found.
    auto *dialog = new Preferences(&mainWindow, QStringLiteral("setdialog"), true, folder);
    dialog->checkBoxSE2->click();
    dialog->lineEditSE1->setText(QStringLiteral("no-such-folder/run.log"));
    dialog->pushButtonSE2->click();
    // A name in a folder that does not exist is replaced by the default before saving.
    QCOMPARE(dialog->lineEditSE1->text(), QStringLiteral("monitor.log"));
    // Unlike a name that does not fit, this case still saves and accepts, using the default name.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    delete dialog;

    // Searched on mainWindow, since the dialog has already been deleted.
    MessageErr *message = openMessage(&mainWindow, QStringLiteral("mes"));
    QVERIFY2(message, "the message outlives the dialog that closed right after it");
    QCOMPARE(message->textLabelMeEr->text(), QStringLiteral("You entered wrong filename. \nDefault filename is used."));
    // File-name messages are shown in red.
    QCOMPARE(textColour(message), QColor(180, 30, 30));
    SettingsRecord stored;
    QVERIFY(readSettingsFile(settingsPath, stored));
    // The settings file holds the default name, not the one typed.
    QCOMPARE(stored.logFileName, QStringLiteral("monitor.log"));
}

void TestSettingsDialogs::prefsFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("enable");
    QTest::addColumn<bool>("useLog");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("minutes");
    QTest::addColumn<bool>("floating");
    QTest::addColumn<bool>("rewrite");
    QTest::addColumn<QString>("name");
    // Option values 2 and 255: "is 1" tests fail, "nonzero" tests pass.
    QTest::newRow("named") << QStringLiteral("named.ini") << true << true << 90 << false << true << false
                           << QStringLiteral("bg7.log");
    // The odd values fixture stores no name, so the field and GetMonitorFile are both empty.
    QTest::newRow("odd values") << QStringLiteral("oddvalues.ini") << false << false << 360 << true << true << true
                                << QString();
    // The stored name is expected to come back as "cut.", exactly as this fixture holds it.
    QTest::newRow("name cut short") << QStringLiteral("cutname.ini") << false << true << 5 << false << false << true
                                    << QStringLiteral("cut.");
}

void TestSettingsDialogs::prefsFixtures()
{
    QFETCH(QString, file);
    QFETCH(bool, enable);
    QFETCH(bool, useLog);
    QFETCH(int, interval);
    QFETCH(bool, minutes);
    QFETCH(bool, floating);
    QFETCH(bool, rewrite);
    QFETCH(QString, name);
    // copyFixture takes a C string, so the row's name is converted to Latin-1 bytes.
    QVERIFY(copyFixture(file.toLatin1().constData(), settingsPath));
    const QByteArray before = fileBytes(settingsPath);
    Preferences dialog(nullptr, QString(), true, folder);
    QCOMPARE(dialog.checkBoxSE1->isChecked(), enable);
    QCOMPARE(dialog.checkBoxSE2->isChecked(), useLog);
    QCOMPARE(dialog.spinBoxSE1->value(), interval);
    QCOMPARE(dialog.radioButtonSE2->isChecked(), minutes);
    QCOMPARE(dialog.radioButtonSE4->isChecked(), floating);
    QCOMPARE(dialog.radioButtonSE6->isChecked(), rewrite);
    QCOMPARE(dialog.lineEditSE1->text(), name);
    // GetMonitorFile returns the same name the field shows.
    QCOMPARE(dialog.GetMonitorFile(), name);

    dialog.pushButtonSE2->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QByteArray after = fileBytes(settingsPath);
    // Preferences does not own the table, so bytes 7 to 86 go back exactly as they were read.
    QVERIFY2(after.mid(7, 80) == before.mid(7, 80), "the table is written back exactly as read");
    // Only named.ini is checked whole; the other fixtures hold odd values that are written back
    // normalised and so may differ.
    if (file == QStringLiteral("named.ini"))
        QVERIFY2(after == before, "applying unchanged settings rewrites the same bytes");
}

void TestSettingsDialogs::prefsNameThatDoesNotFit_data()
{
    QTest::addColumn<QString>("name");
    // One character longer than 255, so the name is refused as too long.
    QTest::newRow("256 characters") << QString(256, QLatin1Char('a'));
    // A name that cannot be stored in Latin-1 is refused the same way.
    QTest::newRow("not Latin-1") << QStringLiteral("\u0436\u0443\u0440\u043d\u0430\u043b.log");
}

void TestSettingsDialogs::prefsNameThatDoesNotFit()
{
    QFETCH(QString, name);
    QVERIFY(copyFixture("named.ini", settingsPath));
    Preferences dialog(nullptr, QString(), true, folder);
    dialog.show();
    dialog.lineEditSE1->setText(name);
    dialog.pushButtonSE2->click();
    // Refused without a fallback: the dialog stays open and result() is not Accepted, unlike the
    // case of a missing folder.
    QVERIFY2(dialog.isVisible() && dialog.result() != QDialog::Accepted, "the dialog stays open");
    QCOMPARE(fileBytes(settingsPath), fileBytes(fixture("named.ini")));
    // Refused names create no log file.
    QVERIFY2(!QFileInfo::exists(QDir(folder).filePath(name)), "no log file is made for a refused name");
    MessageErr *message = openMessage(&dialog, QStringLiteral("mes"));
    QVERIFY(message);
    QVERIFY(message->textLabelMeEr->text().startsWith(QStringLiteral("You entered wrong filename. \n")));
    QCOMPARE(textColour(message), QColor(180, 30, 30));
    // The field keeps the refused name so it can be edited.
    QCOMPARE(dialog.lineEditSE1->text(), name);
}

void TestSettingsDialogs::prefsUnwritableSettingsFile()
{
    const QString missing = QDir(folder).filePath(QStringLiteral("missing"));
    // A folder that does not exist, so the settings file cannot be written.
    Preferences dialog(nullptr, QString(), true, missing);
    dialog.show();
    dialog.pushButtonSE2->click();
    QVERIFY2(dialog.isVisible() && dialog.result() != QDialog::Accepted, "settings that were not saved keep it open");
    // The dialog must not create the missing folder.
    QVERIFY(!QFileInfo::exists(missing));
    MessageErr *message = openMessage(&dialog, QStringLiteral("mes"));
    QVERIFY(message);
    // The message names the settings file, tconf.ini.
    QVERIFY(message->textLabelMeEr->text().contains(QStringLiteral("tconf.ini")));
}

void TestSettingsDialogs::prefsFolderButton()
{
    Preferences dialog(nullptr, QString(), true, folder);
    dialog.show();
    // The log box is checked, which enables the name field.
    dialog.checkBoxSE2->click();
    const QString chosen = QDir(folder).filePath(QStringLiteral("chosen.log"));
    QString caption;
    // The folder button opens a file dialog named "Save file"; it is answered with a full path.
    whenShown<QFileDialog>(QStringLiteral("Save file"), [&](QFileDialog *files) {
        caption = files->windowTitle();
        chooseFile(files, chosen);
    });
    // GetFileName returns true when a file was chosen and puts the full chosen path in the field.
    QVERIFY(dialog.GetFileName());
    QCOMPARE(caption, QStringLiteral("Choose new log filename."));
    QCOMPARE(dialog.lineEditSE1->text(), chosen);
    dialog.pushButtonSE3->click(); // cancel: the file stays, nothing is stored
    // The file is created at once by the choice itself, not by Apply.
    QVERIFY2(QFileInfo::exists(chosen), "the chosen file is created at once");
    QVERIFY(!QFileInfo::exists(settingsPath));

    Preferences second(nullptr, QString(), true, folder);
    // A second dialog, so the default name is in the field before the file dialog is dismissed.
    whenShown<QFileDialog>(QStringLiteral("Save file"), [](QFileDialog *files) { files->reject(); });
    // Dismissing the file dialog returns false and leaves the field at the default.
    QVERIFY(!second.GetFileName());
    QCOMPARE(second.lineEditSE1->text(), QStringLiteral("monitor.log"));
}

void TestSettingsDialogs::prefsLogMustBeALogOfItsOwn_data()
{
    QTest::addColumn<QString>("name");
    // The log may not be the settings file itself.
    QTest::newRow("the settings file") << QStringLiteral("tconf.ini");
    // Nor an existing file of other data, here one of 80 bytes.
    QTest::newRow("a scan table") << QStringLiteral("scan.dat");
    // Nor a FIFO; a guard creates it and can tell whether an open waited on it.
    QTest::newRow("a FIFO") << QStringLiteral("fifo.log");
}

void TestSettingsDialogs::prefsLogMustBeALogOfItsOwn()
{
    QFETCH(QString, name);
    QVERIFY(copyFixture("named.ini", settingsPath));
    const QString path = QDir(folder).filePath(name);
    std::unique_ptr<FifoGuard> fifo;
    if (name == QLatin1String("fifo.log"))
        fifo = std::make_unique<FifoGuard>(path);
    else if (name == QLatin1String("scan.dat"))
        QVERIFY(putFile(path, QByteArray(80, '\x0A')));
    // A FIFO is not read here, since reading one could block; for the settings file, before is
    // empty because the file is only created later.
    const QByteArray before = fifo ? QByteArray() : fileBytes(path);

    QWidget mainWindow;
    // Parented to mainWindow, as in the missing-folder test, so the message is found on
    // mainWindow.
    auto *dialog = new Preferences(&mainWindow, QStringLiteral("setdialog"), true, folder);
    dialog->lineEditSE1->setText(name);
    dialog->pushButtonSE2->click();
    // A forbidden name falls back to the default and still saves, like a name in a missing folder.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    MessageErr *message = openMessage(&mainWindow, QStringLiteral("mes"));
    QVERIFY2(message, "a name the log may not have is refused like any unusable name");
    QCOMPARE(message->textLabelMeEr->text(), QStringLiteral("You entered wrong filename. \nDefault filename is used."));
    SettingsRecord stored;
    QVERIFY(readSettingsFile(settingsPath, stored));
    QCOMPARE(stored.logFileName, QStringLiteral("monitor.log"));
    if (fifo) {
        // An open of the FIFO that waited for a writer or reader would show up as blocked.
        QVERIFY2(!fifo->blocked(), "open() waited on a FIFO");
        QVERIFY(fileKind(path) == FileKind::Other);
    } else if (name != settingsfile::fileName()) {
        // The existing file keeps its bytes; it was not used as the log.
        QCOMPARE(fileBytes(path), before);
    }
}

void TestSettingsDialogs::fullDiskKeepsOldFiles_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("scan table, Accept") << QStringLiteral("accept");
    QTest::newRow("preferences, Apply") << QStringLiteral("apply");
    QTest::newRow("scan table, Export") << QStringLiteral("export");
}

void TestSettingsDialogs::fullDiskKeepsOldFiles()
{
    QFETCH(QString, writer);
    SmallFileSystem fs;
    // A small file system may not be available on this system; the test is then skipped, not
    // failed.
    if (!fs.problem().isEmpty())
        QSKIP(qPrintable(fs.problem()));
    const bool exporting = writer == QLatin1String("export");
    // Export writes a table file; Accept and Apply write the settings file in the small file
    // system.
    const QString path = exporting ? fs.filePath(QStringLiteral("scan.dat")) : settingsFilePath(fs.path());
    QVERIFY(copyFixture(exporting ? "table80.dat" : "named.ini", path));
    const QByteArray old = fileBytes(path);
    // Filled after the old file is in place, so any new write runs out of space.
    QVERIFY2(fs.fill(), "the test file system must be full");

    // Holds whichever dialog the row creates, so the checks after the branches can use it.
    std::unique_ptr<QDialog> dialog;
    if (writer == QLatin1String("accept")) {
        auto *table = new IPtable(nullptr, QString(), true, fs.path());
        dialog.reset(table);
        unsigned char zeros[80] = {};
        table->setData(zeros);
        table->show();
        table->pushButtonIPAcc->click();
    } else if (writer == QLatin1String("apply")) {
        auto *prefs = new Preferences(nullptr, QString(), true, fs.path());
        dialog.reset(prefs);
        prefs->show();
        prefs->spinBoxSE1->setValue(200);
        prefs->pushButtonSE2->click();
    } else {
        auto *table = new IPtable;
        dialog.reset(table);
        unsigned char zeros[80] = {};
        table->setData(zeros);
        table->show();
        // The file already exists, so the rewrite question is answered yes and the export reaches
        // the write.
        whenShown<InfoMessage>(QStringLiteral("infomess"), [](InfoMessage *q) { q->pushButtonInf1->click(); });
        QVERIFY2(!table->exportFile(path), "an export that was not written is no export");
    }
    QVERIFY2(dialog->isVisible() && dialog->result() != QDialog::Accepted,
             "a file that was not saved must not close the dialog as if it were");
    // A failed write must not leave the old file truncated or half written.
    QVERIFY2(fileBytes(path) == old, "the old file survives byte for byte");
    MessageErr *message =
        openMessage(dialog.get(),
                    exporting || writer == QLatin1String("accept") ? QStringLiteral("errmes") : QStringLiteral("mes"));
    QVERIFY2(message, "the user is told");
    // Each of the three writers reports the same "can't be written" message with the full path.
    QCOMPARE(message->textLabelMeEr->text(), QStringLiteral("File ") + path + QStringLiteral("\n can't be written."));
}

void TestSettingsDialogs::lockedFolderStillSaves_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("scan table, Accept") << QStringLiteral("accept");
    QTest::newRow("preferences, Apply") << QStringLiteral("apply");
}

void TestSettingsDialogs::lockedFolderStillSaves()
{
    QFETCH(QString, writer);
    QVERIFY(copyFixture("named.ini", settingsPath));
    // An empty log exists under the name the fixture stores, so the saved name is kept rather than
    // replaced.
    QVERIFY(putFile(QDir(folder).filePath(QStringLiteral("bg7.log")), QByteArray())); // the log it names
    // The folder is locked only after the files it must hold are in place.
    UnwritableFolder locked(folder);
    if (!locked.problem().isEmpty())
        QSKIP(qPrintable(locked.problem()));

    SettingsRecord stored;
    if (writer == QLatin1String("accept")) {
        IPtable dialog(nullptr, QString(), true, folder);
        // Only the first four bytes are set; the rest of the table is zero.
        unsigned char table[80] = {10, 1, 2, 3};
        dialog.setData(table);
        dialog.show();
        dialog.pushButtonIPAcc->click();
        QVERIFY2(!dialog.isVisible(), "the table was saved");
        QVERIFY(readSettingsFile(settingsPath, stored));
        // The first table byte now holds the new value, so the file was really rewritten.
        QCOMPARE(int(stored.ScanIpTable[0]), 10);
    } else {
        Preferences dialog(nullptr, QString(), true, folder);
        dialog.show();
        dialog.spinBoxSE1->setValue(200);
        dialog.pushButtonSE2->click();
        QVERIFY2(dialog.result() == QDialog::Accepted, "the settings were saved");
        QVERIFY(readSettingsFile(settingsPath, stored));
        // The new interval reached the file even though the folder could not be written.
        QCOMPARE(int(stored.saveInterval), 200);
    }
    // In both cases the log name is the one the fixture holds.
    QCOMPARE(stored.logFileName, QStringLiteral("bg7.log"));
}

void TestSettingsDialogs::fifosAreNeverOpened_data()
{
    QTest::addColumn<QString>("use");
    QTest::newRow("scan table, Import") << QStringLiteral("import");
    QTest::newRow("scan table, Export") << QStringLiteral("export");
    QTest::newRow("scan table, Accept") << QStringLiteral("accept");
    QTest::newRow("preferences") << QStringLiteral("apply");
}

void TestSettingsDialogs::fifosAreNeverOpened()
{
    QFETCH(QString, use);
    // Import and Export work on a table file; Accept and Apply work on the settings file.
    const bool ofTable = use == QLatin1String("import") || use == QLatin1String("export");
    const QString path = ofTable ? QDir(folder).filePath(QStringLiteral("scan.dat")) : settingsPath;
    // The FIFO takes the place of the file the dialog will use.
    FifoGuard fifo(path);
    QVERIFY(fifo.isValid());

    // Every case but Import expects the "can't be written" message.
    QString expected = QStringLiteral("File ") + path + QStringLiteral("\n can't be written.");
    std::unique_ptr<QDialog> dialog;
    if (use == QLatin1String("apply")) {
        auto *prefs = new Preferences(nullptr, QString(), true, folder);
        dialog.reset(prefs);
        prefs->show();
        prefs->pushButtonSE2->click();
    } else {
        auto *table = new IPtable(nullptr, QString(), true, folder);
        dialog.reset(table);
        unsigned char zeros[80] = {};
        table->setData(zeros);
        table->show();
        if (use == QLatin1String("import")) {
            table->importFile(path);
            // Import reads, so it reports "can't be read", and no field changes.
            expected = QStringLiteral("File ") + path + QStringLiteral("\n can't be read.");
            QCOMPARE(table->fields[0]->text(), QStringLiteral("0.0.0.0"));
        } else if (use == QLatin1String("export")) {
            // The FIFO counts as an existing file, so the rewrite question is answered yes first.
            whenShown<InfoMessage>(QStringLiteral("infomess"), [](InfoMessage *q) { q->pushButtonInf1->click(); });
            QVERIFY(!table->exportFile(path));
        } else {
            table->pushButtonIPAcc->click();
        }
    }
    // Checked first, since a blocked open is the main failure here.
    QVERIFY2(!fifo.blocked(), "open() waited on a FIFO");
    // The FIFO must still be a FIFO, not replaced by a regular file.
    QVERIFY2(fileKind(path) == FileKind::Other, "the FIFO is still there, not replaced by a file");
    QVERIFY2(dialog->isVisible() && dialog->result() != QDialog::Accepted, "nothing was saved");
    MessageErr *message =
        openMessage(dialog.get(), use == QLatin1String("apply") ? QStringLiteral("mes") : QStringLiteral("errmes"));
    QVERIFY2(message, "the user is told");
    QCOMPARE(message->textLabelMeEr->text(), expected);
}

void TestSettingsDialogs::danglingLinksAreNeverFollowed_data()
{
    QTest::addColumn<QString>("use");
    QTest::newRow("scan table, Export") << QStringLiteral("export");
    QTest::newRow("scan table, Accept") << QStringLiteral("accept");
    QTest::newRow("preferences") << QStringLiteral("apply");
}

// A file that is a link to nothing is refused as a FIFO is; nothing is made
// where the link points.
void TestSettingsDialogs::danglingLinksAreNeverFollowed()
{
    QFETCH(QString, use);
    // The link points into this empty folder, so its target does not exist.
    QVERIFY(QDir(folder).mkdir(QStringLiteral("away")));
    // Export links the table file; Accept and Apply link the settings file.
    const QString name = use == QLatin1String("export") ? QStringLiteral("scan.dat") : settingsfile::fileName();
    const QString path = QDir(folder).filePath(name);
    const QString target = QDir(folder).filePath(QStringLiteral("away/") + name);
    // QFile::link makes path a symbolic link to target.
    QVERIFY(QFile::link(target, path));

    std::unique_ptr<QDialog> dialog;
    if (use == QLatin1String("apply")) {
        auto *prefs = new Preferences(nullptr, QString(), true, folder);
        dialog.reset(prefs);
        prefs->show();
        prefs->pushButtonSE2->click();
    } else {
        auto *table = new IPtable(nullptr, QString(), true, folder);
        dialog.reset(table);
        unsigned char zeros[80] = {};
        table->setData(zeros);
        table->show();
        // exportFile gets the link path directly, not through the file dialog.
        if (use == QLatin1String("export"))
            QVERIFY(!table->exportFile(path));
        else
            table->pushButtonIPAcc->click();
    }
    // Nothing may be created at the target, and the link must still be there, pointing to nothing.
    QVERIFY2(!QFileInfo::exists(target) && QFileInfo(path).isSymLink(), "the link still leads nowhere");
    QVERIFY2(dialog->isVisible() && dialog->result() != QDialog::Accepted, "nothing was saved");
    MessageErr *message =
        openMessage(dialog.get(), use == QLatin1String("apply") ? QStringLiteral("mes") : QStringLiteral("errmes"));
    QVERIFY2(message, "the user is told");
    // A dangling link gets the same "can't be written" message as a FIFO.
    QCOMPARE(message->textLabelMeEr->text(), QStringLiteral("File ") + path + QStringLiteral("\n can't be written."));
}

// Builds the application object the widgets need, then runs every test slot.
QTEST_MAIN(TestSettingsDialogs)
#include "tst_settingsdialogs.moc"
