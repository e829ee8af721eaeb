#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

class QPainter;

namespace vg::map {

// One text as the map draws it: its top left corner, angle counter-clockwise in tenths of a
// degree, font cell height in pixels and weight (400 normal, 500 medium).
struct MapText {
    QString text;
    QPointF topLeft;
    int angle = 0;
    int cellHeight = 0;
    int weight = 400;
    QColor color;
};

// The face of the map's texts ("Arial CYR" on the original platform).
QFont mapFont(int cellHeight, int weight);

// The size of the text's box, unturned.
QSizeF mapTextSize(const MapText& t);
// The width of a space in the text's font.
double mapSpaceWidth(const MapText& t);

// Draws the text; with a background colour the text box is filled with it.
void drawMapText(QPainter& p, const MapText& t, const QColor& background = QColor());

// House numbers that stand for "no number" and get no label or callout.
bool isPlaceholderNumber(const QString& trimmedNumber);

// ROTATION in degrees -> tenths of a degree, rounded half to even, as a signed 16-bit value.
int rotationTenths(double degrees);

// The zoom levels a name shows between: above `from`, up to `to` (0: no end). A street's name
// shows above level 3; a name of the town seen whole (a district, the river) may carry its
// own levels in the fields MIN_ZOOM and MAX_ZOOM.
struct ZoomRange {
    double from = 3, to = 0;
    bool holds(double level) const { return level > from && (to <= 0 || level <= to); }
};
// The range of those fields' texts; an empty or unreadable one keeps its default.
ZoomRange zoomRangeOf(const QString& minZoom, const QString& maxZoom);

// Street label of a "Street_Names" shape whose centroid is at screen point at.
std::optional<MapText> streetLabel(const QString& tabLabel, double rotation, double zoomLevel,
                                   QPointF at, int cellHeight, ZoomRange range = {});
// House number of a "buildings" shape.
std::optional<MapText> houseLabel(const QString& number, double zoomLevel, QPointF at, int cellHeight);

} // namespace vg::map
