#pragma once

#include <QPolygonF>
#include <QRectF>
#include <vector>

namespace vg::map {

// Screen geometry cut to a rectangle before it reaches the painter: the rasteriser works in
// fixed point, and a shape many times the view costs its full size to fill or stroke.

// The pieces of an open polyline that lie in the rectangle, appended to out.
void clipPolyline(const QPolygonF& line, const QRectF& r, std::vector<QPolygonF>& out);

// A ring cut to the rectangle (Sutherland-Hodgman); out is empty when nothing is left. The cut
// runs along the rectangle's sides, so the rectangle should reach past the view.
void clipRing(const QPolygonF& ring, const QRectF& r, QPolygonF& out);

} // namespace vg::map
