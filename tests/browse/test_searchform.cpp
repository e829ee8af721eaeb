/*
 * Runs the search dialog against a firms tab over a small database and checks what the user would
 * see: the list, header, markers, progress bar and focus. Each test starts from a new fixture and
 * dialog made in init, types criteria through the real controls and starts the search by button,
 * Enter or runSearch. The statement runs while the event loop goes on, so tests wait for the
 * dialog to hide, or for an error, before they read the list. Two tests hold the worker or add
 * many rows to look at the state in between. The dialog works on the fixture's tab and base, so it
 * is destroyed before them.
 */
#include "browse/cardtree.h"
#include "browse/firmstab.h"
#include "browse/searchbar.h"
#include "browse/searchform.h"
#include "data/dberror.h"
#include "data/engine.h"
#include "data/query.h"
#include "tabfixture.h"

#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using vg::browse::FirmsTab;
using vg::browse::SearchForm;

namespace {

// The sample firms and a few more for the name, house and phone cases:
// 10 "КОФЕЙНЯ УЮТ"  Соборная пл. 14а
// 11 "ЛАГУНА"       note "СВЕЖИЙ КОФЕ"; Соборная пл. 7B (a Latin letter), office 3Б
// 12 "ОРБИТА"       note "СВЕЖИЙ КОФЕ"; ул. Ленина 5а12, phone 8-924-523-45-00
// 13 "ПРИЧАЛ"       Соборная пл. 14, phone (4212) 23-45-67; Тихий пер. 3 in the first town
void addSearchFirms(TestDirectory& d) {
    // The rows below add to the sample, so it goes in first. In the address calls the first number
    // is the address, which phones refer to, then come firm, town, street, house, house letter and
    // office.
    addSampleFirms(d);
    d.exec(u"INSERT INTO NOTE VALUES (4, 'СВЕЖИЙ КОФЕ')"_s);
    d.firm(10, u"КОФЕЙНЯ УЮТ"_s);
    d.address(101, 10, 1, 3, 14, u"а"_s);
    d.firm(11, u"ЛАГУНА"_s, false, {}, 4);
    d.address(111, 11, 1, 3, 7, u"B"_s, u"3Б"_s);
    d.firm(12, u"ОРБИТА"_s, false, {}, 4);
    // The digits after the letter belong to the letter column here: house 5, letter "а12". A typed
    // "А12" must therefore find this firm, though no house number 12 is stored for it.
    d.address(121, 12, 1, 1, 5, u"а12"_s);
    d.phone(121, u"8-924-523-45-00"_s);
    d.firm(13, u"ПРИЧАЛ"_s);
    d.address(131, 13, 1, 3, 14);
    d.phone(131, u"(4212) 23-45-67"_s);
    // Street 2 exists under one id in two towns. This address gives the first town's entry a firm
    // of its own, so a search that ignored the town would also list the firm from the other town.
    d.address(132, 13, 1, 2, 3);
}

// Rows of the full list. The 4 stands for firms 10 to 13 above and must change with them, since
// many tests take this count as proof that the list was left alone or brought back.
constexpr int kAllFirms = kSampleFirms + 4;

// Replaces the text of a line edit by typed keys. The cast is unchecked, so the widget must be a
// QLineEdit. Use typeText alone to add to what is already there.
void typeInto(QWidget* edit, const QString& text) {
    edit->setFocus(Qt::OtherFocusReason);
    static_cast<QLineEdit*>(edit)->clear();
    typeText(edit, text);
}

} // namespace

class TestSearchForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsEmptyWithItsLimits();
    void markersFollowTheCriteria();
    void listsFilledOnce();
    void searches_data();
    void searches();
    void foundStateAndProgress();
    void nothingFoundAndCancel();
    void clearThenEnterDoesNothing();
    void escapeFromAnyControl();
    void closeButtonsKeepTheList();
    void frameColours();
    void failedStatementBringsTheFullList();
    void windowLiveWhileTheStatementRuns();
    void buttonAndBarFollowTheStatement();
    void largeFontKeepsEveryText();

private:
    void openForm();
    void choose(QComboBox* combo, const QString& text);
    QStringList listed() const;

    // The dialog is declared after the fixture, so it also goes first when the members are
    // destroyed without cleanup.
    std::unique_ptr<FirmsTabFixture> f_;
    std::unique_ptr<SearchForm> form_;
    // Counts firmListWanted; one finished search raises it by two.
    int firstTabCalls_ = 0;
    // One entry for each finished search: the rubric's id, or no value when the search had no
    // rubric.
    QList<std::optional<qint64>> rubricCalls_;
    // What fillLists returned: the streets without the blank entry that heads the combo box.
    std::vector<vg::data::StreetEntry> streets_;
};

