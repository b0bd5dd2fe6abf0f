/*
 * Tests the message dialogs MessageErr, InfoMessage, InfoMes2, Password and TarvAbout, and the
 * risk question asked through OutcomeTexts. makeForm builds a form from its class name, so
 * formContents and okOnlyHides can run one body over several forms. The other slots show a dialog,
 * drive it with clicks or key presses, and check visibility, exec results, text colour and the
 * size of wrapped text. Blocking exec calls are answered from callbacks given to onNextModal or
 * whenShown before exec starts. cleanup stops the dialog guard and closes every top-level window.
 */
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "dialogs/infomes2.h"
#include "dialogs/infomessage.h"
#include "dialogs/messageerr.h"
#include "dialogs/outcometexts.h"
#include "dialogs/password.h"
#include "dialogs/tarvabout.h"
#include "exchange/devicelink.h"
#include "exchange/digestrecord.h"
#include "support/dialogwatch.h"

namespace
{
// Key presses go where a user's would: to the widget with the focus.
void pressKey(QWidget *window, Qt::Key key)
{
    // Return, Enter and Escape go to the focused widget, or to the window if nothing has focus.
    // This lets default buttons and line edits react as they would for a user.
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key);
}

// Any name other than the four listed builds a TarvAbout, as a dialog with application modality.
// The parent owns the new form unless the caller deletes it first.
QWidget *makeForm(const QString &form, QWidget *parent, const QString &name)
{
    if (form == QLatin1String("MessageErr"))
        return new MessageErr(parent, name);
    if (form == QLatin1String("InfoMessage"))
        return new InfoMessage(parent, name);
    if (form == QLatin1String("InfoMes2"))
        return new InfoMes2(parent, name);
    if (form == QLatin1String("Password"))
        return new Password(parent, name);
    return new TarvAbout(parent, name, Qt::Dialog, Qt::ApplicationModal);
}

QColor textColour(const QLabel *label)
{
    // The label's WindowText colour is where the tests read the colour given by ShowText.
    return label->palette().color(QPalette::WindowText);
}
} // namespace

class TestMessages : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void init() { dialogGuard.start(); }
    void formContents_data();
    void formContents();
    void labels();
    void messageErrSharedInstance();
    void messageShownWhole_data();
    void messageShownWhole();
    void longPathWrapsWithinTheScreen_data();
    void longPathWrapsWithinTheScreen();
    void okOnlyHides_data();
    void okOnlyHides();
    void infoMessageExec_data();
    void infoMessageExec();
    void infoMessageEnterAnswersNothing();
    void passwordExec_data();
    void passwordExec();
    void infoMes2RichText();
    void tarvAbout();
    void riskYesHeldByItsLogin_data();
    void riskYesHeldByItsLogin();

private:
    UnexpectedDialogGuard dialogGuard;
};

void TestMessages::cleanup()
{
    // The guard is stopped first, so closing leftover windows is not counted as an unexpected
    // dialog.
    dialogGuard.stop();
    // No test may leave a window up for the next one.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
}

