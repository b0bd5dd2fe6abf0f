/*
 * SignalBar keeps whether a bar is shown, and its length and colour. It repaints only when one of
 * these changes, drawing its frame and then the bar clipped to barRect. barColour picks a bar's
 * colour from its length.
 */
#include "monitor/signalbar.h"

#include <QPainter>

#include "monitor/core/barscale.h"

SignalBar::SignalBar(QWidget *parent) : QFrame(parent)
{
    setFixedSize(BarWidth, BarHeight);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setLineWidth(1);
}

void SignalBar::setBar(int length, const QColor &colour)
{
    // Setting an unchanged bar schedules no repaint.
    if (shown && length == barLength && colour == barColour)
        return;
    shown = true;
    barLength = length;
    barColour = colour;
    update();
}

void SignalBar::clearBar()
{
    if (!shown)
        return;
    shown = false;
    update();
}

QRect SignalBar::barRect() const
{
    // One pixel inside the frame's contents, clipped to them.
    const QRect inside = contentsRect().adjusted(1, 1, -1, -1);
    // The bar is barLength + 1 pixels wide before clipping. If the inside is 184 wide, length 180
    // gives 181 pixels and length 200 is cut to 184.
    QRect bar(inside.topLeft(), QSize(barLength + 1, inside.height()));
    return bar.intersected(inside);
}

void SignalBar::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!shown)
        return;
    QPainter painter(this);
    painter.fillRect(barRect(), barColour);
}

QColor barColour(int length, bool floating)
{
    if (floating)
        return QColor::fromHsv(bars::floatingHue(length), 255, 220);
    switch (bars::fixedColour(length)) {
    case bars::Fixed::Red:
        return QColor(240, 0, 0);
    case bars::Fixed::Yellow:
        return QColor(255, 255, 0);
    case bars::Fixed::Green:
        // Green shares the return below the switch with any value the switch does not name.
        break;
    }
    return QColor(0, 255, 0);
}
