/*
 * Reads notes, firms, rubrics, streets and phones once from an open database handle into compact
 * tables in memory, then answers typed text from those tables alone. The reading order is fixed:
 * firms look up note ordinals, and rubrics, streets and phones look up firm ordinals. Words from
 * the sources share one vocabulary, sorted after reading so that the words with a given beginning
 * form one range; sorted lists lead from a word to firms, notes, rubrics or streets, and from the
 * latter three to firms. A query is cut into words by the same routine as the stored names, its
 * matches are ranked, and the groups are joined under a common limit.
 */
#include "suggestionindex.h"

#include "cp1251.h"
#include "handlestatement.h"
#include "keyboardlayout.h"
#include "like1251.h"
#include "streetlist.h"

#include <algorithm>
#include <optional>
#include <map>
#include <unordered_map>

namespace vg::data {
namespace {

// A firm ordinal and a word position share 32 bits, and while suggesting one more bit tells an
// exact word from a longer one.
constexpr std::uint32_t kMaxFirms = 1u << 25;
// Six bits of position: the 64th word of a name and those after it are all recorded at 63.
constexpr std::uint32_t kLastPosition = 63;
// A phone: its number without the code (at most 9 digits, base 11) << 32 | the code's place in
// the table << 24 | the firm ordinal.
constexpr int kPhonePlaces = 9;
// Nine base-11 places stay below 11^9 = 2,357,947,691, so the number fits the upper 32 bits; 8
// bits of place and 24 of ordinal fill the lower 32.
constexpr int kPhoneOrdinalBits = 24;
constexpr std::uint64_t kOrdinalMask = (std::uint64_t(1) << kPhoneOrdinalBits) - 1;
// The place has eight bits, and place 0 means no code, so 255 codes can be told apart.
constexpr std::size_t kMaxPhoneCodes = 256;
// Firms get the room these groups leave. The three together must not exceed
// Suggestions::kMaxEntries, because suggestWords subtracts their sizes from it without a sign.
constexpr std::size_t kRubricSlots = 3, kStreetSlots = 2, kPhoneSlots = 5;

// Expects a folded byte: a capital Latin letter would count as a separator. From 0xC0 on, code
// page 1251 holds the Cyrillic letters.
bool isWordByte(unsigned char b) {
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || b >= 0xC0;
}

// f(word, position) for each run of letters and digits, folded.
template <typename F>
void forEachWord(const unsigned char* text, std::size_t size, F&& f) {
    const unsigned char* fold = likeFold1251();
    std::string word;
    std::uint32_t position = 0;
    // One step past the end yields a zero byte, which closes a word that reaches the end of the
    // text. The view given to f points into a reused buffer, so f must copy what it keeps.
    for (std::size_t i = 0; i <= size; ++i) {
        const unsigned char b = i < size ? fold[text[i]] : 0;
        if (i < size && isWordByte(b)) {
            word += char(b);
        } else if (!word.empty()) {
            f(std::string_view(word), position++);
            word.clear();
        }
    }
}

// Digits are aligned to the left and stored as digit + 1, leaving 0 for an empty place, so that
// "12" and "120" differ. With `high`, empty places count as a 9: "12" gives 2,3,0,0… low and
// 2,3,10,10… high, and the numbers beginning with 12 lie between the two. Digits past the ninth
// are dropped, so callers check the length first.
std::uint64_t phoneCode(QStringView digits, bool high) {
    std::uint64_t code = 0;
    for (int i = 0; i < kPhonePlaces; ++i)
        code = code * 11 + (i < digits.size() ? std::uint64_t(digits[i].unicode() - '0' + 1) : high ? 10 : 0);
    return code;
}

// Takes the places from the last to the first, hence the prepending; a zero place is padding and
// yields no digit.
QString phoneOf(std::uint64_t code) {
    QString digits;
    for (int i = 0; i < kPhonePlaces; ++i, code /= 11)
        if (code % 11)
            digits.prepend(QChar(char16_t('0' + code % 11 - 1)));
    return digits;
}

// Optimal string alignment distance of a and b, or of a and the nearest beginning of b when
// prefix; more than `bound` when it is.
int editDistance(std::string_view a, std::string_view b, int bound, bool prefix) {
    const int n = int(a.size());
    // A beginning of b longer than n + bound needs more than `bound` insertions, so those columns
    // are not computed.
    const int m = std::min(int(b.size()), prefix ? n + bound : int(b.size()));
    if (!prefix && std::abs(n - m) > bound)
        return bound + 1;
    // Rows i-2, i-1 and i of the distance table; the oldest is needed for swapped neighbours only.
    std::vector<int> before(std::size_t(m) + 1), previous(std::size_t(m) + 1), current(std::size_t(m) + 1);
    for (int j = 0; j <= m; ++j)
        previous[std::size_t(j)] = j;
    for (int i = 1; i <= n; ++i) {
        current[0] = i;
        int least = i;
        for (int j = 1; j <= m; ++j) {
            const int cost = a[std::size_t(i - 1)] == b[std::size_t(j - 1)] ? 0 : 1;
            int d = std::min({previous[std::size_t(j)] + 1, current[std::size_t(j - 1)] + 1,
                              previous[std::size_t(j - 1)] + cost});
            // Two neighbouring letters swapped count as one edit: "abdc" is at distance 1 from
            // "abcd", not 2.
            if (i > 1 && j > 1 && a[std::size_t(i - 1)] == b[std::size_t(j - 2)] &&
                a[std::size_t(i - 2)] == b[std::size_t(j - 1)])
                d = std::min(d, before[std::size_t(j - 2)] + 1);
            current[std::size_t(j)] = d;
            least = std::min(least, d);
        }
        // Later rows cannot come back under the bound. A swap does reach back two rows, but a
        // substitution from the same cell gives the row between a value no greater than the swap's
        // result.
        if (least > bound)
            return bound + 1;
        // The two swaps rotate the rows: the finished one becomes `previous`, and the oldest is
        // reused as `current`, where the next round overwrites every cell.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    if (!prefix)
        return previous[std::size_t(m)];
    int best = bound + 1;
    // The last row holds the distance of a to each beginning of b. Beginnings shorter than n -
    // bound are too far by length alone; when b itself is that short the loop does not run and
    // bound + 1 stays.
    for (int j = std::max(0, n - bound); j <= m; ++j)
        best = std::min(best, previous[std::size_t(j)]);
    return best;
}

bool contains(const std::vector<std::uint32_t>& sorted, std::uint32_t v) {
    return std::binary_search(sorted.begin(), sorted.end(), v);
}

} // namespace

// Gathers unsorted pairs while reading and turns them into the index's lists at the end. run()
// empties the pairs as it goes, so one builder serves one build; the engine, handle and cancel
// flag are borrowed and must outlive it.
class SuggestionIndexBuilder {
public:
    SuggestionIndexBuilder(const Engine& e, sqlite3* db, const std::atomic<bool>& cancel)
        : e_(e), db_(db), cancel_(cancel) {}

