/*
 * Checks the data layer against the real SQLite engine found at VG_ENGINE_PATH: text in
 * windows-1251, LIKE matching, yes/no values, street names, queries and their results, work on a
 * background thread, error messages and file lookups. A test that needs a database makes its own
 * in a temporary folder, usually through Db, fills it with exec() and reads it back through Query.
 * No test leaves anything for another, so they can run alone or in any order. Tests with a _data
 * partner run once for each row that partner adds.
 */
#include "data/backgroundquery.h"
#include "data/boundedfile.h"
#include "data/connection.h"
#include "data/cp1251.h"
#include "data/dberror.h"
#include "data/filenames.h"
#include "data/like1251.h"
#include "data/query.h"
#include "data/resultcolumn.h"
#include "data/streetlist.h"
#include "data/streetname.h"
#include "data/textmatch.h"
#include "data/yesno.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace vg::data;

namespace {

// The file has to exist beforehand, because a connection does not create a missing one (see
// badFilesGiveClearErrors). It is closed on return and lives as long as the folder object does.
QString makeEmptyDb(const QTemporaryDir& dir, const QString& name = QStringLiteral("t.dat")) {
    QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly); // an empty file is an empty SQLite database
    return path;
}

// A database of its own for one test. The folder is declared before the connection, so on
// destruction the connection goes first and the file is no longer in use when the folder is
// removed. Declare a Db before the queries that use it, for the same reason.
struct Db {
    QTemporaryDir dir;
    Connection conn{QStringLiteral("BaseOrt")};
    Db() {
        conn.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
        conn.setDatabaseFile(makeEmptyDb(dir));
    }
    // Takes several statements separated by semicolons. A failure leaves as a DbError, which ends
    // the calling test.
    void exec(const QString& sql) {
        Query q(conn);
        q.setSql(sql);
        q.run();
    }
};

} // namespace

class TestData : public QObject {
    Q_OBJECT
private slots:
    void boundedRead_data();
    void boundedRead();
    void cp1251MatchesIcu();
    void cp1251Edges();
    void like_data();
    void like();
    void yesNo_data();
    void yesNo();
    void streetNormalisation_data();
    void streetNormalisation();
    void stripAbbreviation();
    void queryCursorAndFields();
    void queryTextBoundaryIn1251();
    void queryParameters();
    void queryRowLimitAndAfterOpen();
    void queryBatchAndChanges();
    void resultMovesBetweenQueries();
    void resultColumnKeepsEveryValue_data();
    void resultColumnKeepsEveryValue();
    void connectionReadsThroughASmallCache();
    void backgroundQuerySupersedesAndStops();
    void likeInStatementsIsCyrillicAware();
    void failingStatementThrowsAndCloses();
    void failingStepThrowsAndCloses();
    void textsStoredAsBlob();
    void yesNoEveryStorageClass_data();
    void yesNoEveryStorageClass();
    void namesCrossIn1251();
    void failedLikeRegistrationFailsTheConnection();
    void badFilesGiveClearErrors();
    void errorReasonsFromTheEngine();
    void streetList();
    void fileNamesIgnoreCase();
};

void TestData::cp1251MatchesIcu() {
    // Qt knows this encoding by name only when it is built with ICU; without it there is nothing
    // to compare with, and the test is skipped.
    QStringDecoder icu("windows-1251");
    if (!icu.isValid())
        QSKIP("no ICU 1251 codec");
    for (int b = 0; b < 256; ++b) {
        // The one byte windows-1251 leaves unassigned; cp1251Edges fixes what becomes of it.
        if (b == 0x98)
            continue;
        const char byte = char(b);
        const QString ours = fromCp1251(QByteArrayView(&byte, 1));
        const QString theirs = icu.decode(QByteArrayView(&byte, 1));
        QCOMPARE(ours, theirs);
        // The way back must give the same byte, which also proves that no two of these 255 bytes
        // share a character.
        QCOMPARE(toCp1251(ours), QByteArray(1, byte));
    }
}

void TestData::cp1251Edges() {
    // Byte 98 becomes the replacement character, and that becomes a question mark on the way back,
    // so this byte does not survive a round trip.
    QCOMPARE(fromCp1251("\x98"), QString(QChar(0xFFFD)));
    // Ё and ё lie outside the unbroken run from А (C0) to я (FF), so arithmetic on that run would
    // miss them.
    QCOMPARE(toCp1251(u"Ёё"), QByteArray("\xA8\xB8"));
    QCOMPARE(fromCp1251("\xC0\xFF"), QStringLiteral("Ая"));
    // A character 1251 lacks turns into one question mark; it is neither dropped nor an error, so
    // the text keeps its length.
    QCOMPARE(toCp1251(u"日"), QByteArray("?"));
    QCOMPARE(toCp1251(QString(QChar(0xFFFD))), QByteArray("?"));
}

void TestData::like_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("match");
    QTest::newRow("cyrillic fragment") << "%ОВ%" << "ИВАНОВ И К" << true;
    QTest::newRow("other cyrillic letters") << "%ОВ%" << "АЛМАЗ" << false;
    QTest::newRow("cyrillic ignores case") << "%ов%" << "ИВАНОВ" << true;
    QTest::newRow("capitals find a note in ordinary case") << "%ДОСТАВКА%" << "Доставка на дом" << true;
    // With no percent sign the whole text has to match, so a single capital without its small
    // letter fails the row.
    QTest::newRow("every capital has its small letter") << "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                                                       << "абвгдежзийклмнопрстуфхцчшщъыьэюя" << true;
    QTest::newRow("other cyrillic capitals") << "ЎІЇЄҐЈЅЉЊЋЌЏЂЃ" << "ўіїєґјѕљњћќџђѓ" << true;
    QTest::newRow("latin ignores case") << "%abc%" << "XABCX" << true;
    QTest::newRow("underscore is one letter") << "А_Б" << "АЯБ" << true;
    QTest::newRow("underscore needs one") << "А_Б" << "АБ" << false;
    QTest::newRow("percent empty") << "%" << "" << true;
    QTest::newRow("anchored start") << "ОВ%" << "ИВАНОВ" << false;
    QTest::newRow("anchored end") << "%ОВ" << "ИВАНОВ" << true;
    // Taking the first fit gives А at 0, Б at 2 and В at 5, with one В left over. The matcher must
    // go back and let the last percent sign take one letter more, so that В lands on 6.
    QTest::newRow("backtracking") << "%А%Б%В" << "ААБББВВ" << true;
    // Е and Ё count as one letter whichever side they stand on, and in either case; the next two
    // rows turn it round.
    QTest::newRow("yo in the pattern finds ye") << "%Ё%" << "ЕЛЬ" << true;
    QTest::newRow("ye in the pattern finds yo") << "%ПОЛЕТ%" << "ПОЛЁТ" << true;
    QTest::newRow("small yo finds capital ye") << "ёлка" << "ЕЛКА" << true;
    QTest::newRow("yo is not another letter") << "Ё" << "Ж" << false;
    QTest::newRow("capital and small letters stay apart") << "%Я%" << "ЮЭ" << false;
    QTest::newRow("quote") << "%'%" << "О'КЕЙ" << true;
    QTest::newRow("trailing text") << "АБ" << "АБВ" << false;
}

