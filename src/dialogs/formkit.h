#pragma once

#include <QPushButton>
#include <QString>

#include "images/imagecollection.h"

// The small dialogs' answer buttons: fixed size, at least minWidth x 30 and
// at most 30 high, never auto-default, with their picture.
inline QPushButton *answerButton(QWidget *parent, const char *name, const char *icon, int minWidth = 70)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumSize(minWidth, 30);
    button->setMaximumHeight(30);
    button->setAutoDefault(false);
    button->setIcon(QIcon(images::pixmap(QLatin1String(icon))));
    return button;
}
