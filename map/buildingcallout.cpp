// The firms of a clicked building, listed under its callout.
#include "map/mappage.h"

#include "map/buildingfirmspanel.h"
#include "map/maplog.h"

#include "data/dberror.h"

namespace vg::map {

void MapPage::listBuildingFirms(const QString& type, const QString& name, const QString& number) {
    std::vector<NamedFirm> firms;
    if (callout_ && base_) {
        try {
            if (!buildingFirms_)
                buildingFirms_ = std::make_unique<BuildingFirms>(*base_);
            firms = firmNames(*base_, buildingFirms_->firmsAt(buildingKeyOf(type, name, number)));
        } catch (const vg::data::DbError& e) {
            // The callout still shows the address; the firms are only a help.
            qCWarning(lcMap).noquote() << "firms of the building not read:" << e.message();
        }
    }
    firmsPanel_->setFirms(firms);
    if (callout_ && marks_.buildingBalloon)
        firmsPanel_->placeUnder(*marks_.buildingBalloon);
    else
        firmsPanel_->hide();
}

} // namespace vg::map
