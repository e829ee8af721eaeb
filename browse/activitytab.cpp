/*
 * Keeps three views in step: a list of rubrics, the firms filed under the chosen rubric and a card
 * of the chosen firm. Moving in the rubric list starts a timer; its tick has a worker read the
 * firms, and their arrival fills the firm list and builds the card. A rubric search runs on a
 * second worker, and its result replaces the rubric list while the full one is put aside for the
 * cancel. Both switches go through applyState, which forgets the last row read so that the firms
 * are read anew. openLists installs the hooks that reload the grids, so it has to come before the
 * lists are used.
 */
#include "browse/activitytab.h"

#include "browse/firmstab.h"
#include "browse/icons.h"
#include "browse/listgrid.h"
#include "browse/listmodel.h"
#include "browse/overlay.h"
#include "browse/searchbar.h"
#include "browse/typeahead.h"
#include "data/backgroundquery.h"
#include "data/dberror.h"
#include "data/handlerguard.h"
#include "data/timers.h"

#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace vg::browse {
namespace {

const QString kAllRubrics = QStringLiteral("SELECT ID, NAME, PARENT_ID FROM ACTIVITY Order by name asc");
// Shared by runSearch, which sends it to the worker, and searchArrived, which gives it to the
// rubric query along with the worker's rows, so that statement and rows match.
const QString kRubricSearch = QStringLiteral(
    "SELECT ID, NAME, PARENT_ID FROM ACTIVITY Where name like :NAME Order by name asc");
constexpr int kRubricInterval = 200;

// The card's caption starts with blanks that make room for an icon: the icon sits there.
void placeCaptionIcon(QGroupBox* box, QLabel* icon) {
    // The style alone knows where it draws the caption, so the box's own title, alignment and
    // frame are described to it and it is asked for the label's rectangle.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.lineWidth = 1;
    const QRect caption = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    const QSize size = icon->sizeHint();
    // Centred on the caption's height: with the caption's left at 8, its centre at y = 10 and a 16
    // by 16 icon, the icon lands at x = 10, y = 2.
    icon->setGeometry(caption.left() + 2, caption.center().y() - size.height() / 2, size.width(), size.height());
    icon->raise();
}

} // namespace

// rubricHeader(12) gives "Виды деятельности (12)". The number is the row count of the list shown,
// so a search result counts its matches only.
QString ActivityTab::rubricHeader(int rows) { return QStringLiteral("Виды деятельности (%1)").arg(rows); }

