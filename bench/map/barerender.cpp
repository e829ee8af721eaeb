/*
 * Draws a vector map straight through QPainter, from a flat copy of a viewer's layers. The
 * constructor copies shapes, colours, sizes and label texts once and builds a grid of shape bounds
 * for each layer. For a given view, render() asks the grid for the shapes in sight, moves them to
 * screen pixels, thins and clips them, and paints layer by layer in the viewer's order. Street
 * names and then house numbers go on top, each placed only where it hits no label already kept in
 * its pass. The lookups share one list of IDs and one stamp array, so each lookup overwrites the
 * result of the one before.
 */
#include "barerender.h"

#include "map/gisviewer.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>

using vg::map::GisViewer;
using vg::map::ShapeKind;

namespace {

constexpr double pi = 3.14159265358979323846;
// Extra pixels around the screen, added to the pen's reach, so that edges made by clipping lie out
// of sight.
constexpr double clipMargin = 16;

// Turns a style size into pixels: a negative size is already in pixels, a positive one is in
// 1/1440 inch and gives at least one pixel. At 96 dpi, 30 gives 2, 10 gives 0.67 and so 1, and -3
// gives 3.
double pixels(int size, double dpi) {
    if (size == 0)
        return 0;
    return size < 0 ? -double(size) : std::max(1.0, size * dpi / 1440.0);
}

// A regular grid over the layer's extent; a shape is listed in every cell its bounds meet.
class Grid {
public:
    void build(const std::vector<QRectF>& bounds) {
        // The extent starts inside out, so the first bounds counted set all four sides, and x0 >
        // x1 afterwards means that none were counted.
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const QRectF& b : bounds) {
            // A shape far out (a stray vertex) is listed at the grid's edge.
            if (std::abs(b.center().x()) > 1e9 || std::abs(b.center().y()) > 1e9)
                continue;
            x0 = std::min(x0, b.left());
            y0 = std::min(y0, b.top());
            x1 = std::max(x1, b.right());
            y1 = std::max(y1, b.bottom());
        }
        // cells_ then stays empty, which visit() takes as nothing to find.
        if (x0 > x1)
            return;
        origin_ = QPointF(x0, y0);
        // Cells are square, sized by the longer side of the extent: 6400 by 3200 gives cells of
        // 100. The floor of 1.0 keeps the side above zero for a layer that is a single point, as
        // cellRange() divides by it.
        side_ = std::max({x1 - x0, y1 - y0, 1.0}) / n;
        cells_.assign(std::size_t(n) * std::size_t(n), {});
        for (std::size_t i = 0; i < bounds.size(); ++i) {
            // Shapes left out of the extent are listed too: cellRange() clamps them to the border
            // cells, and clamps a far-off query the same way, so the two still meet.
            const auto [cx0, cy0, cx1, cy1] = cellRange(bounds[i]);
            for (int y = cy0; y <= cy1; ++y)
                for (int x = cx0; x <= cx1; ++x)
                    cells_[std::size_t(y) * std::size_t(n) + std::size_t(x)].push_back(int(i));
        }
    }
    // Shapes listed in the cells the rectangle meets, each once (stamp), not yet sorted.
    template <typename F> void visit(const QRectF& r, F f) const {
        // The callback gets a shape once for each visited cell that lists it, and a cell is
        // coarser than the rectangle asked for. The lookup in render() therefore drops repeats and
        // tests the exact bounds.
        if (cells_.empty())
            return;
        const auto [cx0, cy0, cx1, cy1] = cellRange(r);
        for (int y = cy0; y <= cy1; ++y)
            for (int x = cx0; x <= cx1; ++x)
                for (int i : cells_[std::size_t(y) * std::size_t(n) + std::size_t(x)])
                    f(i);
    }

private:
    static constexpr int n = 64;
    struct Range {
        int x0, y0, x1, y1;
    };
    // Gives inclusive cell indexes. With origin 0 and side 100, 250 falls in cell 2, -50 in cell 0
    // and 99999 in cell 63. The clamp comes before the conversion, since a double outside the
    // range of int has no defined result.
    Range cellRange(const QRectF& r) const {
        auto cell = [&](double v, double o) { return int(std::clamp(std::floor((v - o) / side_), 0.0, double(n - 1))); };
        return {cell(r.left(), origin_.x()), cell(r.top(), origin_.y()), cell(r.right(), origin_.x()),
                cell(r.bottom(), origin_.y())};
    }
    QPointF origin_;
    double side_ = 1;
    std::vector<std::vector<int>> cells_;
};

