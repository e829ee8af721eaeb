#include "city.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace vg::makedata {
namespace {

// The plan of a Russian regional city: a round square in the old centre, whose streets follow
// the river; radial avenues that become highways out of town; ring roads between districts;
// each district with a street grid of its own turn and grain (superblocks of panel houses,
// lanes of wooden houses, big plots of industry along the railway, dachas at the edge).

constexpr double kPi = std::numbers::pi;
constexpr double kOutskirts = 1500; // the highways and the railway run this far past the town
constexpr double kStep = 8;         // metres between the samples a street is traced by
constexpr double kAvenueHw = 15, kRingHw = 10, kHighwayHw = 10;

double dot(Pt a, Pt b) { return a.x * b.x + a.y * b.y; }
double cross(Pt a, Pt b) { return a.x * b.y - a.y * b.x; }
double norm(Pt a) { return std::hypot(a.x, a.y); }
Pt unit(Pt a) {
    const double l = norm(a);
    return l > 1e-12 ? a * (1 / l) : Pt{1, 0};
}
Pt perp(Pt u) { return {-u.y, u.x}; }
Pt turned(Pt u, double rad) {
    const double c = std::cos(rad), s = std::sin(rad);
    return {u.x * c - u.y * s, u.x * s + u.y * c};
}
Pt polar(double a) { return {std::cos(a), std::sin(a)}; }
double angleOf(Pt p) {
    const double a = std::atan2(p.y, p.x);
    return a < 0 ? a + 2 * kPi : a;
}

double segmentsDistance(Pt a, Pt b, Pt c, Pt d) {
    const double d1 = cross(b - a, c - a), d2 = cross(b - a, d - a);
    const double d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return 0;
    return std::min({distanceToSegment(a, c, d), distanceToSegment(b, c, d), distanceToSegment(c, a, b),
                     distanceToSegment(d, a, b)});
}

double lengthOf(const Line& l) {
    double s = 0;
    for (std::size_t i = 1; i < l.size(); ++i)
        s += norm(l[i] - l[i - 1]);
    return s;
}

// Point and direction at arc length `s` along a line.
std::pair<Pt, Pt> along(const Line& l, double s) {
    for (std::size_t i = 1; i < l.size(); ++i) {
        const double seg = norm(l[i] - l[i - 1]);
        if (s <= seg || i + 1 == l.size()) {
            const Pt u = unit(l[i] - l[i - 1]);
            return {l[i - 1] + u * std::clamp(s, 0.0, seg), u};
        }
        s -= seg;
    }
    return {l.front(), {1, 0}};
}

Ring blob(Rng& rng, Pt c, double r, int vertices) {
    Ring ring;
    const double p1 = rng.uniform(0, 6.28), p2 = rng.uniform(0, 6.28);
    for (int i = 0; i < vertices; ++i) {
        const double a = 2 * kPi * i / vertices;
        const double rr = r * (1 + 0.18 * std::sin(3 * a + p1) + 0.1 * std::sin(5 * a + p2) +
                               rng.uniform(-0.04, 0.04));
        ring.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
    }
    return ring;
}

// A wood as a survey draws it: lobes and bays of every size, a ragged edge, drawn out one
// way; within 1.3 r of its centre.
Ring wood(Rng& rng, Pt c, double r) {
    constexpr int vertices = 96;
    std::array<double, 9> amp{}, phase{};
    for (std::size_t k = 2; k < amp.size(); ++k) {
        amp[k] = rng.uniform(0.2, 1.0) * 0.3 / std::pow(double(k), 0.8);
        phase[k] = rng.uniform(0, 6.28);
    }
    const double stretch = rng.uniform(1.0, 1.3), turn = rng.uniform(0, kPi);
    Ring ring;
    double jitter = 0;
    for (int i = 0; i < vertices; ++i) {
        const double a = 2 * kPi * i / vertices;
        double f = 1;
        for (std::size_t k = 2; k < amp.size(); ++k)
            f += amp[k] * std::sin(double(k) * a + phase[k]);
        // The edge wanders from one vertex to the next: clearings, spurs of trees.
        jitter = 0.6 * jitter + rng.uniform(-0.09, 0.09);
        f = std::clamp(f + jitter, 0.45, 1.3);
        const Pt q = turned(Pt{std::cos(a) * stretch, std::sin(a) / stretch} * (r * f), turn);
        ring.push_back(c + q * (std::min(1.0, 1.3 * r / std::max(1.0, norm(q)))));
    }
    return ring;
}

// The area of a street: its axis widened to both sides, a little past its ends so that it
// closes over the street it meets.
Ring roadRing(const Line& l, double hw) {
    Line axis = l;
    if (axis.size() >= 2) {
        axis.front() = axis.front() - unit(axis[1] - axis[0]) * hw;
        axis.back() = axis.back() + unit(axis.back() - axis[axis.size() - 2]) * hw;
    }
    Ring left, right;
    for (std::size_t i = 0; i < axis.size(); ++i) {
        const Pt in = i > 0 ? unit(axis[i] - axis[i - 1]) : unit(axis[1] - axis[0]);
        const Pt out = i + 1 < axis.size() ? unit(axis[i + 1] - axis[i]) : in;
        const Pt n = unit(perp(in) + perp(out));
        const double k = std::min(1 / std::max(0.3, dot(n, perp(in))), 2.5);
        left.push_back(axis[i] + n * (hw * k));
        right.push_back(axis[i] - n * (hw * k));
    }
    left.insert(left.end(), right.rbegin(), right.rend());
    return left;
}

// What stands where: capsules (a segment widened by a radius) in a grid of cells.
enum : unsigned { kRoad = 1, kHouse = 2, kWater = 4, kRail = 8, kGreen = 16, kDrive = 32, kPaved = 64, kLink = 128, kMajor = 256 };

struct Item {
    Pt a, b;
    double r;
    unsigned layer;
    int street; // of a road
    double s0;  // arc length of the street at a
};

class Occupancy {
public:
    explicit Occupancy(double half) : half_(half), n_(int(2 * half / kCell) + 1), cells_(std::size_t(n_) * std::size_t(n_)) {}

