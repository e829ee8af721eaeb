#pragma once

#include <QRectF>
#include <vector>

namespace vg::map {

// The extent of the whole map from the bounds of its shapes, ignoring shapes that lie far
// outside the rest: a shape counts when its centre is within a wide fence around the median
// of all centres. One stray vertex at 10^13 would otherwise shrink the whole map to a
// dot. An empty rectangle when there are no shapes.
QRectF coreExtent(const std::vector<QRectF>& bounds);

} // namespace vg::map
