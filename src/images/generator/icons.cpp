/*
 * Draws the program's icons and banner as vector art with QPainter and returns them as
 * premultiplied ARGB images. Each public function hands a drawing lambda to paint, which clears a
 * transparent image, turns on antialiasing and scales the painter. The lambda can then work in
 * fixed design-grid units at any pixel size. Shared helpers build round-ended pens, top-to-bottom
 * gradients, lit badges, gears, paper sheets, pencils, arrows and radio-wave arcs. The helpers
 * that move the painter save and restore it, so later drawing in the same lambda keeps the grid.
 * flatten puts any result onto an opaque background colour.
 */
#include "icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <functional>

namespace icons
{
namespace
{
using DrawFn = std::function<void(QPainter &)>;

// Paints on a design grid of gridW x gridH units, scaled to the pixel size.
QImage paint(int width, int height, qreal gridW, qreal gridH, const DrawFn &draw)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill the areas the drawing leaves
    // untouched would not be transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // x and y scale separately, so a pixel size whose ratio differs from gridW:gridH stretches the
    // drawing. Example: tarvLogo(100, 88) on the 50 x 44 grid scales by 2 both ways. gridW and
    // gridH must be non-zero.
    p.scale(width / gridW, height / gridH);
    draw(p);
    // The painter is ended before the image is returned, so the returned image holds all the
    // drawing.
    p.end();
    return image;
}

QPen outline(const QColor &c, qreal w)
{
    // Round caps and joins give softened line ends and corners. The width is in grid units, so it
    // scales with the image.
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QLinearGradient vertical(const QRectF &r, const QColor &top, const QColor &bottom)
{
    // The gradient runs from r's top edge to its bottom edge in painter coordinates. Beyond r it
    // pads with the end colours.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// A round, lit badge such as the ones behind the info, error and stop signs.
void badge(QPainter &p, const QPointF &c, qreal r, const QColor &base)
{
    // The focal point sits up and to the left of the centre, which puts the highlight there. For r
    // = 10.8 it lies 3.78 left and 4.86 above c.
    QRadialGradient g(c, r, c - QPointF(r * 0.35, r * 0.45));
    g.setColorAt(0, base.lighter(165));
    g.setColorAt(0.55, base);
    g.setColorAt(1, base.darker(125));
    // The rim width is 9% of the radius, so it grows with the badge: about 1.94 units for r =
    // 21.5.
    p.setPen(outline(base.darker(175), r * 0.09));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

QPainterPath gearPath(const QPointF &c, qreal outer, qreal inner, int teeth, qreal hole)
{
    QPolygonF poly;
    // Angle given to each tooth: 8 teeth give pi/4, that is 45 degrees.
    const qreal step = 2 * M_PI / teeth;
    auto at = [&c](qreal radius, qreal angle) {
        // y is subtracted because screen y grows downward, so rising angles turn counter-clockwise
        // on screen.
        return QPointF(c.x() + radius * qCos(angle), c.y() - radius * qSin(angle));
    };
    for (int i = 0; i < teeth; ++i) {
        const qreal a = i * step;
        // Each tooth climbs from the inner radius at 0.32 of a step either side of its centre to
        // the outer radius at 0.17. Its top therefore spans 0.34 of a step, and the root between
        // two teeth spans 0.36 of a step (from a + 0.32 to the next a - 0.32).
        poly << at(inner, a - step * 0.32) << at(outer, a - step * 0.17) << at(outer, a + step * 0.17)
             << at(inner, a + step * 0.32);
    }
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    // The hole is a second subpath inside the outline. hole must be smaller than inner for it to
    // fall inside the polygon.
    path.addEllipse(c, hole, hole);
    // With odd-even filling, the area inside both the outline and the hole circle stays unfilled,
    // so the hole shows through.
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

void drawGear(QPainter &p, const QPointF &c, qreal outer, qreal inner, int teeth, qreal hole, const QColor &base)
{
    // The box spans the outer circle, so the gradient runs over the gear's full height.
    const QRectF box(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer);
    p.setPen(outline(base.darker(200), outer * 0.09));
    p.setBrush(vertical(box, base.lighter(150), base.darker(115)));
    p.drawPath(gearPath(c, outer, inner, teeth, hole));
}

// A sheet of paper with a folded corner; lines are left to the caller.
void sheet(QPainter &p, const QRectF &r)
{
    // The folded corner is 30% of the sheet width: 4.2 units for a 14-wide sheet.
    const qreal fold = r.width() * 0.3;
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setPen(outline(QColor(0x6b, 0x73, 0x80), 1));
    p.setBrush(vertical(r, Qt::white, QColor(0xe4, 0xe8, 0xee)));
    p.drawPath(page);
    // The corner path is left open. Its fill closes it into a triangle, while the pen strokes only
    // its two inner edges.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(0xc8, 0xce, 0xd8));
    p.drawPath(corner);
}

// A pencil lying along the x axis, its tip at the origin, length 15 units.
void pencil(QPainter &p, const QPointF &tip, qreal angle, qreal scale)
{
    // The translate, rotate and scale below would otherwise carry over into the caller's later
    // drawing.
    p.save();
    p.translate(tip);
    // Rotation is in degrees, clockwise on screen. A negative angle such as -50 turns the body,
    // which lies along +x from the tip, up and to the right of the tip.
    p.rotate(angle);
    p.scale(scale, scale);
    const QColor edge(0x5a, 0x40, 0x10);
    // The pen width is in pencil units and is also scaled by scale.
    p.setPen(outline(edge, 0.8));
    QPolygonF wood;
    // The wooden cone runs from the tip to x = 4, where it is 3.8 high, as tall as the body.
    wood << QPointF(0, 0) << QPointF(4, -1.9) << QPointF(4, 1.9);
    p.setBrush(QColor(0xf1, 0xd3, 0xa1));
    p.drawPolygon(wood);
    p.setBrush(QColor(0x33, 0x33, 0x33));
    QPolygonF lead;
    lead << QPointF(0, 0) << QPointF(1.4, -0.7) << QPointF(1.4, 0.7);
    // The lead is drawn over the wood and covers its first 1.4 units.
    p.drawPolygon(lead);
    p.setBrush(vertical(QRectF(4, -1.9, 9, 3.8), QColor(0xff, 0xd8, 0x4a), QColor(0xe0, 0x9a, 0x10)));
    // The body spans x 4 to 13. The rounded end drawn next starts at 13.
    p.drawRect(QRectF(4, -1.9, 9, 3.8));
    p.setBrush(QColor(0xe8, 0x8a, 0x9a));
    p.drawRoundedRect(QRectF(13, -1.9, 2.5, 3.8), 0.8, 0.8);
    p.restore();
}

// A thick arrow from `from` to `to`; shaft and head widths in grid units.
void arrow(QPainter &p, const QPointF &from, const QPointF &to, qreal shaft, qreal head, const QColor &base)
{
    const QLineF line(from, to);
    // QLineF::angle is counter-clockwise in degrees, so rotating by its negative lays the x axis
    // along the line. Example: exitDoor's arrow from (13.5, 16.5) to (31, 16.5) has angle 0, len
    // 17.5 and headLen 9, so its shaft stops at 8.5.
    const qreal len = line.length();
    const qreal headLen = head * 0.75;
    QPolygonF poly;
    // The outline is built along the x axis from 0 to len, with the head 0.75 times as long as it
    // is wide.
    poly << QPointF(0, -shaft / 2) << QPointF(len - headLen, -shaft / 2) << QPointF(len - headLen, -head / 2)
         << QPointF(len, 0) << QPointF(len - headLen, head / 2) << QPointF(len - headLen, shaft / 2)
         << QPointF(0, shaft / 2);
    p.save();
    p.translate(from);
    p.rotate(-line.angle());
    p.setPen(outline(base.darker(190), shaft * 0.22));
    // In the rotated coordinates this gradient runs across the arrow's width, shading one edge
    // lighter than the other.
    QLinearGradient g(0, -head / 2, 0, head / 2);
    g.setColorAt(0, base.lighter(150));
    g.setColorAt(1, base.darker(110));
    p.setBrush(g);
    p.drawPolygon(poly);
    p.restore();
}

// Arcs of radio waves either side of a point.
void waves(QPainter &p, const QPointF &c, const QList<qreal> &radii, qreal span, qreal width, const QColor &colour)
{
    // Each further arc is drawn fainter by integer three quarters: 255, then 191, then 143.
    int alpha = 255;
    for (qreal r : radii) {
        QColor col = colour;
        col.setAlpha(alpha);
        p.setPen(QPen(col, width, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
        // Qt arc angles are in sixteenths of a degree: a span of 70 gives 1120.
        const int sixteenths = qRound(span * 16);
        // The right arc starts at -35 degrees (-560) and the left at 145 degrees (2320), so each
        // is centred on the horizontal through c.
        p.drawArc(box, qRound(-span / 2 * 16), sixteenths);
        p.drawArc(box, qRound((180 - span / 2) * 16), sixteenths);
        alpha = alpha * 3 / 4;
    }
}

// The Tarv device: a box with status lights and an antenna sending waves.
void drawDevice(QPainter &p)
{
    // Drawn on the 50 x 44 grid that tarvLogo and tarvBanner give it.
    const QColor blue(0x2f, 0x6f, 0xc8);
    // The waves come first so the antenna and its ball paint over their centre.
    waves(p, QPointF(37, 8), {6.5, 11.5}, 70, 2.4, QColor(0x1e, 0x90, 0xe0));
    p.setPen(outline(QColor(0x30, 0x30, 0x30), 2.6));
    // The antenna runs from inside the body's top (y 23) up to the ball at 6.5.
    p.drawLine(QPointF(37, 25), QPointF(37, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd0, 0x20, 0x20));
    p.drawEllipse(QPointF(37, 6.5), 2.4, 2.4);
    p.setBrush(QColor(0x40, 0x40, 0x48));
    // The feet (y 38 to 41) are drawn before the body (y 23 to 39), so the body covers their tops.
    p.drawRect(QRectF(8, 38, 5, 3));
    p.drawRect(QRectF(37, 38, 5, 3));
    const QRectF body(3, 23, 44, 16);
    p.setPen(outline(blue.darker(220), 1.2));
    p.setBrush(vertical(body, blue.lighter(160), blue.darker(130)));
    p.drawRoundedRect(body, 3.5, 3.5);
    const QColor lights[] = {QColor(0x30, 0xe0, 0x40), QColor(0xff, 0xb0, 0x20), QColor(0x30, 0xe0, 0x40)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(outline(QColor(0x10, 0x25, 0x45), 0.7));
        p.setBrush(lights[i]);
        // The lights are 5.5 units apart, at x 10, 15.5 and 21.
        p.drawEllipse(QPointF(10 + i * 5.5, 31), 1.8, 1.8);
    }
    // A white "T" on the front.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The crossbar of the T, 12 wide. The stem below is centred under it at x 34.5 to 37.5.
    p.drawRect(QRectF(30, 26.5, 12, 3));
    p.drawRect(QRectF(34.5, 26.5, 3, 9.5));
}
} // namespace

QImage tarvLogo(int width, int height)
{
    // Callers keep width:height near 50:44, or the drawing stretches.
    return paint(width, height, 50, 44, drawDevice);
}

QImage tarvBanner(int width, int height)
{
    return paint(width, height, 270, 235, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        // A sky gradient over the whole 270 x 235 grid, dark at the top.
        p.setBrush(vertical(QRectF(0, 0, 270, 235), QColor(0x0b, 0x24, 0x52), QColor(0x7a, 0xb4, 0xe6)));
        p.drawRect(QRectF(0, 0, 270, 235));
        // The ramp the device stands on.
        QPolygonF ramp;
        // The ramp's upper edge falls from y 205 at the left to 140 at the right.
        ramp << QPointF(0, 235) << QPointF(0, 205) << QPointF(270, 140) << QPointF(270, 235);
        QLinearGradient g(0, 140, 0, 235);
        g.setColorAt(0, QColor(0x9c, 0xc8, 0x7a));
        g.setColorAt(1, QColor(0x2f, 0x5e, 0x2a));
        p.setBrush(g);
        p.drawPolygon(ramp);
        p.save();
        p.translate(35, 25);
        // At scale 4 the device's 50 x 44 grid covers banner units 35 to 235 across and 25 to 201
        // down. Save and restore keep this transform away from anything drawn later.
        p.scale(4.0, 4.0);
        drawDevice(p);
        p.restore();
    });
}

QImage ethernet(int size)
{
    return paint(size, size, 48, 48, [](QPainter &p) {
        const QRectF body(4, 6, 40, 36);
        p.setPen(outline(QColor(0x4d, 0x55, 0x60), 1.6));
        p.setBrush(vertical(body, QColor(0xee, 0xf1, 0xf4), QColor(0x96, 0x9f, 0xaa)));
        p.drawRoundedRect(body, 4, 4);
        QPolygonF opening;
        // The opening outline has the notch at its bottom, x 18 to 30.
        opening << QPointF(10, 12) << QPointF(38, 12) << QPointF(38, 30) << QPointF(30, 30) << QPointF(30, 35)
                << QPointF(18, 35) << QPointF(18, 30) << QPointF(10, 30);
        p.setPen(outline(QColor(0x10, 0x12, 0x14), 1.2));
        p.setBrush(QColor(0x26, 0x2a, 0x30));
        p.drawPolygon(opening);
        p.setPen(QPen(QColor(0xf0, 0xc0, 0x40), 1.5, Qt::SolidLine, Qt::FlatCap));
        for (int i = 0; i < 8; ++i)
            p.drawLine(QPointF(13.9 + i * 2.9, 12.5), QPointF(13.9 + i * 2.9, 19));
        p.setPen(outline(QColor(0x20, 0x20, 0x20), 0.8));
        p.setBrush(QColor(0x40, 0xe0, 0x50));
        p.drawRect(QRectF(8, 36.5, 6, 3));
        p.setBrush(QColor(0xff, 0xb0, 0x20));
        p.drawRect(QRectF(34, 36.5, 6, 3));
    });
}

QImage connectPlug(int size)
{
    return paint(size, size, 48, 48, [](QPainter &p) {
        p.translate(24, 24);
        p.rotate(-35);
        // Moving to the grid centre, rotating and moving back tilts the whole drawing 35 degrees
        // counter-clockwise around (24, 24).
        p.translate(-24, -24);
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 5, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(-6, 24), QPointF(9, 24));
        // The cable ends reach past the 0 to 48 grid (-6 and 56), so after the tilt they still run
        // off the image's edges, where the image clips them.
        p.drawLine(QPointF(42, 24), QPointF(56, 24));
        // Plug with its two pins, close to the socket.
        const QRectF plug(8, 15, 13, 18);
        p.setPen(outline(QColor(0x1a, 0x1c, 0x20), 1.2));
        p.setBrush(vertical(plug, QColor(0x8a, 0x90, 0x98), QColor(0x35, 0x3a, 0x40)));
        p.drawRoundedRect(plug, 3, 3);
        p.setBrush(vertical(QRectF(21, 18, 8, 12), QColor(0xf4, 0xf4, 0xf4), QColor(0x9a, 0xa0, 0xa8)));
        p.setPen(outline(QColor(0x50, 0x55, 0x5c), 0.8));
        // The pins' heights (18 to 21.2 and 26.8 to 30) line up with the socket holes drawn below
        // (18.2 to 21 and 27 to 29.8).
        p.drawRect(QRectF(21, 18, 7.5, 3.2));
        p.drawRect(QRectF(21, 26.8, 7.5, 3.2));
        // Socket, with the two holes the pins go into.
        const QRectF socket(30.5, 13, 12, 22);
        p.setPen(outline(QColor(0x1a, 0x40, 0x10), 1.2));
        p.setBrush(vertical(socket, QColor(0x8c, 0xd8, 0x6a), QColor(0x2e, 0x80, 0x22)));
        p.drawRoundedRect(socket, 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x10, 0x30, 0x0c));
        p.drawRect(QRectF(30.5, 18.2, 3, 2.8));
        p.drawRect(QRectF(30.5, 27, 3, 2.8));
    });
}

QImage radioMast(int size)
{
    return paint(size, size, 48, 48, [](QPainter &p) {
        waves(p, QPointF(24, 10), {8, 14, 20}, 70, 2.6, QColor(0x1e, 0x78, 0xd8));
        const QColor steel(0x45, 0x4a, 0x52);
        p.setPen(outline(steel, 2.2));
        p.drawLine(QPointF(24, 11), QPointF(14, 45));
        p.drawLine(QPointF(24, 11), QPointF(34, 45));
        p.setPen(outline(steel, 1.3));
        const qreal ys[] = {20, 29, 38};
        for (qreal y : ys) {
            // The legs spread 10 units over 34 units of height from the apex at (24, 11). At y =
            // 20 the half-width is 9 * 10 / 34, about 2.65.
            const qreal half = (y - 11) * 10 / 34;
            p.drawLine(QPointF(24 - half, y), QPointF(24 + half, y));
        }
        // These two lines use the same leg formula to zigzag between the three rungs as bracing.
        p.drawLine(QPointF(24 - (20 - 11) * 10.0 / 34, 20), QPointF(24 + (29 - 11) * 10.0 / 34, 29));
        p.drawLine(QPointF(24 + (29 - 11) * 10.0 / 34, 29), QPointF(24 - (38 - 11) * 10.0 / 34, 38));
        p.setPen(outline(QColor(0x60, 0x10, 0x10), 1));
        p.setBrush(QColor(0xe0, 0x30, 0x30));
        // The red light at the top is drawn last, over the apex and the leg ends.
        p.drawEllipse(QPointF(24, 9.5), 3.2, 3.2);
    });
}

QImage gear(int size)
{
    // One gear with 8 teeth, outer radius 11, root radius 8.2 and a hole of 3.4, filling the 24
    // grid.
    return paint(size, size, 24, 24,
                 [](QPainter &p) { drawGear(p, QPointF(12, 12), 11, 8.2, 8, 3.4, QColor(0x6a, 0x82, 0xa0)); });
}

QImage twoGears(int size)
{
    return paint(size, size, 24, 24, [](QPainter &p) {
        // The small grey gear is drawn first, so the larger orange one overlaps it.
        drawGear(p, QPointF(16.8, 7.2), 6.6, 4.8, 6, 1.9, QColor(0x8a, 0x92, 0x9c));
        drawGear(p, QPointF(9, 14.6), 8.6, 6.4, 8, 2.7, QColor(0xe0, 0x84, 0x20));
    });
}

QImage monitorScreen(int size)
{
    return paint(size, size, 32, 32, [](QPainter &p) {
        p.setPen(outline(QColor(0x20, 0x22, 0x25), 1));
        p.setBrush(vertical(QRectF(10, 22, 12, 8), QColor(0x90, 0x96, 0x9e), QColor(0x50, 0x56, 0x5e)));
        QPolygonF stand;
        stand << QPointF(13, 22) << QPointF(19, 22) << QPointF(21, 28) << QPointF(11, 28);
        // The stand and base are drawn before the bezel, so the bezel covers the stand's top.
        p.drawPolygon(stand);
        p.drawRoundedRect(QRectF(7, 27.5, 18, 2.5), 1, 1);
        const QRectF bezel(1.5, 2.5, 29, 21);
        p.setBrush(vertical(bezel, QColor(0x6a, 0x70, 0x78), QColor(0x2c, 0x30, 0x36)));
        p.drawRoundedRect(bezel, 2, 2);
        const QRectF screen(4, 5, 24, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x08, 0x26, 0x14));
        p.drawRect(screen);
        p.setPen(QPen(QColor(0x1d, 0x55, 0x30), 0.6));
        for (int i = 1; i < 4; ++i)
            p.drawLine(QPointF(4, 5 + i * 4), QPointF(28, 5 + i * 4));
        p.setPen(outline(QColor(0x60, 0xff, 0x70), 1.6));
        QPolygonF graph;
        graph << QPointF(5, 17) << QPointF(9, 12.5) << QPointF(12.5, 15) << QPointF(16, 8) << QPointF(19.5, 14)
              << QPointF(23, 10.5) << QPointF(27, 12);
        p.drawPolyline(graph);
    });
}

QImage eye(int size)
{
    return paint(size, size, 16, 16, [](QPainter &p) {
        QPainterPath shape;
        shape.moveTo(0.8, 8);
        shape.quadTo(8, 0, 15.2, 8);
        // Two quadratic curves between the corners (0.8, 8) and (15.2, 8), with control points at
        // y 0 and 16, form the almond outline.
        shape.quadTo(8, 16, 0.8, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(shape);
        p.save();
        // The clip keeps the iris inside the almond. The restore lifts it before the outline is
        // drawn.
        p.setClipPath(shape);
        // The focal point up and to the left of the centre gives a lit iris, matching the
        // highlight drawn at (6.9, 6.9).
        QRadialGradient g(QPointF(8, 8), 3.6, QPointF(7, 7));
        g.setColorAt(0, QColor(0x7f, 0xb6, 0xff));
        g.setColorAt(1, QColor(0x1c, 0x56, 0xb0));
        p.setBrush(g);
        p.drawEllipse(QPointF(8, 8), 3.6, 3.6);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(8, 8), 1.6, 1.6);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(6.9, 6.9), 0.8, 0.8);
        p.restore();
        p.setPen(outline(QColor(0x22, 0x22, 0x22), 1.2));
        p.setBrush(Qt::NoBrush);
        // The outline is drawn last, over the iris's clipped edges.
        p.drawPath(shape);
    });
}

QImage memoryModule(int size)
{
    return paint(size, size, 32, 32, [](QPainter &p) {
        const QRectF board(1.5, 8, 29, 14.5);
        p.setPen(outline(QColor(0x12, 0x40, 0x16), 1));
        p.setBrush(vertical(board, QColor(0x4c, 0xa8, 0x50), QColor(0x1e, 0x6a, 0x24)));
        p.drawRect(board);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe2, 0xb0, 0x30));
        for (int i = 0; i < 12; ++i) {
            // Of the 12 contact positions at a pitch of 2.33, the seventh is left empty.
            if (i == 6)
                continue; // the key notch
            p.drawRect(QRectF(2.6 + i * 2.33, 22.5, 1.5, 3.5));
        }
        for (int i = 0; i < 4; ++i) {
            // Four chips at x 3.5, 10.1, 16.7 and 23.3, each 5.2 wide, inside the board's x 1.5 to
            // 30.5.
            const QRectF chip(3.5 + i * 6.6, 10.5, 5.2, 8);
            p.setPen(outline(QColor(0x05, 0x05, 0x05), 0.6));
            p.setBrush(vertical(chip, QColor(0x50, 0x50, 0x55), QColor(0x15, 0x15, 0x18)));
            p.drawRect(chip);
        }
    });
}