void TestMessages::formContents_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("initialSize");
    QTest::addColumn<QString>("pixmapLabel");
    QTest::addColumn<QSize>("pixmapSize");
    // Each button takes three list items in turn: object name, text and shortcut. formContents
    // walks the list in steps of three.
    QTest::addColumn<QStringList>("buttons"); // name, text, accelerator

    QTest::newRow("MessageErr") << QStringLiteral("MessageErr") << QStringLiteral("Error Message") << QSize(450, 120)
                                << QStringLiteral("pixmapLabelMeEr2") << QSize(48, 48)
                                << QStringList{QStringLiteral("pushButtonMeEr"), QStringLiteral("&OK"),
                                               QStringLiteral("Alt+O")};
    QTest::newRow("InfoMessage")
        << QStringLiteral("InfoMessage") << QStringLiteral("Question") << QSize(400, 112)
        << QStringLiteral("pixmapLabelInfo") << QSize(48, 48)
        << QStringList{QStringLiteral("pushButtonInf1"), QStringLiteral("&Yes"), QStringLiteral("Alt+Y"),
                       QStringLiteral("pushButtonInf2"), QStringLiteral("&No"),  QStringLiteral("Alt+N")};
    QTest::newRow("InfoMes2") << QStringLiteral("InfoMes2") << QStringLiteral("Information message") << QSize(400, 114)
                              << QStringLiteral("pixmapLabelIM1") << QSize(48, 48)
                              << QStringList{QStringLiteral("pushButtonIMOK"), QStringLiteral("&OK"),
                                             QStringLiteral("Alt+O")};
    QTest::newRow("Password") << QStringLiteral("Password") << QStringLiteral("Password") << QSize(256, 129)
                              << QStringLiteral("pixmapLabelPsw") << QSize(32, 32)
                              << QStringList{QStringLiteral("pushButtonPswOk"), QStringLiteral("&Accept"),
                                             QStringLiteral("Alt+A"),           QStringLiteral("pushButtonPaswCan"),
                                             QStringLiteral("&Cancel"),         QStringLiteral("Alt+C")};
    // TarvAbout has no picture label, so an empty name skips the picture check.
    QTest::newRow("TarvAbout") << QStringLiteral("TarvAbout") << QStringLiteral("About Tarv Configurator")
                               << QSize(258, 112) << QString() << QSize()
                               << QStringList{QStringLiteral("pushButtonAbout"), QStringLiteral("&OK"),
                                              QStringLiteral("Alt+O")};
}

void TestMessages::formContents()
{
    QFETCH(QString, form);
    QFETCH(QString, caption);
    QFETCH(QSize, initialSize);
    QFETCH(QString, pixmapLabel);
    QFETCH(QSize, pixmapSize);
    QFETCH(QStringList, buttons);

    QWidget parent;
    // w is declared after parent and so is destroyed first. Deleting the child takes it out of
    // parent, and parent's destructor does not delete it a second time.
    std::unique_ptr<QWidget> w(makeForm(form, &parent, QString()));
    QCOMPARE(w->objectName(), form); // no name given: named after the class
    QCOMPARE(w->windowTitle(), caption);
    QVERIFY2(!w->windowIcon().isNull(), "the window icon comes from the picture collection");
    // Only a lower bound is checked, since a form may be larger than its designed size.
    QVERIFY2(w->width() >= initialSize.width() && w->height() >= initialSize.height(), "initial size at least");
    QCOMPARE(w->layout()->contentsMargins(), QMargins(11, 11, 11, 11));
    QCOMPARE(w->layout()->spacing(), 6);
    // A form that is not a QDialog makes qobject_cast return null and skips the modality check.
    if (auto *dialog = qobject_cast<QDialog *>(w.get()))
        QVERIFY2(dialog->isModal(), "message dialogs are created modal");

    if (!pixmapLabel.isEmpty()) {
        auto *label = w->findChild<QLabel *>(pixmapLabel);
        QVERIFY(label);
        QVERIFY2(!label->pixmap().isNull(), "the label shows its picture");
        QCOMPARE(label->pixmap().size(), pixmapSize);
        QVERIFY(label->hasScaledContents());
    }
    // The i + 2 bound stops before a last group that has fewer than three items.
    for (int i = 0; i + 2 < buttons.size(); i += 3) {
        auto *button = w->findChild<QPushButton *>(buttons[i]);
        QVERIFY2(button, qPrintable(buttons[i]));
        QCOMPARE(button->text(), buttons[i + 1]);
        QCOMPARE(button->shortcut(), QKeySequence(buttons[i + 2]));
        QVERIFY2(!button->icon().isNull(), "every button has its icon");
    }

    // Given a name, the form takes that name instead of its class name.
    std::unique_ptr<QWidget> named(makeForm(form, &parent, QStringLiteral("mes")));
    QCOMPARE(named->objectName(), QStringLiteral("mes"));
}

