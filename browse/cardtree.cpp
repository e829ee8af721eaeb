/*
 * A one-column tree whose nodes carry a kind, a number and an optional link in item data roles,
 * written by addNode() and read back by the static getters. Left click, Enter and Space lead to
 * openLink(), which passes the stored string through linkTarget() and hands only an accepted URL
 * to opener_. Address nodes with a positive number also have a context menu that emits
 * nearbyWanted(). State is carried between events in menuAddress_, from opening the menu to
 * choosing its entry, and in swallowRelease_, from a double-click to its release.
 */
#include "browse/cardtree.h"

#include "browse/cardtext.h"
#include "browse/icons.h"
#include "browse/tooltip.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>
#include <utility>

namespace vg::browse {

CardTree::CardTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    setUniformRowHeights(true);
    setTextElideMode(Qt::ElideRight);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setStyleSheet(QStringLiteral("QTreeView { show-decoration-selected: 0; }"));
    // No visible selection while another control has the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Inactive, QPalette::Base));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Inactive, QPalette::Text));
    setPalette(p);
    opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    addressMenu_ = new QMenu(this);
    addressMenu_->setObjectName(QStringLiteral("Card_Address_Menu"));
    QAction* near = addressMenu_->addAction(QStringLiteral("Что рядом с этим адресом"));
    near->setObjectName(QStringLiteral("Near_Address"));
    connect(near, &QAction::triggered, this, [this] {
        if (menuAddress_ > 0)
            emit nearbyWanted(menuAddress_);
    });
}

void CardTree::contextMenuEvent(QContextMenuEvent* event) {
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    // A keyboard request has no mouse position to go by, so the current node is used and the menu
    // opens at its lower left edge, 20 pixels in.
    QTreeWidgetItem* item = keyboard ? currentItem() : itemAt(event->pos());
    if (!item || kindOf(item) != NodeKind::Address || dataOf(item) <= 0) {
        QTreeWidget::contextMenuEvent(event);
        return;
    }
    event->accept();
    // popup() returns at once, so the number is kept and not the item: a rebuild of the card may
    // delete the node before the entry is chosen.
    menuAddress_ = dataOf(item);
    const QRect r = visualItemRect(item);
    addressMenu_->popup(keyboard ? viewport()->mapToGlobal(QPoint(r.left() + 20, r.bottom())) : event->globalPos());
    if (keyboard) // Enter acts at once
        addressMenu_->setActiveAction(addressMenu_->actions().constFirst());
}

// The node belongs to its parent item or, without one, to the tree, so clear() deletes it. An
// empty link stores nothing, and linkOf() then returns an empty string.
QTreeWidgetItem* CardTree::addNode(NodeKind kind, const QString& text, qint64 data,
                                   const QString& link, QTreeWidgetItem* parent) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setIcon(0, cardIcon(int(kind)));
    item->setData(0, NodeDataRole, data);
    item->setData(0, NodeKindRole, int(kind));
    if (!link.isEmpty())
        item->setData(0, NodeLinkRole, link);
    // Lets the platform's edit key open the in-place editor, which is why keyPressEvent() has to
    // look at EditingState.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

NodeKind CardTree::kindOf(const QTreeWidgetItem* item) {
    return NodeKind(item->data(0, NodeKindRole).toInt());
}

qint64 CardTree::dataOf(const QTreeWidgetItem* item) {
    return item->data(0, NodeDataRole).toLongLong();
}

QString CardTree::linkOf(const QTreeWidgetItem* item) {
    return item->data(0, NodeLinkRole).toString();
}

// Goes two levels deep, enough for a card, where phones sit under addresses and nothing sits under
// phones. A deeper node would be left out.
QStringList CardTree::lines() const {
    QStringList out;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = topLevelItem(i);
        out << top->text(0);
        for (int c = 0; c < top->childCount(); ++c)
            out << top->child(c)->text(0);
    }
    return out;
}

// False means that nothing was opened: no item, no link, a target linkTarget() refused, no opener
// set, or an opener that reported failure.
bool CardTree::openLink(const QTreeWidgetItem* item) {
    if (!item)
        return false;
    const QString link = linkOf(item);
    if (link.isEmpty())
        return false;
    const QUrl target = linkTarget(link);
    if (!target.isValid() || !opener_)
        return false;
    // Qt stacks override cursors, so no return may come between setting and restoring this one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = opener_(target);
    QApplication::restoreOverrideCursor();
    return opened;
}

void CardTree::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    QTreeWidgetItem* item = currentItem();
    // Shift+F10 is turned into a keyboard menu request. Its empty positions do not matter for an
    // address node, since contextMenuEvent() then places the menu by the current node.
    if (key == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    // The keypad flag is masked out because Enter on the numeric pad carries it. During an edit
    // the keys go to the base class.
    if (item && state() != EditingState && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && (enter || key == Qt::Key_Space)) {
        // A node with a link consumes the key even if its target is refused. Without a link, Enter
        // counts as a double-click and Space falls through to the base class.
        if (!linkOf(item).isEmpty()) {
            openLink(item);
            return;
        }
        if (enter) {
            emit itemDoubleClicked(item, 0);
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

// The tree view's own versions add only the accessibility events to the item view's: without
// the focus they are skipped on purpose.
void CardTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (hasFocus())
        QTreeWidget::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous); // NOLINT(bugprone-parent-virtual-call)
}

void CardTree::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    if (hasFocus())
        QTreeWidget::selectionChanged(selected, deselected);
    else
        QAbstractItemView::selectionChanged(selected, deselected); // NOLINT(bugprone-parent-virtual-call)
}

void CardTree::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    // A double-click arrives as press, release, double-click, release: the first release opens the
    // link, the second finds the flag set. It is cleared before the button test, so a double-click
    // with another button cannot swallow a later left click.
    const bool swallow = std::exchange(swallowRelease_, false);
    if (event->button() != Qt::LeftButton || swallow)
        return;
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(pos);
    // itemAt() matches the whole row, while the item's rectangle leaves out the indentation, so a
    // click on the expand arrow opens nothing.
    if (item && visualItemRect(item).contains(pos))
        openLink(item);
}

bool CardTree::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            // Describes the node as the view would draw it, icon included, so the tooltip code can
            // work out whether the text is cut.
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = visualRect(index);
            option.text = index.data(Qt::DisplayRole).toString();
            option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
            option.icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
            showCutTextToolTip(*help, option, *this);
        } else {
            QToolTip::hideText();
        }
        // Handled in both cases, so the base class shows no tooltip of its own.
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

void CardTree::mouseDoubleClickEvent(QMouseEvent* event) {
    // The release that ends a double-click is not a second click: the link opened with the
    // first one.
    swallowRelease_ = true;
    QTreeWidget::mouseDoubleClickEvent(event);
}

// Remembers the earlier state instead of assuming true, so a Freeze inside another on the same
// widget does not turn painting on early. The widget must outlive it.
CardTree::Freeze::Freeze(QWidget* widget) : widget_(widget), wasEnabled_(widget->updatesEnabled()) {
    widget_->setUpdatesEnabled(false);
}

// Also runs when a query error unwinds the stack, so painting comes back.
CardTree::Freeze::~Freeze() { widget_->setUpdatesEnabled(wasEnabled_); }

} // namespace vg::browse
