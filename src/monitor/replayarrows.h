#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Left and Right page a replay from whichever button of a window has the
// focus. A button would only move the focus to its neighbour with them, so
// the keys never reached the window that pages.
class ReplayArrows : public QObject
{
    Q_OBJECT
public:
    // active: whether a key should page now; otherwise the buttons keep
    // their own use of the keys.
    ReplayArrows(QWidget *window, std::function<bool()> active);

signals:
    // -1 for Left, +1 for Right.
    void step(int direction);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool()> isActive;
};