void TestData::like() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, match);
    // The pattern comes first. Both sides are turned into 1251 beforehand, where a letter is one
    // byte, and that is what lets an underscore stand for one Cyrillic letter.
    QCOMPARE(like1251(toCp1251(pattern), toCp1251(text)), match);
}

void TestData::yesNo_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("yes");
    QTest::newRow("True") << "True" << true;
    QTest::newRow("true") << "true" << true;
    QTest::newRow("TRUE") << "TRUE" << true;
    QTest::newRow("False") << "False" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("1") << "1" << true;
    // Minus one is a yes as well as one. Words other than "true", even "yes", count as no.
    QTest::newRow("-1") << "-1" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("other") << "yes" << false;
}

void TestData::yesNo() {
    QFETCH(QString, text);
    QFETCH(bool, yes);
    QCOMPARE(readYesNo(text), yes);
}

void TestData::streetNormalisation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("search");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    // A name without an abbreviation is taken for a street, so the type comes back as "ул." and is
    // never empty here.
    QTest::newRow("short name") << "мира" << true << "мира" << "ул.";
    QTest::newRow("lane") << "Садовый пер." << false << "садовый" << "пер.";
    // Short and long spellings end in one type: "шос." and "шоссе" both give "шоссе", so the two
    // compare equal.
    QTest::newRow("highway short") << "Ленинское шос." << false << "ленинское" << "шоссе";
    QTest::newRow("highway long") << "ленинское шоссе" << false << "ленинское" << "шоссе";
    QTest::newRow("avenue") << "Мира пр." << false << "мира" << "проспект";
    QTest::newRow("boulevard") << "Амурский б-р" << false << "амурский" << "бульвар";
    // The type of a square depends on the use: "пл" without a dot for a firm's address, "пл." with
    // one for a search. The two must not be swapped.
    QTest::newRow("square in address") << "Комсомольская пл." << false << "комсомольская" << "пл";
    QTest::newRow("square in search") << "Комсомольская пл." << true << "комсомольская" << "пл.";
    QTest::newRow("plain street") << "  Ленина " << false << "ленина" << "ул.";
    // The cut counts characters, spaces included: 5 + 1 + 7 + 1 leaves room for six letters of the
    // third word.
    QTest::newRow("cut to 20") << "Очень длинное название улицы" << false
                               << "очень длинное назван" << "ул.";
}

void TestData::streetNormalisation() {
    QFETCH(QString, text);
    QFETCH(bool, search);
    QFETCH(QString, name);
    QFETCH(QString, type);
    const StreetParts p =
        normaliseStreet(text, search ? StreetUse::StreetSearch : StreetUse::FirmAddress);
    QCOMPARE(p.name, name);
    QCOMPARE(p.type, type);
}

void TestData::stripAbbreviation() {
    // Stripping also lowers the case and trims, and it finds the abbreviation on either side of
    // the name.
    QCOMPARE(stripStreetAbbreviation(QStringLiteral("Ленина УЛ.")), QStringLiteral("ленина"));
    QCOMPARE(stripStreetAbbreviation(QStringLiteral("ул. Мира")), QStringLiteral("мира"));
    // Removing, unlike stripping, keeps the capitals and the blank before the abbreviation;
    // streetList expects that trailing blank too.
    QCOMPARE(removeStreetAbbreviation(QStringLiteral("Ленина ул.")), QStringLiteral("Ленина "));
    // The key puts the type before the name, the reverse of the order in the parts passed in.
    QCOMPARE(mapStreetKey({QStringLiteral("ленина"), QStringLiteral("ул.")}),
             QStringLiteral("ул. ленина"));
}

