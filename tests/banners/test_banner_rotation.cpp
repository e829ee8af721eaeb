/*
 * Drives the banner rotation end to end against a database and picture files that the fixture
 * provides, with the player as a child of an ordinary window. Most tests follow one path: rows and
 * pictures are written, the rotation is started, the first fade is waited out, and then turns are
 * forced by calling timerTicked() directly instead of waiting for the real interval. The result is
 * read from three places that must agree: the chooser's current banner, the colour at the centre
 * of the player, and the show counters in the database. Pauses, hiding, dialogs, damaged pictures
 * and database locks are then applied between turns to check what stops, what is put off and what
 * carries on.
 */
#include "bannerfixture.h"
#include "banners/bannerpicture.h"
#include "banners/bannerplacement.h"
#include "banners/bannerplayer.h"
#include "banners/bannerrotation.h"
#include "banners/modaldialogpause.h"

#include <QBuffer>
#include <QDialog>
#include <QFileDialog>
#include <QImageWriter>
#include <QMessageBox>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>
#include <memory>

using vg::banners::BannerPlayer;
using vg::banners::BannerRotation;

namespace {

// A main window with the player over it, the rotation on the fixture's folder, fast fades.
struct Rig {
    // Members are destroyed in reverse order, so the rotation goes first, while the player, the
    // window and the database still exist. The rotation writes its owed counts when it is
    // destroyed, so it must stay declared after them.
    BannerFixture f;
    QWidget window;
    // Owned by the window as its child, so it is not deleted here.
    BannerPlayer* player = nullptr;
    std::unique_ptr<BannerRotation> rotation;
    int source = 0;

    Rig() {
        window.resize(900, 620);
        player = new BannerPlayer(&window);
        player->setFrameDelay(1);
        // Progress runs to 100, so a step of 25 finishes a fade in about four frames. Tests that
        // need to catch a fade half way lower the step to 1.
        player->setStep(25);
    }
    // Banners with pictures; (name, counter) pairs.
    void banners(const QList<int>& rows) {
        // The list is flat and must have an even length: {10, 3, 20, 1} gives banner 10 with
        // counter 3 and banner 20 with counter 1. An odd length would read past the end.
        for (int i = 0; i < rows.size(); i += 2) {
            f.addBanner(rows[i], 1, 4, rows[i + 1]);
            f.writePicture(rows[i]);
        }
    }
    BannerRotation& start() {
        rotation = std::make_unique<BannerRotation>(f.db, player, f.appDir());
        // The lambda reads the member at the time of the call, so a test can change source after
        // start() and the rotation sees the new value. It also holds this, so a Rig must not be
        // copied or moved.
        rotation->setReportSourceFunction([this] { return source; });
        rotation->startRotation();
        return *rotation;
    }
    bool showing(qint64 name) const {
        // Compares by colour because each banner's picture is filled with a colour derived from
        // its name. The match is approximate, since JPEG does not keep colours exactly.
        return sameColour(centreOf(player->shownPicture()), BannerFixture::colourOf(name));
    }
    QString name() const { return rotation->chooser().currentBannerName(); }
};

// Returns true at once if no fade is running, otherwise runs the event loop until the player
// reports the end or 3 seconds pass. The player must not be paused, or the wait runs out and
// returns false.
bool waitForFade(BannerPlayer* player) {
    QSignalSpy stopped(player, &BannerPlayer::stopped);
    return !player->isBusy() || stopped.wait(3000);
}

} // namespace

// Qt Test runs the private slots as test functions. A slot whose name ends in _data supplies the
// rows for the slot of the same name without that ending and is not run as a test itself.
class TestBannerRotation : public QObject {
    Q_OBJECT

private slots:
    void playerLooks();
    void playerFades();
    void playerFadeInterrupted();

    void startFadesInFirstBanner();
    void tickFadesOnlyOnChange();
    void sameBannerReloadsPicture();
    void pausesStopTheTimer();
    void pauseHoldsTheFade();
    void hideAndShow();
    void fadeEndAfterBannerOff();
    void modalDialogsPause_data();
    void modalDialogsPause();
    void nestedModalDialogs();
    void unreadablePicturePassedOver_data();
    void unreadablePicturePassedOver();
    void unreadablePictureKeepsCurrent();
    void brokenPicturesLeftOut_data();
    void brokenPicturesLeftOut();
    void completeJpegOnly();
    void turnUnderHeldLock();
    void busyFileOwesTheCount_data();
    void busyFileOwesTheCount();
    void owedCountsRetriedAndWrittenAtClose();
    void failedCountRestoresTheTurn();
    void failedImmediateChangeKeepsRotating();
    void unreadableFirstPicture();
    void firmBannersAtOnce();

    void click_data();
    void click();

    void halfToEven_data();
    void halfToEven();
    void placement_data();
    void placement();
    void placementFollowsResize();
};

void TestBannerRotation::playerLooks() {
    BannerPlayer player;
    QCOMPARE(player.objectName(), QStringLiteral("Banner_Ort_Show"));
    // The placement tests rely on this size: 227 there is half of 454, and 210 is 208 plus a gap
    // of 2.
    QCOMPARE(player.size(), QSize(454, 208));
    QCOMPARE(player.minimumSize(), player.maximumSize());
    QCOMPARE(player.toolTip(), QStringLiteral("Открыть информацию"));
    QCOMPARE(player.cursor().shape(), Qt::PointingHandCursor);
}

void TestBannerRotation::playerFades() {
    BannerPlayer player;
    player.setFrameDelay(1);
    const QColor red(220, 20, 20), blue(20, 20, 220);
    player.setPicture(BannerFixture::pictureOf(red));
    player.execute();
    QVERIFY(waitForFade(&player));

    // Created after the red fade has ended, so the count of 1 below belongs to the blue fade
    // alone.
    QSignalSpy stopped(&player, &BannerPlayer::stopped);
    player.setPicture(BannerFixture::pictureOf(blue));
    // Loading alone changes nothing on screen.
    QCOMPARE(centreOf(player.frame(player.progress())), red);
    player.execute();
    QVERIFY(player.isBusy());
    QCOMPARE(centreOf(player.frame(0)), red);
    // Half way, each channel is the mean of the two pictures: (220 + 20) / 2 = 120 for red and for
    // blue, while green stays 20. The tolerance of 3 allows for rounding in the blend.
    QVERIFY(sameColour(centreOf(player.frame(50)), QColor(120, 20, 120), 3));
    QCOMPARE(centreOf(player.frame(100)), blue);
    QVERIFY(stopped.wait(3000));
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(player.progress(), 100);
    // Grabbing the widget checks what is really painted, not just the frame the player computes.
    QCOMPARE(centreOf(player.grab().toImage()), blue);
}

