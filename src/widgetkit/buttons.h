#pragma once

#include <QString>

class QPushButton;
class QWidget;

// The push buttons of every window, made one way.
namespace widgetkit
{
// A push button with its object name and, when `icon` names one, the
// picture of that name. Everything else is left to the caller.
QPushButton *makeButton(QWidget *parent, const QString &name, const char *icon = nullptr);

// The small dialogs' answer buttons: fixed size, at least minWidth x 30 and
// at most 30 high, with their picture. Not auto-default unless asked: in
// most forms Enter must answer nothing by itself.
QPushButton *answerButton(QWidget *parent, const char *name, const char *icon, int minWidth = 70,
                          bool autoDefault = false);
} // namespace widgetkit
