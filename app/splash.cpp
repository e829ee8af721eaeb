/*
 * Paints a fixed-size start-up picture and takes it away again by timer. The object must live on
 * the heap, since closing it deletes it. showNow() starts the timer, but a tick arrives only once
 * an event loop runs, so the picture stays up during start-up work that blocks the loop.
 */
#include "splash.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace vg::app {

Splash::Splash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TForm_Beginner"));
    setWindowTitle(QStringLiteral("Заставка"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(455, 256);
    timerSplash_ = new QTimer(this);
    timerSplash_->setObjectName(QStringLiteral("Timer_Splash"));
    timerSplash_->setInterval(100);
    connect(timerSplash_, &QTimer::timeout, this, &Splash::closeAfterShowing);
}

void Splash::showNow() {
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    show();
    // Paints at once instead of waiting for the event loop, which may not be running yet.
    repaint();
    timerSplash_->start();
}

void Splash::closeAfterShowing() {
    timerSplash_->stop();
    close();
}

void Splash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1F, 0x4E, 0x8C));
    g.setColorAt(1, QColor(0x0B, 0x25, 0x4A));
    p.fillRect(rect(), g);
    p.setPen(QColor(0xFF, 0xE2, 0x7D));
    QFont title(QStringLiteral("Arial"), 30, QFont::Bold);
    p.setFont(title);
    // The adjusted rectangles are bands of the 256-pixel height: 256 - 40 - 120 leaves 96 pixels
    // from y 40 for the title, and 256 - 120 - 60 leaves 76 from y 120 for the subtitle.
    p.drawText(rect().adjusted(0, 40, 0, -120), Qt::AlignCenter, QStringLiteral("Вестград 2008"));
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Arial"), 12));
    p.drawText(rect().adjusted(0, 120, 0, -60), Qt::AlignCenter,
               QStringLiteral("Справочник предприятий города\nс картой улиц"));
    p.setFont(QFont(QStringLiteral("Arial"), 9));
    p.drawText(rect().adjusted(0, 0, -12, -10), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("Загрузка..."));
}

} // namespace vg::app