// Even-odd point in rings.
bool inside(const std::vector<std::vector<QPointF>>& parts, int first, int count, QPointF p) {
    bool in = false;
    for (int k = first; k < first + count; ++k) {
        const auto& ring = parts[std::size_t(k)];
        const std::size_t m = ring.size();
        // Starting j at the last vertex brings in the closing edge. For an empty ring m - 1 wraps
        // round, but the loop does not run.
        for (std::size_t i = 0, j = m - 1; i < m; j = i++) {
            const QPointF a = ring[i], b = ring[j];
            // One end must be above the point's height and the other not. That counts a vertex
            // lying exactly at this height consistently for its two edges, and rules out level
            // edges, for which the division would be by zero.
            if ((a.y() > p.y()) != (b.y() > p.y()) && p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
                in = !in;
        }
    }
    return in;
}

// To the screen, dropping what cannot show: vertices within half a pixel of the last kept
// (first and last kept), runs of vertices beyond one side of the clip rectangle cut to their
// ends, vertices that are not numbers.
void toScreen(const std::vector<QPointF>& part, double ox, double oy, double z, const QRectF& c, QPolygonF& out) {
    // Room for every vertex is made first, because the loop writes through a raw pointer. Each
    // vertex adds at most one point, so k cannot pass the end; the final resize cuts the rest off.
    out.resize(qsizetype(part.size()));
    QPointF* o = out.data();
    qsizetype k = 0;
    unsigned run = 0;
    int runLength = 0;
    const std::size_t n = part.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Map y grows upwards and screen y downwards, hence oy minus the vertex.
        const double x = (part[i].x() - ox) * z, y = (oy - part[i].y()) * z;
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        // The last vertex is exempt, so that a line keeps its true end. The 0.25 below is half a
        // pixel, squared.
        if (k > 0 && i + 1 < n) {
            const double dx = x - o[k - 1].x(), dy = y - o[k - 1].y();
            if (dx * dx + dy * dy <= 0.25)
                continue;
        }
        // One bit for each side of the clip rectangle the vertex lies beyond; 0 means inside, and
        // a corner region sets two bits.
        const unsigned sides = (x < c.left() ? 1u : 0u) | (x > c.right() ? 2u : 0u) | (y < c.top() ? 4u : 0u)
                               | (y > c.bottom() ? 8u : 0u);
        // run holds the sides shared by the whole run so far. While one is shared, the segments
        // stay beyond that side and cannot show, so two ends are enough. With the left side at
        // -16, x = -50, -60, -70 keeps -50 and then overwrites -60 with -70. runLength stops at 2,
        // meaning two or more.
        if (runLength > 0 && (run & sides)) {
            if (runLength >= 2) {
                o[k - 1] = QPointF(x, y);
            } else {
                o[k++] = QPointF(x, y);
                runLength = 2;
            }
            // Narrows the run to what is still shared: a vertex beyond left and top followed by
            // one beyond left alone leaves only left, so a later vertex beyond top alone starts a
            // new run.
            run &= sides;
        } else {
            o[k++] = QPointF(x, y);
            run = sides;
            runLength = 1;
        }
    }
    out.resize(k);
}

// Sutherland-Hodgman against the four sides, in two buffers.
void clipPolygon(const QPolygonF& in, const QRectF& r, QPolygonF& out, QPolygonF& tmp) {
    // One pass keeps the part of the ring on the inner side of one line. insideOf tests a point
    // and cross gives the cut point of an edge.
    auto side = [](const QPolygonF& src, QPolygonF& dst, auto insideOf, auto cross) {
        dst.clear();
        const qsizetype n = src.size();
        if (n == 0)
            return;
        // Beginning with the last vertex handles the closing edge first, so the ring needs no
        // repeated point.
        QPointF prev = src[n - 1];
        bool prevIn = insideOf(prev);
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF cur = src[i];
            const bool curIn = insideOf(cur);
            // cross is called only when the ends lie on different sides of the line, so their
            // coordinates differ and atX or atY does not divide by zero. The cut point goes in
            // before the current vertex to keep the ring's order.
            if (curIn != prevIn)
                dst.append(cross(prev, cur));
            if (curIn)
                dst.append(cur);
            prev = cur;
            prevIn = curIn;
        }
    };
    const double l = r.left(), rt = r.right(), t = r.top(), b = r.bottom();
    auto atX = [](QPointF a, QPointF c, double x) { return QPointF(x, a.y() + (c.y() - a.y()) * (x - a.x()) / (c.x() - a.x())); };
    auto atY = [](QPointF a, QPointF c, double y) { return QPointF(a.x() + (c.x() - a.x()) * (y - a.y()) / (c.y() - a.y()), y); };
    // Each pass reads what the one before wrote. Four passes swap the buffers so that the result
    // ends in out, and in, out and tmp must be three different polygons.
    side(in, tmp, [&](QPointF p) { return p.x() >= l; }, [&](QPointF a, QPointF c) { return atX(a, c, l); });
    side(tmp, out, [&](QPointF p) { return p.x() <= rt; }, [&](QPointF a, QPointF c) { return atX(a, c, rt); });
    side(out, tmp, [&](QPointF p) { return p.y() >= t; }, [&](QPointF a, QPointF c) { return atY(a, c, t); });
    side(tmp, out, [&](QPointF p) { return p.y() <= b; }, [&](QPointF a, QPointF c) { return atY(a, c, b); });
    if (out.size() < 3)
        out.clear();
}

