// The real program downloading a database update from a server on this machine, as the user
// takes one: the offer at the first showing answered with Enter, the bytes at full loopback
// speed, the file checked, the note that the update waits for the next start. The figure is
// the longest silence of the program's GUI thread from the key to the note, measured as a
// window manager measures it (_NET_WM_PING messages to the main window, one after another),
// beside the time the whole took. Each run is a fresh process; the figures are medians.
//
//   bench_download DIR [RUNS]          an installation (vestgrad-makedata DIR --firms 200000)
//   bench_download --firms N [RUNS]    a sample installation of N firms made here (default 200000)
//
// The update served is the installation's own "Data.dat". The bare side does the same work the
// cheapest correct way: one GET over a plain socket into a file, synced, and the engine's page
// check of the file.

#include "support/benchkit.h"
#include "support/display.h"
#include "support/programfolder.h"
#include "support/programprocess.h"
#include "support/wmping.h"
#include "update/server/updateserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using vg::bench::Display;

constexpr double kSilenceGoalMs = 100;
constexpr double kTimeoutMs = 300000;
const QByteArray kPath = "/download/base/vst/Data_Update.dat";
constexpr uint32_t kReturnKeysym = 0xff0d;

double now() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The offer of a database update is due at every start, the program's is not.
bool prepareFolder(const QString& folder, quint16 port) {
    sqlite3* db = nullptr;
    const QByteArray path = QDir(folder).filePath(QStringLiteral("Data.dat")).toLocal8Bit();
    bool ok = sqlite3_open(path.constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db,
                           "UPDATE SETTINGS SET \"Set\" = '01.01.2000', Remember = 'False' WHERE NAME = 'Base_Update';"
                           "UPDATE SETTINGS SET \"Set\" = '01.01.2099' WHERE NAME = 'Prg_Update'",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    QSettings ini(QDir(folder).filePath(QStringLiteral("vestgrad.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Update/Server"), QStringLiteral("http://127.0.0.1:%1").arg(port));
    ini.sync();
    return ok;
}

// One GET into a file, synced, then the engine's page check: the least a sound download does.
double bareDownload(quint16 port, const QString& file) {
    QElapsedTimer t;
    t.start();
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(10000))
        return -1;
    socket.write("GET " + kPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    QByteArray head;
    bool inBody = false;
    while (socket.state() == QAbstractSocket::ConnectedState || socket.bytesAvailable() > 0) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(10000))
            break;
        QByteArray chunk = socket.readAll();
        if (!inBody) {
            head += chunk;
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0)
                continue;
            chunk = head.mid(end + 4);
            inBody = true;
        }
        out.write(chunk);
    }
    out.flush();
    ::fsync(out.handle());
    out.close();
    sqlite3* db = nullptr;
    const QByteArray path = file.toLocal8Bit();
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "PRAGMA quick_check", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const double elapsed = vg::bench::ms(t);
    QFile::remove(file);
    return elapsed;
}

uint8_t keycodeOf(xcb_connection_t* c, uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* r = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
    uint8_t found = 0;
    if (r) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        for (int k = 0; k < count && !found; ++k)
            for (int s = 0; s < r->keysyms_per_keycode; ++s)
                if (syms[k * r->keysyms_per_keycode + s] == keysym)
                    found = uint8_t(setup->min_keycode + k);
        free(r);
    }
    return found;
}

struct Run {
    bool ok = false;
    double total = 0;   // Enter on the offer to the note shown
    double silence = 0; // longest unanswered ping meanwhile
    int pings = 0;
};

