// What the user feels in the main window, measured from outside the program: the real program
// runs as its own process on the X display, driven by real keys (the XTEST extension, as a
// keyboard sends them) and watched as a window manager and a compositor see it: its paints as
// the X server's DAMAGE extension reports them, and its answers to _NET_WM_PING, one ping after
// another (the longest wait for an answer is the longest time the window could not react).
// Each action runs from its key to the last paint of the firm list's area before it paused
// (50 ms without a paint there, the process idle: the card its timer fills 100 ms later is not
// part of it), and on until the window fell quiet (250 ms without a paint, the process idle);
// every figure is printed beside its goal. Actions: quick search Enter to painted, beside the bare LIKE scan; Esc back to the
// full list (its first screen); Page Down through the list, Home and End; type-ahead; rubric
// change on the rubric tab.
//
//   bench_feel DIR            an installation (vestgrad-makedata --firms 500000 DIR), or
//   bench_feel --firms N      a sample installation of N firms made here (default 200000)
//
// The list's area is found from outside: what a Page Down in it paints at once. What the window paints while nobody touches it (a banner's fade) is watched first and
// left out. The header's count cannot be read from outside; the statements' rows are checked
// against the bare side instead. Without a display the benchmark starts itself under xvfb-run.

#include "data/cp1251.h"
#include "support/barelike.h"
#include "support/benchkit.h"
#include "support/display.h"
#include "support/outsidewatch.h"
#include "support/programfolder.h"
#include "support/scale.h"
#include "support/startedprogram.h"
#include "support/xinput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

using namespace vg::bench;

constexpr double kFirstScreenGoalMs = 50;
constexpr int kRuns = 5;
constexpr int kPageDowns = 40;
// The list's outcome is painted once the list has paused this long with the program idle; the
// card's timer (100 ms) comes later.
constexpr double kPauseMs = 50;

struct Series {
    std::vector<double> painted, silence;
    bool ok = true;
    // `mayStay`: the outcome may leave the list as it was (nothing to paint).
    void add(const OutsideWatch::Felt& f, bool mayStay = false) {
        painted.push_back(f.last >= 0 ? f.last : 0);
        silence.push_back(f.silence);
        ok = ok && f.ended && (f.last >= 0 || mayStay);
    }
    void addAll(const Series& s) {
        painted.insert(painted.end(), s.painted.begin(), s.painted.end());
        silence.insert(silence.end(), s.silence.begin(), s.silence.end());
        ok = ok && s.ok;
    }
    double worst(const std::vector<double>& v) const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
    double worstSilence() const { return worst(silence); }
};

void printSeries(const char* what, const Series& s) {
    std::printf("%s: to painted median %.1f ms (worst %.1f); longest ping median %.1f ms, worst %.1f ms%s\n", what,
                median(s.painted), s.worst(s.painted), median(s.silence), s.worstSilence(),
                s.ok ? "" : " (NOT ALL PAINTED)");
    std::fflush(stdout);
}

QString text(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* st = nullptr;
    QString v;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = vg::data::fromCp1251(QByteArrayView(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                                                sqlite3_column_bytes(st, 0)));
    sqlite3_finalize(st);
    return v;
}

} // namespace

