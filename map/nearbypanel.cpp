/*
 * Builds the panel that lists firms near a place and keeps its title, lists and note in step.
 * Results come in through startSearch, setResult, setNamed and showMessage, which store them and
 * refill from the top down: fillRubrics, then fillList, then updateNote and describe. An index in
 * the rubric box is also an index into rubrics_, so the two have to change together. Firm names
 * come late: fillList emits namesWanted for a rubric without them, and setNamed takes the answer.
 */
#include "map/nearbypanel.h"

#include "map/mapruler.h"
#include "map/nearbylist.h"
#include "map/readtext.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

namespace vg::map {

namespace {

// The buddy gives the "&" letter in the text its effect: Alt with that letter moves the focus to
// the box.
QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

NearbyPanel::NearbyPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Near_Panel"));
    setAccessibleName(QStringLiteral("Что рядом"));
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(220);
    setMaximumWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("Near_Title"));
    title_->setWordWrap(true);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    layout->addWidget(title_);

    radius_ = new QComboBox(this);
    radius_->setObjectName(QStringLiteral("Near_Radius"));
    // The metres go in as item data, which radius() reads back, so the wording of the text can
    // change freely.
    for (const double r : nearbyRadii)
        radius_->addItem(distanceText(r, 0), r);
    // Chosen before the signals are connected below, so building the panel does not emit
    // radiusChanged.
    radius_->setCurrentIndex(defaultNearbyRadius);
    radius_->setAccessibleName(QStringLiteral("Радиус"));
    auto* radiusRow = new QHBoxLayout;
    radiusRow->addWidget(caption(QStringLiteral("&Радиус:"), radius_, this));
    radiusRow->addWidget(radius_, 1);
    layout->addLayout(radiusRow);

    rubric_ = new QComboBox(this);
    rubric_->setObjectName(QStringLiteral("Near_Rubric"));
    rubric_->setAccessibleName(QStringLiteral("Рубрика"));
    // The box takes its width from 16 characters and not from the longest rubric name, which could
    // otherwise push the panel wider.
    rubric_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    rubric_->setMinimumContentsLength(16);
    layout->addWidget(caption(QStringLiteral("Р&убрика:"), rubric_, this));
    layout->addWidget(rubric_);

    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("Near_List"));
    model_ = new NearbyListModel(list_);
    list_->setModel(model_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setStretchLastSection(true);
    // Sized once by the widest distance text: measuring every row of a long list takes long.
    list_->setColumnWidth(1, list_->fontMetrics().horizontalAdvance(QStringLiteral("999 м  ")) + 12);
    list_->setAccessibleName(QStringLiteral("Предприятия рядом"));
    list_->setAccessibleDescription(QStringLiteral("Enter или щелчок открывает карточку предприятия"));
    layout->addWidget(list_, 1);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("Near_Note"));
    note_->setWordWrap(true);
    layout->addWidget(note_);

    close_ = new QPushButton(QStringLiteral("Закрыть"), this);
    close_->setObjectName(QStringLiteral("Near_Close"));
    close_->setAccessibleName(QStringLiteral("Закрыть"));
    close_->setAutoDefault(false);
    layout->addWidget(close_, 0, Qt::AlignRight);

    // The list is a column of the panel: wherever the focus is in it, Escape closes it. An open
    // drop-down list is a window of its own and closes first.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The default context is the whole window, which would take Escape even with the focus outside
    // the panel.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &NearbyPanel::closeRequested);
    connect(close_, &QPushButton::clicked, this, &NearbyPanel::closeRequested);
    connect(radius_, &QComboBox::currentIndexChanged, this, &NearbyPanel::radiusChanged);
    // Runs for a choice made in the box; fillRubrics blocks this signal while it refills. With no
    // valid rubric the remembered id stays as it was.
    connect(rubric_, &QComboBox::currentIndexChanged, this, [this] {
        if (const NearbyRubric* r = currentRubric())
            shownRubric_ = r->id;
        fillList();
        emit flagsChanged();
    });
    // Has to follow setModel(), which gives the view a new selection model.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { emit flagsChanged(); });
    connect(list_, &QTreeView::clicked, this, [this](const QModelIndex& i) { activate(i.row()); });
    connect(list_, &QTreeView::activated, this, [this](const QModelIndex& i) { activate(i.row()); });
    hide();
}

// The old lists leave by move, so no firm is copied. fillRubrics runs before the return, so the
// model has been handed null by the time the caller can free them. shownRubric_ is left alone, for
// setResult to find the same rubric again.
NearbyPanel::Shown NearbyPanel::startSearch(const QString& origin) {
    Shown before{std::move(places_), std::move(rubrics_)};
    places_.reset();
    rubrics_.clear();
    title_->setText(QStringLiteral("Что рядом: ") + origin);
    message_ = QStringLiteral("Поиск…");
    fillRubrics();
    return before;
}

// Both members are set before the refill because firms refer to buildings in places by index: the
// two must come from the same search.
void NearbyPanel::setResult(std::shared_ptr<const NearbyPlaces> places, std::vector<NearbyRubric> rubrics) {
    places_ = std::move(places);
    rubrics_ = std::move(rubrics);
    message_ = rubrics_.empty() ? QStringLiteral("В этом радиусе нет предприятий с адресом на схеме города.")
                                : QString();
    fillRubrics();
}