// Runs before each test and before each data row. The counters are reset by hand because the same
// test object serves them all.
void TestSearchForm::init() {
    f_ = std::make_unique<FirmsTabFixture>();
    QVERIFY(f_->open(addSearchFirms));
    form_ = std::make_unique<SearchForm>(f_->dir.base(), *f_->tab, f_->tab.get());
    firstTabCalls_ = 0;
    rubricCalls_.clear();
    connect(form_.get(), &SearchForm::firmListWanted, this, [this] { ++firstTabCalls_; });
    connect(form_.get(), &SearchForm::rubricTurnChosen, this,
            [this](std::optional<qint64> id) { rubricCalls_ << id; });
    // The lists are filled before the dialog is handed to the tab, and only here, so a test that
    // opens the dialog several times keeps the same entries.
    streets_ = form_->fillLists();
    f_->tab->setSearchDialog(form_.get());
}

// The dialog was built on the fixture's base and tab, so it must not outlive them.
void TestSearchForm::cleanup() {
    form_.reset();
    f_.reset();
}

// Shows the dialog without a nested event loop, so the test goes on. Waiting for activation
// matters: focus checks and typed keys depend on the active window.
void TestSearchForm::openForm() {
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QTRY_COMPARE(QApplication::activeWindow(), form_.get());
}

void TestSearchForm::choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    // Index 0 is the blank entry and -1 means not found; both are refused. findText compares the
    // whole text, so "Тихий пер." does not pick "Тихий пер. (Заречный)".
    QVERIFY2(index > 0, qPrintable(text));
    combo->setCurrentIndex(index);
}

// The names in list order, so comparing with it checks the sorting as well. List rows count from
// 1, hence the loop up to and including rowCount; an empty list gives an empty result.
QStringList TestSearchForm::listed() const {
    QStringList names;
    for (int row = 1; row <= f_->grid()->rowCount(); ++row)
        names << f_->grid()->nameAt(row);
    return names;
}

void TestSearchForm::startsEmptyWithItsLimits() {
    openForm();
    QCOMPARE(form_->windowTitle(), u"Поиск"_s);
    QVERIFY(!form_->searchButton()->isEnabled());
    QVERIFY(form_->searchButton()->isDefault());
    // isHidden asks for the label's own state, whereas isVisible would also be false just because
    // a parent is not shown.
    for (const char* name : {"Image1", "Image2", "Image3", "Image4", "Image5", "Image6"})
        QVERIFY2(form_->findChild<QLabel*>(QString::fromLatin1(name))->isHidden(), name);
    // Buttons 2 and 6 are the "anywhere" choices for name and phone; searches() picks 1 and 5 for
    // a match from the beginning.
    QVERIFY(form_->findChild<QRadioButton*>(u"RzRadioButton2"_s)->isChecked());
    QVERIFY(form_->findChild<QRadioButton*>(u"RzRadioButton6"_s)->isChecked());
    QCOMPARE(form_->nameEdit()->maxLength(), 30);
    QCOMPARE(form_->phoneEdit()->maxLength(), 20);
    QCOMPARE(form_->homeEdit()->maxLength(), 6);
    QCOMPARE(form_->officeEdit()->maxLength(), 6);
    QCOMPARE(form_->streetsCombo()->maxVisibleItems(), 11);
    QCOMPARE(form_->activitysCombo()->maxVisibleItems(), 11);
    QTRY_VERIFY(form_->nameEdit()->hasFocus());

    // Capitals as typed, and at most 30 of them.
    typeText(form_->nameEdit(), u"кафе ёлка"_s + QString(40, u'я'));
    // "КАФЕ ЁЛКА" takes 9 characters, so 21 of the 40 letters fit before the limit of 30.
    QCOMPARE(form_->nameEdit()->text(), (u"КАФЕ ЁЛКА"_s + QString(40, u'Я')).left(30));
    typeInto(form_->homeEdit(), u"12а/1бв"_s);
    // Seven characters typed into a field of six: the last letter is dropped and the rest become
    // capitals.
    QCOMPARE(form_->homeEdit()->text(), u"12А/1Б"_s);

    // The criteria stay between openings; the name comes back focused and selected.
    form_->reject();
    openForm();
    QTRY_VERIFY(form_->nameEdit()->hasFocus());
    QTRY_COMPARE(form_->nameEdit()->selectedText(), form_->nameEdit()->text());
    QCOMPARE(form_->homeEdit()->text(), u"12А/1Б"_s);
}

