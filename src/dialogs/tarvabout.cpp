/*
 * Builds the about window: a centred dark-blue rich-text label above an OK button held between two
 * expanding spacers. The constructor lays out the widgets, then calls languageChange to fill the
 * caption and texts, and only then sizes the window, because its width depends on the translated
 * caption. OK, Enter, Return and Escape all end the window through close(); a LanguageChange event
 * refills the texts in place.
 */
#include "dialogs/tarvabout.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "images/imagecollection.h"
#include "widgetkit/buttons.h"

TarvAbout::TarvAbout(QWidget *parent, const QString &name, Qt::WindowFlags fl, Qt::WindowModality modality)
    : QWidget(parent, fl)
{
    setObjectName(name.isEmpty() ? QStringLiteral("TarvAbout") : name);
    setWindowModality(modality);
    setWindowIcon(QIcon(images::pixmap(QStringLiteral("info.png"))));

    TarvAboutLayout = new QVBoxLayout(this);
    TarvAboutLayout->setObjectName(QStringLiteral("TarvAboutLayout"));
    TarvAboutLayout->setContentsMargins(11, 11, 11, 11);
    TarvAboutLayout->setSpacing(6);

    textLabel7 = new QLabel(this);
    textLabel7->setObjectName(QStringLiteral("textLabel7"));
    QPalette pal = textLabel7->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 127));
    textLabel7->setPalette(pal);
    textLabel7->setTextFormat(Qt::RichText);
    textLabel7->setAlignment(Qt::AlignCenter);
    TarvAboutLayout->addWidget(textLabel7);

    layout115 = new QHBoxLayout();
    layout115->setObjectName(QStringLiteral("layout115"));
    layout115->setSpacing(6);
    spacer115a = new QSpacerItem(51, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout115->addItem(spacer115a);
    pushButtonAbout = widgetkit::makeButton(this, QStringLiteral("pushButtonAbout"), "start.png");
    layout115->addWidget(pushButtonAbout);
    spacer115b = new QSpacerItem(51, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout115->addItem(spacer115b);
    TarvAboutLayout->addLayout(layout115);

    // This must run before resize: titleWidth measures windowTitle(), which stays empty until
    // languageChange sets it.
    languageChange();
    // The form's 258 by 112, grown to the layout's minimum hint and to the caption's width; e.g. a
    // caption 200 pixels wide in bold asks for 350, so the window opens 350 wide. The height
    // passed for the caption is 0, so it never raises the height.
    resize(QSize(258, 112).expandedTo(minimumSizeHint()).expandedTo(QSize(titleWidth(), 0)));

    // Button and keys end the window through the same close() slot, so both behave alike.
    connect(pushButtonAbout, &QPushButton::clicked, this, &QWidget::close);
    pushButtonAbout->setFocus();
}

int TarvAbout::titleWidth() const
{
    // The frame draws the caption in a bold face beside the window icon and
    // three buttons; at the form's own 258 pixels it was cut short.
    QFont bold = font();
    bold.setBold(true);
    // The bold text width in pixels plus TitleFrameExtra for the icon and frame buttons.
    return QFontMetrics(bold).horizontalAdvance(windowTitle()) + TitleFrameExtra;
}

void TarvAbout::keyPressEvent(QKeyEvent *event)
{
    // Keypad Enter carries KeypadModifier, so it is accepted along with bare keys; with any other
    // modifier held the key goes on unchanged.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            close();
            return;
        default:
            break;
        }
    }
    // Every key not handled above keeps the base class's handling.
    QWidget::keyPressEvent(event);
}

void TarvAbout::changeEvent(QEvent *event)
{
    // The texts are refilled before the base class sees the event; the window's width is not
    // recomputed here.
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QWidget::changeEvent(event);
}

void TarvAbout::languageChange()
{
    setWindowTitle(tr("About Tarv Configurator"));
    textLabel7->setText(tr("<p align=\"center\"><b>Tarv Configurator</b><br>"
                           "Version 1.1.1<br><br>"
                           "Tarv Networks<br>"
                           "Copyright &copy; 2005</p>"));
    pushButtonAbout->setText(tr("&OK"));
    pushButtonAbout->setShortcut(QKeySequence(tr("Alt+O")));
}