ActivityTab::ActivityTab(vg::data::Connection& base, TypeAheadState& typeAhead, QWidget* parent)
    : QWidget(parent), rubricQuery_(base, QStringLiteral("Query_Main_ACTIVITY")),
      firmQuery_(base, QStringLiteral("Query_Activity_Firms")),
      searchWorker_(std::make_unique<vg::data::BackgroundQuery>(base)),
      firmWorker_(std::make_unique<vg::data::BackgroundQuery>(base)), builder_(base) {
    setObjectName(QStringLiteral("Activity_Tab"));
    rubricQuery_.setSql(QStringList{QStringLiteral("SELECT ID, NAME, PARENT_ID"), QStringLiteral("FROM ACTIVITY"),
                                    QStringLiteral("ORDER BY NAME ASC")});
    // The join goes from rubric to address to firm, so a firm with three addresses under one
    // rubric would come out three times; DISTINCT leaves it once.
    firmQuery_.setSql(QStringList{QStringLiteral("SELECT DISTINCT(FIRM.ID), FIRM.NAME AS FIRM_NAME"),
                                  QStringLiteral("FROM ADDRESS_ACTIVITY, ADDRESS,FIRM"),
                                  QStringLiteral("WHERE ADDRESS_ACTIVITY.ACTIVITY_ID = :ACTIVITY "),
                                  QStringLiteral("AND ADDRESS_ACTIVITY.ADDRESS_ID = ADDRESS.ID"),
                                  QStringLiteral("AND FIRM.ID = ADDRESS.FIRM_ID"),
                                  QStringLiteral("ORDER BY FIRM.NAME ASC")});
    // A child, found by its name like the controls; a member, it leaves before the children go.
    timerActivity_.setParent(this);
    timerActivity_.setObjectName(QStringLiteral("Timer_Activity"));
    timerActivity_.setInterval(kRubricInterval);
    timerActivity_.setSingleShot(true);
    // The tick may start a read or build a card, so it runs guarded: a failing statement ends in
    // failed() instead of leaving the slot as an exception.
    connect(&timerActivity_, &QTimer::timeout, this, guarded([this] { readActivityLater(); }));
    connect(searchWorker_.get(), &vg::data::BackgroundQuery::resultReady, this,
            [this] { searchArrived(searchWorker_->takeResult()); });
    connect(searchWorker_.get(), &vg::data::BackgroundQuery::failed, this, &ActivityTab::searchFailed);
    connect(firmWorker_.get(), &vg::data::BackgroundQuery::resultReady, this,
            [this] { firmsArrived(firmWorker_->takeResult()); });
    connect(firmWorker_.get(), &vg::data::BackgroundQuery::failed, this, &ActivityTab::firmsFailed);

    // Has to come first: it creates the frame and both grids, which the type-ahead set-up
    // dereferences and connectControls connects.
    buildLayout();
    rubricTypeAhead_ = frame_->addTypeAhead(*rubricGrid_, typeAhead,
                                            {QStringLiteral("Panel_Activity_For_Label"),
                                             QStringLiteral("Label_Activity_First_Keys"),
                                             QStringLiteral("Small_Activity_Image_2")});
    connect(rubricTypeAhead_, &TypeAhead::jumped, this, &ActivityTab::switchOnRubricTimer);
    firmTypeAhead_ = frame_->addTypeAhead(*firmGrid_, typeAhead,
                                          {QStringLiteral("Panel_Firms_Activity_For_Label"),
                                           QStringLiteral("Label_Firms_Activity_First_Keys"),
                                           QStringLiteral("Small_Firms_Activity_Image_2")});
    // A jump in the firm list builds the card at once, while a jump in the rubric list only starts
    // the timer, because each rubric read costs a query.
    connect(firmTypeAhead_, &TypeAhead::jumped, this, guarded([this] { firmSelectionChanged(); }));
    connectControls();
}

ActivityTab::~ActivityTab() {
    // Joined first: no result arrives once the tab is going.
    searchWorker_.reset();
    firmWorker_.reset();
}

