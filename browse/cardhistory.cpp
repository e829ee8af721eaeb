/*
 * Keeps a list of the cards a tab has shown and replays them. The tab's cardBuilt signal feeds
 * record; the keys and mouse buttons call go, which hands a stored place to a function that
 * selects the rows again and has the tab show the card. go moves the current step before that
 * call, so a card reported later finds its own place and refreshes it instead of adding a step.
 * The history belongs to a child object of the tab, so the returned reference is valid as long as
 * the tab exists.
 */
#include "browse/cardhistory.h"

#include "browse/activitytab.h"
#include "browse/firmstab.h"
#include "browse/listgrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>

namespace vg::browse {

void CardHistory::record(const CardPlace& place) {
    if (going_)
        return;
    if (current_ >= 0) {
        CardPlace& here = places_[std::size_t(current_)];
        // The same firm under the same rubric takes the newer row and scroll position, and the
        // steps ahead survive.
        if (here.firmId == place.firmId && here.rubricId == place.rubricId) {
            here = place;
            return;
        }
    }
    // With five places and current_ 2, places 3 and 4 go and the new one becomes 3. At the start
    // current_ is -1, so the range begins at the first element.
    places_.erase(places_.begin() + (current_ + 1), places_.end());
    places_.push_back(place);
    // The 52nd place pushes out the oldest, leaving 51 with current_ at 50.
    if (int(places_.size()) > depth + 1) // the card shown and 50 steps back
        places_.erase(places_.begin());
    current_ = int(places_.size()) - 1;
}

bool CardHistory::go(int step, const std::function<bool(const CardPlace&)>& show) {
    // From place 4 with step -1, a refused 3 puts current_ back to 4 and the loop tries 2. If
    // nothing can be shown, current_ ends where it began.
    for (int i = current_ + step; i >= 0 && i < int(places_.size()); i += step) {
        // Moved first: the card that `show` builds is recorded as this step.
        const int from = current_;
        current_ = i;
        // The destructor clears the flag on success, on refusal and when show throws; otherwise
        // record would ignore cards from then on.
        struct Going {
            bool& flag;
            ~Going() { flag = false; }
        } going{going_ = true};
        if (show(places_[std::size_t(i)]))
            return true;
        current_ = from;
    }
    return false;
}

HistoryKeys::HistoryKeys(QWidget* scope, std::function<void(int)> go)
    : QObject(scope), scope_(scope), go_(std::move(go)) {
    const struct {
        QKeySequence keys;
        int step;
    } keys[] = {{QKeySequence(Qt::ALT | Qt::Key_Left), -1}, {QKeySequence(Qt::ALT | Qt::Key_Right), +1}};
    for (const auto& k : keys) {
        auto* s = new QShortcut(k.keys, scope);
        // The shortcut works only while the focus is inside scope, so two tabs can use the same
        // keys without ambiguity.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, [this, step = k.step] { go_(step); });
    }
    // The mouse buttons reach whichever control is under the mouse: watched application-wide.
    qApp->installEventFilter(this);
}

HistoryKeys::~HistoryKeys() {
    // qApp is null once the application object is gone.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool HistoryKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    const auto button = static_cast<QMouseEvent*>(event)->button();
    if (button != Qt::BackButton && button != Qt::ForwardButton)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // An application-wide filter also sees objects that are not widgets and widgets of other tabs
    // and windows, so only a press inside the visible scope counts.
    if (!w || !scope_->isVisible() || (w != scope_ && !scope_->isAncestorOf(w)))
        return false;
    go_(button == Qt::BackButton ? -1 : +1);
    // Consumes the press, so the control under the mouse does not get it.
    return true;
}

namespace {

// The row of a firm in a list: the row it had, else a search of the whole list; 0 when gone.
int rowOf(const ListGrid& grid, qint64 id, int hint) {
    // Rows count from 1. The key is compared as well, because a new search may have put another
    // firm in that row.
    if (hint >= 1 && hint <= grid.rowCount() && grid.keyAt(hint) == id)
        return hint;
    for (int row = 1; row <= grid.rowCount(); ++row)
        if (grid.keyAt(row) == id)
            return row;
    return 0;
}

// Selects the row; the scroll position comes back when the row is the one it was.
void showRow(ListGrid& grid, int row, int storedRow, int storedScroll) {
    grid.setCurrentRow(row);
    if (row == storedRow)
        grid.verticalScrollBar()->setValue(storedScroll);
}

// Gives the history the lifetime of a QObject child: the tab deletes it together with the keys
// that refer to it.
struct HistoryOwner : QObject {
    using QObject::QObject;
    CardHistory history;
};

CardHistory& makeHistory(QWidget& tab, const std::function<bool(const CardPlace&)>& show) {
    auto* owner = new HistoryOwner(&tab);
    owner->setObjectName(QStringLiteral("Card_History"));
    new HistoryKeys(&tab, [owner, show](int step) { owner->history.go(step, show); });
    return owner->history;
}

} // namespace

CardHistory& attachCardHistory(FirmsTab& tab) {
    ListGrid* grid = tab.grid();
    CardHistory& history = makeHistory(tab, [grid, &tab](const CardPlace& p) {
        // A disabled grid refuses every place, so go leaves the current step unchanged.
        if (!grid->isEnabled())
            return false;
        const int row = rowOf(*grid, p.firmId, p.firmRow);
        if (row == 0)
            return false;
        showRow(*grid, row, p.firmRow, p.firmScroll);
        tab.switchOnCardTimer();
        return true;
    });
    QObject::connect(&tab, &FirmsTab::cardBuilt, &tab, [grid, &history](qint64 firmId) {
        history.record({firmId, grid->currentRow(), grid->verticalScrollBar()->value()});
    });
    return history;
}

CardHistory& attachCardHistory(ActivityTab& tab) {
    ListGrid* rubrics = tab.rubricGrid();
    ListGrid* firms = tab.firmGrid();
    CardHistory& history = makeHistory(tab, [rubrics, firms, &tab](const CardPlace& p) {
        if (!rubrics->isEnabled())
            return false;
        const int rubricRow = rowOf(*rubrics, p.rubricId, p.rubricRow);
        if (rubricRow == 0)
            return false;
        if (rubricRow != rubrics->currentRow()) {
            showRow(*rubrics, rubricRow, p.rubricRow, p.rubricScroll);
            // Has to come before the firm search below, which would otherwise look through the
            // previous rubric's firms.
            tab.readActivity(); // the rubric's firms now, not after the rubric timer
        }
        const int firmRow = rowOf(*firms, p.firmId, p.firmRow);
        if (firmRow == 0 || !firms->isEnabled())
            return false;
        showRow(*firms, firmRow, p.firmRow, p.firmScroll);
        tab.firmSelectionChanged();
        return true;
    });
    QObject::connect(&tab, &ActivityTab::cardBuilt, &tab, [rubrics, firms, &history](qint64 firmId) {
        const int rubricRow = rubrics->currentRow();
        // Row 0 means no rubric is selected; its id is then recorded as 0 without asking the grid
        // for a key.
        history.record({firmId, firms->currentRow(), firms->verticalScrollBar()->value(),
                        rubricRow > 0 ? rubrics->keyAt(rubricRow) : 0, rubricRow,
                        rubrics->verticalScrollBar()->value()});
    });
    return history;
}

} // namespace vg::browse