    void add(Pt a, Pt b, double r, unsigned layer, int street = -1, double s0 = 0) {
        const int id = int(items_.size());
        items_.push_back({a, b, r, layer, street, s0});
        visit(a, b, r, [&](int cell) {
            cells_[std::size_t(cell)].push_back(id);
            return false;
        });
    }
    bool hits(Pt a, Pt b, double r, unsigned layers) const {
        return visit(a, b, r, [&](int cell) {
            for (int id : cells_[std::size_t(cell)]) {
                const Item& it = items_[std::size_t(id)];
                if ((it.layer & layers) && segmentsDistance(a, b, it.a, it.b) < r + it.r)
                    return true;
            }
            return false;
        });
    }
    // The nearest item of `layers` that `ok` accepts within `reach` of p, or -1.
    int nearest(Pt p, double reach, unsigned layers, const std::function<bool(const Item&)>& ok) const {
        for (double r = std::min(reach, 120.0);; r = std::min(reach, r * 2)) {
            int best = -1;
            double bestD = r;
            visit(p, p, r, [&](int cell) {
                for (int id : cells_[std::size_t(cell)]) {
                    const Item& it = items_[std::size_t(id)];
                    if (!(it.layer & layers) || !ok(it))
                        continue;
                    const double d = distanceToSegment(p, it.a, it.b);
                    if (d < bestD) {
                        bestD = d;
                        best = id;
                    }
                }
                return false;
            });
            if (best >= 0 || r >= reach)
                return best;
        }
    }
    const Item& item(int id) const { return items_[std::size_t(id)]; }

private:
    static constexpr double kCell = 50;
    int index(double v) const { return std::clamp(int((v + half_) / kCell), 0, n_ - 1); }
    template <class F> bool visit(Pt a, Pt b, double r, F f) const {
        const int x0 = index(std::min(a.x, b.x) - r), x1 = index(std::max(a.x, b.x) + r);
        const int y0 = index(std::min(a.y, b.y) - r), y1 = index(std::max(a.y, b.y) + r);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (f(y * n_ + x))
                    return true;
        return false;
    }
    double half_;
    int n_;
    std::vector<std::vector<int>> cells_;
    std::vector<Item> items_;
};

// Houses of a district: width along the street, depth, gap between, setback from the road,
// rows (a second row stands in the yard behind the first).
struct HouseRow {
    double wMin, wMax, dMin, dMax, gapMin, gapMax, setback;
    int rows;
};

HouseRow houseRowOf(Zone z) {
    switch (z) {
    case Zone::Centre:
        return {16, 40, 12, 18, 0, 9, 3, 2};
    case Zone::Panel:
        return {60, 110, 12, 14, 35, 80, 16, 1};
    case Zone::Private:
        return {8, 13, 8, 11, 10, 20, 5, 1};
    case Zone::Industrial:
        return {40, 110, 24, 50, 20, 45, 12, 1};
    case Zone::Dacha:
        return {4.5, 7, 4.5, 6.5, 10, 16, 4, 1};
    case Zone::None:
        break;
    }
    return {8, 12, 8, 10, 22, 70, 8, 1}; // a village along a highway
}

struct River {
    double y0 = 0, a1 = 0, l1 = 1, p1 = 0, a2 = 0, l2 = 1, p2 = 0, hw = 55;
    double y(double x) const {
        return y0 + a1 * std::sin(2 * kPi * x / l1 + p1) + a2 * std::sin(2 * kPi * x / l2 + p2);
    }
    double halfWidthAt(double x) const { return hw + 8 * std::sin(2 * kPi * x / 1700); }
};

struct Circle {
    Pt c;
    double r;
};

struct PStreet {
    Line line;
    StreetKind kind = StreetKind::Street;
    double hw = 6;
    Zone zone = Zone::None; // None: a through road whose houses follow the districts it crosses
    bool frontage = true;
    bool bridges = false; // crosses the river
    const char* stem = nullptr;
    int district = -1;
};

struct District {
    Zone zone = Zone::None;
    Pt u{1, 0};
    double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300; // bounds in its frame
    std::vector<double> us, vs; // its grid: cross lines along u, long lines along v
    std::vector<double> tiltU, tiltV; // each line's turn off the grid, radians
    Pt m;                             // the middle of its bounds
    // The long line j and the cross line i: a point on each and its direction.
    Pt longAt(std::size_t j) const { return m + perp(u) * (vs[j] - dot(m, perp(u))); }
    Pt longDir(std::size_t j) const { return turned(u, tiltV[j]); }
    Pt crossAt(std::size_t i) const { return m + u * (us[i] - dot(m, u)); }
    Pt crossDir(std::size_t i) const { return turned(perp(u), tiltU[i]); }
    // Parameter along cross line i (from crossAt) where it meets long line j.
    double meet(std::size_t i, std::size_t j, double shift = 0) const {
        const Pt q = crossAt(i) + u * shift, p = longAt(j), a = longDir(j), b = crossDir(i);
        return cross(a, p - q) / cross(a, b);
    }
    Pt corner(std::size_t i, std::size_t j) const { return crossAt(i) + crossDir(i) * meet(i, j); }
    double hw = 6;
};

struct Where {
    int district = -1;
    bool band = false; // beside a through road, on the side of `district`
    double roadDist = 0, roadHw = 0;
};

struct Candidate {
    int street;
    int side; // +1 left of the street's direction (odd numbers), -1 right (even)
    double t; // along the street
    Ring ring;
    Pt centre;
    Zone zone;
    bool yard = false;
    bool keep = false; // kept whatever the number of buildings (the station)
    bool main = false; // on a through road: kept before the lanes' houses
};

struct Block {
    int district;
    Pt c, u;
    double hu, hv; // half sizes inside its streets
    double lu = 0, lv = 0; // half sizes of its driveway loop, 0 for none
    std::array<Pt, 4> q{}; // its corners on the streets' axes
    // Inside the block at least `inset` from the axes of its streets.
    bool holds(Pt p, double inset) const {
        double area = 0;
        for (int k = 0; k < 4; ++k)
            area += cross(q[std::size_t(k)], q[std::size_t((k + 1) % 4)]);
        const double sign = area > 0 ? 1 : -1;
        for (int k = 0; k < 4; ++k) {
            const Pt a = q[std::size_t(k)], b = q[std::size_t((k + 1) % 4)];
            if (sign * cross(b - a, p - a) / norm(b - a) < inset)
                return false;
        }
        return true;
    }
};

// Cells of built-up ground on a square grid about the centre.
struct GroundGrid {
    GroundGrid(double extent, double cellSize)
        : cell(cellSize), e(extent), n(int(2 * extent / cellSize) + 1), m(std::size_t(n) * std::size_t(n), 0) {}
    char& at(int x, int y) { return m[std::size_t(y) * std::size_t(n) + std::size_t(x)]; }
    char at(int x, int y) const { return m[std::size_t(y) * std::size_t(n) + std::size_t(x)]; }
    bool on(int x, int y) const { return x >= 0 && y >= 0 && x < n && y < n && at(x, y); }
    Pt centre(int x, int y) const { return {-e + (x + 0.5) * cell, -e + (y + 0.5) * cell}; }
    double cell, e;
    int n;
    std::vector<char> m;
};

// Each piece of ground (cells joined by a side) gets a number; -1 off the ground.
std::vector<int> numberPieces(const GroundGrid& g, int& pieces) {
    const int n = g.n;
    std::vector<int> piece(g.m.size(), -1);
    pieces = 0;
    std::vector<int> stack;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!g.at(x, y) || piece[std::size_t(y) * std::size_t(n) + std::size_t(x)] >= 0)
                continue;
            stack.push_back(y * n + x);
            piece[std::size_t(y) * std::size_t(n) + std::size_t(x)] = pieces;
            while (!stack.empty()) {
                const int c = stack.back();
                stack.pop_back();
                const int cx = c % n, cy = c / n;
                const int next[4][2] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
                for (auto [nx, ny] : next) {
                    if (!g.on(nx, ny))
                        continue;
                    int& l = piece[std::size_t(ny) * std::size_t(n) + std::size_t(nx)];
                    if (l < 0) {
                        l = pieces;
                        stack.push_back(ny * n + nx);
                    }
                }
            }
            ++pieces;
        }
    return piece;
}

// A traced loop of grid vertices as a ring of its corners, each corner cut at 45 degrees, so
// that a staircase of cells becomes a slope.
Ring cornersCut(const std::vector<Pt>& loop, double cell) {
    Ring ring;
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const Pt a = loop[(k + loop.size() - 1) % loop.size()], b = loop[k], c = loop[(k + 1) % loop.size()];
        if (std::abs(cross(b - a, c - b)) > 1e-6)
            ring.push_back(b);
    }
    Ring cut;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const Pt a = ring[(k + ring.size() - 1) % ring.size()], b = ring[k], c = ring[(k + 1) % ring.size()];
        cut.push_back(b + unit(a - b) * std::min(cell / 2, norm(a - b) / 2));
        cut.push_back(b + unit(c - b) * std::min(cell / 2, norm(c - b) / 2));
    }
    return ring.size() >= 4 ? cut : Ring{};
}

// Each piece of ground as one polygon: its outline and its holes, traced along the cells'
// edges with the piece on the left; the outline first.
std::vector<std::vector<Ring>> outlineGround(const GroundGrid& g) {
    const int n = g.n;
    int pieces = 0;
    const std::vector<int> piece = numberPieces(g, pieces);
    struct Edge {
        int from, to, piece;
        bool used = false;
    };
    std::vector<Edge> edges;
    const int w = n + 1; // vertices per row
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!g.at(x, y))
                continue;
            const int l = piece[std::size_t(y) * std::size_t(n) + std::size_t(x)];
            if (!g.on(x, y - 1))
                edges.push_back({y * w + x, y * w + x + 1, l});
            if (!g.on(x + 1, y))
                edges.push_back({y * w + x + 1, (y + 1) * w + x + 1, l});
            if (!g.on(x, y + 1))
                edges.push_back({(y + 1) * w + x + 1, (y + 1) * w + x, l});
            if (!g.on(x - 1, y))
                edges.push_back({(y + 1) * w + x, y * w + x, l});
        }
    std::vector<std::pair<int, int>> out; // (vertex, edge), sorted by vertex
    for (std::size_t i = 0; i < edges.size(); ++i)
        out.push_back({edges[i].from, int(i)});
    std::sort(out.begin(), out.end());
    auto vertex = [&](int v) {
        const int row = v / w;
        return Pt{-g.e + (v % w) * g.cell, -g.e + row * g.cell};
    };
    std::vector<std::vector<Ring>> mask(static_cast<std::size_t>(pieces));
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (edges[i].used)
            continue;
        std::vector<Pt> loop;
        int cur = int(i);
        while (!edges[std::size_t(cur)].used) {
            Edge& ed = edges[std::size_t(cur)];
            ed.used = true;
            loop.push_back(vertex(ed.from));
            // Where two pieces meet at a corner, keep to the piece's own cell: turn left.
            const int dx = ed.to % w - ed.from % w, dy = ed.to / w - ed.from / w;
            int pick = -1;
            for (auto it = std::lower_bound(out.begin(), out.end(), std::make_pair(ed.to, -1));
                 it != out.end() && it->first == ed.to; ++it) {
                const Edge& o = edges[std::size_t(it->second)];
                if (o.used)
                    continue;
                const int ox = o.to % w - o.from % w, oy = o.to / w - o.from / w;
                if (pick < 0 || dx * oy - dy * ox > 0)
                    pick = it->second;
            }
            if (pick < 0)
                break;
            cur = pick;
        }
        Ring cut = cornersCut(loop, g.cell);
        if (!cut.empty())
            mask[std::size_t(edges[i].piece)].push_back(std::move(cut));
    }
    auto area = [](const Ring& r) {
        double a = 0;
        for (std::size_t k = 0; k < r.size(); ++k)
            a += cross(r[k], r[(k + 1) % r.size()]);
        return a / 2;
    };
    for (std::vector<Ring>& rings : mask)
        std::stable_sort(rings.begin(), rings.end(), [&](const Ring& a, const Ring& b) { return area(a) > area(b); });
    mask.erase(std::remove_if(mask.begin(), mask.end(), [](const std::vector<Ring>& r) { return r.empty(); }), mask.end());
    return mask;
}

class Planner {
public:
    Planner(Rng rng, double radius, bool variants)
        : rng_(rng), variants_(variants), R_(radius), occ_(radius * 1.8 + kOutskirts + 3000) {}
    void lay();
    std::size_t candidates() const { return cands_.size(); }
    double radius() const { return R_; } // as laid out: a town has a least size
    City finish(int buildings);

private:
    struct Numbers {
        std::vector<int> number;     // of each house kept, 0 for none
        std::vector<QString> letter; // "а" after a number taken from the house in front
    };
    // Rings are ellipses drawn out along the river, their radius wavering; the outer edge
    // wavers most.
    double ringRadius(int b, double theta) const {
        const std::size_t i = std::size_t(b);
        const double c = std::cos(theta) / stretch_, s = std::sin(theta) * stretch_;
        double r = base_[i] + amp_[i] * std::sin(waves_[i] * theta + phase_[i]);
        if (b == nb_)
            r += amp_[i] * 0.6 * std::sin((waves_[i] + 2) * theta + 2 * phase_[i]);
        return r / std::hypot(c, s);
    }
    int sectorOf(double theta) const {
        int k = int(theta_.size()) - 1;
        for (std::size_t i = 0; i < theta_.size(); ++i)
            if (theta_[i] <= theta)
                k = int(i);
        return k;
    }
    // The main line sways through the town and curves away on either side of it, as a line
    // laid round the hills does.
    double railX(double y) const {
        const double past = std::max(0.0, std::abs(y) - 0.9 * R_);
        return railX0_ + railSlope_ * y + 0.06 * R_ * std::sin(y / (0.8 * R_) + railPhase_) +
               (y > 0 ? railBendN_ : railBendS_) * past * past / (1.2 * R_);
    }
    double outerR(double theta) const { return ringRadius(nb_, theta); }
    // The old town's streets follow the bends of the river, the nearer the more.
    Pt centreWarp(Pt p) const {
        const double y0 = river_.y(0);
        const double k = (p.y - y0) / sigma_;
        return {p.x, p.y + (river_.y(p.x) - y0) * std::exp(-k * k)};
    }
    bool wet(Pt p) const { return occ_.hits(p, p, 0, kWater); }
    Where where(Pt p, bool bands = true) const;
    bool blockedForStreet(Pt p, bool crossWater, double hw) const {
        return occ_.hits(p, p, hw + 2, kRail | kGreen | kPaved | (crossWater ? 0u : unsigned(kWater))) ||
               occ_.hits(p, p, 1, kLink);
    }
    bool circleClear(Pt c, double r) const;

