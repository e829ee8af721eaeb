/*
 * Shows the firms of one bookmark as a list with a card for the current firm. Choosing a bookmark
 * reads its firm IDs from the store, then the firms themselves through selectFirms_, and
 * showFirmCount() adjusts the controls to the number of rows. Row changes only switch on a short
 * timer, whose tick builds the card in readFirm(). currentFavoreId_ ties the parts together: it
 * names the bookmark that removals act on. Database errors in the guarded handlers leave as the
 * failed() signal, while methods called directly let them through to the caller.
 */
#include "favourites/favorittab.h"

#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "browse/listmodel.h"
#include "browse/overlay.h"
#include "browse/typeahead.h"
#include "data/handlerguard.h"
#include "data/timers.h"
#include "favourites/bookmarkstore.h"
#include "favourites/icons.h"
#include "favourites/statusdisplay.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

namespace vg::favourites {
namespace {

// Milliseconds from switching the timer on to building the card, so the card's queries do not run
// inside the row change itself.
constexpr int kCardInterval = 100;

// The three empty strings become blank lines between the message and the advice.
QString emptyText() {
    return QStringList{QStringLiteral("В данной закладке фирмы осутствуют!"), QString(), QString(), QString(),
                       QStringLiteral("Для того чтобы добавить фирму или рубрику в избранное"),
                       QStringLiteral("нужно нажать на ней правую кнопку мыши и указать "),
                       QStringLiteral("в какую закладку добавить")}
        .join(u'\n');
}

QToolButton* barButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setAutoRaise(true);
    b->setFixedSize(26, 24);
    return b;
}

} // namespace

// Firms and cards are read through base, bookmarks through the store's own connection.
// buildLayout() must run before the type-ahead and the connections are set up, as both use the
// widgets it creates.
FavoritTab::FavoritTab(vg::data::Connection& base, BookmarkStore& store, vg::browse::TypeAheadState& typeAhead,
                       QWidget* parent)
    : QWidget(parent), selectFirms_(base, QStringLiteral("Query_Select_Favore_Firms")), store_(&store),
      builder_(base) {
    setObjectName(QStringLiteral("Favorit_Tab_Content"));
    timerFavoreFirm_.setObjectName(QStringLiteral("Timer_Favore_Firm"));
    timerFavoreFirm_.setInterval(kCardInterval);
    timerFavoreFirm_.setSingleShot(true);
    connect(&timerFavoreFirm_, &QTimer::timeout, this, guarded([this] { readFirm(); }));
    buildLayout();
    typeAhead_ = frame_->addTypeAhead(*grid_, typeAhead,
                                      {QStringLiteral("Panel_Favore_For_Label"),
                                       QStringLiteral("Label_Favore_First_Keys"),
                                       QStringLiteral("Small_Favore_Image_2")});
    connect(typeAhead_, &vg::browse::TypeAhead::jumped, this, &FavoritTab::switchOnCardTimer);
    connectControls();
}

FavoritTab::~FavoritTab() = default;

