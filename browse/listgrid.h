#pragma once

#include <QAbstractItemView>
#include <vector>

class QAction;
class QHeaderView;
class QKeySequence;
class QMenu;

namespace vg::browse {

class ListModel;

// The grid of every list: a name column and hidden key columns, whole-row single selection,
// rows 20 pixels high, the wheel scrolling 2 rows a notch, Home and End to the first and last
// row, plain-text tool tips for cut names, and a right click that selects the row under the
// mouse before the popup menu opens.
// Rows are list rows, counted from 1 (see listmodel.h); 0 means no row.
// Every row has the same height, so the grid lays rows out by arithmetic and keeps nothing per
// row: a table view's row header holds a section item for each of a list's million rows even
// when hidden. Only the columns have a header (a handful of sections).
class ListGrid : public QAbstractItemView {
    Q_OBJECT
public:
    explicit ListGrid(QWidget* parent = nullptr);
    ~ListGrid() override;

    void setModel(QAbstractItemModel* model) override;
    QHeaderView* horizontalHeader() const { return header_; }
    // Row geometry in Qt's rows (from 0), as a table view gives it.
    int rowHeight(int qtRow) const;
    int rowAt(int y) const; // -1 past the rows
    void setColumnHidden(int column, bool hidden);
    bool isColumnHidden(int column) const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;
    int sizeHintForRow(int row) const override;

    void setListModel(ListModel* model);
    ListModel* listModel() const { return model_; }

    int rowCount() const;
    int currentRow() const;
    // Makes the row current and scrolls it into view; reports the change like the user's
    // unless told not to.
    void setCurrentRow(int listRow, bool report = true);
    // Selects the current row again (after the grid was disabled), without a change report.
    void reselectCurrent();
    qint64 keyAt(int listRow, int column = 1) const;
    QString nameAt(int listRow) const;

    // Rectangle of a cell in this widget's coordinates, for the overlays placed by a row.
    QRect cellRect(int listRow, int column = 0) const;

    void setPopupMenu(QMenu* menu) { popup_ = menu; }
    QMenu* popupMenu() const { return popup_; }
    void setPopupAllowed(bool allowed) { popupAllowed_ = allowed; }
    // The pop-up's copy item takes Ctrl+C: the menu shows the keys, and the grid runs the item
    // on them while the pop-up may open.
    static void giveCopyKeys(QAction* copy);
    bool popupAllowed() const { return popupAllowed_; }

signals:
    // The current row changed (not while the list is reopened).
    void currentRowChanged(int listRow);
    // Reported before the grid acts on the event. The owner takes a key before the grid
    // moves by an event filter on the grid.
    void charTyped(QChar ch); // also Backspace, Enter, Esc and control characters
    void mousePressed();
    void mouseMoved();
    void focusLeft();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyboardSearch(const QString&) override {}
    void changeEvent(QEvent* event) override;

    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    int topRow() const; // Qt's row at the top of the viewport
    int rowsInViewport() const; // whole rows, at least 1
    int lastColumn() const;
    void rowCountChanged();
    void modelWasReset();
    void followFont();
    void hideKeyColumns();

    ListModel* model_ = nullptr;
    QHeaderView* header_ = nullptr;
    int rowHeight_ = 20;
    bool inGeometries_ = false;
    // Dropped first on destruction: the header and the model still signal while QWidget
    // deletes the children, when this is no longer a grid.
    std::vector<QMetaObject::Connection> links_;
    bool popupOpens() const;
    QAction* popupAction(const QKeySequence& keys) const; // the pop-up's enabled item of those keys

    QMenu* popup_ = nullptr;
    bool popupAllowed_ = true;
    bool quiet_ = false;

    // What the wheel has turned short of a whole row, kept for its next events.
    struct WheelRest {
        int rest = 0;
        int add(int delta, int unit); // whole units reached
    };
    WheelRest wheelAngle_;  // in rows x eighths of a degree
    WheelRest wheelPixels_; // in pixels
};

} // namespace vg::browse
