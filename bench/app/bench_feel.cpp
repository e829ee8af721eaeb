// What the user feels in the main window: each action from the user's key or click to the
// window painted with its outcome, and the longest silence of the GUI thread meanwhile (a
// 5 ms ping timer on it), with every figure beside its goal. The window is the program's own
// main window on an X display, driven through its widgets by their object names.
//
//   bench_feel DIR            an installation (vestgrad-makedata DIR --firms 500000), or
//   bench_feel --firms N      a sample installation of N firms made here (default 200000)
//
// The installation is copied to a temporary program folder (databases and settings copied,
// the rest linked), so nothing of it changes. Without a display the benchmark starts itself
// under xvfb-run.

#include "app/applicationsetup.h"
#include "app/mainwindow.h"
#include "app/vgapplication.h"
#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "data/cp1251.h"
#include "support/barelike.h"
#include "support/benchkit.h"
#include "support/display.h"
#include "support/firmlist.h"
#include "support/programfolder.h"
#include "support/scale.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

constexpr double kFirstScreenGoalMs = 50;
constexpr int kRuns = 5;

using vg::browse::ListGrid;
using vg::bench::median;

// The clock, the ping and the window's paints, watched from the GUI thread.
class Watch : public QObject {
public:
    explicit Watch(QWidget* window) : window_(window) {
        clock_.start();
        ping_.setTimerType(Qt::PreciseTimer);
        ping_.setInterval(5);
        connect(&ping_, &QTimer::timeout, this, [this] { beat(); });
        ping_.start();
        window->installEventFilter(this);
    }
    double now() const { return vg::bench::ms(clock_); }

    struct Outcome {
        double painted = 0; // from the action to the first paint that shows its outcome
        double silence = 0; // the GUI thread's longest gap meanwhile
        bool ok = false;
    };

    // Runs `action` in the event loop and waits until `done()` holds and a paint of the
    // window has completed after it.
    Outcome act(const std::function<void()>& action, const std::function<bool()>& done,
                double timeoutMs = 120000) {
        done_ = done;
        ++actions_;
        doneAt_ = -1;
        paintedAt_ = -1;
        longest_ = 0;
        const double start = now();
        last_ = start;
        QEventLoop loop;
        loop_ = &loop;
        QTimer::singleShot(0, this, [&] {
            action();
            beat();
        });
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(int(timeoutMs));
        loop.exec();
        loop_ = nullptr;
        Outcome o;
        o.ok = paintedAt_ >= 0;
        o.painted = (o.ok ? paintedAt_ : now()) - start;
        o.silence = std::max(longest_, now() - last_);
        return o;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window's repaint, run here so that its end is known; it is the same work.
        if (watched != window_ || event->type() != QEvent::UpdateRequest)
            return false;
        const bool showsOutcome = loop_ && paintedAt_ < 0 && (doneAt_ >= 0 || (done_ && done_()));
        if (showsOutcome && doneAt_ < 0)
            doneAt_ = now();
        static_cast<QObject*>(window_)->event(event);
        beat();
        if (showsOutcome) {
            paintedAt_ = now();
            loop_->quit();
        }
        return true;
    }

private:
    void beat() {
        const double t = now();
        longest_ = std::max(longest_, t - last_);
        last_ = t;
        if (!loop_ || doneAt_ >= 0 || !done_ || !done_())
            return;
        doneAt_ = t;
        // An outcome that leaves the screen as it was needs no paint.
        QTimer::singleShot(100, this, [this, action = actions_] {
            if (loop_ && actions_ == action && paintedAt_ < 0) {
                paintedAt_ = doneAt_;
                loop_->quit();
            }
        });
    }

    QWidget* window_;
    QElapsedTimer clock_;
    QTimer ping_;
    QEventLoop* loop_ = nullptr;
    int actions_ = 0; // which act() a delayed check belongs to
    std::function<bool()> done_;
    double doneAt_ = -1, paintedAt_ = -1, last_ = 0, longest_ = 0;
};

template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) {
        std::fprintf(stderr, "bench_feel: no %s in the window\n", name);
        std::exit(2);
    }
    return c;
}

