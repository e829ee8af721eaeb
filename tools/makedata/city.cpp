#include "city.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vg::makedata {
namespace {

// Local extent of the street grid of a mid-sized city, metres; a directory of more firms is a
// larger city, a small one a town.
constexpr double kBaseWidth = 9000;
constexpr double kBaseHeight = 7000;
constexpr double kOutskirts = 1500; // highways and railways run this far out of the grid
constexpr double kAvenueDepth = 16;  // deepest house along a radial avenue

double lerp(double a, double b, double k) { return a + (b - a) * k; }

// Sizes of one layout; `k` goes from 0 (a small town of large blocks) to 1 (dense).
struct Scale {
    double sy, sx;
    double wMin, wMax, gapMin, gapMax, dMin, dMax, setback;
    double hwMinor, hwMajor, hwBoulevard;
    explicit Scale(double spacing) : sy(spacing) {
        const double k = std::clamp((240.0 - spacing) / (240.0 - 58.0), 0.0, 1.0);
        sx = lerp(420, 300, k);
        wMin = lerp(18, 8, k);
        wMax = lerp(36, 12, k);
        gapMin = lerp(8, 3, k);
        gapMax = lerp(20, 6, k);
        dMin = lerp(12, 7, k);
        dMax = lerp(20, 11, k);
        setback = lerp(5, 2.5, k);
        hwMinor = lerp(9, 6, k);
        hwMajor = lerp(15, 12, k);
        hwBoulevard = lerp(19, 15, k);
    }
};

struct GridLine {
    double pos = 0;
    double halfWidth = 0;
    bool major = false;
    bool boulevard = false;
};

struct River {
    double y0 = 0, amplitude = 90, phase1 = 0, phase2 = 0, halfWidth = 52;
    double centreY(double x) const {
        return y0 + amplitude * std::sin(2 * std::numbers::pi * x / 2600 + phase1) +
               0.35 * amplitude * std::sin(2 * std::numbers::pi * x / 950 + phase2);
    }
    double slope(double x) const { return (centreY(x + 0.5) - centreY(x - 0.5)); }
    double halfWidthAt(double x) const {
        return halfWidth + 8 * std::sin(2 * std::numbers::pi * x / 1700);
    }
    double corridor() const { return amplitude * 1.4 + halfWidth + 48; }
};

struct Circle {
    Pt c;
    double r;
};
struct Rect {
    double x0, y0, x1, y1;
    bool contains(Pt p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    bool near(Pt p, double d) const {
        return p.x >= x0 - d && p.x <= x1 + d && p.y >= y0 - d && p.y <= y1 + d;
    }
    Ring ring() const { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }
};

// Where no building may stand.
struct Exclusions {
    River river;
    Line riverLine;
    std::vector<Line> railways;
    std::vector<Circle> circles; // parks and woods
    std::vector<Rect> rects;     // squares
    struct Band {
        Pt a, b;
        double half;
    };
    std::vector<Band> avenues;   // a radial avenue with the houses along it
    std::vector<Rect> station;   // the station and its square

    // `radius` bounds the house about `c`; `own` is the avenue the house stands on, if any.
    bool blocked(Pt c, double radius, int own = -1) const {
        if (std::abs(c.y - river.y0) < river.corridor() + radius + 20 &&
            distanceToLine(c, riverLine) < river.halfWidthAt(c.x) + radius + 8)
            return true;
        for (const Line& l : railways) {
            if (distanceToLine(c, l) < 12 + radius)
                return true;
        }
        for (const Circle& k : circles) {
            if (std::hypot(c.x - k.c.x, c.y - k.c.y) < k.r + radius)
                return true;
        }
        for (const Rect& r : rects) {
            if (r.contains(c))
                return true;
        }
        for (std::size_t k = 0; k < avenues.size(); ++k) {
            if (int(k) != own && distanceToSegment(c, avenues[k].a, avenues[k].b) < avenues[k].half + radius)
                return true;
        }
        for (const Rect& r : station) {
            if (r.near(c, radius + 4))
                return true;
        }
        return false;
    }
};

// A radial avenue from the central square out of town.
struct Avenue {
    Pt u;              // direction from the centre
    double start = 0;  // distances from the hub along u: the first house,
    double edge = 0;   // the edge of the grid,
    double end = 0;    // and the end of the road out of town
    int street = -1;   // index into the streets
};

struct Piece {
    bool horizontal = true;
    int line = 0;       // index into the horizontal or the vertical lines
    int from = 0, to = 0; // blocks [from, to)
    StreetKind kind = StreetKind::Street;
    bool square = false;
};

struct Candidate {
    int street;
    Ring ring;
    Pt centre;
    int side; // +1 left of the street's direction (odd numbers), -1 right (even)
    bool keep = false; // kept whatever the number of buildings (the station)
};

Ring blob(Rng& rng, Pt c, double r, int vertices) {
    Ring ring;
    const double p1 = rng.uniform(0, 6.28), p2 = rng.uniform(0, 6.28);
    for (int i = 0; i < vertices; ++i) {
        const double a = 2 * std::numbers::pi * i / vertices;
        const double rr = r * (1 + 0.18 * std::sin(3 * a + p1) + 0.1 * std::sin(5 * a + p2) +
                               rng.uniform(-0.04, 0.04));
        ring.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
    }
    return ring;
}

Line bezier(Pt a, Pt b, Pt c, int steps) {
    Line l;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        l.push_back(a * ((1 - t) * (1 - t)) + b * (2 * t * (1 - t)) + c * (t * t));
    }
    return l;
}

class Planner {
public:
    Planner(Rng rng, double spacing, double extent, bool variants)
        : rng_(rng), sc_(spacing), variants_(variants), width_(kBaseWidth * extent), height_(kBaseHeight * extent) {}
    double width() const { return width_; }
    double height() const { return height_; }
    double riverY() const { return ex_.river.y0; }