void TestBannerRotation::playerFadeInterrupted() {
    BannerPlayer player;
    // A delay of one second keeps the first fade at its starting point while the second is begun.
    player.setFrameDelay(1000);
    player.setStep(50);
    const QColor red(220, 20, 20), blue(20, 20, 220), green(20, 220, 20);
    player.setPicture(BannerFixture::pictureOf(red));
    player.execute();
    QSignalSpy stopped(&player, &BannerPlayer::stopped);
    player.setPicture(BannerFixture::pictureOf(blue));
    player.execute(); // before the first fade has moved: it starts from the empty area
    // Had the second fade started from the finished first picture, frame 0 would be red. The wide
    // tolerance of 40 rules out even a nearly red start.
    QVERIFY(!sameColour(centreOf(player.frame(0)), red, 40));
    player.setFrameDelay(1);
    player.setPicture(BannerFixture::pictureOf(green));
    player.execute();
    QVERIFY(stopped.wait(3000));
    // Leaves time for a stray second signal to arrive. Three fades were begun but two were cut
    // short, and an interrupted fade must not report that it stopped.
    QTest::qWait(20);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(centreOf(player.shownPicture()), green);
}

void TestBannerRotation::startFadesInFirstBanner() {
    Rig rig;
    // The least shown banner comes first: 20 and 30 tie on 1, ahead of 10 with 3, and the tie is
    // expected to go to 20.
    rig.banners({10, 3, 20, 1, 30, 1});
    BannerRotation& rotation = rig.start();
    QCOMPARE(rig.name(), QStringLiteral("20"));
    QCOMPARE(rotation.timerBanner()->objectName(), QStringLiteral("Timer_Banner"));
    QCOMPARE(rotation.timerBanner()->interval(), 11000);
    // The next change comes a full interval after the fade has ended.
    QVERIFY(rig.player->isBusy());
    QVERIFY(!rotation.timerBanner()->isActive());
    QVERIFY(waitForFade(rig.player));
    QVERIFY(rotation.timerBanner()->isActive());
    QVERIFY(rig.showing(20));
    QCOMPARE(rotation.chooser().rubricLevels().currentLevel, 4);
}

void TestBannerRotation::tickFadesOnlyOnChange() {
    Rig rig;
    rig.banners({10, 0, 20, 0});
    BannerRotation& rotation = rig.start();
    QVERIFY(waitForFade(rig.player));
    QSignalSpy started(rig.player, &BannerPlayer::started);
    // The start has counted 10 once, so 20 (0) is next. Both then stand at 1 and the turn passes
    // to 10, which is not on show; that makes 10 (2) and 20 (1), so 20 follows.
    for (int name : {20, 10, 20}) {
        rotation.timerTicked();
        QCOMPARE(rig.name(), QString::number(name));
        QVERIFY(waitForFade(rig.player));
        QVERIFY(rig.showing(name));
    }
    QCOMPARE(started.count(), 3);
    QVERIFY(rotation.timerBanner()->isActive());
}

void TestBannerRotation::sameBannerReloadsPicture() {
    Rig rig;
    // With a single banner, every turn falls on the one already shown.
    rig.banners({10, 0});
    BannerRotation& rotation = rig.start();
    QVERIFY(waitForFade(rig.player));
    QSignalSpy started(rig.player, &BannerPlayer::started);
    const QColor changed(10, 200, 10);
    rig.f.writePicture(10, changed);

    rotation.timerTicked();
    QCOMPARE(started.count(), 0);
    // The new picture is loaded into the player but not faded in, so picture() has the new colour
    // while shownPicture(), checked next, still has the old one.
    QVERIFY(sameColour(centreOf(rig.player->picture()), changed));
    QVERIFY(rig.showing(10));
    // The one show was counted at the start. Staying on the same banner does not count again.
    QCOMPARE(rig.f.counter(10), 1);
    QVERIFY(rotation.timerBanner()->isActive());
}

void TestBannerRotation::pausesStopTheTimer() {
    Rig rig;
    rig.banners({10, 0, 20, 0});
    BannerRotation& rotation = rig.start();
    QVERIFY(waitForFade(rig.player));
    QTimer* timer = rotation.timerBanner();
    // Short enough for about six ticks to fit into the 120 ms wait below, so a timer left running
    // would be noticed.
    timer->setInterval(20);
    QSignalSpy ticks(timer, &QTimer::timeout);

    rotation.pause();
    // Pauses are counted, so two of them need two resumes before the timer runs again.
    rotation.pause(); // the report window opens the save dialog, say
    QVERIFY(!timer->isActive());
    rotation.resume();
    QVERIFY(!timer->isActive());
    QTest::qWait(120);
    QCOMPARE(ticks.count(), 0);
    QCOMPARE(rig.name(), QStringLiteral("10"));

    rotation.resume();
    // The surplus resume must not push the count below zero. Otherwise the next pause would only
    // bring it back to zero and the timer would go on running.
    rotation.resume(); // one more than there were pauses
    QVERIFY(timer->isActive());
    rotation.pause();
    QVERIFY(!timer->isActive());
    rotation.resume();
    QVERIFY(timer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() > 0, 3000);
}

void TestBannerRotation::pauseHoldsTheFade() {
    Rig rig;
    rig.banners({10, 0});
    // With 100 steps of 20 ms the fade lasts about two seconds, so it is still under way when it
    // is paused. The 100 ms wait would move it by several steps if the pause did not hold it.
    rig.player->setStep(1);
    rig.player->setFrameDelay(20);
    BannerRotation& rotation = rig.start();
    QVERIFY(rig.player->isBusy());
    rotation.pause();
    const int held = rig.player->progress();
    QTest::qWait(100);
    QCOMPARE(rig.player->progress(), held);
    QVERIFY(rig.player->isBusy());
    QVERIFY(!rotation.timerBanner()->isActive());

    rotation.resume();
    QVERIFY(!rotation.timerBanner()->isActive()); // the immediate change still waits
    // Only shortens the rest of the fade. The timer must start when the fade ends, not when the
    // pause does.
    rig.player->setFrameDelay(1);
    QVERIFY(waitForFade(rig.player));
    QVERIFY(rotation.timerBanner()->isActive());
}

