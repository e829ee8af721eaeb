#include "favourites/favorittab.h"

#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "browse/listmodel.h"
#include "browse/overlay.h"
#include "browse/typeahead.h"
#include "data/timers.h"
#include "favourites/bookmarkstore.h"
#include "favourites/icons.h"
#include "favourites/statusdisplay.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

namespace vg::favourites {
namespace {

constexpr int kCardInterval = 100;

QString emptyText() {
    return QStringList{QStringLiteral("В данной закладке фирмы осутствуют!"), QString(), QString(), QString(),
                       QStringLiteral("Для того чтобы добавить фирму или рубрику в избранное"),
                       QStringLiteral("нужно нажать на ней правую кнопку мыши и указать "),
                       QStringLiteral("в какую закладку добавить")}
        .join(u'\n');
}

QToolButton* barButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setAutoRaise(true);
    b->setFixedSize(26, 24);
    return b;
}

bool isNavigationKey(int key) {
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

} // namespace

FavoritTab::FavoritTab(vg::data::Connection& base, BookmarkStore& store, vg::browse::TypeAheadState& typeAhead,
                       QWidget* parent)
    : QWidget(parent), selectFirms_(base, QStringLiteral("Query_Select_Favore_Firms")), store_(&store),
      builder_(base) {
    setObjectName(QStringLiteral("Favorit_Tab_Content"));
    timerFavoreFirm_.setObjectName(QStringLiteral("Timer_Favore_Firm"));
    timerFavoreFirm_.setInterval(kCardInterval);
    timerFavoreFirm_.setSingleShot(true);
    connect(&timerFavoreFirm_, &QTimer::timeout, this, &FavoritTab::Timer_Read_Favore_Firm);
    buildLayout();
    typeAhead_ = new vg::browse::TypeAhead(*grid_, typeAhead,
                                           {QStringLiteral("Panel_Favore_For_Label"),
                                            QStringLiteral("Label_Favore_First_Keys"),
                                            QStringLiteral("Small_Favore_Image_2")});
    typeAhead_->onJump = [this] { switchOnCardTimer(); };
    connectControls();
}

FavoritTab::~FavoritTab() {
    grid_->clearHooks();
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void FavoritTab::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("Splitter_Favore_Vert"));
    layout->addWidget(splitter_);

    listPane_ = new QWidget(splitter_);
    listPane_->setObjectName(QStringLiteral("RzPanel3"));
    auto* left = new QVBoxLayout(listPane_);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(2);

    auto* bar = new QFrame(listPane_);
    bar->setObjectName(QStringLiteral("Favore_Panel"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 2, 4, 2);
    barLayout->addWidget(new QLabel(QStringLiteral("Закладки"), bar));
    combo_ = new QComboBox(bar);
    combo_->setObjectName(QStringLiteral("Favore_Combo"));
    combo_->setEditable(false);
    combo_->setMinimumWidth(200);
    barLayout->addWidget(combo_, 1);
    clearButton_ = barButton(bar, "ClearFavore_Button", QStringLiteral("Очистить закладку"), clearBookmarkIcon());
    addButton_ = barButton(bar, "AddFavore_Button", QStringLiteral("Добавить закладку"), addBookmarkIcon());
    removeButton_ = barButton(bar, "RemoveFavore_Button", QStringLiteral("Удалить закладку"), removeBookmarkIcon());
    barLayout->addWidget(clearButton_);
    barLayout->addWidget(addButton_);
    barLayout->addWidget(removeButton_);
    clearButton_->setEnabled(false);
    removeButton_->setEnabled(false);
    left->addWidget(bar);

    grid_ = new vg::browse::ListGrid(listPane_);
    grid_->setObjectName(QStringLiteral("Grid_Favore"));
    model_ = new vg::browse::ListModel(selectFirms_,
                                       {{QStringLiteral("NAME"), 100, false}, {QStringLiteral("ID"), 0, true}},
                                       grid_);
    model_->setNameHeader(QStringLiteral("Наименование предприятия"));
    grid_->setListModel(model_);
    selectFirms_.setAfterOpen([this](vg::data::Query&) { model_->reload(); });
    left->addWidget(grid_, 1);
    label_ = vg::browse::makeOverlayLabel(QStringLiteral("Favore_Label"), emptyText(), grid_);

    bannerPanel_ = new QWidget(listPane_);
    bannerPanel_->setObjectName(QStringLiteral("Banner_Panel3"));
    bannerPanel_->setMinimumHeight(212);
    left->addWidget(bannerPanel_);

    auto* cardSplit = new QSplitter(Qt::Vertical, splitter_);
    cardSplit->setObjectName(QStringLiteral("RzSplitter3"));
    auto* infoBox = new QGroupBox(QStringLiteral("         Адреса / Телефоны / E-mail / WWW  "), cardSplit);
    auto* infoLayout = new QVBoxLayout(infoBox);
    info_ = new vg::browse::CardTree(infoBox);
    info_->setObjectName(QStringLiteral("INFO_TreeView_Favore"));
    infoLayout->addWidget(info_);
    auto* rubricBox = new QGroupBox(QStringLiteral("         Виды деятельности  "), cardSplit);
    auto* rubricLayout = new QVBoxLayout(rubricBox);
    rubrics_ = new vg::browse::CardTree(rubricBox);
    rubrics_->setObjectName(QStringLiteral("ACTIVITY_TreeView_Favore"));
    rubricLayout->addWidget(rubrics_);
    cardSplit->setStretchFactor(0, 3);
    cardSplit->setStretchFactor(1, 1);

    popup_ = new QMenu(grid_);
    popup_->setObjectName(QStringLiteral("PopupMenu_Favore"));
    copy_ = popup_->addAction(menuIcon(5), QStringLiteral("Копировать в буфер"));
    copy_->setObjectName(QStringLiteral("Favore_Copy_Favore_To_Buffer"));
    delete_ = popup_->addAction(menuIcon(4), QStringLiteral("Удалить из избранного"));
    delete_->setObjectName(QStringLiteral("Menu_Delete_Favore"));
    grid_->setPopupMenu(popup_);
    grid_->setPopupAllowed(false);

    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 1);
}

