#pragma once

#include <QPointer>
#include <QString>

class QTextBrowser;
class QWidget;

namespace vg::app {

// Help: the system handler for "Ort.chm" where there is one (Windows); otherwise the
// installation's HTML help in the program's own window. While that window is open a second
// request raises it instead of opening another.
class HelpLauncher {
public:
    explicit HelpLauncher(QString appDir);
    void open(QWidget* parent);
    QWidget* window() const { return window_; }

private:
    QString appDir_;
    QPointer<QWidget> window_;
};

} // namespace vg::app
