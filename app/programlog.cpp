/*
 * Sends Qt's messages to a text file that is kept within a size limit. The installed handler
 * formats a message, and the write step rotates the file first when the line would overflow it.
 * One mutex guards the file, the limit and the active flag, because Qt calls a message handler
 * from whichever thread logs. When the log is inactive or a rotation cannot reopen the file, the
 * message goes on to the handler installed before.
 */
#include "programlog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <mutex>

namespace vg::app {
namespace {

struct Log {
    std::mutex mutex;
    QFile file;
    qint64 limit = kLogLimit;
    QtMessageHandler previous = nullptr;
    bool active = false;
};

Log& log() {
    static Log* l = new Log; // messages may come while static objects are destroyed
    return *l;
}

const char* kindOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "message";
}

// The current file becomes the older one; called with the mutex held.
void rotate(Log& l) {
    const QString name = l.file.fileName();
    l.file.close();
    const QString older = name + QStringLiteral(".1");
    // QFile::rename() does not overwrite, so the older file must go first.
    QFile::remove(older);
    QFile::rename(name, older);
    // A failed reopening clears active, so the line in hand and later ones go to the previous
    // handler.
    if (!l.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        l.active = false;
}

void writeLine(Log& l, const QByteArray& line) {
    // With a limit of 1024, a 1000-byte file and a 30-byte line rotate first, as 1030 exceeds it.
    // An empty file is not rotated, so a line longer than the limit is still written whole.
    if (l.file.size() + line.size() > l.limit && l.file.size() > 0)
        rotate(l);
    if (!l.active)
        return;
    l.file.write(line);
    l.file.flush();
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    Log& l = log();
    {
        std::lock_guard lock(l.mutex);
        if (l.active) {
            QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
            line += ' ';
            line += kindOf(type);
            if (context.category && qstrcmp(context.category, "default") != 0) {
                line += ' ';
                line += context.category;
            }
            line += ": ";
            line += text.toUtf8();
            line += '\n';
            writeLine(l, line);
            if (l.active)
                return;
        }
    }
    // Reached after the lock's block has ended, so a slow previous handler does not hold up other
    // threads.
    if (l.previous)
        l.previous(type, context, text);
}

} // namespace

QString defaultLogFile() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/vestgrad/vestgrad.log");
}

bool startProgramLog(const QString& file, qint64 limit) {
    if (file.isEmpty() || !QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    Log& l = log();
    {
        std::lock_guard lock(l.mutex);
        if (l.active)
            l.file.close();
        l.active = false;
        l.limit = std::max<qint64>(limit, 1024);
        l.file.setFileName(QFileInfo(file).absoluteFilePath());
        if (!l.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return false;
        l.active = true;
    }
    const QtMessageHandler was = qInstallMessageHandler(handler);
    // On a second start the handler replaced is this one; storing it would make the fallback call
    // itself without end.
    if (was != handler)
        l.previous = was;
    // Logged after the lock's block, because the handler takes the same non-recursive mutex.
    qInfo().noquote() << QStringLiteral("Вестград 2008: запуск, процесс %1").arg(QCoreApplication::applicationPid());
    return true;
}

void stopProgramLog() {
    Log& l = log();
    qInstallMessageHandler(l.previous);
    std::lock_guard lock(l.mutex);
    l.active = false;
    l.file.close();
}

QString programLogFile() {
    Log& l = log();
    std::lock_guard lock(l.mutex);
    return l.active ? l.file.fileName() : QString();
}

} // namespace vg::app