    void lay();
    const std::vector<Candidate>& candidates() const { return cands_; }
    City finish(int buildings);

private:
    void layLines();
    void layFeatures();
    void layPieces();
    void layAvenues();
    void layStation();
    bool onGridRoad(Pt c, double radius) const;
    void splitLine(bool horizontal, int line, int blocks, std::vector<int> forced);
    void name();
    void place();
    void placeRow(int street, Pt origin, Pt u, double t0, double t1, int side, double avail,
                  int avenue = -1);
    double neighbourRoom(bool horizontal, int line, int side) const;

    Rng rng_;
    Scale sc_;
    bool variants_;
    double width_, height_; // this city's extent
    double railX_ = 0;
    std::vector<GridLine> hs_, vs_; // lines along x (at y = pos) and along y
    Exclusions ex_;
    std::vector<Rect> squares_;
    std::vector<std::pair<int, int>> squareCells_; // (vertical block, horizontal line)
    std::vector<Circle> parks_;
    std::vector<Ring> forests_;
    std::vector<Ring> water_;
    std::vector<Piece> pieces_;
    std::vector<MapStreet> streets_;
    std::vector<Candidate> cands_;
    int railBlock_ = 0;
    Pt hub_;           // the central square where the avenues meet
    double hubR_ = 0;
    std::vector<Avenue> avenues_;
    Candidate station_{-1, {}, {}, -1};
    double stationT_ = 0; // along its street
    Rect stationSquare_{0, 0, 0, 0};
};

void Planner::lay() {
    layLines();
    layFeatures();
    layPieces();
    layAvenues();
    layStation();
    name();
    place();
}

void Planner::layLines() {
    const int nv = std::max(4, int(std::lround(width_ / sc_.sx)));
    const int nh = std::max(4, int(std::lround(height_ / sc_.sy)));
    const double sx = width_ / nv, sy = height_ / nh;
    sc_.sx = sx;
    sc_.sy = sy;

    ex_.river.y0 = sy * (std::floor(nh * 0.3) + 0.5);
    ex_.river.phase1 = rng_.uniform(0, 6.28);
    ex_.river.phase2 = rng_.uniform(0, 6.28);
    const int boulevard = int(nh * 0.72);
    for (int j = 0; j <= nh; ++j) {
        const double y = j * sy;
        if (std::abs(y - ex_.river.y0) < ex_.river.corridor())
            continue;
        GridLine g;
        g.pos = y;
        g.major = j % 7 == 3;
        g.boulevard = j == boulevard;
        g.halfWidth = g.boulevard ? sc_.hwBoulevard : g.major ? sc_.hwMajor : sc_.hwMinor;
        hs_.push_back(g);
    }
    for (int i = 0; i <= nv; ++i) {
        GridLine g;
        g.pos = i * sx;
        g.major = i % 5 == 2;
        g.halfWidth = g.major ? sc_.hwMajor : sc_.hwMinor;
        vs_.push_back(g);
    }
}

void Planner::layFeatures() {
    // The river, drawn well beyond the grid.
    const River& r = ex_.river;
    Line left, right;
    for (double x = -kOutskirts; x <= width_ + kOutskirts; x += 30) {
        const Pt c{x, r.centreY(x)};
        ex_.riverLine.push_back(c);
        const double s = r.slope(x);
        const double len = std::hypot(1.0, s);
        const Pt n{-s / len, 1 / len};
        left.push_back(c + n * r.halfWidthAt(x));
        right.push_back(c - n * r.halfWidthAt(x));
    }
    Ring river = left;
    river.insert(river.end(), right.rbegin(), right.rend());
    water_.push_back(river);

    // The railway runs north-south between two streets, with a branch to the east.
    railBlock_ = int(vs_.size() * 0.72);
    const double xr = (vs_[railBlock_].pos + vs_[railBlock_ + 1].pos) / 2;
    railX_ = xr;
    ex_.railways.push_back({{xr, -kOutskirts}, {xr, height_ + kOutskirts}});
    ex_.railways.push_back(bezier({xr, height_ * 0.5}, {xr, height_ * 0.72},
                                  {width_ + kOutskirts, height_ * 0.8}, 24));
    const double y0 = height_ * 0.56, y1 = height_ * 0.64;
    ex_.railways.push_back({{xr + 7, y0}, {xr + 7, y1}});
    ex_.railways.push_back({{xr - 7, y0 + 40}, {xr - 7, y1 - 40}});

    // Squares: whole blocks in the middle of the city, no two in one row.
    const int want = 3;
    for (int tries = 0; tries < 200 && int(squares_.size()) < want; ++tries) {
        const int j = rng_.range(int(hs_.size() * 0.25), int(hs_.size() * 0.75));
        const int i = rng_.range(int(vs_.size() * 0.3), int(vs_.size() * 0.65));
        if (j + 1 >= int(hs_.size()) || i + 1 >= int(vs_.size()) || i == railBlock_)
            continue;
        if (hs_[j + 1].pos - hs_[j].pos > sc_.sy * 1.5)
            continue; // across the river
        bool clash = false;
        for (auto [si, sj] : squareCells_)
            clash = clash || sj == j || std::abs(si - i) < 2;
        if (clash)
            continue;
        squareCells_.push_back({i, j});
        squares_.push_back({vs_[i].pos + vs_[i].halfWidth, hs_[j].pos + hs_[j].halfWidth,
                            vs_[i + 1].pos - vs_[i + 1].halfWidth,
                            hs_[j + 1].pos - hs_[j + 1].halfWidth});
    }
    ex_.rects = squares_;

    // City parks, one with a pond, and woods around the city.
    // A park for each district of a large city.
    const double scale = width_ / kBaseWidth;
    const std::size_t parks = std::size_t(std::clamp(int(3 * scale * scale), 3, 16));
    for (int tries = 0; tries < 600 && parks_.size() < parks; ++tries) {
        const Pt c{rng_.uniform(width_ * 0.15, width_ * 0.85),
                   rng_.uniform(height_ * 0.1, height_ * 0.9)};
        const double radius = rng_.uniform(170, 290) * std::clamp(width_ / kBaseWidth * 1.4, 0.55, 1.0);
        if (std::abs(c.y - ex_.river.y0) < ex_.river.corridor() + radius)
            continue;
        bool clash = false;
        for (const Rect& q : squares_)
            clash = clash || std::hypot(c.x - (q.x0 + q.x1) / 2, c.y - (q.y0 + q.y1) / 2) <
                                 radius + sc_.sx;
        for (const Circle& p : parks_)
            clash = clash || std::hypot(c.x - p.c.x, c.y - p.c.y) < radius + p.r + 400;
        if (clash)
            continue;
        parks_.push_back({c, radius});
        forests_.push_back(blob(rng_, c, radius, 28));
        if (parks_.size() == 1)
            water_.push_back(blob(rng_, c, radius * 0.35, 20));
    }
    // Woods around the city, in proportion to it.
    const double f = std::clamp(width_ / kBaseWidth, 0.4, 1.0);
    const Pt woods[] = {{-700 * f, height_ * 0.15},         {-800 * f, height_ * 0.7},
                        {width_ * 0.3, height_ + 750 * f},  {width_ * 0.8, height_ + 700 * f},
                        {width_ + 750 * f, height_ * 0.35}, {width_ * 0.5, -750 * f},
                        {width_ + 800 * f, height_ * 0.95}};
    for (Pt w : woods) {
        const double radius = rng_.uniform(450, 850) * f;
        forests_.push_back(blob(rng_, w, radius, 36));
        ex_.circles.push_back({w, radius * 1.25});
    }
    for (const Circle& p : parks_)
        ex_.circles.push_back({p.c, p.r * 1.05});
}

void Planner::splitLine(bool horizontal, int line, int blocks, std::vector<int> forced) {
    std::vector<int> cuts = forced;
    if (blocks >= 4) {
        // A street runs a few kilometres at most before it takes another name.
        const double r = rng_.uniform();
        const int extra = r < 0.4 ? 0 : r < 0.85 ? 1 : 2;
        for (int e = 0; e < extra; ++e)
            cuts.push_back(rng_.range(1, blocks - 1));
        for (int at = rng_.range(6, 10); at < blocks - 2; at += rng_.range(6, 10))
            cuts.push_back(at);
    }
    cuts.push_back(0);
    cuts.push_back(blocks);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    const GridLine& g = horizontal ? hs_[line] : vs_[line];
    for (std::size_t k = 1; k < cuts.size(); ++k) {
        Piece p;
        p.horizontal = horizontal;
        p.line = line;
        p.from = cuts[k - 1];
        p.to = cuts[k];
        for (auto [si, sj] : squareCells_)
            p.square = p.square || (horizontal && sj == line && p.from == si && p.to == si + 1);
        const bool atEdge = p.from == 0 || p.to == blocks;
        if (p.square)
            p.kind = StreetKind::Square;
        else if (g.boulevard)
            p.kind = StreetKind::Boulevard;
        else if (g.major)
            p.kind = atEdge && rng_.chance(0.5) ? StreetKind::Highway : StreetKind::Avenue;
        else if (p.to - p.from <= 2 && rng_.chance(0.6))
            p.kind = StreetKind::Lane;
        else
            p.kind = StreetKind::Street;
        pieces_.push_back(p);
    }
}

void Planner::layPieces() {
    const int hBlocks = int(vs_.size()) - 1, vBlocks = int(hs_.size()) - 1;
    for (int j = 0; j < int(hs_.size()); ++j) {
        std::vector<int> forced;
        for (auto [si, sj] : squareCells_) {
            if (sj == j) {
                forced.push_back(si);
                forced.push_back(si + 1);
            }
        }
        splitLine(true, j, hBlocks, forced);
    }
    for (int i = 0; i < int(vs_.size()); ++i)
        splitLine(false, i, vBlocks, {});

    // Every kind of street the directory knows is on the map.
    auto has = [&](StreetKind k) {
        return std::any_of(pieces_.begin(), pieces_.end(), [k](const Piece& p) { return p.kind == k; });
    };
    auto convert = [&](StreetKind k, auto fits) {
        if (has(k))
            return;
        for (Piece& p : pieces_) {
            if (!p.square && p.kind == StreetKind::Street && fits(p)) {
                p.kind = k;
                return;
            }
        }
    };
    convert(StreetKind::Highway, [&](const Piece& p) { return p.from == 0; });
    convert(StreetKind::Lane, [](const Piece&) { return true; });
    convert(StreetKind::Avenue, [](const Piece&) { return true; });
    convert(StreetKind::Boulevard, [](const Piece&) { return true; });
}

// Two to four avenues run from a round square near the centre out of town, across the grid at
// angles of their own; the grid's houses give way to theirs.
void Planner::layAvenues() {
    auto nearest = [](const std::vector<GridLine>& ls, double v) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < ls.size(); ++i)
            if (std::abs(ls[i].pos - v) < std::abs(ls[best].pos - v))
                best = i;
        return ls[best].pos;
    };
    hub_ = {nearest(vs_, width_ * 0.46), nearest(hs_, height_ * 0.58)};
    hubR_ = sc_.hwBoulevard * 2.8;
    ex_.circles.push_back({hub_, hubR_ + sc_.setback + 6});

    // A town has two or three, a city of the full size three or four.
    const int n = width_ >= kBaseWidth ? rng_.range(3, 4) : rng_.range(2, 3);
    const double a0 = rng_.uniform(0, 360);
    const double out = 600 * std::clamp(width_ / kBaseWidth, 0.4, 1.0);
    const double half = sc_.hwBoulevard + sc_.setback + kAvenueDepth + 4;
    for (int k = 0; k < n; ++k) {
        double deg = a0 + 360.0 * k / n + rng_.uniform(-18, 18);
        // Never along the grid: at least 30 degrees off its directions.
        const double m = std::fmod(std::fmod(deg, 90) + 90, 90);
        if (m < 30)
            deg += 30 - m;
        else if (m > 60)
            deg -= m - 60;
        const double rad = deg * std::numbers::pi / 180;
        Avenue a;
        a.u = {std::cos(rad), std::sin(rad)};
        bool close = false; // to one laid already: forced off the grid onto the same side
        for (const Avenue& o : avenues_)
            close = close || o.u.x * a.u.x + o.u.y * a.u.y > std::cos(40 * std::numbers::pi / 180);
        if (close)
            continue;
        const double tx = a.u.x > 1e-9 ? (width_ - hub_.x) / a.u.x : a.u.x < -1e-9 ? -hub_.x / a.u.x : 1e300;
        const double ty = a.u.y > 1e-9 ? (height_ - hub_.y) / a.u.y : a.u.y < -1e-9 ? -hub_.y / a.u.y : 1e300;
        a.start = hubR_ + 12;
        a.edge = std::min(tx, ty);
        a.end = a.edge + out;
        a.street = int(pieces_.size() + avenues_.size());
        ex_.avenues.push_back({hub_ + a.u * hubR_, hub_ + a.u * a.end, half});
        avenues_.push_back(a);
    }
}

