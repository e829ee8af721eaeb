#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace vg::data {
class Query;
}

namespace vg::browse {

// Row numbers. The lists count their data rows from 1 (row 0 being the header), as the
// query's record numbers do; 0 means "no row". Qt's model rows count from 0. Every
// conversion between the two goes through these.
inline int toQtRow(int listRow) { return listRow - 1; }
inline int toListRow(int qtRow) { return qtRow + 1; }

// One grid column: the result field it shows and the width its text is cut to.
struct ListColumn {
    QString field;
    int width = 0;     // 0: uncut
    bool hidden = false;
};

// A table over the stored result of a query, for every list of the program. Column 0 is the
// name, the others are key columns that views do not see (columnCount() counts the shown
// columns before the first hidden one) but that stay readable here. Cells are read
// from the query's result when the view asks for them, so a list of 200,000 rows opens in
// the time the query takes. Call reload() after every run of the query (also a failed one).
// A list may count more rows than its query holds yet (its first screen read, the rest on
// the way): the rows not read show empty until fillIn() takes the whole result.
class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ListModel(vg::data::Query& query, std::vector<ListColumn> columns, QObject* parent = nullptr);

    vg::data::Query& query() const { return *query_; }

    // Field whose yes/no marks rows with an extra page (icon before the name); empty: none.
    void setPageFlagField(const QString& field) { pageFlagField_ = field; }

    // Takes the query's current result; the view is reset.
    void reload();
    // As reload(), for a list of totalRows rows of which the query holds the first ones.
    void reload(int totalRows);
    // The query now holds the whole list whose first rows it held: the view keeps its
    // current row, selection and scroll; rows past a changed end come or go.
    void fillIn();
    // Runs the query; on failure the (now closed) result is taken too before the error
    // goes on, so the view never shows rows the query no longer holds.
    void runQuery();

    void setNameHeader(const QString& text);
    QString nameHeader() const { return nameHeader_; }

    int rows() const { return rows_; }
    // The query holds this row (list rows past the first screen may still be on the way).
    bool isRead(int listRow) const;
    int readRows() const;
    // Cells by list row (from 1) and grid column; outside the result: empty / 0.
    QString cellText(int listRow, int column) const;
    qint64 cellInteger(int listRow, int column) const;
    bool hasPage(int listRow) const;
    // The name as the directory stores it (1251 bytes, cut to the column width), for the
    // type-ahead scan that runs over every row.
    QByteArrayView rawName(int listRow) const;
    // Every read row's name a text, the rows in the engine's order of names (see rowOfKey()).
    bool namesAscending() const;
    // The first read row holding key in the key column, on a list sorted by its name (as the
    // engine sorts: bytes, shorter first): name is the row's name as stored. Halving finds the
    // name's rows; a list in another order (names stored as BLOB sort after all texts) is
    // scanned whole. 0 when no read row holds the key.
    int rowOfKey(qint64 key, QByteArrayView name, int keyColumn = 1) const;

    const std::vector<ListColumn>& columns() const { return columns_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static const QColor& evenRowColour();

private:
    bool inResult(int listRow, int column) const;
    void takeColumns();

    vg::data::Query* query_;
    std::vector<ListColumn> columns_;
    std::vector<int> fieldOf_; // grid column -> result column, -1 when absent
    QString pageFlagField_;
    int pageColumn_ = -1;
    int rows_ = 0;
    QString nameHeader_;
};

} // namespace vg::browse
