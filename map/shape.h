#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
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

    PointRun(const StoredPoint* points, qsizetype count, QPointF origin)
        : points_(points), count_(count), origin_(origin) {}
    qsizetype size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    QPointF operator[](qsizetype i) const { return {origin_.x() + points_[i].x, origin_.y() + points_[i].y}; }
    QPointF front() const { return (*this)[0]; }
    QPointF back() const { return (*this)[count_ - 1]; }
    iterator begin() const { return {points_, origin_}; }
    iterator end() const { return {points_ + count_, origin_}; }

private:
    const StoredPoint* points_;
    qsizetype count_;
    QPointF origin_;
};

// The points of a layer's shapes, every part's one after another: one block for the whole
// layer instead of a heap block per part.
struct PointStore {
    QPointF origin; // the first point's whole metres
    std::vector<StoredPoint> points;
    std::vector<std::uint32_t> partStarts{0}; // part k is points [partStarts[k], partStarts[k + 1])
    PointRun part(std::uint32_t k) const {
        return {points.data() + partStarts[k], qsizetype(partStarts[k + 1] - partStarts[k]), origin};
    }
    std::uint32_t partCount() const { return std::uint32_t(partStarts.size() - 1); }
    void addPart(const QPointF* p, qsizetype n) {
        if (points.empty() && n > 0)
            origin = QPointF(std::floor(p[0].x()), std::floor(p[0].y()));
        for (qsizetype i = 0; i < n; ++i)
            points.push_back({float(p[i].x() - origin.x()), float(p[i].y() - origin.y())});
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
