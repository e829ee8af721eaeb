/*
 * Checks that a substring search helped by SubstringIndex returns the same rows, in the same
 * order, as the plain LIKE statement on a real database file. Directory creates a temporary
 * database and fills it; search() asks the index for a filter and falls back to the plain
 * statement when the filter is empty; run() executes either statement and collects its rows. The
 * tests call start(), wait for the index to become ready, then compare, and some go on to change,
 * lock or replace the file underneath a live index. A second path filters a firm list held in
 * memory and is held to the same plain result.
 */
#include "data/connection.h"
#include "data/cp1251.h"
#include "data/query.h"
#include "data/substringindex.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <condition_variable>
#include <mutex>

using namespace vg::data;

namespace {

// The quick search's statement, plain and over the index's candidates.
const QString kPlain = QStringLiteral(
    "SELECT FIRM.ID, FIRM.NAME, FIRM.HTML_BOOL From FIRM LEFT OUTER JOIN NOTE ON "
    "(FIRM.NOTE_ID=NOTE.id) Where FIRM.name like :NAME Or NOTE.Name Like :NAME "
    "Order by FIRM.name asc");
// %1 takes the condition from firmFilter(). The parentheses keep it applied to both LIKE tests:
// without them And would bind to the name test alone, and note matches would bypass the
// candidates. The extra sort by ID settles the order of equal names, such as the two firms called
// MASTER.
const QString kAmong = QStringLiteral(
    "SELECT FIRM.ID, FIRM.NAME, FIRM.HTML_BOOL From FIRM LEFT OUTER JOIN NOTE ON "
    "(FIRM.NOTE_ID=NOTE.id) Where %1 And (FIRM.name like :NAME Or NOTE.Name Like :NAME) "
    "Order by FIRM.name asc, FIRM.ID asc");

constexpr int kFiller = 3000; // "ФИРМА n": more candidates than the index hands out

// Holds one temporary database and the connection the tests search through. Members are destroyed
// in reverse order, so conn goes before dir deletes the folder that holds its file.
struct Directory {
    QTemporaryDir dir;
    Connection conn{QStringLiteral("BaseOrt")};
    QString path;

    // The file and its tables are made by create() through a connection of its own, before conn is
    // pointed at the path.
    Directory() {
        path = dir.filePath(QStringLiteral("Data.dat"));
        create(path);
        conn.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
        conn.setDatabaseFile(path);
    }
    void exec(const QString& sql, const QString& name = {}) {
        Query q(conn);
        q.setSql(sql);
        // A null name leaves :N unbound, which SQLite reads as NULL; that is how firm 15 gets no
        // name. An empty but non-null string would still be bound.
        if (!name.isNull())
            q.setParam(QStringLiteral("N"), name);
        q.run();
    }
    // Starts from a zero-length file, which SQLite accepts as an empty database. The local
    // connection ends with the function, so create() can also prepare a second file without
    // disturbing conn.
    void create(const QString& file) {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.close();
        Connection c;
        c.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
        c.setDatabaseFile(file);
        Query q(c);
        q.setSql(QStringLiteral("CREATE TABLE FIRM (ID INTEGER PRIMARY KEY, NAME TEXT, HTML_BOOL TEXT,"
                                " NOTE_ID INTEGER); CREATE TABLE NOTE (ID INTEGER PRIMARY KEY, NAME TEXT)"));
        q.run();
    }
    // The name is bound rather than pasted into the SQL, so quotes as in O'Brien need no escaping.
    // The default note 0 matches no NOTE row, and the LEFT JOIN still keeps such a firm.
    void firm(qint64 id, const QString& name, qint64 note = 0) {
        exec(QStringLiteral("INSERT INTO FIRM VALUES (%1, :N, 'False', %2)").arg(id).arg(note), name);
    }
    void note(qint64 id, const QString& name) {
        exec(QStringLiteral("INSERT INTO NOTE VALUES (%1, :N)").arg(id), name);
    }
    // The row counts in the fragment table depend on these names and notes, so a new firm or note
    // here can change several expected numbers. Note 1, for example, belongs to firms 2, 8 and 15.
    void fill() {
        firm(1, QStringLiteral("Стройматериалы"));
        firm(2, QStringLiteral("ООО \"СТРОЙ-ДВ\""), 1);
        firm(3, QStringLiteral("магазин строй"));
        firm(4, QStringLiteral("ЕЛКИ-ПАЛКИ"));
        firm(5, QStringLiteral("ёлочка"), 2);
        firm(6, QStringLiteral("Master Plus"));
        firm(7, QStringLiteral("MASTER"));
        firm(8, QStringLiteral("MASTER"), 1); // equal names keep the order of the IDs
        firm(9, QStringLiteral("100% КАЧЕСТВО"));
        firm(10, QStringLiteral("1000 мелочей"));
        firm(11, QStringLiteral("АЛЬФА"), 3);
        firm(12, QStringLiteral("O'Brien & Co"));
        firm(13, QStringLiteral("АПТЕКА"), 2);
        firm(14, QStringLiteral("КРУГЛОСУТОЧНАЯ ПЕКАРНЯ"));
        firm(15, QString(), 1);                // no name, found by its note
        firm(16, QStringLiteral("ЗЕЛЁНЫЙ_ЛИСТ"), 99); // a note that is missing
        firm(17, QStringLiteral("the_best"));
        // A TEXT column does not convert a blob, so this name stays a BLOB in the file and the
        // index has to read it as the LIKE does.
        exec(QStringLiteral("INSERT INTO FIRM VALUES (18, CAST(:N AS BLOB), 'False', 0)"),
             QStringLiteral("ТЕКСТ КАК BLOB"));
        note(1, QStringLiteral("Круглосуточно, без выходных"));
        note(2, QStringLiteral("Ёмкости и тара"));
        note(3, QStringLiteral("50% скидка"));
        // One transaction spans the separate exec() calls on conn, so the 3000 inserts cost one
        // commit instead of 3000.
        exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < kFiller; ++i)
            firm(100 + i, QStringLiteral("ФИРМА %1").arg(i));
        exec(QStringLiteral("COMMIT"));
    }
};

