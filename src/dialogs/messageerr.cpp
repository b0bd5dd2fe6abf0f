#include "dialogs/messageerr.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "images/imagecollection.h"

MessageErr::MessageErr(QWidget *parent, const QString &name, bool modal) : QDialog(parent)
{
    setObjectName(name.isEmpty() ? QStringLiteral("MessageErr") : name);
    setModal(modal);
    setWindowIcon(QIcon(images::pixmap(QStringLiteral("info.png"))));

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

    textLabelMeEr = new QLabel(this);
    textLabelMeEr->setObjectName(QStringLiteral("textLabelMeEr"));
    textLabelMeEr->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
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

    pushButtonMeEr = new QPushButton(this);
    pushButtonMeEr->setObjectName(QStringLiteral("pushButtonMeEr"));
    pushButtonMeEr->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pushButtonMeEr->setMinimumSize(70, 30);
    pushButtonMeEr->setMaximumHeight(30);
    pushButtonMeEr->setIcon(QIcon(images::pixmap(QStringLiteral("start.png"))));
    layoutMeEr144->addWidget(pushButtonMeEr);

    spacerMeEr144b = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layoutMeEr144->addItem(spacerMeEr144b);
    MessageErrLayout->addLayout(layoutMeEr144);

    languageChange();
    fitToText();

    connect(pushButtonMeEr, &QPushButton::clicked, this, &QDialog::close);
}

void MessageErr::ShowText(const QString &aText, const QColor &aColor)
{
    QPalette pal = textLabelMeEr->palette();
    pal.setColor(QPalette::WindowText, aColor);
    textLabelMeEr->setPalette(pal);
    textLabelMeEr->setText(aText);
    fitToText();
}

void MessageErr::fitToText()
{
    // Before the first show the label's new text does not reach the layout by
    // itself, and fonts are not final until the form is polished.
    ensurePolished();
    layoutMeEr115->invalidate();
    MessageErrLayout->invalidate();
    // The label does not wrap, so the window is made wide enough for the
    // longest line (the size hint: the label's fixed minimum width hides it
    // from the minimum size hint) and no narrower; a short text brings back
    // the usual size.
    const QSize needed(qMax(450, sizeHint().width()), minimumSizeHint().height());
    setMinimumSize(needed);
    resize(QSize(450, 120).expandedTo(needed));
}

void MessageErr::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void MessageErr::languageChange()
{
    setWindowTitle(tr("Error Message"));
    textLabelMeEr->setText(tr("A message"));
    pushButtonMeEr->setText(tr("&OK"));
    pushButtonMeEr->setShortcut(QKeySequence(tr("Alt+O")));
}
