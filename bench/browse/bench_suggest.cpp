// The search box's suggestions as the user types them, measured from outside the program: the
// real program runs as its own process on the X display, the keys come through the XTEST
// extension as a keyboard sends them, and for every keystroke from the second character the
// time from the key sent to the window painted with the list under the box (the X server's
// DAMAGE reports: the last rectangle the program put on its window before it fell quiet), and
// the longest wait for an answer to the window manager's _NET_WM_PING meanwhile. Texts: name
// words, a rubric with a street, a typo, the Latin layout and a phone number taken from the
// installation. Also when the index was ready and its size, as the program's log tells them.
//
//   bench_suggest DIR [RUNS]          an installation (vestgrad-makedata --firms 500000 DIR)
//   bench_suggest --firms N [RUNS]    a sample installation of N firms made here (default 200000)
//
// Each run is a fresh process; the figures are over all keystrokes of all runs. The list is a
// child of the main window, so its paint is a paint of that window; what the window paints
// while nobody touches it (a banner's fade, the text cursor's blink) is left out. Without a display
// the benchmark starts itself under xvfb-run.

#include "data/cp1251.h"
#include "data/keyboardlayout.h"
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

constexpr double kMedianGoalMs = 30.0;
constexpr double kWorstGoalMs = 50.0;
constexpr double kPingGoalMs = 16.0;

QString value(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    QString v;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = vg::data::fromCp1251(QByteArrayView(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                                                sqlite3_column_bytes(st, 0)));
    sqlite3_finalize(st);
    return v;
}

QString firstWord(const QString& name) {
    for (const QString& w : name.split(u' ', Qt::SkipEmptyParts))
        if (w.size() >= 5 && std::all_of(w.begin(), w.end(), [](QChar c) { return c.isLetter(); }))
            return w;
    return {};
}

// What a user types: words of firm names taken across the directory, a rubric with a street,
// a typo, the other layout, a phone number, and two short beginnings.
QStringList textsOf(sqlite3* db, qint64 firms) {
    QStringList texts;
    for (int part = 2; part <= 9; ++part) {
        const QByteArray sql = QStringLiteral("SELECT NAME FROM FIRM ORDER BY ID LIMIT 1 OFFSET %1")
                                   .arg(firms * part / 11)
                                   .toLatin1();
        const QString w = firstWord(value(db, sql.constData()));
        if (!w.isEmpty())
            texts << w.left(12);
    }
    const QString rubric = firstWord(value(db, "SELECT NAME FROM ACTIVITY ORDER BY ID LIMIT 1 OFFSET 7"));
    const QString street = firstWord(value(db, "SELECT NAME FROM STREET ORDER BY ID LIMIT 1 OFFSET 3"));
    if (!rubric.isEmpty() && !street.isEmpty())
        texts << (rubric.left(7) + u' ' + street.left(6));
    if (!texts.isEmpty() && texts.first().size() >= 6) {
        QString typo = texts.first();
        std::swap(typo[2], typo[3]);
        texts << typo << vg::data::otherKeyboardLayout(texts.first().toLower());
    }
    texts << value(db, "SELECT NAME FROM Phone LIMIT 1 OFFSET 1000");
    texts << QStringLiteral("ооо") << QStringLiteral("ма");
    return texts;
}

struct Keystroke {
    QString typed;      // the text with this key
    double painted = 0; // key sent to the last paint
    double silence = 0; // longest wait for a ping meanwhile
    bool list = false;  // a paint as tall as two entries: the list drawn
};

} // namespace

