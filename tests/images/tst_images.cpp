/*
 * Checks the picture table that the forms draw from: the names in table order, each decoded
 * picture's size, depth, palette and alpha, that pixmap decodes a name only on its first request
 * and then reuses it, that lookups match names exactly, and the PNG bytes handed to the editor by
 * index. expectedPictures feeds both the name check and the rows of decodedPicture, so a picture
 * added to or moved in the product's table must be placed the same way here. The cache tests read
 * decodeCount before and after their calls and check only the difference.
 */
#include <QPixmap>
#include <QtTest>

#include "images/imagecollection.h"

// The picture table as the forms rely on it: names, sizes and depths.
class TestImages : public QObject
{
    Q_OBJECT
private slots:
    void tableHoldsEveryNameInOrder();
    void decodedPicture_data();
    void decodedPicture();
    void pixmapDecodesOnce();
    void unknownName_data();
    void unknownName();
    void indexedPictureLayout();
    void editorPng_data();
    void editorPng();
    void editorPngOutOfRange();
};

namespace
{
// One picture as the table should hold it; colours is the size of its palette, 0 for the 32-bit
// pictures, which have no colour table.
struct Expected
{
    const char *name;
    int width;
    int height;
    int depth;
    int colours;
};

// In table order.
const Expected expectedPictures[] = {
    {"Tarv.png", 50, 44, 8, 32},         {"48_ethernet2.png", 48, 48, 32, 0},
    {"connect.png", 48, 48, 32, 0},      {"default-channel.png", 48, 48, 32, 0},
    {"preferences.png", 24, 24, 32, 0},  {"monitoring_section.png", 32, 32, 32, 0},
    {"stock-eye-16.png", 16, 16, 32, 0}, {"memory.png", 32, 32, 32, 0},
    {"exit.png", 32, 32, 32, 0},         {"stock_exit.png", 16, 16, 32, 0},
    {"info.png", 24, 24, 32, 0},         {"start.png", 24, 24, 32, 0},
    {"stop.png", 24, 24, 32, 0},         {"change-password-32.png", 32, 32, 32, 0},
    {"err.png", 48, 48, 32, 0},          {"dialog-question3-stroke.png", 48, 48, 32, 0},
    {"properties.png", 24, 24, 32, 0},   {"info2.png", 48, 48, 32, 0},
    {"exec.png", 24, 24, 32, 0},         {"ramptarv2.png", 270, 235, 8, 256},
    {"folder.png", 32, 31, 32, 0},       {"insert-table.png", 24, 24, 32, 0},
    {"index.png", 24, 24, 32, 0},        {"export.png", 24, 24, 32, 0},
    {"import.png", 24, 24, 32, 0},       {"revert.png", 24, 24, 32, 0},
};
} // namespace

void TestImages::tableHoldsEveryNameInOrder()
{
    QStringList expected;
    for (const Expected &e : expectedPictures)
        expected << QLatin1String(e.name);
    // The whole list is compared in order, so a reordered table fails here even when every picture
    // still decodes.
    QCOMPARE(images::names(), expected);
}

void TestImages::decodedPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("colours");
    for (const Expected &e : expectedPictures)
        QTest::newRow(e.name) << QString::fromLatin1(e.name) << e.width << e.height << e.depth << e.colours;
}

void TestImages::decodedPicture()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, depth);
    QFETCH(int, colours);

    const QImage image = images::findImage(name);
    QVERIFY2(!image.isNull(), "every name of the table decodes");
    QCOMPARE(image.size(), QSize(width, height));
    QCOMPARE(image.depth(), depth);
    QCOMPARE(image.colorCount(), colours);
    // 32-bit pictures carry alpha; the indexed ones are opaque.
    QCOMPARE(image.hasAlphaChannel(), depth == 32);

    // A picture is drawn, not blank: it has several colours, and an icon with
    // alpha has both see-through and solid pixels.
    QSet<QRgb> seen;
    // Pixels with partial alpha, such as anti-aliased edges, fall in neither count.
    int transparent = 0, solid = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            seen.insert(px);
            if (qAlpha(px) == 0)
                ++transparent;
            else if (qAlpha(px) == 255)
                ++solid;
        }
    }
    // The set holds whole ARGB values, so pixels that differ only in alpha count as different
    // colours.
    QVERIFY2(seen.size() >= 8, "a drawn picture has more than a handful of colours");
    if (depth == 32) {
        QVERIFY2(transparent > 0, "an icon lets the background show round its shape");
        // More than one pixel in 25 must be opaque: a 24×24 icon has 576 pixels, so at least 24 of
        // them.
        QVERIFY2(solid * 25 > width * height, "an icon has a solid shape");
    }
    // A second decode must compare equal to the first in format, size and pixels.
    QCOMPARE(images::findImage(name), image); // decoding is repeatable
}