void ActivityTab::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new ListCardFrame({QStringLiteral("Splitter_Activitys_Vert"), QString(),
                                QStringLiteral("Grid_Activity"), QStringLiteral("Banner_Panel2")},
                               this);
    layout->addWidget(frame_);
    QWidget* left = frame_->listPane();
    searchBar_ = new SearchBar(QStringLiteral("Поиск по рубрике"),
                               {QStringLiteral("Activity_Small_Panel"), QStringLiteral("Find_edit_Activity"),
                                QStringLiteral("Search_Button_Activity"),
                                QStringLiteral("Image_Clear_Activity_Field")},
                               left);
    frame_->setBar(searchBar_);
    rubricGrid_ = frame_->list();
    rubricModel_ = new ListModel(rubricQuery_,
                                 {{QStringLiteral("NAME"), 80, false},
                                  {QStringLiteral("ID"), 0, true},
                                  {QStringLiteral("PARENT_ID"), 0, true}},
                                 rubricGrid_);
    rubricModel_->setNameHeader(QStringLiteral("Виды деятельности"));
    rubricGrid_->setListModel(rubricModel_);
    labelNothing_ = makeOverlayLabel(QStringLiteral("Label_Nothing_Activity"),
                                     QStringLiteral("По данному запросу ничего не найдено!"), rubricGrid_);

    // Created without a parent; setCardPane below hands it to the frame once both of its halves
    // are in place.
    auto* right = new QSplitter(Qt::Vertical);
    firmGrid_ = new ListGrid(right);
    firmGrid_->setObjectName(QStringLiteral("Grid_Firms_Activity"));
    firmModel_ = new ListModel(firmQuery_,
                               {{QStringLiteral("FIRM_NAME"), 100, false}, {QStringLiteral("ID"), 0, true}},
                               firmGrid_);
    firmModel_->setNameHeader(QStringLiteral("Наименование предприятия"));
    firmGrid_->setListModel(firmModel_);
    labelNoFirms_ = makeOverlayLabel(QStringLiteral("Label_No_Firms"),
                                     QStringLiteral("Фирм с выбранной рубрикой не найдено!"), firmGrid_);
    auto* box = new QGroupBox(QStringLiteral("         Адреса / Телефоны / E-mail / WWW  "), right);
    box->setObjectName(QStringLiteral("Group_Info_Activity_Firms"));
    auto* boxIcon = new QLabel(box);
    boxIcon->setObjectName(QStringLiteral("Image_Group_Info_Activity_Firms"));
    boxIcon->setPixmap(cardIcon(AddressIcon).pixmap(QSize(16, 16), boxIcon->devicePixelRatioF()));
    followLayout(boxIcon, {box}, [box, boxIcon] { placeCaptionIcon(box, boxIcon); });
    auto* boxLayout = new QVBoxLayout(box);
    info_ = new CardTree(box);
    info_->setObjectName(QStringLiteral("INFO_TreeView_Activity_Firms"));
    boxLayout->addWidget(info_);
    right->setStretchFactor(0, 1);
    right->setStretchFactor(1, 1);
    frame_->setCardPane(right);
    frame_->setCard(info_, nullptr, builder_, firmGrid_);
    // The rubric pane keeps its width (the banner's); every further pixel of the window goes
    // to the firm names and addresses.
    frame_->keepListPaneWidth();

    rubricMenu_ = new QMenu(rubricGrid_);
    rubricMenu_->setObjectName(QStringLiteral("PopupMenu_Activity"));
    rubricGrid_->setPopupMenu(rubricMenu_);
    firmMenu_ = new QMenu(firmGrid_);
    firmMenu_->setObjectName(QStringLiteral("PopupMenu_Activity_Firms"));
    copy_ = firmMenu_->addAction(QStringLiteral("Копировать в буфер"));
    ListGrid::giveCopyKeys(copy_);
    copy_->setObjectName(QStringLiteral("MenuCopyActivityFirm"));
    firmGrid_->setPopupMenu(firmMenu_);
}

void ActivityTab::connectControls() {
    // Guarded because a click can end in showFullRubricList, which may run a statement on this
    // thread.
    connect(searchBar_, &SearchBar::clicked, this, guarded([this] { searchButtonClick(); }));
    // Needs no guard: it only starts the timer, and the work that can fail is done in the guarded
    // tick.
    connect(rubricGrid_, &ListGrid::currentRowChanged, this, [this](int) { switchOnRubricTimer(); });
    connect(firmGrid_, &ListGrid::currentRowChanged, this, guarded([this] { firmSelectionChanged(); }));
    rubricGrid_->installEventFilter(this);
    firmGrid_->installEventFilter(this);
    connect(copy_, &QAction::triggered, this, &ActivityTab::copyRequested);
    searchBar_->edit()->installEventFilter(this);
}

bool ActivityTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rubricGrid_)
        return ListCardFrame::takeListKey(event, [this](QKeyEvent* key) { return rubricKeyDown(key); });
    if (watched == firmGrid_)
        return ListCardFrame::takeListKey(event, [this](QKeyEvent* key) { return firmKeyDown(key); });
    // The search box is looked at only while a search runs; otherwise its keys go on untouched.
    // The text searched for is passed along because the box may hold something else by now.
    if (watched == searchBar_->edit() && searchRunning() &&
        searchBar_->takeKeyWhileRunning(event, runningText_, [this] { stopSearch(); },
                                        [this] { runSearch(); }))
        return true;
    return QWidget::eventFilter(watched, event);
}

void ActivityTab::openLists() {
    // The hooks go in before the first runQuery, so that this very first open already fills the
    // grids.
    rubricQuery_.setAfterOpen([this](vg::data::Query&) { rubricModel_->reload(); });
    firmQuery_.setAfterOpen([this](vg::data::Query&) { firmModel_->reload(); });
    rubricModel_->runQuery();
    // Set after the query has run, since the row count is not known before.
    rubricModel_->setNameHeader(rubricHeader(rubricQuery_.rowCount()));
    firmModel_->runQuery(); // ACTIVITY unset: the firm list starts empty
}