void TestBannerRotation::hideAndShow() {
    Rig rig;
    rig.banners({10, 0});
    BannerRotation& rotation = rig.start();
    QVERIFY(waitForFade(rig.player));
    // Hiding is a separate condition from the pause count: the timer needs both a visible banner
    // and no open pause, so the balanced pause and resume below must not start it.
    rotation.hideBanner();
    QVERIFY(rig.player->isHidden());
    QVERIFY(!rotation.timerBanner()->isActive());
    // A dialog opened over a reference page leaves the hidden banner still.
    rotation.pause();
    rotation.resume();
    QVERIFY(!rotation.timerBanner()->isActive());

    rotation.showBanner();
    QVERIFY(!rig.player->isHidden());
    QVERIFY(rotation.timerBanner()->isActive());
}

void TestBannerRotation::fadeEndAfterBannerOff() {
    Rig rig;
    rig.banners({10, 0});
    // Makes the fade long enough that hideBanner() is called while it is still running.
    rig.player->setStep(1);
    BannerRotation& rotation = rig.start();
    QVERIFY(rig.player->isBusy());
    rotation.hideBanner(); // a reference page is shown while the first banner fades in
    // The fade runs to its end although the banner is hidden. That end must be remembered without
    // starting the timer, because no further signal will come to start it once the banner is shown
    // again.
    QVERIFY(waitForFade(rig.player));
    QVERIFY(!rotation.timerBanner()->isActive());
    rotation.showBanner();
    QVERIFY(rotation.timerBanner()->isActive());
}

namespace {

// The ways a dialog can appear and go away. The values travel through the data table as int and
// are cast back in the test.
enum class Opening { OpenMessageBox, OpenFileDialog, ShowModal, DeleteWhileShown, NonModal };

} // namespace

void TestBannerRotation::modalDialogsPause_data() {
    QTest::addColumn<int>("opening");
    QTest::addColumn<bool>("pauses");
    QTest::newRow("message box open()") << int(Opening::OpenMessageBox) << true;
    QTest::newRow("file dialog open()") << int(Opening::OpenFileDialog) << true;
    QTest::newRow("modal dialog show()") << int(Opening::ShowModal) << true;
    QTest::newRow("deleted while shown") << int(Opening::DeleteWhileShown) << true;
    QTest::newRow("modeless dialog") << int(Opening::NonModal) << false;
}

void TestBannerRotation::modalDialogsPause() {
    QFETCH(int, opening);
    QFETCH(bool, pauses);
    Rig rig;
    rig.banners({10, 0, 20, 0});
    BannerRotation& rotation = rig.start();
    // Must exist before the dialogs are opened, to see them appear. As it is declared after the
    // rig, it is destroyed before the rotation it points to.
    vg::banners::ModalDialogPause watcher(&rotation);
    rig.window.show();
    QVERIFY(waitForFade(rig.player));
    QVERIFY(rotation.timerBanner()->isActive());

    // Becomes null when the dialog is destroyed, which makes the final delete harmless in the case
    // where the dialog has already been deleted.
    QPointer<QDialog> dialog;
    if (Opening(opening) == Opening::OpenMessageBox) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Справка"),
                                    QStringLiteral("Нет файла"), QMessageBox::Ok, &rig.window);
        // open() returns at once, unlike exec(), so the checks can follow in plain sequence while
        // the dialog is on screen.
        box->open();
        dialog = box;
    } else if (Opening(opening) == Opening::OpenFileDialog) {
        // Drawn by Qt, not by the platform, so that its opening is seen.
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
        auto* files = new QFileDialog(&rig.window, QStringLiteral("Сохранить"), rig.f.appDir());
        files->open();
        dialog = files;
    } else {
        dialog = new QDialog(&rig.window);
        dialog->setModal(Opening(opening) != Opening::NonModal);
        dialog->show();
    }
    QVERIFY(dialog->isVisible());
    QCOMPARE(rotation.isPaused(), pauses);
    QCOMPARE(rotation.timerBanner()->isActive(), !pauses);
    QCOMPARE(rig.player->isPaused(), pauses);

    // A dialog deleted while visible is never closed by the test, so the watcher must also end the
    // pause when the dialog is destroyed.
    if (Opening(opening) == Opening::DeleteWhileShown)
        delete dialog.data();
    else
        dialog->close();
    QVERIFY(!rotation.isPaused());
    QVERIFY(rotation.timerBanner()->isActive());
    // A dialog left in the count would keep later pauses from ever being balanced.
    QCOMPARE(watcher.openDialogs(), 0);
    delete dialog.data();
}

void TestBannerRotation::nestedModalDialogs() {
    Rig rig;
    rig.banners({10, 0, 20, 0});
    rig.player->setStep(1);
    rig.player->setFrameDelay(20);
    BannerRotation& rotation = rig.start();
    vg::banners::ModalDialogPause watcher(&rotation);
    rig.window.show();
    QVERIFY(rig.player->isBusy());

    // Results are collected here and checked after exec() has returned, because a failing QVERIFY
    // inside a lambda would return from the lambda only and leave the dialog open. The starting
    // values of held and heldAfter differ, so the comparison fails if the lambdas never ran.
    struct Seen {
        bool outerPaused = false, innerPaused = false, outerStillPaused = false;
        int innerCount = 0, held = -1, heldAfter = -2;
    } seen;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Вестград 2008"),
                    QStringLiteral("База данных успешно обновлена."), QMessageBox::Ok, &rig.window);
    // exec() blocks in its own event loop, so the checks are queued beforehand and run once the
    // box is up. The second dialog repeats the pattern one level deeper.
    QTimer::singleShot(0, &box, [&] {
        seen.outerPaused = rotation.isPaused() && !rotation.timerBanner()->isActive();
        seen.held = rig.player->progress();
        QDialog inner(&box);
        QTimer::singleShot(0, &inner, [&] {
            seen.innerPaused = rotation.isPaused();
            seen.innerCount = watcher.openDialogs();
            // Runs the event loop for several frame delays. A fade that was not held would move on
            // in this time.
            QTest::qWait(100);
            seen.heldAfter = rig.player->progress();
            inner.reject();
        });
        inner.exec();
        // Closing the inner dialog must end just its own pause; the outer box still holds the
        // rotation.
        seen.outerStillPaused = rotation.isPaused() && !rotation.timerBanner()->isActive();
        box.accept();
    });
    box.exec();

    QVERIFY(seen.outerPaused);
    QVERIFY(seen.innerPaused);
    QCOMPARE(seen.innerCount, 2);
    QCOMPARE(seen.heldAfter, seen.held); // the fade does not run on behind the dialogs
    QVERIFY(seen.outerStillPaused);
    QVERIFY(!rotation.isPaused());
    // The fade held since the start can now finish quickly, and its end starts the timer.
    rig.player->setFrameDelay(1);
    QVERIFY(waitForFade(rig.player));
    QVERIFY(rotation.timerBanner()->isActive());
}

