/*
 * Drives the program's small dialogs as a user would, through their widgets, and checks what they
 * show and what they return: the address change, recovery sequence, debug settings, about box and
 * the scan and upload progress windows. Dialogs run with exec get their input from a callback
 * queued with onNextModal, which fills in the shown form and answers it. Each test runs between
 * dialogGuard.start() in init and dialogGuard.stop() in cleanup. Refusals are found as visible
 * MessageErr children named "mse" and closed again afterwards, and initTestCase forces the
 * toolkit's own file dialog so it can be driven.
 */
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "dialogs/badpasw.h"
#include "dialogs/changeip.h"
#include "dialogs/debsettings.h"
#include "dialogs/download.h"
#include "dialogs/messageerr.h"
#include "dialogs/tarvabout.h"
#include "dialogs/writing.h"
#include "link/addresstext.h"
#include "support/dialogwatch.h"
#include "support/testfiles.h"

namespace
{
// The visible refusal messages a dialog made as its children.
QList<MessageErr *> shownMessages(QWidget *owner)
{
    // Only visible boxes named "mse" count, so a hidden box left over from earlier input does not
    // raise the count.
    QList<MessageErr *> shown;
    for (auto *message : owner->findChildren<MessageErr *>(QStringLiteral("mse")))
        if (message->isVisible())
            shown.append(message);
    return shown;
}

void closeMessages(QWidget *owner)
{
    // Closes every MessageErr child whatever its name, so no box stays on screen after the test.
    for (auto *message : owner->findChildren<MessageErr *>())
        message->close();
}
} // namespace

class TestCommandDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { dialogGuard.start(); }
    void cleanup() { dialogGuard.stop(); }

    void changeIpForm();
    void changeIpNewAddress_data();
    void changeIpNewAddress();
    void changeIpRun_data();
    void changeIpRun();

    void recoveryApplyNeedsAllCharacters();
    void recoveryMaskTakesLettersAndDigitsOnly();
    void recoveryShowsDeviceAndNotice();
    void recoveryRun_data();
    void recoveryRun();

    void debugInitialValues();
    void debugPorts_data();
    void debugPorts();
    void debugSendAddress();
    void debugDataFileCancelled();
    void debugDataFileChosen();
    void debugRun_data();
    void debugRun();

    void scanProgress();
    void aboutClosesByKey_data();
    void aboutClosesByKey();
    void aboutShowsItsCaption();
    void uploadProgress();

private:
    UnexpectedDialogGuard dialogGuard;
};

