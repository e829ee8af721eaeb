#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QTextBrowser;
class QWidget;

namespace vg::app {

// Help: the system handler for "Ort.chm" where there is one (Windows); otherwise the
// installation's HTML help in the program's own window. While that window is open a second
// request raises it instead of opening another; while the help viewer the program started on
// Windows runs, a further request is ignored.
class HelpLauncher {
public:
    explicit HelpLauncher(QString appDir);
    ~HelpLauncher();
    HelpLauncher(const HelpLauncher&) = delete;
    HelpLauncher& operator=(const HelpLauncher&) = delete;
    void open(QWidget* parent);
    QWidget* window() const { return window_; }
    bool viewerRunning() const { return !viewerWatch_.isNull(); }

private:
    bool startViewer(const QString& file);

    QString appDir_;
    QPointer<QWidget> window_;
    QPointer<QObject> viewerWatch_; // watches the started viewer's process until it ends
};

} // namespace vg::app
