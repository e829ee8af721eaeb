/*
 * Draws a list of equally high rows straight from the model's cells, so that layout is plain
 * arithmetic on the scroll bar's value, which is the top row, and rowHeight_. The header supplies
 * the columns' positions and widths. An owner attaches its data with setListModel, and each later
 * model reset puts the current row back on the first one. Keys, clicks and the wheel become
 * signals, moves of the current row or scrolling, and currentChanged reports a new row unless
 * quiet_ is set. List rows count from 1 with 0 for none, Qt rows from 0; toListRow and toQtRow
 * convert between them.
 */
#include "browse/listgrid.h"

#include "browse/gridaccessible.h"
#include "browse/listmodel.h"
#include "browse/tooltip.h"

#include <QAccessible>
#include <QAction>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

namespace vg::browse {
namespace {

constexpr int kRowHeight = 20;
constexpr int kWheelRows = 2;

// Floor division, for rows above the viewport's top.
int rowsDown(int pixels, int rowHeight) {
    // C++ division rounds toward zero, which would put -1 pixel in row 0. With rows of 20, -1 and
    // -20 give -1, and -21 gives -2.
    return pixels >= 0 ? pixels / rowHeight : -((-pixels + rowHeight - 1) / rowHeight);
}

} // namespace

ListGrid::ListGrid(QWidget* parent) : QAbstractItemView(parent), header_(new QHeaderView(Qt::Horizontal, this)) {
    // Before any grid is first asked for: the kit keeps the first interface made.
    static const bool readable = [] {
        QAccessible::installFactory(gridAccessible);
        return true;
    }();
    Q_UNUSED(readable);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setIconSize(QSize(20, 18));
    // rowHeight_ is set here, before the first layout divides by it.
    followFont();
    header_->setObjectName(QStringLiteral("qt_grid_header"));
    header_->setStretchLastSection(true);
    header_->setSectionsClickable(false);
    header_->setHighlightSections(false);
    header_->setDefaultAlignment(Qt::AlignCenter);
    header_->setFocusPolicy(Qt::NoFocus);
    links_.push_back(connect(header_, &QHeaderView::sectionResized, viewport(), qOverload<>(&QWidget::update)));
    links_.push_back(connect(header_, &QHeaderView::geometriesChanged, this, &ListGrid::updateGeometries));
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

// The header is a child and is destroyed by the base class, after the ListGrid part is gone. A
// signal it sent then would call a slot of an object that is no longer a ListGrid, so the links
// are cut first. Handles of connections already cut do no harm: disconnect just returns false for
// them.
ListGrid::~ListGrid() {
    for (const QMetaObject::Connection& link : links_)
        disconnect(link);
}

void ListGrid::followFont() {
    // 20 pixels, or as much as a large font needs.
    rowHeight_ = std::max(kRowHeight, fontMetrics().height() + 5);
    updateGeometries();
    viewport()->update();
}

void ListGrid::setModel(QAbstractItemModel* model) {
    // The base class knows nothing of these extra connections. Left in place, the old model would
    // go on triggering layouts of a grid that shows another one.
    if (QAbstractItemModel* old = this->model()) {
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            disconnect(old, signal, this, &ListGrid::rowCountChanged);
        disconnect(old, &QAbstractItemModel::layoutChanged, this, &ListGrid::rowCountChanged);
    }
    QAbstractItemView::setModel(model);
    // The header has its own model pointer and must follow, or its sections would not match the
    // columns painted.
    header_->setModel(model);
    if (model) {
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            links_.push_back(connect(model, signal, this, &ListGrid::rowCountChanged));
        links_.push_back(connect(model, &QAbstractItemModel::layoutChanged, this, &ListGrid::rowCountChanged));
    }
    updateGeometries();
}

void ListGrid::reset() {
    QAbstractItemView::reset();
    // At once, not on the delayed layout: the owner places the current row right after a reset.
    updateGeometries();
    viewport()->update();
}

void ListGrid::rowCountChanged() {
    updateGeometries();
    viewport()->update();
}

// The vertical bar steps by rows, so its value is the Qt row at the top of the viewport, not a
// pixel offset.
int ListGrid::topRow() const { return verticalScrollBar()->value(); }

// Whole rows only: a viewport 410 high with rows of 20 counts 20. At least 1, so that paging and
// scrolling still move in a very low window.
int ListGrid::rowsInViewport() const { return std::max(1, viewport()->height() / rowHeight_); }

int ListGrid::lastColumn() const { return model() ? model()->columnCount(rootIndex()) - 1 : -1; }

int ListGrid::rowHeight(int qtRow) const {
    return model() && qtRow >= 0 && qtRow < model()->rowCount(rootIndex()) ? rowHeight_ : 0;
}

// With top row 7 and rows of 20, y = 45 gives row 9. Anything above the viewport or below the last
// row gives -1.
int ListGrid::rowAt(int y) const {
    if (!model() || y < 0)
        return -1;
    const int row = topRow() + y / rowHeight_;
    return row < model()->rowCount(rootIndex()) ? row : -1;
}

// Columns the header does not have yet are ignored, so hiding works only after the model is set.
void ListGrid::setColumnHidden(int column, bool hidden) {
    if (column >= 0 && column < header_->count())
        header_->setSectionHidden(column, hidden);
}

bool ListGrid::isColumnHidden(int column) const { return header_->isSectionHidden(column); }

void ListGrid::updateGeometries() {
    // The header's height moves the viewport, which lays the grid out again.
    if (inGeometries_)
        return;
    inGeometries_ = true;
    const int headerHeight =
        header_->isHidden() ? 0 : std::max(header_->minimumHeight(), header_->sizeHint().height());
    // The margins must be set before the viewport's geometry is read, because the header is placed
    // in the strip they free above it.
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    header_->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    const int shown = std::min(rows, rowsInViewport());
    // One scroll step a row, as a table view scrolling by rows has it.
    verticalScrollBar()->setRange(0, std::max(0, rows - std::max(shown, 1)));
    verticalScrollBar()->setPageStep(std::max(shown, 1));
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setRange(0, 0);
    inGeometries_ = false;
    QAbstractItemView::updateGeometries();
}

// dy arrives in steps of the bar, that is in rows, and is turned into pixels for the base class.
void ListGrid::scrollContentsBy(int dx, int dy) {
    header_->setOffset(horizontalScrollBar()->value());
    QAbstractItemView::scrollContentsBy(dx, dy * rowHeight_);
}

void ListGrid::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    if (topLeft == bottomRight) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // The base class unites the rectangles of every changed cell: a million of them when the
    // whole list arrives. Only the rows in view are repainted.
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    // A million changed rows come down to the rows in view, since the region is clipped to the
    // viewport.
    viewport()->update(visualRegionForSelection(QItemSelection(topLeft, bottomRight)));
    // The base class is bypassed for a range, so a screen reader has to be told of the change
    // here.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent changed(this, QAccessibleTableModelChangeEvent::DataChanged);
        changed.setFirstRow(topLeft.row());
        changed.setFirstColumn(topLeft.column());
        changed.setLastRow(bottomRight.row());
        changed.setLastColumn(bottomRight.column());
        QAccessible::updateAccessibility(&changed);
    }
}

