/*
 * Runs SQL text through the engine and keeps the rows of its last SELECT in memory, to be read
 * after the statements are gone. run() encodes the text to 1251, then prepares, binds and fetches
 * the statements of the batch one by one; the cursor and the typed getters work on the stored rows
 * alone. The rows are held column by column behind a shared pointer, so takeResult(),
 * adoptResult() and sharedResult() hand them over without copying, while rowsOf() copies the
 * chosen ones. Row numbers start at 1, with 0 for no current row; column numbers start at 0.
 */
#include "query.h"

#include "cp1251.h"
#include "dberror.h"
#include "releaser.h"
#include "yesno.h"

#include <algorithm>
#include <cmath>

namespace vg::data {

static_assert(SQLITE_BUSY == 5 && SQLITE_LOCKED == 6, "DbError::busy() tests these codes");

namespace {

QString engineMessage(const Engine& e, sqlite3* db) { return fromCp1251(e.errmsg(db)); }

// Finalizes the statement on every way out of a pass of the loop in run(), a throw from
// bindParams() or fetch() included.
struct Statement {
    const Engine& e;
    sqlite3_stmt* stmt = nullptr;
    ~Statement() {
        if (stmt)
            e.finalize(stmt);
    }
};

// Rows read, shared by the results that show them. Freeing a list of millions of rows takes
// tens of milliseconds: whichever thread lets go of a large one last, it is freed on another.
std::shared_ptr<const Query::Values> shared(std::unique_ptr<Query::Values> values) {
    return std::shared_ptr<const Query::Values>(values.release(), [](const Query::Values* v) {
        std::size_t bytes = 0;
        for (const ResultColumn& column : *v)
            bytes += column.memoryBytes();
        // The pointer to const void still deletes the rows as their real type. Up to 4 MiB it does
        // so here, on the releasing thread; above that the ownership moves on to releaseLater().
        std::shared_ptr<const void> owner(v);
        if (bytes > (std::size_t(4) << 20))
            releaseLater(std::move(owner));
    });
}

} // namespace

Query::Query(Connection& connection, QString name)
    : connection_(&connection), name_(std::move(name)) {}

Query::~Query() = default;

// Drops the present result but keeps the parameters, which stay set until clearParams().
void Query::setSql(const QString& text) {
    close();
    sql_ = text;
}

void Query::setSql(const QStringList& lines) { setSql(lines.join(u'\n')); }

// Positions count from 1, as the engine numbers them. Setting the same one again replaces its
// value, so params_ does not grow when a query is run repeatedly.
void Query::setParam(int position, qint64 value) {
    for (Param& p : params_) {
        if (p.name.isEmpty() && p.position == position) {
            p.isText = false;
            p.integer = value;
            return;
        }
    }
    params_.push_back({QString(), position, false, value, QString()});
}

void Query::setParam(const QString& name, qint64 value) {
    for (Param& p : params_) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.isText = false;
            p.integer = value;
            return;
        }
    }
    params_.push_back({name, 0, false, value, QString()});
}

// A name may change between integer and text: isText tells bindParams() which field counts, and
// the other may keep an old value.
void Query::setParam(const QString& name, const QString& value) {
    for (Param& p : params_) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.isText = true;
            p.text = value;
            return;
        }
    }
    params_.push_back({name, 0, true, 0, value});
}

void Query::clearParams() { params_.clear(); }

// Leaves sql_, params_ and changes_ alone, so the same query can be run again.
void Query::close() {
    open_ = false;
    eof_ = true;
    row_ = 0;
    rows_ = 0;
    columns_.clear();
    values_.reset(); // a closed list gives its memory back
}

