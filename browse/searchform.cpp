/*
 * Collects up to six criteria, runs them as one statement through the firm list and gives the rows
 * back to that list. A change in a field leads to checkCriteria(), which reads all fields through
 * criteria() and sets the markers and the search button. runSearch() only starts the work: the
 * rows come later to searchArrived(), which closes the dialog, and an error comes to
 * searchEnded(), which keeps it open. Whether a search is running is asked of FirmsTab each time
 * and not stored here. The street and rubric lists stay empty until fillLists() is called.
 */
#include "browse/searchform.h"

#include "browse/firmstab.h"
#include "browse/icons.h"
#include "browse/listmodel.h"
#include "browse/searchbar.h"
#include "data/query.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

namespace vg::browse {
namespace {

constexpr int kNameLength = 30;
constexpr int kPhoneLength = 20;
constexpr int kHouseLength = 6;
constexpr int kOfficeLength = 6;
constexpr int kVisibleRows = 11;
// A street entry carries its town beside its value: the same street in another town is
// another entry.
constexpr int kTownRole = Qt::UserRole + 1;
// The statement scans the firms; the bar runs from the first step to this while it does.
const QString kFirmCount = QStringLiteral("SELECT count(*) FROM FIRM");
constexpr int kRunFrom = 20;
constexpr int kRunTo = 80;

// The parent owns the edit and the edit owns its validator, so both go with the dialog.
FramedEdit* criterionEdit(const char* name, int maxLength, QWidget* parent) {
    auto* edit = new FramedEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    edit->setValidator(new SearchTextValidator(edit)); // capitals as typed
    return edit;
}

QComboBox* criterionCombo(const char* name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);
    combo->setMaxVisibleItems(kVisibleRows);
    // The width follows the 20 characters set below and not the longest entry, so a long street
    // name in the list cannot stretch the dialog.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(20);
    combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }")); // 11 rows, not the whole list
    return combo;
}

// The width an edit needs to show text, with its frame and margins.
int textRoom(const QLineEdit* edit, const QString& text) {
    // Two average characters and 16 pixels are added to the text itself: a text 95 pixels wide in
    // a font averaging 7 gives 95 + 14 + 16 = 125.
    return edit->fontMetrics().horizontalAdvance(text) + 2 * edit->fontMetrics().averageCharWidth() + 16;
}

QRadioButton* radio(const char* name, const QString& text, QWidget* parent) {
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A group of two radio buttons under " Искать ".
QGroupBox* modeGroup(QRadioButton* first, QRadioButton* second, QWidget* parent) {
    auto* group = new QGroupBox(QStringLiteral(" Искать "), parent);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(6, 2, 6, 4);
    // Radio buttons exclude one another among the children of one parent, so each pair needs a
    // group box of its own. The name's choice would otherwise switch off the phone's if all four
    // shared a parent.
    first->setParent(group);
    second->setParent(group);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addStretch(1);
    // Both callers pass the "В любом месте" button second, which makes that the initial mode.
    second->setChecked(true);
    return group;
}

} // namespace

SearchForm::SearchForm(vg::data::Connection& base, FirmsTab& firms, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), base_(base), firms_(firms) {
    setObjectName(QStringLiteral("TSearch_Form"));
    setWindowTitle(QStringLiteral("Поиск"));
    setModal(true);
    // Has to come before the connections and the event filter below: they use the control pointers
    // set here, and findChildren() sees only what already exists.
    buildLayout();

    // The radio buttons are not connected, as they have no marker; criteria() reads them when it
    // is called.
    for (FramedEdit* edit : {nameEdit_, phoneEdit_, homeEdit_, officeEdit_})
        connect(edit, &QLineEdit::textChanged, this, &SearchForm::checkCriteria);
    for (QComboBox* combo : {streets_, rubrics_})
        connect(combo, &QComboBox::currentIndexChanged, this, &SearchForm::checkCriteria);
    connect(searchButton_, &QPushButton::clicked, this, &SearchForm::runSearch);
    connect(clearButton_, &QPushButton::clicked, this, &SearchForm::clearCriteria);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(closeForm_, &QToolButton::clicked, this, &QDialog::reject);
    connect(&firms_, &FirmsTab::searchError, this, &SearchForm::searchEnded);

    // The dialog sees the keys of its controls first (Escape closes from any of them).
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    checkCriteria();
}

