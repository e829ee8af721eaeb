#pragma once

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

// The plan is drawn in local metres on an axis-parallel grid; the map turns it by a small
// angle about its centre and moves it to plausible projected coordinates.
struct Placement {
    Pt localCentre;
    Pt worldCentre;
    double angle = 0; // radians, counter-clockwise
    Pt toWorld(Pt p) const {
        const double c = std::cos(angle), s = std::sin(angle);
        const Pt d = p - localCentre;
        return {worldCentre.x + d.x * c - d.y * s, worldCentre.y + d.x * s + d.y * c};
    }
    Ring toWorld(const Ring& r) const {
        Ring out;
        out.reserve(r.size());
        for (Pt p : r)
            out.push_back(toWorld(p));
        return out;
    }
};

} // namespace vg::makedata
