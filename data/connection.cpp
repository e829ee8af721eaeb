#include "connection.h"

#include "cp1251.h"
#include "dberror.h"
#include "like1251.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>
#include <atomic>

namespace vg::data {
namespace {

Q_LOGGING_CATEGORY(lcConnection, "vg.data.connection")

// The engine whose value accessors the registered like() uses. Every connection of the
// process loads the same library, so one pointer is enough.
std::atomic<const Engine*> likeEngine{nullptr};

QByteArrayView valueBytes(const Engine& e, sqlite3_value* v) {
    const auto* text = e.value_text(v);
    return QByteArrayView(reinterpret_cast<const char*>(text), e.value_bytes(v));
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const Engine& e = *likeEngine.load();
    for (int i = 0; i < argc; ++i) {
        if (e.value_type(argv[i]) == SQLITE_NULL) {
            e.result_null(ctx);
            return;
        }
    }
    int escape = -1;
    if (argc == 3) {
        const QByteArrayView esc = valueBytes(e, argv[2]);
        if (esc.size() != 1) {
            static const char msg[] = "ESCAPE expression must be a single character";
            e.result_error(ctx, msg, -1);
            return;
        }
        escape = static_cast<unsigned char>(esc[0]);
    }
    // like(pattern, text): SQLite passes "X LIKE Y" as like(Y, X).
    const QByteArrayView pattern = valueBytes(e, argv[0]);
    const QByteArrayView text = valueBytes(e, argv[1]);
    e.result_int(ctx, like1251(pattern, text, escape) ? 1 : 0);
}

} // namespace

Connection::Connection(QString name) : name_(std::move(name)) {}

Connection::~Connection() { disconnect(); }

void Connection::setDatabaseFile(const QString& path) {
    disconnect();
    databaseFile_ = path;
}

void Connection::setEngineFile(const QString& path) {
    disconnect();
    engineFile_ = path;
    engine_.reset();
}

void Connection::setEngine(std::shared_ptr<const Engine> engine) {
    disconnect();
    engine_ = std::move(engine);
}

void Connection::connect() {
    if (db_)
        return;
    sharedEngine();
    if (databaseFile_.isEmpty() || !QFileInfo(databaseFile_).isFile())
        throw DbError(QStringLiteral("Не найден файл базы данных: %1").arg(databaseFile_));

    sqlite3* db = nullptr;
    const QByteArray path = databaseFile_.toUtf8();
    // Each connection is used by one thread at a time (a worker opens its own; only the
    // interrupt comes from another, and that takes no lock): the engine's own mutex would
    // only cost every column read.
    const int mode = (readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = engine_->open_v2(path.constData(), &db, mode, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = db ? QString::fromUtf8(engine_->errmsg(db))
                               : QStringLiteral("недостаточно памяти");
        if (db)
            engine_->close_v2(db);
        throw DbError(QStringLiteral("Не удалось открыть базу данных %1: %2").arg(databaseFile_, why), rc);
    }
    engine_->busy_timeout(db, busyTimeout_);
    likeEngine.store(engine_.get());
    // Without the 1251 like() the engine's own LIKE would match almost every Cyrillic name:
    // a connection that cannot register it is not opened.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    for (const int args : {2, 3}) {
        const int rc = engine_->create_function_v2(db, "like", args, flags, nullptr, likeFunction,
                                                   nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = QString::fromUtf8(engine_->errmsg(db));
            engine_->close_v2(db);
            throw DbError(QStringLiteral("Не удалось подготовить базу данных %1: like(): %2")
                              .arg(databaseFile_, why));
        }
    }
    tuneForFile(db);
    db_ = db;
}

void Connection::tuneForFile(sqlite3* db) {
    // No memory mapping: the pages of a mapped file count as the program's resident memory
    // for as long as the connection stays open, and a list or a rubric read on a worker
    // would keep a large part of the file there. Read through a small page cache instead;
    // the lists read only what they show, and the scans that remain pay a few percent. The
    // pragmas are hints: a failure goes to the log and the connection stays open.
    const QByteArray pragmas = QByteArrayLiteral("PRAGMA mmap_size=0; PRAGMA cache_size=-2048;");
    const char* tail = pragmas.constData();
    const char* end = tail + pragmas.size();
    while (tail < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* next = nullptr;
        if (engine_->prepare_v2(db, tail, int(end - tail), &stmt, &next) != SQLITE_OK) {
            qCWarning(lcConnection) << "pragma not prepared:" << engine_->errmsg(db);
            return;
        }
        tail = next;
        if (!stmt)
            break;
        while (engine_->step(stmt) == SQLITE_ROW) {
        }
        engine_->finalize(stmt);
    }
}

void Connection::releaseCache() {
    if (db_ && engine_ && engine_->db_release_memory)
        engine_->db_release_memory(db_);
}

std::shared_ptr<const Engine> Connection::sharedEngine() {
    if (!engine_)
        engine_ = Engine::load(engineFile_);
    return engine_;
}

void Connection::disconnect() {
    if (db_) {
        engine_->close_v2(db_);
        db_ = nullptr;
    }
}

sqlite3* Connection::handle() {
    connect();
    return db_;
}

const Engine& Connection::engine() {
    connect();
    return *engine_;
}

QString Connection::lastError() const {
    // The engine's messages quote the statement, which went in as 1251.
    return db_ ? fromCp1251(engine_->errmsg(db_)) : QString();
}

} // namespace vg::data