QImage exitDoor(int size)
{
    return paint(size, size, 32, 32, [](QPainter &p) {
        const QRectF frame(3, 2.5, 16, 27);
        p.setPen(outline(QColor(0x3d, 0x26, 0x10), 1.6));
        p.setBrush(QColor(0x24, 0x20, 0x1c));
        p.drawRect(frame);
        QPolygonF door;
        // The door leaf is a four-sided shape from the frame's left edge to x 11, slanted to look
        // swung open.
        door << QPointF(3, 2.5) << QPointF(11, 5.5) << QPointF(11, 31) << QPointF(3, 29.5);
        p.setBrush(vertical(QRectF(3, 2.5, 8, 29), QColor(0xd8, 0x92, 0x50), QColor(0x8a, 0x4e, 0x1e)));
        p.drawPolygon(door);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xe0, 0x60));
        p.drawEllipse(QPointF(9.2, 17.5), 1.1, 1.1);
        // The arrow runs from the doorway to the grid's right edge: length 17.5, head 12 wide and
        // 9 long.
        arrow(p, QPointF(13.5, 16.5), QPointF(31, 16.5), 5, 12, QColor(0x2e, 0xa8, 0x2a));
    });
}

QImage infoBadge(int size)
{
    return paint(size, size, 24, 24, [](QPainter &p) {
        badge(p, QPointF(12, 12), 10.8, QColor(0x2a, 0x68, 0xc4));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 6.9), 1.8, 1.8);
        QPainterPath bar;
        bar.moveTo(9.6, 10);
        bar.lineTo(13.6, 10);
        bar.lineTo(13.6, 17);
        bar.lineTo(14.8, 17);
        bar.lineTo(14.8, 18.6);
        bar.lineTo(9.2, 18.6);
        bar.lineTo(9.2, 17);
        bar.lineTo(10.4, 17);
        bar.lineTo(10.4, 11.5);
        bar.lineTo(9.6, 11.5);
        // A single outline gives the i's stem with a left flag at the top and feet at the bottom.
        bar.closeSubpath();
        p.drawPath(bar);
    });
}

