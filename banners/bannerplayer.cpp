/*
 * Paints the banner and fades from one picture to the next. execute() sets the start and target
 * pictures and starts the frame timer, nextFrame() moves progress_ on to 100, and paintEvent()
 * draws what frame() mixes for that progress. A picture set by loadPicture() waits in picture_ and
 * reaches the screen only through execute().
 */
#include "bannerplayer.h"

#include "banners/bannerpicture.h"

#include <QMouseEvent>
#include <QPainter>

namespace vg::banners {

BannerPlayer::BannerPlayer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Banner_Ort_Show"));
    setFixedSize(bannerWidth, bannerHeight);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Открыть информацию"));
    // paintEvent() covers the whole area, so Qt need not clear the background before each frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    frames_.setInterval(40);
    connect(&frames_, &QTimer::timeout, this, &BannerPlayer::nextFrame);
}

bool BannerPlayer::loadPicture(const QString& path) {
    QImage image = readBannerPicture(path);
    if (image.isNull())
        return false;
    picture_ = std::move(image);
    return true;
}

void BannerPlayer::execute() {
    // A transition that is still running hands over the picture as it looks now.
    from_ = isBusy() ? frame(progress_) : to_;
    // Has to come after from_ is set: frame() still reads the old target and progress.
    to_ = picture_;
    progress_ = 0;
    busy_ = true;
    if (!paused_)
        frames_.start();
    emit started();
    update();
}

void BannerPlayer::setPaused(bool on) {
    paused_ = on;
    if (on)
        frames_.stop();
    else if (busy_)
        frames_.start();
}

// With a step of 30 the progress runs 30, 60, 90, 100; qMin keeps the last step from passing the
// end. stopped() is sent last, when busy_ is already false, so a receiver may call execute() at
// once.
void BannerPlayer::nextFrame() {
    progress_ = qMin(100, progress_ + step_);
    update();
    if (progress_ < 100)
        return;
    frames_.stop();
    busy_ = false;
    from_ = QImage();
    emit stopped();
}

void BannerPlayer::drawPicture(QPainter& painter, const QImage& picture) const {
    if (picture.isNull())
        return;
    const QRect area(0, 0, bannerWidth, bannerHeight);
    if (picture.size() == area.size()) {
        painter.drawImage(area.topLeft(), picture);
        return;
    }
    // A picture of 908 x 208 is scaled to 454 x 104 and centred, leaving bands above and below.
    QRect target(QPoint(), picture.size().scaled(area.size(), Qt::KeepAspectRatio));
    target.moveCenter(area.center());
    painter.drawImage(target, picture);
}

QImage BannerPlayer::frame(int progress) const {
    QImage out(bannerWidth, bannerHeight, QImage::Format_RGB32);
    out.fill(palette().color(QPalette::Window));
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int p = qBound(0, progress, 100);
    // At 100 the old picture is left out, since it would show beside a target that does not fill
    // the area.
    if (p < 100)
        drawPicture(painter, from_);
    painter.setOpacity(p / 100.0);
    drawPicture(painter, to_);
    return out;
}

void BannerPlayer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, frame(progress_));

    // Raised soft bevel: light on the top and left, shade on the bottom and right, two
    // pixels each, the inner one fainter.
    const QRect r = rect();
    const QColor light[] = {QColor(255, 255, 255, 190), QColor(255, 255, 255, 90)};
    const QColor shade[] = {QColor(0, 0, 0, 130), QColor(0, 0, 0, 60)};
    for (int i = 0; i < 2; ++i) {
        const QRect b = r.adjusted(i, i, -i, -i);
        painter.setPen(light[i]);
        // Both light lines stop one pixel short, leaving those corners to the shade drawn next.
        painter.drawLine(b.topLeft(), b.topRight() - QPoint(1, 0));
        painter.drawLine(b.topLeft(), b.bottomLeft() - QPoint(0, 1));
        painter.setPen(shade[i]);
        painter.drawLine(b.bottomLeft(), b.bottomRight());
        painter.drawLine(b.topRight(), b.bottomRight());
    }
}

void BannerPlayer::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void BannerPlayer::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QWidget::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

} // namespace vg::banners
