#include "browse/firmstab.h"

#include "browse/cardtext.h"
#include "browse/htmlpage.h"
#include "browse/pagebrowser.h"
#include "browse/listgrid.h"
#include "browse/listmodel.h"
#include "browse/overlay.h"
#include "browse/searchbar.h"
#include "browse/suggestionpopup.h"
#include "browse/typeahead.h"
#include "data/backgroundquery.h"
#include "data/cp1251.h"
#include "data/dberror.h"
#include "data/handlerguard.h"
#include "data/substringindex.h"
#include "data/trigramindex.h"
#include "data/timers.h"
#include "map/gisviewer.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QProgressBar>
#include <algorithm>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace vg::browse {
namespace {

Q_LOGGING_CATEGORY(lcFirms, "vg.browse.firms")

const QString kFullList = QStringLiteral("SELECT ID, NAME, HTML_BOOL From FIRM Order by name asc");
const QString kSearch = QStringLiteral(
    "SELECT FIRM.ID, FIRM.NAME, FIRM.HTML_BOOL From FIRM LEFT OUTER JOIN NOTE ON "
    "(FIRM.NOTE_ID=NOTE.id) Where FIRM.name like :NAME Or NOTE.Name Like :NAME "
    "Order by FIRM.name asc");
// The same statement over the candidates of the substring index (generated numbers only).
const QString kSearchAmong = QStringLiteral(
    "SELECT FIRM.ID, FIRM.NAME, FIRM.HTML_BOOL From FIRM LEFT OUTER JOIN NOTE ON "
    "(FIRM.NOTE_ID=NOTE.id) Where %1 And (FIRM.name like :NAME Or NOTE.Name Like :NAME) "
    "Order by FIRM.name asc, FIRM.ID asc");

const QString kOpenList = QStringLiteral("SELECT ID,NAME, HTML_BOOL\nFROM FIRM\nORDER BY NAME ASC");
const QString kCount = QStringLiteral("SELECT COUNT(*) FROM FIRM");
const QString kFirmName = QStringLiteral("SELECT NAME FROM FIRM WHERE ID = :ID");
// Keys typed while the rest of the list is read wait for it, up to this many.
constexpr std::size_t kMaxHeldKeys = 64;

bool isFullList(const vg::data::Query& q) {
    return q.isOpen() && (q.sql() == kFullList || q.sql() == kOpenList);
}

constexpr int kCardInterval = 100;
constexpr int kCardIntervalWithMap = 250;

} // namespace

QString FirmsTab::listHeader(int rows) {
    return QStringLiteral("Наименование предприятия (%1)").arg(rows);
}

FirmsTab::FirmsTab(vg::data::Connection& base, TypeAheadState& typeAhead, QWidget* parent)
    : QWidget(parent), queryMain_(base, QStringLiteral("Query_Main")),
      worker_(std::make_unique<vg::data::BackgroundQuery>(base)),
      loader_(std::make_unique<vg::data::BackgroundQuery>(base)),
      substrings_(std::make_unique<vg::data::SubstringIndex>(base)), builder_(base) {
    substrings_->startOnFirstShow(this);
    setObjectName(QStringLiteral("Firms_Tab"));
    queryMain_.setSql(kOpenList);
    // A child, found by its name like the controls; a member, it leaves before the children go.
    timerFirm_.setParent(this);
    timerFirm_.setObjectName(QStringLiteral("Timer_Firm"));
    timerFirm_.setInterval(kCardInterval);
    timerFirm_.setSingleShot(true);
    connect(&timerFirm_, &QTimer::timeout, this, guarded([this] { readFirm(); }));

    buildLayout();
    typeAhead_ = frame_->addTypeAhead(*grid_, typeAhead,
                                      {QStringLiteral("Panel_For_Label"), QStringLiteral("Label_First_Keys"),
                                       QStringLiteral("Small_Image_2")});
    connect(typeAhead_, &TypeAhead::jumped, this, &FirmsTab::switchOnCardTimer);
    // The map takes its entries as soon as the addresses are read, before the e-mail and web.
    builder_.afterAddresses = [this](const MapAddresses& addresses) {
        mapAddresses_ = addresses;
        emit mapAddressesReady(mapAddresses_);
    };
    using vg::data::BackgroundQuery;
    connect(worker_.get(), &BackgroundQuery::resultReady, this, [this] {
        if (auto arrived = std::exchange(advancedArrived_, {}))
            arrived(worker_->takeResult());
        else
            searchFinished(worker_->takeResult());
    });
    connect(worker_.get(), &BackgroundQuery::failed, this, [this](const QString& message) {
        if (std::exchange(advancedArrived_, {}))
            advancedSearchFailed(message);
        else
            searchFailed(message);
    });
    connect(loader_.get(), &BackgroundQuery::resultReady, this, [this] { fullListArrived(loader_->takeResult()); });
    connect(loader_.get(), &BackgroundQuery::failed, this, &FirmsTab::fullListFailed);
    connectControls();
}

