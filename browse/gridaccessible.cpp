/*
 * Describes a ListGrid widget to Qt's accessibility layer as a table with column headers and
 * cells. gridAccessible makes a Grid for the widget, and Grid answers questions about size,
 * selection and focus from the widget's model and selection model. Headers and cells are small
 * objects holding a grid pointer and a position, and they read text, state and place from the live
 * widget at each call. Grid makes them on demand, registers them with Qt and keeps their ids in
 * one hash. A model change event deletes them all, so a pointer obtained earlier must not be used
 * after it.
 */
#include "browse/gridaccessible.h"

#include "browse/listgrid.h"
#include "browse/listmodel.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>

namespace vg::browse {
namespace {

// Asks Qt for the interface it holds for the widget, making one if there is none, so leaves need
// no pointer to their Grid.
QAccessibleInterface* tableOf(ListGrid* grid) { return QAccessible::queryAccessibleInterface(grid); }

// A missing grid or model counts as zero columns and rows, which makes the leaves' isValid() fail
// and the table empty.
int columnsOf(const ListGrid* grid) { return grid && grid->model() ? grid->model()->columnCount() : 0; }
int rowsOf(const ListGrid* grid) { return grid && grid->model() ? grid->model()->rowCount() : 0; }

// A header or a cell: no object or children of its own, read-only.
class Leaf : public QAccessibleInterface {
public:
    explicit Leaf(ListGrid* grid) : grid_(grid) {}
    // With no QObject behind it, a leaf can't be looked up by object; Grid finds it again by its
    // registered id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return tableOf(grid_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    // Becomes null when the widget is destroyed, so a leaf that outlives it reports itself invalid
    // instead of reaching into a dead grid.
    QPointer<ListGrid> grid_;
};

// A column's header; row -1 in the table's cache.
class HeaderCell : public Leaf {
public:
    HeaderCell(ListGrid* grid, int column) : Leaf(grid), column_(column) {}

    bool isValid() const override { return grid_ && column_ < columnsOf(grid_); }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return grid_->model()->headerData(column_, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invalid = !isValid();
        s.invisible = !grid_ || grid_->horizontalHeader()->isHidden();
        return s;
    }
    QRect rect() const override {
        if (!isValid())
            return {};
        // The section's position is relative to the header, not to the cells' viewport, so the
        // header does the mapping to the screen.
        const QHeaderView* header = grid_->horizontalHeader();
        const QRect r(header->sectionViewportPosition(column_), 0, header->sectionSize(column_), header->height());
        return QRect(header->mapToGlobal(r.topLeft()), r.size());
    }

private:
    int column_;
};

// Stands for a position, not for a record: after the rows change, the same object would give the
// text of whatever now lies at its row and column, or be invalid if the list became shorter.
class Cell : public Leaf, public QAccessibleTableCellInterface {
public:
    Cell(ListGrid* grid, int row, int column) : Leaf(grid), row_(row), column_(column) {}

    bool isValid() const override { return grid_ && row_ < rowsOf(grid_) && column_ < columnsOf(grid_); }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return index().data(Qt::DisplayRole).toString();
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State s;
        // Must come first: the lines below use the grid and its model without testing them again.
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = isSelected();
        s.focused = grid_->hasFocus() && grid_->currentIndex() == index();
        const QRect r = grid_->visualRect(index());
        // A cell scrolled out of the viewport still exists for a reader, but is marked offscreen
        // and therefore invisible too.
        s.offscreen = !r.isValid() || !grid_->viewport()->rect().intersects(r);
        s.invisible = s.offscreen || !grid_->isVisible();
        return s;
    }
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect r = grid_->visualRect(index());
        return r.isValid() ? QRect(grid_->viewport()->mapToGlobal(r.topLeft()), r.size()) : QRect();
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast is made before the pointer turns into void*, because the second base class lies
        // at a different address within the object.
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override {
        return isValid() && grid_->selectionModel() && grid_->selectionModel()->isSelected(index());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return tableOf(grid_); }

private:
    QModelIndex index() const { return grid_->model()->index(row_, column_); }

