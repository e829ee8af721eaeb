/*
 * Picks a round ground length for the current zoom and paints it as a labelled bar. The viewer's
 * afterPaint signal drives paint(), which asks scaleLength() for the length and label and keeps
 * the result and its rectangle for later reading.
 */
#include "map/scalebar.h"

#include "map/gisviewer.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace vg::map {

ScaleLength scaleLength(double zoom, double maxPixels) {
    ScaleLength s;
    // Written as !(zoom > 0) so that NaN is refused too; the result then stays at 0 metres with no
    // text.
    if (!(zoom > 0) || !std::isfinite(zoom) || maxPixels <= 0)
        return s;
    const double most = maxPixels / zoom; // metres the bar may span
    // At zoom 0.2 and 120 pixels the bar may span 600 m: power is 100, 5 * 100 fits, and the bar
    // is 500 m or 100 pixels long.
    double power = std::pow(10.0, std::floor(std::log10(most)));
    double metres = power;
    for (const double step : {5.0, 2.0, 1.0}) {
        // The tiny allowance keeps a step that fits exactly from being lost to rounding in the
        // division.
        if (step * power <= most * (1 + 1e-9)) {
            metres = step * power;
            break;
        }
    }
    s.metres = metres;
    s.pixels = metres * zoom;
    if (metres >= 1000)
        s.text = QStringLiteral("%1 км").arg(QString::number(metres / 1000, 'g', 12));
    else
        s.text = QStringLiteral("%1 м").arg(QString::number(metres, 'g', 12));
    return s;
}

// The viewer is also the QObject parent, so it deletes the bar and viewer_ stays valid.
ScaleBar::ScaleBar(GisViewer* viewer) : QObject(viewer), viewer_(viewer) {
    setObjectName(QStringLiteral("Scale_Bar"));
    connect(viewer, &GisViewer::afterPaint, this, &ScaleBar::paint);
}

void ScaleBar::paint(QPainter& p) {
    painted_ = scaleLength(viewer_->zoom(), std::min<double>(maxPixels, viewer_->width() - 2 * margin));
    // Cleared before the early return, so a paint that draws nothing leaves no old rectangle
    // behind.
    rect_ = QRect();
    if (painted_.metres <= 0)
        return;
    p.save();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int length = int(std::lround(painted_.pixels));
    const int left = margin, baseline = viewer_->height() - margin;
    const int textWidth = fm.horizontalAdvance(painted_.text);
    rect_ = QRect(left - 3, baseline - fm.height() - 8, std::max(length, textWidth) + 7, fm.height() + 11);
    // A pale box keeps the bar readable over any map colour.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawRect(rect_);
    // A flat cap ends the line at its exact length; a square one would add half the pen width at
    // both ends.
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(left, baseline, left + length, baseline);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.drawLine(left, baseline, left, baseline - 5);
    p.drawLine(left + length, baseline, left + length, baseline - 5);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.drawText(QPoint(left + 1, baseline - 6), painted_.text);
    p.restore();
}

} // namespace vg::map