FirmsTab::~FirmsTab() {
    // Joins the workers: no result arrives once the tab is going.
    loader_.reset();
    worker_.reset();
}

void FirmsTab::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new ListCardFrame({QStringLiteral("Splitter_Firms_Vert"), QString(), QStringLiteral("Grid_Ort"),
                                QStringLiteral("Banner_Panel")},
                               this);
    layout->addWidget(frame_);
    searchBar_ = new SearchBar(QStringLiteral("Поиск по наименованию"),
                               {QStringLiteral("Search_Panel"), QStringLiteral("Find_edit"),
                                QStringLiteral("Search_Button"), QStringLiteral("Image_Clear_Field")},
                               frame_->listPane());
    frame_->setBar(searchBar_);

    grid_ = frame_->list();
    model_ = new ListModel(queryMain_,
                           {{QStringLiteral("NAME"), 100, false},
                            {QStringLiteral("ID"), 0, true},
                            {QStringLiteral("HTML_BOOL"), 0, true}},
                           grid_);
    model_->setPageFlagField(QStringLiteral("HTML_BOOL"));
    model_->setNameHeader(QStringLiteral("Наименование предприятия"));
    grid_->setListModel(model_);

    labelNothing_ = makeOverlayLabel(QStringLiteral("Label_Nothing"),
                                 QStringLiteral("По данному запросу ничего не найдено!"), grid_);
    progress_ = new QProgressBar(grid_);
    progress_->setObjectName(QStringLiteral("Progress_For_Grid"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setFixedSize(140, std::max(20, progress_->sizeHint().height())); // taller for a large font
    progress_->hide();

    pages_ = new QTabWidget;
    pages_->setObjectName(QStringLiteral("Additional_Panel"));
    infoPage_ = new QWidget;
    infoPage_->setObjectName(QStringLiteral("Tab_INF"));
    auto* infoLayout = new QVBoxLayout(infoPage_);
    infoLayout->setContentsMargins(2, 2, 2, 2);
    auto* cardSplit = new QSplitter(Qt::Vertical, infoPage_);
    auto* infoBox = new QGroupBox(QStringLiteral("Адреса / Телефоны / E-mail / WWW"), cardSplit);
    infoBox->setObjectName(QStringLiteral("Panel_For_Group_Info"));
    auto* infoBoxLayout = new QVBoxLayout(infoBox);
    info_ = new CardTree(infoBox);
    info_->setObjectName(QStringLiteral("INFO_TreeView"));
    infoBoxLayout->addWidget(info_);
    auto* rubricBox = new QGroupBox(QStringLiteral("Виды деятельности"), cardSplit);
    auto* rubricBoxLayout = new QVBoxLayout(rubricBox);
    rubrics_ = new CardTree(rubricBox);
    rubrics_->setObjectName(QStringLiteral("ACTIVITY_TreeView"));
    rubricBoxLayout->addWidget(rubrics_);
    cardSplit->setStretchFactor(0, 3);
    cardSplit->setStretchFactor(1, 1);
    infoLayout->addWidget(cardSplit);
    pages_->addTab(infoPage_, QStringLiteral("Информация"));

    mapPage_ = new QWidget;
    mapPage_->setObjectName(QStringLiteral("Tab_MAP"));
    auto* mapLayout = new QVBoxLayout(mapPage_);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    pages_->addTab(mapPage_, QStringLiteral("Схема города"));

    extraPage_ = new QWidget;
    extraPage_->setObjectName(QStringLiteral("Tab2"));
    auto* extraLayout = new QVBoxLayout(extraPage_);
    noHtml_ = new QLabel(QStringLiteral("Дополнительная информация\nпо данному предприятию отсутствует"),
                         extraPage_);
    noHtml_->setObjectName(QStringLiteral("No_HTML"));
    noHtml_->setAlignment(Qt::AlignCenter);
    extraLayout->addWidget(noHtml_);
    browser_ = new PageBrowser(extraPage_);
    browser_->setObjectName(QStringLiteral("Web_Browser"));
    browser_->setOpenLinks(false);
    browser_->hide();
    extraLayout->addWidget(browser_, 1);
    pages_->addTab(extraPage_, QStringLiteral("Доп. информация"));
    pages_->setTabVisible(2, false);
    frame_->setCardPane(pages_);
    frame_->setCard(info_, rubrics_, builder_);

    popup_ = new QMenu(grid_);
    popup_->setObjectName(QStringLiteral("PopupMenu_Main"));
    copy_ = popup_->addAction(QStringLiteral("Копировать в буфер"));
    ListGrid::giveCopyKeys(copy_);
    copy_->setObjectName(QStringLiteral("Copy"));
    grid_->setPopupMenu(popup_);
}

void FirmsTab::connectSuggestions() {
    // Made after the box's own filter, so that it sees the box's keys first.
    suggestions_ = new SuggestionPopup(searchBar_->edit(), queryMain_.connection(),
                                       [this] { return substrings_->suggestions(); }, this);
    connect(suggestions_, &SuggestionPopup::firmChosen, this, [this](qint64 id) {
        guarded([this, id] {
            if (showFirmInList(id) && grid_->isEnabled())
                grid_->setFocus(Qt::OtherFocusReason);
        })();
    });
    connect(suggestions_, &SuggestionPopup::rubricChosen, this, &FirmsTab::rubricWanted);
    connect(suggestions_, &SuggestionPopup::streetChosen, this, &FirmsTab::streetWanted);
    connect(suggestions_, &SuggestionPopup::failed, this, &FirmsTab::failed);
}

void FirmsTab::connectControls() {
    connect(searchBar_, &SearchBar::clicked, this, guarded([this] { searchButtonClick(); }));
    searchBar_->edit()->installEventFilter(this);
    connectSuggestions();
    grid_->installEventFilter(this);
    connect(grid_, &ListGrid::currentRowChanged, &lifetime_, [this](int) { switchOnCardTimer(); });
    // The typing was cut off; a click is the newer intent.
    connect(grid_, &ListGrid::focusLeft, &lifetime_, [this] { heldKeys_.clear(); });
    connect(grid_, &ListGrid::mousePressed, &lifetime_, [this] { heldKeys_.clear(); });
    connect(grid_, &ListGrid::mouseMoved, &lifetime_, [this] { gridMouseMove(); });
    connect(info_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (CardTree::kindOf(item) == NodeKind::Address)
            emit addressDoubleClicked();
    });
    connect(pages_, &QTabWidget::currentChanged, this, [this] {
        timerFirm_.setInterval(isMapPageShown() ? kCardIntervalWithMap : kCardInterval);
        emit cardPageChanged();
    });
    connect(copy_, &QAction::triggered, this, &FirmsTab::copyRequested);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const QUrl target = linkTarget(url.toString());
        if (target.isValid() && opener_)
            opener_(target);
    });
    opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void FirmsTab::setLinkOpener(const LinkOpener& opener) {
    opener_ = opener;
    info_->setLinkOpener(opener);
    rubrics_->setLinkOpener(opener);
}

