#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace vg::app {

// SIGTERM, SIGINT and SIGHUP (a session's end, a kill, Ctrl+C in a terminal) end the program
// as a close of its window does: the handler only wakes the event loop, which then closes the
// open dialogs and the window (its position saved, a running download cancelled and its
// partial file removed, owed banner counts written at the quit).
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Ends the program through window on the first signal.
    void closeOnSignal(QWidget* window);

signals:
    void received(int signal);

private:
    void onNotified();

    QSocketNotifier* notifier_ = nullptr;
};

// Closes the modal dialogs over the window, then the window, and quits the event loop.
void endAsOnClose(QWidget* window);

} // namespace vg::app