// The count in a list's header, "... (N)"; -1 without one.
int headerCount(const ListGrid* grid) {
    static const QRegularExpression count(QStringLiteral("\\((\\d+)\\)\\s*$"));
    const QString h = grid->model() ? grid->model()->headerData(0, Qt::Horizontal).toString() : QString();
    const QRegularExpressionMatch m = count.match(h);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

qint64 scalar(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const qint64 v = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    return v;
}

struct Series {
    std::vector<double> painted, silence;
    bool ok = true;
    void add(const Watch::Outcome& o) {
        painted.push_back(o.painted);
        silence.push_back(o.silence);
        ok = ok && o.ok;
    }
    double worstSilence() const { return silence.empty() ? 0 : *std::max_element(silence.begin(), silence.end()); }
};

void printSeries(const char* what, const Series& s) {
    std::printf("%s: to painted median %.1f ms; longest silence median %.1f ms, worst %.1f ms%s\n", what,
                median(s.painted), median(s.silence), s.worstSilence(), s.ok ? "" : " (TIMED OUT)");
    std::fflush(stdout);
}

// Letters typed as the keyboard types them (the test library's key clicks know only Latin).
void typeInto(QWidget* w, const QString& letters) {
    for (QChar c : letters) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

int main(int argc, char** argv) {
    vg::bench::reexecUnderXvfb(argc, argv);
    vg::app::VgApplication app(argc, argv);
    vg::app::setUpApplication(app);
    vg::app::VgApplication::setErrorSink(
        [](const QString& m) { std::fprintf(stderr, "bench_feel: error box: %s\n", qPrintable(m)); });
    QTemporaryDir work;
    const QString installation = vg::bench::installationFor(app.arguments(), work, 200000);
    const QString folder = work.filePath(QStringLiteral("program"));
    if (!vg::bench::makeProgramFolder(installation, folder)) {
        std::fprintf(stderr, "bench_feel: cannot copy %s\n", qPrintable(installation));
        return 2;
    }
    sqlite3* bare = nullptr;
    sqlite3_open_v2(QDir(folder).filePath(QStringLiteral("Data.dat")).toUtf8().constData(), &bare,
                    SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    vg::bench::registerBareLike(bare);
    vg::bench::tuneBare(bare, QDir(folder).filePath(QStringLiteral("Data.dat")));
    const int firms = int(scalar(bare, "SELECT COUNT(*) FROM FIRM"));
    std::printf("installation %s: %d firms; platform %s; cores %d\n", qPrintable(installation), firms,
                qPrintable(QGuiApplication::platformName()), QThread::idealThreadCount());
    std::fflush(stdout);

    // Start: from the window's making to the firm list's first screen painted with its count.
    QElapsedTimer startClock;
    startClock.start();
    vg::app::MainWindow window(folder);
    window.setDialogs({[](QWidget*, const QString& d) { std::fprintf(stderr, "start-up error: %s\n", qPrintable(d)); },
                       [](QWidget*, const QString& t) { std::fprintf(stderr, "message: %s\n", qPrintable(t)); },
                       [](QDialog&) {}, {}});
    if (!window.create())
        return 1;
    window.resize(1024, 768);
    Watch watch(&window);
    ListGrid* grid = child<ListGrid>(&window, "Grid_Ort");
    const auto fullListShown = [&] { return headerCount(grid) == firms && grid->rowCount() > 0; };
    const double created = vg::bench::ms(startClock);
    const Watch::Outcome start = watch.act([&] { window.show(); }, fullListShown);
    std::printf("start in this process: window made in %.0f ms, first screen of the firm list painted %.0f ms "
                "after show (%.0f ms in all); longest silence after show %.1f ms%s\n",
                created, start.painted, created + start.painted, start.silence, start.ok ? "" : " (TIMED OUT)");
    std::fflush(stdout);
    vg::browse::FirmsTab& firmsTab = *window.firmsTab();
    vg::bench::waitForList(firmsTab);
    std::printf("  the whole list read %.0f ms after show\n", vg::bench::ms(startClock) - created);
    QTest::qWait(1000); // what the start defers runs out before the actions are timed

    auto* tabs = child<QTabWidget>(&window, "Main_Page_Control");
    auto* edit = child<QLineEdit>(&window, "Find_edit");
    auto* button = child<QAbstractButton>(&window, "Search_Button");
    Series silenceAll;

    // The first screen of the full list, as the firm list asks for it at start.
    Series firstScreen, wholeList;
    for (int run = 0; run < kRuns; ++run) {
        firstScreen.add(watch.act([&] { firmsTab.openList(); }, fullListShown));
        vg::bench::waitForList(firmsTab);
        wholeList.add(watch.act([&] { firmsTab.openList(); },
                                [&] { return fullListShown() && !firmsTab.listLoading(); }));
    }
    printSeries("full list opened, its first screen", firstScreen);
    printSeries("full list opened, read whole", wholeList);

    // Quick search: Enter in the search box to the result painted, then the button back to
    // the full list.
    // A fragment from the list itself, other than the fixed ones.
    QString middle;
    for (int part = 2; part < 20 && (middle.isEmpty() || middle.startsWith(QStringLiteral("СТРОЙ")) ||
                                     middle.startsWith(QStringLiteral("МАСТ")));
         ++part)
        middle = grid->nameAt(std::max(1, grid->rowCount() / part)).left(4);
    // Each search alternates with the bare LIKE scan of the same statement (A B B A ...).
    Series searchAll, cancelAll;
    std::vector<double> ratios;
    for (const QString& fragment :
         {QStringLiteral("СТРОЙ"), QStringLiteral("МАСТ"), middle, QStringLiteral("ЪЪЫЫЩ")}) {
        Series search, cancel;
        std::vector<double> scans, pairRatios;
        int found = -1;
        std::size_t bareRows = 0;
        const QByteArray pattern = vg::data::toCp1251(u'%' + fragment + u'%');
        const auto scan = [&] { scans.push_back(vg::bench::bareList(bare, vg::bench::kBareQuickSearchSql, pattern, &bareRows)); };
        for (int run = 0; run < kRuns; ++run) {
            if (run % 2)
                scan();
            const Watch::Outcome s = watch.act(
                [&] {
                    edit->setFocus();
                    edit->setText(fragment);
                    QTest::keyClick(edit, Qt::Key_Return);
                },
                [&] { return !edit->isEnabled(); }); // found or not, the box is shut on a result
            search.add(s);
            found = headerCount(grid);
            if (run % 2 == 0)
                scan();
            pairRatios.push_back(s.painted / std::max(scans.back(), 1e-6));
            cancel.add(watch.act([&] { button->click(); }, [&] { return edit->isEnabled() && fullListShown(); }));
            vg::bench::waitForList(firmsTab);
        }
        printSeries(qPrintable(QStringLiteral("quick search \"%1\" (%2 found, bare %3), Enter")
                                   .arg(fragment)
                                   .arg(found)
                                   .arg(bareRows)),
                    search);
        std::printf("  bare LIKE scan median %.1f ms; Enter to painted / bare scan, median of pairs %.2f\n",
                    median(scans), median(pairRatios));
        printSeries("  its cancel to the full list", cancel);
        ratios.push_back(median(pairRatios));
        for (double v : search.painted)
            searchAll.painted.push_back(v);
        for (double v : search.silence)
            searchAll.silence.push_back(v);
        for (double v : cancel.painted)
            cancelAll.painted.push_back(v);
        for (double v : cancel.silence)
            cancelAll.silence.push_back(v);
        searchAll.ok = searchAll.ok && search.ok;
        cancelAll.ok = cancelAll.ok && cancel.ok;
    }

    // Scrolling the full list from the top to the end: its scroll bar dragged in steps, each
    // step painted before the next; then Home and End.
    grid->setFocus();
    grid->setCurrentRow(1, false);
    QScrollBar* bar = grid->verticalScrollBar();
    Series scroll;
    QElapsedTimer scrollClock;
    scrollClock.start();
    // The end: the scroll bar at its bottom with the list's last row in view and nothing left to fetch.
    const auto atEnd = [&] {
        const int lastShown = grid->rowAt(grid->viewport()->height() - 1);
        return bar->value() == bar->maximum() && (lastShown < 0 || lastShown + 1 >= grid->model()->rowCount()) &&
               !grid->model()->canFetchMore({});
    };
    int steps = 0;
    for (; steps < 5000 && !atEnd(); ++steps) {
        const int step = std::max(1, bar->maximum() / 200);
        scroll.add(watch.act([&] { bar->setValue(std::min(bar->maximum(), bar->value() + step)); },
                             [] { return true; }));
    }
    const double scrollMs = vg::bench::ms(scrollClock);
    std::printf("scrolling top to end: %d steps in %.0f ms, each painted in median %.1f ms (worst %.1f); longest "
                "silence %.1f ms; last row shown %d of %d\n",
                steps, scrollMs, median(scroll.painted),
                scroll.painted.empty() ? 0 : *std::max_element(scroll.painted.begin(), scroll.painted.end()),
                scroll.worstSilence(), grid->rowAt(grid->viewport()->height() - 1) + 1, firms);
    std::fflush(stdout);
    Series jumps;
    for (int run = 0; run < kRuns; ++run) {
        jumps.add(watch.act([&] { QTest::keyClick(grid, Qt::Key_Home); }, [&] { return grid->currentRow() == 1; }));
        jumps.add(watch.act([&] { QTest::keyClick(grid, Qt::Key_End); },
                            [&] { return grid->currentRow() == grid->rowCount() && grid->rowCount() >= firms; }));
    }
    printSeries("Home and End in the full list", jumps);

    // Type-ahead in the full list: a name's first letters, and letters that match nothing.
    Series typeAhead;
    QString reached;
    for (const QString& letters : {middle.left(3), QStringLiteral("ЯЯЯЯ")}) {
        for (int run = 0; run < kRuns; ++run) {
            QTest::keyClick(grid, Qt::Key_Escape); // ends the type-ahead left by the run before
            QTest::keyClick(grid, Qt::Key_Home);
            typeAhead.add(watch.act([&] { typeInto(grid, letters); }, [] { return true; }));
        }
        if (reached.isEmpty())
            reached = grid->nameAt(grid->currentRow());
    }
    QTest::keyClick(grid, Qt::Key_Escape);
    printSeries(qPrintable(QStringLiteral("type-ahead \"%1\" (reached \"%2\") and \"ЯЯЯЯ\"")
                               .arg(middle.left(3), reached)),
                typeAhead);

    // Rubric change: the two rubrics with the most firms, chosen in turn in the rubric list.
    tabs->setCurrentIndex(1);
    QTest::qWait(200);
    ListGrid* rubrics = child<ListGrid>(&window, "Grid_Activity");
    ListGrid* rubricFirms = child<ListGrid>(&window, "Grid_Firms_Activity");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(bare,
                       "SELECT ACTIVITY_ID FROM ADDRESS_ACTIVITY GROUP BY ACTIVITY_ID ORDER BY count(*) DESC LIMIT 2",
                       -1, &st, nullptr);
    std::vector<int> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(st, 0);
        for (int r = 1; r <= rubrics->rowCount(); ++r)
            if (rubrics->keyAt(r) == id)
                rows.push_back(r);
    }
    sqlite3_finalize(st);
    if (rows.size() == 2 && rubrics->currentRow() == rows[0])
        std::swap(rows[0], rows[1]); // each choice moves the row
    Series rubric;
    for (int run = 0; run < 2 * kRuns && rows.size() == 2; ++run) {
        const int row = rows[std::size_t(run % 2)];
        const QString before = rubricFirms->model()->headerData(0, Qt::Horizontal).toString();
        rubric.add(watch.act([&] { rubrics->setCurrentRow(row, true); },
                             [&] {
                                 return rubricFirms->model()->headerData(0, Qt::Horizontal).toString() != before &&
                                        headerCount(rubricFirms) > 0;
                             }));
    }
    printSeries(qPrintable(QStringLiteral("rubric change (largest rubrics, %1 firms)").arg(headerCount(rubricFirms))),
                rubric);
    tabs->setCurrentIndex(0);

    for (const Series* s : {&firstScreen, &wholeList, &searchAll, &cancelAll, &scroll, &jumps, &typeAhead, &rubric})
        for (double v : s->silence)
            silenceAll.silence.push_back(v);

    const vg::bench::ScaleGoals goals = vg::bench::goalsFor(firms);
    const double kSilenceGoalMs = goals.silenceMs;
    std::printf("\nGoals (%d firms, those of %s):\n", firms, goals.size);
    vg::bench::printGoal("quick search, Enter to painted (median over the fragments)", median(searchAll.painted),
                         "ms", goals.searchMs);
    vg::bench::printGoal("first screen of the full list, request to painted", median(firstScreen.painted), "ms",
                         kFirstScreenGoalMs);
    std::printf("     (the header's count correct when it shows: %s)\n", firstScreen.ok ? "yes" : "NO");
    vg::bench::printGoal("longest GUI silence: full list opened, read whole", wholeList.worstSilence(), "ms",
                         kSilenceGoalMs);
    vg::bench::printGoal("longest GUI silence: quick search", searchAll.worstSilence(), "ms", kSilenceGoalMs);
    vg::bench::printGoal("longest GUI silence: cancel", cancelAll.worstSilence(), "ms", kSilenceGoalMs);
    vg::bench::printGoal("longest GUI silence: rubric change", rubric.worstSilence(), "ms", kSilenceGoalMs);
    vg::bench::printGoal("longest GUI silence: scrolling top to end", std::max(scroll.worstSilence(), jumps.worstSilence()),
                         "ms", kSilenceGoalMs);
    vg::bench::printGoal("longest GUI silence: type-ahead", typeAhead.worstSilence(), "ms", kSilenceGoalMs);
    std::printf("     quick search, Enter to painted over the bare LIKE scan: %.2f (worst fragment's median "
                "ratio; goal <= 0.20 with the substring index, <= 1.10 without; the statement's own ratio in "
                "bench_query)\n",
                *std::max_element(ratios.begin(), ratios.end()));
    std::printf("     (start to window and its silence: bench_window)\n");
    sqlite3_close(bare);
    return 0;
}