// Goes by the parameters the statement has, not by those that were set: a value that fits none is
// ignored, and a parameter without a value is bound to NULL. In a batch this runs for each
// statement, and numbering starts at 1 again, so a value set by position goes to that place in
// each of them.
void Query::bindParams(const Engine& e, sqlite3_stmt* stmt, const QString& statementText) const {
    const int count = e.bind_parameter_count(stmt);
    for (int index = 1; index <= count; ++index) {
        const char* raw = e.bind_parameter_name(stmt, index);
        const QString name = raw ? fromCp1251(raw + 1) : QString(); // skip ':'
        const Param* found = nullptr;
        // The search does not stop at a match: when a positional and a named value both fit, the
        // one later in params_ wins.
        for (const Param& p : params_) {
            const bool match = p.name.isEmpty() ? p.position == index
                                                : p.name.compare(name, Qt::CaseInsensitive) == 0;
            if (match)
                found = &p;
        }
        int rc = SQLITE_OK;
        if (!found) {
            rc = e.bind_null(stmt, index);
        } else if (found->isText) {
            const QByteArray bytes = toCp1251(found->text);
            // The engine has to make its own copy (SQLITE_TRANSIENT), because bytes is gone at the
            // end of this branch, before the statement is stepped.
            rc = e.bind_text(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        } else {
            rc = e.bind_int64(stmt, index, found->integer);
        }
        if (rc != SQLITE_OK)
            throw DbError(QStringLiteral("Не удалось передать параметр %1 в запрос: %2")
                              .arg(name, statementText.left(200)));
    }
}

// Steps one statement to its end or to the row limit. A statement without columns, such as an
// INSERT, is only executed and leaves the rows of an earlier SELECT in place. New rows gather in
// building and become values_ only after the last one; if a step throws, run() clears what was set
// so far.
void Query::fetch(const Engine& e, sqlite3_stmt* stmt) {
    const int ncol = e.column_count(stmt);
    std::unique_ptr<Values> building;
    if (ncol > 0) {
        // A later SELECT of a batch replaces what an earlier one returned.
        columns_.clear();
        building = std::make_unique<Values>(std::size_t(ncol));
        rows_ = 0;
        for (int c = 0; c < ncol; ++c)
            columns_.push_back(fromCp1251(e.column_name(stmt, c))); // names are in the statement's 1251
    }
    sqlite3* db = connection_->handle();
    for (;;) {
        // Tested before the step: with a limit of 100 the 101st row is never asked for. Zero or
        // less means no limit, and statements without columns are exempt because they must run to
        // completion.
        if (ncol > 0 && rowLimit_ > 0 && rows_ >= rowLimit_)
            break;
        const int rc = e.step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw DbError(engineMessage(e, db), rc);
        if (ncol == 0)
            continue;
        for (int c = 0; c < ncol; ++c) {
            Value v;
            v.type = e.column_type(stmt, c);
            switch (v.type) {
            case SQLITE_INTEGER:
                v.integer = e.column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                v.real = e.column_double(stmt, c);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                // The pointer is fetched before column_bytes() is asked, since fetching may
                // convert the value and change its length. An empty BLOB comes as a null pointer
                // and gets length 0. The view points into the engine's memory, which the next step
                // may reuse, so the value is appended in the same pass.
                const void* data = v.type == SQLITE_TEXT ? static_cast<const void*>(e.column_text(stmt, c))
                                                         : e.column_blob(stmt, c);
                v.bytes = QByteArrayView(static_cast<const char*>(data), data ? e.column_bytes(stmt, c) : 0);
                break;
            }
            default:
                break;
            }
            (*building)[std::size_t(c)].append(v);
        }
        ++rows_;
    }
    if (ncol > 0) {
        for (ResultColumn& column : *building)
            column.shrink();
        values_ = shared(std::move(building));
    }
}