namespace {

enum class Damage { Garbage, Removed, Truncated, Empty, Huge, CutPng };
// Must equal the number of Damage values. It is used to cycle through them, so a smaller number
// would leave kinds untested and a larger one would give a value the switch does not handle.
constexpr int damageKinds = 6;

// A whole JPEG whose frame header claims 20000 x 20000 pixels.
QByteArray hugeJpeg(const QColor& colour) {
    QByteArray jpeg = BannerFixture::jpegOf(colour);
    // FF C0 opens the frame header of a baseline JPEG. The length is given explicitly, as for
    // other binary literals here.
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    Q_ASSERT(frame > 0);
    // After the two marker bytes come two bytes of length and one of sample precision, so the
    // height is at offset 5 and the width at 7. Both are stored high byte first: 20000 is 0x4E20,
    // written as 4E 20. The rest of the file stays whole, so the size alone makes it unusable.
    for (qsizetype at : {frame + 5, frame + 7}) { // height, width
        jpeg[at] = char(20000 >> 8);
        jpeg[at + 1] = char(20000 & 0xFF);
    }
    return jpeg;
}

QByteArray cutPng(const QColor& colour) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage picture = BannerFixture::pictureOf(colour);
    for (int x = 0; x < picture.width(); ++x) // a little detail, so the data are not tiny
        picture.setPixelColor(x, x % picture.height(), Qt::black);
    picture.save(&buffer, "PNG");
    // Half of the file keeps a valid signature and header, so the damage shows only when the pixel
    // data are read.
    return png.left(png.size() / 2);
}

// The banner's row in the database is left alone, so the chooser still picks the banner and the
// failure appears when its picture is loaded.
void damagePicture(BannerFixture& f, qint64 name, Damage damage) {
    const QString path = f.picturePath(name);
    const QColor colour = BannerFixture::colourOf(name);
    switch (damage) {
    case Damage::Garbage:
        // Starts with the bytes of a real JPEG, so a check of the signature alone would accept it.
        BannerFixture::writeFile(path, "\xFF\xD8\xFF not a picture");
        break;
    case Damage::Removed:
        // On failure QVERIFY leaves this helper and marks the test as failed, but the calling test
        // goes on.
        QVERIFY(QFile::remove(path));
        break;
    case Damage::Truncated: {
        const QByteArray jpeg = BannerFixture::jpegOf(colour);
        BannerFixture::writeFile(path, jpeg.left(jpeg.size() / 2));
        break;
    }
    case Damage::Empty:
        BannerFixture::writeFile(path, {});
        break;
    case Damage::Huge:
        BannerFixture::writeFile(path, hugeJpeg(colour));
        break;
    case Damage::CutPng:
        BannerFixture::writeFile(path, cutPng(colour));
        break;
    }
}

} // namespace

void TestBannerRotation::unreadablePicturePassedOver_data() {
    QTest::addColumn<int>("damage");
    QTest::newRow("does not decode") << int(Damage::Garbage);
    QTest::newRow("file removed") << int(Damage::Removed);
    QTest::newRow("truncated JPEG") << int(Damage::Truncated);
    QTest::newRow("empty") << int(Damage::Empty);
    QTest::newRow("20000 x 20000") << int(Damage::Huge);
    QTest::newRow("cut PNG") << int(Damage::CutPng);
}

void TestBannerRotation::unreadablePicturePassedOver() {
    QFETCH(int, damage);
    Rig rig;
    rig.banners({10, 0, 20, 1, 30, 1});
    BannerRotation& rotation = rig.start();
    QVERIFY(waitForFade(rig.player));
    QCOMPARE(rig.name(), QStringLiteral("10"));
    // Damaged after the first turn. All three counters now stand at 1, as showing 10 has raised it
    // from 0.
    damagePicture(rig.f, 20, Damage(damage));

    // The turn falls on 20, whose picture cannot be shown: 30 takes it, and only 30 counts.
    rotation.timerTicked();
    QCOMPARE(rig.name(), QStringLiteral("30"));
    QCOMPARE(rotation.chooser().currentBannerAddress(), 300);
    QVERIFY(waitForFade(rig.player));
    QVERIFY(rig.showing(30));
    // The banner passed over keeps its count, while 30 goes from 1 to 2.
    QCOMPARE(rig.f.counter(20), 1);
    QCOMPARE(rig.f.counter(30), 2);
    QVERIFY(rotation.timerBanner()->isActive());
}

void TestBannerRotation::unreadablePictureKeepsCurrent() {
    Rig rig;
    rig.banners({10, 0, 20, 1});
    BannerRotation& rotation = rig.start();
    QVERIFY(waitForFade(rig.player));
    damagePicture(rig.f, 20, Damage::Truncated);
    QSignalSpy started(rig.player, &BannerPlayer::started);

    // Said once: the picture is not read again.
    const QRegularExpression failed(QStringLiteral("^banner picture 20 cannot be shown"));
    // Swallows one matching warning and fails the test if none comes. The next line turns a
    // further one into a failure, so together they demand exactly one over the three ticks.
    QTest::ignoreMessage(QtWarningMsg, failed);
    QTest::failOnWarning(failed);
    for (int tick = 0; tick < 3; ++tick)
        rotation.timerTicked();
    QCOMPARE(started.count(), 0);
    QCOMPARE(rig.name(), QStringLiteral("10"));
    QCOMPARE(rotation.chooser().currentBannerAddress(), 100);
    QVERIFY(rig.showing(10));
    // With 20 left out, each turn falls on 10 again, which is no new show and is not counted.
    QCOMPARE(rig.f.counter(10), 1);
    QCOMPARE(rig.f.counter(20), 1);

    // Left out until the program ends, even when mended meanwhile.
    rig.f.writePicture(20);
    rotation.timerTicked();
    QCOMPARE(rig.name(), QStringLiteral("10"));
    QCOMPARE(started.count(), 0);
}