// Each marker shows whether its own criterion is set, while the button is enabled as long as at
// least one is. Every edit is therefore tried alone and emptied before the next.
void TestSearchForm::markersFollowTheCriteria() {
    openForm();
    struct Case {
        QWidget* edit;
        const char* marker;
    };
    const Case edits[] = {{form_->nameEdit(), "Image1"}, {form_->phoneEdit(), "Image3"},
                          {form_->homeEdit(), "Image5"}, {form_->officeEdit(), "Image6"}};
    for (const Case& c : edits) {
        auto* marker = form_->findChild<QLabel*>(QString::fromLatin1(c.marker));
        typeInto(c.edit, u"   "_s);
        QVERIFY2(marker->isHidden(), c.marker); // blanks are no criterion
        QVERIFY(!form_->searchButton()->isEnabled());
        // Added to the three blanks, giving "   1": leading blanks do not keep a real character
        // from counting.
        typeText(c.edit, u"1"_s);
        QVERIFY2(marker->isVisible(), c.marker);
        QVERIFY(form_->searchButton()->isEnabled());
        static_cast<QLineEdit*>(c.edit)->clear();
        QVERIFY(marker->isHidden());
        QVERIFY(!form_->searchButton()->isEnabled());
    }
    auto* streetMarker = form_->findChild<QLabel*>(u"Image2"_s);
    auto* rubricMarker = form_->findChild<QLabel*>(u"Image4"_s);
    form_->streetsCombo()->setCurrentIndex(1);
    QVERIFY(streetMarker->isVisible());
    form_->activitysCombo()->setCurrentIndex(1);
    QVERIFY(rubricMarker->isVisible());
    form_->streetsCombo()->setCurrentIndex(0);
    QVERIFY(streetMarker->isHidden());
    // The rubric is still chosen, so clearing the street alone must not disable the button.
    QVERIFY(form_->searchButton()->isEnabled());
    form_->activitysCombo()->setCurrentIndex(0);
    QVERIFY(rubricMarker->isHidden());
    QVERIFY(!form_->searchButton()->isEnabled());
}

void TestSearchForm::listsFilledOnce() {
    // Streets with addresses, by stored name, once per town; "ул." removed, blanks kept; a
    // street of another town carries the town's name. The map takes the first town's only.
    QStringList streets;
    for (int i = 0; i < form_->streetsCombo()->count(); ++i)
        streets << form_->streetsCombo()->itemText(i);
    const QStringList expected{u""_s, u"Северное шоссе"_s, u"Соборная пл."_s, u"Тихий пер."_s,
                               u"Тихий пер. (Заречный)"_s, u" Ленина"_s};
    // Compared as sets, because only the first and last places are checked for order. The size
    // check that follows catches a street listed twice, which a set would hide.
    QCOMPARE(QSet<QString>(streets.begin(), streets.end()),
             QSet<QString>(expected.begin(), expected.end()));
    QCOMPARE(streets.size(), expected.size());
    QCOMPARE(streets.first(), QString());
    // The blank entry carries no id, which tells "no street" apart from a real one.
    QVERIFY(!form_->streetsCombo()->itemData(0).isValid());
    QCOMPARE(streets.last(), u" Ленина"_s); // "ул. Ленина" sorts after every capital
    const int other = form_->streetsCombo()->findText(u"Тихий пер. (Заречный)"_s);
    // The same id 2 is expected for both "Тихий пер." entries, so the id alone cannot tell the
    // towns apart; the search has to use the entry's town too.
    QCOMPARE(form_->streetsCombo()->itemData(other).value<qint64>(), 2);
    // Six entries in the combo box less the blank one.
    QCOMPARE(streets_.size(), std::size_t(5));
    QCOMPARE(form_->streetsCombo()->itemData(form_->streetsCombo()->findText(u"Тихий пер."_s)).value<qint64>(), 2);
    qsizetype otherTown = 0;
    for (const auto& s : streets_)
        otherTown += s.cityId != 1;
    QCOMPARE(otherTown, 1);

    QStringList rubrics;
    for (int i = 0; i < form_->activitysCombo()->count(); ++i)
        rubrics << form_->activitysCombo()->itemText(i);
    QCOMPARE(rubrics, (QStringList{u""_s, u"АВТОСЕРВИС"_s, u"БАНКИ"_s, u"КАФЕ"_s, u"ПУСТАЯ РУБРИКА"_s}));
    // Id 4 belongs to "КАФЕ"; foundStateAndProgress expects the same number in the rubric signal.
    QCOMPARE(form_->activitysCombo()->itemData(3).value<qint64>(), 4);
}

