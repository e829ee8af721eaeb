/*
 * Builds the program's main window, runs its start-up and connects the tabs, map, reports,
 * banners, updates and search dialog to one another. The constructor makes the widgets; create()
 * then checks the files, applies a waiting database update, opens the lists and starts the
 * background reading; the first show event schedules the rest. Until create() has run, rotation_
 * and deferred_ are null, which is why many methods test them. Failures during the start meet in
 * fail(), and failLate() adds the case of a window already handed to the caller. The tab in front
 * sets reportSource_, which printing, saving, the button states and the banners all read.
 */
#include "mainwindow.h"

#include "aboutbox.h"
#include "deferredstart.h"
#include "accessiblenames.h"
#include "errordialog.h"
#include "helpwindow.h"
#include "icons.h"
#include "maintoolbar.h"
#include "memoryrelease.h"
#include "pendingupdate.h"
#include "referencepage.h"
#include "splash.h"
#include "startupchecks.h"
#include "vgapplication.h"
#include "windowstate.h"

#include "banners/bannerfiles.h"
#include "banners/bannerrotation.h"
#include "banners/mainbanner.h"
#include "banners/modaldialogpause.h"
#include "browse/activitytab.h"
#include "browse/cardhistory.h"
#include "browse/firmstab.h"
#include "browse/searchbar.h"
#include "browse/searchform.h"
#include "data/dberror.h"
#include "data/handlerguard.h"
#include "data/streetlist.h"
#include "map/mappage.h"
#include "data/filenames.h"
#include "data/query.h"
#include "favourites/favorittab.h"
#include "favourites/favourites.h"
#include "reports/clipboardcopy.h"
#include "reports/reportbuttons.h"
#include "reports/reportform.h"
#include "update/basedownload.h"
#include "update/editiondownload.h"
#include "update/updatecenter.h"
#include "browse/cardtree.h"
#include "browse/listgrid.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcMainStart, "vestgrad.startup.main")