// Liang-Barsky, segment by segment, into pieces.
void clipLine(const QPolygonF& line, const QRectF& r, std::vector<QPolygonF>& out) {
    // The piece being built. Finished pieces are appended to out, which is not cleared here, so
    // one list can gather several parts of a shape.
    QPolygonF piece;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line[i], b = line[i + 1];
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        double t0 = 0, t1 = 1;
        // For each side, q / p is the place along the segment, from 0 to 1, where it meets that
        // side; p below zero means it enters there, above zero that it leaves. From (-10,5) to
        // (10,5) against x from 0 to 8, left gives 10/20 = 0.5 and right 18/20 = 0.9, so (0,5) to
        // (8,5) remains.
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
        bool visible = true;
        for (int k = 0; k < 4 && visible; ++k) {
            // A segment parallel to this side never meets it; it is wholly on the inner side or
            // wholly beyond it.
            if (p[k] == 0) {
                visible = q[k] >= 0;
                continue;
            }
            const double t = q[k] / p[k];
            if (p[k] < 0) {
                if (t > t1)
                    visible = false;
                else
                    t0 = std::max(t0, t);
            } else {
                if (t < t0)
                    visible = false;
                else
                    t1 = std::min(t1, t);
            }
        }
        if (!visible) {
            if (piece.size() >= 2)
                out.push_back(piece);
            piece.clear();
            continue;
        }
        // A piece already begun means that the last segment ended inside, so this segment's start
        // is already its last point.
        if (piece.isEmpty())
            piece.append(t0 > 0 ? a + (b - a) * t0 : a);
        piece.append(t1 < 1 ? a + (b - a) * t1 : b);
        // The line leaves the rectangle here, so the piece is complete and a later return starts
        // another one.
        if (t1 < 1) {
            out.push_back(piece);
            piece.clear();
        }
    }
    if (piece.size() >= 2)
        out.push_back(piece);
}