    std::unique_ptr<SuggestionIndex> run() {
        auto index = std::make_unique<SuggestionIndex>();
        SuggestionIndex& x = *index;
        // A reader returns false on cancellation, and readFirms also for a firm it cannot number;
        // a partly filled index is then dropped and the caller gets null.
        if (!readNotes() || !readFirms(x) || !readRubrics(x) || !readStreets(x) || !readPhones(x))
            return nullptr;
        // The vocabulary in byte order, and every list under its word's place in it.
        std::vector<std::uint32_t> order(words_.size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // std::string compares bytes as unsigned, and so do the string views in prefixRange, so
        // Cyrillic words sort after Latin ones here and in the search alike.
        std::sort(order.begin(), order.end(), [&](auto a, auto b) { return words_[a] < words_[b]; });
        // The inverse of `order`, from the number a word got while reading to its sorted place.
        // Words read as c, a, b give order {1, 2, 0} and place {2, 0, 1}.
        std::vector<std::uint32_t> place(words_.size());
        x.wordStart_.reserve(words_.size() + 1);
        for (std::uint32_t i = 0; i < order.size(); ++i) {
            place[order[i]] = i;
            x.wordStart_.push_back(std::uint32_t(x.arena_.size()));
            x.arena_ += words_[order[i]];
        }
        // A closing offset, so that the last word too ends where the next entry begins.
        x.wordStart_.push_back(std::uint32_t(x.arena_.size()));
        x.arena_.shrink_to_fit();
        // Only these four are keyed by word. The lists of firms by note, rubric and street are
        // keyed by ordinal and must keep their keys. The renaming has to come before lists(),
        // which sorts by key.
        for (auto* pairs : {&names_, &notes_, &rubrics_, &streets_})
            for (auto& [word, value] : *pairs)
                word = place[word];
        x.nameWords_ = lists(names_, words_.size());
        x.noteWords_ = lists(notes_, words_.size());
        x.noteFirms_ = lists(noteFirms_, noteOrdinals_.size());
        x.rubricWords_ = lists(rubrics_, words_.size());
        x.streetWords_ = lists(streets_, words_.size());
        x.rubricFirms_ = lists(rubricFirms_, x.rubrics_.size());
        x.streetFirms_ = lists(streetFirms_, x.streets_.size());
        if (cancel_.load())
            return nullptr;
        return index;
    }

private:
    using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

    // Packs (item, value) pairs into one byte string: per item, ascending values as differences
    // from the one before, seven bits to a byte, low bits first, the high bit set while more
    // follow. Values 5 and 205 become 05, then 200 as C8 01. offsets[i] is where item i ends; an
    // item without values repeats the end before it.
    static SuggestionIndex::Lists lists(Pairs& pairs, std::size_t items) {
        std::sort(pairs.begin(), pairs.end());
        // Repeats are common: a word twice in one note, or a firm with several addresses under one
        // rubric. Once they are gone, a rubric's list holds each firm once, as its firm count
        // needs.
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        SuggestionIndex::Lists l;
        l.offsets.reserve(items + 1);
        std::size_t at = 0;
        for (std::size_t item = 0; item < items; ++item) {
            std::uint32_t previous = 0;
            for (; at < pairs.size() && pairs[at].first == item; ++at) {
                std::uint32_t delta = pairs[at].second - previous;
                previous = pairs[at].second;
                while (delta >= 0x80) {
                    l.bytes.push_back(std::uint8_t(delta | 0x80));
                    delta >>= 7;
                }
                l.bytes.push_back(std::uint8_t(delta));
            }
            l.offsets.push_back(std::uint32_t(l.bytes.size()));
        }
        l.bytes.shrink_to_fit();
        // Swapping with an empty vector gives the memory back at once, which clear() would not;
        // the pairs are far larger than the packed list.
        Pairs().swap(pairs);
        return l;
    }

    // A word's number is its index in words_, so the map and the vector must grow together. The
    // numbers follow reading order until run() replaces them with sorted places.
    std::uint32_t wordId(std::string_view word) {
        const auto [at, added] = ids_.try_emplace(std::string(word), std::uint32_t(words_.size()));
        if (added)
            words_.emplace_back(word);
        return at->second;
    }

    // Looks at the flag once in 4096 rows, to keep the atomic read out of the common path.
    bool cancelled(std::size_t& rows) const { return (++rows & 4095) == 0 && cancel_.load(); }

    // The ordinal of the row whose ID is in the column, from (ID, ordinal) pairs by ID.
    static std::optional<std::uint32_t> ordinalOf(const std::vector<std::pair<qint64, std::uint32_t>>& ordinals,
                                                  const HandleStatement& s, int column) {
        if (!s.isInteger(column))
            return std::nullopt;
        const qint64 id = s.integer(column);
        // The pairs must already be sorted. Ordinal 0 makes the key no greater than any pair of
        // the same ID, so the search lands on the first of them.
        const auto at = std::lower_bound(ordinals.begin(), ordinals.end(), std::pair{id, 0u});
        if (at == ordinals.end() || at->first != id)
            return std::nullopt;
        return at->second;
    }
    std::optional<std::uint32_t> firmOrdinal(const HandleStatement& s, int column) const {
        return ordinalOf(firmOrdinals_, s, column);
    }

    bool readNotes() {
        HandleStatement s(e_, db_, "SELECT ID, NAME FROM NOTE");
        std::size_t rows = 0;
        while (s.step()) {
            if (cancelled(rows))
                return false;
            if (!s.isInteger(0))
                continue;
            const auto note = std::uint32_t(noteOrdinals_.size());
            noteOrdinals_.emplace_back(s.integer(0), note);
            const auto [text, size] = s.text(1);
            forEachWord(text, size, [&](std::string_view w, std::uint32_t) { notes_.emplace_back(wordId(w), note); });
        }
        // Ordinals were given in reading order; sorting by ID afterwards lets readFirms find them
        // by binary search.
        std::sort(noteOrdinals_.begin(), noteOrdinals_.end());
        return true;
    }

    // Ordinals follow the order by name, so wherever a smaller ordinal wins a tie, the firm
    // earlier by name comes first.
    bool readFirms(SuggestionIndex& x) {
        HandleStatement s(e_, db_, "SELECT ID, NAME, NOTE_ID FROM FIRM ORDER BY NAME, ID");
        std::size_t rows = 0;
        while (s.step()) {
            // Unlike a note, rubric or street without an integer ID, which is skipped, a firm that
            // does not fit makes the whole build fail: IDs are kept in 32 bits and ordinals in 25.
            if (cancelled(rows) || !s.isInteger(0) || s.integer(0) < 0 || s.integer(0) > UINT32_MAX ||
                x.firmIds_.size() >= kMaxFirms)
                return false;
            const auto ordinal = std::uint32_t(x.firmIds_.size());
            x.firmIds_.push_back(std::uint32_t(s.integer(0)));
            firmOrdinals_.emplace_back(s.integer(0), ordinal);
            const auto [text, size] = s.text(1);
            forEachWord(text, size, [&](std::string_view w, std::uint32_t position) {
                // Ordinal 5, position 2 becomes 5 << 6 | 2 = 322. suggestFirms appends the exact
                // bit, making 645, and gets back 645 >> 7 = 5 and 322 & 63 = 2.
                names_.emplace_back(wordId(w), ordinal << 6 | std::min(position, kLastPosition));
            });
            if (const auto note = ordinalOf(noteOrdinals_, s, 2))
                noteFirms_.emplace_back(*note, ordinal);
        }
        std::sort(firmOrdinals_.begin(), firmOrdinals_.end());
        x.firmIds_.shrink_to_fit();
        return true;
    }

    // Named rows by name with their words under kind; id -> ordinal in `ordinals`.
    bool readNamed(const char* sql, std::vector<SuggestionIndex::Named>& named, Pairs& kind,
                   std::vector<std::pair<qint64, std::uint32_t>>& ordinals, bool street) {
        HandleStatement s(e_, db_, sql);
        std::size_t rows = 0;
        while (s.step()) {
            if (cancelled(rows))
                return false;
            if (!s.isInteger(0))
                continue;
            const auto ordinal = std::uint32_t(named.size());
            const auto [text, size] = s.text(1);
            QString name = fromCp1251(QByteArrayView(text, qsizetype(size)));
            // The words are taken from the shortened name, so typing the abbreviation does not
            // bring up streets by it. The shortened name is also the one shown.
            if (street)
                name = removeStreetAbbreviation(name).simplified();
            const QByteArray bytes = toCp1251(name);
            forEachWord(reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()),
                        [&](std::string_view w, std::uint32_t) { kind.emplace_back(wordId(w), ordinal); });
            // The row's place in `named` is its ordinal, so both grow by one per accepted row. The
            // name is moved from here and must not be read after.
            named.push_back({s.integer(0), std::move(name)});
            ordinals.emplace_back(s.integer(0), ordinal);
        }
        std::sort(ordinals.begin(), ordinals.end());
        return true;
    }