// The station: a long building beside the main line, facing the town across a small square
// between it and the street west of the track.
void Planner::layStation() {
    const GridLine& street = vs_[std::size_t(railBlock_)];
    double bestY = -1, bestScore = 1e300;
    int bestBlock = -1;
    for (std::size_t j = 0; j + 1 < hs_.size(); ++j) {
        const double a = hs_[j].pos, z = hs_[j + 1].pos;
        if (z - a > sc_.sy * 1.5)
            continue; // across the river
        const Pt c{street.pos + 60, (a + z) / 2};
        if (c.y < height_ * 0.35 || c.y > height_ * 0.8)
            continue;
        bool clear = true;
        for (const Exclusions::Band& b : ex_.avenues)
            clear = clear && distanceToSegment(c, b.a, b.b) > b.half + 140;
        for (const Circle& k : ex_.circles)
            clear = clear && std::hypot(c.x - k.c.x, c.y - k.c.y) > k.r + 120;
        const double score = std::abs(c.y - height_ * 0.6);
        if (clear && score < bestScore) {
            bestScore = score;
            bestY = c.y;
            bestBlock = int(j);
        }
    }
    if (bestBlock < 0)
        return;
    const double a = hs_[std::size_t(bestBlock)].pos + hs_[std::size_t(bestBlock)].halfWidth;
    const double z = hs_[std::size_t(bestBlock) + 1].pos - hs_[std::size_t(bestBlock) + 1].halfWidth;
    const double length = std::min(120.0, (z - a) - 30);
    const double depth = 24;
    const double front = street.pos + street.halfWidth;
    const double squareW = std::clamp(railX_ - 30 - depth - front, 0.0, 55.0);
    if (length < 40 || squareW < 20)
        return;
    const double x0 = front + squareW;
    const Rect building{x0, bestY - length / 2, x0 + depth, bestY + length / 2};
    const double sq = std::min(length / 2 - 5, 45.0);
    stationSquare_ = {front, bestY - sq, x0, bestY + sq};
    for (std::size_t s = 0; s < pieces_.size(); ++s) {
        const Piece& p = pieces_[s];
        if (!p.horizontal && p.line == railBlock_ && p.from <= bestBlock && bestBlock < p.to)
            station_.street = int(s);
    }
    station_.ring = building.ring();
    station_.centre = {(building.x0 + building.x1) / 2, bestY};
    station_.side = -1; // east of a street that runs north
    station_.keep = true;
    stationT_ = bestY;
    ex_.station = {building, stationSquare_};
}

