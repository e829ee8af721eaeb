// The real program started as the user starts it: from exec to its main window mapped on the
// X display, the longest silence of its GUI thread from then until the start-up work is done,
// and its resident memory then. Each run is a fresh process; the figures are medians.
//
//   bench_window DIR [RUNS]          an installation (vestgrad-makedata DIR --firms 500000)
//   bench_window --firms N [RUNS]    a sample installation of N firms made here (default 200000)
//
// The program finds its installation beside its executable, so it runs from a folder made as
// the package's launcher makes one: the executable, the databases and the settings copied,
// the rest linked. The first start on that folder is reported apart (it may build what later
// starts reuse). The program logs to a data folder of the benchmark's own, which says when the
// suggestion index was built. Without a display the benchmark starts itself under xvfb-run.
//
// The GUI thread's silence is measured as a window manager measures it: _NET_WM_PING messages
// sent to the main window one after another, each answered by the program's event loop; the
// longest wait for an answer is the longest time the window could not react.

#include "support/benchkit.h"
#include "support/display.h"
#include "support/outsidewatch.h"
#include "support/programfolder.h"
#include "support/programprocess.h"
#include "support/wmping.h"
#include "support/scale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using vg::bench::Display;

constexpr double kMapTimeoutMs = 60000;
constexpr double kSettleTimeoutMs = 30000;


// A "VmRSS:" style line of /proc/PID/status, in MiB.
double statusMiB(pid_t pid, const char* key) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

struct Run {
    bool ok = false;
    double mapped = 0;   // exec to main window mapped
    double settled = 0;  // exec to the process idle
    double silence = 0;  // longest unanswered ping from mapped to settled
    double rssMapped = 0;
    double rss = 0;      // at settled
    double hwm = 0;
    double anon = 0;     // of rss: the process's own memory; the rest is mapped files
    int pings = 0;
    QString suggestions; // the suggestion index's size as the log gives it, when built by then
};

Run startOnce(Display& display, const QString& folder, const QString& dataHome) {
    Run run;
    const double start = vg::bench::nowMs();
    vg::bench::ProgramProcess p = vg::bench::startProgram(folder, dataHome);
    const pid_t pid = p.pid;
    const QByteArray log = (p.log + QStringLiteral(" and ") + p.output).toLocal8Bit();
    const xcb_window_t window = vg::bench::waitForMainWindow(display, p, start, kMapTimeoutMs, &run.mapped);
    if (!window) {
        std::fprintf(stderr, "bench_window: no main window within %.0f s (or the program ended); see %s\n",
                     kMapTimeoutMs / 1000, log.constData());
        p.end();
        return run;
    }
    run.rssMapped = statusMiB(pid, "VmRSS:");

    // Pings one after another until the process has been idle for half a second.
    const long tick = sysconf(_SC_CLK_TCK);
    const double idleWindow = 500;
    const long idleTicks = std::max(1L, long(0.05 * idleWindow / 1000 * double(tick))); // under 5% of one core
    double windowStart = vg::bench::nowMs();
    long windowTicks = vg::bench::cpuTicks(pid);
    uint32_t serial = 0;
    while (vg::bench::nowMs() - start < kSettleTimeoutMs) {
        const double sent = vg::bench::nowMs();
        display.sendPing(window, ++serial);
        bool answered = false;
        while (!answered && vg::bench::nowMs() - start < kSettleTimeoutMs) {
            xcb_generic_event_t* e = display.next(20);
            if (e) {
                answered = display.pingAnswer(e) == serial;
                free(e);
            }
        }
        if (!answered)
            break;
        run.silence = std::max(run.silence, vg::bench::nowMs() - sent);
        ++run.pings;
        usleep(2000);
        if (vg::bench::nowMs() - windowStart >= idleWindow) {
            const long ticks = vg::bench::cpuTicks(pid);
            if (ticks - windowTicks <= idleTicks) {
                run.settled = windowStart - start; // idle since the window began
                break;
            }
            windowStart = vg::bench::nowMs();
            windowTicks = ticks;
        }
    }
    run.rss = statusMiB(pid, "VmRSS:");
    run.hwm = statusMiB(pid, "VmHWM:");
    run.anon = statusMiB(pid, "RssAnon:");
    static const QRegularExpression built(QStringLiteral("suggestions of \\d+ words, (\\d+) KiB"));
    if (const QRegularExpressionMatch m = built.match(QString::fromUtf8(p.logText())); m.hasMatch())
        run.suggestions = QStringLiteral("%1 MiB").arg(m.captured(1).toDouble() / 1024, 0, 'f', 1);
    run.ok = run.settled > 0;
    if (!run.ok)
        std::fprintf(stderr, "bench_window: the program did not settle within %.0f s\n", kSettleTimeoutMs / 1000);
    p.end();
    return run;
}

} // namespace

