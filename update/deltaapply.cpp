/*
 * Turns the user's directory into the next edition in two steps: copyDatabase clones it through
 * SQLite's backup interface, and applyRowDelta then changes the clone. Rows are addressed by
 * rowid, so the copy has to keep the source's rowids for the delta to hit the right ones. Names
 * are compared with the schema before SQL is built from them, and values travel as bound
 * parameters.
 */
#include "deltaapply.h"

#include "directoryschema.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/statement.h"

#include <QFile>
#include <QThread>

namespace vg::update {
namespace {

// Columns must match in order as well as in name, because applyTable numbers its parameters by
// position. A row with too few values would leave a parameter without a value of its own, and one
// with too many would bind past the last.
QString checkAgainstSchema(const RowDelta& delta) {
    for (const TableDelta& t : delta.tables) {
        const SchemaTable* table = findSchemaTable(t.table);
        if (!table)
            return QStringLiteral("the delta names a table outside the schema: %1").arg(t.table.left(100));
        if (t.columns != table->columns)
            return QStringLiteral("the delta's columns of %1 are not the schema's").arg(t.table);
        for (const StoredRow& r : t.written) {
            if (r.values.size() != std::size_t(t.columns.size()))
                return QStringLiteral("a row of %1 has a wrong number of values").arg(t.table);
        }
    }
    return {};
}

// SQLite keeps a type with each value, so the recorded type picks the call. Null and an unknown
// type both become NULL.
void bindValue(data::Statement& s, int position, const StoredValue& v) {
    switch (v.type) {
    case SQLITE_INTEGER:
        s.bindInteger(position, v.integer);
        break;
    case SQLITE_FLOAT:
        s.bindReal(position, v.real);
        break;
    case SQLITE_TEXT:
        s.bindText(position, v.bytes);
        break;
    case SQLITE_BLOB:
        s.bindBlob(position, v.bytes);
        break;
    default:
        s.bindNull(position);
    }
}

// Deletions come first, so a rowid in both lists ends up written. For CITY with ID and NAME the
// insert reads INSERT OR REPLACE INTO "CITY" (rowid, "ID", "NAME") VALUES (?1, ?2, ?3): an
// existing rowid is overwritten, a new one added.
void applyTable(data::Connection& c, const TableDelta& t) {
    const QByteArray table = quotedName(t.table);
    if (t.whole) {
        data::Statement::exec(c, "DELETE FROM " + table);
    } else if (!t.deleted.empty()) {
        data::Statement del(c, "DELETE FROM " + table + " WHERE rowid = ?1");
        for (const qint64 rowid : t.deleted) {
            del.bindInteger(1, rowid);
            del.step();
            del.reset();
        }
    }
    if (t.written.empty())
        return;
    QByteArray sql = "INSERT OR REPLACE INTO " + table + " (rowid";
    QByteArray values = "?1";
    for (int i = 0; i < t.columns.size(); ++i) {
        sql += ", " + quotedName(t.columns[i]);
        values += ", ?" + QByteArray::number(i + 2);
    }
    sql += ") VALUES (" + values + ')';
    data::Statement put(c, sql);
    for (const StoredRow& r : t.written) {
        put.bindInteger(1, r.rowid);
        for (std::size_t i = 0; i < r.values.size(); ++i)
            bindValue(put, int(i) + 2, r.values[i]);
        put.step();
        put.reset();
    }
}

} // namespace

QString copyDatabase(const QString& from, const QString& to, const QString& enginePath) {
    QFile::remove(to);
    {
        QFile empty(to);
        if (!empty.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot create %1: %2").arg(to, empty.errorString());
    }
    try {
        data::Connection source(QStringLiteral("DeltaSource"));
        source.setEngineFile(enginePath);
        source.setDatabaseFile(from);
        source.setReadOnly(true);
        data::Connection target(QStringLiteral("DeltaTarget"));
        target.setEngineFile(enginePath);
        target.setDatabaseFile(to);
        const data::Engine& e = target.engine();
        sqlite3_backup* backup = e.backup_init(target.handle(), "main", source.handle(), "main");
        if (!backup)
            return QStringLiteral("cannot copy the directory: %1").arg(target.lastError());
        int rc = SQLITE_OK;
        // Another program may hold the file for a moment; a copy is worth a short wait.
        for (int attempt = 0; attempt < 50; ++attempt) {
            // The -1 asks for all remaining pages in one call. Only a lock is retried, 50 times at
            // 100 ms, so the pauses add up to about five seconds.
            rc = e.backup_step(backup, -1);
            if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                break;
            QThread::msleep(100);
        }
        // Needed for every backup that was created, while both connections still exist. Finish can
        // report success after a copy that stayed locked, so rc is checked as well.
        const int finish = e.backup_finish(backup);
        if (rc != SQLITE_DONE || finish != SQLITE_OK)
            return QStringLiteral("cannot copy the directory: %1").arg(target.lastError());
    } catch (const data::DbError& err) {
        return err.message();
    }
    return {};
}

QString applyRowDelta(data::Connection& target, const RowDelta& delta) {
    if (QString why = checkAgainstSchema(delta); !why.isEmpty())
        return why;
    try {
        // Takes the write lock at once, and stands outside the inner try: if BEGIN fails there is
        // no transaction to roll back.
        data::Statement::exec(target, "BEGIN IMMEDIATE");
        try {
            for (const TableDelta& t : delta.tables)
                applyTable(target, t);
            data::Statement::exec(target, "COMMIT");
        } catch (const data::DbError&) {
            data::Statement::exec(target, "ROLLBACK");
            throw;
        }
    } catch (const data::DbError& e) {
        return e.message();
    }
    return {};
}

} // namespace vg::update