void FavoritTab::connectControls() {
    connect(combo_, &QComboBox::activated, this, [this](int) { Favore_ComboChange(); });
    connect(clearButton_, &QToolButton::clicked, this, &FavoritTab::clearBookmarkClicked);
    connect(addButton_, &QToolButton::clicked, this, &FavoritTab::addBookmarkClicked);
    connect(removeButton_, &QToolButton::clicked, this, &FavoritTab::removeBookmarkClicked);
    connect(grid_, &vg::browse::ListGrid::currentRowChanged, this, [this](int) { switchOnCardTimer(); });
    grid_->onKeyDown = [this](QKeyEvent* e) { return gridKeyDown(e); };
    grid_->onCharTyped = [this](QChar ch) { typeAhead_->typed(ch); };
    grid_->onExit = [this] { typeAhead_->exitReset(); };
    grid_->onMouseActivate = [this] { typeAhead_->clickReset(); };
    connect(info_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { infoSelectionChanged(item); });
    connect(copy_, &QAction::triggered, this, &FavoritTab::copyRequested);
    connect(delete_, &QAction::triggered, this, &FavoritTab::Menu_Delete_FavoreClick);
}

bool FavoritTab::fillSelector(const std::vector<Bookmark>& bookmarks, qint64 toSelect) {
    combo_->clear();
    bool selected = false;
    for (std::size_t i = 0; i < bookmarks.size(); ++i) {
        const Bookmark& b = bookmarks[i];
        combo_->insertItem(int(i), b.name, QString::number(b.id));
        if (b.id == toSelect) {
            combo_->setCurrentIndex(int(i));
            currentFavoreId_ = b.id;
            selected = true;
        }
    }
    if (!selected)
        combo_->setCurrentIndex(-1);
    return selected;
}

void FavoritTab::updateRemoveButton() { removeButton_->setEnabled(currentFavoreId_ != 0); }

void FavoritTab::Favore_ComboChange() {
    rubrics_->clear();
    info_->clear();
    currentFavoreId_ = combo_->currentData().toString().toLongLong();
    Favore_Grid_Refresh(currentFavoreId_, combo_->currentText());
    updateRemoveButton();
    if (grid_->isEnabled())
        grid_->setFocus(Qt::OtherFocusReason);
}

void FavoritTab::readList(qint64 id) {
    QStringList ids;
    for (qint64 firm : store_->firmIds(id))
        ids << QString::number(firm);
    selectFirms_.close();
    selectFirms_.setSql(QStringLiteral("SELECT ID,NAME FROM Firm Where id in (%1) ORDER BY NAME ASC")
                            .arg(ids.join(u',')));
    model_->runQuery();
}

void FavoritTab::setHeader(int rows) { model_->setNameHeader(vg::browse::FirmsTab::listHeader(rows)); }

void FavoritTab::showEmptyLabel() {
    vg::browse::showOverlayLabel(label_);
    label_->setGeometry(0, grid_->horizontalHeader()->height() + 8, grid_->width(), 150);
}