    void layFrame();
    void measureDistricts();
    void layGreens();
    void layThroughRoads();
    void layStation();
    void settleLanes(const std::vector<int>& order, const std::vector<int>& number);
    void layGrid(int d);
    void layLine(int d, const std::function<Pt(double)>& at, double s0, double s1, StreetKind kind, double hw,
                 bool crossWater, double minLen, double maxLen, unsigned extra = 0, const char* stem = nullptr);
    int addStreet(PStreet s, unsigned extra = 0);
    void layYards();
    void build();
    void frontage(int street, int side, bool yard);
    bool tryHouse(int street, int side, double t, Pt c, Pt dir, double w, double d, Zone z, bool yard);
    bool tryLoose(Pt c, Pt dir, double w, double d, Zone z, bool yard);
    void interior(const Block& b);

    std::vector<int> chooseHouses(int buildings);
    Numbers numberHouses(const std::vector<int>& order);
    void nameStreets(City& city);
    void placeLabels(const PStreet& p, MapStreet& m) const;
    void placeHouses(City& city, const std::vector<int>& order, const Numbers& numbers);
    GroundGrid groundOf(const City& city) const;
    void layRoadAreas(City& city) const;
    void nameTheMap(City& city) const;
    void layBridges(City& city) const;

    Rng rng_;
    bool variants_;
    double R_;
    Occupancy occ_;
    River river_;
    double sigma_ = 600;
    double stretch_ = 1.25;
    double hubR_ = 80; // a square some 160 m across, room for houses between the avenues
    double rc_ = 0; // the centre's radius
    int nb_ = 1;    // rings of districts outside the centre
    std::vector<double> base_, amp_, phase_, waves_; // ring roads 0 (round the centre) .. nb_ (the edge)
    std::vector<double> theta_;                       // the avenues' directions, ascending
    struct Dachas {
        Pt c;
        double r, phase;
        int district;
        Pt highway; // the direction of the highway it lies by
        bool contains(Pt p) const {
            const Pt d = p - c;
            return norm(d) < r * (1 + 0.15 * std::sin(3 * angleOf(d) + phase));
        }
    };
    std::vector<Dachas> dachas_; // gardens out of town, each beside a highway
    double dachaW_ = 500;
    double far_ = 0; // the plan's half extent
    std::vector<std::vector<int>> cells_; // [sector][ring 1..nb_] -> district
    std::vector<std::vector<char>> ringOn_; // [ring][sector]: its road is there
    int industrial_ = -1;
    double railX0_ = 0, railSlope_ = 0, railPhase_ = 0, indW_ = 400;
    double railBendN_ = 0, railBendS_ = 0; // how the line curves away past the town
    std::vector<District> districts_;
    std::vector<PStreet> streets_;
    std::vector<Block> blocks_;
    std::vector<Candidate> cands_;
    std::vector<Circle> greens_;
    std::vector<Ring> forests_, water_;
    std::vector<Line> railways_;
    std::vector<City::Road> extraRoads_;
    std::vector<City::Place> places_;
    int hubStreet_ = -1;
    std::vector<int> stationRoad_; // streets whose road is not their widened axis
};

constexpr double kAvenueBand = 50, kRingBand = 38;

Where Planner::where(Pt p, bool bands) const {
    Where w;
    const double r = norm(p);
    if (r < hubR_ + 55)
        return w; // the central square and the houses round it
    const double th = angleOf(p);
    if (bands) {
        for (double a : theta_) {
            const Pt u = polar(a);
            const double d = std::abs(cross(u, p));
            if (dot(u, p) > hubR_ && d < kAvenueBand) {
                w.band = true;
                w.roadDist = d;
                w.roadHw = kAvenueHw;
                break;
            }
        }
        const std::size_t sector = std::size_t(sectorOf(th));
        for (int b = 0; b <= nb_ && !w.band; ++b) {
            if (b == nb_ || !ringOn_[std::size_t(b)][sector])
                continue;
            const double d = std::abs(r - ringRadius(b, th));
            if (d < kRingBand) {
                w.band = true;
                w.roadDist = d;
                w.roadHw = kRingHw;
            }
        }
    }
    if (r < ringRadius(0, th)) {
        w.district = 0;
    } else if (r > outerR(th)) {
        for (const Dachas& d : dachas_)
            if (d.contains(p))
                w.district = d.district;
    } else {
        const double dx = p.x - railX(p.y);
        if (dx > 30 && dx < indW_) {
            w.district = industrial_;
        } else {
            int b = 1;
            while (b < nb_ && r > ringRadius(b, th))
                ++b;
            w.district = cells_[std::size_t(sectorOf(th))][std::size_t(b)];
        }
    }
    return w;
}

void Planner::lay() {
    layFrame();
    measureDistricts();
    layGreens();
    layThroughRoads();
    layStation();
    for (int d = 0; d < int(districts_.size()); ++d)
        layGrid(d);
    layYards();
    build();
}

void Planner::layFrame() {
    rc_ = std::clamp(0.24 * R_, 650.0, 1500.0);
    R_ = std::max(R_, rc_ + 450);
    base_ = {rc_};
    amp_ = {0.06 * rc_};
    waves_ = {3};
    phase_ = {rng_.uniform(0, 6.28)};
    for (double r = rc_; r < R_ - 1;) {
        double w = rng_.uniform(1000, 1500);
        if (R_ - r - w < 600)
            w = R_ - r;
        r += w;
        base_.push_back(r);
        amp_.push_back(rng_.uniform(40, 110));
        waves_.push_back(rng_.range(2, 3));
        phase_.push_back(rng_.uniform(0, 6.28));
    }
    nb_ = int(base_.size()) - 1;
    if (nb_ > 0) {
        amp_.back() = std::min(0.13 * base_.back(), 0.45 * (base_.back() - base_[base_.size() - 2]));
        waves_.back() = rng_.range(3, 4);
    }
    stretch_ = rng_.uniform(1.15, 1.35);
    dachaW_ = std::clamp(0.12 * R_, 300.0, 900.0);

    river_.a1 = std::clamp(0.05 * R_, 60.0, 300.0);
    river_.l1 = std::clamp(1.1 * R_, 2600.0, 9000.0);
    river_.a2 = 0.3 * river_.a1;
    river_.l2 = 0.37 * river_.l1;
    river_.p1 = rng_.uniform(0, 6.28);
    river_.p2 = rng_.uniform(0, 6.28);
    river_.hw = std::clamp(40 + R_ / 250, 45.0, 75.0);
    river_.y0 = 0;
    river_.y0 = -0.42 * rc_ - river_.y(0);
    sigma_ = 0.8 * rc_;

    // Avenues, never along the river.
    const int n = R_ < 2200 ? 3 : R_ < 5000 ? 4 : R_ < 9000 ? 5 : 6;
    const double a0 = rng_.uniform(0, 2 * kPi);
    for (int k = 0; k < n; ++k) {
        double a = a0 + 2 * kPi * k / n + rng_.uniform(-0.15, 0.15) * 2 * kPi / n;
        if (std::abs(std::sin(a)) < 0.42)
            a += (std::cos(a) * std::sin(a) >= 0 ? 1 : -1) * 0.45;
        a = std::fmod(std::fmod(a, 2 * kPi) + 2 * kPi, 2 * kPi);
        theta_.push_back(a);
    }
    std::sort(theta_.begin(), theta_.end());

    railX0_ = rc_ + rng_.uniform(250, 450);
    railSlope_ = rng_.uniform(-0.15, 0.15);
    railPhase_ = rng_.uniform(0, 6.28);
    railBendN_ = (rng_.chance(0.5) ? 1 : -1) * rng_.uniform(0.5, 0.9);
    railBendS_ = (rng_.chance(0.5) ? 1 : -1) * rng_.uniform(0.5, 0.9);
    indW_ = std::clamp(0.1 * R_, 300.0, 800.0);

    District centre;
    centre.zone = Zone::Centre;
    centre.hw = 7;
    districts_.push_back(centre);
    cells_.assign(std::size_t(n), std::vector<int>(std::size_t(nb_) + 1, -1));
    ringOn_.assign(std::size_t(nb_) + 1, std::vector<char>(std::size_t(n), 1));
    int panels = 0, privates = 0;
    for (int k = 0; k < n; ++k) {
        const double a1 = theta_[std::size_t(k)];
        const double a2 = k + 1 < n ? theta_[std::size_t(k) + 1] : theta_[0] + 2 * kPi;
        for (int b = 1; b <= nb_; ++b) {
            // Now and then a district runs on across the ring further out: no ring road there.
            if (b >= 2 && rng_.chance(0.4)) {
                ringOn_[std::size_t(b) - 1][std::size_t(k)] = 0;
                cells_[std::size_t(k)][std::size_t(b)] = cells_[std::size_t(k)][std::size_t(b) - 1];
                continue;
            }
            District d;
            const double p = b == 1 ? 0.5 : b == 2 ? 0.55 : 0.35;
            d.zone = rng_.chance(p) ? Zone::Panel : Zone::Private;
            d.u = polar((a1 + a2) / 2 + rng_.uniform(-0.5, 0.5));
            (d.zone == Zone::Panel ? panels : privates)++;
            cells_[std::size_t(k)][std::size_t(b)] = int(districts_.size());
            districts_.push_back(d);
        }
    }
    // A city has both.
    if (panels == 0)
        districts_[std::size_t(cells_[0][1])].zone = Zone::Panel;
    if (privates == 0 && n > 1)
        districts_[std::size_t(cells_[std::size_t(n) - 1][std::size_t(nb_)])].zone = Zone::Private;
    for (District& d : districts_)
        d.hw = d.zone == Zone::Panel ? 11 : d.zone == Zone::Private ? 5 : d.hw;

    District ind;
    ind.zone = Zone::Industrial;
    ind.u = unit({railSlope_, 1});
    ind.hw = 8;
    industrial_ = int(districts_.size());
    districts_.push_back(ind);

    const int gardens = std::max(1, int(std::lround(n * 0.6)));
    for (int tries = 0; tries < 40 && int(dachas_.size()) < gardens; ++tries) {
        const double a = theta_[std::size_t(rng_.range(0, n - 1))];
        const Pt u = polar(a);
        const double r = rng_.uniform(300, 600) * std::clamp(R_ / 4000, 0.6, 1.2);
        const Pt c = u * (outerR(a) + rng_.uniform(150, 500) + r) + perp(u) * ((rng_.chance(0.5) ? 1 : -1) * (r * 1.15 + kAvenueBand));
        bool clear = std::abs(c.y - river_.y(c.x)) > r * 1.15 + river_.hw + 40 && std::abs(c.x - railX(c.y)) > r * 1.15 + 150;
        for (const Dachas& o : dachas_)
            clear = clear && norm(c - o.c) > (r + o.r) * 1.2 + 200;
        if (!clear)
            continue;
        District d;
        d.zone = Zone::Dacha;
        d.u = turned(u, rng_.uniform(-0.5, 0.5));
        d.hw = 3.5;
        dachas_.push_back({c, r, rng_.uniform(0, 6.28), int(districts_.size()), u});
        districts_.push_back(d);
    }
    dachaW_ = 0;
    for (const Dachas& d : dachas_)
        dachaW_ = std::max(dachaW_, norm(d.c) + d.r * 1.2 - R_ * 1.6);

    // The river, drawn well beyond the town, and the railway across it.
    double outer = 0;
    for (int k = 0; k < 720; ++k)
        outer = std::max(outer, outerR(k * kPi / 360));
    far_ = outer + kOutskirts;
    for (const Dachas& d : dachas_)
        far_ = std::max(far_, norm(d.c) + d.r * 1.2 + 300);
    const double far = far_;
    Line left, right, mid;
    for (double x = -far; x <= far; x += 30) {
        const Pt c{x, river_.y(x)};
        mid.push_back(c);
        const double s = river_.y(x + 0.5) - river_.y(x - 0.5);
        const Pt nrm = unit({-s, 1});
        left.push_back(c + nrm * river_.halfWidthAt(x));
        right.push_back(c - nrm * river_.halfWidthAt(x));
    }
    for (std::size_t i = 1; i < mid.size(); ++i)
        occ_.add(mid[i - 1], mid[i], river_.halfWidthAt(mid[i].x), kWater);
    Ring river = left;
    river.insert(river.end(), right.rbegin(), right.rend());
    water_.push_back(river);

    Line rail;
    for (double y = -far; y <= far; y += 100)
        rail.push_back({railX(y), y});
    railways_.push_back(rail);
    // A branch into the works east of the line.
    const double yb = rng_.uniform(-0.4, 0.2) * R_;
    Line branch;
    for (int i = 0; i <= 24; ++i) {
        const double t = i / 24.0, y = yb + t * std::min(1800.0, 0.5 * R_);
        branch.push_back({railX(y) + indW_ * 0.7 * t * t, y});
    }
    railways_.push_back(branch);
    for (const Line& l : railways_)
        for (std::size_t i = 1; i < l.size(); ++i)
            occ_.add(l[i - 1], l[i], 12, kRail);
}

