/*
 * Draws a stack of vector layers in a widget and lets the mouse drag and zoom the map. The view is
 * a centre in map units and a zoom in pixels per map unit; the centre is kept within limits that
 * depend on the extent, the widget size and the zoom. The rendered map is cached as a picture with
 * a key of size, pixel ratio, zoom, centre and revisions, and paintEvent renders again when the
 * key differs, except that a drag first shifts the old picture. Rendering draws the shapes of the
 * layers from bottom to top, then the labels. Mouse and paint signals let other code react and
 * draw over the map.
 */
#include "map/gisviewer.h"

#include "map/clip.h"
#include "map/mapextent.h"
#include "map/screenoutline.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vg::map {

namespace {

const QColor background(0xF8, 0xF8, 0xF8);
// Zoom of a map with no size, where any zoom fits.
constexpr double fitOfNothing = 1e6;
// A press and release this close (screen pixels) are a click, whatever the mouse did between.
constexpr int clickSlop = 4;
// Screen geometry reaches this far past the view at most (see clip.h).
constexpr double clipMargin = 16;

// Numbers outside 0 to 7 fill solid. Only 1 gives NoBrush, which drawShape tests to decide whether
// there is anything to fill.
Qt::BrushStyle brushOf(int pattern) {
    switch (pattern) {
    case 0: return Qt::SolidPattern;
    case 1: return Qt::NoBrush;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::FDiagPattern;
    case 5: return Qt::BDiagPattern;
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// Numbers outside 0 to 5 give a solid line, and only 5 switches the outline off.
Qt::PenStyle penOf(int style) {
    switch (style) {
    case 0: return Qt::SolidLine;
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// Overlap and containment that also hold for bounds of no width or height (a straight line).
bool meets(const QRectF& a, const QRectF& b) {
    return a.left() <= b.right() && a.right() >= b.left() && a.top() <= b.bottom() && a.bottom() >= b.top();
}
bool within(const QRectF& inner, const QRectF& outer) {
    return inner.left() >= outer.left() && inner.right() <= outer.right() && inner.top() >= outer.top()
           && inner.bottom() <= outer.bottom();
}

// The screen rectangle of map bounds under the transform.
QRectF screenBounds(const QRectF& b, const ViewTransform& t) {
    // Map y grows upward and screen y downward, so the larger map y, which QRectF calls bottom,
    // becomes the top edge on the screen. Swapping them would give a negative height and break
    // meets and within.
    return QRectF(t(QPointF(b.left(), b.bottom())), t(QPointF(b.right(), b.top())));
}

// A shape smaller than a pixel either way is drawn as the one pixel it falls in.
bool belowAPixel(const QRectF& screen) { return screen.width() < 1 && screen.height() < 1; }

void drawPixel(QPainter& p, const QRectF& screen, const QColor& colour) {
    const QPointF c = screen.center();
    p.fillRect(QRectF(std::floor(c.x()), std::floor(c.y()), 1, 1), colour);
}

} // namespace

GisViewer::GisViewer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GIS"));
    // Qt does not clear the background for this widget, so paintEvent has to cover its whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(cursorForDrag_);
    dragRedraw_.setSingleShot(true);
    // A zero interval fires once the waiting events are handled, so a burst of mouse moves ends in
    // one redraw.
    dragRedraw_.setInterval(0);
    connect(&dragRedraw_, &QTimer::timeout, this, [this] {
        updatePicture();
        update();
    });
}

GisViewer::~GisViewer() = default;

int GisViewer::addLayer(std::unique_ptr<VectorLayer> layer) {
    if (!layer)
        throw std::invalid_argument("null layer");
    // Names must differ by more than case, because layer() compares without case. Both checks come
    // before any change, so a throw leaves the viewer as it was.
    if (this->layer(layer->name()))
        throw std::invalid_argument("duplicate layer name " + layer->name().toStdString());
    layers_.push_back(std::move(layer));
    // The cached extent no longer covers all layers; the next extent() call computes it again.
    // This also drops a value set by takeExtent.
    extent_.reset();
    ++ownRevision_;
    update();
    return int(layers_.size()) - 1;
}

void GisViewer::clearLayers() {
    // The reductions are keyed by the address of the layers' point data. Kept past the layers, an
    // entry could be taken for a new part that lands at the same address.
    reduced_.clear();
    layers_.clear();
    extent_.reset();
    ++ownRevision_;
    update();
}

VectorLayer* GisViewer::layer(const QString& name) {
    for (auto& l : layers_)
        if (l->name().compare(name, Qt::CaseInsensitive) == 0)
            return l.get();
    return nullptr;
}

QRectF GisViewer::extent() const {
    // Computed on first use and kept until the layers change.
    if (!extent_)
        extent_ = coreExtent(layers_);
    return *extent_;
}

// Fills the cache directly and so spares the computation; the value holds until a layer is added
// or the layers are cleared.
void GisViewer::takeExtent(const QRectF& extent) { extent_ = extent; }

double GisViewer::dpi() const {
    // Set only while render runs, so that repeated calls there do not ask the screen again.
    if (renderDpi_ > 0)
        return renderDpi_;
    const int d = logicalDpiX();
    return d > 0 ? d : 96;
}

double GisViewer::zoomLevel() const {
    // Rounded to nine decimals so that a level set exactly compares exactly.
    const double level = zoom_ * 1440.0 / dpi();
    return std::round(level * 1e9) / 1e9;
}

// The inverse of zoomLevel without its rounding: at 96 dpi level 15 is 15 * 96 / 1440, a zoom of
// 1.
double GisViewer::levelToZoom(double level) const { return level * dpi() / 1440.0; }

double GisViewer::fitZoom() const {
    const QRectF e = extent();
    const double w = std::max(1, width()), h = std::max(1, height());
    if (e.width() <= 0 && e.height() <= 0)
        return 1;
    // The tighter side decides, and a side of no length sets no limit. A 4000 by 2000 map in an
    // 800 by 600 widget allows 0.2 and 0.3, so the result is 0.2.
    double z = fitOfNothing;
    if (e.width() > 0)
        z = std::min(z, w / e.width());
    if (e.height() > 0)
        z = std::min(z, h / e.height());
    return z;
}

QPointF GisViewer::constrained(QPointF c, double zoom) const {
    const QRectF e = extent();
    if (e.width() <= 0 && e.height() <= 0)
        return c;
    const double halfW = std::max(1, width()) / zoom / 2;
    const double halfH = std::max(1, height()) / zoom / 2;
    auto axis = [this](double v, double lo, double hi, double half) {
        // When the view spans the whole axis, the centre goes to the middle, or without
        // autoCenter_ anywhere within the extent. Otherwise it stays half a view from both ends:
        // for an extent of 0 to 1000 and a half view of 200, between 200 and 800.
        if (2 * half >= hi - lo)
            return autoCenter_ ? (lo + hi) / 2 : std::clamp(v, lo, hi);
        return std::clamp(v, lo + half, hi - half);
    };
    return {axis(c.x(), e.left(), e.right(), halfW), axis(c.y(), e.top(), e.bottom(), halfH)};
}

void GisViewer::applyZoom(double zoom, std::optional<QPointF> newCenter) {
    // Zoom is a divisor in the coordinate conversions, so zero, negative and non-finite values are
    // dropped and the view stays as it is.
    if (!std::isfinite(zoom) || zoom <= 0)
        return;
    // A tiny map may need a fit zoom above largestZoom; the max then keeps the clamp's bounds in
    // order and lets the fit win.
    zoom_ = std::clamp(zoom, fitZoom(), std::max(fitZoom(), largestZoom));
    // Uses the zoom just set, because the allowed range of the centre depends on it.
    center_ = constrained(newCenter.value_or(center_), zoom_);
    atFullExtent_ = false;
    emit zoomChanged();
    emit viewChanged();
    update();
}

void GisViewer::setZoom(double zoom) { applyZoom(zoom, std::nullopt); }

void GisViewer::setView(double zoom, QPointF center) { applyZoom(zoom, center); }

void GisViewer::fullExtent() {
    zoom_ = fitZoom();
    center_ = constrained(extent().center(), zoom_);
    atFullExtent_ = true;
    emit zoomChanged();
    emit viewChanged();
    update();
}

void GisViewer::setCenter(QPointF mapPoint) {
    // Compared after limiting, so dragging on against the map's edge emits no signal and causes no
    // repaint.
    const QPointF c = constrained(mapPoint, zoom_);
    if (c == center_)
        return;
    center_ = c;
    atFullExtent_ = false;
    emit viewChanged();
    update();
}

QRectF GisViewer::visibleExtent() const {
    // The lower left corner of the widget has the smallest map x and y, which gives a rectangle of
    // positive width and height.
    const QPointF a = screenToMap(QPointF(0, height()));
    const QPointF b = screenToMap(QPointF(width(), 0));
    return QRectF(a, b);
}

QPointF GisViewer::mapToScreen(QPointF p) const {
    return {(p.x() - center_.x()) * zoom_ + width() / 2.0, (center_.y() - p.y()) * zoom_ + height() / 2.0};
}

QPointF GisViewer::screenToMap(QPointF s) const {
    return {(s.x() - width() / 2.0) / zoom_ + center_.x(), center_.y() - (s.y() - height() / 2.0) / zoom_};
}

std::optional<QPoint> GisViewer::screenPixelNear(QPointF mapPoint, int margin) const {
    const QPointF s = mapToScreen(mapPoint);
    // Written as a negated range test so that NaN coordinates are refused too. It comes before the
    // rounding, which keeps far-off points from overflowing int.
    if (!(s.x() >= -margin && s.x() <= width() + margin && s.y() >= -margin && s.y() <= height() + margin))
        return std::nullopt;
    return QPoint(int(std::lround(s.x())), int(std::lround(s.y())));
}

std::optional<ShapeHit> GisViewer::locate(QPointF mapPoint, double tolerance) const {
    std::optional<ShapeHit> best;
    // Goes from the top layer down; the strict comparison lets the upper layer win when two hits
    // are equally near.
    for (int i = layerCount() - 1; i >= 0; --i) {
        const VectorLayer& l = *layers_[std::size_t(i)];
        if (!l.isVisible())
            continue;
        if (const auto hit = l.nearest(mapPoint, tolerance); hit && (!best || hit->second < best->distance))
            best = ShapeHit{i, hit->first, l.name(), hit->second};
    }
    return best;
}

void GisViewer::setMode(Mode mode) {
    mode_ = mode;
    setCursor(mode == Mode::Drag ? cursorForDrag_ : cursorForZoom_);
}

void GisViewer::setCursorForDrag(const QCursor& c) {
    cursorForDrag_ = c;
    // Setting the same mode again applies the new cursor if it belongs to that mode.
    setMode(mode_);
}

void GisViewer::setCursorForZoom(const QCursor& c) {
    cursorForZoom_ = c;
    setMode(mode_);
}

void GisViewer::setAutoCenter(bool on) {
    autoCenter_ = on;
    center_ = constrained(center_, zoom_);
    update();
}

void GisViewer::setAntialiasing(bool on) {
    antialiasing_ = on;
    invalidate();
}

void GisViewer::repaintNow() { repaint(); }

void GisViewer::invalidate() {
    ++ownRevision_;
    update();
}

quint64 GisViewer::revisions() const {
    // Adding the layers' counters makes the picture stale when a layer's revision moves, without
    // the layer knowing the viewer.
    quint64 sum = ownRevision_;
    for (const auto& l : layers_)
        sum += l->revision();
    return sum;
}

GisViewer::PictureKey GisViewer::currentKey() const {
    return {size(), devicePixelRatioF(), zoom_, center_, revisions()};
}

const QPolygonF& GisViewer::reducedAtZoom(const PointRun& part) const {
    ReducedPart& r = reduced_[part.data()];
    if (r.zoom != zoom_) {
        const double inf = std::numeric_limits<double>::infinity();
        thread_local QPolygonF all; // room for the longest part, kept between zooms
        // A zero origin and an unlimited clip make the result depend on the zoom alone, so it can
        // be reused wherever the view is dragged.
        screenOutline(part, ViewTransform{0, 0, zoom_}, QRectF(QPointF(-inf, -inf), QPointF(inf, inf)), all);
        // Copies just the points kept, so the large shared buffer's capacity is not held for each
        // part.
        r.points = QPolygonF(all.begin(), all.end());
        r.zoom = zoom_;
    }
    return r.points;
}

void GisViewer::drawShape(QPainter& p, int layerIndex, int shapeIndex, const LayerStyle& style) const {
    const VectorLayer& l = *layers_[std::size_t(layerIndex)];
    const Shape& s = l.shape(shapeIndex);
    // The first two values are the map coordinates of the widget's top left corner, which the
    // transform takes to 0, 0.
    const ViewTransform t{center_.x() - width() / 2.0 / zoom_, center_.y() + height() / 2.0 / zoom_, zoom_};
    const double onScreen = (s.bounds.width() + s.bounds.height()) * zoom_;
    const double d = dpi();
    const QRectF view(0, 0, width(), height());
    // Shared by successive calls on a thread to avoid allocating for each shape, so their contents
    // last only until the next part is converted.
    thread_local QPolygonF buffer, cut;
    thread_local std::vector<QPolygonF> pieces;
    // A long part wholly in view comes from its reduction at this zoom, moved to the view.
    auto toScreen = [&](const PointRun& part, const QRectF& clip, bool whole) {
        if (!whole || !part.chunks()) {
            screenOutline(part, t, clip, buffer);
            return;
        }
        const QPolygonF& reduced = reducedAtZoom(part);
        // The reduction was made from origin 0, 0, so only the offset is missing. With ox 100 and
        // zoom 2, a point at map x 105 is stored as 210 and moves by -200 to screen x 10.
        const QPointF shift(-t.ox * zoom_, t.oy * zoom_);
        buffer.resize(reduced.size());
        for (qsizetype i = 0; i < reduced.size(); ++i)
            buffer[i] = reduced[i] + shift;
    };
    switch (s.kind) {
    case ShapeKind::Area: {
        const AreaStyle& a = style.area;
        // Shapes whose width and height on screen add up to no more than this size are skipped; a
        // smart size of 0 turns the test off.
        if (a.smartSize != 0 && onScreen <= map::sizeToPixels(a.smartSize, d))
            return;
        const double ow = map::sizeToPixels(a.outlineWidth, d);
        // The clip reaches past the view by the outline width and more, so the sides made by
        // cutting a ring, and the strokes along them, stay out of sight.
        const QRectF clip = view.adjusted(-ow - clipMargin, -ow - clipMargin, ow + clipMargin, ow + clipMargin);
        const QRectF sb = screenBounds(s.bounds, t);
        if (!meets(sb, clip))
            return;
        const Qt::BrushStyle fill = brushOf(a.pattern);
        if (belowAPixel(sb)) {
            if (fill != Qt::NoBrush || ow > 0)
                drawPixel(p, sb, fill != Qt::NoBrush ? a.color : a.outlineColor);
            return;
        }
        const bool whole = within(sb, clip);
        p.setPen(ow > 0 ? QPen(a.outlineColor, ow, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin) : QPen(Qt::NoPen));
        p.setBrush(QBrush(a.color, fill));
        // The returned reference points to a buffer that the next part overwrites, so each ring
        // must be drawn or copied before the next one is asked for.
        auto screenRing = [&](const PointRun& part) -> const QPolygonF& {
            toScreen(part, clip, whole);
            if (buffer.size() < 3)
                buffer.clear(); // less than a pixel across: nothing of it shows
            if (whole || buffer.isEmpty())
                return buffer;
            clipRing(buffer, clip, cut);
            return cut;
        };
        if (s.parts.size() == 1) {
            const QPolygonF& ring = screenRing(s.parts.front());
            if (!ring.isEmpty())
                p.drawPolygon(ring, Qt::OddEvenFill);
        } else {
            // All rings go into one path so that the odd-even rule leaves inner rings as holes;
            // drawn one by one they would be filled over.
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            for (const PointRun part : s.parts) {
                const QPolygonF& ring = screenRing(part);
                if (ring.isEmpty())
                    continue;
                path.addPolygon(ring);
                path.closeSubpath();
            }
            if (!path.isEmpty())
                p.drawPath(path);
        }
        break;
    }
    case ShapeKind::Line: {
        const LineStyle& ls = style.line;
        if (ls.smartSize != 0 && onScreen <= map::sizeToPixels(ls.smartSize, d))
            return;
        const double w = map::sizeToPixels(ls.width, d);
        const double ow = map::sizeToPixels(ls.outlineWidth, d);
        // Half the line and its outline can show in the view while the centre line lies outside
        // it.
        const double reach = w / 2 + ow + clipMargin;
        const QRectF clip = view.adjusted(-reach, -reach, reach, reach);
        const QRectF sb = screenBounds(s.bounds, t);
        if (!meets(sb, clip))
            return;
        const Qt::PenStyle outlineStyle = penOf(ls.outlineStyle);
        const Qt::BrushStyle pattern = brushOf(ls.pattern);
        const bool drawsLine = w > 0 && pattern != Qt::NoBrush, drawsOutline = ow > 0 && outlineStyle != Qt::NoPen;
        if (belowAPixel(sb)) {
            if (drawsLine || drawsOutline)
                drawPixel(p, sb, drawsLine ? ls.color : ls.outlineColor);
            return;
        }
        const bool whole = within(sb, clip);
        // clipPolyline appends, and the vector still holds the previous shape's pieces.
        pieces.clear();
        for (const PointRun part : s.parts) {
            toScreen(part, clip, whole);
            if (buffer.size() < 2)
                continue;
            if (whole)
                pieces.push_back(buffer);
            else
                clipPolyline(buffer, clip, pieces);
        }
        p.setBrush(Qt::NoBrush);
        // The outline runs along both sides of the line, under it.
        if (drawsOutline) {
            // For a line of 4 pixels with an outline of 1 the pen is 6 wide; the line drawn next
            // covers the middle 4 and leaves 1 on each side.
            p.setPen(QPen(ls.outlineColor, w + 2 * ow, outlineStyle, Qt::FlatCap, Qt::RoundJoin));
            for (const QPolygonF& piece : pieces)
                p.drawPolyline(piece);
        }
        if (drawsLine) {
            p.setPen(QPen(QBrush(ls.color, pattern), w, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
            for (const QPolygonF& piece : pieces)
                p.drawPolyline(piece);
        }
        break;
    }
    case ShapeKind::Point: {
        const double size = map::sizeToPixels(style.marker.size, d);
        if (size <= 0)
            return;
        p.setPen(QPen(style.marker.outlineColor, 1));
        p.setBrush(style.marker.color);
        const QRectF clip = view.adjusted(-size, -size, size, size);
        for (const PointRun part : s.parts) {
            // Only the first point of a part places its marker.
            const QPointF c = t(part.front());
            if (clip.contains(c))
                p.drawRect(QRectF(c.x() - size / 2, c.y() - size / 2, size, size));
        }
        break;
    }
    }
}

void GisViewer::paintLabels(QPainter& p, int layerIndex) const {
    const VectorLayer& l = *layers_[std::size_t(layerIndex)];
    if (!l.isVisible() || !l.labelPainter())
        return;
    // The optional start hook can refuse by returning false, and the layer then gets no labels in
    // this pass.
    if (l.labelPassStart() && !l.labelPassStart()())
        return;
    std::vector<int> ids;
    // The reach is turned from pixels into map units, so shapes just outside the view still get
    // labels that stick into it.
    const double reach = l.labelReach() / zoom_;
    l.query(visibleExtent().adjusted(-reach, -reach, reach, reach), ids);
    for (int i : ids)
        l.labelPainter()(p, ShapeView(l, i));
}

void GisViewer::render(QPainter& p) const {
    // Label painters ask for the zoom level once a shape; the screen does not change meanwhile.
    renderDpi_ = 0;
    // Must follow the reset to 0, or dpi() would return the stored value instead of asking the
    // screen.
    renderDpi_ = dpi();
    // Clears the stored value on every way out, exceptions included, so that later calls follow
    // the screen again.
    struct Reset {
        double& v;
        ~Reset() { v = 0; }
    } reset{renderDpi_};
    const QRectF view = visibleExtent();
    const qreal ratio = p.device() ? p.device()->devicePixelRatio() : 1;
    std::vector<int> ids;
    for (int li = 0; li < layerCount(); ++li) {
        const VectorLayer& l = *layers_[std::size_t(li)];
        // Despite its name the value works as opacity: 100 or more draws directly, 0 or less skips
        // the layer, and 40 blends it at 0.4.
        const int opacity = std::min(l.style().transparency, 100);
        if (!l.isVisible() || opacity <= 0)
            continue;
        l.query(view, ids);
        if (ids.empty())
            continue;
        const bool smooth = antialiasing_ && l.isAntialiased();
        if (opacity >= 100) {
            p.setRenderHint(QPainter::Antialiasing, smooth);
            for (int i : ids)
                drawShape(p, li, i, l.styleOf(i));
            continue;
        }
        // Transparency is the layer's: its shapes are drawn opaque and blended once, so that
        // where two of them overlap the map is not darker.
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        // The image is reused between layers and passes and allocated again only for a new size;
        // the fill below removes what was drawn before.
        if (layerImage_.size() != pixels)
            layerImage_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        layerImage_.setDevicePixelRatio(ratio);
        layerImage_.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the image is drawn onto the map.
            QPainter lp(&layerImage_);
            lp.setRenderHint(QPainter::Antialiasing, smooth);
            for (int i : ids)
                drawShape(lp, li, i, l.styleOf(i));
        }
        p.setOpacity(opacity / 100.0);
        p.drawImage(0, 0, layerImage_);
        p.setOpacity(1);
    }
    p.setRenderHint(QPainter::Antialiasing, antialiasing_);
    // Labels wait until all layers have drawn their shapes, so no layer covers another's labels.
    for (int li = 0; li < layerCount(); ++li)
        paintLabels(p, li);
}

void GisViewer::updatePicture() {
    const PictureKey key = currentKey();
    if (pictureValid_ && key == pictureKey_)
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (picture_.size() != pixels)
        picture_ = QImage(pixels, QImage::Format_RGB32);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(background);
    // A widget of no size gives a null image, which cannot be painted on; the key is stored all
    // the same.
    if (!picture_.isNull()) {
        QPainter p(&picture_);
        render(p);
    }
    pictureKey_ = key;
    pictureValid_ = true;
}

void GisViewer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const PictureKey key = currentKey();
    // While the map is dragged the picture is shifted at once and redrawn for the new place
    // as soon as the mouse events waiting are handled.
    const bool shifting = pressed_ && mode_ == Mode::Drag && pictureValid_
                          && key.size == pictureKey_.size && key.zoom == pictureKey_.zoom
                          && key.revisions == pictureKey_.revisions;
    if (shifting) {
        // If the centre's x goes from 100 to 90 at zoom 2, the old picture moves 20 pixels right.
        // The strips it uncovers show the background until the redraw.
        const QPointF shift((pictureKey_.center.x() - center_.x()) * zoom_,
                            (center_.y() - pictureKey_.center.y()) * zoom_);
        p.fillRect(rect(), background);
        p.drawImage(shift, picture_);
        // Once the picture is redrawn for the current centre the shift is zero, so painting and
        // redrawing do not keep triggering each other.
        if (shift != QPointF() && !dragRedraw_.isActive())
            dragRedraw_.start();
    } else {
        updatePicture();
        p.drawImage(0, 0, picture_);
    }
    if (pressed_ && mode_ == Mode::Zoom && moved_) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(pressPos_, lastPos_).normalized());
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    // Handlers draw on the widget over the finished picture, so their marks are not cached and
    // have to be drawn at each paint.
    emit afterPaint(p);
}

void GisViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A view at full extent is fitted again to the new size. Otherwise the zoom is raised only if
    // it is now below the smallest allowed, and failing that just the centre is limited again.
    if (atFullExtent_) {
        fullExtent();
    } else if (zoom_ < fitZoom()) {
        applyZoom(fitZoom(), std::nullopt);
    } else {
        center_ = constrained(center_, zoom_);
    }
}

void GisViewer::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        moved_ = false;
        pressPos_ = lastPos_ = event->position().toPoint();
        // Dragging measures from this centre and the press position, not from the last move.
        pressCenter_ = center_;
    }
    emit mouseDown(event);
}