int main(int argc, char** argv) {
    reexecUnderXvfb(argc, argv);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const int runs = takeRunCount(args, 3);
    QTemporaryDir work;
    const QString installation = installationFor(args, work, 200000);
    const QString program = qEnvironmentVariable("VG_PROGRAM", QStringLiteral(VG_PROGRAM));
    const QString folder = work.filePath(QStringLiteral("program"));
    if (!makeProgramFolder(installation, folder, program)) {
        std::fprintf(stderr, "bench_suggest: cannot make the program's folder from %s and %s\n",
                     qPrintable(installation), qPrintable(program));
        return 2;
    }
    const QString dataFile = QDir(installation).filePath(QStringLiteral("Data.dat"));
    const qint64 firms = firmCount(dataFile);
    sqlite3* db = nullptr;
    sqlite3_open_v2(dataFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QStringList texts = textsOf(db, firms);
    sqlite3_close(db);

    Display display;
    if (!display.ok()) {
        std::fprintf(stderr, "bench_suggest: no X display\n");
        return 2;
    }
    Keyboard keys(display.connection(), display.root(), texts.join(QString()));
    if (!keys.ok()) {
        std::fprintf(stderr, "bench_suggest: no XTEST extension, or no free key for a character\n");
        return 2;
    }
    std::printf("installation %s: %lld firms (Data.dat %.0f MiB); program %s; cores %d; %d fresh starts\n",
                qPrintable(installation), firms, double(QFileInfo(dataFile).size()) / 1048576, qPrintable(program),
                QThread::idealThreadCount(), runs);
    std::fflush(stdout);

    std::vector<Keystroke> all;
    std::vector<double> readyMs;
    QString sizes;
    static const QRegularExpression suggestionsLine(QStringLiteral("suggestions of (\\d+) words, (\\d+) KiB"));
    static const QRegularExpression indexLine(QStringLiteral("substring index of \\d+ firms, (\\d+) KiB"));
    for (int run = 0; run < runs; ++run) {
        const std::unique_ptr<StartedProgram> started = startAndSettle(
            display, folder, work.filePath(QStringLiteral("data")), {suggestionsLine}, "bench_suggest");
        if (!started)
            return 1;
        OutsideWatch& watch = *started->watch;
        readyMs.push_back(started->loggedMs);
        const QRegularExpressionMatch m = suggestionsLine.match(started->log);
        const QRegularExpressionMatch im = indexLine.match(started->log);
        sizes = QStringLiteral("suggestions %1 words, %2 MiB; substring index %3 MiB")
                    .arg(m.captured(1))
                    .arg(m.captured(2).toDouble() / 1024, 0, 'f', 1)
                    .arg(im.captured(1).toDouble() / 1024, 0, 'f', 1);
        // The firm list has the focus; Enter takes it to the search box.
        watch.act([&] { keys.key(keysym::Return); });
        for (const QString& text : texts) {
            watch.act([&] {
                keys.key('a', true);
                keys.key(keysym::BackSpace);
            });
            std::vector<Keystroke> these;
            for (int i = 0; i < text.size(); ++i) {
                const OutsideWatch::Felt f = watch.act([&] { keys.type(QString(text[i])); });
                if (i == 0)
                    continue;
                Keystroke k;
                k.typed = text.left(i + 1);
                k.painted = f.last >= 0 ? f.last : 0;
                k.silence = f.silence;
                k.list = std::any_of(f.paints.begin(), f.paints.end(),
                                     [](const OutsideWatch::Paint& p) { return p.rect.h >= 40; });
                if (!f.ended)
                    std::fprintf(stderr, "bench_suggest: the window did not fall quiet after a key of \"%s\"\n",
                                 qPrintable(text));
                these.push_back(k);
            }
            watch.act([&] { keys.key(keysym::Escape); });
            if (these.empty())
                continue;
            const auto worst = std::max_element(these.begin(), these.end(), [](auto& a, auto& b) {
                return a.painted < b.painted;
            });
            const auto ping = std::max_element(these.begin(), these.end(), [](auto& a, auto& b) {
                return a.silence < b.silence;
            });
            const int lists = int(std::count_if(these.begin(), these.end(), [](auto& k) { return k.list; }));
            std::printf("run %d \"%s\": %zu keystrokes, painted worst %.1f ms (at \"%s\"), last %.1f ms; longest "
                        "ping %.1f ms; %d with the list drawn\n",
                        run + 1, qPrintable(text), these.size(), worst->painted, qPrintable(worst->typed),
                        these.back().painted, ping->silence, lists);
            std::fflush(stdout);
            all.insert(all.end(), these.begin(), these.end());
        }
        started->process.end();
    }
    std::vector<double> painted, silence;
    for (const Keystroke& k : all) {
        painted.push_back(k.painted);
        silence.push_back(k.silence);
    }
    std::printf("%s; suggestions in the log %.0f ms after exec (median of %d starts)\n", qPrintable(sizes),
                median(readyMs), runs);
    std::printf("%zu keystrokes at %lld firms, %d starts (key sent by XTEST to the window's last paint, "
                "from outside the process)\n",
                painted.size(), firms, runs);
    std::vector<double> sorted = painted, pings = silence;
    std::sort(sorted.begin(), sorted.end());
    std::sort(pings.begin(), pings.end());
    std::printf("95th percentile: painted %.1f ms, ping %.1f ms (the worst on a shared machine is mostly its "
                "scheduler)\n",
                sorted[sorted.size() * 95 / 100], pings[pings.size() * 95 / 100]);
    printGoal("keystroke to suggestions painted, median", median(painted), "ms", kMedianGoalMs, false);
    printGoal("keystroke to suggestions painted, worst", *std::max_element(painted.begin(), painted.end()), "ms",
              kWorstGoalMs, false);
    printGoal("longest wait for a ping while typing", *std::max_element(silence.begin(), silence.end()), "ms",
              kPingGoalMs);
    return 0;
}
