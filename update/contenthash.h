#pragma once

#include <QByteArray>
#include <atomic>

namespace vg::data {
class Connection;
}

namespace vg::update {

// SHA-256 over every table of the directory schema, in the schema's order: each table's rows
// in rowid order, each value with its storage class, so that TEXT and BLOB of the same bytes
// differ and the figure depends neither on the engine's version nor on the file's page
// layout. Columns a file has beyond the schema are not part of it. Throws DbError (also for
// a missing table or column). `stop`, when set, ends the work early with an empty result.
QByteArray directoryContentHash(data::Connection& connection,
                                const std::atomic<bool>* stop = nullptr);

} // namespace vg::update
