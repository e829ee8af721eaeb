#include "applicationsetup.h"
#include "commandline.h"
#include "launchererror.h"
#include "mainwindow.h"
#include "memoryrelease.h"
#include "pendingupdatetrial.h"
#include "programlog.h"
#include "singleinstance.h"
#include "terminationsignals.h"
#include "vgapplication.h"

#include <QStringList>
#include <cstdio>
#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include <cstdlib>
#include <optional>

namespace {

QtMessageHandler defaultHandler = nullptr;

// A fatal message while the application object is made means that no window can be opened
// (no graphical session, no display plugin): say so in plain words and end, instead of the
// library's abort. The library's own lines go to the log; only without one are they shown.
void startMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        if (defaultHandler)
            defaultHandler(type, context, text);
        return;
    }
    const bool logged = !vg::app::programLogFile().isEmpty() && defaultHandler;
    if (logged)
        defaultHandler(QtCriticalMsg, context, text);
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fprintf(stderr, "%s\n", vg::app::noGraphicalSessionText().toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

// A window program on Windows starts without a console: an answer asked for from one is written
// there (unless the output goes to a file or pipe), in the code page its text is encoded in.
void writeToParentConsole() {
#ifdef Q_OS_WIN
    if (GetStdHandle(STD_OUTPUT_HANDLE) == nullptr && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
        SetConsoleOutputCP(GetACP());
    }
#endif
}

// Help and version are answered, and unknown arguments refused, before any window or display.
std::optional<int> answerArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const vg::app::CommandLineAnswer answer = vg::app::answerCommandLine(arguments);
    if (answer.run)
        return std::nullopt;
    writeToParentConsole();
    std::fputs(answer.out.toLocal8Bit().constData(), stdout);
    std::fputs(answer.err.toLocal8Bit().constData(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    return answer.exitCode;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> answered = answerArguments(argc, argv))
        return *answered;
    vg::app::keepLargeBlocksOutOfPools();
    vg::app::startProgramLog(vg::app::defaultLogFile());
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