// The labels kept in one pass: boxes grown by half a space, turned with their text.
class Kept {
public:
    void clear() {
        boxes_.clear();
        grid_.clear();
        starts_.clear();
    }
    // Tests and records in one call: true means that the label is now kept and has to be drawn,
    // false that nothing was changed.
    bool place(const QString& text, QPointF topLeft, int angle, QSizeF size, double space) {
        QTransform m;
        m.translate(topLeft.x(), topLeft.y());
        // Angles are tenths of a degree counter-clockwise, while QTransform turns clockwise on a
        // screen whose y grows downwards, hence the minus sign. The drawing code in render() turns
        // its text the same way.
        if (angle)
            m.rotate(-angle / 10.0);
        // Half a space on each side of both boxes adds up to a full space between neighbouring
        // labels.
        const double h = space / 2;
        QPolygonF c = m.map(QPolygonF(QRectF(-h, -h, size.width() + 2 * h, size.height() + 2 * h)));
        // A polygon made from a rectangle repeats its first corner at the end; overlap() counts on
        // exactly four.
        c.removeLast();
        const QRectF b = c.boundingRect();
        // A huge box would be entered in a vast number of cells, so it is turned down before the
        // cell loops.
        if (b.width() > 1e5 || b.height() > 1e5)
            return false;
        // Cells are 64 pixels wide, so a label from x = 50 to 130 is entered in columns 0 to 2.
        const int x0 = int(std::floor(b.left() / 64)), x1 = int(std::floor(b.right() / 64));
        const int y0 = int(std::floor(b.top() / 64)), y1 = int(std::floor(b.bottom() / 64));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (const auto it = grid_.find(std::int64_t(y) * 1000003 + x); it != grid_.end())
                    for (int i : it->second)
                        if (boxes_[std::size_t(i)].second.intersects(b) && overlap(boxes_[std::size_t(i)].first, c))
                            return false;
        // The index entered is the current size of boxes_, the place the new box takes below, so
        // this loop has to run before the box is appended.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                grid_[std::int64_t(y) * 1000003 + x].push_back(int(boxes_.size()));
        boxes_.emplace_back(c, b);
        starts_[text].push_back(topLeft);
        return true;
    }
    // Tells whether the same text was already kept with its start closer than the given distance,
    // to stop one name from crowding itself.
    bool sameNear(const QString& text, QPointF at, double distance) const {
        const auto it = starts_.constFind(text);
        if (it != starts_.constEnd())
            for (const QPointF& s : *it)
                if (std::hypot(s.x() - at.x(), s.y() - at.y()) < distance)
                    return true;
        return false;
    }

private:
    // Separating-axis test: two convex shapes are apart when their projections on the normal of
    // some edge do not overlap. Both boxes' edges are tried, as they may be turned differently.
    static bool overlap(const QPolygonF& a, const QPolygonF& b) {
        for (const QPolygonF* poly : {&a, &b})
            for (int i = 0; i < 4; ++i) {
                const QPointF e = (*poly)[(i + 1) % 4] - (*poly)[i];
                double a0 = 1e300, a1 = -1e300, b0 = 1e300, b1 = -1e300;
                for (const QPointF& p : a) {
                    const double d = -p.x() * e.y() + p.y() * e.x();
                    a0 = std::min(a0, d);
                    a1 = std::max(a1, d);
                }
                for (const QPointF& p : b) {
                    const double d = -p.x() * e.y() + p.y() * e.x();
                    b0 = std::min(b0, d);
                    b1 = std::max(b1, d);
                }
                // Touching counts as apart, because the boxes already contain the space to be
                // kept.
                if (a1 <= b0 || b1 <= a0)
                    return false;
            }
        return true;
    }
    std::vector<std::pair<QPolygonF, QRectF>> boxes_;
    std::unordered_map<std::int64_t, std::vector<int>> grid_;
    QHash<QString, std::vector<QPointF>> starts_;
};

// The map's face sized by cell height (ascent + descent), measured once a size.
struct Face {
    QFont font;
    QFontMetricsF metrics;
    double space;
    // QFontMetricsF cannot be made without a font, so it starts from the unsized one and is taken
    // again once the font is final; metrics do not follow later changes to a font.
    explicit Face(int cell) : font(QStringLiteral("Arial")), metrics(font), space(0) {
        font.setPixelSize(std::max(1, cell));
        const double h = QFontMetricsF(font).height();
        font.setStyleHint(QFont::SansSerif);
        // Corrects the size by the height just measured. If a size of 20 gives a height of 23, the
        // new size is 400 / 23 = 17.4, rounded to 17, whose height is close to 20.
        font.setPixelSize(h > 0 ? std::max(1, int(std::lround(cell * cell / h))) : cell);
        font.setWeight(QFont::Normal);
        font.setStyleStrategy(QFont::PreferAntialias);
        metrics = QFontMetricsF(font);
        space = metrics.horizontalAdvance(QLatin1Char(' '));
    }
};

const Face& face(int cell) {
    // Kept for the whole run and shared by all maps without a lock, so calls have to come from one
    // thread.
    static std::unordered_map<int, std::unique_ptr<Face>> faces;
    auto& f = faces[cell];
    if (!f)
        f = std::make_unique<Face>(cell);
    return *f;
}

// Degrees to tenths, wrapped to a signed 16-bit value: 90 gives 900, and 5000 gives 50000 - 65536
// = -15536. Text that is not a finite number counts as 0.
int tenths(double degrees) {
    if (!std::isfinite(degrees))
        return 0;
    // nearbyint() follows the current rounding mode, so nearest is set for this one call, with
    // halves going to the even number, and the caller's mode is put back.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(std::fmod(degrees * 10, 65536.0));
    std::fesetround(saved);
    return int(std::int16_t(std::uint16_t(std::int32_t(r) & 0xFFFF)));
}

} // namespace

struct BareMap::Layer {
    QString name;
    bool antialiased = true;
    QColor areaColour, areaOutline, lineColour, lineOutline;
    bool areaFilled = true;
    // Sizes stay in the style's own units; render() converts them with pixels().
    int areaOutlineSize = 0, areaSmart = 0, lineSize = 0, lineOutlineSize = 0, lineSmart = 0, lineOutlineStyle = 0;
    struct Shape {
        ShapeKind kind;
        QRectF bounds;
        // The shape's rings or lines are the entries of parts from firstPart on, partCount of
        // them.
        int firstPart, partCount;
        QPointF centroid;
    };
    std::vector<Shape> shapes;
    std::vector<std::vector<QPointF>> parts;
    std::vector<QString> text; // the label of each shape, ready to draw
    std::vector<int> angle;
    std::vector<std::pair<double, double>> range; // of each street name: above first, up to second (0: no end)
    Grid grid;
};

