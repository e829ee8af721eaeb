/*
 * Measures a polyline that the user lays on the map, by mouse clicks or from the keyboard, and
 * draws it with its lengths. Clicks reach addPoint() through an event filter on the viewer, keys
 * through handleKey(), which also returns whether it used the key. The points are kept in map
 * coordinates and converted on each paint, so the line stays with the ground when the map is
 * panned or zoomed. Ending a line only marks it finished: it stays visible until it is cleared or
 * the next point starts a new one.
 */
#include "map/mapruler.h"

#include "map/clip.h"
#include "map/gisviewer.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <cmath>

namespace vg::map {
namespace {

// A press and release closer than this is a click, not a drag of the map.
constexpr double clickSlop = 4;
// Geometry is cut to the view grown by this much, so that far points never reach the painter.
constexpr double viewMargin = 64;
const QColor lineColour(0xC0, 0x10, 0x10);

// The white outline goes first and the fill over it, so about 1.5 units of the 3-wide stroke
// remain visible around the glyphs. Leaves its own pen and brush on the painter; paint() encloses
// the calls in save() and restore().
void drawHaloText(QPainter& p, QPointF at, const QString& text, bool bold) {
    QFont f = p.font();
    f.setBold(bold);
    QPainterPath path;
    path.addText(at, f, text);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x50, 0, 0));
    p.drawPath(path);
}

} // namespace

// Negative, infinite and NaN lengths read as 0 m.
QString distanceText(double metres, int kilometreDecimals) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    if (!std::isfinite(metres) || metres < 0)
        metres = 0;
    // The limit is 999.5 because qRound() would turn it into "1000 м": 999.4 gives "999 м", while
    // 999.5 already goes to the kilometre branch.
    if (metres < 999.5)
        return QStringLiteral("%1 м").arg(qRound(metres));
    return QStringLiteral("%1 км").arg(russian.toString(metres / 1000, 'f', kilometreDecimals));
}

MapRuler::MapRuler(GisViewer* viewer, QToolButton* button, QObject* parent)
    : QObject(parent), viewer_(viewer), button_(button) {
    button_->setCheckable(true);
    viewer_->installEventFilter(this);
    connect(button_, &QToolButton::toggled, this, &MapRuler::setActive);
}

// The button's checked state is the ruler's only on/off state, so turning the ruler off from code
// also goes through the button.
bool MapRuler::isActive() const { return button_ && button_->isChecked(); }

double MapRuler::totalLength() const {
    double sum = 0;
    for (std::size_t i = 1; i < points_.size(); ++i)
        sum += std::hypot(points_[i].x() - points_[i - 1].x(), points_[i].y() - points_[i - 1].y());
    return sum;
}

// Runs from the button's toggled signal. clear() returns early when there is no line, hence the
// describe() at the end for both cases.
void MapRuler::setActive(bool on) {
    if (!on)
        clear();
    if (on)
        viewer_->setCursor(Qt::CrossCursor);
    else
        viewer_->setMode(viewer_->mode()); // the mode's own cursor
    describe();
}

void MapRuler::addPoint(QPointF mapPoint) {
    if (!std::isfinite(mapPoint.x()) || !std::isfinite(mapPoint.y()))
        return;
    // finished_ implies at least one point, since finish() ignores an empty line.
    if (finished_) { // a new line after an ended one
        points_.clear();
        finished_ = false;
    }
    points_.push_back(mapPoint);
    describe();
    viewer_->update();
    emit changed();
}

void MapRuler::finish() {
    if (points_.empty() || finished_)
        return;
    finished_ = true;
    describe();
    viewer_->update();
    emit changed();
}

void MapRuler::clear() {
    if (points_.empty() && !finished_)
        return;
    points_.clear();
    finished_ = false;
    describe();
    viewer_->update();
    emit changed();
}

