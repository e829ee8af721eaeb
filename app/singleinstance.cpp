/*
 * Lets one process per folder and user hold a lock file and makes a later one signal it over a
 * local socket. The constructor only works out the two names, which both processes must derive
 * alike or they would not meet; acquire() then takes the lock or knocks. The holder turns each
 * connection into knocked(), and raiseOnKnock() ties that signal to a window. The lock decides who
 * owns the socket name, so listen() runs only after the lock is taken.
 */
#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcInstance, "vestgrad.instance")

namespace vg::app {
namespace {

QString userTag() {
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    const QString name = qEnvironmentVariable("USERNAME");
    return QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
#endif
}

QString folderTag(const QString& appDir) {
    const QString canonical = QFileInfo(appDir).canonicalFilePath();
    // The canonical path makes a symbolic link and its target yield one tag; it is empty when the
    // folder does not exist, and then the absolute path serves.
    const QByteArray key = (canonical.isEmpty() ? QDir(appDir).absolutePath() : canonical).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

QString runtimeFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

// Unix socket paths are short (108 bytes with the end); a longer one goes to the runtime folder.
constexpr int kMaxSocketPath = 100;

} // namespace

SingleInstance::SingleInstance(const QString& appDir, QObject* parent) : QObject(parent) {
    const QString user = userTag();
    const bool writable = QFileInfo(appDir).isWritable();
    const QString own = QStringLiteral(".vestgrad-%1").arg(user);
    const QString elsewhere = QStringLiteral("vestgrad-%1-%2").arg(folderTag(appDir), user);
    lockPath_ = writable ? QDir(appDir).filePath(own + QStringLiteral(".lock"))
                         : QDir(runtimeFolder()).filePath(elsewhere + QStringLiteral(".lock"));
    const QString socketPath = QDir(appDir).filePath(own + QStringLiteral(".socket"));
#ifdef Q_OS_UNIX
    // Measured in encoded bytes, not characters: in UTF-8 a Cyrillic letter takes two. A path of
    // 99 bytes fits, one of 100 does not.
    const bool socketFits = QFile::encodeName(socketPath).size() < kMaxSocketPath;
#else
    const bool socketFits = false; // named pipes have no folder
#endif
    serverName_ = writable && socketFits ? socketPath : elsewhere;
    lock_ = std::make_unique<QLockFile>(lockPath_);
    lock_->setStaleLockTime(0); // stale only when its program no longer runs
}

SingleInstance::~SingleInstance() {
    // Closed here because the lock is released with the members, before QObject deletes its
    // children. A later close could remove the socket file of a process that has taken the lock
    // meanwhile.
    if (server_)
        server_->close();
}

bool SingleInstance::acquire() {
    if (lock_->tryLock(0)) {
        listen();
        return true;
    }
    if (lock_->error() != QLockFile::LockFailedError) {
        // No lock can be made at all: run, as a program without the guard would.
        qCWarning(lcInstance).noquote() << "cannot make the lock file" << lockPath_ << "- starting without it";
        return true;
    }
    qCInfo(lcInstance) << "the installation is already open: bringing its window to the front";
    QLocalSocket knock;
    knock.connectToServer(serverName_);
    // The result is false even when the knock fails, since the lock is held elsewhere all the
    // same.
    if (knock.waitForConnected(2000)) {
        knock.write("raise\n");
        knock.waitForBytesWritten(1000);
        knock.disconnectFromServer();
    }
    return false;
}

void SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file of a killed program is ours to replace: we hold the lock.
    QLocalServer::removeServer(serverName_);
    if (!server_->listen(serverName_)) {
        qCWarning(lcInstance).noquote() << "a later start cannot reach this window:" << server_->errorString();
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            // Nothing is read: a connection of this user is the knock.
            socket->close();
            socket->deleteLater();
            emit knocked();
        }
    });
}

void SingleInstance::raiseOnKnock(QWidget* window) {
    QPointer<QWidget> target(window);
    // With the window as context, the connection ends when the window is destroyed.
    connect(this, &SingleInstance::knocked, window, [target] {
        if (target)
            bringToFront(target);
    });
}

void bringToFront(QWidget* window) {
    // A plain show() would leave a minimised window minimised.
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

} // namespace vg::app
