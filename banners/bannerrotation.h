#pragma once

#include "banners/bannerchooser.h"
#include "banners/bannerplayer.h"
#include "data/connection.h"
#include "data/query.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>

namespace vg::banners {

// Drives the firm banner: the 11-second turn of Timer_Banner, the immediate change a firm
// card asks for, showing and hiding with the tabs, placing the player over the current tab's
// banner panel, pauses for modal dialogs, and the click that opens the advertised firm.
class BannerRotation : public QObject {
    Q_OBJECT
public:
    static constexpr int bannerInterval = 11000;

    // The player is a direct child of the main window; appDir is the program folder.
    BannerRotation(data::Connection& directory, BannerPlayer* player, QString appDir,
                   QObject* parent = nullptr);
    // What is still owed goes to the file now, if it can.
    ~BannerRotation() override;

    // Shows (and the main banner's mark) that a busy file could not take are written at the
    // next turn, by this timer (not while a modal dialog is open), and when the program ends.
    static constexpr int owedRetryInterval = 2000;
    QTimer* owedTimer() { return &owedTimer_; }
    bool hasOwedWrites() const { return chooser_.hasOwedCounts() || owedMainMark_.has_value(); }
    // The main banner of this start was shown but its mark could not be written.
    void oweMainBannerMark(qint64 id);
    // Writes what is owed; false while anything stays owed (the timer then tries again).
    bool writeOwed();

    BannerChooser& chooser() { return chooser_; }
    BannerPlayer* player() const { return player_; }
    QTimer* timerBanner() { return &timer_; }

    // The main window's Report_Source, read at each choice, placement and click.
    void setReportSourceFunction(std::function<int()> source) { reportSource_ = std::move(source); }
    int reportSource() const { return reportSource_ ? reportSource_() : 0; }

    // The first banner after start-up: the rubric tab's cycle begins at level 4.
    void startRotation();
    // A timer tick: the next banner, faded in when it differs from the one on screen.
    void showNextBanner();
    // One turn, all or nothing: choose, read the picture, count the show, and only then
    // take the new banner. A picture that does not decode is passed over for the next
    // banner of its group; a failing statement leaves everything as it was for the next
    // tick (errors go to the log, once each). False when no banner was taken.
    bool loadNextBanner();
    // An immediate change: the timer waits until the fade has ended.
    void changeBannerNow();
    // A firm card whose firm has banners: its banners come next, at once.
    void showFirmBanners(qint64 addressId);

    // The list tabs show the banner, the reference pages hide it.
    void showBanner();
    void hideBanner();

    // Panels the player is placed by, for Report_Source 0, 1 and 2: the player is centred on
    // the banner panel, its top 118 pixels above the bottom of the reference panel. Resizes of
    // the current tab's panels place it again by themselves.
    void setBannerPanels(int reportSource, QWidget* bannerPanel, QWidget* referencePanel);
    // The tool-bar panel Podlojka and the main banner centred on it.
    void setMainBanner(QWidget* panel, QWidget* mainBanner);
    void placeBanner();

    // Modal dialogs (ModalDialogPause pauses for each): neither the timer nor a fade moves
    // while any is open. Pauses nest; both go on as before once the last one has ended.
    void pause();
    void resume();
    bool isPaused() const { return pauses_ > 0; }

public slots:
    void timerTicked() { showNextBanner(); }
    void openBannerFirm();
    void fadeEnded();

signals:
    // The click, for the main window: show the firm list (sent first, when another tab is
    // current), then select the firm there and open its card.
    void switchToFirmListRequested();
    void openFirmRequested(qint64 firmId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Turn { None, Same, Changed };
    Turn takeTurn();
    void report(const QString& key, const QString& text, bool warning = true);
    void owedBusy();
    void applyTimer();
    void watch(QWidget* widget);
    void writeOwedAtClose();

    data::Connection& directory_;
    BannerChooser chooser_;
    data::Query firmIdQuery_;
    QPointer<BannerPlayer> player_;
    QString appDir_;
    QTimer timer_;
    std::function<int()> reportSource_;
    // The timer runs unless the banner is off (a reference page), an immediate change waits
    // for its fade, or a modal dialog is open.
    bool off_ = false;
    bool waitForFade_ = false;
    int pauses_ = 0;
    QSet<QString> reported_; // failures logged and not yet over
    QTimer owedTimer_;
    std::optional<qint64> owedMainMark_;

    struct Panels {
        QPointer<QWidget> banner;
        QPointer<QWidget> reference;
    };
    std::array<Panels, 3> panels_;
    QPointer<QWidget> mainPanel_;
    QPointer<QWidget> mainBanner_;
};

} // namespace vg::banners
