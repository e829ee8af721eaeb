#pragma once

#include <QApplication>
#include <functional>

namespace vg::app {

// Errors that escape an event handler (a failing statement, mostly) are shown in the
// application's standard error box and the program goes on.
class VgApplication : public QApplication {
public:
    VgApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Replaces the error box (tests).
    using ErrorSink = std::function<void(const QString& message)>;
    static void setErrorSink(ErrorSink sink);
    // message (the engine's text) goes to the log; the box shows errorBoxText() with the
    // cause in Russian when the engine's result code (or, without one, its message) tells it.
    static void showError(const QString& message, int code = 0);
    static QString errorBoxText(const QString& reason = {});
};

} // namespace vg::app
