#pragma once

#include <QWidget>

class QTimer;

namespace vg::app {

// Borderless start-up picture. Closes itself on the first tick of its 100 ms timer after the
// event loop starts, or when the main window is first shown, whichever comes first.
class Splash : public QWidget {
    Q_OBJECT
public:
    Splash();
    bool startFailed() const { return startFailed_; }
    void setStartFailed() { startFailed_ = true; }
    void showNow();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void closeAfterShowing();
    bool startFailed_ = false;
    QTimer* timerSplash_;
};

} // namespace vg::app
