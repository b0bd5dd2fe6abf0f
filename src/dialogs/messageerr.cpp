/*
 * Builds an error box with an icon, a MessageLabel for the text and a centred OK button that
 * closes the window. The constructor lays out the form and sets the placeholder texts through
 * languageChange. It then hands the label to MessageDialog with a designed size of 450×120 and
 * sizes the window to the text. ShowText recolours and replaces the text, then sizes the window
 * again, so the window follows each new message but never gets smaller than the designed size.
 */
#include "dialogs/messageerr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "images/imagecollection.h"
#include "widgetkit/buttons.h"

MessageErr::MessageErr(QWidget *parent, const QString &name, bool modal)
    : MessageDialog(parent, name, "MessageErr", modal, "info.png")
{
    MessageErrLayout = new QVBoxLayout(this);
    MessageErrLayout->setObjectName(QStringLiteral("MessageErrLayout"));
    MessageErrLayout->setContentsMargins(11, 11, 11, 11);
    MessageErrLayout->setSpacing(6);

    layoutMeEr115 = new QHBoxLayout();
    layoutMeEr115->setObjectName(QStringLiteral("layoutMeEr115"));
    layoutMeEr115->setSpacing(6);

    pixmapLabelMeEr2 = new QLabel(this);
    pixmapLabelMeEr2->setObjectName(QStringLiteral("pixmapLabelMeEr2"));
    pixmapLabelMeEr2->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pixmapLabelMeEr2->setMinimumSize(48, 48);
    pixmapLabelMeEr2->setPixmap(images::pixmap(QStringLiteral("err.png")));
    pixmapLabelMeEr2->setScaledContents(true);
    layoutMeEr115->addWidget(pixmapLabelMeEr2);

    // A MessageLabel, not a plain QLabel, so fitToText can measure the longest line and make the
    // text wrap.
    textLabelMeEr = new MessageLabel(this);
    textLabelMeEr->setObjectName(QStringLiteral("textLabelMeEr"));
    textLabelMeEr->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // When fitToText narrows the label for a long text, it never goes below this 250 px minimum
    // width.
    textLabelMeEr->setMinimumSize(250, 50);
    QFont textFont = textLabelMeEr->font();
    textFont.setPointSize(13);
    textLabelMeEr->setFont(textFont);
    textLabelMeEr->setAlignment(Qt::AlignCenter);
    textLabelMeEr->setTextFormat(Qt::PlainText);
    layoutMeEr115->addWidget(textLabelMeEr);

    spacerMeEr = new QSpacerItem(31, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layoutMeEr115->addItem(spacerMeEr);
    MessageErrLayout->addLayout(layoutMeEr115);

    layoutMeEr144 = new QHBoxLayout();
    layoutMeEr144->setObjectName(QStringLiteral("layoutMeEr144"));
    layoutMeEr144->setSpacing(6);
    spacerMeEr144a = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layoutMeEr144->addItem(spacerMeEr144a);

    // Enter presses OK.
    pushButtonMeEr = widgetkit::answerButton(this, "pushButtonMeEr", "start.png", 70, true);
    layoutMeEr144->addWidget(pushButtonMeEr);

    spacerMeEr144b = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layoutMeEr144->addItem(spacerMeEr144b);
    MessageErrLayout->addLayout(layoutMeEr144);

    // Texts come first and setMessageLabel second: fitToText measures the text that is there and
    // dereferences the label it was given.
    languageChange();
    setMessageLabel(textLabelMeEr, QSize(450, 120), Width::LongestLine);
    fitToText();

    // close, not accept: callers that set WA_DeleteOnClose get the box deleted when OK is pressed.
    connect(pushButtonMeEr, &QPushButton::clicked, this, &QDialog::close);
}

void MessageErr::ShowText(const QString &aText, const QColor &aColor)
{
    // MessageLabel paints with the colour of its foreground role, which for a label is WindowText,
    // so this is the colour the text is drawn in.
    QPalette pal = textLabelMeEr->palette();
    pal.setColor(QPalette::WindowText, aColor);
    textLabelMeEr->setPalette(pal);
    textLabelMeEr->setText(aText);
    // A short text keeps the 450 px designed width. A long one widens the window up to two thirds
    // of the screen and wraps beyond that.
    fitToText();
}

void MessageErr::languageChange()
{
    setWindowTitle(tr("Error Message"));
    textLabelMeEr->setText(tr("A message"));
    pushButtonMeEr->setText(tr("&OK"));
    pushButtonMeEr->setShortcut(QKeySequence(tr("Alt+O")));
}