QLabel* SearchForm::marker(const char* name) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(markerPixmap());
    label->setFixedSize(16, 16);
    // An explicit hide() keeps the marker hidden when the dialog itself is shown; only
    // checkCriteria() makes it visible.
    label->hide();
    // Hidden markers keep their place, so the controls do not move.
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    return label;
}

QWidget* SearchForm::buildTitleStrip() {
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Title_Strip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#Title_Strip { background: #2E5C8A; } "
                                        "#Title_Strip QLabel { color: white; font-weight: bold; }"));
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(8, 3, 3, 3);
    auto* title = new QLabel(QStringLiteral("Поиск"), strip);
    title->setObjectName(QStringLiteral("Title_Label"));
    layout->addWidget(title);
    layout->addStretch(1);
    closeForm_ = new QToolButton(strip);
    closeForm_->setObjectName(QStringLiteral("Close_Form"));
    closeForm_->setIcon(cancelFaceIcon());
    closeForm_->setAutoRaise(true);
    // Without focus the button stays out of the tab order and a click on it does not take the
    // focus from a field.
    closeForm_->setFocusPolicy(Qt::NoFocus);
    closeForm_->setCursor(Qt::PointingHandCursor);
    closeForm_->setStyleSheet(QStringLiteral("QToolButton { background: #F5F5F5; border-radius: 2px; }"));
    layout->addWidget(closeForm_);
    // The title label takes over this cursor, while the close button has set its own. Mouse
    // presses on the plain label are passed up to the strip, so dragging works over the title too.
    strip->setCursor(Qt::SizeAllCursor);
    return strip;
}

