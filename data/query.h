#pragma once

#include "connection.h"
#include "resultcolumn.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vg::data {

// A statement on a connection and the whole result it returned. The result is read on
// opening, so the row count and the settable current row number come for free. Rows are
// numbered from 1, as the callers count them; 0 means "no current row".
class Query {
public:
    explicit Query(Connection& connection, QString name = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const QString& name() const { return name_; }
    Connection& connection() const { return *connection_; }

    // Statement text, replacing the stored text; lines are joined with a line break.
    void setSql(const QString& text);
    void setSql(const QStringList& lines);
    const QString& sql() const { return sql_; }

    // 0 for all rows, n for the first n rows only.
    void setRowLimit(int rows) { rowLimit_ = rows < 0 ? 0 : rows; }
    int rowLimit() const { return rowLimit_; }

    // Parameters keep their values across runs until cleared or the text changes.
    void setParam(int position, qint64 value); // position from 1
    void setParam(const QString& name, qint64 value);
    void setParam(const QString& name, const QString& value);
    void clearParams();

    // Closes, executes the text (SELECT or a change) and opens its result. Throws DbError
    // with the engine's message; the query is then closed.
    void run();
    void open() { run(); }
    void close();
    bool isOpen() const { return open_; }
    int changes() const { return changes_; }

    // Cursor.
    void first();
    void next();
    bool eof() const { return eof_; }
    int rowCount() const { return rows_; }
    int recNo() const { return row_; }
    void setRecNo(int row);

    // Fields of the current row by name (letter case ignored). A NULL reads as 0, empty
    // text or no. A name the result lacks throws DbError.
    qint64 integer(QStringView field) const;
    QString text(QStringView field, int width) const; // cut to width characters
    QString longText(QStringView field) const;
    bool yesNo(QStringView field) const;
    double real(QStringView field) const;
    QDateTime dateTime(QStringView field) const;
    QByteArray bytes(QStringView field) const;
    bool isNull(QStringView field) const;

    // Direct access for list models: any row (from 1) and column (from 0), no cursor move.
    int columnCount() const { return int(columns_.size()); }
    QString columnName(int column) const { return columns_[column]; }
    int fieldIndex(QStringView field) const; // -1 when absent
    qint64 integerAt(int row, int column) const;
    QString textAt(int row, int column, int width = 0) const;
    bool yesNoAt(int row, int column) const;
    QByteArrayView rawAt(int row, int column) const; // 1251 bytes as stored
    // Every value of the column a text, in ascending byte order (see ResultColumn).
    bool textsAscending(int column) const { return (*values_)[std::size_t(column)].textsAscending(); }
    int typeAt(int row, int column) const { // SQLITE_TEXT, …
        return (*values_)[std::size_t(column)].typeAt(std::size_t(row - 1));
    }

    // The open result with its statement, moved out whole: a list put aside while a search
    // shows, or a result read on another thread's connection and handed to the query shown.
    struct Result;
    using Values = std::vector<ResultColumn>;
    Result takeResult();         // the query is closed after it
    Result sharedResult() const; // the open result, its rows shared, the query unchanged
    void adoptResult(Result&& result); // opens the result as run() would, without running
    // The rows `keep` (from 1, ascending) copied as the result of `sql`: a list narrowed in
    // memory, handed over as a statement's result would be.
    Result rowsOf(const std::vector<int>& keep, const QString& sql) const;

    // Runs each time the query opens a result.
    void setAfterOpen(std::function<void(Query&)> handler) { afterOpen_ = std::move(handler); }

private:
    struct Param {
        QString name; // empty: by position
        int position = 0;
        bool isText = false;
        qint64 integer = 0;
        QString text;
    };

public:
    struct Result {
        bool open = false;
        QString sql;
        int rows = 0;
        QStringList columns;
        // One per column, read-only once read: a copy of a result shares them, so that another
        // thread can read a list the window shows.
        std::shared_ptr<const Values> values;
        std::size_t memoryBytes() const;
    };

private:
    Value value(int row, int column) const { return (*values_)[std::size_t(column)].at(std::size_t(row - 1)); }
    Value current(QStringView field) const;
    void bindParams(const Engine& e, sqlite3_stmt* stmt, const QString& statementText) const;
    void fetch(const Engine& e, sqlite3_stmt* stmt);

    Connection* connection_;
    QString name_;
    QString sql_;
    int rowLimit_ = 0;
    std::vector<Param> params_;
    std::function<void(Query&)> afterOpen_;

    bool open_ = false;
    bool eof_ = true;
    int row_ = 0;
    int rows_ = 0;
    int changes_ = 0;
    QStringList columns_;
    std::shared_ptr<const Values> values_; // none while closed
};

} // namespace vg::data
