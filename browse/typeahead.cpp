#include "browse/typeahead.h"

#include "browse/icons.h"
#include "browse/listgrid.h"
#include "browse/listmodel.h"
#include "data/cp1251.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

namespace vg::browse {
namespace {

constexpr int kPanelWidth = 180;
constexpr int kPanelHeight = 24;

// Capital of a 1251 byte, for the letters that can be typed (Latin and А to я).
inline unsigned char upper1251(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - ('a' - 'A'));
    // Small а to я lie 0x20 above their capitals, so 0xE4 becomes 0xC4. The letter ё (0xB8) falls
    // below the range and stays as it is.
    if (c >= 0xE0)
        return static_cast<unsigned char>(c - 0x20);
    return c;
}

// Only the name is folded here, so the mask must already be in capitals, as maskOf() makes it. An
// empty mask fits any name; typed() returns before searching with one.
bool startsWithMask(QByteArrayView name, const QByteArray& mask) {
    if (name.size() < mask.size())
        return false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (upper1251(static_cast<unsigned char>(name[i])) != static_cast<unsigned char>(mask[i]))
            return false;
    }
    return true;
}

// The first row after `afterRow` whose name starts with the mask, on a list in the engine's
// order of names. The rows whose names begin with one spelling of the mask's first letters
// lie together; each letter has at most two spellings (a capital and its small letter), and
// halving finds each spelling's rows within the rows of the letters before it. Only the
// spellings the list holds are followed.
class Halving {
public:
    Halving(const ListModel& model, const QByteArray& mask, int afterRow)
        : model_(model), mask_(mask), after_(afterRow) {}

    int find(int rows) {
        visit(1, rows + 1, 0);
        return best_;
    }

private:
    // 0 for a name of `depth` bytes or fewer, else its byte at `depth` plus 1: ascending over
    // rows that share their first `depth` bytes.
    int keyAt(int row, qsizetype depth) const {
        const QByteArrayView name = model_.rawName(row);
        return name.size() > depth ? int(static_cast<unsigned char>(name[depth])) + 1 : 0;
    }
    int firstWithKeyAtLeast(int low, int high, qsizetype depth, int key) const {
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (keyAt(mid, depth) < key)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }
    // Rows [low, high) share the mask's first `depth` bytes in one spelling.
    void visit(int low, int high, qsizetype depth) {
        if (low >= high || high <= after_ + 1 || (best_ > 0 && low >= best_))
            return;
        if (depth == mask_.size()) {
            best_ = std::max(low, after_ + 1);
            return;
        }
        const auto capital = static_cast<unsigned char>(mask_[depth]);
        const bool hasSmall = (capital >= 'A' && capital <= 'Z') || (capital >= 0xC0 && capital <= 0xDF);
        for (const int byte : {int(capital), hasSmall ? int(capital) + 0x20 : -1}) {
            if (byte < 0)
                continue;
            const int from = firstWithKeyAtLeast(low, high, depth, byte + 1);
            const int to = firstWithKeyAtLeast(from, high, depth, byte + 2);
            visit(from, to, depth + 1);
        }
    }

    const ListModel& model_;
    const QByteArray& mask_;
    const int after_;
    int best_ = -1;
};

} // namespace

int GridFinder::scan(int afterRow, const QByteArray& mask) const {
    const ListModel* model = grid_->listModel();
    if (!model)
        return -1;
    const int rows = model->rows();
    if (model->namesAscending())
        return Halving(*model, mask, std::max(afterRow, 0)).find(std::min(rows, model->readRows()));
    for (int row = std::max(afterRow + 1, 1); row <= rows; ++row) {
        if (startsWithMask(model->rawName(row), mask))
            return row;
    }
    return -1;
}

QByteArray GridFinder::maskOf(const QString& letters) {
    QByteArray mask = vg::data::toCp1251(letters);
    for (char& c : mask)
        c = char(upper1251(static_cast<unsigned char>(c)));
    return mask;
}

int GridFinder::findFrom(int afterRow, const QString& letters) {
    const int row = scan(afterRow, maskOf(letters));
    // A miss leaves both the current row and lastRow_ as they were.
    if (row > 0) {
        lastRow_ = row;
        grid_->setCurrentRow(row, false);
    }
    return row;
}