void TestData::queryCursorAndFields() {
    Db db;
    db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER, NAME TEXT, FLAG TEXT, R REAL, D TEXT, B BLOB);"
                           "INSERT INTO T VALUES (1, 'ОДИН', 'True', 1.5, '01.02.2030', x'FFD8');"
                           "INSERT INTO T VALUES (2, 'ДВА', 'false', NULL, '', NULL);"
                           "INSERT INTO T VALUES ('3', 'ТРИ', '1', 2, '2031-05-06', NULL)"));
    Query q(db.conn);
    q.setSql(QStringLiteral("SELECT ID, NAME, FLAG, R, D, B FROM T ORDER BY ID"));
    q.run();
    QVERIFY(q.isOpen());
    QCOMPARE(q.rowCount(), 3);
    // Records count from 1, and run() leaves the cursor on the first, so no call to first() is
    // needed before reading.
    QCOMPARE(q.recNo(), 1);
    QVERIFY(!q.eof());
    // Field names are found in any letter case: the statement says ID.
    QCOMPARE(q.integer(u"id"), 1);
    // The number is the most characters to return; "ОДИН" cut to 2 gives "ОД". Other tests pass 0
    // to get the whole text.
    QCOMPARE(q.text(u"NAME", 2), QStringLiteral("ОД"));
    QVERIFY(q.yesNo(u"FLAG"));
    QCOMPARE(q.real(u"R"), 1.5);
    // Day, month, year when written with dots: 1 February, not 2 January. The ISO form is read as
    // well, further down.
    QCOMPARE(q.dateTime(u"D").date(), QDate(2030, 2, 1));
    QCOMPARE(q.bytes(u"B"), QByteArray("\xFF\xD8"));
    q.next();
    QVERIFY(!q.yesNo(u"FLAG"));
    QVERIFY(q.isNull(u"R"));
    // NULL reads as zero, so a caller who must tell the two apart has to ask isNull().
    QCOMPARE(q.real(u"R"), 0.0);
    QVERIFY(!q.dateTime(u"D").isValid());
    q.next();
    QCOMPARE(q.integer(u"ID"), 3); // integer stored as text
    QVERIFY(q.yesNo(u"FLAG"));
    QCOMPARE(q.dateTime(u"D").date(), QDate(2031, 5, 6));
    QVERIFY(!q.eof());
    q.next();
    // Standing on the last row is not yet the end; one more next() is. The record number then
    // stays at 3, and setRecNo() clears the end again.
    QVERIFY(q.eof());
    QCOMPARE(q.recNo(), 3);
    q.setRecNo(2);
    QVERIFY(!q.eof());
    QCOMPARE(q.text(u"NAME", 50), QStringLiteral("ДВА"));
    // Rows count from 1 but columns from 0, so this is the NAME of the third row. The cursor plays
    // no part.
    QCOMPARE(q.textAt(3, 1), QStringLiteral("ТРИ"));
    q.first();
    QCOMPARE(q.recNo(), 1);
    // An unknown field throws and does not pass for an empty value, so a misspelt name cannot go
    // unnoticed.
    QVERIFY_THROWS_EXCEPTION(DbError, q.integer(u"NOPE"));
    q.close();
    QVERIFY(!q.isOpen());
    // A closed query is at its end, so a loop that runs until eof() does nothing on it.
    QVERIFY(q.eof());
}

void TestData::queryTextBoundaryIn1251() {
    Db db;
    db.exec(QStringLiteral("CREATE TABLE T (NAME TEXT)"));
    // Spliced literal with a doubled quote, and a bound parameter.
    db.exec(QStringLiteral("INSERT INTO T VALUES ('ЁЛКА О''НИЛ ё')"));
    Query ins(db.conn);
    ins.setSql(QStringLiteral("INSERT INTO T VALUES (:NAME)"));
    ins.setParam(QStringLiteral("NAME"), QStringLiteral("Д'АРТАНЬЯН №1"));
    ins.run();

    // The bytes on disk are 1251, one byte per character.
    Query raw(db.conn);
    raw.setSql(QStringLiteral("SELECT length(CAST(NAME AS BLOB)) AS N, NAME FROM T ORDER BY rowid"));
    raw.run();
    // Four letters, a blank, five characters with the quote stored once, a blank and ё make 12. In
    // UTF-8 the nine Cyrillic letters would take two bytes each, 21 in all.
    QCOMPARE(raw.integer(u"N"), 12);
    QCOMPARE(raw.text(u"NAME", 0), QStringLiteral("ЁЛКА О'НИЛ ё"));
    QCOMPARE(raw.rawAt(1, 1).first(1), QByteArrayView("\xA8"));
    raw.next();
    QCOMPARE(raw.text(u"NAME", 0), QStringLiteral("Д'АРТАНЬЯН №1"));

    Query find(db.conn);
    find.setSql(QStringLiteral("SELECT NAME FROM T WHERE NAME = :N"));
    // The parameter is named in small letters though the statement has a capital. A row is found
    // only if the value is bound in the same encoding as the stored text.
    find.setParam(QStringLiteral("n"), QStringLiteral("ЁЛКА О'НИЛ ё"));
    find.run();
    QCOMPARE(find.rowCount(), 1);
}

void TestData::queryParameters() {
    Db db;
    db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER, NAME TEXT);"
                           "INSERT INTO T VALUES (1, 'А'); INSERT INTO T VALUES (2, 'Б')"));
    Query q(db.conn);
    q.setSql(QStringLiteral("SELECT NAME FROM T WHERE ID = :ID_FIRM"));
    q.run(); // unset parameter: NULL, no rows
    QCOMPARE(q.rowCount(), 0);
    QVERIFY(q.eof());
    // Parameters can also be set by position, counted from 1: the first argument is the position,
    // the second the value.
    q.setParam(1, 2);
    q.run();
    QCOMPARE(q.text(u"NAME", 10), QStringLiteral("Б"));
    q.setParam(1, 1); // replaces the earlier value
    q.run();
    QCOMPARE(q.text(u"NAME", 10), QStringLiteral("А"));
}

void TestData::queryRowLimitAndAfterOpen() {
    Db db;
    db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER);"
                           "INSERT INTO T VALUES (1); INSERT INTO T VALUES (2); INSERT INTO T VALUES (3)"));
    Query q(db.conn);
    int opened = 0;
    q.setAfterOpen([&](Query& self) {
        ++opened;
        // The hook runs with the cursor already placed: on record 1, or on 0 when there are no
        // rows.
        QCOMPARE(self.recNo(), self.rowCount() > 0 ? 1 : 0);
    });
    q.setSql(QStringLiteral("SELECT ID FROM T ORDER BY ID"));
    q.setRowLimit(1);
    q.run();
    QCOMPARE(q.rowCount(), 1);
    // Zero lifts the limit; it does not mean no rows.
    q.setRowLimit(0);
    q.run();
    QCOMPARE(q.rowCount(), 3);
    QCOMPARE(opened, 2);
}

