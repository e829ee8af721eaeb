/*
 * Fills one SQL template in which both places share a single bound parameter.
 */
#include "textmatch.h"

namespace vg::data {

QString sameText(QStringView column, QStringView param) {
    return QStringLiteral("%1 IN (:%2, CAST(:%2 AS BLOB))").arg(column, param);
}

} // namespace vg::data
