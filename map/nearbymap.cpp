// What is near a building: the panel beside the map, the search and the flags it draws.
#include "map/mappage.h"

#include "map/buildingfirmspanel.h"
#include "map/mapaddresses.h"
#include "map/maplog.h"
#include "map/marks.h"
#include "map/nearby.h"
#include "map/nearbypanel.h"

#include "data/backgroundquery.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/query.h"
#include "data/streetname.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QTreeWidget>

#include <cmath>

namespace vg::map {

namespace {

// The card's address and the link point of its building may lie this far apart.
constexpr double linkReach = 60;
constexpr int markMargin = 20;
constexpr qint64 mapTown = 1;

const QString failedText = QStringLiteral("Не удалось прочитать предприятия рядом.");
const QString notOnMapText = QStringLiteral("Здания этого адреса нет на схеме города.");

} // namespace

void MapPage::buildNearbyPanel(QWidget* beside) {
    nearPanel_ = new NearbyPanel(beside);
    connect(nearPanel_, &NearbyPanel::radiusChanged, this, &MapPage::searchNearby);
    connect(nearPanel_, &NearbyPanel::flagsChanged, gis_, [this] { gis_->update(); });
    connect(nearPanel_, &NearbyPanel::firmActivated, this, &MapPage::nearbyFirmActivated);
    connect(nearPanel_, &NearbyPanel::closeRequested, this, &MapPage::closeNearby);
    connect(firmsPanel_, &BuildingFirmsPanel::nearbyWanted, this, [this] {
        if (!callout_)
            return;
        const int shape = callout_->shape;
        closeCallout();
        showNearBuilding(shape);
    });
}

void MapPage::showNearBuilding(int shape) {
    const VectorLayer* houses = gis_->layer(buildingsName_);
    if (!houses || shape < 0 || shape >= houses->shapeCount())
        return;
    nearOrigin_ = shape;
    nearPanel_->show();
    nearPanel_->rubricBox()->setFocus(Qt::OtherFocusReason);
    searchNearby();
}

void MapPage::showNearAddress(qint64 addressId) {
    if (beforeUse_)
        beforeUse_();
    nearOrigin_ = -1;
    nearPlaces_.reset();
    if (nearWorker_)
        nearWorker_->stop();
    nearPanel_->show();
    nearPanel_->rubricBox()->setFocus(Qt::OtherFocusReason);
    const VectorLayer* houses = gis_->layer(buildingsName_);
    if (!base_ || !houses) {
        nearPanel_->showMessage(QString(), notOnMapText);
        gis_->update();
        return;
    }
    QString origin;
    try {
        // The address as its card's map entry has it, then its building by the link table.
        vg::data::Query q(*base_, QStringLiteral("Query_Near_Address"));
        q.setSql(QStringLiteral("SELECT STREET.NAME AS STREET_NAME, ADDRESS.BUILDING_NUMBER, ADDRESS.BUILDING_CHAR,"
                                " ADDRESS.CITY_ID FROM ADDRESS LEFT JOIN STREET ON STREET.ID = ADDRESS.STREET_ID"
                                " WHERE ADDRESS.ID = %1")
                     .arg(addressId));
        q.run();
        if (!q.eof() && q.integer(u"CITY_ID") == mapTown) {
            const QString street = q.text(u"STREET_NAME", 50), number = q.text(u"BUILDING_NUMBER", 0).trimmed();
            const auto parts = vg::data::normaliseStreet(vg::data::stripStreetAbbreviation(street),
                                                         vg::data::StreetUse::FirmAddress);
            const QString house = vg::data::mapHouseNumber(number, q.text(u"BUILDING_CHAR", 5));
            origin = (street.trimmed() + QStringLiteral(", ") + house).trimmed();
            if (!street.trimmed().isEmpty() && !number.isEmpty() && number != u"0") {
                MapAddresses one;
                one.add(parts.type, parts.name, house);
                if (searchAddresses(*base_, one)) {
                    const MapAddress& e = one.at(1);
                    nearOrigin_ = buildingWithKey(*houses, BuildingKey{e.streetType, e.streetName, e.houseNumber},
                                                  QPointF(e.x, e.y), linkReach);
                }
            }
        }
    } catch (const vg::data::DbError& e) {
        qCWarning(lcMap).noquote() << "address for what is near not read:" << e.message();
        nearPanel_->showMessage(origin, failedText);
        gis_->update();
        return;
    }
    if (nearOrigin_ < 0) {
        nearPanel_->showMessage(origin, notOnMapText);
        gis_->update();
        return;
    }
    // The building in view, at street level unless the map is nearer already.
    const QPointF centre = houses->shape(nearOrigin_).centroid;
    gis_->setView(std::max(gis_->zoom(), gis_->levelToZoom(12)), centre);
    searchNearby();
}

void MapPage::searchNearby() {
    const VectorLayer* houses = gis_->layer(buildingsName_);
    if (!houses || nearOrigin_ < 0 || nearOrigin_ >= houses->shapeCount() || !base_)
        return;
    const BuildingFields fields(*houses);
    const QString origin = fields.complete() ? houses->fieldAt(nearOrigin_, fields.type).trimmed() + u' '
                                                   + houses->fieldAt(nearOrigin_, fields.name).trimmed()
                                                   + QStringLiteral(", ")
                                                   + houses->fieldAt(nearOrigin_, fields.number).trimmed()
                                             : QString();
    nearPanel_->startSearch(origin);
    try {
        // In memory, from the layer's tree and the index: a few milliseconds.
        nearPlaces_ = std::make_shared<NearbyPlaces>(
            findNearbyPlaces(*houses, buildingIndex(), houses->shape(nearOrigin_).centroid, nearPanel_->radius()));
    } catch (const vg::data::DbError& e) {
        qCWarning(lcMap).noquote() << "firms near the building not read:" << e.message();
        nearPanel_->showMessage(origin, failedText);
        return;
    }
    // The rubrics and names of just these addresses, on the worker's own connection.
    if (!nearWorker_) {
        nearWorker_ = std::make_unique<vg::data::BackgroundQuery>(*base_);
        connect(nearWorker_.get(), &vg::data::BackgroundQuery::failed, this, [this](const QString& message) {
            qCWarning(lcMap).noquote() << "firms near the building not read:" << message;
            nearPanel_->showMessage(QString(), failedText);
        });
    }
    auto out = std::make_shared<std::vector<NearbyRubric>>();
    std::shared_ptr<const NearbyPlaces> places = nearPlaces_;
    disconnect(nearWorker_.get(), &vg::data::BackgroundQuery::resultReady, this, nullptr);
    connect(nearWorker_.get(), &vg::data::BackgroundQuery::resultReady, this, [this, out, places] {
        nearWorker_->takeResult();
        nearPanel_->setResult(places, std::move(*out));
    });
    nearWorker_->start([out, places](vg::data::Connection& own) {
        *out = groupByRubric(own, *places);
        return vg::data::Query::Result{};
    });
}

void MapPage::finishNearbySearch() {
    if (nearWorker_)
        nearWorker_->finish();
}

void MapPage::closeNearby() {
    const bool hadFocus = nearPanel_->isAncestorOf(QApplication::focusWidget());
    if (nearWorker_)
        nearWorker_->stop();
    nearOrigin_ = -1;
    nearPlaces_.reset();
    nearPanel_->clear();
    nearPanel_->hide();
    if (hadFocus)
        gis_->setFocus(Qt::OtherFocusReason);
    gis_->update();
}

void MapPage::nearbyFirmActivated(qint64 firmId, QPointF centre) {
    gis_->setCenter(centre);
    emit firmChosen(firmId);
}

void MapPage::paintNearby(QPainter& p) {
    const NearbyRubric* rubric = nearPanel_->isVisible() ? nearPanel_->currentRubric() : nullptr;
    const NearbyPlaces* places = nearPanel_->places();
    if (!rubric || !places)
        return;
    // The radius around the building searched from, then the flags, the chosen one last.
    if (const double z = gis_->zoom(); z > 0) {
        const QPointF c = gis_->mapToScreen(places->centre);
        const double r = places->radius * z;
        if (std::abs(c.x()) < 1e6 && std::abs(c.y()) < 1e6 && r < 1e6) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(QColor(0xDB, 0x1E, 0x0F, 160), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, r, r);
            p.restore();
        }
    }
    const NearbyFirm* chosen = nearPanel_->currentFirm();
    std::vector<bool> drawn(places->buildings.size(), false);
    for (const NearbyFirm& f : rubric->firms) {
        if (drawn[std::size_t(f.building)] || (chosen && chosen->building == f.building))
            continue;
        drawn[std::size_t(f.building)] = true;
        if (const auto at = gis_->screenPixelNear(places->buildings[std::size_t(f.building)].centre, markMargin)) {
            drawFlag(p, *at);
            marks_.nearbyFlags.push_back(*at);
        }
    }
    if (chosen) {
        if (const auto at = gis_->screenPixelNear(places->buildings[std::size_t(chosen->building)].centre, 2 * markMargin)) {
            drawFlag(p, *at, 2);
            marks_.nearbyChosen = *at;
        }
    }
}

} // namespace vg::map
