#include "map/mapextent.h"

#include "map/vectorlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vg::map {

namespace {

// How many median deviations the fence reaches past the median: far enough for any outskirts
// of a city (centres spread evenly over a city lie within two of them), near enough to drop a
// stray point. The median and its deviation hold while up to half the shapes are strays.
constexpr double fenceReach = 25;

double median(std::vector<double>& v) {
    const auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

struct Spread {
    double middle, deviation;
};

Spread spreadOf(std::vector<double> v) {
    const double m = median(v);
    for (double& x : v)
        x = std::abs(x - m);
    return {m, median(v)};
}

} // namespace

QRectF coreExtent(const std::vector<QRectF>& bounds) {
    std::vector<double> xs, ys;
    xs.reserve(bounds.size());
    ys.reserve(bounds.size());
    for (const QRectF& b : bounds) {
        const QPointF c = b.center();
        if (std::isfinite(c.x()) && std::isfinite(c.y())) {
            xs.push_back(c.x());
            ys.push_back(c.y());
        }
    }
    if (xs.empty())
        return {};
    const Spread sx = spreadOf(xs), sy = spreadOf(ys);
    const double spread = std::max(sx.deviation, sy.deviation);
    const double inf = std::numeric_limits<double>::infinity();
    // Most centres in one place: nothing to tell an outlier by.
    const double reach = spread > 0 ? fenceReach * spread : inf;
    const double fx0 = sx.middle - reach, fx1 = sx.middle + reach, fy0 = sy.middle - reach, fy1 = sy.middle + reach;
    double x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
    for (const QRectF& b : bounds) {
        const QPointF c = b.center();
        if (!(c.x() >= fx0 && c.x() <= fx1 && c.y() >= fy0 && c.y() <= fy1))
            continue;
        x0 = std::min(x0, b.left());
        y0 = std::min(y0, b.top());
        x1 = std::max(x1, b.right());
        y1 = std::max(y1, b.bottom());
    }
    if (x0 > x1 || y0 > y1)
        return {};
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

QRectF coreExtent(const std::vector<std::unique_ptr<VectorLayer>>& layers) {
    std::size_t shapes = 0;
    for (const auto& l : layers)
        shapes += std::size_t(l->shapeCount());
    std::vector<QRectF> bounds;
    bounds.reserve(shapes);
    for (const auto& l : layers)
        for (int i = 0; i < l->shapeCount(); ++i)
            bounds.push_back(l->shape(i).bounds);
    return coreExtent(bounds);
}

} // namespace vg::map