int ListGrid::horizontalOffset() const { return header_->offset(); }

// In pixels, unlike the bar's value.
int ListGrid::verticalOffset() const { return topRow() * rowHeight_; }

int ListGrid::sizeHintForRow(int) const { return rowHeight_; }

bool ListGrid::isIndexHidden(const QModelIndex& index) const { return header_->isSectionHidden(index.column()); }

// Rows above the top get a negative y: row 3 with top row 7 and rows of 20 lies at -80. A hidden
// column, an index of another model or one under another parent gives an empty rectangle, which
// paintEvent skips.
QRect ListGrid::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || isIndexHidden(index))
        return {};
    return {header_->sectionViewportPosition(index.column()), (index.row() - topRow()) * rowHeight_,
            header_->sectionSize(index.column()), rowHeight_};
}

QModelIndex ListGrid::indexAt(const QPoint& point) const {
    const int row = rowAt(point.y());
    const int column = header_->logicalIndexAt(point.x());
    // A valid row implies a model, as rowAt gives -1 without one. The header gives -1 beyond its
    // last section.
    return row >= 0 && column >= 0 ? model()->index(row, column, rootIndex()) : QModelIndex();
}

// With 20 rows shown from row 10, EnsureVisible for row 35 asks for top row 16, so that 35 becomes
// the last whole row. A row already in view moves nothing. Only rows scroll; the column plays no
// part.
void ListGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model())
        return;
    const int row = index.row();
    const int shown = rowsInViewport();
    const int top = topRow();
    int wanted = top;
    switch (hint) {
    case EnsureVisible:
        if (row < top)
            wanted = row;
        else if (row >= top + shown)
            wanted = row - shown + 1;
        break;
    case PositionAtTop:
        wanted = row;
        break;
    case PositionAtBottom:
        wanted = row - shown + 1;
        break;
    case PositionAtCenter:
        wanted = row - shown / 2;
        break;
    }
    verticalScrollBar()->setValue(wanted); // the bar keeps it in range
}

