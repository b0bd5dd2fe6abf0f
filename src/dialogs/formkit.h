#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStyle>
#include <QStyleOptionFrame>

#include "images/imagecollection.h"

// The small dialogs' answer buttons: fixed size, at least minWidth x 30 and
// at most 30 high, with their picture. Not auto-default unless asked: in
// most forms Enter must answer nothing by itself.
inline QPushButton *answerButton(QWidget *parent, const char *name, const char *icon, int minWidth = 70,
                                 bool autoDefault = false)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumSize(minWidth, 30);
    button->setMaximumHeight(30);
    button->setAutoDefault(autoDefault);
    button->setIcon(QIcon(images::pixmap(QLatin1String(icon))));
    return button;
}

// The width an address field needs to show every address of 15 characters
// whole ("255.255.255.255" and the like, in the field's own font), with its
// frame, its margins and the cursor after the last digit.
inline int addressFieldWidth(const QLineEdit *edit)
{
    const QFontMetrics metrics(edit->font());
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = qMax(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    const int text = 12 * digit + 3 * metrics.horizontalAdvance(QLatin1Char('.'));
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = QRect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.state |= QStyle::State_Sunken;
    const QMargins textMargins = edit->textMargins();
    // QLineEdit keeps 2 pixels on each side of the text and one for the
    // cursor's own column.
    const int inner = text + 2 * 2 + 1 + edit->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, edit) +
                      textMargins.left() + textMargins.right();
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, metrics.height()), edit).width();
}
