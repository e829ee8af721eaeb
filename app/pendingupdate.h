#pragma once

#include <QString>

namespace vg::app {

// A downloaded "Data_Update.dat" replaces "Data.dat" at start. It is checked first (an SQLite
// database holding the tables the program reads) and swapped in by one atomic rename, so a
// bad or half-written download never leaves the program without a database. A rejected file is
// moved aside ("Data_Update.bad") so it is not tried again at every start.
struct PendingUpdateResult {
    bool applied = false; // "Data.dat" was replaced
    QString error;        // set when an update was present but could not be applied
};

PendingUpdateResult applyPendingUpdate(const QString& appDir, const QString& enginePath);

// The tables of the directory database that the program reads.
const QStringList& directoryTables();

} // namespace vg::app