void TestBannerRotation::brokenPicturesLeftOut_data() {
    QTest::addColumn<int>("broken"); // the least shown: 10, 20, ...
    QTest::newRow("none broken") << 0;
    QTest::newRow("five least shown broken") << 5;
    QTest::newRow("all broken") << 12;
}

// Twelve banners, the broken ones shown least, so that every turn would fall on them first.
void TestBannerRotation::brokenPicturesLeftOut() {
    QFETCH(int, broken);
    constexpr int banners = 12;
    Rig rig;
    // The broken banners start at 0 and the others at 1. As a broken banner is never counted, it
    // would stay the least shown and take every turn if it were not left out.
    for (int i = 0; i < banners; ++i)
        rig.banners({10 * (i + 1), i < broken ? 0 : 1});
    for (int i = 0; i < broken; ++i) {
        // Cycles through the kinds of damage: five broken banners get the first five kinds, twelve
        // get each kind twice.
        damagePicture(rig.f, 10 * (i + 1), Damage(i % damageKinds));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^banner picture %1 cannot be shown")
                                                    .arg(10 * (i + 1))));
    }
    // Each broken picture has one expected warning above. Any other one beginning with "banner",
    // such as a repeated report, fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^banner")));
    BannerRotation& rotation = rig.start();
    QVERIFY(waitForFade(rig.player));
    QSignalSpy started(rig.player, &BannerPlayer::started);

    // Two rounds of the usable banners, each once per round, the broken ones never.
    const int usable = banners - broken;
    QList<int> shown;
    if (rotation.chooser().hasCurrentBanner())
        shown << rig.name().toInt();
    // Makes 2 * usable + 2 ticks, a little more than two full rounds together with the start. With
    // 7 usable banners that is 16 ticks; with none it is still 2, enough to try the empty case.
    for (int tick = 1; tick < 2 * usable + 3; ++tick) {
        rotation.timerTicked();
        // On an empty list value(-1) returns 0, which is no banner's name, so the first banner is
        // always added. A turn that stays on the same banner adds nothing, in step with the
        // counting.
        if (rotation.chooser().hasCurrentBanner() && rig.name().toInt() != shown.value(shown.size() - 1))
            shown << rig.name().toInt();
    }
    for (int i = 0; i < banners; ++i) {
        const int name = 10 * (i + 1);
        QCOMPARE(shown.count(name) >= 2, i >= broken);
        // Usable banners began at 1 and gain one for each show; broken ones stay at 0.
        QCOMPARE(rig.f.counter(name), qint64(i < broken ? 0 : 1 + shown.count(name)));
    }
    QVERIFY(rotation.timerBanner()->isActive());
    if (usable == 0) {
        // Nothing to show: the area stays empty and the ticks do nothing, not even a read
        // of the pictures mended meanwhile.
        for (int i = 0; i < banners; ++i)
            rig.f.writePicture(10 * (i + 1));
        rotation.timerTicked();
        QVERIFY(!rotation.chooser().hasCurrentBanner());
        QVERIFY(rig.player->shownPicture().isNull());
        QCOMPARE(started.count(), 0);
    }
}

void TestBannerRotation::completeJpegOnly() {
    using vg::banners::decodeBannerPicture;
    using vg::banners::jpegIsComplete;
    const QByteArray jpeg = BannerFixture::jpegOf(QColor(200, 40, 40));
    QVERIFY(jpegIsComplete(jpeg));
    QVERIFY(!decodeBannerPicture(jpeg).isNull());
    QVERIFY(jpegIsComplete(jpeg + QByteArray(100, '\0'))); // padding after the end mark
    // The last two cuts matter most: one takes off the whole two-byte end mark, the other just its
    // second byte. Nearly the entire picture is present in both, yet it must be refused.
    for (qsizetype cut : {qsizetype(3), qsizetype(100), jpeg.size() / 2, jpeg.size() - 2,
                          jpeg.size() - 1}) {
        QVERIFY2(!jpegIsComplete(jpeg.left(cut)), qPrintable(QString::number(cut)));
        QVERIFY(decodeBannerPicture(jpeg.left(cut)).isNull());
    }

    // Several scans, each followed by its own tables.
    QByteArray progressive;
    QBuffer buffer(&progressive);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(true);
    QVERIFY(writer.write(BannerFixture::pictureOf(QColor(20, 90, 200))));
    QVERIFY(jpegIsComplete(progressive));
    // Forty bytes take away the end mark and the tail before it, while the earlier scans remain.
    // They must not be enough to pass as a complete picture.
    QVERIFY(!jpegIsComplete(progressive.left(progressive.size() - 40)));

    // A thumbnail's end mark inside a segment does not end the picture.
    const QByteArray thumbnail = BannerFixture::jpegOf(QColor(1, 2, 3), 16, 16);
    // The length field of a JPEG segment counts its own two bytes but not the marker. It has to
    // fit 16 bits, which is why the thumbnail is just 16 x 16.
    const qsizetype length = thumbnail.size() + 2;
    QByteArray app1 = QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + thumbnail;
    // The segment goes straight after the two-byte start mark, ahead of everything else in the
    // picture.
    const QByteArray withThumbnail = jpeg.left(2) + app1 + jpeg.mid(2);
    QVERIFY(jpegIsComplete(withThumbnail));
    // The cut lies beyond the whole inserted segment, so the thumbnail's end mark is still there
    // while the picture's own is gone. This holds as long as the segment is shorter than the
    // picture around it.
    QVERIFY(!jpegIsComplete(withThumbnail.left(withThumbnail.size() / 2 + app1.size())));

    QVERIFY(decodeBannerPicture(QByteArray()).isNull());
}

