/*
 * Picks a one-colour picture for a firm's trade and paints it into a given box. glyphOf() turns a
 * rubric or a kind into a Glyph, and drawGlyph() asks shape() for its outline and scales that to
 * the box. shape() composes outlines from the small helpers by union and subtraction, so the order
 * of steps matters: a cut removes only what has been added so far, and parts added later stay
 * whole. The only lasting state is the pair of lookup tables, filled on first use; outlines are
 * computed again for every drawing.
 */
#include "pictograms.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <cmath>
#include <numbers>

namespace vg::makedata {
namespace {

// Glyphs are drawn in a unit square; holes are cut out of their shape, so the banner's
// colours show through as they would on a printed sign.
QPainterPath rect(double x, double y, double w, double h, double round = 0) {
    // The radius is in the same units as the sides, not a percentage, and 0 gives square corners.
    // As everywhere here, y grows downwards, so (x, y) is the top left corner.
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, w, h), round, round);
    return p;
}
QPainterPath circle(double cx, double cy, double r) {
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), r, r);
    return p;
}
QPainterPath ellipse(double x, double y, double w, double h) {
    QPainterPath p;
    p.addEllipse(QRectF(x, y, w, h));
    return p;
}
QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath p;
    p.addPolygon(QPolygonF(points));
    // Closing adds the last edge back to the first point, so callers list each corner once.
    p.closeSubpath();
    return p;
}
QPainterPath ring(double cx, double cy, double outer, double inner) {
    // The inner circle must be smaller than the outer one, or nothing is left.
    return circle(cx, cy, outer).subtracted(circle(cx, cy, inner));
}
// Turns a line into the filled area it would cover. Glyphs are painted with a brush and no pen,
// and only areas can take part in union and subtraction. Round caps reach half the width past each
// end: at width 0.05 a line grows by 0.025 at both ends.
QPainterPath stroke(const QPainterPath& line, double width) {
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(Qt::RoundCap);
    s.setJoinStyle(Qt::RoundJoin);
    return s.createStroke(line);
}
QPainterPath line(std::initializer_list<QPointF> points, double width) {
    QPainterPath p;
    // The first point starts the path and the others extend it; drawing a line to the first point
    // as well would add a stray segment from the origin.
    bool first = true;
    for (const QPointF& pt : points) {
        if (first)
            p.moveTo(pt);
        else
            p.lineTo(pt);
        first = false;
    }
    return stroke(p, width);
}
// The hub hole is 0.4 of the radius, so a wheel of radius 0.11 has a hole of 0.044.
QPainterPath wheel(double cx, double cy, double r) { return ring(cx, cy, r, r * 0.4); }
// QTransform applies the calls in reverse order to the points: the pivot moves to the origin, the
// shape turns, and the pivot moves back. With y pointing down, a positive angle turns clockwise on
// screen. The default pivot is the centre of the unit square, so small parts usually need their
// own.
QPainterPath rotated(const QPainterPath& p, double degrees, QPointF about = {0.5, 0.5}) {
    QTransform t;
    t.translate(about.x(), about.y());
    t.rotate(degrees);
    t.translate(-about.x(), -about.y());
    return t.map(p);
}

