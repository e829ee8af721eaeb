// The longest silence of the GUI thread while the firm list's quick search runs and while it is
// cancelled, measured by a 5 ms ping timer, next to the same statement read on the GUI thread
// (what a search that blocks the window costs).
//
//   bench_silence DIR            an installation (vestgrad-makedata DIR --firms 200000), or
//   bench_silence --firms N      a sample installation of N firms made here (default 200000)

#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "browse/searchbar.h"
#include "browse/typeahead.h"
#include "data/connection.h"
#include "data/query.h"
#include "support/benchkit.h"
#include "support/firmlist.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr double kGoalMs = 100.0;

// Runs `action` inside an event loop with the ping going, until `finished()` holds; the
// longest gap between two pings (or the start or the end and the nearest ping).
double longestSilence(const std::function<void()>& action, const std::function<bool()>& finished) {
    QElapsedTimer clock;
    QTimer ping;
    ping.setTimerType(Qt::PreciseTimer);
    ping.setInterval(5);
    double last = 0;
    double longest = 0;
    QEventLoop loop;
    QObject::connect(&ping, &QTimer::timeout, [&] {
        const double now = vg::bench::ms(clock);
        longest = std::max(longest, now - last);
        last = now;
        if (finished())
            loop.quit();
    });
    clock.start();
    ping.start();
    QTimer::singleShot(0, [&] {
        action();
        const double now = vg::bench::ms(clock);
        longest = std::max(longest, now - last);
        last = now;
    });
    loop.exec();
    return longest;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir work;
    const QString source = vg::bench::installationFor(app.arguments(), work, 200000);

    vg::data::Connection base(QStringLiteral("BaseOrt"));
    base.setEngineFile(QDir(source).filePath(QStringLiteral("Data.dll")));
    base.setDatabaseFile(QDir(source).filePath(QStringLiteral("Data.dat")));
    vg::browse::TypeAheadState typeAhead;
    vg::browse::FirmsTab tab(base, typeAhead);
    tab.resize(900, 600);
    tab.show();
    tab.openList();
    vg::bench::waitForList(tab);
    const int firms = tab.grid()->rowCount();
    std::printf("installation %s: %d firms; goal: the GUI thread silent at most %.0f ms\n",
                qPrintable(source), firms, kGoalMs);

    QString middle; // a fragment from the list itself, other than the fixed ones
    for (int part = 2; part < 20 && (middle.isEmpty() || middle.startsWith(QStringLiteral("СТРОЙ")) ||
                                     middle.startsWith(QStringLiteral("МАСТ")));
         ++part)
        middle = tab.grid()->nameAt(std::max(1, firms / part)).left(4);
    for (const QString& fragment : {QStringLiteral("СТРОЙ"), QStringLiteral("МАСТ"), middle,
                                    QStringLiteral("ЪЪЫЫЩ")}) {
        std::vector<double> search, cancel, blocking;
        int rows = 0;
        for (int run = 0; run < 3; ++run) {
            // Alternated: the blocking read, then the search through the tab and its cancel.
            blocking.push_back(longestSilence(
                [&] {
                    vg::data::Query q(base);
                    q.setSql(QStringLiteral(
                        "SELECT FIRM.ID, FIRM.NAME, FIRM.HTML_BOOL From FIRM LEFT OUTER JOIN NOTE ON "
                        "(FIRM.NOTE_ID=NOTE.id) Where FIRM.name like :NAME Or NOTE.Name Like :NAME "
                        "Order by FIRM.name asc"));
                    q.setParam(QStringLiteral("NAME"), u'%' + fragment + u'%');
                    q.run();
                },
                [] { return true; }));
            search.push_back(longestSilence(
                [&] {
                    tab.searchBar()->edit()->setText(fragment);
                    tab.runSearch();
                },
                [&] { return !tab.searchRunning(); }));
            vg::bench::waitForList(tab);
            rows = tab.firmSearchEmpty() ? 0 : tab.grid()->rowCount();
            cancel.push_back(longestSilence([&] { tab.cancelSearch(); }, [&] { return !tab.listLoading(); }));
        }
        std::sort(search.begin(), search.end());
        std::sort(cancel.begin(), cancel.end());
        std::sort(blocking.begin(), blocking.end());
        std::printf("quick search \"%s\" (%d rows): longest silence median %.1f ms, worst %.1f ms "
                    "(goal %.0f ms); cancel %.1f ms (goal %.0f ms); the statement on the GUI "
                    "thread %.1f ms\n",
                    qPrintable(fragment), rows, search[1], search.back(), kGoalMs, cancel[1], kGoalMs,
                    blocking[1]);
        std::fflush(stdout);
    }
    return 0;
}
