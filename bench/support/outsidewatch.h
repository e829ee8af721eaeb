#pragma once

// What the user feels of a program's window, taken from outside its process: its paints as the
// X server's DAMAGE extension reports them (each rectangle the program puts on the window),
// and its answers to the window manager's _NET_WM_PING, one ping after another (the longest
// wait for an answer is the longest time the window could not react). An action is input sent
// to the window; it has ended when the window has painted nothing for a while and the process
// is idle. Its outcome is painted with the last paint of the part watched (the list an action
// changes) before that part's first pause with the process idle: what a timer of the program
// paints after such a pause (the card it fills 100 ms after the list) is a later outcome.

#include "support/wmping.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <QFile>
#include <QList>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace vg::bench {

inline double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// CPU time of a process (all its threads), in nanoseconds as the scheduler counts them; -1 when
// it is gone.
inline double cpuNs(pid_t pid) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    DIR* d = opendir(tasks.toLocal8Bit().constData());
    if (!d)
        return -1;
    double ns = 0;
    while (const dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        QFile f(tasks + u'/' + QString::fromLatin1(e->d_name) + QStringLiteral("/schedstat"));
        if (f.open(QIODevice::ReadOnly))
            ns += f.readAll().split(' ').first().toDouble();
    }
    closedir(d);
    return ns;
}

// CPU time of a process (all its threads), in clock ticks; -1 when it is gone.
inline long cpuTicks(pid_t pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = f.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLong() + fields[12].toLong() : -1; // utime, stime
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool contains(const Rect& o) const { return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h; }
    bool intersects(const Rect& o) const { return o.x < x + w && x < o.x + o.w && o.y < y + h && y < o.y + o.h; }
    Rect united(const Rect& o) const {
        if (empty())
            return o;
        const int l = std::min(x, o.x), t = std::min(y, o.y);
        return {l, t, std::max(x + w, o.x + o.w) - l, std::max(y + h, o.y + o.h) - t};
    }
    bool operator==(const Rect&) const = default;
};

class OutsideWatch {
public:
    struct Paint {
        double at; // ms since the action's input
        Rect rect;
    };
    struct Felt {
        bool ended = false;     // quiet and idle before the time limit
        double first = -1;      // input to the first paint in the part watched
        double last = -1;       // input to the last one before the quiet
        double silence = 0;     // the longest wait for a ping's answer meanwhile
        int pings = 0;
        std::vector<Paint> paints; // every paint in the part watched
    };

    OutsideWatch(Display& display, pid_t pid, xcb_window_t window)
        : d_(display), c_(display.connection()), pid_(pid), window_(window) {
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_damage_id);
        if (!ext || !ext->present)
            return;
        damageEvent_ = ext->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));
        damage_ = xcb_generate_id(c_);
        xcb_damage_create(c_, damage_, window_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(c_);
        ok_ = true;
        dump_ = std::getenv("VG_BENCH_DAMAGE") != nullptr;
    }
    ~OutsideWatch() {
        if (ok_) {
            xcb_damage_destroy(c_, damage_);
            xcb_flush(c_);
        }
    }
    bool ok() const { return ok_; }
    xcb_window_t window() const { return window_; }

    // The first and the last paint are those within `part` (the whole window when empty);
    // with `pauseMs`, only those before the part's first pause of that long with the process
    // idle (0: all until the window is quiet).
    void watchPart(const Rect& part, double pauseMs = 0) {
        part_ = part;
        pauseMs_ = pauseMs;
    }
    // Paints inside these rectangles never count: what the window paints of itself while
    // nobody touches it (a banner's fade, a caret's blink).
    void ignore(const Rect& r) {
        if (std::none_of(ignored_.begin(), ignored_.end(), [&](const Rect& i) { return i.contains(r); }))
            ignored_.push_back(r);
    }
    // Watches the untouched window for `ms` and ignores what it paints meanwhile.
    std::vector<Rect> learnIdle(double ms) {
        std::vector<Rect> seen;
        const Rect part = part_;
        const double pause = pauseMs_;
        part_ = {};
        pauseMs_ = 0;
        const Felt f = run([] {}, ms, ms, 0);
        part_ = part;
        pauseMs_ = pause;
        for (const Paint& p : f.paints) {
            ignore(p.rect);
            seen.push_back(p.rect);
        }
        return seen;
    }

    // Sends the input and follows the window until it has painted nothing that counts for
    // `quietMs` while the process used under a quarter of a core, or `timeoutMs` passed.
    Felt act(const std::function<void()>& input, double quietMs = 250, double timeoutMs = 60000) {
        return run(input, quietMs, timeoutMs, 0.25);
    }
    // Pings until `done()` holds (looked at between pings) or `timeoutMs` passed.
    Felt until(const std::function<bool()>& done, double timeoutMs) {
        done_ = done;
        Felt f = run([] {}, 1e18, timeoutMs, -1);
        done_ = {};
        return f;
    }

