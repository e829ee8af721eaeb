#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vg::update {

// One value as stored: its storage class and its bytes.
struct StoredValue {
    int type = 5; // SQLITE_INTEGER 1, SQLITE_FLOAT 2, SQLITE_TEXT 3, SQLITE_BLOB 4, SQLITE_NULL 5
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // text or blob

    bool operator==(const StoredValue& o) const;
};

struct StoredRow {
    qint64 rowid = 0;
    std::vector<StoredValue> values; // in the order of the table's columns
};

// The changes of one table: rows deleted by rowid and rows written whole (inserted or
// replaced under their rowid). A table carried whole is emptied first.
struct TableDelta {
    QString table;
    QStringList columns;
    bool whole = false;
    std::vector<qint64> deleted;
    std::vector<StoredRow> written;
};

// The difference between two editions of the directory, as data: never statements.
struct RowDelta {
    std::vector<TableDelta> tables;
};

// The project's own compact form, compressed with zstd.
QByteArray encodeRowDelta(const RowDelta& delta);
// Reads what encodeRowDelta wrote; nullopt (with why, for the log) for anything damaged,
// truncated or larger than maxBytes once unpacked.
std::optional<RowDelta> decodeRowDelta(const QByteArray& packed, qint64 maxBytes, QString* why = nullptr);

// zstd of a whole buffer (the publisher's side) and its bounded inverse.
QByteArray zstdCompress(const QByteArray& bytes, int level = 19);
std::optional<QByteArray> zstdDecompress(const QByteArray& packed, qint64 maxBytes);

} // namespace vg::update