int main(int argc, char** argv) {
    vg::bench::reexecUnderXvfb(argc, argv);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const int runs = vg::bench::takeRunCount(args, 7);
    QTemporaryDir work;
    const QString installation = vg::bench::installationFor(args, work, 200000);
    const QString program = qEnvironmentVariable("VG_PROGRAM", QStringLiteral(VG_PROGRAM));
    const QString folder = work.filePath(QStringLiteral("program"));
    if (!vg::bench::makeProgramFolder(installation, folder, program)) {
        std::fprintf(stderr, "bench_window: cannot make the program's folder from %s and %s\n",
                     qPrintable(installation), qPrintable(program));
        return 2;
    }
    Display display;
    if (!display.ok()) {
        std::fprintf(stderr, "bench_window: no X display\n");
        return 2;
    }
    const double dataMiB = double(QFileInfo(QDir(installation).filePath(QStringLiteral("Data.dat"))).size()) / 1048576;
    std::printf("installation %s (Data.dat %.0f MiB); program %s; cores %d; %d fresh starts after a first one\n",
                qPrintable(installation), dataMiB, qPrintable(program), QThread::idealThreadCount(), runs);

    const auto report = [](const char* what, const Run& r) {
        std::printf("%s: window mapped %.0f ms, idle at %.0f ms, longest silence %.1f ms (%d pings), "
                    "RSS %.1f MiB at the window, %.1f MiB idle (%.1f of it anonymous, peak %.1f); "
                    "suggestion index %s\n",
                    what, r.mapped, r.settled, r.silence, r.pings, r.rssMapped, r.rss, r.anon, r.hwm,
                    r.suggestions.isEmpty() ? "not built" : qPrintable(r.suggestions));
        std::fflush(stdout);
    };
    const QString dataHome = work.filePath(QStringLiteral("data"));
    const Run first = startOnce(display, folder, dataHome);
    report("first start", first);
    if (!first.ok)
        return 1;
    std::vector<double> mapped, settled, silence, rss, anon;
    for (int i = 0; i < runs; ++i) {
        const Run r = startOnce(display, folder, dataHome);
        report(qPrintable(QStringLiteral("start %1").arg(i + 1)), r);
        if (!r.ok)
            return 1;
        mapped.push_back(r.mapped);
        settled.push_back(r.settled);
        silence.push_back(r.silence);
        rss.push_back(r.rss);
        anon.push_back(r.anon);
    }
    using vg::bench::median;
    const qint64 firms = vg::bench::firmCount(QDir(installation).filePath(QStringLiteral("Data.dat")));
    const vg::bench::ScaleGoals goals = vg::bench::goalsFor(firms);
    std::printf("medians of %d starts (start to idle %.0f ms); %lld firms, the goals of %s:\n", runs,
                median(settled), firms, goals.size);
    vg::bench::printGoal("exec to main window mapped", median(mapped), "ms", goals.windowMs, false);
    vg::bench::printGoal("longest GUI silence, window mapped to idle", median(silence), "ms", goals.silenceMs);
    vg::bench::printGoal("private memory idle (RssAnon)", median(anon), "MiB", goals.anonMiB, false);
    vg::bench::printGoal("resident memory idle (VmRSS)", median(rss), "MiB", goals.rssMiB, false);
    std::printf("worst of %d starts: window %.0f ms, silence %.1f ms, RSS %.1f MiB\n", runs,
                *std::max_element(mapped.begin(), mapped.end()), *std::max_element(silence.begin(), silence.end()),
                *std::max_element(rss.begin(), rss.end()));
    return 0;
}
