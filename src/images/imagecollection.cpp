/*
 * Serves the pictures compiled into the generated table. lookup finds an entry by name, decode
 * inflates its qCompress data into a QImage, and pixmap keeps each decoded picture in a
 * process-wide cache that is emptied when the application goes away. names and editorPng read the
 * same generated arrays without decoding, and decodes counts every inflation so a caller can tell
 * whether the cache is being hit.
 */
#include "images/imagecollection.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QHash>
#include <QtEndian>

#include <cstring>

#include "images/embedimage.h"

namespace images
{
namespace
{
// Relaxed ordering is enough because the counter is only added to and read, and never orders other
// memory.
QAtomicInt decodes;

// Pixmaps must not outlive the application object, so the cache is emptied
// when the application goes away.
QHash<QString, QPixmap> &pixmapCache()
{
    static QHash<QString, QPixmap> cache;
    return cache;
}

void clearPixmapCache()
{
    pixmapCache().clear();
}

const detail::EmbedImage *lookup(const QString &name)
{
    // The comparison is exact and case-sensitive. The generated table ends with an entry whose
    // data is null, so the scan stops there and an unknown name gives nullptr.
    for (const detail::EmbedImage *e = detail::embedImages; e->data; ++e) {
        if (QString::fromUtf8(e->name) == name)
            return e;
    }
    return nullptr;
}

QImage decode(const detail::EmbedImage &e)
{
    decodes.fetchAndAddRelaxed(1);
    const QByteArray raw = qUncompress(e.data, qsizetype(e.compressed));
    const bool indexed = e.depth == 8;
    if (!indexed && e.depth != 32)
        return {};
    // Indexed rows are padded to a multiple of 4 bytes and 32-bit rows are not. A 50-pixel-wide
    // indexed picture 44 rows high must inflate to 52 × 44 = 2288 bytes.
    const qsizetype stride = indexed ? (e.width + 3) & ~3 : qsizetype(e.width) * 4;
    if (raw.size() != stride * e.height)
        return {}; // a damaged entry gives no picture rather than garbage

    const QImage::Format format =
        indexed ? QImage::Format_Indexed8 : (e.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QImage image(e.width, e.height, format);
    if (image.isNull())
        return {};
    const auto *src = reinterpret_cast<const uchar *>(raw.constData());
    if (indexed) {
        QList<QRgb> colours(e.numColors);
        for (int i = 0; i < e.numColors; ++i)
            colours[i] = e.colorTable[i];
        image.setColorTable(colours);
        // Only width bytes are copied per row, so the source padding never reaches the image.
        for (int y = 0; y < e.height; ++y)
            std::memcpy(image.scanLine(y), src + y * stride, size_t(e.width));
    } else {
        // Stored little-endian whatever the host, so read word by word.
        for (int y = 0; y < e.height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < e.width; ++x)
                line[x] = qFromLittleEndian<quint32>(src + y * stride + x * 4);
        }
    }
    return image;
}
} // namespace

QImage findImage(const QString &name)
{
    const detail::EmbedImage *e = lookup(name);
    return e ? decode(*e) : QImage();
}

QPixmap pixmap(const QString &name)
{
    QHash<QString, QPixmap> &cache = pixmapCache();
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return it.value();
    const QImage image = findImage(name);
    if (image.isNull()) {
        qWarning("images::pixmap: no picture named \"%s\"", qPrintable(name));
        return QPixmap();
    }
    // The clearing routine is registered only while the cache is empty, so it is not registered
    // again for each later picture. A missing picture is never cached, so every request for it
    // warns again.
    if (cache.isEmpty())
        qAddPostRoutine(clearPixmapCache);
    const QPixmap pix = QPixmap::fromImage(image);
    cache.insert(name, pix);
    return pix;
}

QStringList names()
{
    QStringList list;
    for (const detail::EmbedImage *e = detail::embedImages; e->data; ++e)
        list << QString::fromUtf8(e->name);
    return list;
}

int decodeCount()
{
    return decodes.loadRelaxed();
}

QByteArray editorPng(int index)
{
    if (index < 0 || index >= detail::editorPngCount)
        return {};
    const detail::EditorPng &png = detail::editorPngs[index];
    // fromRawData does not copy, so the result points into the generated static array.
    return QByteArray::fromRawData(reinterpret_cast<const char *>(png.data), qsizetype(png.size));
}
} // namespace images