    int row_;
    int column_;
};

// Children: the column headers, then the cells row by row. Cells are made when asked for and
// kept until the list changes, so that a reader sees one interface for one cell.
class Grid : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit Grid(ListGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    // The interfaces belong to Qt's registry and the hash has only their ids, so they have to be
    // deleted explicitly.
    ~Grid() override { forgetCells(); }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    // The extra row is the headers: 3 columns and 10 rows give 3 * 11 = 33 children, and an empty
    // list still has its 3 headers.
    int childCount() const override { return columnCount() * (rowCount() + 1); }
    QAccessibleInterface* child(int index) const override {
        const int columns = columnCount();
        if (index < 0 || columns == 0 || index >= childCount())
            return nullptr;
        if (index < columns)
            return headerCell(index);
        // With 3 columns, child 7 gives (7 - 3) / 3 = row 1 and (7 - 3) % 3 = column 1.
        // indexOfChild must stay the exact inverse: 3 * (1 + 1) + 1 = 7.
        return cellAt((index - columns) / columns, (index - columns) % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        if (child->role() == QAccessible::ColumnHeader) {
            // A header does not tell its column through the general interface, so it is found by
            // comparing pointers; headers not asked for before are made on the way.
            for (int c = 0; c < columnCount(); ++c)
                if (headerCell(c) == child)
                    return c;
            return -1;
        }
        auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        // Turns away cells of another table, whose row and column would otherwise give a plausible
        // but wrong index.
        if (!cell || cell->table() != this)
            return -1;
        return columnCount() * (cell->rowIndex() + 1) + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Screen coordinates become viewport coordinates, which indexAt expects. Only cells can be
        // returned here, not headers.
        const QPoint at = grid()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = grid()->indexAt(at);
        return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = grid()->currentIndex();
        return grid()->hasFocus() && current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
    }

    QAccessibleInterface* cellAt(int row, int column) const override {
        // The test for a negative row also keeps row -1 from returning a header, since kept() uses
        // that row for them.
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        return kept(row, column);
    }
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QString columnDescription(int column) const override {
        return grid()->model() ? grid()->model()->headerData(column, Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override { return columnsOf(grid()); }
    int rowCount() const override { return rowsOf(grid()); }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    // Goes through cellAt, so selected cells come from the same cache as children do, and those
    // not yet made are created, even when only their number is wanted.
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        if (QItemSelectionModel* selection = grid()->selectionModel())
            for (const QModelIndex& index : selection->selectedIndexes())
                if (QAccessibleInterface* cell = cellAt(index.row(), index.column()))
                    cells << cell;
        return cells;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        QList<int> rows;
        if (QItemSelectionModel* selection = grid()->selectionModel())
            for (const QModelIndex& index : selection->selectedRows())
                rows << index.row();
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override {
        QItemSelectionModel* selection = grid()->selectionModel();
        return selection && selection->isRowSelected(row, {});
    }
    // Choosing a row makes it current, as the keys do: the card follows it.
    bool selectRow(int row) override {
        // A row out of range is refused before the grid's current row is touched.
        if (row < 0 || row >= rowCount())
            return false;
        grid()->setCurrentRow(toListRow(row));
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Row and column numbers may mean something else after any change, so the whole cache goes,
    // whatever the event says.
    void modelChange(QAccessibleTableModelChangeEvent*) override { forgetCells(); }

private:
    ListGrid* grid() const { return static_cast<ListGrid*>(widget()); }
    // Row in the upper 32 bits, column in the lower: row 2, column 1 gives 2 * 4294967296 + 1 =
    // 8589934593. A header's row -1 becomes 4294967295, which no cell's row can reach.
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }
    QAccessibleInterface* headerCell(int column) const { return kept(-1, column); }
    QAccessibleInterface* kept(int row, int column) const {
        // The id is checked with Qt as well: if the interface behind it is gone, a new one is made
        // and its id replaces the old entry.
        if (const auto it = cells_.constFind(key(row, column)); it != cells_.cend())
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(it.value()))
                return known;
        QAccessibleInterface* made = row < 0 ? static_cast<QAccessibleInterface*>(new HeaderCell(grid(), column))
                                             : new Cell(grid(), row, column);
        // Registering hands ownership to Qt. The hash is mutable because the const queries fill
        // it.
        cells_.insert(key(row, column), QAccessible::registerAccessibleInterface(made));
        return made;
    }
    void forgetCells() {
        for (const QAccessible::Id id : std::as_const(cells_))
            QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    mutable QHash<quint64, QAccessible::Id> cells_;
};

QList<QAccessibleInterface*> Cell::columnHeaderCells() const {
    if (!isValid() || grid_->horizontalHeader()->isHidden())
        return {};
    QAccessibleInterface* table = tableOf(grid_);
    // Headers are the first children, so the column number is also the child index, and the reader
    // gets the same header object as when it walks the table.
    QAccessibleInterface* header = table ? table->child(column_) : nullptr;
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}

} // namespace

QAccessibleInterface* gridAccessible(const QString& className, QObject* object) {
    // The name must be that of ListGrid itself and the object a widget before the static cast is
    // made; null for anything else leaves the object to Qt's other factories.
    if (className == QLatin1String(ListGrid::staticMetaObject.className()) && object && object->isWidgetType())
        return new Grid(static_cast<ListGrid*>(object));
    return nullptr;
}

} // namespace vg::browse
