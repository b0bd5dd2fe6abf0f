#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The named pictures compiled into the program. Every form loads its icons
// through pixmap(); an unknown name (the match is exact and case-sensitive)
// gives a null image or pixmap.
namespace images
{
// Decodes the picture of that name from the compiled table (no caching).
QImage findImage(const QString &name);

// The picture of that name, decoded on its first request and kept afterwards.
// Needs the application object; call from the GUI thread. An unknown name
// gives a null pixmap and a warning naming it.
QPixmap pixmap(const QString &name);

// The names in the table, in table order.
QStringList names();

// How many times a picture has been decompressed in this process.
int decodeCount();

// PNG data of the configuration editor's pictures 0 to 8 (window icon, OK,
// cancel, open, save, save as, exit, about, load defaults); empty otherwise.
QByteArray editorPng(int index);
} // namespace images
