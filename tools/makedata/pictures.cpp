/*
 * Paints banners and plain placeholder pictures as JPEG bytes in memory. An ordinary banner is
 * made in two steps: planBanner picks a layout from the advert's `look`, sets its texts and gives
 * the picture a place, then bannerJpeg paints background, picture and the planned texts in that
 * order. The main banner is a narrow strip placed directly, without a plan. Hue, badge outline and
 * layout all come from `look` by arithmetic, so the same `look` repeats the same design. Measuring
 * and drawing text needs a QGuiApplication, which both banner painters check before they start.
 */
#include "pictures.h"

#include "adverts.h"
#include "error.h"
#include "pictograms.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <functional>
#include <numbers>

namespace vg::makedata {
namespace {

// The buffer writes straight into `bytes`, so nothing has to be flushed before the return. A
// failed save becomes a GenerateError, so callers don't get an empty picture. A null image, such
// as one of empty size, fails the same way.
QByteArray encode(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 88))
        throw GenerateError(QStringLiteral("cannot encode a JPEG picture (no Qt JPEG plugin?)"));
    return bytes;
}

// `look` gives the base hue and `shift` turns it round the colour wheel: look 725 with shift 30 is
// 5 + 30 = hue 35. Reducing `look` first keeps the sum from overflowing. The shift must not be
// negative, as the unsigned cast would wrap it to an unrelated hue.
QColor tone(quint64 look, int shift, int saturation, int value) {
    return QColor::fromHsv(int((look % 360 + quint64(shift)) % 360), saturation, value);
}

// The largest font up to `size` pixels in which `text` fits `width`, never below `least`.
QFont fitted(const QString& family, int size, int width, const QString& text, bool bold, int least = 12) {
    QFont f(family);
    f.setBold(bold);
    // Steps down a pixel at a time and stops at the first size that fits. The least size itself is
    // not measured here.
    for (; size > least; --size) {
        f.setPixelSize(size);
        if (QFontMetrics(f).horizontalAdvance(text) <= width)
            break;
    }
    // When the loop runs out, `size` has reached `least` but the font still holds the size before
    // it. The text may be too wide even now, so a caller that cares must measure again, as
    // planPhone does.
    f.setPixelSize(size);
    return f;
}

// The words of a text in the pieces a line may break between: a short word (a preposition,
// "и") goes with the next, a number with its unit, a dash with the word before it.
QStringList unbreakable(const QString& text) {
    // For example "ремонт в 2 дня" gives "ремонт" and "в 2 дня": "в" has one letter and holds on
    // to "2", which as a number holds on to "дня".
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    auto letters = [](const QString& w) {
        int n = 0;
        for (QChar c : w)
            n += c.isLetter();
        return n;
    };
    // A number with a percent sign already carries its unit, so it does not pull in the next word.
    auto number = [](const QString& w) { return !w.isEmpty() && w.front().isDigit() && !w.contains(u'%'); };
    QStringList pieces;
    bool glue = false; // the next word joins the last piece
    for (const QString& w : words) {
        // A dash joins the piece before it and does not glue what follows, so a line may end with
        // a dash. A dash that opens the text has nothing to join and starts a piece.
        const bool dash = w == u"—" || w == u"–" || w == u"-";
        if (!pieces.isEmpty() && (glue || dash))
            pieces.back() += u' ' + w;
        else
            pieces << w;
        // Letters are counted apart from the size so that a short word with a quote or comma still
        // glues, while the limit of four characters keeps out longer strings of signs.
        glue = (letters(w) > 0 && letters(w) <= 2 && w.size() <= 4) || number(w);
    }
    return pieces;
}

// Counts words, not pieces: a glued piece such as "в 2 дня" counts as three and may fill a line of
// its own under the two-word rule in bestBreak.
int wordCount(const QString& line) { return int(line.split(u' ', Qt::SkipEmptyParts).size()); }