// Nearly every case returns its finished outline; Building leaves the switch and is drawn by the
// code after it. Parts are joined with united() rather than by adding subpaths, because a path
// fills by the odd-even rule by default and overlapping subpaths would leave holes.
QPainterPath shape(Glyph g) {
    QPainterPath s;
    switch (g) {
    case Glyph::Car: {
        s = rect(0.04, 0.45, 0.92, 0.24, 0.08)
                .united(polygon({{0.2, 0.47}, {0.32, 0.25}, {0.68, 0.25}, {0.82, 0.47}}));
        // Windows and wheel arches are cut first and the wheels added last. The arches have radius
        // 0.14 and the wheels 0.11, which leaves a gap of 0.03 around each wheel; in the other
        // order the cut would remove the wheels.
        s = s.subtracted(polygon({{0.3, 0.45}, {0.37, 0.31}, {0.48, 0.31}, {0.48, 0.45}}))
                .subtracted(polygon({{0.52, 0.45}, {0.52, 0.31}, {0.64, 0.31}, {0.72, 0.45}}))
                .subtracted(circle(0.26, 0.7, 0.14))
                .subtracted(circle(0.74, 0.7, 0.14));
        return s.united(wheel(0.26, 0.7, 0.11)).united(wheel(0.74, 0.7, 0.11));
    }
    case Glyph::Wrench: {
        // Built upright, with the jaw slot cut in from the top edge, and then turned as a whole by
        // 45 degrees, which puts the head at the upper right.
        s = rect(0.44, 0.3, 0.12, 0.62, 0.06).united(circle(0.5, 0.24, 0.19));
        s = s.subtracted(rect(0.43, 0.0, 0.14, 0.24)).subtracted(circle(0.5, 0.82, 0.03));
        return rotated(s, 45);
    }
    case Glyph::Tyre: {
        s = ring(0.5, 0.5, 0.44, 0.22);
        // Sixteen notches at 22.5 degrees go once round. The ring's top edge is at y = 0.06 and a
        // notch spans 0.04 to 0.12, so it overshoots the rim and cuts 0.06 deep without leaving a
        // thin skin.
        for (int i = 0; i < 16; ++i)
            s = s.subtracted(rotated(rect(0.47, 0.04, 0.06, 0.08), i * 22.5));
        return s.united(circle(0.5, 0.5, 0.12));
    }
    case Glyph::Pump:
        s = rect(0.18, 0.12, 0.42, 0.74, 0.05).subtracted(rect(0.25, 0.2, 0.28, 0.18, 0.02));
        s = s.united(rect(0.1, 0.86, 0.58, 0.08));
        // The hose is one bent line starting on the pump's right edge, so it joins the body.
        s = s.united(line({{0.6, 0.4}, {0.8, 0.4}, {0.8, 0.72}, {0.88, 0.72}, {0.88, 0.28}, {0.8, 0.2}}, 0.05));
        return s;
    case Glyph::Truck:
        // The cargo box ends at x = 0.63 and the cab begins at 0.66; the gap between them
        // separates the two parts.
        s = rect(0.03, 0.22, 0.6, 0.46, 0.02)
                .united(polygon({{0.66, 0.38}, {0.66, 0.68}, {0.97, 0.68}, {0.97, 0.5}, {0.87, 0.38}}));
        // As with the car, arches of 0.11 are cut before the wheels of 0.085 are added, leaving
        // 0.025 of clear space.
        s = s.subtracted(rect(0.71, 0.43, 0.13, 0.1)).subtracted(circle(0.2, 0.74, 0.11));
        s = s.subtracted(circle(0.46, 0.74, 0.11)).subtracted(circle(0.82, 0.74, 0.11));
        return s.united(wheel(0.2, 0.74, 0.085)).united(wheel(0.46, 0.74, 0.085)).united(wheel(0.82, 0.74, 0.085));
    case Glyph::Bus:
        s = rect(0.04, 0.22, 0.92, 0.48, 0.08);
        // The windows start at x = 0.1, 0.3, 0.5 and 0.7 and are 0.15 wide, so pillars of 0.05
        // remain between them.
        for (int i = 0; i < 4; ++i)
            s = s.subtracted(rect(0.1 + i * 0.2, 0.3, 0.15, 0.16, 0.02));
        s = s.subtracted(circle(0.24, 0.72, 0.12)).subtracted(circle(0.76, 0.72, 0.12));
        return s.united(wheel(0.24, 0.72, 0.09)).united(wheel(0.76, 0.72, 0.09));
    case Glyph::Plane:
        // The outline is laid out flat and then turned counterclockwise by 20 degrees, which lifts
        // its right end.
        return rotated(polygon({{0.02, 0.55}, {0.45, 0.5}, {0.62, 0.15}, {0.72, 0.15}, {0.64, 0.5}, {0.9, 0.48},
                                {0.98, 0.55}, {0.9, 0.62}, {0.64, 0.6}, {0.72, 0.95}, {0.62, 0.95}, {0.45, 0.6}}),
                       -20);
    case Glyph::Cup: {
        QPainterPath bowl;
        bowl.moveTo(0.16, 0.4);
        bowl.lineTo(0.72, 0.4);
        bowl.lineTo(0.68, 0.72);
        bowl.quadTo(0.66, 0.84, 0.54, 0.84);
        bowl.lineTo(0.34, 0.84);
        bowl.quadTo(0.22, 0.84, 0.2, 0.72);
        bowl.closeSubpath();
        // The handle is a whole stroked ellipse; its left side overlaps the bowl and merges into
        // it, so only the outer loop is seen.
        s = bowl.united(ellipse(0.06, 0.85, 0.76, 0.07)).united(stroke(ellipse(0.62, 0.46, 0.22, 0.22), 0.06));
        for (double x : {0.32, 0.44, 0.56}) {
            QPainterPath steam;
            steam.moveTo(x, 0.32);
            // The two control points lean to opposite sides by 0.06, which bends each wisp into an
            // S.
            steam.cubicTo(x - 0.06, 0.24, x + 0.06, 0.16, x, 0.06);
            s = s.united(stroke(steam, 0.035));
        }
        return s;
    }
    case Glyph::Dish:
        // The rim ring ends at an inner radius of 0.25 and the middle is a disc of 0.2, so a clear
        // circle 0.05 wide marks the edge of the plate.
        s = ring(0.5, 0.55, 0.3, 0.25).united(circle(0.5, 0.55, 0.2));
        s = s.united(line({{0.1, 0.2}, {0.1, 0.9}}, 0.05)).united(rect(0.05, 0.2, 0.1, 0.2, 0.03));
        return s.united(rect(0.86, 0.18, 0.07, 0.35, 0.03)).united(line({{0.895, 0.45}, {0.895, 0.9}}, 0.05));
    case Glyph::Beer:
        s = rect(0.2, 0.32, 0.42, 0.58, 0.05).united(stroke(ellipse(0.52, 0.42, 0.26, 0.32), 0.07));
        // The grooves are cut before the foam is added, so the foam stays solid wherever the two
        // are later moved to meet.
        s = s.subtracted(rect(0.28, 0.45, 0.05, 0.36, 0.02)).subtracted(rect(0.39, 0.45, 0.05, 0.36, 0.02));
        return s.united(circle(0.27, 0.3, 0.09)).united(circle(0.4, 0.24, 0.1)).united(circle(0.54, 0.3, 0.09));
    case Glyph::Pizza: {
        // The flat ellipse overlaps the triangle's base and rounds it into a crust; the three
        // round holes are cut after the union.
        s = polygon({{0.5, 0.08}, {0.1, 0.82}, {0.9, 0.82}}).united(ellipse(0.08, 0.76, 0.84, 0.16));
        for (const QPointF& c : {QPointF(0.5, 0.4), QPointF(0.38, 0.62), QPointF(0.62, 0.64)})
            s = s.subtracted(circle(c.x(), c.y(), 0.06));
        return s;
    }
    case Glyph::Bread:
        s = ellipse(0.06, 0.32, 0.88, 0.42);
        for (double x : {0.3, 0.48, 0.66})
            s = s.subtracted(rotated(rect(x - 0.02, 0.36, 0.04, 0.18, 0.02), 30, {x, 0.45}));
        return s;
    case Glyph::Bottle:
        s = rect(0.26, 0.06, 0.1, 0.22, 0.02).united(rect(0.16, 0.28, 0.3, 0.64, 0.08));
        s = s.subtracted(rect(0.2, 0.5, 0.22, 0.18));
        {
            // The braces around this path limit its scope: C++ does not let a switch jump to a
            // later label past a variable's initialisation. Cases that declare variables for their
            // whole body have braces of their own.
            QPainterPath glass;
            glass.moveTo(0.58, 0.32);
            glass.lineTo(0.9, 0.32);
            glass.cubicTo(0.9, 0.62, 0.58, 0.62, 0.58, 0.32);
            s = s.united(glass).united(rect(0.725, 0.55, 0.03, 0.3)).united(rect(0.62, 0.84, 0.24, 0.05, 0.02));
        }
        return s;
    case Glyph::Basket:
        s = polygon({{0.08, 0.48}, {0.92, 0.48}, {0.8, 0.92}, {0.2, 0.92}});
        for (double x : {0.3, 0.43, 0.57, 0.7})
            s = s.subtracted(rect(x - 0.025, 0.56, 0.05, 0.28, 0.02));
        {
            QPainterPath handle;
            handle.moveTo(0.2, 0.5);
            // With both control points at one height, the curve goes three quarters of the way to
            // them: from 0.5 towards 0.05 it peaks at about y = 0.16, not at 0.05.
            handle.cubicTo(0.2, 0.05, 0.8, 0.05, 0.8, 0.5);
            s = s.united(stroke(handle, 0.06));
        }
        // The circles reach slightly below the rim at y = 0.48, so they join the basket instead of
        // floating above it.
        return s.united(circle(0.38, 0.42, 0.09)).united(circle(0.58, 0.4, 0.1));
    case Glyph::Bag: {
        s = rect(0.15, 0.35, 0.7, 0.58, 0.06);
        QPainterPath handle;
        handle.moveTo(0.33, 0.42);
        handle.cubicTo(0.33, 0.08, 0.67, 0.08, 0.67, 0.42);
        // The handle is added after the two holes are cut, so its ends stay solid where they
        // overlap them.
        return s.subtracted(circle(0.33, 0.45, 0.03)).subtracted(circle(0.67, 0.45, 0.03)).united(stroke(handle, 0.05));
    }
    case Glyph::Shirt:
        return polygon({{0.3, 0.1}, {0.4, 0.1}, {0.5, 0.2}, {0.6, 0.1}, {0.7, 0.1}, {0.96, 0.3}, {0.85, 0.46},
                        {0.76, 0.39}, {0.76, 0.92}, {0.24, 0.92}, {0.24, 0.39}, {0.15, 0.46}, {0.04, 0.3}});
    case Glyph::Shoe:
        s = polygon({{0.08, 0.28}, {0.34, 0.28}, {0.44, 0.5}, {0.82, 0.58}, {0.94, 0.7}, {0.94, 0.8}, {0.08, 0.8}});
        // Two thin cuts give the detail: a slit along the bottom that sets off the sole, and a
        // short slanting stroke.
        return s.subtracted(rect(0.08, 0.71, 0.86, 0.025)).subtracted(line({{0.36, 0.4}, {0.44, 0.36}}, 0.02));
    case Glyph::House:
        s = polygon({{0.04, 0.52}, {0.5, 0.1}, {0.96, 0.52}}).united(rect(0.15, 0.48, 0.7, 0.44));
        // The chimney runs down to y = 0.38, while the roof at its right edge lies near 0.37, so
        // the union leaves no gap under it. A chimney moved further right must also reach lower.
        s = s.united(rect(0.7, 0.14, 0.09, 0.24));
        return s.subtracted(rect(0.42, 0.64, 0.16, 0.28)).subtracted(rect(0.21, 0.58, 0.14, 0.13))
            .subtracted(rect(0.65, 0.58, 0.14, 0.13));
    case Glyph::Crane:
        s = rect(0.18, 0.16, 0.07, 0.78).united(rect(0.04, 0.14, 0.9, 0.05)).united(rect(0.04, 0.19, 0.12, 0.08));
        s = s.united(polygon({{0.18, 0.14}, {0.215, 0.04}, {0.25, 0.14}})).united(line({{0.78, 0.19}, {0.78, 0.5}}, 0.015));
        s = s.united(rect(0.72, 0.5, 0.12, 0.1)).united(rect(0.08, 0.92, 0.27, 0.05));
        // Six holes are cut down the mast, at y = 0.25, 0.37, 0.49, 0.61, 0.73 and 0.85; the next
        // would be 0.97, past the bound.
        for (double y = 0.25; y < 0.9; y += 0.12)
            s = s.subtracted(rect(0.195, y, 0.03, 0.07));
        {
            // The block gets its windows while it is still separate, so those cuts cannot touch
            // the crane.
            QPainterPath block = rect(0.42, 0.66, 0.5, 0.31);
            for (double x : {0.47, 0.6, 0.73})
                block = block.subtracted(rect(x, 0.72, 0.08, 0.08)).subtracted(rect(x, 0.85, 0.08, 0.08));
            s = s.united(block);
        }
        return s;
    case Glyph::Window:
        s = rect(0.14, 0.08, 0.72, 0.84, 0.02);
        for (const QRectF& pane : {QRectF(0.2, 0.14, 0.27, 0.34), QRectF(0.53, 0.14, 0.27, 0.34),
                                   QRectF(0.2, 0.54, 0.27, 0.32), QRectF(0.53, 0.54, 0.27, 0.32)})
            s = s.subtracted(rect(pane.x(), pane.y(), pane.width(), pane.height()));
        // The sill is added after the panes are cut and is wider than the frame, reaching 0.06
        // beyond it on both sides.
        return s.united(rect(0.08, 0.9, 0.84, 0.05));
    case Glyph::Drop: {
        s.moveTo(0.5, 0.06);
        s.cubicTo(0.62, 0.28, 0.8, 0.42, 0.8, 0.62);
        s.cubicTo(0.8, 0.8, 0.66, 0.94, 0.5, 0.94);
        s.cubicTo(0.34, 0.94, 0.2, 0.8, 0.2, 0.62);
        s.cubicTo(0.2, 0.42, 0.38, 0.28, 0.5, 0.06);
        // The highlight is tilted about its own centre, (0.34, 0.65), so it stays where it was
        // placed.
        return s.subtracted(rotated(ellipse(0.3, 0.55, 0.08, 0.2), 20, {0.34, 0.65}));
    }
    case Glyph::Bulb:
        s = circle(0.5, 0.4, 0.26).united(rect(0.38, 0.58, 0.24, 0.24, 0.03)).united(rect(0.43, 0.82, 0.14, 0.06, 0.02));
        s = s.subtracted(rect(0.38, 0.68, 0.24, 0.025)).subtracted(rect(0.38, 0.75, 0.24, 0.025));
        for (int i = 0; i < 5; ++i)
            s = s.united(rotated(line({{0.5, 0.04}, {0.5, 0.0}}, 0.04), -60 + i * 30, {0.5, 0.4}));
        return s;
    case Glyph::Cross:
        // Both bars are 0.32 by 0.84 and centred on (0.5, 0.5); change them together to keep the
        // arms equal.
        return rect(0.34, 0.08, 0.32, 0.84, 0.05).united(rect(0.08, 0.34, 0.84, 0.32, 0.05));
    case Glyph::Tooth:
        s.moveTo(0.18, 0.3);
        s.cubicTo(0.18, 0.08, 0.4, 0.1, 0.5, 0.18);
        s.cubicTo(0.6, 0.1, 0.82, 0.08, 0.82, 0.3);
        s.cubicTo(0.82, 0.5, 0.72, 0.55, 0.7, 0.72);
        s.cubicTo(0.68, 0.94, 0.58, 0.94, 0.57, 0.8);
        s.cubicTo(0.55, 0.64, 0.45, 0.64, 0.43, 0.8);
        s.cubicTo(0.42, 0.94, 0.32, 0.94, 0.3, 0.72);
        // The last curve ends on the starting point, so the outline is closed without
        // closeSubpath().
        s.cubicTo(0.28, 0.55, 0.18, 0.5, 0.18, 0.3);
        return s;
    case Glyph::Coins:
        for (int i = 0; i < 4; ++i)
            s = s.united(ellipse(0.1, 0.7 - i * 0.13, 0.56, 0.18)).subtracted(ellipse(0.1, 0.66 - i * 0.13, 0.56, 0.04));
        return s.united(ring(0.72, 0.4, 0.22, 0.15)).united(rect(0.7, 0.3, 0.04, 0.2));
    case Glyph::Shield: {
        s.moveTo(0.5, 0.06);
        s.lineTo(0.88, 0.2);
        s.cubicTo(0.88, 0.6, 0.7, 0.82, 0.5, 0.94);
        s.cubicTo(0.3, 0.82, 0.12, 0.6, 0.12, 0.2);
        s.closeSubpath();
        // The tick is a stroked line taken out of the shield, so it shows in the background
        // colour.
        return s.subtracted(line({{0.32, 0.5}, {0.46, 0.64}, {0.7, 0.36}}, 0.08));
    }
    case Glyph::Bed:
        s = rect(0.06, 0.28, 0.08, 0.62).united(rect(0.06, 0.56, 0.88, 0.16, 0.02)).united(rect(0.86, 0.46, 0.08, 0.44));
        return s.united(ellipse(0.17, 0.44, 0.22, 0.12)).united(rect(0.42, 0.46, 0.46, 0.12, 0.04));
    case Glyph::Scissors:
        s = ring(0.3, 0.76, 0.14, 0.08).united(ring(0.7, 0.76, 0.14, 0.08));
        s = s.united(polygon({{0.34, 0.64}, {0.43, 0.66}, {0.68, 0.08}, {0.62, 0.06}}));
        // The second blade mirrors the first about x = 0.5. The pivot hole comes last so that it
        // goes through both blades where they cross.
        return s.united(polygon({{0.66, 0.64}, {0.57, 0.66}, {0.32, 0.08}, {0.38, 0.06}})).subtracted(circle(0.5, 0.46, 0.025));
    case Glyph::Dumbbell:
        s = rect(0.2, 0.46, 0.6, 0.08).united(rect(0.12, 0.28, 0.1, 0.44, 0.02)).united(rect(0.78, 0.28, 0.1, 0.44, 0.02));
        return s.united(rect(0.04, 0.36, 0.08, 0.28, 0.02)).united(rect(0.88, 0.36, 0.08, 0.28, 0.02));
    case Glyph::Flower:
        for (int i = 0; i < 6; ++i)
            s = s.united(rotated(ellipse(0.42, 0.06, 0.16, 0.22), i * 60, {0.5, 0.32}));
        // A disc of 0.09 is cut and a smaller one of 0.065 put back, leaving a thin clear ring
        // round the heart. The reverse order would remove the heart too.
        s = s.subtracted(circle(0.5, 0.32, 0.09)).united(circle(0.5, 0.32, 0.065));
        s = s.united(line({{0.5, 0.55}, {0.5, 0.95}}, 0.045));
        return s.united(rotated(ellipse(0.5, 0.7, 0.24, 0.09), -30, {0.5, 0.74}));
    case Glyph::Gem:
        s = polygon({{0.14, 0.32}, {0.32, 0.14}, {0.68, 0.14}, {0.86, 0.32}, {0.5, 0.88}});
        // The facets are thin strokes cut out of a solid outline, so the gem remains a set of
        // separate filled pieces.
        return s.subtracted(line({{0.14, 0.32}, {0.86, 0.32}}, 0.025))
            .subtracted(line({{0.38, 0.32}, {0.5, 0.86}, {0.62, 0.32}}, 0.025))
            .subtracted(line({{0.32, 0.14}, {0.38, 0.32}, {0.5, 0.14}, {0.62, 0.32}, {0.68, 0.14}}, 0.025));
    case Glyph::Sofa:
        s = rect(0.16, 0.28, 0.68, 0.3, 0.06).united(rect(0.1, 0.54, 0.8, 0.2, 0.03));
        s = s.united(rect(0.04, 0.44, 0.14, 0.36, 0.05)).united(rect(0.82, 0.44, 0.14, 0.36, 0.05));
        // The seam between the back cushions is cut last, and stops at y = 0.54, where the seat
        // begins.
        return s.united(rect(0.1, 0.8, 0.05, 0.08)).united(rect(0.85, 0.8, 0.05, 0.08)).subtracted(rect(0.495, 0.3, 0.01, 0.24));
    case Glyph::Screen:
        s = rect(0.06, 0.12, 0.88, 0.58, 0.03).subtracted(rect(0.11, 0.17, 0.78, 0.46));
        s = s.united(rect(0.44, 0.7, 0.12, 0.12)).united(rect(0.28, 0.82, 0.44, 0.05, 0.02));
        // This zigzag lies inside the opening cut for the display, so it must be added after that
        // cut.
        return s.united(polygon({{0.2, 0.55}, {0.38, 0.34}, {0.5, 0.47}, {0.6, 0.38}, {0.8, 0.55}}));
    case Glyph::Phone:
        s = rect(0.3, 0.06, 0.4, 0.88, 0.06).subtracted(rect(0.35, 0.16, 0.3, 0.34, 0.02));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                s = s.subtracted(circle(0.4 + c * 0.1, 0.6 + r * 0.09, 0.03));
        return s;
    case Glyph::Book:
        s.moveTo(0.5, 0.3);
        s.cubicTo(0.35, 0.2, 0.15, 0.2, 0.04, 0.25);
        s.lineTo(0.04, 0.85);
        s.cubicTo(0.15, 0.8, 0.35, 0.8, 0.5, 0.9);
        s.cubicTo(0.65, 0.8, 0.85, 0.8, 0.96, 0.85);
        s.lineTo(0.96, 0.25);
        s.cubicTo(0.85, 0.2, 0.65, 0.2, 0.5, 0.3);
        // A slit of 0.01 along the middle separates the pages into left and right halves.
        return s.subtracted(rect(0.495, 0.3, 0.01, 0.58));
    case Glyph::Key:
        s = ring(0.26, 0.5, 0.2, 0.09).united(rect(0.44, 0.45, 0.52, 0.1));
        return s.united(rect(0.74, 0.55, 0.06, 0.12)).united(rect(0.86, 0.55, 0.06, 0.17));
    case Glyph::Camera:
        s = rect(0.06, 0.3, 0.88, 0.54, 0.06).united(rect(0.3, 0.2, 0.26, 0.14, 0.03));
        // A hole of 0.21 is cut and a ring from 0.16 to 0.11 set into it, so the lens has a clear
        // band of 0.05 around it and a clear centre.
        s = s.subtracted(circle(0.5, 0.57, 0.21)).united(ring(0.5, 0.57, 0.16, 0.11));
        return s.subtracted(rect(0.74, 0.37, 0.12, 0.07));
    case Glyph::Paw:
        s = ellipse(0.28, 0.5, 0.44, 0.38);
        for (const QPointF& t : {QPointF(0.16, 0.42), QPointF(0.36, 0.24), QPointF(0.64, 0.24), QPointF(0.84, 0.42)})
            s = s.united(circle(t.x(), t.y(), 0.1));
        return s;
    case Glyph::Gear: {
        s = circle(0.5, 0.5, 0.32);
        // Eight teeth at 45 degrees. The disc's top is at y = 0.18 and a tooth spans 0.06 to 0.26,
        // so it stands out by 0.12 and is rooted 0.08 deep in the disc.
        for (int i = 0; i < 8; ++i)
            s = s.united(rotated(rect(0.43, 0.06, 0.14, 0.2, 0.02), i * 45));
        return s.subtracted(circle(0.5, 0.5, 0.13));
    }
    case Glyph::Tree:
        // Each lower tier is wider and starts above the base of the one before, so the three
        // triangles merge into one crown.
        s = polygon({{0.5, 0.04}, {0.74, 0.34}, {0.26, 0.34}}).united(polygon({{0.5, 0.18}, {0.82, 0.58}, {0.18, 0.58}}));
        return s.united(polygon({{0.5, 0.36}, {0.92, 0.82}, {0.08, 0.82}})).united(rect(0.44, 0.82, 0.12, 0.14));
    case Glyph::Wheat:
        s = line({{0.5, 0.96}, {0.5, 0.1}}, 0.035);
        for (int i = 0; i < 4; ++i) {
            const double y = 0.18 + i * 0.15;
            // A grain's inner tip lies on the stem at (0.5, y + 0.035), and that is the pivot, so
            // it stays attached while the outer tip rises. The right grain mirrors it with the
            // opposite angle.
            s = s.united(rotated(ellipse(0.36, y, 0.14, 0.07), 35, {0.5, y + 0.035}));
            s = s.united(rotated(ellipse(0.5, y, 0.14, 0.07), -35, {0.5, y + 0.035}));
        }
        return s.united(ellipse(0.46, 0.04, 0.08, 0.14));
    case Glyph::Paper:
        s = rect(0.1, 0.12, 0.8, 0.76, 0.02).subtracted(rect(0.16, 0.18, 0.68, 0.12));
        s = s.subtracted(rect(0.16, 0.36, 0.3, 0.2));
        // Seven lines fit in the right column, from y = 0.36 to 0.78. The left column starts at
        // 0.62, below the picture cut out above it, and has room for three.
        for (double y = 0.36; y < 0.82; y += 0.07)
            s = s.subtracted(rect(0.52, y, 0.32, 0.03));
        for (double y = 0.62; y < 0.82; y += 0.07)
            s = s.subtracted(rect(0.16, y, 0.3, 0.03));
        return s;
    case Glyph::Gift:
        s = rect(0.14, 0.44, 0.72, 0.48).united(rect(0.08, 0.32, 0.84, 0.14, 0.02));
        // The ribbon is a gap through both lid and box, so it is cut after the two are united.
        s = s.subtracted(rect(0.45, 0.32, 0.1, 0.6));
        return s.united(rotated(ellipse(0.28, 0.14, 0.24, 0.14), 25, {0.5, 0.3}))
            .united(rotated(ellipse(0.48, 0.14, 0.24, 0.14), -25, {0.5, 0.3}));
    case Glyph::Building:
        break;
    }
    // Buildings of the city: offices, plants, hotels.
    const double bars[][2] = {{0.04, 0.5}, {0.22, 0.15}, {0.42, 0.35}, {0.6, 0.05}, {0.8, 0.4}};
    for (const auto& b : bars) {
        QPainterPath tower = rect(b[0], b[1], 0.17, 1 - b[1]);
        // Windows begin 0.05 below the top and repeat every 0.1 while y is under 0.92. The tower
        // with its top at 0.15 gets eight, from 0.2 to 0.9. The side margin of 0.035 centres a
        // window of 0.1 in the width of 0.17.
        for (double y = b[1] + 0.05; y < 0.92; y += 0.1)
            tower = tower.subtracted(rect(b[0] + 0.035, y, 0.1, 0.04));
        s = s.united(tower);
    }
    return s;
}

} // namespace

