// From the application object to the main window shown and the first firm card's timer
// armed, on an installation folder.
//
//   bench_startup [DIR]            an installation (the program's folder)
//   bench_startup --firms N        a generated installation of N firms (default 3000)

#include "app/mainwindow.h"
#include "app/vgapplication.h"

#include "tools/makedata/generator.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    vg::app::VgApplication app(argc, argv);
    const double appMs = double(clock.nsecsElapsed()) / 1e6;

    QString dir;
    QTemporaryDir temp;
    int firms = 3000;
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--firms"))
        firms = args[2].toInt();
    else if (args.size() >= 2)
        dir = args[1];
    if (dir.isEmpty()) {
        dir = temp.path();
        vg::makedata::Options o;
        o.firms = firms;
        vg::makedata::generate(dir, o);
    }

    // Each run starts the program afresh on the same files (the page cache is warm, as it
    // is for a user's second start).
    double best = 1e18;
    for (int run = 0; run < 3; ++run) {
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
        best = std::min(best, double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("cores: %d\napplication object: %.1f ms\nstart to window shown with the first card armed: "
                "%.1f ms (best of 3)\n",
                QThread::idealThreadCount(), appMs, best);
    return 0;
}
