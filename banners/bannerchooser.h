#pragma once

#include "banners/levelstate.h"
#include "data/connection.h"
#include "data/query.h"

#include <QString>

namespace vg::banners {

// Which banner comes next. The firm on the card shows its own banners first, one after
// another; the rubric of the rubric tab or of an advanced search takes turns level by level;
// otherwise every banner takes its turn. Fairness comes from the show counters of
// Banners_Tab, so over time each banner of a group is shown about equally often.
// Plain logic over the directory database; DbError propagates to the caller.
class BannerChooser {
public:
    // Values of the main window's Report_Source.
    enum Source { FirmList = 0, RubricTab = 1, Bookmarks = 2, ServicesPage = 3, StatePage = 4 };

    explicit BannerChooser(data::Connection& directory);
    BannerChooser(const BannerChooser&) = delete;
    BannerChooser& operator=(const BannerChooser&) = delete;

    // Every statement of the choice runs here; the start-up banner check may use it too.
    data::Query& Query_LoadBanner() { return query_; }

    // The next choice for the list the user is looking at (a Report_Source value).
    void BannerChoose(int reportSource);
    // The firm's own banners, row by row; back to the general turn when they are used up.
    void FirmWithBannerChoose();

    // Another rubric in the rubric tab: forget its levels (the caller then sets the rubric).
    void BannerPriorityClear();
    // The advanced search with a rubric begins or ends: forget the search rubric's levels.
    void BannerFirmsPriorityClear();
    // Start of the rotation: the rubric tab's cycle starts afresh at level 4.
    void startRubricRotation();

    // Firm-card hooks: a new firm ends the firm turn; a firm with banners starts it.
    void newFirm();
    void setFirmBanners(qint64 addressId);

    // The banner on screen; the name is empty before the first choice.
    QString currentBannerName() const;
    bool hasCurrentBanner() const { return hasCurrent_; }
    qint64 currentBannerNumber() const { return currentName_; }
    qint64 currentBannerAddress() const { return currentAddress_; }
    void setCurrentBannerAddress(qint64 id) { currentAddress_ = id; }
    // Puts back a banner that was on screen (when the chosen picture cannot be shown).
    void restoreCurrentBanner(bool has, qint64 number, qint64 address);

    bool firmBannerMode() const { return firmMode_; }
    qint64 firmBannerAddress() const { return firmAddress_; }
    int firmBannerIndex() const { return firmIndex_; }

    bool bannerClicked() const { return clicked_; }
    void setBannerClicked(bool on) { clicked_ = on; }

    qint64 bannerRubricId() const { return rubricId_; }
    void setBannerRubricId(qint64 id) { rubricId_ = id; }
    const LevelState& rubricLevels() const { return rubricLevels_; }

    bool searchRubricBanners() const { return searchBanners_; }
    void setSearchRubricBanners(bool on) { searchBanners_ = on; }
    qint64 searchRubricId() const { return searchRubricId_; }
    void setSearchRubricId(qint64 id) { searchRubricId_ = id; }
    const LevelState& searchLevels() const { return searchLevels_; }

private:
    void generalTurn();
    void levelTurn(LevelState& state, qint64 rubric, const QString& counter, bool previousHas,
                   qint64 previousName);
    void take(qint64 number, qint64 address);
    void bumpCounter(const QString& counter, qint64 number);

    data::Query query_;

    bool hasCurrent_ = false;
    qint64 currentName_ = 0;
    qint64 currentAddress_ = 0;

    bool firmMode_ = false;
    qint64 firmAddress_ = 0;
    int firmIndex_ = 1;
    bool clicked_ = false;

    qint64 rubricId_ = 0;
    LevelState rubricLevels_;

    bool searchBanners_ = false;
    qint64 searchRubricId_ = 0;
    LevelState searchLevels_;
};

} // namespace vg::banners
