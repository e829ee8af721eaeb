#include "browse/listmodel.h"

#include "browse/icons.h"
#include "data/query.h"

#include <QColor>

namespace vg::browse {

ListModel::ListModel(vg::data::Query& query, std::vector<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), query_(&query), columns_(std::move(columns)),
      fieldOf_(columns_.size(), -1) {}

const QColor& ListModel::evenRowColour() {
    static const QColor colour(0xFE, 0xFC, 0xED);
    return colour;
}

void ListModel::reload() {
    beginResetModel();
    rows_ = query_->isOpen() ? query_->rowCount() : 0;
    for (std::size_t c = 0; c < columns_.size(); ++c)
        fieldOf_[c] = query_->isOpen() ? query_->fieldIndex(columns_[c].field) : -1;
    pageColumn_ = pageFlagField_.isEmpty() || !query_->isOpen()
                      ? -1
                      : query_->fieldIndex(pageFlagField_);
    endResetModel();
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

int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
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