void Planner::measureDistricts() {
    const double e = R_ * 1.6 + dachaW_;
    for (double y = -e; y <= e; y += 60) {
        for (double x = -e; x <= e; x += 60) {
            const Pt p{x, y};
            const Where w = where(p, false);
            if (w.district < 0)
                continue;
            District& d = districts_[std::size_t(w.district)];
            const double a = dot(p, d.u), b = dot(p, perp(d.u));
            d.u0 = std::min(d.u0, a), d.u1 = std::max(d.u1, a);
            d.v0 = std::min(d.v0, b), d.v1 = std::max(d.v1, b);
        }
    }
}

bool Planner::circleClear(Pt c, double r) const {
    if (norm(c) < hubR_ + r + 40)
        return false;
    for (double a : theta_) {
        const Pt u = polar(a);
        if ((dot(u, c) < 0 ? norm(c) : std::abs(cross(u, c))) < r + kAvenueHw + 25)
            return false;
    }
    for (int b = 0; b <= nb_; ++b)
        if (std::abs(norm(c) - ringRadius(b, angleOf(c))) < r + kRingHw + 20)
            return false;
    if (std::abs(c.x - railX(c.y)) < r + 40 || std::abs(c.y - river_.y(c.x)) < r + river_.hw + 40)
        return false;
    for (const Circle& g : greens_)
        if (norm(c - g.c) < r + g.r + 120)
            return false;
    return true;
}

void Planner::layGreens() {
    auto add = [&](Pt c, double r, bool pond) {
        forests_.push_back(blob(rng_, c, r, 28));
        greens_.push_back({c, r * 1.32});
        occ_.add(c, c, r * 1.32, kGreen);
        if (pond)
            water_.push_back(blob(rng_, c, r * 0.35, 20));
    };
    // The city garden in the centre, a park on the river, parks among the panel houses.
    for (int tries = 0; tries < 60; ++tries) {
        const double r = rng_.uniform(80, 130);
        const Pt c = polar(rng_.uniform(0, 2 * kPi)) * rng_.uniform(250, 0.7 * rc_);
        if (circleClear(c, r * 1.32)) {
            add(c, r, false);
            break;
        }
    }
    for (int tries = 0; tries < 80; ++tries) {
        const double r = rng_.uniform(180, 320) * std::clamp(R_ / 4000, 0.5, 1.0);
        const double x = (rng_.chance(0.5) ? 1 : -1) * rng_.uniform(rc_, std::max(rc_ + 10, 0.7 * R_));
        const Pt c{x, river_.y(x) + (rng_.chance(0.5) ? 1 : -1) * (river_.hw + r * 1.32 + 45)};
        if (circleClear(c, r * 1.32 - 5) && norm(c) < R_) {
            add(c, r, true);
            break;
        }
    }
    for (std::size_t d = 0; d < districts_.size(); ++d) {
        const District& k = districts_[d];
        if (k.zone != Zone::Panel || k.u0 > k.u1 || !rng_.chance(0.5))
            continue;
        for (int tries = 0; tries < 30; ++tries) {
            const double r = rng_.uniform(110, 200);
            const Pt c = k.u * rng_.uniform(k.u0, k.u1) + perp(k.u) * rng_.uniform(k.v0, k.v1);
            bool inside = circleClear(c, r * 1.32);
            for (int i = 0; i < 8 && inside; ++i)
                inside = where(c + polar(i * kPi / 4) * (r * 1.32 + 40), false).district == int(d);
            if (inside) {
                add(c, r, false);
                break;
            }
        }
    }
    // Woods round the town.
    const int woods = 6 + int(R_ / 2500);
    for (int i = 0; i < woods; ++i) {
        const double a = 2 * kPi * (i + rng_.uniform(-0.3, 0.3)) / woods;
        const double r = rng_.uniform(400, 850) * std::clamp(R_ / 4000, 0.6, 1.3);
        const Pt c = polar(a) * (outerR(a) + r * 1.32 + rng_.uniform(150, 700));
        bool clear = std::abs(c.x - railX(c.y)) > r * 1.32 + 40;
        for (const Dachas& d : dachas_)
            clear = clear && norm(c - d.c) > r * 1.32 + d.r * 1.2 + 60;
        for (double t : theta_)
            clear = clear && (dot(polar(t), c) < 0 || std::abs(cross(polar(t), c)) > r * 1.32 + 40);
        if (clear) {
            forests_.push_back(wood(rng_, c, r));
            occ_.add(c, c, r * 1.32, kGreen);
        }
    }
}

int Planner::addStreet(PStreet s, unsigned extra) {
    const int id = int(streets_.size());
    double s0 = 0;
    for (std::size_t i = 1; i < s.line.size(); ++i) {
        occ_.add(s.line[i - 1], s.line[i], s.hw, kRoad | extra | (s.hw >= 9 ? unsigned(kMajor) : 0u), id, s0);
        s0 += norm(s.line[i] - s.line[i - 1]);
    }
    streets_.push_back(std::move(s));
    return id;
}

void Planner::layThroughRoads() {
    // The round square where the avenues meet.
    {
        PStreet hub;
        for (int i = 0; i <= 24; ++i)
            hub.line.push_back(polar(2 * kPi * i / 24) * hubR_);
        hub.kind = StreetKind::Square;
        hub.hw = 0;
        hub.zone = Zone::Centre;
        hubStreet_ = int(streets_.size());
        streets_.push_back(hub);
        occ_.add({0, 0}, {0, 0}, hubR_, kPaved);
    }
    // Avenues out to the edge, highways on.
    for (double a : theta_) {
        const Pt u = polar(a);
        const double edge = outerR(a);
        PStreet av;
        for (double t = hubR_ * 0.6; t < edge; t += 40)
            av.line.push_back(u * t);
        av.line.push_back(u * edge);
        av.kind = StreetKind::Avenue;
        av.hw = kAvenueHw;
        av.bridges = true;
        addStreet(av);
        PStreet hw;
        for (double t = edge; t < edge + kOutskirts; t += 40)
            hw.line.push_back(u * t);
        hw.kind = StreetKind::Highway;
        hw.hw = kHighwayHw;
        hw.bridges = true;
        addStreet(hw);
    }
    // Ring roads between the districts, one street between two avenues.
    const int n = int(theta_.size());
    for (int b = 0; b <= nb_; ++b) {
        for (int k = 0; k < n; ++k) {
            if (b == nb_ || !ringOn_[std::size_t(b)][std::size_t(k)])
                continue;
            const double a1 = theta_[std::size_t(k)];
            const double a2 = k + 1 < n ? theta_[std::size_t(k) + 1] : theta_[0] + 2 * kPi;
            PStreet ring;
            const double r0 = ringRadius(b, a1);
            for (double a = a1; a <= a2; a += 30 / r0) {
                const Pt p = polar(a) * ringRadius(b, a);
                auto onAvenue = [&](double av) { return dot(polar(av), p) > 0 && std::abs(cross(polar(av), p)) < kAvenueHw - 3; };
                if (onAvenue(a1) || onAvenue(a2))
                    continue;
                ring.line.push_back(p);
            }
            if (ring.line.size() < 5)
                continue;
            ring.kind = b == 0 && (k == 0 || rng_.chance(0.4)) ? StreetKind::Boulevard : StreetKind::Street;
            ring.hw = ring.kind == StreetKind::Boulevard ? 12 : kRingHw;
            ring.bridges = true;
            addStreet(ring);
        }
    }
}