TypeAhead::TypeAhead(ListGrid& grid, TypeAheadState& shared, const Names& names)
    : QObject(&grid), grid_(&grid), shared_(&shared), finder_(grid) {
    panel_ = new QFrame(&grid);
    panel_->setObjectName(names.panel);
    panel_->setFrameShape(QFrame::Box);
    panel_->setAutoFillBackground(true);
    QPalette p = panel_->palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xFD, 0xDD));
    panel_->setPalette(p);
    panel_->setFixedSize(kPanelWidth, std::max(kPanelHeight, panel_->fontMetrics().height() + 8));
    auto* layout = new QHBoxLayout(panel_);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    auto* icon = new QLabel(panel_);
    icon->setPixmap(keysPixmap());
    layout->addWidget(icon);
    label_ = new QLabel(panel_);
    label_->setObjectName(names.label);
    label_->setTextFormat(Qt::PlainText);
    QFont bold = label_->font();
    bold.setBold(true);
    label_->setFont(bold);
    layout->addWidget(label_, 1);
    warning_ = new QLabel(panel_);
    warning_->setObjectName(names.warning);
    warning_->setPixmap(warningPixmap());
    warning_->hide();
    layout->addWidget(warning_);
    panel_->hide();
}

bool TypeAhead::takesPart(QChar ch) {
    const char16_t c = ch.unicode();
    if (c == u'\b')
        return true;
    if (c >= u'0' && c <= u'9')
        return true;
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
        return true;
    if (c >= u'А' && c <= u'я') // 1251 codes 192 to 255; Ё and ё lie outside
        return true;
    // The blank is not among these, so typing one ends the text.
    return QStringView(u"\"%&'()+,-./").contains(ch);
}

// Asks about the panel relative to the grid, so the answer holds even while the grid itself is
// hidden.
bool TypeAhead::panelShown() const { return panel_->isVisibleTo(grid_); }

// Leaves the shared text alone; callers clear it themselves, or the next letter would be added to
// the old text.
void TypeAhead::hidePanel() {
    panel_->hide();
    label_->clear();
}

void TypeAhead::typed(QChar ch) {
    TypeAheadState& s = *shared_;
    if (!takesPart(ch)) {
        s.text.clear();
        hidePanel();
        return;
    }
    // Letters after a reset start a new text, searched from the top.
    const bool newText = s.text.isEmpty();

    if (ch == u'\b') {
        if (!s.text.isEmpty()) {
            s.text.chop(1);
            label_->setText(s.text);
            warning_->hide();
        }
    } else if (s.text.size() >= kMaxLetters) {
        showRefusal();
        return;
    } else {
        s.text = (s.text + QString(ch).toUpper()).left(TypeAheadState::kMaxText);
        label_->setText(s.text);
        warning_->hide();
    }
    if (s.text.isEmpty() || s.text.size() > kSearchedLetters)
        return;

    // The search goes on from the cell of the last one and wraps round to the top, so the
    // letters are refused only when no name starts with them; the list then stands on the
    // first row that does.
    const int from = newText || s.row < 0 ? 0 : s.row;
    int found = finder_.findFrom(from, s.text);
    if (found < 0 && from > 0)
        found = finder_.findFrom(0, s.text);
    if (found < 0) {
        s.resetCell();
        if (ch != u'\b')
            s.text.chop(1);
        label_->setText(s.text);
        showRefusal();
        return;
    }
    s.column = 0;
    s.row = found;
    if (from > 0)
        finder_.findFirst(s.text);
    warning_->hide();
    placePanel();
    panel_->show();
    panel_->raise();
    emit jumped();
}

void TypeAhead::showRefusal() {
    // The warning shows in the panel by the current row, also when the panel was hidden
    // (the first letter of a new text).
    warning_->show();
    placePanel();
    panel_->show();
    panel_->raise();
}

void TypeAhead::placePanel() {
    const QRect cell = grid_->cellRect(grid_->currentRow(), 0);
    const int left = cell.x() + cell.width() - (panel_->width() + 1);
    const int top = cell.top() > 50 ? cell.top() - 25 : cell.top() + 20;
    panel_->move(left, top);
}

void TypeAhead::exitReset() {
    if (!panelShown())
        return;
    hidePanel();
    shared_->text.clear();
    shared_->resetCell();
}

// Unlike exitReset() this keeps the remembered cell; the next letter still searches from the top,
// because the text is empty.
void TypeAhead::clickReset() {
    if (!panelShown())
        return;
    hidePanel();
    shared_->text.clear();
}

bool TypeAhead::navigationReset() {
    // Read before the panel is hidden, as the caller is told whether it was showing. The text is
    // cleared in either case.
    const bool shown = panelShown();
    shared_->text.clear();
    if (shown)
        hidePanel();
    return shown;
}

} // namespace vg::browse