// Each row gives the dialog's criteria and the exact list expected. Values must follow the order
// and types of the columns; plain string literals are stored as QString, which is what the text
// columns need.
void TestSearchForm::searches_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("nameAnywhere");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<bool>("phoneAnywhere");
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("house");
    QTest::addColumn<QString>("office");
    QTest::addColumn<QString>("rubric");
    QTest::addColumn<QStringList>("names");

    auto row = [](const char* tag) -> QTestData& { return QTest::newRow(tag); };
    row("rubric alone: each firm once, by name")
        << "" << true << "" << true << "" << "" << "" << "АВТОСЕРВИС" << QStringList{"АЛЬФА", "БЕТА"};
    row("name anywhere: notes too, also of firms without an address")
        << "кофе" << true << "" << true << "" << "" << "" << ""
        << QStringList{"ГАММА", "КОФЕЙНЯ УЮТ", "ЛАГУНА", "ОРБИТА"};
    // "ОРБИТА" matches by its note but stands in another street, so it drops out. The street has
    // to bind both halves of the name-or-note condition.
    row("name anywhere with a street: the street holds for name and note")
        << "КОФЕ" << true << "" << true << "Соборная пл." << "" << "" << ""
        << QStringList{"КОФЕЙНЯ УЮТ", "ЛАГУНА"};
    // "ЛАГУНА" is in this street and its note contains the word, but first letters look at names
    // only.
    row("first letters with a street: names only")
        << "КОФЕ" << false << "" << true << "Соборная пл." << "" << "" << ""
        << QStringList{"КОФЕЙНЯ УЮТ"};
    row("first letters: the note is not searched")
        << "СВЕЖ" << false << "" << true << "" << "" << "" << "" << QStringList{};
    row("house number and letter") << "" << true << "" << true << "" << "14А" << "" << ""
                                   << QStringList{"КОФЕЙНЯ УЮТ"};
    row("house letter stored as a capital") << "" << true << "" << true << "" << "12а" << "" << ""
                                            << QStringList{"АЛЬФА"};
    // Without a letter typed, the stored letter does not matter: house 14 of "ПРИЧАЛ" and 14а of
    // "КОФЕЙНЯ УЮТ" both match, while "14А" above finds only the second.
    row("house number alone") << "" << true << "" << true << "" << "14" << "" << ""
                              << QStringList{"ДЕЛЬТА", "КОФЕЙНЯ УЮТ", "ПРИЧАЛ"};
    row("letter first: only the letter column") << "" << true << "" << true << "" << "А12" << "" << ""
                                                << QStringList{"ОРБИТА"};
    row("house letter in either case") << "" << true << "" << true << "" << "7b" << "" << ""
                                       << QStringList{"ЛАГУНА"};
    row("street, house and office of one address")
        << "" << true << "" << true << "Соборная пл." << "7B" << "3б" << "" << QStringList{"ЛАГУНА"};
    // Criteria must meet in one address row. "ПРИЧАЛ" is the firm in this street, with house 3
    // there, so house 12 finds nothing even though another firm has it elsewhere.
    row("street and house of two different addresses")
        << "" << true << "" << true << "Тихий пер." << "12" << "" << "" << QStringList{};
    row("phone, first digits, mobile") << "" << true << "8-924-5" << false << "" << "" << "" << ""
                                       << QStringList{"ОРБИТА"};
    // The number is stored as "(4212) 23-45-67", so first digits are also compared after the town
    // code. "ОРБИТА" has 23-45 only in the middle of "8-924-523-45-00" and appears in the next
    // row, where the match may be anywhere.
    row("phone, first digits, local") << "" << true << "23-45" << false << "" << "" << "" << ""
                                      << QStringList{"ПРИЧАЛ"};
    row("phone anywhere") << "" << true << "23-45" << true << "" << "" << "" << ""
                          << QStringList{"АЛЬФА", "ОРБИТА", "ПРИЧАЛ"};
    // The quote has to reach the statement as part of the value: the outcome is an empty list, not
    // an error.
    row("phone with a quote") << "" << true << "12'34" << true << "" << "" << "" << "" << QStringList{};
    // One street in two towns: each entry finds the firms of its own town only.
    row("street of another town") << "" << true << "" << true << "Тихий пер. (Заречный)" << "" << ""
                                  << "" << QStringList{"АЛЬФА"};
    row("the same street in the first town") << "" << true << "" << true << "Тихий пер." << "" << ""
                                             << "" << QStringList{"ПРИЧАЛ"};
    row("a quote in the name matches itself") << "д'ар" << false << "" << true << "" << "" << "" << ""
                                              << QStringList{"Д'АРТАНЬЯН"};
    // The percent sign works as a wildcard: А, then anything, then А, which "АЛЬФА" fits.
    row("LIKE wildcards typed in the name") << "А%А" << false << "" << true << "" << "" << "" << ""
                                            << QStringList{"АЛЬФА"};
    // The comparison ignores case and takes Ё and Е as equal, so "ёж" matches the start of "ЕЖИК".
    row("name through like(): letter case and Ё") << "ёж" << false << "" << true << "" << "" << "" << ""
                                                  << QStringList{"ЕЖИК"};
    row("name and rubric") << "аль" << true << "" << true << "" << "" << "" << "БАНКИ"
                           << QStringList{"АЛЬФА"};
}

