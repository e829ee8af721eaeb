#include "map/vectorlayer.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>

namespace vg::map {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

// The R-tree holds shape numbers only; their boxes are read from the shapes' bounds.
class ShapeIndex {
public:
    using Point = bg::model::point<double, 2, bg::cs::cartesian>;
    using Box = bg::model::box<Point>;

    explicit ShapeIndex(const std::vector<Shape>& shapes) {
        std::vector<int> values(shapes.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = int(i);
        tree_ = Tree(values.begin(), values.end(), Params(), BoxOf{&shapes}); // packed bulk load
    }

    template <typename Out>
    void query(const QRectF& r, Out out) const {
        tree_.query(bgi::intersects(Box(Point(r.left(), r.top()), Point(r.right(), r.bottom()))), out);
    }

    std::size_t nodeBytes() const {
        // Leaves and inner nodes of a packed tree are nearly full: about one box and one
        // pointer per entry above the leaves, an int per entry in them.
        return tree_.size() * (sizeof(int) + (sizeof(Box) + sizeof(void*)) / 8);
    }

private:
    struct BoxOf {
        using result_type = Box;
        const std::vector<Shape>* shapes;
        Box operator()(int i) const {
            const QRectF& b = (*shapes)[std::size_t(i)].bounds;
            return Box(Point(b.left(), b.top()), Point(b.right(), b.bottom()));
        }
    };
    using Params = bgi::rstar<16>;
    using Tree = bgi::rtree<int, Params, BoxOf>;
    Tree tree_{Params(), BoxOf{nullptr}};
};

void TextColumn::push_back(QStringView value) {
    chars_.insert(chars_.end(), value.utf16(), value.utf16() + value.size());
    ends_.push_back(std::uint32_t(chars_.size()));
}

void TextColumn::resize(std::size_t values) {
    if (values < ends_.size()) {
        ends_.resize(values);
        chars_.resize(values == 0 ? 0 : ends_.back());
    }
    while (ends_.size() < values)
        ends_.push_back(std::uint32_t(chars_.size()));
}

void TextColumn::shrink_to_fit() {
    chars_.shrink_to_fit();
    ends_.shrink_to_fit();
}

QString TextColumn::operator[](std::size_t i) const {
    const std::uint32_t start = i == 0 ? 0 : ends_[i - 1];
    return QString(reinterpret_cast<const QChar*>(chars_.data() + start), qsizetype(ends_[i] - start));
}

const Shape& ShapeView::shape() const { return layer_->shape(index_); }

QString ShapeView::field(QStringView name) const { return layer_->field(index_, name); }

namespace {

ShapeStore storeOf(const std::vector<ShapeData>& shapes) {
    ShapeStore store;
    store.shapes.reserve(shapes.size());
    for (const ShapeData& s : shapes)
        store.add(s);
    return store;
}

std::vector<TextColumn> columnsOf(const std::vector<std::vector<QString>>& columns) {
    std::vector<TextColumn> out(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c)
        for (const QString& v : columns[c])
            out[c].push_back(v);
    return out;
}

} // namespace

VectorLayer::VectorLayer(QString name, const std::vector<ShapeData>& shapes, QStringList fieldNames,
                         const std::vector<std::vector<QString>>& columns)
    : VectorLayer(std::move(name), storeOf(shapes), std::move(fieldNames), columnsOf(columns)) {}

VectorLayer::VectorLayer(QString name, ShapeStore store, QStringList fieldNames, std::vector<TextColumn> columns)
    : name_(std::move(name)), store_(std::move(store)), fieldNames_(std::move(fieldNames)),
      columns_(std::move(columns)) {
    store_.points.points.shrink_to_fit();
    store_.points.partStarts.shrink_to_fit();
    store_.shapes.shrink_to_fit();
    for (Shape& s : store_.shapes)
        s.parts.rebase(&store_.points); // the store has moved
    const std::vector<Shape>& shapes = store_.shapes;
    columns_.resize(std::size_t(fieldNames_.size()));
    for (auto& column : columns_) {
        column.resize(shapes.size());
        column.shrink_to_fit();
    }
    // QRectF::united drops zero-sized rectangles, and a point's bounds are one.
    if (!shapes.empty()) {
        double x0 = shapes[0].bounds.left(), y0 = shapes[0].bounds.top();
        double x1 = shapes[0].bounds.right(), y1 = shapes[0].bounds.bottom();
        for (const Shape& s : shapes) {
            x0 = std::min(x0, s.bounds.left());
            y0 = std::min(y0, s.bounds.top());
            x1 = std::max(x1, s.bounds.right());
            y1 = std::max(y1, s.bounds.bottom());
        }
        extent_ = QRectF(QPointF(x0, y0), QPointF(x1, y1));
    }
    index_ = std::make_unique<ShapeIndex>(shapes);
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
    if (store_.shapes.empty())
        return;
    if (area.contains(extent_)) {
        out.resize(store_.shapes.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = int(i);
        return;
    }
    index_->query(area, std::back_inserter(out));
    std::sort(out.begin(), out.end());
}

std::size_t VectorLayer::memoryUse() const {
    std::size_t bytes = store_.points.points.capacity() * sizeof(QPointF)
                        + store_.points.partStarts.capacity() * sizeof(std::uint32_t)
                        + store_.shapes.capacity() * sizeof(Shape) + index_->nodeBytes();
    for (const TextColumn& c : columns_)
        bytes += c.memoryUse();
    return bytes;
}

std::optional<std::pair<int, double>> VectorLayer::nearest(QPointF p, double tolerance) const {
    std::vector<int> candidates;
    query(QRectF(p.x() - tolerance, p.y() - tolerance, 2 * tolerance, 2 * tolerance), candidates);
    std::optional<std::pair<int, double>> best;
    for (int i : candidates) {
        const double d = distanceToShape(store_.shapes[std::size_t(i)], p);
        // Ties go to the later shape: it is drawn on top.
        if (d <= tolerance && (!best || d <= best->second))
            best = std::make_pair(i, d);
    }
    return best;
}

} // namespace vg::map