bool FirmsTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_)
        return ListCardFrame::takeListKey(event, [this](QKeyEvent* key) { return gridKeyDown(key); });
    if (watched == searchBar_->edit() && searchRunning() &&
        searchBar_->takeKeyWhileRunning(event, runningText_, [this] { stopSearch(); },
                                        [this] { runSearch(); }))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool FirmsTab::isMapPageShown() const { return pages_->currentWidget() == mapPage_; }

void FirmsTab::setMapView(QWidget* view) { mapPage_->layout()->addWidget(view); }

void FirmsTab::showInfoPage() { pages_->setCurrentWidget(infoPage_); }

void FirmsTab::showMapPage() { pages_->setCurrentWidget(mapPage_); }

ListedFirm FirmsTab::currentFirm() const { return frame_->currentFirm(); }

std::optional<CardCopy> FirmsTab::cardToCopy() {
    ensureCardCurrent();
    return frame_->cardCopy();
}

int FirmsTab::lastFirmRow() const { return frame_->cardRow(); }

int FirmsTab::rubricAddressIndex() const { return frame_->rubricAddressIndex(); }

void FirmsTab::setHeader(int rows) { model_->setNameHeader(listHeader(rows)); }

void FirmsTab::keepFullList() {
    stopSearch(); // another statement takes the list: a running quick search is dropped
    // Taken only from the full list itself; a kept list stays valid while the file is the same.
    // Of a list still being read only the first screen is here: the loader keeps the whole.
    if (!fullList_ && state_ == ListState::Full && isFullList(queryMain_))
        fullList_ = std::make_unique<vg::data::Query::Result>(queryMain_.takeResult());
}