// The most even way to set `pieces` in `lines` lines; the widest line's width, or -1 when
// there is none. Every line keeps two words at least; `relaxed` lets a long word stand alone
// on a line of its own as wide as half the widest ("«ДАЛЬНЕВОСТОЧНАЯ" over "СТРОИТЕЛЬНАЯ
// КОМПАНИЯ»"), never a short one.
double bestBreak(const QStringList& pieces, int lines, const QFontMetricsF& m, bool relaxed, QStringList& out) {
    // Tries each way to cut the pieces into lines, so the work grows quickly with their number: 5
    // pieces in 3 lines make 6 settings, each measured. `out` is written only when a setting is
    // accepted and stays untouched when -1 is returned.
    const int n = int(pieces.size());
    if (lines < 1 || lines > n)
        return -1;
    double best = -1;
    // The first entry stays 0 and the last is the piece count; `place` chooses the ones between.
    // With a single line there is nothing to choose and place(1) goes straight to measuring.
    std::vector<int> cut(std::size_t(lines) + 1, 0); // line k holds pieces [cut[k], cut[k+1])
    cut[std::size_t(lines)] = n;
    std::function<void(int)> place = [&](int k) {
        if (k == lines) {
            QStringList set;
            std::vector<double> widths;
            for (int i = 0; i < lines; ++i) {
                set << pieces.mid(cut[std::size_t(i)], cut[std::size_t(i) + 1] - cut[std::size_t(i)]).join(u' ');
                widths.push_back(m.horizontalAdvance(set.back()));
            }
            const double widest = *std::max_element(widths.begin(), widths.end());
            // A single line is exempt, so a one-word text can still be set. Relaxed mode compares
            // with the widest line of this same setting, which is why all the widths are measured
            // first.
            for (int i = 0; lines > 1 && i < lines; ++i)
                if (wordCount(set[i]) < 2 && (!relaxed || widths[std::size_t(i)] < widest / 2))
                    return;
            // The strict comparison keeps the first of equal settings, the one with the earlier
            // cuts.
            if (best < 0 || widest < best) {
                best = widest;
                out = set;
            }
            return;
        }
        // Starting past the previous cut keeps the line before from being empty, and the upper
        // bound leaves a piece for each line still to come. With 5 pieces and 3 lines the first
        // cut runs from 1 to 3 and the second goes up to 4.
        for (int at = cut[std::size_t(k) - 1] + 1; at <= n - (lines - k); ++at) {
            cut[std::size_t(k)] = at;
            place(k + 1);
        }
    };
    place(1);
    return best;
}

// Line spacing can be less than the height in fonts with negative leading, and lines would then
// overlap. setText, SetText::height and draw all use this value; they must keep doing so, or the
// planned height and the drawn one drift apart.
double lineGap(const QFontMetricsF& m) { return std::max(m.height(), m.lineSpacing()); }

// Draws a set text, line by line, in its box.
void draw(QPainter& p, const SetText& t) {
    p.setFont(t.font);
    p.setPen(t.colour);
    const QFontMetricsF m(t.font);
    const double gap = lineGap(m);
    // Top alignment is the default. A text taller than its box gets a negative offset when
    // centred, so it sticks out equally above and below.
    double y = t.box.top();
    if (t.align & Qt::AlignVCenter)
        y += (t.box.height() - t.height()) / 2.0;
    else if (t.align & Qt::AlignBottom)
        y += t.box.height() - t.height();
    // The vertical part of the alignment is already spent on `y`; each line is then centred in its
    // own strip, so the vertical bits must not be passed on.
    const int across = int(t.align & Qt::AlignHorizontal_Mask);
    for (const QString& line : t.lines) {
        p.drawText(QRectF(t.box.left(), y, t.box.width(), gap), across | Qt::AlignVCenter, line);
        y += gap;
    }
}

// The emblem of a firm: a badge of its colour with the picture of its trade and the initials
// of its brand ("АС" for «АМУР-СТРОЙ»), as a sign painter would make it.
QString monogram(const QString& title) {
    // Takes the first letter or digit of each word until there are two, skipping leading quotes:
    // «Заря» 24 gives "З2". A word of signs alone adds nothing, and a title without letters or
    // digits falls back to a fixed letter.
    QString out;
    for (const QString& w : QString(title).replace(u'-', u' ').split(u' ', Qt::SkipEmptyParts)) {
        for (QChar c : w)
            if (c.isLetterOrNumber()) {
                out += c.toUpper();
                break;
            }
        if (out.size() == 2)
            break;
    }
    return out.isEmpty() ? QStringLiteral("В") : out;
}