// Works in Qt rows and keeps the current column. With no current cell the first one is returned,
// and actions not listed keep the row.
QModelIndex ListGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    if (!model())
        return {};
    const int rows = model()->rowCount(rootIndex());
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(0, 0, rootIndex());
    const int row = current.row();
    // A page moves by the viewport's height from the current row's edge, as a table view does.
    const int y = (row - topRow()) * rowHeight_;
    int next = row;
    switch (cursorAction) {
    case MoveUp:
        next = row - 1;
        break;
    case MoveDown:
        next = row + 1;
        break;
    case MovePageUp:
        // With top row 30, current row 35, rows of 20 and a viewport 400 high, y is 100. Page up
        // gives 30 - 15 = 15 and page down 30 + 25 = 55, twenty rows either way. The clamp at the
        // end stops both at the ends of the list.
        next = topRow() + rowsDown(y - viewport()->height(), rowHeight_);
        break;
    case MovePageDown:
        next = topRow() + rowsDown(y + rowHeight_ - 1 + viewport()->height(), rowHeight_);
        break;
    case MoveHome:
        next = 0;
        break;
    case MoveEnd:
        next = rows - 1;
        break;
    default:
        break;
    }
    return model()->index(std::clamp(next, 0, rows - 1), current.column(), rootIndex());
}

// Only the rows of the rectangle count: the selection runs from column 0 to the last one, hidden
// columns included. If either corner lies off the cells, the selection stays as it was.
void ListGrid::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!selectionModel() || !model())
        return;
    const QRect r = rect.normalized();
    const QModelIndex first = indexAt(QPoint(r.left(), r.top()));
    const QModelIndex last = indexAt(QPoint(r.right(), r.bottom()));
    if (!first.isValid() || !last.isValid())
        return;
    const int column = std::max(0, lastColumn());
    selectionModel()->select(QItemSelection(model()->index(first.row(), 0, rootIndex()),
                                            model()->index(last.row(), column, rootIndex())),
                             command);
}

// Each range is cut to the rows in view before its rectangle is made, and spans the full width.
// With top row 10 and 20 whole rows, a range of 0 to 999999 becomes rows 10 to 30, 21 rows from y
// = 0.
QRegion ListGrid::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int top = topRow();
    const int bottom = top + rowsInViewport(); // and the part row under the last whole one
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex() || range.bottom() < top || range.top() > bottom)
            continue;
        const int from = std::max(range.top(), top);
        const int to = std::min(range.bottom(), bottom);
        region += QRect(0, (from - top) * rowHeight_, viewport()->width(), (to - from + 1) * rowHeight_);
    }
    return region;
}

void ListGrid::paintEvent(QPaintEvent* event) {
    if (!model())
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const QRect dirty = event->rect();
    const int rows = model()->rowCount(rootIndex());
    // Only rows touching the dirty area are visited, so the cost does not grow with the list. With
    // top row 10 and rows of 20, a dirty top of 45 starts at row 12.
    const int first = topRow() + std::max(0, dirty.top()) / rowHeight_;
    const int last = std::min(rows - 1, topRow() + std::max(0, dirty.bottom()) / rowHeight_);
    const int columns = lastColumn() + 1;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model()->index(row, column, rootIndex());
            const QRect cell = visualRect(index);
            if (!cell.isValid() || !cell.intersects(dirty))
                continue;
            QStyleOptionViewItem option = base;
            option.rect = cell;
            if (selectionModel() && selectionModel()->isSelected(index))
                option.state |= QStyle::State_Selected;
            // A cell can only lose the enabled state here; in a disabled grid the cells stay
            // disabled whatever their flags say.
            if (option.state & QStyle::State_Enabled) {
                const bool enabled = model()->flags(index) & Qt::ItemIsEnabled;
                if (!enabled)
                    option.state &= ~QStyle::State_Enabled;
                option.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
            }
            // The focus mark goes to the current cell alone, while the selection covers its whole
            // row.
            if (focus && index == current)
                option.state |= QStyle::State_HasFocus;
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }
}

void ListGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        followFont();
    QAbstractItemView::changeEvent(event);
}

// The model must not be null, as its reset signal is connected here. The key columns are hidden
// last because the header has its sections only after setModel.
void ListGrid::setListModel(ListModel* model) {
    model_ = model;
    setModel(model);
    // Connected after the view's own reset handling, so the view is already reset here.
    links_.push_back(connect(model, &QAbstractItemModel::modelReset, this, &ListGrid::modelWasReset));
    hideKeyColumns();
}

