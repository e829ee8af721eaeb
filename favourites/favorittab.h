#pragma once

#include "browse/cardbuilder.h"
#include "browse/cardtree.h"
#include "browse/listcardframe.h"
#include "data/query.h"

#include <QList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QToolButton;

namespace vg::data {
class Connection;
}
namespace vg::browse {
class ListGrid;
class ListModel;
class TypeAhead;
struct TypeAheadState;
}

namespace vg::favourites {

class BookmarkStore;
class StatusDisplay;
struct Bookmark;

// The favourites tab: the bookmark bar (selector and its three buttons), the firms of the
// current bookmark read from both databases, and the card of the selected firm. It owns the
// current bookmark and the card state of this tab.
class FavoritTab : public QWidget {
    Q_OBJECT
public:
    FavoritTab(vg::data::Connection& base, BookmarkStore& store, vg::browse::TypeAheadState& typeAhead,
               QWidget* parent = nullptr);
    ~FavoritTab() override;

    // Where the removal's status panel goes; none in a tab of its own.
    void setStatusDisplay(StatusDisplay* status) { status_ = status; }

    // Shows bookmark id in the list (it becomes the current bookmark)
    // and selects name in the selector.
    void showBookmark(qint64 id, const QString& name);
    // The user picked a bookmark in the selector.
    void showChosenBookmark();
    // The tab became visible, after the main window has set the report source.
    void tabShown();
    // Removes the selected firm from the bookmark ("Удалить из избранного", also the Delete key).
    void removeCurrentFirm();
    // The selection moved: switch the card timer on (never restarting it).
    void switchOnCardTimer();
    // Builds the card of the selected row unless it is built already.
    void readFirm();
    // Builds the card at once when the card shown is not the selected row's (clipboard copy).
    void ensureCardCurrent();
    void clearCard();

    // The selector from the bookmark set: one item per bookmark (text the name, value the ID),
    // the item of toSelect selected and made current. False when no item has that ID.
    bool fillSelector(const std::vector<Bookmark>& bookmarks, qint64 toSelect);
    // RemoveFavore_Button follows Current_Favore_ID.
    void updateRemoveButton();

    qint64 currentFavoreId() const { return currentFavoreId_; }
    void setCurrentFavoreId(qint64 id) { currentFavoreId_ = id; }
    int lastFavoreFirmRow() const { return frame_->cardRow(); }
    int rubricAddressIndex() const { return frame_->rubricAddressIndex(); }
    // The current row's card, built now if the card shown is another's.
    std::optional<vg::browse::CardCopy> cardToCopy();
    void stopTimers() { timerFavoreFirm_.stop(); }
    vg::browse::ListCardFrame& frame() const { return *frame_; }

    // The current bookmark's listed firms in list order (as print and save walk them).
    QList<qint64> firmIds() const;
    vg::data::Query& firmQuery() { return selectFirms_; } // Query_Select_Favore_Firms

    vg::browse::ListGrid* grid() const { return grid_; }
    vg::browse::ListModel* model() const { return model_; }
    QComboBox* combo() const { return combo_; }
    QToolButton* clearButton() const { return clearButton_; }
    QToolButton* addButton() const { return addButton_; }
    QToolButton* removeButton() const { return removeButton_; }
    QLabel* emptyLabel() const { return label_; }
    vg::browse::CardTree* infoTree() const { return info_; }
    vg::browse::CardTree* rubricTree() const { return rubrics_; }
    QMenu* popupMenu() const { return popup_; }
    QTimer& cardTimer() { return timerFavoreFirm_; }

signals:
    void newFirm();                          // a new card: the firm's banner turn ends
    void firmBannerWanted(qint64 addressId); // the firm has a banner at this address
    void listChanged();                      // print and save follow the list
    void copyRequested();                    // "Копировать в буфер"
    void addBookmarkClicked();
    void removeBookmarkClicked();
    void clearBookmarkClicked();
    void cardBuilt(qint64 firmId);
    // A statement of one of the tab's handlers failed: the engine's message and result code.
    void failed(const QString& message, int code);

private:
    void buildLayout();
    void connectControls();
    // Steps 1 to 3 of showing a bookmark: its IDs from "User.dat", its firms from "Data.dat".
    void readList(qint64 id);
    void setHeader(int rows);
    // The list's shape for its number of firms: the list and its menu, or the empty notice.
    void showFirmCount(int rows);
    void showEmptyLabel();
    void selectByName(qint64 id, const QString& name);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A handler for a connection whose statement failure goes to failed().
    std::function<void()> guarded(std::function<void()> handler);
    bool gridKeyDown(QKeyEvent* event);

    vg::data::Query selectFirms_;
    BookmarkStore* store_;
    vg::browse::CardBuilder builder_;
    QTimer timerFavoreFirm_;
    StatusDisplay* status_ = nullptr;

    vg::browse::ListCardFrame* frame_ = nullptr;
    QComboBox* combo_ = nullptr;
    QToolButton* clearButton_ = nullptr;
    QToolButton* addButton_ = nullptr;
    QToolButton* removeButton_ = nullptr;
    vg::browse::ListGrid* grid_ = nullptr;
    vg::browse::ListModel* model_ = nullptr;
    vg::browse::TypeAhead* typeAhead_ = nullptr;
    QLabel* label_ = nullptr;
    vg::browse::CardTree* info_ = nullptr;
    vg::browse::CardTree* rubrics_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* delete_ = nullptr;

    qint64 currentFavoreId_ = 0;
};

} // namespace vg::favourites
