#pragma once

#include <QPushButton>
#include <QString>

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