void ActivityTab::tabShown() {
    if (rubricGrid_->isEnabled())
        rubricGrid_->setFocus(Qt::OtherFocusReason);
}

// The tick carries no row: readActivityLater takes whichever is current when it fires. With moves
// at 0, 80 and 160 ms the timer started by the first is left running, and one read at about 200 ms
// serves the last row.
void ActivityTab::switchOnRubricTimer() { vg::data::switchOn(timerActivity_); }

std::function<void()> ActivityTab::guarded(std::function<void()> handler) {
    // The namespace has to be spelled out, as a bare guarded would find this member instead. The
    // handler returned holds this, so it must not be called after the tab is gone; connections
    // that name the tab as their context end with it.
    return vg::data::guarded(std::move(handler), [this](const QString& message) { emit failed(message); });
}

void ActivityTab::clearCard() { frame_->clearCard(); }

// Does not wait for firms still being read: the card is that of the firm list as it stands now.
std::optional<CardCopy> ActivityTab::cardToCopy() {
    ensureCardCurrent();
    return frame_->cardCopy();
}

void ActivityTab::readActivityLater() {
    // applyState and readActivity call this directly too, so a tick may still be pending; it would
    // only repeat this read.
    timerActivity_.stop();
    // An empty list still stands on its one blank row, which reads as rubric 0.
    const bool empty = rubricGrid_->rowCount() == 0;
    // Row 1 stands for the blank row, so an empty list differs from the reset value 0 and is read
    // once, as rubric 0. A second call finds 1 == 1 and starts nothing.
    const int row = empty ? 1 : rubricGrid_->currentRow();
    if (row == lastActivityRow_) {
        // While firms are on their way the card is left alone, because firmsArrived builds the new
        // one.
        if (!firmsLoading())
            firmSelectionChanged(); // rebuilds a card a key emptied without moving the row
        return;
    }
    // Noted when the read starts, not when it arrives, so a further tick on the same row does not
    // start the read again. applyState sets it to 0 to force a read even where the row number
    // stays the same.
    lastActivityRow_ = row;
    const qint64 rubricId = empty ? 0 : rubricGrid_->keyAt(row);
    emit rubricChosen(rubricId);
    showRubricFirms(rubricId);
}

void ActivityTab::readActivity() {
    readActivityLater();
    finishFirms();
}

void ActivityTab::showRubricFirms(qint64 rubricId) {
    // The firms shown stay live until the rubric's arrive; a newer rubric supersedes.
    loadingRubric_ = rubricId;
    firmWorker_->start(firmQuery_.sql(), {{QStringLiteral("ACTIVITY"), QString::number(rubricId)}},
                       firmQuery_.rowLimit());
}

bool ActivityTab::firmsLoading() const { return firmWorker_->isRunning(); }

void ActivityTab::finishFirms() { firmWorker_->finish(); }

void ActivityTab::firmsArrived(vg::data::Query::Result&& result) {
    firmQuery_.close();
    firmQuery_.setParam(QStringLiteral("ACTIVITY"), loadingRubric_);
    firmQuery_.adoptResult(std::move(result));
    const int rows = firmQuery_.rowCount();
    if (rows > 0) {
        // Rows are compared by number: row 1 of the new list is another firm than row 1 of the
        // old, yet without this its card could pass for the one shown and firmSelectionChanged
        // would skip it.
        frame_->forgetCardRow();
        // Must come before firmSelectionChanged, which builds nothing for a disabled list. The
        // list is disabled when the previous rubric had no firms.
        if (!firmGrid_->isEnabled())
            firmGrid_->setEnabled(true);
        firmModel_->setNameHeader(FirmsTab::listHeader(rows));
        clearCard();
        firmSelectionChanged();
        labelNoFirms_->hide();
    } else {
        // Besides greying the list, this keeps firmSelectionChanged from building a card for the
        // blank row.
        firmGrid_->setEnabled(false);
        firmModel_->setNameHeader(FirmsTab::listHeader(0));
        clearCard();
        showOverlayLabel(labelNoFirms_);
    }
    emit listChanged();
}