void TestMessages::labels()
{
    MessageErr err;
    InfoMessage question;
    InfoMes2 info;
    Password password;
    QCOMPARE(err.textLabelMeEr->text(), QStringLiteral("A message"));
    QCOMPARE(question.textLabel6->text(), QStringLiteral("textLabel6"));
    QCOMPARE(info.textLabelIM->text(), QStringLiteral("textLabel1"));
    QCOMPARE(password.textLabel3->text(), QStringLiteral("Enter password:"));
    // Both one-line message labels use 13 point, centred, unwrapped plain text.
    for (QLabel *label : {err.textLabelMeEr, question.textLabel6}) {
        QCOMPARE(label->font().pointSize(), 13);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QVERIFY2(!label->wordWrap(), "only the rich-text message wraps words");
        QVERIFY2(label->textFormat() == Qt::PlainText, "texts with file names must not be read as markup");
    }
    QCOMPARE(err.textLabelMeEr->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QVERIFY(err.pushButtonMeEr->maximumHeight() == 30 && err.pushButtonMeEr->minimumWidth() == 70);
    QVERIFY(password.pushButtonPswOk->minimumWidth() == 100 && password.pushButtonPaswCan->maximumHeight() == 30);
}

void TestMessages::messageErrSharedInstance()
{
    QWidget window;
    // One MessageErr serves every error: each ShowText replaces the text and colour, and OK only
    // hides it.
    auto *mes = new MessageErr(&window, QStringLiteral("mes"), true);
    // The QPointer turns null if the dialog is deleted, so the end of the test can check that the
    // dialog still exists.
    QPointer<MessageErr> guard(mes);
    const QColor notFound(100, 10, 10), wrongPassword(180, 30, 30);

    mes->ShowText(QStringLiteral("No Tarv device found.\nPlease check connection and power source."), notFound);
    mes->show(); // never waits, although the dialog is modal
    QVERIFY(mes->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), mes);
    QCOMPARE(textColour(mes->textLabelMeEr), notFound);

    mes->ShowText(QStringLiteral("You entered incorrect password.\nAccess denied."), wrongPassword);
    mes->show();
    QCOMPARE(mes->textLabelMeEr->text(), QStringLiteral("You entered incorrect password.\nAccess denied."));
    QCOMPARE(textColour(mes->textLabelMeEr), wrongPassword);
    // Each visible MessageErr adds one (a bool added as 0 or 1), so a second window would make the
    // count 2.
    int visible = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        visible += qobject_cast<MessageErr *>(w) && w->isVisible();
    QVERIFY2(visible == 1, "the second error replaces the first in the same window");

    mes->pushButtonMeEr->click();
    QVERIFY(!mes->isVisible());
    QVERIFY2(guard, "the shared dialog stays for the next error");
}

void TestMessages::messageShownWhole_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("text");
    QTest::newRow("two lines") << QStringLiteral("MessageErr")
                               << QStringLiteral("No Tarv device found.\nPlease check connection and power source.");
    QTest::newRow("long firmware line")
        << QStringLiteral("MessageErr")
        << QStringLiteral("This firmware can't be used with this device.\nFirmware version: 2.15.7 build 20051201");
    // The <b> tags and &amp; must appear literally, because the label reads its text as plain
    // text.
    QTest::newRow("markup in a file name")
        << QStringLiteral("MessageErr") << QStringLiteral("File <b>/tmp/x&amp;y.tcfg</b> exists.");
    QTest::newRow("long question") << QStringLiteral("InfoMessage")
                                   << QStringLiteral(
                                          "You are going to upload new firmware into Tarv Device.\nAre you sure?");
}

void TestMessages::messageShownWhole()
{
    QFETCH(QString, form);
    QFETCH(QString, text);
    QWidget window;
    QLabel *label = nullptr;
    QDialog *dialog = nullptr;
    if (form == QLatin1String("MessageErr")) {
        auto *mes = new MessageErr(&window, QStringLiteral("errmes"), true);
        mes->ShowText(text, QColor(150, 10, 10));
        label = mes->textLabelMeEr;
        dialog = mes;
    } else {
        auto *question = new InfoMessage(&window, QStringLiteral("info"), true);
        question->showText(text, QColor(200, 0, 0));
        label = question->textLabel6;
        dialog = question;
    }
    // After show the label must be at least as large as its size hint, so that no line is cut.
    dialog->show();
    QCOMPARE(label->text(), text); // shown as written, markup included
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY2(label->width() >= label->sizeHint().width(), "the window grows so that no line is cut off");
    QVERIFY2(label->height() >= label->sizeHint().height(), "every line fits");
}

