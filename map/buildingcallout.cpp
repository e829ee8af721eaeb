// The firms of a clicked building, listed under its callout.
#include "map/mappage.h"

#include "map/buildingfirmspanel.h"
#include "map/maplog.h"
#include "map/nearby.h"
#include "map/nearbypanel.h"

#include "data/backgroundquery.h"

#include "data/connection.h"
#include "data/dberror.h"

namespace vg::map {

namespace {

void forget(std::future<std::unique_ptr<BuildingFirms>>& pending) {
    if (!pending.valid())
        return;
    try {
        pending.get();
    } catch (const vg::data::DbError&) {
    }
}

} // namespace

void MapPage::setDirectory(vg::data::Connection* base) {
    forget(pendingFirms_);
    if (nearPanel_)
        closeNearby();
    nearWorker_.reset(); // it reads the file of the directory it was made for
    base_ = base;
    buildingFirms_.reset();
}

void MapPage::showEvent(QShowEvent* event) {
    if (beforeUse_)
        beforeUse_();
    QWidget::showEvent(event);
    prepareBuildingFirms();
}

void MapPage::prepareBuildingFirms() {
    if (!base_ || buildingFirms_ || pendingFirms_.valid() || base_->engineFile().isEmpty())
        return;
    const QString engine = base_->engineFile(), file = base_->databaseFile();
    pendingFirms_ = std::async(std::launch::async, [engine, file] {
        // A reader of its own: SQLite serves any number of them.
        vg::data::Connection reader(QStringLiteral("BuildingFirmsReader"));
        reader.setEngineFile(engine);
        reader.setDatabaseFile(file);
        auto index = std::make_unique<BuildingFirms>(reader);
        index->build();
        return index;
    });
}

BuildingFirms& MapPage::buildingIndex() {
    if (!buildingFirms_ && pendingFirms_.valid()) {
        buildingFirms_ = pendingFirms_.get(); // waits for the rest of the build
        buildingFirms_->setDirectory(*base_);
    }
    if (!buildingFirms_)
        buildingFirms_ = std::make_unique<BuildingFirms>(*base_);
    if (!buildingFirms_->isBuilt())
        buildingFirms_->build(); // here, when the map has not been shown to build it meanwhile
    return *buildingFirms_;
}

void MapPage::listBuildingFirms(const QString& type, const QString& name, const QString& number) {
    std::vector<NamedFirm> firms;
    bool read = false;
    if (callout_ && base_) {
        try {
            firms = firmNames(*base_, buildingIndex().firmsAt(buildingKeyOf(type, name, number)));
            read = true;
        } catch (const vg::data::DbError& e) {
            // The callout still shows the address; the firms are only a help.
            qCWarning(lcMap).noquote() << "firms of the building not read:" << e.message();
        }
    }
    firmsPanel_->setFirms(firms, read);
    if (callout_ && marks_.buildingBalloon)
        firmsPanel_->placeUnder(*marks_.buildingBalloon);
    else
        firmsPanel_->hide();
}

} // namespace vg::map