    bool readRubrics(SuggestionIndex& x) {
        std::vector<std::pair<qint64, std::uint32_t>> ordinals;
        if (!readNamed("SELECT ID, NAME FROM ACTIVITY ORDER BY NAME, ID", x.rubrics_, rubrics_, ordinals, false))
            return false;
        HandleStatement s(e_, db_,
                          "SELECT ADDRESS.FIRM_ID, ADDRESS_ACTIVITY.ACTIVITY_ID FROM ADDRESS_ACTIVITY "
                          "JOIN ADDRESS ON ADDRESS.ID = ADDRESS_ACTIVITY.ADDRESS_ID");
        std::size_t rows = 0;
        while (s.step()) {
            if (cancelled(rows))
                return false;
            // Links to a firm or rubric that was not numbered are left out.
            const auto firm = firmOrdinal(s, 0);
            const auto rubric = ordinalOf(ordinals, s, 1);
            if (firm && rubric)
                rubricFirms_.emplace_back(*rubric, *firm);
        }
        return true;
    }

    bool readStreets(SuggestionIndex& x) {
        std::vector<std::pair<qint64, std::uint32_t>> ordinals;
        if (!readNamed("SELECT ID, NAME FROM STREET ORDER BY NAME, ID", x.streets_, streets_, ordinals, true))
            return false;
        x.streetOnMap_.assign(x.streets_.size(), false);
        HandleStatement s(e_, db_, "SELECT FIRM_ID, STREET_ID, CITY_ID FROM ADDRESS");
        std::size_t rows = 0;
        while (s.step()) {
            if (cancelled(rows))
                return false;
            const auto street = ordinalOf(ordinals, s, 1);
            if (!street)
                continue;
            // One address with CITY_ID 1 is enough to set the flag, even when its firm is unknown.
            // suggestNamed offers only flagged streets.
            if (s.isInteger(2) && s.integer(2) == 1)
                x.streetOnMap_[*street] = true;
            if (const auto firm = firmOrdinal(s, 0))
                streetFirms_.emplace_back(*street, *firm);
        }
        return true;
    }