void TestMessages::longPathWrapsWithinTheScreen_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("MessageErr") << QStringLiteral("MessageErr");
    QTest::newRow("InfoMessage") << QStringLiteral("InfoMessage");
    QTest::newRow("InfoMes2") << QStringLiteral("InfoMes2");
}

void TestMessages::longPathWrapsWithinTheScreen()
{
    QFETCH(QString, form);
    // One long name without a place to break a line at: it must break
    // inside the name.
    QString name;
    // The repeated chunk is 28 characters; seven of them make 196, cut to 186. The 17-character
    // folder and the 5-character extension bring the path to 17 + 186 + 5 = 208.
    while (name.size() < 186)
        name += QStringLiteral("north_building_access_point_");
    const QString path = QStringLiteral("/home/technician/") + name.left(186) + QStringLiteral(".tcfg");
    QCOMPARE(path.size(), 208);

    QWidget window;
    QDialog *dialog = nullptr;
    MessageLabel *label = nullptr;
    QString text;
    if (form == QLatin1String("MessageErr")) {
        auto *mes = new MessageErr(&window, QStringLiteral("mes"), true);
        text = QStringLiteral("File ") + path + QStringLiteral("\n can't be written.");
        mes->ShowText(text, QColor(150, 10, 10));
        dialog = mes;
        label = mes->textLabelMeEr;
    } else if (form == QLatin1String("InfoMessage")) {
        auto *question = new InfoMessage(&window, QStringLiteral("infomess"), true);
        text = QStringLiteral("File ") + path + QStringLiteral(" exists.\nDo you want rewrite it?");
        question->showText(text, QColor(0, 0, 140));
        dialog = question;
        label = question->textLabel6;
    } else {
        auto *info = new InfoMes2(&window, QStringLiteral("imse"), true);
        text = QStringLiteral("<font color=\"#0000aa\">Saved.</font><br>") + path;
        info->SetText(text);
        dialog = info;
        label = info->textLabelIM;
    }
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QRect screen = dialog->screen()->availableGeometry();
    // The frame must fit the available screen width, so the path has to wrap instead of widening
    // the dialog.
    QVERIFY2(dialog->frameGeometry().width() <= screen.width(),
             qPrintable(QStringLiteral("%1 pixels wide on a screen of %2").arg(dialog->width()).arg(screen.width())));
    QCOMPARE(label->text(), text);
    // The label must be as tall as its height for its current width, and more than two lines tall.
    QVERIFY2(label->height() >= label->heightForWidth(label->width()), "every wrapped line fits");
    QVERIFY2(label->heightForWidth(label->width()) > 2 * label->fontMetrics().lineSpacing(), "the path wraps");

    // Every character is painted: the ink of the wrapped text is the ink of
    // the same text drawn on one long line.
    const auto ink = [](const QImage &image) {
        // A pixel counts as ink when its grey value is below 150.
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 150;
        return dark;
    };
    const int shown = ink(label->grab().toImage());
    // The same text is laid out on one line, with the label's font and no document margin.
    // Newlines become spaces, and for InfoMes2 the <br> becomes a space.
    QTextDocument oneLine;
    oneLine.setDefaultFont(label->font());
    oneLine.setDocumentMargin(0);
    if (form == QLatin1String("InfoMes2"))
        oneLine.setHtml(QStringLiteral("<font color=\"#0000aa\">Saved.</font> ") + path);
    else
        oneLine.setPlainText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    // The reference image is the ideal width plus 20 pixels wide and one line plus 10 pixels high,
    // filled with the label's background.
    QImage reference(QSize(int(oneLine.idealWidth()) + 20, label->fontMetrics().height() + 10), QImage::Format_RGB32);
    reference.fill(label->palette().color(QPalette::Window));
    {
        QPainter painter(&reference);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = label->palette();
        // The Text role is given the label's WindowText colour, so both images are drawn in the
        // same colour.
        context.palette.setColor(QPalette::Text, label->palette().color(QPalette::WindowText));
        oneLine.documentLayout()->draw(&painter, context);
    }
    const int whole = ink(reference);
    // The shown ink must be within 10% of the reference ink. With 1000 dark reference pixels,
    // shown must lie strictly between 900 and 1100.
    QVERIFY2(shown > whole * 9 / 10 && shown < whole * 11 / 10,
             qPrintable(QStringLiteral("%1 dark pixels shown of %2").arg(shown).arg(whole)));

    if (auto *mes = qobject_cast<MessageErr *>(dialog)) {
        mes->ShowText(QStringLiteral("CRC error."), QColor(150, 10, 10));
        // Showing a short text again must bring the width back to the usual 450.
        QCOMPARE(mes->width(), 450); // a short text brings back the usual size
    }
}

