#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <vector>

class QAction;
#include <QMenu>

namespace vg::favourites {

struct Bookmark;

// The four ways of adding firms, one per bookmark sub-menu.
enum class AddOperation { SelectedFirm, AllListed, Rubric, SelectedRubricFirm };

// A sub-item's bookmark: every letter N (either case) removed from its item name, the rest
// read as a decimal integer.
qint64 bookmarkIdOfItem(const QString& itemName);

// The bookmark sub-menus of the three list menus, rebuilt from the bookmark set: each put at
// its fixed place in its menu in place of the previous one, with one sub-item per bookmark
// inserted at its head (so they read in descending name order).
class BookmarkMenus : public QObject {
    Q_OBJECT
public:
    struct Place {
        QPointer<QMenu> menu;
        int position = 1; // counted from 1
        QString caption;
        int image = 4;
        QString objectName;
    };

    explicit BookmarkMenus(QObject* parent = nullptr);

    // Where each operation's sub-menu goes.
    void setPlace(AddOperation op, QMenu* menu, int position, const QString& caption, int image,
                  const QString& objectName);
    void rebuild(const std::vector<Bookmark>& bookmarks);
    QMenu* subMenu(AddOperation op) const { return subMenus_[std::size_t(op)]; }

signals:
    void picked(vg::favourites::AddOperation op, qint64 bookmarkId, const QString& bookmarkName);

private:
    std::array<Place, 4> places_;
    std::array<QPointer<QMenu>, 4> subMenus_;
};

} // namespace vg::favourites
