#pragma once

#include "map/shape.h"
#include "map/style.h"

#include <QPainter>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vg::map {

class VectorLayer;
class ShapeIndex;

// A shape as a label painter sees it: its attributes by field name and its centroid.
class ShapeView {
public:
    ShapeView(const VectorLayer& layer, int index) : layer_(&layer), index_(index) {}
    const VectorLayer& layer() const { return *layer_; }
    int index() const { return index_; }
    const Shape& shape() const;
    QString field(QStringView name) const; // empty when the layer has no such field
    QPointF centroid() const { return shape().centroid; }

private:
    const VectorLayer* layer_;
    int index_;
};

// One attribute column: each distinct text once and the number of its text for each value,
// instead of a string and its heap block per value.
class TextColumn {
public:
    void push_back(QStringView value);
    void reserve(std::size_t values) { values_.reserve(values); }
    void resize(std::size_t values); // new values are empty
    void shrink_to_fit();            // also drops what push_back() needs to find known texts
    std::size_t size() const { return values_.size(); }
    const QString& operator[](std::size_t i) const { return texts_[values_[i]]; }
    std::size_t memoryUse() const;

private:
    std::vector<QString> texts_;
    std::vector<std::uint32_t> values_; // the text of each value
    std::unordered_map<QString, std::uint32_t> known_;
};

// Draws the label of one shape; with one set the viewer draws no labels of its own.
using LabelPainter = std::function<void(QPainter&, const ShapeView&)>;

// One vector layer held in memory: shapes in file order, the attribute columns that were
// asked for, a layer-wide style with optional per-shape copies, and an R-tree of the shapes.
class VectorLayer {
public:
    VectorLayer(QString name, ShapeStore shapes, QStringList fieldNames, std::vector<TextColumn> columns);
    VectorLayer(QString name, const std::vector<ShapeData>& shapes, QStringList fieldNames,
                const std::vector<std::vector<QString>>& columns);
    ~VectorLayer();
    VectorLayer(const VectorLayer&) = delete;
    VectorLayer& operator=(const VectorLayer&) = delete;

    const QString& name() const { return name_; }
    const QString& path() const { return path_; }
    void setPath(const QString& path) { path_ = path; }

    // Antialiased edges cost several times plain ones; each layer says whether it needs them.
    bool isAntialiased() const { return antialiased_; }
    void setAntialiased(bool on) { antialiased_ = on; ++revision_; }

    bool isVisible() const { return visible_; }
    void setVisible(bool on) { visible_ = on; ++revision_; }

    const LayerStyle& style() const { return style_; }
    LayerStyle& editStyle() { ++revision_; return style_; } // marks the picture stale
    void setTransparency(int percent);
    const LayerStyle& styleOf(int shape) const;
    void setShapeStyle(int shape, const LayerStyle& style);
    void clearShapeStyle(int shape);

    const LabelPainter& labelPainter() const { return labelPainter_; }
    void setLabelPainter(LabelPainter painter) { labelPainter_ = std::move(painter); ++revision_; }
    // How far off the view (screen pixels) a shape may lie and still be handed to the label
    // painter: a label drawn away from its shape can reach into the view from there. Read when
    // the pass has started, so the pass-start hook may set it for the zoom.
    int labelReach() const { return labelReach_; }
    void setLabelReach(int pixels) { labelReach_ = pixels; }
    // Called when a label pass over the layer's shapes in view begins; false skips the pass
    // (nothing would be drawn at this zoom).
    const std::function<bool()>& labelPassStart() const { return labelPassStart_; }
    void setLabelPassStart(std::function<bool()> f) { labelPassStart_ = std::move(f); }

    // Grows with every change that alters the drawing.
    quint64 revision() const { return revision_; }

    int shapeCount() const { return int(store_.shapes.size()); }
    const Shape& shape(int i) const { return store_.shapes[std::size_t(i)]; }
    QRectF extent() const { return extent_; }

    const QStringList& fieldNames() const { return fieldNames_; }
    int fieldIndex(QStringView name) const; // -1 when absent
    QString fieldAt(int shape, int field) const { return columns_[std::size_t(field)][std::size_t(shape)]; }
    // Bytes held for the shapes, their points, attributes and index (for the benchmarks).
    std::size_t memoryUse() const;
    QString field(int shape, QStringView name) const;

    // Shapes whose bounds meet the rectangle, in file order.
    void query(const QRectF& area, std::vector<int>& out) const;
    // Nearest shape within tolerance (map units) and its distance.
    std::optional<std::pair<int, double>> nearest(QPointF p, double tolerance) const;

private:
    QString name_;
    QString path_;
    ShapeStore store_;
    QStringList fieldNames_;
    std::vector<TextColumn> columns_;
    QRectF extent_;
    std::unique_ptr<ShapeIndex> index_;
    LayerStyle style_;
    std::unordered_map<int, LayerStyle> shapeStyles_;
    LabelPainter labelPainter_;
    std::function<bool()> labelPassStart_;
    int labelReach_ = 0;
    bool visible_ = true;
    bool antialiased_ = true;
    quint64 revision_ = 1;
};

} // namespace vg::map
