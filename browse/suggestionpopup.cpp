/*
 * Drops a list of suggestions under a line edit while the user types, and reports the chosen one
 * by a signal. An edit leads to refresh, which asks the index for matches, has their texts read
 * and hands both to show. Keys caught by the event filter and clicks on the list end in choose,
 * which maps the row back to its entry. The rows, entries_ and header_ are filled together and
 * must agree, because a header line shifts the rows by one. While the list is shown, the popup
 * also filters the events of the whole application.
 */
#include "suggestionpopup.h"

#include "browse/announce.h"
#include "browse/icons.h"
#include "data/dberror.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace vg::browse {
namespace {

using vg::data::Suggestion;

constexpr int kDetailRole = Qt::UserRole + 1;
constexpr int kIconSize = 16;
constexpr int kMinWidth = 360;

// An entry: its icon, its text, and under it the detail in grey.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Adds 6 pixels for the 3 above and 3 below that paint leaves free. With a font 16 pixels
    // high, a row takes 22 pixels, or 38 with a detail.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int line = option.fontMetrics.height();
        const bool detail = !index.data(kDetailRole).toString().isEmpty();
        return {option.rect.width(), (detail ? 2 * line : line) + 6};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // Text and icon are taken out of the option before it is blanked, so that the style draws
        // only the background and the selection, and the rest is drawn here in two lines.
        const QString text = o.text, detail = index.data(kDetailRole).toString();
        const QIcon icon = o.icon;
        o.text.clear();
        o.icon = QIcon();
        o.features &= ~QStyleOptionViewItem::HasDecoration;
        QStyle* style = o.widget ? o.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        const QRect r = option.rect.adjusted(4, 3, -4, -3);
        const bool selected = option.state & QStyle::State_Selected;
        const int line = option.fontMetrics.height();
        if (!icon.isNull())
            icon.paint(p, QRect(r.left(), r.top() + (line - kIconSize) / 2, kIconSize, kIconSize));
        // The room for the icon is kept even when there is none, so the texts of all rows start at
        // the same place.
        const QRect textRect = r.adjusted(kIconSize + 6, 0, 0, 0);
        p->save();
        p->setPen(o.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        QFont font = o.font;
        // Only the line about the other layout is not selectable, so it alone comes out in
        // italics.
        font.setItalic(!(index.flags() & Qt::ItemIsSelectable));
        p->setFont(font);
        // Keeps just the top line of the area: in a row of 38 pixels the area is 32 high, and with
        // a line of 16 its bottom moves up by 16.
        p->drawText(textRect.adjusted(0, 0, 0, -(r.height() - line)), Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
        if (!detail.isEmpty()) {
            p->setPen(selected ? o.palette.color(QPalette::HighlightedText) : QColor(0x80, 0x80, 0x80));
            p->drawText(textRect.adjusted(0, line, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        option.fontMetrics.elidedText(detail, Qt::ElideRight, textRect.width()));
        }
        p->restore();
    }
};

QIcon iconOf(Suggestion::Kind kind) {
    switch (kind) {
    case Suggestion::Kind::Firm:
        return cardIcon(FullNameIcon);
    case Suggestion::Kind::Rubric:
        return cardIcon(RubricIcon);
    case Suggestion::Kind::Street:
        return cardIcon(AddressIcon);
    case Suggestion::Kind::Phone:
        return cardIcon(PhoneIcon);
    }
    return {};
}

QString entriesText(int n) {
    // 11 to 14 are tested first because their last digit would choose the wrong form: 1 and 21
    // take "подсказка", 3 takes "подсказки", but 11 and 13 take "подсказок".
    const int tens = n % 100, ones = n % 10;
    const char* word = (tens >= 11 && tens <= 14) ? "подсказок"
                       : ones == 1                 ? "подсказка"
                       : (ones >= 2 && ones <= 4)  ? "подсказки"
                                                   : "подсказок";
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

} // namespace

SuggestionPopup::SuggestionPopup(QLineEdit* edit, vg::data::Connection& base, Source source, QObject* parent)
    : QObject(parent), edit_(edit), list_(new QListWidget(edit)), texts_(base), source_(std::move(source)) {
    list_->setObjectName(QStringLiteral("Suggestion_List"));
    list_->setAccessibleName(QStringLiteral("Подсказки поиска"));
    list_->setAccessibleDescription(
        QStringLiteral("Стрелки вверх и вниз выбирают подсказку, Enter открывает её, Esc закрывает список"));
    // Were the list to take the focus on a click, the box would get a FocusOut, and the filter
    // would hide the list before the click had chosen anything.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setItemDelegate(new EntryDelegate(list_));
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFrameShape(QFrame::Box);
    list_->hide();
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    // textEdited comes only from the user's own editing, so a text set by code opens no list.
    // textChanged comes in both cases, so clearing the box by code still closes it.
    connect(edit_, &QLineEdit::textEdited, this, &SuggestionPopup::refresh);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.trimmed().size() < 2)
            hide();
    });
    edit_->installEventFilter(this);
}

SuggestionPopup::~SuggestionPopup() {
    // Once shown, the list belongs to the window and would outlive the popup, so it is deleted
    // here. If it still belongs to the box, the box deletes it; if the window has already done so,
    // the QPointer is null.
    if (list_ && list_->parent() != edit_)
        delete list_.data();
}

bool SuggestionPopup::isShown() const { return list_ && list_->isVisible(); }

void SuggestionPopup::hide() {
    // Tests isHidden rather than isVisible: in a hidden window the list is not visible though
    // never hidden itself, and the application filter must still be removed.
    if (!list_ || list_->isHidden())
        return;
    list_->hide();
    qApp->removeEventFilter(this);
}