BareMap::BareMap(const GisViewer& gis) {
    for (int li = 0; li < gis.layerCount(); ++li) {
        const vg::map::VectorLayer& l = *gis.layer(li);
        auto b = std::make_unique<Layer>();
        b->name = l.name();
        b->antialiased = l.isAntialiased();
        const auto& s = l.style();
        b->areaColour = s.area.color;
        b->areaOutline = s.area.outlineColor;
        // Pattern 1 stands for an area without filling.
        b->areaFilled = s.area.pattern != 1;
        b->areaOutlineSize = s.area.outlineWidth;
        b->areaSmart = s.area.smartSize;
        b->lineColour = s.line.color;
        b->lineOutline = s.line.outlineColor;
        b->lineSize = s.line.width;
        b->lineOutlineSize = s.line.outlineWidth;
        b->lineOutlineStyle = s.line.outlineStyle;
        b->lineSmart = s.line.smartSize;
        std::vector<QRectF> bounds;
        const bool streets = l.name() == u"Street_Names", houses = l.name() == u"buildings";
        const int fText = l.fieldIndex(streets ? u"Tab_label" : u"Number"), fRot = l.fieldIndex(u"ROTATION");
        const int fMin = l.fieldIndex(u"MIN_ZOOM"), fMax = l.fieldIndex(u"MAX_ZOOM");
        for (int i = 0; i < l.shapeCount(); ++i) {
            const vg::map::Shape& sh = l.shape(i);
            // firstPart is the size of parts before this shape's own are added, so this line has
            // to stay ahead of the loop below.
            b->shapes.push_back({sh.kind, sh.bounds, int(b->parts.size()), int(sh.parts.size()), sh.centroid});
            for (const vg::map::PointRun part : sh.parts)
                b->parts.emplace_back(part.begin(), part.end());
            bounds.push_back(sh.bounds);
            if (streets && fText >= 0 && fRot >= 0) {
                b->text.push_back(l.fieldAt(i, fText).trimmed().toLower().left(100));
                b->angle.push_back(tenths(l.fieldAt(i, fRot).trimmed().toDouble()));
                bool ok = false;
                // A missing, unreadable, infinite or negative lower limit becomes 3, and such an
                // upper limit becomes 0, which means no end.
                double from = fMin >= 0 ? l.fieldAt(i, fMin).trimmed().toDouble(&ok) : 3;
                from = ok && std::isfinite(from) && from >= 0 ? from : 3;
                double to = fMax >= 0 ? l.fieldAt(i, fMax).trimmed().toDouble(&ok) : 0;
                to = ok && std::isfinite(to) && to >= 0 ? to : 0;
                b->range.emplace_back(from, to);
                // Remembers whether any name may show at level 3 or below, so that render() can
                // otherwise skip the name pass there.
                zoomedOutNames_ = zoomedOutNames_ || from < 3;
            } else if (houses && fText >= 0) {
                const QString n = l.fieldAt(i, fText).trimmed();
                // These entries stand for no number; the empty text keeps the list in step with
                // the shapes and is passed over when drawing.
                const bool none = n == u"0" || n == u"0 б/" || n == u"0  у";
                b->text.push_back(none ? QString() : n.toLower());
            }
        }
        b->grid.build(bounds);
        if (streets)
            streetLayer_ = li;
        if (houses)
            houseLayer_ = li;
        if (l.name() == u"Roads")
            roadLayer_ = li;
        layers_.push_back(std::move(b));
    }
}

// Defined here, where Layer is a complete type, as the owning pointers need when they delete their
// layers.
BareMap::~BareMap() = default;

