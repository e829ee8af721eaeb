/*
 * Turns Unix signals into a Qt signal by way of a socket pair, since ordinary Qt code may not run
 * inside a signal handler. The handler writes the signal number to one end; a notifier on the
 * other end wakes the event loop, and onNotified() emits received() for each byte. closeOnSignal()
 * connects that to endAsOnClose(), which therefore runs from the event loop. On other platforms no
 * handlers are installed.
 */
#include "terminationsignals.h"

#include <QApplication>
#include <QDialog>
#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcSignals, "vestgrad.signals")

namespace vg::app {
namespace {

#ifdef Q_OS_UNIX
int wakeFds[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onSignal(int signal) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Only async-signal-safe calls here; a full pipe means a wake-up is already waiting.
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[0], &byte, 1);
}
#endif

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
#ifdef Q_OS_UNIX
    // The pair is made once per process and kept, so a later object reuses it. Both ends are
    // non-blocking: the handler cannot hang on a full buffer, and the read loop ends once the
    // bytes are drained.
    if (wakeFds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeFds) != 0) {
        qCWarning(lcSignals) << "no wake-up channel: signals end the program at once";
        return;
    }
    notifier_ = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::onNotified);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
#endif
}

TerminationSignals::~TerminationSignals() {
#ifdef Q_OS_UNIX
    // Without a notifier the constructor installed no handlers, so there is nothing to reset.
    if (!notifier_)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
#endif
}

void TerminationSignals::onNotified() {
#ifdef Q_OS_UNIX
    unsigned char byte = 0;
    while (::read(wakeFds[1], &byte, 1) == 1) {
        qCInfo(lcSignals) << "signal" << int(byte) << "received: the program ends";
        emit received(byte);
    }
#endif
}

void TerminationSignals::closeOnSignal(QWidget* window) {
    QPointer<QWidget> target(window);
    connect(this, &TerminationSignals::received, window, [target] {
        if (target)
            endAsOnClose(target);
    });
}

void endAsOnClose(QWidget* window) {
    // Each modal dialog's own loop ends with it; a dialog that will not go stops the search.
    for (int i = 0; i < 16; ++i) {
        // Asked afresh on each round, as closing one dialog can uncover another beneath it.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == window)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            modal->hide();
    }
    window->close();
    QCoreApplication::quit();
}

} // namespace vg::app