void TestData::resultMovesBetweenQueries() {
    Db db;
    db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER, NAME TEXT);"
                           "INSERT INTO T VALUES (1, 'a'); INSERT INTO T VALUES (2, 'b')"));
    Query from(db.conn);
    from.setSql(QStringLiteral("SELECT ID, NAME FROM T ORDER BY ID"));
    from.run();
    // Taking the result closes the query it came from and leaves it without rows; there is one
    // owner at a time.
    Query::Result kept = from.takeResult();
    QVERIFY(!from.isOpen());
    QCOMPARE(from.rowCount(), 0);

    Query to(db.conn);
    int opened = 0;
    to.setAfterOpen([&](Query&) { ++opened; });
    // Adopting counts as opening: the hook fires, the cursor goes to the first row, and the
    // statement's text comes along with the rows.
    to.adoptResult(std::move(kept));
    QCOMPARE(opened, 1);
    QVERIFY(to.isOpen());
    QCOMPARE(to.sql(), QStringLiteral("SELECT ID, NAME FROM T ORDER BY ID"));
    QCOMPARE(to.rowCount(), 2);
    QCOMPARE(to.recNo(), 1);
    QCOMPARE(to.textAt(2, 1), QStringLiteral("b"));
    QCOMPARE(to.integer(u"ID"), 1);

    // A closed result stays closed.
    to.adoptResult(from.takeResult());
    // The source had nothing more to give. Adopting that closes the target and does not fire the
    // hook, so the count stays at 1.
    QVERIFY(!to.isOpen());
    QCOMPARE(opened, 1);
}

namespace {

// The value of row `row` of a column of the given make-up; texts live in `texts`.
Value madeValue(const QString& kind, int row, int rows, std::vector<QByteArray>& texts) {
    Value v;
    // The value refers to the bytes kept in texts, so that vector has to outlive the values made
    // from it.
    const auto text = [&](const QByteArray& t, int type = SQLITE_TEXT) {
        texts.push_back(t);
        v.type = type;
        v.bytes = texts.back();
    };
    if (kind == u"flags") {
        text(row % 3 ? QByteArrayLiteral("False") : QByteArrayLiteral("True"));
    } else if (kind == u"ids") {
        v.type = SQLITE_INTEGER;
        v.integer = row + 1;
    } else if (kind == u"wide ids") {
        v.type = SQLITE_INTEGER;
        // Small numbers fill the first half, then 2 to the 40th arrives, which 32 bits cannot
        // hold. The column has to widen with 1500 values already in it and keep them.
        v.integer = row == rows / 2 ? (qint64(1) << 40) : -row;
    } else if (kind == u"names") {
        // Every seventh text is empty, which must come back as an empty text and not as NULL.
        text(row % 7 == 0 ? QByteArray() : "NAME " + QByteArray::number(row));
    } else if (kind == u"names, one null") {
        // The NULL comes late, at row 997 of 1000, when the column has long settled on texts.
        if (row == rows - 3)
            v.type = SQLITE_NULL;
        else
            text("NAME " + QByteArray::number(row));
    } else if (kind == u"ids, one text") {
        // The last row alone is a text, and one that looks like a number: it must still read back
        // as text, not as the integer 12.
        if (row == rows - 1)
            text("12");
        else {
            v.type = SQLITE_INTEGER;
            v.integer = row;
        }
    } else if (kind == u"mixed") {
        switch (row % 5) {
        case 0: v.type = SQLITE_INTEGER; v.integer = row; break;
        case 1: v.type = SQLITE_FLOAT; v.real = row / 4.0; break;
        case 2: text("T" + QByteArray::number(row)); break;
        // The blob starts with a zero byte, so its length has to be stored; reading up to a zero
        // would lose it.
        case 3: text(QByteArray("\0b", 2) + QByteArray::number(row), SQLITE_BLOB); break;
        default: break;
        }
    }
    return v;
}

} // namespace

// Each column takes the form that fits it, and moves to a wider one when a value does not fit:
// every value reads back as it was given, with its type.
void TestData::resultColumnKeepsEveryValue_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("bytesPerRow"); // at most, once filled; 0: not checked
    QTest::newRow("flags: a byte a row") << QStringLiteral("flags") << 3000 << 2;
    QTest::newRow("ids: four bytes") << QStringLiteral("ids") << 3000 << 5;
    QTest::newRow("ids past 32 bits") << QStringLiteral("wide ids") << 3000 << 9;
    QTest::newRow("names, some empty") << QStringLiteral("names") << 3000 << 0;
    QTest::newRow("names and a null") << QStringLiteral("names, one null") << 1000 << 0;
    QTest::newRow("ids and a text") << QStringLiteral("ids, one text") << 1000 << 0;
    QTest::newRow("every type") << QStringLiteral("mixed") << 1000 << 0;
    QTest::newRow("few rows") << QStringLiteral("mixed") << 4 << 0;
}

void TestData::resultColumnKeepsEveryValue() {
    QFETCH(QString, kind);
    QFETCH(int, rows);
    QFETCH(int, bytesPerRow);
    std::vector<QByteArray> texts;
    // A row adds one text at most, so this room is enough for the vector never to grow.
    texts.reserve(std::size_t(rows));
    std::vector<Value> given;
    ResultColumn column;
    for (int row = 0; row < rows; ++row) {
        given.push_back(madeValue(kind, row, rows, texts));
        column.append(given.back());
    }
    // Gives back spare room before the size is measured. The values are read after it, so it must
    // not disturb them either.
    column.shrink();
    QCOMPARE(column.size(), std::size_t(rows));
    for (int row = 0; row < rows; ++row) {
        const Value& want = given[std::size_t(row)];
        const Value got = column.at(std::size_t(row));
        QCOMPARE(got.type, want.type);
        QCOMPARE(column.typeAt(std::size_t(row)), want.type);
        QCOMPARE(got.integer, want.integer);
        QCOMPARE(got.real, want.real);
        QCOMPARE(got.bytes.toByteArray(), want.bytes.toByteArray());
    }
    // The 4096 bytes allow for fixed costs. For ids the limit is 3000 * 5 + 4096 = 19096: four
    // bytes a row make 12000 and pass, eight would make 24000 and fail.
    if (bytesPerRow > 0)
        QVERIFY2(column.memoryBytes() <= std::size_t(rows) * std::size_t(bytesPerRow) + 4096,
                 qPrintable(QString::number(column.memoryBytes())));
}

// Mapped pages would stay in the program's resident memory while the connection lives.
void TestData::connectionReadsThroughASmallCache() {
    Db db;
    Query q(db.conn);
    q.setSql(QStringLiteral("PRAGMA mmap_size"));
    q.run();
    QCOMPARE(q.integerAt(1, 0), 0);
    q.setSql(QStringLiteral("PRAGMA cache_size"));
    q.run();
    // SQLite takes a negative size as KiB and a positive one as pages, so this is 2 MiB whatever
    // the page size.
    QCOMPARE(q.integerAt(1, 0), -2048); // KiB
}

