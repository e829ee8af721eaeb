#pragma once

// The real program started for a benchmark of what the user feels: its own process on the X
// display, its main window given the keyboard's focus, watched from outside (outsidewatch.h)
// until its log tells that the work of its start is done, then until it is idle, and for a
// while untouched, so that what it paints of itself (a banner's fade) is left out later.

#include "support/outsidewatch.h"
#include "support/programprocess.h"
#include "support/wmping.h"

#include <QRegularExpression>
#include <QString>
#include <cstdio>
#include <memory>
#include <vector>

namespace vg::bench {

struct StartedProgram {
    ProgramProcess process;
    xcb_window_t window = 0;
    double mappedMs = 0;  // exec to the main window mapped
    double loggedMs = 0;  // exec to the last of the log's lines
    std::unique_ptr<OutsideWatch> watch;
    QString log;          // the log's text then
};

// Null, with the reason on stderr, when the program did not get so far.
inline std::unique_ptr<StartedProgram> startAndSettle(Display& display, const QString& folder, const QString& dataHome,
                                                      const std::vector<QRegularExpression>& logged,
                                                      const char* who, double timeoutMs = 120000) {
    auto s = std::make_unique<StartedProgram>();
    const double start = nowMs();
    s->process = startProgram(folder, dataHome);
    s->window = waitForMainWindow(display, s->process, start, timeoutMs, &s->mappedMs);
    if (!s->window) {
        std::fprintf(stderr, "%s: no main window; see %s and %s\n", who, qPrintable(s->process.log),
                     qPrintable(s->process.output));
        s->process.end();
        return nullptr;
    }
    // No window manager gives it: the keys go to the window with the focus.
    xcb_set_input_focus(display.connection(), XCB_INPUT_FOCUS_POINTER_ROOT, s->window, XCB_CURRENT_TIME);
    xcb_flush(display.connection());
    s->watch = std::make_unique<OutsideWatch>(display, s->process.pid, s->window);
    if (!s->watch->ok()) {
        std::fprintf(stderr, "%s: the X server has no DAMAGE extension\n", who);
        s->process.end();
        return nullptr;
    }
    const OutsideWatch::Felt waited = s->watch->until(
        [&] {
            s->log = QString::fromUtf8(s->process.logText());
            return std::all_of(logged.begin(), logged.end(),
                               [&](const QRegularExpression& r) { return r.match(s->log).hasMatch(); });
        },
        timeoutMs);
    if (!waited.ended) {
        std::fprintf(stderr, "%s: the log did not tell the start's work done within %.0f s; see %s\n", who,
                     timeoutMs / 1000, qPrintable(s->process.log));
        s->process.end();
        return nullptr;
    }
    s->loggedMs = nowMs() - start;
    s->watch->act([] {}, 500); // what the start left to do
    s->watch->learnIdle(12000); // the banners change every 11 s
    return s;
}

} // namespace vg::bench
