#include "backgroundquery.h"

#include "dberror.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <chrono>

namespace vg::data {
namespace {

Q_LOGGING_CATEGORY(lcBackground, "vg.data.background")

bool interrupted(const QString& message) {
    return message.contains(QLatin1String("interrupt"), Qt::CaseInsensitive);
}

} // namespace

BackgroundQuery::BackgroundQuery(Connection& base, QObject* parent)
    : QObject(parent), base_(base) {
    thread_ = std::thread([this] { loop(); });
}

BackgroundQuery::~BackgroundQuery() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        latest_ = 0;
        pending_.reset();
        interruptRunning();
    }
    wake_.notify_all();
    // An interrupt that comes before the statement has begun to step is lost (the engine only
    // interrupts what is running), so keep interrupting until the worker has left.
    while (!exited_.load()) {
        {
            std::lock_guard lock(mutex_);
            if (runningDb_)
                engine_->interrupt(runningDb_);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    thread_.join();
}

void BackgroundQuery::interruptRunning() {
    if (runningDb_ && running_ != latest_)
        engine_->interrupt(runningDb_);
}

void BackgroundQuery::start(const QString& sql, const Params& params, int rowLimit) {
    wanted_ = ++next_;
    {
        std::lock_guard lock(mutex_);
        latest_ = wanted_;
        // The file and engine as the base has them now: a search runs where the list was read.
        pending_ = Job{wanted_, sql, params, rowLimit, base_.databaseFile(), base_.sharedEngine()};
        interruptRunning();
    }
    wake_.notify_all();
}

void BackgroundQuery::stop() {
    wanted_ = 0;
    std::lock_guard lock(mutex_);
    latest_ = 0;
    pending_.reset();
    interruptRunning();
}

void BackgroundQuery::loop() {
    // The worker's own connection, opened on its first statement (and on the next after a
    // failure to open), never used from another thread but for the interrupt.
    Connection own(QStringLiteral("Background"));
    own.setReadOnly(true);
    std::shared_ptr<const Engine> ownEngine;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || pending_.has_value(); });
            if (quit_) {
                exited_ = true;
                return;
            }
            job = std::move(*pending_);
            pending_.reset();
            running_ = job.ticket;
        }
        auto result = std::make_shared<Query::Result>();
        QString error;
        // An interrupt meant for the statement before may still hit this one: run it again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            error.clear();
            try {
                if (own.databaseFile() != job.file || ownEngine != job.engine) {
                    own.setDatabaseFile(job.file);
                    own.setEngine(job.engine);
                    ownEngine = job.engine;
                }
                sqlite3* db = own.handle();
                {
                    std::lock_guard lock(mutex_);
                    if (latest_ != job.ticket)
                        break;
                    engine_ = &own.engine();
                    runningDb_ = db;
                }
                Query q(own, QStringLiteral("Query_Background"));
                q.setSql(job.sql);
                q.setRowLimit(job.rowLimit);
                for (const auto& [name, value] : job.params)
                    q.setParam(name, value);
                q.run();
                *result = q.takeResult();
            } catch (const DbError& e) {
                error = e.message();
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
            std::lock_guard lock(mutex_);
            runningDb_ = nullptr;
            if (error.isEmpty() || !interrupted(error) || latest_ != job.ticket)
                break;
            qCDebug(lcBackground) << "statement interrupted by an earlier stop, run again";
        }
        {
            std::lock_guard lock(mutex_);
            running_ = 0;
            if (latest_ != job.ticket)
                continue;
        }
        QMetaObject::invokeMethod(
            this, [this, ticket = job.ticket, result, error] { deliver(ticket, result, error); },
            Qt::QueuedConnection);
    }
}

void BackgroundQuery::deliver(quint64 ticket, std::shared_ptr<Query::Result> result,
                              const QString& error) {
    if (ticket != wanted_)
        return; // superseded or stopped after the worker finished it
    wanted_ = 0;
    if (!error.isEmpty()) {
        if (onError)
            onError(error);
    } else if (onResult) {
        onResult(std::move(*result));
    }
}

} // namespace vg::data