void GisViewer::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (pressed_ && (event->buttons() & Qt::LeftButton)) {
        // A hand never holds the mouse quite still: a few pixels are still a click.
        const QPoint d = pos - pressPos_;
        // Once set, the flag lasts until the button is released or pressed again, so bringing the
        // mouse back to its start does not turn a drag into a click.
        if (std::abs(d.x()) > clickSlop || std::abs(d.y()) > clickSlop)
            moved_ = true;
        lastPos_ = pos;
        if (mode_ == Mode::Drag && moved_) {
            const QPoint d = pos - pressPos_;
            // A move of 30 pixels right at zoom 2 puts the centre 15 map units left of where it
            // was at the press. Starting from the press each time keeps errors from adding up.
            setCenter(QPointF(pressCenter_.x() - d.x() / zoom_, pressCenter_.y() + d.y() / zoom_));
        } else if (mode_ == Mode::Zoom) {
            update();
        }
    }
    emit mouseMoved(event);
}

void GisViewer::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    lastPos_ = event->position().toPoint();
    // Runs before moved_ is cleared, because it uses that flag to tell a rectangle from a click.
    if (mode_ == Mode::Zoom)
        finishZoomRectangle(lastPos_);
    pressed_ = false;
    moved_ = false;
    update();
}

void GisViewer::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event); // the second press of a double-click is a press as any other
    emit doubleClicked(event);
}

