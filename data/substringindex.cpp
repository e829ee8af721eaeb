#include "substringindex.h"

#include "cp1251.h"
#include "dberror.h"
#include "fileidentity.h"
#include "like1251.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QEvent>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <limits>
#include <chrono>
#include <string>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vg::data {
namespace {

Q_LOGGING_CATEGORY(lcIndex, "vg.data.substringindex")

// Each candidate costs a lookup by ID and a place in the sort, several times a row of the
// scan and more in a larger file: measured, the narrowed statement stops paying at about
// 30,000 candidates at 200,000 and 500,000 firms alike, and an eighth of a small directory.
std::size_t candidateLimit(std::size_t firms) {
    return std::max<std::size_t>(2000, std::min<std::size_t>(firms / 8, 20000));
}

} // namespace

SubstringIndex::SubstringIndex(Connection& base, QObject* parent) : QObject(parent), base_(base) {
    watch_.setInterval(1000);
    connect(&watch_, &QTimer::timeout, this, [this] {
        if (!building_.load())
            start(); // nothing when the index still holds the file as it is
    });
}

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
    FileKey key;
    key.path = path;
    unsigned char header[100];
    const FileHead file = readFileHead(path, header, sizeof header);
    if (!file.read || std::memcmp(header, "SQLite format 3", 16) != 0)
        return key;
    // A commit in progress (or one a crash left for the next reader to roll back) has a
    // journal that begins with its magic: the file may be half written, and the counter
    // may already show the commit.
    static const unsigned char magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    unsigned char head[8];
    if (readFileHead(path + QStringLiteral("-journal"), head, sizeof head).read &&
        std::memcmp(head, magic, sizeof magic) == 0)
        return key;
    key.device = file.device;
    key.file = file.file;
    key.changes = (quint32(header[24]) << 24) | (quint32(header[25]) << 16) | (quint32(header[26]) << 8) |
                  quint32(header[27]);
    // A file in WAL mode keeps its latest commits beside it, where an immutable reader
    // would not look; its counter does not move either.
    key.usable = header[18] == 1 && header[19] == 1;
    return key;
}

bool SubstringIndex::isReady() const {
    const FileKey now = keyOf(base_.databaseFile());
    std::lock_guard lock(mutex_);
    return index_ && now.usable && indexKey_ == now;
}

std::size_t SubstringIndex::memoryBytes() const {
    std::lock_guard lock(mutex_);
    return index_ ? index_->memoryBytes() : 0;
}

