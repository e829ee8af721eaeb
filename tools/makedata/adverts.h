#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace vg::makedata {

// What a banner calls a firm: a line of its trade over its name as it is advertised, never
// its legal form ("СТРОИТЕЛЬНАЯ КОМПАНИЯ" over «АМУР-СТРОЙ», not ООО "АМУР-СТРОЙ").
struct Headline {
    QString kicker; // may be empty
    QString title;
};
Headline headlineOf(const QString& firmName, const QString& rubric);
// Whether the name says what the firm does ("АПТЕКА \"ПАНАЦЕЯ\"", "СРЕДНЯЯ ШКОЛА №5"), not only
// its legal form ("ООО \"АМУР\"", "ИП ИВАНОВ И.И.").
bool namesItsTrade(const QString& firmName);

// Offers fit for a firm of the rubric (ACTIVITY.NAME): the rubric's own, or those of its
// profile `kind` for a rubric without any; then those of the kind and a few any firm makes.
QStringList offersFor(const QString& rubric, const QString& kind);

// Hands out offers so that no two firms of one trade make the same one, as a directory's
// advertising department would see to.
class OfferBook {
public:
    // The offer of a firm's banner under `rubric`. `look` picks where to start among the
    // trade's own offers (its bits 13 and up); an offer another firm of the trade makes, or
    // one this firm makes on another banner, is passed over while others are free.
    QString take(const QString& rubric, const QString& kind, qint64 firm, quint64 look);

private:
    QHash<QString, QHash<QString, qint64>> made_; // rubric -> offer -> the firm making it
};

} // namespace vg::makedata