bool Planner::onGridRoad(Pt c, double radius) const {
    for (const GridLine& g : hs_)
        if (std::abs(c.y - g.pos) < g.halfWidth + radius + 2)
            return true;
    for (const GridLine& g : vs_)
        if (std::abs(c.x - g.pos) < g.halfWidth + radius + 2)
            return true;
    return false;
}

void Planner::name() {
    StreetNamer namer(rng_.fork(7), variants_);
    const double blockH = sc_.sx, blockV = sc_.sy;
    for (const Piece& p : pieces_) {
        MapStreet s;
        s.id = int(streets_.size()) + 1;
        s.name = namer.make(p.kind);
        s.direction = p.horizontal ? Pt{1, 0} : Pt{0, 1};
        const GridLine& g = p.horizontal ? hs_[p.line] : vs_[p.line];
        s.halfWidth = g.halfWidth;
        // Labels in every block (twice in a long one), so that a street shown at street level
        // carries its name, never over the river.
        const std::vector<GridLine>& cross = p.horizontal ? vs_ : hs_;
        const double block = p.horizontal ? blockH : blockV;
        const int step = 1;
        std::vector<Pt> mids;
        for (int b = p.from; b < p.to; ++b) {
            const double a = cross[std::size_t(b)].pos, z = cross[std::size_t(b) + 1].pos;
            if (z - a > block * 1.5)
                continue;
            for (double f : z - a > 320 ? std::vector<double>{0.25, 0.75} : std::vector<double>{0.5}) {
                const double m = a + (z - a) * f;
                mids.push_back(p.horizontal ? Pt{m, g.pos} : Pt{g.pos, m});
            }
        }
        std::vector<Pt> pts;
        if (int(mids.size()) <= step) {
            if (!mids.empty())
                pts.push_back(mids[mids.size() / 2]);
        } else {
            for (std::size_t k = std::size_t(step / 2); k < mids.size(); k += std::size_t(step))
                pts.push_back(mids[k]);
        }
        if (pts.empty()) {
            const double m = (cross[std::size_t(p.from)].pos + cross[std::size_t(p.to)].pos) / 2;
            pts.push_back(p.horizontal ? Pt{m, g.pos} : Pt{g.pos, m});
        }
        s.labels = pts;
        s.searchPoint = pts[pts.size() / 2];
        streets_.push_back(s);
    }
    for (const Avenue& a : avenues_) {
        MapStreet s;
        s.id = int(streets_.size()) + 1;
        s.name = namer.make(StreetKind::Avenue);
        s.direction = a.u;
        s.halfWidth = sc_.hwBoulevard;
        // A name every couple of hundred metres, never on the river or the central square.
        for (double t = a.start + 90; t < a.edge + 200; t += 210) {
            const Pt p = hub_ + a.u * t;
            if (distanceToLine(p, ex_.riverLine) > ex_.river.halfWidthAt(p.x) + 70)
                s.labels.push_back(p);
        }
        if (s.labels.empty())
            s.labels.push_back(hub_ + a.u * ((a.start + a.edge) / 2));
        s.searchPoint = s.labels[s.labels.size() / 2];
        streets_.push_back(s);
    }
}