QImage tick(int size)
{
    return paint(size, size, 24, 24, [](QPainter &p) {
        QPainterPath path;
        path.moveTo(4, 12.5);
        path.lineTo(9.5, 18.5);
        path.lineTo(20, 5.5);
        p.setBrush(Qt::NoBrush);
        // The same path is stroked three times: wide and dark, then narrower and mid-green, then a
        // thin pale line moved up and left by (-0.4, -0.6) as a highlight.
        p.setPen(outline(QColor(0x17, 0x55, 0x12), 5.6));
        p.drawPath(path);
        p.setPen(outline(QColor(0x4c, 0xc0, 0x38), 3.4));
        p.drawPath(path);
        p.setPen(outline(QColor(0xa8, 0xf0, 0x90), 1));
        p.drawPath(path.translated(-0.4, -0.6));
    });
}

QImage stopBadge(int size)
{
    return paint(size, size, 24, 24, [](QPainter &p) {
        badge(p, QPointF(12, 12), 10.8, QColor(0xd0, 0x22, 0x22));
        p.setPen(outline(Qt::white, 3.2));
        // Two white strokes across the badge's centre form the cross.
        p.drawLine(QPointF(8, 8), QPointF(16, 16));
        p.drawLine(QPointF(16, 8), QPointF(8, 16));
    });
}

