#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace vg::banners {

// The firm banner on screen (objectName Banner_Ort_Show): a fixed 454 x 208 picture with a
// raised soft bevel. A loaded picture is shown only when a transition starts; the transition
// fades from the picture on screen to the loaded one and reports its end by stopped().
class BannerPlayer : public QWidget {
    Q_OBJECT
public:
    static constexpr int bannerWidth = 454;
    static constexpr int bannerHeight = 208;

    explicit BannerPlayer(QWidget* parent = nullptr);

    // Reads the picture to show next. A file that is missing or does not decode leaves the
    // loaded picture as it was and returns false.
    bool loadPicture(const QString& path);
    void setPicture(const QImage& picture) { picture_ = picture; }
    const QImage& picture() const { return picture_; }

    // The picture on screen, or the one a running transition is fading to.
    const QImage& shownPicture() const { return to_; }

    // Starts the fade to the loaded picture (also when it is the same one).
    void execute();
    bool isBusy() const { return busy_; }
    // A paused transition holds its frame until it is let go; one started while paused
    // waits at its first frame.
    void setPaused(bool on);
    bool isPaused() const { return paused_; }
    int progress() const { return progress_; } // 0..100

    // Progress added each frame and the delay between frames: 20 frames of 40 ms by default.
    void setStep(int percent) { step_ = qBound(1, percent, 100); }
    void setFrameDelay(int ms) { frames_.setInterval(ms); }

    // The picture area as it looks at a progress of the running (or last) transition.
    QImage frame(int progress) const;

signals:
    void started();
    void stopped();
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void nextFrame();
    void drawPicture(QPainter& painter, const QImage& picture) const;

    QImage picture_; // loaded, shown at the next transition
    QImage from_;    // on screen when the transition started
    QImage to_;      // the transition's target; on screen once it ends
    QTimer frames_;
    int progress_ = 100;
    int step_ = 5;
    bool busy_ = false;
    bool paused_ = false;
    bool pressed_ = false;
};

} // namespace vg::banners
