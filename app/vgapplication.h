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
    // message (the engine's text) goes to the log; the box shows boxText.
    static void showError(const QString& message, const QString& boxText = errorBoxText());
    static QString errorBoxText();
    // A write refused because the file cannot be written: after the start only the bookmarks
    // of "User.dat" are written by a handler.
    static QString readOnlyBoxText();
    static QString lastBoxText(); // the text of the last box shown or given to the sink
};

} // namespace vg::app
