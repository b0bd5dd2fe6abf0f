/*
 * Waits in a local event loop for the milliseconds that DeviceLink reports, then checks whether
 * any watched window that was visible at the start has closed.
 */
#include "dialogs/latewait.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include "exchange/devicelink.h"

bool waitForLateAnswers(DeviceLink &link, std::uint16_t port, std::initializer_list<QWidget *> watched)
{
    const int left = link.lateAnswersLeftMs(port);
    if (left <= 0)
        return true;
    // A QPointer becomes null if its window is deleted during the wait, so a deleted window counts
    // as closed.
    QVector<QPointer<QWidget>> shown;
    for (QWidget *w : watched)
        if (w && w->isVisible())
            shown.append(w);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    QTimer::singleShot(left, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
    for (const QPointer<QWidget> &w : shown)
        if (!w || !w->isVisible())
            return false;
    return true;
}
