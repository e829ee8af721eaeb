#pragma once

#include <QString>

namespace vg::data {

// A directory written by another tool may hold its 1251 texts as BLOBs, and the engine never
// finds a BLOB equal to a TEXT. "column IN (:param, CAST(:param AS BLOB))" finds the row in
// either storage class and still uses an index on the column. param is a name without ':'.
QString sameText(QStringView column, QStringView param);

} // namespace vg::data