QImage key(int size)
{
    return paint(size, size, 32, 32, [](QPainter &p) {
        // A password field with masked characters behind the key.
        const QRectF field(1, 21, 20, 9);
        p.setPen(outline(QColor(0x55, 0x5c, 0x66), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(field, 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x20, 0x20, 0x20));
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(5.5 + i * 5.5, 25.5), 1.7, 1.7);

        // The password field is finished, so the painter is moved and rotated without a save:
        // nothing is drawn after the key.
        p.translate(10, 9);
        p.rotate(35);
        QPainterPath shape;
        shape.addEllipse(QPointF(0, 0), 7, 7);
        shape.addRoundedRect(QRectF(5, -2.2, 17, 4.4), 1, 1);
        shape.addRect(QRectF(14.5, 1.5, 2.6, 4.5));
        shape.addRect(QRectF(18.8, 1.5, 2.6, 5.5));
        // simplified merges the ring, shaft and teeth into one outline, so the pen does not stroke
        // their overlaps.
        shape = shape.simplified();
        QPainterPath hole;
        hole.addEllipse(QPointF(-2.2, 0), 2.3, 2.3);
        // Cutting the hole after merging leaves a real opening in the filled shape.
        shape = shape.subtracted(hole);
        QLinearGradient g(0, -7, 0, 7);
        g.setColorAt(0, QColor(0xff, 0xe2, 0x70));
        g.setColorAt(1, QColor(0xc0, 0x88, 0x10));
        p.setPen(outline(QColor(0x6a, 0x48, 0x05), 1));
        p.setBrush(g);
        p.drawPath(shape);
    });
}

