// Adding the firms of a search result to a bookmark, and removing a firm from a large
// bookmark, through the favourites library, side by side with a bare loop over the SQLite C
// API doing the same work the cheapest correct way.
//
//   bench_favourites DIR            an installation (vestgrad-makedata DIR --firms 50000), or
//   bench_favourites --firms N      a sample installation of N firms made here (default 50000)
//
// Both databases are copied to a folder under the current directory (on its disk, where a
// commit costs what it costs the user).

#include "browse/activitytab.h"
#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "browse/listmodel.h"
#include "browse/typeahead.h"
#include "data/connection.h"
#include "data/query.h"
#include "favourites/bookmarkstore.h"
#include "favourites/favorittab.h"
#include "favourites/favourites.h"
#include "favourites/firmadder.h"
#include "support/benchkit.h"
#include "support/firmlist.h"
#include "tools/makedata/generator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kSearchFirms = 10000;
constexpr int kBookmarkFirms = 5000;
// The two timed parts use separate bookmarks, because the add rounds clear theirs before each run
// and must not empty the one the removals work on.
constexpr qint64 kAddBookmark = 901;
constexpr qint64 kRemoveBookmark = 902;

using vg::bench::ms;
using vg::bench::Paired;

void exec(sqlite3* db, const char* sql) {
    // A failure is printed and the run goes on, so a bare timing counts only when stderr stayed
    // quiet and the row counts printed at the end agree.
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "bare: %s: %s\n", sql, sqlite3_errmsg(db));
}

// The bookmark's list read again: its IDs, then their firms by name.
std::size_t bareRefresh(sqlite3* user, sqlite3* data, qint64 bookmark) {
    sqlite3_stmt* st = nullptr;
    // Columns are bound from 1 and read from 0, which is why the bookmark goes to parameter 1 and
    // the ID comes from column 0.
    sqlite3_prepare_v2(user, "SELECT Firm_ID FROM Favore_Firms Where Favore_id = ?", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, bookmark);
    // IDs 5 and 9 become "5,9". They come from the integer column call, so the text needs no
    // quoting.
    std::string list;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (!list.empty())
            list += ',';
        list += std::to_string(sqlite3_column_int64(st, 0));
    }
    sqlite3_finalize(st);
    // For an empty bookmark this ends in "in ()", which SQLite accepts as a list that matches
    // nothing, so the count is 0.
    const std::string sql = "SELECT ID,NAME FROM Firm Where id in (" + list + ") ORDER BY NAME ASC";
    sqlite3_prepare_v2(data, sql.c_str(), -1, &st, nullptr);
    std::vector<std::pair<qint64, std::string>> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // The text pointer is good only until the next step or finalize, and is null for a NULL
        // name. The row is therefore copied into a string at once, with "" in place of null.
        const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        out.emplace_back(sqlite3_column_int64(st, 0), n ? n : "");
    }
    sqlite3_finalize(st);
    return out.size();
}

// One transaction, the check and the insert prepared once and bound per firm; then the
// bookmark's list read again, as the tab shows it.
double bareAdd(sqlite3* user, sqlite3* data, const std::vector<qint64>& firms, qint64 bookmark, std::size_t* rows) {
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* check = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(user, "SELECT Firm_ID FROM Favore_Firms WHERE FIRM_ID = ? AND Favore_ID = ?", -1, &check,
                       nullptr);
    sqlite3_prepare_v2(user, "INSERT INTO Favore_Firms (Firm_Id,Favore_Id) VALUES (?,?)", -1, &insert, nullptr);
    // The explicit transaction gives the whole loop one commit. Without it each insert would
    // commit by itself and the time would be mostly disk waits.
    exec(user, "BEGIN");
    for (qint64 firm : firms) {
        sqlite3_bind_int64(check, 1, firm);
        sqlite3_bind_int64(check, 2, bookmark);
        // The check runs on the same connection as the inserts, so it also sees rows added earlier
        // in this loop, and a firm listed twice is inserted once.
        const bool present = sqlite3_step(check) == SQLITE_ROW;
        // A stepped statement must be reset before new values can be bound to it; the insert below
        // is reset for the same reason.
        sqlite3_reset(check);
        if (!present) {
            sqlite3_bind_int64(insert, 1, firm);
            sqlite3_bind_int64(insert, 2, bookmark);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    }
    // The commit falls inside the timed span, since it is where the writes reach the disk.
    exec(user, "COMMIT");
    sqlite3_finalize(check);
    sqlite3_finalize(insert);
    *rows = bareRefresh(user, data, bookmark);
    return ms(t);
}

// The removal and the re-read of the list.
double bareRemove(sqlite3* user, sqlite3* data, qint64 firm, qint64 bookmark, std::size_t* rows) {
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    // There is no BEGIN here: a lone DELETE is its own transaction and has committed once the step
    // below is done.
    sqlite3_prepare_v2(user, "DELETE FROM Favore_Firms WHERE FIRM_ID = ? AND Favore_ID = ?", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, firm);
    sqlite3_bind_int64(st, 2, bookmark);
    sqlite3_step(st);
    sqlite3_finalize(st);
    *rows = bareRefresh(user, data, bookmark);
    return ms(t);
}

} // namespace

