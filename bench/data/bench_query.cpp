// The query component and the quick search against a bare loop over the SQLite C API running
// the same statements, the two sides alternated run by run (median of the paired ratios).
//
//   bench_query DIR            an installation (vestgrad-makedata DIR --firms 500000), or
//   bench_query --firms N      a sample installation of N firms made here (default 200000)
//
// Figures: the full list; the substring index (build time, its size, the process's memory);
// the quick search for a few fragments with the index built (by the narrowed statement, and
// from the full list in memory as the firm list answers it) and without it.

#include "data/connection.h"
#include "data/cp1251.h"
#include "data/engine.h"
#include "data/query.h"
#include "data/substringindex.h"
#include "support/barelike.h"
#include "support/benchkit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtTest/QTest>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using vg::bench::measurePaired;
using vg::bench::ms;
using vg::bench::printGoal;
using vg::bench::printPaired;

const char* kFullList = "SELECT ID,NAME, HTML_BOOL FROM FIRM ORDER BY NAME ASC";

// The firm list's quick search, plain and over the index's candidates, as the tab runs them.
const QString kSearch = QString::fromLatin1(vg::bench::kQuickSearchSql);
const QString kSearchAmong = QStringLiteral(
    "SELECT FIRM.ID, FIRM.NAME, FIRM.HTML_BOOL From FIRM LEFT OUTER JOIN NOTE ON "
    "(FIRM.NOTE_ID=NOTE.id) Where %1 And (FIRM.name like :NAME Or NOTE.Name Like :NAME) "
    "Order by FIRM.name asc, FIRM.ID asc");

// A bare handle as the program's connections have it: the same 1251 like(), the same mapping.
struct Bare {
    sqlite3* db = nullptr;
    explicit Bare(const QString& path) {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        vg::bench::registerBareLike(db);
        vg::bench::tuneBare(db, path);
    }
    ~Bare() { sqlite3_close(db); }
    double run(const char* sql, const QByteArray& pattern, std::size_t* rows) const {
        return vg::bench::bareList(db, sql, pattern, rows);
    }
};

// The full list as the program opens it at start: a connection of its own, then the query.
double componentFullList(const QString& path, const QString& engine, int* rows) {
    QElapsedTimer t;
    t.start();
    vg::data::Connection c(QStringLiteral("BaseOrt"));
    c.setEngineFile(engine);
    c.setDatabaseFile(path);
    vg::data::Query q(c, QStringLiteral("Query_Main"));
    q.setSql(QString::fromLatin1(kFullList));
    q.run();
    *rows = q.rowCount();
    return ms(t);
}

double bareFullList(const QString& path, std::size_t* rows) {
    QElapsedTimer t;
    t.start();
    const Bare bare(path);
    bare.run(kFullList, {}, rows);
    return ms(t);
}

// What the search's worker does: the statement on its own open connection.
double componentSearch(vg::data::Connection& c, const QString& sql, const QString& pattern, int* rows) {
    QElapsedTimer t;
    t.start();
    vg::data::Query q(c, QStringLiteral("Query_Background"));
    q.setSql(sql);
    q.setParam(QStringLiteral("NAME"), pattern);
    q.run();
    *rows = q.rowCount();
    return ms(t);
}