// Room for building depth on one side of a line: half the gap to the next line.
double Planner::neighbourRoom(bool horizontal, int line, int side) const {
    const std::vector<GridLine>& ls = horizontal ? hs_ : vs_;
    // For a horizontal line the left side (+1) is north (higher index); for a vertical line
    // going north the left side is west (lower index).
    const int other = horizontal ? line + side : line - side;
    if (other < 0 || other >= int(ls.size()))
        return sc_.dMax;
    const double gap = std::abs(ls[other].pos - ls[line].pos);
    return (gap - ls[line].halfWidth - ls[other].halfWidth - 2 * sc_.setback - 4) / 2;
}

void Planner::placeRow(int street, Pt origin, Pt u, double t0, double t1, int side,
                       double avail, int avenue) {
    if (avail < 5)
        return;
    const Pt n{-u.y, u.x};
    const double offset = streets_[std::size_t(street)].halfWidth + sc_.setback;
    // What stands here: stone houses in the centre, long panel blocks of the microdistricts
    // around it, sheds along the railway, small wooden houses at the edge of town.
    const Pt at = origin + u * ((t0 + t1) / 2);
    const double r = std::hypot((at.x - width_ * 0.5) / width_, (at.y - height_ * 0.55) / height_) * 2;
    struct Kind {
        double wMin, wMax, dMin, dMax, gapMin, gapMax;
    };
    Kind k{sc_.wMin, sc_.wMax, sc_.dMin, sc_.dMax, sc_.gapMin, sc_.gapMax};
    const double depth = avail;
    if (std::abs(at.x - railX_) < width_ * 0.07 && r > 0.3)
        k = {35, 80, 22, 40, 12, 30};
    else if (r < 0.35)
        k = {18, 40, 13, 19, 3, 9};
    else if (r < 0.75 && depth >= 14)
        k = {45, 95, 12, 14, 18, 35};
    else if (r >= 0.75)
        k = {9, 14, 8, 11, 6, 12};
    // The row along the street, and in deep blocks of the centre and the microdistricts a
    // second one in the yard behind it; numbers rise along the street over both.
    std::vector<std::pair<double, Candidate>> row;
    const bool yard = r < 0.75 && avail > 75;
    for (int line = 0; line < (yard ? 2 : 1); ++line) {
        const double back = line == 0 ? 0 : k.dMax + 28;
        const double room = avail - back;
        double t = t0 + rng_.uniform(0, k.gapMax) + (line ? k.wMax * 0.5 : 0);
        for (;;) {
            const double w = rng_.uniform(k.wMin, k.wMax);
            if (t + w > t1)
                break;
            const double d = rng_.uniform(std::min(k.dMin, room), std::min(k.dMax, room));
            const Pt c = origin + u * (t + w / 2) + n * (side * (offset + back + d / 2));
            // Across the grid a house is turned to it: bound it by its whole diagonal.
            const double radius = avenue < 0 ? std::max(w, d) / 2 : std::hypot(w, d) / 2;
            bool free = !ex_.blocked(c, radius, avenue);
            if (free && avenue >= 0) {
                free = !onGridRoad(c, radius);
                for (const Rect& q : squares_)
                    free = free && !q.near(c, radius + 4);
            }
            if (free) {
                Candidate house;
                house.street = street;
                house.centre = c;
                house.side = side;
                house.ring = orientedRect(c, u, w / 2, d / 2);
                row.push_back({t, std::move(house)});
            }
            t += w + rng_.uniform(k.gapMin, k.gapMax) * (line ? 1.8 : 1);
        }
    }
    if (street == station_.street && side == station_.side && stationT_ >= t0 && stationT_ < t1)
        row.push_back({stationT_, station_});
    std::stable_sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [t, house] : row)
        cands_.push_back(std::move(house));
}

