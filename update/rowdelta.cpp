/*
 * Packs row changes, for each table the deleted rowids and the written rows, into a zstd frame and
 * unpacks them again. encodeRowDelta() lays out the plain bytes with Writer and compresses them;
 * decodeRowDelta() unpacks under a size limit, then walks the same layout with Reader. The two
 * must change together, since the format has no field names and a difference in order shifts
 * everything after it. Reader's failure flag stays set once raised, so the decoder can test it
 * after the loops.
 */
#include "rowdelta.h"

#include <QtEndian>
#include <bit>
#include <cstring>
#include <zstd.h>

namespace vg::update {
namespace {

constexpr char kMagic[] = "VGROWS01";
// Leaves out the terminating zero that the literal adds to kMagic.
constexpr int kMagicSize = 8;

class Writer {
public:
    void raw(const char* p, qsizetype n) { out_.append(p, n); }
    // Seven bits a byte, lowest first, the high bit saying that more follow: 300 becomes AC 02.
    void number(quint64 v) {
        while (v >= 0x80) {
            out_.append(char(v | 0x80));
            v >>= 7;
        }
        out_.append(char(v));
    }
    // Interleaves the signs so that small steps either way stay short: 0, -1, 1, -2 become 0, 1,
    // 2, 3.
    void signedNumber(qint64 v) { number((quint64(v) << 1) ^ quint64(v >> 63)); }
    void bytes(const QByteArray& b) {
        number(quint64(b.size()));
        out_.append(b);
    }
    void text(const QString& s) { bytes(s.toUtf8()); }
    void value(const StoredValue& v) {
        out_.append(char(v.type));
        switch (v.type) {
        case 1:
            signedNumber(v.integer);
            break;
        case 2: {
            uchar b[8];
            // The bit pattern is stored, least significant byte first, so the value survives
            // exactly and the format does not depend on the machine's byte order.
            quint64 bits;
            std::memcpy(&bits, &v.real, 8);
            qToLittleEndian(bits, b);
            raw(reinterpret_cast<const char*>(b), 8);
            break;
        }
        case 3:
        case 4:
            bytes(v.bytes);
            break;
        default:
            break;
        }
    }
    QByteArray take() { return std::move(out_); }

private:
    QByteArray out_;
};

// Rowids are stored as steps from the one before. They may lie anywhere in 64 bits, so a step
// wraps as an unsigned number does: from -2^63 to 2^63-1 is a step of -1, and a delta from
// outside whose steps run past either end cannot overflow.
qint64 step(qint64 from, qint64 to) { return qint64(quint64(to) - quint64(from)); }
// Undoes step() with the same wrapping: stepped(a, step(a, b)) is b.
qint64 stepped(qint64 from, qint64 by) { return qint64(quint64(from) + quint64(by)); }

// Every read checks the bytes left: a count can never ask for more than the input holds.
class Reader {
public:
    explicit Reader(const QByteArray& in) : p_(in.constData()), end_(in.constData() + in.size()) {}
    bool failed() const { return failed_; }
    qsizetype left() const { return end_ - p_; }
    // On failure out is left as it was, so callers must test the result before using it.
    bool raw(char* out, qsizetype n) {
        if (failed_ || left() < n)
            return fail();
        std::memcpy(out, p_, size_t(n));
        p_ += n;
        return true;
    }
    quint64 number() {
        quint64 v = 0;
        // Takes ten bytes at most (shifts 0 to 63). A tenth with its high bit still set is a
        // failure, so damaged input cannot keep the loop going.
        for (int shift = 0; shift < 64; shift += 7) {
            if (failed_ || p_ == end_) {
                fail();
                return 0;
            }
            const auto byte = quint8(*p_++);
            v |= quint64(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return v;
        }
        fail();
        return 0;
    }
    qint64 signedNumber() {
        const quint64 v = number();
        // Reverses Writer::signedNumber(): 3 gives 1 ^ -1, which is -2.
        return qint64(v >> 1) ^ -qint64(v & 1);
    }
    // A count of items of at least minSize bytes each.
    quint64 count(qsizetype minSize) {
        const quint64 n = number();
        // With 12 bytes left and items of at least 5, a count of 3 fails because 12 / 5 is 2. The
        // decoder reserves memory by these counts, so the bound keeps that in proportion to the
        // input.
        if (n > quint64(left() / std::max<qsizetype>(minSize, 1))) {
            fail();
            return 0;
        }
        return n;
    }
    QByteArray bytes() {
        const quint64 n = count(1);
        if (failed_)
            return {};
        QByteArray b(p_, qsizetype(n));
        p_ += n;
        return b;
    }
    QString text() { return QString::fromUtf8(bytes()); }
    StoredValue value() {
        StoredValue v;
        char type = 0;
        if (!raw(&type, 1))
            return v;
        v.type = static_cast<unsigned char>(type);
        switch (type) {
        case 1:
            v.integer = signedNumber();
            break;
        case 2: {
            uchar b[8];
            if (raw(reinterpret_cast<char*>(b), 8)) {
                const quint64 bits = qFromLittleEndian<quint64>(b);
                std::memcpy(&v.real, &bits, 8);
            }
            break;
        }
        case 3:
        case 4:
            v.bytes = bytes();
            break;
        case 5:
            break;
        default:
            // An unknown tag has no known length, so nothing after it could be read correctly.
            fail();
        }
        return v;
    }

private:
    bool fail() {
        failed_ = true;
        return false;
    }
    const char* p_;
    const char* end_;
    bool failed_ = false;
};

} // namespace

bool StoredValue::operator==(const StoredValue& o) const {
    if (type != o.type)
        return false;
    switch (type) {
    case 1:
        return integer == o.integer;
    case 2:
        // Compares bits, not numbers: a NaN equals another with the same bits, and 0.0 differs
        // from -0.0.
        return std::bit_cast<quint64>(real) == std::bit_cast<quint64>(o.real);
    case 3:
    case 4:
        return bytes == o.bytes;
    default:
        return true;
    }
}

QByteArray encodeRowDelta(const RowDelta& delta) {
    Writer w;
    w.raw(kMagic, kMagicSize);
    w.number(delta.tables.size());
    for (const TableDelta& t : delta.tables) {
        w.text(t.table);
        w.number(quint64(t.columns.size()));
        for (const QString& c : t.columns)
            w.text(c);
        w.number(t.whole ? 1 : 0);
        w.number(t.deleted.size());
        // Each list starts again from 0: rowids 10, 12, 13 are written as steps 10, 2, 1.
        qint64 last = 0;
        for (const qint64 rowid : t.deleted) {
            w.signedNumber(step(last, rowid));
            last = rowid;
        }
        w.number(t.written.size());
        last = 0;
        for (const StoredRow& r : t.written) {
            w.signedNumber(step(last, r.rowid));
            last = r.rowid;
            // No count of values is written. The decoder reads as many as there are columns, so
            // each row must hold exactly that many.
            for (const StoredValue& v : r.values)
                w.value(v);
        }
    }
    return zstdCompress(w.take());
}

std::optional<RowDelta> decodeRowDelta(const QByteArray& packed, qint64 maxBytes, QString* why) {
    const auto say = [why](const char* what) {
        if (why)
            *why = QString::fromLatin1(what);
        return std::nullopt;
    };
    const std::optional<QByteArray> plain = zstdDecompress(packed, maxBytes);
    if (!plain)
        return say("the delta does not unpack");
    // Reader points into plain, which therefore has to outlive it.
    Reader r(*plain);
    char magic[kMagicSize];
    if (!r.raw(magic, kMagicSize) || std::memcmp(magic, kMagic, kMagicSize) != 0)
        return say("not a row delta");
    RowDelta delta;
    const quint64 tables = r.count(4);
    for (quint64 i = 0; i < tables && !r.failed(); ++i) {
        TableDelta t;
        t.table = r.text();
        const quint64 columns = r.count(1);
        for (quint64 c = 0; c < columns && !r.failed(); ++c)
            t.columns << r.text();
        t.whole = r.number() == 1;
        const quint64 deleted = r.count(1);
        qint64 last = 0;
        t.deleted.reserve(deleted);
        for (quint64 k = 0; k < deleted && !r.failed(); ++k)
            t.deleted.push_back(last = stepped(last, r.signedNumber()));
        // A row holds at least its rowid and one tag byte a column.
        const quint64 written = r.count(1 + qsizetype(columns));
        last = 0;
        t.written.reserve(written);
        for (quint64 k = 0; k < written && !r.failed(); ++k) {
            StoredRow row;
            row.rowid = last = stepped(last, r.signedNumber());
            row.values.reserve(columns);
            for (quint64 c = 0; c < columns && !r.failed(); ++c)
                row.values.push_back(r.value());
            t.written.push_back(std::move(row));
        }
        delta.tables.push_back(std::move(t));
    }
    // One test is enough here: after a failure each read gives zero or empty and the loops stop.
    if (r.failed())
        return say("the delta is truncated or damaged");
    if (r.left() != 0)
        return say("the delta has bytes after its end");
    return delta;
}

QByteArray zstdCompress(const QByteArray& bytes, int level) {
    // ZSTD_compressBound() gives the worst-case size for this input, so the frame fits; the array
    // is cut to the real size below.
    QByteArray out(qsizetype(ZSTD_compressBound(size_t(bytes.size()))), Qt::Uninitialized);
    ZSTD_CCtx* ctx = ZSTD_createCCtx();
    if (!ctx)
        return {};
    // The frame carries a checksum of its content: a damaged byte is refused on unpacking,
    // not read as other rows.
    ZSTD_CCtx_setParameter(ctx, ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter(ctx, ZSTD_c_checksumFlag, 1);
    const size_t n = ZSTD_compress2(ctx, out.data(), size_t(out.size()), bytes.constData(), size_t(bytes.size()));
    ZSTD_freeCCtx(ctx);
    // An empty result means failure, since even empty input gives a frame with a header.
    if (ZSTD_isError(n))
        return {};
    out.resize(qsizetype(n));
    return out;
}

std::optional<QByteArray> zstdDecompress(const QByteArray& packed, qint64 maxBytes) {
    ZSTD_DCtx* ctx = ZSTD_createDCtx();
    if (!ctx)
        return std::nullopt;
    QByteArray out;
    ZSTD_inBuffer in{packed.constData(), size_t(packed.size()), 0};
    const size_t slice = ZSTD_DStreamOutSize();
    size_t last = 1;
    while (true) {
        const qsizetype at = out.size();
        // The output grows a slice at a time rather than by the size the frame claims, so a small
        // input that unpacks to far too much is stopped at most one slice past maxBytes.
        out.resize(at + qsizetype(slice));
        ZSTD_outBuffer o{out.data() + at, slice, 0};
        last = ZSTD_decompressStream(ctx, &o, &in);
        out.resize(at + qsizetype(o.pos));
        if (ZSTD_isError(last) || out.size() > maxBytes)
            break;
        // 0 means that a frame is complete and flushed. With input left the loop goes on to the
        // next frame, so joined frames unpack as one.
        if (last == 0 && in.pos == in.size)
            break;
        if (o.pos == 0 && in.pos == in.size)
            break; // the input ended inside a frame
    }
    ZSTD_freeDCtx(ctx);
    if (ZSTD_isError(last) || last != 0 || in.pos != in.size || out.size() > maxBytes)
        return std::nullopt;
    return out;
}

} // namespace vg::update