using Rows = QList<QPair<qint64, QString>>;

// Rows are numbered from 1 and columns from 0. The result keeps the statement's order, so
// comparing two Rows compares the sorting as well.
Rows run(Connection& c, const QString& sql, const QString& pattern) {
    Query q(c);
    q.setSql(sql);
    q.setParam(QStringLiteral("NAME"), pattern);
    q.run();
    Rows rows;
    for (int r = 1; r <= q.rowCount(); ++r)
        rows.append({q.integerAt(r, 0), q.textAt(r, 1)});
    return rows;
}

// The rows the quick search returns with the index's help (the plain statement when it
// cannot narrow), and whether it narrowed.
Rows search(Connection& c, SubstringIndex& index, const QString& pattern, bool* narrowed = nullptr) {
    // An empty filter means the index cannot help, not that nothing matches: a fragment without
    // matches, like ЩЩЖЖ, still gets a non-empty filter that selects no rows.
    const QString among = index.firmFilter(pattern);
    if (narrowed)
        *narrowed = !among.isEmpty();
    return run(c, among.isEmpty() ? kPlain : kAmong.arg(among), pattern);
}

// Polls for up to 30 seconds with the event loop running, and returns false if the index is not
// ready by then.
bool waitReady(SubstringIndex& index) {
    index.start();
    return QTest::qWaitFor([&] { return index.isReady(); }, 30000);
}

} // namespace

class TestSubstringIndex : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once for
    // each row added here.
    void fragmentsFindWhatThePlainStatementFinds_data();
    void fragmentsFindWhatThePlainStatementFinds();
    void commonTrigramsAreLeftOut();
    void idsAtTheEndsOfTheRange();
    void changedDatabaseIsIndexedAgain();
    void searchWhileBuildingRunsPlain();
    void filesTheIndexCannotStandFor();
};