namespace vg::app {
namespace {

// The values are positions in pages_, so they must keep the order of the addTab() calls in
// buildFrame().
enum TabIndex { FirmsTabIndex, ActivityTabIndex, SprawTabIndex, GosOrgTabIndex, FavoritTabIndex };

// Makes an empty page that already has a layout, so the real content can be created with the page
// as its parent and put in by fill().
QWidget* placeholderTab(const char* name, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    new QVBoxLayout(w);
    return w;
}

// The page must already have a layout, as one from placeholderTab() does; page->layout() is used
// without a test.
void fill(QWidget* page, QWidget* content) {
    page->layout()->setContentsMargins(0, 0, 0, 0);
    page->layout()->addWidget(content);
}

} // namespace

// The parameter is moved into appDir_, so the help launcher is built from the member; that relies
// on appDir_ being initialised before help_.
MainWindow::MainWindow(QString appDir, QWidget* parent)
    : QMainWindow(parent), appDir_(std::move(appDir)), help_(std::make_unique<HelpLauncher>(appDir_)) {
    setObjectName(QStringLiteral("TForm_Main"));
    setWindowTitle(QStringLiteral("Вестград 2008"));
    // The window opens most of its dialogs through these functions instead of directly, so
    // replacing a member of dialogs_ changes the behaviour at each place that calls it.
    dialogs_.startupError = [](QWidget* p, const QString& details) { showStartupErrorDialog(p, details); };
    dialogs_.message = [](QWidget* p, const QString& text) {
        QMessageBox::information(p, QStringLiteral("Вестград 2008"), text);
    };
    dialogs_.exec = [](QDialog& d) { d.exec(); };
    dialogs_.warning = [](QWidget* p, const QString& text) {
        QMessageBox::warning(p, QStringLiteral("Вестград 2008"), text);
    };
    new AccessibleNames(this);
    buildFrame();
}

MainWindow::~MainWindow() {
    deferred_.reset(); // its workers end before anything they hand over to goes
    // Shutdown: the directory database is disconnected with the window.
    baseOrt_.disconnect();
    // The splash is created without a parent, so no widget tree deletes it. The test covers a
    // window whose create() never ran or whose splash has already gone.
    if (splash_)
        delete splash_.data();
}

// Creates and connects the widgets while baseOrt_ still has no file: create() names the file
// later, so nothing here may query the directory. The order matters where one object is handed to
// the next, for instance the two firm tabs to the favourites.
void MainWindow::buildFrame() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QWidget(central);
    top->setObjectName(QStringLiteral("Panel_Main_Top"));
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 3, 0);
    toolbar_ = new MainToolbar(top);
    topLayout->addWidget(toolbar_);
    column->addWidget(top);

    pages_ = new QTabWidget(central);
    pages_->setObjectName(QStringLiteral("Main_Page_Control"));
    // All five captions fit the window's first width.
    QFont tabFont = pages_->tabBar()->font();
    tabFont.setPointSizeF(tabFont.pointSizeF() - 1);
    pages_->tabBar()->setFont(tabFont);
    firmsTab_ = placeholderTab("Firms_Tab", pages_);
    activityTab_ = placeholderTab("Activity_Tab", pages_);
    auto* spraw = placeholderTab("Spraw_Tab", pages_);
    auto* gos = placeholderTab("GosOrg_Tab", pages_);
    favoritTab_ = placeholderTab("Favorit_Tab", pages_);
    // The reference pages only learn their paths here; tabShown() calls loadOnce() when one of
    // them comes to the front.
    sprawPage_ = new ReferencePage(QStringLiteral("HTML_SPR"), appDir_, QStringLiteral("Html/Slujbi/Spravka.html"), spraw);
    gosPage_ = new ReferencePage(QStringLiteral("HTML_GOS"), appDir_, QStringLiteral("Html/Slujbi/Gosorgany.html"), gos);
    fill(spraw, sprawPage_);
    fill(gos, gosPage_);
    firms_ = new browse::FirmsTab(baseOrt_, typeAhead_, firmsTab_);
    firms_->setAppDir(appDir_);
    fill(firmsTab_, firms_);
    activity_ = new browse::ActivityTab(baseOrt_, typeAhead_, activityTab_);
    fill(activityTab_, activity_);
    favourites_ = new favourites::Favourites(favoreBase_, baseOrt_, typeAhead_, *firms_, *activity_, favoritTab_,
                                             this);
    fill(favoritTab_, favourites_->tab());
    // The order of these five calls fixes the numbers in TabIndex; a tab moved here without the
    // enum would make tabShown() handle the wrong page.
    pages_->addTab(firmsTab_, icons::tab(0), QStringLiteral("Предприятия по алфавиту"));
    pages_->addTab(activityTab_, icons::tab(1), QStringLiteral("Предприятия по видам деятельности"));
    pages_->addTab(spraw, icons::tab(2), QStringLiteral("Справочные службы"));
    pages_->addTab(gos, icons::tab(3), QStringLiteral("Государственные органы"));
    pages_->addTab(favoritTab_, icons::tab(4), QStringLiteral("Избранное  "));
    column->addWidget(pages_, 1);
    setCentralWidget(central);
    // Connected after the tabs are added, because adding the first page to an empty QTabWidget
    // already emits currentChanged, and tabShown() would then work on lists that have not been
    // opened.
    connect(pages_, &QTabWidget::currentChanged, this, &MainWindow::tabShown);

    mapPage_ = new map::MapPage;
    firms_->setMapView(mapPage_);
    aboutBox_ = new AboutBox(this);
    updates_ = new update::UpdateCenter(baseOrt_, appDir_, QDir(appDir_).filePath(QStringLiteral("vestgrad.ini")),
                                        this);
    // The hooks look up dialogs_ at the moment of the call, so a function replaced after
    // construction is used by the update centre as well.
    updates_->setHooks({[this](QDialog& d) { dialogs_.exec(d); },
                        [this](QWidget* p, const QString& text) { dialogs_.message(p, text); }, {}, {}});
    updates_->setButtons(toolbar_->baseUpdate(), toolbar_->prgUpdate(),
                         [this](QAbstractButton* b) { toolbar_->showUpdateButton(b); });
    searchForm_ = new browse::SearchForm(baseOrt_, *firms_, this);
    firms_->setSearchDialog(searchForm_);
    browse::attachCardHistory(*firms_);
    browse::attachCardHistory(*activity_);
    connect(mapPage_, &map::MapPage::firmChosen, firms_, &browse::FirmsTab::showFirmInList);
    // The search box's suggestions: a rubric on its tab, a street's marker on the firm's map page.
    connect(firms_, &browse::FirmsTab::rubricWanted, this, [this](qint64 id) {
        pages_->setCurrentWidget(activityTab_);
        // guarded() gives back a callable, hence the final () that runs it at once. A failure
        // reaches the second function as text instead of leaving the slot as an exception.
        data::guarded([this, id] {
            if (activity_->showRubric(id))
                activity_->rubricGrid()->setFocus(Qt::OtherFocusReason);
        }, [](const QString& message) { VgApplication::showError(message); })();
    });
    connect(firms_, &browse::FirmsTab::streetWanted, this, [this](qint64 id) {
        firms_->showMapPage();
        data::guarded([this, id] { mapPage_->showStreet(id); },
                      [](const QString& message) { VgApplication::showError(message); })();
    });
    // "Что рядом с этим адресом" of any card: the firm list's map page shows what is near.
    for (browse::CardTree* card : {firms_->infoTree(), activity_->infoTree(), favourites_->tab()->infoTree()})
        connect(card, &browse::CardTree::nearbyWanted, this, [this](qint64 addressId) {
            // The map page belongs to the firms tab, so a request from a card on another tab must
            // bring that tab to the front before the map page is chosen.
            pages_->setCurrentWidget(firmsTab_);
            firms_->showMapPage();
            data::guarded([this, addressId] { mapPage_->showNearAddress(addressId); },
                          [](const QString& message) { VgApplication::showError(message); })();
        });
    connect(firms_, &browse::FirmsTab::addressDoubleClicked, this, [this] {
        if (!mapPage_->showFirmButton()->isEnabled())
            return; // no address of the firm is on the map
        firms_->showMapPage();
        mapPage_->showFirmOnMap();
    });

    connect(toolbar_->help(), &QToolButton::clicked, this, &MainWindow::openHelp);
    connect(toolbar_->about(), &QToolButton::clicked, this, &MainWindow::openAbout);
    connect(toolbar_->searchOpen(), &QToolButton::clicked, this, &MainWindow::openSearch);
    // Window-wide keys: reached from whichever control has the focus.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, &MainWindow::openHelp);
    auto* ctrlF = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    ctrlF->setContext(Qt::WindowShortcut);
    connect(ctrlF, &QShortcut::activated, this, &MainWindow::openSearch);
    // The keys of a desktop program: print and save as their buttons do while those are
    // enabled, and the end of the program.
    for (QToolButton* button : {toolbar_->print(), toolbar_->save()}) {
        auto* keys = new QShortcut(button == toolbar_->print() ? QKeySequence::Print : QKeySequence::Save, this);
        keys->setContext(Qt::WindowShortcut);
        connect(keys, &QShortcut::activated, button, [button] {
            if (button->isEnabled() && button->isVisible())
                button->click();
        });
    }
    auto* ctrlQ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    ctrlQ->setContext(Qt::WindowShortcut);
    connect(ctrlQ, &QShortcut::activated, this, &QWidget::close);

    // Comes last because the report functions and the Print and Save handlers use the tabs, the
    // map page and the tool bar made above.
    connectReports();

    setMinimumSize(800, 600);
    resize(892, 613);
}

