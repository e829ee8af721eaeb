#pragma once

#include <QColor>

namespace vg::map {

// Sizes: negative = pixels, positive = twips (1/1440 inch at the logical DPI, at least one
// pixel), 0 = not drawn. Patterns: 0 solid, 1 clear, 2.. hatches. Pen styles: 0 solid,
// 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot, 5 clear.
struct LineStyle {
    int width = -1;
    QColor color = QColor(0, 0, 0);
    int outlineWidth = 0;
    QColor outlineColor = QColor(0, 0, 0);
    int pattern = 0;
    int outlineStyle = 0;
    int smartSize = 0; // drawn only when on-screen width + height exceeds it; 0 = always
};

struct AreaStyle {
    QColor color = QColor(255, 255, 255);
    int outlineWidth = -1;
    QColor outlineColor = QColor(0, 0, 0);
    int pattern = 0;
    int smartSize = 0;
};

struct MarkerStyle {
    int size = -5;
    QColor color = QColor(128, 128, 128);
    QColor outlineColor = QColor(0, 0, 0);
};

struct LayerStyle {
    LineStyle line;
    AreaStyle area;
    MarkerStyle marker;
    int transparency = 100; // opacity in percent: 100 opaque, 0 invisible
};

// Pixels of a size at the given logical DPI; 0 for "not drawn".
double sizeToPixels(int size, double dpi);

} // namespace vg::map