    bool readPhones(SuggestionIndex& x) {
        if (x.firmIds_.size() >= (std::size_t(1) << kPhoneOrdinalBits))
            return true; // numbered past the phone index's reach: no phone suggestions
        HandleStatement s(e_, db_, "SELECT ADDRESS.FIRM_ID, Phone.NAME FROM Phone JOIN ADDRESS ON "
                                   "ADDRESS.ID = Phone.ADDRESS_ID");
        std::vector<std::uint64_t> phones;
        std::size_t rows = 0;
        // Keyed by the digits and by how the code was found: "9" in brackets and a "9" split off a
        // ten-digit number get separate places, because only the split one is put back when the
        // number is shown.
        std::map<std::pair<QString, bool>, std::size_t> codes;
        x.phoneCodes_.push_back({}); // place 0: none
        while (s.step()) {
            if (cancelled(rows))
                return false;
            const auto firm = firmOrdinal(s, 0);
            if (!firm)
                continue;
            const auto [text, size] = s.text(1);
            const QString stored = fromCp1251(QByteArrayView(text, qsizetype(size)));
            // The number as it is dialled in the town, and the town's code in brackets before it;
            // a number of ten digits without one keeps its first digit as its code.
            const qsizetype bracket = stored.lastIndexOf(u')');
            QString code, local = SuggestionIndex::phoneDigits(stored);
            bool split = false;
            if (bracket >= 0) {
                // Each part goes through phoneDigits, which drops a leading "+7" or a separate
                // "8": "8 (123) 45-67" gives code 123 and number 4567.
                code = SuggestionIndex::phoneDigits(QStringView(stored).left(bracket + 1));
                local = SuggestionIndex::phoneDigits(QStringView(stored).mid(bracket + 1));
            } else if (local.size() == 10) {
                code = local.left(1);
                local.remove(0, 1);
                split = true;
            }
            if (local.isEmpty() || local.size() > kPhonePlaces)
                continue;
            // When the table of codes is full, a new code leaves the place at 0: the number is
            // still found by its own digits, but not by its code.
            std::size_t place = 0;
            if (!code.isEmpty()) {
                const auto known = codes.find({code, split});
                if (known != codes.end()) {
                    place = known->second;
                } else if (x.phoneCodes_.size() < kMaxPhoneCodes) {
                    place = x.phoneCodes_.size();
                    codes.emplace(std::pair{code, split}, place);
                    x.phoneCodes_.push_back({code, split});
                }
            }
            phones.push_back(phoneCode(local, false) << 32 | std::uint64_t(place) << kPhoneOrdinalBits | *firm);
        }
        // PhoneKeys::assign needs ascending keys. The number leads the key, so numbers with a
        // common beginning stand together, then by code, then by firm.
        std::sort(phones.begin(), phones.end());
        phones.erase(std::unique(phones.begin(), phones.end()), phones.end());
        x.phones_.assign(phones);
        return true;
    }

