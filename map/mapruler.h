#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QString>
#include <vector>

class QKeyEvent;
class QPainter;
class QToolButton;

namespace vg::map {

class GisViewer;

// A distance as the map says it: "240 м" below a kilometre, else kilometres with the given
// decimals and a decimal comma ("1,35 км").
QString distanceText(double metres, int kilometreDecimals = 2);

// The ruler of the map page: while its button is down, clicks on the map (or Space at the
// keyboard cross in the centre) set points; a line joins them with each leg's length and the
// total at the last point. A double click or Enter ends the line, Escape or the button again
// clears it; panning and zooming keep it. Points are in map units (metres).
class MapRuler : public QObject {
    Q_OBJECT
public:
    MapRuler(GisViewer* viewer, QToolButton* button, QObject* parent = nullptr);

    bool isActive() const;  // the button is down
    bool isFinished() const { return finished_; }
    const std::vector<QPointF>& points() const { return points_; }
    double totalLength() const;
    void addPoint(QPointF mapPoint);
    void finish();
    void clear();

    void paint(QPainter& p) const;
    // Space sets a point at the centre's cross, Enter ends the line, Escape clears it (and, with
    // no line, switches the ruler off). False when the key is not the ruler's.
    bool handleKey(QKeyEvent* event);

signals:
    void changed(); // a point set, the line ended or cleared

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setActive(bool on);
    void describe();

    GisViewer* viewer_;
    QPointer<QToolButton> button_; // the tool bar may go first when the page is closed
    std::vector<QPointF> points_;
    bool finished_ = false;
    QPointF pressAt_;
    bool pressed_ = false;
};

} // namespace vg::map
