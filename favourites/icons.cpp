/*
 * Paints the small pictures in code on transparent 16 by 16 pixmaps, so no image files are needed.
 * The helpers make a new pixmap at each call, while the public functions other than statusPixmap
 * keep theirs in local statics filled on first use. That first use must come after the GUI
 * application object exists, as QPixmap requires it.
 */
#include "favourites/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace vg::favourites {
namespace {

// Ten corners, 36 degrees apart, alternate between the two radii. The first is at -90 degrees,
// which is straight up because y grows downwards. For centre (8, 8.5) and radii 7 and 3.15 the
// path starts at (8, 1.5) and goes on to about (9.85, 5.95).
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

QPixmap canvas(int size = 16) {
    QPixmap pm(size, size);
    // A new QPixmap has undefined contents until it is filled.
    pm.fill(Qt::transparent);
    return pm;
}

void drawStar(QPainter& p, QPointF centre, double outer) {
    p.setPen(QPen(QColor(0xB0, 0x80, 0x00), 1));
    p.setBrush(QColor(0xFF, 0xD0, 0x30));
    p.drawPath(star(centre, outer, outer * 0.45));
}

QPixmap starPixmap() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The lower points reach less far than the top one, so the centre sits half a pixel low: the
    // star spans about 1.5 to 14.2.
    drawStar(p, {8, 8.5}, 7);
    return pm;
}

QPixmap starsPixmap() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawStar(p, {5.5, 6}, 5);
    drawStar(p, {10.5, 10.5}, 5);
    return pm;
}

QPixmap copyPixmap() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setPen(QColor(0x40, 0x40, 0x60));
    p.setBrush(Qt::white);
    p.drawRect(2, 1, 8, 10);
    // Drawn second, so its white fill hides the corner of the sheet behind. A one-pixel outline
    // reaches x + width and y + height, here 14 and 15, the last row of the canvas.
    p.drawRect(6, 5, 8, 10);
    return pm;
}

QPixmap badge(const QPixmap& base, QColor colour, bool plus) {
    // The copy shares its pixels with base until the painter opens it, which detaches it, so base
    // stays unchanged.
    QPixmap pm = base;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(8, 8, 8, 8));
    p.setPen(QPen(Qt::white, 1.5));
    p.drawLine(QPointF(10, 12), QPointF(14, 12));
    if (plus)
        p.drawLine(QPointF(12, 10), QPointF(12, 14));
    return pm;
}

} // namespace

QIcon menuIcon(int index) {
    switch (index) {
    case 5: {
        static const QIcon icon(copyPixmap());
        return icon;
    }
    case 7: {
        static const QIcon icon(starsPixmap());
        return icon;
    }
    // Any index other than 5 and 7 gets the single star, including 4.
    default: {
        static const QIcon icon(starPixmap());
        return icon;
    }
    }
}

QIcon clearBookmarkIcon() {
    static const QIcon icon = [] {
        QPixmap pm = canvas();
        QPainter p(&pm);
        p.setPen(QColor(0x60, 0x60, 0x60));
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 10, 13);
        p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2));
        p.drawLine(5, 5, 11, 11);
        p.drawLine(11, 5, 5, 11);
        return pm;
    }();
    return icon;
}

QIcon addBookmarkIcon() {
    static const QIcon icon(badge(starPixmap(), QColor(0x20, 0x90, 0x30), true));
    return icon;
}

QIcon removeBookmarkIcon() {
    static const QIcon icon(badge(starPixmap(), QColor(0xC0, 0x20, 0x20), false));
    return icon;
}

QPixmap checkPixmap() {
    static const QPixmap pm = [] {
        QPixmap m = canvas();
        QPainter p(&m);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x20, 0x90, 0x30), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
        return m;
    }();
    return pm;
}

QPixmap statusPixmap() { return starPixmap(); }

} // namespace vg::favourites