// On success the query is open even if no row came back, with the cursor on row 1 or, without
// rows, at the end. On an error the result is closed and the exception goes on to the caller;
// nothing here undoes the statements of the batch that already ran.
void Query::run() {
    close();
    const Engine& e = connection_->engine();
    sqlite3* db = connection_->handle();
    const QByteArray text = toCp1251(sql_);
    const char* tail = text.constData();
    const char* end = tail + text.size();
    changes_ = 0;
    try {
        while (tail < end) {
            Statement st{e};
            const char* next = nullptr;
            // Compiles only the first statement of the remaining text and points next behind it:
            // for "DELETE FROM a; SELECT 1" the first pass runs the DELETE and the second starts
            // after the semicolon.
            if (const int rc = e.prepare_v2(db, tail, int(end - tail), &st.stmt, &next);
                rc != SQLITE_OK)
                throw DbError(engineMessage(e, db), rc);
            tail = next;
            if (!st.stmt) // only blanks or a comment were left
                break;
            bindParams(e, st.stmt, sql_);
            fetch(e, st.stmt);
            // The engine reports its latest INSERT, UPDATE or DELETE, so a SELECT later in the
            // batch does not reset the count.
            changes_ = e.changes(db);
        }
    } catch (...) {
        close();
        throw;
    }
    open_ = true;
    row_ = rows_ > 0 ? 1 : 0;
    eof_ = rows_ == 0;
    // Called last and outside the try block: the handler finds the cursor already placed, and an
    // exception from it leaves the query open.
    if (afterOpen_)
        afterOpen_(*this);
}

// The state is copied or moved out before close() resets it. This query ends closed but keeps its
// SQL text.
Query::Result Query::takeResult() {
    Result r;
    r.open = open_;
    r.sql = sql_;
    r.rows = rows_;
    r.columns = std::move(columns_);
    r.values = std::move(values_);
    close();
    return r;
}

void Query::adoptResult(Result&& result) {
    close();
    sql_ = std::move(result.sql);
    // A closed result brings over only its SQL text.
    if (!result.open)
        return;
    rows_ = result.rows;
    columns_ = std::move(result.columns);
    values_ = std::move(result.values);
    // No statement ran on this connection for these rows, so an earlier count must not remain.
    changes_ = 0;
    open_ = true;
    row_ = rows_ > 0 ? 1 : 0;
    eof_ = rows_ == 0;
    if (afterOpen_)
        afterOpen_(*this);
}

void Query::first() {
    row_ = rows_ > 0 ? 1 : 0;
    eof_ = rows_ == 0;
}

// With 2 rows the first call moves to row 2 and the second sets eof_, so a loop that tests eof_
// sees each row once.
void Query::next() {
    // Past the last row the cursor stays on it and reports the end.
    if (row_ < rows_)
        ++row_;
    else
        eof_ = true;
}

// With 10 rows, 0 goes to row 1 and 99 to row 10. An empty result stays at its end.
void Query::setRecNo(int row) {
    if (rows_ == 0)
        return;
    row_ = std::clamp(row, 1, rows_);
    eof_ = false;
}

