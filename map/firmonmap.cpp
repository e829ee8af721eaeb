// The map following the firm of the card and the street marker on request.
#include "map/mappage.h"
#include "map/readtext.h"

#include "map/mapicons.h"

#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace vg::map {

namespace {

const QString showFirmHint = QStringLiteral("Показать предприятие на карте");
// Room around the flags of several addresses; a flag reaches 15 pixels up and 8 to the right.
constexpr double fitMargin = 40;

} // namespace

void MapPage::buildFollowControls() {
    showFirmButton_ = new QToolButton(toolbar_);
    showFirmButton_->setObjectName(QStringLiteral("Show_Firm_On_Map_Button"));
    showFirmButton_->setIcon(mapIcon(MapIcon::ShowFirm));
    showFirmButton_->setAutoRaise(true);
    toolbar_->addWidget(showFirmButton_);
    connect(showFirmButton_, &QToolButton::clicked, this, &MapPage::showFirmOnMap);
    // Gives the new button its enabled state and texts at once, from the addresses held now.
    updateShowFirmButton();
}

// The firm's addresses found on the map; a lookup row at 0, 0 is no place.
std::vector<QPointF> MapPage::locatedPoints() const {
    // Stays empty while firmOnMap_ is false, which callers treat the same as no address found.
    // Addresses are numbered from 1.
    std::vector<QPointF> points;
    if (firmOnMap_)
        for (int i = 1; i <= addresses_.count(); ++i)
            if (const MapAddress& e = addresses_.at(i); e.located())
                points.emplace_back(e.x, e.y);
    return points;
}

void MapPage::updateShowFirmButton() {
    // The reason doubles as the state: an empty one enables the button, any other disables it and
    // is added to the tooltip and the description.
    QString why;
    if (addresses_.count() == 0)
        why = QStringLiteral("у предприятия нет адресов с номером дома в городе схемы");
    else if (locatedPoints().empty())
        why = QStringLiteral("адреса предприятия не найдены на схеме города");
    showFirmButton_->setEnabled(why.isEmpty());
    showFirmButton_->setToolTip(why.isEmpty() ? showFirmHint : showFirmHint + QStringLiteral(": ") + why);
    setReadName(showFirmButton_, showFirmHint);
    setReadDescription(showFirmButton_, why.isEmpty() ? QStringLiteral("Показывает на схеме все найденные адреса предприятия")
                                                      : QStringLiteral("Недоступно: ") + why);
}

bool MapPage::showFirmOnMap() {
    // The hook runs before the addresses are read, so the points reflect whatever it changes in
    // them.
    if (beforeUse_)
        beforeUse_();
    const std::vector<QPointF> points = locatedPoints();
    if (points.empty())
        return false;
    fitToPoints(points);
    // A page shown just now may get its final size only when its layout has run.
    const QSize fitted = gis_->size();
    // The points are captured by value because the local vector is gone when the timer fires. With
    // this as context the call is dropped if the page is destroyed first. An unchanged size skips
    // the second fit, so a view moved meanwhile is left alone.
    QTimer::singleShot(0, this, [this, points, fitted] {
        if (gis_->size() != fitted)
            fitToPoints(points);
    });
    return true;
}

void MapPage::fitToPoints(const std::vector<QPointF>& points) {
    // Needs at least one point; showFirmOnMap returns earlier when there is none. Bottom is the
    // smallest y, as map y grows upward.
    double left = points.front().x(), right = left, bottom = points.front().y(), top = bottom;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        bottom = std::min(bottom, p.y());
        top = std::max(top, p.y());
    }
    // Street level is the closest view used, and a single address keeps it. Spread points can only
    // lower it: in a 480 by 380 viewer the room is 400 by 300, so points 1000 apart in x and 600
    // in y allow 0.4 and 0.5, and 0.4 wins.
    double zoom = gis_->levelToZoom(streetLevel);
    // The floor of 1 keeps the zoom positive in a viewer smaller than both margins.
    const double w = std::max(1.0, gis_->width() - 2 * fitMargin);
    const double h = std::max(1.0, gis_->height() - 2 * fitMargin);
    if (right > left)
        zoom = std::min(zoom, w / (right - left));
    if (top > bottom)
        zoom = std::min(zoom, h / (top - bottom));
    gis_->setView(zoom, QPointF((left + right) / 2, (bottom + top) / 2));
}

void MapPage::viewerDoubleClicked(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !streetMarkerOn_ || !marks_.streetMarker)
        return;
    const QPoint at = event->position().toPoint();
    // Three pixels of slack on each side make the small marker easier to hit.
    const bool onMarker = streetMarkerRect(*marks_.streetMarker).adjusted(-3, -3, 3, 3).contains(at);
    const bool onBalloon =
        marks_.streetBalloon && marks_.streetBalloon->outline.containsPoint(at, Qt::OddEvenFill);
    if (!onMarker && !onBalloon)
        return;
    zoomToStreetMarker();
}

void MapPage::zoomToStreetMarker() {
    gis_->setView(gis_->levelToZoom(streetLevel), QPointF(streetMarkerX_, streetMarkerY_));
}

} // namespace vg::map