void ActivityTab::firmsFailed(const QString& message) {
    // As a failed statement leaves a list: closed, none of its rows shown.
    firmQuery_.close();
    // Nothing is opened here, so the after-open hook cannot be relied on and the model is reloaded
    // by hand.
    firmModel_->reload();
    clearCard();
    emit listChanged();
    emit failed(message);
}

// Cheap to call at any time: it does nothing without a current row (0), with a disabled list or
// when this row's card already stands. Key handlers, the timer and cardToCopy rely on that.
void ActivityTab::firmSelectionChanged() {
    const int row = firmGrid_->currentRow();
    if (row == 0 || !firmGrid_->isEnabled() || frame_->showsCardOf(row))
        return;
    frame_->buildCard(row, CardVariant::RubricFirms);
    emit cardBuilt(firmGrid_->keyAt(row));
}

void ActivityTab::activateList() {
    // An enabled list is left alone, so calling this again does not disturb its selection.
    if (rubricGrid_->isEnabled())
        return;
    rubricGrid_->setEnabled(true);
    rubricGrid_->reselectCurrent();
    labelNothing_->hide();
}

void ActivityTab::searchButtonClick() {
    // Asked before the face: a running search already shows the cancel face, and going by that
    // alone would put the full list back and read its firms again, though the list was never
    // replaced.
    if (searchRunning())
        stopSearch();
    else if (searchBar_->face() == SearchBar::Face::Search)
        runSearch();
    else
        cancelSearch();
}

void ActivityTab::runSearch() {
    // Bound, not spliced: "%" and "_" keep their LIKE meaning and a quote matches itself. The
    // full list stays shown and live until the result arrives; the cancel face stops it.
    runningText_ = searchBar_->edit()->text();
    searchBar_->setFace(SearchBar::Face::Cancel);
    searchWorker_->start(kRubricSearch, {{QStringLiteral("NAME"), u'%' + runningText_ + u'%'}},
                         rubricQuery_.rowLimit());
}

bool ActivityTab::searchRunning() const { return searchWorker_->isRunning(); }

void ActivityTab::stopSearch() {
    // Callers need not check first: cancelSearch calls this whether or not a search is running.
    if (!searchRunning())
        return;
    searchWorker_->stop();
    searchBar_->setFace(SearchBar::Face::Search);
    searchBar_->updateButton();
}

void ActivityTab::searchFailed(const QString& message) {
    // The list was never replaced: it stays.
    searchBar_->setFace(SearchBar::Face::Search);
    searchBar_->updateButton();
    emit failed(message);
}

void ActivityTab::searchArrived(vg::data::Query::Result&& result) {
    // The full list is put aside for the cancel; a search starts only from it.
    if (!allRubrics_ && rubricQuery_.isOpen() && state_ == ListState::Full)
        allRubrics_ = std::make_unique<vg::data::Query::Result>(rubricQuery_.takeResult());
    rubricQuery_.close();
    rubricQuery_.setSql(kRubricSearch);
    rubricQuery_.clearParams();
    rubricQuery_.setParam(QStringLiteral("NAME"), u'%' + runningText_ + u'%');
    rubricQuery_.adoptResult(std::move(result));
    // The old state is passed by value, so it survives applyState overwriting state_ at its start.
    applyState(rubricQuery_.rowCount() > 0 ? ListState::Found : ListState::NothingFound, state_);
}

