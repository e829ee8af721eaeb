#pragma once

#include "rowdelta.h"

#include <QString>

namespace vg::data {
class Connection;
}

namespace vg::update {

// Copies a directory database page by page through the engine (a consistent copy even while
// another connection writes to the source, and the rowids of every table kept). The target
// is replaced. Returns why not, for the log, or an empty string.
QString copyDatabase(const QString& from, const QString& to, const QString& enginePath);

// Applies a delta in one transaction with bound statements; every table and column it names
// must be the schema's own, or nothing is changed. Returns why not, for the log, or an empty
// string.
QString applyRowDelta(data::Connection& target, const RowDelta& delta);

} // namespace vg::update