void FirmsTab::showFullList() {
    if (!fullList_) {
        loadFullList(kFullList, false);
        return;
    }
    queryMain_.clearParams();
    queryMain_.adoptResult(std::move(*fullList_));
    fullList_.reset();
}

void FirmsTab::loadFullList(const QString& sql, bool restart) {
    dropPending();
    // A row limit set on the list holds for the full list as for a search.
    const int limit = queryMain_.rowLimit();
    const int screen = limit > 0 ? std::min(limit, firstScreenRows_) : firstScreenRows_;
    vg::data::Query first(queryMain_.connection(), queryMain_.name());
    int total = 0;
    try {
        // The limit in the text lets the engine keep only the first rows when no index
        // gives the order: without it a vendor's file sorts every row first.
        first.setSql(sql + QStringLiteral("\nLIMIT %1").arg(screen));
        first.run();
        total = first.rowCount();
        if (total == screen && screen != limit) {
            // The substring index holding the file as it is now knows its firms: a reopened
            // list is not counted over the whole table on the window's thread. Before the
            // first index (the start) nothing is asked of it: its build waits for the window.
            if (const auto index = substrings_->isReady() ? substrings_->currentIndex() : nullptr) {
                total = int(index->firmCount());
            } else {
                vg::data::Query count(queryMain_.connection(), QStringLiteral("Query_Count"));
                count.setSql(kCount);
                count.run();
                total = count.rowCount() > 0 ? int(count.integerAt(1, 0)) : 0;
                // The count walked the whole table through the cache; the card reads need little of it.
                queryMain_.connection().releaseCache();
            }
            if (limit > 0)
                total = std::min(total, limit);
        }
    } catch (...) {
        // As a failed statement leaves a list: closed, and the view shows none of its rows.
        if (state_ == ListState::Loading)
            state_ = ListState::Full;
        stopLoader();
        queryMain_.close();
        queryMain_.setSql(sql);
        queryMain_.clearParams();
        model_->reload();
        throw;
    }
    const bool whole = total <= first.rowCount();
    queryMain_.close();
    queryMain_.clearParams();
    totalRows_ = total;
    vg::data::Query::Result shown = first.takeResult();
    shown.sql = sql; // the list's own statement, as a search's cancel knows it
    if (whole) {
        queryMain_.adoptResult(std::move(shown));
        stopLoader();
        return;
    }
    adoptFullListRows(std::move(shown));
    state_ = ListState::Loading;
    model_->reload(totalRows_);
    // A cancel during the start shows the same list the loader is reading already.
    if (restart || !(loaderDue_ || loader_->isRunning()) || loaderLimit_ != limit) {
        loader_->stop();
        loaderSql_ = sql;
        loaderLimit_ = limit;
        loaderDue_ = true;
        QTimer::singleShot(0, this, [this] { startDueLoader(); });
    }
}

void FirmsTab::startDueLoader() {
    // While the loader reads, the directory cannot be written (a banner's show is counted
    // there): the start's own turns and the coming card's banner go first.
    if (!loaderDue_)
        return;
    if (timerFirm_.isActive()) {
        // readFirm() starts it; should the timer be stopped without a card, this does.
        QTimer::singleShot(timerFirm_.remainingTime() + 50, this, [this] { startDueLoader(); });
        return;
    }
    loaderDue_ = false;
    loader_->start(loaderSql_, {}, loaderLimit_);
}

void FirmsTab::stopLoader() {
    loaderDue_ = false;
    loader_->stop();
}

void FirmsTab::adoptFullListRows(vg::data::Query::Result&& rows) {
    queryMain_.setAfterOpen({});
    queryMain_.adoptResult(std::move(rows));
    queryMain_.setAfterOpen([this](vg::data::Query&) { listOpened(); });
}

