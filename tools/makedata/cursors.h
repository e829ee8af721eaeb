#pragma once

#include <QByteArray>

namespace vg::makedata {

// Windows cursor files (.cur: an ICO container of type 2 with a hot spot, one 32 x 32
// 32-bit image) for the map's zoom and drag modes.
QByteArray zoomCursor();
QByteArray moveCursor();

} // namespace vg::makedata
