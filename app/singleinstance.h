#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

namespace vg::app {

// One running window per installation folder and user. The first start takes a lock file in
// the folder and listens on a local socket beside it (only the same user may connect); a
// later start finds the lock taken, knocks on the socket so the running window comes to the
// front, and ends. A lock left by a killed program is taken over. A folder that cannot be
// written keeps both in the user's runtime folder under a name made from the folder's path.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& appDir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process holds the folder now (and listens for later starts); false when
    // another holds it, which has been asked to come to the front.
    bool acquire();

    QString lockPath() const { return lockPath_; }
    QString serverName() const { return serverName_; }

    // Brings the window to the front on each later start.
    void raiseOnKnock(QWidget* window);

signals:
    void knocked(); // a later start asked for the running window

private:
    void listen();

    QString lockPath_;
    QString serverName_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

// Shows a window above the others, also when it is minimised.
void bringToFront(QWidget* window);

} // namespace vg::app