void SearchForm::buildLayout() {
    setObjectName(QStringLiteral("TSearch_Form"));
    setStyleSheet(QStringLiteral("#TSearch_Form { border: 1px solid #2E5C8A; }"));
    auto* column = new QVBoxLayout(this);
    // The one-pixel margins at the left, top and right keep the strip off the border drawn by the
    // style sheet. With the strip's minimum width of 458 they make up the 460 of the whole dialog:
    // 1 + 458 + 1.
    column->setContentsMargins(1, 1, 1, 8);
    column->setSpacing(6);
    titleStrip_ = buildTitleStrip();
    column->addWidget(titleStrip_);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->setSpacing(6);
    column->addLayout(body);

    // Name.
    auto* nameBox = new QGroupBox(QStringLiteral(" Наименование предприятия "), this);
    auto* nameLayout = new QGridLayout(nameBox);
    nameEdit_ = criterionEdit("Name_edit", kNameLength, nameBox);
    nameMarker_ = marker("Image1");
    nameFirstLetters_ = radio("RzRadioButton1", QStringLiteral("По первым буквам"), nameBox);
    nameAnywhere_ = radio("RzRadioButton2", QStringLiteral("В любом месте"), nameBox);
    nameLayout->addWidget(nameEdit_, 0, 0);
    nameLayout->addWidget(nameMarker_, 0, 1);
    nameLayout->addWidget(modeGroup(nameFirstLetters_, nameAnywhere_, nameBox), 1, 0, 1, 2);
    body->addWidget(nameBox);

    // Phone.
    auto* phoneBox = new QGroupBox(QStringLiteral(" Телефон "), this);
    auto* phoneLayout = new QGridLayout(phoneBox);
    phoneEdit_ = criterionEdit("Phone_Edit", kPhoneLength, phoneBox);
    // Room for a long number in the dialog's own font, whatever its size.
    phoneEdit_->setMinimumWidth(textRoom(phoneEdit_, QStringLiteral("8-924-123-45-67")));
    phoneMarker_ = marker("Image3");
    auto* example = new QLabel(QStringLiteral("Пример заполнения: 12-34-56 , 8-924-XXX-XXXX"), phoneBox);
    example->setObjectName(QStringLiteral("Phone_Example"));
    example->setStyleSheet(QStringLiteral("color: #606060;"));
    phoneFirstDigits_ = radio("RzRadioButton5", QStringLiteral("По первым цифрам"), phoneBox);
    phoneAnywhere_ = radio("RzRadioButton6", QStringLiteral("В любом месте"), phoneBox);
    phoneLayout->addWidget(phoneEdit_, 0, 0);
    phoneLayout->addWidget(phoneMarker_, 0, 1);
    phoneLayout->addWidget(example, 0, 2);
    phoneLayout->setColumnStretch(2, 1);
    phoneLayout->addWidget(modeGroup(phoneFirstDigits_, phoneAnywhere_, phoneBox), 1, 0, 1, 3);
    body->addWidget(phoneBox);

    // Address.
    auto* addressBox = new QGroupBox(QStringLiteral(" Адрес "), this);
    auto* addressLayout = new QGridLayout(addressBox);
    streets_ = criterionCombo("Streets_Combo", addressBox);
    streetMarker_ = marker("Image2");
    homeEdit_ = criterionEdit("Home_Edit", kHouseLength, addressBox);
    homeMarker_ = marker("Image5");
    officeEdit_ = criterionEdit("Office_Edit", kOfficeLength, addressBox);
    officeMarker_ = marker("Image6");
    // Six zeros stand for the longest entry, as both boxes take at most 6 characters. The width is
    // fixed but never below 70 pixels, and it grows with the font.
    for (FramedEdit* e : {homeEdit_, officeEdit_})
        e->setFixedWidth(std::max(70, textRoom(e, QStringLiteral("000000"))));
    auto buddy = [addressBox](const QString& caption, QWidget* control) {
        auto* label = new QLabel(caption, addressBox);
        label->setBuddy(control); // the control is read by its label
        return label;
    };
    addressLayout->addWidget(buddy(QStringLiteral("Улица"), streets_), 0, 0);
    addressLayout->addWidget(streets_, 0, 1, 1, 5);
    addressLayout->addWidget(streetMarker_, 0, 6);
    addressLayout->addWidget(buddy(QStringLiteral("Дом"), homeEdit_), 1, 0);
    addressLayout->addWidget(homeEdit_, 1, 1);
    addressLayout->addWidget(homeMarker_, 1, 2);
    addressLayout->addWidget(buddy(QStringLiteral("Офис"), officeEdit_), 1, 3, Qt::AlignRight);
    addressLayout->addWidget(officeEdit_, 1, 4);
    addressLayout->addWidget(officeMarker_, 1, 5);
    // Column 3 holds the right-aligned "Офис" label and takes the spare width, so the house box
    // stays at the left and the office box moves to the right edge.
    addressLayout->setColumnStretch(3, 1);
    body->addWidget(addressBox);

    // Rubric.
    auto* rubricBox = new QGroupBox(QStringLiteral(" Виды деятельности  "), this);
    auto* rubricLayout = new QHBoxLayout(rubricBox);
    rubrics_ = criterionCombo("Activitys_Combo", rubricBox);
    rubricMarker_ = marker("Image4");
    rubricLayout->addWidget(rubrics_, 1);
    // Controls in a titled box without a label of their own: named by the box, and the two
    // "Искать" groups told apart by what they search.
    nameEdit_->setAccessibleName(QStringLiteral("Наименование"));
    phoneEdit_->setAccessibleName(QStringLiteral("Телефон"));
    rubrics_->setAccessibleName(QStringLiteral("Вид деятельности"));
    nameFirstLetters_->setAccessibleName(QStringLiteral("По первым буквам наименования"));
    nameAnywhere_->setAccessibleName(QStringLiteral("В любом месте наименования"));
    phoneFirstDigits_->setAccessibleName(QStringLiteral("По первым цифрам телефона"));
    phoneAnywhere_->setAccessibleName(QStringLiteral("В любом месте телефона"));
    // modeGroup() made the group box the parent of its two buttons, so parentWidget() is that
    // group and not the titled box around it.
    nameFirstLetters_->parentWidget()->setAccessibleName(QStringLiteral("Искать наименование"));
    phoneFirstDigits_->parentWidget()->setAccessibleName(QStringLiteral("Искать телефон"));
    rubricLayout->addWidget(rubricMarker_);
    body->addWidget(rubricBox);

    // Buttons.
    auto* buttons = new QHBoxLayout;
    searchButton_ = new QPushButton(searchFaceIcon(), QStringLiteral("Искать"), this);
    searchButton_->setObjectName(QStringLiteral("Search_Button"));
    // Enter in a field presses the default button, and QDialog does not press it while it is
    // disabled.
    searchButton_->setDefault(true);
    searchButton_->setEnabled(false);
    searchButton_->setAccessibleDescription(QStringLiteral("Ищет предприятия по заполненным полям"));
    clearButton_ = new QPushButton(clearFieldIcon(), QStringLiteral("Очистить"), this);
    clearButton_->setObjectName(QStringLiteral("RzBitBtn1"));
    closeButton_ = new QPushButton(cancelFaceIcon(), QStringLiteral("Отменить"), this);
    closeButton_->setObjectName(QStringLiteral("Close_Button"));
    buttons->addStretch(1);
    for (QPushButton* b : {searchButton_, clearButton_, closeButton_}) {
        b->setMinimumWidth(100);
        buttons->addWidget(b);
    }
    body->addSpacing(4);
    body->addLayout(buttons);

    // At least as wide as it was designed (460 with its border), wider when a large font
    // needs it: the layout holds the dialog to what its fields ask for.
    titleStrip_->setMinimumWidth(458);
    layout()->setSizeConstraint(QLayout::SetMinimumSize);
    // The tab order is this list from left to right, linked pair by pair below: the name box to
    // its first radio button, that one to the second, and so on. A new control that takes the
    // focus belongs in this list at its place.
    const QList<QWidget*> order{nameEdit_, nameFirstLetters_, nameAnywhere_, phoneEdit_,
                                phoneFirstDigits_, phoneAnywhere_, streets_, homeEdit_, officeEdit_,
                                rubrics_, searchButton_, clearButton_, closeButton_};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The streets are read before the other overload touches the combo boxes, so an error in that
// reading leaves both lists as they were.
std::vector<vg::data::StreetEntry> SearchForm::fillLists() { return fillLists(vg::data::readStreetList(base_)); }

// Clears and refills both combo boxes, so a second call replaces the entries and returns each box
// to its blank first row. The street vector is only read here and goes back to the caller
// unchanged.
std::vector<vg::data::StreetEntry> SearchForm::fillLists(std::vector<vg::data::StreetEntry> streets) {
    {
        // Clearing and filling change the current index, and each change would run checkCriteria()
        // on a half-filled list. The blocker ends with its scope, also when a query throws.
        const QSignalBlocker block(streets_);
        streets_->clear();
        // The blank row has no data, and valueOf() takes that to mean that nothing is chosen.
        streets_->addItem(QString());
        vg::data::Query city(base_, QStringLiteral("Query_CITY"));
        city.setSql(QStringList{QStringLiteral("SELECT CITY.name"), QStringLiteral("FROM CITY"),
                                QStringLiteral("WHERE CITY.ID = :ID_PARAM")});
        std::map<qint64, QString> cityNames; // a town's name is read once
        for (const vg::data::StreetEntry& s : streets) {
            QString text = s.text;
            // Streets of town 1 are listed by their bare text; others get the town in brackets, so
            // "Мира" in a town named "Речной" reads "Мира (Речной)". A town with no row is
            // remembered with an empty name and gives "Мира ()".
            if (s.cityId != 1) {
                auto it = cityNames.find(s.cityId);
                if (it == cityNames.end()) {
                    city.setParam(QStringLiteral("ID_PARAM"), s.cityId);
                    city.run();
                    it = cityNames.emplace(s.cityId, city.eof() ? QString() : city.text(u"NAME", 20)).first;
                }
                text += QStringLiteral(" (") + it->second + u')';
            }
            streets_->addItem(text, QVariant::fromValue<qint64>(s.id));
            streets_->setItemData(streets_->count() - 1, QVariant::fromValue<qint64>(s.cityId), kTownRole);
        }
        streets_->setCurrentIndex(0);
    }
    {
        const QSignalBlocker block(rubrics_);
        rubrics_->clear();
        rubrics_->addItem(QString());
        vg::data::Query activity(base_, QStringLiteral("Query_Search_ACTIVITY"));
        activity.setSql(QStringList{QStringLiteral("SELECT ID,NAME,PARENT_ID"), QStringLiteral("FROM ACTIVITY"),
                                    QStringLiteral("ORDER BY NAME ASC")});
        activity.run();
        for (activity.first(); !activity.eof(); activity.next())
            rubrics_->addItem(activity.text(u"NAME", 80), QVariant::fromValue<qint64>(activity.integer(u"ID")));
        rubrics_->setCurrentIndex(0);
    }
    // The signals were blocked during the filling, so the markers and the button are brought up to
    // date once here.
    checkCriteria();
    return streets;
}

// The data is missing on the blank row and also when the box has no current row at all. An ID of 0
// is still a value, because the test is for presence and not for zero.
std::optional<qint64> SearchForm::valueOf(const QComboBox* combo) {
    const QVariant value = combo->currentData();
    if (!value.isValid())
        return std::nullopt;
    return value.value<qint64>();
}

// Takes a copy of the fields as they stand, without trimming. The street's town is read only when
// a street is chosen, since the blank row carries none.
SearchCriteria SearchForm::criteria() const {
    SearchCriteria c;
    c.name = nameEdit_->text();
    c.nameAnywhere = nameAnywhere_->isChecked();
    c.phone = phoneEdit_->text();
    c.phoneAnywhere = phoneAnywhere_->isChecked();
    c.streetId = valueOf(streets_);
    if (c.streetId)
        c.streetCityId = streets_->currentData(kTownRole).value<qint64>();
    c.house = homeEdit_->text();
    c.office = officeEdit_->text();
    c.rubricId = valueOf(rubrics_);
    return c;
}

void SearchForm::checkCriteria() {
    const SearchCriteria c = criteria();
    nameMarker_->setVisible(c.hasName());
    phoneMarker_->setVisible(c.hasPhone());
    streetMarker_->setVisible(c.streetId.has_value());
    homeMarker_->setVisible(c.hasHouse());
    officeMarker_->setVisible(c.hasOffice());
    rubricMarker_->setVisible(c.rubricId.has_value());
    // Two conditions must hold: something to search for, and no advanced search running. Typing
    // during a search therefore moves the markers but does not give the button back.
    searchButton_->setEnabled(!c.isEmpty() && !firms_.advancedSearchRunning());
}

void SearchForm::clearCriteria() {
    for (FramedEdit* edit : {nameEdit_, phoneEdit_, homeEdit_, officeEdit_})
        edit->clear();
    streets_->setCurrentIndex(0);
    rubrics_->setCurrentIndex(0);
    nameEdit_->setFocus(Qt::OtherFocusReason);
    // The calls above signal only when a value really changes, so this one covers a form that was
    // already empty. The radio buttons keep their choice.
    checkCriteria();
}

void SearchForm::runSearch() {
    // The house is searched, and kept, trimmed.
    homeEdit_->setText(homeEdit_->text().trimmed());
    // Read after the trim, so a house of blanks alone arrives here as an empty text. The callback
    // below gets its own copy, and edits made during the search do not change what searchArrived()
    // works with.
    const SearchCriteria c = criteria();
    if (c.isEmpty())
        return; // Enter with nothing to search for

    if (firms_.advancedSearchRunning())
        return; // Enter while the search runs: it goes on
    emit firmListWanted();
    // The window keeps painting while the statement runs; the list stays as it is until then,
    // and the bar follows the statement's scan of the firms.
    firms_.progress();
    SearchStatement statement = buildSearchStatement(c);
    // The callbacks may come after the dialog is gone. They test this pointer before they touch
    // any member through the captured this.
    const auto guard = QPointer<SearchForm>(this);
    // Maps the share of firms scanned onto the bar's middle part: 0 gives 20, 0.5 gives 20 +
    // int(0.5 * 60) = 50, and 1 gives 80. The rest is left for the steps before and after the
    // statement.
    vg::data::QueryProgress progress{kFirmCount, [this, guard](double share) {
                                         if (guard)
                                             firms_.progressTo(kRunFrom + int(share * (kRunTo - kRunFrom)));
                                     }};
    // The criteria and the statement are captured by value, because the locals end with this
    // function while the rows may still be on their way.
    firms_.runAdvancedSearch(statement.sql, statement.params,
                             [this, guard, c, statement](vg::data::Query::Result&& r) {
                                 if (guard)
                                     searchArrived(c, statement, std::move(r));
                             },
                             std::move(progress));
    searchButton_->setEnabled(false);
}

void SearchForm::searchEnded() {
    // A failed or stopped search gives the button back for another try.
    if (!firms_.advancedSearchRunning())
        checkCriteria();
}

// Puts the finished search into the list's main query. The statement is not run again: the query
// gets its text and parameters, and then the rows already read.
void SearchForm::searchArrived(const SearchCriteria& c, const SearchStatement& statement,
                               vg::data::Query::Result&& result) {
    // Called while the main query still has its previous statement, which close() and setSql()
    // below replace.
    firms_.keepFullList();
    vg::data::Query& query = firms_.queryMain();
    query.close();
    // Sent without a rubric too, with an empty value, so the receiver hears of every finished
    // search. The banner flag below is touched only when a rubric was chosen.
    emit rubricTurnChosen(c.rubricId);
    if (c.rubricId)
        firms_.setSkipFirmBanner(true);

    query.setSql(statement.sql);
    firms_.progressSmall();
    // Parameters of the previous statement go first, so that only those of this search remain.
    query.clearParams();
    for (const auto& [name, value] : statement.params)
        query.setParam(name, value);
    firms_.progressSmall();
    emit firmListWanted();
    firms_.progressSmall();
    // The rows are moved, not copied; result must not be read after this line.
    query.adoptResult(std::move(result));
    firms_.progressSmall();

    // The dialog leaves the screen before the list shows its result. accept() comes last and ends
    // the modal run as accepted.
    hide();
    firms_.showAdvancedSearchResult();
    checkCriteria();
    accept();
}

// Esc, the "Отменить" button and the strip's close button all end here, so each of them stops a
// running search. checkCriteria() follows the stop so that the button is right at the next
// opening.
void SearchForm::reject() {
    if (firms_.advancedSearchRunning()) {
        firms_.stopSearch();
        checkCriteria();
    }
    QDialog::reject();
}

void SearchForm::showEvent(QShowEvent* event) {
    // Centred on the main window at every opening.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        // The size must be final before the move, as half of it is subtracted. With the owner's
        // centre at (960, 540) and a dialog of 460 by 400, rect().center() is (229, 199) and the
        // corner goes to (731, 341).
        adjustSize();
        move(owner->geometry().center() - rect().center());
    }
    QDialog::showEvent(event);
    checkCriteria(); // a search stopped behind its back gave the button back
    nameEdit_->setFocus(Qt::OtherFocusReason);
    nameEdit_->selectAll();
    // Set after setFocus(), so a focus event sent by that call itself does not use up the flag;
    // the one that comes with the window's activation does.
    selectNameOnFocus_ = true;
}