// The report form receives functions, not values, so each report reads the tab, firm and list that
// are current when it is made, not those of construction time.
void MainWindow::connectReports() {
    reportForm_ = new reports::ReportForm(baseOrt_, this);
    reports::ReportLists lists;
    lists.reportSource = [this] { return reportSource_; };
    lists.firmSearchActive = [this] { return firms_->firmSearchActive(); };
    lists.currentFirm = [this] {
        const browse::ListedFirm firm = firms_->currentFirm();
        return reports::ReportFirm{firm.name, firm.id};
    };
    lists.firmList = [this] { return &firms_->queryMain(); };
    lists.rubricFirms = [this] { return &activity_->firmQuery(); };
    lists.favoreFirms = [this] { return &favourites_->tab()->firmQuery(); };
    lists.referencePage = [this](int source) -> const QTextDocument* {
        // Only ServicesPage is tested: a different source number gets the state bodies page, so
        // the caller has to pass one of the two reference sources.
        ReferencePage* page = source == reports::ServicesPage ? sprawPage_ : gosPage_;
        return page->viewer()->document();
    };
    reportForm_->setLists(std::move(lists));
    // On the map page Print and Save act on the map, elsewhere on the report of the list.
    connect(toolbar_->print(), &QToolButton::clicked, this, [this] {
        if (isMapSheetShown())
            mapPage_->printMap();
        else
            reportForm_->printReport();
    });
    connect(toolbar_->save(), &QToolButton::clicked, this, [this] {
        if (isMapSheetShown())
            mapPage_->saveMap();
        else
            reportForm_->saveReport();
    });
}

