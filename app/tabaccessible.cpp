/*
 * Builds the accessible tree of a tab bar: one node for the bar and, made on demand, one for each
 * tab. tabBarAccessible() creates the bar's node, whose child(), childAt() and focusChild() hand
 * out tab nodes through tab(), which keeps one per index. A tab node stores only the bar and an
 * index and asks the bar for the rest at the time of the call, so it needs no update when captions
 * or the current tab change. The tab nodes are registered in Qt's accessibility cache, and the
 * bar's node deletes them.
 */
#include "app/tabaccessible.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QTabBar>

namespace vg::app {

namespace {

// An accessible name set for the tab wins; otherwise the caption is read without its mnemonic
// mark, so "&Map" is spoken as "Map".
QString spokenTab(const QTabBar* bar, int index) {
    QString name = bar->accessibleTabName(index);
    if (name.isEmpty())
        name = bar->tabText(index).remove(u'&');
    return name;
}

class TabButton : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabButton(QTabBar* bar, int index) : bar_(bar), index_(index) {}

    // A node can outlive its tab: with three tabs left, the node of index 3 turns invalid. The
    // guarded pointer covers the destruction of the bar itself.
    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return spokenTab(bar_, index_);
        if (t == QAccessible::Description)
            return bar_->tabToolTip(index_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.selected = index_ == bar_->currentIndex();
        s.focused = s.selected && bar_->hasFocus();
        s.disabled = !bar_->isTabEnabled(index_);
        s.invisible = !bar_->isVisible() || !bar_->isTabVisible(index_);
        s.offscreen = !bar_->rect().intersects(bar_->tabRect(index_));
        return s;
    }
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect r = bar_->tabRect(index_);
        // tabRect() is in the bar's coordinates, while accessibility rectangles are in screen
        // coordinates.
        return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // QAccessibleInterface does not derive from the action interface, so Qt reaches doAction()
        // only through this cast.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (isValid() && action == pressAction())
            bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> bar_;
    int index_;
};

// The tabs come first among the children, in tab order, so that the kit's focus and selection
// events (which name a tab by its index) reach the right one; the scroll buttons follow.
class TabBar : public QAccessibleWidget {
public:
    explicit TabBar(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TabBar() override {
        for (const QAccessible::Id id : std::as_const(tabs_))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->count() + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0)
            return nullptr;
        // With 3 tabs, index 2 is the last tab and index 4 is child 1 of the base class.
        // childCount() and indexOfChild() use the same offset and must change with it.
        return index < bar()->count() ? tab(index) : QAccessibleWidget::child(index - bar()->count());
    }
    // Nodes of removed tabs stay in tabs_, so a key at or past the present count gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = tabs_.cbegin(); it != tabs_.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key() < bar()->count() ? it.key() : -1;
        const int widget = QAccessibleWidget::indexOfChild(child);
        return widget < 0 ? -1 : widget + bar()->count();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = bar()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < bar()->count(); ++i)
            if (bar()->isTabVisible(i) && bar()->tabRect(i).contains(at))
                return tab(i);
        return QAccessibleWidget::childAt(x, y);
    }
    QAccessibleInterface* focusChild() const override {
        return bar()->hasFocus() && bar()->currentIndex() >= 0 ? tab(bar()->currentIndex()) : nullptr;
    }
    // As the kit reads a tab bar: by its current tab.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && bar()->currentIndex() >= 0)
            return spokenTab(bar(), bar()->currentIndex());
        return QAccessibleWidget::text(t);
    }

private:
    QTabBar* bar() const { return static_cast<QTabBar*>(object()); }
    QAccessibleInterface* tab(int index) const {
        // An id is kept rather than a pointer, because Qt may have dropped the interface; a fresh
        // node then replaces the entry.
        if (const auto it = tabs_.constFind(index); it != tabs_.cend())
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(it.value()))
                return known;
        auto* made = new TabButton(bar(), index);
        tabs_.insert(index, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    mutable QHash<int, QAccessible::Id> tabs_;
};

} // namespace

QAccessibleInterface* tabBarAccessible(const QString& className, QObject* object) {
    // Qt tries a factory with the class names up the inheritance chain, so subclasses of QTabBar
    // can arrive here too; null leaves the object to other factories.
    if (className == QLatin1String("QTabBar") && object && object->isWidgetType())
        return new TabBar(static_cast<QTabBar*>(object));
    return nullptr;
}

} // namespace vg::app
