/*
 * Turns a paint function into an icon or a single pixmap. paintedIcon wraps the function in an
 * icon engine, which Qt asks for each size and mode; its paint() goes through pixmap(), which
 * calls render() and caches the picture. paintedPixmap calls render() directly and caches nothing.
 */
#include "map/paintedicon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <memory>

namespace vg::map {
namespace {

// Each axis is scaled on its own: a 16 by 16 design on 24 by 24 pixels gets 1.5 both ways. The
// design's sides must not be zero. At least one pixel is kept, since a null pixmap cannot be
// painted on.
QPixmap render(QSize pixels, QSizeF design, const IconPainter& paint) {
    QPixmap pm(pixels.expandedTo(QSize(1, 1)));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(pm.width() / design.width(), pm.height() / design.height());
    paint(p);
    return pm;
}

class PaintedIconEngine : public QIconEngine {
public:
    PaintedIconEngine(QSizeF design, std::shared_ptr<const IconPainter> paint)
        : design_(design), paint_(std::move(paint)) {}

    // The copy shares the paint function but starts with an empty cache.
    QIconEngine* clone() const override { return new PaintedIconEngine(design_, paint_); }
    QString key() const override { return QStringLiteral("vg.painted"); }

    // Within the size asked for, in the design's proportions.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        // A 16 by 8 design asked for at 32 by 32 gives 32 by 16.
        return design_.scaled(QSizeF(size), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    }

    // `size` is in device pixels: Qt multiplies by the pixel ratio before it asks.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QSize pixels = actualSize(size, mode, state);
        // Width from bit 32, height from bit 8, mode in the low byte. The state is left out
        // because the painting does not depend on it.
        const quint64 key = (quint64(pixels.width()) << 32) | (quint64(pixels.height()) << 8) | quint64(mode);
        if (const auto it = cache_.constFind(key); it != cache_.constEnd())
            return *it;
        QPixmap pm = render(pixels, design_, *paint_);
        // Styles exist only with a QApplication; without one, every mode gets the plain picture.
        if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
        }
        // Emptied whole, so the cache never holds more than 33 pictures.
        if (cache_.size() > 32)
            cache_.clear();
        cache_.insert(key, pm);
        return pm;
    }

    // At ratio 1.5 a 16 by 16 rectangle asks for 24 by 24 pixels; a 2:1 design fills 24 by 12,
    // shown as 16 by 8 and moved down 4 to the middle.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap((QSizeF(rect.size()) * dpr).toSize(), mode, state);
        pm.setDevicePixelRatio(dpr);
        const QSizeF shown = QSizeF(pm.size()) / dpr;
        const QPointF at(rect.x() + (rect.width() - shown.width()) / 2, rect.y() + (rect.height() - shown.height()) / 2);
        painter->drawPixmap(at, pm);
    }

private:
    QSizeF design_;
    std::shared_ptr<const IconPainter> paint_;
    QHash<quint64, QPixmap> cache_;
};

} // namespace

QIcon paintedIcon(QSizeF design, IconPainter paint) {
    return QIcon(new PaintedIconEngine(design, std::make_shared<const IconPainter>(std::move(paint))));
}

QIcon paintedIcon(double designSide, IconPainter paint) {
    return paintedIcon(QSizeF(designSide, designSide), std::move(paint));
}

// The size is also the design, so the function paints in logical pixels: 20 by 20 at 1.5 gives 30
// by 30 pixels.
QPixmap paintedPixmap(QSize size, const IconPainter& paint, qreal devicePixelRatio) {
    if (devicePixelRatio <= 0)
        devicePixelRatio = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                               ? qApp->devicePixelRatio()
                               : 1.0;
    QPixmap pm = render((QSizeF(size) * devicePixelRatio).toSize(), QSizeF(size), paint);
    // Set after painting: a painter opened on a pixmap with a ratio would scale by it a second
    // time.
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

} // namespace vg::map
