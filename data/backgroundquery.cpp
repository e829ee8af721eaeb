#include "backgroundquery.h"

#include "dberror.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <algorithm>
#include <chrono>

namespace vg::data {
namespace {

Q_LOGGING_CATEGORY(lcBackground, "vg.data.background")

bool interrupted(const QString& message) {
    return message.contains(QLatin1String("interrupt"), Qt::CaseInsensitive);
}

// Virtual machine steps between two looks at the counters: a look costs far less than the
// rows stepped meanwhile.
constexpr int kProgressSteps = 2000;
constexpr double kProgressStep = 0.01;
constexpr int kBusyTimeoutMs = 5000;

} // namespace

struct BackgroundQuery::Scan {
    BackgroundQuery* self = nullptr;
    quint64 ticket = 0;
    const Engine* engine = nullptr;
    sqlite3* db = nullptr;
    bool measured = false;
    double rows = 1;
    double posted = 0;
};

int BackgroundQuery::onProgressStep(void* context) {
    auto* scan = static_cast<Scan*>(context);
    // A statement no longer wanted ends here: an interrupt that came before it began to step
    // is lost, this look is not.
    if (scan->self->latestSeen_.load(std::memory_order_relaxed) != scan->ticket)
        return 1;
    if (!scan->measured)
        return 0;
    const Engine& e = *scan->engine;
    // The connection runs nothing but this statement (and, in a batch, its neighbours).
    double stepped = 0;
    for (sqlite3_stmt* s = e.next_stmt(scan->db, nullptr); s; s = e.next_stmt(scan->db, s))
        stepped += e.stmt_status(s, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
    const double share = std::min(1.0, stepped / scan->rows);
    if (share >= scan->posted + kProgressStep) {
        scan->posted = share;
        QMetaObject::invokeMethod(
            scan->self,
            [self = scan->self, ticket = scan->ticket, share] { self->deliverProgress(ticket, share); },
            Qt::QueuedConnection);
    }
    return 0;
}

BackgroundQuery::BackgroundQuery(Connection& base, QObject* parent)
    : QObject(parent), base_(base) {
    thread_ = std::thread([this] { loop(); });
}

BackgroundQuery::~BackgroundQuery() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        latest_ = 0;
        latestSeen_ = 0;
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

void BackgroundQuery::start(const QString& sql, const Params& params, int rowLimit, QueryProgress progress) {
    wanted_ = ++next_;
    report_ = progress ? std::move(progress.report) : std::function<void(double)>{};
    reported_ = 0;
    {
        std::lock_guard lock(mutex_);
        latest_ = wanted_;
        latestSeen_ = wanted_;
        done_.reset();
        // The file and engine as the base has them now: a search runs where the list was read.
        pending_ = Job{wanted_, sql, params, rowLimit, base_.databaseFile(), base_.sharedEngine(),
                       report_ ? progress.sizeSql : QString()};
        interruptRunning();
    }
    wake_.notify_all();
}

void BackgroundQuery::start(Task task) {
    wanted_ = ++next_;
    report_ = {};
    reported_ = 0;
    {
        std::lock_guard lock(mutex_);
        latest_ = wanted_;
        latestSeen_ = wanted_;
        done_.reset();
        pending_ = Job{wanted_, {}, {}, 0, base_.databaseFile(), base_.sharedEngine(), {}, std::move(task)};
        interruptRunning();
    }
    wake_.notify_all();
}

void BackgroundQuery::stop() {
    wanted_ = 0;
    report_ = {};
    std::lock_guard lock(mutex_);
    latest_ = 0;
    latestSeen_ = 0;
    pending_.reset();
    done_.reset();
    interruptRunning();
}

void BackgroundQuery::finish() {
    const quint64 ticket = wanted_;
    if (ticket == 0)
        return;
    {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return done_ && done_->ticket == ticket; });
    }
    deliver(ticket); // the queued delivery finds it handed over and does nothing
}