QImage errorBadge(int size)
{
    return paint(size, size, 48, 48, [](QPainter &p) {
        badge(p, QPointF(24, 24), 21.5, QColor(0xd4, 0x1c, 0x1c));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        QPainterPath mark;
        mark.moveTo(20.2, 11);
        mark.lineTo(27.8, 11);
        mark.lineTo(26.2, 29);
        mark.lineTo(21.8, 29);
        // The exclamation bar tapers from 7.6 wide at the top to 4.4 at y 29, above the dot.
        mark.closeSubpath();
        p.drawPath(mark);
        p.drawEllipse(QPointF(24, 35.5), 3.6, 3.6);
    });
}

QImage questionBadge(int size)
{
    return paint(size, size, 48, 48, [](QPainter &p) {
        badge(p, QPointF(24, 24), 21.5, QColor(0x1f, 0x8a, 0x70));
        QPainterPath mark;
        const QRectF arc(16, 9.5, 16, 16);
        mark.arcMoveTo(arc, 160);
        // Qt angles run counter-clockwise from 3 o'clock. The curve starts at 160 degrees, upper
        // left, and sweeps 250 degrees clockwise over the top and round the right. It ends at -90
        // degrees, the bottom point (24, 25.5), and then drops straight to (24, 30).
        mark.arcTo(arc, 160, -250);
        mark.lineTo(24, 30);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x0c, 0x40, 0x33), 7.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(mark);
        // The white stroke sits inside the wider dark one, which shows as a rim about 1.2 units
        // wide on each side.
        p.setPen(QPen(Qt::white, 5.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(mark);
        p.setPen(outline(QColor(0x0c, 0x40, 0x33), 1.2));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(24, 37), 3.4, 3.4);
    });
}