    const Engine& e_;
    sqlite3* db_;
    const std::atomic<bool>& cancel_;
    // The position in words_ of each distinct word.
    std::unordered_map<std::string, std::uint32_t> ids_;
    std::vector<std::string> words_;
    // (ID, ordinal) pairs, sorted by ID once their table is read and searched by ordinalOf after
    // that.
    std::vector<std::pair<qint64, std::uint32_t>> noteOrdinals_;
    std::vector<std::pair<qint64, std::uint32_t>> firmOrdinals_;
    // The first four pair a word with a value: for names_ the firm ordinal and position in one
    // number, for the others the ordinal of the note, rubric or street. The last three pair such
    // an ordinal with a firm's.
    Pairs names_, notes_, rubrics_, streets_, noteFirms_, rubricFirms_, streetFirms_;
};

// Null when cancelled, or when a firm cannot be numbered.
std::unique_ptr<SuggestionIndex> SuggestionIndex::build(const Engine& engine, sqlite3* db,
                                                        const std::atomic<bool>& cancel) {
    return SuggestionIndexBuilder(engine, db, cancel).run();
}

// Stores a key in 6 bytes instead of 8: its top 16 bits become the bucket it lies in, and the rest
// is split into 16 and 32 bits. The keys must be ascending, since a bucket is a run of
// neighbouring entries.
void SuggestionIndex::PhoneKeys::assign(const std::vector<std::uint64_t>& sorted) {
    const std::size_t tops = sorted.empty() ? 0 : std::size_t(sorted.back() >> 48) + 1;
    bucket.assign(tops + 1, 0);
    middle.resize(sorted.size());
    low.resize(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Counted one bucket ahead, so that the running sum below turns counts into starts. Tops
        // 0, 0, 2 count as {0, 2, 0, 1} and sum to {0, 2, 2, 3}: bucket t covers entries bucket[t]
        // up to bucket[t + 1].
        ++bucket[std::size_t(sorted[i] >> 48) + 1];
        middle[i] = std::uint16_t(sorted[i] >> 32);
        low[i] = std::uint32_t(sorted[i]);
    }
    for (std::size_t t = 1; t <= tops; ++t)
        bucket[t] += bucket[t - 1];
}

// An estimate: the phone codes go in at a flat 16 bytes each, and allocator overhead is not
// counted.
std::size_t SuggestionIndex::memoryBytes() const {
    std::size_t bytes = arena_.capacity() + wordStart_.capacity() * 4 + firmIds_.capacity() * 4 + phoneCodes_.size() * 16 +
                        phones_.memoryBytes() + streetOnMap_.capacity() / 8;
    for (const Lists* l : {&nameWords_, &noteWords_, &rubricWords_, &streetWords_, &noteFirms_, &rubricFirms_, &streetFirms_})
        bytes += l->memoryBytes();
    for (const auto* named : {&rubrics_, &streets_})
        for (const Named& n : *named)
            bytes += sizeof n + std::size_t(n.name.capacity()) * 2;
    return bytes;
}

std::vector<std::string> SuggestionIndex::wordsOf(QStringView text) {
    const QByteArray bytes = toCp1251(text);
    std::vector<std::string> words;
    forEachWord(reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()),
                [&](std::string_view w, std::uint32_t) { words.emplace_back(w); });
    return words;
}

QString SuggestionIndex::phoneDigits(QStringView text) {
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    // The country's "+7" or the long-distance "8" before the code, also while it is typed.
    const QStringView t = text.trimmed();
    const bool plusSeven = t.startsWith(u"+7");
    // An "8" counts as the long-distance prefix only when a non-digit follows it: "8 12-34" gives
    // 1234, while "81234" keeps its 8, as it may begin a local number. Written without a break, it
    // is dropped once there are eleven digits.
    const bool eightApart = t.size() > 1 && t[0] == u'8' && !t[1].isDigit();
    if (!digits.isEmpty() && (plusSeven || eightApart || (digits.size() == 11 && (digits[0] == u'7' || digits[0] == u'8'))))
        digits.remove(0, 1);
    return digits;
}

// The half-open range of vocabulary places whose words begin with the prefix: a binary search for
// the first, then a walk to the end of the run. With no such word both ends are equal.
std::pair<std::size_t, std::size_t> SuggestionIndex::prefixRange(std::string_view prefix) const {
    std::size_t lo = 0, hi = wordCount();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (word(mid) < prefix)
            lo = mid + 1;
        else
            hi = mid;
    }
    std::size_t end = lo;
    while (end < wordCount() && word(end).substr(0, prefix.size()) == prefix)
        ++end;
    return {lo, end};
}

