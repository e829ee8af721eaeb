/*
 * Lays out a list pane and a card pane in a splitter and keeps the card in step with the list.
 * After construction the owner adds the card pane and calls setCard; until then info_ and builder_
 * are null, and the methods that touch the card must not be called. A key goes from the owner's
 * event filter through listKeyPress to emptyCardOnNavigation, which may empty the card, and
 * buildCard fills it again for a row. Selecting another address in the info tree then changes the
 * rubrics through showRubricsOf.
 */
#include "browse/listcardframe.h"

#include "browse/cardtree.h"
#include "browse/listgrid.h"

#include <QKeyEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace vg::browse {
namespace {

constexpr int kListPaneWidth = 460; // the banner's over it
constexpr int kCardPaneWidth = 300;
constexpr int kBannerHeight = 212;

} // namespace

ListCardFrame::ListCardFrame(const Names& names, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(names.splitter);
    splitter_->setChildrenCollapsible(false);
    layout->addWidget(splitter_);

    // Being created as a child of the splitter makes the pane its first widget, index 0 in the
    // stretch factors and sizes below.
    listPane_ = new QWidget(splitter_);
    if (!names.listPane.isEmpty())
        listPane_->setObjectName(names.listPane);
    listPane_->setMinimumWidth(kListPaneWidth);
    listLayout_ = new QVBoxLayout(listPane_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(2);
    list_ = new ListGrid(listPane_);
    list_->setObjectName(names.list);
    // Only the list has a stretch, so spare height goes to it and not to the banner.
    listLayout_->addWidget(list_, 1);
    bannerPanel_ = new QWidget(listPane_);
    bannerPanel_->setObjectName(names.bannerPanel);
    bannerPanel_->setMinimumHeight(kBannerHeight);
    listLayout_->addWidget(bannerPanel_);
    cardList_ = list_;
}

void ListCardFrame::setBar(QWidget* bar) { listLayout_->insertWidget(0, bar); }

// The pane must be added before the stretch factors are set, since index 1 does not exist earlier.
// Both factors become 1 here, so keepListPaneWidth has to be called after this.
void ListCardFrame::setCardPane(QWidget* pane) {
    splitter_->addWidget(pane);
    pane->setMinimumWidth(kCardPaneWidth);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 1);
}

void ListCardFrame::keepListPaneWidth() {
    // The tab is first laid out while hidden, so the share must not depend on its size then.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
}

// The builder is kept by address and must outlive its use here. The connection is made anew on
// each call, hence one call per frame.
void ListCardFrame::setCard(CardTree* info, CardTree* rubrics, CardBuilder& builder, ListGrid* cardList) {
    info_ = info;
    rubrics_ = rubrics;
    builder_ = &builder;
    cardList_ = cardList ? cardList : list_;
    if (rubrics_)
        connect(info_, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem* item) { showRubricsOf(item); });
}

TypeAhead* ListCardFrame::addTypeAhead(ListGrid& list, TypeAheadState& shared, const TypeAhead::Names& names) {
    auto* typeAhead = new TypeAhead(list, shared, names);
    connect(&list, &ListGrid::charTyped, typeAhead, &TypeAhead::typed);
    connect(&list, &ListGrid::focusLeft, typeAhead, &TypeAhead::exitReset);
    connect(&list, &ListGrid::mousePressed, typeAhead, &TypeAhead::clickReset);
    return typeAhead;
}

// With a splitter 1000 wide the sizes asked for are 460 and 540; the floor of 1 keeps the second
// positive in a narrow or not yet laid out splitter.
void ListCardFrame::narrowListPane() {
    const int list = listPane_->minimumWidth();
    splitter_->setSizes({list, std::max(1, splitter_->width() - list)});
}

QKeyEvent* ListCardFrame::listKeyPress(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return nullptr;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool focusKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    // Ctrl+Tab and Alt+Tab are still handed out; plain Tab and Shift+Tab (Backtab) are not.
    if (focusKey && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return nullptr;
    return key;
}

bool ListCardFrame::isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

bool ListCardFrame::emptyCardOnNavigation(const QKeyEvent* event, const ListGrid& list, TypeAhead& typeAhead) {
    if (!isNavigationKey(event->key()))
        return false;
    const int row = list.currentRow();
    // navigationReset comes first in the condition so that it runs on every navigation key, also
    // when the card is already empty. When it returns false, a filled card on row 5 of 9 is
    // emptied, while on row 1 or 9 it stays.
    if (typeAhead.navigationReset() || (info_->topLevelItemCount() > 0 && row != 1 && row != list.rowCount()))
        clearCard();
    return true;
}

void ListCardFrame::clearCard() {
    info_->clear();
    if (rubrics_)
        rubrics_->clear();
}

// clearCard leaves cardRow_ as it was, so the row alone does not prove that a card is showing; the
// tree must have items too.
bool ListCardFrame::showsCardOf(int row) const {
    return row == cardRow_ && info_->topLevelItemCount() > 0;
}

CardResult ListCardFrame::buildCard(int row, CardVariant variant) {
    cardRow_ = row;
    const qint64 firmId = cardList_->keyAt(row);
    CardResult card = builder_->build(firmId, *info_, rubrics_, variant);
    if (rubrics_)
        rubricAddressIndex_ = 0; // the first address's rubrics, also when it has none
    CardBuilder::finish(*info_);
    return card;
}

// The item may be null when the tree loses its current item. Without an address from the builder
// the rubrics stay as they are.
void ListCardFrame::showRubricsOf(QTreeWidgetItem* item) {
    if (const auto address = CardBuilder::rubricAddressFor(item, rubricAddressIndex_))
        builder_->showRubrics(*address, *rubrics_);
}

ListedFirm ListCardFrame::currentFirm() const {
    const int row = cardList_->currentRow();
    return {cardList_->nameAt(row), cardList_->keyAt(row)};
}

// With a rubric tree the optional is set even if the tree holds no lines, so an empty list differs
// from a card that has no such tree.
std::optional<CardCopy> ListCardFrame::cardCopy() const {
    const int row = cardList_->currentRow();
    if (row == 0)
        return std::nullopt;
    CardCopy copy{cardList_->nameAt(row), cardList_->keyAt(row), info_->lines(), std::nullopt};
    if (rubrics_)
        copy.rubricLines = rubrics_->lines();
    return copy;
}

} // namespace vg::browse