QImage sheetWithPencil(int size)
{
    return paint(size, size, 24, 24, [](QPainter &p) {
        sheet(p, QRectF(2.5, 1.5, 14, 20));
        p.setPen(QPen(QColor(0x58, 0x7d, 0xb0), 1.2, Qt::SolidLine, Qt::FlatCap));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(5, 8 + i * 3), QPointF(i % 2 ? 11 : 13.5, 8 + i * 3));
        // The tip touches the sheet's bottom edge, and the pencil is tilted 50 degrees up to the
        // right.
        pencil(p, QPointF(11, 21.5), -50, 0.95);
    });
}

QImage folder(int width, int height, bool open)
{
    // A 32 x 31 grid. open is captured by value for the lambda.
    return paint(width, height, 32, 31, [open](QPainter &p) {
        const QColor edge(0x8a, 0x5c, 0x08);
        QPainterPath back;
        back.moveTo(1.5, 4);
        back.lineTo(11, 4);
        back.lineTo(13.5, 7);
        back.lineTo(29, 7);
        back.lineTo(29, 28);
        back.lineTo(1.5, 28);
        back.closeSubpath();
        p.setPen(outline(edge, 1));
        p.setBrush(vertical(QRectF(1.5, 4, 28, 24), QColor(0xe8, 0xb0, 0x3c), QColor(0xb8, 0x80, 0x18)));
        p.drawPath(back);
        // The open folder shows a white sheet and a slanted front flap. The closed one has a
        // straight front panel over the back.
        if (open) {
            p.setPen(outline(QColor(0x80, 0x86, 0x90), 0.8));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 9, 21, 14));
            QPolygonF front;
            front << QPointF(6.5, 13) << QPointF(31.5, 13) << QPointF(27.5, 28) << QPointF(1.5, 28);
            p.setPen(outline(edge, 1));
            p.setBrush(vertical(QRectF(1.5, 13, 30, 15), QColor(0xff, 0xe2, 0x80), QColor(0xf0, 0xb8, 0x40)));
            p.drawPolygon(front);
        } else {
            p.setBrush(vertical(QRectF(1.5, 10, 27.5, 18), QColor(0xff, 0xe2, 0x80), QColor(0xf0, 0xb8, 0x40)));
            p.drawRoundedRect(QRectF(1.5, 10, 27.5, 18), 1, 1);
        }
    });
}