// TarvAbout is tried only with a click; the Enter rows cover MessageErr and InfoMes2.
void TestMessages::okOnlyHides_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("MessageErr, OK clicked") << QStringLiteral("MessageErr") << false;
    QTest::newRow("MessageErr, Enter") << QStringLiteral("MessageErr") << true;
    QTest::newRow("InfoMes2, OK clicked") << QStringLiteral("InfoMes2") << false;
    QTest::newRow("InfoMes2, Enter") << QStringLiteral("InfoMes2") << true;
    QTest::newRow("TarvAbout, OK clicked") << QStringLiteral("TarvAbout") << false;
}

void TestMessages::okOnlyHides()
{
    QFETCH(QString, form);
    QFETCH(bool, byEnter);
    QWidget window;
    QPointer<QWidget> w(makeForm(form, &window, QStringLiteral("mse")));
    w->show();
    QVERIFY(w->isVisible());
    // findChild takes the first push button, which is the form's only button in the formContents
    // rows.
    if (byEnter)
        pressKey(w, Qt::Key_Return);
    else
        w->findChild<QPushButton *>()->click();
    QVERIFY2(!w->isVisible(), "OK closes the window");
    // A non-null QPointer shows the form was hidden and not deleted.
    QVERIFY2(w, "closing only hides; the parent still owns the form");
    QCOMPARE(w->parentWidget(), &window);
}

// Only Yes returns 1. No, Escape, closing the window and Space on No (which has the focus) all
// return 0.
void TestMessages::infoMessageExec_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("Yes") << QStringLiteral("yes") << 1;
    QTest::newRow("No") << QStringLiteral("no") << 0;
    QTest::newRow("Escape") << QStringLiteral("escape") << 0;
    QTest::newRow("window closed") << QStringLiteral("close") << 0;
    QTest::newRow("space on the focused No") << QStringLiteral("space") << 0;
}

void TestMessages::infoMessageExec()
{
    QFETCH(QString, answer);
    QFETCH(int, result);
    QWidget window;
    InfoMessage question(&window, QStringLiteral("info"), true);
    question.showText(QStringLiteral("File /tmp/a.tcfg exists.\nDo you want rewrite it?"), QColor(0, 0, 140));
    // The callback is registered before exec, because exec blocks until the dialog is answered.
    onNextModal([&](QDialog *dialog) {
        if (answer == QLatin1String("yes"))
            question.pushButtonInf1->click();
        else if (answer == QLatin1String("no"))
            question.pushButtonInf2->click();
        else if (answer == QLatin1String("escape"))
            pressKey(dialog, Qt::Key_Escape);
        else if (answer == QLatin1String("space"))
            pressKey(dialog, Qt::Key_Space);
        else
            dialog->close();
    });
    QCOMPARE(question.exec(), result);
    QVERIFY(!question.isVisible());
}