// Marks the start as failed, stops what could still run and shows the error unless an updated
// database is on trial. It returns false in every case, so create() can write "return fail(...)".
// It may be called at any stage of the start, so objects made later in create() are tested before
// use.
bool MainWindow::fail(const QString& details) {
    startFailed_ = true;
    if (updateOnTrial_) {
        // The new database failed its first start: the caller puts the previous one back
        // and starts again, so no error dialog here.
        updateRejected_ = true;
        qCWarning(lcMainStart).noquote() << "the updated database failed the start:" << details;
    }
    // Nothing may run behind the dialog: the program ends when it is closed.
    if (splash_)
        splash_->close();
    // The tabs exist since the constructor and need no test, unlike the splash, the rotation and
    // the deferred start.
    firms_->stopTimers();
    activity_->stopTimers();
    favourites_->tab()->stopTimers();
    if (rotation_)
        rotation_->pause();
    if (deferred_)
        deferred_->cancel();
    // After a rejected update the dialog is left out; updateRejected_ tells the caller apart from
    // an ordinary failure.
    if (!updateRejected_)
        dialogs_.startupError(this, details);
    return false;
}

// Runs the start in a fixed order: files, pending update, banners, lists, then background reading.
// It returns false as soon as a step has failed, after fail() has dealt with it. created_ is set
// only at the very end, and failLate() depends on that.
bool MainWindow::create() {
    // Required files, checked before anything is opened.
    splash_ = new Splash;
    splash_->showNow();
    // Both calls come before the check for required files, so that check sees the folder as they
    // leave it.
    recoverInterruptedSwap(appDir_);
    update::EditionDownload::removeLeftovers(appDir_);
    const QString missing = firstMissingRequiredFile(appDir_);
    if (!missing.isEmpty()) {
        splash_->setStartFailed();
        return fail(QStringLiteral("Не найден файл %1").arg(missing));
    }
    // The same engine file serves applying the update, the directory database and the user
    // database.
    const QString engine = data::findFileNoCase(appDir_, QStringLiteral("Data.dll"));

    // A downloaded database update replaces the directory database.
    const PendingUpdateResult update = applyPendingUpdate(appDir_, engine);
    // The result is used in three places: completeFirstShowing() announces an applied update,
    // fail() and the end of this method treat a trial differently, and an error text waits until
    // the window is visible. An update error alone does not stop the start.
    baseUpdated_ = update.applied;
    updateOnTrial_ = update.onTrial;
    if (!update.error.isEmpty())
        updateError_ = update.error;

    // The file names are set only after the pending update has been applied, so the directory
    // opened is the one it left in place.
    baseOrt_.setEngineFile(engine);
    baseOrt_.setDatabaseFile(data::findFileNoCase(appDir_, QStringLiteral("Data.dat")));

    // Banner rows with their pictures, then the main banner of this start.
    std::optional<qint64> owedMainMark; // shown, but the busy file took no mark
    bool directoryReadOnly = false;     // the file takes no mark at all: the run reads only
    try {
        data::Query loadBanner(baseOrt_, QStringLiteral("Query_LoadBanner"));
        const banners::BannerFilesCheck files = banners::checkBannerFiles(loadBanner, appDir_);
        if (!files.missingPicture.isEmpty())
            return fail(QStringLiteral("Нет файла баннера %1").arg(files.missingPicture));
        // The limit is inclusive but the message says "more than", hence the - 1. With a minimum
        // of 5, four rows would fail with "need more than 4".
        if (files.rows < banners::kMinBannerRows)
            return fail(QStringLiteral("Баннеров %1, нужно больше %2").arg(files.rows).arg(banners::kMinBannerRows - 1));
        const banners::MainBannerResult main =
            banners::loadMainBanner(baseOrt_, toolbar_->mainBanner(), banners::kMinMainBannerRows);
        if (main.rows < banners::kMinMainBannerRows)
            return fail(QStringLiteral("Главных баннеров %1, нужно больше %2")
                            .arg(main.rows)
                            .arg(banners::kMinMainBannerRows - 1));
        // The mark cannot be handed over yet, because rotation_ is created only in startBanners().
        // It is kept here and passed on below; a read-only file leaves nothing owed.
        if (main.chosen && !main.marked && !main.readOnly)
            owedMainMark = main.id;
        directoryReadOnly = main.readOnly;
    } catch (const data::DbError& e) {
        return fail(e.message());
    }

    // Guarded block: the lists, the user database, the timers, the banners and the map.
    try {
        // The order in this block matters: startBanners() creates rotation_, which the next two
        // tests and connectTabs() dereference without checking, and setupMap() prepares the map
        // page before startDeferred() begins to read its layers.
        firms_->openList();
        activity_->openLists();
        favoreBase_.setEngineFile(engine);
        favoreBase_.setDatabaseFile(data::findFileNoCase(appDir_, QStringLiteral("User.Dat")));
        favourites_->refreshBookmarks();
        startTimers();
        startBanners();
        if (owedMainMark)
            rotation_->oweMainBannerMark(*owedMainMark);
        if (directoryReadOnly)
            rotation_->chooser().setReadOnly();
        favourites_->tab()->showBookmark(0, favourites::defaultBookmarkName());
        setupMap();
        // Connecting this late means that signals sent while the lists and the first bookmark were
        // opened do not reach the window's handlers.
        connectTabs();
        // What the first showing does not need is read on workers from here on, once the
        // start's own writes to the directory (the banners' marks and counts) are over.
        startDeferred();
    } catch (const data::DbError& e) {
        return fail(e.message());
    } catch (const std::exception& e) {
        // Other exceptions, a failed allocation for example, end the start the same way, with
        // what() read as UTF-8.
        return fail(QString::fromUtf8(e.what()));
    }
    if (updateOnTrial_) {
        // The new database stays only when it has passed every step that reads it.
        deferred_->finish();
        // finish() can report a failed read through steps.failed. created_ is still false then, so
        // failLate() only records the failure, and this test turns it into the result of create().
        if (startFailed_)
            return false;
        acceptUpdate(appDir_);
    }
    created_ = true;
    return true;
}