// The station: a long building beside the main line near the centre, its square in front
// and a street from it towards the centre.
void Planner::layStation() {
    for (int pass = 0; pass < 2; ++pass) {
        double best = 1e300, bestY = 0;
        for (double y = -0.8 * R_; y <= 0.8 * R_; y += 20) {
            const Pt p{railX(y), y};
            bool ok = std::abs(y - river_.y(p.x)) > (pass ? 220 : 350);
            for (double a : theta_)
                ok = ok && (dot(polar(a), p) < 0 || std::abs(cross(polar(a), p)) > (pass ? 110 : 180));
            for (int b = 0; b <= nb_; ++b)
                ok = ok && std::abs(norm(p) - ringRadius(b, angleOf(p))) > (pass ? 80 : 120);
            for (const Circle& g : greens_)
                ok = ok && norm(p - g.c) > g.r + 150;
            if (ok && norm(p) < best) {
                best = norm(p);
                bestY = y;
            }
        }
        if (best > 1e299)
            continue;
        const Pt p{railX(bestY), bestY};
        const Pt t = unit({railX(bestY + 1) - railX(bestY - 1), 2});
        Pt n = perp(t);
        if (n.x > 0)
            n = n * -1;
        const Pt c = p + n * 27;
        const Pt q = c + n * (11 + 32);
        PStreet sq;
        sq.line = {q - t * 45, q + t * 45};
        sq.kind = StreetKind::Square;
        sq.hw = 30;
        sq.frontage = false;
        sq.stem = "Привокзальный";
        const int square = int(streets_.size());
        streets_.push_back(sq);
        stationRoad_.push_back(square);
        extraRoads_.push_back({orientedRect(q, t, 45, 30), square});
        occ_.add(q - t * 15, q + t * 15, 30, kPaved);
        const Ring building = orientedRect(c, t, 55, 11);
        occ_.add(c - t * 44, c + t * 44, 11, kHouse);
        const int side = cross(t, c - sq.line[0]) > 0 ? 1 : -1;
        Candidate st{square, side, 45, building, c, Zone::None};
        st.keep = true;
        cands_.push_back(st);
        places_.push_back({c - n * 26, QStringLiteral("Вокзал")}); // between it and the line, clear of its number
        // Station tracks beside the main line.
        railways_.push_back({p - n * 9 - t * 260, p - n * 9 + t * 260});
        railways_.push_back({p - n * 18 - t * 180, p - n * 18 + t * 180});
        // The street to the centre.
        const Pt from = q + n * 30;
        const Pt dir = unit(Pt{0, 0} - from);
        const double length = std::clamp(norm(from) - rc_ * 0.4, 150.0, 800.0);
        PStreet link;
        for (double s = 0; s < length; s += 40)
            link.line.push_back(from + dir * s);
        link.line.push_back(from + dir * length);
        link.kind = StreetKind::Street;
        link.hw = 9;
        link.bridges = true;
        link.stem = "Вокзальный";
        addStreet(link, kLink);
        return;
    }
}

void Planner::layLine(int d, const std::function<Pt(double)>& at, double s0, double s1, StreetKind kind,
                      double hw, bool crossWater, double minLen, double maxLen, unsigned extra,
                      const char* stem) {
    struct Sample {
        Pt p;
        int state; // 0 in the district, 1 beside a through road, 2 elsewhere
        double roadDist, roadHw;
    };
    std::vector<Sample> ss;
    for (double s = s0; s <= s1; s += kStep) {
        const Pt p = at(s);
        const Where w = where(p);
        int state = w.band ? 1 : w.district == d ? 0 : 2;
        if (state != 2 && blockedForStreet(p, crossWater, hw))
            state = 2;
        ss.push_back({p, state, w.roadDist, w.roadHw});
    }
    const District& D = districts_[std::size_t(d)];
    std::size_t i = 0;
    while (i < ss.size()) {
        if (ss[i].state == 2) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < ss.size() && ss[j].state != 2)
            ++j;
        std::size_t first = i, last = j - 1;
        while (first < j && ss[first].state != 0)
            ++first;
        if (first == j) {
            i = j;
            continue;
        }
        while (ss[last].state != 0)
            --last;
        // Up to the through road it meets, if it meets one.
        for (std::size_t k = first; k > i && ss[k - 1].state == 1; --k)
            if (ss[k - 1].roadDist <= ss[k - 1].roadHw + 1) {
                first = k - 1;
                break;
            }
        for (std::size_t k = last; k + 1 < j && ss[k + 1].state == 1; ++k)
            if (ss[k + 1].roadDist <= ss[k + 1].roadHw + 1) {
                last = k + 1;
                break;
            }
        i = j;
        if (double(last - first) * kStep < minLen)
            continue;
        // A long street takes another name every kilometre or two.
        std::size_t a = first;
        while (a < last) {
            std::size_t z = last;
            const double piece = maxLen * rng_.uniform(0.6, 1.0) / kStep;
            if (double(last - a) > piece * 1.4)
                z = a + std::size_t(piece);
            PStreet s;
            for (std::size_t k = a; k < z; k += 5)
                s.line.push_back(ss[k].p);
            s.line.push_back(ss[z].p);
            s.kind = kind;
            if (kind == StreetKind::Street && (D.zone == Zone::Centre || D.zone == Zone::Private) &&
                double(z - a) * kStep < 320 && rng_.chance(0.6))
                s.kind = StreetKind::Lane;
            s.hw = hw;
            s.zone = D.zone;
            s.bridges = crossWater;
            s.stem = stem;
            s.district = d;
            if (s.line.size() >= 2 && lengthOf(s.line) >= minLen * 0.8)
                addStreet(std::move(s), extra);
            a = z;
        }
    }
}

