#pragma once

#include <QRectF>
#include <memory>
#include <vector>

namespace vg::map {

class VectorLayer;

// The extent of the whole map from the bounds of its shapes, ignoring shapes that lie far
// outside the rest: a shape counts when its centre is within a wide fence around the median
// of all centres. One stray vertex at 10^13 would otherwise shrink the whole map to a
// dot. An empty rectangle when there are no shapes.
QRectF coreExtent(const std::vector<QRectF>& bounds);
// The same over every shape of the layers; any thread may work it out for layers it holds.
QRectF coreExtent(const std::vector<std::unique_ptr<VectorLayer>>& layers);

} // namespace vg::map