void Planner::place() {
    for (std::size_t s = 0; s < pieces_.size(); ++s) {
        const Piece& p = pieces_[s];
        const int street = int(s);
        if (p.horizontal) {
            const GridLine& g = hs_[p.line];
            for (int b = p.from; b < p.to; ++b) {
                const double x0 = vs_[b].pos + vs_[b].halfWidth + 2;
                const double x1 = vs_[b + 1].pos - vs_[b + 1].halfWidth - 2;
                for (int side : {1, -1})
                    placeRow(street, {0, g.pos}, {1, 0}, x0, x1, side,
                             neighbourRoom(true, p.line, side));
            }
        } else {
            const GridLine& g = vs_[p.line];
            for (int b = p.from; b < p.to; ++b) {
                const double clear = sc_.setback + sc_.dMax + 3;
                const double y0 = hs_[b].pos + hs_[b].halfWidth + clear;
                const double y1 = hs_[b + 1].pos - hs_[b + 1].halfWidth - clear;
                for (int side : {1, -1})
                    placeRow(street, {g.pos, 0}, {0, 1}, y0, y1, side,
                             neighbourRoom(false, p.line, side));
            }
        }
    }
    for (std::size_t k = 0; k < avenues_.size(); ++k) {
        const Avenue& a = avenues_[k];
        for (int side : {1, -1})
            placeRow(a.street, hub_, a.u, a.start, a.edge, side, kAvenueDepth, int(k));
    }
}

