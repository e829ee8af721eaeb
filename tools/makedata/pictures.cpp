#include "pictures.h"

#include "error.h"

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
QFont fitted(QString family, int size, int width, const QString& text, bool bold, int least = 12) {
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

// A silhouette of what the firm offers, in white over the banner's colours.
void motif(QPainter& p, const QRectF& r, const QString& kind, QColor ink) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    QPainterPath path;
    if (kind == u"auto" || kind == u"taxi" || kind == u"fuel") {
        path.addRoundedRect(QRectF(x, y + h * 0.45, w, h * 0.28), h * 0.08, h * 0.08);
        QPolygonF cabin{{x + w * 0.2, y + h * 0.46}, {x + w * 0.32, y + h * 0.22}, {x + w * 0.7, y + h * 0.22},
                        {x + w * 0.84, y + h * 0.46}};
        path.addPolygon(cabin);
        p.drawPath(path);
        p.setBrush(ink.darker(160));
        for (double cx : {x + w * 0.24, x + w * 0.76})
            p.drawEllipse(QPointF(cx, y + h * 0.74), h * 0.12, h * 0.12);
    } else if (kind == u"food" || kind == u"canteen" || kind == u"bar") {
        path.moveTo(x + w * 0.2, y + h * 0.35);
        path.lineTo(x + w * 0.8, y + h * 0.35);
        path.cubicTo(x + w * 0.8, y + h * 0.9, x + w * 0.2, y + h * 0.9, x + w * 0.2, y + h * 0.35);
        path.addEllipse(QRectF(x + w * 0.1, y + h * 0.84, w * 0.8, h * 0.08));
        p.drawPath(path);
        p.setPen(QPen(ink, w * 0.04, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(x + w * 0.72, y + h * 0.42, w * 0.2, h * 0.22), -90 * 16, 180 * 16);
        for (double sx : {0.38, 0.5, 0.62}) {
            QPainterPath steam;
            steam.moveTo(x + w * sx, y + h * 0.28);
            steam.cubicTo(x + w * (sx - 0.06), y + h * 0.2, x + w * (sx + 0.06), y + h * 0.12, x + w * sx, y + h * 0.04);
            p.drawPath(steam);
        }
    } else if (kind == u"clinic" || kind == u"pharmacy") {
        path.addRoundedRect(QRectF(x + w * 0.36, y + h * 0.1, w * 0.28, h * 0.8), 6, 6);
        path.addRoundedRect(QRectF(x + w * 0.1, y + h * 0.36, w * 0.8, h * 0.28), 6, 6);
        path.setFillRule(Qt::WindingFill);
        p.drawPath(path);
    } else if (kind == u"finance" || kind == u"insurance") {
        for (int i = 0; i < 5; ++i) {
            const QRectF coin(x + w * 0.15, y + h * (0.7 - i * 0.12), w * 0.7, h * 0.18);
            p.setBrush(ink);
            p.drawEllipse(coin);
            p.setBrush(ink.darker(130));
            p.drawEllipse(coin.adjusted(w * 0.1, h * 0.03, -w * 0.1, -h * 0.03));
        }
    } else if (kind == u"travel") {
        QPolygonF plane{{x, y + h * 0.55},       {x + w * 0.45, y + h * 0.5}, {x + w * 0.62, y + h * 0.15},
                        {x + w * 0.72, y + h * 0.15}, {x + w * 0.64, y + h * 0.5}, {x + w * 0.92, y + h * 0.48},
                        {x + w, y + h * 0.55},   {x + w * 0.92, y + h * 0.62}, {x + w * 0.64, y + h * 0.6},
                        {x + w * 0.72, y + h * 0.95}, {x + w * 0.62, y + h * 0.95}, {x + w * 0.45, y + h * 0.6}};
        p.drawPolygon(plane);
    } else if (kind == u"shop" || kind == u"grocery") {
        path.addRoundedRect(QRectF(x + w * 0.15, y + h * 0.35, w * 0.7, h * 0.6), 8, 8);
        p.drawPath(path);
        p.setPen(QPen(ink, w * 0.06));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(x + w * 0.32, y + h * 0.1, w * 0.36, h * 0.5), 0, 180 * 16);
    } else if (kind == u"beauty" || kind == u"leisure") {
        for (int i = 0; i < 3; ++i) {
            const QPointF c(x + w * (0.3 + 0.3 * i), y + h * (0.35 + 0.25 * (i % 2)));
            const double rr = h * (i == 1 ? 0.3 : 0.2);
            QPolygonF star;
            for (int k = 0; k < 8; ++k) {
                const double a = std::numbers::pi * k / 4;
                const double len = k % 2 ? rr * 0.3 : rr;
                star << QPointF(c.x() + len * std::cos(a), c.y() + len * std::sin(a));
            }
            p.drawPolygon(star);
        }
    } else if (kind == u"courses" || kind == u"media") {
        path.moveTo(x + w * 0.5, y + h * 0.3);
        path.cubicTo(x + w * 0.35, y + h * 0.2, x + w * 0.15, y + h * 0.2, x + w * 0.05, y + h * 0.25);
        path.lineTo(x + w * 0.05, y + h * 0.85);
        path.cubicTo(x + w * 0.15, y + h * 0.8, x + w * 0.35, y + h * 0.8, x + w * 0.5, y + h * 0.9);
        path.cubicTo(x + w * 0.65, y + h * 0.8, x + w * 0.85, y + h * 0.8, x + w * 0.95, y + h * 0.85);
        path.lineTo(x + w * 0.95, y + h * 0.25);
        path.cubicTo(x + w * 0.85, y + h * 0.2, x + w * 0.65, y + h * 0.2, x + w * 0.5, y + h * 0.3);
        p.drawPath(path);
    } else {
        // Buildings of the city: offices, plants, hotels.
        const double bars[][2] = {{0.05, 0.5}, {0.22, 0.15}, {0.42, 0.35}, {0.6, 0.05}, {0.8, 0.4}};
        for (const auto& b : bars)
            p.drawRect(QRectF(x + w * b[0], y + h * b[1], w * 0.17, h * (1 - b[1])));
        p.setBrush(ink.darker(150));
        for (const auto& b : bars)
            for (double wy = y + h * b[1] + 6; wy < y + h - 8; wy += 12)
                p.drawRect(QRectF(x + w * b[0] + 4, wy, w * 0.17 - 8, 4));
    }
    p.restore();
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

QString sloganFor(const QString& kind, quint64 look) {
    static const QHash<QString, QStringList> slogans = [] {
        QHash<QString, QStringList> t;
        auto add = [&t](const char* key, std::initializer_list<const char*> lines) {
            QStringList l;
            for (const char* s : lines)
                l << QString::fromUtf8(s);
            t.insert(QString::fromUtf8(key), l);
        };
        add("shop", {"Большой выбор — честные цены!", "Скидки до 30% всю неделю!", "Новая коллекция уже в продаже",
                     "Всё в наличии и под заказ"});
        add("grocery", {"Свежие продукты каждый день", "Рядом с домом — без выходных"});
        add("fuel", {"Качественное топливо круглосуточно", "Топливные карты для предприятий"});
        add("auto", {"Ремонт любой сложности с гарантией", "Диагностика бесплатно при ремонте",
                     "Шиномонтаж без очереди"});
        add("taxi", {"Подача машины за 10 минут", "В аэропорт — по фиксированной цене"});
        add("food", {"Банкеты, свадьбы, юбилеи", "Бизнес-ланч с 12 до 15 часов", "Кухня, к которой возвращаются"});
        add("canteen", {"Горячие обеды каждый день"});
        add("bar", {"Живая музыка по пятницам", "Футбол на большом экране"});
        add("service", {"Быстро, качественно, с гарантией", "Выезд мастера на дом"});
        add("beauty", {"Красота начинается здесь", "Стрижки, маникюр, уход за лицом"});
        add("leisure", {"Отдых для всей семьи", "Праздник для вашей компании"});
        add("business", {"Надёжный партнёр вашего бизнеса", "Сроки и качество — под контролем",
                         "Работаем по всему Дальнему Востоку"});
        add("industry", {"Собственное производство", "Продукция для всего Дальнего Востока"});
        add("clinic", {"Здоровье — в надёжных руках", "Приём врачей высшей категории"});
        add("pharmacy", {"Лекарства по доступным ценам", "Скидки пенсионерам каждый день"});
        add("finance", {"Кредиты для вас и вашего бизнеса", "Вклады под выгодный процент"});
        add("insurance", {"ОСАГО и КАСКО за 15 минут", "Выплаты без задержек"});
        add("travel", {"Отдых в Китае, Корее и Таиланде", "Горящие туры каждый день"});
        add("hotel", {"Уютные номера в центре города", "Трансфер из аэропорта"});
        add("courses", {"Набор в новые группы", "Учитесь у лучших преподавателей"});
        add("media", {"Новости города каждый день", "Реклама, которую читают"});
        add("cinema", {"Новинки кино каждую неделю"});
        add("culture", {"Новый сезон уже открыт"});
        add("college", {"Приёмная комиссия ждёт вас"});
        add("mall", {"Магазины и кафе под одной крышей"});
        return t;
    }();
    const QStringList l = slogans.value(kind, {QStringLiteral("Мы работаем для вас")});
    return l[qsizetype(look / 11 % quint64(l.size()))];
}

QByteArray bannerJpeg(const Advert& ad) {
    if (!canDrawText())
        throw GenerateError(QStringLiteral("drawing banners needs a QGuiApplication"));
    QImage img(kBannerSize, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int w = kBannerSize.width(), h = kBannerSize.height();
    const QString phone = QStringLiteral("тел. ") + ad.phone;
    const int layout = int(ad.look / 5 % 3);

    if (layout == 2) {
        // A light page with a coloured panel that carries the picture.
        p.fillRect(img.rect(), QColor(250, 248, 240));
        QLinearGradient panel(0, 0, 0, h);
        panel.setColorAt(0, tone(ad.look, 0, 200, 220));
        panel.setColorAt(1, tone(ad.look, 30, 230, 130));
        p.fillRect(QRect(0, 0, 150, h), panel);
        motif(p, QRectF(20, 40, 110, 110), ad.motif, QColor(255, 255, 255, 230));
        p.setPen(tone(ad.look, 0, 220, 110));
        wrapped(p, QRect(166, 12, w - 180, 70), ad.firm, 28, 16, true);
        p.setPen(QColor(60, 60, 60));
        QFont italic;
        italic.setItalic(true);
        p.setFont(fitted(QString(), 20, w - 180, ad.slogan, false, 13));
        p.drawText(QRect(166, 84, w - 180, 40), Qt::AlignLeft | Qt::AlignVCenter, ad.slogan);
        p.setPen(tone(ad.look, 0, 220, 110));
        p.setFont(fitted(QString(), 26, w - 180, phone, true, 16));
        p.drawText(QRect(166, 128, w - 180, 36), Qt::AlignLeft | Qt::AlignVCenter, phone);
        p.setPen(QColor(90, 90, 90));
        wrapped(p, QRect(166, 166, w - 180, 36), ad.address, 14, 11, false);
    } else {
        QLinearGradient bg(0, 0, w, h);
        bg.setColorAt(0, tone(ad.look, 0, 190, 235));
        bg.setColorAt(1, tone(ad.look, 35, 230, 120));
        p.fillRect(img.rect(), bg);
        QRadialGradient glow(w * 0.8, h * 0.15, h * 0.9);
        glow.setColorAt(0, QColor(255, 255, 255, 110));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(img.rect(), glow);
        if (layout == 0) {
            // The emblem at the left, the picture faint at the right.
            motif(p, QRectF(w - 150, 18, 130, 110), ad.motif, QColor(255, 255, 255, 70));
            emblem(p, QRectF(18, 22, 96, 96), ad.look, initial(ad.firm));
            p.setPen(Qt::white);
            wrapped(p, QRect(132, 14, w - 148, 66), ad.firm, 28, 16, true);
            p.setPen(QColor(255, 255, 230));
            p.setFont(fitted(QString(), 18, w - 148, ad.slogan, false, 13));
            p.drawText(QRect(132, 82, w - 148, 36), Qt::AlignLeft | Qt::AlignVCenter, ad.slogan);
        } else {
            // The picture at the left, the name over the slogan.
            motif(p, QRectF(16, 20, 110, 100), ad.motif, QColor(255, 255, 255, 215));
            p.setPen(Qt::white);
            wrapped(p, QRect(140, 12, w - 156, 62), ad.firm, 26, 16, true, Qt::AlignHCenter | Qt::AlignVCenter);
            p.setPen(QColor(255, 255, 210));
            QFont big;
            big.setItalic(true);
            p.setFont(fitted(QString(), 22, w - 156, ad.slogan, true, 13));
            p.drawText(QRect(140, 78, w - 156, 40), Qt::AlignHCenter | Qt::AlignVCenter, ad.slogan);
        }
        p.fillRect(QRect(0, h - 70, w, 70), QColor(0, 0, 0, 80));
        p.setPen(Qt::white);
        p.setFont(fitted(QString(), 28, w - 36, phone, true, 16));
        p.drawText(QRect(18, h - 68, w - 36, 36), Qt::AlignLeft | Qt::AlignVCenter, phone);
        wrapped(p, QRect(18, h - 32, w - 36, 28), ad.address, 15, 11, false);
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
        motif(p, QRectF(6, 6, 52, 48), ad.motif, QColor(255, 255, 255, 230));
    p.setPen(Qt::white);
    const QString title = ad.firm.isEmpty() ? QStringLiteral("Вестград 2008") : ad.firm;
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