// Sets the controls for one data row, searches and compares the list. Empty texts are typed too;
// the combo boxes stay on the blank entry that a new dialog starts with.
void TestSearchForm::searches() {
    QFETCH(QString, name);
    QFETCH(bool, nameAnywhere);
    QFETCH(QString, phone);
    QFETCH(bool, phoneAnywhere);
    QFETCH(QString, street);
    QFETCH(QString, house);
    QFETCH(QString, office);
    QFETCH(QString, rubric);
    QFETCH(QStringList, names);

    openForm();
    typeInto(form_->nameEdit(), name);
    form_->findChild<QRadioButton*>(nameAnywhere ? u"RzRadioButton2"_s : u"RzRadioButton1"_s)->setChecked(true);
    typeInto(form_->phoneEdit(), phone);
    form_->findChild<QRadioButton*>(phoneAnywhere ? u"RzRadioButton6"_s : u"RzRadioButton5"_s)->setChecked(true);
    if (!street.isEmpty())
        choose(form_->streetsCombo(), street);
    typeInto(form_->homeEdit(), house);
    typeInto(form_->officeEdit(), office);
    if (!rubric.isEmpty())
        choose(form_->activitysCombo(), rubric);
    // The key goes to the office field, not the button, so this also checks that the default
    // button answers Enter from an edit.
    QTest::keyClick(form_->officeEdit(), Qt::Key_Return); // Enter presses "Искать"
    QTRY_VERIFY(!form_->isVisible());
    QCOMPARE(form_->result(), int(QDialog::Accepted));
    QCOMPARE(listed(), names);
    // True for the rows that find nothing as well: an empty result is still a search in force, to
    // be ended by the tab's cancel button.
    QVERIFY(f_->tab->firmSearchActive());
    QCOMPARE(f_->header(), FirmsTab::listHeader(int(names.size())));
}

void TestSearchForm::foundStateAndProgress() {
    auto* bar = f_->tab->findChild<QProgressBar*>(u"Progress_For_Grid"_s);
    QList<int> steps;
    // Connected before the search so that the first step is caught. valueChanged comes only when
    // the value differs, so a repeated value would leave no second entry.
    connect(bar, &QProgressBar::valueChanged, this, [&](int v) { steps << v; });
    QSignalSpy built(f_->tab.get(), &FirmsTab::cardBuilt);
    openForm();
    choose(form_->activitysCombo(), u"КАФЕ"_s);
    QTest::mouseClick(form_->searchButton(), Qt::LeftButton);
    QTRY_VERIFY(!form_->isVisible());

    // The whole course of one short search: it starts at 20, reaches 100, then falls back to 0 as
    // the bar is hidden.
    QCOMPARE(steps, (QList<int>{20, 25, 30, 35, 40, 60, 80, 100, 0}));
    QVERIFY(bar->isHidden());
    QCOMPARE(firstTabCalls_, 2);
    QCOMPARE(rubricCalls_, (QList<std::optional<qint64>>{4}));
    QCOMPARE(listed(), QStringList{u"АЛЬФА"_s});
    QCOMPARE(f_->header(), u"Наименование предприятия (1)"_s);
    QCOMPARE(f_->bar()->button()->text(), u"Отменить"_s);
    QVERIFY(f_->bar()->button()->isEnabled());
    QVERIFY(!f_->bar()->edit()->isEnabled());
    QVERIFY(!f_->bar()->clearButton()->isEnabled());
    QVERIFY(f_->tab->addAllEnabled());
    QCOMPARE(f_->tab->focusWidget(), f_->grid()); // it has the focus when the window is active again
    // The first card after a rubric search keeps the banner shown.
    QVERIFY(f_->tab->skipFirmBanner());
    // The flag lasts for one card. It must be read before the event loop runs, since building the
    // card clears it.
    QTRY_COMPARE(built.size(), 1);
    QVERIFY(!f_->tab->skipFirmBanner());

    // A search without a rubric ends the rubric turn of the banners.
    openForm();
    form_->activitysCombo()->setCurrentIndex(0);
    typeInto(form_->nameEdit(), u"БЕТА"_s);
    QTest::mouseClick(form_->searchButton(), Qt::LeftButton);
    QTRY_VERIFY(!form_->isVisible());
    QCOMPARE(rubricCalls_.last(), std::nullopt);
    QVERIFY(!f_->tab->skipFirmBanner());
    QCOMPARE(listed(), QStringList{u"БЕТА"_s});
}

// Follows an empty result through to a new search and then to the cancel that restores the list.
void TestSearchForm::nothingFoundAndCancel() {
    // A card is shown first, so that the empty trees checked below prove they were cleared.
    f_->cardOf(2);
    QVERIFY(f_->tab->infoTree()->topLevelItemCount() > 0);
    openForm();
    typeInto(form_->nameEdit(), u"НЕТ ТАКОЙ"_s);
    QTest::mouseClick(form_->searchButton(), Qt::LeftButton);
    QTRY_VERIFY(!form_->isVisible());
    QVERIFY(!f_->grid()->isEnabled());
    QVERIFY(f_->tab->findChild<QLabel*>(u"Label_Nothing"_s)->isVisible());
    QCOMPARE(f_->tab->findChild<QLabel*>(u"Label_Nothing"_s)->text(), u"По данному запросу ничего не найдено!"_s);
    QCOMPARE(f_->header(), u"Наименование предприятия (0)"_s);
    QCOMPARE(f_->tab->infoTree()->topLevelItemCount(), 0);
    QCOMPARE(f_->rubrics()->topLevelItemCount(), 0);
    QCOMPARE(f_->bar()->button()->text(), u"Отменить"_s);
    // The grid is disabled, so the focus goes to the one useful control, the cancel button.
    QCOMPARE(f_->tab->focusWidget(), f_->bar()->button());
    QVERIFY(f_->tab->findChild<QProgressBar*>(u"Progress_For_Grid"_s)->isHidden());

    // Opening the dialog again searches anew from its kept criteria.
    openForm();
    QCOMPARE(form_->nameEdit()->text(), u"НЕТ ТАКОЙ"_s);
    typeInto(form_->nameEdit(), u"ГАММ"_s);
    // The keypad's Enter, a different key code from the Return used in the other tests.
    QTest::keyClick(form_->nameEdit(), Qt::Key_Enter);
    QTRY_VERIFY(!form_->isVisible());
    QVERIFY(f_->grid()->isEnabled());
    QVERIFY(!f_->tab->findChild<QLabel*>(u"Label_Nothing"_s)->isVisible());
    QCOMPARE(listed(), QStringList{u"ГАММА"_s});

    // Only the firm list's cancel brings the full list back.
    QTest::mouseClick(f_->bar()->button(), Qt::LeftButton);
    // Read without waiting: cancelling restores the full list within the click.
    QCOMPARE(f_->grid()->rowCount(), kAllFirms);
    QVERIFY(!f_->tab->firmSearchActive());
    QCOMPARE(f_->bar()->button()->text(), u"Искать"_s);
}