void TestImages::pixmapDecodesOnce()
{
    const int before = images::decodeCount();
    const QPixmap first = images::pixmap(QStringLiteral("start.png"));
    const QPixmap second = images::pixmap(QStringLiteral("start.png"));
    // The first request for start.png must raise decodeCount by exactly one and the second by
    // none.
    QVERIFY2(images::decodeCount() == before + 1, "the second request is served from the kept picture");
    for (const QPixmap &pix : {first, second}) {
        QCOMPARE(pix.size(), QSize(24, 24));
        QVERIFY(pix.hasAlphaChannel());
    }
    // An equal cacheKey means both pixmaps share one set of pixel data, not two copies of equal
    // pixels.
    QCOMPARE(second.cacheKey(), first.cacheKey());

    images::pixmap(QStringLiteral("stop.png"));
    QVERIFY2(images::decodeCount() == before + 2, "another name is decoded on its own first request");
}

void TestImages::unknownName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("capital S") << QStringLiteral("Start.png");
    QTest::newRow("all capitals") << QStringLiteral("TARV.PNG");
    QTest::newRow("not in the table") << QStringLiteral("nosuch.png");
    QTest::newRow("without extension") << QStringLiteral("start");
    QTest::newRow("trailing space") << QStringLiteral("start.png ");
    QTest::newRow("empty") << QString();
}

void TestImages::unknownName()
{
    QFETCH(QString, name);
    const int before = images::decodeCount();
    QVERIFY(images::findImage(name).isNull());
    // The row fails unless pixmap emits a warning with this prefix for the unknown name.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^images::pixmap: no picture named")));
    QVERIFY2(images::pixmap(name).isNull(), "the match is exact and case-sensitive");
    QCOMPARE(images::decodeCount(), before);
}

void TestImages::indexedPictureLayout()
{
    const QImage logo = images::findImage(QStringLiteral("Tarv.png"));
    QCOMPARE(logo.format(), QImage::Format_Indexed8);
    // Indexed8 lines are padded to a multiple of four bytes: 50 indexes take 52 bytes, and the
    // 270-wide banner below takes 272.
    QVERIFY2(logo.bytesPerLine() == 52, "lines of 50 indexes are padded to 52 bytes");
    // Every palette entry is opaque, which matches hasAlphaChannel being false for the indexed
    // pictures.
    for (QRgb c : logo.colorTable())
        QCOMPARE(qAlpha(c), 255);

    const QImage banner = images::findImage(QStringLiteral("ramptarv2.png"));
    QCOMPARE(banner.format(), QImage::Format_Indexed8);
    QCOMPARE(banner.bytesPerLine(), 272);
}

void TestImages::editorPng_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("size");
    QTest::newRow("0 window icon") << 0 << QSize(50, 44);
    QTest::newRow("1 OK") << 1 << QSize(24, 24);
    QTest::newRow("2 cancel") << 2 << QSize(24, 24);
    QTest::newRow("3 open") << 3 << QSize(32, 31);
    QTest::newRow("4 save") << 4 << QSize(24, 24);
    QTest::newRow("5 save as") << 5 << QSize(24, 24);
    QTest::newRow("6 exit") << 6 << QSize(16, 16);
    QTest::newRow("7 about") << 7 << QSize(24, 24);
    QTest::newRow("8 load defaults") << 8 << QSize(24, 24);
}

void TestImages::editorPng()
{
    QFETCH(int, index);
    QFETCH(QSize, size);
    const QByteArray png = images::editorPng(index);
    // The PNG signature is 8 bytes. The IHDR chunk's type sits at bytes 12..15, after its 4-byte
    // length, and is followed by width and height, so byte 24 is the bit depth and byte 25 the
    // colour type.
    QVERIFY2(png.startsWith("\x89PNG\r\n\x1a\n"), "PNG signature");
    // IHDR: 8 bits per channel, colour type 6 (RGBA).
    QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(int(png.at(24)), 8);
    QCOMPARE(int(png.at(25)), 6);
    QPixmap pix;
    QVERIFY2(pix.loadFromData(png, "PNG"), "the editor decodes it with the PNG loader");
    QCOMPARE(pix.size(), size);
    QVERIFY(pix.hasAlphaChannel());
}

void TestImages::editorPngOutOfRange()
{
    // Only indexes 0..8, the nine rows of editorPng_data, have a picture.
    QVERIFY(images::editorPng(-1).isEmpty());
    QVERIFY(images::editorPng(9).isEmpty());
}

QTEST_MAIN(TestImages)
#include "tst_images.moc"
