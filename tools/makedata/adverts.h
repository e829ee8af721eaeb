#pragma once

#include <QString>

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

// An offer fit for a firm of the rubric (ACTIVITY.NAME); `kind` is its profile, for rubrics
// without offers of their own. `look` chooses among them by its bits 13 and up, so that
// look + (k << 13) gives the k-th next offer.
QString sloganFor(const QString& rubric, const QString& kind, quint64 look);

} // namespace vg::makedata