void TestSearchForm::clearThenEnterDoesNothing() {
    openForm();
    typeInto(form_->nameEdit(), u"АЛЬ"_s);
    typeInto(form_->phoneEdit(), u"12"_s);
    typeInto(form_->homeEdit(), u"1"_s);
    typeInto(form_->officeEdit(), u"2"_s);
    form_->streetsCombo()->setCurrentIndex(1);
    form_->activitysCombo()->setCurrentIndex(1);
    // This button empties all six criteria at once; the checks below go through each field, marker
    // and combo box.
    QTest::mouseClick(form_->findChild<QPushButton*>(u"RzBitBtn1"_s), Qt::LeftButton);
    for (QLineEdit* e : {static_cast<QLineEdit*>(form_->nameEdit()), static_cast<QLineEdit*>(form_->phoneEdit()),
                         static_cast<QLineEdit*>(form_->homeEdit()), static_cast<QLineEdit*>(form_->officeEdit())})
        QVERIFY(e->text().isEmpty());
    QCOMPARE(form_->streetsCombo()->currentIndex(), 0);
    QCOMPARE(form_->activitysCombo()->currentIndex(), 0);
    for (const char* name : {"Image1", "Image2", "Image3", "Image4", "Image5", "Image6"})
        QVERIFY2(form_->findChild<QLabel*>(QString::fromLatin1(name))->isHidden(), name);
    QVERIFY(!form_->searchButton()->isEnabled());
    QTRY_VERIFY(form_->nameEdit()->hasFocus());

    // With no criteria the default button is disabled, so Return must neither close the dialog nor
    // start a search.
    QTest::keyClick(form_->nameEdit(), Qt::Key_Return);
    QVERIFY(form_->isVisible());
    QCOMPARE(f_->grid()->rowCount(), kAllFirms);
    QVERIFY(!f_->tab->firmSearchActive());
    QVERIFY(rubricCalls_.isEmpty());
}

// Some controls handle keys themselves, so Escape is sent to each in turn. The typed name gives
// every round a valid criterion, so an accidental search would show in the counts at the end.
void TestSearchForm::escapeFromAnyControl() {
    const QStringList controls{u"Name_edit"_s, u"RzRadioButton1"_s, u"RzRadioButton2"_s, u"Phone_Edit"_s,
                               u"RzRadioButton5"_s, u"RzRadioButton6"_s, u"Streets_Combo"_s,
                               u"Home_Edit"_s, u"Office_Edit"_s, u"Activitys_Combo"_s,
                               u"Search_Button"_s, u"RzBitBtn1"_s, u"Close_Button"_s};
    for (const QString& name : controls) {
        openForm();
        typeInto(form_->nameEdit(), u"АЛЬ"_s);
        auto* control = form_->findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        control->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(control, Qt::Key_Escape);
        QVERIFY2(!form_->isVisible(), qPrintable(name));
        QCOMPARE(form_->result(), int(QDialog::Rejected));
    }
    QCOMPARE(f_->grid()->rowCount(), kAllFirms);
    QVERIFY(!f_->tab->firmSearchActive());
    QVERIFY(rubricCalls_.isEmpty());
}

void TestSearchForm::closeButtonsKeepTheList() {
    // The two may be of different button classes, hence the lookup by QAbstractButton.
    for (const char* name : {"Close_Button", "Close_Form"}) {
        openForm();
        typeInto(form_->nameEdit(), u"АЛЬ"_s);
        QTest::mouseClick(form_->findChild<QAbstractButton*>(QString::fromLatin1(name)), Qt::LeftButton);
        QVERIFY2(!form_->isVisible(), name);
    }
    QCOMPARE(f_->grid()->rowCount(), kAllFirms);
    QCOMPARE(form_->nameEdit()->text(), u"АЛЬ"_s);
}