void FavoritTab::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new vg::browse::ListCardFrame({QStringLiteral("Splitter_Favore_Vert"), QStringLiteral("RzPanel3"),
                                            QStringLiteral("Grid_Favore"), QStringLiteral("Banner_Panel3")},
                                           this);
    layout->addWidget(frame_);

    auto* bar = new QFrame(frame_->listPane());
    bar->setObjectName(QStringLiteral("Favore_Panel"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 2, 4, 2);
    barLayout->addWidget(new QLabel(QStringLiteral("Закладки"), bar));
    combo_ = new QComboBox(bar);
    combo_->setObjectName(QStringLiteral("Favore_Combo"));
    combo_->setEditable(false);
    combo_->setMinimumWidth(200);
    barLayout->addWidget(combo_, 1);
    clearButton_ = barButton(bar, "ClearFavore_Button", QStringLiteral("Очистить закладку"), clearBookmarkIcon());
    addButton_ = barButton(bar, "AddFavore_Button", QStringLiteral("Добавить закладку"), addBookmarkIcon());
    removeButton_ = barButton(bar, "RemoveFavore_Button", QStringLiteral("Удалить закладку"), removeBookmarkIcon());
    barLayout->addWidget(clearButton_);
    barLayout->addWidget(addButton_);
    barLayout->addWidget(removeButton_);
    // No bookmark is shown yet. showFirmCount() and showBookmark() switch these two on when there
    // is something to clear or remove.
    clearButton_->setEnabled(false);
    removeButton_->setEnabled(false);
    frame_->setBar(bar);

    grid_ = frame_->list();
    model_ = new vg::browse::ListModel(selectFirms_,
                                       {{QStringLiteral("NAME"), 100, false}, {QStringLiteral("ID"), 0, true}},
                                       grid_);
    model_->setNameHeader(QStringLiteral("Наименование предприятия"));
    grid_->setListModel(model_);
    // The model follows the query through this hook: once selectFirms_ has opened, the model
    // reloads, so readList() need not do it.
    selectFirms_.setAfterOpen([this](vg::data::Query&) { model_->reload(); });
    label_ = vg::browse::makeOverlayLabel(QStringLiteral("Favore_Label"), emptyText(), grid_);

    auto* cardSplit = new QSplitter(Qt::Vertical);
    cardSplit->setObjectName(QStringLiteral("RzSplitter3"));
    auto* infoBox = new QGroupBox(QStringLiteral("         Адреса / Телефоны / E-mail / WWW  "), cardSplit);
    auto* infoLayout = new QVBoxLayout(infoBox);
    info_ = new vg::browse::CardTree(infoBox);
    info_->setObjectName(QStringLiteral("INFO_TreeView_Favore"));
    infoLayout->addWidget(info_);
    auto* rubricBox = new QGroupBox(QStringLiteral("         Виды деятельности  "), cardSplit);
    auto* rubricLayout = new QVBoxLayout(rubricBox);
    rubrics_ = new vg::browse::CardTree(rubricBox);
    rubrics_->setObjectName(QStringLiteral("ACTIVITY_TreeView_Favore"));
    rubricLayout->addWidget(rubrics_);
    cardSplit->setStretchFactor(0, 3);
    cardSplit->setStretchFactor(1, 1);
    frame_->setCardPane(cardSplit);
    // The frame is given the trees and the builder once; later calls to buildCard() and
    // clearCard() name only the row or nothing at all.
    frame_->setCard(info_, rubrics_, builder_);

    popup_ = new QMenu(grid_);
    popup_->setObjectName(QStringLiteral("PopupMenu_Favore"));
    copy_ = popup_->addAction(menuIcon(5), QStringLiteral("Копировать в буфер"));
    vg::browse::ListGrid::giveCopyKeys(copy_);
    copy_->setObjectName(QStringLiteral("Favore_Copy_Favore_To_Buffer"));
    delete_ = popup_->addAction(menuIcon(4), QStringLiteral("Удалить из избранного"));
    delete_->setObjectName(QStringLiteral("Menu_Delete_Favore"));
    grid_->setPopupMenu(popup_);
    // The menu's actions need a firm, so it stays off until showFirmCount() sees at least one row.
    grid_->setPopupAllowed(false);
}

void FavoritTab::connectControls() {
    // activated reports the user's choice only. setCurrentIndex() in fillSelector() and
    // selectByName() does not raise it, so selecting an item there does not read the list again.
    connect(combo_, &QComboBox::activated, this, guarded([this] { showChosenBookmark(); }));
    connect(clearButton_, &QToolButton::clicked, this, &FavoritTab::clearBookmarkClicked);
    connect(addButton_, &QToolButton::clicked, this, &FavoritTab::addBookmarkClicked);
    connect(removeButton_, &QToolButton::clicked, this, &FavoritTab::removeBookmarkClicked);
    connect(grid_, &vg::browse::ListGrid::currentRowChanged, this, [this](int) { switchOnCardTimer(); });
    // The filter sees the grid's keys before the grid does, which lets gridKeyDown() take Delete
    // for itself.
    grid_->installEventFilter(this);
    connect(copy_, &QAction::triggered, this, &FavoritTab::copyRequested);
    connect(delete_, &QAction::triggered, this, guarded([this] { removeCurrentFirm(); }));
}

// Wraps a handler so that a DbError goes out as failed() with its message and code. The result
// holds a pointer to this tab and must not be called after the tab is gone.
std::function<void()> FavoritTab::guarded(std::function<void()> handler) {
    return vg::data::guarded(std::move(handler),
                             [this](const vg::data::DbError& e) { emit failed(e.message(), e.code()); });
}

