/*
 * Compares two database files table by table and collects the rows that differ. For a table the
 * program writes into, diffDirectories copies each row of the new file; for the others it merges
 * two TableCursor objects, one per file, advancing whichever has the lower rowid. The merge works
 * only because both cursors deliver their rows in ascending rowid order.
 */
#include "rowdiff.h"

#include "update/directoryschema.h"

#include "data/statement.h"

namespace vg::publish {
namespace {

using update::StoredRow;
using update::StoredValue;

// Steps a table in rowid order, one row ahead.
class TableCursor {
public:
    TableCursor(data::Connection& c, const update::SchemaTable& t) : rows_(c, selectOf(t)) {
        // Set before the first advance(), which sizes the row by this count.
        columns_ = int(t.columns.size());
        advance();
    }
    bool atEnd() const { return end_; }
    const StoredRow& row() const { return row_; }
    void advance() {
        end_ = !rows_.step();
        if (end_)
            return;
        row_.rowid = rows_.integer(0);
        row_.values.resize(std::size_t(columns_));
        // Result column 0 is the rowid, so table column c is read from c + 1. The fields that
        // don't match the type are reset because row_ is reused and would otherwise keep values of
        // the row before.
        for (int c = 0; c < columns_; ++c) {
            StoredValue& v = row_.values[std::size_t(c)];
            v.type = rows_.type(c + 1);
            v.integer = v.type == SQLITE_INTEGER ? rows_.integer(c + 1) : 0;
            v.real = v.type == SQLITE_FLOAT ? rows_.real(c + 1) : 0;
            v.bytes = v.type == SQLITE_TEXT || v.type == SQLITE_BLOB ? rows_.bytes(c + 1).toByteArray()
                                                                     : QByteArray();
        }
    }

private:
    static QByteArray selectOf(const update::SchemaTable& t) {
        QByteArray sql = "SELECT rowid";
        for (const QString& c : t.columns)
            sql += ", " + update::quotedName(c);
        return sql + " FROM " + update::quotedName(t.name) + " ORDER BY rowid";
    }
    data::Statement rows_;
    StoredRow row_;
    int columns_ = 0;
    bool end_ = false;
};

} // namespace

update::RowDelta diffDirectories(data::Connection& oldFile, data::Connection& newFile) {
    update::RowDelta delta;
    for (const update::SchemaTable& table : update::directorySchema()) {
        update::TableDelta t;
        t.table = table.name;
        t.columns = table.columns;
        t.whole = table.writtenByProgram;
        TableCursor next(newFile, table);
        if (t.whole) {
            for (; !next.atEnd(); next.advance())
                t.written.push_back(next.row());
        } else {
            // Opened only in this branch: a table carried whole is never read from the old file.
            TableCursor prev(oldFile, table);
            while (!prev.atEnd() || !next.atEnd()) {
                // With old rowids 1, 2, 4 and new rowids 2, 3, 4, row 1 is deleted, 2 is compared,
                // 3 is written and 4 is compared. The atEnd() tests come first so that a finished
                // cursor's last row is not compared again.
                if (next.atEnd() || (!prev.atEnd() && prev.row().rowid < next.row().rowid)) {
                    t.deleted.push_back(prev.row().rowid);
                    prev.advance();
                } else if (prev.atEnd() || next.row().rowid < prev.row().rowid) {
                    t.written.push_back(next.row());
                    next.advance();
                } else {
                    if (prev.row().values != next.row().values)
                        t.written.push_back(next.row());
                    prev.advance();
                    next.advance();
                }
            }
        }
        // A whole table is listed even with no rows; any other is left out when nothing in it
        // changed.
        if (t.whole || !t.deleted.empty() || !t.written.empty())
            delta.tables.push_back(std::move(t));
    }
    return delta;
}

} // namespace vg::publish
