/*
 * Paints the map's tool-bar icons as vector strokes in a 22-unit square. mapIcon gives paintedIcon
 * a callback that runs paintMapIcon for the chosen kind, and several kinds share the magnifier and
 * arrow helpers. Pen and brush carry over from one stroke to the next, so the order of the steps
 * matters.
 */
#include "map/mapicons.h"

#include "map/paintedicon.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vg::map {

namespace {

// Leaves its handle pen and pale brush set, so a caller drawing on the lens must set its own pen
// again.
void magnifier(QPainter& p) {
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2.2));
    p.setBrush(QColor(0xE8, 0xF4, 0xFF));
    p.drawEllipse(QPointF(9.5, 9.5), 6, 6);
    p.setPen(QPen(QColor(0x70, 0x4A, 0x10), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 14), QPointF(20, 20));
}

// Draws with the caller's pen. d is the unit direction and n its perpendicular; from (11, 11) to
// (11, 2) the barbs end at (14.5, 5.5) and (7.5, 5.5). The floor of 1 on the length avoids a
// division by zero when both points coincide.
void arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - d * 3.5 + n * 3.5);
    p.drawLine(to, to - d * 3.5 - n * 3.5);
}

void paintMapIcon(QPainter& p, MapIcon kind) {
    const QColor ink(0x30, 0x50, 0x90);
    switch (kind) {
    case MapIcon::FullExtent:
        p.setPen(QPen(ink, 1.5));
        p.setBrush(QColor(0xFE, 0xE1, 0x70));
        p.drawRect(QRectF(5.5, 5.5, 11, 11));
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        arrow(p, {8, 8}, {2, 2});
        arrow(p, {14, 8}, {20, 2});
        arrow(p, {8, 14}, {2, 20});
        arrow(p, {14, 14}, {20, 20});
        break;
    case MapIcon::ZoomOut:
    case MapIcon::ZoomIn:
        magnifier(p);
        p.setPen(QPen(ink, 2));
        p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5));
        if (kind == MapIcon::ZoomIn)
            p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
        break;
    case MapIcon::ZoomRectangle:
        p.setPen(QPen(ink, 1.2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 19, 19));
        magnifier(p);
        break;
    case MapIcon::MoveMap:
        p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        arrow(p, {11, 11}, {11, 2});
        arrow(p, {11, 11}, {11, 20});
        arrow(p, {11, 11}, {2, 11});
        arrow(p, {11, 11}, {20, 11});
        break;
    case MapIcon::SearchStreet:
        magnifier(p);
        break;
    case MapIcon::CancelSearch:
        p.setPen(QPen(QColor(0xC0, 0x20, 0x10), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(17, 17));
        p.drawLine(QPointF(17, 5), QPointF(5, 17));
        break;
    case MapIcon::ShowFirm: // the firm's flag on its pole
        p.setPen(QPen(QColor(0xDB, 0x1E, 0x0F), 1.5));
        p.setBrush(QColor(0xFF, 0x68, 0x35));
        p.drawPolygon(QPolygonF({QPointF(7, 3), QPointF(18, 3), QPointF(18, 10), QPointF(7, 10)}));
        p.setPen(QPen(QColor(0x60, 0x20, 0x10), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 3), QPointF(6, 20));
        break;
    case MapIcon::Ruler: // a slanted rule with its marks
        p.save();
        p.translate(11, 11);
        p.rotate(-35);
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(0xFE, 0xE1, 0x70));
        p.drawRect(QRectF(-10, -3.5, 20, 7));
        // A step of 3 flips the parity, so long and short marks alternate: -7, -1 and 5 are 3
        // units long, -4 and 2 are 4. The non-zero test also holds for negative odd numbers, where
        // i % 2 is -1.
        for (int i = -7; i <= 7; i += 3)
            p.drawLine(QPointF(i, -3.5), QPointF(i, i % 2 ? -0.5 : 0.5));
        p.restore();
        break;
    }
}

} // namespace

QIcon mapIcon(MapIcon kind) {
    return paintedIcon(22, [kind](QPainter& p) { paintMapIcon(p, kind); });
}

} // namespace vg::map