// An answer whose index is out of range or now holds another id is dropped. One for a rubric not
// on show is only stored, and fillList finds it named when it is chosen. The rubric passed must
// have `named` set, or fillList asks for it again.
void NearbyPanel::setNamed(int rubric, NearbyRubric named) {
    if (rubric < 0 || rubric >= int(rubrics_.size()) || rubrics_[std::size_t(rubric)].id != named.id)
        return;
    rubrics_[std::size_t(rubric)] = std::move(named);
    if (rubric == rubric_->currentIndex()) {
        fillList();
        emit flagsChanged();
    }
}

void NearbyPanel::showMessage(const QString& origin, const QString& message) {
    places_.reset();
    rubrics_.clear();
    // An empty origin leaves the title as it is.
    if (!origin.isEmpty())
        title_->setText(QStringLiteral("Что рядом: ") + origin);
    message_ = message;
    fillRubrics();
}

void NearbyPanel::clear() {
    places_.reset();
    rubrics_.clear();
    message_.clear();
    // Forgets the choice, so the next result opens on its first rubric, unless one has the id 0.
    shownRubric_ = 0;
    title_->setText(QStringLiteral("Что рядом"));
    fillRubrics();
}

double NearbyPanel::radius() const { return radius_->currentData().toDouble(); }

// Null when nothing is chosen or there are no rubrics. The pointer goes into rubrics_ and holds
// only until that is replaced or cleared.
const NearbyRubric* NearbyPanel::currentRubric() const {
    const int i = rubric_->currentIndex();
    return i >= 0 && i < int(rubrics_.size()) ? &rubrics_[std::size_t(i)] : nullptr;
}

// Null until the rubric has its names, as the list is empty until then. A row number is used
// directly as an index into firms, so the model has to keep their order.
const NearbyFirm* NearbyPanel::currentFirm() const {
    const NearbyRubric* r = currentRubric();
    const QModelIndex current = list_->currentIndex();
    if (!r || !r->named || !current.isValid())
        return nullptr;
    const int row = current.row();
    return row >= 0 && row < int(r->firms.size()) ? &r->firms[std::size_t(row)] : nullptr;
}

QString NearbyPanel::note() const { return note_->text(); }

void NearbyPanel::fillRubrics() {
    {
        // Without the block, addItems would make entry 0 current and fillList could ask for the
        // names of a rubric nobody chose.
        const QSignalBlocker block(rubric_);
        rubric_->clear();
        // Looks for the rubric shown before. With ids 7, 3, 9 and 9 remembered, keep becomes 2; if
        // 9 is gone, it stays 0 and 7 is remembered instead.
        int keep = 0;
        QStringList items;
        items.reserve(qsizetype(rubrics_.size()));
        for (std::size_t i = 0; i < rubrics_.size(); ++i) {
            const NearbyRubric& r = rubrics_[i];
            items << QStringLiteral("%1 (%2)").arg(r.name).arg(r.firms.size());
            if (r.id == shownRubric_)
                keep = int(i);
        }
        rubric_->addItems(items);
        rubric_->setEnabled(!rubrics_.empty());
        // An empty result keeps the remembered id, so a wider radius can bring the same rubric
        // back.
        if (!rubrics_.empty()) {
            rubric_->setCurrentIndex(keep);
            shownRubric_ = rubrics_[std::size_t(keep)].id;
        }
    }
    fillList();
    emit flagsChanged();
}

void NearbyPanel::fillList() {
    const NearbyRubric* r = currentRubric();
    // A slot that answers at once through setNamed assigns into the same element, so r stays valid
    // and the lines below see the names.
    if (r && !r->named)
        emit namesWanted(rubric_->currentIndex());
    {
        // Moving the current row would emit flagsChanged from here; the callers emit it once
        // themselves after the fill.
        const QSignalBlocker block(list_->selectionModel());
        model_->show(r && r->named ? r : nullptr, places_.get());
        // NoUpdate makes the first row current without selecting it, so currentFirm() has an
        // answer straight away.
        if (model_->rowCount() > 0)
            list_->selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
    }
    list_->setEnabled(model_->rowCount() > 0);
    updateNote();
    describe();
}

// Waiting for names comes first, then the count of firms without a building, then message_. A
// named rubric with 4 unmapped firms shows that count; with 0 it shows message_, which is empty
// after a result with rubrics.
void NearbyPanel::updateNote() {
    QString text = message_;
    if (const NearbyRubric* r = currentRubric(); r && !r->named)
        text = QStringLiteral("Поиск…");
    else if (r && r->unmapped > 0)
        text = QStringLiteral("Не показаны предприятия без здания на схеме: %1").arg(r->unmapped);
    note_->setText(text);
    note_->setVisible(!text.isEmpty());
}

// Reads the note's text, so it must run after updateNote.
void NearbyPanel::describe() {
    const NearbyRubric* r = currentRubric();
    setReadName(list_, r ? QStringLiteral("Предприятия рядом: %1, %2").arg(r->name).arg(r->firms.size())
                         : QStringLiteral("Предприятия рядом"));
    setReadDescription(this, title_->text() + (note_->text().isEmpty() ? QString() : QStringLiteral(". ") + note_->text()));
}

// f.building is an index into places_->buildings, which is why places_ has to stay the one the
// rubrics were made with.
void NearbyPanel::activate(int row) {
    const NearbyRubric* r = currentRubric();
    if (!r || row < 0 || row >= int(r->firms.size()))
        return;
    const NearbyFirm& f = r->firms[std::size_t(row)];
    emit firmActivated(f.firm, places_->buildings[std::size_t(f.building)].centre);
}

} // namespace vg::map
