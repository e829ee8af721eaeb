#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <cstdint>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace vg::data {

struct Engine;

// One entry of the list shown under the search box as it is typed.
struct Suggestion {
    enum class Kind { Firm, Rubric, Street, Phone };
    Kind kind = Kind::Firm;
    qint64 id = 0;   // FIRM.ID (also of a phone), ACTIVITY.ID, STREET.ID
    QString text;    // a rubric's or a street's name; a firm's and a phone's are read by the caller
    int firms = 0;   // a rubric's firms
    QString digits;  // a phone: the digits it was found by (national or local form)
    bool typo = false; // found by a word one or two edits away
};

struct Suggestions {
    static constexpr std::size_t kMaxEntries = 10;
    std::vector<Suggestion> entries; // firms, rubrics, streets, phones, in that order
    // The text as the other keyboard layout types it, when only that found something.
    QString otherLayout;
    bool empty() const { return entries.empty(); }
};

// The words of the firm names, notes, rubrics and streets, folded as like1251() folds them, and
// the firms' phone numbers by their digits: what the search box suggests while it is typed.
// Built once over an open handle on a worker; then only read, from any thread.
class SuggestionIndex {
public:
    // None when cancel became true or the directory holds more than the index can number.
    // Throws DbError.
    static std::unique_ptr<SuggestionIndex> build(const Engine& engine, sqlite3* db,
                                                  const std::atomic<bool>& cancel);

    // At most kMaxEntries entries for a text of two characters or more: every word must begin
    // a word of the firm's name, note, rubric or street (in any order), firms whose name holds
    // all the words first; then, when that finds nothing, the text as typed on the other
    // keyboard layout.
    Suggestions suggest(const QString& text) const;

    std::size_t firmCount() const { return firmIds_.size(); }
    std::size_t wordCount() const { return wordStart_.empty() ? 0 : wordStart_.size() - 1; }
    std::size_t memoryBytes() const;

    // The folded 1251 words of a text, in order.
    static std::vector<std::string> wordsOf(QStringView text);
    // The digits a typed or stored phone number is looked up by: without the "+7" or "8" before
    // the code (written apart from it, or eleven digits in all).
    static QString phoneDigits(QStringView text);

private:
    friend class SuggestionIndexBuilder;
    // Ascending lists of numbers, item by item, each delta-coded as varints in one buffer.
    struct Lists {
        std::vector<std::uint32_t> offsets{0}; // item i: bytes[offsets[i] .. offsets[i + 1])
        std::vector<std::uint8_t> bytes;
        bool empty(std::size_t i) const { return offsets[i] == offsets[i + 1]; }
        template <typename F>
        void forEach(std::size_t i, F&& f) const {
            const std::uint8_t* p = bytes.data() + offsets[i];
            const std::uint8_t* const end = bytes.data() + offsets[i + 1];
            std::uint32_t value = 0;
            while (p < end) {
                std::uint32_t delta = 0;
                int shift = 0;
                std::uint8_t b;
                do {
                    b = *p++;
                    delta |= std::uint32_t(b & 0x7F) << shift;
                    shift += 7;
                } while (b & 0x80);
                value += delta;
                f(value);
            }
        }
        std::size_t count(std::size_t i) const {
            std::size_t n = 0;
            forEach(i, [&](std::uint32_t) { ++n; });
            return n;
        }
        std::size_t memoryBytes() const { return offsets.capacity() * 4 + bytes.capacity(); }
    };
    struct Named {
        qint64 id;
        QString name;
    };

    std::string_view word(std::size_t i) const {
        return std::string_view(arena_).substr(wordStart_[i], wordStart_[i + 1] - wordStart_[i]);
    }
    // Vocabulary words beginning with `prefix`, ascending.
    std::pair<std::size_t, std::size_t> prefixRange(std::string_view prefix) const;
    // Vocabulary words of the firm names one or two edits from `typed` (none under five letters).
    std::vector<std::uint32_t> nearWords(std::string_view typed, bool last) const;
    Suggestions suggestWords(const QString& text) const;
    void suggestFirms(const std::vector<std::string>& typed,
                      const std::vector<std::vector<std::uint32_t>>& vocab, std::size_t room,
                      bool typo, std::vector<Suggestion>& out) const;
    void suggestNamed(const std::vector<std::string>& typed, const Lists& wordLists,
                      const std::vector<Named>& named, std::size_t room, Suggestion::Kind kind,
                      std::vector<Suggestion>& out) const;
    void suggestPhones(const QString& digits, std::size_t room, std::vector<Suggestion>& out) const;

    std::string arena_;                    // the vocabulary, sorted, back to back
    std::vector<std::uint32_t> wordStart_; // word i: arena_[wordStart_[i] .. wordStart_[i + 1])
    Lists nameWords_;   // word -> (firm ordinal << 6 | word position in the name), ascending
    Lists noteWords_;   // word -> note ordinals
    Lists noteFirms_;   // note ordinal -> firm ordinals
    Lists rubricWords_; // word -> rubric ordinals
    Lists streetWords_; // word -> street ordinals
    Lists rubricFirms_; // rubric ordinal -> firm ordinals
    Lists streetFirms_; // street ordinal -> firm ordinals
    std::vector<std::uint32_t> firmIds_; // firm ordinal (name order) -> FIRM.ID
    std::vector<Named> rubrics_;  // by name
    std::vector<Named> streets_;  // by name; only the map's (city 1) are suggested
    std::vector<bool> streetOnMap_;
    struct PhoneCode {
        QString digits;
        bool split = false; // the first digit of a number of ten, not a code in brackets
    };
    std::vector<PhoneCode> phoneCodes_;  // place 0: none
    // Ascending 64-bit keys (see kPhonePlaces) in 6 bytes each: their top 16 bits once for
    // all the keys that share them, the next 16 and the low 32 per key.
    struct PhoneKeys {
        std::vector<std::uint32_t> bucket{0}; // keys of top bits t: [bucket[t], bucket[t + 1])
        std::vector<std::uint16_t> middle;
        std::vector<std::uint32_t> low;
        void assign(const std::vector<std::uint64_t>& sorted);
        std::size_t size() const { return low.size(); }
        std::size_t memoryBytes() const { return bucket.capacity() * 4 + middle.capacity() * 2 + low.capacity() * 4; }
        // f(key) for the keys from `from` to `to` ascending, until it returns false.
        template <typename F>
        void forRange(std::uint64_t from, std::uint64_t to, F&& f) const {
            const auto lowOf = [](std::uint64_t key) { return key & 0xFFFFFFFFFFFFu; };
            std::size_t top = std::size_t(from >> 48);
            if (top + 1 >= bucket.size())
                return;
            std::size_t lo = bucket[top], hi = bucket[top + 1];
            while (lo < hi) { // the first key of the bucket not below `from`
                const std::size_t mid = (lo + hi) / 2;
                if ((std::uint64_t(middle[mid]) << 32 | low[mid]) < lowOf(from))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            for (std::size_t i = lo; top + 1 < bucket.size(); ++top) {
                for (; i < bucket[top + 1]; ++i) {
                    const std::uint64_t key = std::uint64_t(top) << 48 | std::uint64_t(middle[i]) << 32 | low[i];
                    if (key > to || !f(key))
                        return;
                }
            }
        }
    };
    PhoneKeys phones_;
};

} // namespace vg::data
