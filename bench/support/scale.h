#pragma once

// The goals a directory's size sets: a city of some 500,000 firms, or a metropolis with its
// region of up to 2,000,000.

#include <QString>
#include <QtGlobal>
#include <sqlite3.h>

namespace vg::bench {

struct ScaleGoals {
    const char* size;
    double windowMs;  // exec to main window mapped
    double silenceMs; // longest GUI silence, start to idle and in every action
    double anonMiB;   // private memory idle (RssAnon)
    double rssMiB;    // resident memory idle
    double searchMs;  // quick search, Enter to painted
};

inline ScaleGoals goalsFor(qint64 firms) {
    if (firms > 1000000)
        return {"2,000,000 firms", 300, 50, 180, 260, 50};
    return {"500,000 firms", 300, 30, 80, 150, 30};
}

// FIRM's rows in a directory file; 0 when it cannot be read.
inline qint64 firmCount(const QString& dataFile) {
    sqlite3* db = nullptr;
    qint64 n = 0;
    if (sqlite3_open_v2(dataFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM FIRM", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

} // namespace vg::bench