void ListGrid::hideKeyColumns() {
    if (!model_)
        return;
    const auto& columns = model_->columns();
    for (int c = 0; c < int(columns.size()); ++c)
        setColumnHidden(c, columns[std::size_t(c)].hidden);
}

void ListGrid::modelWasReset() {
    // A reopened list stands on its first row, as a reopened query does; the owner decides
    // what follows, so the move is not reported.
    hideKeyColumns();
    quiet_ = true;
    if (model_ && model_->rows() > 0)
        setCurrentIndex(model_->index(0, 0));
    quiet_ = false;
    scrollToTop();
}

int ListGrid::rowCount() const { return model_ ? model_->rows() : 0; }

int ListGrid::currentRow() const {
    const QModelIndex index = currentIndex();
    return index.isValid() ? toListRow(index.row()) : 0;
}

// A row outside 1 to rows() is ignored. With report false, quiet_ keeps currentChanged from
// emitting currentRowChanged. The scroll follows even if the row was already current, so a row
// scrolled out of view comes back.
void ListGrid::setCurrentRow(int listRow, bool report) {
    if (!model_ || listRow < 1 || listRow > model_->rows())
        return;
    const QModelIndex index = model_->index(toQtRow(listRow), 0);
    quiet_ = !report;
    setCurrentIndex(index);
    quiet_ = false;
    scrollTo(index);
}

void ListGrid::reselectCurrent() {
    if (!model_ || model_->rows() == 0)
        return;
    // No current row, 0, becomes the first; a row beyond the end becomes the last.
    const int row = std::clamp(currentRow(), 1, model_->rows());
    quiet_ = true;
    setCurrentIndex(model_->index(toQtRow(row), 0));
    quiet_ = false;
}

qint64 ListGrid::keyAt(int listRow, int column) const {
    return model_ ? model_->cellInteger(listRow, column) : 0;
}

QString ListGrid::nameAt(int listRow) const { return model_ ? model_->cellText(listRow, 0) : QString(); }

// The result is in the grid's own coordinates, which start above the header, not in the
// viewport's. A missing row or hidden column gives an invalid rectangle, and callers test for
// that.
QRect ListGrid::cellRect(int listRow, int column) const {
    if (!model_ || listRow < 1 || listRow > model_->rows())
        return {};
    const QRect r = visualRect(model_->index(toQtRow(listRow), column));
    return QRect(viewport()->mapTo(this, r.topLeft()), r.size());
}

void ListGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        // The cell's child index: the column headers come first (gridaccessible.cpp).
        const int columns = model()->columnCount(rootIndex());
        QAccessibleEvent focus(this, QAccessible::Focus);
        // With 5 columns the headers take 0 to 4 and the first row 5 to 9, so the cell in Qt row
        // 2, column 1 is child 5 * 3 + 1 = 16.
        focus.setChild(columns * (current.row() + 1) + current.column());
        QAccessible::updateAccessibility(&focus);
    }
    // A move between columns of one row is not reported. When the current index becomes invalid, 0
    // is sent.
    if (!quiet_ && current.row() != previous.row())
        emit currentRowChanged(current.isValid() ? toListRow(current.row()) : 0);
}