void TestSubstringIndex::fragmentsFindWhatThePlainStatementFinds_data() {
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<bool>("narrows");
    QTest::addColumn<int>("rows"); // -1: not counted here
    QTest::newRow("cyrillic") << QStringLiteral("СТРОЙ") << true << 3;
    QTest::newRow("mixed case") << QStringLiteral("стРоЙ") << true << 3;
    QTest::newRow("Ё finds Е") << QStringLiteral("ЁЛК") << true << 1;
    // Two rows: ёлочка, because е and ё match each other, and 1000 мелочей, which holds the same
    // letters inside a word.
    QTest::newRow("е finds ё") << QStringLiteral("елоч") << true << 2;
    QTest::newRow("Ё in a note") << QStringLiteral("ёмкост") << true << 2;
    QTest::newRow("latin") << QStringLiteral("mAsTeR") << true << 3;
    QTest::newRow("percent inside") << QStringLiteral("100%КАЧ") << true << 1;
    QTest::newRow("percent splits") << QStringLiteral("КАЧ%ВО") << true << 1;
    QTest::newRow("percent alone") << QStringLiteral("%") << false << -1;
    QTest::newRow("underscore alone") << QStringLiteral("_") << false << -1;
    QTest::newRow("underscore splits") << QStringLiteral("АЛЬ_А") << true << 1;
    // The wildcard leaves runs of one and two letters, too short for a trigram, so АЛЬФА has to be
    // found by the plain statement.
    QTest::newRow("short runs only") << QStringLiteral("Л_ФА") << false << 1;
    QTest::newRow("underscore in a name") << QStringLiteral("the_b") << true << 1;
    QTest::newRow("single quote") << QStringLiteral("O'Br") << true << 1;
    QTest::newRow("double quote") << QStringLiteral("\"СТР") << true << 1;
    QTest::newRow("one letter") << QStringLiteral("А") << false << -1;
    QTest::newRow("two letters") << QStringLiteral("ка") << false << -1;
    QTest::newRow("note match") << QStringLiteral("без выход") << true << 3;
    // Firm 14 matches by its own name, and firms 2, 8 and 15 by note 1, which makes four.
    QTest::newRow("name or note") << QStringLiteral("круглосуточн") << true << 4;
    QTest::newRow("note with percent") << QStringLiteral("50% ск") << true << 1;
    QTest::newRow("name stored as blob") << QStringLiteral("как blob") << true << 1;
    QTest::newRow("no match") << QStringLiteral("ЩЩЖЖ") << true << 0;
    QTest::newRow("too many candidates") << QStringLiteral("фирма") << false << kFiller;
}

void TestSubstringIndex::fragmentsFindWhatThePlainStatementFinds() {
    QFETCH(QString, fragment);
    QFETCH(bool, narrows);
    QFETCH(int, rows);
    // Built once and shared by the data rows, as filling is slow. It is never deleted, so the
    // connection outlives the static index created on it below.
    static Directory* d = [] {
        auto* made = new Directory;
        made->fill();
        return made;
    }();
    static SubstringIndex index(d->conn);
    QVERIFY(waitReady(index));

    // Percent signs and underscores in the fragment are not escaped and stay wildcards: АЛЬ_А
    // becomes %АЛЬ_А% and matches АЛЬФА.
    const QString pattern = u'%' + fragment + u'%';
    bool narrowed = false;
    const Rows found = search(d->conn, index, pattern, &narrowed);
    QCOMPARE(narrowed, narrows);
    // Equality with the plain statement is the real rule; the fixed count after it guards against
    // both being wrong in the same way.
    QCOMPARE(found, run(d->conn, kPlain, pattern));
    if (rows >= 0)
        QCOMPARE(found.size(), rows);

    // From the full list in memory: the same rows, in the same order, with the same cells.
    static Query* list = [] {
        // The list has no note column, so a firm that matches only by its note, like 15, cannot be
        // recognised from these cells alone. That knowledge has to come from the index through
        // listSearch().
        auto* q = new Query(d->conn);
        q->setSql(QStringLiteral("SELECT ID, NAME, HTML_BOOL FROM FIRM ORDER BY NAME ASC"));
        q->run();
        return q;
    }();
    // Unlike firmFilter(), this must give a result for the fragments that do not narrow too, such
    // as a single letter or a lone percent sign.
    const auto byIndex = index.listSearch(pattern);
    QVERIFY(byIndex);
    auto fromList = filterFirmList(*list, toCp1251(pattern), *byIndex, kPlain);
    QVERIFY(fromList);
    Query shown(d->conn);
    shown.adoptResult(std::move(*fromList));
    Query plain(d->conn);
    plain.setSql(kPlain);
    plain.setParam(QStringLiteral("NAME"), pattern);
    plain.run();
    QCOMPARE(shown.rowCount(), plain.rowCount());
    for (int r = 1; r <= plain.rowCount(); ++r)
        for (int c = 0; c < 3; ++c) {
            // Types are compared besides texts because a NULL name and a blob name could otherwise
            // pass for ordinary text.
            QCOMPARE(shown.typeAt(r, c), plain.typeAt(r, c));
            QCOMPARE(shown.textAt(r, c), plain.textAt(r, c));
        }
}

