#pragma once

#include <QIcon>

namespace vg::map {

enum class MapIcon { FullExtent, ZoomOut, ZoomRectangle, MoveMap, ZoomIn, SearchStreet, CancelSearch, ShowFirm, Ruler };

// Tool-bar icons, drawn so that the installation needs no picture files for them.
QIcon mapIcon(MapIcon kind);

} // namespace vg::map