void MapRuler::describe() {
    if (!button_)
        return;
    // What a screen reader reads with the button: the line measured so far.
    button_->setAccessibleDescription(
        points_.size() < 2 ? QStringLiteral("Щелчками по карте или пробелом у креста в центре ставятся точки; "
                                            "Enter или двойной щелчок заканчивает линию, Esc её убирает")
                           : QStringLiteral("Измерено: %1").arg(distanceText(totalLength())));
}

// Presses and releases are passed on to the viewer; only the double click is consumed.
bool MapRuler::eventFilter(QObject* watched, QEvent* event) {
    if (watched != viewer_ || !isActive())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            pressAt_ = e->position();
            pressed_ = true;
        }
        return false; // the map may still be dragged
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A double click arrives as press, release, double click, release. The double click does
        // not set pressed_, so the last release adds no point; otherwise it would start a new line
        // right after finish().
        if (e->button() == Qt::LeftButton && pressed_) {
            pressed_ = false;
            const QPointF d = e->position() - pressAt_;
            // Measured in screen pixels: a move of (3, 2) is about 3.6 and sets a point, (3, 3) is
            // about 4.2 and counts as a drag.
            if (std::hypot(d.x(), d.y()) <= clickSlop)
                addPoint(viewer_->screenToMap(e->position()));
        }
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        // The double click's own presses set the same point twice: keep one.
        if (points_.size() >= 2) {
            const QPointF a = viewer_->mapToScreen(points_[points_.size() - 1]);
            const QPointF b = viewer_->mapToScreen(points_[points_.size() - 2]);
            if (std::hypot(a.x() - b.x(), a.y() - b.y()) <= clickSlop)
                points_.pop_back();
        }
        finish();
        return true;
    }
    default:
        return false;
    }
}

bool MapRuler::handleKey(QKeyEvent* e) {
    // The keypad flag is let through because the keypad's Enter carries it; with Ctrl, Alt or Meta
    // the key is left to others.
    if (!isActive() || (e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)))
        return false;
    switch (e->key()) {
    case Qt::Key_Space:
        addPoint(viewer_->screenToMap(QPointF(viewer_->rect().center())));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (points_.empty())
            return false;
        finish();
        return true;
    case Qt::Key_Escape:
        // Esc works in two steps: the first removes the line, the next, with no points left,
        // unchecks the button and so ends the ruler through setActive().
        if (points_.empty()) {
            button_->setChecked(false);
            return true;
        }
        clear();
        return true;
    default:
        return false;
    }
}

void MapRuler::paint(QPainter& p) const {
    if (points_.empty())
        return;
    const QRectF view = QRectF(viewer_->rect()).adjusted(-viewMargin, -viewMargin, viewMargin, viewMargin);
    QPolygonF screen;
    // One screen point for each map point, in the same order; the labels below index both lists
    // together.
    for (const QPointF& m : points_)
        screen << viewer_->mapToScreen(m);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    std::vector<QPolygonF> pieces;
    clipPolyline(screen, view, pieces);
    p.setPen(QPen(lineColour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF& piece : pieces)
        p.drawPolyline(piece);
    p.setBrush(Qt::white);
    for (const QPointF& s : screen) {
        if (view.contains(s))
            p.drawEllipse(s, 3.5, 3.5);
    }
    // Each leg's length at its middle, the total at the last point.
    for (std::size_t i = 1; i < points_.size(); ++i) {
        // With a single leg its length equals the total, so only the total is written. Points (0,
        // 0), (300, 400), (300, 1000) give legs of 500 and 600 and a total of 1100.
        const QPointF mid = (screen[int(i) - 1] + screen[int(i)]) / 2;
        if (!view.contains(mid) || points_.size() == 2)
            continue;
        const double leg = std::hypot(points_[i].x() - points_[i - 1].x(), points_[i].y() - points_[i - 1].y());
        drawHaloText(p, mid + QPointF(4, -4), distanceText(leg), false);
    }
    if (points_.size() >= 2 && view.contains(screen.last()))
        drawHaloText(p, screen.last() + QPointF(8, -8), distanceText(totalLength()), true);
    p.restore();
}

} // namespace vg::map