// Registers what to do with each result, then starts the reading. The steps are set before the two
// start calls so that a result cannot arrive without a receiver. They capture this, which is why
// the destructor drops deferred_ first.
void MainWindow::startDeferred() {
    deferred_ = std::make_unique<DeferredStart>();
    DeferredStart::Steps steps;
    // The search dialog's lists are filled once; the map's street box takes the same streets.
    steps.streets = [this](const std::vector<data::StreetEntry>& streets) { searchForm_->fillLists(streets); };
    steps.streetBox = [this](const std::vector<data::StreetEntry>& streets) { mapPage_->fillStreets(streets); };
    steps.layers = [this](DeferredStart::Layers layers, QRectF extent) {
        mapPage_->setLayers(std::move(layers), extent);
        releaseFreedMemory(); // what the layers' workers freed while they read
    };
    steps.failed = [this](const QString& details) { failLate(details); };
    deferred_->setSteps(std::move(steps));
    deferred_->startLayers(appDir_);
    deferred_->startStreets(baseOrt_);
}

// Completes the outstanding background reading and tells whether the start still stands. finish()
// may itself run failLate(), so startFailed_ is read only afterwards. Before startDeferred() there
// is nothing to wait for. The map and the search dialog call this before they use what was read.
bool MainWindow::finishStart() {
    if (deferred_)
        deferred_->finish();
    return !startFailed_;
}

// Receives failures of the background reading. While create() is running, fail() is enough, since
// create() returns false to its caller. Afterwards nobody is waiting for a result, so the window
// hides itself and signals the end.
void MainWindow::failLate(const QString& details) {
    fail(details);
    if (!created_)
        return; // create() is still running and reports it
    // The same end as a failure before the window was shown: the dialog, then the program ends.
    hide();
    // main() answers this over a queued connection with exit(1), so the exit takes place in the
    // running event loop even if the failure came before app.exec().
    emit startAbandoned();
}

void MainWindow::startTimers() {
    // Each tab owns its one-shot timer; all start enabled, so each handler runs once after
    // the event loop starts (the first card, the first rubric's firms).
    firms_->switchOnCardTimer();
    activity_->switchOnRubricTimer();
    favourites_->tab()->switchOnCardTimer();
}

