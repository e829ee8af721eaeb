#pragma once

// Benchmarks that draw widgets: a window measured or saved only once it is on the screen.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

namespace vg::bench {

// Shows the widget and waits (at most 5 s) until its window is on the screen, so that what
// is measured or saved next is drawn as the user would see it.
inline void showExposed(QWidget& widget) {
    widget.show();
    QElapsedTimer waited;
    waited.start();
    while ((!widget.windowHandle() || !widget.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace vg::bench