// Handles Esc when the key reaches the dialog itself; from a control it is caught earlier, in
// eventFilter().
void SearchForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool SearchForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // An open list of a combo box closes first, as the list itself does it.
        const auto* combo = qobject_cast<QComboBox*>(watched);
        // With the list open the key passes on, so a first Esc closes the list and a second one
        // the dialog. Returning true below keeps QDialog from handling the same Esc again.
        if (!combo || !combo->view()->isVisible()) {
            reject();
            return true;
        }
    }
    if (watched == nameEdit_ && event->type() == QEvent::FocusIn && selectNameOnFocus_) {
        // The focus arrives with the window's activation, after the showing.
        selectNameOnFocus_ = false;
        // The filter runs before the edit has handled the event, and that handling may change the
        // selection, so selecting waits for the next turn of the event loop. The flag is already
        // down, so later focus changes leave the cursor alone. The timer is tied to the edit and
        // does not fire without it.
        QTimer::singleShot(0, nameEdit_, [edit = nameEdit_] { edit->selectAll(); });
    }
    if (watched == titleStrip_) {
        // The frameless dialog moves by its title strip.
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) {
                dragging_ = true;
                // Keeps the distance from the window's corner to the pointer. Pressed at (500,
                // 300) with the corner at (400, 280), the offset is (100, 20); a move to (520,
                // 310) then puts the corner at (420, 290).
                dragOffset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
            }
            break;
        }
        case QEvent::MouseMove:
            // Only a left press sets the flag, so moving with another button held does not drag
            // the dialog.
            if (dragging_)
                move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragOffset_);
            break;
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            break;
        default:
            break;
        }
    }
    // Apart from the Esc taken above, events are only watched here and still reach their control.
    return QDialog::eventFilter(watched, event);
}

} // namespace vg::browse
