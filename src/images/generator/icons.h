#pragma once

#include <QImage>

// Hand-drawn pictures of the program, painted with plain paths (no fonts), so
// the build gives the same pixels on every machine. Each function returns a
// premultiplied ARGB image of the requested size on a transparent background.
namespace icons
{
QImage tarvLogo(int width, int height);
QImage tarvBanner(int width, int height);
QImage ethernet(int size);
QImage connectPlug(int size);
QImage radioMast(int size);
QImage gear(int size);
QImage monitorScreen(int size);
QImage eye(int size);
QImage memoryModule(int size);
QImage exitDoor(int size);
QImage infoBadge(int size);
QImage tick(int size);
QImage stopBadge(int size);
QImage key(int size);
QImage errorBadge(int size);
QImage questionBadge(int size);
QImage sheetWithPencil(int size);
QImage twoGears(int size);
QImage folder(int width, int height, bool open);
QImage table(int size);
QImage bulletList(int size);
QImage trayArrow(int size, bool outwards);
QImage revertArrow(int size);
QImage floppy(int size, bool withPencil);

// The picture composited over an opaque background colour.
QImage flatten(const QImage &image, QRgb background);
} // namespace icons
