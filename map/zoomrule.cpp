#include "map/zoomrule.h"

#include <limits>

namespace vg::map {

namespace {

struct Row {
    double upTo;
    ZoomStyle style;
};

// Buildings fade in, the yellow mask fades out and roads grow more opaque as the map zooms in.
constexpr Row rows[] = {
    {1, {0, 100, 50, 11, 11}},
    {3, {30, 100, 50, 11, 11}},
    {5, {40, 95, 50, 11, 12}},
    {8, {50, 90, 50, 12, 12}},
    {12, {55, 85, 55, 13, 12}},
    {18, {70, 80, 55, 14, 12}},
    {22, {70, 75, 60, 15, 13}},
    {23, {70, 70, 65, 16, 14}},
    {27, {75, 70, 70, 17, 15}},
    {33, {85, 70, 75, 19, 16}},
    {50, {85, 70, 75, 24, 17}},
    {std::numeric_limits<double>::infinity(), {85, 70, 75, 26, 19}},
};

} // namespace

std::optional<ZoomStyle> zoomRule(double level) {
    if (!(level > 0))
        return std::nullopt;
    for (const Row& row : rows)
        if (level <= row.upTo)
            return row.style;
    return std::nullopt;
}

} // namespace vg::map
