// Build-time generator of the picture table: paints every named picture,
// brings it to the depth and colour count the forms expect, compresses its
// pixels in the form qUncompress reads, and writes the table as C++ source.
// It also writes the configuration editor's pictures as PNG data.
//
// Usage: tarv-imagegen <output.cpp> [<preview directory>]

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QTextStream>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "icons.h"

namespace
{
struct Picture
{
    const char *name;
    QImage image; // premultiplied ARGB, as painted
    int depth;    // 32, or 8 for an indexed picture
    int colours;  // colour table entries of an indexed picture
};

struct ColourCount
{
    QRgb rgb;
    qint64 count;
};

int channel(QRgb c, int which)
{
    return which == 0 ? qRed(c) : which == 1 ? qGreen(c) : qBlue(c);
}

// Median cut: splits the picture's colours into `wanted` boxes and gives the
// weighted mean of each. Fewer distinct colours than wanted: the table is
// padded with black so that it always has the stated number of entries.
QList<QRgb> medianCut(const QImage &opaque, int wanted)
{
    QHash<QRgb, qint64> histogram;
    for (int y = 0; y < opaque.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(opaque.constScanLine(y));
        for (int x = 0; x < opaque.width(); ++x)
            ++histogram[line[x] | 0xff000000u];
    }
    QList<ColourCount> all;
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it)
        all.append({it.key(), it.value()});
    std::sort(all.begin(), all.end(), [](const ColourCount &a, const ColourCount &b) { return a.rgb < b.rgb; });

    QList<QList<ColourCount>> boxes{all};
    auto range = [](const QList<ColourCount> &box, int which) {
        int lo = 255, hi = 0;
        for (const ColourCount &c : box) {
            lo = std::min(lo, channel(c.rgb, which));
            hi = std::max(hi, channel(c.rgb, which));
        }
        return hi - lo;
    };
    while (boxes.size() < wanted) {
        int best = -1, bestChannel = 0, bestScore = 0;
        for (int i = 0; i < boxes.size(); ++i) {
            if (boxes[i].size() < 2)
                continue;
            for (int ch = 0; ch < 3; ++ch) {
                const int score = range(boxes[i], ch);
                if (score > bestScore) {
                    bestScore = score;
                    best = i;
                    bestChannel = ch;
                }
            }
        }
        if (best < 0)
            break;
        QList<ColourCount> box = boxes.takeAt(best);
        std::sort(box.begin(), box.end(), [bestChannel](const ColourCount &a, const ColourCount &b) {
            const int ca = channel(a.rgb, bestChannel), cb = channel(b.rgb, bestChannel);
            return ca != cb ? ca < cb : a.rgb < b.rgb;
        });
        qint64 total = 0;
        for (const ColourCount &c : box)
            total += c.count;
        qint64 seen = 0;
        qsizetype cut = 1;
        for (qsizetype i = 0; i < box.size() - 1; ++i) {
            seen += box[i].count;
            cut = i + 1;
            if (seen * 2 >= total)
                break;
        }
        boxes.append(box.mid(0, cut));
        boxes.append(box.mid(cut));
    }
    QList<QRgb> table;
    for (const QList<ColourCount> &box : boxes) {
        qint64 r = 0, g = 0, b = 0, n = 0;
        for (const ColourCount &c : box) {
            r += qRed(c.rgb) * c.count;
            g += qGreen(c.rgb) * c.count;
            b += qBlue(c.rgb) * c.count;
            n += c.count;
        }
        table.append(qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n)));
    }
    std::sort(table.begin(), table.end());
    while (table.size() < wanted)
        table.append(qRgb(0, 0, 0));
    return table;
}

// The pixels as the toolkit keeps them in memory: 32-bit words (alpha, red,
// green, blue from the top byte down) stored little-endian, or one index per
// pixel with each line padded to a multiple of 4 bytes.
QByteArray rawPixels(const QImage &image)
{
    QByteArray raw;
    if (image.format() == QImage::Format_Indexed8) {
        const int stride = (image.width() + 3) & ~3;
        raw.fill('\0', qsizetype(stride) * image.height());
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(raw.data() + qsizetype(y) * stride, image.constScanLine(y), size_t(image.width()));
        return raw;
    }
    raw.resize(qsizetype(image.width()) * image.height() * 4);
    uchar *out = reinterpret_cast<uchar *>(raw.data());
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x, out += 4)
            qToLittleEndian<quint32>(line[x], out);
    }
    return raw;
}

void writeBytes(QTextStream &out, const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0)
            out << "\n    ";
        out << "0x" << QString::number(uchar(bytes[i]), 16).rightJustified(2, QLatin1Char('0')) << ',';
    }
    out << '\n';
}

