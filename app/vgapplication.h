#pragma once

#include <QApplication>
#include <functional>

namespace vg::app {

// Handlers report their own failures (by signal, to the window that shows them); an error
// that still escapes an event handler is caught here as a last net, logged and shown in the
// application's standard error box, and the program goes on.
class VgApplication : public QApplication {
public:
    VgApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Replaces the error box (tests).
    using ErrorSink = std::function<void(const QString& message)>;
    static void setErrorSink(ErrorSink sink);
    // message (the engine's text) goes to the log; the box shows errorBoxText() with the
    // cause in Russian when the engine's result code (or, without one, its message) tells it.
    // While a box is open, further errors go to the log only.
    // boxText, when given, replaces the box's text.
    static void showError(const QString& message, int code = 0, const QString& boxText = {});
    // A handler's failure with the engine's result code: a write the file refuses gets
    // readOnlyBoxText(), any other error the box of showError().
    static void showHandlerError(const QString& message, int code);
    static QString errorBoxText(const QString& reason = {});
    // The box of a handler's write refused because the file cannot be written: after the start
    // only the bookmarks of "User.dat" are written by a handler.
    static QString readOnlyBoxText();
    static QString lastBoxText(); // the text of the last box shown or given to the sink
};

} // namespace vg::app
