#pragma once

#include "connection.h"

#include <QByteArray>
#include <QByteArrayView>

namespace vg::data {

// One prepared statement stepped row by row, for work that must not hold a whole result in
// memory (hashing a directory, copying rows). Values are read and bound with their storage
// class as stored; text is the file's own bytes. Failures throw DbError with the engine's
// message and code.
class Statement {
public:
    Statement(Connection& connection, const QByteArray& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while a row is current; false at the end (then reset() runs it again).
    bool step();
    void reset();

    int columnCount() const;
    int type(int column) const; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
    qint64 integer(int column) const;
    double real(int column) const;
    QByteArrayView bytes(int column) const; // text or blob bytes, valid until the next step

    // Positions from 1.
    void bindNull(int position);
    void bindInteger(int position, qint64 value);
    void bindReal(int position, double value);
    void bindText(int position, QByteArrayView bytes);
    void bindBlob(int position, QByteArrayView bytes);

    // Runs a statement that returns no rows.
    static void exec(Connection& connection, const QByteArray& sql);

private:
    void check(int rc, const char* what) const;

    Connection& connection_;
    const Engine& engine_;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace vg::data