void GisViewer::finishZoomRectangle(QPoint end) {
    const QPoint start = pressPos_;
    // MinZoomSize is 15 twips, one pixel on most screens: too little to tell a drag from a click.
    const double minSide = std::max(sizeToPixels(minZoomSize_), double(clickSlop + 1));
    const int w = std::abs(end.x() - start.x()), h = std::abs(end.y() - start.y());
    if (!moved_ || w < minSide || h < minSide) {
        // A click (or a rectangle too small to mean one) zooms in on that point.
        applyZoom(zoom_ * 2, screenToMap(end));
        return;
    }
    const QRectF r = QRectF(QPointF(start), QPointF(end)).normalized();
    const QPointF middle = screenToMap(r.center());
    // Only a drag both up and to the left zooms out; the other directions zoom in.
    if (end.x() < start.x() && end.y() < start.y()) {
        // Dragged from bottom right to top left: zoom out by the diagonals' ratio.
        const double ratio = std::hypot(r.width(), r.height()) / std::hypot(width(), height());
        applyZoom(zoom_ * ratio, middle);
    } else {
        // The smaller factor keeps the whole rectangle in view: 200 by 100 in an 800 by 600 widget
        // gives 4 and 6, so 4 is used. The side check above rules out division by zero.
        const double factor = std::min(width() / r.width(), height() / r.height());
        applyZoom(zoom_ * factor, middle);
    }
}

