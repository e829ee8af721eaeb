#pragma once

#include <optional>

namespace vg::map {

// What the zoom level sets: the transparency of three layers and the label cell heights.
struct ZoomStyle {
    int buildings = 0;
    int yellowMask = 0;
    int roads = 0;
    int streetLabelSize = 0;
    int houseLabelSize = 0;
    bool operator==(const ZoomStyle&) const = default;
};

// The first row whose range (open below, closed above) holds the level; none at level <= 0.
std::optional<ZoomStyle> zoomRule(double level);

} // namespace vg::map
