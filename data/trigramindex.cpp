/*
 * Builds and queries an inverted index from three-byte sequences of folded text to the firms and
 * notes holding them, so that a LIKE pattern can be narrowed to a few firm IDs. Building reads the
 * same rows twice through scanRows(): the first pass sizes each list and hashes the rows, the
 * second writes the lists into buffers of that size, and rows that differ between the passes abort
 * the build. Lists hold ordinals, positions in ID order, stored plus one as delta-coded varints.
 * Queries intersect the lists of the pattern's trigrams, or run the pattern over the kept note
 * texts, then turn ordinals back into IDs.
 */
#include "trigramindex.h"

#include "handlestatement.h"

#include "cp1251.h"
#include "dberror.h"
#include "engine.h"
#include "like1251.h"

#include <algorithm>

namespace vg::data {

namespace {

// A trigram key is three bytes, so keys lie below 2^24. The same number caps the count of distinct
// notes in countNote().
constexpr std::uint32_t kKeyLimit = 1u << 24;
// The index is a help, not a need: past this much for its directory the plain scan does.
std::size_t maxBytes(std::size_t firms) { return (std::size_t(4) << 20) + firms * 32; }
// A trigram in more than a 32nd of the names narrows little, and its list is of the longest (a
// byte a name): it is left out, which halves the index (a pattern made of such trigrams only
// is not narrowed; the list in memory answers it).
std::uint32_t commonCount(std::size_t firms) { return std::uint32_t(std::max<std::size_t>(firms / 32, 4096)); }

// Seven bits go into a byte: 127 takes one byte, 128 takes two, 16384 takes three. It must agree
// with the writing loop in PostingsBuilder::put(), since the lists are sized by it.
int varintSize(std::uint32_t v) {
    int n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// Runs `callback` on each trigram key of a text, folded as like1251() folds.
template <typename F> void forEachTrigram(const unsigned char* text, std::size_t size, F&& callback) {
    // Without three bytes there is no trigram, and the two reads that prime the key would run past
    // the text.
    if (size < 3)
        return;
    const unsigned char* fold = likeFold1251();
    std::uint32_t key = (std::uint32_t(fold[text[0]]) << 8) | fold[text[1]];
    for (std::size_t i = 2; i < size; ++i) {
        // The mask drops the oldest byte as a new one is shifted in: folded bytes 10 20 30 40
        // (hex) give 0x102030, then 0x203040. A trigram that repeats in the text is reported
        // again; the lists drop the repeat.
        key = ((key << 8) | fold[text[i]]) & (kKeyLimit - 1);
        callback(key);
    }
}

using Statement = HandleStatement;

// Thrown when the rows cannot be indexed or the index would be too large. build() hands the reason
// on with no index, fingerprint() answers nullopt. The pointer is kept, so it must be to a string
// literal.
struct Unsupported {
    const char* why;
};

// FNV-1a over everything the index is made of.
struct Hash {
    std::uint64_t h = 14695981039346656037ull;
    void add(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
    // Hashes the integer's bytes as they lie in memory, so the result depends on the machine's
    // byte order.
    void add(qint64 v) { add(&v, sizeof v); }
    void add(std::pair<const unsigned char*, std::size_t> text) {
        // The length goes in before the bytes, so "ab" then "c" hashes unlike "a" then "bc". A
        // NULL text gives -1, which tells it from an empty one, 0.
        add(qint64(text.first ? qint64(text.second) : -1));
        add(text.first, text.second);
    }
};

// The rows the index is made of, in ID order. noteRow(id, text) for each NOTE row with an
// integer ID; firmRow(id, name, noteId) for each FIRM row with the ID of the note the
// search's own join gives it (-1 none). False when cancelled.
template <typename N, typename F>
bool scanRows(const Engine& e, sqlite3* db, const std::atomic<bool>& cancel, N&& noteRow, F&& firmRow) {
    const auto cancelled = [&] { return cancel.load(std::memory_order_relaxed); };
    {
        Statement s(e, db, "SELECT ID, NAME FROM NOTE ORDER BY ID");
        while (s.step())
            if (s.isInteger(0)) // another ID is matched by no firm's integer NOTE_ID; the join checks
                noteRow(s.integer(0), s.text(1));
    }
    if (cancelled())
        return false;
    // The outer join keeps firms without a note. The order by ID is essential: the builder
    // recognises a repeated ID by comparing it with the previous row's, and searches the IDs by
    // halves.
    Statement s(e, db, "SELECT FIRM.ID, FIRM.NAME, NOTE.ID FROM FIRM LEFT OUTER JOIN NOTE ON "
                       "(FIRM.NOTE_ID=NOTE.id) ORDER BY FIRM.ID");
    std::size_t rows = 0;
    while (s.step()) {
        // The flag is read once in 4096 rows, which keeps the check cheap in a long scan.
        if ((++rows & 4095) == 0 && cancelled())
            return false;
        if (!s.isInteger(0))
            throw Unsupported{"a firm ID that is not an integer"};
        qint64 note = -1;
        if (!s.isNull(2)) {
            // A negative ID would be confused with -1, which stands for no note from here on.
            if (!s.isInteger(2) || s.integer(2) < 0)
                throw Unsupported{"a note ID that is not a whole number"};
            note = s.integer(2);
        }
        firmRow(s.integer(0), s.text(1), note);
    }
    // A cancel raised during the last rows still counts, so a caller never takes true for a
    // cancelled scan.
    return !cancelled();
}

// Thrown when a pass meets rows that do not fit what was read before. Lists written from such rows
// would be wrong or overrun their room, so build() gives the index up.
struct Inconsistent {};

} // namespace

// Two passes over the same rows: the first sizes every list, the second writes it in place,
// so the buffer is allocated once at its final size.
class PostingsBuilder {
public:
    // Values are above 0 and come in nondecreasing order for each key; a repeat counts once.
    void count(std::uint32_t key, std::uint32_t value) {
        // A slot starts with last = 0, so the first delta is the value itself, and a value of 0
        // would pass for a repeat. Values 5, 5, 300 add one byte, nothing, then two bytes for the
        // delta 295: size 3, count 2.
        Slot& s = slot(key);
        if (s.last == value)
            return;
        s.size += std::uint32_t(varintSize(value - s.last));
        s.last = value;
        ++s.count;
    }
    std::size_t bytesNeeded() const {
        std::size_t total = 0;
        for (const Slot& s : slots_)
            total += s.size;
        return total;
    }
    // Keys in more than `maxCount` lists are left out.
    std::size_t bytesNeeded(std::uint32_t maxCount) const {
        std::size_t total = 0;
        for (const Slot& s : slots_)
            total += s.count > maxCount ? 0 : s.size;
        return total;
    }
    // Lays the lists end to end in slot order and resets last to 0, so that put() forms the same
    // deltas count() measured. A key left out keeps its slot with no room, which lets put() and
    // finish() recognise it. The default maximum leaves no key out.
    void allocate(std::uint32_t maxCount = ~std::uint32_t(0)) {
        std::size_t total = 0;
        for (Slot& s : slots_) {
            s.common = s.count > maxCount;
            if (s.common)
                s.size = 0;
            s.offset = s.fill = std::uint32_t(total);
            total += s.size;
            s.last = 0;
            s.written = 0;
        }
        bytes_.assign(total, 0);
    }
    void put(std::uint32_t key, std::uint32_t value) {
        const std::uint64_t entry = table_[probe(key)];
        // The second pass never adds a key: one unknown to the first pass has no room reserved.
        if (entry == kEmpty)
            throw Inconsistent{};
        Slot& s = slots_[std::uint32_t(entry)];
        if (s.last == value || s.common)
            return;
        std::uint32_t d = value - s.last;
        // Checked before a byte is written, so a list cannot spill into its neighbour. When value
        // is below last, the unsigned delta has wrapped and means nothing.
        if (value < s.last || s.fill + std::uint32_t(varintSize(d)) > s.offset + s.size)
            throw Inconsistent{};
        // Low seven bits first, with the high bit set while more bytes follow: 300 becomes 0xAC,
        // 0x02.
        while (d >= 0x80) {
            bytes_[s.fill++] = std::uint8_t(d | 0x80);
            d >>= 7;
        }
        bytes_[s.fill++] = std::uint8_t(d);
        s.last = value;
        ++s.written;
    }
    Postings finish() {
        std::vector<std::uint32_t> order(slots_.size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Slots stand in the order their keys were first met. Sorting them by key gives both
        // entries_ and common_ the ascending order that the binary searches in find() and
        // isCommon() need.
        std::sort(order.begin(), order.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return slots_[a].key < slots_[b].key; });
        Postings p;
        p.entries_.reserve(slots_.size());
        for (const std::uint32_t i : order) {
            const Slot& s = slots_[i];
            if (s.common) {
                p.common_.push_back(s.key);
                continue;
            }
            // put() stops a list from growing too long; this catches one that came out short
            // because the second pass met fewer values.
            if (s.written != s.count)
                throw Inconsistent{};
            p.entries_.push_back({s.key, s.offset, s.count});
        }
        p.entries_.shrink_to_fit();
        p.bytes_ = std::move(bytes_);
        return p;
    }

private:
    // Entries of the table: key << 32 | slot number.
    static constexpr std::uint64_t kEmpty = ~std::uint64_t(0);
    // The state of one key across both passes: size and count come from the first, offset and fill
    // steer the writing in the second, and last serves each pass in turn.
    struct Slot {
        std::uint32_t key = 0, last = 0, size = 0, count = 0, offset = 0, fill = 0, written = 0;
        bool common = false;
    };
    // Open addressing, kept at most half full.
    std::size_t probe(std::uint32_t key) const {
        // The table's size is a power of two (1024, then doubled), so the mask replaces a
        // division. The loop ends because at least half of the places are empty.
        const std::size_t mask = table_.size() - 1;
        std::size_t i = (key * 2654435761u) & mask;
        while (table_[i] != kEmpty && std::uint32_t(table_[i] >> 32) != key)
            i = (i + 1) & mask;
        return i;
    }
    Slot& slot(std::uint32_t key) {
        std::size_t i = probe(key);
        if (table_[i] == kEmpty) {
            // With 1024 places 512 keys fit, and the 513th doubles the table. Growing changes the
            // mask, so the place found before is void and must be probed for again.
            if ((slots_.size() + 1) * 2 > table_.size()) {
                grow();
                i = probe(key);
            }
            table_[i] = (std::uint64_t(key) << 32) | slots_.size();
            slots_.push_back({key});
        }
        // The reference holds until the next new key, which may move slots_.
        return slots_[std::uint32_t(table_[i])];
    }
    void grow() {
        // After the swap old holds the entries and table_ is empty at twice the size. Slot numbers
        // travel inside the entries, so slots_ stays as it is.
        std::vector<std::uint64_t> old(table_.size() * 2, kEmpty);
        old.swap(table_);
        for (const std::uint64_t entry : old)
            if (entry != kEmpty)
                table_[probe(std::uint32_t(entry >> 32))] = entry;
    }

    std::vector<std::uint64_t> table_ = std::vector<std::uint64_t>(1024, kEmpty);
    std::vector<Slot> slots_;
    std::vector<std::uint8_t> bytes_;
};

// Null for a key that occurs nowhere and also for one left out as too common; isCommon() tells the
// two apart.
const Postings::Entry* Postings::find(std::uint32_t key) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                     [](const Entry& e, std::uint32_t k) { return e.key < k; });
    return it != entries_.end() && it->key == key ? &*it : nullptr;
}

bool Postings::isCommon(std::uint32_t key) const {
    return std::binary_search(common_.begin(), common_.end(), key);
}

namespace {

// Reads one list forward. The bytes hold no end mark, so the caller must stop after the entry's
// count of values.
struct Decoder {
    const std::uint8_t* p;
    std::uint32_t value = 0;
    // The next value, as stored (ordinal + 1).
    std::uint32_t next() {
        std::uint32_t d = 0;
        int shift = 0;
        std::uint8_t b;
        do {
            b = *p++;
            // The reverse of put(): 0xAC, 0x02 gives 44 + (2 << 7) = 300.
            d |= std::uint32_t(b & 0x7F) << shift;
            shift += 7;
        } while (b & 0x80);
        value += d;
        return value;
    }
};

} // namespace

// Gives the ordinals in ascending order, taking off the one that was added for storing.
std::vector<std::uint32_t> Postings::decode(const Entry& entry) const {
    std::vector<std::uint32_t> out;
    out.reserve(entry.count);
    Decoder d{bytes_.data() + entry.offset};
    for (std::uint32_t i = 0; i < entry.count; ++i)
        out.push_back(d.next() - 1);
    return out;
}

// Keeps in `sorted`, which must be ascending, the ordinals also in the list. It works in place,
// since kept never passes j. For {1, 4, 7} and a list 2, 4, 7, 9 it leaves {4, 7} and stops before
// decoding the 9.
void Postings::intersect(const Entry& entry, std::vector<std::uint32_t>& sorted) const {
    Decoder d{bytes_.data() + entry.offset};
    std::size_t kept = 0, j = 0;
    for (std::uint32_t i = 0; i < entry.count && j < sorted.size(); ++i) {
        const std::uint32_t x = d.next() - 1;
        while (j < sorted.size() && sorted[j] < x)
            ++j;
        if (j < sorted.size() && sorted[j] == x)
            sorted[kept++] = sorted[j++];
    }
    sorted.resize(kept);
}

std::size_t Postings::memoryBytes() const {
    return entries_.capacity() * sizeof(Entry) + common_.capacity() * sizeof(std::uint32_t) + bytes_.capacity();
}

// Must hash the same values in the same order as countNote() and countFirm(), or an unchanged
// directory would seem to differ from the index's own fingerprint_. Nullopt when cancelled or when
// scanRows() refuses the rows.
std::optional<std::uint64_t> TrigramIndex::fingerprint(const Engine& e, sqlite3* db,
                                                      const std::atomic<bool>& cancel) {
    Hash hash;
    try {
        if (!scanRows(
                e, db, cancel,
                [&](qint64 id, auto text) {
                    hash.add(id);
                    hash.add(text);
                },
                [&](qint64 id, auto text, qint64 note) {
                    hash.add(id);
                    hash.add(text);
                    hash.add(note);
                }))
            return std::nullopt;
    } catch (const Unsupported&) {
        return std::nullopt;
    }
    return hash.h;
}

using Text = std::pair<const unsigned char*, std::size_t>;

// Two passes over the same rows: the first takes the IDs and the note texts and sizes every
// list (and takes the fingerprint), the second writes each list in place, so that the buffers
// are allocated once at their final size. Rows of one ID (a file without the key may repeat
// it) share an ordinal.
class TrigramIndexBuilder {
public:
    // The steps run in the order count(), allocate(), fill(), finish(). The engine and the flag
    // are held by reference and must outlive the builder.
    TrigramIndexBuilder(const Engine& e, sqlite3* db, const std::atomic<bool>& cancel)
        : e_(e), db_(db), cancel_(cancel), index_(std::make_unique<TrigramIndex>()) {}