private:
    bool counts(const Rect& r) const {
        if (r.w <= 12)
            return false; // a text cursor's blink
        return std::none_of(ignored_.begin(), ignored_.end(), [&](const Rect& i) { return i.contains(r); });
    }
    bool inPart(const Rect& r) const { return part_.empty() || part_.intersects(r); }

    Felt run(const std::function<void()>& input, double quietMs, double timeoutMs, double busyCores) {
        Felt f;
        const double start = nowMs();
        input();
        double quietFrom = start, pauseFrom = start;
        // The process's CPU time, looked at every 10 ms (not at each paint: that would delay
        // the reading of the paints that follow).
        std::vector<std::pair<double, double>> cpu{{start, cpuNs(pid_)}};
        bool outcome = false;  // the part has paused: its outcome is painted
        uint32_t waiting = 0;  // the serial of the ping in flight
        double sent = 0, answered = start;
        for (;;) {
            const double t = nowMs();
            if (t - start >= timeoutMs)
                break;
            if (!waiting && t - answered >= 2) {
                waiting = ++serial_;
                sent = t;
                d_.sendPing(window_, waiting);
            }
            if (xcb_generic_event_t* e = d_.next(waiting ? 2 : 1)) {
                const double at = nowMs();
                if (d_.pingAnswer(e) == waiting && waiting) {
                    f.silence = std::max(f.silence, at - sent);
                    ++f.pings;
                    waiting = 0;
                    answered = at;
                } else if (ok_ && e->response_type == damageEvent_) {
                    const auto* n = reinterpret_cast<const xcb_damage_notify_event_t*>(e);
                    const Rect r{n->area.x, n->area.y, n->area.width, n->area.height};
                    const bool counted = n->drawable == window_ && (busyCores == 0 || counts(r));
                    if (counted) {
                        f.paints.push_back({at - start, r});
                        if (inPart(r) && !outcome) {
                            if (f.first < 0)
                                f.first = at - start;
                            f.last = at - start;
                            pauseFrom = at;
                        }
                        quietFrom = at;
                    }
                    if (dump_)
                        std::fprintf(stderr, "  damage +%.1f ms %dx%d+%d+%d%s\n", at - start, r.w, r.h, r.x, r.y,
                                     !counted ? " (ignored)" : outcome ? " (later)" : inPart(r) ? "" : " (elsewhere)");
                }
                free(e);
            }
            if (xcb_connection_has_error(c_))
                break;
            const double now = nowMs();
            if (busyCores < 0) {
                if (!waiting && done_ && done_()) {
                    f.ended = true;
                    break;
                }
                continue;
            }
            if (now - cpu.back().first >= 10) {
                cpu.emplace_back(now, cpuNs(pid_));
                if (cpu.back().second < 0)
                    break; // the process is gone
            }
            // Under `busyCores` used from the last look at or before `from` until the latest.
            const auto idle = [&](double from) {
                auto at = std::upper_bound(cpu.begin(), cpu.end(), from,
                                           [](double t, const auto& c) { return t < c.first; });
                if (at != cpu.begin())
                    --at;
                const double span = cpu.back().first - at->first;
                return span > 0 && (cpu.back().second - at->second) / 1e6 / span <= busyCores;
            };
            if (pauseMs_ > 0 && !outcome && f.last >= 0 && now - pauseFrom >= pauseMs_) {
                if (idle(pauseFrom))
                    outcome = true;
                else
                    pauseFrom = now; // still working: another pause from here
            }
            if (!waiting && now - quietFrom >= quietMs) {
                if (busyCores == 0 || idle(quietFrom)) {
                    f.ended = true;
                    break;
                }
                quietFrom = now; // still working: another quiet stretch from here
            }
        }
        if (waiting) // an answer still owed counts as far as it has waited
            f.silence = std::max(f.silence, nowMs() - sent);
        if (dump_)
            std::fprintf(stderr, "  ended %d, first %.1f, last %.1f, silence %.1f, %d pings\n", f.ended, f.first,
                         f.last, f.silence, f.pings);
        return f;
    }

    Display& d_;
    xcb_connection_t* c_;
    pid_t pid_;
    xcb_window_t window_;
    bool ok_ = false, dump_ = false;
    uint8_t damageEvent_ = 0;
    xcb_damage_damage_t damage_ = 0;
    uint32_t serial_ = 0;
    Rect part_;
    double pauseMs_ = 0;
    std::vector<Rect> ignored_;
    std::function<bool()> done_;
};

} // namespace vg::bench
