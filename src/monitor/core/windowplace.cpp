#include "monitor/core/windowplace.h"

#include <algorithm>
#include <limits>

namespace winplace
{
namespace
{
constexpr int Gap = 8;

// The top left corner moved so that the frame lies on the screen; a frame
// larger than the screen keeps its top left corner on it.
QPoint ontoScreen(QPoint at, const QSize &size, const QRect &screen)
{
    at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - size.width())));
    at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - size.height())));
    return at;
}

qint64 area(const QRect &r)
{
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}
} // namespace

QPoint besideKeeping(const QSize &frameSize, const QRect &keep, const QRect &beside, const QRect &screen)
{
    const QPoint wanted[] = {
        {beside.right() + 1 + Gap, beside.top()},
        {beside.left() - Gap - frameSize.width(), beside.top()},
        {beside.left(), keep.bottom() + 1 + Gap},
        {beside.left(), keep.top() - Gap - frameSize.height()},
    };
    // First a place that needs no moving, then one moved onto the screen.
    for (const QPoint &at : wanted) {
        const QRect frame(at, frameSize);
        if (screen.contains(frame) && !frame.intersects(keep))
            return at;
    }
    // Else the least covering of those moved onto the screen, and of the
    // screen's corners, for a screen too small for any of them.
    const QPoint corners[] = {
        {screen.right() + 1 - frameSize.width(), screen.top()},
        {screen.left(), screen.top()},
        {screen.right() + 1 - frameSize.width(), screen.bottom() + 1 - frameSize.height()},
        {screen.left(), screen.bottom() + 1 - frameSize.height()},
    };
    QPoint best = ontoScreen(wanted[0], frameSize, screen);
    qint64 covered = std::numeric_limits<qint64>::max();
    for (const auto *list : {&wanted, &corners}) {
        for (const QPoint &at : *list) {
            const QPoint moved = ontoScreen(at, frameSize, screen);
            const qint64 c = area(QRect(moved, frameSize) & keep);
            if (c < covered) {
                covered = c;
                best = moved;
            }
        }
    }
    return best;
}
} // namespace winplace