// When two columns share a name, the first one is found.
int Query::fieldIndex(QStringView field) const {
    for (int c = 0; c < columns_.size(); ++c) {
        if (QStringView(columns_[c]).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// The name is checked before the row, so a misspelt field throws even when no row came back. A
// closed query has no columns, so there every name throws; an open one without rows gives an empty
// Value.
Value Query::current(QStringView field) const {
    const int column = fieldIndex(field);
    if (column < 0)
        throw DbError(QStringLiteral("Поле %1 не найдено").arg(field));
    if (!open_ || row_ < 1 || row_ > rows_)
        return {};
    return value(row_, column);
}

namespace {

// Text is tried as an integer first, so large 64-bit numbers keep all their digits, and only then
// as a real: "12" gives 12, "12.6" gives 13, "abc" gives 0. Halves round away from zero, 2.5 to 3
// and -2.5 to -3.
qint64 valueInteger(const Value& v) {
    switch (v.type) {
    case SQLITE_INTEGER:
        return v.integer;
    case SQLITE_FLOAT:
        return qint64(std::llround(v.real));
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const QByteArray t = v.bytes.toByteArray().trimmed();
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (ok)
            return n;
        const double d = t.toDouble(&ok);
        return ok ? qint64(std::llround(d)) : 0;
    }
    default:
        return 0;
    }
}

// A width of 0 or less means the whole value; left(-1) does that for numbers. Text is cut before
// decoding, which cannot split a character because 1251 uses one byte for each.
QString valueText(const Value& v, int width) {
    switch (v.type) {
    case SQLITE_INTEGER:
        return QString::number(v.integer).left(width > 0 ? width : -1);
    case SQLITE_FLOAT:
        return QString::number(v.real).left(width > 0 ? width : -1);
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return fromCp1251(width > 0 && v.bytes.size() > width ? v.bytes.first(width) : v.bytes);
    default:
        return {};
    }
}

bool valueYesNo(const Value& v) {
    switch (v.type) {
    case SQLITE_INTEGER:
        return v.integer != 0;
    case SQLITE_FLOAT:
        return v.real != 0.0;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return readYesNo(fromCp1251(v.bytes));
    default:
        return false;
    }
}

} // namespace

qint64 Query::integer(QStringView field) const { return valueInteger(current(field)); }

QString Query::text(QStringView field, int width) const { return valueText(current(field), width); }

QString Query::longText(QStringView field) const { return text(field, 0); }

bool Query::yesNo(QStringView field) const { return valueYesNo(current(field)); }

// Text needs a decimal point whatever the system locale: "12.5" gives 12.5, while "12,5" does not
// parse and gives 0.
double Query::real(QStringView field) const {
    const Value v = current(field);
    switch (v.type) {
    case SQLITE_INTEGER:
        return double(v.integer);
    case SQLITE_FLOAT:
        return v.real;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return v.bytes.toByteArray().trimmed().toDouble();
    default:
        return 0.0;
    }
}

QDateTime Query::dateTime(QStringView field) const {
    const QString t = text(field, 0).trimmed();
    static const char* const formats[] = {"dd.MM.yyyy H:mm:ss", "dd.MM.yyyy H:mm", "dd.MM.yyyy",
                                          "d.M.yyyy",           "yyyy-MM-dd HH:mm:ss",
                                          "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"};
    // The whole text must fit a format, and the first fit wins: "05.03.2024 9:15" lacks the
    // seconds of the first and matches the second. A date alone reads as midnight, and text that
    // fits none gives an invalid QDateTime.
    for (const char* f : formats) {
        QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    return {};
}

QByteArray Query::bytes(QStringView field) const { return current(field).bytes.toByteArray(); }

bool Query::isNull(QStringView field) const { return current(field).type == SQLITE_NULL; }

// The getters by number skip the name search and leave the cursor where it is; row counts from 1,
// column from 0.
qint64 Query::integerAt(int row, int column) const { return valueInteger(value(row, column)); }

QString Query::textAt(int row, int column, int width) const { return valueText(value(row, column), width); }

bool Query::yesNoAt(int row, int column) const { return valueYesNo(value(row, column)); }

// Unlike bytes() this makes no copy, so the view must not be used once the rows it points into are
// released.
QByteArrayView Query::rawAt(int row, int column) const { return value(row, column).bytes; }

// Builds a result from the rows listed in keep, in that order and with repeats: {3, 1, 1} gives
// three rows. The numbers count from 1 and must lie within the result, as they are not checked
// here.
Query::Result Query::rowsOf(const std::vector<int>& keep, const QString& sql) const {
    Result r;
    r.open = open_;
    r.sql = sql;
    r.columns = columns_;
    if (!values_)
        return r;
    auto kept = std::make_unique<Values>(values_->size());
    for (std::size_t c = 0; c < values_->size(); ++c) {
        for (const int row : keep)
            (*kept)[c].append((*values_)[c].at(std::size_t(row - 1)));
        (*kept)[c].shrink();
    }
    r.values = shared(std::move(kept));
    r.rows = int(keep.size());
    return r;
}

// Copies the pointer, not the rows, and leaves this query open at its row. A later run() builds a
// new store, so the result handed out keeps the old rows.
Query::Result Query::sharedResult() const {
    Result r;
    r.open = open_;
    r.sql = sql_;
    r.rows = rows_;
    r.columns = columns_;
    r.values = values_;
    return r;
}

// Rows shared by several results are counted in full in each of them, so adding up such figures
// overstates the memory used.
std::size_t Query::Result::memoryBytes() const {
    std::size_t bytes = 0;
    if (values)
        for (const ResultColumn& column : *values)
            bytes += column.memoryBytes();
    return bytes;
}

} // namespace vg::data
