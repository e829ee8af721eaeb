/*
 * Fills one small database, lets a SubstringIndex build its suggestions from it, and compares what
 * suggest() returns for typed texts with short lists such as "f1 r2". Directory and the index made
 * in initTestCase() are shared by the tests, which Qt Test runs in the order they are declared.
 * The last two tests insert firms named АПТЕКА, so a ranking test placed after them would find
 * more entries than it expects. Gate holds the builder between the index and its suggestions, so
 * that the state in between can be checked.
 */
#include "data/connection.h"
#include "data/keyboardlayout.h"
#include "data/query.h"
#include "data/substringindex.h"
#include "data/suggestionindex.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <condition_variable>
#include <mutex>

using namespace vg::data;

namespace {

// A small directory: firms with addresses, phones, rubrics, streets and notes.
struct Directory {
    // Declared before the connection and so destroyed after it: the folder is removed once the
    // connection is gone.
    QTemporaryDir dir;
    Connection conn{QStringLiteral("BaseOrt")};
    QString path;

    Directory() {
        path = dir.filePath(QStringLiteral("Data.dat"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.close();
        conn.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
        conn.setDatabaseFile(path);
        exec(QStringLiteral(
            "CREATE TABLE FIRM (ID INTEGER PRIMARY KEY, NAME TEXT, HTML_BOOL TEXT, NOTE_ID INTEGER);"
            "CREATE TABLE NOTE (ID INTEGER PRIMARY KEY, NAME TEXT);"
            "CREATE TABLE ADDRESS (ID INTEGER PRIMARY KEY, FIRM_ID INTEGER, STREET_ID INTEGER, CITY_ID INTEGER);"
            "CREATE TABLE STREET (ID INTEGER PRIMARY KEY, NAME TEXT);"
            "CREATE TABLE Phone (ADDRESS_ID INTEGER, NAME TEXT, NOTE_ID INTEGER);"
            "CREATE TABLE ACTIVITY (ID INTEGER PRIMARY KEY, NAME TEXT, PARENT_ID INTEGER);"
            "CREATE TABLE ADDRESS_ACTIVITY (ADDRESS_ID INTEGER, ACTIVITY_ID INTEGER, BANNER_BOOL TEXT)"));
        // The inserts below share the one connection, so this transaction covers them; without it
        // each insert would commit by itself.
        exec(QStringLiteral("BEGIN"));
        street(1, QStringLiteral("ул. Ленина"));
        street(2, QStringLiteral("ул. Мира"));
        street(3, QStringLiteral("Лесная ул.")); // only in a town: not on the map
        rubric(1, QStringLiteral("Аптеки"));
        rubric(2, QStringLiteral("Стоматологические клиники"));
        rubric(3, QStringLiteral("Аптечные склады")); // no firm
        note(1, QStringLiteral("Круглосуточно, без выходных"));
        firm(1, QStringLiteral("АПТЕКА №5"), 1, 1, 1, QStringLiteral("(4212) 41-29-61"));
        firm(2, QStringLiteral("ГОРОДСКАЯ АПТЕКА"), 2, 1, 1, QStringLiteral("(4212) 22-33-44"));
        firm(3, QStringLiteral("ЗДОРОВЬЕ"), 1, 1, 1, QStringLiteral("8-914-123-45-67"));
        firm(4, QStringLiteral("Ёлочка"), 2, 0, 1, QStringLiteral("41-29-99"));
        firm(5, QStringLiteral("СТОМАТОЛОГИЯ ЛЕНИНА"), 2, 2, 1, QString());
        firm(6, QStringLiteral("ДЕНТА СТОМАТОЛОГИЯ"), 1, 2, 1, QString(), 1);
        // The sole firm in city 2 and the sole one on street 3. The text "лесн" therefore finds
        // the firm, while the street itself is not offered.
        firm(7, QStringLiteral("MASTER PLUS"), 3, 0, 2, QString());
        firm(8, QStringLiteral("АПТЕКАРСКИЙ ОГОРОД"), 2, 0, 1, QString());
        exec(QStringLiteral("COMMIT"));
    }
    void exec(const QString& sql, const QString& name = {}) {
        Query q(conn);
        q.setSql(sql);
        // A null name means that the statement has no :N to bind. An empty but non-null name is
        // still bound.
        if (!name.isNull())
            q.setParam(QStringLiteral("N"), name);
        q.run();
    }
    void street(qint64 id, const QString& name) { exec(QStringLiteral("INSERT INTO STREET VALUES (%1, :N)").arg(id), name); }
    void rubric(qint64 id, const QString& name) {
        exec(QStringLiteral("INSERT INTO ACTIVITY VALUES (%1, :N, 0)").arg(id), name);
    }
    void note(qint64 id, const QString& name) { exec(QStringLiteral("INSERT INTO NOTE VALUES (%1, :N)").arg(id), name); }
    // A firm with one address on a street in a city, of a rubric (0: none), with a phone.
    void firm(qint64 id, const QString& name, qint64 streetId, qint64 rubricId, qint64 city, const QString& phone,
              qint64 noteId = 0) {
        exec(QStringLiteral("INSERT INTO FIRM VALUES (%1, :N, 'False', %2)").arg(id).arg(noteId), name);
        // The address takes the firm's ID, as arg() replaces both places of %1. The phone's
        // ADDRESS_ID is thus the firm's number too, and "p4" is the phone of firm 4.
        exec(QStringLiteral("INSERT INTO ADDRESS VALUES (%1, %1, %2, %3)").arg(id).arg(streetId).arg(city));
        if (rubricId)
            exec(QStringLiteral("INSERT INTO ADDRESS_ACTIVITY VALUES (%1, %2, 'False')").arg(id).arg(rubricId));
        if (!phone.isEmpty())
            exec(QStringLiteral("INSERT INTO Phone VALUES (%1, :N, 0)").arg(id), phone);
    }
};

// The entries as "f3", "r1", "s2", "p4" (kind and ID), a typo's with "~".
QStringList shown(const Suggestions& s) {
    QStringList out;
    for (const Suggestion& e : s.entries) {
        const char kind = e.kind == Suggestion::Kind::Firm     ? 'f'
                          : e.kind == Suggestion::Kind::Rubric ? 'r'
                          : e.kind == Suggestion::Kind::Street ? 's'
                                                               : 'p';
        out << QString(QChar(kind)) + QString::number(e.id) + (e.typo ? QStringLiteral("~") : QString());
    }
    return out;
}

// Holds the builder's thread where it is entered, until opened.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    // Counts the passes over the gate's whole life and is not reset by closing, so the second
    // build is awaited with waitEntered(2).
    int entered = 0;
    bool open = false;
    void pass() {
        std::unique_lock lock(m);
        ++entered;
        cv.notify_all();
        // The wait gives up the mutex, so the test can still read the count and open the gate. The
        // condition is checked again after each wake-up, since pass() wakes the waiters as well.
        cv.wait(lock, [&] { return open; });
    }
    bool waitEntered(int n) {
        std::unique_lock lock(m);
        // False after 30 seconds without the n-th entry, so a builder that does not arrive fails
        // the test instead of hanging it.
        return cv.wait_for(lock, std::chrono::seconds(30), [&] { return entered >= n; });
    }
    void setOpen(bool o) {
        {
            std::lock_guard lock(m);
            open = o;
        }
        cv.notify_all();
    }
    ~Gate() { setOpen(true); } // a failed check must not leave the builder waiting
};

} // namespace

class TestSuggestions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        index_ = std::make_unique<SubstringIndex>(dir_.conn);
        index_->start();
        // qWaitFor() keeps processing events while it polls. The tests after this one rely on the
        // suggestions being there.
        QVERIFY(QTest::qWaitFor([&] { return index_->suggestions() != nullptr; }, 30000));
    }

    void suggests_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("otherLayout");
        // Empty parts are dropped, so "" gives an empty list and not a list of one empty string.
        const auto l = [](const char* list) { return QString::fromUtf8(list).split(u' ', Qt::SkipEmptyParts); };
        // Name begins with the text, then a word of it, then all words elsewhere in the name,
        // then a rubric's, a street's or a note's word; ties by name.
        QTest::newRow("ranking") << "АПТЕКА" << l("f1 f8 f2") << "";
        QTest::newRow("one letter") << "А" << l("") << "";
        // Each typed word may match in a different place: "аптека" in the name of firm 1, "ленина"
        // in its street. Firm 3 is on the same street, but its rubric "Аптеки" does not begin with
        // "аптека".
        QTest::newRow("words in any order") << "ленина аптека" << l("f1") << "";
        QTest::newRow("street and rubric") << "аптеки ленина" << l("f1 f3") << "";
        QTest::newRow("by the note") << "круглосут" << l("f6") << "";
        // Firm 5 has the word in its name. Firms 1, 6 and 3 have it in their street and follow by
        // name: АПТЕКА, ДЕНТА, ЗДОРОВЬЕ. The street comes after the firms.
        QTest::newRow("the street on the map") << "лени" << l("f5 f1 f6 f3 s1") << "";
        QTest::newRow("a town's street is not") << "лесн" << l("f7") << "";
        QTest::newRow("rubric with its firms") << "стоматологические" << l("f6 f5 r2") << "";
        QTest::newRow("rubric without firms") << "аптечн" << l("") << "";
        QTest::newRow("Ё as Е, any case") << "елочка" << l("f4") << "";
        QTest::newRow("Е as Ё") << "ЁЛОЧ" << l("f4") << "";
        QTest::newRow("whole word then begun") << "ГОРОДСКАЯ АП" << l("f2") << "";
        // Swapping the neighbours К and Е counts as one edit. As two replaced letters it would be
        // two, too many for a word of six.
        QTest::newRow("typo one edit") << "АПТКЕА" << l("f1~ f8~ f2~") << "";
        // One О put in gives ЗДОРОВ, the beginning of ЗДОРОВЬЕ.
        QTest::newRow("typo of a begun word") << "ЗДОРВ" << l("f3~") << "";
        // Twelve letters with А typed twice for О, so two edits are allowed.
        QTest::newRow("typo two edits from nine") << "СТАМАТАЛОГИЯ" << l("f5~ f6~") << "";
        // Also two edits from ЗДОРОВЬЕ, one letter replaced and one missing, but the word has
        // seven letters.
        QTest::newRow("two edits under nine: none") << "ЗДАРВЬЕ" << l("") << "";
        // АПТЕ, the beginning of АПТЕКА, is one edit away, yet four letters are too few for a typo
        // search.
        QTest::newRow("short word: no typo") << "АПКЕ" << l("") << "";
        QTest::newRow("exact before typo") << "ДЕНТА" << l("f6") << "";
        // Nothing begins with the text as typed, so the same keys are read in the other layout.
        // That reading is reported in small letters.
        QTest::newRow("Latin layout") << "FGNTRF" << l("f1 f8 f2") << "аптека";
        QTest::newRow("Russian layout") << "ЬФЫЕУК" << l("f7") << "master";
        QTest::newRow("found as typed: no other layout") << "MASTER" << l("f7") << "";
    }
    void suggests() {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        QFETCH(QString, otherLayout);
        const auto index = index_->suggestions();
        QVERIFY(index);
        const Suggestions s = index->suggest(text);
        QCOMPARE(shown(s), entries);
        QCOMPARE(s.otherLayout, otherLayout);
    }

    void phones_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        const auto l = [](const char* list) { return QString::fromUtf8(list).split(u' ', Qt::SkipEmptyParts); };
        QTest::newRow("local digits") << "412961" << l("p1");
        QTest::newRow("local with dashes") << "41-29-61" << l("p1");
        QTest::newRow("with the code") << "(4212) 41-29-61" << l("p1");
        QTest::newRow("+7") << "+7 4212 412961" << l("p1");
        QTest::newRow("8") << "8 4212 41 29 61" << l("p1");
        QTest::newRow("all digits with 8") << "84212412961" << l("p1");
        QTest::newRow("mobile") << "+7 914 123-45-67" << l("p3");
        // After +7 the digits are 4212412, the beginning of phone 1 with its code. Phone 4 is
        // stored without a code and is not found this way.
        QTest::newRow("+7, the code begun") << "+7 (4212) 41-2" << l("p1");
        QTest::newRow("8, the code begun") << "8 (4212) 41" << l("p1");
        QTest::newRow("beginning, four digits") << "4129" << l("p1 p4");
        QTest::newRow("three digits: nothing") << "412" << l("");
        // Phones 1 and 2 both begin with the code, and 22-33-44 comes before 41-29-61.
        QTest::newRow("beginning of the code") << "4212" << l("p2 p1");
    }
    void phones() {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        const Suggestions s = index_->suggestions()->suggest(text);
        QCOMPARE(shown(s), entries);
        for (const Suggestion& e : s.entries)
            QVERIFY(e.digits.size() >= 4);
    }

    void rubricCountsItsFirms() {
        const Suggestions s = index_->suggestions()->suggest(QStringLiteral("стомат"));
        QCOMPARE(shown(s).last(), QStringLiteral("r2"));
        QCOMPARE(s.entries.back().text, QStringLiteral("Стоматологические клиники"));
        // Firms 5 and 6 are the two linked to rubric 2.
        QCOMPARE(s.entries.back().firms, 2);
        const Suggestions street = index_->suggestions()->suggest(QStringLiteral("мира"));
        // Stored as "ул. Мира": the entry's text leaves out the "ул.". The street stands last,
        // after the firms found through it.
        QCOMPARE(street.entries.back().text, QStringLiteral("Мира"));
    }

    void otherLayoutTable_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("other");
        QTest::newRow("latin") << "cnjvfnjkjubz" << "стоматология";
        QTest::newRow("latin capitals") << "FGNTRF" << "АПТЕКА";
        QTest::newRow("keys of ж э х ъ б ю ё") << ";'[],.`" << "жэхъбюё";
        QTest::newRow("russian") << "ьфыеук" << "master";
        // The comma stays here, though in the row of Latin keys above it becomes "б": the
        // direction follows the letters in the text.
        QTest::newRow("russian keeps its punctuation") << "ьфыеук, 5" << "master, 5";
    }
    void otherLayoutTable() {
        QFETCH(QString, typed);
        QFETCH(QString, other);
        QCOMPARE(otherKeyboardLayout(typed), other);
    }

    // After a commit the index is not current until it is checked again: no suggestions.
    void staleIndexGivesNone() {
        // No transaction is open, so the insert commits at once and makes the index stale.
        dir_.exec(QStringLiteral("INSERT INTO FIRM VALUES (99, 'АПТЕКА НОВАЯ', 'False', 0)"));
        QVERIFY(!index_->suggestions());
        QVERIFY(QTest::qWaitFor([&] { return index_->suggestions() != nullptr; }, 30000));
        QVERIFY(shown(index_->suggestions()->suggest(QStringLiteral("НОВАЯ"))).contains(QStringLiteral("f99")));
    }

    // The quick search's index does not wait for the suggestions; a rebuilt index never serves
    // the suggestions of the one before.
    void indexPublishedBeforeSuggestions() {
        SubstringIndex index(dir_.conn);
        Gate gate; // opened before the index goes
        // Set before start(), or the builder could go past this point without stopping.
        index.beforeSuggestions = [&] { gate.pass(); };
        QSignalSpy ready(&index, &SubstringIndex::ready);
        QSignalSpy suggestionsReady(&index, &SubstringIndex::suggestionsReady);
        index.start();
        // From here the builder stands at the gate, so the checks up to setOpen(true) cannot be
        // overtaken by finished suggestions.
        QVERIFY(gate.waitEntered(1));
        QVERIFY(index.isReady());
        QVERIFY(index.listSearch(QStringLiteral("%аптека%")).has_value());
        QTRY_COMPARE(ready.count(), 1);
        QVERIFY(!index.suggestions());
        gate.setOpen(true);
        QTRY_VERIFY_WITH_TIMEOUT(index.suggestions() != nullptr, 30000);
        QTRY_COMPARE(suggestionsReady.count(), 1);

        // The first build has gone through the gate by now, as its suggestions are there; closing
        // it stops the next one.
        gate.setOpen(false);
        dir_.exec(QStringLiteral("INSERT INTO FIRM VALUES (98, 'АПТЕКА ВТОРАЯ', 'False', 0)"));
        QVERIFY(!index.suggestions()); // stale: starts the rebuild
        QVERIFY(gate.waitEntered(2));
        QVERIFY(index.isReady());
        QVERIFY(!index.suggestions());
        gate.setOpen(true);
        QTRY_VERIFY_WITH_TIMEOUT(index.suggestions() != nullptr, 30000);
        QVERIFY(shown(index.suggestions()->suggest(QStringLiteral("ВТОРАЯ"))).contains(QStringLiteral("f98")));
        QTRY_COMPARE(suggestionsReady.count(), 2);
    }

private:
    Directory dir_;
    // Declared after dir_ and so destroyed first, while the connection it was made with still
    // exists.
    std::unique_ptr<SubstringIndex> index_;
};

// No window is opened here, so the application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestSuggestions)
#include "test_suggestions.moc"
