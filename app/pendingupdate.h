#pragma once

#include <QString>
#include <functional>

namespace vg::app {

// A downloaded "Data_Update.dat" replaces "Data.dat" at start. The swap never leaves the
// installation without a working directory database:
// - the update is checked first (an SQLite database holding the tables the program reads);
// - the old "Data.dat" is opened and closed once so that the engine rolls back its own hot
//   journal; while a journal or WAL of it is still there (another program writes it) the swap
//   waits for a later start;
// - the old file is kept as "Data.bak" until the start-up steps that read the new one have
//   passed (acceptUpdate()); if they fail, rollBackUpdate() puts it back.
// A rejected update is moved aside as "Data_Update.bad" so it is not tried at every start.
// Every step is one rename, so a start killed anywhere finds either the old database, the new
// one on trial beside "Data.bak", or "Data.bak" alone, which recoverInterruptedSwap() restores.
struct PendingUpdateResult {
    bool applied = false; // "Data.dat" was replaced
    bool onTrial = false; // "Data.bak" is kept: this start decides whether the new file stays
    QString error;        // set when an update was present but could not be applied
};

// Before anything looks for "Data.dat": a swap interrupted between its two renames left the
// previous database as "Data.bak" only; it is put back.
void recoverInterruptedSwap(const QString& appDir);

PendingUpdateResult applyPendingUpdate(const QString& appDir, const QString& enginePath);

// The new database passed the start: the previous one is removed.
void acceptUpdate(const QString& appDir);
// The new database failed the start: it is moved aside and the previous one put back. Every
// connection to "Data.dat" must be closed. False when the previous file could not be restored.
bool rollBackUpdate(const QString& appDir);

// The one sentence the user reads when an update was not applied.
QString updateFailedText();
QString updateDeferredText();

// Replaces the file rename of the swap (tests make it fail).
using RenameFunction = std::function<bool(const QString& from, const QString& to)>;
void setRenameFunction(RenameFunction rename);

} // namespace vg::app