// `r` is taken to be square: the sizes inside come from its half width `h`, and the vertical
// places rely on that too.
void emblem(QPainter& p, QRectF r, quint64 look, Glyph glyph, const QString& title) {
    const QColor ink = tone(look, 0, 200, 150);
    const QPointF c = r.center();
    const double h = r.width() / 2;
    // Builds the same outline at a given inset from `r`, so the rim, the body and the inner line
    // share one centre and one shape.
    auto badge = [&](double inset) {
        QPainterPath shape;
        const QRectF b = r.adjusted(inset, inset, -inset, -inset);
        const double k = b.width() / 2;
        // Picks the outline from a different part of `look` than the hue: look 50 gives 50 / 7 =
        // 7, and 7 % 4 = 3, a hexagon.
        switch (look / 7 % 4) {
        case 0:
            shape.addEllipse(b);
            break;
        case 1:
            shape.addRoundedRect(b, k * 0.36, k * 0.36);
            break;
        case 2: { // a shield
            shape.moveTo(c.x() - k, b.top());
            shape.lineTo(c.x() + k, b.top());
            shape.lineTo(c.x() + k, c.y());
            shape.quadTo(c.x() + k, b.bottom() - k * 0.2, c.x(), b.bottom());
            shape.quadTo(c.x() - k, b.bottom() - k * 0.2, c.x() - k, c.y());
            shape.closeSubpath();
            break;
        }
        default: { // a hexagon
            QPolygonF hex;
            // Seven points for six corners, the last repeating the first to close the outline. The
            // start at 30 degrees puts a corner at the top and one at the bottom.
            for (int i = 0; i <= 6; ++i) {
                const double a = std::numbers::pi / 3 * i + std::numbers::pi / 6;
                hex << QPointF(c.x() + k * std::cos(a), c.y() + k * std::sin(a));
            }
            shape.addPolygon(hex);
            break;
        }
        }
        return shape;
    };
    // Painted from the outside in: a white shape at full size, the coloured one a tenth of `h`
    // smaller so that a white rim remains, then a thin line inside it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 240));
    p.drawPath(badge(0));
    p.setBrush(ink);
    p.drawPath(badge(h * 0.1));
    p.setPen(QPen(QColor(255, 255, 255, 200), std::max(1.5, h * 0.03)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(badge(h * 0.18));
    // The glyph ends at 1.14 h below the top and the initials begin at 1.2 h, so moving or
    // enlarging either makes them collide.
    drawGlyph(p, QRectF(c.x() - h * 0.42, r.top() + h * 0.3, h * 0.84, h * 0.84), glyph, QColor(255, 255, 255));
    QFont f;
    f.setBold(true);
    f.setPixelSize(std::max(8, int(h * 0.36)));
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRectF(r.left(), c.y() + h * 0.2, r.width(), h * 0.5), Qt::AlignCenter, monogram(title));
}

QString bannerTitle(const Advert& ad) { return headlineOf(ad.firm, ad.rubric).title; }

// The firm's trade, its name and its offer, set in `box` from the top.
struct Colours {
    QColor kicker, title, slogan;
};
// Adds the kicker if there is one, then the title, then the slogan, with `y` carrying the top of
// the next text down the box.
void planTextBlock(BannerPlan& plan, const QRect& box, const Advert& ad, const Colours& c, Qt::Alignment align) {
    const Headline h = headlineOf(ad.firm, ad.rubric);
    int y = box.top();
    int titleHeight = 68;
    if (!h.kicker.isEmpty()) {
        // Spaced small capitals; a long trade takes two lines, never a cut.
        QFont k;
        k.setBold(true);
        k.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        SetText kicker = setText(h.kicker, QRect(box.left(), y, box.width(), 36), 14, 10, k, align | Qt::AlignTop);
        kicker.colour = c.kicker;
        // The kicker was set in a box 36 high; shrinking it to what the lines take lets the title
        // move up under a short kicker.
        kicker.box.setHeight(kicker.height());
        const int lines = int(kicker.lines.size());
        y += kicker.box.height() + 4;
        // The title pays for the kicker's room: 68 becomes 58 under one line and 44 under two,
        // which leaves the slogan its share.
        titleHeight -= 10 + 14 * (lines - 1);
        plan.texts.push_back(std::move(kicker));
    }
    QFont bold;
    bold.setBold(true);
    // A name of three words goes smaller on one line before one of them stands alone.
    SetText title = setText(h.title, QRect(box.left(), y, box.width(), titleHeight), 30, 17, bold, align | Qt::AlignVCenter,
                            12);
    title.colour = c.title;
    plan.texts.push_back(std::move(title));
    y += titleHeight + 2;
    // The slogan takes the height left over. Since the title keeps its full box however few lines
    // it has, the slogan's top does not depend on the title's length.
    SetText slogan = setText(ad.slogan, QRect(box.left(), y, box.width(), box.bottom() - y), 19, 13, QFont(),
                             align | Qt::AlignTop);
    slogan.colour = c.slogan;
    plan.texts.push_back(std::move(slogan));
}

// Goes round setText because a phone number must stay on one line; it can shrink to 16 pixels but
// not break. `fits` is measured again since `fitted` may stop at that size with the text still too
// wide.
void planPhone(BannerPlan& plan, const Advert& ad, const QRect& box, int size, QColor ink) {
    const QString phone = QStringLiteral("тел. ") + ad.phone;
    SetText t;
    t.box = box;
    t.font = fitted(QString(), size, box.width(), phone, true, 16);
    t.lines = {phone};
    t.fits = QFontMetricsF(t.font).horizontalAdvance(phone) <= box.width();
    t.align = Qt::AlignLeft | Qt::AlignVCenter;
    t.colour = ink;
    plan.texts.push_back(std::move(t));
}

void planAddress(BannerPlan& plan, const Advert& ad, const QRect& box, QColor ink) {
    SetText t = setText(ad.address, box, 14, 11, QFont(), Qt::AlignLeft | Qt::AlignVCenter);
    t.colour = ink;
    plan.texts.push_back(std::move(t));
}

// The height of 62 is repeated in planBottomBand, which places the phone and address on the band,
// and in bannerJpeg, where the sky and the stripes stop above it. Change them together.
void bottomBand(QPainter& p, QColor band) {
    const int w = kBannerSize.width(), h = kBannerSize.height();
    p.fillRect(QRect(0, h - 62, w, 62), band);
}

void planBottomBand(BannerPlan& plan, const Advert& ad, QColor ink) {
    const int w = kBannerSize.width(), h = kBannerSize.height();
    planPhone(plan, ad, QRect(18, h - 62, w - 36, 34), 26, ink);
    planAddress(plan, ad, QRect(18, h - 29, w - 36, 26), ink);
}

// Diagonal stripes, faint, as printed banners carry.
void stripes(QPainter& p, const QRect& r, QColor ink) {
    // The lines slant at 45 degrees, so they start a full height left of the area to cover its
    // upper left corner. The clip cuts off what overshoots, and restoring the painter keeps it
    // from cutting the picture and texts drawn later.
    p.save();
    p.setClipRect(r);
    p.setPen(QPen(ink, 10));
    for (int x = r.left() - r.height(); x < r.right(); x += 28)
        p.drawLine(x, r.bottom(), x + r.height(), r.top());
    p.restore();
}

// The unsigned product wraps by design, and the shift with % 4 reads its bits 29 and 30: look 0
// gives layout 0, look 1 gives 3. The result must stay within the layouts that planBanner and
// bannerJpeg tell apart.
int layoutOf(const Advert& ad) { return int(((ad.look * 0x9E3779B97F4A7C15ULL) >> 29) % 4); }

} // namespace