void ActivityTab::applyState(ListState state, ListState from) {
    state_ = state;
    switch (state) {
    case ListState::Full:
    case ListState::Loading:
        labelNothing_->hide();
        activateList();
        searchBar_->showListState(state);
        timerActivity_.stop();
        // The current row number may be the same as before while the list under it has changed; 0
        // matches no row, so the firms are read in any case.
        lastActivityRow_ = 0;
        emit listChanged();
        rubricModel_->setNameHeader(rubricHeader(rubricQuery_.rowCount()));
        readActivityLater();
        // Back from nothing found the box takes the focus, for another try.
        if (from == ListState::NothingFound)
            searchBar_->edit()->setFocus(Qt::OtherFocusReason);
        else
            rubricGrid_->setFocus(Qt::OtherFocusReason);
        break;
    case ListState::Found:
        activateList();
        searchBar_->showListState(state);
        rubricModel_->setNameHeader(rubricHeader(rubricQuery_.rowCount()));
        rubricGrid_->setFocus(Qt::OtherFocusReason);
        timerActivity_.stop();
        lastActivityRow_ = 0;
        emit listChanged();
        readActivityLater();
        break;
    case ListState::NothingFound:
        searchBar_->showListState(state);
        rubricModel_->setNameHeader(rubricHeader(0));
        rubricGrid_->setEnabled(false);
        showOverlayLabel(labelNothing_);
        // The old firm's card goes at once; the firm list itself follows with the tick below.
        clearCard();
        lastActivityRow_ = 0;
        // The tick finds no rows and so asks for the firms of rubric 0, which replaces the firms
        // left from the last rubric.
        switchOnRubricTimer();
        break;
    }
}

void ActivityTab::showFullRubricList() {
    rubricQuery_.close();
    rubricQuery_.clearParams();
    // Putting the kept rows back needs no statement, so a cancel is immediate and cannot fail on
    // the database here.
    if (allRubrics_) {
        rubricQuery_.adoptResult(std::move(*allRubrics_));
        // Has to be emptied: searchArrived puts the full list aside only when this is null, so a
        // leftover would leave the next cancel with rows already moved away.
        allRubrics_.reset();
        return;
    }
    // With nothing put aside the list is read again on this thread. The statement is set first
    // because the query may still hold the search's.
    rubricQuery_.setSql(kAllRubrics);
    rubricModel_->runQuery();
}

bool ActivityTab::showRubric(qint64 rubricId) {
    // The matches of a search may not include the wanted rubric, so the full list is brought back
    // before looking.
    if (state_ == ListState::Found || state_ == ListState::NothingFound)
        cancelSearch();
    // Rows count from 1 up to and including rowCount(); 0 stands for no row.
    for (int row = 1; row <= rubricGrid_->rowCount(); ++row) {
        if (rubricGrid_->keyAt(row) == rubricId) {
            // Only the selection moves here. The row change starts the timer, so the rubric's
            // firms are not there yet on return; readActivity is for a caller that needs them.
            rubricGrid_->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

void ActivityTab::cancelSearch() {
    stopSearch();
    // Saved before applyState: coming from nothing found, the focus goes to the search box,
    // otherwise to the list.
    const ListState from = state_;
    showFullRubricList();
    applyState(ListState::Full, from);
}

bool ActivityTab::rubricKeyDown(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter moves on to the search box and is reported as handled even when that box is
        // disabled, so the grid never acts on it.
        if (searchBar_->edit()->isEnabled())
            searchBar_->edit()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (key == Qt::Key_Escape) {
        // One press undoes one thing: it stops a running search, or else leaves the matches found.
        // The key still goes on to the grid.
        if (searchRunning())
            stopSearch();
        else if (state_ == ListState::Found)
            guarded([this] { cancelSearch(); })();
        return false;
    }
    // The timer is started even when the key cannot move the row, as with Up on the first one: the
    // tick then finds the row unchanged and builds the emptied card again.
    if (frame_->emptyCardOnNavigation(event, *rubricGrid_, *rubricTypeAhead_))
        switchOnRubricTimer();
    return false;
}

bool ActivityTab::firmKeyDown(QKeyEvent* event) {
    // False means the card was not emptied, so there is nothing to rebuild and the key simply goes
    // on to the grid.
    if (!frame_->emptyCardOnNavigation(event, *firmGrid_, *firmTypeAhead_))
        return false;
    // The row has not moved yet; the grid's own change builds the next card. Once the key is
    // handled, a card it emptied without moving the row is built again.
    QTimer::singleShot(0, this, guarded([this] { firmSelectionChanged(); }));
    return false;
}

} // namespace vg::browse