// Compares against the whole vocabulary, so suggestWords calls it only when exact beginnings leave
// room. Words of 5 to 8 letters may differ by one edit, longer ones by two, shorter ones are not
// tried. The last typed word may be unfinished and is compared with beginnings. Only words found
// in firm names count, and the result is ascending.
std::vector<std::uint32_t> SuggestionIndex::nearWords(std::string_view typed, bool last) const {
    std::vector<std::uint32_t> near;
    if (typed.size() < 5)
        return near;
    const int bound = typed.size() >= 9 ? 2 : 1;
    for (std::size_t w = 0; w < wordCount(); ++w)
        if (!nameWords_.empty(w) && editDistance(typed, word(w), bound, last) <= bound)
            near.push_back(std::uint32_t(w));
    return near;
}

Suggestions SuggestionIndex::suggest(const QString& text) const {
    if (text.trimmed().size() < 2)
        return {};
    Suggestions found = suggestWords(text);
    if (found.empty()) {
        // The other layout is tried only when the text as typed finds nothing at all. otherLayout
        // is set only if that helped, so the caller can tell which text the entries answer.
        const QString other = otherKeyboardLayout(text);
        if (other != text) {
            found = suggestWords(other);
            if (!found.empty())
                found.otherLayout = other.toLower();
        }
    }
    return found;
}

Suggestions SuggestionIndex::suggestWords(const QString& text) const {
    Suggestions found;
    // One letter anywhere rules out phones, while text of digits alone is still looked up as words
    // too, for names with numbers in them.
    const bool letters = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    std::vector<Suggestion> phones, rubrics, streets, firms;
    if (!letters) {
        const QString digits = phoneDigits(text);
        if (digits.size() >= 4)
            suggestPhones(digits, kPhoneSlots, phones);
    }
    const std::vector<std::string> typed = wordsOf(text);
    if (!typed.empty()) {
        suggestNamed(typed, rubricWords_, rubrics_, kRubricSlots, Suggestion::Kind::Rubric, rubrics);
        suggestNamed(typed, streetWords_, streets_, kStreetSlots, Suggestion::Kind::Street, streets);
        const std::size_t room = Suggestions::kMaxEntries - phones.size() - rubrics.size() - streets.size();
        // For each typed word, the ascending places of the vocabulary words that may stand for it.
        std::vector<std::vector<std::uint32_t>> vocab(typed.size());
        for (std::size_t i = 0; i < typed.size(); ++i) {
            const auto [lo, hi] = prefixRange(typed[i]);
            for (std::size_t w = lo; w < hi; ++w)
                vocab[i].push_back(std::uint32_t(w));
        }
        suggestFirms(typed, vocab, room, false, firms);
        if (firms.size() < room) {
            bool near = false;
            for (std::size_t i = 0; i < typed.size(); ++i) {
                for (const std::uint32_t w : nearWords(typed[i], i + 1 == typed.size())) {
                    if (!std::binary_search(vocab[i].begin(), vocab[i].end(), w)) {
                        // Inserted in order, because the binary search for the next near word
                        // relies on it.
                        vocab[i].insert(std::lower_bound(vocab[i].begin(), vocab[i].end(), w), w);
                        near = true;
                    }
                }
            }
            if (near) {
                std::vector<Suggestion> more;
                // Runs over the widened lists, so firms already found come up again and are
                // filtered out by ID below. Only the additions carry the typo mark. There were
                // fewer than `room` found before, so these repeats cannot use up the places still
                // free.
                suggestFirms(typed, vocab, room, true, more);
                for (Suggestion& s : more) {
                    if (firms.size() >= room)
                        break;
                    if (std::none_of(firms.begin(), firms.end(), [&](const Suggestion& f) { return f.id == s.id; }))
                        firms.push_back(std::move(s));
                }
            }
        }
    }
    for (auto* group : {&firms, &rubrics, &streets, &phones})
        for (Suggestion& s : *group)
            found.entries.push_back(std::move(s));
    return found;
}

