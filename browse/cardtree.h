#pragma once

#include <QTreeWidget>
#include <QUrl>
#include <functional>

class QMenu;

namespace vg::browse {

// Kinds of card nodes; each kind has its icon (icons.h, same numbers).
enum class NodeKind { Address = 0, Phone = 1, Email = 2, Web = 3, Rubric = 4, Note = 5,
                      Ownership = 6, FullName = 7 };

// Item data roles of a card node.
constexpr int NodeDataRole = Qt::UserRole;     // integer: the address ID of an address node
constexpr int NodeLinkRole = Qt::UserRole + 1; // link string: opened by a left click
constexpr int NodeKindRole = Qt::UserRole + 2;

// Opens a link target; the default hands it to the desktop (mail program, web browser).
using LinkOpener = std::function<bool(const QUrl&)>;

// A tree of a firm card: buttons, lines and root lines, double-click expands, the selection
// hidden while unfocused, plain-text tool tips for cut texts, texts editable in place (nothing is
// stored), and a left click on a node with a link string opens it, only when it is a mail
// or web target.
class CardTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CardTree(QWidget* parent = nullptr);

    // The pop-up of an address node (right click, the Menu key or Shift+F10 on it).
    QMenu* addressMenu() const { return addressMenu_; }

    QTreeWidgetItem* addNode(NodeKind kind, const QString& text, qint64 data = 0,
                             const QString& link = {}, QTreeWidgetItem* parent = nullptr);

    static NodeKind kindOf(const QTreeWidgetItem* item);
    static qint64 dataOf(const QTreeWidgetItem* item);
    static QString linkOf(const QTreeWidgetItem* item);

    // Node texts in tree order (each node followed by its children), as displayed.
    QStringList lines() const;

    void setLinkOpener(LinkOpener opener) { opener_ = std::move(opener); }
    // Opens the node's link string if it has a permitted one; true when something was opened.
    bool openLink(const QTreeWidgetItem* item);

    // Suspends painting while the tree is filled; resumed by the destructor, also on failure.
    class Freeze {
    public:
        explicit Freeze(QWidget* widget);
        ~Freeze();
        Freeze(const Freeze&) = delete;
        Freeze& operator=(const Freeze&) = delete;

    private:
        QWidget* widget_;
        bool wasEnabled_;
    };

signals:
    void nearbyWanted(qint64 addressId); // "Что рядом с этим адресом"

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Enter and Space on a link node open it as a click does; Enter on another node acts as a
    // double-click on it (an address shows the firm on the map).
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A card built while the list has the focus moves the trees' current node: a screen reader
    // is told of it only when the tree itself has the focus.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    LinkOpener opener_;
    QMenu* addressMenu_ = nullptr;
    qint64 menuAddress_ = 0; // of the node the pop-up was opened on
    bool swallowRelease_ = false;
};

} // namespace vg::browse
