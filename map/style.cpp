/*
 * Turns style sizes into pixels: at 96 DPI, 30 twips give 2, 5 twips the minimum 1.
 */
#include "map/style.h"

#include <algorithm>

namespace vg::map {

double sizeToPixels(int size, double dpi) {
    if (size == 0)
        return 0;
    if (size < 0)
        return -double(size);
    return std::max(1.0, double(size) * dpi / 1440.0);
}

} // namespace vg::map
