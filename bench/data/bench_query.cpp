// Opening the firm list and running the quick search through the query component, side by
// side with a bare loop over the SQLite C API for the same statements.
//
//   bench_query [Data.dat]      an installation's directory database, or
//   bench_query --firms N       a synthetic FIRM/NOTE pair of N firms (default 200000)

#include "data/connection.h"
#include "data/cp1251.h"
#include "data/query.h"
#include "support/barelike.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

const char* kFullList = "SELECT ID,NAME, HTML_BOOL FROM FIRM ORDER BY NAME ASC";

QString quickSearch(const QString& fragment) {
    const QString p = QStringLiteral("'%") + QString(fragment).replace(u'\'', QStringLiteral("''")) +
                      QStringLiteral("%'");
    return QStringLiteral("SELECT FIRM.ID, FIRM.NAME, FIRM.HTML_BOOL From FIRM LEFT OUTER JOIN NOTE ON "
                          "(FIRM.NOTE_ID=NOTE.id) Where FIRM.name like ") +
           p + QStringLiteral(" Or NOTE.Name Like ") + p + QStringLiteral(" Order by FIRM.name asc");
}

void synthesise(const QString& path, int firms) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
                 "CREATE TABLE FIRM (ID INTEGER PRIMARY KEY, NAME TEXT, HTML_BOOL TEXT, NOTE_ID INTEGER);"
                 "CREATE TABLE NOTE (ID INTEGER PRIMARY KEY, NAME TEXT);",
                 nullptr, nullptr, nullptr);
    const QStringList parts = {QStringLiteral("АВТО"),  QStringLiteral("СТРОЙ"), QStringLiteral("МЕД"),
                               QStringLiteral("ТОРГ"),  QStringLiteral("СЕРВИС"), QStringLiteral("ДАЛЬ"),
                               QStringLiteral("ВОСТОК"), QStringLiteral("ПРОМ"), QStringLiteral("ИНВЕСТ"),
                               QStringLiteral("ТЕХНО"), QStringLiteral("ЛЕС"),   QStringLiteral("РЫБА")};
    QRandomGenerator rng(7);
    sqlite3_stmt* firm = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO FIRM VALUES (?, ?, ?, ?)", -1, &firm, nullptr);
    sqlite3_stmt* note = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO NOTE VALUES (?, ?)", -1, &note, nullptr);
    for (int i = 1; i <= firms; ++i) {
        const QString name = QStringLiteral("ООО \"%1%2 %3\"")
                                 .arg(parts[rng.bounded(parts.size())], parts[rng.bounded(parts.size())])
                                 .arg(i);
        const QByteArray bytes = vg::data::toCp1251(name);
        sqlite3_bind_int(firm, 1, i);
        sqlite3_bind_text(firm, 2, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(firm, 3, i % 7 ? "False" : "True", -1, SQLITE_STATIC);
        sqlite3_bind_int(firm, 4, i % 5 ? 0 : i);
        sqlite3_step(firm);
        sqlite3_reset(firm);
        if (i % 5 == 0) {
            const QByteArray n = vg::data::toCp1251(QStringLiteral("Круглосуточно, доставка %1").arg(i));
            sqlite3_bind_int(note, 1, i);
            sqlite3_bind_text(note, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            sqlite3_step(note);
            sqlite3_reset(note);
        }
    }
    sqlite3_finalize(firm);
    sqlite3_finalize(note);
    sqlite3_exec(db, "CREATE INDEX FIRM_NAME_IDX ON FIRM (NAME); COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Row {
    long long id;
    std::string name;
    std::string html;
};

// The bare loop: open, prepare, step, copy the columns out, close; with the same 1251 like()
// the program registers, so both sides find the same rows.
double bareLoop(const QString& path, const QByteArray& sql, std::size_t* rows) {
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    vg::bench::registerBareLike(db);
    vg::bench::tuneBare(db, path);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    std::vector<Row> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const auto* h = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        out.push_back({sqlite3_column_int64(st, 0), n ? n : "", h ? h : ""});
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    *rows = out.size();
    return double(t.nsecsElapsed()) / 1e6;
}

double component(const QString& path, const QString& sql, int* rows) {
    QElapsedTimer t;
    t.start();
    vg::data::Connection c(QStringLiteral("BaseOrt"));
    c.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    c.setDatabaseFile(path);
    vg::data::Query q(c, QStringLiteral("Query_Main"));
    q.setSql(sql);
    q.run();
    *rows = q.rowCount();
    return double(t.nsecsElapsed()) / 1e6;
}

template <typename F> double best(F f) {
    double b = 1e18;
    for (int i = 0; i < 5; ++i)
        b = std::min(b, f());
    return b;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString path;
    int firms = 200000;
    QTemporaryDir dir;
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--firms"))
        firms = args[2].toInt();
    else if (args.size() >= 2)
        path = args[1];
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("Data.dat"));
        synthesise(path, firms);
    }
    std::printf("cores: %d\n", QThread::idealThreadCount());

    std::size_t bareRows = 0;
    int rows = 0;
    const double bareFull = best([&] { return bareLoop(path, kFullList, &bareRows); });
    const double ourFull = best([&] { return component(path, QString::fromLatin1(kFullList), &rows); });
    std::printf("full list: %d rows; bare loop %.1f ms, query component %.1f ms, ratio %.2f\n", rows,
                bareFull, ourFull, ourFull / bareFull);

    const QString search = quickSearch(QStringLiteral("СТРОЙ"));
    const double bareSearch =
        best([&] { return bareLoop(path, vg::data::toCp1251(search), &bareRows); });
    const double ourSearch = best([&] { return component(path, search, &rows); });
    std::printf("quick search: %d rows (bare loop: %zu); bare loop %.1f ms, query component %.1f ms, "
                "ratio %.2f\n",
                rows, bareRows, bareSearch, ourSearch, ourSearch / bareSearch);
    return 0;
}