void FavoritTab::selectByName(qint64 id, const QString& name) {
    // Names equal but for letter case may belong to two bookmarks: the one shown wins.
    int match = -1;
    for (int i = 0; i < combo_->count(); ++i) {
        if (combo_->itemText(i).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (combo_->itemData(i).toString().toLongLong() == id) {
            match = i;
            break;
        }
        if (match < 0)
            match = i;
    }
    combo_->setCurrentIndex(match);
}

void FavoritTab::Favore_Grid_Refresh(qint64 id, const QString& name) {
    readList(id);
    // The bookmark listed is the one a removal acts on.
    currentFavoreId_ = id;
    const int rows = selectFirms_.rowCount();
    if (rows > 0) {
        grid_->setEnabled(true);
        label_->hide();
        lastFavoreFirmRow_ = 0;
        switchOnCardTimer();
    } else {
        showEmptyLabel();
        clearCard();
        grid_->setEnabled(false);
    }
    setHeader(rows);
    removeButton_->setEnabled(id != 0);
    clearButton_->setEnabled(rows > 0);
    emit listChanged();
    grid_->setPopupAllowed(rows > 0);
    selectByName(id, name);
}

void FavoritTab::Favorit_TabShow() {
    if (grid_->isEnabled())
        grid_->setFocus(Qt::OtherFocusReason);
    lastFavoreFirmRow_ = 0;
    switchOnCardTimer();
}

void FavoritTab::switchOnCardTimer() { vg::data::switchOn(timerFavoreFirm_); }

void FavoritTab::clearCard() {
    info_->clear();
    rubrics_->clear();
}

void FavoritTab::Timer_Read_Favore_Firm() {
    timerFavoreFirm_.stop();
    const int row = grid_->currentRow();
    // A card emptied by a key that did not move the row is built again for that row.
    if (row == 0 || selectFirms_.rowCount() == 0 || (row == lastFavoreFirmRow_ && info_->topLevelItemCount() > 0))
        return;
    lastFavoreFirmRow_ = row;
    const qint64 firmId = grid_->keyAt(row);
    emit newFirm();
    const vg::browse::CardResult card =
        builder_.build(firmId, *info_, rubrics_, vg::browse::CardVariant::Favourites);
    rubricAddressIndex_ = 0;
    vg::browse::CardBuilder::finish(*info_);
    if (card.bannerAddress != 0)
        emit firmBannerWanted(card.bannerAddress); // no skip check on this tab
    emit cardBuilt(firmId);
}

void FavoritTab::ensureCardCurrent() {
    if (grid_->currentRow() != lastFavoreFirmRow_)
        Timer_Read_Favore_Firm();
}

void FavoritTab::infoSelectionChanged(QTreeWidgetItem* item) {
    if (const auto address = vg::browse::CardBuilder::rubricAddressFor(item, rubricAddressIndex_))
        builder_.showRubrics(*address, *rubrics_);
}

void FavoritTab::Menu_Delete_FavoreClick() {
    const int r = grid_->currentRow();
    if (r == 0 || !grid_->isEnabled())
        return;
    const qint64 firm = grid_->keyAt(r);
    store_->remove(firm, currentFavoreId_);
    readList(currentFavoreId_);
    const int rows = selectFirms_.rowCount();
    setHeader(rows);
    if (rows > 0) {
        grid_->setCurrentRow(std::min(r, rows), false);
        lastFavoreFirmRow_ = 0;
        switchOnCardTimer();
    } else {
        combo_->setFocus(Qt::OtherFocusReason);
        showEmptyLabel();
        grid_->setEnabled(false);
        clearButton_->setEnabled(false);
        grid_->setPopupAllowed(false);
        clearCard();
    }
    emit listChanged();
    if (status_)
        status_->show(FirmDeleted, QStringLiteral("Фирма удалена из избранного"));
}

bool FavoritTab::gridKeyDown(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Delete) {
        Menu_Delete_FavoreClick();
        return true;
    }
    if (!isNavigationKey(key))
        return false;
    const int row = grid_->currentRow();
    if (typeAhead_->navigationReset() ||
        (info_->topLevelItemCount() > 0 && row != 1 && row != grid_->rowCount()))
        clearCard();
    switchOnCardTimer();
    return false;
}

QList<qint64> FavoritTab::firmIds() const {
    QList<qint64> ids;
    const int idColumn = selectFirms_.fieldIndex(u"ID");
    if (!selectFirms_.isOpen() || idColumn < 0)
        return ids;
    ids.reserve(selectFirms_.rowCount());
    for (int row = 1; row <= selectFirms_.rowCount(); ++row)
        ids.append(selectFirms_.integerAt(row, idColumn));
    return ids;
}

} // namespace vg::favourites
