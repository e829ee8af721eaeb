#pragma once

#include "adverts.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace vg::makedata {

// What an advertisement says.
struct Advert {
    QString firm;    // "ООО \"АМУР-СТРОЙ\""
    QString rubric;  // the firm's own rubric, "СТРОИТЕЛЬНЫЕ КОМПАНИИ"
    QString phone;   // "(4212) 12-34-56"
    QString address; // "Вестград, Ленина ул., 12"
    QString slogan;  // "Ремонт любой сложности с гарантией"
    QString motif;   // what the picture shows: the kind's profile ("auto", "food", ...)
    quint64 look = 0; // picks the colours, the layout and the emblem
};


constexpr QSize kBannerSize{454, 208};
constexpr QSize kMainBannerSize{450, 60};

// Pictures are drawn with QPainter and need a QGuiApplication for their text.
bool canDrawText();

// One text of a picture as it is set: its box, its font and its lines.
struct SetText {
    QRect box;
    QFont font;
    QStringList lines;
    bool fits = false; // the lines fit the box
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    QColor colour;
    int height() const; // of its lines
};

// Sets `text` in lines for `box`, as large as fits from `size` down to `least` pixels. A line
// break falls between words only where every line keeps two words at least (failing that, a
// long word may stand alone on a line half as wide as the widest, never a short one); a short
// word stays with the next one, a number with its unit, a dash with the word before it; of
// the ways to break, the one with the most even lines is taken. Where nothing fits by
// `least`, sizes down to `floor` (0: three pixels less) are tried before the text is left
// overfull.
SetText setText(const QString& text, const QRect& box, int size, int least, const QFont& font,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop, int floor = 0);

// Where a banner shows what: its texts as set, and the boxes of its pictures (the trade's
// picture, the firm's emblem), which no text crosses.
struct BannerPlan {
    int layout = 0;
    std::vector<SetText> texts;
    std::vector<QRectF> pictures;
};
BannerPlan planBanner(const Advert& ad);

QByteArray bannerJpeg(const Advert& ad);
// A strip advertising a firm, or the directory itself when `ad.firm` is empty.
QByteArray mainBannerJpeg(const Advert& ad);
// A plain picture of the right size, for quick test installations.
QByteArray placeholderJpeg(QSize size, quint64 look);

} // namespace vg::makedata