void MainWindow::connectTabs() {
    // The handlers below keep this reference, so rotation_ must not be replaced while the
    // connections exist.
    banners::BannerChooser& chooser = rotation_->chooser();
    for (auto [source, frame] : {std::pair{reports::FirmList, &firms_->frame()},
                                 std::pair{reports::RubricFirms, &activity_->frame()},
                                 std::pair{reports::BookmarkFirms, &favourites_->tab()->frame()}})
        rotation_->setBannerPanels(source, frame->bannerPanel(), frame->listPane());
    connect(firms_, &browse::FirmsTab::newFirm, this, [&chooser] { chooser.newFirm(); });
    connect(firms_, &browse::FirmsTab::firmBannerWanted, rotation_.get(),
            &banners::BannerRotation::showFirmBanners);
    connect(firms_, &browse::FirmsTab::mapAddressesReady, this, &MainWindow::locateOnMap);
    connect(firms_, &browse::FirmsTab::mapAddressesCleared, this, &MainWindow::clearMap);
    connect(firms_, &browse::FirmsTab::listChanged, this, &MainWindow::updateReportButtons);
    connect(firms_, &browse::FirmsTab::cardPageChanged, this, &MainWindow::updateReportButtons);
    // Failures of the tabs' handlers and workers come by signal; the window shows them.
    const auto showError = [](const QString& message) { VgApplication::showError(message); };
    connect(firms_, &browse::FirmsTab::searchError, this, showError);
    connect(firms_, &browse::FirmsTab::failed, this, showError);
    connect(activity_, &browse::ActivityTab::failed, this, showError);
    connect(favourites_->tab(), &favourites::FavoritTab::failed, this, &VgApplication::showHandlerError);
    connect(favourites_, &favourites::Favourites::failed, this, &VgApplication::showHandlerError);
    connect(firms_, &browse::FirmsTab::searchCancelled, this, [&chooser] {
        // The firms' priority is dropped only if a search by rubric had set this mode; cancelling
        // another kind of search leaves it alone.
        if (chooser.searchRubricBanners())
            chooser.clearFirmsPriority();
    });
    connect(firms_, &browse::FirmsTab::restoreMapFrame, mapPage_, &map::MapPage::releaseFocusFrame);
    connect(rotation_.get(), &banners::BannerRotation::openFirmRequested, firms_, [this, showError](qint64 id) {
        data::guarded([this, id] { firms_->openFirmById(id); }, showError)();
    });
    connect(activity_, &browse::ActivityTab::rubricChosen, this, [&chooser](qint64 id) {
        chooser.clearRubricPriority();
        chooser.setBannerRubricId(id);
    });
    connect(activity_, &browse::ActivityTab::listChanged, this, &MainWindow::updateReportButtons);
    // Here the callable from guarded() is itself the slot, so there is no final (): it runs at
    // each signal and reads the card at that time.
    connect(firms_, &browse::FirmsTab::copyRequested, this,
            data::guarded([this] { copyCard(firms_->cardToCopy()); }, showError));
    connect(searchForm_, &browse::SearchForm::firmListWanted, this, [this] {
        if (pages_->currentIndex() != FirmsTabIndex)
            pages_->setCurrentIndex(FirmsTabIndex);
    });
    // With no rubric the mode is just switched off and the firms' priority stays. With one, say
    // 12, the mode goes off, the priority is cleared, the mode comes back on and 12 becomes the
    // rubric searched for.
    connect(searchForm_, &browse::SearchForm::rubricTurnChosen, this, [&chooser](std::optional<qint64> rubricId) {
        chooser.setSearchRubricBanners(false);
        if (rubricId) {
            chooser.clearFirmsPriority();
            chooser.setSearchRubricBanners(true);
            chooser.setSearchRubricId(*rubricId);
        }
    });
    connect(activity_, &browse::ActivityTab::copyRequested, this,
            data::guarded([this] { copyCard(activity_->cardToCopy()); }, showError));

    favourites::FavoritTab* fav = favourites_->tab();
    connect(fav, &favourites::FavoritTab::newFirm, this, [&chooser] { chooser.newFirm(); });
    connect(fav, &favourites::FavoritTab::firmBannerWanted, rotation_.get(),
            &banners::BannerRotation::showFirmBanners);
    connect(fav, &favourites::FavoritTab::listChanged, this, &MainWindow::updateReportButtons);
    connect(fav, &favourites::FavoritTab::copyRequested, this,
            data::guarded([this, fav] { copyCard(fav->cardToCopy()); }, showError));
}

