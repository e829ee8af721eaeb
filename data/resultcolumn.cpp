/*
 * Stores the values of a result column and picks their layout as they arrive. append() begins with
 * a table of distinct values and a one-byte code per row; when the table is full, regrow() copies
 * the rows into a layout for integers, for texts or for mixed cells. A later value that fails
 * fits() sends the column on to Cells, which takes anything, so a column does not return to an
 * earlier form. at() and typeAt() read whichever layout is in force. Text and blob bytes lie in
 * arena_, and at() hands out views into it rather than copies.
 */
#include "resultcolumn.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace vg::data {

ResultColumn::Cell ResultColumn::store(const Value& v) {
    Cell c;
    c.type = quint8(v.type);
    switch (v.type) {
    case SQLITE_INTEGER:
        c.integer = v.integer;
        break;
    case SQLITE_FLOAT:
        std::memcpy(&c.integer, &v.real, sizeof v.real);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        c.integer = qint64(arena_.size());
        c.size = quint32(v.bytes.size());
        arena_.append(v.bytes.data(), std::size_t(v.bytes.size()));
        break;
    default:
        break;
    }
    return c;
}

Value ResultColumn::load(const Cell& c) const {
    Value v;
    v.type = c.type;
    switch (c.type) {
    case SQLITE_INTEGER:
        v.integer = c.integer;
        break;
    case SQLITE_FLOAT:
        std::memcpy(&v.real, &c.integer, sizeof v.real);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        v.bytes = QByteArrayView(arena_.data() + c.integer, qsizetype(c.size));
        break;
    default:
        break;
    }
    return v;
}

namespace {

bool sameValue(const Value& a, const Value& b) {
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case SQLITE_INTEGER:
        return a.integer == b.integer;
    case SQLITE_FLOAT:
        // bit for bit: -0.0 and NaN kept as read
        return std::bit_cast<quint64>(a.real) == std::bit_cast<quint64>(b.real);
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return a.bytes.size() == b.bytes.size() &&
               (a.bytes.empty() || std::memcmp(a.bytes.data(), b.bytes.data(), std::size_t(a.bytes.size())) == 0);
    default:
        return true;
    }
}

constexpr std::size_t kMaxArena = std::numeric_limits<quint32>::max();

} // namespace

