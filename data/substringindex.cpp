#include "substringindex.h"

#include "cp1251.h"
#include "dberror.h"

#include <QElapsedTimer>
#include <QFile>
#include <QEvent>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QTimer>
#include <charconv>
#include <chrono>
#include <string>
#include <sys/stat.h>

namespace vg::data {
namespace {

Q_LOGGING_CATEGORY(lcIndex, "vg.data.substringindex")

// Past this many candidates the IN list costs about what the scan it spares does.
std::size_t candidateLimit(std::size_t firms) { return std::max<std::size_t>(2000, firms / 8); }

} // namespace

SubstringIndex::SubstringIndex(Connection& base, QObject* parent) : QObject(parent), base_(base) {}

SubstringIndex::~SubstringIndex() { stopBuild(); }

void SubstringIndex::startOnFirstShow(QObject* widget) { widget->installEventFilter(this); }

bool SubstringIndex::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, &SubstringIndex::start);
    }
    return false;
}

SubstringIndex::FileKey SubstringIndex::keyOf(const QString& path) {
    // The file's identity, not its time: the banner counters are written to it all the while,
    // and an update puts a new file in its place.
    FileKey key;
    key.path = path;
    struct stat st {};
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0) {
        key.size = st.st_size;
        key.device = quint64(st.st_dev);
        key.inode = quint64(st.st_ino);
    }
    return key;
}

bool SubstringIndex::isReady() const {
    const FileKey now = keyOf(base_.databaseFile());
    std::lock_guard lock(mutex_);
    return index_ && indexKey_ == now;
}

void SubstringIndex::start() {
    const FileKey key = keyOf(base_.databaseFile());
    if (key.size < 0)
        return; // no file yet: the list's own error says so
    if (building_.load() && buildingKey_ == key)
        return;
    {
        std::lock_guard lock(mutex_);
        if (index_ && indexKey_ == key)
            return;
    }
    std::shared_ptr<const Engine> engine;
    try {
        engine = base_.sharedEngine();
    } catch (const DbError& e) {
        qCWarning(lcIndex).noquote() << "no engine for the index:" << e.message();
        return;
    }
    stopBuild();
    cancel_ = false;
    building_ = true;
    buildingKey_ = key;
    thread_ = std::thread([this, key, engine] { build(key, engine); });
}

void SubstringIndex::stopBuild() {
    if (!thread_.joinable())
        return;
    cancel_ = true;
    // An interrupt that comes before a statement steps is lost: repeat it until the builder
    // has left (it also checks the flag between rows).
    while (building_.load()) {
        {
            std::lock_guard lock(mutex_);
            if (db_)
                engine_->interrupt(db_);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    thread_.join();
}

void SubstringIndex::build(FileKey key, std::shared_ptr<const Engine> engine) {
    if (beforeBuild)
        beforeBuild();
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<TrigramIndex> index;
    {
        Connection own(QStringLiteral("SubstringIndex"));
        own.setReadOnly(true);
        own.setDatabaseFile(key.path);
        own.setEngine(engine);
        try {
            sqlite3* db = own.handle();
            engine->busy_timeout(db, 2000); // a banner counter being written holds the file briefly
            {
                std::lock_guard lock(mutex_);
                db_ = db;
                engine_ = engine.get();
            }
            const char* why = nullptr;
            if (!cancel_.load())
                index = TrigramIndex::build(own, cancel_, &why);
            if (why)
                qCInfo(lcIndex) << "no substring index:" << why;
        } catch (const DbError& e) {
            if (!cancel_.load())
                qCWarning(lcIndex).noquote() << "substring index not built:" << e.message();
        } catch (const std::bad_alloc&) {
            qCWarning(lcIndex) << "substring index not built: out of memory";
        }
        std::lock_guard lock(mutex_);
        db_ = nullptr;
    } // the connection and its mapping of the file go now
    if (index && !cancel_.load()) {
        qCDebug(lcIndex).nospace() << "substring index of " << index->firmCount() << " firms, "
                                  << index->memoryBytes() / 1024 << " KiB, " << timer.elapsed()
                                  << " ms";
        std::lock_guard lock(mutex_);
        index_ = std::move(index);
        indexKey_ = key;
    }
    const bool built = !cancel_.load() && index_ != nullptr;
    building_ = false;
    if (built)
        QMetaObject::invokeMethod(this, &SubstringIndex::ready, Qt::QueuedConnection);
}

QString SubstringIndex::firmFilter(const QString& pattern) {
    std::shared_ptr<const TrigramIndex> index;
    FileKey key;
    {
        std::lock_guard lock(mutex_);
        index = index_;
        key = indexKey_;
    }
    if (!index)
        return {};
    if (keyOf(base_.databaseFile()) != key) {
        start(); // another file now: build its index for the searches to come
        return {};
    }
    const auto ids = index->candidates(toCp1251(pattern), candidateLimit(index->firmCount()));
    if (!ids)
        return {};
    std::string sql = "FIRM.ID IN (";
    sql.reserve(sql.size() + ids->size() * 8);
    char digits[24];
    for (std::size_t i = 0; i < ids->size(); ++i) {
        if (i)
            sql += ',';
        const auto end = std::to_chars(digits, digits + sizeof digits, (*ids)[i]).ptr;
        sql.append(digits, end);
    }
    sql += ')';
    return QString::fromLatin1(sql.data(), qsizetype(sql.size()));
}

} // namespace vg::data