// Copies a card as text; without a card it does nothing and leaves the clipboard as it was.
void MainWindow::copyCard(const std::optional<browse::CardCopy>& card) {
    if (!card)
        return;
    // A card that carries its own rubric lines is used as it is, even if they are empty; otherwise
    // they are looked up by firm in the directory. That lookup can fail, so the callers wrap this
    // method in guarded().
    const QStringList rubrics = card->rubricLines ? *card->rubricLines
                                                  : reports::firstAddressRubrics(baseOrt_, card->firmId);
    reports::copyCard(this, reports::cardClipboardText(card->name, card->infoLines, rubrics));
}

// Replaces the map's addresses with those of the current firm. The reset comes first, or the
// previous firm's addresses would stay beside the new ones; an empty list therefore leaves none.
void MainWindow::locateOnMap(const QList<map::MapAddress>& entries) {
    map::MapAddresses& addresses = mapPage_->mapAddresses();
    addresses.reset();
    for (const map::MapAddress& e : entries)
        addresses.add(e.streetType, e.streetName, e.houseNumber);
    mapPage_->locateAddresses();
    // The addresses are updated in any case, but the repaint is forced only while the map page is
    // the one chosen.
    if (firms_->isMapPageShown())
        mapPage_->repaintNow();
}

void MainWindow::clearMap() {
    mapPage_->clearMapAddresses();
    if (firms_->isMapPageShown())
        mapPage_->repaintNow();
}

void MainWindow::startBanners() {
    // The rotation owns Timer_Banner, created enabled like the others.
    auto* player = new banners::BannerPlayer(this);
    rotation_ = std::make_unique<banners::BannerRotation>(baseOrt_, player, appDir_);
    // The rotation asks for the source at each use, so it follows tab changes without being told.
    rotation_->setReportSourceFunction([this] { return reportSource_; });
    // Every modal dialog of the program, whoever opens it, pauses the rotation while open.
    new banners::ModalDialogPause(rotation_.get(), rotation_.get());
    rotation_->setMainBanner(toolbar_->podlojka(), toolbar_->mainBanner());
    // Connected before startRotation(), so a request made as soon as the rotation runs is not
    // lost.
    connect(rotation_.get(), &banners::BannerRotation::switchToFirmListRequested, this,
            [this] { pages_->setCurrentIndex(FirmsTabIndex); });
    rotation_->startRotation();
}

void MainWindow::setupMap() {
    mapPage_->setDirectory(&baseOrt_);
    mapPage_->setupCursors(appDir_);
    // The layers come from the deferred start; whatever shows the map waits for them.
    mapPage_->setBeforeUse([this] { finishStart(); });
}

// Null until startBanners() has created the rotation, so callers must test the result.
QTimer* MainWindow::timerBanner() const { return rotation_ ? rotation_->timerBanner() : nullptr; }

// Show events can come repeatedly, for example after the window was minimised, so two flags limit
// the placing and the follow-up work to the first one. The position is set before the base class
// handles the event.
void MainWindow::showEvent(QShowEvent* e) {
    if (!shownOnce_) {
        shownOnce_ = true;
        WindowState state(QDir(appDir_).filePath(QStringLiteral("vestgrad.ini")));
        if (state.saved()) {
            state.restore(*this);
        } else if (QScreen* s = QGuiApplication::primaryScreen()) {
            // Without a saved state the window is centred. On a free area of 1920 x 1080 the
            // centres are (959, 539) and, for 892 x 613, (445, 306), so the window moves to (514,
            // 233).
            move(s->availableGeometry().center() - rect().center());
        }
    }
    QMainWindow::showEvent(e);
    if (!formShown_) {
        formShown_ = true;
        // A zero timer lets this event finish first; the follow-up can open modal dialogs and
        // should not do so inside showEvent().
        QTimer::singleShot(0, this, &MainWindow::completeFirstShowing);
    }
}

