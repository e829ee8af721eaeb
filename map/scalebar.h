#pragma once

#include <QObject>
#include <QRect>
#include <QString>

class QPainter;

namespace vg::map {

class GisViewer;

// A round length for the scale bar: the longest of 1, 2 and 5 times a power of ten metres
// that takes at most maxPixels at the zoom (screen pixels per metre).
struct ScaleLength {
    double metres = 0;
    double pixels = 0;
    QString text; // "500 м", "2 км"
};
ScaleLength scaleLength(double zoom, double maxPixels);

// Draws the scale bar into the viewer's lower left corner after every paint, over the
// other overlays.
class ScaleBar : public QObject {
    Q_OBJECT
public:
    static constexpr int maxPixels = 120;
    static constexpr int margin = 8;

    explicit ScaleBar(GisViewer* viewer);

    // What the last paint drew: its length and the bar's rectangle on the viewer.
    const ScaleLength& painted() const { return painted_; }
    QRect paintedRect() const { return rect_; }

private:
    void paint(QPainter& p);

    GisViewer* viewer_;
    ScaleLength painted_;
    QRect rect_;
};

} // namespace vg::map