void FirmsTab::listOpened() {
    // Another list replaces the one being read: what waited for it is dropped. The state
    // the new rows stand for is entered by whoever opened them.
    if (state_ == ListState::Loading) {
        state_ = ListState::Full;
        dropPending();
    }
    model_->reload();
}

void FirmsTab::fullListArrived(vg::data::Query::Result&& result) {
    if (state_ != ListState::Loading || !queryMain_.isOpen() || !isFullList(queryMain_)) {
        // A search shows meanwhile (or its failure closed the list): the cancel shows these rows.
        if (state_ == ListState::Loading)
            state_ = ListState::Full;
        dropPending();
        if (!fullList_)
            fullList_ = std::make_unique<vg::data::Query::Result>(std::move(result));
        return;
    }
    const int shown = model_->rows();
    adoptFullListRows(std::move(result));
    state_ = ListState::Full;
    model_->fillIn();
    if (model_->rows() != shown) {
        // The file changed between the count and the read.
        setHeader(model_->rows());
        emit listChanged();
    }
    if (const auto firm = std::exchange(pendingFirm_, std::nullopt)) {
        if (const int row = findFirm(*firm).row)
            selectRow(row);
    }
    replayHeldKeys();
    // The card of a row that was not read yet is built now.
    if (grid_->currentRow() != frame_->cardRow())
        switchOnCardTimer();
    emit listLoaded();
}

void FirmsTab::fullListFailed(const QString& message) {
    if (state_ != ListState::Loading || !queryMain_.isOpen() || !isFullList(queryMain_)) {
        qCWarning(lcFirms).noquote() << "the full list was not read:" << message;
        return;
    }
    // As a failed statement leaves a list: closed, and the view shows none of its rows.
    queryMain_.close();
    state_ = ListState::Full;
    dropPending();
    model_->reload();
    setHeader(0);
    emptyCardPane();
    mapAddresses_.clear();
    emit mapAddressesCleared();
    emit listChanged();
    emit searchError(message);
}

void FirmsTab::dropPending() {
    heldKeys_.clear();
    pendingFirm_.reset();
}

bool FirmsTab::holdKey(QKeyEvent* event) {
    // The type-ahead looks at every row: its letters, and every key after them so that their
    // order holds, wait for the rest of the list.
    if (state_ != ListState::Loading)
        return false;
    if (heldKeys_.empty()) {
        const QString text = event->text();
        if (text.isEmpty() || !TypeAhead::takesPart(text.at(0)))
            return false;
    }
    if (heldKeys_.size() < kMaxHeldKeys)
        heldKeys_.emplace_back(static_cast<QKeyEvent*>(event->clone()));
    return true;
}

void FirmsTab::replayHeldKeys() {
    std::vector<std::unique_ptr<QKeyEvent>> keys;
    keys.swap(heldKeys_);
    for (const auto& key : keys) {
        if (state_ == ListState::Loading)
            break; // a replayed key started another list
        key->setAccepted(false);
        QCoreApplication::sendEvent(grid_, key.get());
    }
}

void FirmsTab::openList() {
    stopSearch();
    fullList_.reset();
    queryMain_.setAfterOpen([this](vg::data::Query&) { listOpened(); });
    loadFullList(kOpenList, true);
    setHeader(model_->rows());
}

void FirmsTab::tabShown() {
    if (grid_->isEnabled())
        grid_->setFocus(Qt::OtherFocusReason);
}

std::function<void()> FirmsTab::guarded(std::function<void()> handler) {
    return vg::data::guarded(std::move(handler), [this](const QString& message) { emit failed(message); });
}

void FirmsTab::switchOnCardTimer() { vg::data::switchOn(timerFirm_); }

void FirmsTab::clearCard() { frame_->clearCard(); }

void FirmsTab::showNothingLabel() { showOverlayLabel(labelNothing_); }

void FirmsTab::activateList() {
    if (grid_->isEnabled())
        return;
    grid_->setEnabled(true);
    grid_->reselectCurrent();
    labelNothing_->hide();
}

void FirmsTab::setAddAllAction(QAction* action) {
    addAll_ = action;
    updateAddAll();
}

void FirmsTab::updateAddAll() {
    if (addAll_)
        addAll_->setEnabled(addAllEnabled());
}

void FirmsTab::searchButtonClick() {
    if (searchRunning()) {
        stopSearch();
        return;
    }
    if (searchBar_->face() == SearchBar::Face::Search)
        runSearch();
    else
        cancelSearch();
}