// The order of the tests matters. Ctrl+C usually carries a control character as its text, so it
// has to be caught before the test for text, which would send it on as a typed character.
void ListGrid::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        QAbstractItemView::keyPressEvent(event);
        return;
    }
    // Ctrl+C copies the card as the pop-up's copy item does; Shift+F10 opens the pop-up as the
    // Menu key does. Neither reaches the type-ahead.
    if (event->matches(QKeySequence::Copy)) {
        // The copy item fires only when the pop-up itself could open, so the key can do no more
        // than the menu.
        if (QAction* copy = popupAction(QKeySequence(QKeySequence::Copy)); copy && popupOpens())
            copy->trigger();
        event->accept();
        return;
    }
    // The keypad flag is masked out, so it does not spoil the comparison with Shift alone.
    if (key == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    if (!event->text().isEmpty()) {
        // Typed characters belong to the type-ahead, never to the view's own search.
        emit charTyped(event->text().at(0));
        event->accept();
        return;
    }
    // These go through setCurrentRow, which also puts the current cell in column 0. On an empty
    // list the key is just accepted.
    if (key == Qt::Key_Home || key == Qt::Key_End) {
        if (rowCount() > 0)
            setCurrentRow(key == Qt::Key_Home ? 1 : rowCount());
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void ListGrid::wheelEvent(QWheelEvent* event) {
    // High-resolution wheels and touch pads send parts of a notch; they add up until a
    // row's worth is reached, so eight events of 15 scroll as one notch of 120 does.
    const int pixels = event->pixelDelta().y();
    int rows = 0;
    if (pixels != 0) {
        // Pixels and angles are in different units, so each has its own rest. Here a row is worth
        // 20 pixels, whatever rowHeight_ is.
        rows = wheelPixels_.add(pixels, kRowHeight);
    } else {
        const int angle = event->angleDelta().y();
        // One notch of 120 gives 120 * 2 / 120 = 2 rows; four events of 15 add up to one row.
        rows = wheelAngle_.add(angle * kWheelRows, QWheelEvent::DefaultDeltasPerStep);
    }
    if (rows != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - rows);
    event->accept();
}

// Returns the whole units reached and keeps the remainder, which stays smaller than one unit in
// size. With a unit of 120, 50 gives 0, and another 100 gives 1 and leaves 30. A following -40
// drops the 30 and leaves -40. Division rounds toward zero, so both directions work alike.
int ListGrid::WheelRest::add(int delta, int unit) {
    if (delta == 0)
        return 0;
    // A turn the other way starts afresh rather than first paying back the rest.
    if ((rest > 0 && delta < 0) || (rest < 0 && delta > 0))
        rest = 0;
    rest += delta;
    const int whole = rest / unit;
    rest -= whole * unit;
    return whole;
}

bool ListGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        // The option is filled with the cell's size, text and picture, so that showCutTextToolTip
        // gets what it needs to judge the cell. Off the cells an earlier tip is hidden.
        if (index.isValid()) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = visualRect(index);
            option.text = index.data(Qt::DisplayRole).toString();
            option.features |= QStyleOptionViewItem::HasDisplay;
            const QVariant decoration = index.data(Qt::DecorationRole);
            if (!decoration.isNull()) {
                option.features |= QStyleOptionViewItem::HasDecoration;
                option.icon = QIcon(qvariant_cast<QPixmap>(decoration));
            }
            showCutTextToolTip(*help, option, *this);
        } else {
            QToolTip::hideText();
        }
        // The event is finished here; passing it on would let the base class handle the tip as
        // well.
        return true;
    }
    return QAbstractItemView::viewportEvent(event);
}

void ListGrid::mousePressEvent(QMouseEvent* event) {
    // Sent before the row changes and for every button, so the type-ahead hears of the click
    // first.
    emit mousePressed();
    // A right click makes its row current before the context menu event comes, so the pop-up acts
    // on the row under the pointer. The base class is left out of it.
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            setCurrentIndex(model_->index(index.row(), 0));
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QAbstractItemView::mousePressEvent(event);
}

void ListGrid::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved();
    QAbstractItemView::mouseMoveEvent(event);
}

// The shortcut also serves as the mark by which keyPressEvent, through popupAction, finds this
// action in the pop-up.
void ListGrid::giveCopyKeys(QAction* copy) {
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut); // the grid's key, not the window's
}

bool ListGrid::popupOpens() const {
    // A row not read yet has nothing to copy or to bookmark.
    return popup_ && popupAllowed_ && rowCount() > 0 && model_->isRead(currentRow());
}

QAction* ListGrid::popupAction(const QKeySequence& keys) const {
    if (popup_)
        for (QAction* a : popup_->actions())
            if (a->isEnabled() && a->shortcut() == keys)
                return a;
    return nullptr;
}

void ListGrid::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted even if no menu opens, so the request does not travel on to the parent widget.
    event->accept();
    if (!popupOpens())
        return;
    if (event->reason() != QContextMenuEvent::Keyboard) {
        popup_->popup(event->globalPos());
        return;
    }
    // From the keyboard: by the current row, its first item selected, so that Enter acts at once.
    const QRect cell = cellRect(currentRow());
    // popup() returns at once, which lets the first usable item be made active while the menu is
    // up; exec() would wait until it closed. If the cell has no rectangle, the menu opens at the
    // grid's centre.
    popup_->popup(mapToGlobal(cell.isValid() ? QPoint(cell.left() + 20, cell.bottom()) : rect().center()));
    for (QAction* a : popup_->actions())
        if (a->isEnabled() && !a->isSeparator() && a->isVisible()) {
            popup_->setActiveAction(a);
            break;
        }
}

void ListGrid::focusOutEvent(QFocusEvent* event) {
    // Sent for every loss of focus, whatever its reason.
    emit focusLeft();
    QAbstractItemView::focusOutEvent(event);
}

} // namespace vg::browse