void TestData::backgroundQuerySupersedesAndStops() {
    Db db;
    db.exec(QStringLiteral("CREATE TABLE T (NAME TEXT); INSERT INTO T VALUES ('МАСТЕР')"));
    BackgroundQuery worker(db.conn);
    QList<QString> results;
    QStringList errors;
    // The signal carries no rows; the handler fetches them with takeResult() and reads them
    // through a query of its own.
    connect(&worker, &BackgroundQuery::resultReady, this, [&] {
        Query q(db.conn);
        q.adoptResult(worker.takeResult());
        results << q.textAt(1, 0);
    });
    connect(&worker, &BackgroundQuery::failed, this, [&](const QString& message) { errors << message; });
    // Counting to two milliards takes minutes: only an interrupt ends it in time.
    const QString endless = QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) "
        "SELECT count(*) FROM c");

    worker.start(endless, {});
    QVERIFY(worker.isRunning());
    // Starting again while a statement runs replaces it. The old one ends without a result and
    // without an error, as the two checks below show.
    worker.start(QStringLiteral("SELECT NAME FROM T WHERE NAME LIKE :P"), {{QStringLiteral("P"), QStringLiteral("%аст%")}});
    QTRY_VERIFY_WITH_TIMEOUT(!worker.isRunning(), 30000);
    QCOMPARE(results, QList<QString>{QStringLiteral("МАСТЕР")}); // the 1251 like() on the worker too
    QVERIFY(errors.isEmpty());

    worker.start(endless, {});
    worker.stop();
    // stop() has an immediate effect: no event loop runs between the two calls. The count of two
    // results further down shows the stopped statement delivered none.
    QVERIFY(!worker.isRunning());
    worker.start(QStringLiteral("SELECT 7"), {});
    QTRY_VERIFY_WITH_TIMEOUT(!worker.isRunning(), 30000);
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.last(), QStringLiteral("7"));
    QVERIFY(errors.isEmpty());

    // A failing statement reports the engine's message; the worker's connection is read-only.
    worker.start(QStringLiteral("INSERT INTO T VALUES ('X')"), {});
    QTRY_VERIFY_WITH_TIMEOUT(!worker.isRunning(), 30000);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].contains(QStringLiteral("readonly")) || errors[0].contains(QStringLiteral("read-only")));

    // Work over rows read already runs there too: on a list the owner keeps showing, superseded
    // as a statement is, its failure reported as a statement's.
    Query shown(db.conn);
    shown.setSql(QStringLiteral("SELECT NAME FROM T"));
    shown.run();
    // The job holds the shared rows themselves, not the query that shows them, so the worker
    // thread never touches that query.
    const auto filter = [list = shown.sharedResult()](Connection& own) {
        Query view(own); // reads the rows only: the connection is not used
        view.adoptResult(Query::Result(list));
        return view.rowsOf({1}, QStringLiteral("kept"));
    };
    // Holds the first job on the worker until the second has been started; otherwise it could
    // finish first and nothing would be superseded. It also shows that start() does not wait for
    // the running job, or the test would hang with the flag still false.
    std::atomic<bool> go{false};
    worker.start([&](Connection& own) {
        while (!go)
            std::this_thread::yield();
        return filter(own);
    });
    worker.start(filter); // supersedes the one that waits
    go = true;
    QTRY_VERIFY_WITH_TIMEOUT(!worker.isRunning(), 30000);
    // One more than before: of the two jobs only the later delivered, although the earlier ran to
    // its end.
    QCOMPARE(results.size(), 3);
    QCOMPARE(results.last(), QStringLiteral("МАСТЕР"));
    QCOMPARE(shown.textAt(1, 0), QStringLiteral("МАСТЕР")); // still shown, unchanged
    // An exception must not escape on the worker's thread; it is caught there and its message
    // arrives through failed().
    worker.start([](Connection&) -> Query::Result { throw DbError(QStringLiteral("нет списка")); });
    QTRY_VERIFY_WITH_TIMEOUT(!worker.isRunning(), 30000);
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.last(), QStringLiteral("нет списка"));

    // Destroyed while a statement runs: it is interrupted and joined.
    worker.start(endless, {});
}

void TestData::queryBatchAndChanges() {
    Db db;
    db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    Query q(db.conn);
    q.setSql(QStringLiteral("INSERT INTO T VALUES (1); INSERT INTO T VALUES (2); SELECT count(*) AS C FROM T"));
    q.run();
    // After a batch the query holds the rows of the SELECT that ends it, and that SELECT sees the
    // rows inserted before it.
    QCOMPARE(q.integer(u"C"), 2);
    q.setSql(QStringLiteral("UPDATE T SET ID = ID + 1"));
    q.run();
    // A statement that returns no rows tells its effect through changes(), while the row count
    // stays 0.
    QCOMPARE(q.changes(), 2);
    QCOMPARE(q.rowCount(), 0);
}

