#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace winplace
{
// Where to put a window (the top left corner of its frame) of frameSize so
// that it does not cover `keep` (controls that must stay in sight) of the
// window `beside`, and lies on `screen` as far as it fits: right of
// `beside`, else left of it, else below or above `keep`, moved onto the
// screen where it sticks out. When every choice covers `keep`, the one
// that covers least of it.
QPoint besideKeeping(const QSize &frameSize, const QRect &keep, const QRect &beside, const QRect &screen);
} // namespace winplace