// False both without an application object and with a plain QCoreApplication, since the cast
// yields null in either case.
bool canDrawText() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

int SetText::height() const {
    if (lines.isEmpty())
        return 0;
    // Rounded up to whole pixels, so a box shrunk to this height still holds all the lines.
    return int(std::ceil(lineGap(QFontMetricsF(font)) * double(lines.size())));
}

SetText setText(const QString& text, const QRect& box, int size, int least, const QFont& font, Qt::Alignment align,
                int floor) {
    SetText t;
    t.box = box;
    t.align = align;
    t.font = font;
    const QStringList pieces = unbreakable(text);
    // An empty text counts as fitting, with no lines and a height of zero; its font keeps the size
    // it came with.
    if (pieces.isEmpty()) {
        t.fits = true;
        return t;
    }
    // From the largest size down to the least: two words a line, then a long word alone;
    // below the least size, down to the floor, the same; the least size, overfull, when
    // nothing fits.
    floor = std::clamp(floor > 0 ? floor : least - 3, 8, least);
    // A floor of zero or less stands for three pixels under the least size, but not under 8: least
    // 13 gives 10. The clamp needs `least` to be 8 or more.
    QStringList fallback;
    double fallbackWidth = -1;
    // The order of the loops is the order of preference: for a title, two words a line at 17
    // pixels win over a lone long word at 30, and sizes 16 down to 12 come after both. The second
    // range is empty when the floor equals `least`.
    for (const auto& [from, to] : {std::pair{size, least}, std::pair{least - 1, floor}}) {
        for (const bool relaxed : {false, true}) {
            for (int px = from; px >= to; --px) {
                t.font.setPixelSize(px);
                const QFontMetricsF m(t.font);
                // Half a pixel of slack lets two lines of 18.2 into a box of 36. One line is tried
                // even in a box too low for it, so `fits` speaks for the width and does not
                // promise the height.
                const int most = std::max(1, int((box.height() + 0.5) / lineGap(m)));
                // Fewer lines are tried first, so a text is not broken at a size where it fits on
                // one line.
                for (int lines = 1; lines <= std::min(most, int(pieces.size())); ++lines) {
                    QStringList set;
                    const double widest = bestBreak(pieces, lines, m, relaxed, set);
                    if (widest < 0)
                        continue;
                    if (widest <= box.width()) {
                        t.lines = set;
                        t.fits = true;
                        return t;
                    }
                    // Remembers the narrowest overfull setting at the least size, in case nothing
                    // fits.
                    if (px == least && (fallbackWidth < 0 || widest < fallbackWidth)) {
                        fallbackWidth = widest;
                        fallback = set;
                    }
                }
            }
        }
    }
    // The loops leave the font at the last size tried, while the fallback was measured at the
    // least one. The joined text serves when `size` was below `least` and no fallback was
    // collected.
    t.font.setPixelSize(least);
    t.lines = fallback.isEmpty() ? QStringList{pieces.join(u' ')} : fallback;
    return t;
}

