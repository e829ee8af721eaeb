#pragma once

#include "map/labels.h"

#include <QPolygonF>
#include <QHash>
#include <QRectF>
#include <unordered_map>
#include <vector>

namespace vg::map {

// The labels one label pass of a layer has drawn. A label that would come nearer than a space's
// width to one drawn before it in the same pass is skipped, so that dense numbers do not run
// together ("25" beside "16" reads "2516"); what was drawn can be drawn again over an overlay
// without running the pass.
class LabelPass {
public:
    void clear();
    // Keeps the text and returns true when it keeps a space's width from every kept text.
    bool place(const MapText& t);
    const std::vector<MapText>& placed() const { return texts_; }
    // Whether a kept text of the same words starts within distance pixels of this one's start.
    bool sameTextNear(const MapText& t, double distance) const;
    // The kept texts whose boxes meet a screen rectangle, in the order they were drawn.
    std::vector<const MapText*> meeting(const QRectF& screenRect) const;

private:
    struct Box {
        QPolygonF corners; // the text's box grown by half a space each way, turned with the text
        QRectF bounds;     // of the corners
        QRectF textBounds; // of the text's own box
    };
    static Box boxOf(const MapText& t);
    bool overlapsKept(const Box& b) const;
    std::vector<long long> cellsOf(const QRectF& r) const;

    std::vector<MapText> texts_;
    std::vector<Box> boxes_;
    std::unordered_map<long long, std::vector<int>> grid_; // cell -> kept boxes touching it
    QHash<QString, std::vector<QPointF>> starts_;          // text -> where it was drawn
};

} // namespace vg::map
