// The firm list, the quick search and the firm card through the browse library, side by side
// with a bare loop over the SQLite C API for the same statements.
//
//   bench_browse DIR            an installation (vestgrad-makedata DIR --firms 200000), or
//   bench_browse --firms N      a sample installation of N firms made here (default 200000)
//
// The directory database is copied to a temporary folder and one firm of 10 addresses with
// 20 phones is added to it for the card.

#include "browse/cardbuilder.h"
#include "browse/cardtree.h"
#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "browse/listmodel.h"
#include "browse/searchbar.h"
#include "browse/typeahead.h"
#include "data/connection.h"
#include "data/cp1251.h"
#include "data/query.h"
#include "support/barelike.h"
#include "support/benchkit.h"
#include "support/firmlist.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

const char* kFullList = "SELECT ID,NAME, HTML_BOOL\nFROM FIRM\nORDER BY NAME ASC";
const char* kFirmCount = "SELECT COUNT(*), '', '' FROM FIRM";
const char* kFirstScreen = "SELECT ID,NAME, HTML_BOOL\nFROM FIRM\nORDER BY NAME ASC LIMIT 40";
const char* kSearch = vg::bench::kQuickSearchSql;
constexpr qint64 kCardFirm = 900000001;

using vg::bench::Figures;
using vg::bench::measure;
using vg::bench::ms;
using vg::bench::Paired;

void addCardFirm(vg::data::Connection& base) {
    QString sql = QStringLiteral("INSERT INTO FIRM (ID, NAME, HTML_BOOL, HTML_PATH, PRIVATE_ID, NOTE_ID) "
                                 "VALUES (%1, 'АААА ЭТАЛОННАЯ КАРТОЧКА', 'False', '', 1, 1);"
                                 "INSERT INTO FIRM_FULL_NAME VALUES (%1, 'Общество с ограниченной "
                                 "ответственностью «Эталон»');"
                                 "INSERT INTO EMAIL VALUES (%1, 'info@etalon.ru');"
                                 "INSERT INTO WWW VALUES (%1, 'www.etalon.ru');"
                                 "INSERT INTO Phone_Note VALUES (%1, 'бухгалтерия');")
                      .arg(kCardFirm);
    for (int a = 0; a < 10; ++a) {
        const qint64 address = kCardFirm + a;
        sql += QStringLiteral("INSERT INTO ADDRESS VALUES (%1, %2, (SELECT MIN(ID) FROM STREET), %3, "
                              "'а', '1%3', 'вход со двора', 1);"
                              "INSERT INTO ADDRESS_ACTIVITY VALUES (%1, (SELECT MIN(ID) FROM ACTIVITY), 'False');"
                              "INSERT INTO Phone VALUES (%1, '(4212) 12-34-%3', %2);"
                              "INSERT INTO Phone VALUES (%1, '8-924-123-45-%3', 0);")
                   .arg(address)
                   .arg(kCardFirm)
                   .arg(10 + a);
    }
    vg::data::Query q(base);
    q.setSql(sql);
    q.run();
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
        std::fprintf(stderr, "bench_browse: no Data.dat in %s\n", qPrintable(source));
        return 2;
    }
    std::printf("cores: %d\n", QThread::idealThreadCount());

    vg::data::Connection base(QStringLiteral("BaseOrt"));
    base.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    base.setDatabaseFile(path);
    addCardFirm(base);

    sqlite3* bare = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &bare, SQLITE_OPEN_READWRITE, nullptr);
    vg::bench::registerBareLike(bare);
    vg::bench::tuneBare(bare, path);

    vg::browse::TypeAheadState typeAhead;
    vg::browse::FirmsTab tab(base, typeAhead);
    tab.resize(900, 600);

    // Full list: the request returns with the first screen and the header's count; the rest
    // may follow from a worker. Against the bare first screen, and the whole list against
    // reading all its rows.
    int rows = 0;
    std::size_t bareRows = 0;
    const Paired screen = vg::bench::measurePaired(
        7,
        [&] {
            vg::bench::waitForList(tab);
            QElapsedTimer t;
            t.start();
            tab.openList();
            return ms(t);
        },
        [&] {
            QElapsedTimer t;
            t.start();
            std::size_t count = 0, shown = 0;
            vg::bench::bareList(bare, kFirmCount, {}, &count);
            vg::bench::bareList(bare, kFirstScreen, {}, &shown);
            return ms(t);
        });
    vg::bench::printPaired("full list's first screen and count against the bare ones (count and 40 rows)", screen);
    const Paired full = vg::bench::measurePaired(
        7,
        [&] {
            QElapsedTimer t;
            t.start();
            tab.openList();
            vg::bench::waitForList(tab);
            rows = tab.grid()->rowCount();
            return ms(t);
        },
        [&] { return vg::bench::bareList(bare, kFullList, {}, &bareRows); });
    std::printf("full list: %d rows (bare %zu)\n", rows, bareRows);
    vg::bench::printPaired("whole full list read against reading all its rows", full);

    // Quick search for the first four letters of the middle firm's name, until its result is
    // in the grid; the cancel back to the full list is not timed.
    const QString fragment = tab.grid()->nameAt(rows / 2).left(4);
    const QByteArray pattern = vg::data::toCp1251(u'%' + fragment + u'%');
    const Paired search = vg::bench::measurePaired(
        7,
        [&] {
            QElapsedTimer t;
            t.start();
            tab.searchBar()->edit()->setText(fragment);
            tab.runSearch();
            vg::bench::waitForSearch(tab);
            rows = tab.grid()->rowCount();
            const double elapsed = ms(t);
            tab.cancelSearch();
            vg::bench::waitForSearch(tab);
            return elapsed;
        },
        [&] { return vg::bench::bareList(bare, kSearch, pattern, &bareRows); });
    std::printf("quick search \"%s\": %d rows (bare %zu)\n", qPrintable(fragment), rows, bareRows);
    vg::bench::printPaired("quick search", search);
    tab.openList();
    vg::bench::waitForList(tab);

    // Type-ahead over the whole list: a letter that leads nowhere scans every row.
    tab.grid()->setCurrentRow(1, false);
    const Figures typing = measure(5, [&] {
        QElapsedTimer t;
        t.start();
        for (QChar c : QStringLiteral("ЯЯЯЯ")) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(tab.grid(), &key);
        }
        const double elapsed = ms(t);
        tab.typeAheadExit();
        typeAhead.text.clear();
        return elapsed;
    });
    std::printf("type-ahead, 4 letters over %d rows: best %.2f ms, median %.2f ms\n",
                tab.grid()->rowCount(), typing.best, typing.median);

    // The card of the firm with 10 addresses and 20 phones.
    int cardRow = 0;
    for (int row = 1; row <= tab.grid()->rowCount() && cardRow == 0; ++row)
        cardRow = tab.grid()->keyAt(row) == kCardFirm ? row : 0;
    tab.grid()->setCurrentRow(cardRow, false);
    const Figures card = measure(50, [&] {
        QElapsedTimer t;
        t.start();
        tab.frame().forgetCardRow();
        tab.readFirm();
        return ms(t);
    });
    std::printf("card of row %d: %lld lines, %lld map entries; best %.2f ms, median %.2f ms "
                "(target < 5 ms)\n",
                cardRow, qint64(tab.infoTree()->lines().size()), qint64(tab.mapAddresses().size()),
                card.best, card.median);
    sqlite3_close(bare);
    return 0;
}
