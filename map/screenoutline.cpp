#include "map/screenoutline.h"

#include <cmath>

namespace vg::map {

void screenOutline(const PointRun& part, const ViewTransform& t, const QRectF& reach, QPolygonF& out) {
    const qsizetype n = part.size();
    out.resize(n); // room for every vertex; trimmed at the end
    QPointF* kept = out.data();
    qsizetype count = 0;
    const double left = reach.left(), right = reach.right(), top = reach.top(), bottom = reach.bottom();
    unsigned runSides = 0; // the sides beyond which every vertex of the current run lies
    qsizetype runLength = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF s = t(part[i]);
        if (!(std::isfinite(s.x()) && std::isfinite(s.y())))
            continue;
        if (count > 0 && i + 1 < n) {
            const double dx = s.x() - kept[count - 1].x(), dy = s.y() - kept[count - 1].y();
            if (dx * dx + dy * dy <= 0.25)
                continue;
        }
        const unsigned sides = unsigned(s.x() < left) | unsigned(s.x() > right) << 1 | unsigned(s.y() < top) << 2
                               | unsigned(s.y() > bottom) << 3;
        if (runLength >= 2 && (runSides & sides)) {
            kept[count - 1] = s; // the run's new last vertex; the one before it is not seen
            runSides &= sides;
        } else if (runLength == 1 && (runSides & sides)) {
            kept[count++] = s;
            runSides &= sides;
            runLength = 2;
        } else {
            kept[count++] = s;
            runSides = sides;
            runLength = 1;
        }
    }
    out.resize(count);
}

} // namespace vg::map
