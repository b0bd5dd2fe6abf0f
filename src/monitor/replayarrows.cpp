/*
 * Lets plain Left and Right keys on a window's buttons page a replay. The filter swallows the key
 * and emits step only while the active callback says so.
 */
#include "monitor/replayarrows.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

// Only buttons that exist when the object is built get the filter.
ReplayArrows::ReplayArrows(QWidget *window, std::function<bool()> active) : QObject(window), isActive(std::move(active))
{
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // Only the window's own buttons, not those of its dialogs.
        if (button->window() == window)
            button->installEventFilter(this);
    }
}

bool ReplayArrows::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is ignored, so the arrow keys of the number pad page too.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && isActive()) {
            emit step(key->key() == Qt::Key_Left ? -1 : 1);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
