#pragma once

// The program's 1251 like() registered straight on a bare SQLite handle, so the bare loops of
// the benchmarks find the same rows as the query component.

#include "data/like1251.h"

#include <sqlite3.h>

namespace vg::bench {

inline void bareLike(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (!p || !t) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, vg::data::like1251(QByteArrayView(p, sqlite3_value_bytes(argv[0])),
                                               QByteArrayView(t, sqlite3_value_bytes(argv[1]))));
}

inline void registerBareLike(sqlite3* db) {
    sqlite3_create_function(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, bareLike,
                            nullptr, nullptr);
}

} // namespace vg::bench
