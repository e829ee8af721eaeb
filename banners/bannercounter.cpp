#include "bannercounter.h"

namespace vg::banners {

QString counterValue(const QString& column) {
    return QStringLiteral("MAX(0, CASE typeof(%1) WHEN 'integer' THEN %1 WHEN 'real' THEN "
                          "CAST(%1 AS INTEGER) WHEN 'text' THEN CAST(%1 AS INTEGER) ELSE 0 END)")
        .arg(column);
}

QString countShowsSql(const QString& table, const QString& column, qint64 banner, qint64 shows) {
    // MIN before the sum: the sum itself never passes the largest integer.
    return QStringLiteral("UPDATE %1 SET %2 = MIN(%3, 9223372036854775807 - %4) + %4 "
                          "WHERE BANNER_NAME = %5")
        .arg(table, column, counterValue(column), QString::number(shows), QString::number(banner));
}

} // namespace vg::banners
