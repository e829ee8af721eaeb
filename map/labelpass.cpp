/*
 * Decides which labels of one pass fit, and remembers those kept. place() turns a text into a
 * rotated box, tests it against kept boxes found through a grid of square cells, and on success
 * records it. texts_ and boxes_ run in parallel and grid_ holds indexes into them, so clear() must
 * empty them all together.
 */
#include "map/labelpass.h"

#include <QTransform>

#include <cmath>
#include <limits>

namespace vg::map {

namespace {

constexpr double cell = 64; // pixels

// Separating-axis test of two convex quadrilaterals.
bool separated(const QPolygonF& a, const QPolygonF& b) {
    for (const QPolygonF* poly : {&a, &b}) {
        for (int i = 0; i < 4; ++i) {
            // Each edge's normal is tried as a separating axis, for both boxes, so each polygon
            // must have its four corners in order.
            const QPointF e = (*poly)[(i + 1) % 4] - (*poly)[i];
            const QPointF axis(-e.y(), e.x());
            constexpr double inf = std::numeric_limits<double>::infinity();
            double a0 = inf, a1 = -inf, b0 = inf, b1 = -inf;
            for (const QPointF& p : a) {
                const double d = p.x() * axis.x() + p.y() * axis.y();
                a0 = std::min(a0, d);
                a1 = std::max(a1, d);
            }
            for (const QPointF& p : b) {
                const double d = p.x() * axis.x() + p.y() * axis.y();
                b0 = std::min(b0, d);
                b1 = std::max(b1, d);
            }
            // Boxes that only touch count as separated, so labels exactly a space apart are both
            // kept.
            if (a1 <= b0 || b1 <= a0)
                return true;
        }
    }
    return false;
}

} // namespace

void LabelPass::clear() {
    texts_.clear();
    boxes_.clear();
    grid_.clear();
    starts_.clear();
}

LabelPass::Box LabelPass::boxOf(const MapText& t) {
    const QRectF text(QPointF(0, 0), mapTextSize(t));
    // Two grown boxes that do not overlap leave at least a space between their texts.
    const double half = mapSpaceWidth(t) / 2;
    QTransform m;
    m.translate(t.topLeft.x(), t.topLeft.y());
    if (t.angle != 0)
        m.rotate(-t.angle / 10.0);
    Box b;
    b.corners = m.map(QPolygonF(text.adjusted(-half, -half, half, half)));
    // separated() steps through the corners modulo 4, so the repeated first corner has to go.
    b.corners.removeLast(); // the closing point
    b.bounds = b.corners.boundingRect();
    b.textBounds = m.mapRect(text);
    return b;
}

std::vector<long long> LabelPass::cellsOf(const QRectF& r) const {
    std::vector<long long> out;
    // floor() keeps negative coordinates in their own cells: -1 falls in cell -1, not 0. A span
    // from 60 to 130 covers cells 0 to 2.
    const long long x0 = std::llround(std::floor(r.left() / cell)), x1 = std::llround(std::floor(r.right() / cell));
    const long long y0 = std::llround(std::floor(r.top() / cell)), y1 = std::llround(std::floor(r.bottom() / cell));
    // Two distant cells may share a key; that costs only an extra test, because overlapsKept()
    // compares the boxes themselves.
    for (long long y = y0; y <= y1; ++y)
        for (long long x = x0; x <= x1; ++x)
            out.push_back(y * 1000003LL + x);
    return out;
}

bool LabelPass::overlapsKept(const Box& b) const {
    for (long long c : cellsOf(b.bounds)) {
        const auto it = grid_.find(c);
        if (it == grid_.end())
            continue;
        for (int i : it->second) {
            const Box& k = boxes_[std::size_t(i)];
            if (!k.bounds.intersects(b.bounds))
                continue;
            if (!separated(k.corners, b.corners))
                return true;
        }
    }
    return false;
}

bool LabelPass::place(const MapText& t) {
    if (t.text.isEmpty())
        return false;
    // The size limit is tested before overlapsKept(), so a huge box never gets its cells listed.
    Box b = boxOf(t);
    // Labels are a few hundred pixels at most; anything larger is not on the screen.
    if (b.bounds.width() > 1e5 || b.bounds.height() > 1e5 || overlapsKept(b))
        return false;
    const int index = int(boxes_.size());
    for (long long c : cellsOf(b.bounds))
        grid_[c].push_back(index);
    boxes_.push_back(std::move(b));
    texts_.push_back(t);
    starts_[t.text].push_back(t.topLeft);
    return true;
}

bool LabelPass::sameTextNear(const MapText& t, double distance) const {
    const auto it = starts_.constFind(t.text);
    if (it == starts_.constEnd())
        return false;
    for (const QPointF& s : *it)
        if (std::hypot(s.x() - t.topLeft.x(), s.y() - t.topLeft.y()) < distance)
            return true;
    return false;
}

// The pointers lead into texts_, so they hold only until the next place() or clear().
std::vector<const MapText*> LabelPass::meeting(const QRectF& screenRect) const {
    std::vector<const MapText*> out;
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        if (boxes_[i].textBounds.intersects(screenRect))
            out.push_back(&texts_[i]);
    return out;
}

} // namespace vg::map