void GisViewer::setWheelLevels(double minLevel, double maxLevel) {
    wheelMinLevel_ = minLevel;
    wheelMaxLevel_ = maxLevel;
}

void GisViewer::wheelZoom(QPointF at, bool in, double levelBefore) {
    double z = zoom_;
    if (in) {
        if (!(levelBefore < wheelMaxLevel_))
            return;
        // The step stops at the highest wheel level. The inner max keeps a wheel-in from zooming
        // out when the zoom is already past that level.
        z = std::min(z * wheelStep, std::max(zoom_, levelToZoom(wheelMaxLevel_)));
    } else {
        // Only the level before the step is tested, so a step out may end below the lowest wheel
        // level; the fit zoom still bounds it.
        if (levelBefore < wheelMinLevel_)
            return;
        z /= wheelStep;
    }
    // applyZoom limits the zoom as well, but the centre below must be computed from the final
    // value or the point under the cursor would slip at the limits.
    z = std::clamp(z, fitZoom(), std::max(fitZoom(), largestZoom));
    // The map point under the cursor stays under it.
    const QPointF m = screenToMap(at);
    // With centre 0, zoom 1 and the cursor 100 pixels right of the middle, the point is at 100. At
    // zoom 2 the centre becomes 100 - 50 = 50, which puts the point 100 pixels from the middle
    // again. Near the map's edge the limit on the centre may still move it.
    applyZoom(z, QPointF(m.x() - (at.x() - width() / 2.0) / z, m.y() + (at.y() - height() / 2.0) / z));
}

void GisViewer::wheelEvent(QWheelEvent* event) {
    const QPointF at = event->position();
    // Fine-grained wheels send less than 120 at a time, so the remainder is kept: three events of
    // 50 make one step and leave 30.
    wheelRest_ += event->angleDelta().y();
    while (wheelRest_ >= 120) {
        wheelRest_ -= 120;
        // Read before the signal, so a handler that changes the zoom does not affect the level
        // tests in wheelZoom.
        const double level = zoomLevel();
        emit wheelUp();
        wheelZoom(at, true, level);
    }
    while (wheelRest_ <= -120) {
        wheelRest_ += 120;
        const double level = zoomLevel();
        emit wheelDown();
        wheelZoom(at, false, level);
    }
    event->accept();
}

} // namespace vg::map
