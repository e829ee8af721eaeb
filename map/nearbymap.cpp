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
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vg::map {

namespace {

// The card's address and the link point of its building may lie this far apart.
constexpr double linkReach = 60;
constexpr int markMargin = 20;
constexpr qint64 mapTown = 1;

const QString failedText = QStringLiteral("Не удалось прочитать предприятия рядом.");
const QString notOnMapText = QStringLiteral("Здания этого адреса нет на схеме города.");

} // namespace

// Needs gis_ and firmsPanel_ to exist already, and must run before the functions below, which use
// nearPanel_ without testing it.
void MapPage::buildNearbyPanel(QWidget* beside) {
    nearPanel_ = new NearbyPanel(beside);
    connect(nearPanel_, &NearbyPanel::radiusChanged, this, &MapPage::searchNearby);
    connect(nearPanel_, &NearbyPanel::namesWanted, this, &MapPage::nameNearbyRubric);
    connect(nearPanel_, &NearbyPanel::flagsChanged, gis_, [this] { gis_->update(); });
    connect(nearPanel_, &NearbyPanel::firmActivated, this, &MapPage::nearbyFirmActivated);
    connect(nearPanel_, &NearbyPanel::closeRequested, this, &MapPage::closeNearby);
    connect(firmsPanel_, &BuildingFirmsPanel::nearbyWanted, this, [this] {
        if (!callout_)
            return;
        // Copied before the callout is closed, as callout_ may hold nothing afterwards.
        const int shape = callout_->shape;
        closeCallout();
        showNearBuilding(shape);
    });
}

// Starts from a shape already known. The origin is stored first, because searchNearby() takes it
// from nearOrigin_ and not as an argument; a change of radius later searches from the same place.
void MapPage::showNearBuilding(int shape) {
    const VectorLayer* houses = gis_->layer(buildingsName_);
    if (!houses || shape < 0 || shape >= houses->shapeCount())
        return;
    nearOrigin_ = shape;
    nearPanel_->show();
    nearPanel_->rubricBox()->setFocus(Qt::OtherFocusReason);
    searchNearby();
}

// Starts from an address, which must first be matched to a shape on the map. The lookup runs on
// the calling thread over base_; only the search that follows goes to the worker.
void MapPage::showNearAddress(qint64 addressId) {
    if (beforeUse_)
        beforeUse_();
    // The earlier search is dropped before the new address is looked up. If the lookup fails,
    // nearOrigin_ stays at -1 and a later change of radius returns from searchNearby() at once,
    // instead of searching around the previous building.
    nearOrigin_ = -1;
    nearPlaces_.reset();
    if (nearWorker_)
        nearWorker_->stop();
    nearDone_ = {};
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
        // An unknown address or one in another town leaves nearOrigin_ at -1 and ends in the "not
        // on the map" message below.
        if (!q.eof() && q.integer(u"CITY_ID") == mapTown) {
            const QString street = q.text(u"STREET_NAME", 50), number = q.text(u"BUILDING_NUMBER", 0).trimmed();
            const auto parts = vg::data::normaliseStreet(vg::data::stripStreetAbbreviation(street),
                                                         vg::data::StreetUse::FirmAddress);
            const QString house = vg::data::mapHouseNumber(number, q.text(u"BUILDING_CHAR", 5));
            // Set before the checks that follow, so the message can name the address even when no
            // building is found.
            origin = (street.trimmed() + QStringLiteral(", ") + house).trimmed();
            if (!street.trimmed().isEmpty() && !number.isEmpty() && number != u"0") {
                MapAddresses one;
                one.add(parts.type, parts.name, house);
                // Two steps: the link table gives the address a point, then the shape with the
                // same key within 60 m of that point becomes the origin.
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

// Runs for a new origin and again when the radius changes. It collects on this thread what the
// worker needs, and the result comes back through the second callback.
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
    // Read before startSearch() takes the old results from the panel; the worker uses it to name
    // the same rubric first.
    const qint64 keep = nearPanel_->shownRubricId();
    nearPlaces_.reset();
    // A long list is tens of thousands of blocks: freed on the worker, not here.
    auto before = std::make_shared<NearbyPanel::Shown>(nearPanel_->startSearch(origin));
    const BuildingFirms* index = nullptr;
    try {
        // Fetched here and not in the worker, so an index that can't be read is reported at once
        // and no work is started.
        index = &buildingIndex(); // built on a worker when the map was first shown
    } catch (const vg::data::DbError& e) {
        qCWarning(lcMap).noquote() << "firms near the building not read:" << e.message();
        nearPanel_->showMessage(origin, failedText);
        return;
    }
    // All of it on the worker: the layer and the index are only read there, and the worker is
    // joined before either goes (setLayers(), setDirectory(), the destructor).
    struct Found {
        std::shared_ptr<NearbyPlaces> places;
        std::vector<NearbyRubric> rubrics;
    };
    // Shared by both callbacks: the worker fills it, and the second callback reads it once the
    // work has ended.
    auto out = std::make_shared<Found>();
    // Centre and radius are copied now, so the worker asks no widget for anything.
    const QPointF centre = houses->shape(nearOrigin_).centroid;
    const double radius = nearPanel_->radius();
    nearWork([out, houses, index, centre, radius, keep, before](vg::data::Connection& own) {
        *before = {};
        out->places = std::make_shared<NearbyPlaces>(findNearbyPlaces(*houses, *index, centre, radius));
        out->rubrics = groupByRubric(*index, *out->places);
        if (!out->rubrics.empty()) {
            const auto shown = std::find_if(out->rubrics.begin(), out->rubrics.end(),
                                            [keep](const NearbyRubric& r) { return r.id == keep; });
            // Only one rubric is named here: the one shown before if it turned up again, else the
            // first, which has the most firms. The others are named through nameNearbyRubric()
            // when the panel asks.
            nameFirms(own, shown != out->rubrics.end() ? *shown : out->rubrics.front());
        }
    }, [this, out] {
        nearPlaces_ = out->places;
        nearPanel_->setResult(out->places, std::move(out->rubrics));
    });
}

void MapPage::nameNearbyRubric(int rubric) {
    if (rubric < 0 || rubric >= int(nearPanel_->rubrics().size()))
        return;
    // The worker names a copy, as the panel goes on showing its own. Work started meanwhile
    // replaces the callback, so this row number is not applied to the list of a later search.
    auto named = std::make_shared<NearbyRubric>(nearPanel_->rubrics()[std::size_t(rubric)]);
    nearWork([named](vg::data::Connection& own) { nameFirms(own, *named); },
             [this, named, rubric] { nearPanel_->setNamed(rubric, std::move(*named)); });
}

// Runs `work` on the one background worker and `done` afterwards in this object's thread. base_
// must be set, since the worker is created from it at first use.
void MapPage::nearWork(std::function<void(vg::data::Connection&)> work, std::function<void()> done) {
    if (!nearWorker_) {
        nearWorker_ = std::make_unique<vg::data::BackgroundQuery>(*base_);
        connect(nearWorker_.get(), &vg::data::BackgroundQuery::failed, this, [this](const QString& message) {
            qCWarning(lcMap).noquote() << "firms near the building not read:" << message;
            nearPanel_->showMessage(QString(), failedText);
        });
        connect(nearWorker_.get(), &vg::data::BackgroundQuery::resultReady, this, [this] {
            // The result itself is empty; what the work found lies in the objects its callbacks
            // share.
            nearWorker_->takeResult();
            // Emptied before the call, because done() may lead to another nearWork(), for instance
            // to name a rubric; clearing afterwards would wipe out the callback that set.
            if (auto done = std::exchange(nearDone_, {}))
                done();
        });
    }
    nearDone_ = std::move(done); // only the latest work is reported
    nearWorker_->start([work = std::move(work)](vg::data::Connection& own) {
        work(own);
        return vg::data::Query::Result{};
    });
}

void MapPage::finishNearbySearch() {
    if (nearWorker_)
        nearWorker_->finish();
}

void MapPage::closeNearby() {
    // Asked before the panel is hidden, since hiding moves the focus elsewhere. With no focus
    // widget the answer is false.
    const bool hadFocus = nearPanel_->isAncestorOf(QApplication::focusWidget());
    if (nearWorker_)
        nearWorker_->stop();
    // A result already on its way then finds no callback and can't refill the closed panel.
    nearDone_ = {};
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

// Draws the current rubric while the panel is visible and notes in marks_ where each flag went.
// Flags are appended to marks_.nearbyFlags; the list is not emptied here.
void MapPage::paintNearby(QPainter& p) {
    const NearbyRubric* rubric = nearPanel_->isVisible() ? nearPanel_->currentRubric() : nullptr;
    const NearbyPlaces* places = nearPanel_->places();
    if (!rubric || !places)
        return;
    // The radius around the building searched from, then the flags, the chosen one last.
    if (const double z = gis_->zoom(); z > 0) {
        const QPointF c = gis_->mapToScreen(places->centre);
        // Zoom is pixels per metre: a radius of 500 at zoom 0.2 gives a circle of 100 pixels.
        const double r = places->radius * z;
        // Far zoomed in, the circle can grow past what is sensible to draw as dashes; it is then
        // left out while the flags are still drawn.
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
        // One flag a building, however many of the rubric's firms are in it. The chosen firm's
        // building is passed over, so its larger flag doesn't cover a small one.
        if (drawn[std::size_t(f.building)] || (chosen && chosen->building == f.building))
            continue;
        drawn[std::size_t(f.building)] = true;
        if (const auto at = gis_->screenPixelNear(places->buildings[std::size_t(f.building)].centre, markMargin)) {
            drawFlag(p, *at);
            marks_.nearbyFlags.push_back(*at);
        }
    }
    if (chosen) {
        // The margin doubles with the flag, which at scale 2 stands 30 pixels high instead of 15.
        if (const auto at = gis_->screenPixelNear(places->buildings[std::size_t(chosen->building)].centre, 2 * markMargin)) {
            drawFlag(p, *at, 2);
            marks_.nearbyChosen = *at;
        }
    }
}

} // namespace vg::map
