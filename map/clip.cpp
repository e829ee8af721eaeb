/*
 * Cuts lines and rings to a rectangle in two different ways. A polyline is cut segment by segment
 * and may fall into several open pieces. A ring is cut by one side of the rectangle after another,
 * each pass feeding the next, and stays a single ring. Points on the border count as inside.
 */
#include "map/clip.h"

namespace vg::map {

namespace {

// Liang-Barsky: the part of segment a-b inside r as parameters t0 <= t1; false when none.
bool clipSegment(QPointF a, QPointF b, const QRectF& r, double& t0, double& t1) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    t0 = 0;
    t1 = 1;
    // One entry per side: left, right, top, bottom. A negative p means the segment runs inwards
    // across that side, a positive one outwards. Zero means it is parallel, and then q alone tells
    // whether it lies outside.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        // Inward crossings raise t0 and outward ones lower t1. For a segment from (-5,5) to (15,5)
        // and x from 0 to 10, the left side gives 0.25 and the right side 0.75.
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1)
                return false;
            if (t > t0)
                t0 = t;
        } else {
            if (t < t0)
                return false;
            if (t < t1)
                t1 = t;
        }
    }
    return true;
}

enum class Side { Left, Right, Top, Bottom };

bool inside(QPointF p, Side s, const QRectF& r) {
    switch (s) {
    case Side::Left: return p.x() >= r.left();
    case Side::Right: return p.x() <= r.right();
    case Side::Top: return p.y() >= r.top();
    case Side::Bottom: return p.y() <= r.bottom();
    }
    return true;
}

// Called only when a and b lie on different sides of the border, so the divisor is never zero.
QPointF crossing(QPointF a, QPointF b, Side s, const QRectF& r) {
    double t = 0;
    switch (s) {
    case Side::Left: t = (r.left() - a.x()) / (b.x() - a.x()); break;
    case Side::Right: t = (r.right() - a.x()) / (b.x() - a.x()); break;
    case Side::Top: t = (r.top() - a.y()) / (b.y() - a.y()); break;
    case Side::Bottom: t = (r.bottom() - a.y()) / (b.y() - a.y()); break;
    }
    QPointF p = a + (b - a) * t;
    // Exactly on the side, whatever the rounding.
    if (s == Side::Left) p.setX(r.left());
    if (s == Side::Right) p.setX(r.right());
    if (s == Side::Top) p.setY(r.top());
    if (s == Side::Bottom) p.setY(r.bottom());
    return p;
}

void clipSide(const QPolygonF& in, Side s, const QRectF& r, QPolygonF& out) {
    out.clear();
    const qsizetype n = in.size();
    if (n == 0)
        return;
    // Starting from the last point treats the closing edge like the others, so the ring need not
    // repeat its first point.
    QPointF prev = in[n - 1];
    bool prevIn = inside(prev, s, r);
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF cur = in[i];
        const bool curIn = inside(cur, s, r);
        // The crossing goes in before the current point to keep the order along the ring. An edge
        // going out adds only the crossing, an edge coming in adds both.
        if (curIn != prevIn)
            out.append(crossing(prev, cur, s, r));
        if (curIn)
            out.append(cur);
        prev = cur;
        prevIn = curIn;
    }
}

} // namespace

void clipPolyline(const QPolygonF& line, const QRectF& r, std::vector<QPolygonF>& out) {
    QPolygonF piece;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line[i], b = line[i + 1];
        double t0, t1;
        if (!clipSegment(a, b, r, t0, t1)) {
            if (piece.size() >= 2)
                out.push_back(std::move(piece));
            // A moved-from polygon has no promised content, so it is replaced by an empty one
            // before reuse.
            piece = QPolygonF();
            continue;
        }
        // Ends that were not cut are taken as they are, free of rounding.
        const QPointF from = t0 > 0 ? a + (b - a) * t0 : a;
        const QPointF to = t1 < 1 ? a + (b - a) * t1 : b;
        // Only a new piece needs its starting point; otherwise the previous segment has already
        // added it.
        if (piece.isEmpty())
            piece.append(from);
        piece.append(to);
        if (t1 < 1) { // leaves the rectangle
            out.push_back(std::move(piece));
            piece = QPolygonF();
        }
    }
    if (piece.size() >= 2)
        out.push_back(std::move(piece));
}

void clipRing(const QPolygonF& ring, const QRectF& r, QPolygonF& out) {
    // One pair of buffers per thread: threads do not disturb each other, and the memory can be
    // reused between calls. The passes alternate between them because clipSide() clears its output
    // before reading its input.
    thread_local QPolygonF a, b;
    clipSide(ring, Side::Left, r, a);
    clipSide(a, Side::Right, r, b);
    clipSide(b, Side::Top, r, a);
    clipSide(a, Side::Bottom, r, out);
    // Fewer than three points enclose no area.
    if (out.size() < 3)
        out.clear();
}

} // namespace vg::map
