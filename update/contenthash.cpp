/*
 * Computes one SHA-256 figure over the contents of the schema's tables. directoryContentHash reads
 * the rows in rowid order and feeds marks, lengths and values to Hasher, which gathers them into
 * blocks before hashing. The order and form of what is fed define the result, so changing either
 * gives different figures for the same data.
 */
#include "contenthash.h"

#include "directoryschema.h"

#include "data/statement.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <cstring>

namespace vg::update {
namespace {

// Values are gathered into blocks: one hash call per value would cost more than the hash.
class Hasher {
public:
    Hasher() { block_.reserve(kBlock + 64); }
    void tag(char c) { block_.append(c); flushIfFull(); }
    void number(quint64 n) {
        uchar b[8];
        // A fixed byte order gives the same figure on machines of either endianness.
        qToLittleEndian(n, b);
        block_.append(reinterpret_cast<const char*>(b), 8);
        flushIfFull();
    }
    // The length goes first so that neighbouring values cannot run together: "ab", "c" is fed as
    // 2, ab, 1, c and "a", "bc" as 1, a, 2, bc.
    void bytes(QByteArrayView v) {
        number(quint64(v.size()));
        if (v.size() > kBlock) {
            // What is already gathered must be hashed before the large value, which bypasses the
            // block, or the order would change.
            flush();
            h_.addData(v);
        } else {
            block_.append(v.data(), v.size());
            flushIfFull();
        }
    }
    QByteArray result() {
        flush();
        return h_.result();
    }

private:
    static constexpr qsizetype kBlock = 64 * 1024;
    void flushIfFull() {
        if (block_.size() >= kBlock)
            flush();
    }
    void flush() {
        h_.addData(block_);
        block_.resize(0);
    }
    QCryptographicHash h_{QCryptographicHash::Sha256};
    QByteArray block_;
};

} // namespace

QByteArray directoryContentHash(data::Connection& connection, const std::atomic<bool>* stop) {
    Hasher h;
    for (const char c : QByteArrayView("vestgrad-content-1"))
        h.tag(c);
    for (const SchemaTable& table : directorySchema()) {
        QByteArray sql = "SELECT ";
        for (int i = 0; i < table.columns.size(); ++i)
            sql += (i ? ", " : "") + quotedName(table.columns[i]);
        sql += " FROM " + quotedName(table.name) + " ORDER BY rowid";
        data::Statement rows(connection, sql);
        h.tag('T');
        h.bytes(table.name.toUtf8());
        const int columns = int(table.columns.size());
        int counted = 0;
        while (rows.step()) {
            // The flag is read at every 4096th row of a table; the count starts again with each
            // table, so a shorter one runs to its end.
            if (stop && (++counted & 0xfff) == 0 && stop->load())
                return {};
            h.tag('R');
            for (int c = 0; c < columns; ++c) {
                const int type = rows.type(c);
                // The type's code goes in as a character, so integer 1 and text "1" differ. A NULL
                // adds this mark alone.
                h.tag(char('0' + type));
                switch (type) {
                case SQLITE_INTEGER:
                    h.number(quint64(rows.integer(c)));
                    break;
                case SQLITE_FLOAT: {
                    const double v = rows.real(c);
                    // The exact bits are hashed, with no rounding through text.
                    quint64 bits;
                    static_assert(sizeof bits == sizeof v);
                    std::memcpy(&bits, &v, sizeof bits);
                    h.number(bits);
                    break;
                }
                case SQLITE_TEXT:
                case SQLITE_BLOB:
                    h.bytes(rows.bytes(c));
                    break;
                default:
                    break;
                }
            }
        }
    }
    return h.result();
}

} // namespace vg::update
