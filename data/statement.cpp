/*
 * Wraps one prepared SQLite statement from compiling to finalizing, and turns engine failures into
 * DbError. The constructor prepares, the bind calls set parameters, step() moves through the rows
 * and the column readers look at the current one. To bind again after stepping, call reset()
 * first, which keeps the bound values. The connection is held by reference and must outlive the
 * statement.
 */
#include "statement.h"

#include "dberror.h"

namespace vg::data {

Statement::Statement(Connection& connection, const QByteArray& sql)
    : connection_(connection), engine_(connection.engine()) {
    sqlite3* db = connection.handle();
    // Only the first statement of the text is compiled; the null tail pointer means that what
    // follows it is not reported.
    const int rc = engine_.prepare_v2(db, sql.constData(), int(sql.size()), &stmt_, nullptr);
    // Empty text or a lone comment gives SQLITE_OK without a statement, and is refused here too.
    if (rc != SQLITE_OK || !stmt_) {
        const QString why = QString::fromUtf8(engine_.errmsg(db));
        // The destructor does not run when a constructor throws, so the handle is released here.
        if (stmt_)
            engine_.finalize(stmt_);
        stmt_ = nullptr;
        throw DbError(why, rc);
    }
}

Statement::~Statement() {
    if (stmt_)
        engine_.finalize(stmt_);
}

void Statement::check(int rc, const char* what) const {
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("%1: %2").arg(QLatin1String(what),
                                                   QString::fromUtf8(engine_.errmsg(connection_.handle()))),
                      rc);
}

bool Statement::step() {
    const int rc = engine_.step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Copied before the reset, since a later engine call may replace the message.
    const QString why = QString::fromUtf8(engine_.errmsg(connection_.handle()));
    engine_.reset(stmt_);
    throw DbError(why, rc);
}

void Statement::reset() { engine_.reset(stmt_); }

int Statement::columnCount() const { return engine_.column_count(stmt_); }
int Statement::type(int column) const { return engine_.column_type(stmt_, column); }
qint64 Statement::integer(int column) const { return engine_.column_int64(stmt_, column); }
double Statement::real(int column) const { return engine_.column_double(stmt_, column); }

QByteArrayView Statement::bytes(int column) const {
    // The pointer first: the byte count is that of the form just returned. Text is read as
    // text so that the engine never converts it; the file's encoding is UTF-8 by its header.
    const void* data = engine_.column_type(stmt_, column) == SQLITE_BLOB
                           ? engine_.column_blob(stmt_, column)
                           : static_cast<const void*>(engine_.column_text(stmt_, column));
    // A NULL column gives an empty view, just as an empty text does; type() tells them apart.
    return QByteArrayView(static_cast<const char*>(data), engine_.column_bytes(stmt_, column));
}

void Statement::bindNull(int position) { check(engine_.bind_null(stmt_, position), "bind"); }
void Statement::bindInteger(int position, qint64 value) {
    check(engine_.bind_int64(stmt_, position, value), "bind");
}
void Statement::bindReal(int position, double value) {
    check(engine_.bind_double(stmt_, position, value), "bind");
}
void Statement::bindText(int position, QByteArrayView bytes) {
    // SQLite binds NULL for a null pointer, so an empty view passes "" to stay an empty text.
    // SQLITE_TRANSIENT makes the engine copy the bytes, so the caller's buffer may go after the
    // call.
    check(engine_.bind_text(stmt_, position, bytes.data() ? bytes.data() : "", int(bytes.size()),
                            SQLITE_TRANSIENT),
          "bind");
}
void Statement::bindBlob(int position, QByteArrayView bytes) {
    check(engine_.bind_blob64(stmt_, position, bytes.data() ? bytes.data() : "",
                              sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT),
          "bind");
}

void Statement::exec(Connection& connection, const QByteArray& sql) {
    Statement s(connection, sql);
    while (s.step()) {
    }
}

} // namespace vg::data
