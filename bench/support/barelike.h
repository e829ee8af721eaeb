#pragma once

// The program's 1251 like() registered straight on a bare SQLite handle, so the bare loops of
// the benchmarks find the same rows as the query component.

#include "data/like1251.h"

#include <QFileInfo>
#include <QString>
#include <algorithm>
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

} // namespace vg::bench
