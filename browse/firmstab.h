#pragma once

#include "browse/cardbuilder.h"
#include "browse/cardtree.h"
#include "browse/listcardframe.h"
#include "browse/liststate.h"
#include "browse/mapaddress.h"
#include "data/backgroundquery.h"
#include "data/query.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QMenu;
class QAction;
class QKeyEvent;
class QProgressBar;
class QSplitter;
class QTabWidget;
class QTextBrowser;

namespace vg::data {
class BackgroundQuery;
class Connection;
class SubstringIndex;
}

namespace vg::browse {

class ListCardFrame;
class ListGrid;
class ListModel;
class SearchBar;
class SuggestionPopup;
class TypeAhead;
struct TypeAheadState;

// The firms tab: the alphabetic firm list with its quick search on the left, the firm card
// (two trees, the map page, the hidden extra page) on the right. It owns the state of the
// firm list and the card; what belongs to the map and the banners is handed out by signals
// the main window connects.
class FirmsTab : public QWidget {
    Q_OBJECT
public:
    FirmsTab(vg::data::Connection& base, TypeAheadState& typeAhead, QWidget* parent = nullptr);
    ~FirmsTab() override;

    // Folder of the installation, where "Html" lies.
    void setAppDir(const QString& dir) { appDir_ = dir; }
    // Opens the full list (start-up). Throws DbError. Its first screen and the header's count
    // are read at once; the rest of a long list is read on a worker and shown without moving
    // the view when it arrives (listLoaded). Until then the rows not read show empty, the
    // type-ahead's keys wait for them, and a firm asked for by openFirmById is shown then.
    void openList();
    bool listLoading() const { return state_ == ListState::Loading; }
    // Rows read at once; the rest of a longer list follows from the worker.
    void setFirstScreenRows(int rows) { firstScreenRows_ = rows > 0 ? rows : 1; }
    // The tab became visible: the list takes the focus if it is enabled.
    void tabShown();

    // The selection moved: switch the card timer on (never restarting it).
    void switchOnCardTimer();
    // Builds the card of the current row unless it is built already.
    void readFirm();
    // Builds the card at once when the card shown is not the current row's (clipboard copy).
    void ensureCardCurrent();

    // The search button: search or cancel by its face.
    void searchButtonClick();
    // The quick search runs on a worker; its states are reached when the result arrives
    // (searchDone), a failure leaves the list closed (searchError).
    void runSearch();
    bool searchRunning() const;
    // The latest quick search was answered from the full list in memory.
    bool lastSearchInMemory() const { return memoryAnswer_ && memoryAnswer_->load(); }
    // Stops a running quick or advanced search; the list stays as it is.
    void stopSearch();
    // The advanced search's statement on the same worker: the list stays shown and live until
    // the result is handed to arrived; a failure brings the full list back and is reported by
    // searchError. A quick search, stopSearch() or another statement drops it.
    void runAdvancedSearch(const QString& sql, const std::vector<std::pair<QString, QString>>& params,
                           std::function<void(vg::data::Query::Result&&)> arrived,
                           vg::data::QueryProgress progress = {});
    bool advancedSearchRunning() const { return advancedArrived_ && searchRunning(); }
    void cancelSearch();
    // A disabled list is enabled again with its row selected.
    void activateList();

    // The banner click: leave a search result, find the firm, select its row and let the
    // card follow. False when the firm is not in the list. While the full list is still
    // read, a firm past its read rows is selected when they arrive.
    bool openFirmById(qint64 firmId);
    // A firm chosen elsewhere (a building on the map): selected in the list as it is, or in
    // the full list when a search hid it. False when the firm is not in the full list either.
    bool showFirmInList(qint64 firmId);

    // Puts the full list's rows aside before queryMain() is given another statement, so that
    // the cancel shows them again without reading the table; nothing when it holds another list.
    void keepFullList();

    // After the advanced search has opened queryMain() with its own statement: the list's
    // found or nothing-found state, as the quick search leaves it.
    void showAdvancedSearchResult();