int compareTexts(QByteArrayView a, QByteArrayView b) {
    const qsizetype n = std::min(a.size(), b.size());
    // An empty view may hold a null pointer, which memcmp must not be given even for zero bytes.
    if (n > 0) {
        if (const int c = std::memcmp(a.data(), b.data(), std::size_t(n)))
            return c;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

void ResultColumn::append(const Value& v) {
    // Tested before the value is stored, while row rows_ - 1 is still the previous one. Once false
    // it stays false; equal neighbours keep it true.
    if (ascending_)
        ascending_ = v.type == SQLITE_TEXT && (rows_ == 0 || compareTexts(at(rows_ - 1).bytes, v.bytes) <= 0);
    if (form_ == Form::Few) {
        // A row mostly repeats the value of the row before.
        if (!codes_.empty() && sameValue(load(few_[codes_.back()]), v)) {
            codes_.push_back(codes_.back());
            ++rows_;
            return;
        }
        for (std::size_t i = 0; i < few_.size(); ++i) {
            if (sameValue(load(few_[i]), v)) {
                codes_.push_back(quint8(i));
                ++rows_;
                return;
            }
        }
        // Codes are one byte, 0 to 255, so the 257th distinct value ends this form.
        if (few_.size() < kMaxFew) {
            few_.push_back(store(v));
            codes_.push_back(quint8(few_.size() - 1));
            ++rows_;
            return;
        }
        // The new value counts too: 256 distinct integers followed by a text give Cells, followed
        // by another integer give Integers.
        bool integers = v.type == SQLITE_INTEGER, texts = v.type == SQLITE_TEXT;
        for (const Cell& c : few_) {
            integers = integers && c.type == SQLITE_INTEGER;
            texts = texts && c.type == SQLITE_TEXT;
        }
        regrow(integers ? Form::Integers : texts ? Form::Texts : Form::Cells, v);
        return;
    }
    if (!fits(v)) {
        regrow(Form::Cells, v);
        return;
    }
    appendFitting(v);
}

bool ResultColumn::fits(const Value& v) const {
    switch (form_) {
    case Form::Integers:
        return v.type == SQLITE_INTEGER;
    case Form::Texts:
        // ends_ holds 32-bit offsets, so a text that would take the arena past that range moves
        // the column to Cells, whose offsets are 64-bit.
        return v.type == SQLITE_TEXT && arena_.size() + std::size_t(v.bytes.size()) <= kMaxArena;
    case Form::Cells:
        return true;
    case Form::Few:
        break;
    }
    return false;
}

// Builds a separate column because at() returns views into this arena_, which must stay in place
// until each row is copied. The reserves leave room for about as many rows again.
void ResultColumn::regrow(Form form, const Value& v) {
    ResultColumn grown;
    grown.form_ = form;
    switch (form) {
    case Form::Integers:
        grown.narrow_.reserve(rows_ * 2 + 1);
        break;
    case Form::Texts:
        grown.ends_.reserve(rows_ * 2 + 1);
        grown.arena_.reserve(arena_.size() * 2);
        break;
    case Form::Cells:
        grown.cells_.reserve(rows_ * 2 + 1);
        grown.arena_.reserve(arena_.size() + std::size_t(v.bytes.size()));
        break;
    case Form::Few:
        break;
    }
    for (std::size_t row = 0; row < rows_; ++row)
        grown.appendFitting(at(row));
    grown.appendFitting(v);
    // appendFitting() does not track the order; append() has already worked the flag out with v
    // included.
    grown.ascending_ = ascending_;
    *this = std::move(grown);
}

void ResultColumn::appendFitting(const Value& v) {
    switch (form_) {
    case Form::Integers:
        // A non-empty wide_ marks the switch, and at() relies on it: after 5, 3000000000 and 7,
        // wide_ holds all three and narrow_ is empty, although 7 alone would fit.
        if (wide_.empty() && v.integer >= std::numeric_limits<qint32>::min() &&
            v.integer <= std::numeric_limits<qint32>::max()) {
            narrow_.push_back(qint32(v.integer));
        } else {
            if (wide_.empty()) {
                wide_.reserve(narrow_.capacity() + 1);
                wide_.assign(narrow_.begin(), narrow_.end());
                std::vector<qint32>().swap(narrow_);
            }
            wide_.push_back(v.integer);
        }
        break;
    case Form::Texts:
        arena_.append(v.bytes.data(), std::size_t(v.bytes.size()));
        ends_.push_back(quint32(arena_.size()));
        break;
    case Form::Cells:
        cells_.push_back(store(v));
        break;
    case Form::Few:
        return;
    }
    ++rows_;
}

Value ResultColumn::at(std::size_t row) const {
    switch (form_) {
    case Form::Few:
        return load(few_[codes_[row]]);
    case Form::Integers: {
        Value v;
        v.type = SQLITE_INTEGER;
        v.integer = wide_.empty() ? narrow_[row] : wide_[row];
        return v;
    }
    case Form::Texts: {
        // A row starts where the one before ends: "ab", "" and "cde" give ends 2, 2 and 5, so row
        // 1 has no bytes and row 2 spans 2 to 5.
        const quint32 start = row ? ends_[row - 1] : 0;
        Value v;
        v.type = SQLITE_TEXT;
        v.bytes = QByteArrayView(arena_.data() + start, qsizetype(ends_[row] - start));
        return v;
    }
    case Form::Cells:
        return load(cells_[row]);
    }
    return {};
}

int ResultColumn::typeAt(std::size_t row) const {
    switch (form_) {
    case Form::Few:
        return few_[codes_[row]].type;
    case Form::Integers:
        return SQLITE_INTEGER;
    case Form::Texts:
        return SQLITE_TEXT;
    case Form::Cells:
        return cells_[row].type;
    }
    return SQLITE_NULL;
}

// May move arena_, so views taken from at() earlier must be read again.
void ResultColumn::shrink() {
    codes_.shrink_to_fit();
    few_.shrink_to_fit();
    narrow_.shrink_to_fit();
    wide_.shrink_to_fit();
    ends_.shrink_to_fit();
    cells_.shrink_to_fit();
    arena_.shrink_to_fit();
}

// Counts capacity rather than size, so room held in reserve shows until shrink().
std::size_t ResultColumn::memoryBytes() const {
    return codes_.capacity() + few_.capacity() * sizeof(Cell) + narrow_.capacity() * sizeof(qint32) +
           wide_.capacity() * sizeof(qint64) + ends_.capacity() * sizeof(quint32) +
           cells_.capacity() * sizeof(Cell) + arena_.capacity();
}

} // namespace vg::data