// The rubric is tried first because it is the more exact, then the kind, and Building stands for
// anything unknown. "КАФЕ" gives Cup whatever its kind, while an unlisted rubric of kind "food"
// gives Dish. Both lookups are exact and case-sensitive, so a renamed rubric silently falls
// through to its kind.
Glyph glyphOf(const QString& rubric, const QString& kind) {
    static const QHash<QString, Glyph> byRubric = [] {
        QHash<QString, Glyph> t;
        const std::pair<const char*, Glyph> rows[] = {
            {"АВТОСАЛОНЫ", Glyph::Car},          {"АВТОСЕРВИСЫ", Glyph::Wrench},
            {"АВТОЗАПЧАСТИ", Glyph::Gear},       {"АВТОМОЙКИ", Glyph::Car},
            {"ШИНОМОНТАЖ", Glyph::Tyre},         {"АВТОСТЕКЛА", Glyph::Car},
            {"АВТОСТОЯНКИ", Glyph::Car},         {"АВТОЗАПРАВОЧНЫЕ СТАНЦИИ", Glyph::Pump},
            {"АВТОШКОЛЫ", Glyph::Car},           {"ГРУЗОВИКИ И СПЕЦТЕХНИКА", Glyph::Truck},
            {"СТРОИТЕЛЬНЫЕ КОМПАНИИ", Glyph::Crane}, {"СТРОИТЕЛЬНЫЕ МАТЕРИАЛЫ", Glyph::House},
            {"ОКНА, ДВЕРИ", Glyph::Window},      {"КРОВЕЛЬНЫЕ РАБОТЫ", Glyph::House},
            {"ОТДЕЛОЧНЫЕ РАБОТЫ", Glyph::House}, {"ОТДЕЛОЧНЫЕ МАТЕРИАЛЫ", Glyph::House},
            {"САНТЕХНИКА", Glyph::Drop},         {"ОТОПЛЕНИЕ, ВОДОСНАБЖЕНИЕ", Glyph::Drop},
            {"ЭЛЕКТРОМОНТАЖНЫЕ РАБОТЫ", Glyph::Bulb}, {"ЭЛЕКТРОТОВАРЫ", Glyph::Bulb},
            {"ПРОЕКТНЫЕ ОРГАНИЗАЦИИ", Glyph::Crane}, {"ЛЕСОМАТЕРИАЛЫ", Glyph::Tree},
            {"ПРОДУКТЫ ПИТАНИЯ", Glyph::Basket}, {"СУПЕРМАРКЕТЫ", Glyph::Basket},
            {"АЛКОГОЛЬНЫЕ НАПИТКИ", Glyph::Bottle}, {"ХЛЕБ, КОНДИТЕРСКИЕ ИЗДЕЛИЯ", Glyph::Bread},
            {"ХОЗЯЙСТВЕННЫЕ ТОВАРЫ", Glyph::Key}, {"ОДЕЖДА", Glyph::Shirt},
            {"ОБУВЬ", Glyph::Shoe},              {"БЫТОВАЯ ТЕХНИКА", Glyph::Screen},
            {"МЕБЕЛЬ", Glyph::Sofa},             {"КНИГИ", Glyph::Book},
            {"КАНЦЕЛЯРСКИЕ ТОВАРЫ", Glyph::Book}, {"ЦВЕТЫ", Glyph::Flower},
            {"ЮВЕЛИРНЫЕ ИЗДЕЛИЯ", Glyph::Gem},   {"ПОДАРКИ, СУВЕНИРЫ", Glyph::Gift},
            {"ЗООТОВАРЫ", Glyph::Paw},           {"СПОРТИВНЫЕ ТОВАРЫ", Glyph::Dumbbell},
            {"ОПТОВАЯ ТОРГОВЛЯ", Glyph::Truck},  {"РЕСТОРАНЫ", Glyph::Dish},
            {"КАФЕ", Glyph::Cup},                {"БАРЫ", Glyph::Beer},
            {"СТОЛОВЫЕ", Glyph::Dish},           {"ПИЦЦЕРИИ", Glyph::Pizza},
            {"СУШИ-БАРЫ", Glyph::Dish},          {"ДОСТАВКА ЕДЫ", Glyph::Pizza},
            {"СТОМАТОЛОГИЯ", Glyph::Tooth},      {"АПТЕКИ", Glyph::Cross},
            {"МЕДИЦИНСКИЕ ЦЕНТРЫ", Glyph::Cross}, {"ОПТИКА", Glyph::Camera},
            {"ВЕТЕРИНАРНЫЕ КЛИНИКИ", Glyph::Paw}, {"ЛАБОРАТОРИИ", Glyph::Cross},
            {"БАНКИ", Glyph::Coins},             {"СТРАХОВАНИЕ", Glyph::Shield},
            {"ЛОМБАРДЫ", Glyph::Gem},            {"ОБМЕН ВАЛЮТ", Glyph::Coins},
            {"ОХРАННЫЕ ПРЕДПРИЯТИЯ", Glyph::Shield}, {"ОХРАННЫЕ СИСТЕМЫ", Glyph::Shield},
            {"СОТОВАЯ СВЯЗЬ", Glyph::Phone},     {"РЕМОНТ ТЕЛЕФОНОВ", Glyph::Phone},
            {"КОМПЬЮТЕРЫ", Glyph::Screen},       {"ОРГТЕХНИКА", Glyph::Screen},
            {"ИНТЕРНЕТ-ПРОВАЙДЕРЫ", Glyph::Screen}, {"СОЗДАНИЕ САЙТОВ", Glyph::Screen},
            {"ПРОГРАММНОЕ ОБЕСПЕЧЕНИЕ", Glyph::Screen}, {"АГЕНТСТВА НЕДВИЖИМОСТИ", Glyph::Key},
            {"ГОСТИНИЦЫ", Glyph::Bed},           {"ПАРИКМАХЕРСКИЕ", Glyph::Scissors},
            {"САЛОНЫ КРАСОТЫ", Glyph::Flower},   {"ФИТНЕС-КЛУБЫ", Glyph::Dumbbell},
            {"ТУРИСТИЧЕСКИЕ АГЕНТСТВА", Glyph::Plane}, {"АВИАКАССЫ", Glyph::Plane},
            {"БАЗЫ ОТДЫХА", Glyph::Tree},        {"ФОТОУСЛУГИ", Glyph::Camera},
            {"ТИПОГРАФИИ", Glyph::Paper},        {"РЕКЛАМНЫЕ АГЕНТСТВА", Glyph::Paper},
            {"АТЕЛЬЕ", Glyph::Scissors},         {"РЕМОНТ ОБУВИ", Glyph::Shoe},
            {"ИЗГОТОВЛЕНИЕ КЛЮЧЕЙ", Glyph::Key}, {"РЕМОНТ БЫТОВОЙ ТЕХНИКИ", Glyph::Wrench},
            {"СВАДЕБНЫЕ САЛОНЫ", Glyph::Gem},    {"ГРУЗОПЕРЕВОЗКИ", Glyph::Truck},
            {"ЭКСПЕДИРОВАНИЕ", Glyph::Truck},    {"СКЛАДСКИЕ УСЛУГИ", Glyph::Truck},
            {"ПАССАЖИРСКИЕ ПЕРЕВОЗКИ", Glyph::Bus}, {"ТАКСИ", Glyph::Car},
            {"КУРЬЕРСКИЕ УСЛУГИ", Glyph::Gift},  {"ФЕРМЕРСКИЕ ХОЗЯЙСТВА", Glyph::Wheat},
            {"КОРМА", Glyph::Wheat},             {"СЕМЕНА, САЖЕНЦЫ", Glyph::Flower},
            {"ИГРУШКИ", Glyph::Gift},            {"ДЕТСКАЯ ОДЕЖДА", Glyph::Shirt},
            {"ДЕТСКОЕ ПИТАНИЕ", Glyph::Basket},  {"ГАЗЕТЫ", Glyph::Paper},
            {"ЖУРНАЛЫ", Glyph::Paper},           {"ТЕЛЕВИДЕНИЕ", Glyph::Screen},
            {"КУРСЫ", Glyph::Book},              {"ЯЗЫКОВЫЕ ШКОЛЫ", Glyph::Book},
            {"МАШИНОСТРОЕНИЕ", Glyph::Gear},     {"МЕТАЛЛООБРАБОТКА", Glyph::Gear},
            {"ДЕРЕВООБРАБОТКА", Glyph::Tree},    {"КИНОТЕАТРЫ", Glyph::Camera},
            {"МЕДИЦИНСКАЯ ТЕХНИКА", Glyph::Cross}, {"КОСМЕТИКА", Glyph::Flower},
        };
        // insert() replaces an existing entry, so if a rubric were listed twice the later row
        // would win.
        for (const auto& [name, glyph] : rows)
            t.insert(QString::fromUtf8(name), glyph);
        return t;
    }();
    if (const auto it = byRubric.constFind(rubric); it != byRubric.cend())
        return *it;
    static const QHash<QString, Glyph> byKind = {
        {QStringLiteral("shop"), Glyph::Bag},       {QStringLiteral("grocery"), Glyph::Basket},
        {QStringLiteral("food"), Glyph::Dish},      {QStringLiteral("bar"), Glyph::Beer},
        {QStringLiteral("canteen"), Glyph::Dish},   {QStringLiteral("auto"), Glyph::Wrench},
        {QStringLiteral("fuel"), Glyph::Pump},      {QStringLiteral("clinic"), Glyph::Cross},
        {QStringLiteral("pharmacy"), Glyph::Cross}, {QStringLiteral("dental"), Glyph::Tooth},
        {QStringLiteral("beauty"), Glyph::Scissors}, {QStringLiteral("travel"), Glyph::Plane},
        {QStringLiteral("finance"), Glyph::Coins},  {QStringLiteral("insurance"), Glyph::Shield},
        {QStringLiteral("transport"), Glyph::Truck}, {QStringLiteral("wholesale"), Glyph::Truck},
        {QStringLiteral("builder"), Glyph::Crane},  {QStringLiteral("industry"), Glyph::Gear},
        {QStringLiteral("hotel"), Glyph::Bed},      {QStringLiteral("courses"), Glyph::Book},
        {QStringLiteral("media"), Glyph::Paper},    {QStringLiteral("taxi"), Glyph::Car},
        {QStringLiteral("leisure"), Glyph::Gift},   {QStringLiteral("service"), Glyph::Wrench},
    };
    return byKind.value(kind, Glyph::Building);
}

// The painter's pen, brush and transform are restored afterwards, but render hints such as
// antialiasing are the caller's to set.
void drawGlyph(QPainter& p, const QRectF& box, Glyph g, QColor ink) {
    const double side = std::min(box.width(), box.height());
    p.save();
    // The glyph keeps its proportions by using the largest centred square. In a box of 200 by 100
    // at the origin, side is 100 and the square starts at (50, 0). Translation must come before
    // scaling, as the offsets are in the box's units.
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    p.scale(side, side);
    // The transform scales pens too: a pen one unit wide would become as wide as the whole glyph.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(shape(g));
    p.restore();
}

} // namespace vg::makedata
