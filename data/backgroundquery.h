#pragma once

#include "connection.h"
#include "query.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vg::data {

// Runs one statement at a time on a thread of its own, over a read-only connection to the
// same file through the same engine, so that the window keeps painting while a list is read.
// A newer start supersedes the running statement (it is interrupted); stop() interrupts it
// too. Only the latest statement's outcome is handed back, on the thread that owns this
// object, through onResult or onError; a superseded or stopped one is never reported.
class BackgroundQuery : public QObject {
    Q_OBJECT
public:
    using Params = std::vector<std::pair<QString, QString>>;

    explicit BackgroundQuery(Connection& base, QObject* parent = nullptr);
    ~BackgroundQuery() override;

    void start(const QString& sql, const Params& params, int rowLimit = 0);
    void stop();
    // Started and not yet reported or stopped.
    bool isRunning() const { return wanted_ != 0; }

    std::function<void(Query::Result&&)> onResult;
    std::function<void(const QString& message)> onError;

private:
    struct Job {
        quint64 ticket = 0;
        QString sql;
        Params params;
        int rowLimit = 0;
        QString file;
        std::shared_ptr<const Engine> engine;
    };
    void loop();
    void interruptRunning(); // under mutex_
    void deliver(quint64 ticket, std::shared_ptr<Query::Result> result, const QString& error);

    Connection& base_;
    quint64 next_ = 0;
    quint64 wanted_ = 0; // owner's thread only

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> pending_;
    bool quit_ = false;
    std::atomic<bool> exited_{false}; // the worker has left its loop
    quint64 running_ = 0;            // the ticket on the worker now, 0 when idle
    quint64 latest_ = 0;             // the ticket whose outcome is still wanted
    sqlite3* runningDb_ = nullptr;   // the worker's handle while it runs a statement
    const Engine* engine_ = nullptr;
    std::thread thread_;
};

} // namespace vg::data
