#pragma once

#include "map/vectorlayer.h"

#include <QCursor>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vg::map {

// The shape nearest to a point, with its layer.
struct ShapeHit {
    int layer = -1;
    int shape = -1;
    QString layerName;
    double distance = 0;
};

// The map viewer: vector layers drawn in the order added (the first at the bottom) over the
// background #F8F8F8. Zoom is in screen pixels per map unit and never goes below the zoom that
// shows the whole map. The base layers and their labels are drawn into a cached picture that is
// redrawn only when the view or a style changes; after-paint overlays are drawn over it on every
// paint.
class GisViewer : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Drag, Zoom }; // gisDrag, gisZoom
    // The largest zoom in screen pixels per map unit, whichever way the map is zoomed.
    static constexpr double largestZoom = 8;

    explicit GisViewer(QWidget* parent = nullptr);
    ~GisViewer() override;

    // Layers. Names are unique; adding a second layer of a name throws std::invalid_argument.
    int addLayer(std::unique_ptr<VectorLayer> layer);
    void clearLayers();
    int layerCount() const { return int(layers_.size()); }
    VectorLayer* layer(int i) { return layers_[std::size_t(i)].get(); }
    const VectorLayer* layer(int i) const { return layers_[std::size_t(i)].get(); }
    VectorLayer* layer(const QString& name);
    // Of every layer, leaving out shapes far outside the rest (see mapextent.h).
    QRectF extent() const;
    // The extent of the layers now held, worked out by whoever read them (coreExtent() on a
    // worker: a few hundred thousand shapes take the window's thread tens of milliseconds).
    // Any change of the layers forgets it.
    void takeExtent(const QRectF& extent);

    // View.
    double zoom() const { return zoom_; }
    void setZoom(double zoom); // raises zoomChanged, repaints
    void setView(double zoom, QPointF center); // both at once, as setZoom does
    double zoomLevel() const; // zoom * 1440 / logical DPI
    double levelToZoom(double level) const;
    double fitZoom() const;
    void fullExtent(); // fit the whole map; raises zoomChanged
    QPointF center() const { return center_; }
    void setCenter(QPointF mapPoint);
    QRectF visibleExtent() const;
    double dpi() const;
    double sizeToPixels(int size) const { return map::sizeToPixels(size, dpi()); }

    QPointF mapToScreen(QPointF mapPoint) const;
    QPointF screenToMap(QPointF screenPoint) const;
    // The screen pixel of a map point when it lies in the view grown by margin pixels on every
    // side; none farther out, where a mark is not seen and its pixel may not fit an int.
    std::optional<QPoint> screenPixelNear(QPointF mapPoint, int margin) const;

    // Nearest shape over the visible layers within tolerance (map units); on a tie the upper
    // layer wins.
    std::optional<ShapeHit> locate(QPointF mapPoint, double tolerance) const;

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    void setCursorForDrag(const QCursor& c);
    void setCursorForZoom(const QCursor& c);
    void setMinZoomSize(int size) { minZoomSize_ = size; }
    int minZoomSize() const { return minZoomSize_; }
    void setAutoCenter(bool on);
    bool autoCenter() const { return autoCenter_; }
    void setAntialiasing(bool on);
    // The wheel's own zoom: a notch zooms by wheelStep about the point under the cursor, in only
    // while the zoom level is below maxLevel and never past it, out only from minLevel.
    static constexpr double wheelStep = 1.25;
    void setWheelLevels(double minLevel, double maxLevel);

    void repaintNow(); // synchronous
    void invalidate(); // the picture is redrawn at the next paint

    // For after-paint drawing: one shape in a given style, and one layer's label pass (the
    // layer's pass-start hook, then its painter for each shape in view).
    void drawShape(QPainter& p, int layer, int shape, const LayerStyle& style) const;
    void paintLabels(QPainter& p, int layer) const;
    // Draws the layers and labels of the current view, as the cached picture holds them.
    void render(QPainter& p) const;

signals:
    void afterPaint(QPainter& painter); // OnAfterPaint
    void zoomChanged();                 // OnZoomChange
    void viewChanged();                 // zoom or centre moved
    void mouseDown(QMouseEvent* event); // OnMouseDown
    void mouseMoved(QMouseEvent* event); // OnMouseMove
    void doubleClicked(QMouseEvent* event); // raised after the double-click's own press
    // OnMouseWheelUp / OnMouseWheelDown, once per notch (away from / towards the user), before
    // the viewer's own wheel zoom; fine-grained wheels add up to whole notches.
    void wheelUp();
    void wheelDown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct PictureKey {
        QSize size;
        qreal ratio = 0;
        double zoom = 0;
        QPointF center;
        quint64 revisions = 0;
        bool operator==(const PictureKey&) const = default;
    };
    PictureKey currentKey() const;
    quint64 revisions() const;
    void updatePicture();
    void applyZoom(double zoom, std::optional<QPointF> newCenter);
    QPointF constrained(QPointF c, double zoom) const;
    void finishZoomRectangle(QPoint end);
    void wheelZoom(QPointF at, bool in, double levelBefore);

    // A long part wholly in view, reduced to the screen at one zoom and kept for the repaints
    // that follow at that zoom (a drag, a style change): in pixels from the map's origin.
    struct ReducedPart {
        double zoom = 0;
        QPolygonF points;
    };
    const QPolygonF& reducedAtZoom(const PointRun& part) const;
    mutable std::unordered_map<const StoredPoint*, ReducedPart> reduced_;

    std::vector<std::unique_ptr<VectorLayer>> layers_;
    mutable std::optional<QRectF> extent_; // worked out when first asked for after a change
    double zoom_ = 1;
    QPointF center_;
    bool atFullExtent_ = true;
    Mode mode_ = Mode::Drag;
    QCursor cursorForDrag_{Qt::OpenHandCursor};
    QCursor cursorForZoom_{Qt::CrossCursor};
    int minZoomSize_ = 0;
    bool autoCenter_ = false;
    bool antialiasing_ = true;
    quint64 ownRevision_ = 0;
    mutable double renderDpi_ = 0; // fixed while a picture is drawn

    QImage picture_;
    QTimer dragRedraw_;
    mutable QImage layerImage_; // one translucent layer while the picture is drawn
    PictureKey pictureKey_;
    bool pictureValid_ = false;

    // Mouse gesture in progress.
    bool pressed_ = false;
    bool moved_ = false;
    QPoint pressPos_;
    QPoint lastPos_;
    QPointF pressCenter_;
    int wheelRest_ = 0;
    double wheelMinLevel_ = 0;
    double wheelMaxLevel_ = std::numeric_limits<double>::infinity();
};

} // namespace vg::map