// Refills the selector and reports whether toSelect was among the bookmarks. It reads no firms, so
// the list needs a showBookmark() of its own. With bookmarks 0 and 5 and toSelect 9 the result is
// false, nothing is selected and currentFavoreId_ keeps its former value.
bool FavoritTab::fillSelector(const std::vector<Bookmark>& bookmarks, qint64 toSelect) {
    combo_->clear();
    bool selected = false;
    for (std::size_t i = 0; i < bookmarks.size(); ++i) {
        const Bookmark& b = bookmarks[i];
        // The ID travels as text in the item's data; the readers turn it back with toLongLong().
        combo_->insertItem(int(i), b.name, QString::number(b.id));
        if (b.id == toSelect) {
            combo_->setCurrentIndex(int(i));
            currentFavoreId_ = b.id;
            selected = true;
        }
    }
    // Qt selects the first item by itself when an empty combo box is filled, so the selection has
    // to be taken away explicitly.
    if (!selected)
        combo_->setCurrentIndex(-1);
    return selected;
}

// ID 0 is the default bookmark, which must always exist and so cannot be removed.
void FavoritTab::updateRemoveButton() { removeButton_->setEnabled(currentFavoreId_ != 0); }

void FavoritTab::showChosenBookmark() {
    rubrics_->clear();
    info_->clear();
    // With no item selected the data is empty and converts to 0, the default bookmark's ID.
    currentFavoreId_ = combo_->currentData().toString().toLongLong();
    showBookmark(currentFavoreId_, combo_->currentText());
    updateRemoveButton();
    // The grid is disabled when the bookmark has no firms and could not take the focus.
    if (grid_->isEnabled())
        grid_->setFocus(Qt::OtherFocusReason);
}

// Reads the bookmark's firms in two steps, IDs from the store and names from Firm. IDs 3 and 8
// give "in (3,8)"; a bookmark without firms gives "in ()", which SQLite accepts and no row
// matches. An ID that Firm does not hold gives no row, so the list can be shorter than the
// bookmark.
void FavoritTab::readList(qint64 id) {
    QStringList ids;
    for (qint64 firm : store_->firmIds(id))
        ids << QString::number(firm);
    selectFirms_.close();
    selectFirms_.setSql(QStringLiteral("SELECT ID,NAME FROM Firm Where id in (%1) ORDER BY NAME ASC")
                            .arg(ids.join(u',')));
    model_->runQuery();
}

void FavoritTab::setHeader(int rows) { model_->setNameHeader(vg::browse::FirmsTab::listHeader(rows)); }

void FavoritTab::showEmptyLabel() {
    vg::browse::showOverlayLabel(label_);
    label_->setGeometry(0, grid_->horizontalHeader()->height() + 8, grid_->width(), 150);
}