// Paints nothing but measures text, so it needs the same application object as drawing. Each
// layout must give a picture rectangle, because bannerJpeg takes the first one without checking.
BannerPlan planBanner(const Advert& ad) {
    BannerPlan plan;
    plan.layout = layoutOf(ad);
    const int w = kBannerSize.width();
    const QColor white(255, 255, 255);
    const Colours light{QColor(255, 255, 220), white, QColor(255, 255, 235)};
    switch (plan.layout) {
    case 2: // a light page with a coloured panel that carries the picture
        plan.pictures = {QRectF(22, 44, 106, 106)};
        planTextBlock(plan, QRect(166, 10, w - 180, 118), ad,
                      {tone(ad.look, 30, 160, 120), tone(ad.look, 0, 220, 110), QColor(60, 60, 60)}, Qt::AlignLeft);
        // This layout has no bottom band: phone and address stand under the slogan in the same
        // column, which starts at 166, clear of the panel 150 wide.
        planPhone(plan, ad, QRect(166, 134, w - 180, 34), 24, tone(ad.look, 0, 220, 110));
        planAddress(plan, ad, QRect(166, 170, w - 180, 32), QColor(90, 90, 90));
        break;
    case 3: // a scene: the thing itself standing large against the light
        // The text column ends at w - 180, ten pixels before the picture begins.
        plan.pictures = {QRectF(w - 170, 8, 150, 136)};
        planTextBlock(plan, QRect(16, 10, w - 196, 120), ad,
                      {tone(ad.look, 0, 200, 120), tone(ad.look, 0, 230, 80), QColor(40, 40, 40)}, Qt::AlignLeft);
        planBottomBand(plan, ad, white);
        break;
    case 0: // the firm's emblem beside its name
        plan.pictures = {QRectF(16, 24, 94, 94)};
        planTextBlock(plan, QRect(126, 10, w - 140, 132), ad, light, Qt::AlignLeft);
        planBottomBand(plan, ad, white);
        break;
    default: // the picture at the left on stripes, the name over the offer
        plan.pictures = {QRectF(14, 20, 112, 112)};
        planTextBlock(plan, QRect(138, 10, w - 150, 132), ad, light, Qt::AlignHCenter);
        planBottomBand(plan, ad, white);
        break;
    }
    return plan;
}

