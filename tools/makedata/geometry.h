#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace vg::makedata {

struct Pt {
    double x = 0;
    double y = 0;
};
inline Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
inline Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
inline Pt operator*(Pt a, double k) { return {a.x * k, a.y * k}; }

using Ring = std::vector<Pt>; // closed implicitly: the last point is not repeated
using Line = std::vector<Pt>;

inline double distanceToSegment(Pt p, Pt a, Pt b) {
    const Pt ab = b - a;
    const double len2 = ab.x * ab.x + ab.y * ab.y;
    double t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const Pt q = a + ab * t;
    return std::hypot(p.x - q.x, p.y - q.y);
}

inline double distanceToLine(Pt p, const Line& line) {
    double best = 1e300;
    for (std::size_t i = 1; i < line.size(); ++i)
        best = std::min(best, distanceToSegment(p, line[i - 1], line[i]));
    return best;
}

// A rectangle along a direction: centre c, half length along u, half width across it.
inline Ring orientedRect(Pt c, Pt u, double halfLength, double halfWidth) {
    const Pt n{-u.y, u.x};
    return {c - u * halfLength - n * halfWidth, c + u * halfLength - n * halfWidth,
            c + u * halfLength + n * halfWidth, c - u * halfLength + n * halfWidth};
}

// The plan is drawn in local metres on an axis-parallel grid; the map bends it gently (the old
// town's streets follow the river, the rest drift as streets laid out over a century do), turns
// it by a small angle about its centre and moves it to plausible projected coordinates.
struct Placement {
    Pt localCentre;
    Pt worldCentre;
    double angle = 0; // radians, counter-clockwise
    // The bend: a slow drift across the whole plan, and a swing along the river near it.
    double driftX = 0, driftY = 0, phaseX = 0, phaseY = 0, periodX = 6000, periodY = 5000;
    double riverY = 0, riverSwing = 0, riverPhase = 0, riverReach = 700;

    Pt bend(Pt p) const {
        constexpr double tau = 6.283185307179586;
        const double near = std::exp(-((p.y - riverY) / riverReach) * ((p.y - riverY) / riverReach));
        return {p.x + driftX * std::sin(tau * p.y / periodY + phaseY),
                p.y + driftY * std::sin(tau * p.x / periodX + phaseX) +
                    riverSwing * near * std::sin(tau * p.x / 2600 + riverPhase)};
    }
    Pt toWorld(Pt p) const {
        const Pt b = bend(p);
        const double c = std::cos(angle), s = std::sin(angle);
        const Pt d = b - localCentre;
        return {worldCentre.x + d.x * c - d.y * s, worldCentre.y + d.x * s + d.y * c};
    }
    // Direction of a local direction `u` at `p` on the map, radians counter-clockwise.
    double worldAngle(Pt p, Pt u) const {
        const Pt a = toWorld(p - u), b = toWorld(p + u);
        return std::atan2(b.y - a.y, b.x - a.x);
    }
    Ring toWorld(const Ring& r) const {
        Ring out;
        out.reserve(r.size());
        for (Pt p : r)
            out.push_back(toWorld(p));
        return out;
    }
};

// Points every `step` metres along each edge, so that a long straight edge bends with the plan.
inline Ring densified(const Ring& r, double step, bool closed) {
    Ring out;
    const std::size_t edges = closed ? r.size() : (r.empty() ? 0 : r.size() - 1);
    for (std::size_t i = 0; i < edges; ++i) {
        const Pt a = r[i], b = r[(i + 1) % r.size()];
        const int n = std::max(1, int(std::hypot(b.x - a.x, b.y - a.y) / step));
        for (int k = 0; k < n; ++k)
            out.push_back(a + (b - a) * (double(k) / n));
    }
    if (!closed && !r.empty())
        out.push_back(r.back());
    return out;
}

// The centre of a ring as the map holds it (bent and placed, the same points as its layer's
// polygon), by area.
inline Pt worldCentroid(const Placement& at, const Ring& plan) {
    const Ring r = densified(plan, 40, true);
    // About the first point: map coordinates are large, their products lose the centimetres.
    const Pt o = at.toWorld(r.front());
    double a = 0, cx = 0, cy = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const Pt p = at.toWorld(r[i]) - o, q = at.toWorld(r[(i + 1) % r.size()]) - o;
        const double cross = p.x * q.y - q.x * p.y;
        a += cross;
        cx += (p.x + q.x) * cross;
        cy += (p.y + q.y) * cross;
    }
    if (std::abs(a) < 1e-9)
        return at.toWorld(plan.front());
    return {o.x + cx / (3 * a), o.y + cy / (3 * a)};
}

} // namespace vg::makedata