QImage table(int size)
{
    return paint(size, size, 24, 24, [](QPainter &p) {
        const QRectF box(1.5, 3.5, 21, 17);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(box);
        p.setBrush(vertical(QRectF(1.5, 3.5, 21, 4.5), QColor(0x7a, 0xaa, 0xe8), QColor(0x2c, 0x64, 0xb4)));
        p.drawRect(QRectF(1.5, 3.5, 21, 4.5));
        p.setPen(QPen(QColor(0x6c, 0x84, 0xa4), 0.9));
        for (int i = 1; i < 3; ++i)
            p.drawLine(QPointF(1.5 + i * 7, 3.5), QPointF(1.5 + i * 7, 20.5));
        p.drawLine(QPointF(1.5, 12.2), QPointF(22.5, 12.2));
        p.drawLine(QPointF(1.5, 16.4), QPointF(22.5, 16.4));
        p.setPen(outline(QColor(0x24, 0x40, 0x68), 1.2));
        p.setBrush(Qt::NoBrush);
        // The border is drawn last, over the cell lines and the header.
        p.drawRect(box);
    });
}

QImage bulletList(int size)
{
    return paint(size, size, 24, 24, [](QPainter &p) {
        sheet(p, QRectF(3.5, 1.5, 17, 21));
        for (int i = 0; i < 4; ++i) {
            const qreal y = 7.5 + i * 4;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x2a, 0x68, 0xc4));
            p.drawEllipse(QPointF(7.2, y), 1.3, 1.3);
            p.setPen(QPen(QColor(0x50, 0x55, 0x5e), 1.3, Qt::SolidLine, Qt::FlatCap));
            // Each bullet's line alternates in length, ending at 17.5 or 15.
            p.drawLine(QPointF(9.8, y), QPointF(i % 2 ? 15 : 17.5, y));
        }
    });
}

