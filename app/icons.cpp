/*
 * Paints the tool-bar and tab pictures with QPainter calls, so each exists as drawing steps
 * instead of an image file. Apart from the printer picture, which comes from the reports module,
 * each function hands a lambda to drawn(), which passes it on with the design size of 32 units.
 * Coordinates, pen widths and font sizes in the lambdas are therefore units of that square, not
 * screen pixels. The helpers that take a QPainter set their own pen and, where they fill, brush,
 * and leave them changed for whatever is drawn next.
 */
#include "icons.h"

#include "map/paintedicon.h"
#include "reports/printericon.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vg::app::icons {
namespace {

// Every picture is designed on a 32-unit square and painted at the size it is shown.
QIcon drawn(map::IconPainter paint) { return map::paintedIcon(32, std::move(paint)); }

const QColor kBlue(0x1F, 0x4E, 0x8C);
const QColor kGold(0xE0, 0xA0, 0x10);

// The lens spans 5 to 20 in both directions, so its centre is 12.5. The handle starts at 18, just
// inside the rim, and is drawn last to cover the joint.
void magnifier(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 3));
    p.setBrush(QColor(0xDD, 0xEE, 0xFF));
    p.drawEllipse(QRectF(5, 5, 15, 15));
    p.setPen(QPen(c, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 18), QPointF(27, 27));
}

// The green "download" arrow of the two update buttons, its tip at (x, bottom).
void downArrow(QPainter& p, double x, double bottom) {
    // With x = 25 and bottom = 28 the shaft runs from y 14 to 28, and the two barbs climb from the
    // tip to (20, 23) and (30, 23). The round caps add half the pen width, 1.5 units, beyond the
    // tip.
    p.setPen(QPen(QColor(0x20, 0xA0, 0x30), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x, bottom - 14), QPointF(x, bottom));
    p.drawLine(QPointF(x - 5, bottom - 5), QPointF(x, bottom));
    p.drawLine(QPointF(x + 5, bottom - 5), QPointF(x, bottom));
}

} // namespace

QIcon search() {
    return drawn([](QPainter& p) { magnifier(p, kBlue); });
}

QIcon print() { return reports::printerIcon(); }

QIcon save() {
    return drawn([](QPainter& p) {
        p.setPen(QPen(kBlue.darker(), 1.5));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 4, 16, 9));
        p.setBrush(QColor(0xC0, 0xC8, 0xD0));
        p.drawRect(QRectF(9, 18, 14, 10));
    });
}

QIcon baseUpdate() {
    return drawn([](QPainter& p) {
        p.setPen(QPen(kBlue, 1.5));
        p.setBrush(QColor(0xCF, 0xE3, 0xFF));
        // The cylinder is built from three shapes. The body's top edge, 6.5, is the middle of the
        // upper ellipse (3 + 3.5), and its bottom edge, 22.5, is the middle of the lower one (19 +
        // 3.5); move one and the others must follow.
        p.drawEllipse(QRectF(5, 3, 18, 7));
        p.drawRect(QRectF(5, 6.5, 18, 16));
        p.drawEllipse(QRectF(5, 19, 18, 7));
        downArrow(p, 25, 28);
    });
}

QIcon programUpdate() {
    return drawn([](QPainter& p) {
        p.setPen(QPen(kGold.darker(), 1.5));
        p.setBrush(kGold);
        p.drawEllipse(QRectF(6, 6, 20, 20));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(12, 12, 8, 8));
        downArrow(p, 26, 30);
    });
}

QIcon help() {
    return drawn([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(3, 3, 26, 26));
        // Text is drawn with the pen, which was switched off for the disc's outline, so it has to
        // be set again before drawText().
        p.setPen(Qt::white);
        QFont f(QStringLiteral("Arial"));
        // A pixel size is measured in the painter's own units, so the letter keeps its proportion
        // to the disc; a point size would depend on the device's resolution.
        f.setPixelSize(20);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
    });
}

QIcon about() {
    return drawn([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kGold);
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setPen(Qt::white);
        QFont f(QStringLiteral("Times New Roman"));
        f.setPixelSize(20);
        f.setBold(true);
        f.setItalic(true);
        p.setFont(f);
        p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("i"));
    });
}

QIcon tab(int index) {
    // The index is captured by value because the painter may run after this call has returned.
    return drawn([index](QPainter& p) {
        switch (index) {
        case 0: { // A-Z list
            p.setPen(kBlue);
            QFont f(QStringLiteral("Arial"));
            f.setPixelSize(22);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("А"));
            break;
        }
        case 1: // rubric folders
            p.setPen(QPen(kGold.darker(), 2));
            p.setBrush(kGold);
            p.drawRect(QRectF(3, 9, 26, 18));
            p.drawRect(QRectF(3, 5, 11, 5));
            break;
        case 2: // phone
            p.setPen(QPen(kBlue, 2));
            p.setBrush(QColor(0xCF, 0xE3, 0xFF));
            p.drawRoundedRect(QRectF(4, 12, 24, 16), 3, 3);
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock:
            // 180 * 16 is the upper half of the ellipse, the handset above the body.
            p.drawArc(QRectF(4, 3, 24, 18), 0, 180 * 16);
            break;
        case 3: { // building with columns
            p.setPen(QPen(Qt::darkGray, 2));
            p.setBrush(QColor(0xE8, 0xE8, 0xE8));
            QPainterPath roof;
            roof.moveTo(2, 11);
            roof.lineTo(16, 3);
            roof.lineTo(30, 11);
            roof.closeSubpath();
            p.drawPath(roof);
            // The columns cover 6 to 10, 14 to 18 and 22 to 26, which is symmetrical about the
            // roof's peak at x = 16.
            for (int x : {6, 14, 22})
                p.drawRect(QRectF(x, 13, 4, 12));
            p.drawRect(QRectF(3, 26, 26, 3));
            break;
        }
        // Index 4 lands here, and so does a number outside 0 to 4, so no index gives an empty
        // picture.
        default: { // star
            QPainterPath star;
            for (int i = 0; i < 10; ++i) {
                // Ten points 36 degrees apart alternate between the outer radius 14.5 and the
                // inner 6.5. The first angle is -90 degrees, which is up because y grows
                // downwards: point 0 is (16, 2.5).
                const double r = i % 2 ? 6.5 : 14.5;
                const double a = -M_PI / 2 + i * M_PI / 5;
                const QPointF pt(16 + r * std::cos(a), 17 + r * std::sin(a));
                i == 0 ? star.moveTo(pt) : star.lineTo(pt);
            }
            star.closeSubpath();
            p.setPen(QPen(kGold.darker(), 1.5));
            p.setBrush(kGold);
            p.drawPath(star);
            break;
        }
        }
    });
}

} // namespace vg::app::icons