void FavoritTab::selectByName(qint64 id, const QString& name) {
    // Names equal but for letter case may belong to two bookmarks: the one shown wins.
    int match = -1;
    // With "Mine" as ID 4 and "mine" as ID 7, asking for 7 first notes index 0, then finds the
    // exact ID at index 1 and stops. An ID that fits neither leaves the first equal name selected,
    // and an unknown name leaves -1, no selection.
    for (int i = 0; i < combo_->count(); ++i) {
        if (combo_->itemText(i).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (combo_->itemData(i).toString().toLongLong() == id) {
            match = i;
            break;
        }
        if (match < 0)
            match = i;
    }
    combo_->setCurrentIndex(match);
}

void FavoritTab::showBookmark(qint64 id, const QString& name) {
    // Reading comes first because it can throw: the ID and the buttons then still belong to the
    // bookmark shown before, and the row count used below comes from the new result.
    readList(id);
    // The bookmark listed is the one a removal acts on.
    currentFavoreId_ = id;
    removeButton_->setEnabled(id != 0);
    showFirmCount(selectFirms_.rowCount());
    selectByName(id, name);
}

void FavoritTab::showFirmCount(int rows) {
    if (rows > 0) {
        grid_->setEnabled(true);
        label_->hide();
        // The new list may have another firm at the same row number. Without forgetting the row,
        // readFirm() would take the old card for the current one and skip it.
        frame_->forgetCardRow();
        switchOnCardTimer();
    } else {
        showEmptyLabel();
        clearCard();
        grid_->setEnabled(false);
    }
    setHeader(rows);
    clearButton_->setEnabled(rows > 0);
    grid_->setPopupAllowed(rows > 0);
    // Sent last, so that receivers find the header, the buttons and the grid already matching the
    // new list.
    emit listChanged();
}

void FavoritTab::tabShown() {
    if (grid_->isEnabled())
        grid_->setFocus(Qt::OtherFocusReason);
    // Forgetting the row makes the card be built again on each showing, even when the current row
    // has not changed.
    frame_->forgetCardRow();
    switchOnCardTimer();
}

void FavoritTab::switchOnCardTimer() { vg::data::switchOn(timerFavoreFirm_); }

void FavoritTab::clearCard() { frame_->clearCard(); }

void FavoritTab::readFirm() {
    // ensureCardCurrent() can call this while the timer is still waiting; stopping it saves a
    // second, needless tick.
    timerFavoreFirm_.stop();
    const int row = grid_->currentRow();
    // A card emptied by a key that did not move the row is built again for that row.
    if (row == 0 || selectFirms_.rowCount() == 0 || frame_->showsCardOf(row))
        return;
    // Rows count from 1 and 0 means no current row, which the check above has ruled out. newFirm()
    // goes out before the card is built and cardBuilt() after it; when the method returns early
    // neither is sent.
    const qint64 firmId = grid_->keyAt(row);
    emit newFirm();
    const vg::browse::CardResult card = frame_->buildCard(row, vg::browse::CardVariant::Favourites);
    if (card.bannerAddress != 0)
        emit firmBannerWanted(card.bannerAddress); // no skip check on this tab
    emit cardBuilt(firmId);
}

void FavoritTab::ensureCardCurrent() {
    // A copy may be asked for before the timer has ticked. If the cursor went from row 3 to row 7,
    // the card still stands for 3 and is built for 7 here at once.
    if (grid_->currentRow() != frame_->cardRow())
        readFirm();
}

std::optional<vg::browse::CardCopy> FavoritTab::cardToCopy() {
    ensureCardCurrent();
    return frame_->cardCopy();
}

void FavoritTab::removeCurrentFirm() {
    const int r = grid_->currentRow();
    if (r == 0 || !grid_->isEnabled())
        return;
    // The firm's ID has to be taken before readList() replaces the rows.
    const qint64 firm = grid_->keyAt(r);
    store_->remove(firm, currentFavoreId_);
    readList(currentFavoreId_);
    const int rows = selectFirms_.rowCount();
    if (rows > 0)
        grid_->setCurrentRow(std::min(r, rows), false);
    else
        combo_->setFocus(Qt::OtherFocusReason);
    showFirmCount(rows);
    if (status_)
        status_->show(FirmDeleted, QStringLiteral("Фирма удалена из избранного"));
}

bool FavoritTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_)
        return vg::browse::ListCardFrame::takeListKey(event, [this](QKeyEvent* key) { return gridKeyDown(key); });
    return QWidget::eventFilter(watched, event);
}

bool FavoritTab::gridKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        // This runs from an event filter, and Qt does not support exceptions passing through its
        // event handling, so the removal is wrapped and called on the spot.
        guarded([this] { removeCurrentFirm(); })();
        return true;
    }
    // A key can empty the card without moving the row, such as Up on the first row. No row change
    // then starts the timer, so it is switched on here.
    if (frame_->emptyCardOnNavigation(event, *grid_, *typeAhead_))
        switchOnCardTimer();
    // The key is left to the grid, which does the actual moving.
    return false;
}

// The IDs in the order of the list, by name, read from the open result without asking the store
// again. A closed query or one without an ID column gives an empty list.
QList<qint64> FavoritTab::firmIds() const {
    QList<qint64> ids;
    const int idColumn = selectFirms_.fieldIndex(u"ID");
    if (!selectFirms_.isOpen() || idColumn < 0)
        return ids;
    ids.reserve(selectFirms_.rowCount());
    for (int row = 1; row <= selectFirms_.rowCount(); ++row)
        ids.append(selectFirms_.integerAt(row, idColumn));
    return ids;
}

} // namespace vg::favourites