void TestData::likeInStatementsIsCyrillicAware() {
    Db db;
    db.exec(QStringLiteral("CREATE TABLE FIRM (NAME TEXT);"
                           "INSERT INTO FIRM VALUES ('ИВАНОВ И К'); INSERT INTO FIRM VALUES ('АЛМАЗ');"
                           "INSERT INTO FIRM VALUES ('ПЕТРОВ'); INSERT INTO FIRM VALUES ('ABC ltd')"));
    // SQLite's built-in LIKE ignores case for ASCII letters alone, so the Cyrillic matches in
    // small letters below need the connection's own function.
    Query q(db.conn);
    q.setSql(QStringLiteral("SELECT NAME FROM FIRM WHERE NAME LIKE :P ORDER BY NAME"));
    q.setParam(QStringLiteral("P"), QStringLiteral("%ОВ%"));
    q.run();
    QCOMPARE(q.rowCount(), 2);
    QCOMPARE(q.text(u"NAME", 100), QStringLiteral("ИВАНОВ И К"));
    q.setParam(QStringLiteral("P"), QStringLiteral("%LTD%"));
    q.run();
    QCOMPARE(q.rowCount(), 1);
    q.setSql(QStringLiteral("SELECT NAME FROM FIRM WHERE NAME LIKE '%!%%' ESCAPE '!'"));
    q.run();
    // No name holds a percent sign yet. Without the escape the pattern would be three wildcards
    // and match all four names.
    QCOMPARE(q.rowCount(), 0);
    // The escaped "%" and "_" match only themselves; an engine ignoring ESCAPE finds more.
    db.exec(QStringLiteral("INSERT INTO FIRM VALUES ('СКИДКИ 50%'); INSERT INTO FIRM VALUES ('ООО_ЛЕС')"));
    q.setSql(QStringLiteral("SELECT NAME FROM FIRM WHERE NAME LIKE '%!%%' ESCAPE '!'"));
    q.run();
    QCOMPARE(q.rowCount(), 1);
    QCOMPARE(q.textAt(1, 0), QStringLiteral("СКИДКИ 50%"));
    // An underscore taken as a wildcard would match any name of at least one letter, so a count of
    // one proves it was escaped.
    q.setSql(QStringLiteral("SELECT NAME FROM FIRM WHERE NAME LIKE '%!_%' ESCAPE '!'"));
    q.run();
    QCOMPARE(q.rowCount(), 1);
    QCOMPARE(q.textAt(1, 0), QStringLiteral("ООО_ЛЕС"));

    // The user database gets the same like() through its own connection.
    QTemporaryDir dir;
    Connection user(QStringLiteral("FavoreBase"));
    user.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    user.setDatabaseFile(makeEmptyDb(dir, QStringLiteral("User.dat")));
    Query u(user);
    u.setSql(QStringLiteral("CREATE TABLE Favore_Tab (ID INTEGER, NAME TEXT);"
                            "INSERT INTO Favore_Tab VALUES (0, 'По умолчанию');"
                            "INSERT INTO Favore_Tab VALUES (1, 'Работа');"
                            "SELECT NAME FROM Favore_Tab WHERE NAME LIKE '%умолч%'"));
    u.run();
    QCOMPARE(u.rowCount(), 1);
}

void TestData::failingStatementThrowsAndCloses() {
    Db db;
    db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER); INSERT INTO T VALUES (1)"));
    Query q(db.conn);
    q.setSql(QStringLiteral("SELECT ID FROM T"));
    q.run();
    QVERIFY(q.isOpen());
    // This fails while being prepared, yet the rows of the earlier statement must go too; stale
    // rows would otherwise pass for the answer.
    q.setSql(QStringLiteral("SELECT ID FROM NO_SUCH_TABLE"));
    try {
        q.run();
        QFAIL("no error");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("no such table")), qPrintable(e.message()));
    }
    QVERIFY(!q.isOpen());
    QCOMPARE(q.rowCount(), 0);
    QVERIFY(q.eof());
}

void TestData::failingStepThrowsAndCloses() {
    Db db;
    db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER); INSERT INTO T VALUES (1); INSERT INTO T VALUES (2);"
                           "INSERT INTO T VALUES (3)"));
    Query q(db.conn);
    // Prepares fine; the second row fails while stepping.
    q.setSql(QStringLiteral("SELECT CASE WHEN ID = 2 THEN abs(-9223372036854775807 - 1) ELSE ID END AS V "
                            "FROM T ORDER BY ID"));
    try {
        q.run();
        QFAIL("no error");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("overflow")), qPrintable(e.message()));
    }
    QVERIFY(!q.isOpen());
    // The rows stepped through before the failure are dropped as well: a result is whole or
    // absent.
    QCOMPARE(q.rowCount(), 0);
    // The function's own error (a bad escape) is raised the same way.
    q.setSql(QStringLiteral("SELECT ID FROM T WHERE 'А' LIKE 'А' ESCAPE 'АБ'"));
    // An escape must be a single character; two are refused by the function itself.
    QVERIFY_THROWS_EXCEPTION(DbError, q.run());
    QVERIFY(!q.isOpen());
    // The connection goes on.
    q.setSql(QStringLiteral("SELECT count(*) FROM T"));
    q.run();
    QCOMPARE(q.integerAt(1, 0), 3);
}

void TestData::textsStoredAsBlob() {
    Db db;
    db.exec(QStringLiteral("CREATE TABLE S (ID INTEGER, NAME TEXT, X REAL);"
                           "CREATE INDEX S_NAME ON S (NAME);"
                           "INSERT INTO S VALUES (1, 'ул. ленина', 1.5);"
                           "INSERT INTO S VALUES (2, 'пер. садовый', 2.5)"));
    Query ins(db.conn);
    // SQLite never holds a TEXT equal to a BLOB, even with the same bytes, so a plain comparison
    // with the bound text would miss this row.
    ins.setSql(QStringLiteral("INSERT INTO S VALUES (3, CAST(:N AS BLOB), CAST('3.5' AS BLOB))"));
    ins.setParam(QStringLiteral("N"), QStringLiteral("пр. мира"));
    ins.run();
    Query q(db.conn);
    q.setSql(QStringLiteral("SELECT ID, X FROM S WHERE ") + sameText(u"NAME", u"N"));
    for (const char* name : {"ул. ленина", "пр. мира"}) {
        q.setParam(QStringLiteral("N"), QString::fromUtf8(name));
        q.run();
        QCOMPARE(q.rowCount(), 1);
    }
    // The query still holds the answer to the last name in the loop, which is the row stored as
    // BLOB.
    QCOMPARE(q.integer(u"ID"), 3);
    QCOMPARE(q.real(u"X"), 3.5); // a number held as BLOB text
    q.setParam(QStringLiteral("N"), QStringLiteral("нет такой"));
    q.run();
    QCOMPARE(q.rowCount(), 0);
    // A BLOB reads as the text it holds.
    q.setSql(QStringLiteral("SELECT NAME, typeof(NAME) AS T FROM S WHERE ID = 3"));
    q.run();
    QCOMPARE(q.text(u"T", 0), QStringLiteral("blob"));
    QCOMPARE(q.text(u"NAME", 3), QStringLiteral("пр."));
    // The lookup still searches the index.
    q.setSql(QStringLiteral("EXPLAIN QUERY PLAN SELECT ID FROM S WHERE ") + sameText(u"NAME", u"N"));
    q.run();
    QString plan;
    for (int r = 1; r <= q.rowCount(); ++r)
        plan += q.text(u"detail", 0) + u'\n';
    QVERIFY2(plan.contains(QStringLiteral("USING INDEX S_NAME")), qPrintable(plan));
}