// Another program holds the file for writing, so that not even a read gets through: the
// turns go on from the rows read last, with the shows owed, and the firm card's banners
// still come at once.
void TestBannerRotation::turnUnderHeldLock() {
    Rig rig;
    rig.banners({10, 0, 20, 1, 30, 1});
    // A banner tied to firm 500. Its counter of 5 lets the end of the test show that firm banners
    // are not counted.
    rig.f.addBanner(51, 3, 4, 5, 500);
    rig.f.writePicture(51);
    BannerRotation& rotation = rig.start();
    QVERIFY(waitForFade(rig.player));
    QCOMPARE(rig.name(), QStringLiteral("10"));
    QSignalSpy started(rig.player, &BannerPlayer::started);

    auto lock = std::make_unique<Lock>(rig.f, "EXCLUSIVE");
    // A busy file is an expected state, so from here on a warning of any kind fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QList<int> shown;
    for (int tick = 0; tick < 3; ++tick) {
        rotation.timerTicked();
        shown << rig.name().toInt();
    }
    // The third turn takes 30 ahead of 20 (1 + 1 owed).
    QCOMPARE(shown, (QList<int>{20, 10, 30}));
    QCOMPARE(started.count(), 3);
    QVERIFY(waitForFade(rig.player));
    QVERIFY(rig.showing(30));
    QCOMPARE(rotation.chooser().owedCount(QStringLiteral("COUNTER"), 20), 1);
    QVERIFY(rotation.owedTimer()->isActive());

    // newFirm() comes before showFirmBanners() in all the tests that bring up a firm's banners.
    rotation.chooser().newFirm();
    rotation.showFirmBanners(500);
    QCOMPARE(rig.name(), QStringLiteral("51"));
    QVERIFY(waitForFade(rig.player));
    QVERIFY(rig.showing(51));

    lock->release();
    // Nothing has reached the file so far; these are the counts from before the lock.
    QCOMPARE(rig.f.counter(10), 1);
    QCOMPARE(rig.f.counter(20), 1);
    QCOMPARE(rig.f.counter(30), 1);
    // Once the file is free, the owed shows go to it with the next turn.
    rotation.timerTicked();
    QCOMPARE(rig.name(), QStringLiteral("10"));
    QVERIFY(!rotation.hasOwedWrites());
    // Banner 10 had 1 in the file, 1 owed from the second locked turn and 1 for this turn, which
    // makes 3. Banners 20 and 30 have 1 plus 1 owed each, and firm banner 51 keeps its 5.
    QCOMPARE(rig.f.counter(10), 3);
    QCOMPARE(rig.f.counter(20), 2);
    QCOMPARE(rig.f.counter(30), 2);
    QCOMPARE(rig.f.counter(51), 5);
}

void TestBannerRotation::busyFileOwesTheCount_data() {
    QTest::addColumn<QString>("kind");
    // In SQLite both kinds let other connections read. An open read transaction stops a writer
    // from completing its commit, and an IMMEDIATE one keeps other writers out from the start, so
    // the count fails at different points.
    QTest::newRow("read transaction") << QStringLiteral("DEFERRED");
    QTest::newRow("write lock") << QStringLiteral("IMMEDIATE");
}

// A file that takes reads but not the count: the turns go on, the counts are owed and go
// to the file with the first turn after the lock.
void TestBannerRotation::busyFileOwesTheCount() {
    QFETCH(QString, kind);
    Rig rig;
    rig.banners({10, 0, 20, 1, 30, 1});
    BannerRotation& rotation = rig.start();
    QVERIFY(waitForFade(rig.player));
    QSignalSpy started(rig.player, &BannerPlayer::started);

    auto lock = std::make_unique<Lock>(rig.f, qPrintable(kind));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    rotation.timerTicked();
    QCOMPARE(rig.name(), QStringLiteral("20"));
    QCOMPARE(started.count(), 1);
    QVERIFY(waitForFade(rig.player));
    QVERIFY(rig.showing(20));
    // The file still has the old count. The show is held in the chooser, where the next turns take
    // it into account.
    QCOMPARE(rig.f.counter(20), 1);
    QCOMPARE(rotation.chooser().owedCount(QStringLiteral("COUNTER"), 20), 1);
    QVERIFY(rotation.owedTimer()->isActive());
    // Counted as shown: 10 (1) and 30 (1) come before 20 (1 + 1 owed).
    rotation.timerTicked();
    QCOMPARE(rig.name(), QStringLiteral("10"));
    rotation.timerTicked();
    QCOMPARE(rig.name(), QStringLiteral("30"));
    QCOMPARE(rig.f.counter(10), 1);
    QCOMPARE(rig.f.counter(30), 1);

    lock.reset();
    // This turn sees 10, 20 and 30 all at 2 with the owed shows included and takes 10, which ends
    // at 3. The owed counts are written along with it, so the retry timer has nothing left to do.
    rotation.timerTicked();
    QCOMPARE(rig.name(), QStringLiteral("10"));
    QVERIFY(!rotation.hasOwedWrites());
    QVERIFY(!rotation.owedTimer()->isActive());
    QCOMPARE(rig.f.counter(10), 3);
    QCOMPARE(rig.f.counter(20), 2);
    QCOMPARE(rig.f.counter(30), 2);
}