    // The list lost the focus (also when the search dialog opens): the typing is cut off.
    void typeAheadExit();

    // The shared progress bar over the firm list: 20 and 5 per cent steps, then done.
    void progress();
    void progressSmall();
    void progressDone();
    // Moves the bar on to percent (never back), shown as progress() shows it.
    void progressTo(int percent);
    // While this window is active the bar sits at the left of the list.
    void setSearchDialog(QWidget* dialog) { searchDialog_ = dialog; }

    // The popup menu's item that adds every listed firm ("Добавить всё в избранное", made by
    // the bookmarks) is enabled only while the list shows a search result.
    void setAddAllAction(QAction* action);
    bool addAllEnabled() const { return state_ == ListState::Found; }

    void setLinkOpener(const LinkOpener& opener);

    // The map view goes on the map page; the card's pages are shown by these.
    void setMapView(QWidget* view);
    void showInfoPage();
    void showMapPage();
    bool isMapPageShown() const;
    // The name and key of the current row (0: none).
    ListedFirm currentFirm() const;
    // The current row's card, built now if the card shown is another's.
    std::optional<CardCopy> cardToCopy();
    void stopTimers() { timerFirm_.stop(); }

    ListCardFrame& frame() const { return *frame_; }
    ListState state() const { return state_; }
    // Controls and queries.
    ListGrid* grid() const { return grid_; }
    ListModel* model() const { return model_; }
    vg::data::Query& queryMain() { return queryMain_; }
    vg::data::SubstringIndex& substringIndex() { return *substrings_; }
    CardTree* infoTree() const { return info_; }
    SearchBar* searchBar() const { return searchBar_; }
    SuggestionPopup* suggestionPopup() const { return suggestions_; }
    QMenu* popupMenu() const { return popup_; }

    // State of the list and the card.
    // The list shows a search result: the rows either search found, or the advanced search's
    // empty result (an empty quick search leaves the list as not searched).
    bool firmSearchActive() const {
        return state_ == ListState::Found || (state_ == ListState::NothingFound && advancedShown_);
    }
    bool firmSearchEmpty() const { return state_ == ListState::NothingFound; }
    int lastFirmRow() const;
    int rubricAddressIndex() const;
    bool skipFirmBanner() const { return skipFirmBanner_; }
    void setSkipFirmBanner(bool skip) { skipFirmBanner_ = skip; }
    const MapAddresses& mapAddresses() const { return mapAddresses_; }
    void clearCard();