void TestData::yesNoEveryStorageClass_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("yes");
    QTest::newRow("text True") << "'True'" << true;
    QTest::newRow("text false") << "'false'" << false;
    QTest::newRow("blob True") << "CAST('True' AS BLOB)" << true;
    QTest::newRow("blob False") << "CAST('False' AS BLOB)" << false;
    QTest::newRow("integer 1") << "1" << true;
    QTest::newRow("integer 0") << "0" << false;
    QTest::newRow("real 1.0") << "1.0" << true;
    QTest::newRow("real 1.5") << "1.5" << true;
    QTest::newRow("real 0.0") << "0.0" << false;
    QTest::newRow("null") << "NULL" << false;
    QTest::newRow("empty") << "''" << false;
}

void TestData::yesNoEveryStorageClass() {
    QFETCH(QString, value);
    QFETCH(bool, yes);
    Db db;
    Query q(db.conn);
    // The value is spliced in as SQL, not bound, so that the engine itself gives it the storage
    // class under test.
    q.setSql(QStringLiteral("SELECT %1 AS F").arg(value));
    q.run();
    QCOMPARE(q.yesNo(u"F"), yes);
    // Reading by position must agree with reading by name.
    QCOMPARE(q.yesNoAt(1, 0), yes);
}

void TestData::namesCrossIn1251() {
    Db db;
    db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER, NAME TEXT); INSERT INTO T VALUES (1, 'ОДИН');"
                           "INSERT INTO T VALUES (2, 'ДВА')"));
    Query q(db.conn);
    q.setSql(QStringLiteral("SELECT NAME AS ИМЯ FROM T WHERE ID = :НОМЕР"));
    q.setParam(QStringLiteral("номер"), 2); // letter case of Cyrillic names ignored as well
    q.run();
    // The alias goes to the engine in 1251 and has to be turned back when the column name is read.
    QCOMPARE(q.columnName(0), QStringLiteral("ИМЯ"));
    QCOMPARE(q.text(u"имя", 10), QStringLiteral("ДВА"));
    q.setSql(QStringLiteral("SELECT ID FROM T WHERE NAME = :ИМЯ"));
    q.setParam(QStringLiteral("ИМЯ"), QStringLiteral("ОДИН"));
    q.run();
    QCOMPARE(q.integer(u"ID"), 1);
    // The engine's message quotes the name as it came in.
    q.setSql(QStringLiteral("SELECT ФАМИЛИЯ FROM T"));
    try {
        q.run();
        QFAIL("no error");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("ФАМИЛИЯ")), qPrintable(e.message()));
    }
    // The connection keeps the message after the exception has been handled, in readable form as
    // well.
    QVERIFY(db.conn.lastError().contains(QStringLiteral("ФАМИЛИЯ")));
}

void TestData::failedLikeRegistrationFailsTheConnection() {
    QTemporaryDir dir;
    // A copy of the loaded engine, so that replacing one of its functions does not reach other
    // connections.
    auto failing = std::make_shared<Engine>(*Engine::load(QStringLiteral(VG_ENGINE_PATH)));
    failing->create_function_v2 = [](sqlite3*, const char*, int args, int, void*,
                                     void (*)(sqlite3_context*, int, sqlite3_value**),
                                     void (*)(sqlite3_context*, int, sqlite3_value**),
                                     void (*)(sqlite3_context*), void (*)(void*)) {
        // LIKE with ESCAPE calls the form with three arguments, and just that one is refused. The
        // statement below needs only two, yet the connection must fail as a whole and not work by
        // halves.
        return args == 3 ? SQLITE_NOMEM : SQLITE_OK;
    };
    Connection c;
    c.setEngine(failing);
    c.setDatabaseFile(makeEmptyDb(dir));
    Query q(c);
    q.setSql(QStringLiteral("SELECT 'А' LIKE 'а'"));
    try {
        q.run();
        QFAIL("the connection opened without its like()");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("like")), qPrintable(e.message()));
    }
    // The refused connection is not left half open.
    QVERIFY(!c.isConnected());
}

