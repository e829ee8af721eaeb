/*
 * Geometry of map features: distance from a point for hit tests, and middles, centroids and bounds
 * for features being made. Distances read a layer's stored parts through PartList and PointRun,
 * while the other functions take plain polygons.
 */
#include "map/shape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vg::map {

namespace {

// Projects p onto the line through a and b and clamps the foot to the segment. For p (5, 3), a (0,
// 0), b (4, 0), t is 20 / 16 = 1.25, clamped to 1, so the distance is measured to b. A zero-length
// segment counts as its point.
double segmentDistance(QPointF p, QPointF a, QPointF b) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x() - (a.x() + t * dx), p.y() - (a.y() + t * dy));
}

// An empty run gives infinity, which loses every std::min in the caller.
double polylineDistance(QPointF p, const PointRun& line, bool closed) {
    double best = std::numeric_limits<double>::infinity();
    const qsizetype n = line.size();
    if (n == 1)
        return std::hypot(p.x() - line[0].x(), p.y() - line[0].y());
    for (qsizetype i = 0; i + 1 < n; ++i)
        best = std::min(best, segmentDistance(p, line[i], line[i + 1]));
    // With two points the closing edge is the one already measured. A ring that repeats its first
    // point only adds a zero-length edge here.
    if (closed && n > 2)
        best = std::min(best, segmentDistance(p, line[n - 1], line[0]));
    return best;
}

// Even-odd crossing count over every ring.
bool insideRings(const PartList& rings, QPointF p) {
    // Flipped by all rings together, so a point in a hole is flipped twice and ends up outside.
    bool inside = false;
    for (const PointRun ring : rings) {
        const qsizetype n = ring.size();
        for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
            const QPointF& a = ring[i];
            const QPointF& b = ring[j];
            // One end must be strictly above p and the other not. A vertex level with p is thus
            // not counted twice, and horizontal edges are skipped, which also keeps the division
            // from a zero divisor.
            if ((a.y() > p.y()) != (b.y() > p.y())
                && p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
                inside = !inside;
        }
    }
    return inside;
}

// Signed area and area-weighted centroid sum of one ring.
void ringMoments(const QPolygonF& ring, double& area, double& cx, double& cy) {
    area = cx = cy = 0;
    const qsizetype n = ring.size();
    if (n < 3)
        return;
    // Relative to the first vertex: map coordinates are large and products lose precision.
    const QPointF o = ring[0];
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = ring[i] - o;
        const QPointF b = ring[(i + 1) % n] - o;
        const double cross = a.x() * b.y() - b.x() * a.y();
        area += cross;
        cx += (a.x() + b.x()) * cross;
        cy += (a.y() + b.y()) * cross;
    }
    area /= 2;
    // With no area, cx and cy stay raw sums; areaCentroid() multiplies them by that zero area.
    if (area != 0) {
        cx = cx / (6 * area) + o.x();
        cy = cy / (6 * area) + o.y();
    }
}

} // namespace

// A point in a hole gets its distance to the nearest edge. A shape without parts gives infinity.
double distanceToShape(const Shape& shape, QPointF p) {
    if (shape.kind == ShapeKind::Area && insideRings(shape.parts, p))
        return 0;
    double best = std::numeric_limits<double>::infinity();
    for (const PointRun part : shape.parts)
        best = std::min(best, polylineDistance(p, part, shape.kind == ShapeKind::Area));
    return best;
}

// Walks half the total length, gaps between parts not counted. With parts 4 and 6 long, half is 5:
// the first part uses up 4, and the middle lies 1 into the second. Without any length, the first
// point found is returned.
QPointF lineMiddle(const std::vector<QPolygonF>& parts) {
    double total = 0;
    for (const QPolygonF& part : parts)
        for (qsizetype i = 0; i + 1 < part.size(); ++i)
            total += std::hypot(part[i + 1].x() - part[i].x(), part[i + 1].y() - part[i].y());
    double half = total / 2;
    for (const QPolygonF& part : parts) {
        for (qsizetype i = 0; i + 1 < part.size(); ++i) {
            const QPointF a = part[i], b = part[i + 1];
            const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
            if (len > 0 && half <= len) {
                const double t = half / len;
                return a + (b - a) * t;
            }
            half -= len;
        }
    }
    for (const QPolygonF& part : parts)
        if (!part.isEmpty())
            return part.first();
    return {};
}

QPointF areaCentroid(const std::vector<QPolygonF>& outerRings, const std::vector<QPolygonF>& holes) {
    double sumA = 0, sumX = 0, sumY = 0;
    auto add = [&](const QPolygonF& ring, double sign) {
        double a, cx, cy;
        ringMoments(ring, a, cx, cy);
        // The sign comes from the ring's role and not its winding, so rings may run either way
        // round. An outer ring of area 100 centred at x = 5 with a hole of 4 at x = 8 gives (500 -
        // 32) / 96 = 4.875.
        a = std::abs(a) * sign;
        sumA += a;
        sumX += a * cx;
        sumY += a * cy;
    };
    for (const QPolygonF& r : outerRings)
        add(r, 1);
    for (const QPolygonF& r : holes)
        add(r, -1);
    if (std::abs(sumA) > 0)
        return {sumX / sumA, sumY / sumA};
    // Degenerate rings: the middle of their bounds.
    return boundsOf(outerRings).center();
}

QRectF boundsOf(const std::vector<QPolygonF>& parts) {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
    double x1 = -x0, y1 = -x0;
    for (const QPolygonF& part : parts)
        for (const QPointF& p : part) {
            x0 = std::min(x0, p.x());
            y0 = std::min(y0, p.y());
            x1 = std::max(x1, p.x());
            y1 = std::max(y1, p.y());
        }
    // The limits start inverted and stay so when there was no point at all. A single point passes
    // and gives a zero-sized rectangle at its place.
    if (x0 > x1)
        return {};
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

} // namespace vg::map
