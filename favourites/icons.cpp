/*
 * Paints the bookmark icons and pixmaps in code from a few shared shapes, mainly a five-pointed
 * star. The paint functions work in 16-unit coordinates and are handed to the map module's
 * helpers, which produce the icon or pixmap. Each result is a function-local static, painted on
 * the first call and shared afterwards; that first call needs a running QGuiApplication, as
 * QPixmap does.
 */
#include "favourites/icons.h"

#include "map/paintedicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace vg::favourites {
namespace {

// Ten points, 36 degrees apart, alternate between the tips and the notches. Starting at -90
// degrees puts the first tip on top, since y grows downwards: centre (8, 8.5) with outer 7 starts
// at (8, 1.5).
QPainterPath star(QPointF centre, double outer, double inner) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF p(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

void drawStar(QPainter& p, QPointF centre, double outer) {
    p.setPen(QPen(QColor(0xB0, 0x80, 0x00), 1));
    p.setBrush(QColor(0xFF, 0xD0, 0x30));
    p.drawPath(star(centre, outer, outer * 0.45));
}

// Every picture is designed on a 16-unit square and painted at the size and ratio asked for.
void paintStar(QPainter& p) { drawStar(p, {8, 8.5}, 7); }

void paintStars(QPainter& p) {
    drawStar(p, {5.5, 6}, 5);
    drawStar(p, {10.5, 10.5}, 5);
}

void paintCopy(QPainter& p) {
    p.setPen(QColor(0x40, 0x40, 0x60));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 8, 10));
    // Drawn second, so its white fill covers the corner of the sheet behind it.
    p.drawRect(QRectF(6.5, 5.5, 8, 10));
}

void paintBadge(QPainter& p, QColor colour, bool plus) {
    paintStar(p);
    // drawStar leaves its outline pen set, which would otherwise ring the disc.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(8, 8, 8, 8));
    p.setPen(QPen(Qt::white, 1.5));
    // Centred on the disc at (12, 12). This bar alone is the minus; the upright one makes it a
    // plus.
    p.drawLine(QPointF(10, 12), QPointF(14, 12));
    if (plus)
        p.drawLine(QPointF(12, 10), QPointF(12, 14));
}

QIcon drawn(vg::map::IconPainter paint) { return vg::map::paintedIcon(16, std::move(paint)); }

} // namespace

QIcon menuIcon(int index) {
    // Any index other than 5 and 7 gets the single star.
    switch (index) {
    case 5: {
        static const QIcon icon = drawn(paintCopy);
        return icon;
    }
    case 7: {
        static const QIcon icon = drawn(paintStars);
        return icon;
    }
    default: {
        static const QIcon icon = drawn(paintStar);
        return icon;
    }
    }
}

QIcon clearBookmarkIcon() {
    static const QIcon icon = drawn([](QPainter& p) {
        p.setPen(QColor(0x60, 0x60, 0x60));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 10, 13));
        p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2));
        p.drawLine(QPointF(5.5, 5.5), QPointF(11.5, 11.5));
        p.drawLine(QPointF(11.5, 5.5), QPointF(5.5, 11.5));
    });
    return icon;
}

QIcon addBookmarkIcon() {
    static const QIcon icon = drawn([](QPainter& p) { paintBadge(p, QColor(0x20, 0x90, 0x30), true); });
    return icon;
}

QIcon removeBookmarkIcon() {
    static const QIcon icon = drawn([](QPainter& p) { paintBadge(p, QColor(0xC0, 0x20, 0x20), false); });
    return icon;
}

QPixmap checkPixmap() {
    static const QPixmap pm = vg::map::paintedPixmap(QSize(16, 16), [](QPainter& p) {
        p.setPen(QPen(QColor(0x20, 0x90, 0x30), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    });
    return pm;
}

QPixmap statusPixmap() {
    static const QPixmap pm = vg::map::paintedPixmap(QSize(16, 16), paintStar);
    return pm;
}

} // namespace vg::favourites
