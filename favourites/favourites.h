#pragma once

#include "favourites/bookmarkmenus.h"
#include "favourites/bookmarkstore.h"
#include "favourites/statusdisplay.h"

#include <QObject>
#include <functional>
#include <memory>

namespace vg::data {
class Connection;
}
namespace vg::browse {
class ActivityTab;
class FirmsTab;
struct TypeAheadState;
}

namespace vg::favourites {

class BookmarkDialog;
class FavoritTab;
class FirmAdder;

// The bookmarks as the main window composes them: the favourites tab, the bookmark
// sub-menus of the other lists, the three dialogs and the adding of firms. It owns the
// bookmark set's rebuild (refreshBookmarks) and the bookmark it selects.
class Favourites : public QObject {
    Q_OBJECT
public:
    // The tab is made a child of tabParent; the dialogs are centred over dialogParent.
    Favourites(vg::data::Connection& user, vg::data::Connection& base, vg::browse::TypeAheadState& typeAhead,
               vg::browse::FirmsTab& firms, vg::browse::ActivityTab& activity, QWidget* tabParent,
               QWidget* dialogParent);
    ~Favourites() override;

    // Rebuilds the selector and the four sub-menus from the stored bookmarks. Throws DbError.
    void refreshBookmarks();

    void askNewBookmark();
    void askRemoveBookmark();
    void askClearBookmark();

    FavoritTab* tab() const { return tab_; }
    BookmarkStore& store() { return store_; }
    StatusDisplay& status() { return *status_; }
    BookmarkMenus& menus() { return *menus_; }
    FirmAdder& adder() { return *adder_; }
    BookmarkDialog* addDialog() const { return addDialog_; }
    BookmarkDialog* removeDialog() const { return removeDialog_; }
    BookmarkDialog* clearDialog() const { return clearDialog_; }
    qint64 favoreToSelect() const { return favoreToSelect_; }

signals:
    // A bookmark change picked in a menu or confirmed in a dialog failed: the engine's message
    // and result code. What was stored before stays; the dialog stays open with its text.
    void failed(const QString& message, int code);

private:
    // A handler for a connection whose statement failure goes to failed().
    std::function<void()> guarded(std::function<void()> handler);
    void addBookmark(const QString& name);
    void removeConfirmed();
    void clearConfirmed();
    void picked(AddOperation op, qint64 bookmark, const QString& name);

    BookmarkStore store_;
    vg::browse::FirmsTab* firms_;
    FavoritTab* tab_ = nullptr;
    StatusDisplay* status_ = nullptr;
    BookmarkMenus* menus_ = nullptr;
    FirmAdder* adder_ = nullptr;
    BookmarkDialog* addDialog_ = nullptr;
    BookmarkDialog* removeDialog_ = nullptr;
    BookmarkDialog* clearDialog_ = nullptr;
    qint64 favoreToSelect_ = 0;
};

} // namespace vg::favourites