void BackgroundQuery::run(Connection& own, const Job& job, Outcome& outcome) {
    if (job.task) {
        {
            std::lock_guard lock(mutex_);
            if (latest_ != job.ticket)
                return;
        }
        outcome.result = job.task(own);
        return;
    }
    sqlite3* db = own.handle();
    {
        std::lock_guard lock(mutex_);
        if (latest_ != job.ticket)
            return;
        engine_ = &own.engine();
        runningDb_ = db;
    }
    const Engine& e = own.engine();
    Scan scan{this, job.ticket, &e, db};
    const bool hooked = e.progress_handler != nullptr;
    struct Unhook {
        const Engine& e;
        sqlite3* db;
        bool on;
        ~Unhook() {
            if (on)
                e.progress_handler(db, 0, nullptr, nullptr);
        }
    } unhook{e, db, hooked};
    if (hooked)
        e.progress_handler(db, kProgressSteps, &BackgroundQuery::onProgressStep, &scan);
    if (hooked && !job.sizeSql.isEmpty() && e.next_stmt && e.stmt_status) {
        Query size(own, QStringLiteral("Query_Background_Size"));
        size.setSql(job.sizeSql);
        size.run();
        scan.rows = std::max<double>(1, size.rowCount() > 0 ? double(size.integerAt(1, 0)) : 0);
        scan.measured = true;
    }
    Query q(own, QStringLiteral("Query_Background"));
    q.setSql(job.sql);
    q.setRowLimit(job.rowLimit);
    for (const auto& [name, value] : job.params)
        q.setParam(name, value);
    q.run();
    outcome.result = q.takeResult();
}

void BackgroundQuery::loop() {
    // The worker's own connection, opened on its first statement (and on the next after a
    // failure to open), never used from another thread but for the interrupt.
    Connection own(QStringLiteral("Background"));
    own.setReadOnly(true);
    // A writer's commit on the file (the banners' counters) holds readers off for a moment:
    // wait for it rather than fail the list.
    own.setBusyTimeout(kBusyTimeoutMs);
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
        Outcome outcome;
        outcome.ticket = job.ticket;
        // An interrupt meant for the statement before may still hit this one: run it again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            outcome.error.clear();
            try {
                if (own.databaseFile() != job.file || ownEngine != job.engine) {
                    own.setDatabaseFile(job.file);
                    own.setEngine(job.engine);
                    ownEngine = job.engine;
                }
                run(own, job, outcome);
            } catch (const DbError& e) {
                outcome.error = e.message();
            } catch (const std::exception& e) {
                outcome.error = QString::fromUtf8(e.what());
            }
            std::lock_guard lock(mutex_);
            runningDb_ = nullptr;
            if (outcome.error.isEmpty() || !interrupted(outcome.error) || latest_ != job.ticket)
                break;
            qCDebug(lcBackground) << "statement interrupted by an earlier stop, run again";
        }
        own.releaseCache(); // the next statement may be minutes away
        {
            std::lock_guard lock(mutex_);
            running_ = 0;
            if (latest_ != job.ticket)
                continue;
            done_ = std::move(outcome);
        }
        finished_.notify_all();
        QMetaObject::invokeMethod(this, [this, ticket = job.ticket] { deliver(ticket); }, Qt::QueuedConnection);
    }
}

void BackgroundQuery::deliver(quint64 ticket) {
    if (ticket != wanted_)
        return; // superseded or stopped after the worker finished it, or handed over already
    std::optional<Outcome> outcome;
    {
        std::lock_guard lock(mutex_);
        if (!done_ || done_->ticket != ticket)
            return;
        outcome = std::move(done_);
        done_.reset();
    }
    wanted_ = 0;
    report_ = {};
    if (!outcome->error.isEmpty()) {
        emit failed(outcome->error);
        return;
    }
    ready_ = std::move(outcome->result);
    emit resultReady();
    ready_.reset(); // not taken: nobody wanted the rows
}

Query::Result BackgroundQuery::takeResult() {
    Query::Result rows = ready_ ? std::move(*ready_) : Query::Result{};
    ready_.reset();
    return rows;
}

void BackgroundQuery::deliverProgress(quint64 ticket, double share) {
    if (ticket != wanted_ || !report_ || share <= reported_)
        return;
    reported_ = share;
    // A copy: the report may start another statement, which replaces report_.
    const std::function<void(double)> report = report_;
    report(share);
}

} // namespace vg::data