void TestMessages::infoMessageEnterAnswersNothing()
{
    QWidget window;
    InfoMessage question(&window, QStringLiteral("infomess"), true);
    // Neither button is an auto-default, so Return and Enter have no button to press.
    QVERIFY(!question.pushButtonInf1->autoDefault() && !question.pushButtonInf2->autoDefault());
    question.show();
    QVERIFY(QTest::qWaitForWindowActive(&question));
    QVERIFY2(QApplication::focusWidget() == question.pushButtonInf2, "the first focus is on No, not on Yes");
    QTest::keyClick(question.pushButtonInf2, Qt::Key_Tab);
    QVERIFY2(QApplication::focusWidget() == question.pushButtonInf1, "Yes comes after No in the tab order");
    question.hide();

    bool openAfterEnter = false;
    // Return and Enter go to the focused widget, and one more Return goes to the dialog itself.
    // The dialog must still be open afterwards; clicking Yes then ends exec with 1.
    onNextModal([&](QDialog *dialog) {
        pressKey(dialog, Qt::Key_Return);
        pressKey(dialog, Qt::Key_Enter);
        QTest::keyClick(dialog, Qt::Key_Return);
        openAfterEnter = dialog->isVisible();
        question.pushButtonInf1->click();
    });
    QCOMPARE(question.exec(), 1);
    QVERIFY2(openAfterEnter, "Enter must not answer the question");
}

void TestMessages::passwordExec_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("password");
    QTest::newRow("typed, Accept") << QStringLiteral("secret") << QStringLiteral("accept") << 1
                                   << QStringLiteral("secret");
    QTest::newRow("typed, Enter") << QStringLiteral("abc") << QStringLiteral("enter") << 1 << QStringLiteral("abc");
    QTest::newRow("empty, Accept") << QString() << QStringLiteral("accept") << 1 << QString();
    // maxLength is 15, so of the 20 typed characters only the first 15 are kept.
    QTest::newRow("20 typed, 15 kept") << QStringLiteral("abcdefghijklmnopqrst") << QStringLiteral("accept") << 1
                                       << QStringLiteral("abcdefghijklmno");
    // Cancel and Escape return 0, and the password is not read then.
    QTest::newRow("Cancel") << QStringLiteral("secret") << QStringLiteral("cancel") << 0 << QString();
    QTest::newRow("Escape") << QStringLiteral("secret") << QStringLiteral("escape") << 0 << QString();
}

void TestMessages::passwordExec()
{
    QFETCH(QString, typed);
    QFETCH(QString, finish);
    QFETCH(int, result);
    QFETCH(QString, password);
    QWidget window;
    auto *pas = new Password(&window, QStringLiteral("pas"), true);
    QCOMPARE(pas->lineEditPasw->echoMode(), QLineEdit::Password);
    QCOMPARE(pas->lineEditPasw->maxLength(), 15);
    QString shown;
    onNextModal([&](QDialog *dialog) {
        QTest::keyClicks(pas->lineEditPasw, typed);
        // displayText is what the masked field shows. It must not contain the first three typed
        // characters.
        shown = pas->lineEditPasw->displayText();
        if (finish == QLatin1String("accept"))
            pas->pushButtonPswOk->click();
        else if (finish == QLatin1String("cancel"))
            pas->pushButtonPaswCan->click();
        else if (finish == QLatin1String("enter"))
            QTest::keyClick(pas->lineEditPasw, Qt::Key_Return);
        else
            pressKey(dialog, Qt::Key_Escape);
    });
    // GetPassword is checked only after Accept or Enter returned 1.
    const int answer = pas->exec();
    QCOMPARE(answer, result);
    if (answer == 1)
        QCOMPARE(pas->GetPassword(), password);
    if (!typed.isEmpty())
        QVERIFY2(!shown.contains(typed.left(3)), "the password is masked");
    delete pas; // as the caller does after each login
}

