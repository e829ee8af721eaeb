#pragma once

#include "cp1251.h"
#include "dberror.h"
#include "engine.h"

#include <QtGlobal>
#include <cstddef>
#include <sqlite3.h>
#include <utility>

namespace vg::data {

// A statement stepped on a raw handle of a worker's own (the in-memory indexes read with it).
struct HandleStatement {
    const Engine& e;
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
    HandleStatement(const Engine& engine, sqlite3* handle, const char* sql) : e(engine), db(handle) {
        if (e.prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw DbError(fromCp1251(e.errmsg(db)));
    }
    ~HandleStatement() {
        if (stmt)
            e.finalize(stmt);
    }
    HandleStatement(const HandleStatement&) = delete;
    HandleStatement& operator=(const HandleStatement&) = delete;
    // A row, or false at the end; throws on an error (an interrupt among them).
    bool step() {
        const int rc = e.step(stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw DbError(fromCp1251(e.errmsg(db)));
    }
    bool isNull(int column) const { return e.column_type(stmt, column) == SQLITE_NULL; }
    bool isInteger(int column) const { return e.column_type(stmt, column) == SQLITE_INTEGER; }
    qint64 integer(int column) const { return e.column_int64(stmt, column); }
    // Bytes as like() receives them (a BLOB's bytes, a number's text).
    std::pair<const unsigned char*, std::size_t> text(int column) const {
        const unsigned char* t = e.column_text(stmt, column);
        return {t, t ? std::size_t(e.column_bytes(stmt, column)) : 0};
    }
};

} // namespace vg::data
