/*
 * Builds the yes/no question: a 48-pixel picture, a 13-point centred plain-text label and a fixed
 * 30-pixel spacer in one row, above "&Yes" and "&No" spread out between three stretches. "&Yes"
 * accepts and "&No" rejects, which is what gives exec() its 1 or 0. showText sets the text colour
 * and the text, then refits the dialog. The constructor ends by setting the tab order and putting
 * the first focus on "&No".
 */
#include "dialogs/infomessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "images/imagecollection.h"
#include "widgetkit/buttons.h"

namespace
{

QSpacerItem *stretch()
{
    // A new item on each call: the layout takes ownership of every item added to it, so one spacer
    // cannot be shared between places.
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}
} // namespace

InfoMessage::InfoMessage(QWidget *parent, const QString &name, bool modal)
    : MessageDialog(parent, name, "InfoMessage", modal, "dialog-question3-stroke.png")
{
    InfoMessageLayout = new QVBoxLayout(this);
    InfoMessageLayout->setObjectName(QStringLiteral("InfoMessageLayout"));
    InfoMessageLayout->setContentsMargins(11, 11, 11, 11);
    InfoMessageLayout->setSpacing(6);

    layout112 = new QHBoxLayout();
    layout112->setObjectName(QStringLiteral("layout112"));
    layout112->setSpacing(6);

    pixmapLabelInfo = new QLabel(this);
    pixmapLabelInfo->setObjectName(QStringLiteral("pixmapLabelInfo"));
    pixmapLabelInfo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pixmapLabelInfo->setMinimumSize(48, 48);
    pixmapLabelInfo->setPixmap(images::pixmap(QStringLiteral("dialog-question3-stroke.png")));
    pixmapLabelInfo->setScaledContents(true);
    layout112->addWidget(pixmapLabelInfo);

    textLabel6 = new MessageLabel(this);
    textLabel6->setObjectName(QStringLiteral("textLabel6"));
    QFont textFont = textLabel6->font();
    textFont.setPointSize(13);
    textLabel6->setFont(textFont);
    textLabel6->setAlignment(Qt::AlignCenter);
    // Plain text, so a file name that holds "<" or "&" is shown exactly as it is written.
    textLabel6->setTextFormat(Qt::PlainText);
    layout112->addWidget(textLabel6);

    spacer112 = new QSpacerItem(30, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout112->addItem(spacer112);
    InfoMessageLayout->addLayout(layout112);

    layout185 = new QHBoxLayout();
    layout185->setObjectName(QStringLiteral("layout185"));
    layout185->setSpacing(6);
    spacer185a = stretch();
    layout185->addItem(spacer185a);
    pushButtonInf1 = widgetkit::answerButton(this, "pushButtonInf1", "start.png");
    layout185->addWidget(pushButtonInf1);
    spacer185b = stretch();
    layout185->addItem(spacer185b);
    pushButtonInf2 = widgetkit::answerButton(this, "pushButtonInf2", "stop.png");
    layout185->addWidget(pushButtonInf2);
    spacer185c = stretch();
    layout185->addItem(spacer185c);
    InfoMessageLayout->addLayout(layout185);

    languageChange();
    setMessageLabel(textLabel6, QSize(400, 112), Width::LongestLine);
    fitToText();

    // accept() ends exec() with QDialog::Accepted (1) and reject() ends it with QDialog::Rejected
    // (0).
    connect(pushButtonInf1, &QPushButton::clicked, this, &QDialog::accept);
    connect(pushButtonInf2, &QPushButton::clicked, this, &QDialog::reject);

    // "&No" comes first: a stray Space or a quick glance answers no, never
    // yes. With only two buttons in the circular focus chain setTabOrder()
    // finds the order already right and leaves the first focus on "&Yes", so
    // the first focus is set here as well.
    setTabOrder(pushButtonInf2, pushButtonInf1);
    pushButtonInf2->setFocus();
}

void InfoMessage::showText(const QString &aText, const QColor &aColor)
{
    QPalette pal = textLabel6->palette();
    // WindowText is the palette role a QLabel draws its text with; for example the QColor(0, 0,
    // 140) that the address table passes shows the question in dark blue.
    pal.setColor(QPalette::WindowText, aColor);
    textLabel6->setPalette(pal);
    textLabel6->setText(aText);
    // Refitted after each new text, because its length decides the size the dialog needs.
    fitToText();
}

void InfoMessage::languageChange()
{
    setWindowTitle(tr("Question"));
    // A placeholder only; showText replaces it before the dialog is shown.
    textLabel6->setText(tr("textLabel6"));
    pushButtonInf1->setText(tr("&Yes"));
    pushButtonInf1->setShortcut(QKeySequence(tr("Alt+Y")));
    pushButtonInf2->setText(tr("&No"));
    pushButtonInf2->setShortcut(QKeySequence(tr("Alt+N")));
}
