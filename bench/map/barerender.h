#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace vg::map {
class GisViewer;
}

// The bare side of the map benchmark: the same visible shapes and labels as the viewer's full
// repaint, drawn by a loop of its own over a copy of the layers' geometry taken once. Nothing
// of the program runs while it draws: its own grid lookup, its own reduction of outlines to
// the screen and clipping, its own label rules and collision test.
class BareMap {
public:
    // Copies the geometry, styles and label texts of the viewer's layers.
    explicit BareMap(const vg::map::GisViewer& gis);
    ~BareMap();

    // What changes with the view: each layer's opacity (percent) and the two label sizes.
    struct ViewState {
        double zoom = 1;
        QPointF center;
        QSize size;
        double level = 0;
        std::vector<int> opacity; // by layer
        int streetCell = 11, houseCell = 11;
    };
    void render(QPainter& p, const ViewState& view);

private:
    struct Layer;
    std::vector<std::unique_ptr<Layer>> layers_;
    int streetLayer_ = -1, houseLayer_ = -1, roadLayer_ = -1;
    bool zoomedOutNames_ = false; // some street names show at level 3 and below
    QImage layerImage_;
    std::vector<int> stamp_; // one mark a shape while a lookup collects them
    int stampValue_ = 0;
};
