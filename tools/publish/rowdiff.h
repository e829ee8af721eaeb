#pragma once

#include "update/rowdelta.h"

namespace vg::data {
class Connection;
}

namespace vg::publish {

// The rows that turn the old edition into the new one, table by table in rowid order: rowids
// the new file lacks are deleted, rows it adds or changes are written whole. The tables the
// program writes into are carried whole. Throws DbError.
update::RowDelta diffDirectories(data::Connection& oldFile, data::Connection& newFile);

} // namespace vg::publish
