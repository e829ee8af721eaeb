#pragma once

#include "map/labels.h"

#include <QPolygon>
#include <QRect>
#include <optional>
#include <vector>

class QPainter;

namespace vg::map {

// The name balloon of the street marker and of a clicked building.
struct Balloon {
    QPolygon outline;
    bool opensRight = true;
    MapText text;
};

// A balloon around the text, pointing at screen point (x, y): to the right when it fits the
// viewer's width there, else to the left.
Balloon makeBalloon(QPoint at, const QString& text, int viewerWidth, int weight, const QColor& colour);

// A flag on a two-pixel pole, its foot at the address; scale 1 is the firm's flag.
QPolygon flagPolygon(QPoint foot, int scale = 1);
// The street marker's rounded box around the point.
QRect streetMarkerRect(QPoint at);

void drawFlag(QPainter& p, QPoint foot, int scale = 1);
void drawStreetMarker(QPainter& p, QPoint at);
void drawBalloon(QPainter& p, const Balloon& b);

// What the last repaint drew over the map, for the firm card's flags and the street search.
struct PaintedMarks {
    std::vector<QPoint> flags;
    std::optional<QPoint> streetMarker;
    std::optional<Balloon> streetBalloon;
    std::optional<Balloon> buildingBalloon;
    int highlightedShape = -1;
    std::optional<QPoint> keyboardCursor; // the cross drawn while the map has the focus
    std::vector<QPoint> nearbyFlags;      // the buildings of the firms listed as near
    std::optional<QPoint> nearbyChosen;   // the larger flag of the list's current firm
};

} // namespace vg::map
