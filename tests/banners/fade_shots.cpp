// Grabs the banner player at three moments of a fade into PNG files, to look at the transition.
// Usage: banner_fade_shots <output folder>
#include "banners/bannerplayer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

namespace {

QImage advert(const QColor& from, const QColor& to, const QString& title, const QString& line) {
    QImage image(454, 208, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 454, 208);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(image.rect(), g);
    p.setPen(Qt::white);
    QFont font(QStringLiteral("Sans"), 26, QFont::Bold);
    p.setFont(font);
    p.drawText(QRect(20, 30, 414, 60), Qt::AlignLeft | Qt::AlignVCenter, title);
    font.setPointSize(14);
    font.setBold(false);
    // The painter keeps its own copy of the font, so the change to 14 points takes effect only
    // after setting it again.
    p.setFont(font);
    p.drawText(QRect(20, 110, 414, 60), Qt::AlignLeft | Qt::AlignVCenter, line);
    return image;
}

// Runs the event loop so that the fade can advance in this thread. It gives up when the player
// goes idle or after 5 seconds, without telling which, so callers read progress() themselves.
void waitFor(const vg::banners::BannerPlayer& player, int progress) {
    QElapsedTimer clock;
    clock.start();
    while (player.progress() < progress && player.isBusy() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shots");
    QDir().mkpath(out);

    vg::banners::BannerPlayer player;
    player.show();
    player.setPicture(advert(QColor(0x1f, 0x4e, 0x9c), QColor(0x6f, 0xa8, 0xdc),
                             QStringLiteral("Ромашка"), QStringLiteral("Цветы с доставкой, ул. Ленина, 12")));
    player.execute();
    // The first advert has to be fully shown before the next is set, so that the fade runs from
    // one to the other.
    waitFor(player, 100);

    player.setPicture(advert(QColor(0xb0, 0x3a, 0x2e), QColor(0xf3, 0x9c, 0x12),
                             QStringLiteral("Автомир"), QStringLiteral("Запчасти и ремонт, (4212) 12-34-56")));
    player.execute();
    const int moments[] = {0, 50, 100};
    for (int moment : moments) {
        // With progress at 0 and moment 0 the loop condition fails at once, so the first grab
        // comes before any event is handled here.
        waitFor(player, moment);
        const QString file = QStringLiteral("%1/fade_%2.png").arg(out).arg(moment, 3, 10, QLatin1Char('0'));
        if (!player.grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        // Prints the real progress, since a wait may end past its moment.
        std::printf("%s at %d%%\n", qPrintable(file), player.progress());
    }
    return 0;
}
