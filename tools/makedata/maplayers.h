#pragma once

#include "city.h"

#include <QString>

namespace vg::makedata {

// Writes the eight map layers into `mapDir`: shapefiles renamed so that the main file is
// "<Layer>.dat" beside its ".dbf" and ".shx", and "Roads.dat" a MapInfo interchange file
// beside "Roads.mid". Attribute texts are Windows-1251. Throws GenerateError.
void writeMapLayers(const QString& mapDir, const City& city);

} // namespace vg::makedata