// Finds the firms for which every typed word matches, in the name or through a note, rubric or
// street, and appends the best `room` of them. `vocab` must be non-empty and run parallel to
// `typed`.
void SuggestionIndex::suggestFirms(const std::vector<std::string>& typed,
                                   const std::vector<std::vector<std::uint32_t>>& vocab, std::size_t room,
                                   bool typo, std::vector<Suggestion>& out) const {
    struct Hit {
        std::uint32_t ordinal;
        std::uint64_t prefix = 0; // positions of name words the typed word begins
        std::uint64_t exact = 0;  // positions of name words equal to it
    };
    struct Word {
        std::vector<Hit> hits;            // by ordinal
        std::vector<std::uint32_t> other; // firms by note, rubric or street
    };
    const std::size_t k = vocab.size();
    std::vector<Word> words(k);
    for (std::size_t i = 0; i < k; ++i) {
        std::vector<std::uint32_t> raw;
        for (const std::uint32_t w : vocab[i]) {
            // A word near the typed one stands for it whole.
            const bool exact = word(w) == typed[i] || !word(w).starts_with(typed[i]);
            nameWords_.forEach(w, [&](std::uint32_t v) { raw.push_back(v << 1 | (exact ? 1 : 0)); });
            auto& other = words[i].other;
            const auto add = [&](std::uint32_t firm) { other.push_back(firm); };
            noteWords_.forEach(w, [&](std::uint32_t n) { noteFirms_.forEach(n, add); });
            rubricWords_.forEach(w, [&](std::uint32_t r) { rubricFirms_.forEach(r, add); });
            streetWords_.forEach(w, [&](std::uint32_t t) { streetFirms_.forEach(t, add); });
        }
        // A single word's list is already ascending; merged lists must be sorted so that the
        // entries of one firm are adjacent for the grouping below.
        if (vocab[i].size() > 1)
            std::sort(raw.begin(), raw.end());
        auto& other = words[i].other;
        std::sort(other.begin(), other.end());
        other.erase(std::unique(other.begin(), other.end()), other.end());
        auto& hits = words[i].hits;
        for (const std::uint32_t v : raw) {
            const std::uint32_t ordinal = v >> 7;
            const std::uint64_t bit = std::uint64_t(1) << ((v >> 1) & kLastPosition);
            if (hits.empty() || hits.back().ordinal != ordinal)
                hits.push_back({ordinal});
            hits.back().prefix |= bit;
            if (v & 1)
                hits.back().exact |= bit;
        }
    }
    const auto hitOf = [&](std::size_t i, std::uint32_t ordinal) -> const Hit* {
        const auto& hits = words[i].hits;
        const auto at = std::lower_bound(hits.begin(), hits.end(), ordinal,
                                         [](const Hit& h, std::uint32_t o) { return h.ordinal < o; });
        return at != hits.end() && at->ordinal == ordinal ? &*at : nullptr;
    };
    // Candidates from the word with the fewest, kept while every other word matches too.
    std::size_t fewest = 0;
    // A firm has to match every word, so starting from the shortest list considers the fewest
    // candidates.
    for (std::size_t i = 1; i < k; ++i)
        if (words[i].hits.size() + words[i].other.size() < words[fewest].hits.size() + words[fewest].other.size())
            fewest = i;
    std::vector<std::uint64_t> ranked;
    const auto consider = [&](std::uint32_t ordinal) {
        bool inName = true;
        // Bit p stays set while each typed word i sits at name position p + i. For the name "a b
        // c", typed "b c" gives 010 & (100 >> 1) = 010, a run starting at the second word; "c b"
        // gives 100 & (010 >> 1) = 0.
        std::uint64_t chain = ~std::uint64_t(0);
        for (std::size_t i = 0; i < k; ++i) {
            const Hit* hit = hitOf(i, ordinal);
            if (!hit) {
                if (!contains(words[i].other, ordinal))
                    return;
                inName = false;
                chain = 0;
                continue;
            }
            // The text read as the name's words from some place on: whole words, the last begun.
            chain &= (i + 1 == k ? hit->prefix : hit->exact) >> i;
        }
        // 0: the name starts with the typed words in order; 1: they stand in order further on; 2:
        // all are in the name, but not as such a run; 3: some match only by note, rubric or
        // street.
        const std::uint64_t rank = !inName ? 3 : (chain & 1) ? 0 : chain ? 1 : 2;
        ranked.push_back(rank << 32 | ordinal);
    };
    const Word& from = words[fewest];
    // Walks both ascending lists together so that a firm present in both is considered once;
    // otherwise it would be suggested twice.
    auto other = from.other.begin();
    for (const Hit& h : from.hits) {
        for (; other != from.other.end() && *other < h.ordinal; ++other)
            consider(*other);
        if (other != from.other.end() && *other == h.ordinal)
            ++other;
        consider(h.ordinal);
    }
    for (; other != from.other.end(); ++other)
        consider(*other);
    const std::size_t take = std::min(room, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + std::ptrdiff_t(take), ranked.end());
    for (std::size_t i = 0; i < take; ++i) {
        Suggestion s;
        s.kind = Suggestion::Kind::Firm;
        // The cast drops the rank in the upper half and leaves the ordinal. The index keeps no
        // firm names, so the entry carries the ID alone.
        s.id = firmIds_[std::uint32_t(ranked[i])];
        s.typo = typo;
        out.push_back(std::move(s));
    }
}

