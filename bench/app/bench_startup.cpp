// From the application object to the main window shown and the first firm card's timer
// armed, on an installation folder, in this one process: where the start's time goes. What
// the user waits for, exec to the window mapped in a fresh process, is bench_window's.
//
//   bench_startup DIR              an installation (the program's folder)
//   bench_startup --firms N        a generated installation of N firms (default 200000)

#include "app/mainwindow.h"
#include "app/vgapplication.h"

#include "support/benchkit.h"
#include "support/programfolder.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QElapsedTimer clock;
    clock.start();
    vg::app::VgApplication app(argc, argv);
    const double appMs = double(clock.nsecsElapsed()) / 1e6;

    QTemporaryDir temp;
    const QString installation = vg::bench::installationFor(app.arguments(), temp, 200000);
    // The program writes into its folder (settings, banner counters): a copy keeps the
    // installation as it was.
    const QString dir = temp.filePath(QStringLiteral("program"));
    if (!vg::bench::makeProgramFolder(installation, dir)) {
        std::fprintf(stderr, "bench_startup: cannot copy %s\n", qPrintable(installation));
        return 2;
    }

    // Each run starts the program afresh on the same files (the page cache is warm, as it
    // is for a user's second start).
    std::vector<double> runs;
    for (int run = 0; run < 5; ++run) {
        clock.restart();
        vg::app::MainWindow window(dir);
        window.setDialogs({[](QWidget*, const QString& d) { std::fprintf(stderr, "%s\n", qPrintable(d)); },
                           [](QWidget*, const QString&) {}, [](QDialog&) {}});
        if (!window.create())
            return 1;
        bool shown = false;
        QObject::connect(&window, &vg::app::MainWindow::formShown, [&] { shown = true; });
        window.show();
        while (!shown)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        runs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const vg::bench::Figures f = vg::bench::figuresOf(runs);
    std::printf("cores: %d\napplication object: %.1f ms\nstart to window shown with the first card armed: "
                "median %.1f ms, best %.1f ms (5 runs in one process)\n",
                QThread::idealThreadCount(), appMs, f.median, f.best);
    return 0;
}
