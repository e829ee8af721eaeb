/*
 * Holds one vector layer in memory and answers which shapes meet a rectangle, which lies nearest a
 * point, and what an attribute or style of a shape is. The main constructor takes over the shape
 * store, points the shapes at their moved points, pads the columns, works out the extent and
 * builds the tree over the finished shapes. The tree keeps a pointer to the layer's own shape
 * vector, so the set of shapes is fixed from then on. query() goes through the tree and nearest()
 * refines what query() finds. Style changes raise the revision that marks a drawn picture as
 * stale.
 */
#include "map/vectorlayer.h"

#include <algorithm>
#include <cmath>

namespace vg::map {

// A packed R-tree of the shapes' bounds, built once (sort-tile-recursive): leaves of up to
// kFanout shapes that lie close together, each level above boxing kFanout nodes of the one
// below. Flat arrays: a few bytes a shape.
class ShapeIndex {
public:
    // Sorts the shape numbers by centre, x first and then y within each slice, and boxes them in
    // runs of kFanout. With 1000 shapes there are 63 leaves, slices of 16 * 8 = 128 shapes, and
    // levels of 63, 4 and 1 boxes. The shapes themselves are not reordered, so their numbers stay
    // those of the file.
    explicit ShapeIndex(const std::vector<Shape>& shapes) : shapes_(&shapes) {
        const std::size_t n = shapes.size();
        order_.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            order_[i] = int(i);
        auto cx = [&](int i) { return shapes[std::size_t(i)].bounds.center().x(); };
        auto cy = [&](int i) { return shapes[std::size_t(i)].bounds.center().y(); };
        std::sort(order_.begin(), order_.end(), [&](int a, int b) { return cx(a) < cx(b); });
        // Vertical slices of about sqrt(leaves) leaves each, sorted along y.
        const std::size_t leaves = (n + kFanout - 1) / kFanout;
        // A whole multiple of kFanout, so a slice ends where a leaf ends and no leaf mixes two
        // slices, which would give it a tall, loose box.
        const std::size_t perSlice = kFanout * std::max<std::size_t>(1, std::size_t(std::ceil(std::sqrt(double(leaves)))));
        for (std::size_t at = 0; at < n; at += perSlice)
            std::sort(order_.begin() + std::ptrdiff_t(at), order_.begin() + std::ptrdiff_t(std::min(n, at + perSlice)),
                      [&](int a, int b) { return cy(a) < cy(b); });
        std::vector<QRectF> level;
        for (std::size_t at = 0; at < n; at += kFanout) {
            QRectF box = shapes[std::size_t(order_[at])].bounds;
            for (std::size_t k = at + 1; k < std::min(n, at + kFanout); ++k)
                box = cover(box, shapes[std::size_t(order_[k])].bounds);
            level.push_back(box);
        }
        // Runs until one root box is left. Without shapes levels_ stays empty, which query() tests
        // before it descends.
        while (!level.empty()) {
            // Stored as a copy, because the level is still read below to build the next one up.
            levels_.push_back(level);
            if (level.size() == 1)
                break;
            std::vector<QRectF> up;
            for (std::size_t at = 0; at < level.size(); at += kFanout) {
                QRectF box = level[at];
                for (std::size_t k = at + 1; k < std::min(level.size(), at + kFanout); ++k)
                    box = cover(box, level[k]);
                up.push_back(box);
            }
            level = std::move(up);
        }
        for (auto& l : levels_)
            l.shrink_to_fit();
    }

    // Shape numbers whose bounds meet r, edges included, in no particular order.
    void query(const QRectF& r, std::vector<int>& out) const {
        if (!levels_.empty())
            descend(r, levels_.size() - 1, 0, out);
    }

    std::size_t memoryUse() const {
        std::size_t bytes = order_.capacity() * sizeof(int);
        for (const auto& l : levels_)
            bytes += l.capacity() * sizeof(QRectF);
        return bytes;
    }

private:
    static constexpr std::size_t kFanout = 16;

