/*
 * Shapes and paints the marks laid over the map: name balloons, flags and the street marker, all
 * in screen pixels. The geometry is worked out by functions that need no painter, and the drawing
 * functions add the colours. A balloon is made first, with its side and text position settled, and
 * then handed to drawBalloon(). The drawing functions leave their pen and brush set on the
 * painter.
 */
#include "map/marks.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vg::map {

Balloon makeBalloon(QPoint at, const QString& text, int viewerWidth, int weight, const QColor& colour) {
    const int x = at.x(), y = at.y();
    Balloon b;
    b.text.text = text;
    b.text.cellHeight = 14;
    b.text.weight = weight;
    b.text.color = colour;
    // Sized from the text as it is drawn: six pixels a character is too little for most texts.
    const int w = int(std::ceil(mapTextSize(b.text).width()));
    // The right edge must fall short of the viewer's width: at x = 100 with a text 80 wide it lies
    // at 201, so a viewer 202 wide still opens it to the right.
    b.opensRight = x + w + 21 < viewerWidth;
    if (b.opensRight) {
        b.outline << QPoint(x + 3, y + 3) << QPoint(x + 10, y + 10) << QPoint(x + w + 21, y + 10)
                  << QPoint(x + w + 21, y + 27) << QPoint(x + 10, y + 27) << QPoint(x + 3, y + 3);
        b.text.topLeft = QPointF(x + 16, y + 12);
    } else {
        b.outline << QPoint(x - 3, y + 3) << QPoint(x - 10, y + 10) << QPoint(x - w - 21, y + 10)
                  << QPoint(x - w - 21, y + 27) << QPoint(x - 10, y + 27) << QPoint(x - 3, y + 3);
        b.text.topLeft = QPointF(x - w - 14, y + 12);
    }
    return b;
}

QPolygon flagPolygon(QPoint f, int scale) {
    const int px = f.x(), py = f.y(), k = std::max(1, scale);
    // One closed outline goes round the pole and then the cloth. At scale 2 the pole is 30 pixels
    // high and the cloth 16 by 10; scales below 1 count as 1.
    return QPolygon{{QPoint(px, py - 15 * k), QPoint(px - k, py - 15 * k), QPoint(px - k, py), QPoint(px, py),
                     QPoint(px, py - 15 * k), QPoint(px + 8 * k, py - 15 * k), QPoint(px + 8 * k, py - 10 * k),
                     QPoint(px, py - 10 * k)}};
}

// QRect counts both corners as inside, so a point at 10 gives 7 to 14, eight pixels.
QRect streetMarkerRect(QPoint at) { return QRect(QPoint(at.x() - 3, at.y() - 3), QPoint(at.x() + 4, at.y() + 4)); }

void drawFlag(QPainter& p, QPoint foot, int scale) {
    p.setPen(QPen(QColor(0xDB, 0x1E, 0x0F), 1));
    p.setBrush(QColor(0xFF, 0x68, 0x35));
    p.drawPolygon(flagPolygon(foot, scale));
}

void drawStreetMarker(QPainter& p, QPoint at) {
    p.setPen(QPen(QColor(0xBF, 0x60, 0x00), 1));
    p.setBrush(QColor(0xFF, 0x92, 0x1A));
    // A corner ellipse larger than the box rounds it into a disc.
    const QRectF box = QRectF(streetMarkerRect(at));
    p.drawRoundedRect(box, box.width() / 2, box.height() / 2);
}

void drawBalloon(QPainter& p, const Balloon& b) {
    const QColor fill(0xFF, 0xFD, 0xDD);
    p.setPen(QPen(QColor(0xE8, 0xDC, 0x00), 1));
    p.setBrush(fill);
    p.drawPolygon(b.outline);
    drawMapText(p, b.text, fill);
}

} // namespace vg::map