void TestBannerRotation::owedCountsRetriedAndWrittenAtClose() {
    Rig rig;
    rig.banners({10, 0, 20, 0});
    // Two main banners with the mark on the first. The owed write below has to move the mark to
    // the second.
    rig.f.exec("INSERT INTO Banners_Main_Tab VALUES (1, NULL, 'True')");
    rig.f.exec("INSERT INTO Banners_Main_Tab VALUES (2, NULL, 'False')");
    BannerRotation& rotation = rig.start();
    QVERIFY(waitForFade(rig.player));

    // Without a turn, the timer writes what is owed once the lock is over.
    auto lock = std::make_unique<Lock>(rig.f, "DEFERRED");
    rotation.timerTicked();
    // Puts a second kind of write in the queue beside the counter owed by the tick, so both must
    // survive the pause and reach the file.
    rotation.oweMainBannerMark(2);
    QVERIFY(rotation.hasOwedWrites());
    lock.reset();
    // Nothing is written behind a modal dialog (it may be replacing the file).
    rotation.pause();
    // While paused, the retry timer gives up without writing and keeps what is owed. The wait is
    // generous, as the retry interval may be long.
    QTRY_VERIFY_WITH_TIMEOUT(!rotation.owedTimer()->isActive(), 20000);
    QVERIFY(rotation.hasOwedWrites());
    // Resuming must set the retries going again, since the timer has stopped and no turn is made
    // here.
    rotation.resume();
    QTRY_VERIFY_WITH_TIMEOUT(!rotation.hasOwedWrites(), 20000);
    QCOMPARE(rig.f.counter(20), 1);
    QCOMPARE(rig.f.value("SELECT ID FROM Banners_Main_Tab WHERE Last = 'True'"), 2);

    // What a closing rotation still owes is written before it goes.
    lock = std::make_unique<Lock>(rig.f, "DEFERRED");
    rotation.timerTicked();
    QCOMPARE(rig.name(), QStringLiteral("10"));
    // The lock has to be gone before the rotation is destroyed, as that is its last chance to
    // write.
    lock.reset();
    // The local reference named rotation is invalid from here on, so the checks below go to the
    // database alone.
    rig.rotation.reset();
    QCOMPARE(rig.f.counter(10), 2);
    QCOMPARE(rig.f.counter(20), 1);
}

// Any other failure of the count keeps the turn for later, as before.
void TestBannerRotation::failedCountRestoresTheTurn() {
    Rig rig;
    rig.banners({10, 0, 20, 1});
    BannerRotation& rotation = rig.start();
    QVERIFY(waitForFade(rig.player));
    QSignalSpy started(rig.player, &BannerPlayer::started);

    // Makes each update of the table fail with an error that is not a lock. Such a count is not
    // owed: the turn is undone and tried again later.
    rig.f.exec("CREATE TRIGGER refuse BEFORE UPDATE ON Banners_Tab BEGIN SELECT RAISE(ABORT, 'no'); END");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^banner turn failed")));
    rotation.timerTicked();
    QCOMPARE(rig.name(), QStringLiteral("10"));
    QCOMPARE(started.count(), 0);
    QVERIFY(!rotation.hasOwedWrites());

    rig.f.exec("DROP TRIGGER refuse");
    rotation.timerTicked();
    QCOMPARE(rig.name(), QStringLiteral("20"));
    // From 1 to 2: the refused turn left no trace, and the repeated one is counted once.
    QCOMPARE(rig.f.counter(20), 2);
}

void TestBannerRotation::failedImmediateChangeKeepsRotating() {
    Rig rig;
    rig.banners({10, 0, 20, 1});
    rig.f.addBanner(51, 3, 4, 0, 500);
    rig.f.writePicture(51);
    BannerRotation& rotation = rig.start();
    QVERIFY(waitForFade(rig.player));

    // Not a lock: the rows read last would serve then.
    rig.f.exec("ALTER TABLE Banners_Tab RENAME TO Banners_Away");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^banner turn failed")));
    rotation.chooser().newFirm();
    rotation.showFirmBanners(500);
    QVERIFY(!rig.player->isBusy());
    QCOMPARE(rig.name(), QStringLiteral("10"));
    QVERIFY(rotation.timerBanner()->isActive()); // the rotation goes on
    // Showing the banner restarts the timer only if the failed change is no longer waited for. A
    // leftover wait would never end, as no fade is running to finish it.
    rotation.hideBanner();
    rotation.showBanner();
    QVERIFY(rotation.timerBanner()->isActive());
    rig.f.exec("ALTER TABLE Banners_Away RENAME TO Banners_Tab");

    // The firm's banner comes at the next tick.
    rotation.timerTicked();
    QCOMPARE(rig.name(), QStringLiteral("51"));
    QVERIFY(waitForFade(rig.player));
    QVERIFY(rig.showing(51));
}

void TestBannerRotation::unreadableFirstPicture() {
    Rig rig;
    rig.banners({10, 0});
    BannerFixture::writeFile(rig.f.picturePath(10), "broken");
    BannerRotation& rotation = rig.start();
    // No fade begins, so no end of a fade will start the timer; the rotation has to start it by
    // itself.
    QVERIFY(!rig.player->isBusy());
    QVERIFY(rig.player->shownPicture().isNull());
    QVERIFY(!rotation.chooser().hasCurrentBanner());
    QCOMPARE(rotation.chooser().currentBannerAddress(), 0);
    QVERIFY(rotation.timerBanner()->isActive()); // the rotation goes on
}

void TestBannerRotation::firmBannersAtOnce() {
    Rig rig;
    rig.banners({10, 0, 20, 0});
    rig.f.addBanner(51, 3, 4, 0, 500);
    rig.f.writePicture(51);
    BannerRotation& rotation = rig.start();
    QVERIFY(waitForFade(rig.player));

    rotation.chooser().newFirm();
    rotation.showFirmBanners(500);
    QCOMPARE(rig.name(), QStringLiteral("51"));
    // An immediate change stops the timer until its fade has ended, so the firm's banner gets a
    // full interval on screen.
    QVERIFY(!rotation.timerBanner()->isActive());
    QVERIFY(waitForFade(rig.player));
    QVERIFY(rig.showing(51));
    QVERIFY(rotation.timerBanner()->isActive());
    // The firm has a single banner, so the next tick already returns to the ordinary rotation.
    rotation.timerTicked();
    QVERIFY(!rotation.chooser().firmBannerMode());
}

void TestBannerRotation::click_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("addressKnown");
    QTest::addColumn<QStringList>("expected");
    // Source 0 is the firm list itself and needs no switch. From the others the switch must come
    // before the firm is opened, which is why the order of the events is compared. The switch is
    // requested even if no firm is found for the address.
    QTest::newRow("firm list") << 0 << true << QStringList{"open 7"};
    QTest::newRow("rubric tab") << 1 << true << QStringList{"switch", "open 7"};
    QTest::newRow("bookmarks") << 2 << true << QStringList{"switch", "open 7"};
    QTest::newRow("unknown address, firm list") << 0 << false << QStringList{};
    QTest::newRow("unknown address, bookmarks") << 2 << false << QStringList{"switch"};
}

