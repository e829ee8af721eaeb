#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace vg::map {

enum class ShapeKind : unsigned char { Point, Line, Area };

// A point as a layer stores it: single-precision metres from the layer's origin, which
// leaves millimetres across a city for half the room of two doubles.
struct StoredPoint {
    float x;
    float y;
};

// One part of a stored shape: a run of its layer's points, read back in map units.
class PointRun {
public:
    class iterator {
    public:
        using value_type = QPointF;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::input_iterator_tag;
        using pointer = void;
        using reference = QPointF;
        iterator(const StoredPoint* p, QPointF origin) : p_(p), origin_(origin) {}
        QPointF operator*() const { return {origin_.x() + p_->x, origin_.y() + p_->y}; }
        iterator& operator++() {
            ++p_;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++p_;
            return before;
        }
        bool operator==(const iterator& o) const { return p_ == o.p_; }

    private:
        const StoredPoint* p_;
        QPointF origin_;
    };

    // A run of this many points or more carries the bounds of each stretch of chunkSize points,
    // so that drawing can pass over the stretches of a long outline that lie off the screen.
    static constexpr qsizetype chunkSize = 256;
    static constexpr qsizetype longRun = 4096;

    PointRun(const StoredPoint* points, qsizetype count, QPointF origin, const QRectF* chunks = nullptr)
        : points_(points), count_(count), origin_(origin), chunks_(chunks) {}
    qsizetype size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    QPointF operator[](qsizetype i) const { return {origin_.x() + points_[i].x, origin_.y() + points_[i].y}; }
    QPointF front() const { return (*this)[0]; }
    QPointF back() const { return (*this)[count_ - 1]; }
    iterator begin() const { return {points_, origin_}; }
    iterator end() const { return {points_ + count_, origin_}; }
    // Bounds (map units) of points [k * chunkSize, (k + 1) * chunkSize); null for a short run.
    const QRectF* chunks() const { return chunks_; }
    const StoredPoint* data() const { return points_; }

private:
    const StoredPoint* points_;
    qsizetype count_;
    QPointF origin_;
    const QRectF* chunks_;
};

// The points of a layer's shapes, every part's one after another: one block for the whole
// layer instead of a heap block per part.
struct PointStore {
    QPointF origin; // the first point's whole metres
    std::vector<StoredPoint> points;
    std::vector<std::uint32_t> partStarts{0}; // part k is points [partStarts[k], partStarts[k + 1])
    // The long runs, by part number, with where their stretches' bounds start in chunkBounds.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> longParts;
    std::vector<QRectF> chunkBounds;

    PointRun part(std::uint32_t k) const {
        const qsizetype n = qsizetype(partStarts[k + 1] - partStarts[k]);
        const QRectF* chunks = nullptr;
        if (n >= PointRun::longRun) {
            const auto it = std::lower_bound(longParts.begin(), longParts.end(), std::make_pair(k, std::uint32_t(0)));
            chunks = chunkBounds.data() + it->second;
        }
        return {points.data() + partStarts[k], n, origin, chunks};
    }
    std::uint32_t partCount() const { return std::uint32_t(partStarts.size() - 1); }
    void addPart(const QPointF* p, qsizetype n) {
        if (points.empty() && n > 0)
            origin = QPointF(std::floor(p[0].x()), std::floor(p[0].y()));
        const std::size_t first = points.size();
        for (qsizetype i = 0; i < n; ++i)
            points.push_back({float(p[i].x() - origin.x()), float(p[i].y() - origin.y())});
        if (n >= PointRun::longRun) {
            // Of the stored points, which are what is drawn.
            longParts.emplace_back(partCount(), std::uint32_t(chunkBounds.size()));
            const PointRun run(points.data() + first, n, origin);
            for (qsizetype at = 0; at < n; at += PointRun::chunkSize) {
                double x0 = run[at].x(), x1 = x0, y0 = run[at].y(), y1 = y0;
                for (qsizetype i = at + 1; i < std::min(n, at + PointRun::chunkSize); ++i) {
                    const QPointF q = run[i];
                    x0 = std::min(x0, q.x());
                    x1 = std::max(x1, q.x());
                    y0 = std::min(y0, q.y());
                    y1 = std::max(y1, q.y());
                }
                chunkBounds.push_back(QRectF(QPointF(x0, y0), QPointF(x1, y1)));
            }
        }
        partStarts.push_back(std::uint32_t(points.size()));
    }
};

// The parts of one stored shape; each is a PointRun.
class PartList {
public:
    class iterator {
    public:
        iterator(const PointStore* store, std::uint32_t k) : store_(store), k_(k) {}
        PointRun operator*() const { return store_->part(k_); }
        iterator& operator++() {
            ++k_;
            return *this;
        }
        bool operator==(const iterator& o) const { return k_ == o.k_; }

    private:
        const PointStore* store_;
        std::uint32_t k_;
    };

    PartList() = default;
    PartList(const PointStore* store, std::uint32_t first, std::uint32_t count)
        : store_(store), first_(first), count_(count) {}
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    PointRun operator[](std::size_t i) const { return store_->part(first_ + std::uint32_t(i)); }
    PointRun front() const { return (*this)[0]; }
    iterator begin() const { return {store_, first_}; }
    iterator end() const { return {store_, first_ + count_}; }
    std::uint32_t first() const { return first_; }
    void rebase(const PointStore* store) { store_ = store; }

private:
    const PointStore* store_ = nullptr;
    std::uint32_t first_ = 0;
    std::uint32_t count_ = 0;
};

// One map feature in map units (metres, y up), as its layer holds it. Areas hold every ring of
// every polygon of the feature (filled even-odd), lines their parts, points one single-point
// part per point.
struct Shape {
    PartList parts;
    QRectF bounds;
    QPointF centroid; // a point itself, a line its middle along its length, an area its area centroid
    ShapeKind kind = ShapeKind::Point;
};

// A feature being made, before a layer takes it in.
struct ShapeData {
    ShapeKind kind = ShapeKind::Point;
    std::vector<QPolygonF> parts;
    QRectF bounds;
    QPointF centroid;
};

// Shapes and their points as a layer keeps them, filled one shape at a time.
struct ShapeStore {
    PointStore points;
    std::vector<Shape> shapes;
    void add(const ShapeData& s) {
        const std::uint32_t first = points.partCount();
        for (const QPolygonF& part : s.parts)
            points.addPart(part.constData(), part.size());
        shapes.push_back({PartList(&points, first, std::uint32_t(s.parts.size())), s.bounds, s.centroid, s.kind});
    }
};

// Distance in map units from p to the shape; 0 inside an area.
double distanceToShape(const Shape& shape, QPointF p);

// Centroids as the label painters expect them.
QPointF lineMiddle(const std::vector<QPolygonF>& parts);
QPointF areaCentroid(const std::vector<QPolygonF>& outerRings, const std::vector<QPolygonF>& holes);

QRectF boundsOf(const std::vector<QPolygonF>& parts);

} // namespace vg::map