// A trigram of most names narrows nothing and would hold the longest list: it is left out, the
// rarer trigrams of a fragment still narrow, and a fragment of common trigrams only is not
// narrowed. Either way the rows are those of the plain statement.
void TestSubstringIndex::commonTrigramsAreLeftOut() {
    Directory d;
    // The ID equals the number in the name. The shared 12-character prefix gives each name the
    // same 10 trigrams; at a byte apiece those alone would take 10 * 40000 = 400000 bytes, which
    // is the limit checked at the end.
    d.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                          "INSERT INTO FIRM SELECT i, 'ОБЩАЯ ЧАСТЬ ' || i, 'False', 0 FROM n"));
    SubstringIndex index(d.conn);
    QVERIFY(waitReady(index));
    struct Case {
        const char* fragment;
        bool narrows;
        int rows;
    };
    // ЧАСТЬ 3999 is in 3999 and in 39990 to 39999, hence 11 rows. ЩАЯ Ч lies wholly within the
    // shared prefix, so none of its trigrams is rare enough to narrow by.
    for (const Case c : {Case{"ЧАСТЬ 39999", true, 1}, Case{"ЩАЯ Ч", false, 40000}, Case{"ЧАСТЬ 3999", true, 11}}) {
        const QString pattern = u'%' + QString::fromUtf8(c.fragment) + u'%';
        bool narrowed = false;
        const Rows found = search(d.conn, index, pattern, &narrowed);
        QVERIFY2(narrowed == c.narrows, c.fragment);
        QCOMPARE(found.size(), c.rows);
        QCOMPARE(found, run(d.conn, kPlain, pattern));
    }
    // The lists left out are the longest: with them, each name would cost a byte a trigram.
    QVERIFY2(index.memoryBytes() < 10 * 40000, qPrintable(QString::number(index.memoryBytes())));
}

// IDs are any 64-bit integers another tool wrote: the index and the search from memory take
// the span from the smallest to the largest without overflow.
void TestSubstringIndex::idsAtTheEndsOfTheRange() {
    Directory d;
    // The distance from low to high is 2^64 - 1, which does not fit in a signed 64-bit integer, so
    // a plain subtraction of IDs would overflow.
    const qint64 low = std::numeric_limits<qint64>::min(), high = std::numeric_limits<qint64>::max();
    for (qint64 id : {low, low + 1, qint64(-1), qint64(0), qint64(7), high - 1, high})
        d.firm(id, QStringLiteral("КРАЙНИЙ %1").arg(id), id == 7 ? 1 : 0);
    // Firm 7 now matches КРАЙН by name and by note, and must still appear once.
    d.note(1, QStringLiteral("крайний"));
    SubstringIndex index(d.conn);
    QVERIFY(waitReady(index));
    Query list(d.conn);
    list.setSql(QStringLiteral("SELECT ID, NAME, HTML_BOOL FROM FIRM ORDER BY NAME ASC"));
    list.run();
    // КРАЙН matches all seven firms, the long digits match the four IDs at the two ends, and -1 is
    // too short for a trigram and matches one firm.
    for (const char* fragment : {"КРАЙН", "922337203685477580", "-1"}) {
        const QString pattern = u'%' + QString::fromUtf8(fragment) + u'%';
        const Rows plain = run(d.conn, kPlain, pattern);
        QVERIFY2(!plain.isEmpty(), fragment);
        QCOMPARE(search(d.conn, index, pattern), plain);
        const auto byIndex = index.listSearch(pattern);
        QVERIFY(byIndex);
        auto fromList = filterFirmList(list, toCp1251(pattern), *byIndex, kPlain);
        QVERIFY(fromList);
        Query shown(d.conn);
        shown.adoptResult(std::move(*fromList));
        QCOMPARE(shown.rowCount(), int(plain.size()));
        for (int r = 1; r <= shown.rowCount(); ++r)
            QCOMPARE(shown.integerAt(r, 0), plain[r - 1].first);
    }
}

