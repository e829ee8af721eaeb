#include "applicationsetup.h"
#include "launchererror.h"
#include "mainwindow.h"
#include "memoryrelease.h"
#include "pendingupdatetrial.h"
#include "singleinstance.h"
#include "terminationsignals.h"
#include "vgapplication.h"

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler defaultHandler = nullptr;

// A fatal message while the application object is made means that no window can be opened
// (no graphical session, no display plugin): say so in plain words and end, instead of the
// library's abort.
void startMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        if (defaultHandler)
            defaultHandler(type, context, text);
        return;
    }
    std::fprintf(stderr, "%s\n%s\n", text.toLocal8Bit().constData(),
                 vg::app::noGraphicalSessionText().toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

int main(int argc, char** argv) {
    vg::app::keepLargeBlocksOutOfPools();
    defaultHandler = qInstallMessageHandler(startMessages);
    vg::app::VgApplication app(argc, argv);
    qInstallMessageHandler(defaultHandler);
    vg::app::setUpApplication(app);
    if (vg::app::showLauncherError())
        return 1;
    // One window per installation: a second start brings the first to the front and ends.
    vg::app::SingleInstance instance(QCoreApplication::applicationDirPath());
    if (!instance.acquire())
        return 0;
    vg::app::TerminationSignals ends;
    const std::unique_ptr<vg::app::MainWindow> window =
        vg::app::startMainWindow(QCoreApplication::applicationDirPath());
    if (!window)
        return 1; // the error dialog has been closed: the program ends
    instance.raiseOnKnock(window.get());
    ends.closeOnSignal(window.get());
    QObject::connect(window.get(), &vg::app::MainWindow::startAbandoned, &app, [] { QCoreApplication::exit(1); },
                     Qt::QueuedConnection);
    window->show();
    const vg::app::FreedMemoryWatch memory;
    return app.exec();
}
