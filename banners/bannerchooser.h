#pragma once

#include "banners/bannerlist.h"
#include "banners/levelstate.h"
#include "data/connection.h"
#include "data/query.h"

#include <QList>
#include <QMap>
#include <QString>
#include <utility>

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

    // The next choice for the list the user is looking at (a Report_Source value), counted
    // at once. All or nothing: on a DbError the state is as it was before.
    void chooseBanner(int reportSource);
    // The firm's own banners, row by row; back to the general turn when they are used up.
    void chooseFirmWithBanner();

    // The same choice in two steps, for a caller that reads the picture in between:
    // chooseNext() moves the turn on and writes nothing to the file; countShow() then counts
    // the show (nothing when the banner on screen stays). The choice reads the rows of
    // Banners_Tab afresh, or, while another program holds the file, the rows read last.
    void chooseNext(int reportSource);
    // A banner whose picture cannot be shown: no turn takes it again in this run.
    void markUnusable(qint64 name) { list_.markUnusable(name); }
    bool isUnusable(qint64 name) const { return list_.isUnusable(name); }
    // A show the file cannot take because another connection holds it (busy or locked) is
    // owed instead: false then, and the turn stands. Owed shows count in every later choice
    // as if written, and go to the file, summed, with the next count that is written. Any
    // other DbError propagates and the show is not counted. A file that cannot be written
    // at all turns counting off (see setReadOnly).
    bool countShow();
    // The directory cannot be written: turns go on in memory, shows are not counted and
    // nothing is owed. Said once in the log.
    void setReadOnly();
    bool isReadOnly() const { return readOnly_; }

    // Writes every owed sum, one banner and counter at a time; a sum written is owed no
    // more. DbError (busy or not) propagates; what was not written stays owed.
    void writeOwedCounts();
    bool hasOwedCounts() const { return !owed_.isEmpty(); }
    qint64 owedCount(const QString& counter, qint64 name) const { return owed_.value({counter, name}); }

    // Everything a choice changes, to put back when a turn cannot be completed.
    struct State {
        bool hasCurrent = false;
        qint64 currentName = 0;
        qint64 currentAddress = 0;

        bool firmMode = false;
        qint64 firmAddress = 0;
        int firmIndex = 1;
        bool clicked = false;

        qint64 rubricId = 0;
        LevelState rubricLevels;

        bool searchBanners = false;
        qint64 searchRubricId = 0;
        LevelState searchLevels;

        // The show the last choice is to count: a counter column and a banner.
        QString pendingCounter;
        qint64 pendingName = 0;
    };
    const State& state() const { return s_; }
    void restoreState(const State& state) { s_ = state; }

    // Another rubric in the rubric tab: forget its levels (the caller then sets the rubric).
    void clearRubricPriority();
    // The advanced search with a rubric begins or ends: forget the search rubric's levels.
    void clearFirmsPriority();
    // Start of the rotation: the rubric tab's cycle starts afresh at level 4.
    void startRubricRotation();

    // Firm-card hooks: a new firm ends the firm turn; a firm with banners starts it.
    void newFirm();
    void setFirmBanners(qint64 addressId);

    // The banner on screen; the name is empty before the first choice.
    QString currentBannerName() const;
    bool hasCurrentBanner() const { return s_.hasCurrent; }
    qint64 currentBannerNumber() const { return s_.currentName; }
    qint64 currentBannerAddress() const { return s_.currentAddress; }
    void setCurrentBannerAddress(qint64 id) { s_.currentAddress = id; }

    bool firmBannerMode() const { return s_.firmMode; }
    qint64 firmBannerAddress() const { return s_.firmAddress; }
    int firmBannerIndex() const { return s_.firmIndex; }

    bool bannerClicked() const { return s_.clicked; }
    void setBannerClicked(bool on) { s_.clicked = on; }

    qint64 bannerRubricId() const { return s_.rubricId; }
    void setBannerRubricId(qint64 id) { s_.rubricId = id; }
    const LevelState& rubricLevels() const { return s_.rubricLevels; }

    bool searchRubricBanners() const { return s_.searchBanners; }
    void setSearchRubricBanners(bool on) { s_.searchBanners = on; }
    qint64 searchRubricId() const { return s_.searchRubricId; }
    void setSearchRubricId(qint64 id) { s_.searchRubricId = id; }
    const LevelState& searchLevels() const { return s_.searchLevels; }

private:
    using OwedKey = std::pair<QString, qint64>; // counter column, banner
    void writeOwed(const OwedKey& key);
    // The ORDER BY term of a counter column with the owed shows added.
    QString counterOrder(const QString& counter) const;
    QString selectBanners() const;
    void generalTurn();
    void levelTurn(LevelState& state, qint64 rubric, const QString& counter, bool previousHas,
                   qint64 previousName);
    static void finishLevel(LevelState& state);
    void take(qint64 number, qint64 address);
    bool avoided(qint64 number) const;
    // Distinct banners of the open result, in its order: (name, address).
    QList<std::pair<qint64, qint64>> bannersOfResult();

    data::Query query_;
    State s_;
    BannerList list_;
    QList<qint64> avoid_; // during chooseNext: the banner on screen
    // Shows not yet in the file. Not part of State: a turn put back keeps what earlier
    // turns owe.
    QMap<OwedKey, qint64> owed_;
    bool readOnly_ = false;
};

} // namespace vg::banners