    bool count() {
        return scanRows(
            e_, db_, cancel_, [this](qint64 id, Text text) { countNote(id, text); },
            [this](qint64 id, Text text, qint64 note) { countFirm(id, text, note); });
    }
    // Room for every list, the commonest trigrams of the names left out.
    void allocate() {
        const std::size_t firms = index_->ids_.size();
        // A 32nd, but no less than 4096: 320,000 firms give 10,000, and below 131,072 firms the
        // floor applies. Trigrams of notes have no such limit.
        const std::uint32_t common = commonCount(firms);
        const std::size_t bytes = notes_.bytesNeeded(~std::uint32_t(0)) + names_.bytesNeeded(common) +
                                  noteFirms_.bytesNeeded(~std::uint32_t(0)) + index_->noteTexts_.size() +
                                  (dense() ? 0 : firms * sizeof(qint64));
        // Tested before the buffers are allocated. For 100,000 firms the limit is 7,394,304 bytes,
        // against which the list bytes, the note texts and, unless they are dense, the firm IDs
        // are counted.
        if (bytes > maxBytes(firms))
            throw Unsupported{"the index would take too much memory"};
        notes_.allocate();
        names_.allocate(common);
        noteFirms_.allocate();
    }
    bool fill() {
        note_ = firm_ = 0;
        anyNote_ = anyFirm_ = false;
        if (!scanRows(
                e_, db_, cancel_, [this](qint64 id, Text text) { fillNote(id, text); },
                [this](qint64 id, Text text, qint64 note) { fillFirm(id, text, note); }))
            return false;
        // firm_ is the ordinal of the last firm read, so anything but the last known one means
        // that rows at the end are gone. With no firms there is no such ordinal, hence the flag.
        if (anyFirm_ && firm_ + 1 != index_->ids_.size())
            throw Inconsistent{};
        return true;
    }
    std::unique_ptr<TrigramIndex> finish() {
        TrigramIndex& x = *index_;
        x.notes_ = notes_.finish();
        x.names_ = names_.finish();
        x.noteFirms_ = noteFirms_.finish();
        // Taken before the IDs may be dropped below, as the count could not be told from them
        // afterwards.
        x.firms_ = x.ids_.size();
        if (dense()) {
            x.firstId_ = x.ids_.empty() ? 0 : x.ids_.front();
            // With dense IDs the first ID and the ordinal suffice. Swapping with a temporary gives
            // the memory back, which clear() need not do.
            std::vector<qint64>().swap(x.ids_);
        } else {
            x.ids_.shrink_to_fit();
        }
        x.noteSpans_.shrink_to_fit();
        x.noteTexts_.shrink_to_fit();
        x.fingerprint_ = hash_.h;
        return std::move(index_);
    }

private:
    // IDs ascending without a gap: the ordinal tells the ID.
    bool dense() const {
        // Relies on the IDs being ascending and distinct: 10, 11, 12 gives 12 - 10 + 1 = 3, the
        // size, while 10, 12 gives 3 against 2. The subtraction is unsigned because a signed one
        // could overflow.
        const auto& ids = index_->ids_;
        return ids.empty() || quint64(ids.back()) - quint64(ids.front()) + 1 == ids.size();
    }
    void countNote(qint64 id, Text text) {
        TrigramIndex& x = *index_;
        if (noteIds_.empty() || noteIds_.back() != id) {
            noteIds_.push_back(id);
            // An offset stays valid when noteTexts_ grows, where a pointer would not. -1 marks a
            // NULL text, as distinct from an empty one.
            x.noteSpans_.emplace_back(text.first ? std::int64_t(x.noteTexts_.size()) : -1, std::uint32_t(text.second));
            if (text.first)
                x.noteTexts_.append(reinterpret_cast<const char*>(text.first), text.second);
        } else {
            // The text of a repeated row goes into the trigram lists but is not kept in
            // noteTexts_, so firmsByNote() must decline to answer from the kept texts.
            x.uniqueIds_ = false;
        }
        if (noteIds_.size() >= kKeyLimit)
            throw Unsupported{"too many notes"};
        // The ordinal plus one, because the lists cannot hold 0. Rows sharing an ID give the same
        // value, which count() takes once per trigram.
        const auto value = std::uint32_t(noteIds_.size());
        hash_.add(id);
        hash_.add(text);
        forEachTrigram(text.first, text.second, [&](std::uint32_t k) { notes_.count(k, value); });
    }
    void fillNote(qint64 id, Text text) {
        // Steps on when the ID changes, so repeated rows stay on one ordinal as they did in
        // countNote(). The test after it catches an ID that is not the expected next one.
        if (anyNote_ && noteIds_[note_] != id)
            ++note_;
        if (note_ >= noteIds_.size() || noteIds_[note_] != id)
            throw Inconsistent{};
        anyNote_ = true;
        const auto value = std::uint32_t(note_ + 1);
        forEachTrigram(text.first, text.second, [&](std::uint32_t k) { notes_.put(k, value); });
    }
    void countFirm(qint64 id, Text text, qint64 noteId) {
        auto& ids = index_->ids_;
        if (ids.empty() || ids.back() != id)
            ids.push_back(id);
        else
            index_->uniqueIds_ = false;
        // Leaves room for the ordinal plus one in 32 bits.
        if (ids.size() >= 0xFFFFFFF0u)
            throw Unsupported{"too many firms"};
        hash_.add(id);
        hash_.add(text);
        hash_.add(noteId);
        const auto value = std::uint32_t(ids.size());
        forEachTrigram(text.first, text.second, [&](std::uint32_t k) { names_.count(k, value); });
        if (noteId >= 0)
            noteFirms_.count(noteOrdinal(noteId), value);
    }
    void fillFirm(qint64 id, Text text, qint64 noteId) {
        const auto& ids = index_->ids_;
        // Follows the first pass's IDs in step, as fillNote() does for notes.
        if (anyFirm_ && ids[firm_] != id)
            ++firm_;
        if (firm_ >= ids.size() || ids[firm_] != id)
            throw Inconsistent{};
        anyFirm_ = true;
        const auto value = std::uint32_t(firm_ + 1);
        forEachTrigram(text.first, text.second, [&](std::uint32_t k) { names_.put(k, value); });
        if (noteId >= 0)
            noteFirms_.put(noteOrdinal(noteId), value);
    }
    std::uint32_t noteOrdinal(qint64 noteId) const {
        const auto found = std::lower_bound(noteIds_.begin(), noteIds_.end(), noteId);
        // The firms come from a second statement, so the join may name a note that the scan of
        // NOTE did not meet.
        if (found == noteIds_.end() || *found != noteId)
            throw Inconsistent{};
        return std::uint32_t(found - noteIds_.begin());
    }

