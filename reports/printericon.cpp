/*
 * Paints a printer from plain shapes, back to front, so that a later shape covers part of an
 * earlier one.
 */
#include "reports/printericon.h"

#include "map/paintedicon.h"

#include <QPainter>

namespace vg::reports {
namespace {

const QColor kBlue(0x1F, 0x4E, 0x8C);

} // namespace

QIcon printerIcon() {
    return vg::map::paintedIcon(32, [](QPainter& p) {
        p.setPen(QPen(kBlue.darker(), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 10));
        p.setBrush(kBlue);
        // The body starts at y 12, one unit above the white sheet's lower edge at 13, so the sheet
        // seems to stand in it.
        p.drawRoundedRect(QRectF(3, 12, 26, 12), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x30, 0xC0, 0x40));
        p.drawEllipse(QRectF(23, 15, 3, 3));
        p.setPen(QPen(kBlue.darker(), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 20, 14, 9));
        p.setPen(QPen(kBlue, 1));
        p.drawLine(QPointF(11, 24), QPointF(21, 24));
        p.drawLine(QPointF(11, 27), QPointF(19, 27));
    });
}

} // namespace vg::reports
