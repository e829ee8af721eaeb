#include "pictures.h"

#include "adverts.h"
#include "error.h"
#include "pictograms.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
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

// The largest font up to `size` pixels in which `text` fits `width`, never below `least`.
QFont fitted(const QString& family, int size, int width, const QString& text, bool bold, int least = 12) {
    QFont f(family);
    f.setBold(bold);
    for (; size > least; --size) {
        f.setPixelSize(size);
        if (QFontMetrics(f).horizontalAdvance(text) <= width)
            break;
    }
    f.setPixelSize(size);
    return f;
}

// Draws `text` in `box` on up to two lines, as large as fits between `least` and `size` pixels.
void wrapped(QPainter& p, const QRect& box, const QString& text, int size, int least, bool bold,
             Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    QFont f;
    f.setBold(bold);
    for (; size > least; --size) {
        f.setPixelSize(size);
        const QRect need = QFontMetrics(f).boundingRect(box, int(align) | Qt::TextWordWrap, text);
        if (need.height() <= box.height() && need.width() <= box.width())
            break;
    }
    f.setPixelSize(size);
    p.setFont(f);
    p.drawText(box, int(align) | Qt::TextWordWrap, text);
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

// The firm's trade, its name and its offer, laid out in `box` from the top.
struct Colours {
    QColor kicker, title, slogan;
};
void textBlock(QPainter& p, const QRect& box, const Advert& ad, const Colours& c, Qt::Alignment align) {
    const Headline h = headlineOf(ad.firm, ad.rubric);
    int y = box.top();
    int titleHeight = 68;
    if (!h.kicker.isEmpty()) {
        // One spaced line of small capitals; a long trade takes two lines, never a cut.
        QFont k;
        k.setBold(true);
        int size = 14;
        for (; size > 10; --size) {
            k.setPixelSize(size);
            k.setLetterSpacing(QFont::AbsoluteSpacing, size > 12 ? 1 : 0.5);
            if (QFontMetrics(k).horizontalAdvance(h.kicker) <= box.width())
                break;
        }
        k.setPixelSize(size);
        p.setFont(k);
        p.setPen(c.kicker);
        const int lines = QFontMetrics(k).horizontalAdvance(h.kicker) <= box.width() ? 1 : 2;
        p.drawText(QRect(box.left(), y, box.width(), 16 * lines + 2),
                   int(align) | Qt::AlignVCenter | Qt::TextWordWrap, h.kicker);
        y += 16 * lines + 4;
        titleHeight -= 10 + 14 * (lines - 1);
    }
    p.setPen(c.title);
    wrapped(p, QRect(box.left(), y, box.width(), titleHeight), h.title, 30, 17, true, align | Qt::AlignVCenter);
    y += titleHeight + 2;
    p.setPen(c.slogan);
    QFont italic;
    italic.setItalic(true);
    wrapped(p, QRect(box.left(), y, box.width(), box.bottom() - y), ad.slogan, 19, 13, false,
            align | Qt::AlignTop);
}

void bottomBand(QPainter& p, const Advert& ad, QColor band, QColor ink) {
    const int w = kBannerSize.width(), h = kBannerSize.height();
    p.fillRect(QRect(0, h - 62, w, 62), band);
    p.setPen(ink);
    const QString phone = QStringLiteral("тел. ") + ad.phone;
    p.setFont(fitted(QString(), 26, w - 36, phone, true, 16));
    p.drawText(QRect(18, h - 62, w - 36, 34), Qt::AlignLeft | Qt::AlignVCenter, phone);
    wrapped(p, QRect(18, h - 29, w - 36, 26), ad.address, 14, 11, false);
}

// Diagonal stripes, faint, as printed banners carry.
void stripes(QPainter& p, const QRect& r, QColor ink) {
    p.save();
    p.setClipRect(r);
    p.setPen(QPen(ink, 10));
    for (int x = r.left() - r.height(); x < r.right(); x += 28)
        p.drawLine(x, r.bottom(), x + r.height(), r.top());
    p.restore();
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
    const Glyph glyph = glyphOf(ad.rubric, ad.motif);
    const quint64 mix = ad.look * 0x9E3779B97F4A7C15ULL;
    const int layout = int((mix >> 29) % 4);
    const QColor white(255, 255, 255);

    if (layout == 2) {
        // A light page with a coloured panel that carries the picture.
        p.fillRect(img.rect(), QColor(250, 248, 240));
        QLinearGradient panel(0, 0, 0, h);
        panel.setColorAt(0, tone(ad.look, 0, 200, 220));
        panel.setColorAt(1, tone(ad.look, 30, 230, 130));
        p.fillRect(QRect(0, 0, 150, h), panel);
        drawGlyph(p, QRectF(22, 44, 106, 106), glyph, QColor(255, 255, 255, 235));
        textBlock(p, QRect(166, 10, w - 180, 118), ad,
                  {tone(ad.look, 30, 160, 120), tone(ad.look, 0, 220, 110), QColor(60, 60, 60)}, Qt::AlignLeft);
        p.setPen(tone(ad.look, 0, 220, 110));
        const QString phone = QStringLiteral("тел. ") + ad.phone;
        p.setFont(fitted(QString(), 24, w - 180, phone, true, 16));
        p.drawText(QRect(166, 134, w - 180, 34), Qt::AlignLeft | Qt::AlignVCenter, phone);
        p.setPen(QColor(90, 90, 90));
        wrapped(p, QRect(166, 170, w - 180, 32), ad.address, 14, 11, false);
    } else if (layout == 3) {
        // A scene: sky over the ground, the thing itself standing large against the light.
        QLinearGradient sky(0, 0, 0, h - 62);
        sky.setColorAt(0, tone(ad.look, 180, 120, 235));
        sky.setColorAt(1, tone(ad.look, 200, 30, 255));
        p.fillRect(QRect(0, 0, w, h - 62), sky);
        QRadialGradient sun(w * 0.82, 40, 120);
        sun.setColorAt(0, QColor(255, 250, 220, 230));
        sun.setColorAt(1, QColor(255, 250, 220, 0));
        p.fillRect(QRect(0, 0, w, h - 62), sun);
        p.fillRect(QRect(0, h - 80, w, 18), tone(ad.look, 90, 90, 150));
        drawGlyph(p, QRectF(w - 170, 8, 150, 136), glyph, tone(ad.look, 0, 160, 70));
        textBlock(p, QRect(16, 10, w - 196, 120), ad,
                  {tone(ad.look, 0, 200, 120), tone(ad.look, 0, 230, 80), QColor(40, 40, 40)}, Qt::AlignLeft);
        bottomBand(p, ad, tone(ad.look, 0, 160, 70), white);
    } else {
        QLinearGradient bg(0, 0, w, h);
        bg.setColorAt(0, tone(ad.look, 0, 190, 235));
        bg.setColorAt(1, tone(ad.look, 35, 230, 120));
        p.fillRect(img.rect(), bg);
        QRadialGradient glow(w * 0.8, h * 0.15, h * 0.9);
        glow.setColorAt(0, QColor(255, 255, 255, 110));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(img.rect(), glow);
        const Colours light{QColor(255, 255, 220), white, QColor(255, 255, 235)};
        if (layout == 0) {
            // The emblem at the left, the picture faint at the right.
            drawGlyph(p, QRectF(w - 160, 6, 150, 136), glyph, QColor(255, 255, 255, 60));
            const Headline head = headlineOf(ad.firm, ad.rubric);
            emblem(p, QRectF(16, 24, 94, 94), ad.look, initial(head.title));
            textBlock(p, QRect(126, 10, w - 140, 132), ad, light, Qt::AlignLeft);
        } else {
            // The picture at the left on stripes, the name over the offer.
            stripes(p, QRect(0, 0, w, h - 62), QColor(255, 255, 255, 28));
            drawGlyph(p, QRectF(14, 20, 112, 112), glyph, QColor(255, 255, 255, 225));
            textBlock(p, QRect(138, 10, w - 150, 132), ad, light, Qt::AlignHCenter);
        }
        bottomBand(p, ad, QColor(0, 0, 0, 80), white);
    }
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
    if (ad.firm.isEmpty())
        emblem(p, QRectF(8, 6, 48, 48), ad.look, QChar(u'В'));
    else
        drawGlyph(p, QRectF(8, 6, 48, 48), glyphOf(ad.rubric, ad.motif), QColor(255, 255, 255, 230));
    p.setPen(Qt::white);
    const Headline head = headlineOf(ad.firm, ad.rubric);
    const QString title = ad.firm.isEmpty() ? QStringLiteral("Вестград 2008")
                          : head.kicker.isEmpty() || head.kicker.startsWith(QStringLiteral("ИП "))
                              ? head.title
                              : head.kicker + u' ' + head.title;
    const QString line = ad.firm.isEmpty() ? QStringLiteral("Справочник предприятий и карта города")
                                           : ad.slogan + QStringLiteral(" · тел. ") + ad.phone;
    p.setFont(fitted(QString(), 20, w - 80, title, true, 13));
    p.drawText(QRect(66, 4, w - 74, 28), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setFont(fitted(QString(), 15, w - 80, line, false, 11));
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
