#include "map/screenoutline.h"

#include <algorithm>
#include <cmath>

namespace vg::map {

namespace {

// The kept vertices of one part as they stream in.
class Outline {
public:
    Outline(const QRectF& reach, QPointF* out)
        : left_(reach.left()), right_(reach.right()), top_(reach.top()), bottom_(reach.bottom()), kept_(out) {}

    unsigned sidesOf(QPointF s) const {
        return unsigned(s.x() < left_) | unsigned(s.x() > right_) << 1 | unsigned(s.y() < top_) << 2
               | unsigned(s.y() > bottom_) << 3;
    }

    void add(QPointF s, bool mustKeep) {
        if (!(std::isfinite(s.x()) && std::isfinite(s.y())))
            return;
        if (count_ > 0 && !mustKeep) {
            const double dx = s.x() - kept_[count_ - 1].x(), dy = s.y() - kept_[count_ - 1].y();
            if (dx * dx + dy * dy <= 0.25)
                return;
        }
        const unsigned sides = sidesOf(s);
        if (runLength_ >= 2 && (runSides_ & sides)) {
            kept_[count_ - 1] = s; // the run's new last vertex; the one before it is not seen
            runSides_ &= sides;
        } else if (runLength_ == 1 && (runSides_ & sides)) {
            kept_[count_++] = s;
            runSides_ &= sides;
            runLength_ = 2;
        } else {
            kept_[count_++] = s;
            runSides_ = sides;
            runLength_ = 1;
        }
    }

    // The vertices between the first and the last of a stretch all lie beyond `sides`: the
    // run goes on through them without them.
    void passBeyond(unsigned sides) {
        if (runSides_ & sides) {
            runSides_ &= sides;
        } else if (count_ > 0) {
            // The last kept vertex ends the run before and starts one beyond these sides.
            runSides_ = sides & sidesOf(kept_[count_ - 1]);
            runLength_ = 1;
        }
    }

    qsizetype count() const { return count_; }

private:
    double left_, right_, top_, bottom_;
    QPointF* kept_;
    qsizetype count_ = 0;
    unsigned runSides_ = 0; // the sides beyond which every vertex of the current run lies
    qsizetype runLength_ = 0;
};

} // namespace

void screenOutline(const PointRun& part, const ViewTransform& t, const QRectF& reach, QPolygonF& out) {
    const qsizetype n = part.size();
    out.resize(n); // room for every vertex; trimmed at the end
    Outline o(reach, out.data());
    const QRectF* chunks = part.chunks();
    if (!chunks) {
        for (qsizetype i = 0; i < n; ++i)
            o.add(t(part[i]), i + 1 == n);
        out.resize(o.count());
        return;
    }
    for (qsizetype at = 0, k = 0; at < n; at += PointRun::chunkSize, ++k) {
        const qsizetype end = std::min(n, at + PointRun::chunkSize);
        const QRectF& b = chunks[k];
        // The sides of the reach that the stretch's screen box lies wholly beyond: those both of
        // its opposite corners lie beyond.
        const unsigned beyond = o.sidesOf(t(QPointF(b.left(), b.bottom()))) & o.sidesOf(t(QPointF(b.right(), b.top())));
        if (beyond && end - at > 2) {
            o.add(t(part[at]), false);
            o.passBeyond(beyond);
            o.add(t(part[end - 1]), end == n);
            continue;
        }
        for (qsizetype i = at; i < end; ++i)
            o.add(t(part[i]), i + 1 == n);
    }
    out.resize(o.count());
}

} // namespace vg::map
