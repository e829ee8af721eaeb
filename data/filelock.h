#pragma once

#include <QString>

namespace vg::data {

// Whether another process holds an engine lock on a database file (a reader, a writer or one
// waiting to write) or on its shared-memory file, asked of the operating system without the
// engine, so that nothing of a journal is replayed by the asking. Only for a file this
// process has not opened: closing a descriptor drops every lock the process has on the file.
// False where locks cannot be asked about.
bool heldByAnotherProcess(const QString& databasePath);

} // namespace vg::data
