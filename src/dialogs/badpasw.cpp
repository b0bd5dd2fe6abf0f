/*
 * Builds a recovery dialog for a blocked device: an error icon with a rich-text notice, the serial
 * number and the key code for the user to read or copy, a masked field for the recovery sequence,
 * and Apply and Cancel buttons that accept or reject the dialog. The caller fills in the shown
 * values through SetSerialNumber and, after exec(), reads the typed text through GetSequence.
 * Apply starts disabled, and only updateApply, which runs on each edit of the sequence field,
 * turns it on once the whole sequence is typed. All visible wording is set in languageChange,
 * which runs once while building and again on every language change event.
 */
#include "dialogs/badpasw.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "images/imagecollection.h"
#include "widgetkit/buttons.h"
#include "widgetkit/fieldwidth.h"

namespace
{
// Length of both the key code and the recovery sequence. It sizes the key code field and its
// placeholder, and it sets how many typed characters enable Apply.
constexpr int SequenceLength = 32;

// Sets WindowText for labels and Text for line edits, so this one helper colours either kind of
// widget. Other palette roles keep the widget's own values.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    widget->setPalette(pal);
}
} // namespace

// An empty name falls back to the class name. The texts are set before the resize, so
// minimumSizeHint already covers their length.
BadPasw::BadPasw(QWidget *parent, const QString &name, bool modal) : QDialog(parent)
{
    setObjectName(name.isEmpty() ? QStringLiteral("BadPasw") : name);
    setModal(modal);

    BadPaswLayout = new QVBoxLayout(this);
    BadPaswLayout->setObjectName(QStringLiteral("BadPaswLayout"));
    BadPaswLayout->setContentsMargins(11, 11, 11, 11);
    BadPaswLayout->setSpacing(6);

    layout43 = new QHBoxLayout();
    layout43->setObjectName(QStringLiteral("layout43"));
    layout43->setSpacing(6);
    pixmapLabelRW1 = new QLabel(this);
    pixmapLabelRW1->setObjectName(QStringLiteral("pixmapLabelRW1"));
    pixmapLabelRW1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pixmapLabelRW1->setMinimumSize(48, 48);
    // The image is scaled to whatever size the label gets, which is at least 48 by 48 pixels.
    pixmapLabelRW1->setPixmap(images::pixmap(QStringLiteral("err.png")));
    pixmapLabelRW1->setScaledContents(true);
    layout43->addWidget(pixmapLabelRW1);
    textLabelRW1 = new QLabel(this);
    textLabelRW1->setObjectName(QStringLiteral("textLabelRW1"));
    textLabelRW1->setTextFormat(Qt::RichText);
    textLabelRW1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout43->addWidget(textLabelRW1);
    BadPaswLayout->addLayout(layout43);

    BadPaswLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Minimum));

    layout20 = new QHBoxLayout();
    layout20->setObjectName(QStringLiteral("layout20"));
    layout20->setSpacing(6);
    layout452 = new QVBoxLayout();
    layout452->setObjectName(QStringLiteral("layout452"));
    layout452->setSpacing(6);
    textLabel3 = new QLabel(this);
    textLabel3->setObjectName(QStringLiteral("textLabel3"));
    layout452->addWidget(textLabel3);
    textLabel4 = new QLabel(this);
    textLabel4->setObjectName(QStringLiteral("textLabel4"));
    layout452->addWidget(textLabel4);
    layout20->addLayout(layout452);
    layout20->addItem(new QSpacerItem(16, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    layout19 = new QVBoxLayout();
    layout19->setObjectName(QStringLiteral("layout19"));
    layout19->setSpacing(6);
    textLabelMWS = new QLabel(this);
    textLabelMWS->setObjectName(QStringLiteral("textLabelMWS"));
    textLabelMWS->setTextFormat(Qt::PlainText);
    textLabelMWS->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextColour(textLabelMWS, QColor(0, 103, 0));
    QFont serialFont = textLabelMWS->font();
    serialFont.setPointSize(12);
    textLabelMWS->setFont(serialFont);
    // Placeholder until SetSerialNumber puts in the real number. The label is selectable so the
    // user can copy the number.
    textLabelMWS->setText(QStringLiteral("000000000000"));
    layout19->addWidget(textLabelMWS);
    lineEditRW2 = new QLineEdit(this);
    lineEditRW2->setObjectName(QStringLiteral("lineEditRW2"));
    setTextColour(lineEditRW2, QColor(0, 0, 0));
    lineEditRW2->setFont(QFont(QStringLiteral("Arial"), 12));
    lineEditRW2->setMaxLength(SequenceLength);
    // The key code is for the user to copy out, not to change.
    lineEditRW2->setReadOnly(true);
    lineEditRW2->setText(QString(SequenceLength, QLatin1Char('0')));
    // Wide enough to show the whole code without scrolling.
    lineEditRW2->setMinimumWidth(
        widgetkit::sampleFieldWidth(lineEditRW2, QString(SequenceLength, QLatin1Char('D')), 16));
    layout19->addWidget(lineEditRW2);
    layout20->addLayout(layout19);
    BadPaswLayout->addLayout(layout20);

    layout40 = new QVBoxLayout();
    layout40->setObjectName(QStringLiteral("layout40"));
    layout40->setSpacing(6);
    textLabelRW5 = new QLabel(this);
    textLabelRW5->setObjectName(QStringLiteral("textLabelRW5"));
    layout40->addWidget(textLabelRW5);
    lineEditRW11 = new QLineEdit(this);
    lineEditRW11->setObjectName(QStringLiteral("lineEditRW11"));
    // Each n takes one optional letter or digit, and > turns letters to upper case. The blank
    // after the semicolon fills the places not yet typed.
    lineEditRW11->setInputMask(QStringLiteral(">nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn; "));
    layout40->addWidget(lineEditRW11);
    BadPaswLayout->addLayout(layout40);

    layout185 = new QHBoxLayout();
    layout185->setObjectName(QStringLiteral("layout185"));
    layout185->setSpacing(6);
    layout185->addItem(new QSpacerItem(21, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButtonRW1 = widgetkit::answerButton(this, "pushButtonRW1", "start.png", 90);
    // Stays off until updateApply sees a complete sequence, so an empty or partial one cannot be
    // accepted.
    pushButtonRW1->setEnabled(false);
    layout185->addWidget(pushButtonRW1);
    layout185->addItem(new QSpacerItem(90, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButtonRW2 = widgetkit::answerButton(this, "pushButtonRW2", "stop.png", 90);
    layout185->addWidget(pushButtonRW2);
    layout185->addItem(new QSpacerItem(21, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    BadPaswLayout->addLayout(layout185);

    languageChange();
    resize(QSize(382, 270).expandedTo(minimumSizeHint()));

    connect(lineEditRW11, &QLineEdit::textChanged, this, &BadPasw::updateApply);
    connect(pushButtonRW1, &QPushButton::clicked, this, &QDialog::accept);
    connect(pushButtonRW2, &QPushButton::clicked, this, &QDialog::reject);

    // Runs after the connections and leaves the sequence empty, with the cursor at the first place
    // of the mask, where typing starts.
    lineEditRW11->clear();
    lineEditRW11->setCursorPosition(0);
}

QString BadPasw::GetSequence()
{
    return lineEditRW11->text();
}

// Overwrites the placeholders and moves focus to the sequence field. Anything already typed there
// is kept.
void BadPasw::SetSerialNumber(const QString &sn, const QString &code)
{
    textLabelMWS->setText(sn);
    lineEditRW2->setText(code);
    lineEditRW11->setFocus();
    lineEditRW11->setCursorPosition(0);
}

// With 31 characters, 31 > 31 is false and Apply stays off. The 32nd character turns it on, and
// deleting one turns it off again.
void BadPasw::updateApply()
{
    // The mask's blanks are not part of text(), so this counts typed characters.
    pushButtonRW1->setEnabled(lineEditRW11->text().size() > SequenceLength - 1);
}

// The web address is joined in as plain Latin-1 between two translated pieces, so no translation
// can alter it. Each shortcut is set beside the & mnemonic and goes through tr(), so a translation
// can change both together.
void BadPasw::languageChange()
{
    setWindowTitle(tr("Recovery"));
    textLabelRW1->setText(tr("<font size=\"+1\"><font color=\"#aa0000\">You entered incorrect password for three "
                             "times.</font></font><br><br>Tarv device is blocked. <br>Visit <font "
                             "color=\"#0000ff\">< > ") +
                          QLatin1String(RecoveryWebAddress) +
                          tr(" < > </font> web page,<br>enter recovery seqvence  and press Apply button.</font>"));
    textLabel3->setText(tr("Serial number:"));
    textLabel4->setText(tr("Key code:"));
    textLabelRW5->setText(tr("Recovery seqvence:"));
    pushButtonRW1->setText(tr("&Apply"));
    pushButtonRW1->setShortcut(QKeySequence(tr("Alt+A")));
    pushButtonRW2->setText(tr("&Cancel"));
    pushButtonRW2->setShortcut(QKeySequence(tr("Alt+C")));
}

// Retranslates before passing the event on to QDialog, which keeps its own handling.
void BadPasw::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}