void Planner::layGrid(int d) {
    District& D = districts_[std::size_t(d)];
    if (D.u0 > D.u1)
        return;
    struct Grain {
        double svMin, svMax, suMin, suMax, hwLong, hwCross, pCross, offset, wobble, maxLen;
        StreetKind longKind, crossKind;
    };
    Grain g{};
    switch (D.zone) {
    case Zone::Centre:
        g = {75, 115, 100, 170, 7, 6, 0.8, 22, 0, 1300, StreetKind::Street, StreetKind::Street};
        break;
    case Zone::Panel:
        g = {300, 470, 340, 520, 11, 11, 0.8, 0, 0, 2200, StreetKind::Street, StreetKind::Street};
        break;
    case Zone::Private:
        g = {75, 95, 150, 240, 5, 4, 0.6, 18, 5, 1600, StreetKind::Street, StreetKind::Lane};
        break;
    case Zone::Industrial:
        g = {230, 330, 280, 420, 8, 7, 0.5, 0, 0, 2000, StreetKind::Street, StreetKind::Street};
        break;
    case Zone::Dacha:
        g = {38, 46, 220, 320, 3.5, 3.5, 0.95, 0, 1.5, 700, StreetKind::Lane, StreetKind::Lane};
        break;
    case Zone::None:
        return;
    }
    D.hw = g.hwLong;
    const Pt u = D.u, v = perp(D.u);
    const bool centre = D.zone == Zone::Centre;
    auto place = [&](Pt p) { return centre ? centreWarp(p) : p; };
    if (centre) {
        // The embankments first: the streets down to the river end on them.
        for (int bank : {1, -1}) {
            layLine(0, [&, bank](double x) {
                return Pt{x, river_.y(x) + bank * (river_.halfWidthAt(x) + 26)};
            }, -1.9 * rc_, 1.9 * rc_, StreetKind::Street, 7, false, 200, 2500, kLink,
                    bank > 0 ? "Набережный" : nullptr);
        }
    }
    D.vs.clear();
    D.us.clear();
    D.m = u * ((D.u0 + D.u1) / 2) + v * ((D.v0 + D.v1) / 2);
    const double um = dot(D.m, u), vm = dot(D.m, v);
    // The lines of a district are not quite parallel: its blocks differ in size and shape.
    const double tilt = D.zone == Zone::Panel ? 0.045 : D.zone == Zone::Industrial ? 0.03 : centre ? 0 : 0.012;
    for (double c = D.v0 - 20 + rng_.uniform(0, g.svMin); c < D.v1 + 20; c += rng_.uniform(g.svMin, g.svMax)) {
        D.vs.push_back(c);
        D.tiltV.push_back(rng_.uniform(-tilt, tilt));
    }
    for (double c = D.u0 - 20 + rng_.uniform(0, g.suMin); c < D.u1 + 20; c += rng_.uniform(g.suMin, g.suMax)) {
        D.us.push_back(c);
        D.tiltU.push_back(rng_.uniform(-tilt, tilt));
    }
    const double minLen = D.zone == Zone::Dacha || D.zone == Zone::Private ? 60 : 90;
    for (std::size_t j = 0; j < D.vs.size(); ++j) {
        const Pt at = D.longAt(j), dir = D.longDir(j);
        const double amp = g.wobble * rng_.uniform(0.3, 1), wave = rng_.uniform(250, 500), ph = rng_.uniform(0, 6.28);
        StreetKind kind = g.longKind;
        if (D.zone == Zone::Private && rng_.chance(0.25))
            kind = StreetKind::Lane;
        if (D.zone == Zone::Panel && rng_.chance(0.1))
            kind = StreetKind::Boulevard;
        layLine(d, [&, at, dir, amp, wave, ph](double s) {
            return place(at + dir * (s - um) + perp(dir) * (amp * std::sin(2 * kPi * s / wave + ph)));
        }, D.u0 - 30, D.u1 + 30, kind, kind == StreetKind::Boulevard ? 14 : g.hwLong, false, minLen, g.maxLen);
    }
    // Cross streets: from one long street to another, a block or a few, often a little off
    // the line of the last, as an old town grew.
    std::vector<double> wetLines;
    if (centre) {
        std::vector<double> byNearness = D.us;
        std::sort(byNearness.begin(), byNearness.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
        for (double c : byNearness)
            if (std::abs(c) > 100 && wetLines.size() < 2)
                wetLines.push_back(c);
    }
    for (std::size_t i = 0; i < D.us.size(); ++i) {
        const Pt at = D.crossAt(i), dir = D.crossDir(i);
        if (std::find(wetLines.begin(), wetLines.end(), D.us[i]) != wetLines.end()) {
            layLine(d, [&, at, dir](double s) { return place(at + dir * (s - vm)); }, D.v0 - 30, D.v1 + 30,
                    StreetKind::Street, g.hwLong + 1, true, minLen, g.maxLen);
            continue;
        }
        for (std::size_t j = 0; j + 1 < D.vs.size();) {
            if (!rng_.chance(g.pCross)) {
                ++j;
                continue;
            }
            std::size_t z = j + 1;
            const int blocks = D.zone == Zone::Panel || D.zone == Zone::Dacha ? 99 : rng_.range(2, 5);
            while (z + 1 < D.vs.size() && int(z - j) < blocks && rng_.chance(g.pCross))
                ++z;
            const double off = rng_.uniform(-g.offset, g.offset);
            const Pt from = at + u * off;
            layLine(d, [&, from, dir](double s) { return place(from + dir * s); }, D.meet(i, j, off), D.meet(i, z, off),
                    g.crossKind, g.hwCross, false, minLen, g.maxLen);
            j = z;
        }
    }
    for (const Dachas& g : dachas_) {
        if (g.district != d)
            continue;
        // The way in from the highway.
        const Pt foot = g.highway * dot(g.c, g.highway);
        const Pt dir = unit(foot - g.c);
        PStreet way;
        way.line = {g.c + dir * (g.r * 0.5), foot - dir * (kHighwayHw - 2)};
        way.kind = StreetKind::Street;
        way.hw = 4.5;
        way.zone = Zone::Dacha;
        way.district = d;
        if (norm(way.line[1] - way.line[0]) > 40 && !occ_.hits(way.line[0], way.line[1], 6, kWater | kRail | kGreen))
            addStreet(way);
    }
    if (centre) {
        // A diagonal or two, older than the grid.
        const int n = rng_.range(1, 2);
        for (int k = 0; k < n; ++k) {
            const Pt dir = polar(rng_.uniform(0.6, 0.95) * (rng_.chance(0.5) ? 1 : -1) + (k ? kPi / 2 : 0));
            const Pt o = polar(rng_.uniform(0, 2 * kPi)) * rng_.uniform(200, 0.45 * rc_);
            layLine(0, [&, dir, o](double s) { return o + dir * s; }, -1.8 * rc_, 1.8 * rc_, StreetKind::Street, 8,
                    false, 150, 1500);
        }
    }
}

void Planner::layYards() {
    for (std::size_t d = 0; d < districts_.size(); ++d) {
        const District& D = districts_[d];
        if (D.zone != Zone::Panel && D.zone != Zone::Industrial)
            continue;
        for (std::size_t i = 0; i + 1 < D.us.size(); ++i) {
            for (std::size_t j = 0; j + 1 < D.vs.size(); ++j) {
                const std::array<Pt, 4> q{D.corner(i, j), D.corner(i + 1, j), D.corner(i + 1, j + 1), D.corner(i, j + 1)};
                const Pt bu = unit((q[1] - q[0]) + (q[2] - q[3])), v = perp(bu);
                Block b{int(d), (q[0] + q[1] + q[2] + q[3]) * 0.25, bu,
                        std::min(norm(q[1] - q[0]), norm(q[2] - q[3])) / 2 - D.hw,
                        std::min(norm(q[3] - q[0]), norm(q[2] - q[1])) / 2 - D.hw};
                b.q = q;
                const Where w = where(b.c, true);
                if (w.band || w.district != int(d) || b.hu < 80 || b.hv < 70)
                    continue;
                if (D.zone == Zone::Panel) {
                    const double e = rng_.uniform(55, 75);
                    const double lu = b.hu - e, lv = b.hv - e;
                    const Pt corners[] = {b.c + b.u * lu + v * lv, b.c - b.u * lu + v * lv, b.c - b.u * lu - v * lv,
                                          b.c + b.u * lu - v * lv};
                    bool clear = lu > 40 && lv > 30;
                    for (int k = 0; k < 4 && clear; ++k)
                        clear = !occ_.hits(corners[k], corners[(k + 1) % 4], 8,
                                           kWater | kRail | kGreen | kPaved | kRoad | kDrive);
                    if (clear) {
                        b.lu = lu;
                        b.lv = lv;
                        for (int k = 0; k < 4; ++k) {
                            const Pt a = corners[k], z = corners[(k + 1) % 4];
                            occ_.add(a, z, 3, kDrive);
                            extraRoads_.push_back({orientedRect((a + z) * 0.5, unit(z - a), norm(z - a) / 2 + 3, 3), -2});
                        }
                        // Ways in from the streets round the block.
                        for (int sgn : {1, -1}) {
                            const double off = rng_.uniform(-0.5, 0.5) * lu;
                            const Pt a = b.c + b.u * off + v * (sgn * lv), z = b.c + b.u * off + v * (sgn * (b.hv + D.hw * 0.5));
                            if (occ_.hits(z, z, 2, kRoad) && !occ_.hits(a + v * (sgn * 4.0), z - v * (sgn * (D.hw + 2.0)), 4, kWater | kRail | kGreen | kPaved | kDrive)) {
                                occ_.add(a, z, 3, kDrive);
                                extraRoads_.push_back({orientedRect((a + z) * 0.5, unit(z - a), norm(z - a) / 2, 3), -2});
                            }
                        }
                    }
                }
                blocks_.push_back(b);
            }
        }
    }
}

bool Planner::tryHouse(int street, int side, double t, Pt c, Pt dir, double w, double d, Zone z, bool yard) {
    Pt a = c, b = c;
    double r;
    if (w >= d) {
        a = c - dir * ((w - d) / 2);
        b = c + dir * ((w - d) / 2);
        r = d / 2;
    } else {
        const Pt n = perp(dir);
        a = c - n * ((d - w) / 2);
        b = c + n * ((d - w) / 2);
        r = w / 2;
    }
    if (occ_.hits(a, b, r * 1.2 + 1.5, kRoad | kHouse | kWater | kRail | kGreen | kPaved | kDrive))
        return false;
    occ_.add(a, b, r * 1.1, kHouse);
    cands_.push_back({street, side, t, orientedRect(c, dir, w / 2, d / 2), c, z, yard});
    return true;
}

// A house inside a block, numbered on the street nearest to it.
bool Planner::tryLoose(Pt c, Pt dir, double w, double d, Zone z, bool yard) {
    const int id = occ_.nearest(c, 420, kRoad, [&](const Item& it) {
        return it.street >= 0 && streets_[std::size_t(it.street)].kind != StreetKind::Square;
    });
    if (id < 0)
        return false;
    const Item& it = occ_.item(id);
    const Pt ab = it.b - it.a;
    const double len = norm(ab);
    const double k = len > 0 ? std::clamp(dot(c - it.a, ab) / (len * len), 0.0, 1.0) : 0;
    return tryHouse(it.street, cross(ab, c - it.a) > 0 ? 1 : -1, it.s0 + k * len, c, dir, w, d, z, yard);
}

// The houses along one side of a street; `yard` the second row behind them, laid once every
// street has its first, so that no yard takes the front of the street behind it.
void Planner::frontage(int street, int side, bool yard) {
    const PStreet& S = streets_[std::size_t(street)];
    if (!S.frontage)
        return;
    const Line& L = S.line;
    const double total = lengthOf(L);
    Zone z = S.zone;
    HouseRow houses = houseRowOf(z);
    if (street == hubStreet_)
        houses = {16, 28, 12, 18, 2, 8, 4, 2}; // the houses of the square, between the avenues
    if (yard && z != Zone::None && houses.rows < 2)
        return;
    // Along the street by its length: a house is turned to the street where it stands.
    for (double t = rng_.uniform(0, houses.gapMax);;) {
        if (S.zone == Zone::None) {
            // A through road: the houses of the district it passes.
            const auto [at, dir] = along(L, std::min(t, total));
            const Pt probe = at + perp(dir) * (side * (S.hw + 20));
            const Where w = where(probe, false);
            z = w.district >= 0 ? districts_[std::size_t(w.district)].zone : Zone::None;
            houses = houseRowOf(z);
            if (z == Zone::Panel)
                houses = {50, 100, 12, 14, 14, 30, 12, 1}; // an avenue is lined with them
            if (z == Zone::None && norm(probe) > outerR(angleOf(probe)) + 1400) {
                t += 80;
                if (t > total)
                    break;
                continue;
            }
        }
        const double w = rng_.uniform(houses.wMin, houses.wMax);
        if (t + w > total)
            break;
        const auto [mid, u] = along(L, t + w / 2);
        const Pt n = perp(u) * double(side);
        const double d = rng_.uniform(houses.dMin, houses.dMax);
        for (int row = yard ? 1 : 0; row < (yard ? houses.rows : 1); ++row) {
            const double back = row ? houses.dMax + rng_.uniform(10, 18) : 0;
            const double dr = row ? d * rng_.uniform(0.7, 1.0) : d, wr = row ? w * rng_.uniform(0.5, 0.9) : w;
            const Pt c = mid + n * (S.hw + houses.setback + back + dr / 2);
            if (tryHouse(street, side, t + w / 2, c, u, wr, dr, z, row > 0)) {
                cands_.back().main = S.zone == Zone::None;
                cands_.back().keep = S.kind == StreetKind::Square; // the few houses of the squares
            }
        }
        t += w + rng_.uniform(houses.gapMin, houses.gapMax);
    }
}

void Planner::interior(const Block& b) {
    const District& D = districts_[std::size_t(b.district)];
    const Pt v = perp(b.u);
    auto inside = [&](Pt p, double margin) {
        const Pt q = p - b.c;
        return std::abs(dot(q, b.u)) < b.hu - margin && std::abs(dot(q, v)) < b.hv - margin;
    };
    if (D.zone == Zone::Industrial) {
        const double pa = rng_.uniform(110, 150), pb = rng_.uniform(70, 95);
        for (double x = -b.hu + pa / 2; x < b.hu; x += pa)
            for (double y = -b.hv + pb / 2; y < b.hv; y += pb)
                if (rng_.chance(0.75)) {
                    const Pt c = b.c + b.u * (x + rng_.uniform(-10, 10)) + v * (y + rng_.uniform(-8, 8));
                    if (inside(c, 30))
                        tryLoose(c, b.u, rng_.uniform(40, pa - 20), rng_.uniform(24, pb - 25), D.zone, true);
                }
        return;
    }
    // A school and a kindergarten inside the loop, slabs and towers about them at an angle
    // of their own.
    if (rng_.chance(0.7))
        tryLoose(b.c + b.u * (rng_.uniform(-0.3, 0.3) * b.hu), b.u, 72, 22, Zone::Panel, false);
    if (rng_.chance(0.6))
        tryLoose(b.c + v * (rng_.uniform(0.3, 0.5) * b.hv * (rng_.chance(0.5) ? 1 : -1)), v, 40, 30, Zone::Panel,
                 false);
    static const double turns[] = {0, 90, 30, -30, 45, -60, 15};
    const Pt a = turned(b.u, rng_.pick(turns) * kPi / 180), n = perp(a);
    const bool towers = rng_.chance(0.2);
    const double wMin = towers ? 18 : 60, wMax = towers ? 22 : 100;
    const double pa = wMax + rng_.uniform(towers ? 45 : 28, towers ? 65 : 45), pb = (towers ? 22 : 14) + rng_.uniform(38, 60);
    const double span = b.hu + b.hv;
    const double oa = rng_.uniform(0, pa), ob = rng_.uniform(0, pb);
    for (double x = -span + oa; x < span; x += pa)
        for (double y = -span + ob; y < span; y += pb) {
            const Pt c = b.c + a * x + n * y;
            if (!inside(c, 22) || rng_.chance(0.12))
                continue;
            const double w = rng_.uniform(wMin, wMax);
            tryLoose(c, a, w, towers ? w : rng_.uniform(12, 14), Zone::Panel, false);
        }
}

void Planner::build() {
    // Through roads first, so that they are lined on both sides; then the districts.
    const std::size_t through = streets_.size();
    for (bool yard : {false, true}) {
        for (std::size_t s = 0; s < through; ++s) {
            if (int(s) == hubStreet_) {
                frontage(int(s), -1, yard);
                continue;
            }
            for (int side : {1, -1})
                frontage(int(s), side, yard);
        }
        for (Zone z : {Zone::Centre, Zone::Private, Zone::Dacha, Zone::Industrial, Zone::Panel})
            for (std::size_t s = through; s < streets_.size(); ++s)
                if (streets_[s].zone == z)
                    for (int side : {1, -1})
                        frontage(int(s), side, yard);
    }
    for (const Block& b : blocks_)
        interior(b);
}

// A lane is a short street of a few houses, and a fifth of the streets at most: a longer
// one, or one past that share (taken at random), is a street.
void Planner::settleLanes(const std::vector<int>& order, const std::vector<int>& number) {
    std::vector<int> highest(streets_.size(), 0);
    for (std::size_t k = 0; k < order.size(); ++k) {
        int& h = highest[std::size_t(cands_[std::size_t(order[k])].street)];
        h = std::max(h, number[k]);
    }
    std::vector<int> lanes;
    for (std::size_t s = 0; s < streets_.size(); ++s) {
        if (streets_[s].kind != StreetKind::Lane)
            continue;
        if (highest[s] > kLaneHouses)
            streets_[s].kind = StreetKind::Street;
        else
            lanes.push_back(int(s));
    }
    const std::size_t allowed = streets_.size() / 5;
    if (lanes.size() <= allowed)
        return;
    Rng pick = rng_.fork(11);
    pick.shuffle(lanes);
    for (std::size_t i = 0; i + allowed < lanes.size(); ++i)
        streets_[std::size_t(lanes[i])].kind = StreetKind::Street;
}

// Thin out when there is room to spare: the wooden houses and the dachas first, the centre
// and the panel blocks stay whole. The indices of the candidates kept, ascending.
std::vector<int> Planner::chooseHouses(int buildings) {
    std::vector<int> order(cands_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    if (int(cands_.size()) <= buildings)
        return order;
    std::vector<double> score(cands_.size());
    for (std::size_t i = 0; i < cands_.size(); ++i) {
        const Zone z = cands_[i].zone;
        const bool loose = (z == Zone::Private || z == Zone::Dacha || z == Zone::None) && !cands_[i].main;
        score[i] = cands_[i].keep ? -1 : rng_.uniform() + (loose ? 0.7 : 0);
    }
    std::nth_element(order.begin(), order.begin() + buildings, order.end(),
                     [&](int a, int b) { return score[std::size_t(a)] < score[std::size_t(b)] || (score[std::size_t(a)] == score[std::size_t(b)] && a < b); });
    order.resize(std::size_t(buildings));
    std::sort(order.begin(), order.end());
    return order;
}

// House numbers: odd on the left, even on the right, rising along the street; a house in
// the yard now and then takes the number of the one in front with a letter, a few sheds
// none at all.
Planner::Numbers Planner::numberHouses(const std::vector<int>& order) {
    std::vector<std::vector<int>> sides(streets_.size() * 2);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const Candidate& c = cands_[std::size_t(order[k])];
        sides[std::size_t(c.street) * 2 + (c.side > 0 ? 0 : 1)].push_back(int(k));
    }
    Numbers out;
    out.number.assign(order.size(), 0);
    out.letter.resize(order.size());
    for (std::size_t g = 0; g < sides.size(); ++g) {
        std::vector<int>& ks = sides[g];
        std::stable_sort(ks.begin(), ks.end(), [&](int a, int b) {
            return cands_[std::size_t(order[std::size_t(a)])].t < cands_[std::size_t(order[std::size_t(b)])].t;
        });
        int next = g % 2 == 0 ? 1 : 2, last = 0, letters = 0;
        for (int k : ks) {
            const Candidate& c = cands_[std::size_t(order[std::size_t(k)])];
            const double r = rng_.uniform();
            if (!c.keep && r < 0.015) {
                continue; // number 0
            } else if (last > 0 && letters < 3 && (c.yard ? r < 0.35 : r < 0.04)) {
                out.number[std::size_t(k)] = last;
                out.letter[std::size_t(k)] = QString(QChar(u"абв"[letters++]));
            } else {
                out.number[std::size_t(k)] = next;
                last = next;
                next += 2;
                letters = 0;
            }
        }
    }
    return out;
}

// The points that carry a street's name on the map: one every 170 m (210 m on the avenues),
// and oftener where the street turns, so that the text follows it; never on a bridge.
void Planner::placeLabels(const PStreet& p, MapStreet& m) const {
    const double length = lengthOf(p.line);
    const double step = p.kind == StreetKind::Avenue || p.kind == StreetKind::Highway ? 210 : 170;
    std::vector<double> at;
    if (length < 230) {
        at.push_back(length / 2);
    } else {
        double lastS = -1e9;
        Pt lastDir{0, 0};
        for (double x = 90; x < length - 50; x += 10) {
            const auto [pt, dir] = along(p.line, x);
            // Past a stretch over the water the next name comes on the first dry ground.
            if (wet(pt))
                continue;
            if (x - lastS >= step || (x - lastS >= 40 && std::abs(cross(dir, lastDir)) > 0.42)) {
                at.push_back(x);
                lastS = x;
                lastDir = dir;
            }
        }
    }
    for (double x : at) {
        for (double shift : {0.0, 20.0, -20.0, 40.0, -40.0}) {
            const auto [pt, dir] = along(p.line, std::clamp(x + shift, 0.0, length));
            if (!wet(pt)) {
                m.labels.push_back(pt);
                m.labelDirs.push_back(dir);
                break;
            }
        }
    }
    if (m.labels.empty()) {
        const auto [pt, dir] = along(p.line, length / 2);
        m.labels.push_back(pt);
        m.labelDirs.push_back(dir);
    }
}

void Planner::nameStreets(City& city) {
    StreetNamer namer(rng_.fork(7), variants_);
    for (std::size_t s = 0; s < streets_.size(); ++s) {
        const PStreet& p = streets_[s];
        MapStreet m;
        m.id = int(s) + 1;
        m.name = namer.make(p.kind, p.stem);
        m.line = p.line;
        m.halfWidth = p.hw;
        if (int(s) == hubStreet_) {
            m.labels = {{0, 0}};
            m.labelDirs = {{1, 0}};
        } else {
            placeLabels(p, m);
        }
        m.searchPoint = m.labels[m.labels.size() / 2];
        city.streets.push_back(std::move(m));
    }
}

void Planner::placeHouses(City& city, const std::vector<int>& order, const Numbers& numbers) {
    city.buildings.reserve(order.size());
    city.buildingZones.reserve(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        Candidate& c = cands_[std::size_t(order[k])];
        Building b;
        b.street = c.street;
        b.ring = std::move(c.ring);
        b.centre = c.centre;
        b.number = numbers.number[k];
        b.letter = numbers.letter[k];
        if (b.number > 0)
            ++city.streets[std::size_t(b.street)].buildings;
        city.buildings.push_back(std::move(b));
        city.buildingZones.push_back(c.zone);
    }
}

// The yellow mask: the districts' ground about their houses, on a grid of 20 m, off the
// water, the parks and the railway.
GroundGrid Planner::groundOf(const City& city) const {
    GroundGrid g(far_, 20);
    const double cell = g.cell, e = g.e;
    const int n = g.n;
    for (std::size_t i = 0; i < city.buildings.size(); ++i) {
        // Cells: about 60 m round a house, the whole yard of a block of flats or a works.
        const Building& b = city.buildings[i];
        const Zone z = city.buildingZones[i];
        const int reach = z == Zone::Panel || z == Zone::Industrial ? 5 : 3;
        const int cx = int((b.centre.x + e) / cell), cy = int((b.centre.y + e) / cell);
        for (int y = std::max(0, cy - reach); y <= std::min(n - 1, cy + reach); ++y)
            for (int x = std::max(0, cx - reach); x <= std::min(n - 1, cx + reach); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= reach * reach + 1)
                    g.at(x, y) = 1;
    }
    // A block of flats or a works is ground up to its streets.
    for (const Block& b : blocks_) {
        const Pt v = perp(b.u);
        double reach = 0;
        for (Pt k : b.q)
            reach = std::max(reach, norm(k - b.c));
        const int x0 = std::max(0, int((b.c.x - reach + e) / cell)), x1 = std::min(n - 1, int((b.c.x + reach + e) / cell));
        const int y0 = std::max(0, int((b.c.y - reach + e) / cell)), y1 = std::min(n - 1, int((b.c.y + reach + e) / cell));
        bool used = false;
        for (int y = y0; y <= y1 && !used; ++y)
            for (int x = x0; x <= x1 && !used; ++x) {
                const Pt q = g.centre(x, y) - b.c;
                used = g.at(x, y) && std::abs(dot(q, b.u)) < b.hu * 0.6 && std::abs(dot(q, v)) < b.hv * 0.6;
            }
        if (!used)
            continue;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (b.holds(g.centre(x, y), districts_[std::size_t(b.district)].hw + 4))
                    g.at(x, y) = 1;
            }
    }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (g.at(x, y)) {
                const Pt q = g.centre(x, y);
                // The wide streets part the blocks, as on a printed plan.
                if (where(q).district < 0 || occ_.hits(q, q, 4, kWater | kGreen | kRail) || occ_.hits(q, q, 3, kMajor))
                    g.at(x, y) = 0;
            }
    return g;
}

