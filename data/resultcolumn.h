#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace vg::data {

// One value of a result as the engine gave it. The bytes of a TEXT or BLOB stay valid while
// the column holding them is not changed.
struct Value {
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView bytes;
};

// Texts in the engine's order: bytes, a shorter text before a longer one it begins.
int compareTexts(QByteArrayView a, QByteArrayView b);

// The values of one result column, held in the smallest form that keeps each exactly as read:
// a column of few distinct values (a yes/no flag, a kind) one byte a row, integers four bytes
// when they fit, texts back to back in one arena; a column of mixed types cell by cell. A
// column starts small and moves to a wider form when a value does not fit.
class ResultColumn {
public:
    void append(const Value& v);
    Value at(std::size_t row) const; // from 0
    int typeAt(std::size_t row) const;
    std::size_t size() const { return rows_; }
    // Every value a TEXT, in the engine's order of texts (bytes, a shorter before a longer
    // that it begins): a list sorted by this column can be searched by halving.
    bool textsAscending() const { return ascending_; }
    // Gives back what growing kept in reserve.
    void shrink();
    std::size_t memoryBytes() const;

private:
    enum class Form : quint8 { Few, Integers, Texts, Cells };
    struct Cell {
        quint8 type = SQLITE_NULL;
        quint32 size = 0;
        qint64 integer = 0; // INTEGER; a FLOAT's bits; a TEXT's or BLOB's offset in arena_
    };
    static constexpr std::size_t kMaxFew = 256;

    Cell store(const Value& v);
    Value load(const Cell& c) const;
    bool fits(const Value& v) const;
    // The same values in `form`, then `v`.
    void regrow(Form form, const Value& v);
    void appendFitting(const Value& v);

    Form form_ = Form::Few;
    std::size_t rows_ = 0;
    bool ascending_ = true;
    std::vector<quint8> codes_; // Few: index into few_ per row
    std::vector<Cell> few_;     // Few: the distinct values
    std::vector<qint32> narrow_; // Integers, while every value fits
    std::vector<qint64> wide_;   // Integers, once one does not
    std::vector<quint32> ends_;  // Texts: where each row's bytes end in arena_
    std::vector<Cell> cells_;    // Cells
    std::string arena_;
};

} // namespace vg::data