void FirmsTab::runSearch() {
    // The typed text is bound, never spliced: "%" and "_" keep their LIKE meaning and a
    // quote matches itself. The statement runs on the worker; the full list stays shown and
    // live until the result arrives.
    runningText_ = searchBar_->edit()->text();
    if (advancedArrived_)
        stopSearch(); // its bar goes; this search's starts anew
    progress();
    searchBar_->setFace(SearchBar::Face::Cancel);
    const QString pattern = u'%' + runningText_ + u'%';
    if (auto task = keptListSearch(pattern)) {
        // On the worker, as a statement would run: the window paints meanwhile, Esc stops the
        // search and a newer one supersedes it.
        worker_->start(std::move(*task));
        return;
    }
    const QString among = substrings_->firmFilter(pattern);
    worker_->start(among.isEmpty() ? kSearch : kSearchAmong.arg(among),
                   {{QStringLiteral("NAME"), pattern}}, queryMain_.rowLimit());
}

std::optional<vg::data::BackgroundQuery::Task> FirmsTab::keptListSearch(const QString& pattern) {
    // The whole list in memory holds every firm's name: checking each with the statement's
    // like() beats running the statement, and the index supplies the firms matched by note.
    memoryAnswer_.reset();
    if (queryMain_.rowLimit() > 0)
        return std::nullopt;
    const bool shown = state_ == ListState::Full && isFullList(queryMain_);
    if (!shown && !fullList_)
        return std::nullopt;
    auto index = substrings_->currentIndex();
    if (!index)
        return std::nullopt;
    // The rows are shared, never copied: the list stays shown (or kept) while the worker reads;
    // the index's candidates of a broad fragment are many, so they are found there too.
    vg::data::Query::Result list = shown ? queryMain_.sharedResult() : *fullList_;
    auto answered = std::make_shared<std::atomic<bool>>(false);
    memoryAnswer_ = answered;
    return [list = std::move(list), bytes = vg::data::toCp1251(pattern), index = std::move(index), pattern,
            answered](vg::data::Connection& own) mutable -> vg::data::Query::Result {
        vg::data::Query view(own);
        view.adoptResult(std::move(list));
        const auto search = vg::data::SubstringIndex::listSearch(*index, bytes);
        if (auto found = search ? vg::data::filterFirmList(view, bytes, *search, kSearch) : std::nullopt) {
            *answered = true;
            return std::move(*found);
        }
        // A name or an ID stored in a form the statement reads otherwise, or firms that share a
        // note's ID: the statement does.
        vg::data::Query q(own, QStringLiteral("Query_Background"));
        q.setSql(kSearch);
        q.setParam(QStringLiteral("NAME"), pattern);
        q.run();
        return q.takeResult();
    };
}

bool FirmsTab::searchRunning() const { return worker_->isRunning(); }

void FirmsTab::stopSearch() {
    if (!searchRunning())
        return;
    worker_->stop();
    progressDone();
    if (std::exchange(advancedArrived_, {}))
        return; // the advanced search never changed the search bar's face
    searchBar_->setFace(SearchBar::Face::Search);
    searchBar_->updateButton();
}

void FirmsTab::runAdvancedSearch(const QString& sql, const std::vector<std::pair<QString, QString>>& params,
                                 std::function<void(vg::data::Query::Result&&)> arrived,
                                 vg::data::QueryProgress progress) {
    stopSearch(); // another statement takes the list
    advancedArrived_ = std::move(arrived);
    worker_->start(sql, params, queryMain_.rowLimit(), std::move(progress));
}

void FirmsTab::advancedSearchFailed(const QString& message) {
    // The firm list is not left empty behind the error; the dialog stays for another try.
    progressDone();
    keepFullList();
    queryMain_.close();
    try {
        cancelSearch();
    } catch (...) {
        // The search's own error is the one reported.
    }
    emit searchError(message);
}

void FirmsTab::searchFailed(const QString& message) {
    // As a failed statement leaves a list: closed, and the view shows none of its rows.
    queryMain_.close();
    model_->reload();
    progressDone();
    searchBar_->setFace(SearchBar::Face::Search);
    searchBar_->updateButton();
    emit searchError(message);
}

