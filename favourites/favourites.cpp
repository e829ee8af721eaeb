/*
 * Ties the bookmark selector, the sub-menus of the other lists and the three dialogs to the
 * bookmark store. A pick in a sub-menu goes to FirmAdder; a confirmed dialog changes the store,
 * rebuilds the selector and menus through refreshBookmarks and then has the tab show the resulting
 * bookmark. favoreToSelect_ carries the bookmark to select into that rebuild, so a handler sets it
 * first. The dialog is finished as the last step, so a DbError on the way skips it and leaves
 * through failed().
 */
#include "favourites/favourites.h"

#include "browse/activitytab.h"
#include "browse/firmstab.h"
#include "favourites/bookmarkdialog.h"
#include "favourites/favorittab.h"
#include "favourites/firmadder.h"

#include "data/dberror.h"
#include "data/handlerguard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <limits>

namespace vg::favourites {

// The order of construction matters: the tab exists before a status panel is laid over its grid,
// and both the tab and the status display exist before FirmAdder takes references to them.
// FirmAdder registers the panels over its own lists, which is why only FirmDeleted is added here.
Favourites::Favourites(vg::data::Connection& user, vg::data::Connection& base,
                       vg::browse::TypeAheadState& typeAhead, vg::browse::FirmsTab& firms,
                       vg::browse::ActivityTab& activity, QWidget* tabParent, QWidget* dialogParent)
    : QObject(tabParent), store_(user), firms_(&firms) {
    tab_ = new FavoritTab(base, store_, typeAhead, tabParent);
    status_ = new StatusDisplay(this);
    tab_->setStatusDisplay(status_);
    status_->addPanel(FirmDeleted, tab_->grid(), QStringLiteral("Panel_Favore_Deleted"),
                      QStringLiteral("Label_Favore_Deleted_Status"), 220, QStringLiteral("Фирма удалена из избранного"));
    adder_ = new FirmAdder(store_, *status_, *tab_, firms, activity, this);

    menus_ = new BookmarkMenus(this);
    menus_->setPlace(AddOperation::SelectedFirm, firms.popupMenu(), 2, QStringLiteral("Добавить в избранное"), 4,
                     QStringLiteral("Menu_Add_To_Favore"));
    menus_->setPlace(AddOperation::AllListed, firms.popupMenu(), 3, QStringLiteral("Добавить всё в избранное"), 7,
                     QStringLiteral("Menu_Add_All_To_Favore"));
    menus_->setPlace(AddOperation::Rubric, activity.rubricMenu(), 1, QStringLiteral("Добавить рубрику в избранное"),
                     4, QStringLiteral("Menu_Add_Activity_To_Favore"));
    menus_->setPlace(AddOperation::SelectedRubricFirm, activity.firmMenu(), 2,
                     QStringLiteral("Добавить в избранное"), 4, QStringLiteral("Menu_Add_Activity_Firm_To_Favore"));
    // guarded() takes a handler without arguments, so a signal that carries values has its guard
    // built at each emission, with the values captured by copy. The signals without values below
    // get one guard, built at connection time.
    connect(menus_, &BookmarkMenus::picked, this, [this](AddOperation op, qint64 bookmark, const QString& name) {
        guarded([this, op, bookmark, name] { picked(op, bookmark, name); })();
    });

    addDialog_ = new BookmarkDialog(BookmarkDialog::Kind::Add, dialogParent);
    removeDialog_ = new BookmarkDialog(BookmarkDialog::Kind::Remove, dialogParent);
    clearDialog_ = new BookmarkDialog(BookmarkDialog::Kind::Clear, dialogParent);
    connect(addDialog_, &BookmarkDialog::confirmed, this,
            [this](const QString& name) { guarded([this, name] { addBookmark(name); })(); });
    connect(removeDialog_, &BookmarkDialog::confirmed, this, guarded([this] { removeConfirmed(); }));
    connect(clearDialog_, &BookmarkDialog::confirmed, this, guarded([this] { clearConfirmed(); }));
    // The buttons only open a dialog; the store is touched once that dialog emits confirmed.
    connect(tab_, &FavoritTab::addBookmarkClicked, this, &Favourites::askNewBookmark);
    connect(tab_, &FavoritTab::removeBookmarkClicked, this, &Favourites::askRemoveBookmark);
    connect(tab_, &FavoritTab::clearBookmarkClicked, this, &Favourites::askClearBookmark);
}

Favourites::~Favourites() = default;

// Catching the DbError here keeps it from unwinding into Qt's signal delivery, which does not
// support exceptions thrown by slots.
std::function<void()> Favourites::guarded(std::function<void()> handler) {
    return vg::data::guarded(std::move(handler),
                             [this](const vg::data::DbError& e) { emit failed(e.message(), e.code()); });
}

// One read of the store feeds both the selector and the sub-menus, so the two cannot list
// different sets of bookmarks.
void Favourites::refreshBookmarks() {
    const std::vector<Bookmark> bookmarks = store_.bookmarks();
    tab_->fillSelector(bookmarks, favoreToSelect_);
    menus_->rebuild(bookmarks);
    // Asked for after rebuild(), so the firm list gets the action of the sub-menu as it now
    // stands.
    firms_->setAddAllAction(menus_->subMenu(AddOperation::AllListed)->menuAction());
    // Follows fillSelector, which may have changed the current bookmark that the button's state
    // depends on.
    tab_->updateRemoveButton();
}

void Favourites::picked(AddOperation op, qint64 bookmark, const QString& name) {
    switch (op) {
    case AddOperation::SelectedFirm:
        adder_->addCurrentFirm(bookmark, name);
        break;
    case AddOperation::AllListed:
        adder_->addListedFirms(bookmark, name);
        break;
    case AddOperation::Rubric:
        adder_->addRubric(bookmark, name);
        break;
    case AddOperation::SelectedRubricFirm:
        adder_->addCurrentRubricFirm(bookmark, name);
        break;
    }
}

void Favourites::askNewBookmark() { addDialog_->openWith(); }

void Favourites::askRemoveBookmark() {
    if (tab_->currentFavoreId() == 0)
        return; // the default bookmark is never deleted
    removeDialog_->openWith(tab_->combo()->currentText());
}

void Favourites::askClearBookmark() { clearDialog_->openWith(tab_->combo()->currentText()); }

void Favourites::addBookmark(const QString& name) {
    if (name.isEmpty())
        return;
    // Nothing is written until the name has passed both checks. An existing name leaves the dialog
    // open with its fail notice, so the user can type another.
    const qint64 largest = store_.largestId();
    if (store_.nameExists(name)) {
        addDialog_->showFail();
        return;
    }
    // Adding 1 to the largest qint64 would be signed overflow, which is undefined. The throw
    // reaches the user through failed(), like an error of the engine.
    if (largest == std::numeric_limits<qint64>::max())
        throw vg::data::DbError(QStringLiteral("Нет свободного номера для новой закладки"));
    // New IDs go one above the largest: with 0, 3 and 7 stored, the new bookmark gets 8, and the
    // gaps stay unused.
    const qint64 id = largest + 1;
    store_.insertBookmark(id, name);
    favoreToSelect_ = id;
    refreshBookmarks();
    tab_->showBookmark(id, name);
    addDialog_->finish();
}

void Favourites::removeConfirmed() {
    // The ID is read from the selector at confirmation, not remembered from when the dialog
    // opened. With no item selected the empty value converts to 0, which takes the same way out as
    // the default bookmark: nothing is deleted.
    const qint64 id = tab_->combo()->currentData().toString().toLongLong();
    if (id == 0) {
        removeDialog_->finish();
        return;
    }
    store_.deleteBookmark(id);
    // Has to precede the refresh, as the deleted ID no longer has an item to select.
    favoreToSelect_ = 0;
    refreshBookmarks();
    tab_->frame().forgetCardRow();
    tab_->showBookmark(0, defaultBookmarkName());
    tab_->frame().forgetCardRow();
    // The default bookmark by its ID: a bookmark named "ПО УМОЛЧАНИЮ" beside it is another one.
    QComboBox* combo = tab_->combo();
    // Item values are stored as text, so the ID is searched for as a string.
    const int defaultItem = combo->findData(QString::number(kDefaultBookmarkId));
    if (defaultItem >= 0) {
        combo->setCurrentIndex(defaultItem);
        tab_->showChosenBookmark();
    }
    combo->setFocus(Qt::OtherFocusReason);
    removeDialog_->finish();
}

void Favourites::clearConfirmed() {
    QComboBox* combo = tab_->combo();
    // ID and name are taken before refreshBookmarks refills the selector. Unlike removal, 0 is
    // accepted: the default bookmark can be emptied though not deleted.
    const qint64 id = combo->currentData().toString().toLongLong();
    const QString name = combo->currentText();
    store_.clearBookmark(id);
    favoreToSelect_ = id;
    refreshBookmarks();
    tab_->showBookmark(id, name);
    tab_->frame().forgetCardRow();
    tab_->clearCard();
    combo->setFocus(Qt::OtherFocusReason);
    clearDialog_->finish();
}

} // namespace vg::favourites
