/*
 * Writes a database in one pass over a single connection. The constructor replaces the file and
 * opens the transaction, runSchema creates the tables and sets index statements aside, Statement
 * objects insert the rows, and commit builds the indexes, commits and closes. A Statement borrows
 * the connection and reports errors through the file's fail, so it must not be used after commit.
 * With the journal off SQLite cannot roll back, so a file whose writing stopped before commit has
 * to be made again.
 */
#include "sqlitefile.h"

#include "error.h"

#include "data/cp1251.h"

#include <QFile>
#include <QRegularExpression>

namespace vg::makedata {

SqliteFile::SqliteFile(const QString& path) : path_(path) {
    // SQLITE_OPEN_CREATE alone would open an existing file with its old tables, and the schema
    // would then collide with them.
    QFile::remove(path);
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        fail(QStringLiteral("cannot create"));
    exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN"));
}

SqliteFile::~SqliteFile() {
    // After commit the pointer is null, so the handle is closed once only.
    if (db_)
        sqlite3_close_v2(db_);
}

void SqliteFile::fail(const QString& what) {
    const QString engine = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
    throw GenerateError(QStringLiteral("%1: %2: %3").arg(path_, what, engine));
}

void SqliteFile::exec(const QString& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message belongs to SQLite: it is copied, then freed before the throw leaves the
        // function.
        const QString text = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        throw GenerateError(QStringLiteral("%1: %2").arg(path_, text));
    }
}

void SqliteFile::runSchema(const QString& script) {
    QString code = script;
    // Comments go first, since a semicolon inside one would split a statement in two. The split
    // knows nothing of quotes or trigger bodies, so scripts must keep "--" and inner semicolons
    // out of both.
    code.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    for (const QString& part : code.split(u';')) {
        const QString statement = part.trimmed();
        if (statement.isEmpty())
            continue;
        // CREATE UNIQUE INDEX does not match and runs at once, in script order.
        if (statement.startsWith(QStringLiteral("CREATE INDEX"), Qt::CaseInsensitive))
            indexes_ << statement; // faster over the finished tables
        else
            exec(statement);
    }
}

void SqliteFile::finishIndexes() {
    for (const QString& s : std::as_const(indexes_))
        exec(s);
    // Emptying the list lets commit call this again after a caller already has.
    indexes_.clear();
}

void SqliteFile::commit() {
    finishIndexes();
    exec(QStringLiteral("COMMIT"));
    if (sqlite3_close_v2(db_) != SQLITE_OK)
        fail(QStringLiteral("cannot close"));
    db_ = nullptr;
}

SqliteFile::Statement::Statement(SqliteFile& file, const char* sql) : file_(file) {
    // On failure SQLite leaves stmt_ null, so there is nothing to finalize when the constructor
    // throws.
    if (sqlite3_prepare_v2(file.db_, sql, -1, &stmt_, nullptr) != SQLITE_OK)
        file.fail(QString::fromUtf8(sql));
}

SqliteFile::Statement::~Statement() { sqlite3_finalize(stmt_); }

void SqliteFile::Statement::check(int rc) {
    if (rc != SQLITE_OK)
        file_.fail(QString::fromUtf8(sqlite3_sql(stmt_)));
}

// Columns count from 1, as in the SQLite API; the returned reference lets the binds of a row be
// chained.
SqliteFile::Statement& SqliteFile::Statement::bind(int column, qint64 value) {
    check(sqlite3_bind_int64(stmt_, column, value));
    return *this;
}

SqliteFile::Statement& SqliteFile::Statement::bind(int column, double value) {
    check(sqlite3_bind_double(stmt_, column, value));
    return *this;
}

SqliteFile::Statement& SqliteFile::Statement::bind(int column, const QString& text) {
    const QByteArray bytes = data::toCp1251(text);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which die with this function while the row is
    // stepped later.
    check(sqlite3_bind_text(stmt_, column, bytes.constData(), int(bytes.size()),
                            SQLITE_TRANSIENT));
    return *this;
}

SqliteFile::Statement& SqliteFile::Statement::bind(int column, const Text& text) {
    // The UTF-8 form is converted by the QString overload, so that the file holds one encoding.
    if (text.isUtf8())
        return bind(column, text.toString());
    const QByteArrayView bytes = text.bytes();
    check(sqlite3_bind_text(stmt_, column, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT));
    return *this;
}

SqliteFile::Statement& SqliteFile::Statement::bind(int column, const char* latinText) {
    // The length -1 reads up to the terminating zero; a null pointer binds SQL NULL.
    check(sqlite3_bind_text(stmt_, column, latinText, -1, SQLITE_TRANSIENT));
    return *this;
}

SqliteFile::Statement& SqliteFile::Statement::bindBlob(int column, const QByteArray& bytes) {
    check(sqlite3_bind_blob(stmt_, column, bytes.constData(), int(bytes.size()),
                            SQLITE_TRANSIENT));
    return *this;
}

void SqliteFile::Statement::insert() {
    if (sqlite3_step(stmt_) != SQLITE_DONE)
        file_.fail(QString::fromUtf8(sqlite3_sql(stmt_)));
    sqlite3_reset(stmt_);
    // A reset keeps the bound values; without clearing them, a column left unbound in the next row
    // would repeat this row's value.
    sqlite3_clear_bindings(stmt_);
}

} // namespace vg::makedata
