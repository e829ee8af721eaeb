// The search box's suggestions as they are typed: for every keystroke from the second
// character, the time from the key event sent to the box until the list under it has painted
// (in the process: the key is sent, the events run until the list's paint event has ended);
// texts of name words, a rubric with a street, a typo, the Latin layout and a phone number
// taken from the installation. Also the time until the index is ready after the tab is shown,
// and its size.
//
//   bench_suggest DIR            an installation (vestgrad-makedata DIR --firms 500000), or
//   bench_suggest --firms N      a sample installation of N firms made here (default 200000)

#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "browse/searchbar.h"
#include "browse/suggestionpopup.h"
#include "browse/typeahead.h"
#include "data/connection.h"
#include "data/keyboardlayout.h"
#include "data/query.h"
#include "data/substringindex.h"
#include "support/benchkit.h"
#include "support/firmlist.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <cstdio>

namespace {

constexpr double kMedianGoalMs = 30.0;
constexpr double kWorstGoalMs = 50.0;

// Notes the end of the list's paint events.
struct PaintWatch : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

QString firstWord(const QString& name) {
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    for (const QString& w : words)
        if (w.size() >= 5 && std::all_of(w.begin(), w.end(), [](QChar c) { return c.isLetter(); }))
            return w;
    return {};
}

QString value(vg::data::Connection& base, const QString& sql) {
    vg::data::Query q(base);
    q.setSql(sql);
    q.run();
    return q.rowCount() > 0 ? q.textAt(1, 0) : QString();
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
    QElapsedTimer built;
    built.start();
    tab.show();
    tab.openList();
    vg::bench::waitForList(tab);
    while (!tab.substringIndex().suggestions())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    const double buildMs = vg::bench::ms(built);
    const int firms = tab.grid()->rowCount();
    const auto index = tab.substringIndex().suggestions();
    std::printf("installation %s: %d firms; index ready %.0f ms after the tab was shown; "
                "suggestions %zu words, %.1f MiB; substring index %.1f MiB\n",
                qPrintable(source), firms, buildMs, index->wordCount(),
                double(tab.substringIndex().suggestionBytes()) / (1 << 20),
                double(tab.substringIndex().memoryBytes()) / (1 << 20));

    QStringList texts;
    for (int part = 2; part <= 9; ++part) {
        const QString w = firstWord(tab.grid()->nameAt(std::max(1, firms * part / 11)));
        if (!w.isEmpty())
            texts << w.left(12);
    }
    const QString rubric = firstWord(value(base, QStringLiteral("SELECT NAME FROM ACTIVITY ORDER BY ID LIMIT 1 OFFSET 7")));
    const QString street = firstWord(value(base, QStringLiteral("SELECT NAME FROM STREET ORDER BY ID LIMIT 1 OFFSET 3")));
    if (!rubric.isEmpty() && !street.isEmpty())
        texts << (rubric.left(7) + u' ' + street.left(6));
    if (!texts.isEmpty() && texts.first().size() >= 6) {
        QString typo = texts.first();
        std::swap(typo[2], typo[3]);
        texts << typo << vg::data::otherKeyboardLayout(texts.first().toLower());
    }
    texts << value(base, QStringLiteral("SELECT NAME FROM Phone LIMIT 1 OFFSET 1000"));
    texts << QStringLiteral("ооо") << QStringLiteral("ма");

    QLineEdit* edit = tab.searchBar()->edit();
    QListWidget* list = tab.suggestionPopup()->list();
    PaintWatch watch;
    list->viewport()->installEventFilter(&watch);
    std::vector<double> times;
    for (const QString& text : texts) {
        edit->clear();
        edit->setFocus();
        std::vector<double> these;
        int shownEntries = 0;
        for (int i = 0; i < text.size(); ++i) {
            watch.painted = false;
            QElapsedTimer clock;
            clock.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(text[i]));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(text[i]));
            QApplication::sendEvent(edit, &release);
            if (i == 0)
                continue;
            while (tab.suggestionPopup()->isShown() && !watch.painted && clock.elapsed() < 1000)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            these.push_back(vg::bench::ms(clock));
            shownEntries = tab.suggestionPopup()->isShown() ? list->count() : 0;
        }
        if (these.empty())
            continue;
        std::printf("\"%s\": %zu keystrokes, worst %.1f ms, last %.1f ms, %d lines shown\n", qPrintable(text),
                    these.size(), *std::max_element(these.begin(), these.end()), these.back(), shownEntries);
        std::fflush(stdout);
        times.insert(times.end(), these.begin(), these.end());
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("%zu keystrokes at %d firms (key sent to the list painted, in the process)\n", times.size(), firms);
    vg::bench::printGoal("keystroke to suggestions painted, median", median, "ms", kMedianGoalMs, false);
    vg::bench::printGoal("keystroke to suggestions painted, worst", times.back(), "ms", kWorstGoalMs, false);
    return 0;
}