    static QString listHeader(int rows);

signals:
    void newFirm();                          // a new card: the firm's banner turn ends
    void firmBannerWanted(qint64 addressId); // the firm has a banner at this address
    void mapAddressesReady(const vg::browse::MapAddresses& addresses); // locate, repaint if shown
    void mapAddressesCleared();              // the list became empty: clear the map's entries
    void listChanged();                      // print and save follow the list
    void cardPageChanged();                  // the card, the map or the extra page shown
    void searchCancelled();                  // the full list is back
    void copyRequested();                    // "Копировать в буфер"
    void restoreMapFrame();                  // the list took the focus back from the map
    void cardBuilt(qint64 firmId);
    void searchDone();                       // a quick search reached its found / nothing-found state
    void searchError(const QString& message); // a search or the list's read failed on the worker
    void listLoaded();                        // the whole full list has arrived
    void addressDoubleClicked(); // an address node of the card: show the firm on the map
    void failed(const QString& message);      // a statement of one of the tab's handlers failed
    void rubricWanted(qint64 rubricId);       // a suggestion: the rubric tab with this rubric
    void streetWanted(qint64 streetId);       // a suggestion: the street's marker on the map

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A handler for a connection whose statement failure goes to failed().
    std::function<void()> guarded(std::function<void()> handler);
    void searchFinished(vg::data::Query::Result&& result);
    // The quick search's result from the full list in memory, when it is whole and the
    // substring index is current.
    // The quick search over the full list in memory, as work for the worker; none when the
    // list or the index cannot answer it.
    std::optional<vg::data::BackgroundQuery::Task> keptListSearch(const QString& pattern);
    void searchFailed(const QString& message);
    void advancedSearchFailed(const QString& message);
    void buildLayout();
    void connectControls();
    void connectSuggestions();
    bool gridKeyDown(QKeyEvent* event);
    void gridMouseMove();
    // Enters the state and shapes the search bar, the list, its menu and the card for it;
    // from is the state the list left (the full list's rows may have come in between).
    void applyState(ListState state, ListState from);
    void updateAddAll();
    // Opens rows of the full list whose view the caller updates itself.
    void adoptFullListRows(vg::data::Query::Result&& rows);
    void showExtraPage(const QString& htmlPath);
    void resetExtraPage();
    // The list holds no firm: trees and extra page emptied.
    void emptyCardPane();
    void setHeader(int rows);
    void showNothingLabel();
    void placeProgress(bool dialogAware);
    // The kept full list, or the full-list statement when none is kept.
    void showFullList();
    // The full list's first screen and count now, the rest on the loader; a load already on
    // its way is kept unless restart.
    void loadFullList(const QString& sql, bool restart);
    void startDueLoader();
    void stopLoader();
    void listOpened(); // queryMain_ opened another statement's result
    void fullListArrived(vg::data::Query::Result&& result);
    void fullListFailed(const QString& message);
    // The row of a firm in the list's read rows; exists is false when the directory has no
    // such firm at all.
    struct FirmRow {
        int row = 0;
        bool exists = true;
    };
    FirmRow findFirm(qint64 firmId) const;
    void selectRow(int row);
    bool holdKey(QKeyEvent* event);
    void replayHeldKeys();
    void dropPending();

    vg::data::Query queryMain_;
    std::unique_ptr<vg::data::Query::Result> fullList_;
    std::unique_ptr<vg::data::BackgroundQuery> worker_;
    std::unique_ptr<vg::data::BackgroundQuery> loader_; // the rest of the full list
    std::unique_ptr<vg::data::SubstringIndex> substrings_; // narrows the quick search once built
    ListState state_ = ListState::Full;
    bool advancedShown_ = false; // the state was entered by the advanced search
    int totalRows_ = 0;
    QString loaderSql_;
    int loaderLimit_ = 0;
    bool loaderDue_ = false; // to start once the coming card is built
    int firstScreenRows_ = 256;
    // What waits for the rest of the full list.
    std::vector<std::unique_ptr<QKeyEvent>> heldKeys_;
    std::optional<qint64> pendingFirm_;
    QString runningText_;
    std::shared_ptr<std::atomic<bool>> memoryAnswer_; // set by the worker: the last search answered from memory
    std::function<void(vg::data::Query::Result&&)> advancedArrived_; // set while the advanced search runs
    CardBuilder builder_;
    QTimer timerFirm_;
    QString appDir_;
    QWidget* searchDialog_ = nullptr;

    ListCardFrame* frame_ = nullptr;
    SearchBar* searchBar_ = nullptr;
    SuggestionPopup* suggestions_ = nullptr;
    ListGrid* grid_ = nullptr;
    ListModel* model_ = nullptr;
    TypeAhead* typeAhead_ = nullptr;
    QLabel* labelNothing_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* copy_ = nullptr;
    QPointer<QAction> addAll_;
    QTabWidget* pages_ = nullptr;
    QWidget* infoPage_ = nullptr;
    QWidget* mapPage_ = nullptr;
    QWidget* extraPage_ = nullptr;
    CardTree* info_ = nullptr;
    CardTree* rubrics_ = nullptr;
    QLabel* noHtml_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    LinkOpener opener_;

    bool skipFirmBanner_ = false;
    MapAddresses mapAddresses_;
    // Declared last, so it goes first: the context of the connections from the list, which
    // still reports (its focus leaving) while QWidget closes the window and deletes it.
    QObject lifetime_;
};

} // namespace vg::browse