// Keeps the items in which each typed word begins some word, in any order, by intersecting the
// words' lists. `typed` must not be empty, as its first word is used for ranking.
void SuggestionIndex::suggestNamed(const std::vector<std::string>& typed, const Lists& wordLists,
                                   const std::vector<Named>& named, std::size_t room, Suggestion::Kind kind,
                                   std::vector<Suggestion>& out) const {
    std::vector<std::uint32_t> items;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const auto [lo, hi] = prefixRange(typed[i]);
        std::vector<std::uint32_t> these;
        for (std::size_t w = lo; w < hi; ++w)
            wordLists.forEach(w, [&](std::uint32_t item) { these.push_back(item); });
        std::sort(these.begin(), these.end());
        these.erase(std::unique(these.begin(), these.end()), these.end());
        if (i == 0) {
            items = std::move(these);
        } else {
            std::vector<std::uint32_t> both;
            std::set_intersection(items.begin(), items.end(), these.begin(), these.end(), std::back_inserter(both));
            items = std::move(both);
        }
        if (items.empty())
            return;
    }
    const bool rubric = kind == Suggestion::Kind::Rubric;
    std::vector<std::uint64_t> ranked;
    for (const std::uint32_t item : items) {
        // Passes over a rubric without firms and a street not flagged by readStreets.
        if (rubric ? rubricFirms_.empty(item) : !streetOnMap_[item])
            continue;
        const auto own = wordsOf(named[item].name);
        const bool begins = !own.empty() && own.front().starts_with(typed.front());
        // Items whose first word begins with the first typed word come first; within each group
        // the ordinal keeps the order by name.
        ranked.push_back(std::uint64_t(begins ? 0 : 1) << 32 | item);
    }
    const std::size_t take = std::min(room, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + std::ptrdiff_t(take), ranked.end());
    for (std::size_t i = 0; i < take; ++i) {
        const auto item = std::uint32_t(ranked[i]);
        Suggestion s;
        s.kind = kind;
        s.id = named[item].id;
        s.text = named[item].name;
        if (rubric)
            s.firms = int(rubricFirms_.count(item));
        out.push_back(std::move(s));
    }
}

// Tries the digits as a local number under any code first, then as a code followed by a number. A
// number of ten typed digits is too long for the first attempt and is found through its split-off
// first digit.
void SuggestionIndex::suggestPhones(const QString& digits, std::size_t room, std::vector<Suggestion>& out) const {
    // code: the place of the code the number must have, or -1 for any (the town's own digits).
    const auto take = [&](QStringView local, int code) {
        if (local.size() > kPhonePlaces)
            return;
        const std::uint64_t lo = phoneCode(local, false) << 32;
        // The lower 32 bits are all ones, so the range takes in every code and firm of the highest
        // number.
        const std::uint64_t hi = phoneCode(local, true) << 32 | 0xFFFFFFFFu;
        phones_.forRange(lo, hi, [&](std::uint64_t key) {
            if (out.size() >= room)
                return false;
            const auto place = std::size_t((key >> kPhoneOrdinalBits) & 0xFF);
            if (code >= 0 && place != std::size_t(code))
                return true;
            const qint64 id = firmIds_[std::size_t(key & kOrdinalMask)];
            // A firm appears once, with the first of its numbers that matched, also across the
            // calls for different codes.
            if (std::any_of(out.begin(), out.end(), [&](const Suggestion& s) { return s.id == id; }))
                return true;
            Suggestion s;
            s.kind = Suggestion::Kind::Phone;
            s.id = id;
            const PhoneCode& c = phoneCodes_[place];
            // A split-off first digit belongs to the number and is put back; a code from brackets
            // is not shown.
            s.digits = (c.split ? c.digits : QString()) + phoneOf(key >> 32);
            out.push_back(std::move(s));
            return true;
        });
    };
    take(digits, -1);
    for (std::size_t place = 1; place < phoneCodes_.size() && out.size() < room; ++place) {
        const QString& code = phoneCodes_[place].digits;
        // Typed 1234567 against code 123 searches for 4567 under that code. An empty remainder
        // would match all its numbers, which is the case of the branch below.
        if (digits.size() > code.size() && digits.startsWith(code))
            take(QStringView(digits).mid(code.size()), int(place));
        else if (code.startsWith(digits))
            take(QStringView(), int(place)); // the code typed, or its beginning: its numbers
    }
}

} // namespace vg::data
