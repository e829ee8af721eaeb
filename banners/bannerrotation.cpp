/*
 * Turns the firm banner over time and keeps its show counts in the database. Both a tick of timer_
 * and an immediate change go through takeTurn(), which chooses, reads and counts a banner before
 * the player receives its picture; the caller then decides on the fade. off_, waitForFade_ and
 * pauses_ are shared by the methods that hold or release the rotation, and applyTimer() derives
 * the timer's state from them. Writes the database refuses stay owed and are retried through
 * writeOwed(). The rest places the player over the current panels and turns a click into signals.
 */
#include "bannerrotation.h"

#include "banners/bannerfiles.h"
#include "banners/bannerlog.h"
#include "banners/bannerpicture.h"
#include "banners/bannerplacement.h"
#include "banners/mainbanner.h"
#include "data/dberror.h"
#include "data/timers.h"

#include <QCoreApplication>
#include <QEvent>

namespace vg::banners {

BannerRotation::BannerRotation(data::Connection& directory, BannerPlayer* player, QString appDir,
                               QObject* parent)
    : QObject(parent), directory_(directory), chooser_(directory),
      firmIdQuery_(directory, QStringLiteral("Query_Banner_FirmID")), player_(player),
      appDir_(std::move(appDir)) {
    firmIdQuery_.setSql(QStringList{QStringLiteral("SELECT FIRM_ID"), QStringLiteral("FROM ADDRESS"),
                                    QStringLiteral("WHERE ID = :ADDRESS_ID")});
    timer_.setObjectName(QStringLiteral("Timer_Banner"));
    timer_.setInterval(bannerInterval);
    connect(&timer_, &QTimer::timeout, this, &BannerRotation::timerTicked);
    owedTimer_.setSingleShot(true);
    owedTimer_.setInterval(owedRetryInterval);
    // Not behind a modal dialog: one may be replacing the database file.
    connect(&owedTimer_, &QTimer::timeout, this, [this] {
        // A shot skipped here is not repeated by the single-shot timer; resume() starts it again
        // if writes are still owed.
        if (!isPaused())
            writeOwed();
    });
    // The window is destroyed after its connection has closed: write before that.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &BannerRotation::writeOwedAtClose);
    if (player_) {
        connect(player_, &BannerPlayer::clicked, this, &BannerRotation::openBannerFirm);
        connect(player_, &BannerPlayer::stopped, this, &BannerRotation::fadeEnded);
    }
    // A timer runs from its creation.
    applyTimer();
}

BannerRotation::~BannerRotation() {
    // When aboutToQuit has already written everything, this call finds nothing owed and returns at
    // once; otherwise it is one more try.
    if (directory_.isConnected())
        writeOwedAtClose();
    else if (hasOwedWrites())
        qCWarning(lcBanners) << "banner counts owed at close are lost: the database is closed";
}

void BannerRotation::oweMainBannerMark(qint64 id) {
    owedMainMark_ = id;
    writeOwed();
}

// Counts go first, the mark second, and owedMainMark_ is reset only after its update succeeded, so
// a throw at either step leaves the rest owed. DbError is caught here, which lets takeTurn() call
// this without undoing a turn already counted.
bool BannerRotation::writeOwed() {
    const QString failedKey = QStringLiteral("owed failed");
    try {
        chooser_.writeOwedCounts();
        if (owedMainMark_) {
            markMainBanner(directory_, *owedMainMark_);
            owedMainMark_.reset();
        }
        owedTimer_.stop();
        reported_.remove(failedKey);
        // remove() returns true only if the busy notice was logged, so this line appears just as
        // its counterpart.
        if (reported_.remove(QStringLiteral("owed")))
            qCInfo(lcBanners) << "owed banner counts written";
        return true;
    } catch (const data::DbError& e) {
        if (e.busy())
            owedBusy();
        else
            report(failedKey, QStringLiteral("owed banner counts not written: ") + e.message());
        owedTimer_.start();
        return false;
    }
}

void BannerRotation::writeOwedAtClose() {
    if (!hasOwedWrites())
        return;
    // A reader of our own may still be finishing: wait for it a little, not forever.
    const data::Engine* engine = nullptr;
    try {
        engine = &directory_.engine();
    } catch (const data::DbError&) {
    }
    if (engine)
        engine->busy_timeout(directory_.handle(), 3000);
    const bool written = writeOwed();
    if (engine)
        engine->busy_timeout(directory_.handle(), 0); // the program's connection fails at once
    // A failed writeOwed() has just started the retry timer, which has no use at close.
    owedTimer_.stop();
    if (!written)
        qCWarning(lcBanners) << "banner counts owed at close are lost";
}

// Checking all three conditions in one place keeps the end of one from overriding another: a
// dialog closed while off_ is still true leaves the timer stopped. stop() also forgets the time
// already run, so a turn paused after 9 seconds gets the full 11 again.
void BannerRotation::applyTimer() {
    if (!off_ && !waitForFade_ && pauses_ == 0)
        data::switchOn(timer_);
    else
        timer_.stop();
}

void BannerRotation::pause() {
    if (++pauses_ == 1 && player_)
        player_->setPaused(true);
    applyTimer();
}

// With two dialogs open the count goes from 2 to 1 to 0, and only the last step lets the player go
// on. A call without a matching pause() leaves the count at 0.
void BannerRotation::resume() {
    if (pauses_ > 0 && --pauses_ == 0) {
        if (player_)
            player_->setPaused(false);
        if (hasOwedWrites())
            owedTimer_.start();
    }
    applyTimer();
}

void BannerRotation::startRotation() {
    chooser_.startRubricRotation();
    changeBannerNow();
}

// A key is logged once and then stays silent until a later success removes it from reported_;
// after that a new failure is logged again.
void BannerRotation::report(const QString& key, const QString& text, bool warning) {
    if (reported_.contains(key))
        return;
    reported_.insert(key);
    if (warning)
        qCWarning(lcBanners).noquote() << text;
    else
        qCInfo(lcBanners).noquote() << text;
}

void BannerRotation::owedBusy() {
    report(QStringLiteral("owed"), QStringLiteral("banner counts owed until the database is free"),
           false);
    owedTimer_.start();
}

// Every path that takes no banner puts the chooser back to the state saved at the start. Same
// means the chosen number was already current before the turn: showNextBanner() then skips the
// fade, while changeBannerNow() fades even so.
BannerRotation::Turn BannerRotation::takeTurn() {
    // Pictures read in one turn at most. A picture that fails is never read again, so the
    // next turn goes on from there, however many fail.
    constexpr int maxPicturesPerTurn = 8;
    const BannerChooser::State before = chooser_.state();
    const QString databaseKey = QStringLiteral("database");
    try {
        for (int attempt = 0; attempt < maxPicturesPerTurn; ++attempt) {
            chooser_.chooseNext(reportSource());
            if (!chooser_.hasCurrentBanner())
                break;
            const qint64 number = chooser_.currentBannerNumber();
            const bool same = before.hasCurrent && number == before.currentName;
            QImage picture;
            if (!chooser_.isUnusable(number)) { // else it stays on screen as it is
                const QString name = chooser_.currentBannerName();
                picture = readBannerPicture(bannerPicturePath(appDir_, name));
                if (picture.isNull()) {
                    qCWarning(lcBanners).noquote()
                        << QStringLiteral("banner picture %1 cannot be shown; left out until the "
                                          "program ends").arg(name);
                    chooser_.markUnusable(number);
                    // If the same banner was chosen again, the turn still counts although its file
                    // could not be read: picture stays null and the player keeps the one it has.
                    if (!same) {
                        // Not counted; the next banner of the group takes this turn.
                        chooser_.restoreState(before);
                        continue;
                    }
                }
            }
            // A busy file owes the show; the turn stands either way.
            if (chooser_.countShow())
                writeOwed();
            else
                owedBusy();
            reported_.remove(databaseKey);
            // The player is touched only here, after countShow() has returned without throwing, so
            // a failed statement cannot leave an uncounted picture loaded.
            if (!picture.isNull() && player_)
                player_->setPicture(picture);
            return same ? Turn::Same : Turn::Changed;
        }
    } catch (const data::DbError& e) {
        report(databaseKey, QStringLiteral("banner turn failed: ") + e.message());
    }
    chooser_.restoreState(before);
    return Turn::None;
}

bool BannerRotation::loadNextBanner() { return takeTurn() != Turn::None; }

void BannerRotation::showNextBanner() {
    if (takeTurn() == Turn::Changed && player_)
        player_->execute();
}

void BannerRotation::changeBannerNow() {
    timer_.stop();
    const bool taken = takeTurn() != Turn::None;
    // Set before execute(), so that a stopped() sent from inside it would still clear the flag.
    // Without a player no fade would ever end, so the flag stays false and the timer restarts at
    // once.
    waitForFade_ = taken && player_;
    if (waitForFade_)
        player_->execute(); // its end lets the timer go on
    applyTimer();
}

void BannerRotation::showFirmBanners(qint64 addressId) {
    chooser_.setFirmBanners(addressId);
    changeBannerNow();
}

void BannerRotation::fadeEnded() {
    waitForFade_ = false;
    applyTimer();
}

void BannerRotation::showBanner() {
    // isHidden() reads the player's own state, so a hidden parent window does not make this look
    // like a banner that was switched off.
    if (!player_ || !player_->isHidden())
        return;
    player_->show();
    off_ = false;
    applyTimer();
    placeBanner();
}

void BannerRotation::hideBanner() {
    if (!player_ || player_->isHidden())
        return;
    player_->hide();
    off_ = true;
    applyTimer();
}

void BannerRotation::watch(QWidget* widget) {
    if (widget)
        widget->installEventFilter(this);
}

void BannerRotation::setBannerPanels(int reportSource, QWidget* bannerPanel,
                                     QWidget* referencePanel) {
    if (reportSource < 0 || reportSource >= int(panels_.size()))
        return;
    panels_[reportSource] = {bannerPanel, referencePanel};
    // Panels replaced by a later call keep their filter, but eventFilter() compares with the
    // stored pointers and ignores them. Installing the same filter twice on one widget still gives
    // one call per event.
    watch(bannerPanel);
    watch(referencePanel);
}

void BannerRotation::setMainBanner(QWidget* panel, QWidget* mainBanner) {
    mainPanel_ = panel;
    mainBanner_ = mainBanner;
    watch(panel);
}

void BannerRotation::placeBanner() {
    // Only x changes. A panel 1003 pixels wide has its half, 501.5, rounded to 502, which puts the
    // left edge at 502 - 225 = 277.
    if (mainPanel_ && mainBanner_)
        mainBanner_->move(mainBannerLeft(mainPanel_->width()), mainBanner_->y());
    const int source = reportSource();
    if (!player_ || source < 0 || source >= int(panels_.size()))
        return;
    const Panels& p = panels_[source];
    if (!p.banner || !p.reference)
        return;
    // The top lands 210 pixels (208 + 2) above the bottom of the reference panel's client area: a
    // pane from y 300 with height 400 gives 300 + 400 - 210 = 490.
    player_->move(bannerPosition(player_->parentWidget(), p.banner, p.reference));
    // The player is a sibling of whatever else the window holds, so it must be raised to stay
    // above the panel it covers.
    player_->raise();
}

bool BannerRotation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        const int source = reportSource();
        const bool current = source >= 0 && source < int(panels_.size()) &&
                             (watched == panels_[source].banner ||
                              watched == panels_[source].reference);
        if (current || watched == mainPanel_)
            placeBanner();
    }
    return QObject::eventFilter(watched, event);
}

void BannerRotation::openBannerFirm() {
    const qint64 address = chooser_.currentBannerAddress();
    if (address == 0)
        return;
    if (reportSource() != BannerChooser::FirmList)
        emit switchToFirmListRequested();
    chooser_.setBannerClicked(true);
    firmIdQuery_.setParam(QStringLiteral("ADDRESS_ID"), address);
    firmIdQuery_.run();
    // An address without a row gives 0, and then no card is requested.
    const qint64 firm = firmIdQuery_.rowCount() > 0 ? firmIdQuery_.integer(u"FIRM_ID") : 0;
    firmIdQuery_.close();
    chooser_.setCurrentBannerAddress(firm);
    if (firm != 0)
        emit openFirmRequested(firm);
    // A second click on the same picture does nothing.
    chooser_.setCurrentBannerAddress(0);
}

} // namespace vg::banners
