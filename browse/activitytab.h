#pragma once

#include "browse/cardbuilder.h"
#include "browse/cardtree.h"
#include "browse/listcardframe.h"
#include "browse/liststate.h"
#include "data/query.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QSplitter;

namespace vg::data {
class BackgroundQuery;
class Connection;
}

namespace vg::browse {

class ListGrid;
class ListModel;
class SearchBar;
class TypeAhead;
struct TypeAheadState;

// The rubric tab: the rubric list with its search on the left; the firms of the chosen
// rubric and the reduced card of the chosen firm on the right. The firm list follows the
// rubric list through a 200 ms timer; the card follows the firm list at once. The rubric
// search and the firms of a rubric are read on workers of the tab's own: the lists stay
// shown and live until the result arrives, a newer one supersedes the older.
class ActivityTab : public QWidget {
    Q_OBJECT
public:
    ActivityTab(vg::data::Connection& base, TypeAheadState& typeAhead, QWidget* parent = nullptr);
    ~ActivityTab() override;

    // Opens the rubric list and the (empty) firm list, at start-up. Throws DbError.
    void openLists();
    // The tab became visible: the rubric list takes the focus if it is enabled.
    void tabShown();

    // The rubric list's selection moved: switch the rubric timer on (never restarting it).
    void switchOnRubricTimer();
    // Reads the firms of the current rubric unless they are shown; they
    // are shown when they arrive.
    void readActivityLater();
    // The same, for a caller that reads the firm list right after: waits for it.
    void readActivity();
    // Reads the firms of a rubric; once they arrive, shows them and builds the first card.
    void showRubricFirms(qint64 rubricId);
    bool firmsLoading() const;
    // Waits for the firms being read and shows them now.
    void finishFirms();
    // The firm list's selection moved: builds the card of the current firm at once.
    void firmSelectionChanged();
    void ensureCardCurrent() { firmSelectionChanged(); }

    // The button: stop a running search, else search or cancel by its face.
    void searchButtonClick();
    // Starts the rubric search on the worker; its states are reached when the result arrives.
    void runSearch();
    bool searchRunning() const;
    // Stops a running search: the list stays as it is.
    void stopSearch();
    void cancelSearch();
    // Selects a rubric in the full rubric list (a rubric search is cancelled for it); its firms
    // follow. False when the list has no such rubric.
    bool showRubric(qint64 rubricId);
    // A disabled rubric list is enabled again with its row selected.
    void activateList();
    void clearCard();

    void setLinkOpener(const LinkOpener& opener) { info_->setLinkOpener(opener); }
    // The current firm's card, built now if the card shown is another's.
    std::optional<CardCopy> cardToCopy();
    void stopTimers() { timerActivity_.stop(); }

    ListCardFrame& frame() const { return *frame_; }
    ListState state() const { return state_; }

    ListGrid* rubricGrid() const { return rubricGrid_; }
    ListModel* rubricModel() const { return rubricModel_; }
    ListGrid* firmGrid() const { return firmGrid_; }
    ListModel* firmModel() const { return firmModel_; }
    vg::data::Query& rubricQuery() { return rubricQuery_; } // Query_Main_ACTIVITY
    vg::data::Query& firmQuery() { return firmQuery_; }     // Query_Activity_Firms
    CardTree* infoTree() const { return info_; }
    SearchBar* searchBar() const { return searchBar_; }
    QMenu* rubricMenu() const { return rubricMenu_; } // PopupMenu_Activity, filled by the bookmarks
    QMenu* firmMenu() const { return firmMenu_; }     // PopupMenu_Activity_Firms
    QTimer& rubricTimer() { return timerActivity_; }

    int lastActivityRow() const { return lastActivityRow_; }
    int lastActivityFirmRow() const { return frame_->cardRow(); }
    bool activitySearchActive() const { return state_ == ListState::Found; }
    bool activitySearchEmpty() const { return state_ == ListState::NothingFound; }

    static QString rubricHeader(int rows);

signals:
    void rubricChosen(qint64 rubricId); // the banners start the turn of this rubric
    void listChanged();                 // print and save follow the firm list
    void copyRequested();               // "Копировать в буфер" of the firm list
    void cardBuilt(qint64 firmId);
    // A statement failed in one of the tab's handlers or on its workers; the list is left as
    // after a failed statement and the window shows the message.
    void failed(const QString& message);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A handler for a connection whose statement failure goes to failed().
    std::function<void()> guarded(std::function<void()> handler);
    void searchArrived(vg::data::Query::Result&& result);
    void searchFailed(const QString& message);
    void firmsArrived(vg::data::Query::Result&& result);
    void firmsFailed(const QString& message);
    void showFullRubricList();
    void buildLayout();
    void connectControls();
    // Enters the rubric list's state and shapes the search bar and the list for it; from is
    // the state the list left.
    void applyState(ListState state, ListState from);
    bool rubricKeyDown(QKeyEvent* event);
    bool firmKeyDown(QKeyEvent* event);
    void placeOverlay(QLabel* label);

    vg::data::Query rubricQuery_;
    vg::data::Query firmQuery_;
    std::unique_ptr<vg::data::BackgroundQuery> searchWorker_;
    std::unique_ptr<vg::data::BackgroundQuery> firmWorker_;
    std::unique_ptr<vg::data::Query::Result> allRubrics_; // the full list while a search shows
    QString runningText_;
    qint64 loadingRubric_ = 0;
    CardBuilder builder_;
    QTimer timerActivity_;

    ListCardFrame* frame_ = nullptr;
    SearchBar* searchBar_ = nullptr;
    ListGrid* rubricGrid_ = nullptr;
    ListModel* rubricModel_ = nullptr;
    ListGrid* firmGrid_ = nullptr;
    ListModel* firmModel_ = nullptr;
    TypeAhead* rubricTypeAhead_ = nullptr;
    TypeAhead* firmTypeAhead_ = nullptr;
    QLabel* labelNothing_ = nullptr;
    QLabel* labelNoFirms_ = nullptr;
    QMenu* rubricMenu_ = nullptr;
    QMenu* firmMenu_ = nullptr;
    QAction* copy_ = nullptr;
    CardTree* info_ = nullptr;

    ListState state_ = ListState::Full; // of the rubric list
    int lastActivityRow_ = 0;
};

} // namespace vg::browse