void TestSubstringIndex::changedDatabaseIsIndexedAgain() {
    Directory d;
    d.fill();
    const QString pattern = QStringLiteral("%ТЕЛЕКОМ%");
    bool narrowed = false;
    {
        SubstringIndex first(d.conn);
        QVERIFY(waitReady(first));
        QCOMPARE(search(d.conn, first, pattern).size(), 0);

        // A commit to another table (a banner counter): checked, and the index stays.
        d.exec(QStringLiteral("CREATE TABLE Banners_Tab (COUNTER INTEGER); INSERT INTO Banners_Tab VALUES (1)"));
        // Checked without waiting: a commit must withdraw the index at once, before anything has
        // established which table it touched.
        QVERIFY(!first.isReady());
        QCOMPARE(search(d.conn, first, pattern, &narrowed).size(), 0);
        QVERIFY(!narrowed);
        // No new start() is called; the index has to recover by itself while the event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(first.isReady(), 30000);
        // The next one is checked without a search asking.
        d.exec(QStringLiteral("UPDATE Banners_Tab SET COUNTER = COUNTER + 1"));
        QVERIFY(!first.isReady());
        QTRY_VERIFY_WITH_TIMEOUT(first.isReady(), 30000);

        // A commit under way (its journal begun): the file may be half written.
        QFile journal(d.path + QStringLiteral("-journal"));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray::fromHex("d9d505f920a163d7") + QByteArray(504, '\0'));
        journal.close();
        QVERIFY(!first.isReady());
        QVERIFY(first.firmFilter(pattern).isEmpty());
        QVERIFY(journal.remove());
        // Ready again with no wait, because the database file itself was not touched and the index
        // still describes it.
        QVERIFY(first.isReady());

        // The firms changed while the program runs: never a stale answer, then a new index.
        d.firm(20, QStringLiteral("ДАЛЬТЕЛЕКОМ"));
        // The new firm must be found straight away, and the check after it shows that the plain
        // statement found it rather than the outdated index.
        QCOMPARE(search(d.conn, first, pattern, &narrowed), (Rows{{20, QStringLiteral("ДАЛЬТЕЛЕКОМ")}}));
        QVERIFY(!narrowed);
        QTRY_VERIFY_WITH_TIMEOUT(first.isReady(), 30000);
        QCOMPARE(search(d.conn, first, pattern, &narrowed), (Rows{{20, QStringLiteral("ДАЛЬТЕЛЕКОМ")}}));
        QVERIFY(narrowed);
    }
    // Changed between two starts: the next start's index holds the new names.
    d.exec(QStringLiteral("UPDATE FIRM SET NAME = 'ТЕЛЕКОМ-СЕРВИС' WHERE ID = 1"));
    // Note 3 belongs to firm 11, so АЛЬФА now matches through its note although its name has not
    // changed.
    d.exec(QStringLiteral("UPDATE NOTE SET NAME = 'телекоммуникации' WHERE ID = 3"));
    SubstringIndex second(d.conn);
    QVERIFY(waitReady(second));
    const Rows expected{{11, QStringLiteral("АЛЬФА")}, {20, QStringLiteral("ДАЛЬТЕЛЕКОМ")},
                        {1, QStringLiteral("ТЕЛЕКОМ-СЕРВИС")}};
    QCOMPARE(search(d.conn, second, pattern, &narrowed), expected);
    QVERIFY(narrowed);
    QCOMPARE(search(d.conn, second, pattern), run(d.conn, kPlain, pattern));
    // Firm 1 was Стройматериалы before its update; a hit here would mean that the old name
    // survived in the index.
    QCOMPARE(search(d.conn, second, QStringLiteral("%стройм%")).size(), 0);

    // An update puts another file in place while the program runs: the index of the old one
    // is not used, and the new one is indexed.
    const QString next = d.dir.filePath(QStringLiteral("next.dat"));
    d.create(next);
    {
        Connection c;
        c.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
        c.setDatabaseFile(next);
        Query q(c);
        q.setSql(QStringLiteral("INSERT INTO FIRM VALUES (1, :N, 'False', 0)"));
        q.setParam(QStringLiteral("N"), QStringLiteral("СТРОЙТЕЛЕКОМ"));
        q.run();
    }
    // The connection must let go of the old file first: an open file may refuse removal on
    // Windows, and elsewhere the connection would go on reading the removed one. The next search
    // through conn works on the new file.
    d.conn.disconnect();
    QVERIFY(QFile::remove(d.path));
    QVERIFY(QFile::rename(next, d.path));
    // The path is the same as before, so the index has to notice that the file behind it is a
    // different one.
    QVERIFY(!second.isReady());
    QCOMPARE(search(d.conn, second, pattern, &narrowed), (Rows{{1, QStringLiteral("СТРОЙТЕЛЕКОМ")}}));
    QVERIFY(!narrowed);
    QTRY_VERIFY_WITH_TIMEOUT(second.isReady(), 30000);
    QCOMPARE(search(d.conn, second, pattern, &narrowed), (Rows{{1, QStringLiteral("СТРОЙТЕЛЕКОМ")}}));
    QVERIFY(narrowed);
}