QImage trayArrow(int size, bool outwards)
{
    return paint(size, size, 24, 24, [outwards](QPainter &p) {
        QPolygonF tray;
        tray << QPointF(1.5, 13) << QPointF(5.5, 13) << QPointF(5.5, 17) << QPointF(18.5, 17) << QPointF(18.5, 13)
             << QPointF(22.5, 13) << QPointF(22.5, 22.5) << QPointF(1.5, 22.5);
        p.setPen(outline(QColor(0x40, 0x48, 0x52), 1));
        p.setBrush(vertical(QRectF(1.5, 13, 21, 9.5), QColor(0xd8, 0xdd, 0xe4), QColor(0x86, 0x90, 0x9c)));
        p.drawPolygon(tray);
        // The tray is already drawn, so the arrow overlaps it. Outwards points up in green,
        // inwards points down in blue.
        if (outwards)
            arrow(p, QPointF(12, 16), QPointF(12, 1), 4.6, 11, QColor(0x2e, 0xa8, 0x2a));
        else
            arrow(p, QPointF(12, 1), QPointF(12, 16), 4.6, 11, QColor(0x2a, 0x68, 0xc4));
    });
}

QImage revertArrow(int size)
{
    return paint(size, size, 24, 24, [](QPainter &p) {
        const QPointF c(12.5, 13);
        const qreal r = 7.5;
        const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
        const qreal start = -60; // lower right
        const qreal sweep = 250; // counter-clockwise, over the top, down the left
        QPainterPath arc;
        arc.arcMoveTo(box, start);
        arc.arcTo(box, start, sweep);
        const QColor blue(0x2a, 0x68, 0xc4);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(blue.darker(190), 4.8, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(arc);
        p.setPen(QPen(blue.lighter(120), 2.8, Qt::SolidLine, Qt::FlatCap));
        // The arc is stroked twice, wide and dark then narrow and light, to give an outlined band.
        p.drawPath(arc);
        // Head at the end of the arc, pointing along it.
        const qreal end = qDegreesToRadians(start + sweep);
        const QPointF tip = c + QPointF(r * qCos(end), -r * qSin(end));
        // For an angle t, the point is c + r(cos t, -sin t), and its derivative (-sin t, -cos t)
        // is the direction of counter-clockwise travel. At the end angle of 190 degrees the tip is
        // about (5.1, 14.3) and the direction about (0.17, 0.98), mostly downward.
        const QPointF dir(-qSin(end), -qCos(end)); // direction of travel
        const QPointF side(-dir.y(), dir.x());
        QPolygonF head;
        // The head's point lies 5.5 ahead of the tip. Its base is 10 wide, across the arc's end.
        head << tip + dir * 5.5 << tip + side * 5 << tip - side * 5;
        p.setPen(outline(blue.darker(190), 1));
        p.setBrush(blue.lighter(120));
        p.drawPolygon(head);
    });
}

QImage floppy(int size, bool withPencil)
{
    return paint(size, size, 24, 24, [withPencil](QPainter &p) {
        const QRectF body(2.5, 2.5, 19, 19);
        QPainterPath shape;
        shape.moveTo(2.5, 2.5);
        shape.lineTo(19, 2.5);
        shape.lineTo(21.5, 5);
        shape.lineTo(21.5, 21.5);
        shape.lineTo(2.5, 21.5);
        // The body's outline has its top-right corner cut off at 45 degrees.
        shape.closeSubpath();
        const QColor blue(0x2c, 0x58, 0xa4);
        p.setPen(outline(blue.darker(200), 1));
        p.setBrush(vertical(body, blue.lighter(140), blue.darker(120)));
        p.drawPath(shape);
        p.setBrush(vertical(QRectF(6.5, 2.5, 11, 7), QColor(0xf0, 0xf2, 0xf5), QColor(0xa8, 0xb0, 0xba)));
        p.setPen(outline(QColor(0x50, 0x58, 0x62), 0.8));
        // The metal shutter along the top edge. The dark slot is drawn into it next.
        p.drawRect(QRectF(6.5, 2.5, 11, 7));
        p.setPen(Qt::NoPen);
        p.setBrush(blue.darker(160));
        p.drawRect(QRectF(13.5, 3.6, 2.4, 4.8));
        p.setBrush(Qt::white);
        // The white label, with a red line and a grey line as its writing.
        p.drawRect(QRectF(5, 12.5, 14, 9));
        p.setPen(QPen(QColor(0xd0, 0x40, 0x40), 1));
        p.drawLine(QPointF(6.5, 15), QPointF(17.5, 15));
        p.setPen(QPen(QColor(0x90, 0x98, 0xa8), 0.8));
        p.drawLine(QPointF(6.5, 17.5), QPointF(17.5, 17.5));
        if (withPencil)
            pencil(p, QPointF(12.5, 22.5), -42, 0.95);
    });
}

QImage flatten(const QImage &image, QRgb background)
{
    // RGB32 has no alpha channel, so the result is opaque.
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(background);
    QPainter p(&out);
    // The image is drawn over the filled background, so transparent parts take the background
    // colour and half-transparent edges blend into it.
    p.drawImage(0, 0, image);
    p.end();
    return out;
}
} // namespace icons