int main(int argc, char** argv) {
    reexecUnderXvfb(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString installation = installationFor(app.arguments(), work, 200000);
    const QString program = qEnvironmentVariable("VG_PROGRAM", QStringLiteral(VG_PROGRAM));
    const QString folder = work.filePath(QStringLiteral("program"));
    if (!makeProgramFolder(installation, folder, program)) {
        std::fprintf(stderr, "bench_feel: cannot make the program's folder from %s and %s\n",
                     qPrintable(installation), qPrintable(program));
        return 2;
    }
    const QString dataFile = QDir(folder).filePath(QStringLiteral("Data.dat"));
    sqlite3* bare = nullptr;
    sqlite3_open_v2(dataFile.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    registerBareLike(bare);
    tuneBare(bare, dataFile);
    const qint64 firms = firmCount(dataFile);

    // A fragment from the list itself, other than the fixed ones; the largest rubric.
    QString middle;
    for (int part = 2; part < 20 && (middle.isEmpty() || middle.startsWith(QStringLiteral("СТРОЙ")) ||
                                     middle.startsWith(QStringLiteral("МАСТ")));
         ++part)
        middle = text(bare, QStringLiteral("SELECT NAME FROM FIRM ORDER BY NAME LIMIT 1 OFFSET %1")
                                .arg(std::max<qint64>(0, firms / part - 1))
                                .toLatin1())
                     .left(4);
    // Nothing found leaves the focus in the search box; a search that finds takes it to the list.
    const QStringList fragments{QStringLiteral("СТРОЙ"), QStringLiteral("МАСТ"), QStringLiteral("ЪЪЫЫЩ"), middle};
    const QString letters = middle.left(3);

    Display display;
    if (!display.ok()) {
        std::fprintf(stderr, "bench_feel: no X display\n");
        return 2;
    }
    Keyboard keys(display.connection(), display.root(), fragments.join(QString()) + QStringLiteral("ЯЯЯЯ"));
    if (!keys.ok()) {
        std::fprintf(stderr, "bench_feel: no XTEST extension, or no free key for a character\n");
        return 2;
    }
    std::printf("installation %s: %lld firms (Data.dat %.0f MiB); program %s; cores %d\n", qPrintable(installation),
                firms, double(QFileInfo(dataFile).size()) / 1048576, qPrintable(program),
                QThread::idealThreadCount());
    std::fflush(stdout);

    const std::unique_ptr<StartedProgram> started =
        startAndSettle(display, folder, work.filePath(QStringLiteral("data")),
                       {QRegularExpression(QStringLiteral("substring index of \\d+ firms")),
                        QRegularExpression(QStringLiteral("suggestions of \\d+ words"))},
                       "bench_feel");
    if (!started)
        return 1;
    OutsideWatch& watch = *started->watch;
    std::printf("main window mapped %.0f ms after exec; the substring index and the suggestions in the log after "
                "%.0f ms\n",
                started->mappedMs, started->loggedMs);

    // The firm list has the focus at start. Its area is what a Page Down paints at once,
    // before the card's timer runs.
    const OutsideWatch::Felt page = watch.act([&] { keys.key(keysym::PageDown); });
    Rect list;
    for (const OutsideWatch::Paint& p : page.paints)
        if (p.at - page.paints.front().at <= 5)
            list = list.united(p.rect);
    watch.act([&] { keys.key(keysym::Home); });
    if (list.empty()) {
        std::fprintf(stderr, "bench_feel: a Page Down in the list painted nothing\n");
        return 1;
    }
    std::printf("the list's area %dx%d at %d,%d\n", list.w, list.h, list.x, list.y);
    watch.watchPart(list, kPauseMs);

    // Quick search: the fragment typed into the search box, Enter to the result painted, Esc
    // back to the full list. Each search alternates with the bare LIKE scan (A B B A ...).
    bool inBox = false;
    Series searchAll, cancelAll;
    std::vector<double> ratios;
    for (const QString& fragment : fragments) {
        Series search, cancel;
        std::vector<double> scans, pairRatios;
        std::size_t bareRows = 0;
        const QByteArray pattern = vg::data::toCp1251(u'%' + fragment + u'%');
        const auto scan = [&] { scans.push_back(bareList(bare, kBareQuickSearchSql, pattern, &bareRows)); };
        for (int run = 0; run < kRuns; ++run) {
            if (!inBox)
                watch.act([&] { keys.key(keysym::Return); }); // from the list to the box
            watch.act([&] {
                keys.key('a', true);
                keys.type(fragment);
            });
            watch.act([&] { keys.key(keysym::Escape); }); // the suggestions closed: the list as it was
            if (run % 2)
                scan();
            const OutsideWatch::Felt s = watch.act([&] { keys.key(keysym::Return); });
            search.add(s);
            if (run % 2 == 0)
                scan();
            pairRatios.push_back((s.last >= 0 ? s.last : 0) / std::max(scans.back(), 1e-6));
            // Esc in the list, or on the button when nothing was found; the box takes the focus
            // back only from nothing found.
            cancel.add(watch.act([&] { keys.key(keysym::Escape); }));
            inBox = bareRows == 0;
        }
        printSeries(qPrintable(QStringLiteral("quick search \"%1\" (bare %2 rows), Enter").arg(fragment).arg(bareRows)),
                    search);
        std::printf("  bare LIKE scan median %.1f ms; Enter to painted / bare scan, median of pairs %.2f\n",
                    median(scans), median(pairRatios));
        printSeries("  Esc back to the full list", cancel);
        ratios.push_back(median(pairRatios));
        searchAll.addAll(search);
        cancelAll.addAll(cancel);
    }

    // Page Down from the top, each step painted before the next; then Home and End.
    Series pages, jumps;
    watch.act([&] { keys.key(keysym::Home); });
    for (int i = 0; i < kPageDowns; ++i)
        pages.add(watch.act([&] { keys.key(keysym::PageDown); }, 150));
    printSeries(qPrintable(QStringLiteral("Page Down in the full list (%1 pages)").arg(kPageDowns)), pages);
    for (int run = 0; run < kRuns; ++run) {
        jumps.add(watch.act([&] { keys.key(keysym::Home); }), run == 0); // the first: at the top already
        jumps.add(watch.act([&] { keys.key(keysym::End); }));
    }
    printSeries("Home and End in the full list", jumps);

    // Type-ahead in the full list: a name's first letters, and letters that match nothing.
    Series typeAhead;
    for (const QString& typed : {letters, QStringLiteral("ЯЯЯЯ")}) {
        for (int run = 0; run < kRuns; ++run) {
            watch.act([&] {
                keys.key(keysym::Escape); // ends the type-ahead left by the run before
                keys.key(keysym::Home);
            });
            typeAhead.add(watch.act([&] { keys.type(typed); }), true); // nothing found stays
        }
    }
    watch.act([&] { keys.key(keysym::Escape); });
    printSeries(qPrintable(QStringLiteral("type-ahead \"%1\" and \"ЯЯЯЯ\"").arg(letters)), typeAhead);

    // Rubric change: Down and Up in the rubric list, each to the window's last paint (the
    // rubric's firms, after the rubric list's own 200 ms timer).
    watch.watchPart({}, 0);
    watch.act([&] { keys.key(keysym::Tab, true); });
    Series rubric;
    watch.act([&] { keys.key(keysym::Down); });
    for (int run = 0; run < 2 * kRuns; ++run)
        rubric.add(watch.act([&] { keys.key(run % 2 ? keysym::Down : keysym::Up); }));
    printSeries("rubric change (Up and Down in the rubric list)", rubric);
    started->process.end();

    Series wholeRun;
    for (const Series* s : {&searchAll, &cancelAll, &pages, &jumps, &typeAhead, &rubric})
        wholeRun.addAll(*s);
    const ScaleGoals goals = goalsFor(firms);
    std::printf("\nGoals (%lld firms, those of %s; key to the list's last paint and pings, from outside the "
                "process):\n",
                firms, goals.size);
    printGoal("quick search, Enter to painted (median over the fragments)", median(searchAll.painted), "ms",
              goals.searchMs, false);
    printGoal("Esc to the full list's first screen painted", median(cancelAll.painted), "ms", kFirstScreenGoalMs);
    printGoal("longest ping: quick search", searchAll.worstSilence(), "ms", goals.silenceMs);
    printGoal("longest ping: back to the full list", cancelAll.worstSilence(), "ms", goals.silenceMs);
    printGoal("longest ping: rubric change", rubric.worstSilence(), "ms", goals.silenceMs);
    printGoal("longest ping: Page Down, Home, End", std::max(pages.worstSilence(), jumps.worstSilence()), "ms",
              goals.silenceMs);
    printGoal("longest ping: type-ahead", typeAhead.worstSilence(), "ms", goals.silenceMs);
    std::printf("     quick search, Enter to painted over the bare LIKE scan: %.2f (worst fragment's median "
                "ratio; the statement's own ratio in bench_query)\n",
                *std::max_element(ratios.begin(), ratios.end()));
    std::printf("     every action painted and the window quiet after it: %s\n", wholeRun.ok ? "yes" : "NO");
    sqlite3_close(bare);
    return 0;
}
