#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

namespace vg::data {

struct Engine;

// Sorted lists of small numbers under 24-bit keys, each list delta-coded as varints in one
// buffer.
class Postings {
public:
    struct Entry {
        std::uint32_t key;
        std::uint32_t offset; // into bytes_
        std::uint32_t count;
    };
    const Entry* find(std::uint32_t key) const;
    // A key left out for being in too many lists to narrow anything.
    bool isCommon(std::uint32_t key) const;
    std::vector<std::uint32_t> decode(const Entry& entry) const;
    // Keeps the values of `sorted` that the entry's list holds too.
    void intersect(const Entry& entry, std::vector<std::uint32_t>& sorted) const;
    std::size_t memoryBytes() const;

private:
    friend class PostingsBuilder;
    std::vector<Entry> entries_; // by key
    std::vector<std::uint32_t> common_; // keys left out, ascending
    std::vector<std::uint8_t> bytes_;
};

// The trigrams of the firm names and of the notes the firms join, folded as like1251() folds
// letters, with the firm IDs in ID order. It only ever narrows the firms a LIKE statement is
// run on: every firm whose name or note matches a pattern is among its candidates.
class TrigramIndex {
public:
    // An index, or none: `cancel` became true, or (`why` says so) the tables hold IDs the
    // index cannot stand for, changed between the passes, or would take too much memory.
    struct Built {
        std::unique_ptr<TrigramIndex> index;
        const char* why = nullptr;
    };
    // Reads FIRM and NOTE twice on an open handle. Throws DbError.
    static Built build(const Engine& engine, sqlite3* db, const std::atomic<bool>& cancel);
    // A hash of every row the index is made of, read again; none when cancelled or unsupported.
    // Throws DbError.
    static std::optional<std::uint64_t> fingerprint(const Engine& engine, sqlite3* db,
                                                    const std::atomic<bool>& cancel);
    std::uint64_t fingerprint() const { return fingerprint_; }

    // The IDs, ascending, of the firms that may match a LIKE pattern in 1251 bytes (no escape)
    // by name or by note; none when the pattern holds no run of three literal bytes or more
    // than `limit` firms would be candidates.
    std::optional<std::vector<qint64>> candidates(QByteArrayView pattern, std::size_t limit) const;

    // The IDs, ascending, of the firms whose note matches the pattern, each note's text
    // checked with like1251(); none when a firm or note ID repeats (the search's join would
    // then give a firm more than one row).
    std::optional<std::vector<qint64>> firmsByNote(QByteArrayView pattern) const;

    std::size_t firmCount() const { return firms_; }
    std::size_t memoryBytes() const;

private:
    friend class TrigramIndexBuilder;
    qint64 idOf(std::uint32_t ordinal) const { return ids_.empty() ? firstId_ + ordinal : ids_[ordinal]; }

    std::size_t firms_ = 0;
    qint64 firstId_ = 0;             // IDs without gaps: ordinal + firstId_
    std::vector<qint64> ids_;        // otherwise firm ordinal -> FIRM.ID
    Postings names_;                 // trigram -> firm ordinals, but for the commonest
    Postings notes_;                 // trigram -> note ordinals
    Postings noteFirms_;             // note ordinal -> firm ordinals
    std::uint64_t fingerprint_ = 0;
    // Note ordinal -> its text in noteTexts_ (offset, size; offset -1 for NULL).
    std::vector<std::pair<std::int64_t, std::uint32_t>> noteSpans_;
    std::string noteTexts_;
    bool uniqueIds_ = true;
};

} // namespace vg::data