QList<Picture> collection()
{
    using namespace icons;
    return {
        {"Tarv.png", tarvLogo(50, 44), 8, 32},
        {"48_ethernet2.png", ethernet(48), 32, 0},
        {"connect.png", connectPlug(48), 32, 0},
        {"default-channel.png", radioMast(48), 32, 0},
        {"preferences.png", gear(24), 32, 0},
        {"monitoring_section.png", monitorScreen(32), 32, 0},
        {"stock-eye-16.png", eye(16), 32, 0},
        {"memory.png", memoryModule(32), 32, 0},
        {"exit.png", exitDoor(32), 32, 0},
        {"stock_exit.png", exitDoor(16), 32, 0},
        {"info.png", infoBadge(24), 32, 0},
        {"start.png", tick(24), 32, 0},
        {"stop.png", stopBadge(24), 32, 0},
        {"change-password-32.png", key(32), 32, 0},
        {"err.png", errorBadge(48), 32, 0},
        {"dialog-question3-stroke.png", questionBadge(48), 32, 0},
        {"properties.png", sheetWithPencil(24), 32, 0},
        {"info2.png", infoBadge(48), 32, 0},
        {"exec.png", twoGears(24), 32, 0},
        {"ramptarv2.png", tarvBanner(270, 235), 8, 256},
        {"folder.png", folder(32, 31, false), 32, 0},
        {"insert-table.png", table(24), 32, 0},
        {"index.png", bulletList(24), 32, 0},
        {"export.png", trayArrow(24, true), 32, 0},
        {"import.png", trayArrow(24, false), 32, 0},
        {"revert.png", revertArrow(24), 32, 0},
    };
}

// The configuration editor's window icon and button pictures, in its order.
QList<QImage> editorPictures()
{
    using namespace icons;
    return {tarvLogo(50, 44), tick(24),     stopBadge(24), folder(32, 31, true), floppy(24, false),
            floppy(24, true), exitDoor(16), infoBadge(24), revertArrow(24)};
}

bool fail(const QString &what)
{
    std::fprintf(stderr, "tarv-imagegen: %s\n", qPrintable(what));
    return false;
}

bool generate(const QString &outputPath, const QString &previewDir)
{
    QString source;
    QTextStream out(&source);
    out << "// Generated by tarv-imagegen at build time. Do not edit.\n"
           "#include \"images/embedimage.h\"\n\n"
           "namespace images::detail\n{\nnamespace\n{\n";

    const QList<Picture> pictures = collection();
    QStringList entries;
    for (int i = 0; i < pictures.size(); ++i) {
        const Picture &pic = pictures[i];
        QImage stored;
        if (pic.depth == 8) {
            const QImage opaque = icons::flatten(pic.image, qRgb(255, 255, 255));
            stored = opaque.convertToFormat(QImage::Format_Indexed8, medianCut(opaque, pic.colours));
            if (stored.colorCount() != pic.colours)
                return fail(QStringLiteral("%1: %2 colours").arg(QLatin1String(pic.name)).arg(stored.colorCount()));
        } else {
            stored = pic.image.convertToFormat(QImage::Format_ARGB32);
        }
        if (!previewDir.isEmpty())
            stored.save(QDir(previewDir).filePath(QLatin1String(pic.name)), "PNG");

        const QByteArray compressed = qCompress(rawPixels(stored), 9);
        out << "const unsigned char data" << i << "[] = {";
        writeBytes(out, compressed);
        out << "};\n";
        QString table = QStringLiteral("nullptr");
        if (pic.depth == 8) {
            out << "const QRgb colours" << i << "[] = {";
            const QList<QRgb> colours = stored.colorTable();
            for (int c = 0; c < colours.size(); ++c) {
                out << (c % 8 == 0 ? "\n    " : " ") << "0x"
                    << QString::number(colours[c] | 0xff000000u, 16).rightJustified(8, QLatin1Char('0')) << "u,";
            }
            out << "\n};\n";
            table = QStringLiteral("colours%1").arg(i);
        }
        entries << QStringLiteral("    {%1, %2, %3, data%4, %5, %6, %7, %8, \"%9\"},")
                       .arg(stored.width())
                       .arg(stored.height())
                       .arg(pic.depth)
                       .arg(i)
                       .arg(compressed.size())
                       .arg(pic.depth == 8 ? pic.colours : 0)
                       .arg(table, pic.depth == 8 ? QStringLiteral("false") : QStringLiteral("true"),
                            QLatin1String(pic.name));
    }

    const QList<QImage> editor = editorPictures();
    for (int i = 0; i < editor.size(); ++i) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!editor[i].convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
            return fail(QStringLiteral("cannot encode editor picture %1 as PNG").arg(i));
        if (!previewDir.isEmpty())
            editor[i].save(QDir(previewDir).filePath(QStringLiteral("editor%1.png").arg(i)), "PNG");
        out << "const unsigned char png" << i << "[] = {";
        writeBytes(out, png);
        out << "};\n";
    }

    out << "} // namespace\n\nconst EmbedImage embedImages[] = {\n"
        << entries.join(QLatin1Char('\n')) << "\n    {0, 0, 0, nullptr, 0, 0, nullptr, false, nullptr},\n};\n\n";
    out << "const EditorPng editorPngs[] = {\n";
    for (int i = 0; i < editor.size(); ++i)
        out << "    {png" << i << ", sizeof png" << i << "},\n";
    out << "};\nconst int editorPngCount = " << editor.size() << ";\n} // namespace images::detail\n";
    out.flush();

    QSaveFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(outputPath, file.errorString()));
    file.write(source.toUtf8());
    if (!file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(outputPath, file.errorString()));
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: tarv-imagegen <output.cpp> [<preview directory>]\n");
        return 2;
    }
    const QString preview = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (!preview.isEmpty() && !QDir().mkpath(preview))
        return fail(QStringLiteral("cannot create %1").arg(preview)) ? 0 : 1;
    return generate(QString::fromLocal8Bit(argv[1]), preview) ? 0 : 1;
}
