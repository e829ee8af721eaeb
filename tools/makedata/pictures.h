#pragma once

#include "adverts.h"

#include <QByteArray>
#include <QSize>
#include <QString>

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

QByteArray bannerJpeg(const Advert& ad);
// A strip advertising a firm, or the directory itself when `ad.firm` is empty.
QByteArray mainBannerJpeg(const Advert& ad);
// A plain picture of the right size, for quick test installations.
QByteArray placeholderJpeg(QSize size, quint64 look);

} // namespace vg::makedata
