#pragma once

#include "map/layerfile.h"
#include "map/style.h"

#include <QCursor>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace vg::map {

class GisViewer;

// One layer of the city map as the program styles it.
struct BaseLayer {
    QString name;
    QString path; // relative to the program folder
    LayerFormat format;
    LayerStyle style;
    QStringList fields; // attributes the labels and the building callout read
    QStringList optional = {}; // read where the file has them
    bool antialiased = false; // smooth edges: worth their cost on thin lines only
};

// The eight layers in drawing order, the first at the bottom.
const std::vector<BaseLayer>& baseLayers();

// Reads every layer (in parallel), styled, in drawing order; any thread may call it. A layer
// that cannot be read throws LayerError naming the first such layer in the order.
std::vector<std::unique_ptr<VectorLayer>> readBaseMap(const QString& appDir);
// Adds layers read by readBaseMap() to the viewer, in order.
void addBaseMap(GisViewer& viewer, std::vector<std::unique_ptr<VectorLayer>> layers);
// Both at once; nothing is added when a layer cannot be read.
void loadBaseMap(GisViewer& viewer, const QString& appDir);

// A Windows cursor file (.cur) with its hot spot; the fallback when it cannot be loaded.
QCursor loadCursorFile(const QString& path, const QCursor& fallback);

} // namespace vg::map