    const Engine& e_;
    sqlite3* db_;
    const std::atomic<bool>& cancel_;
    std::unique_ptr<TrigramIndex> index_;
    std::vector<qint64> noteIds_; // note ordinal -> NOTE.ID
    PostingsBuilder notes_, names_, noteFirms_;
    Hash hash_;
    std::size_t note_ = 0, firm_ = 0; // the second pass's current ordinals
    bool anyNote_ = false, anyFirm_ = false;
};

// Cancelling gives a default result; rows that cannot be indexed or that changed give a null index
// with a reason. Other exceptions pass through to the caller.
TrigramIndex::Built TrigramIndex::build(const Engine& e, sqlite3* db, const std::atomic<bool>& cancel) {
    try {
        TrigramIndexBuilder builder(e, db, cancel);
        if (!builder.count())
            return {};
        builder.allocate();
        if (!builder.fill())
            return {};
        return {builder.finish()};
    } catch (const Unsupported& u) {
        return {nullptr, u.why};
    } catch (const Inconsistent&) {
        return {nullptr, "the tables changed while they were read"};
    }
}

// Finds firms whose name, or whose note, holds the pattern's indexed trigrams. Holding them is
// necessary but not sufficient, since their order and distance are not compared, so the caller
// must still test each firm. Nullopt means the pattern was not narrowed, an empty list that
// nothing can match.
std::optional<std::vector<qint64>> TrigramIndex::candidates(QByteArrayView pattern,
                                                            std::size_t limit) const {
    // The literal runs between "%" and "_": each lies whole in any text the pattern matches.
    std::vector<std::uint32_t> keys;
    const auto* p = reinterpret_cast<const unsigned char*>(pattern.data());
    std::size_t start = 0;
    const auto n = std::size_t(pattern.size());
    // Runs one step past the end to close the last run. "%abcd_ef%" has the runs "abcd", which
    // gives two keys, and "ef", which is too short for any.
    for (std::size_t i = 0; i <= n; ++i) {
        if (i < n && p[i] != '%' && p[i] != '_')
            continue;
        forEachTrigram(p + start, i - start, [&](std::uint32_t k) { keys.push_back(k); });
        start = i + 1;
    }
    if (keys.empty())
        return std::nullopt;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    // None when every key is one of the commonest, left out of the lists.
    const auto matching = [&](const Postings& postings) -> std::optional<std::vector<std::uint32_t>> {
        std::vector<const Postings::Entry*> lists;
        for (const std::uint32_t k : keys) {
            const Postings::Entry* e = postings.find(k);
            if (e)
                lists.push_back(e);
            else if (!postings.isCommon(k))
                return std::vector<std::uint32_t>{};
        }
        if (lists.empty())
            return std::nullopt;
        // Starting from the shortest list keeps the working set small, and the loop below can end
        // as soon as it is empty.
        std::sort(lists.begin(), lists.end(),
                  [](const Postings::Entry* a, const Postings::Entry* b) { return a->count < b->count; });
        std::vector<std::uint32_t> set = postings.decode(*lists.front());
        for (std::size_t i = 1; i < lists.size() && !set.empty(); ++i)
            postings.intersect(*lists[i], set);
        return set;
    };

    auto byName = matching(names_);
    if (!byName || byName->size() > limit)
        return std::nullopt;
    std::vector<std::uint32_t> firms = std::move(*byName);
    std::vector<const Postings::Entry*> byNote;
    std::size_t total = firms.size();
    // The note lists were built with no key left out, so matching() always has an answer here and
    // value_or() merely unwraps it.
    for (const std::uint32_t note : matching(notes_).value_or(std::vector<std::uint32_t>{})) {
        if (const Postings::Entry* e = noteFirms_.find(note)) {
            byNote.push_back(e);
            // Sums the lists before decoding them, counting a firm again for each list it is in.
            // With a limit of 100, 60 firms by name and 50 by note give nullopt even if some of
            // them coincide.
            total += e->count;
        }
    }
    if (total > limit)
        return std::nullopt;
    for (const Postings::Entry* e : byNote) {
        const std::vector<std::uint32_t> more = noteFirms_.decode(*e);
        firms.insert(firms.end(), more.begin(), more.end());
    }
    // Without notes the ordinals come from a single decoded list and are already ascending and
    // distinct.
    if (!byNote.empty()) {
        std::sort(firms.begin(), firms.end());
        firms.erase(std::unique(firms.begin(), firms.end()), firms.end());
    }
    std::vector<qint64> ids;
    ids.reserve(firms.size());
    for (const std::uint32_t f : firms)
        ids.push_back(idOf(f));
    return ids;
}

// Unlike candidates(), this tests the whole pattern against each kept note text, so its answer
// needs no further check of the note. It does not look at names.
std::optional<std::vector<qint64>> TrigramIndex::firmsByNote(QByteArrayView pattern) const {
    if (!uniqueIds_)
        return std::nullopt;
    // Notes are few (a directory shares them among its firms): each is checked as the
    // statement checks it.
    std::vector<std::uint32_t> firms;
    for (std::uint32_t note = 0; note < noteSpans_.size(); ++note) {
        const auto [offset, size] = noteSpans_[note];
        // A NULL text matches no pattern, not even "%", while an empty one is still put to the
        // test.
        if (offset < 0 || !like1251(pattern, QByteArrayView(noteTexts_.data() + offset, qsizetype(size))))
            continue;
        if (const Postings::Entry* e = noteFirms_.find(note)) {
            const std::vector<std::uint32_t> more = noteFirms_.decode(*e);
            firms.insert(firms.end(), more.begin(), more.end());
        }
    }
    // Each list ascends, but their concatenation need not: notes with firms 3, 7 and 5 give 3, 7,
    // 5.
    std::sort(firms.begin(), firms.end());
    firms.erase(std::unique(firms.begin(), firms.end()), firms.end());
    std::vector<qint64> out;
    out.reserve(firms.size());
    for (const std::uint32_t f : firms)
        out.push_back(idOf(f));
    std::sort(out.begin(), out.end());
    return out;
}

// Counts capacities, the memory actually held by the buffers, without the object itself.
std::size_t TrigramIndex::memoryBytes() const {
    return ids_.capacity() * sizeof(qint64) + names_.memoryBytes() + notes_.memoryBytes() +
           noteFirms_.memoryBytes() + noteSpans_.capacity() * sizeof(noteSpans_[0]) + noteTexts_.capacity();
}

} // namespace vg::data