// Road areas: each street's widened axis, the round square, the station's square, the
// driveways in the yards.
void Planner::layRoadAreas(City& city) const {
    for (std::size_t s = 0; s < streets_.size(); ++s) {
        const PStreet& p = streets_[s];
        if (int(s) == hubStreet_) {
            Ring round;
            for (int i = 0; i < 32; ++i)
                round.push_back(polar(2 * kPi * i / 32) * hubR_);
            city.roads.push_back({round, int(s)});
        } else if (std::find(stationRoad_.begin(), stationRoad_.end(), int(s)) == stationRoad_.end()) {
            city.roads.push_back({roadRing(p.line, p.hw), int(s)});
        }
    }
    city.roads.insert(city.roads.end(), extraRoads_.begin(), extraRoads_.end());
}

// Bridges wherever a road or the railway passes over the water.
void Planner::layBridges(City& city) const {
    auto bridges = [&](const Line& l, double hw) {
        const double length = lengthOf(l);
        constexpr double step = 4;
        for (double s = 0; s < length; s += step) {
            if (!wet(along(l, s).first))
                continue;
            const double from = s;
            while (s < length && wet(along(l, s).first))
                s += step;
            const auto [mid, dir] = along(l, (from + s) / 2);
            city.bridges.push_back(orientedRect(mid, dir, (s - from) / 2 + 12, hw + 2));
        }
    };
    for (const PStreet& p : streets_)
        if (p.bridges)
            bridges(p.line, p.hw);
    bridges(railways_.front(), 7);
}

