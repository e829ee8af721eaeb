/*
 * Paints the small pictures of the lists and cards with QPainter calls, so none of them comes from
 * an image file. Each public function keeps its result in a function-local static: the first call
 * hands a painting lambda to the helpers of vg::map, and later calls return a cheap shared copy. A
 * QPixmap needs a running QGuiApplication, so the first call must come after the application
 * object exists. The card icons share one painter that switches on the index, while the other
 * pictures each bring their own lambda.
 */
#include "browse/icons.h"

#include "map/paintedicon.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

namespace vg::browse {
namespace {

// Pictures are designed in pixels of their logical size and painted at the screen's ratio.
QPixmap drawn(int w, int h, const vg::map::IconPainter& paint) { return vg::map::paintedPixmap(QSize(w, h), paint); }
// The painter is taken by value and moved on, so a caller's temporary lambda need not outlive the
// call. Whatever it captures must be held by value for the same reason.
QIcon drawnIcon(vg::map::IconPainter paint) { return vg::map::paintedIcon(16, std::move(paint)); }

// Coordinates lie in a 16 x 16 square. The halves put a one-pixel pen on whole pixels: a line
// centred on 3.5 covers 3 to 4, while one centred on 4 would straddle two. Later shapes cover
// earlier ones, so the order of drawing counts. The outline pen set here holds for a case until it
// sets its own; an index without a case paints nothing.
void paintCardIcon(QPainter& p, int index) {
    const QPen outline(QColor(0x50, 0x50, 0x50), 1);
    p.setPen(outline);
    switch (index) {
    case AddressIcon: { // a house
        p.setBrush(QColor(0xF2, 0xC1, 0x4E));
        p.drawRect(QRectF(3.5, 7.5, 9, 7));
        p.setBrush(QColor(0xC0, 0x39, 0x2B));
        p.drawPolygon(QPolygonF({{1.5, 8}, {8, 1.5}, {14.5, 8}}));
        p.setBrush(QColor(0x6D, 0x4C, 0x41));
        p.drawRect(QRectF(7, 10.5, 2.5, 4));
        break;
    }
    case PhoneIcon: { // a handset
        QPainterPath path;
        path.moveTo(3, 4);
        path.cubicTo(3, 11, 6, 14, 12, 14);
        // With a filled brush the open curve would be painted as an area, closed by a straight
        // line between its ends.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(path);
        p.setBrush(QColor(0x2E, 0x7D, 0x32));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(3.5, 3.5), 2.5, 2.5);
        p.drawEllipse(QPointF(12.5, 13), 2.5, 2.5);
        break;
    }
    case EmailIcon: { // an envelope
        p.setBrush(QColor(0xFF, 0xFD, 0xE7));
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawPolyline(QPolygonF({{1.5, 3.5}, {8, 9}, {14.5, 3.5}}));
        break;
    }
    case WebIcon: { // a globe
        p.setBrush(QColor(0x64, 0xB5, 0xF6));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        break;
    }
    case RubricIcon: { // a folder
        p.setBrush(QColor(0xFF, 0xCA, 0x28));
        p.drawPolygon(QPolygonF({{1.5, 3.5}, {6, 3.5}, {7.5, 5.5}, {14.5, 5.5}, {14.5, 13.5},
                                 {1.5, 13.5}}));
        break;
    }
    case NoteIcon: { // a sheet with lines
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        // Four lines, at 4.5, 7, 9.5 and 12.
        for (double y = 4.5; y < 13; y += 2.5)
            p.drawLine(QPointF(5, y), QPointF(11, y));
        break;
    }
    case OwnershipIcon: { // a seal
        p.setBrush(QColor(0x8E, 0x24, 0xAA));
        p.drawEllipse(QRectF(2.5, 1.5, 11, 11));
        p.drawPolygon(QPolygonF({{5, 11}, {4, 15}, {8, 13}, {12, 15}, {11, 11}}));
        break;
    }
    case FullNameIcon: { // a card with a title bar
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(QColor(0x1E, 0x88, 0xE5));
        p.drawRect(QRectF(1.5, 2.5, 13, 3.5));
        p.drawLine(QPointF(4, 9), QPointF(12, 9));
        p.drawLine(QPointF(4, 11.5), QPointF(10, 11.5));
        break;
    }
    default:
        break;
    }
}

} // namespace

