#pragma once

#include "browse/listcardframe.h"
#include "browse/typeahead.h"
#include "data/connection.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QTabWidget;

namespace vg::banners {
class BannerRotation;
}
namespace vg::map {
class MapPage;
struct MapAddress;
}
namespace vg::reports {
class ReportForm;
}
namespace vg::browse {
class ActivityTab;
class FirmsTab;
class SearchForm;
}
namespace vg::favourites {
class Favourites;
}
namespace vg::update {
class UpdateCenter;
}

class QTimer;

namespace vg::app {

class AboutBox;
class DeferredStart;
class HelpLauncher;
class MainToolbar;
class ReferencePage;
class Splash;

// The program's one permanent window. It composes the tool bar and the tab widgets, owns
// the two database connections and the timers, and runs the start-up sequence (create()).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Dialog hooks; tests replace them so nothing blocks.
    struct Dialogs {
        std::function<void(QWidget* parent, const QString& details)> startupError;
        std::function<void(QWidget* parent, const QString& text)> message;
        std::function<void(QDialog& dialog)> exec;
        std::function<void(QWidget* parent, const QString& text)> warning; // unset: message
    };

    explicit MainWindow(QString appDir, QWidget* parent = nullptr);
    ~MainWindow() override;
    void setDialogs(Dialogs d) { dialogs_ = std::move(d); }

    // The start-up sequence; false when it failed (the error dialog has been shown and the
    // program is to end). The street list and the map layers are still being read when it
    // returns; a failure there shows the same dialog later and raises startAbandoned().
    bool create();
    // Waits for the rest of the start and hands it over; false when the start has failed.
    bool finishStart();
    bool startFailed() const { return startFailed_; }
    bool baseUpdated() const { return baseUpdated_; }
    // The start failed on a database update still on trial; see startMainWindow().
    bool updateRejected() const { return updateRejected_; }
    void setUpdateError(const QString& text) { updateError_ = text; }

    const QString& appDir() const { return appDir_; }
    data::Connection& baseOrt() { return baseOrt_; }
    data::Connection& favoreBase() { return favoreBase_; }
    int reportSource() const { return reportSource_; }
    QTimer* timerBanner() const;
    banners::BannerRotation* rotation() const { return rotation_.get(); }
    map::MapPage* mapPage() const { return mapPage_; }
    browse::FirmsTab* firmsTab() const { return firms_; }
    browse::ActivityTab* activityTab() const { return activity_; }
    favourites::Favourites* favourites() const { return favourites_; }
    ReferencePage* servicesPage() const { return sprawPage_; }
    ReferencePage* stateBodiesPage() const { return gosPage_; }
    AboutBox* aboutBox() const { return aboutBox_; }
    update::UpdateCenter* updates() const { return updates_; }
    browse::SearchForm* searchForm() const { return searchForm_; }
    HelpLauncher& help() { return *help_; }
    reports::ReportForm* reportForm() const { return reportForm_; }

    void openHelp();
    void openSearch();
    void openAbout();
    void updateReportButtons();
    bool isMapSheetShown() const; // the firm list's card pane shows the map

signals:
    void searchRequested();
    void formShown(); // the first showing is complete and the first card is on its way
    void startAbandoned(); // a later step of the start failed: its dialog has been closed

protected:
    void showEvent(QShowEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void buildFrame();
    void startTimers();
    void connectTabs();
    // "Копировать в буфер" of any list: the card on the clipboard; a card without a rubric
    // tree takes its first address's rubrics.
    void copyCard(const std::optional<browse::CardCopy>& card);
    void locateOnMap(const QList<map::MapAddress>& entries);
    void clearMap();
    void completeFirstShowing();
    void tabShown(int index);
    bool fail(const QString& details);
    void failLate(const QString& details);
    void startDeferred();
    int reportedRows() const;
    void startBanners();
    void setupMap();
    void connectReports();

    QString appDir_;
    Dialogs dialogs_;
    data::Connection baseOrt_{QStringLiteral("BaseOrt")};
    data::Connection favoreBase_{QStringLiteral("FavoreBase")};
    bool startFailed_ = false;
    bool baseUpdated_ = false;
    bool updateOnTrial_ = false;
    bool updateRejected_ = false;
    bool shownOnce_ = false;
    bool formShown_ = false;
    bool created_ = false;
    std::unique_ptr<DeferredStart> deferred_;
    QString updateError_;
    int reportSource_ = 0;

    QPointer<Splash> splash_;
    MainToolbar* toolbar_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QWidget* firmsTab_ = nullptr;
    QWidget* activityTab_ = nullptr;
    QWidget* favoritTab_ = nullptr;
    ReferencePage* sprawPage_ = nullptr;
    ReferencePage* gosPage_ = nullptr;
    AboutBox* aboutBox_ = nullptr;
    browse::SearchForm* searchForm_ = nullptr;
    std::unique_ptr<HelpLauncher> help_;
    browse::TypeAheadState typeAhead_; // shared by every list grid
    browse::FirmsTab* firms_ = nullptr;
    browse::ActivityTab* activity_ = nullptr;
    favourites::Favourites* favourites_ = nullptr;
    std::unique_ptr<banners::BannerRotation> rotation_;
    map::MapPage* mapPage_ = nullptr;
    update::UpdateCenter* updates_ = nullptr;
    reports::ReportForm* reportForm_ = nullptr;
};

} // namespace vg::app