void TestSearchForm::frameColours() {
    openForm();
    // The number beside the colour holds red in its lowest byte: 4320254 is 0x41EBFE, which read
    // backwards gives FE, EB, 41. In the same way 59110 is 0x00E6E6, giving E6, E6, 00.
    QCOMPARE(form_->nameEdit()->frameColour(), QColor(0xFE, 0xEB, 0x41)); // 4320254
    for (vg::browse::FramedEdit* e : {form_->phoneEdit(), form_->homeEdit(), form_->officeEdit()}) {
        QCOMPARE(e->frameColour(), QColor(0xE6, 0xE6, 0x00)); // 59110
        e->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(e->frameColour(), QColor(0xFE, 0xEB, 0x41));
    }
    // Focus moved away in the loop, so the name's frame has gone back to the plain colour.
    QCOMPARE(form_->nameEdit()->frameColour(), QColor(0xE6, 0xE6, 0x00));
}

void TestSearchForm::failedStatementBringsTheFullList() {
    // A name searched anywhere also reads the notes, so without this table the statement is sure
    // to fail.
    f_->dir.exec(u"DROP TABLE NOTE"_s);
    openForm();
    typeInto(form_->nameEdit(), u"АЛЬ"_s);
    QSignalSpy errors(f_->tab.get(), &FirmsTab::searchError);
    form_->runSearch();
    // Checked before the event loop runs again: the button is off from the start of the statement
    // until its failure is reported.
    QVERIFY(!form_->searchButton()->isEnabled());
    QTRY_COMPARE(errors.size(), 1);
    QVERIFY(!errors.first().first().toString().isEmpty());
    QVERIFY(form_->isVisible()); // the criteria can be changed and tried again
    QVERIFY(form_->searchButton()->isEnabled());
    QCOMPARE(f_->grid()->rowCount(), kAllFirms);
    QVERIFY(!f_->tab->firmSearchActive());
    QCOMPARE(f_->bar()->button()->text(), u"Искать"_s);
    QVERIFY(f_->tab->findChild<QProgressBar*>(u"Progress_For_Grid"_s)->isHidden());
}

// Holds the worker to look at the window in the middle of a search, then lets it finish and
// compares the result with the same statement run directly. The second half closes the dialog
// during a held search.
void TestSearchForm::windowLiveWhileTheStatementRuns() {
    holdWorkers(f_->dir.base());
    workerHeld = true;
    // A failed check returns from the test at once; the guard still lets the worker go, so that it
    // is not left waiting.
    const auto release = qScopeGuard([] { workerHeld = false; });

    openForm();
    typeInto(form_->nameEdit(), u"КОФ"_s);
    QTest::mouseClick(form_->searchButton(), Qt::LeftButton);
    bool fired = false;
    // A timer can fire only if the event loop is turning, so this shows that the window's thread
    // is not blocked by the statement.
    QTimer::singleShot(20, this, [&] { fired = true; });
    QTRY_VERIFY(fired);
    QVERIFY(f_->tab->advancedSearchRunning());
    QVERIFY(form_->isVisible());
    QCOMPARE(f_->grid()->rowCount(), kAllFirms); // the list stays as it was meanwhile
    QVERIFY(rubricCalls_.isEmpty());

    workerHeld = false;
    QTRY_VERIFY_WITH_TIMEOUT(!form_->isVisible(), 30000);
    QCOMPARE(form_->result(), int(QDialog::Accepted));
    // Built from the dialog's own criteria, so the direct query must give the same names in the
    // same order.
    const vg::browse::SearchStatement statement = vg::browse::buildSearchStatement(form_->criteria());
    vg::data::Query direct(f_->dir.base(), u"Query_Direct"_s);
    direct.setSql(statement.sql);
    for (const auto& [name, value] : statement.params)
        direct.setParam(name, value);
    direct.run();
    QStringList names;
    for (direct.first(); !direct.eof(); direct.next())
        names << direct.text(u"NAME", 1000);
    // With a single row the comparison would say nothing about order.
    QVERIFY(names.size() > 1);
    QCOMPARE(listed(), names);
    QVERIFY(f_->tab->firmSearchActive());

    // Closing the dialog while it runs stops it; the full list stays.
    workerHeld = true;
    // Ends the first search, so the full list is back before the second starts. The criteria are
    // kept, so the button can be pressed without typing again.
    f_->tab->cancelSearch();
    openForm();
    QTest::mouseClick(form_->searchButton(), Qt::LeftButton);
    QVERIFY(f_->tab->advancedSearchRunning());
    QVERIFY(!form_->searchButton()->isEnabled());
    QTest::keyClick(form_->nameEdit(), Qt::Key_Escape);
    // The worker is still held here: the tab counts the search as over at once, without waiting
    // for the thread.
    QVERIFY(!f_->tab->searchRunning());
    QCOMPARE(form_->result(), int(QDialog::Rejected));
    QVERIFY(form_->searchButton()->isEnabled());
    workerHeld = false;
    QCOMPARE(f_->grid()->rowCount(), kAllFirms);
    QVERIFY(!f_->tab->firmSearchActive());
    QVERIFY(f_->tab->findChild<QProgressBar*>(u"Progress_For_Grid"_s)->isHidden());
}

