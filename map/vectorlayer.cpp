#include "map/vectorlayer.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>

namespace vg::map {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

class ShapeIndex {
public:
    using Point = bg::model::point<double, 2, bg::cs::cartesian>;
    using Box = bg::model::box<Point>;
    using Value = std::pair<Box, int>;

    explicit ShapeIndex(const std::vector<Shape>& shapes) {
        std::vector<Value> values;
        values.reserve(shapes.size());
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            const QRectF& b = shapes[i].bounds;
            values.emplace_back(Box(Point(b.left(), b.top()), Point(b.right(), b.bottom())), int(i));
        }
        tree_ = Tree(values.begin(), values.end()); // packed bulk load
    }

    template <typename Out>
    void query(const QRectF& r, Out out) const {
        const Box box(Point(r.left(), r.top()), Point(r.right(), r.bottom()));
        tree_.query(bgi::intersects(box), out);
    }

private:
    using Tree = bgi::rtree<Value, bgi::rstar<16>>;
    Tree tree_;
};

const Shape& ShapeView::shape() const { return layer_->shape(index_); }

QString ShapeView::field(QStringView name) const { return layer_->field(index_, name); }

VectorLayer::VectorLayer(QString name, std::vector<Shape> shapes, QStringList fieldNames,
                         std::vector<std::vector<QString>> columns)
    : name_(std::move(name)), shapes_(std::move(shapes)), fieldNames_(std::move(fieldNames)),
      columns_(std::move(columns)) {
    columns_.resize(std::size_t(fieldNames_.size()));
    for (auto& column : columns_)
        column.resize(shapes_.size());
    // QRectF::united drops zero-sized rectangles, and a point's bounds are one.
    if (!shapes_.empty()) {
        double x0 = shapes_[0].bounds.left(), y0 = shapes_[0].bounds.top();
        double x1 = shapes_[0].bounds.right(), y1 = shapes_[0].bounds.bottom();
        for (const Shape& s : shapes_) {
            x0 = std::min(x0, s.bounds.left());
            y0 = std::min(y0, s.bounds.top());
            x1 = std::max(x1, s.bounds.right());
            y1 = std::max(y1, s.bounds.bottom());
        }
        extent_ = QRectF(QPointF(x0, y0), QPointF(x1, y1));
    }
    index_ = std::make_unique<ShapeIndex>(shapes_);
}

VectorLayer::~VectorLayer() = default;

void VectorLayer::setTransparency(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (style_.transparency != percent)
        editStyle().transparency = percent;
}

const LayerStyle& VectorLayer::styleOf(int shape) const {
    if (shapeStyles_.empty())
        return style_;
    const auto it = shapeStyles_.find(shape);
    return it == shapeStyles_.end() ? style_ : it->second;
}

void VectorLayer::setShapeStyle(int shape, const LayerStyle& style) {
    shapeStyles_[shape] = style;
    ++revision_;
}

void VectorLayer::clearShapeStyle(int shape) {
    if (shapeStyles_.erase(shape))
        ++revision_;
}

int VectorLayer::fieldIndex(QStringView name) const {
    for (qsizetype i = 0; i < fieldNames_.size(); ++i)
        if (fieldNames_[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString VectorLayer::field(int shape, QStringView name) const {
    const int f = fieldIndex(name);
    return f < 0 ? QString() : fieldAt(shape, f);
}

void VectorLayer::query(const QRectF& area, std::vector<int>& out) const {
    out.clear();
    if (shapes_.empty())
        return;
    if (area.contains(extent_)) {
        out.resize(shapes_.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = int(i);
        return;
    }
    std::vector<ShapeIndex::Value> hits;
    index_->query(area, std::back_inserter(hits));
    out.reserve(hits.size());
    for (const auto& h : hits)
        out.push_back(h.second);
    std::sort(out.begin(), out.end());
}

std::optional<std::pair<int, double>> VectorLayer::nearest(QPointF p, double tolerance) const {
    std::vector<int> candidates;
    query(QRectF(p.x() - tolerance, p.y() - tolerance, 2 * tolerance, 2 * tolerance), candidates);
    std::optional<std::pair<int, double>> best;
    for (int i : candidates) {
        const double d = distanceToShape(shapes_[std::size_t(i)], p);
        // Ties go to the later shape: it is drawn on top.
        if (d <= tolerance && (!best || d <= best->second))
            best = std::make_pair(i, d);
    }
    return best;
}

} // namespace vg::map
