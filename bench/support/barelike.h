#pragma once

// The program's 1251 like() registered straight on a bare SQLite handle, so the bare loops of
// the benchmarks find the same rows as the query component.

#include "data/like1251.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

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

// The same page mapping and cache the program's connections set, so that a bare loop pays no
// cost the program avoids and the ratio shows the program's own overhead.
inline void tuneBare(sqlite3* db, const QString& path) {
    constexpr qint64 kMiB = 1024 * 1024;
    const qint64 size = QFileInfo(path).size();
    const qint64 map = std::min<qint64>(size + 64 * kMiB, 2048 * kMiB);
    const qint64 cacheKiB = std::clamp<qint64>(size / 4 / 1024, 2048, 64 * 1024);
    const QByteArray sql =
        QStringLiteral("PRAGMA mmap_size=%1; PRAGMA cache_size=-%2;").arg(map).arg(cacheKiB).toLatin1();
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
}

// The firm list's quick search statement, as the program runs it.
inline constexpr const char* kQuickSearchSql =
    "SELECT FIRM.ID, FIRM.NAME, FIRM.HTML_BOOL From FIRM LEFT OUTER JOIN NOTE ON "
    "(FIRM.NOTE_ID=NOTE.id) Where FIRM.name like :NAME Or NOTE.Name Like :NAME "
    "Order by FIRM.name asc";

// The cheapest statement that returns the same rows: with the notes' IDs unique (as the index
// confirms) the join adds nothing but work. The bare side of the quick search.
inline constexpr const char* kBareQuickSearchSql =
    "SELECT ID, NAME, HTML_BOOL FROM FIRM WHERE NAME like :NAME OR NOTE_ID IN "
    "(SELECT ID FROM NOTE WHERE NAME like :NAME) ORDER BY NAME";

// A list read the cheapest correct way: prepare, bind the named values (":NAME" and its 1251
// bytes), step and copy the three columns out. Its milliseconds; the rows it read in `rows`.
using BareParams = std::vector<std::pair<QByteArray, QByteArray>>;
inline double bareList(sqlite3* db, const QByteArray& sql, const BareParams& params, std::size_t* rows) {
    struct Row {
        long long id;
        std::string name;
        std::string html;
    };
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bare: %s\n", sqlite3_errmsg(db));
        *rows = 0;
        return 0;
    }
    for (const auto& [name, value] : params)
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, name.constData()), value.constData(),
                          int(value.size()), SQLITE_TRANSIENT);
    std::vector<Row> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const auto* h = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        out.push_back({sqlite3_column_int64(st, 0), n ? n : "", h ? h : ""});
    }
    sqlite3_finalize(st);
    *rows = out.size();
    return double(t.nsecsElapsed()) / 1e6;
}

// The same with one pattern bound to :NAME, when given.
inline double bareList(sqlite3* db, const char* sql, const QByteArray& pattern, std::size_t* rows) {
    BareParams params;
    if (!pattern.isNull())
        params.emplace_back(":NAME", pattern);
    return bareList(db, QByteArray(sql), params, rows);
}

} // namespace vg::bench
