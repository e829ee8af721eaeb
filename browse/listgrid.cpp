#include "browse/listgrid.h"

#include "browse/listmodel.h"
#include "browse/tooltip.h"

#include <QAction>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

namespace vg::browse {
namespace {

constexpr int kRowHeight = 20;
constexpr int kWheelRows = 2;

} // namespace

ListGrid::ListGrid(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setIconSize(QSize(20, 18));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    followFont();
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

void ListGrid::followFont() {
    // 20 pixels, or as much as a large font needs.
    const int height = std::max(kRowHeight, fontMetrics().height() + 5);
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
}

void ListGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        followFont();
    QTableView::changeEvent(event);
}

void ListGrid::setListModel(ListModel* model) {
    model_ = model;
    setModel(model);
    // Connected after the view's own reset handling, so the view is already reset here.
    connect(model, &QAbstractItemModel::modelReset, this, &ListGrid::modelWasReset);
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
    const int row = std::clamp(currentRow(), 1, model_->rows());
    quiet_ = true;
    setCurrentIndex(model_->index(toQtRow(row), 0));
    quiet_ = false;
}

qint64 ListGrid::keyAt(int listRow, int column) const {
    return model_ ? model_->cellInteger(listRow, column) : 0;
}

QString ListGrid::nameAt(int listRow) const { return model_ ? model_->cellText(listRow, 0) : QString(); }

QRect ListGrid::cellRect(int listRow, int column) const {
    if (!model_ || listRow < 1 || listRow > model_->rows())
        return {};
    const QRect r = visualRect(model_->index(toQtRow(listRow), column));
    return QRect(viewport()->mapTo(this, r.topLeft()), r.size());
}

void ListGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!quiet_ && current.row() != previous.row())
        emit currentRowChanged(current.isValid() ? toListRow(current.row()) : 0);
}

void ListGrid::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Ctrl+C copies the card as the pop-up's copy item does; Shift+F10 opens the pop-up as the
    // Menu key does. Neither reaches the type-ahead.
    if (event->matches(QKeySequence::Copy)) {
        if (QAction* copy = popupAction(QKeySequence(QKeySequence::Copy)); copy && popupOpens())
            copy->trigger();
        event->accept();
        return;
    }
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
    if (key == Qt::Key_Home || key == Qt::Key_End) {
        if (rowCount() > 0)
            setCurrentRow(key == Qt::Key_Home ? 1 : rowCount());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ListGrid::wheelEvent(QWheelEvent* event) {
    // High-resolution wheels and touch pads send parts of a notch; they add up until a
    // row's worth is reached, so eight events of 15 scroll as one notch of 120 does.
    const int pixels = event->pixelDelta().y();
    int rows = 0;
    if (pixels != 0) {
        rows = wheelPixels_.add(pixels, kRowHeight);
    } else {
        const int angle = event->angleDelta().y();
        rows = wheelAngle_.add(angle * kWheelRows, QWheelEvent::DefaultDeltasPerStep);
    }
    if (rows != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - rows);
    event->accept();
}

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
        return true;
    }
    return QTableView::viewportEvent(event);
}

void ListGrid::mousePressEvent(QMouseEvent* event) {
    emit mousePressed();
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            setCurrentIndex(model_->index(index.row(), 0));
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void ListGrid::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved();
    QTableView::mouseMoveEvent(event);
}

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
    event->accept();
    if (!popupOpens())
        return;
    if (event->reason() != QContextMenuEvent::Keyboard) {
        popup_->popup(event->globalPos());
        return;
    }
    // From the keyboard: by the current row, its first item selected, so that Enter acts at once.
    const QRect cell = cellRect(currentRow());
    popup_->popup(mapToGlobal(cell.isValid() ? QPoint(cell.left() + 20, cell.bottom()) : rect().center()));
    for (QAction* a : popup_->actions())
        if (a->isEnabled() && !a->isSeparator() && a->isVisible()) {
            popup_->setActiveAction(a);
            break;
        }
}

void ListGrid::focusOutEvent(QFocusEvent* event) {
    emit focusLeft();
    QTableView::focusOutEvent(event);
}

} // namespace vg::browse