long procStatusKiB(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

bool waitFor(vg::data::SubstringIndex& index) {
    return QTest::qWaitFor([&] { return index.isReady(); }, 600000);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString install = vg::bench::installationFor(app.arguments(), work, 200000);
    const QString path = QFileInfo(install).isDir() ? install + QStringLiteral("/Data.dat") : install;
    const QString localEngine = QFileInfo(path).dir().filePath(QStringLiteral("Data.dll"));
    const QString engine = QFileInfo::exists(localEngine) ? localEngine : QStringLiteral(VG_ENGINE_PATH);
    constexpr int kPairs = 9;

    vg::data::Connection base(QStringLiteral("BaseOrt"));
    base.setEngineFile(engine);
    base.setDatabaseFile(path);
    vg::data::Query count(base);
    count.setSql(QStringLiteral("SELECT COUNT(*) FROM FIRM"));
    count.run();
    const qint64 firms = count.integerAt(1, 0);
    count.close();
    std::printf("installation %s: %lld firms, %.0f MB; cores: %d\n", qPrintable(path), firms,
                double(QFileInfo(path).size()) / 1e6, QThread::idealThreadCount());

    int rows = 0;
    std::size_t bareRows = 0;
    const auto full = measurePaired(
        5, [&] { return componentFullList(path, engine, &rows); }, [&] { return bareFullList(path, &bareRows); });
    std::printf("full list: %d rows (bare %zu)\n", rows, bareRows);
    printPaired("full list", full);

    // The index: built on its own thread, as after the window shows. The peak is counted
    // from here ("5" resets it).
    if (QFile reset(QStringLiteral("/proc/self/clear_refs")); reset.open(QIODevice::WriteOnly))
        reset.write("5");
    const long rssBefore = procStatusKiB("VmRSS:");
    std::vector<double> builds;
    std::size_t indexBytes = 0;
    for (int i = 0; i < 3; ++i) {
        vg::data::SubstringIndex index(base);
        QElapsedTimer t;
        t.start();
        index.start();
        if (!waitFor(index)) {
            std::printf("the substring index was not built\n");
            return 1;
        }
        builds.push_back(ms(t));
        indexBytes = index.memoryBytes();
    }
    const long peak = procStatusKiB("VmHWM:");
    const double build = vg::bench::median(builds);
    std::printf("substring index: built in %.0f ms (median of 3; the first %.0f ms), %.1f MB; process "
                "resident %ld KiB before, peak %ld KiB while building, %ld KiB after\n",
                build, builds.front(), double(indexBytes) / 1e6, rssBefore, peak, procStatusKiB("VmRSS:"));
    // 12 MiB at 500,000 firms, 45 at 2,000,000, straight between and beyond.
    const double indexGoal = std::max(4.0, 12.0 + 33.0 * (double(firms) - 500000.0) / 1500000.0);
    printGoal("substring index, MiB (12 at 500,000 firms, 45 at 2,000,000)", double(indexBytes) / 1048576.0,
              "MiB", indexGoal);
    {
        // What each commit to the file (a banner counter) costs in the background: the tables
        // read again for their fingerprint.
        const auto e = vg::data::Engine::load(engine);
        const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
        sqlite3* db = nullptr;
        e->open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        const std::atomic<bool> never{false};
        const auto check = vg::bench::measure(3, [&] {
            QElapsedTimer t;
            t.start();
            vg::data::TrigramIndex::fingerprint(*e, db, never);
            return ms(t);
        });
        e->close_v2(db);
        std::printf("substring index checked after a commit in %.0f ms (median of 3), in the background\n",
                    check.median);
    }

    vg::data::SubstringIndex index(base);
    index.start();
    waitFor(index);
    // An index whose build waits: the search as it runs before the index is ready.
    vg::data::SubstringIndex held(base);
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    held.beforeBuild = [&] {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return released; });
    };
    held.start();

    vg::data::Connection worker(QStringLiteral("Background"));
    worker.setReadOnly(true);
    worker.setEngineFile(engine);
    worker.setDatabaseFile(path);
    const Bare bare(path);

    // The full list as the firm list holds it once read: the quick search answers from it.
    vg::data::Query list(worker, QStringLiteral("Query_Main"));
    list.setSql(QString::fromLatin1(kFullList));
    list.run();

    bool allMet = true;
    for (const char* fragment : {"СТРОЙ", "МАСТ", "ЦЕНТР", "Плюс", "ЩЖЪЫ"}) {
        const QString pattern = u'%' + QString::fromUtf8(fragment) + u'%';
        const QByteArray bound = vg::data::toCp1251(pattern);
        std::printf("\nquick search \"%s\":\n", fragment);
        int withRows = -1, withoutRows = -1;
        bool narrowed = false;
        const auto with = measurePaired(
            kPairs,
            [&] {
                QElapsedTimer t;
                t.start();
                const QString among = index.firmFilter(pattern);
                narrowed = !among.isEmpty();
                int r = 0;
                componentSearch(worker, narrowed ? kSearchAmong.arg(among) : kSearch, pattern, &r);
                withRows = r;
                return ms(t);
            },
            [&] { return bare.run(vg::bench::kBareQuickSearchSql, bound, &bareRows); });
        std::printf("%d rows (bare %zu), %s\n", withRows, bareRows,
                    narrowed ? "narrowed by the index" : "the index could not narrow it");
        printPaired("with the index", with);
        int memoryRows = -1;
        bool inMemory = false;
        const auto memory = measurePaired(
            kPairs,
            [&] {
                QElapsedTimer t;
                t.start();
                inMemory = false;
                if (const auto byIndex = index.listSearch(pattern)) {
                    if (const auto found = vg::data::filterFirmList(list, bound, *byIndex, kSearch)) {
                        memoryRows = found->rows;
                        inMemory = true;
                        return ms(t);
                    }
                }
                int r = 0;
                componentSearch(worker, kSearch, pattern, &r);
                memoryRows = r;
                return ms(t);
            },
            [&] { return bare.run(vg::bench::kBareQuickSearchSql, bound, &bareRows); });
        {
            // The same rows in the same order as the plain statement.
            vg::data::Query plain(worker);
            plain.setSql(kSearch);
            plain.setParam(QStringLiteral("NAME"), pattern);
            plain.run();
            const auto byIndex = index.listSearch(pattern);
            const auto found = byIndex ? vg::data::filterFirmList(list, bound, *byIndex, kSearch) : std::nullopt;
            bool same = found && found->rows == plain.rowCount();
            if (same) {
                vg::data::Query shown(worker);
                shown.adoptResult(vg::data::Query::Result(*found));
                for (int row = 1; same && row <= plain.rowCount(); ++row)
                    same = shown.integerAt(row, 0) == plain.integerAt(row, 0);
            }
            std::printf("%d rows from the list in memory%s, %s\n", memoryRows, inMemory ? "" : " (NOT answered there)",
                        same ? "the same rows in the same order as the plain statement" : "ROWS DIFFER FROM THE PLAIN STATEMENT");
        }
        printPaired("from the list in memory", memory);
        const auto without = measurePaired(
            kPairs,
            [&] {
                QElapsedTimer t;
                t.start();
                const QString among = held.firmFilter(pattern); // not ready: empty
                int r = 0;
                componentSearch(worker, among.isEmpty() ? kSearch : kSearchAmong.arg(among), pattern, &r);
                withoutRows = r;
                return ms(t);
            },
            [&] { return bare.run(vg::bench::kBareQuickSearchSql, bound, &bareRows); });
        printPaired("without the index", without);
        if (withRows != int(bareRows) || withoutRows != int(bareRows) || memoryRows != int(bareRows))
            std::printf("ROW COUNTS DIFFER\n");
        const QByteArray what = QByteArrayLiteral("quick search \"") + fragment + "\", index / bare scan";
        printGoal(what.constData(), with.ratio, "x", 0.2);
        const QByteArray what3 =
            QByteArrayLiteral("quick search \"") + fragment + "\", index and list in memory / bare scan";
        allMet &= printGoal(what3.constData(), memory.ratio, "x", 0.2);
        const QByteArray what2 = QByteArrayLiteral("quick search \"") + fragment + "\", no index / bare scan";
        allMet &= printGoal(what2.constData(), without.ratio, "x", 1.1);
    }
    {
        std::lock_guard lock(m);
        released = true;
    }
    cv.notify_all();
    std::printf("\nresident now %ld KiB, peak %ld KiB\n", procStatusKiB("VmRSS:"), procStatusKiB("VmHWM:"));
    return 0;
}