QIcon cardIcon(int index) {
    static const std::array<QIcon, CardIconCount> icons = [] {
        std::array<QIcon, CardIconCount> all;
        // The lambda captures i by value, so each icon keeps its own number even if it is painted
        // after the loop has ended.
        for (int i = 0; i < CardIconCount; ++i)
            all[std::size_t(i)] = drawnIcon([i](QPainter& p) { paintCardIcon(p, i); });
        return all;
    }();
    // An index outside the table, such as -1 or 8, gives a null icon instead of reading past the
    // array.
    return index >= 0 && index < CardIconCount ? icons[std::size_t(index)] : QIcon();
}

QPixmap pagePixmap() {
    static const QPixmap pixmap = drawn(20, 18, [](QPainter& p) {
        p.setPen(QPen(QColor(0x1F, 0x5F, 0xA8), 1));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({{4.5, 1.5}, {12.5, 1.5}, {16.5, 5.5}, {16.5, 16.5}, {4.5, 16.5}}));
        p.drawPolyline(QPolygonF({{12.5, 1.5}, {12.5, 5.5}, {16.5, 5.5}}));
        p.setPen(QPen(QColor(0xE6, 0x7E, 0x22), 1.5));
        // Three lines, at 8.5, 11 and 13.5; the next would be 16, which the bound leaves out.
        for (double y = 8.5; y < 16; y += 2.5)
            p.drawLine(QPointF(7, y), QPointF(14, y));
    });
    return pixmap;
}

QIcon searchFaceIcon() {
    static const QIcon icon(drawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(0x2E, 0x5C, 0x8A), 2));
        p.setBrush(QColor(0xE3, 0xF2, 0xFD));
        p.drawEllipse(QRectF(2, 2, 8, 8));
        // The thicker round cap joins the handle to the ring: on the diagonal the ring's outer
        // edge lies near 9.5 and the cap begins near 8.9.
        p.setPen(QPen(QColor(0x2E, 0x5C, 0x8A), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(14, 14));
    }));
    return icon;
}

QIcon cancelFaceIcon() {
    static const QIcon icon(drawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(0xC6, 0x28, 0x28), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    }));
    return icon;
}

QIcon clearFieldIcon() {
    static const QIcon icon(drawnIcon([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x9E, 0x9E, 0x9E));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    }));
    return icon;
}

QPixmap keysPixmap() {
    static const QPixmap pixmap = drawn(16, 16, [](QPainter& p) {
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
        p.setBrush(QColor(0xF5, 0xF5, 0xF5));
        p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 2, 2);
        // Three dots, at 4, 7 and 10.
        for (double x = 4; x < 13; x += 3)
            p.drawPoint(QPointF(x, 6.5));
        p.drawLine(QPointF(5, 10), QPointF(11, 10));
    });
    return pixmap;
}

QPixmap warningPixmap() {
    static const QPixmap pixmap = drawn(16, 16, [](QPainter& p) {
        p.setPen(QPen(QColor(0xB7, 0x6E, 0x00), 1));
        p.setBrush(QColor(0xFF, 0xC1, 0x07));
        p.drawPolygon(QPolygonF({{8, 1.5}, {15, 14.5}, {1, 14.5}}));
        // A point takes the shape of its pen, so the wide round pen makes drawPoint a visible dot
        // under the stroke.
        p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 6), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12.5));
    });
    return pixmap;
}

QPixmap markerPixmap() {
    static const QPixmap pixmap = drawn(16, 16, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x43, 0xA0, 0x47));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{4.5, 8.5}, {7, 11}, {11.5, 5.5}}));
    });
    return pixmap;
}

} // namespace vg::browse