QByteArray bannerJpeg(const Advert& ad) {
    if (!canDrawText())
        throw GenerateError(QStringLiteral("drawing banners needs a QGuiApplication"));
    // A new QImage holds undefined pixels, so each layout has to cover the whole area with its
    // background before anything else.
    QImage img(kBannerSize, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int w = kBannerSize.width(), h = kBannerSize.height();
    const Glyph glyph = glyphOf(ad.rubric, ad.motif);
    const BannerPlan plan = planBanner(ad);
    const QRectF picture = plan.pictures.front();

    // The layout numbers are those of the cases in planBanner; the last branch serves both 0 and
    // 1.
    if (plan.layout == 2) {
        p.fillRect(img.rect(), QColor(250, 248, 240));
        QLinearGradient panel(0, 0, 0, h);
        panel.setColorAt(0, tone(ad.look, 0, 200, 220));
        panel.setColorAt(1, tone(ad.look, 30, 230, 130));
        p.fillRect(QRect(0, 0, 150, h), panel);
        drawGlyph(p, picture, glyph, QColor(255, 255, 255, 235));
    } else if (plan.layout == 3) {
        QLinearGradient sky(0, 0, 0, h - 62);
        sky.setColorAt(0, tone(ad.look, 180, 120, 235));
        sky.setColorAt(1, tone(ad.look, 200, 30, 255));
        p.fillRect(QRect(0, 0, w, h - 62), sky);
        // The sun fades to full transparency at its edge, so it must be laid over the sky already
        // painted.
        QRadialGradient sun(w * 0.82, 40, 120);
        sun.setColorAt(0, QColor(255, 250, 220, 230));
        sun.setColorAt(1, QColor(255, 250, 220, 0));
        p.fillRect(QRect(0, 0, w, h - 62), sun);
        p.fillRect(QRect(0, h - 80, w, 18), tone(ad.look, 90, 90, 150));
        drawGlyph(p, picture, glyph, tone(ad.look, 0, 160, 70));
        bottomBand(p, tone(ad.look, 0, 160, 70));
    } else {
        QLinearGradient bg(0, 0, w, h);
        bg.setColorAt(0, tone(ad.look, 0, 190, 235));
        bg.setColorAt(1, tone(ad.look, 35, 230, 120));
        p.fillRect(img.rect(), bg);
        QRadialGradient glow(w * 0.8, h * 0.15, h * 0.9);
        glow.setColorAt(0, QColor(255, 255, 255, 70));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(img.rect(), glow);
        // In layout 1 the picture ends at 126 and the stripes at 136, two pixels short of the text
        // box at 138.
        if (plan.layout == 0) {
            emblem(p, picture, ad.look, glyph, bannerTitle(ad));
        } else {
            // The stripes stay behind the picture, off the text.
            stripes(p, QRect(0, 0, int(picture.right()) + 10, h - 62), QColor(255, 255, 255, 28));
            drawGlyph(p, picture, glyph, QColor(255, 255, 255, 225));
        }
        bottomBand(p, QColor(0, 0, 0, 80));
    }
    // Texts come after the backgrounds and the picture, so nothing but the frame can cover them.
    for (const SetText& t : plan.texts)
        draw(p, t);
    // A pen 2 wide on a rectangle one pixel inside the edge covers exactly the outer two pixels.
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
    // An empty firm name means the directory advertises itself: it gets its own emblem, title and
    // line instead of those of an advert.
    if (ad.firm.isEmpty())
        emblem(p, QRectF(6, 4, 52, 52), ad.look, Glyph::Building, QStringLiteral("ВЕСТГРАД"));
    else
        drawGlyph(p, QRectF(8, 6, 48, 48), glyphOf(ad.rubric, ad.motif), QColor(255, 255, 255, 230));
    p.setPen(Qt::white);
    const Headline head = headlineOf(ad.firm, ad.rubric);
    // A kicker that begins with "ИП " is left out and the title stands alone; other kickers go
    // before the title on the same line.
    const QString title = ad.firm.isEmpty() ? QStringLiteral("Вестград 2008")
                          : head.kicker.isEmpty() || head.kicker.startsWith(QStringLiteral("ИП "))
                              ? head.title
                              : head.kicker + u' ' + head.title;
    const QString line = ad.firm.isEmpty() ? QStringLiteral("Справочник предприятий и карта города")
                                           : ad.slogan + QStringLiteral(" · тел. ") + ad.phone;
    // Fitted to w - 80 but drawn in a box of w - 74, which leaves a few pixels to spare. Neither
    // line is ever broken; each just shrinks to its least size.
    p.setFont(fitted(QString(), 20, w - 80, title, true, 13));
    p.drawText(QRect(66, 4, w - 74, 28), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setFont(fitted(QString(), 15, w - 80, line, false, 11));
    p.drawText(QRect(66, 32, w - 74, 24), Qt::AlignLeft | Qt::AlignVCenter, line);
    p.end();
    return encode(img);
}

// Draws no text, so it does without the canDrawText check. An empty size gives a null image, and
// encode then throws.
QByteArray placeholderJpeg(QSize size, quint64 look) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(tone(look, 0, 160, 220));
    return encode(img);
}

} // namespace vg::makedata
