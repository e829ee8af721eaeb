#pragma once

#include "map/mapaddresses.h"

#include <QList>

namespace vg::browse {

// The card's addresses as the map looks them up: the map's own entry type, so the two agree.
using MapAddress = vg::map::MapAddress;
using MapAddresses = QList<MapAddress>;

// A card fills at most this many map entries; further addresses are shown but not mapped.
constexpr int kMaxMapAddresses = vg::map::MapAddresses::capacity;

} // namespace vg::browse
