// The firm's flags, the street search and the building callout of the map page.
#include "map/mappage.h"
#include "map/readtext.h"

#include "map/mapruler.h"

#include "map/buildingfirmspanel.h"

#include "data/streetname.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHash>
#include <QStyle>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "map/mapicons.h"

namespace vg::map {

namespace {

// Flags and the street marker reach this far from their point; farther off the view they are
// not drawn.
constexpr int markMargin = 20;

} // namespace

void MapPage::clearMapAddresses() {
    addresses_.reset();
    // GISAfterPaint() draws flags while this is true; those already on screen go with the next
    // repaint.
    firmOnMap_ = false;
    updateShowFirmButton();
}

void MapPage::locateAddresses() {
    firmOnMap_ = false;
    if (base_)
        firmOnMap_ = searchAddresses(*base_, addresses_);
    updateShowFirmButton();
}

void MapPage::fillStreets(const std::vector<vg::data::StreetEntry>& streets) {
    const QSignalBlocker block(streetsCombo_);
    streetsCombo_->clear();
    streetsCombo_->addItem(QString());
    for (const auto& s : streets)
        if (s.cityId == 1)
            streetsCombo_->addItem(s.text, QVariant::fromValue<qint64>(s.id));
    streetsCombo_->setCurrentIndex(0);
    lastStreetIndex_ = 0;
    // The box itself is narrow to fit the tool bar; its list shows the longest name whole.
    // Each letter's advance is measured once and summed: shaping thousands of names takes the
    // window's thread tens of milliseconds, and the sum leaves out only kerning, which narrows.
    const QFontMetrics fm(streetsCombo_->view()->font());
    QHash<QChar, int> advances;
    int widest = 0;
    for (const auto& s : streets) {
        if (s.cityId != 1)
            continue;
        int width = 0;
        for (const QChar c : s.text) {
            auto it = advances.constFind(c);
            if (it == advances.cend())
                it = advances.insert(c, fm.horizontalAdvance(c));
            width += *it;
        }
        widest = std::max(widest, width);
    }
    streetsCombo_->view()->setMinimumWidth(widest + 2 * fm.averageCharWidth()
                                           + streetsCombo_->view()->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    searchButton_->setEnabled(false);
}

bool MapPage::showStreet(qint64 streetId) {
    const int index = streetsCombo_->findData(QVariant::fromValue<qint64>(streetId));
    if (index <= 0)
        return false;
    streetsCombo_->setCurrentIndex(index);
    if (searchButtonImage_ == 1)
        findStreet(); // the marker of this street is on: searched anew
    findStreet();
    return true;
}

void MapPage::showChosenStreet(int index) {
    if (index == lastStreetIndex_)
        return;
    lastStreetIndex_ = index;
    searchButton_->setEnabled(index > 0);
    setSearchButtonImage(0);
    if (streetMarkerOn_) {
        searchStreetName_.clear();
        searchStreetType_.clear();
        streetMarkerOn_ = false;
        repaintNow();
    }
}

void MapPage::streetBoxKeyPressed() {
    if (streetsCombo_->currentIndex() <= 0)
        return;
    // The marker of this street is shown: Enter zooms to it, as a double-click on it does.
    if (streetMarkerOn_ && searchButtonImage_ == 1 && (streetMarkerX_ != 0 || streetMarkerY_ != 0)) {
        zoomToStreetMarker();
        return;
    }
    searchButton_->setFocus(Qt::OtherFocusReason);
    searchButton_->click();
}

void MapPage::setSearchButtonImage(int index) {
    searchButtonImage_ = index;
    searchButton_->setIcon(mapIcon(index == 0 ? MapIcon::SearchStreet : MapIcon::CancelSearch));
    // The button is read as it shows: search or cancel.
    setReadName(searchButton_, index == 0 ? QStringLiteral("Искать улицу на карте")
                                          : QStringLiteral("Отменить поиск улицы"));
}

void MapPage::findStreet() {
    if (searchButtonImage_ == 1) {
        setSearchButtonImage(0);
        searchButton_->setToolTip(QStringLiteral("Поиск улицы на карте"));
        searchStreetName_.clear();
        searchStreetType_.clear();
        streetMarkerOn_ = false;
        repaintNow();
        return;
    }
    searchButton_->setToolTip(QStringLiteral("Отменить поиск улицы"));
    setSearchButtonImage(1);
    if (gis_->zoomLevel() > 0.2)
        gis_->fullExtent();
    searchStreetName_.clear();
    searchStreetType_.clear();
    const QString text = streetsCombo_->currentText();
    if (text.isEmpty())
        return;
    streetMarkerOn_ = false;
    const auto parts = vg::data::normaliseStreet(text, vg::data::StreetUse::StreetSearch);
    searchStreetName_ = parts.name.left(20);
    searchStreetType_ = parts.type.left(10);
    if (!base_)
        return;
    const StreetPoint point = searchStreetPoint(*base_, searchStreetName_, searchStreetType_);
    if (point.found) {
        streetMarkerOn_ = true;
        streetMarkerX_ = point.x;
        streetMarkerY_ = point.y;
        repaintNow();
    }
}

void MapPage::paintMarks(QPainter& p) {
    marks_ = PaintedMarks{};
    if (firmOnMap_) {
        for (int i = 1; i <= addresses_.count(); ++i) {
            const MapAddress& e = addresses_.at(i);
            if (!e.located())
                continue;
            const auto at = gis_->screenPixelNear(QPointF(e.x, e.y), markMargin);
            if (!at)
                continue;
            drawFlag(p, *at);
            marks_.flags.push_back(*at);
        }
    }
    const auto markerAt = streetMarkerOn_ && (streetMarkerX_ != 0 || streetMarkerY_ != 0)
                              ? gis_->screenPixelNear(QPointF(streetMarkerX_, streetMarkerY_), markMargin)
                              : std::nullopt;
    if (markerAt) {
        const QPoint at = *markerAt;
        drawStreetMarker(p, at);
        marks_.streetMarker = at;
        if (gis_->zoomLevel() < 18) {
            const QString text = searchStreetType_.trimmed() + u' ' + searchStreetName_.trimmed();
            Balloon b = makeBalloon(at, text.toLower(), gis_->width(), 500, QColor(0x51, 0x4D, 0x00));
            drawBalloon(p, b);
            marks_.streetBalloon = std::move(b);
        }
    }
    if (callout_ && callout_->layer < gis_->layerCount()) {
        LayerStyle highlight = gis_->layer(callout_->layer)->styleOf(callout_->shape);
        highlight.area.color = QColor(0xFF, 0xBA, 0x1A);
        highlight.area.outlineColor = QColor(0xE9, 0x8F, 0x36);
        highlight.area.smartSize = 0;
        highlight.line.smartSize = 0;
        gis_->drawShape(p, callout_->layer, callout_->shape, highlight);
        // The house numbers over the highlight, as the map's last label pass drew them.
        const QRectF bounds = gis_->layer(callout_->layer)->shape(callout_->shape).bounds;
        const QRectF onScreen =
            QRectF(gis_->mapToScreen(bounds.topLeft()), gis_->mapToScreen(bounds.bottomRight())).normalized();
        for (const MapText* t : housePass_.meeting(onScreen))
            drawMapText(p, *t);
        Balloon b = makeBalloon(callout_->at, callout_->text, gis_->width(), 400, QColor(0x3C, 0x00, 0x00));
        drawBalloon(p, b);
        marks_.buildingBalloon = std::move(b);
        marks_.highlightedShape = callout_->shape;
    }
}

void MapPage::viewerMousePressed(QMouseEvent* event) {
    // While the ruler measures, a click sets its point and opens nothing.
    if (event->button() != Qt::LeftButton || gis_->mode() != GisViewer::Mode::Drag || ruler_->isActive())
        return;
    openCalloutAt(event->position().toPoint());
}

bool MapPage::openCalloutAt(QPoint at) {
    if (gis_->zoomLevel() <= 7)
        return false;
    const auto hit = gis_->locate(gis_->screenToMap(QPointF(at)), 5 / gis_->zoom());
    const VectorLayer* houses = gis_->layer(buildingsName_);
    if (!hit || !houses || hit->layerName != houses->name())
        return false;
    // A buildings file without one of the callout's fields shows no callout.
    const bool complete = houses->fieldIndex(u"Number") >= 0 && houses->fieldIndex(u"TypeStreet") >= 0
                          && houses->fieldIndex(u"NameStreet") >= 0;
    callout_.reset(); // the repaint below removes an earlier callout
    const QString number = houses->field(hit->shape, u"Number").trimmed().left(10);
    const QString type = houses->field(hit->shape, u"TypeStreet").left(20);
    const QString name = houses->field(hit->shape, u"NameStreet").left(100);
    if (complete && !number.isEmpty() && !isPlaceholderNumber(number))
        callout_ = Callout{hit->layer, hit->shape, at, type + u' ' + name + u'-' + number};
    gis_->repaintNow();
    listBuildingFirms(type, name, number);
    describeView();
    return callout_.has_value();
}

void MapPage::closeCallout() {
    if (!callout_ && !firmsPanel_->isVisible())
        return;
    repaintNow();
    describeView();
}

} // namespace vg::map
