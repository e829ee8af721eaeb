#pragma once

// The real program started as its own process on the X display, from a folder made by
// makeProgramFolder: its log goes to a data folder of the benchmark's own (the program logs to
// the user's data folder), its standard output and errors to a file beside it.

#include "support/wmping.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <chrono>
#include <unistd.h>

namespace vg::bench {

struct ProgramProcess {
    pid_t pid = -1;
    QString log;    // the program's log
    QString output; // what it wrote to stdout and stderr

    bool running() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid)
            pid = -1; // ended, and reaped
        return pid > 0;
    }
    void end() {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    // The log's text, empty while there is none.
    QByteArray logText() const {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Starts `folder`/vestgrad with `dataHome` as the user's data folder (emptied first, so that
// the log holds this start only).
inline ProgramProcess startProgram(const QString& folder, const QString& dataHome) {
    QDir(dataHome).removeRecursively();
    QDir().mkpath(dataHome);
    ProgramProcess p;
    p.log = QDir(dataHome).filePath(QStringLiteral("vestgrad/vestgrad.log"));
    p.output = QDir(dataHome).filePath(QStringLiteral("output.txt"));
    const QByteArray program = QDir(folder).filePath(QStringLiteral("vestgrad")).toLocal8Bit();
    const QByteArray output = p.output.toLocal8Bit();
    const QByteArray dir = folder.toLocal8Bit();
    const QByteArray data = dataHome.toLocal8Bit();
    p.pid = fork();
    if (p.pid == 0) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("XDG_DATA_HOME", data.constData(), 1);
        if (chdir(dir.constData()) != 0)
            _exit(127);
        const int fd = open(output.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execl(program.constData(), program.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return p;
}

// The program's main window once it is mapped, or 0 when the program ended first or
// `timeoutMs` passed; `mappedMs` gets the time from `startMs` (steady clock, ms).
inline xcb_window_t waitForMainWindow(Display& display, ProgramProcess& p, double startMs, double timeoutMs,
                                      double* mappedMs = nullptr) {
    using namespace std::chrono;
    const auto now = [] { return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count(); };
    while (now() - startMs < timeoutMs) {
        xcb_generic_event_t* e = display.next(50);
        if (!e) {
            if (!p.running())
                return 0;
            continue;
        }
        xcb_window_t window = 0;
        if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
            if (display.isMainWindow(m->window, p.pid))
                window = m->window;
        }
        free(e);
        if (window) {
            if (mappedMs)
                *mappedMs = now() - startMs;
            return window;
        }
    }
    return 0;
}

} // namespace vg::bench
