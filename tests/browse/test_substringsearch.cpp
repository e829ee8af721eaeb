#include "tabfixture.h"

#include "data/query.h"
#include "data/substringindex.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace vg::browse;

// The quick search before and after the substring index is built: the same rows in the same
// order as the plain statement, the index only narrowing the firms it runs on.
class TestSubstringSearch : public QObject {
    Q_OBJECT
private slots:
    void searchBeforeAndAfterTheIndex();
};

namespace {

QList<qint64> shownKeys(FirmsTab& tab) {
    QList<qint64> keys;
    if (!tab.firmSearchEmpty())
        for (int row = 1; row <= tab.grid()->rowCount(); ++row)
            keys << tab.grid()->keyAt(row);
    return keys;
}

QList<qint64> statementKeys(vg::data::Connection& base, const QString& text) {
    vg::data::Query q(base);
    q.setSql(QStringLiteral(
        "SELECT FIRM.ID From FIRM LEFT OUTER JOIN NOTE ON (FIRM.NOTE_ID=NOTE.id) "
        "Where FIRM.name like :NAME Or NOTE.Name Like :NAME Order by FIRM.name asc"));
    q.setParam(QStringLiteral("NAME"), u'%' + text + u'%');
    q.run();
    QList<qint64> keys;
    for (int row = 1; row <= q.rowCount(); ++row)
        keys << q.integerAt(row, 0);
    return keys;
}

void search(FirmsTab& tab, const QString& text) {
    if (tab.firmSearchActive() || tab.firmSearchEmpty())
        tab.cancelSearch();
    tab.searchBar()->edit()->setText(text);
    tab.searchButtonClick();
    QTRY_VERIFY_WITH_TIMEOUT(!tab.searchRunning(), 30000);
}

bool narrowed(FirmsTab& tab) { return tab.queryMain().sql().contains(QLatin1String("FIRM.ID IN (")); }

} // namespace

void TestSubstringSearch::searchBeforeAndAfterTheIndex() {
    TestDirectory dir;
    QVERIFY(dir.ok());
    addSampleFirms(dir);
    // Names stored as BLOB, NULL and empty, namesakes out of ID order, and a fragment that
    // matches more firms than the index narrows to (by name and by note).
    dir.exec(QStringLiteral("INSERT INTO FIRM (ID, NAME, HTML_BOOL) VALUES (40, x'A8CBCAC0', 'Y');"
                            "INSERT INTO FIRM (ID, NAME, HTML_BOOL) VALUES (41, NULL, 0);"
                            "INSERT INTO FIRM (ID, NAME, HTML_BOOL, NOTE_ID) VALUES (42, NULL, 0, 1);"
                            "INSERT INTO FIRM (ID, NAME, HTML_BOOL) VALUES (43, '', 0);"));
    for (const int id : {30, 20, 25})
        dir.firm(id, QStringLiteral("ТЁЗКА"));
    QString broad;
    for (int i = 0; i < 2500; ++i)
        broad += QStringLiteral("INSERT INTO FIRM (ID, NAME, HTML_BOOL, NOTE_ID) VALUES (%1, 'ШИРОКИЙ ВЫБОР %2', 0, 3);")
                     .arg(1000 + i)
                     .arg((i * 7919) % 2500);
    dir.exec(broad);
    TypeAheadState typeAhead;
    FirmsTab tab(dir.base(), typeAhead);

    // The build waits here until released: the window is shown and searched meanwhile.
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    std::atomic<bool> entered{false};
    tab.substringIndex().beforeBuild = [&] {
        entered = true;
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return released; });
    };
    const auto release = [&] {
        {
            std::lock_guard lock(m);
            released = true;
        }
        cv.notify_all();
    };
    struct OnExit {
        std::function<void()> f;
        ~OnExit() { f(); }
    } releaseOnFailure{release}; // a failed check must not leave the build waiting
    tab.resize(900, 600);
    tab.openList();
    QVERIFY(!entered); // not before the window is shown
    tab.show();
    QApplication::setActiveWindow(&tab);
    QVERIFY(QTest::qWaitForWindowActive(&tab));
    QTRY_VERIFY_WITH_TIMEOUT(entered, 30000);

    search(tab, QStringLiteral("ЛЬФ"));
    QCOMPARE(shownKeys(tab), statementKeys(dir.base(), QStringLiteral("ЛЬФ")));
    QCOMPARE(shownKeys(tab).size(), 1);
    QVERIFY(!narrowed(tab));
    QVERIFY(!tab.lastSearchInMemory());
    QVERIFY(!tab.substringIndex().isReady());

    release();
    QTRY_VERIFY_WITH_TIMEOUT(tab.substringIndex().isReady(), 30000);
    struct Case {
        const char* text;
        bool narrows; // by the index, when the statement runs
    };
    const Case cases[] = {{"ЛЬФ", true},  {"льф", true},  {"ЧАЯ И", true}, {"ВЫХОДНЫХ", false}, {"100%", true},
                          {"%", false},   {"Б_К", false}, {"Д'АР", true},  {"'", false},        {"ЁЖИ", true},
                          {"Ё", false},   {"ЯЯЯ", true},  {"А", false},    {"ЁЛК", true},       {"тезк", true},
                          {"ШИРОК", false}, {"ВЫБОР 1", true}};
    // Reopened, the full list takes its count from the index: the same as the table's.
    tab.cancelSearch();
    tab.openList();
    vg::data::Query count(dir.base());
    count.setSql(QStringLiteral("SELECT COUNT(*) FROM FIRM"));
    count.run();
    const int firms = int(count.integerAt(1, 0));
    QVERIFY(firms > 2500);
    QCOMPARE(tab.model()->nameHeader(), FirmsTab::listHeader(firms));
    QCOMPARE(tab.grid()->rowCount(), firms);
    QTRY_VERIFY_WITH_TIMEOUT(!tab.listLoading(), 30000);
    // The whole list is in memory: each search is answered from it.
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        search(tab, text);
        QCOMPARE(shownKeys(tab), statementKeys(dir.base(), text));
        QVERIFY2(tab.lastSearchInMemory(), c.text);
        QCOMPARE(tab.model()->nameHeader(), FirmsTab::listHeader(int(shownKeys(tab).size())));
    }
    QCOMPARE(statementKeys(dir.base(), QStringLiteral("ТЁЗКА")), (QList<qint64>{20, 25, 30}));
    QVERIFY(statementKeys(dir.base(), QStringLiteral("ШИРОК")).size() == 2500);
    // A row limit takes the statement: narrowed by the index where it can be.
    tab.queryMain().setRowLimit(100000);
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        search(tab, text);
        QCOMPARE(shownKeys(tab), statementKeys(dir.base(), text));
        QVERIFY2(!tab.lastSearchInMemory(), c.text);
        QVERIFY2(narrowed(tab) == c.narrows, c.text);
    }
}

QObject* newTestSubstringSearch() { return new TestSubstringSearch; }

#include "test_substringsearch.moc"