void TestData::badFilesGiveClearErrors() {
    QTemporaryDir dir;
    // A connection opens on the first run, so its failures surface here. An empty string means
    // that no error came, which fails the checks below.
    auto errorOf = [](Connection& c) -> QString {
        try {
            Query q(c);
            q.setSql(QStringLiteral("SELECT * FROM FIRM"));
            q.run();
        } catch (const DbError& e) {
            return e.message();
        }
        return {};
    };

    Connection missingDb;
    missingDb.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    missingDb.setDatabaseFile(dir.filePath(QStringLiteral("none.dat")));
    QVERIFY(errorOf(missingDb).contains(QStringLiteral("none.dat")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.dat")))); // never created

    QFile junk(dir.filePath(QStringLiteral("junk.dat")));
    junk.open(QIODevice::WriteOnly);
    // A full block of data without SQLite's header, so the file opens but is refused when first
    // read.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    Connection notADb;
    notADb.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    notADb.setDatabaseFile(junk.fileName());
    QVERIFY(errorOf(notADb).contains(QStringLiteral("not a database")));

    Connection noEngine;
    noEngine.setEngineFile(dir.filePath(QStringLiteral("Data.dll")));
    // The engine is looked for before the database is judged: the message names the library,
    // though the database file is junk too.
    noEngine.setDatabaseFile(junk.fileName());
    QVERIFY(errorOf(noEngine).contains(QStringLiteral("Data.dll")));

    Connection badEngine;
    // The file exists but is not a library. The test asks for some message and leaves its wording
    // open.
    badEngine.setEngineFile(junk.fileName());
    badEngine.setDatabaseFile(junk.fileName());
    QVERIFY(!errorOf(badEngine).isEmpty());
}

void TestData::errorReasonsFromTheEngine() {
    // The engine's real failures, each with its cause in the user's words.
    Db db;
    db.exec(QStringLiteral("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1)"));
    auto reasonOf = [](Connection& c, const QString& sql) -> QString {
        try {
            Query q(c);
            q.setSql(sql);
            q.run();
        } catch (const DbError& e) {
            return e.reason();
        }
        // Differs from an empty reason, which means that an error came but has no common cause to
        // name.
        return QStringLiteral("<no error>");
    };
    Connection readOnly;
    readOnly.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    readOnly.setDatabaseFile(db.conn.databaseFile());
    readOnly.setReadOnly(true);
    QCOMPARE(reasonOf(readOnly, QStringLiteral("INSERT INTO T VALUES (2)")),
             QStringLiteral("файл базы данных доступен только для чтения"));

    Connection other;
    other.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    other.setDatabaseFile(db.conn.databaseFile());
    Query hold(other);
    // A second connection stands in for another program: it locks the file against readers until
    // the COMMIT below. Without that COMMIT the later query on db.conn would report a busy file
    // and not a missing table.
    hold.setSql(QStringLiteral("BEGIN EXCLUSIVE"));
    hold.run();
    QCOMPARE(reasonOf(db.conn, QStringLiteral("SELECT * FROM T")), QStringLiteral("файл занят другой программой"));
    hold.setSql(QStringLiteral("COMMIT"));
    hold.run();

    QFile junk(db.dir.filePath(QStringLiteral("junk.dat")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    Connection damaged;
    damaged.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    damaged.setDatabaseFile(junk.fileName());
    QCOMPARE(reasonOf(damaged, QStringLiteral("SELECT * FROM T")), QStringLiteral("файл базы данных повреждён"));

    QCOMPARE(reasonOf(db.conn, QStringLiteral("SELECT * FROM NONE")), QString()); // no common cause
    QCOMPARE(dbErrorReason(13), QStringLiteral("на диске нет места"));
    // An extended code keeps the basic one in its low byte: 10 | 256 is 266, and 266 & 255 is 10
    // again. The reason must be looked up by that low byte.
    QCOMPARE(dbErrorReason(10 | (1 << 8)), QStringLiteral("ошибка чтения или записи диска")); // IOERR_READ
}

void TestData::streetList() {
    Db db;
    db.exec(QStringLiteral(
        "CREATE TABLE STREET (ID INTEGER, NAME TEXT);"
        "CREATE TABLE ADDRESS (ID INTEGER, STREET_ID INTEGER, CITY_ID INTEGER);"
        "INSERT INTO STREET VALUES (1, 'Ленина ул.'); INSERT INTO STREET VALUES (2, 'Садовый пер.');"
        "INSERT INTO STREET VALUES (3, 'Пустая ул.');"
        "INSERT INTO ADDRESS VALUES (1, 1, 1); INSERT INTO ADDRESS VALUES (2, 1, 1);"
        "INSERT INTO ADDRESS VALUES (3, 1, 2); INSERT INTO ADDRESS VALUES (4, 2, 1)"));
    const auto list = readStreetList(db.conn);
    // One entry for each pair of street and town in use: addresses 1 and 2 share a pair, 3 has the
    // same street in another town, and 4 is the second street.
    QCOMPARE(list.size(), std::size_t(3)); // Ленина in two towns, Садовый; Пустая has no address
    QCOMPARE(list[0].text, QStringLiteral("Ленина "));
    QCOMPARE(list[2].id, 2);
}

void TestData::fileNamesIgnoreCase() {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Banners"));
    QFile(dir.filePath(QStringLiteral("User.dat"))).open(QIODevice::WriteOnly);
    QFile(dir.filePath(QStringLiteral("Banners/7.JPG"))).open(QIODevice::WriteOnly);
    // What comes back is the name as it stands on the disk, not as it was asked for; on a system
    // that minds letter case only that one opens.
    QCOMPARE(findFileNoCase(dir.path(), QStringLiteral("User.Dat")),
             QDir::cleanPath(dir.filePath(QStringLiteral("User.dat"))));
    // Case is ignored in the folder's name too, and a backslash separates folders as a slash does.
    QCOMPARE(findFileNoCase(dir.path(), QStringLiteral("banners\\7.jpg")),
             QDir::cleanPath(dir.filePath(QStringLiteral("Banners/7.JPG"))));
    QVERIFY(findFileNoCase(dir.path(), QStringLiteral("Data.dll")).isEmpty());
    QVERIFY(findFileNoCase(dir.path(), QStringLiteral("../User.dat")).isEmpty());
}

// Needs no display, yet provides the event loop that the background query's signals and the timed
// waits depend on.
QTEST_GUILESS_MAIN(TestData)
void TestData::boundedRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");
    QTest::newRow("a small file") << "file" << true;
    // The bound itself is allowed: 64 bytes are read, while 65 give nothing at all and not the
    // first 64.
    QTest::newRow("exactly the bound") << "bound" << true;
    QTest::newRow("one byte over") << "over" << false;
    // Yields an empty array, which is a result; a failed read yields no value.
    QTest::newRow("an empty file") << "empty" << true;
    QTest::newRow("a link to a device") << "device" << false;
    QTest::newRow("a pipe") << "pipe" << false;
    QTest::newRow("a folder") << "folder" << false;
    QTest::newRow("missing") << "missing" << false;
}

// A file the data names may be anything; a whole read of a device or a pipe never ends.
void TestData::boundedRead() {
    QFETCH(QString, kind);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    const QByteArray bytes = kind == QLatin1String("file") ? QByteArray("abc")
                             : kind == QLatin1String("bound") ? QByteArray(64, 'x')
                             : kind == QLatin1String("over")  ? QByteArray(65, 'x')
                                                              : QByteArray();
    if (kind == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("f")));
    else if (kind != QLatin1String("missing")) {
        // Closed at the end of this block, so the bytes are on the disk before they are read back.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Called on this thread with no timeout, so waiting for a writer on the pipe would hang the
    // test. The kind of file has to be found out without such a wait.
    const std::optional<QByteArray> got = vg::data::readBoundedFile(path, 64);
    QCOMPARE(got.has_value(), read);
    if (read)
        QCOMPARE(*got, bytes);
}

#include "test_data.moc"