// The names of the town seen whole: its districts (the centre, one for each sector between
// the avenues, the one the railway runs through called after it), the river along its
// course, each avenue once.
void Planner::nameTheMap(City& city) const {
    constexpr double kDistricts = 4, kAvenues = 3; // the streets' own names take over above 3
    Rng pick = rng_.fork(13);
    std::vector<QString> names{QStringLiteral("Ленинский район"),      QStringLiteral("Октябрьский район"),
                               QStringLiteral("Кировский район"),      QStringLiteral("Краснофлотский район"),
                               QStringLiteral("Индустриальный район"), QStringLiteral("Первомайский район")};
    pick.shuffle(names);
    // Not the name of an avenue again: both show at this scale.
    std::stable_partition(names.begin(), names.end(), [&](const QString& name) {
        const QString stem = name.left(6);
        return std::none_of(city.streets.begin(), city.streets.end(), [&](const MapStreet& s) {
            return s.name.kind == StreetKind::Avenue && s.name.label.contains(stem);
        });
    });
    city.scaleNames.push_back({{0, 0.45 * rc_}, {1, 0}, QStringLiteral("Центральный район"), 0, kDistricts});
    const int n = int(theta_.size());
    const Pt railAt{railX(0), 0};
    const int railSector = sectorOf(angleOf(railAt));
    for (int k = 0, next = 0; k < n; ++k) {
        const double a1 = theta_[std::size_t(k)];
        const double a2 = k + 1 < n ? theta_[std::size_t(k) + 1] : theta_[0] + 2 * kPi;
        const double a = (a1 + a2) / 2;
        const double r0 = ringRadius(0, a), r1 = outerR(a);
        for (double f : {0.5, 0.4, 0.6, 0.3, 0.7}) {
            const Pt at = polar(a) * (r0 + (r1 - r0) * f);
            if (wet(at) || std::abs(at.x - railX(at.y)) < 150)
                continue;
            const QString label = k == railSector ? QStringLiteral("Железнодорожный район")
                                                  : names[std::size_t(next++) % names.size()];
            city.scaleNames.push_back({at, {1, 0}, label, 0, kDistricts});
            break;
        }
    }
    // The river's name beside the water, north of it; in the town only among the streets.
    for (double x = -far_ + 600; x < far_ - 600; x += 1800) {
        const Pt dir = unit({2, river_.y(x + 1) - river_.y(x - 1)});
        const Pt at = Pt{x, river_.y(x)} + perp(dir) * (river_.halfWidthAt(x) + 110);
        const bool inTown = norm(at) < outerR(angleOf(at)) + 200;
        city.scaleNames.push_back({at, dir, QStringLiteral("р. Быстрая"), inTown ? 3.0 : 0.0, 0});
    }
    for (std::size_t s = 0; s < streets_.size(); ++s) {
        if (streets_[s].kind != StreetKind::Avenue)
            continue;
        const auto [at, dir] = along(streets_[s].line, 0.6 * lengthOf(streets_[s].line));
        city.scaleNames.push_back({at, dir, city.streets[s].name.label, 0, kAvenues});
    }
}

City Planner::finish(int buildings) {
    City city;
    const std::vector<int> order = chooseHouses(buildings);
    const Numbers numbers = numberHouses(order);
    settleLanes(order, numbers.number);
    nameStreets(city);
    placeHouses(city, order, numbers);
    city.mask = outlineGround(groundOf(city));
    layRoadAreas(city);
    layBridges(city);
    nameTheMap(city);
    city.water = std::move(water_);
    city.forests = std::move(forests_);
    city.railways = railways_;
    city.places = places_;
    return city;
}

} // namespace

double City::labelRotation(Pt p, Pt dir) const {
    double a = placement.worldAngle(p, dir) * 180 / kPi;
    while (a > 90)
        a -= 180;
    while (a <= -90)
        a += 180;
    return a;
}

City planCity(Rng rng, int buildings, bool streetVariants) {
    buildings = std::max(buildings, 1);
    // A city as large as its houses need: a town of a centre and a ring of districts for a
    // small directory, more rings for a large one; the blocks keep their size.
    double radius = 1000 * std::sqrt(std::max(buildings, 300) / 1500.0);
    for (int attempt = 0;; ++attempt) {
        Planner planner(rng.fork(0), radius, streetVariants); // the same town, larger or smaller
        planner.lay();
        const std::size_t have = planner.candidates();
        if (qEnvironmentVariableIsSet("VG_CITY_DEBUG"))
            qWarning("city attempt %d radius %.0f candidates %zu want %d", attempt, radius, have, buildings);
        // Too large a town would be thinned into sparse streets: plan a smaller one.
        if (have > std::size_t(buildings) * 3 / 2 && attempt < 4 && planner.radius() < radius + 1) {
            radius *= std::sqrt(double(buildings) * 1.25 / double(have));
            continue;
        }
        if (have >= std::size_t(buildings) * 27 / 25 || attempt >= 8) {
            Rng place = rng.fork(1000);
            City city = planner.finish(buildings);
            city.angleDegrees = place.uniform(6, 11);
            city.placement.localCentre = {0, 0};
            city.placement.worldCentre = {531400 + std::round(place.uniform(-2000, 2000)),
                                          5376200 + std::round(place.uniform(-2000, 2000))};
            city.placement.angle = city.angleDegrees * kPi / 180;
            city.placement.driftX = place.uniform(30, 60);
            city.placement.driftY = place.uniform(30, 60);
            city.placement.phaseX = place.uniform(0, 6.28);
            city.placement.phaseY = place.uniform(0, 6.28);
            city.placement.periodX = planner.radius() * 2.2;
            city.placement.periodY = planner.radius() * 2.0;
            city.placement.riverSwing = 0;
            return city;
        }
        radius *= std::clamp(std::sqrt(double(buildings) * 1.15 / double(std::max<std::size_t>(have, 1))), 1.05, 1.6);
    }
}

} // namespace vg::makedata