void TestMessages::infoMes2RichText()
{
    QWidget window;
    auto *info = new InfoMes2(&window, QStringLiteral("imse"), true);
    QCOMPARE(info->textLabelIM->textFormat(), Qt::RichText);
    QVERIFY(info->textLabelIM->wordWrap());
    QCOMPARE(info->textLabelIM->alignment(), Qt::AlignCenter);

    // SetText keeps rich text as given, and turns a newline into <br> so it is not lost as a
    // space.
    info->SetText(QStringLiteral("<font color=\"#006400\">Done.</font><br>Wait."));
    QCOMPARE(info->textLabelIM->text(), QStringLiteral("<font color=\"#006400\">Done.</font><br>Wait."));
    info->SetText(QStringLiteral("<b>First line</b>\nSecond line"));
    QVERIFY2(info->textLabelIM->text() == QLatin1String("<b>First line</b><br>Second line"),
             "a newline would be lost as a space in rich text");

    // A long text is built from 12 repeated sentences. It must wrap into enough height while the
    // window stays at least 400 wide.
    QString longText = QStringLiteral("<font color=\"#800000\">Firmware upload finished.</font><br>");
    for (int i = 0; i < 12; ++i)
        longText += QStringLiteral("The device restarts with the new firmware now. ");
    info->SetText(longText);
    info->show();
    QVERIFY2(info->textLabelIM->height() >= info->textLabelIM->heightForWidth(info->textLabelIM->width()),
             "a long message makes the window tall enough for every wrapped line");
    QVERIFY(info->width() >= 400);
}

void TestMessages::tarvAbout()
{
    // window is on the heap so that deleting it shows the about box is destroyed with its parent.
    auto *window = new QWidget;
    QPointer<TarvAbout> about(new TarvAbout(window, QStringLiteral("about"), Qt::Dialog, Qt::ApplicationModal));
    QCOMPARE(about->objectName(), QStringLiteral("about"));
    QVERIFY2(about->isWindow() && about->windowType() == Qt::Dialog, "a top-level window of dialog type");
    QCOMPARE(about->windowModality(), Qt::ApplicationModal);
    QCOMPARE(about->parentWidget(), window);
    const QString text = about->textLabel7->text();
    // The about text must name the version, the company and the year.
    for (const char *part : {"1.1.1", "Tarv Networks", "2005"})
        QVERIFY2(text.contains(QLatin1String(part)), part);
    QCOMPARE(textColour(about->textLabel7), QColor(0, 0, 127));

    about->show(); // returns at once
    QVERIFY(about->isVisible());
    // show returns at once, yet the modal window is the active modal widget.
    QCOMPARE(QApplication::activeModalWidget(), about.data());
    about->pushButtonAbout->click();
    QVERIFY(!about->isVisible());
    QVERIFY(about);
    delete window;
    QVERIFY2(!about, "destroyed with the main window");
}

void TestMessages::riskYesHeldByItsLogin_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

// The question before a digest that could lock the device, and what its
// answer lets go: the yes belongs to the login that holds it, after its
// waits for late answers, not to whatever logs in between (a tick of the
// refresh or of background logging falling in such a wait).
void TestMessages::riskYesHeldByItsLogin()
{
    // Each row answers the risk question once, with Yes or with No.
    QFETCH(bool, yes);
    DeviceLink link;
    const std::uint32_t device = 0x7F000002;
    link.setDestination(device);
    exch::DigestRecord &digests = link.digests();
    // Two sent digests for the device make maySend false; the test checks this before asking.
    digests.sent(device);
    digests.sent(device);
    QVERIFY(!digests.maySend(device));

    // The counter is shared with the callback's copy, so the test can see how often the question
    // was shown.
    auto asked = std::make_shared<int>(0);
    whenShown<InfoMessage>(QStringLiteral("risk"), [asked, yes](InfoMessage *q) {
        ++*asked;
        (yes ? q->pushButtonInf1 : q->pushButtonInf2)->click();
    });
    // maySendPassword returns the user's answer and asks exactly once. Even Yes does not make
    // maySend true by itself.
    QCOMPARE(OutcomeTexts::maySendPassword(nullptr, link), yes);
    QCOMPARE(*asked, 1);
    QVERIFY(!digests.maySend(device));
    if (!yes)
        return;
    {
        // Only while an Allowance for the device exists does maySend turn true. An Allowance left
        // unused is gone after its scope, and a sent digest inside one closes it at once.
        const exch::DigestRecord::Allowance once(digests, device);
        QVERIFY(digests.maySend(device));
    }
    // Unused, it ends with its login.
    QVERIFY(!digests.maySend(device));
    // Used, it lets one digest go.
    {
        const exch::DigestRecord::Allowance once(digests, device);
        digests.sent(device);
        QVERIFY(!digests.maySend(device));
    }
}

// QTEST_MAIN builds the application and runs each private slot in order.
QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