// Lets a long statement run freely and checks that nothing can start a second one and that the bar
// moves with the work.
void TestSearchForm::buttonAndBarFollowTheStatement() {
    // Enough firms for the scan to take many steps.
    f_->dir.exec(u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000) "
                 u"INSERT INTO FIRM (ID, NAME) SELECT 1000 + x, 'FIRM ' || x FROM c"_s);
    auto* bar = f_->tab->findChild<QProgressBar*>(u"Progress_For_Grid"_s);
    QList<int> steps;
    connect(bar, &QProgressBar::valueChanged, this, [&](int v) { steps << v; });
    openForm();
    typeInto(form_->nameEdit(), u"ZZZ"_s);
    // No name contains "ZZZ", so the scan has to go through all the added firms, ids 1001 to
    // 21000, before it ends with nothing found.
    QTest::mouseClick(form_->searchButton(), Qt::LeftButton);
    QVERIFY(f_->tab->advancedSearchRunning());
    // Neither the button nor Enter starts another while it runs, whatever is typed.
    QVERIFY(!form_->searchButton()->isEnabled());
    // A new criterion normally enables the button; while a statement runs, that rule has to give
    // way.
    typeInto(form_->phoneEdit(), u"12"_s);
    QVERIFY(!form_->searchButton()->isEnabled());
    QTest::keyClick(form_->phoneEdit(), Qt::Key_Return);
    QVERIFY(f_->tab->advancedSearchRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!form_->isVisible(), 60000);
    QCOMPARE(form_->result(), int(QDialog::Accepted));
    QVERIFY(form_->searchButton()->isEnabled());

    // The bar rose with the scan, never fell, and ended done and hidden.
    QVERIFY(steps.size() > 3);
    QCOMPARE(steps.first(), 20);
    QCOMPARE(steps.last(), 0);
    QCOMPARE(steps.at(steps.size() - 2), 100);
    // The closing 0 is left out, since it is the one permitted fall; the rest must not go down.
    const QList<int> rising = steps.mid(0, steps.size() - 1);
    QVERIFY2(std::is_sorted(rising.begin(), rising.end()), qPrintable(QDebug::toString(steps)));
    // At least one value strictly between 20 and 80 shows that the bar moved during the scan and
    // did not jump from start to end.
    QVERIFY2(std::any_of(rising.begin(), rising.end(), [](int v) { return v > 20 && v < 80; }),
             qPrintable(QDebug::toString(steps)));
    QVERIFY(bar->isHidden());
    QCOMPARE(f_->header(), u"Наименование предприятия (0)"_s);
}

void TestSearchForm::largeFontKeepsEveryText() {
    // A 144-dpi font without pixel scaling: the same font half again as large.
    const QFont normal = QApplication::font();
    QFont large = normal;
    large.setPointSizeF(normal.pointSizeF() * 1.5);
    // Set before this dialog is built, so its layout is measured with the large font. The
    // fixture's tab already exists and has to adapt to the change.
    QApplication::setFont(large);
    // The font belongs to the whole application, so it is put back even when a check fails, or
    // later tests would run with it.
    const auto restore = qScopeGuard([&] { QApplication::setFont(normal); });
    SearchForm form(f_->dir.base(), *f_->tab, f_->tab.get());
    form.fillLists();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.width() >= 460);
    const QFontMetrics fm(form.phoneEdit()->font());
    QVERIFY2(form.phoneEdit()->width() >= fm.horizontalAdvance(u"8-924-123-45-67"_s),
             qPrintable(QString::number(form.phoneEdit()->width())));
    for (QWidget* w : form.findChildren<QWidget*>()) {
        // Parts inside a combo box are laid out by the combo box itself, so their own hints are
        // not checked.
        if (!w->isVisible() || qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        // A widget without a hint of its own returns -1 by -1, which any size satisfies.
        const QSize need = w->minimumSizeHint();
        QVERIFY2(w->width() >= need.width() && w->height() >= need.height(),
                 qPrintable(w->objectName() + u' ' + QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" %1x%2 < %3x%4").arg(w->width()).arg(w->height()).arg(need.width()).arg(need.height())));
    }
    // The lists' rows and the card's lines grow with the font.
    const int line = f_->grid()->fontMetrics().height();
    QVERIFY(f_->grid()->rowHeight(0) >= line + 4);
    // Fills the card's tree, whose line height can only be measured on a real item.
    f_->cardOf(1);
    auto* info = f_->tab->infoTree();
    QVERIFY(info->topLevelItemCount() > 0);
    QVERIFY(info->visualItemRect(info->topLevelItem(0)).height() >= info->fontMetrics().height());
    form.hide();
}

#include "test_searchform.moc"
// The class is defined in this source file alone, so code elsewhere gets the test through this
// function, as a plain QObject pointer.
QObject* newTestSearchForm() { return new TestSearchForm; }