    static QRectF cover(const QRectF& a, const QRectF& b) {
        return QRectF(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                      QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
    }
    // QRectF::intersects() is false for a rectangle without width or height and for two that share
    // just an edge. The closed comparisons keep point shapes findable.
    static bool meets(const QRectF& a, const QRectF& b) {
        return a.left() <= b.right() && a.right() >= b.left() && a.top() <= b.bottom() && a.bottom() >= b.top();
    }

    // Node n of a level covers entries 16n to 16n + 15 of the level below, and at level 0 the same
    // range of order_. No child links are stored for this reason. The last node may be part full,
    // hence the std::min: of 63 leaves, node 3 above them has 48 to 62.
    void descend(const QRectF& r, std::size_t level, std::size_t node, std::vector<int>& out) const {
        if (!meets(levels_[level][node], r))
            return;
        const std::size_t first = node * kFanout;
        if (level == 0) {
            // A leaf's box can meet r while some of its shapes do not, so each shape is tested by
            // its own bounds.
            for (std::size_t k = first; k < std::min(order_.size(), first + kFanout); ++k)
                if (meets((*shapes_)[std::size_t(order_[k])].bounds, r))
                    out.push_back(order_[k]);
            return;
        }
        for (std::size_t k = first; k < std::min(levels_[level - 1].size(), first + kFanout); ++k)
            descend(r, level - 1, k, out);
    }

    // Not owned: the vector must outlive the index and keep its contents.
    const std::vector<Shape>* shapes_;
    std::vector<int> order_;                // shape numbers, kFanout to a leaf
    std::vector<std::vector<QRectF>> levels_; // levels_[0] the leaves' boxes, the last the root's
};

// Values A, B, A become the texts {A, B} and the numbers {0, 1, 0}. After shrink_to_fit() a text
// already stored is no longer recognised and is added again; reading stays right, but the sharing
// is lost.
void TextColumn::push_back(QStringView value) {
    // Street names, types and house numbers repeat across a city: each distinct text once.
    const QString key = value.toString();
    auto it = known_.find(key);
    if (it == known_.end()) {
        texts_.push_back(key);
        it = known_.emplace(key, std::uint32_t(texts_.size() - 1)).first;
    }
    values_.push_back(it->second);
}

// Cutting drops value numbers and leaves the texts in place, as the remaining numbers point into
// them. Growing goes through push_back(), so all the added values share one empty text.
void TextColumn::resize(std::size_t values) {
    if (values < values_.size()) {
        values_.resize(values);
        return;
    }
    while (values_.size() < values)
        push_back(QStringView());
}

void TextColumn::shrink_to_fit() {
    known_ = {};
    texts_.shrink_to_fit();
    values_.shrink_to_fit();
}

std::size_t TextColumn::memoryUse() const {
    std::size_t bytes = texts_.capacity() * sizeof(QString) + values_.capacity() * sizeof(std::uint32_t);
    for (const QString& t : texts_)
        bytes += std::size_t(t.capacity()) * sizeof(QChar);
    return bytes;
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

// The columns may differ in length here; the layer's constructor brings them to the number of
// shapes.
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
    store_.points.longParts.shrink_to_fit();
    store_.points.chunkBounds.shrink_to_fit();
    store_.shapes.shrink_to_fit();
    for (Shape& s : store_.shapes)
        s.parts.rebase(&store_.points); // the store has moved
    const std::vector<Shape>& shapes = store_.shapes;
    // Makes one column per field name and one value per shape, cutting any surplus and filling
    // gaps with empty texts. fieldAt() indexes without a check and relies on this.
    columns_.resize(std::size_t(fieldNames_.size()));
    for (auto& column : columns_) {
        column.resize(shapes.size());
        column.shrink_to_fit();
    }
    // QRectF::united drops zero-sized rectangles, and a point's bounds are one.
    if (!shapes.empty()) {
        // Starts from the first shape rather than from zero, which would stretch the extent to the
        // origin of the map.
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
    // Comes last, since the boxes are computed from the final bounds and store_.shapes must not
    // change afterwards.
    index_ = std::make_unique<ShapeIndex>(shapes);
}

// Defined here, where ShapeIndex is complete; the header only declares it, and the unique_ptr
// needs the full type to delete it.
VectorLayer::~VectorLayer() = default;

// Out-of-range values are clamped, so 150 gives 100. Setting the value already held leaves the
// revision alone and causes no redraw.
void VectorLayer::setTransparency(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (style_.transparency != percent)
        editStyle().transparency = percent;
}

// A shape's own style replaces the layer's as a whole, so later changes to the layer style do not
// reach that shape.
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

// Of names that differ only in case, the first one wins.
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
    // With the whole layer in view the tree would return every shape, so the descent and the sort
    // are skipped. QRectF::contains() is false for an extent without width or height, such as a
    // single point; the tree then gives the answer.
    if (area.contains(extent_)) {
        out.resize(store_.shapes.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = int(i);
        return;
    }
    index_->query(area, out);
    // The tree yields shapes in its own order. Callers rely on rising numbers, nearest() for its
    // ties among them.
    std::sort(out.begin(), out.end());
}

std::size_t VectorLayer::memoryUse() const {
    std::size_t bytes = store_.points.points.capacity() * sizeof(StoredPoint)
                        + store_.points.partStarts.capacity() * sizeof(std::uint32_t)
                        + store_.points.chunkBounds.capacity() * sizeof(QRectF)
                        + store_.shapes.capacity() * sizeof(Shape) + index_->memoryUse();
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
