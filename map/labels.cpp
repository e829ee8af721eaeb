/*
 * Turns street names and house numbers into positioned texts, or into nothing when the zoom level
 * or the text rules them out, and measures and draws such texts. Measuring and drawing take their
 * font from the same cache entry, so a measured box matches what is painted. The caches are plain
 * statics without a lock, so these functions must not run on two threads at once.
 */
#include "map/labels.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace vg::map {

namespace {

// The original sizes fonts by cell height (ascent + descent); Qt by em size.
int pixelSizeForCell(int cellHeight) {
    static QHash<int, int> cache;
    if (const auto it = cache.constFind(cellHeight); it != cache.constEnd())
        return *it;
    // Measures a trial font whose em size equals the cell height, then scales it down in
    // proportion. For a cell of 16 that measures 18.4 high, 16 * 16 / 18.4 gives 14 pixels. The
    // lower bound of 1 is there because Qt refuses a pixel size of zero or less.
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(std::max(1, cellHeight));
    const double height = QFontMetricsF(f).height();
    const int px = height > 0 ? std::max(1, int(std::lround(cellHeight * cellHeight / height))) : cellHeight;
    cache.insert(cellHeight, px);
    return px;
}

} // namespace

QFont mapFont(int cellHeight, int weight) {
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSizeForCell(cellHeight));
    f.setWeight(QFont::Weight(weight));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

namespace {

// A repaint draws thousands of texts in two or three fonts: each is made and measured once.
struct FontEntry {
    QFont font;
    QFontMetricsF metrics;
    explicit FontEntry(const QFont& f) : font(f), metrics(f) {}
};

const FontEntry& fontEntry(int cellHeight, int weight) {
    static std::unordered_map<int, std::unique_ptr<FontEntry>> cache;
    // Height 12 at weight 500 gives 120500; keys stay distinct while weights are below 10000.
    const int key = cellHeight * 10000 + weight;
    // A new key starts as a null pointer and is filled once. Entries are never erased, so the
    // returned reference stays valid.
    auto& e = cache[key];
    if (!e)
        e = std::make_unique<FontEntry>(mapFont(cellHeight, weight));
    return *e;
}

} // namespace

QSizeF mapTextSize(const MapText& t) {
    const FontEntry& f = fontEntry(t.cellHeight, t.weight);
    return {f.metrics.horizontalAdvance(t.text), f.metrics.height()};
}

double mapSpaceWidth(const MapText& t) {
    return fontEntry(t.cellHeight, t.weight).metrics.horizontalAdvance(QLatin1Char(' '));
}

void drawMapText(QPainter& p, const MapText& t, const QColor& background) {
    const FontEntry& f = fontEntry(t.cellHeight, t.weight);
    // Set before save(), so the painter keeps this font and pen after the call.
    p.setFont(f.font);
    p.setPen(t.color);
    // drawText() takes the baseline, hence the ascent added to the top left corner. Unturned text
    // without a background needs no transform, which spares the save and restore.
    if (t.angle == 0 && !background.isValid()) {
        p.drawText(t.topLeft + QPointF(0, f.metrics.ascent()), t.text);
        return;
    }
    p.save();
    p.translate(t.topLeft);
    if (t.angle != 0)
        p.rotate(-t.angle / 10.0); // counter-clockwise on screen
    if (background.isValid())
        p.fillRect(QRectF(0, 0, f.metrics.horizontalAdvance(t.text), f.metrics.height()), background);
    p.drawText(QPointF(0, f.metrics.ascent()), t.text);
    p.restore();
}

// The match is exact, inner spaces included, and an empty string is not a placeholder.
bool isPlaceholderNumber(const QString& n) {
    return n == u"0" || n == u"0 б/" || n == u"0  у";
}

int rotationTenths(double degrees) {
    if (!std::isfinite(degrees))
        return 0;
    // nearbyint() follows the current rounding mode, so it is set for this call and then put back.
    // 45.25 degrees gives 452.5, which rounds to 452.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(std::fmod(degrees * 10, 65536.0));
    std::fesetround(saved);
    // Wraps like a 16-bit integer.
    return int(std::int16_t(std::uint16_t(std::int32_t(r) & 0xFFFF)));
}

ZoomRange zoomRangeOf(const QString& minZoom, const QString& maxZoom) {
    ZoomRange r;
    bool ok = false;
    const double from = minZoom.trimmed().toDouble(&ok);
    // Negative or infinite values keep the default too. A maximum of "0" is accepted and means no
    // upper end.
    if (ok && std::isfinite(from) && from >= 0)
        r.from = from;
    const double to = maxZoom.trimmed().toDouble(&ok);
    if (ok && std::isfinite(to) && to >= 0)
        r.to = to;
    return r;
}

std::optional<MapText> streetLabel(const QString& tabLabel, double rotation, double zoomLevel,
                                   QPointF at, int cellHeight, ZoomRange range) {
    if (!range.holds(zoomLevel))
        return std::nullopt;
    const QString label = tabLabel.trimmed().toLower();
    if (label.isEmpty())
        return std::nullopt;
    MapText t;
    t.angle = rotationTenths(rotation);
    t.text = label.left(100);
    // Angles above 250 degrees shift the start one pixel right instead of left: 270 degrees is
    // 2700 and goes right, while -90 is -900 and goes left.
    t.topLeft = t.angle <= 2500 ? QPointF(at.x() - 1, at.y() - 7) : QPointF(at.x() + 1, at.y() - 7);
    t.cellHeight = cellHeight;
    t.color = QColor(0x81, 0x81, 0x81);
    return t;
}

std::optional<MapText> houseLabel(const QString& number, double zoomLevel, QPointF at, int cellHeight) {
    // Level 7 itself shows no numbers; up to and including 10 they take the lighter brown, above
    // it the darker.
    if (zoomLevel <= 7)
        return std::nullopt;
    const QString n = number.trimmed();
    if (isPlaceholderNumber(n))
        return std::nullopt;
    MapText t;
    t.text = n.toLower();
    t.topLeft = QPointF(at.x() - 7, at.y() - 4);
    t.cellHeight = cellHeight;
    // Dark browns that read on the orange buildings at every transparency of the zoom rule
    // (contrast at least 4.5:1); light and dark grey hardly showed on them.
    t.color = zoomLevel > 10 ? QColor(0x3D, 0x26, 0x08) : QColor(0x6B, 0x44, 0x18);
    return t;
}

} // namespace vg::map
