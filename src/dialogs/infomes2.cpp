/*
 * Builds the information message: a 48-pixel picture, a centred word-wrapped rich-text label and a
 * 48-pixel spacer in one row, above a single OK button held in the middle by two stretches.
 * SetText turns newlines into <br>, sets the label and refits the dialog; OK closes it. The
 * constructor runs languageChange before setMessageLabel and fitToText, so the label and the
 * button already carry their texts when those two are called.
 */
#include "dialogs/infomes2.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "images/imagecollection.h"
#include "widgetkit/buttons.h"

InfoMes2::InfoMes2(QWidget *parent, const QString &name, bool modal)
    : MessageDialog(parent, name, "InfoMes2", modal, "info.png")
{
    InfoMes2Layout = new QVBoxLayout(this);
    InfoMes2Layout->setObjectName(QStringLiteral("InfoMes2Layout"));
    InfoMes2Layout->setContentsMargins(11, 11, 11, 11);
    InfoMes2Layout->setSpacing(6);

    layout7 = new QHBoxLayout();
    layout7->setObjectName(QStringLiteral("layout7"));
    layout7->setSpacing(6);

    pixmapLabelIM1 = new QLabel(this);
    pixmapLabelIM1->setObjectName(QStringLiteral("pixmapLabelIM1"));
    pixmapLabelIM1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pixmapLabelIM1->setMinimumSize(48, 48);
    pixmapLabelIM1->setPixmap(images::pixmap(QStringLiteral("info2.png")));
    // The picture is drawn scaled to the label's size, whatever the pixel size of info2.png.
    pixmapLabelIM1->setScaledContents(true);
    layout7->addWidget(pixmapLabelIM1);

    textLabelIM = new MessageLabel(this);
    textLabelIM->setObjectName(QStringLiteral("textLabelIM"));
    textLabelIM->setTextFormat(Qt::RichText);
    textLabelIM->setWordWrap(true);
    textLabelIM->setAlignment(Qt::AlignCenter);
    layout7->addWidget(textLabelIM);

    // Being as wide as the picture on the left, this spacer keeps the label's centre in the middle
    // of the row instead of shifted to the right.
    spacer7 = new QSpacerItem(48, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout7->addItem(spacer7);
    InfoMes2Layout->addLayout(layout7);

    layout8 = new QHBoxLayout();
    layout8->setObjectName(QStringLiteral("layout8"));
    layout8->setSpacing(6);
    spacer8a = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout8->addItem(spacer8a);

    pushButtonIMOK = widgetkit::makeButton(this, QStringLiteral("pushButtonIMOK"), "start.png");
    // Pinned to exactly 30 pixels high, whatever height the button's text or icon would ask for.
    pushButtonIMOK->setMinimumHeight(30);
    pushButtonIMOK->setMaximumHeight(30);
    layout8->addWidget(pushButtonIMOK);

    spacer8b = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout8->addItem(spacer8b);
    InfoMes2Layout->addLayout(layout8);

    languageChange();
    setMessageLabel(textLabelIM, QSize(400, 114), Width::Designed);
    fitToText();

    connect(pushButtonIMOK, &QPushButton::clicked, this, &QDialog::close);
}

void InfoMes2::SetText(const QString &rich_text)
{
    // Rich text takes a newline for a space; keep the line breaks meant.
    QString text = rich_text;
    // For example "Line one\nLine two" becomes "Line one<br>Line two", which the label shows on
    // two lines.
    text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    textLabelIM->setText(text);
    // The new text can need another size, so the dialog is refitted after each change.
    fitToText();
}

void InfoMes2::languageChange()
{
    setWindowTitle(tr("Information message"));
    // A placeholder only; SetText puts the real message in its place.
    textLabelIM->setText(tr("textLabel1"));
    pushButtonIMOK->setText(tr("&OK"));
    pushButtonIMOK->setShortcut(QKeySequence(tr("Alt+O")));
}
