#pragma once

#include <QtGui/qrgb.h>

// The picture table the build generates (imagedata.cpp in the build tree).
namespace images::detail
{
struct EmbedImage
{
    int width;
    int height;
    int depth;                 // bits per pixel: 32 or 8
    const unsigned char *data; // 4-byte big-endian length of the pixels, then a zlib stream
    unsigned long compressed;  // bytes at data, the length included
    int numColors;             // colour table entries, 0 for 32-bit pictures
    const QRgb *colorTable;    // null for 32-bit pictures
    bool alpha;
    const char *name; // UTF-8
};

struct EditorPng
{
    const unsigned char *data;
    unsigned long size;
};

// Ends with an entry whose data is null.
extern const EmbedImage embedImages[];
extern const EditorPng editorPngs[];
extern const int editorPngCount;
} // namespace images::detail
