#pragma once

#include "map/vectorlayer.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace vg::map {

enum class LayerFormat { Shapefile, MapInfoMif };

// A layer file that is missing, truncated or not of its format.
class LayerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a layer file (any name, e.g. "Map/Rivers.dat") with its companions found beside it
// without regard to letter case: a shapefile's ".dbf", ".shx" (optional) and ".cpg"; a MIF's
// ".mid". The bytes are handed to GDAL in memory under their real extensions; nothing is
// copied on disk. Only the named attribute fields are read (texts as Unicode);
// one the file lacks is logged and left out of the layer, an `optional` one only left out.
// Shapes without geometry or of another kind are skipped. Throws LayerError.
std::unique_ptr<VectorLayer> readLayerFile(const QString& path, LayerFormat format,
                                           const QString& name, const QStringList& fields,
                                           const QStringList& optional = {});

} // namespace vg::map