int main(int argc, char** argv) {
    // Lets the benchmark run without a display, while a platform already set by the caller is
    // kept. It has to come before QApplication, which reads the variable when it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Declared before the connections and widgets, so it is destroyed after them and the folder is
    // removed last.
    QTemporaryDir work(QDir::current().filePath(QStringLiteral("bench_favourites_XXXXXX")));
    const QString source = vg::bench::installationFor(args, work, 50000);
    const QString dataPath = work.filePath(QStringLiteral("Data.dat"));
    const QString userPath = work.filePath(QStringLiteral("User.dat"));
    if (!QFile::copy(QDir(source).filePath(QStringLiteral("Data.dat")), dataPath) ||
        !QFile::copy(QDir(source).filePath(QStringLiteral("User.dat")), userPath)) {
        std::fprintf(stderr, "bench_favourites: no Data.dat or User.dat in %s\n", qPrintable(source));
        return 2;
    }
    std::printf("cores: %d\n", QThread::idealThreadCount());

    vg::data::Connection base(QStringLiteral("BaseOrt"));
    base.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    base.setDatabaseFile(dataPath);
    vg::data::Connection user(QStringLiteral("FavoreBase"));
    user.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    user.setDatabaseFile(userPath);
    {
        // Makes the rows of both test bookmarks. The block ends the query's life before the timed
        // work starts.
        vg::data::Query q(user);
        q.setSql(QStringLiteral("INSERT INTO Favore_Tab VALUES (%1, 'Добавление'); INSERT INTO Favore_Tab VALUES "
                                "(%2, 'Удаление')")
                     .arg(kAddBookmark)
                     .arg(kRemoveBookmark));
        q.run();
    }

    vg::browse::TypeAheadState typeAhead;
    vg::browse::FirmsTab firmsTab(base, typeAhead);
    vg::browse::ActivityTab activityTab(base, typeAhead);
    QWidget tabParent;
    vg::favourites::Favourites fav(user, base, typeAhead, firmsTab, activityTab, &tabParent, nullptr);
    firmsTab.resize(900, 600);
    activityTab.openLists();
    fav.refreshBookmarks();

    // A "search result" of 10,000 firms: the first ones of the list.
    firmsTab.queryMain().setRowLimit(kSearchFirms);
    firmsTab.openList();
    vg::bench::waitForList(firmsTab);
    vg::browse::ListGrid* grid = firmsTab.grid();
    std::vector<qint64> ids;
    // Grid rows count from 1 while ids counts from 0: row 1 lands in ids[0].
    for (int r = 1; r <= grid->rowCount(); ++r)
        ids.push_back(grid->keyAt(r));

    sqlite3* bareUser = nullptr;
    sqlite3* bareData = nullptr;
    // The bare side opens the same two copied files through its own handles, so both sides work on
    // the same data. No create flag is given, so a wrong path fails instead of making an empty
    // database.
    sqlite3_open_v2(userPath.toUtf8().constData(), &bareUser, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_open_v2(dataPath.toUtf8().constData(), &bareData, SQLITE_OPEN_READONLY, nullptr);

    int added = 0;
    std::size_t bareAdded = 0;
    const Paired add = vg::bench::measurePaired(
        7,
        [&] {
            // Emptying the bookmark stays outside the timer. Without it, later rounds would find
            // the firms present and time the checks alone.
            fav.store().clearBookmark(kAddBookmark);
            QElapsedTimer t;
            t.start();
            fav.adder().addListedFirms(kAddBookmark, QStringLiteral("Добавление"));
            const double elapsed = ms(t);
            // The row count is read after the clock has stopped; it is printed beside the bare
            // count to show that both did the same work.
            added = fav.tab()->grid()->rowCount();
            return elapsed;
        },
        [&] {
            fav.store().clearBookmark(kAddBookmark);
            return bareAdd(bareUser, bareData, ids, kAddBookmark, &bareAdded);
        });
    std::printf("add all %zu listed firms and refresh: %d in the bookmark (bare %zu)\n", ids.size(), added,
                bareAdded);
    vg::bench::printPaired("add all listed firms", add);

    // Removing a middle firm of a bookmark of 5,000 firms and showing the rest.
    fav.store().addFirms(
        kBookmarkFirms, [&ids](int row) { return ids[std::size_t(row - 1)]; }, kRemoveBookmark);
    fav.tab()->setCurrentFavoreId(kRemoveBookmark);
    fav.tab()->showBookmark(kRemoveBookmark, QStringLiteral("Удаление"));
    vg::browse::ListGrid* favGrid = fav.tab()->grid();
    // With 5,000 rows this is row 2,500.
    const int middle = favGrid->rowCount() / 2;
    int left = 0;
    std::size_t bareRows = 0;
    const Paired remove = vg::bench::measurePaired(
        9,
        [&] {
            favGrid->setCurrentRow(middle, false);
            // The key is taken before the removal, because afterwards the row no longer stands for
            // this firm and the firm could not be put back.
            const qint64 firm = favGrid->keyAt(middle);
            QElapsedTimer t;
            t.start();
            fav.tab()->removeCurrentFirm();
            const double elapsed = ms(t);
            left = favGrid->rowCount();
            // Putting the firm back and showing the bookmark again gives the next round a full
            // list; neither is part of the measured time.
            fav.store().insert(firm, kRemoveBookmark);
            fav.tab()->showBookmark(kRemoveBookmark, QStringLiteral("Удаление"));
            return elapsed;
        },
        [&] {
            const qint64 firm = ids[std::size_t(middle)];
            const double elapsed = bareRemove(bareUser, bareData, firm, kRemoveBookmark, &bareRows);
            // Restores the bookmark for the next round, outside the span that bareRemove() timed.
            fav.store().insert(firm, kRemoveBookmark);
            return elapsed;
        });
    std::printf("remove 1 of %d bookmarked firms and refresh: %d left (bare %zu)\n", kBookmarkFirms, left,
                bareRows);
    vg::bench::printPaired("remove one bookmarked firm", remove);

    // sqlite3_close() refuses while statements are open, so the helpers above finalize theirs
    // before they return.
    sqlite3_close(bareUser);
    sqlite3_close(bareData);
    return 0;
}
