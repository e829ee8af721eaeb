// The advanced search through its dialog and the firm list, side by side with a bare loop over
// the SQLite C API running the same statement with the same bound values.
//
//   bench_search DIR            an installation (vestgrad-makedata DIR --firms 200000), or
//   bench_search --firms N      a sample installation of N firms made here (default 200000)
//
// Three searches: the rubric with the most firms; the street with the most addresses and
// its most frequent house number; a name fragment "В любом месте" (names and notes).

#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "browse/searchbar.h"
#include "browse/searchform.h"
#include "browse/searchquery.h"
#include "browse/typeahead.h"
#include "data/connection.h"
#include "data/cp1251.h"
#include "data/query.h"
#include "support/barelike.h"
#include "support/benchkit.h"
#include "support/firmlist.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using vg::bench::ms;

// The statement with its values bound by name, read by the bare loop.
double bareLoop(sqlite3* db, const vg::browse::SearchStatement& s, std::size_t* rows) {
    vg::bench::BareParams params;
    for (const auto& [name, value] : s.params)
        params.emplace_back(":" + name.toLatin1(), vg::data::toCp1251(value));
    return vg::bench::bareList(db, s.sql.toUtf8(), params, rows);
}

qint64 integer(vg::data::Connection& base, const QString& sql) {
    vg::data::Query q(base);
    q.setSql(sql);
    q.run();
    return q.eof() ? 0 : q.integerAt(1, 0);
}

int indexOfValue(const QComboBox* combo, qint64 id) {
    for (int i = 1; i < combo->count(); ++i)
        if (combo->itemData(i).value<qint64>() == id)
            return i;
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir work;
    const QString source = vg::bench::installationFor(args, work, 200000);
    const QString path = work.filePath(QStringLiteral("Data.dat"));
    if (!QFile::copy(QDir(source).filePath(QStringLiteral("Data.dat")), path)) {
        std::fprintf(stderr, "bench_search: no Data.dat in %s\n", qPrintable(source));
        return 2;
    }
    std::printf("cores: %d\n", QThread::idealThreadCount());

    vg::data::Connection base(QStringLiteral("BaseOrt"));
    base.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    base.setDatabaseFile(path);
    sqlite3* bare = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &bare, SQLITE_OPEN_READWRITE, nullptr);
    vg::bench::registerBareLike(bare);
    vg::bench::tuneBare(bare, path);

    vg::browse::TypeAheadState typeAhead;
    vg::browse::FirmsTab tab(base, typeAhead);
    tab.resize(900, 600);
    tab.openList();
    vg::bench::waitForList(tab);
    const int allFirms = tab.grid()->rowCount();
    vg::browse::SearchForm form(base, tab, &tab);
    QElapsedTimer fill;
    fill.start();
    form.fillLists();
    std::printf("firms: %d; lists filled in %.1f ms (%d streets, %d rubrics)\n", allFirms, ms(fill),
                form.streetsCombo()->count() - 1, form.activitysCombo()->count() - 1);

    const qint64 rubric = integer(base, QStringLiteral("SELECT ACTIVITY_ID FROM ADDRESS_ACTIVITY GROUP BY "
                                                       "ACTIVITY_ID ORDER BY count(*) DESC LIMIT 1"));
    const qint64 street = integer(base, QStringLiteral("SELECT STREET_ID FROM ADDRESS WHERE CITY_ID = 1 "
                                                       "GROUP BY STREET_ID ORDER BY count(*) DESC LIMIT 1"));
    const qint64 house = integer(base, QStringLiteral("SELECT BUILDING_NUMBER FROM ADDRESS WHERE STREET_ID = %1 "
                                                      "AND BUILDING_NUMBER > 0 GROUP BY BUILDING_NUMBER "
                                                      "ORDER BY count(*) DESC LIMIT 1")
                                              .arg(street));
    const QString fragment = tab.grid()->nameAt(allFirms / 2).left(4);

    struct Case {
        const char* title;
        std::function<void()> set;
    };
    const auto clear = [&] { form.clearCriteria(); };
    const Case cases[] = {
        {"rubric", [&] { form.activitysCombo()->setCurrentIndex(indexOfValue(form.activitysCombo(), rubric)); }},
        {"street and house",
         [&] {
             form.streetsCombo()->setCurrentIndex(indexOfValue(form.streetsCombo(), street));
             form.homeEdit()->setText(QString::number(house));
         }},
        {"name anywhere",
         [&] {
             form.findChild<QRadioButton*>(QStringLiteral("RzRadioButton2"))->setChecked(true);
             form.nameEdit()->setText(fragment);
         }},
    };
    for (const Case& c : cases) {
        clear();
        c.set();
        const vg::browse::SearchStatement statement = vg::browse::buildSearchStatement(form.criteria());
        int rows = 0;
        std::size_t bareRows = 0;
        // The search starts by dropping the full list it replaces; that is timed apart, as
        // the bare loop holds no list before it.
        std::vector<double> dropTimes;
        const vg::bench::Paired p = vg::bench::measurePaired(
            7,
            [&] {
                QElapsedTimer t;
                t.start();
                tab.queryMain().close();
                dropTimes.push_back(ms(t));
                t.restart();
                form.runSearch();
                vg::bench::waitForSearch(tab);
                rows = tab.grid()->rowCount();
                const double elapsed = ms(t);
                tab.cancelSearch();
                vg::bench::waitForSearch(tab);
                return elapsed;
            },
            [&] { return bareLoop(bare, statement, &bareRows); });
        std::printf("%s: %d rows (bare %zu); dropping the full list before it %.1f ms (median)\n", c.title,
                    rows, bareRows, vg::bench::median(dropTimes));
        vg::bench::printPaired(c.title, p);
    }
    std::printf("(fragment \"%s\", rubric %lld, street %lld, house %lld)\n", qPrintable(fragment), rubric,
                street, house);
    sqlite3_close(bare);
    return 0;
}