void TestBannerRotation::click() {
    QFETCH(int, source);
    QFETCH(bool, addressKnown);
    QFETCH(QStringList, expected);
    Rig rig;
    rig.banners({10, 0});
    if (addressKnown)
        rig.f.exec("INSERT INTO ADDRESS (ID, FIRM_ID) VALUES (100, 7)");
    rig.f.exec("INSERT INTO ADDRESS (ID, FIRM_ID) VALUES (200, 8)");
    BannerRotation& rotation = rig.start();
    QVERIFY(waitForFade(rig.player));
    rig.source = source;
    QStringList events;
    connect(&rotation, &BannerRotation::switchToFirmListRequested, this,
            [&] { events << QStringLiteral("switch"); });
    connect(&rotation, &BannerRotation::openFirmRequested, this,
            [&](qint64 firm) { events << QStringLiteral("open %1").arg(firm); });

    rig.window.show();
    QTest::mouseClick(rig.player, Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(events, expected);
    // The click is remembered and the address cleared, so the further clicks below raise no event.
    QVERIFY(rotation.chooser().bannerClicked());
    QCOMPARE(rotation.chooser().currentBannerAddress(), 0);

    events.clear();
    QTest::mouseClick(rig.player, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseClick(rig.player, Qt::RightButton, {}, QPoint(100, 100));
    QCOMPARE(events, QStringList{});
}

void TestBannerRotation::halfToEven_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("half");
    QTest::newRow("even") << 500 << 250;
    // Halves go to the nearest whole number, and an exact half goes to the even neighbour: 453 / 2
    // = 226.5 gives 226, 455 / 2 = 227.5 gives 228. Plain integer division would give 227 for the
    // second.
    QTest::newRow("odd, even below") << 453 << 226;
    QTest::newRow("odd, even above") << 455 << 228;
    QTest::newRow("one") << 1 << 0;
    QTest::newRow("three") << 3 << 2;
    // The rule is the same below zero: -1.5 lies between -2 and -1 and goes to -2.
    QTest::newRow("negative") << -3 << -2;
}

void TestBannerRotation::halfToEven() {
    QFETCH(int, value);
    QFETCH(int, half);
    QCOMPARE(vg::banners::halfToEven(value), half);
}

namespace {

// Three tabs' panels at known places inside a page area offset in the window.
struct PlacementRig : Rig {
    QWidget* page = nullptr;
    QWidget* bannerPanel[3] = {};
    QWidget* referencePanel[3] = {};
    QWidget* podlojka = nullptr;
    QWidget* mainBanner = nullptr;

    PlacementRig() {
        banners({10, 0});
        page = new QWidget(&window);
        page->setGeometry(5, 70, 890, 540);
        // An even width and two odd ones, whose halves round up (227.5 to 228) and down (226.5 to
        // 226), so a different rounding shifts the player by a pixel.
        const int widths[3] = {500, 455, 453};
        for (int i = 0; i < 3; ++i) {
            referencePanel[i] = new QWidget(page);
            // The heights differ for each tab (400, 410, 420), so taking the panel of the wrong
            // tab gives a wrong vertical position.
            referencePanel[i]->setGeometry(0, 0, widths[i], 400 + 10 * i);
            bannerPanel[i] = new QWidget(page);
            bannerPanel[i]->setGeometry(3, 300, widths[i], 220);
        }
        podlojka = new QWidget(&window);
        podlojka->setGeometry(180, 2, 601, 64);
        mainBanner = new QWidget(podlojka);
        mainBanner->setGeometry(0, 2, 450, 60);
        // Creates the rotation, so it must come before the panels are handed over.
        start();
        for (int i = 0; i < 3; ++i)
            rotation->setBannerPanels(i, bannerPanel[i], referencePanel[i]);
        rotation->setMainBanner(podlojka, mainBanner);
    }
};

} // namespace

void TestBannerRotation::placement_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<QPoint>("position");
    // left: page 5 + panel 3 + half width - 227; top: page 70 + panel height - 208 - 2
    QTest::newRow("firm list") << 0 << QPoint(5 + 3 + 250 - 227, 70 + 400 - 210);
    QTest::newRow("rubric tab") << 1 << QPoint(5 + 3 + 228 - 227, 70 + 410 - 210);
    QTest::newRow("bookmarks") << 2 << QPoint(5 + 3 + 226 - 227, 70 + 420 - 210);
}

void TestBannerRotation::placement() {
    QFETCH(int, source);
    QFETCH(QPoint, position);
    PlacementRig rig;
    rig.source = source;
    rig.rotation->placeBanner();
    QCOMPARE(rig.player->pos(), position);
    // The main banner is centred in its parent by the same rounding: 601 / 2 = 300.5 becomes 300,
    // less half of 450, gives 75. Its vertical place is unchanged.
    QCOMPARE(rig.mainBanner->pos(), QPoint(300 - 225, 2));

    // The reference pages leave the player where it is.
    rig.source = 3;
    rig.rotation->placeBanner();
    QCOMPARE(rig.player->pos(), position);
}

void TestBannerRotation::placementFollowsResize() {
    PlacementRig rig;
    rig.window.show();
    // Qt puts off resize events for hidden widgets until they are shown, so the window has to be
    // on screen for the checks below.
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    rig.rotation->placeBanner();
    const QPoint before = rig.player->pos();
    // Another tab's panel does not move the banner of the current one.
    rig.bannerPanel[1]->resize(700, 220);
    QCOMPARE(rig.player->pos(), before);
    // From here on placeBanner() is not called again; the new positions have to follow from the
    // resizes themselves. Half of 600 is 300, so the player moves to x = 81 and keeps its height.
    rig.bannerPanel[0]->resize(600, 220);
    QCOMPARE(rig.player->pos(), QPoint(5 + 3 + 300 - 227, before.y()));
    // A change of the reference panel's height moves the player vertically: 70 + 450 - 210 = 310.
    rig.referencePanel[0]->resize(500, 450);
    QCOMPARE(rig.player->pos().y(), 70 + 450 - 210);
    rig.podlojka->resize(800, 64);
    QCOMPARE(rig.mainBanner->x(), 400 - 225);
}

// Supplies main() with an application object, which the widgets need. The moc output is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestBannerRotation)
#include "test_banner_rotation.moc"