Run downloadOnce(Display& display, xcb_connection_t* keys, const QString& folder) {
    Run run;
    QFile::remove(QDir(folder).filePath(QStringLiteral("Data_Update.dat")));
    const double start = now();
    vg::bench::ProgramProcess p = vg::bench::startProgram(folder, QDir(folder).filePath(QStringLiteral("../data")));
    const pid_t pid = p.pid;
    const QByteArray log = (p.log + QStringLiteral(" and ") + p.output).toLocal8Bit();
    const auto end = [&] { p.end(); };
    // The main window, then the offer over it.
    xcb_window_t mainWindow = 0;
    xcb_window_t offer = 0;
    while (!offer && now() - start < kTimeoutMs) {
        xcb_generic_event_t* e = display.next(50);
        if (!e) {
            if (!p.running()) {
                std::fprintf(stderr, "bench_download: the program ended early; see %s\n", log.constData());
                return run;
            }
            continue;
        }
        if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
            if (!mainWindow && display.isMainWindow(m->window, pid))
                mainWindow = m->window;
            else if (mainWindow && m->window != mainWindow && display.isWindowOf(m->window, pid))
                offer = m->window;
        }
        free(e);
    }
    if (!offer) {
        std::fprintf(stderr, "bench_download: no offer of the update; see %s\n", log.constData());
        end();
        return run;
    }
    usleep(300000); // the dialog takes its focus
    const uint8_t enter = keycodeOf(keys, kReturnKeysym);
    const double pressed = now();
    display.sendKey(offer, enter);

    // Pings to the main window one after another until the note (a window of the main
    // window's title) is mapped.
    uint32_t serial = 0;
    bool noted = false;
    while (!noted && now() - pressed < kTimeoutMs) {
        const double sent = now();
        display.sendPing(mainWindow, ++serial);
        bool answered = false;
        while (!answered && now() - pressed < kTimeoutMs) {
            xcb_generic_event_t* e = display.next(20);
            if (!e)
                continue;
            answered = display.pingAnswer(e) == serial;
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
                if (m->window != mainWindow && display.isMainWindow(m->window, pid))
                    noted = true;
            }
            free(e);
        }
        if (!answered)
            break;
        run.silence = std::max(run.silence, now() - sent);
        ++run.pings;
        usleep(2000);
    }
    run.total = now() - pressed;
    run.ok = noted && QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Data_Update.dat")));
    if (!run.ok)
        std::fprintf(stderr, "bench_download: the download did not end in its note; see %s\n", log.constData());
    end();
    QFile::remove(QDir(folder).filePath(QStringLiteral("Data_Update.dat")));
    return run;
}

} // namespace

int main(int argc, char** argv) {
    vg::bench::reexecUnderXvfb(argc, argv);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const int runs = vg::bench::takeRunCount(args, 5);
    QTemporaryDir work;
    const QString installation = vg::bench::installationFor(args, work, 200000);
    const QString program = qEnvironmentVariable("VG_PROGRAM", QStringLiteral(VG_PROGRAM));
    const QString folder = work.filePath(QStringLiteral("program"));
    if (!vg::bench::makeProgramFolder(installation, folder, program)) {
        std::fprintf(stderr, "bench_download: cannot make the program's folder\n");
        return 2;
    }
    QFile data(QDir(installation).filePath(QStringLiteral("Data.dat")));
    if (!data.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_download: no Data.dat in %s\n", qPrintable(installation));
        return 2;
    }
    const QByteArray body = data.readAll();

    // The server on a thread of its own, so that it sends at full speed.
    QThread serverThread;
    serverThread.start();
    auto* server = new vg::update::UpdateServer;
    server->moveToThread(&serverThread);
    quint16 port = 0;
    QMetaObject::invokeMethod(
        server,
        [&] {
            server->serve(kPath, body);
            if (server->listenLocal())
                port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    const auto stopServer = [&] {
        QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    };
    if (port == 0 || !prepareFolder(folder, port)) {
        std::fprintf(stderr, "bench_download: no server or no folder\n");
        stopServer();
        return 2;
    }
    Display display;
    xcb_connection_t* keys = xcb_connect(nullptr, nullptr);
    if (!display.ok() || xcb_connection_has_error(keys)) {
        std::fprintf(stderr, "bench_download: no X display\n");
        stopServer();
        return 2;
    }
    std::printf("installation %s (Data.dat %.0f MiB, served as the update); program %s; %d runs\n",
                qPrintable(installation), double(body.size()) / 1048576, qPrintable(program), runs);

    std::vector<double> silence, total, bare;
    const QString bareFile = QDir(folder).filePath(QStringLiteral("bare.dat"));
    bareDownload(port, bareFile); // the page cache warmed alike for both sides
    int failed = 0;
    for (int i = 0; i < runs; ++i) {
        const Run r = downloadOnce(display, keys, folder);
        const double b = bareDownload(port, bareFile);
        std::printf("run %d: longest silence %.1f ms (%d pings), Enter to the note %.0f ms; bare %.0f ms\n", i + 1,
                    r.silence, r.pings, r.total, b);
        std::fflush(stdout);
        if (!r.ok) {
            ++failed;
            continue;
        }
        silence.push_back(r.silence);
        total.push_back(r.total);
        bare.push_back(b);
    }
    xcb_disconnect(keys);
    stopServer();
    if (silence.empty())
        return 1;
    using vg::bench::median;
    std::printf("medians of %zu downloads of %.0f MiB: the program %.0f ms, bare GET + sync + check %.0f ms\n",
                silence.size(), double(body.size()) / 1048576, median(total), median(bare));
    vg::bench::printGoal("longest GUI silence during the download", median(silence), "ms", kSilenceGoalMs);
    std::printf("worst silence %.1f ms\n", *std::max_element(silence.begin(), silence.end()));
    return failed == 0 ? 0 : 1;
}
