/*
 * Replaces the bookmark sub-menus in their host menus whenever the bookmark set is rebuilt. Places
 * are registered first with setPlace(); rebuild() then makes a new sub-menu per registered place,
 * and a click on an item sends its operation, bookmark ID and name through picked().
 */
#include "favourites/bookmarkmenus.h"

#include "favourites/bookmarkstore.h"
#include "favourites/icons.h"

#include <QAction>
#include <QMenu>

namespace vg::favourites {

// "N12" gives 12; a remainder that is no number gives 0.
qint64 bookmarkIdOfItem(const QString& itemName) {
    QString digits = itemName;
    digits.remove(QChar(u'N'), Qt::CaseInsensitive);
    return digits.toLongLong();
}

BookmarkMenus::BookmarkMenus(QObject* parent) : QObject(parent) {}

void BookmarkMenus::setPlace(AddOperation op, QMenu* menu, int position, const QString& caption, int image,
                             const QString& objectName) {
    places_[std::size_t(op)] = {menu, position, caption, image, objectName};
}

void BookmarkMenus::rebuild(const std::vector<Bookmark>& bookmarks) {
    for (std::size_t i = 0; i < places_.size(); ++i) {
        const Place& place = places_[i];
        if (!place.menu)
            continue;
        // A sub-menu disabled earlier stays disabled after the rebuild; the first one starts
        // enabled.
        const bool wasEnabled = !subMenus_[i] || subMenus_[i]->menuAction()->isEnabled();
        if (subMenus_[i]) {
            place.menu->removeAction(subMenus_[i]->menuAction());
            // Deferred deletion lets a rebuild start from one of this menu's own items without
            // destroying the sender in mid-signal.
            subMenus_[i]->deleteLater();
        }
        auto* sub = new QMenu(place.caption, place.menu);
        sub->setObjectName(place.objectName);
        sub->setIcon(menuIcon(place.image));
        sub->menuAction()->setObjectName(place.objectName + QStringLiteral("_Item"));
        sub->menuAction()->setEnabled(wasEnabled);
        // Read after the old sub-menu is gone, so it does not count towards the position. Position
        // 3 becomes index 2, and one past the end appends.
        const QList<QAction*> items = place.menu->actions();
        const int at = place.position - 1;
        place.menu->insertMenu(at < items.size() ? items[at] : nullptr, sub);
        subMenus_[i] = sub;

        const auto op = AddOperation(i);
        for (const Bookmark& b : bookmarks) {
            QString caption = b.name;
            caption.replace(u'&', QStringLiteral("&&")); // an ampersand is shown, not a shortcut
            auto* item = new QAction(caption, sub);
            item->setObjectName(QStringLiteral("N%1").arg(b.id));
            // The unescaped name travels here, since the caption has its ampersands doubled.
            item->setData(b.name);
            const QList<QAction*> existing = sub->actions();
            sub->insertAction(existing.isEmpty() ? nullptr : existing.first(), item);
            connect(item, &QAction::triggered, this, [this, op, item] {
                emit picked(op, bookmarkIdOfItem(item->objectName()), item->data().toString());
            });
        }
    }
}

} // namespace vg::favourites