void FirmsTab::searchFinished(vg::data::Query::Result&& result) {
    keepFullList();
    queryMain_.close();
    queryMain_.clearParams();
    queryMain_.setParam(QStringLiteral("NAME"), u'%' + runningText_ + u'%');
    queryMain_.adoptResult(std::move(result));
    progress();
    progress();
    advancedShown_ = false;
    applyState(queryMain_.rowCount() > 0 ? ListState::Found : ListState::NothingFound, state_);
    progress();
    progress();
    progressDone();
    emit searchDone();
}

void FirmsTab::cancelSearch() {
    stopSearch();
    const ListState from = state_;
    showFullList();
    applyState(state_ == ListState::Loading ? ListState::Loading : ListState::Full, from);
}

void FirmsTab::showAdvancedSearchResult() {
    progress();
    advancedShown_ = true;
    applyState(queryMain_.rowCount() > 0 ? ListState::Found : ListState::NothingFound, state_);
    progress();
    progress();
    progressDone();
}

void FirmsTab::applyState(ListState state, ListState from) {
    state_ = state;
    switch (state) {
    case ListState::Full:
    case ListState::Loading:
        labelNothing_->hide();
        grid_->setPopupAllowed(true);
        updateAddAll();
        activateList();
        searchBar_->showListState(state);
        frame_->forgetCardRow();
        emit listChanged();
        emit searchCancelled();
        setHeader(model_->rows());
        switchOnCardTimer();
        // Back from nothing found the box takes the focus, for another try.
        if (from == ListState::NothingFound)
            searchBar_->edit()->setFocus(Qt::OtherFocusReason);
        else
            grid_->setFocus(Qt::OtherFocusReason);
        break;
    case ListState::Found:
        activateList();
        updateAddAll();
        grid_->setPopupAllowed(true);
        searchBar_->showListState(state);
        searchBar_->button()->setEnabled(true);
        setHeader(queryMain_.rowCount());
        grid_->setFocus(Qt::OtherFocusReason);
        frame_->forgetCardRow();
        switchOnCardTimer();
        emit listChanged();
        break;
    case ListState::NothingFound:
        mapAddresses_.clear();
        emit mapAddressesCleared();
        grid_->setPopupAllowed(false);
        updateAddAll();
        searchBar_->showListState(state);
        searchBar_->button()->setEnabled(true);
        // The focus stays on the button (Esc cancels there) rather than going with the list.
        searchBar_->button()->setFocus(Qt::OtherFocusReason);
        grid_->setEnabled(false);
        showNothingLabel();
        setHeader(0);
        emptyCardPane();
        emit listChanged();
        break;
    }
}

bool FirmsTab::openFirmById(qint64 firmId) {
    stopSearch();
    // An empty result is a search result too: the firm can only be found in the full list.
    if (state_ == ListState::Found || state_ == ListState::NothingFound)
        cancelSearch();
    const FirmRow found = findFirm(firmId);
    if (found.row > 0) {
        selectRow(found.row);
        return true;
    }
    if (state_ != ListState::Loading || !found.exists)
        return false;
    pendingFirm_ = firmId; // past the read rows: selected when the rest arrives
    return true;
}

bool FirmsTab::showFirmInList(qint64 firmId) {
    stopSearch(); // a result arriving later would take the row away again
    if (grid_->isEnabled()) {
        if (const int row = findFirm(firmId).row) {
            selectRow(row);
            return true;
        }
    }
    return openFirmById(firmId);
}

void FirmsTab::selectRow(int row) {
    grid_->setCurrentRow(row);
    switchOnCardTimer();
}

FirmsTab::FirmRow FirmsTab::findFirm(qint64 firmId) const {
    // The list is sorted by name: with the firm's name its row is found by halving.
    FirmRow found;
    QByteArray name;
    try {
        vg::data::Query q(queryMain_.connection(), QStringLiteral("Query_FirmName"));
        q.setSql(kFirmName);
        q.setParam(QStringLiteral("ID"), firmId);
        q.run();
        if (q.rowCount() == 0) {
            found.exists = false;
            return found;
        }
        name = q.rawAt(1, 0).toByteArray();
    } catch (const vg::data::DbError& e) {
        qCWarning(lcFirms).noquote() << "the firm's name was not read:" << e.message();
    }
    found.row = model_->rowOfKey(firmId, name);
    return found;
}

void FirmsTab::typeAheadExit() {
    heldKeys_.clear(); // the typing was cut off
    typeAhead_->exitReset();
}