void TestSubstringIndex::searchWhileBuildingRunsPlain() {
    Directory d;
    d.fill();
    SubstringIndex index(d.conn);
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, released = false;
    // Set before start() and run on another thread than the test's, which waits below for entered.
    // It holds the build at its beginning until released is set, so the search in between surely
    // meets an unfinished index.
    index.beforeBuild = [&] {
        std::unique_lock lock(m);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return released; });
    };
    QSignalSpy ready(&index, &SubstringIndex::ready);
    index.start();
    {
        std::unique_lock lock(m);
        // The predicate covers both a hook that signalled before this wait began and a spurious
        // wakeup.
        cv.wait(lock, [&] { return entered; });
    }
    // Starts as true so that the check below proves search() set it to false.
    bool narrowed = true;
    const QString pattern = QStringLiteral("%строй%");
    QCOMPARE(search(d.conn, index, pattern, &narrowed).size(), 3);
    QVERIFY(!narrowed);
    QVERIFY(!index.isReady());
    {
        // Changed under the mutex, so the hook cannot miss the notification between testing
        // released and going to sleep.
        std::lock_guard lock(m);
        released = true;
    }
    cv.notify_all();
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 30000);
    QCOMPARE(search(d.conn, index, pattern, &narrowed).size(), 3);
    QVERIFY(narrowed);

    // Going away in the middle of a build stops it.
    index.beforeBuild = {};
    d.firm(30, QStringLiteral("ещё одна"));
    // Held by pointer so that it can be destroyed right after start(), without waiting for the
    // build. The step passes if reset() returns.
    auto other = std::make_unique<SubstringIndex>(d.conn);
    other->start();
    other.reset();
}

void TestSubstringIndex::filesTheIndexCannotStandFor() {
    // Without the key a firm's ID may be text: the index is not built and the plain
    // statement keeps finding the firm.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Data.dat"));
    QFile(path).open(QIODevice::WriteOnly);
    Connection c;
    c.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    c.setDatabaseFile(path);
    Query q(c);
    // ID is declared without a type or key, so SQLite stores 'x2' as text, which a set of integer
    // IDs could not represent.
    q.setSql(QStringLiteral("CREATE TABLE FIRM (ID, NAME TEXT, HTML_BOOL TEXT, NOTE_ID INTEGER);"
                            "CREATE TABLE NOTE (ID INTEGER PRIMARY KEY, NAME TEXT);"
                            "INSERT INTO FIRM VALUES (1, 'alpha', 'False', 0);"
                            "INSERT INTO FIRM VALUES ('x2', 'alphabet', 'False', 0)"));
    q.run();
    SubstringIndex index(c);
    QSignalSpy ready(&index, &SubstringIndex::ready);
    index.start();
    // Waits for the build to end rather than for readiness, which must not come here. The missing
    // ready signal then shows that the attempt was given up.
    QTRY_VERIFY_WITH_TIMEOUT(!index.isBuilding(), 30000);
    QCOMPARE(ready.count(), 0);
    QVERIFY(!index.isReady());
    QCOMPARE(search(c, index, QStringLiteral("%alph%")).size(), 2);

    // A file in WAL mode keeps commits where the index's reader would not see them.
    Directory wal;
    wal.fill();
    // The mode is recorded in the database file, so it also holds for other connections that open
    // it.
    wal.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    wal.firm(40, QStringLiteral("ВАЛ-ЖУРНАЛ"));
    SubstringIndex walIndex(wal.conn);
    walIndex.start();
    // Checked right after start(), with no wait: a WAL file is turned down before a build begins,
    // whereas the file above was given up later.
    QVERIFY(!walIndex.isBuilding());
    bool narrowed = true;
    QCOMPARE(search(wal.conn, walIndex, QStringLiteral("%журнал%"), &narrowed).size(), 1);
    QVERIFY(!narrowed);
    QVERIFY(!walIndex.isReady());
}

// Provides a main() with an event loop but no GUI, which the waits and signals above need. The moc
// file is included because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestSubstringIndex)
#include "test_substringindex.moc"
