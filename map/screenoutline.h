#pragma once

#include "map/shape.h"

#include <QPolygonF>
#include <QRectF>

namespace vg::map {

// Screen transform of a view: x' = (x - ox) * z, y' = (oy - y) * z.
struct ViewTransform {
    double ox, oy, z;
    QPointF operator()(QPointF p) const { return {(p.x() - ox) * z, (oy - p.y()) * z}; }
};

// A part moved to the screen with only the vertices a painter can show, so that a traced
// outline of a million points costs what its pixels cost:
// - a vertex within half a pixel of the last one kept is dropped; the first and the last are
//   always kept, so a closed ring stays closed;
// - of a run of vertices that all lie beyond one side of `reach`, only the first and the last
//   are kept: the path between them is out of sight, and for a ring the fill inside `reach`
//   stays what it was (the dropped loop lies wholly in that outer half-plane);
// - a vertex that is not a finite number is skipped.
// A long run passes over its stretches that lie wholly beyond one side by their bounds.
void screenOutline(const PointRun& part, const ViewTransform& t, const QRectF& reach, QPolygonF& out);

} // namespace vg::map
