#include "pendingupdate.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/filelock.h"
#include "data/filenames.h"
#include "data/query.h"
#include "update/databasecheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpdateSwap, "vestgrad.update.swap")

namespace vg::app {
namespace {

const QString kData = QStringLiteral("Data.dat");
const QString kUpdate = QStringLiteral("Data_Update.dat");
const QString kBackup = QStringLiteral("Data.bak");
const QString kRejected = QStringLiteral("Data_Update.bad");

// QDir::rename is one rename of the file system: no copy fallback, never replaces the target,
// and passes the path as UTF-16 on Windows (Cyrillic folder names stay intact).
bool plainRename(const QString& from, const QString& to) { return QDir().rename(from, to); }

RenameFunction& renameFunction() {
    static RenameFunction f = plainRename;
    return f;
}

bool renameFile(const QString& from, const QString& to) {
    const bool ok = renameFunction()(from, to);
    if (!ok)
        qCWarning(lcUpdateSwap).noquote() << "cannot rename" << from << "to" << to;
    return ok;
}

QString inDir(const QString& appDir, const QString& name) { return QDir(appDir).filePath(name); }

// The file as it is spelled on disk, or the program's spelling when there is none.
QString existingOr(const QString& appDir, const QString& name) {
    const QString found = data::findFileNoCase(appDir, name);
    return found.isEmpty() ? inDir(appDir, name) : found;
}

// A rollback journal can only be hot when it starts with the journal's magic number; one
// without (a truncated or zeroed journal of an older run) holds nothing to roll back.
bool journalMayBeHot(const QString& path) {
    static const char magic[] = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    return f.read(8) == QByteArray(magic, 8);
}

// Lets the engine finish what a killed writer left in the old database's journal or WAL, so
// that nothing of it is ever rolled into the file that takes the old one's name. Returns an
// empty string when no side file remains, else why the swap must wait.
QString settleOldDatabase(const QString& path, const QString& enginePath) {
    if (!QFileInfo(path).isFile())
        return {};
    try {
        data::Connection c(QStringLiteral("UpdateOld"));
        c.setEngineFile(enginePath);
        c.setDatabaseFile(path);
        data::Query q(c);
        // The write lock proves that no other program is inside a write of its own.
        q.setSql(QStringLiteral("BEGIN IMMEDIATE; SELECT count(*) FROM sqlite_master; ROLLBACK"));
        q.run();
    } catch (const data::DbError& e) {
        // An unreadable old file is no obstacle as long as it left no side file behind.
        qCWarning(lcUpdateSwap).noquote() << "old database:" << e.message();
    }
    const QString journal = path + QStringLiteral("-journal");
    if (QFileInfo::exists(journal)) {
        if (journalMayBeHot(journal))
            return QStringLiteral("the old database still has a journal: %1").arg(journal);
        QFile::remove(journal);
    }
    const QString wal = path + QStringLiteral("-wal");
    if (QFileInfo::exists(wal))
        return QStringLiteral("the old database is still in use (WAL): %1").arg(wal);
    QFile::remove(path + QStringLiteral("-shm"));
    return {};
}

void removeSideFiles(const QString& path) {
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

void moveAside(const QString& appDir, const QString& file) {
    const QString aside = inDir(appDir, kRejected);
    QFile::remove(aside);
    if (!renameFile(file, aside))
        QFile::remove(file);
}

} // namespace

void setRenameFunction(RenameFunction rename) {
    renameFunction() = rename ? std::move(rename) : RenameFunction(plainRename);
}

QString updateFailedText() {
    return QStringLiteral("Не удалось установить обновление базы данных, программа работает с прежней базой данных.");
}

QString updateDeferredText() {
    return QStringLiteral("Не удалось установить обновление базы данных сейчас, оно будет установлено при "
                          "следующем запуске программы.");
}

void recoverInterruptedSwap(const QString& appDir) {
    const QString backup = data::findFileNoCase(appDir, kBackup);
    if (backup.isEmpty() || !data::findFileNoCase(appDir, kData).isEmpty())
        return;
    qCWarning(lcUpdateSwap) << "restoring the previous database left by an interrupted update";
    renameFile(backup, inDir(appDir, kData));
}

PendingUpdateResult applyPendingUpdate(const QString& appDir, const QString& enginePath) {
    PendingUpdateResult result;
    const QString target = existingOr(appDir, kData);
    if (!data::findFileNoCase(appDir, kBackup).isEmpty()) {
        // An earlier start swapped the update in and ended before its first queries had run:
        // this start finishes the trial. A further download waits for the next start.
        result.applied = true;
        result.onTrial = true;
        return result;
    }
    const QString update = data::findFileNoCase(appDir, kUpdate);
    if (update.isEmpty())
        return result;

    // Another program inside the update (writing it, or reading it with a lock): it is tried
    // again at the next start, its side files left to their owner.
    if (data::heldByAnotherProcess(update)) {
        qCWarning(lcUpdateSwap).noquote() << "update deferred: another program holds" << update;
        result.error = updateDeferredText();
        return result;
    }
    // Nobody holds it, so a journal or WAL beside it is a dead writer's: of an earlier file of
    // that name (the engine would roll it into this one on the first open) or of this file
    // (half a write). Neither can be told from the other, so the update is not taken; nothing
    // opens it.
    const QString journal = update + QStringLiteral("-journal");
    if ((QFileInfo::exists(journal) && journalMayBeHot(journal)) || QFileInfo::exists(update + QStringLiteral("-wal"))) {
        qCWarning(lcUpdateSwap).noquote() << "update rejected: a journal of a writer that died lies beside" << update;
        removeSideFiles(update);
        moveAside(appDir, update);
        result.error = updateFailedText();
        return result;
    }
    removeSideFiles(update);
    bool busy = false;
    // The download's own check: a file damaged after the download is not swapped in either.
    if (const QString why = update::checkDirectoryDatabase(update, enginePath, appDir, &busy); !why.isEmpty()) {
        if (busy) {
            qCWarning(lcUpdateSwap).noquote() << "update deferred:" << why;
            result.error = updateDeferredText();
            return result;
        }
        qCWarning(lcUpdateSwap).noquote() << "update rejected:" << why;
        moveAside(appDir, update);
        result.error = updateFailedText();
        return result;
    }
    if (const QString why = settleOldDatabase(target, enginePath); !why.isEmpty()) {
        qCWarning(lcUpdateSwap).noquote() << "update deferred:" << why;
        result.error = updateDeferredText();
        return result;
    }
    // A failing rename loses nothing: the download stays for the next start.
    const QString backup = inDir(appDir, kBackup);
    const bool hadOld = QFileInfo(target).isFile();
    if (hadOld && !renameFile(target, backup)) {
        result.error = updateDeferredText();
        return result;
    }
    if (!renameFile(update, target)) {
        if (hadOld)
            renameFile(backup, target);
        result.error = updateDeferredText();
        return result;
    }
    result.applied = true;
    result.onTrial = hadOld;
    return result;
}

void acceptUpdate(const QString& appDir) {
    const QString backup = data::findFileNoCase(appDir, kBackup);
    if (!backup.isEmpty() && !QFile::remove(backup))
        qCWarning(lcUpdateSwap).noquote() << "cannot remove" << backup;
}

bool rollBackUpdate(const QString& appDir) {
    const QString backup = data::findFileNoCase(appDir, kBackup);
    if (backup.isEmpty())
        return false;
    const QString target = existingOr(appDir, kData);
    // The failed file's own journal must not meet the restored one.
    removeSideFiles(target);
    if (QFileInfo(target).isFile())
        moveAside(appDir, target);
    if (QFileInfo(target).exists())
        return false;
    return renameFile(backup, target);
}

} // namespace vg::app