// The attribute must be set before any file dialog is created; a native dialog could not be
// reached through QFileDialog.
void TestCommandDialogs::initTestCase()
{
    // The toolkit's own file dialog, whatever the desktop, so a test can drive it.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestCommandDialogs::changeIpForm()
{
    ChangeIP dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("ChangeIP"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Change IP"));
    // The autoDefault checks matter because an autoDefault button would take Enter and close the
    // form before the address is checked.
    QVERIFY2(dialog.width() >= 276 && dialog.height() >= 129, "the form opens at least at its designed size");
    QVERIFY2(dialog.lineEditOldIP->isReadOnly(), "the old address is shown, not edited");
    QVERIFY2(dialog.focusWidget() == dialog.lineEditNewIP, "typing starts in the new address");
    QVERIFY2(!dialog.pushButtonN1->autoDefault() && !dialog.pushButtonN2->autoDefault(),
             "Enter must not answer the dialog by itself");

    dialog.L1text(QStringLiteral("192.168.1.5"));
    QCOMPARE(dialog.lineEditOldIP->text(), QStringLiteral("192.168.1.5"));
    QVERIFY2(dialog.lineEditNewIP->text().isEmpty() && dialog.lineEditNewIP->displayText().isEmpty(),
             "the new address starts empty");

    // The three-argument form (parent, name, modal) is the one the other tests use; this confirms
    // that it sets the object name and modality.
    ChangeIP named(nullptr, QStringLiteral("info"), true);
    QCOMPARE(named.objectName(), QStringLiteral("info"));
    QVERIFY(named.isModal());
}

void TestCommandDialogs::changeIpNewAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<quint32>("expected");

    QTest::newRow("plain address") << QStringLiteral("10.1.2.3") << quint32(0x0A010203);
    QTest::newRow("full fields") << QStringLiteral("192.168.100.254") << quint32(0xC0A864FE);
    QTest::newRow("leading zeros") << QStringLiteral("010.001.000.255") << quint32(0x0A0100FF);
    // Here the refused value and the zero address are the same number, so the refusal is proven by
    // the message count below, not by the returned value.
    QTest::newRow("all zero is refused") << QStringLiteral("0.0.0.0") << quint32(0);
    QTest::newRow("nothing typed") << QString() << quint32(0);
    QTest::newRow("last field empty") << QStringLiteral("192.168.1.") << quint32(0);
    QTest::newRow("three fields") << QStringLiteral("192.168.1") << quint32(0);
    QTest::newRow("field above 255") << QStringLiteral("256.1.1.1") << quint32(0);
    QTest::newRow("letters") << QStringLiteral("ten.1.2.3") << quint32(0);
    QTest::newRow("blanks around") << QStringLiteral(" 10.1.2.3 ") << quint32(0x0A010203);
    QTest::newRow("blank inside a number") << QStringLiteral("10.1 1.2.3") << quint32(0);
    // Every device that hears the request would take these and be lost.
    QTest::newRow("limited broadcast") << QStringLiteral("255.255.255.255") << quint32(0);
    QTest::newRow("multicast") << QStringLiteral("224.0.0.1") << quint32(0);
    QTest::newRow("reserved") << QStringLiteral("240.1.2.3") << quint32(0);
    QTest::newRow("this network") << QStringLiteral("0.1.2.3") << quint32(0);
    QTest::newRow("highest unicast") << QStringLiteral("223.255.255.254") << quint32(0xDFFFFFFE);
    QTest::newRow("lowest unicast") << QStringLiteral("1.0.0.0") << quint32(0x01000000);
}

void TestCommandDialogs::changeIpNewAddress()
{
    QFETCH(QString, typed);
    QFETCH(quint32, expected);

    QWidget owner;
    // The dialog is parented to a stack widget so it is destroyed with it; its message boxes are
    // children of the dialog, where shownMessages searches.
    auto *dialog = new ChangeIP(&owner, QStringLiteral("info"), true);
    QTest::keyClicks(dialog->lineEditNewIP, typed);
    const quint32 address = dialog->NewIP();
    QCOMPARE(address, expected);

    const auto shown = shownMessages(dialog);
    // A refusal must show exactly one box, with the fixed text and a dark blue (10, 10, 140) text
    // color.
    if (expected != 0) {
        QVERIFY2(shown.isEmpty(), "a usable address is taken without a message");
    } else {
        QVERIFY2(shown.size() == 1, "a refused address is told to the user, once");
        QCOMPARE(shown.first()->textLabelMeEr->text(), QStringLiteral("You entered wrong IP address."));
        QCOMPARE(shown.first()->textLabelMeEr->palette().color(QPalette::WindowText), QColor(10, 10, 140));
    }
    closeMessages(dialog);
}

void TestCommandDialogs::changeIpRun_data()
{
    QTest::addColumn<bool>("apply");
    QTest::newRow("apply") << true;
    QTest::newRow("cancel") << false;
}

void TestCommandDialogs::changeIpRun()
{
    QFETCH(bool, apply);

    ChangeIP dialog(nullptr, QStringLiteral("info"), true);
    dialog.L1text(QStringLiteral("10.0.0.1"));
    // The callback runs once exec has shown the dialog: it types an address and presses N1 to
    // apply or N2 to cancel, which sets the result checked next.
    onNextModal([apply](QDialog *shown) {
        auto *form = qobject_cast<ChangeIP *>(shown);
        QVERIFY(form);
        QTest::keyClicks(form->lineEditNewIP, QStringLiteral("10.1.2.3"));
        QTest::mouseClick(apply ? form->pushButtonN1 : form->pushButtonN2, Qt::LeftButton);
    });
    const int result = dialog.exec();
    QCOMPARE(result, apply ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // The address is read only after an apply, once the dialog has closed.
    if (apply)
        QCOMPARE(dialog.NewIP(), quint32(0x0A010203));
}

// Apply is enabled only while exactly 32 characters are present, and GetSequence returns them
// upper-cased: 31 typed 'a' plus 'B' come back as 31 'A' then 'B'.
void TestCommandDialogs::recoveryApplyNeedsAllCharacters()
{
    BadPasw dialog;
    QVERIFY2(!dialog.pushButtonRW1->isEnabled(), "Apply starts disabled");
    QCOMPARE(dialog.GetSequence(), QString());

    QTest::keyClicks(dialog.lineEditRW11, QString(31, QLatin1Char('a')));
    QVERIFY2(!dialog.pushButtonRW1->isEnabled(), "31 characters are not a sequence");
    QTest::keyClick(dialog.lineEditRW11, Qt::Key_B);
    QVERIFY2(dialog.pushButtonRW1->isEnabled(), "the 32nd character enables Apply");
    QCOMPARE(dialog.GetSequence(), QString(31, QLatin1Char('A')) + QLatin1Char('B'));

    QTest::keyClick(dialog.lineEditRW11, Qt::Key_Backspace);
    QVERIFY2(!dialog.pushButtonRW1->isEnabled(), "deleting one character disables Apply again");
    QCOMPARE(dialog.GetSequence().size(), 31);
}

// The input mask drops '-' and takes 'g' as 'G', so "7f-g0" becomes "7FG0". recoveryCode then
// packs two characters per byte: "7F" gives 0x7F, and "G0" gives 0x00 because G counts as 0.
void TestCommandDialogs::recoveryMaskTakesLettersAndDigitsOnly()
{
    BadPasw dialog;
    // Letters beyond F can be typed and count as 0; signs cannot be typed.
    QTest::keyClicks(dialog.lineEditRW11, QStringLiteral("7f-g0") + QString(28, QLatin1Char('0')));
    const QString sequence = dialog.GetSequence();
    QCOMPARE(sequence, QStringLiteral("7FG0") + QString(28, QLatin1Char('0')));
    QVERIFY(dialog.pushButtonRW1->isEnabled());

    unsigned char code[16];
    recoveryCode(sequence, code);
    QCOMPARE(int(code[0]), 0x7F);
    QVERIFY2(code[1] == 0x00, "G counts as 0 for its nibble");

    // The field is already full, so a 33rd character is not taken.
    QTest::keyClicks(dialog.lineEditRW11, QStringLiteral("1"));
    QVERIFY2(dialog.GetSequence().size() == 32, "no 33rd character is taken");
}

void TestCommandDialogs::recoveryShowsDeviceAndNotice()
{
    // Until SetSerialNumber is called the form shows twelve zeros for the serial and 32 zeros for
    // the key; the call replaces both and puts the cursor at the start of the sequence field.
    BadPasw dialog(nullptr, QStringLiteral("badpass"), true);
    QCOMPARE(dialog.objectName(), QStringLiteral("badpass"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Recovery"));
    QCOMPARE(dialog.textLabelMWS->text(), QStringLiteral("000000000000"));
    QCOMPARE(dialog.lineEditRW2->text(), QString(32, QLatin1Char('0')));

    const QString key = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    dialog.SetSerialNumber(QStringLiteral("00A0050102FF"), key);
    QCOMPARE(dialog.textLabelMWS->text(), QStringLiteral("00A0050102FF"));
    QCOMPARE(dialog.lineEditRW2->text(), key);
    QVERIFY2(dialog.focusWidget() == dialog.lineEditRW11, "the user types the sequence next");
    QVERIFY2(dialog.lineEditRW11->cursorPosition() == 0, "typing starts at the first character");

    const QString notice = dialog.textLabelRW1->text();
    QVERIFY2(notice.contains(QLatin1String(RecoveryWebAddress)), "the notice says where to get the sequence");
    QVERIFY(notice.contains(QLatin1String("You entered incorrect password for three times.")));
}

// how selects the way to answer (0 Apply, 1 Cancel, 2 Escape); expected is the exec result, 1 only
// for Apply.
void TestCommandDialogs::recoveryRun_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("apply") << 0 << 1;
    QTest::newRow("cancel") << 1 << 0;
    QTest::newRow("escape") << 2 << 0;
}

void TestCommandDialogs::recoveryRun()
{
    QFETCH(int, how);
    QFETCH(int, expected);

    const QString sequence = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    BadPasw dialog(nullptr, QStringLiteral("badpass"), true);
    dialog.SetSerialNumber(QStringLiteral("0A0B0C0D0E0F"), QString(32, QLatin1Char('1')));
    onNextModal([how, sequence](QDialog *shown) {
        auto *form = qobject_cast<BadPasw *>(shown);
        QVERIFY(form);
        QTest::keyClicks(form->lineEditRW11, sequence);
        if (how == 0)
            QTest::mouseClick(form->pushButtonRW1, Qt::LeftButton);
        else if (how == 1)
            QTest::mouseClick(form->pushButtonRW2, Qt::LeftButton);
        else
            QTest::keyClick(form, Qt::Key_Escape);
    });
    QCOMPARE(dialog.exec(), expected);
    // The typed sequence can still be read after a cancel or an Escape.
    QCOMPARE(dialog.GetSequence(), sequence);
}

// The ports come out as numbers (30213 and 18761) and the timeout as 10, shown as "10 sec" in a 1
// to 120 box. The initial send address must parse and be private: 10/8, 172.16/12, where (bytes[1]
// & 0xF0) == 16 accepts 172.16 to 172.31 (for example 31 & 0xF0 = 16), or 192.168/16.
void TestCommandDialogs::debugInitialValues()
{
    DebSettings dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("DebSettings"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Debbug settings"));
    QVERIFY2(dialog.width() >= 238 && dialog.height() >= 186, "the form opens at least at its designed size");
    QCOMPARE(int(dialog.getScanPort()), 30213);
    QCOMPARE(int(dialog.getPassPort()), 18761);
    QCOMPARE(dialog.getTimeout(), 10);
    QCOMPARE(dialog.spinBoxDW1->minimum(), 1);
    QCOMPARE(dialog.spinBoxDW1->maximum(), 120);
    QCOMPARE(dialog.spinBoxDW1->text(), QStringLiteral("10 sec"));
    QVERIFY(!dialog.isFromFile());

    unsigned char bytes[4];
    QVERIFY2(parseIp(dialog.lineEditDW1->text(), bytes), "the initial address is a valid address");
    const quint32 address = BytesToIP(bytes);
    const bool isPrivate =
        bytes[0] == 10 || (bytes[0] == 172 && (bytes[1] & 0xF0) == 16) || (bytes[0] == 192 && bytes[1] == 168);
    QVERIFY2(isPrivate, "the initial address is a private one");
    QCOMPARE(dialog.getSendIp(), address);
}

// Port fields are read as hexadecimal: "7605" is 0x7605 = 30213 and "4949" is 18761. Surrounding
// blanks are trimmed; non-hex text, a sign, an inner blank, empty text or a value above 0xFFFF
// such as "10000" give 0.
void TestCommandDialogs::debugPorts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");

    QTest::newRow("device port") << QStringLiteral("7605") << 30213;
    QTest::newRow("upper limit") << QStringLiteral("FFFF") << 65535;
    QTest::newRow("lower case") << QStringLiteral("ffff") << 65535;
    QTest::newRow("leading zeros") << QStringLiteral("00004949") << 18761;
    QTest::newRow("blanks around") << QStringLiteral(" 4949 ") << 18761;
    QTest::newRow("not hexadecimal") << QStringLiteral("1G") << 0;
    QTest::newRow("more than 16 bits") << QStringLiteral("10000") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("sign") << QStringLiteral("-1") << 0;
    QTest::newRow("blank inside") << QStringLiteral("76 05") << 0;
}

void TestCommandDialogs::debugPorts()
{
    QFETCH(QString, text);
    QFETCH(int, port);

    // Both port fields are given the same text, so the rows check that the two getters apply the
    // same rules.
    DebSettings dialog;
    dialog.lineEditDW2->setText(text);
    dialog.lineEditDW3->setText(text);
    QCOMPARE(int(dialog.getScanPort()), port);
    QCOMPARE(int(dialog.getPassPort()), port);
}

void TestCommandDialogs::debugSendAddress()
{
    QWidget owner;
    // Shown and exposed first, so the focus and selection that follow a refused address can be
    // checked.
    auto *dialog = new DebSettings(&owner, QStringLiteral("deb"), true);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    dialog->lineEditDW1->setText(QStringLiteral("10.0.0.2"));
    QCOMPARE(dialog->getSendIp(), quint32(0x0A000002));
    QVERIFY2(shownMessages(dialog).isEmpty(), "a good address needs no message");

    // A three-field address gives 0 and one message; the field takes the focus with all of its
    // text selected, ready to be typed over.
    dialog->lineEditDW1->setText(QStringLiteral("10.0.0"));
    QCOMPARE(dialog->getSendIp(), quint32(0));
    const auto shown = shownMessages(dialog);
    QVERIFY2(shown.size() == 1, "a refused address is told to the user");
    QCOMPARE(shown.first()->textLabelMeEr->text(), QStringLiteral("You entered wrong IP address."));
    QCOMPARE(shown.first()->textLabelMeEr->palette().color(QPalette::WindowText), QColor(10, 10, 140));
    QVERIFY2(dialog->focusWidget() == dialog->lineEditDW1, "the refused field gets the focus");
    QCOMPARE(dialog->lineEditDW1->selectedText(), QStringLiteral("10.0.0"));
    closeMessages(dialog);
}

void TestCommandDialogs::debugDataFileCancelled()
{
    DebSettings dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    bool asked = false;
    // Ticking the box must open a QFileDialog named "Open file" with the shown title; rejecting it
    // leaves the box ticked with no file.
    onNextModal([&asked](QDialog *shown) {
        asked = qobject_cast<QFileDialog *>(shown) && shown->objectName() == QStringLiteral("Open file");
        QCOMPARE(shown->windowTitle(), QStringLiteral("Choose a filename with data"));
        shown->reject();
    });
    QTest::mouseClick(dialog.checkBoxDW1, Qt::LeftButton);
    QVERIFY2(asked, "ticking the box opens the file dialog at once");
    QVERIFY2(dialog.isFromFile(), "a cancelled choice leaves the box ticked");
    QCOMPARE(dialog.getDataFile(), QString());

    // Switching it off asks nothing: a dialog coming up would be reported here.
    bool askedAgain = false;
    // A 300 ms window for a dialog to appear, then a 400 ms wait to outlast it: askedAgain staying
    // false proves that no dialog came up.
    onNextModal(
        [&askedAgain](QDialog *shown) {
            askedAgain = true;
            shown->reject();
        },
        300);
    QTest::mouseClick(dialog.checkBoxDW1, Qt::LeftButton);
    QTest::qWait(400);
    QVERIFY2(!askedAgain, "unticking opens no dialog");
    QVERIFY(!dialog.isFromFile());
}

void TestCommandDialogs::debugDataFileChosen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("packet"));
    // Any readable file serves; it only needs to exist for the file dialog to select it.
    QVERIFY(putFile(path, QByteArray("\x49\x00\x00", 3)));

    {
        DebSettings dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        onNextModal([path](QDialog *shown) {
            auto *files = qobject_cast<QFileDialog *>(shown);
            QVERIFY(files);
            chooseFile(files, path);
        });
        QTest::mouseClick(dialog.checkBoxDW1, Qt::LeftButton);
        QVERIFY(dialog.isFromFile());
        // The paths are compared as QFileInfo, so differences in how the same path is spelled do
        // not fail the test.
        QCOMPARE(QFileInfo(dialog.getDataFile()), QFileInfo(path));
    }
    // A dialog made after the first one is destroyed still returns the chosen file, but its box
    // starts unticked.
    DebSettings later;
    QVERIFY2(QFileInfo(later.getDataFile()) == QFileInfo(path), "the chosen file outlives the dialog");
    QVERIFY2(!later.isFromFile(), "a new dialog starts with the box off");

    // A later cancelled choice forgets the file.
    later.show();
    onNextModal([](QDialog *shown) { shown->reject(); });
    QTest::mouseClick(later.checkBoxDW1, Qt::LeftButton);
    QCOMPARE(later.getDataFile(), QString());
}

void TestCommandDialogs::debugRun_data()
{
    QTest::addColumn<bool>("apply");
    QTest::newRow("apply") << true;
    QTest::newRow("close") << false;
}

void TestCommandDialogs::debugRun()
{
    QFETCH(bool, apply);
    // DW1 is expected to end exec with 1 and DW2 with 0.
    DebSettings dialog(nullptr, QStringLiteral("deb"), true);
    onNextModal([apply](QDialog *shown) {
        auto *form = qobject_cast<DebSettings *>(shown);
        QVERIFY(form);
        QTest::mouseClick(apply ? form->pushButtonDW1 : form->pushButtonDW2, Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), apply ? 1 : 0);
}

void TestCommandDialogs::aboutClosesByKey_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void TestCommandDialogs::aboutClosesByKey()
{
    QFETCH(int, key);
    QWidget window;
    // The key goes to the focused widget, or to the about box when nothing has focus. QPointer
    // becomes null if the box is deleted, so the last check proves that closing only hid it.
    QPointer<TarvAbout> about(new TarvAbout(&window, QStringLiteral("about"), Qt::Dialog, Qt::ApplicationModal));
    about->show();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : about.data();
    QTest::keyClick(target, Qt::Key(key));
    QVERIFY2(!about->isVisible(), "the key closes the about box");
    QVERIFY2(about, "closing only hides it");
}

void TestCommandDialogs::aboutShowsItsCaption()
{
    // The frame draws the caption in bold beside the window's icon and
    // three buttons, which take about 100 pixels on a common frame.
    TarvAbout about(nullptr, QStringLiteral("about"), Qt::Dialog);
    QFont bold = about.font();
    bold.setBold(true);
    const int caption = QFontMetrics(bold).horizontalAdvance(about.windowTitle());
    QVERIFY2(about.width() >= caption + 100,
             qPrintable(QStringLiteral("%1 pixels wide for a caption of %2").arg(about.width()).arg(caption)));
    QVERIFY(about.width() >= 258 && about.height() >= 112);
}

void TestCommandDialogs::scanProgress()
{
    // The progress starts at 50 of 100; SetProg(value, total) sets both, so each phase can use its
    // own total, such as 20 passes and then 2.
    Download dialog(nullptr, QStringLiteral("mse"), true);
    QCOMPARE(dialog.objectName(), QStringLiteral("mse"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Scaning..."));
    QCOMPARE(dialog.progressBarSC2->value(), 50);
    QCOMPARE(dialog.progressBarSC2->maximum(), 100);
    QVERIFY2(dialog.width() >= 238 && dialog.height() >= 48, "the form opens at least at its designed size");

    // Each phase counts its own passes, the later phase fewer of them.
    dialog.SetProg(0, 20);
    QCOMPARE(dialog.progressBarSC2->value(), 0);
    dialog.SetProg(19, 20);
    QCOMPARE(dialog.progressBarSC2->value(), 19);
    QCOMPARE(dialog.progressBarSC2->maximum(), 20);
    dialog.SetProg(1, 2);
    QCOMPARE(dialog.progressBarSC2->value(), 1);
    QCOMPARE(dialog.progressBarSC2->maximum(), 2);

    // SetText must leave the title unchanged.
    dialog.SetText(QStringLiteral("ignored"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Scaning..."));
}

void TestCommandDialogs::uploadProgress()
{
    QWidget owner;
    // UpdateBar(value, total) sets the maximum and the value: after 1 of 2, a value of 3 above the
    // total is ignored and the bar keeps 1. A total of 0xFFFFFFFF must still give a positive
    // maximum while the value 5 is taken.
    auto *dialog = new Writing(&owner, QStringLiteral("Wri"), false);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Writing..."));
    QCOMPARE(dialog->textLabelWR2->text(), QStringLiteral("Uploading new Firmware into Tarv device."));
    QCOMPARE(dialog->progressBarWF3->value(), 50);
    QVERIFY2(dialog->width() >= 297 && dialog->height() >= 100, "the form opens at least at its designed size");
    // The window has no buttons, so closing it is the only way to cancel.
    QVERIFY2(dialog->findChildren<QPushButton *>().isEmpty(), "closing the window is the only way to cancel");

    dialog->UpdateBar(0, 2);
    QCOMPARE(dialog->progressBarWF3->maximum(), 2);
    QCOMPARE(dialog->progressBarWF3->value(), 0);
    dialog->UpdateBar(2, 2);
    QCOMPARE(dialog->progressBarWF3->value(), 2);
    dialog->UpdateBar(1, 2);
    dialog->UpdateBar(3, 2);
    QVERIFY2(dialog->progressBarWF3->value() == 1, "a progress above the total leaves the bar as it was");
    dialog->UpdateBar(5, 0xFFFFFFFFu);
    QVERIFY2(dialog->progressBarWF3->value() == 5 && dialog->progressBarWF3->maximum() > 0,
             "a total beyond the bar's range does not wrap to a negative one");

    // SetVersion replaces the whole label text, so the caller passes the complete text, here with
    // a version line after a break tag.
    const QString version = QStringLiteral("Uploading new Firmware into Tarv device.<br>Firmware version: 1.2.3");
    dialog->SetVersion(version);
    QCOMPARE(dialog->textLabelWR2->text(), version);

    // The upload notices a cancel by finding its dialog hidden.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // close returns true and only hides the dialog; the owner still finds it as its child, so the
    // upload can notice the hidden state and delete the dialog itself.
    QVERIFY(dialog->close());
    QVERIFY2(dialog->isHidden(), "closing hides the dialog");
    QVERIFY2(owner.findChild<Writing *>() == dialog, "closing does not delete it; the upload does");
}

QTEST_MAIN(TestCommandDialogs)
#include "tst_commanddialogs.moc"
