#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <vector>

namespace vg::map {

enum class ShapeKind : unsigned char { Point, Line, Area };

// One map feature in map units (metres, y up). Areas hold every ring of every polygon of the
// feature (filled even-odd), lines their parts, points one single-point part per point.
struct Shape {
    ShapeKind kind = ShapeKind::Point;
    std::vector<QPolygonF> parts;
    QRectF bounds;
    QPointF centroid; // a point itself, a line its middle along its length, an area its area centroid
};

// Distance in map units from p to the shape; 0 inside an area.
double distanceToShape(const Shape& shape, QPointF p);

// Centroids as the label painters expect them.
QPointF lineMiddle(const std::vector<QPolygonF>& parts);
QPointF areaCentroid(const std::vector<QPolygonF>& outerRings, const std::vector<QPolygonF>& holes);

QRectF boundsOf(const std::vector<QPolygonF>& parts);

} // namespace vg::map
