/*
 * Gives views a table over a query's stored result without copying the cells: each request goes on
 * to the query when it comes. What is kept here is the row count last told to the views, rows_,
 * and the place of each column's field in the result. Both are taken anew by reload(), which
 * resets the views, or by fillIn(), which adjusts them in place. The query may change between
 * those calls, so the cell readers test a row against both counts before they read it.
 */
#include "browse/listmodel.h"

#include "browse/icons.h"
#include "data/query.h"

#include <QColor>
#include <algorithm>

namespace vg::browse {

ListModel::ListModel(vg::data::Query& query, std::vector<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), query_(&query), columns_(std::move(columns)),
      fieldOf_(columns_.size(), -1) {}

const QColor& ListModel::evenRowColour() {
    static const QColor colour(0xFE, 0xFC, 0xED);
    return colour;
}

// A rerun can give the result other columns, so the fields are looked up by name each time. A
// column left at -1 reads as empty or 0 through inResult(), and a page flag at -1 marks no row.
void ListModel::takeColumns() {
    for (std::size_t c = 0; c < columns_.size(); ++c)
        fieldOf_[c] = query_->isOpen() ? query_->fieldIndex(columns_[c].field) : -1;
    pageColumn_ = pageFlagField_.isEmpty() || !query_->isOpen()
                      ? -1
                      : query_->fieldIndex(pageFlagField_);
}

void ListModel::reload() { reload(0); }

void ListModel::reload(int totalRows) {
    beginResetModel();
    // The larger count wins: 40 rows read with a totalRows of 5000 give 5000, while 0 leaves the
    // query's own count. A closed query gives 0 whatever was asked.
    rows_ = query_->isOpen() ? std::max(query_->rowCount(), totalRows) : 0;
    takeColumns();
    endResetModel();
}

void ListModel::fillIn() {
    const int rows = readRows();
    if (rows > rows_) {
        // Qt wants the first and last new row, both included and counted from 0: growing from 40
        // to 100 rows announces 40 to 99. rows_ has to change between begin and end, so that views
        // find the old count before and the new one after.
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        takeColumns();
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        takeColumns();
        endRemoveRows();
    } else {
        takeColumns();
    }
    // Rows that stood empty keep their indexes, so it takes this signal to make the views read
    // their text.
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

int ListModel::readRows() const { return query_->isOpen() ? query_->rowCount() : 0; }

bool ListModel::isRead(int listRow) const {
    return listRow >= 1 && listRow <= rows_ && listRow <= readRows();
}

void ListModel::runQuery() {
    try {
        query_->run();
    } catch (...) {
        reload();
        throw;
    }
}

void ListModel::setNameHeader(const QString& text) {
    nameHeader_ = text;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

bool ListModel::inResult(int listRow, int column) const {
    // The query may have been closed or rerun since the last reload; never read past what
    // it holds now.
    return listRow >= 1 && listRow <= rows_ && listRow <= query_->rowCount() && column >= 0 &&
           column < int(columns_.size()) && fieldOf_[std::size_t(column)] >= 0;
}

QString ListModel::cellText(int listRow, int column) const {
    if (!inResult(listRow, column))
        return {};
    return query_->textAt(listRow, fieldOf_[std::size_t(column)],
                          columns_[std::size_t(column)].width);
}

qint64 ListModel::cellInteger(int listRow, int column) const {
    if (!inResult(listRow, column))
        return 0;
    return query_->integerAt(listRow, fieldOf_[std::size_t(column)]);
}

bool ListModel::hasPage(int listRow) const {
    if (pageColumn_ < 0 || listRow < 1 || listRow > rows_ || listRow > query_->rowCount())
        return false;
    return query_->yesNoAt(listRow, pageColumn_);
}

QByteArrayView ListModel::rawName(int listRow) const {
    if (!inResult(listRow, 0))
        return {};
    QByteArrayView raw = query_->rawAt(listRow, fieldOf_[0]);
    const int width = columns_[0].width;
    return width > 0 && raw.size() > width ? raw.first(width) : raw;
}

using vg::data::compareTexts;

bool ListModel::namesAscending() const {
    return query_->isOpen() && !fieldOf_.empty() && fieldOf_[0] >= 0 && query_->textsAscending(fieldOf_[0]);
}

int ListModel::rowOfKey(qint64 key, QByteArrayView name, int keyColumn) const {
    const int rows = std::min(rows_, readRows());
    const int width = columns_.empty() ? 0 : columns_[0].width;
    if (width > 0 && name.size() > width)
        name = name.first(width); // rawName() is cut the same way, which keeps the order
    // Finds the first row whose name is not below the wanted one. With names A, B, B, B, C and
    // name B, mid is 3, 2, then 1, and low ends at 2; the next loop then tries the keys of rows 2
    // to 4. If all names are lower, low ends at rows + 1 and that loop does not run.
    int low = 1;
    int high = rows + 1;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (compareTexts(rawName(mid), name) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    for (int row = low; row <= rows && compareTexts(rawName(row), name) == 0; ++row) {
        if (cellInteger(row, keyColumn) == key)
            return row;
    }
    // Also reached on a sorted list when no row of that name holds the key, so a missing key costs
    // a pass over every read row.
    for (int row = 1; row <= rows; ++row) {
        if (cellInteger(row, keyColumn) == key)
            return row;
    }
    return 0;
}

int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ListModel::columnCount(const QModelIndex& parent) const {
    // Views see the shown columns only, so that a screen reader reads no key column; the keys
    // stay readable through cellText() and cellInteger().
    if (parent.isValid())
        return 0;
    int shown = 0;
    while (shown < int(columns_.size()) && !columns_[std::size_t(shown)].hidden)
        ++shown;
    return shown;
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int listRow = toListRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(listRow, index.column());
    case Qt::BackgroundRole:
        return listRow % 2 == 1 ? QColor(Qt::white) : evenRowColour();
    case Qt::DecorationRole:
        if (index.column() == 0 && hasPage(listRow))
            return pagePixmap();
        return {};
    default:
        return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    if (section == 0)
        return nameHeader_;
    if (section >= 0 && section < int(columns_.size()))
        return columns_[std::size_t(section)].field;
    return {};
}

} // namespace vg::browse
