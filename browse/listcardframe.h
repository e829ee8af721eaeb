#pragma once

#include "browse/cardbuilder.h"
#include "browse/typeahead.h"

#include <QKeyEvent>
#include <QStringList>
#include <QWidget>
#include <optional>

class QSplitter;
class QVBoxLayout;

namespace vg::browse {

class CardTree;
class ListGrid;

// What "Копировать в буфер" takes from a card: the firm's name and the card's lines.
struct CardCopy {
    QString name;
    qint64 firmId = 0;
    QStringList infoLines;
    std::optional<QStringList> rubricLines; // none: the card has no rubric tree
};

// A row of a list as the reports name it.
struct ListedFirm {
    QString name;
    qint64 id = 0;
};

// The frame every list tab is built on: a splitter with the list pane on the left (a bar
// over the list, the list, the banner panel under it) and the card pane on the right. It
// wires the type-ahead of its lists, empties the card on a navigation key, knows which row
// the card shows, and follows the selected address of the card with its rubrics.
class ListCardFrame : public QWidget {
    Q_OBJECT
public:
    struct Names {
        QString splitter, listPane, list, bannerPanel;
    };
    explicit ListCardFrame(const Names& names, QWidget* parent = nullptr);

    // Composition, once each: the bar over the list and the card pane on the right.
    void setBar(QWidget* bar);
    void setCardPane(QWidget* pane);
    // The card's trees (rubrics may be none), its builder and the list whose rows it shows
    // (none: the frame's own list).
    void setCard(CardTree* info, CardTree* rubrics, CardBuilder& builder, ListGrid* cardList = nullptr);
    // The list pane keeps its width; the card pane takes every further pixel.
    void keepListPaneWidth();
    // Type-ahead on one of the frame's lists: typed letters, a click and leaving the list
    // reach it; its jumps are the owner's.
    TypeAhead* addTypeAhead(ListGrid& list, TypeAheadState& shared, const TypeAhead::Names& names);

    ListGrid* list() const { return list_; }
    QWidget* listPane() const { return listPane_; }
    QWidget* bannerPanel() const { return bannerPanel_; }
    QSplitter* splitter() const { return splitter_; }
    CardTree* infoTree() const { return info_; }
    CardTree* rubricTree() const { return rubrics_; }

    // The list pane at its least width, the card pane with the rest (the first showing).
    void narrowListPane();

    // The key press an owner's event filter on a list takes before the list acts on it; none
    // for other events and for the Tab keys, which move the focus before a list sees them.
    static QKeyEvent* listKeyPress(QEvent* event);
    // For an event filter on a list: hands that key press to handle, true when it took it
    // (the key is then accepted and goes no further, also when it came unaccepted).
    template <class Handle>
    static bool takeListKey(QEvent* event, Handle handle) {
        QKeyEvent* key = listKeyPress(event);
        if (!key || !handle(key))
            return false;
        key->accept();
        return true;
    }
    static bool isNavigationKey(int key);
    // A key on one of the frame's lists: a navigation key resets its type-ahead and empties
    // the card, unless the row stays where it is (the first or the last). True for a
    // navigation key.
    bool emptyCardOnNavigation(const QKeyEvent* event, const ListGrid& list, TypeAhead& typeAhead);
    void clearCard();

    // The row of the card list the card was built for, 0 when none.
    int cardRow() const { return cardRow_; }
    void forgetCardRow() { cardRow_ = 0; }
    // The card shown is the row's: built for it and not emptied since.
    bool showsCardOf(int row) const;
    // Builds the card of the row; the rubric tree, when there is one, shows the first address's.
    CardResult buildCard(int row, CardVariant variant);
    // The selected address whose rubrics the rubric tree shows.
    int rubricAddressIndex() const { return rubricAddressIndex_; }

    // The card list's current row (0: none, an empty name).
    ListedFirm currentFirm() const;
    // The current row's card for the clipboard; none when the list stands on no row.
    std::optional<CardCopy> cardCopy() const;

private:
    void showRubricsOf(QTreeWidgetItem* item);

    QSplitter* splitter_ = nullptr;
    QWidget* listPane_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    ListGrid* list_ = nullptr;
    QWidget* bannerPanel_ = nullptr;
    CardTree* info_ = nullptr;
    CardTree* rubrics_ = nullptr;
    CardBuilder* builder_ = nullptr;
    ListGrid* cardList_ = nullptr;
    int cardRow_ = 0;
    int rubricAddressIndex_ = -1;
};

} // namespace vg::browse