// Finishes the start once the window is on the screen: closes the splash, sets the first tab and
// page, then shows any update messages. The default message box is modal, so an update error is
// read before new updates are offered, and formShown comes after both.
void MainWindow::completeFirstShowing() {
    // The start can still fail between the show event and this call, because the background
    // reading reports through failLate().
    if (startFailed_)
        return;
    if (splash_)
        splash_->close();
    for (browse::ListCardFrame* frame : {&firms_->frame(), &activity_->frame(), &favourites_->tab()->frame()})
        frame->narrowListPane();
    pages_->setCurrentIndex(FirmsTabIndex);
    firms_->showInfoPage();
    // Called directly because setCurrentIndex() emits nothing when the firms tab is already in
    // front, and reportSource_, the buttons and the banner must be set in either case.
    tabShown(FirmsTabIndex);
    firms_->switchOnCardTimer();
    if (!updateError_.isEmpty())
        dialogs_.message(this, updateError_);
    updates_->offer();
    if (baseUpdated_) {
        updates_->announceSuccess();
        baseUpdated_ = false; // cleared by closing the note
    }
    emit formShown();
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // A download the user leaves is not finished behind the closed window.
    updates_->download()->cancel();
    WindowState state(QDir(appDir_).filePath(QStringLiteral("vestgrad.ini")));
    // A failure to save the window state is reported but does not keep the window open. If no
    // warning function is set, the plain message is used.
    if (const QString err = state.save(*this); !err.isEmpty())
        (dialogs_.warning ? dialogs_.warning : dialogs_.message)(this, err);
    QMainWindow::closeEvent(e);
}

void MainWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // Resizing can happen before create() has made the rotation; then there is no banner to place.
    if (rotation_)
        rotation_->placeBanner();
}

// Makes the tab in front the source for reports and banners. reportSource_ is set before the tab's
// own handler runs and before the buttons and the rotation are updated, since they read it.
void MainWindow::tabShown(int index) {
    switch (index) {
    case FirmsTabIndex:
        reportSource_ = reports::FirmList;
        firms_->tabShown();
        break;
    case ActivityTabIndex:
        reportSource_ = reports::RubricFirms;
        activity_->tabShown();
        break;
    case FavoritTabIndex:
        reportSource_ = reports::BookmarkFirms;
        favourites_->tab()->tabShown();
        break;
    case SprawTabIndex:
        reportSource_ = reports::ServicesPage;
        sprawPage_->loadOnce();
        break;
    case GosOrgTabIndex:
        reportSource_ = reports::StateBodiesPage;
        gosPage_->loadOnce();
        break;
    // QTabWidget reports -1 when it has no current page; the previous source is then kept.
    default:
        break;
    }
    updateReportButtons();
    if (rotation_) {
        // Relies on the order of the source values: the three firm lists must not lie above
        // BookmarkFirms, and the two reference pages, which show no rotating banner, must lie
        // above it.
        if (reportSource_ <= reports::BookmarkFirms) {
            rotation_->placeBanner();
            rotation_->showBanner();
        } else {
            rotation_->hideBanner();
        }
    }
}

// Gives the row count of the list in front. The reference pages have no rows and return 0, so
// reportButtonsFor() has to judge them by the source it also receives.
int MainWindow::reportedRows() const {
    switch (reportSource_) {
    case reports::FirmList:
        return firms_->queryMain().rowCount();
    case reports::RubricFirms:
        return activity_->firmQuery().rowCount();
    case reports::BookmarkFirms:
        return favourites_->tab()->firmQuery().rowCount();
    default:
        return 0;
    }
}

// Both tests are needed: the firms tab can have its map page chosen while another tab is in front,
// and Print must then act on that other tab.
bool MainWindow::isMapSheetShown() const { return reportSource_ == reports::FirmList && firms_->isMapPageShown(); }

void MainWindow::updateReportButtons() {
    reports::ReportButtons b = reports::reportButtonsFor(reportSource_, reportedRows());
    // This overrides the row count: with 0 firms listed but the map page in front, both buttons
    // are on.
    if (isMapSheetShown())
        b.print = b.save = true; // the map itself is printed and saved
    // Each button is switched only when its state must change.
    if (toolbar_->print()->isEnabled() != b.print)
        toolbar_->print()->setEnabled(b.print);
    if (toolbar_->save()->isEnabled() != b.save)
        toolbar_->save()->setEnabled(b.save);
}

void MainWindow::openHelp() { help_->open(this); }

// The search dialog's street list comes from the background reading, so that is completed first.
// With the default exec function the call blocks until the dialog closes; the buttons are
// refreshed afterwards because a search may have changed the number of rows.
void MainWindow::openSearch() {
    if (!finishStart())
        return; // the dialog's lists could not be read: the program ends
    firms_->typeAheadExit();
    emit searchRequested();
    dialogs_.exec(*searchForm_);
    updateReportButtons();
}

void MainWindow::openAbout() { dialogs_.exec(*aboutBox_); }

} // namespace vg::app