bool FirmsTab::gridKeyDown(QKeyEvent* event) {
    if (holdKey(event))
        return true;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (searchBar_->edit()->isEnabled())
            searchBar_->edit()->setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Escape:
        if (searchRunning())
            stopSearch();
        else if (state_ == ListState::Found)
            guarded([this] { cancelSearch(); })();
        return false; // the typed Esc still ends the type-ahead
    default:
        if (frame_->emptyCardOnNavigation(event, *grid_, *typeAhead_))
            switchOnCardTimer();
        return false;
    }
}

void FirmsTab::gridMouseMove() {
    // Only the map viewer gives the focus back; the street box and the map's other controls
    // keep it while the mouse crosses the list.
    auto* viewer = qobject_cast<vg::map::GisViewer*>(QApplication::focusWidget());
    if (grid_->hasFocus() || !viewer || !mapPage_->isAncestorOf(viewer) || grid_->rowCount() == 0)
        return;
    grid_->setFocus(Qt::MouseFocusReason);
    emit restoreMapFrame();
}

void FirmsTab::readFirm() {
    timerFirm_.stop();
    // The rest of the list waits for the card (and its banner's count): it goes on after it.
    struct ThenLoad {
        FirmsTab* tab;
        ~ThenLoad() { tab->startDueLoader(); }
    } thenLoad{this};
    const int row = grid_->currentRow();
    // A card emptied by a key that did not move the row is built again for that row.
    if (row == 0 || frame_->showsCardOf(row))
        return;
    if (!model_->isRead(row)) {
        // The row is still on its way: no card of another firm beside it meanwhile; the card
        // is built when the row arrives.
        emptyCardPane();
        mapAddresses_.clear();
        emit mapAddressesCleared();
        return;
    }
    if (pages_->currentWidget() == extraPage_)
        pages_->setCurrentWidget(infoPage_);
    emit newFirm();
    mapAddresses_.clear();
    emit mapAddressesCleared(); // a build that fails half-way must not leave the old flags
    const qint64 firmId = grid_->keyAt(row);
    const CardResult card = frame_->buildCard(row, CardVariant::FirmList);
    showExtraPage(card.htmlPath);

    if (skipFirmBanner_)
        skipFirmBanner_ = false;
    else if (card.bannerAddress != 0)
        emit firmBannerWanted(card.bannerAddress);
    emit cardBuilt(firmId);
}

void FirmsTab::ensureCardCurrent() {
    if (grid_->currentRow() != frame_->cardRow())
        readFirm();
}

void FirmsTab::resetExtraPage() {
    noHtml_->show();
    browser_->setEnabled(false);
    browser_->hide();
    browser_->clear();
}

void FirmsTab::emptyCardPane() {
    clearCard();
    // No firm, no page of one: its links must not stay live.
    if (pages_->currentWidget() == extraPage_)
        pages_->setCurrentWidget(infoPage_);
    resetExtraPage();
}

void FirmsTab::showExtraPage(const QString& htmlPath) {
    if (htmlPath.isEmpty()) {
        resetExtraPage();
        return;
    }
    const QString file = htmlPageFile(appDir_, htmlPath);
    if (file.isEmpty())
        return; // a missing page leaves the extra page as it was, and unshown
    noHtml_->hide();
    pages_->setCurrentWidget(extraPage_);
    browser_->setEnabled(true);
    loadHtmlPage(*browser_, file);
    browser_->show();
}

void FirmsTab::placeProgress(bool dialogAware) {
    if (!progress_->isHidden())
        return;
    const int top = int(std::lround(grid_->height() / 2.0)) - 10;
    const bool dialogActive =
        dialogAware && searchDialog_ && QApplication::activeWindow() == searchDialog_;
    const int left = dialogActive ? 90 : int(std::lround(grid_->width() / 2.0)) - 70;
    progress_->move(left, top);
    progress_->show();
    progress_->raise();
}

void FirmsTab::progress() {
    placeProgress(true);
    progress_->setValue(std::min(100, progress_->value() + 20));
}

void FirmsTab::progressSmall() {
    placeProgress(false);
    progress_->setValue(std::min(100, progress_->value() + 5));
}

void FirmsTab::progressTo(int percent) {
    placeProgress(true);
    progress_->setValue(std::clamp(percent, progress_->value(), 100));
}

void FirmsTab::progressDone() {
    progress_->hide();
    progress_->setValue(0);
}

} // namespace vg::browse