void SuggestionPopup::refresh(const QString& text) {
    // The shared pointer keeps the index alive until the end of this call, even if its owner
    // replaces it meanwhile.
    const auto index = source_ ? source_() : nullptr;
    if (!index || !edit_->isEnabled() || text.trimmed().size() < 2) {
        hide();
        return;
    }
    vg::data::Suggestions found = index->suggest(text);
    if (found.empty()) {
        hide();
        return;
    }
    std::vector<SuggestionLine> lines;
    try {
        // The texts are read before the list is touched, so a database error leaves no half-filled
        // list, only a hidden one and the message.
        lines = texts_.linesOf(found.entries);
    } catch (const vg::data::DbError& e) {
        hide();
        emit failed(e.message());
        return;
    }
    show(found, lines);
}

void SuggestionPopup::show(const vg::data::Suggestions& found, const std::vector<SuggestionLine>& lines) {
    if (!list_)
        return;
    // lines must hold one element for each entry, in the same order, as both are read with the
    // same index below.
    entries_ = found.entries;
    header_ = !found.otherLayout.isEmpty();
    list_->clear();
    if (header_) {
        auto* item = new QListWidgetItem(QStringLiteral("Показаны результаты для «%1»").arg(found.otherLayout));
        // Enabled but not selectable; moveChoice and choose skip this row by means of
        // firstEntryRow.
        item->setFlags(Qt::ItemIsEnabled);
        list_->addItem(item);
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto* item = new QListWidgetItem(iconOf(entries_[i].kind), lines[i].text);
        item->setData(kDetailRole, lines[i].detail);
        // The detail is drawn by the delegate from a role of its own, so a screen reader gets it
        // only through this joined text.
        item->setData(Qt::AccessibleTextRole,
                      lines[i].detail.isEmpty() ? lines[i].text : lines[i].text + QStringLiteral(", ") + lines[i].detail);
        list_->addItem(item);
    }
    // Nothing is chosen at first, so that Enter still belongs to the box.
    list_->setCurrentRow(-1);
    QWidget* window = edit_->window();
    // As a child of the box the list would be clipped to it. setParent also hides a widget, so
    // this must come before the check that shows the list.
    if (list_->parentWidget() != window)
        list_->setParent(window);
    // The scroll bars are off, so the list has to be as high as all its rows and its frame
    // together.
    int height = 2 * list_->frameWidth();
    for (int row = 0; row < list_->count(); ++row)
        height += list_->sizeHintForRow(row);
    const QPoint at = edit_->mapTo(window, QPoint(0, edit_->height()));
    list_->setGeometry(at.x(), at.y(), std::max(edit_->width(), kMinWidth), height);
    list_->raise();
    // The filter is installed only on the change from hidden to shown, the counterpart of its
    // removal in hide.
    if (list_->isHidden()) {
        list_->show();
        qApp->installEventFilter(this);
    }
    announce(list_, entriesText(int(entries_.size())));
}

// With a header and three entries the rows are 1 to 3: Down from no choice gives 1, Down on 3
// stays there, and Up from 1 reaches 0, which becomes -1. The result is true even when nothing
// moves, so the box never sees the key.
bool SuggestionPopup::moveChoice(int step) {
    const int first = firstEntryRow(), last = list_->count() - 1;
    int row = list_->currentRow();
    if (row < first)
        row = step > 0 ? first : -1;
    else
        row += step;
    if (row > last)
        row = last;
    if (row < first)
        row = -1; // back in the box, with no entry chosen
    list_->setCurrentRow(row);
    return true;
}

void SuggestionPopup::choose(int row) {
    // With a header, row 2 is entry 1, and the header itself gives -1 and is ignored.
    const int at = row - firstEntryRow();
    if (at < 0 || at >= int(entries_.size()))
        return;
    // A copy, so that nothing the slots do to entries_ can change it. A phone entry carries the ID
    // of its firm, hence the shared signal.
    const Suggestion chosen = entries_[std::size_t(at)];
    hide();
    switch (chosen.kind) {
    case Suggestion::Kind::Firm:
    case Suggestion::Kind::Phone:
        emit firmChosen(chosen.id);
        break;
    case Suggestion::Kind::Rubric:
        emit rubricChosen(chosen.id);
        break;
    case Suggestion::Kind::Street:
        emit streetChosen(chosen.id);
        break;
    }
}

bool SuggestionPopup::eventFilter(QObject* watched, QEvent* event) {
    // While the list is shown, a key for the box arrives first through the application's filter.
    // Returning true stops it there, so the box's own filter does not move the choice a second
    // time.
    if (watched == edit_) {
        if (event->type() == QEvent::FocusOut || event->type() == QEvent::EnabledChange || event->type() == QEvent::Hide)
            hide();
        if (event->type() != QEvent::KeyPress || !isShown())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            return moveChoice(1);
        case Qt::Key_Up:
            return moveChoice(-1);
        case Qt::Key_Escape:
            hide();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (list_->currentRow() >= firstEntryRow()) {
                choose(list_->currentRow());
                return true;
            }
            hide(); // the box's own Enter: the quick search
            return false;
        default:
            return false;
        }
    }
    // A press anywhere but on the list closes it.
    if (event->type() == QEvent::MouseButtonPress && isShown()) {
        // A press can also be delivered to an object that is no widget, such as the native window;
        // the cast then gives null and the list stays.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && !(widget == list_ || list_->isAncestorOf(widget)) &&
            widget != edit_)
            hide();
    }
    // The press is passed on, so the click that closes the list also acts on what it hit.
    return false;
}

} // namespace vg::browse