void SubstringIndex::start() {
    if (!watch_.isActive())
        watch_.start();
    const FileKey key = keyOf(base_.databaseFile());
    if (!key.usable)
        return; // no file, not SQLite, or in WAL mode: the plain statement does
    if (building_.load() && buildingKey_ == key)
        return;
    std::shared_ptr<const TrigramIndex> known;
    {
        std::lock_guard lock(mutex_);
        if ((index_ && indexKey_ == key) || failedKey_ == key)
            return;
        if (index_ && indexKey_.sameFile(key))
            known = index_;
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
    thread_ = std::thread([this, key, engine, known] { run(key, engine, known); });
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

namespace {

// A read-only handle that takes no lock and maps the file for the scan; the builder's thread
// alone uses it (the interrupt needs no mutex).
sqlite3* openImmutable(const Engine& e, const QString& path) {
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() +
                           QByteArrayLiteral("?immutable=1");
    sqlite3* db = nullptr;
    if (e.open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        const QString why = db ? fromCp1251(e.errmsg(db)) : QStringLiteral("out of memory");
        if (db)
            e.close_v2(db);
        throw DbError(why);
    }
    return db;
}

} // namespace

void SubstringIndex::run(const FileKey& key, const std::shared_ptr<const Engine>& engine,
                         const std::shared_ptr<const TrigramIndex>& known) {
    if (beforeBuild)
        beforeBuild();
    QElapsedTimer timer;
    timer.start();
    const Engine& e = *engine;
    bool confirmed = false;
    bool settled = false;
    std::shared_ptr<const TrigramIndex> built; // the index this run made current
    // The quick search's index is published as soon as it is known; the suggestions follow.
    const auto settle = [&](std::unique_ptr<TrigramIndex> index, const char* why) {
        settled = true;
        if (cancel_.load())
            return;
        bool ready = false;
        {
            std::lock_guard lock(mutex_);
            if (confirmed && index_ == known) {
                indexKey_ = key; // the commits since touched neither table
                ready = true;
            } else if (index) {
                qCDebug(lcIndex).nospace() << "substring index of " << index->firmCount() << " firms, "
                                           << index->memoryBytes() / 1024 << " KiB, " << timer.elapsed()
                                           << " ms";
                index_ = std::move(index);
                suggestions_.reset(); // they belong to the index before
                indexKey_ = key;
                built = index_;
                ready = true;
            } else if (!confirmed) {
                if (why)
                    qCInfo(lcIndex) << "no substring index:" << why;
                index_.reset();
                suggestions_.reset();
                failedKey_ = key;
            }
        }
        if (ready)
            QMetaObject::invokeMethod(this, &SubstringIndex::ready, Qt::QueuedConnection);
    };
    std::unique_ptr<SuggestionIndex> suggestions;
    sqlite3* db = nullptr;
    try {
        db = openImmutable(e, key.path);
        {
            std::lock_guard lock(mutex_);
            db_ = db;
            engine_ = engine.get();
        }
        if (known && !cancel_.load()) {
            const auto fingerprint = TrigramIndex::fingerprint(e, db, cancel_);
            confirmed = fingerprint && *fingerprint == known->fingerprint();
        }
        std::unique_ptr<TrigramIndex> index;
        const char* why = nullptr;
        if (!confirmed && !cancel_.load()) {
            TrigramIndex::Built b = TrigramIndex::build(e, db, cancel_);
            index = std::move(b.index);
            why = b.why;
        }
        settle(std::move(index), why);
        if (built && !cancel_.load()) {
            if (beforeSuggestions)
                beforeSuggestions();
            // The search box can do without its suggestions; the quick search keeps its index.
            try {
                suggestions = SuggestionIndex::build(e, db, cancel_);
            } catch (const DbError& err) {
                if (!cancel_.load())
                    qCWarning(lcIndex).noquote() << "no suggestions:" << err.message();
            }
        }
    } catch (const DbError& err) {
        if (!cancel_.load())
            qCWarning(lcIndex).noquote() << "substring index not built:" << err.message();
    } catch (const std::bad_alloc&) {
        qCWarning(lcIndex) << "substring index not built: out of memory";
    }
    if (!settled)
        settle(nullptr, nullptr);
    {
        std::lock_guard lock(mutex_);
        db_ = nullptr;
    }
    if (db)
        e.close_v2(db);
#ifdef __GLIBC__
    // The passes' tables are gone; give their pages back rather than keep them in this
    // thread's arena for the life of the program.
    malloc_trim(0);
#endif
    bool published = false;
    if (suggestions && !cancel_.load()) {
        std::lock_guard lock(mutex_);
        if (index_ == built) { // still the index they were built with
            qCDebug(lcIndex).nospace() << "suggestions of " << suggestions->wordCount() << " words, "
                                       << suggestions->memoryBytes() / 1024 << " KiB, " << timer.elapsed()
                                       << " ms";
            suggestions_ = std::move(suggestions);
            published = true;
        }
    }
    building_ = false;
    if (published)
        QMetaObject::invokeMethod(this, &SubstringIndex::suggestionsReady, Qt::QueuedConnection);
}

std::shared_ptr<const TrigramIndex> SubstringIndex::currentIndex() {
    std::shared_ptr<const TrigramIndex> index;
    FileKey key;
    {
        std::lock_guard lock(mutex_);
        index = index_;
        key = indexKey_;
    }
    if (!index || !(keyOf(base_.databaseFile()) == key)) {
        start();
        return nullptr;
    }
    return index;
}

std::shared_ptr<const SuggestionIndex> SubstringIndex::suggestions() {
    if (!currentIndex())
        return nullptr;
    std::lock_guard lock(mutex_);
    return suggestions_;
}

std::size_t SubstringIndex::suggestionBytes() const {
    std::lock_guard lock(mutex_);
    return suggestions_ ? suggestions_->memoryBytes() : 0;
}

std::optional<SubstringIndex::ListSearch> SubstringIndex::listSearch(const QString& pattern) {
    const auto index = currentIndex();
    if (!index)
        return std::nullopt;
    return listSearch(*index, toCp1251(pattern));
}

std::optional<SubstringIndex::ListSearch> SubstringIndex::listSearch(const TrigramIndex& index, QByteArrayView pattern) {
    auto byNote = index.firmsByNote(pattern);
    if (!byNote)
        return std::nullopt;
    return ListSearch{std::move(*byNote), index.candidates(pattern, std::numeric_limits<std::size_t>::max())};
}

std::optional<Query::Result> filterFirmList(const Query& list, QByteArrayView pattern,
                                            const SubstringIndex::ListSearch& search, const QString& sql) {
    if (!list.isOpen() || list.columnCount() != 3)
        return std::nullopt;
    // The candidates as bits over their span of IDs: a row is passed over in a step.
    qint64 first = 0;
    std::vector<std::uint64_t> bits;
    if (const auto& c = search.candidates; c && !c->empty()) {
        const quint64 last = quint64(c->back()) - quint64(c->front()); // IDs may span all of 64 bits
        if (last < (quint64(1) << 27)) {
            first = c->front();
            bits.assign(std::size_t(last / 64 + 1), 0);
            for (const qint64 id : *c)
                bits[std::size_t(quint64(id - first) / 64)] |= std::uint64_t(1) << (quint64(id - first) % 64);
        }
    }
    const bool none = search.candidates && search.candidates->empty();
    const std::vector<qint64>& byNote = search.byNote;
    std::vector<int> keep;
    for (int row = 1; row <= list.rowCount(); ++row) {
        if (list.typeAt(row, 0) != SQLITE_INTEGER)
            return std::nullopt;
        const int nameType = list.typeAt(row, 1);
        if (nameType != SQLITE_TEXT && nameType != SQLITE_BLOB && nameType != SQLITE_NULL)
            return std::nullopt; // like() would read the number as text
        if (none)
            continue;
        const qint64 id = list.integerAt(row, 0);
        if (!bits.empty()) {
            const quint64 at = quint64(id - first);
            if (id < first || at / 64 >= bits.size() || !((bits[std::size_t(at / 64)] >> (at % 64)) & 1))
                continue;
        }
        const bool match = (nameType != SQLITE_NULL && like1251(pattern, list.rawAt(row, 1))) ||
                           (!byNote.empty() && std::binary_search(byNote.begin(), byNote.end(), id));
        if (match)
            keep.push_back(row);
    }
    return list.rowsOf(keep, sql);
}

QString SubstringIndex::firmFilter(const QString& pattern) {
    const auto index = currentIndex();
    if (!index)
        return {};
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
