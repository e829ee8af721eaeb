#pragma once

#include "connection.h"
#include "query.h"
#include "suggestionindex.h"
#include "trigramindex.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vg::data {

// The trigram index of the firm names and notes, built in memory on a thread of its own over
// a read-only handle to the base's file through the same engine. A search never waits for
// it: until it is ready, and whenever the file has changed since (another file in its place,
// or any commit), the caller runs its statement unnarrowed while the index is checked
// against the tables again (rebuilt when they differ). The file is looked at every second,
// so that the banner counters' commits are checked before the next search comes. The handle is opened as immutable, so
// it takes no lock: the program's own writes to the file (banner counters, settings) never
// find it busy.
class SubstringIndex : public QObject {
    Q_OBJECT
public:
    explicit SubstringIndex(Connection& base, QObject* parent = nullptr);
    ~SubstringIndex() override;

    // Starts the build once `widget` is first shown, so that the window comes up first.
    void startOnFirstShow(QObject* widget);
    // Builds over the base's file as it is now, unless that index exists or is being built.
    void start();
    // An index of the base's file as it is now.
    bool isReady() const;
    bool isBuilding() const { return building_.load(); }
    // Bytes the index holds (0 when none).
    std::size_t memoryBytes() const;

    // "FIRM.ID IN (…)" of the firms that may match the LIKE pattern by name or note (digits
    // and commas only), or empty when the index cannot narrow it: not ready or stale, no run
    // of three letters between the wildcards, too many candidates.
    QString firmFilter(const QString& pattern);

    // What a search over a list in memory needs from the index, for one LIKE pattern: the
    // firms whose note matches it, and (when it can narrow) every firm that may match at all,
    // IDs ascending. None when the index is not ready or stale, or cannot tell (see
    // TrigramIndex::firmsByNote).
    struct ListSearch {
        std::vector<qint64> byNote;
        std::optional<std::vector<qint64>> candidates;
    };
    std::optional<ListSearch> listSearch(const QString& pattern);
    // The same from a given index (on any thread), for a pattern in 1251 bytes.
    static std::optional<ListSearch> listSearch(const TrigramIndex& index, QByteArrayView pattern);
    // The index when it holds the file as it is now, to be read on any thread; otherwise
    // none, and a check or build is started for the searches to come.
    std::shared_ptr<const TrigramIndex> currentIndex();

    // The suggestions of the search box, built after the index and published apart: none
    // while the index is not current or they are still being built.
    std::shared_ptr<const SuggestionIndex> suggestions();
    std::size_t suggestionBytes() const;

    // Run on the builder's thread before it reads, and before it reads the suggestions once
    // the index is published (tests hold a build there).
    std::function<void()> beforeBuild;
    std::function<void()> beforeSuggestions;

signals:
    // The index holds the file as it is now; its suggestions may come later.
    void ready();
    void suggestionsReady();

private:
    // The file and its change counter, which every commit moves (the banner counters too).
    struct FileKey {
        QString path;
        quint64 device = 0, file = 0; // which file the path named: a replaced one has another
        quint32 changes = 0;
        bool usable = false; // an SQLite file in rollback mode, read whole
        bool sameFile(const FileKey& o) const {
            return path == o.path && device == o.device && file == o.file;
        }
        bool operator==(const FileKey&) const = default;
    };
    static FileKey keyOf(const QString& path);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void stopBuild();
    // Confirms `known` by its fingerprint when given, else (or when it differs) builds anew.
    void run(const FileKey& key, const std::shared_ptr<const Engine>& engine,
             const std::shared_ptr<const TrigramIndex>& known);

    Connection& base_;
    QTimer watch_;
    std::thread thread_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> building_{false};
    FileKey buildingKey_; // owner's thread only

    mutable std::mutex mutex_;
    std::shared_ptr<const TrigramIndex> index_;
    std::shared_ptr<const SuggestionIndex> suggestions_; // of the same file as index_
    FileKey indexKey_;  // the state of the file the index is known to hold
    FileKey failedKey_; // not tried again
    sqlite3* db_ = nullptr; // the builder's handle while it reads
    const Engine* engine_ = nullptr;
};

// The quick search answered from a list already read: the rows of `list` (ID, NAME,
// HTML_BOOL of every firm, in name order) whose name matches the LIKE pattern (1251 bytes)
// or whose ID is in `search.byNote`, in the list's order, as the result of `sql`; only the
// firms among `search.candidates` are looked at when it is given. None
// when a name or an ID is stored in a form the statement would read otherwise (a number as
// a name, an ID that is not an integer), or the list is not such a list.
std::optional<Query::Result> filterFirmList(const Query& list, QByteArrayView pattern,
                                            const SubstringIndex::ListSearch& search, const QString& sql);

} // namespace vg::data
