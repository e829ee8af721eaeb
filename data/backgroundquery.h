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

// How far a running statement has got: the rows its full scans have stepped over, against
// the count sizeSql returns (run on the worker just before the statement). Reported as a
// share from 0 to 1 on the owner's thread, rising, in steps of at least a hundredth.
struct QueryProgress {
    QString sizeSql;
    std::function<void(double share)> report;
    explicit operator bool() const { return !sizeSql.isEmpty() && report; }
};

// Runs one statement at a time on a thread of its own, over a read-only connection to the
// same file through the same engine, so that the window keeps painting while a list is read.
// A newer start supersedes the running statement (it is interrupted); stop() interrupts it
// too. Only the latest statement's outcome is handed back, on the thread that owns this
// object, by resultReady() or failed(); a superseded or stopped one is never reported.
class BackgroundQuery : public QObject {
    Q_OBJECT
public:
    using Params = std::vector<std::pair<QString, QString>>;

    explicit BackgroundQuery(Connection& base, QObject* parent = nullptr);
    ~BackgroundQuery() override;

    void start(const QString& sql, const Params& params, int rowLimit = 0, QueryProgress progress = {});
    // Work over rows already read (a list filtered in memory) run on the worker in place of a
    // statement, superseding and superseded as a statement is (it runs to its end, but a
    // superseded outcome is dropped). It gets the worker's connection to the base's file, for
    // the statement it may fall back to; a DbError it throws is reported as a statement's.
    using Task = std::function<Query::Result(Connection& own)>;
    void start(Task task);
    void stop();
    // Waits for the running statement and hands its outcome over now, as its arrival would,
    // for a caller that reads the list right after. Nothing when none runs.
    void finish();
    // Started and not yet reported or stopped.
    bool isRunning() const { return wanted_ != 0; }

    // While resultReady() is handled: the rows, handed over once (empty after).
    Query::Result takeResult();

signals:
    void resultReady();                     // the latest statement's rows: takeResult()
    void failed(const QString& message);    // the latest statement failed: the engine's message

private:
    struct Job {
        quint64 ticket = 0;
        QString sql;
        Params params;
        int rowLimit = 0;
        QString file;
        std::shared_ptr<const Engine> engine;
        QString sizeSql; // empty: no progress
        Task task;       // in place of the statement
    };
    struct Outcome {
        quint64 ticket = 0;
        Query::Result result;
        QString error;
    };
    struct Scan; // the progress handler's state
    static int onProgressStep(void* scan);
    void loop();
    void run(Connection& own, const Job& job, Outcome& outcome);
    void interruptRunning(); // under mutex_
    void deliver(quint64 ticket);
    void deliverProgress(quint64 ticket, double share);

    Connection& base_;
    quint64 next_ = 0;
    quint64 wanted_ = 0; // owner's thread only
    std::function<void(double)> report_; // owner's thread: the wanted statement's progress
    double reported_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::optional<Job> pending_;
    std::optional<Outcome> done_; // the latest outcome, until handed over
    bool quit_ = false;
    std::atomic<bool> exited_{false}; // the worker has left its loop
    quint64 running_ = 0;            // the ticket on the worker now, 0 when idle
    quint64 latest_ = 0;             // the ticket whose outcome is still wanted
    std::atomic<quint64> latestSeen_{0}; // latest_, read by the progress handler without the mutex
    sqlite3* runningDb_ = nullptr;   // the worker's handle while it runs a statement
    const Engine* engine_ = nullptr;
    std::thread thread_;
    std::optional<Query::Result> ready_; // owner's thread: the rows while resultReady() runs
};

} // namespace vg::data