City Planner::finish(int buildings) {
    City city;
    // Keep the buildings nearest the centre (with some scatter) when there is room to spare.
    std::vector<int> order(cands_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    if (int(cands_.size()) > buildings) {
        std::vector<double> score(cands_.size());
        const Pt mid{width_ * 0.5, height_ * 0.55};
        for (std::size_t i = 0; i < cands_.size(); ++i) {
            const Pt c = cands_[i].centre;
            score[i] = std::hypot((c.x - mid.x) / width_, (c.y - mid.y) / height_) +
                       rng_.uniform(0, 0.08);
            if (cands_[i].keep)
                score[i] = -1;
        }
        std::nth_element(order.begin(), order.begin() + buildings, order.end(),
                         [&](int a, int b) { return score[a] < score[b] || (score[a] == score[b] && a < b); });
        order.resize(std::size_t(buildings));
        std::sort(order.begin(), order.end());
    }

    // House numbers: odd on the left, even on the right, rising along the street; some
    // yards carry a letter after the number, a few sheds no number at all.
    struct Run {
        int next = 0, last = 0, letters = 0;
    };
    std::vector<Run> runs(streets_.size() * 2);
    city.buildings.reserve(order.size());
    for (int i : order) {
        Candidate& c = cands_[std::size_t(i)];
        Run& run = runs[std::size_t(c.street) * 2 + (c.side > 0 ? 0 : 1)];
        if (run.next == 0)
            run.next = c.side > 0 ? 1 : 2;
        Building b;
        b.street = c.street;
        b.ring = std::move(c.ring);
        b.centre = c.centre;
        const double r = rng_.uniform();
        if (r < 0.015) {
            b.number = 0;
        } else if (r < 0.07 && run.last > 0 && run.letters < 3) {
            b.number = run.last;
            b.letter = QString(QChar(u"абв"[run.letters++]));
        } else {
            b.number = run.next;
            run.next += 2;
            run.last = b.number;
            run.letters = 0;
        }
        if (b.number > 0)
            ++streets_[std::size_t(b.street)].buildings;
        city.buildings.push_back(std::move(b));
    }

    // The yellow mask: every built-up block, apart from the river, parks and squares.
    const std::size_t nx = vs_.size(), ny = hs_.size();
    std::vector<char> built(nx * ny, 0);
    auto index = [](const std::vector<GridLine>& ls, double v) {
        auto it = std::upper_bound(ls.begin(), ls.end(), v,
                                   [](double x, const GridLine& g) { return x < g.pos; });
        return int(it - ls.begin()) - 1;
    };
    for (const Building& b : city.buildings) {
        const int i = index(vs_, b.centre.x), j = index(hs_, b.centre.y);
        if (i >= 0 && j >= 0 && i + 1 < int(nx) && j + 1 < int(ny))
            built[std::size_t(j) * nx + std::size_t(i)] = 1;
    }
    for (std::size_t j = 0; j + 1 < ny; ++j) {
        if (hs_[j + 1].pos - hs_[j].pos > sc_.sy * 1.5)
            continue;
        for (std::size_t i = 0; i + 1 < nx; ++i) {
            if (!built[j * nx + i])
                continue;
            const Rect r{vs_[i].pos + vs_[i].halfWidth + 1, hs_[j].pos + hs_[j].halfWidth + 1,
                         vs_[i + 1].pos - vs_[i + 1].halfWidth - 1,
                         hs_[j + 1].pos - hs_[j + 1].halfWidth - 1};
            bool clear = true;
            for (const Circle& p : parks_) {
                const double dx = std::max({r.x0 - p.c.x, 0.0, p.c.x - r.x1});
                const double dy = std::max({r.y0 - p.c.y, 0.0, p.c.y - r.y1});
                clear = clear && std::hypot(dx, dy) > p.r * 1.2;
            }
            for (const Rect& q : squares_)
                clear = clear && !q.contains({(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2});
            if (clear)
                city.mask.push_back(r.ring());
        }
    }

    // Road areas, one per street, closing over the crossings; highways run out of town.
    for (std::size_t s = 0; s < pieces_.size(); ++s) {
        const Piece& p = pieces_[s];
        const std::vector<GridLine>& cross = p.horizontal ? vs_ : hs_;
        const GridLine& g = p.horizontal ? hs_[p.line] : vs_[p.line];
        double a = cross[std::size_t(p.from)].pos - cross[std::size_t(p.from)].halfWidth;
        double z = cross[std::size_t(p.to)].pos + cross[std::size_t(p.to)].halfWidth;
        if (p.kind == StreetKind::Highway) {
            if (p.from == 0)
                a -= kOutskirts;
            if (p.to == int(cross.size()) - 1)
                z += kOutskirts;
        }
        const Rect r = p.horizontal ? Rect{a, g.pos - g.halfWidth, z, g.pos + g.halfWidth}
                                    : Rect{g.pos - g.halfWidth, a, g.pos + g.halfWidth, z};
        city.roads.push_back({r.ring(), int(s)});
    }
    for (const Rect& q : squares_)
        city.roads.push_back({q.ring(), -1});
    // The avenues over the grid's streets, and the round square where they meet.
    for (const Avenue& a : avenues_) {
        const double from = hubR_ * 0.5;
        city.roads.push_back({orientedRect(hub_ + a.u * ((from + a.end) / 2), a.u, (a.end - from) / 2,
                                           streets_[std::size_t(a.street)].halfWidth),
                              a.street});
    }
    if (!avenues_.empty()) {
        Ring round;
        for (int i = 0; i < 24; ++i) {
            const double t = 2 * std::numbers::pi * i / 24;
            round.push_back(hub_ + Pt{std::cos(t), std::sin(t)} * hubR_);
        }
        city.roads.push_back({round, -1});
    }
    if (station_.street >= 0)
        city.roads.push_back({stationSquare_.ring(), -1});

    // Bridges where streets and the railway cross the river.
    const River& rv = ex_.river;
    auto bridge = [&](double x, double halfWidth) {
        const double y = rv.centreY(x);
        const double half = rv.halfWidthAt(x) * std::hypot(1.0, rv.slope(x)) + 12;
        city.bridges.push_back(orientedRect({x, y}, {0, 1}, half, halfWidth));
    };
    for (std::size_t s = 0; s < pieces_.size(); ++s) {
        const Piece& p = pieces_[s];
        if (p.horizontal)
            continue;
        if (hs_[std::size_t(p.from)].pos < rv.y0 && hs_[std::size_t(p.to)].pos > rv.y0)
            bridge(vs_[std::size_t(p.line)].pos, vs_[std::size_t(p.line)].halfWidth + 2);
    }
    bridge(ex_.railways.front().front().x, 7);
    for (const Avenue& a : avenues_) {
        // Over the water wherever the avenue passes from one bank to the other.
        const double hw = streets_[std::size_t(a.street)].halfWidth + 2;
        auto wet = [&](double t) {
            const Pt p = hub_ + a.u * t;
            return std::abs(p.y - rv.y0) < rv.corridor() &&
                   distanceToLine(p, ex_.riverLine) < rv.halfWidthAt(p.x);
        };
        constexpr double step = 2;
        for (double t = 0; t < a.end; t += step) {
            if (!wet(t))
                continue;
            const double from = t;
            while (t < a.end && wet(t))
                t += step;
            const double half = (t - from) / 2 + 14;
            city.bridges.push_back(orientedRect(hub_ + a.u * ((from + t) / 2), a.u, half, hw));
        }
    }

    city.streets = std::move(streets_);
    city.water = std::move(water_);
    city.forests = std::move(forests_);
    city.railways = ex_.railways;
    return city;
}

} // namespace

double City::labelRotation(const MapStreet& s, Pt p) const {
    double a = placement.worldAngle(p, s.direction) * 180 / std::numbers::pi;
    while (a > 90)
        a -= 180;
    while (a <= -90)
        a += 180;
    return a;
}

City planCity(Rng rng, int buildings, bool streetVariants) {
    buildings = std::max(buildings, 1);
    // A city of blocks of the usual size, as large as the buildings need (a town for a small
    // directory, more districts for a large one); denser blocks only past the largest extent.
    constexpr double kBuildingsAtBase = 26000; // about what the base extent holds at 240 m
    const double extent = std::clamp(std::sqrt(buildings * 1.2 / kBuildingsAtBase), 0.4, 3.5);
    double spacing = 240;
    for (int attempt = 0;; ++attempt) {
        Planner planner(rng.fork(quint64(attempt)), spacing, extent, streetVariants);
        planner.lay();
        const bool enough = planner.candidates().size() >= std::size_t(buildings) * 23 / 20;
        if (enough || spacing <= 58.01 || attempt > 20) {
            Rng place = rng.fork(1000);
            City city = planner.finish(buildings);
            city.angleDegrees = place.uniform(6, 11);
            city.placement.localCentre = {planner.width() / 2, planner.height() / 2};
            city.placement.worldCentre = {531400 + std::round(place.uniform(-2000, 2000)),
                                          5376200 + std::round(place.uniform(-2000, 2000))};
            city.placement.angle = city.angleDegrees * std::numbers::pi / 180;
            city.placement.driftX = place.uniform(50, 90);
            city.placement.driftY = place.uniform(60, 110);
            city.placement.phaseX = place.uniform(0, 6.28);
            city.placement.phaseY = place.uniform(0, 6.28);
            city.placement.periodX = planner.width() * 0.8;
            city.placement.periodY = planner.height() * 0.9;
            city.placement.riverY = planner.riverY();
            city.placement.riverSwing = place.uniform(50, 80);
            city.placement.riverPhase = place.uniform(0, 6.28);
            return city;
        }
        spacing = std::max(58.0, spacing * 0.86);
    }
}

} // namespace vg::makedata
