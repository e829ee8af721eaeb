#include "pictures.h"

#include "error.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace vg::makedata {
namespace {

QByteArray encode(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 88))
        throw GenerateError(QStringLiteral("cannot encode a JPEG picture (no Qt JPEG plugin?)"));
    return bytes;
}

QColor tone(quint64 look, int shift, int saturation, int value) {
    return QColor::fromHsv(int((look % 360 + quint64(shift)) % 360), saturation, value);
}

// The largest font up to `size` pixels in which `text` fits `width`.
QFont fitted(QString family, int size, int width, const QString& text, bool bold) {
    QFont f(family);
    f.setBold(bold);
    for (; size > 9; --size) {
        f.setPixelSize(size);
        if (QFontMetrics(f).horizontalAdvance(text) <= width)
            break;
    }
    return f;
}

void emblem(QPainter& p, QRectF r, quint64 look, QChar letter) {
    const QColor ink = tone(look, 0, 200, 150);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    QPainterPath shape;
    switch (look / 7 % 4) {
    case 0:
        shape.addEllipse(r);
        break;
    case 1:
        shape.addRoundedRect(r, 18, 18);
        break;
    case 2: {
        QPolygonF star;
        const QPointF c = r.center();
        for (int i = 0; i < 16; ++i) {
            const double a = std::numbers::pi * i / 8 - std::numbers::pi / 2;
            const double rr = (i % 2 ? 0.36 : 0.5) * r.width();
            star << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        }
        shape.addPolygon(star);
        shape.closeSubpath();
        break;
    }
    default: {
        const QPointF c = r.center();
        const double h = r.width() / 2;
        shape.addPolygon(QPolygonF{{c.x(), c.y() - h}, {c.x() + h, c.y()}, {c.x(), c.y() + h},
                                   {c.x() - h, c.y()}, {c.x(), c.y() - h}});
        break;
    }
    }
    p.drawPath(shape);
    p.setPen(QPen(ink, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(r.width() * 0.22, r.height() * 0.22, -r.width() * 0.22,
                             -r.height() * 0.22));
    QFont f;
    f.setBold(true);
    f.setPixelSize(int(r.height() * 0.34));
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, QString(letter));
}

QChar initial(const QString& firm) {
    // The first letter of the brand in quotes, else of the name.
    const int q = int(firm.indexOf(u'"'));
    for (int i = q >= 0 ? q + 1 : 0; i < firm.size(); ++i)
        if (firm[i].isLetter())
            return firm[i];
    return QChar(u'В');
}

} // namespace

bool canDrawText() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

QByteArray bannerJpeg(const Advert& ad) {
    if (!canDrawText())
        throw GenerateError(QStringLiteral("drawing banners needs a QGuiApplication"));
    QImage img(kBannerSize, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int w = kBannerSize.width(), h = kBannerSize.height();

    QLinearGradient bg(0, 0, w, h);
    bg.setColorAt(0, tone(ad.look, 0, 190, 235));
    bg.setColorAt(1, tone(ad.look, 35, 230, 120));
    p.fillRect(img.rect(), bg);
    QRadialGradient glow(w * 0.8, h * 0.15, h * 0.9);
    glow.setColorAt(0, QColor(255, 255, 255, 110));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);
    p.setPen(QPen(QColor(255, 255, 255, 60), 18));
    p.drawLine(QPointF(w * 0.55, h + 10), QPointF(w + 10, h * 0.2));

    emblem(p, QRectF(18, 22, 96, 96), ad.look, initial(ad.firm));

    const int left = 132, textWidth = w - left - 16;
    p.setPen(Qt::white);
    p.setFont(fitted(QString(), 28, textWidth, ad.firm, true));
    p.drawText(QRect(left, 22, textWidth, 40), Qt::AlignLeft | Qt::AlignVCenter, ad.firm);
    QFont rubric;
    rubric.setItalic(true);
    rubric.setPixelSize(16);
    p.setFont(rubric);
    p.setPen(QColor(255, 255, 230));
    p.drawText(QRect(left, 64, textWidth, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(rubric).elidedText(ad.rubric, Qt::ElideRight, textWidth));

    p.fillRect(QRect(0, h - 62, w, 62), QColor(0, 0, 0, 70));
    p.setPen(Qt::white);
    p.setFont(fitted(QString(), 26, w - 36, QStringLiteral("тел. ") + ad.phone, true));
    p.drawText(QRect(18, h - 60, w - 36, 32), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("тел. ") + ad.phone);
    QFont small;
    small.setPixelSize(14);
    p.setFont(small);
    p.drawText(QRect(18, h - 28, w - 36, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(small).elidedText(ad.address, Qt::ElideRight, w - 36));
    p.setPen(QPen(QColor(255, 255, 255, 150), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, w - 2, h - 2));
    p.end();
    return encode(img);
}

QByteArray mainBannerJpeg(const Advert& ad) {
    if (!canDrawText())
        throw GenerateError(QStringLiteral("drawing banners needs a QGuiApplication"));
    QImage img(kMainBannerSize, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = kMainBannerSize.width();
    QLinearGradient bg(0, 0, w, 0);
    bg.setColorAt(0, tone(ad.look, 0, 210, 210));
    bg.setColorAt(0.6, tone(ad.look, 20, 150, 245));
    bg.setColorAt(1, tone(ad.look, 40, 220, 150));
    p.fillRect(img.rect(), bg);
    emblem(p, QRectF(8, 6, 48, 48), ad.look, ad.firm.isEmpty() ? QChar(u'В') : initial(ad.firm));
    p.setPen(Qt::white);
    const QString title = ad.firm.isEmpty() ? QStringLiteral("Вестград 2008") : ad.firm;
    const QString line = ad.firm.isEmpty()
                             ? QStringLiteral("Справочник предприятий и карта города")
                             : ad.rubric + QStringLiteral(" · тел. ") + ad.phone;
    p.setFont(fitted(QString(), 20, w - 80, title, true));
    p.drawText(QRect(66, 4, w - 74, 28), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setFont(fitted(QString(), 14, w - 80, line, false));
    p.drawText(QRect(66, 32, w - 74, 24), Qt::AlignLeft | Qt::AlignVCenter, line);
    p.end();
    return encode(img);
}

QByteArray placeholderJpeg(QSize size, quint64 look) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(tone(look, 0, 160, 220));
    return encode(img);
}

} // namespace vg::makedata