void BareMap::render(QPainter& p, const ViewState& v) {
    const double z = v.zoom;
    // The map point at the screen's top left corner. At zoom 2 with a view of 800 by 600 centred
    // on (1000,1000) it is (800,1150), and the centre comes out at pixel (400,300).
    const double ox = v.center.x() - v.size.width() / 2.0 / z, oy = v.center.y() + v.size.height() / 2.0 / z;
    const QRectF screen(0, 0, v.size.width(), v.size.height());
    const QRectF view(QPointF(ox, oy - v.size.height() / z), QPointF(ox + v.size.width() / z, oy));
    const double dpi = 96;
    std::vector<int> ids;
    QPolygonF buf, cut, tmp;
    std::vector<QPolygonF> pieces;
    // Fills ids with the shapes whose bounds meet the rectangle, in ascending order.
    auto lookup = [&](const Layer& l, const QRectF& r) {
        ids.clear();
        // One stamp array serves all layers. Raising the value makes older marks stale without
        // clearing, so a shape counts as seen only if marked during this lookup.
        if (stamp_.size() < l.shapes.size())
            stamp_.assign(l.shapes.size(), 0);
        ++stampValue_;
        l.grid.visit(r, [&](int i) {
            if (stamp_[std::size_t(i)] == stampValue_)
                return;
            stamp_[std::size_t(i)] = stampValue_;
            const QRectF& b = l.shapes[std::size_t(i)].bounds;
            if (b.left() <= r.right() && b.right() >= r.left() && b.top() <= r.bottom() && b.bottom() >= r.top())
                ids.push_back(i);
        });
        std::sort(ids.begin(), ids.end()); // file order is draw order
    };
    // Overlap and containment that hold for bounds of no width or height too.
    auto meets = [](const QRectF& a, const QRectF& b) {
        return a.left() <= b.right() && a.right() >= b.left() && a.top() <= b.bottom() && a.bottom() >= b.top();
    };
    auto within = [](const QRectF& a, const QRectF& b) {
        return a.left() >= b.left() && a.right() <= b.right() && a.top() >= b.top() && a.bottom() <= b.bottom();
    };
    auto pixelOf = [&](QPainter& q, const QRectF& sb, const QColor& c) {
        q.fillRect(QRectF(std::floor(sb.center().x()), std::floor(sb.center().y()), 1, 1), c);
    };
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        const Layer& l = *layers_[li];
        const int opacity = std::min(v.opacity[li], 100);
        if (opacity <= 0)
            continue;
        lookup(l, view);
        if (ids.empty())
            continue;
        // A translucent layer is painted opaque on its own image and laid over the map once.
        // Painted directly, its overlapping shapes would show through one another.
        const bool translucent = opacity < 100;
        QPainter lp;
        if (translucent) {
            if (layerImage_.size() != v.size)
                layerImage_ = QImage(v.size, QImage::Format_ARGB32_Premultiplied);
            layerImage_.fill(Qt::transparent);
            lp.begin(&layerImage_);
        }
        QPainter& q = translucent ? lp : p;
        q.setRenderHint(QPainter::Antialiasing, l.antialiased);
        const double aw = pixels(l.areaOutlineSize, dpi), lw = pixels(l.lineSize, dpi);
        const double low = pixels(l.lineOutlineSize, dpi);
        const double areaSmart = pixels(l.areaSmart, dpi), lineSmart = pixels(l.lineSmart, dpi);
        // The outline also runs along edges made by clipping, so these are pushed past the screen
        // by the pen's width and the margin.
        const QRectF areaClip = screen.adjusted(-aw - clipMargin, -aw - clipMargin, aw + clipMargin, aw + clipMargin);
        const double reach = lw / 2 + low + clipMargin;
        const QRectF lineClip = screen.adjusted(-reach, -reach, reach, reach);
        const QPen areaPen = aw > 0 ? QPen(l.areaOutline, aw, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin) : QPen(Qt::NoPen);
        const QBrush areaBrush = l.areaFilled ? QBrush(l.areaColour) : QBrush();
        // The outline is a wider line drawn beneath the line itself: width 4 with an outline of 1
        // is drawn 6 wide and leaves 1 showing on each side.
        const QPen outlinePen(l.lineOutline, lw + 2 * low, l.lineOutlineStyle == 1 ? Qt::DashLine : Qt::SolidLine,
                              Qt::FlatCap, Qt::RoundJoin);
        const QPen linePen(l.lineColour, lw, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        for (int i : ids) {
            const Layer::Shape& sh = l.shapes[std::size_t(i)];
            const double onScreen = (sh.bounds.width() + sh.bounds.height()) * z;
            const QRectF sb(QPointF((sh.bounds.left() - ox) * z, (oy - sh.bounds.bottom()) * z),
                            QPointF((sh.bounds.right() - ox) * z, (oy - sh.bounds.top()) * z));
            if (sh.kind == ShapeKind::Area) {
                // Shapes whose width and height on screen add up to no more than the style's limit
                // are dropped.
                if (areaSmart > 0 && onScreen <= areaSmart)
                    continue;
                if (!meets(sb, areaClip))
                    continue;
                // Smaller than a pixel both ways: a single filled pixel stands in for the whole
                // shape.
                if (sb.width() < 1 && sb.height() < 1) {
                    if (l.areaFilled || aw > 0)
                        pixelOf(q, sb, l.areaFilled ? l.areaColour : l.areaOutline);
                    continue;
                }
                // A shape wholly inside the clip rectangle goes without the clipping step.
                const bool whole = within(sb, areaClip);
                q.setPen(areaPen);
                q.setBrush(areaBrush);
                QPainterPath path;
                path.setFillRule(Qt::OddEvenFill);
                for (int k = sh.firstPart; k < sh.firstPart + sh.partCount; ++k) {
                    toScreen(l.parts[std::size_t(k)], ox, oy, z, areaClip, buf);
                    if (buf.size() < 3)
                        continue;
                    const QPolygonF* ring = &buf;
                    if (!whole) {
                        clipPolygon(buf, areaClip, cut, tmp);
                        ring = &cut;
                    }
                    if (ring->isEmpty())
                        continue;
                    // A single ring is drawn at once. Several go into one path, since the odd-even
                    // rule can only cut holes when the rings are filled together.
                    if (sh.partCount == 1) {
                        q.drawPolygon(*ring, Qt::OddEvenFill);
                    } else {
                        path.addPolygon(*ring);
                        path.closeSubpath();
                    }
                }
                if (!path.isEmpty())
                    q.drawPath(path);
            } else if (sh.kind == ShapeKind::Line) {
                if (lineSmart > 0 && onScreen <= lineSmart)
                    continue;
                if (!meets(sb, lineClip))
                    continue;
                if (sb.width() < 1 && sb.height() < 1) {
                    if (lw > 0 || low > 0)
                        pixelOf(q, sb, lw > 0 ? l.lineColour : l.lineOutline);
                    continue;
                }
                const bool whole = within(sb, lineClip);
                pieces.clear();
                for (int k = sh.firstPart; k < sh.firstPart + sh.partCount; ++k) {
                    toScreen(l.parts[std::size_t(k)], ox, oy, z, lineClip, buf);
                    if (buf.size() < 2)
                        continue;
                    if (whole)
                        pieces.push_back(buf);
                    else
                        clipLine(buf, lineClip, pieces);
                }
                q.setBrush(Qt::NoBrush);
                // The outlines of all pieces come first, so that where parts of a line meet, no
                // outline covers the line's own colour.
                if (low > 0) {
                    q.setPen(outlinePen);
                    for (const QPolygonF& piece : pieces)
                        q.drawPolyline(piece);
                }
                if (lw > 0) {
                    q.setPen(linePen);
                    for (const QPolygonF& piece : pieces)
                        q.drawPolyline(piece);
                }
            }
        }
        if (translucent) {
            // The painter has to end before its image is drawn, and the opacity goes back to 1 for
            // the layers and labels that follow.
            lp.end();
            p.setOpacity(opacity / 100.0);
            p.drawImage(0, 0, layerImage_);
            p.setOpacity(1);
        }
    }

    // Labels: street names, then house numbers, each pass keeping a space between its texts.
    p.setRenderHint(QPainter::Antialiasing, true);
    const double anchorReach = 2000;
    auto anchorNear = [&](QPointF a) {
        return a.x() >= -anchorReach && a.x() <= screen.width() + anchorReach && a.y() >= -anchorReach
               && a.y() <= screen.height() + anchorReach;
    };
    // The screen point of a label's shape, when it has a text and may reach into the view.
    auto anchorOf = [&](const QString& text, QPointF c) -> std::optional<QPointF> {
        const QPointF at((c.x() - ox) * z, (oy - c.y()) * z);
        if (text.isEmpty() || !anchorNear(at))
            return std::nullopt;
        return at;
    };
    auto meetsView = [&](QPointF a, double w) {
        return a.x() >= -w - 20 && a.x() <= screen.width() + w + 20 && a.y() >= -w - 20 && a.y() <= screen.height() + w + 20;
    };
    Kept kept;
    auto draw = [&](const Face& f, const QString& text, QPointF topLeft, int angle, const QColor& colour) {
        p.setFont(f.font);
        p.setPen(colour);
        if (angle == 0) {
            // drawText() takes the baseline, so the ascent is added to the top left corner.
            p.drawText(topLeft + QPointF(0, f.metrics.ascent()), text);
            return;
        }
        p.save();
        p.translate(topLeft);
        p.rotate(-angle / 10.0);
        p.drawText(QPointF(0, f.metrics.ascent()), text);
        p.restore();
    };
    if (streetLayer_ >= 0 && (v.level > 3 || zoomedOutNames_)) {
        const Layer& l = *layers_[std::size_t(streetLayer_)];
        const Face& f = face(v.streetCell);
        const QColor grey(0x81, 0x81, 0x81);
        const bool repeat = v.level > 12;
        // With repeats on, names up to 400 pixels outside the view are looked up too, as their
        // copies may reach into it.
        const double r = repeat ? 400 / z : 0;
        lookup(l, view.adjusted(-r, -r, r, r));
        // Copied because the road lookup inside the loop overwrites ids.
        const std::vector<int> names = ids;
        const Layer* roads = roadLayer_ >= 0 ? layers_[std::size_t(roadLayer_)].get() : nullptr;
        for (int i : names) {
            const auto [from, to] = l.range[std::size_t(i)];
            // The lower limit is exclusive and the upper inclusive: a range of 3 to 8 shows at
            // levels 4 to 8.
            if (v.level <= from || (to > 0 && v.level > to))
                continue;
            const QString& text = l.text[std::size_t(i)];
            const QPointF c = l.shapes[std::size_t(i)].centroid;
            const auto anchor = anchorOf(text, c);
            if (!anchor)
                continue;
            const QPointF at = *anchor;
            const int angle = l.angle[std::size_t(i)];
            const QPointF topLeft = angle <= 2500 ? at + QPointF(-1, -7) : at + QPointF(1, -7);
            const QSizeF size(f.metrics.horizontalAdvance(text), f.metrics.height());
            // place() stands last because it records the label; a name turned down by an earlier
            // test must not block others. A name that finds no room can still be repeated along
            // its road.
            if (meetsView(topLeft, size.width()) && !kept.sameNear(text, topLeft, size.width() + 60)
                && kept.place(text, topLeft, angle, size, f.space))
                draw(f, text, topLeft, angle, grey);
            if (!repeat || !roads)
                continue;
            // A square of one map unit round the name's centre finds candidate roads; the first
            // area that really contains the centre is taken.
            lookup(*roads, QRectF(c - QPointF(0.5, 0.5), QSizeF(1, 1)));
            const Layer::Shape* road = nullptr;
            for (int ri : ids) {
                const Layer::Shape& rs = roads->shapes[std::size_t(ri)];
                if (rs.kind == ShapeKind::Area && inside(roads->parts, rs.firstPart, rs.partCount, c)) {
                    road = &rs;
                    break;
                }
            }
            if (!road)
                continue;
            const double a = angle / 10.0 * pi / 180;
            // Screen directions along the text and down across it. At angle 0 they are (1,0) and
            // (0,1), at 900 they are (0,-1) and (1,0).
            const QPointF along(std::cos(a), -std::sin(a)), across(std::sin(a), std::cos(a));
            const double step = size.width() + 120;
            auto onRoad = [&](QPointF s) {
                const QPointF m(s.x() / z + ox, oy - s.y() / z);
                return road->bounds.contains(m) && inside(roads->parts, road->firstPart, road->partCount, m);
            };
            for (int dir : {1, -1}) {
                // Copies go out from the name both ways, one text width plus 120 pixels apart,
                // until one is too far away or has an end off the road.
                for (int k = 1; k < 200; ++k) {
                    const QPointF copy = topLeft + along * (dir * k * step);
                    if (!anchorNear(copy))
                        break;
                    // The middle of the text's leading edge; this point and the one a text width
                    // further on must both lie on the road.
                    const QPointF start = copy + across * (size.height() / 2);
                    if (!onRoad(start) || !onRoad(start + along * size.width()))
                        break;
                    // A copy without room is skipped and the walk goes on. The distance is a
                    // little under one step, so the name's own neighbours pass while the same name
                    // from another shape does not.
                    if (meetsView(copy, size.width()) && !kept.sameNear(text, copy, step * 0.9)
                        && kept.place(text, copy, angle, size, f.space))
                        draw(f, text, copy, angle, grey);
                }
            }
        }
    }
    if (houseLayer_ >= 0 && v.level > 7) {
        // House numbers are tested against one another only; street names do not hold them back.
        kept.clear();
        const Layer& l = *layers_[std::size_t(houseLayer_)];
        const Face& f = face(v.houseCell);
        const QColor brown = v.level > 10 ? QColor(0x3D, 0x26, 0x08) : QColor(0x6B, 0x44, 0x18);
        lookup(l, view);
        for (int i : ids) {
            const QString& text = l.text[std::size_t(i)];
            const auto anchor = anchorOf(text, l.shapes[std::size_t(i)].centroid);
            if (!anchor)
                continue;
            const QPointF topLeft = *anchor + QPointF(-7, -4);
            const QSizeF size(f.metrics.horizontalAdvance(text), f.metrics.height());
            if (kept.place(text, topLeft, 0, size, f.space))
                draw(f, text, topLeft, 0, brown);
        }
    }
}
