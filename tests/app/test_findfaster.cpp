// Finding faster through the main window: the map fitted to the firm of the card, the firms of
// a building opening in the firm list, back and forward over the cards, accessible names.
#include "app/accessiblenames.h"
#include "app/mainwindow.h"

#include "browse/activitytab.h"
#include "browse/cardhistory.h"
#include "browse/cardtree.h"
#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "browse/searchbar.h"
#include "browse/suggestionpopup.h"
#include "data/streetlist.h"
#include "data/substringindex.h"
#include "map/buildingfirmspanel.h"
#include "map/mappage.h"
#include "map/nearbypanel.h"
#include "reports/reportform.h"
#include "support/fixture.h"

#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using vg::app::MainWindow;
using vg::testsupport::Fixture;

namespace {

// A started and active main window for one test, with ok to be checked before use. The fixture has
// to be made first, and changes to its data that the first list should show belong before this.
struct Start {
    MainWindow window;
    bool ok = false;
    explicit Start(const Fixture& f) : window(f.path()) {
        // Nothing opens through these functions, so no modal loop can block a test.
        window.setDialogs({[](QWidget*, const QString&) {}, [](QWidget*, const QString&) {}, [](QDialog&) {}});
        ok = window.create();
        window.show();
        window.activateWindow(); // the keys of the tabs need the focus
        // After a failed create() the wait is skipped and ok stays false.
        ok = ok && QTest::qWaitForWindowActive(&window);
    }
    vg::browse::FirmsTab& firms() { return *window.firmsTab(); }
    vg::map::MapPage& map() { return *window.mapPage(); }
};

// Selects a firm list row and waits for its card.
bool showRow(Start& s, int row) {
    s.firms().grid()->setCurrentRow(row);
    // The card is built later than the row is selected, so both are awaited: the card's row has
    // caught up and the tree has content. Gives false after ten seconds.
    return QTest::qWaitFor([&] { return s.firms().lastFirmRow() == row && s.firms().infoTree()->topLevelItemCount() > 0; },
                           10000);
}

// Addresses in the map's list are numbered from 1, so the loop runs up to and including count().
int locatedCount(const vg::map::MapPage& m) {
    int n = 0;
    for (int i = 1; i <= m.mapAddresses().count(); ++i)
        n += m.mapAddresses().at(i).located() ? 1 : 0;
    return n;
}

// Looks at the top level of the card alone and gives null for a card without an address.
QTreeWidgetItem* firstAddressNode(vg::browse::CardTree* tree) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (vg::browse::CardTree::kindOf(tree->topLevelItem(i)) == vg::browse::NodeKind::Address)
            return tree->topLevelItem(i);
    return nullptr;
}

void altKey(QWidget* w, Qt::Key key) { QTest::keyClick(w, key, Qt::AltModifier); }

// Read from the selected row and not from the card, so it can run ahead of the card. Tests that
// need the card as well also wait for lastFirmRow().
qint64 currentFirm(Start& s) { return s.firms().grid()->keyAt(s.firms().grid()->currentRow()); }

} // namespace

// Each test that opens a window has a fixture of its own, because some of them rename firms in the
// database.
class TestFindFaster : public QObject {
    Q_OBJECT
private slots:
    void addressDoubleClickFitsTheMapToTheFirm();
    void buildingFirmsOpenInTheFirmList();
    void cardAddressShowsWhatIsNear();
    void backAndForwardAcrossASearch();
    void rubricTabBackAndForward();
    void everyControlHasARussianName();
    void historyKeepsFiftySteps();
    void windowKeysActAsTheirButtons();
    void suggestionsOpenARubricAndAStreet();
};

// Types into a box one key event per character, as a keyboard does.
static void typeInto(QWidget* box, const QString& text) {
    // The character travels as the text of the event, so Cyrillic needs no key code. Typing
    // differs from setText(), after which QLineEdit does not emit textEdited.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

// The first entry of the kind is chosen with Down and opened with Enter; its ID, or -1.
static qint64 openFirstOf(vg::browse::FirmsTab& firms, vg::data::Suggestion::Kind kind) {
    const auto& entries = firms.suggestionPopup()->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind != kind)
            continue;
        // Copied before any key is sent, since Enter may change the popup's entries, which are
        // held here by reference.
        const qint64 id = entries[i].id;
        // Nothing is chosen at first, so entry i takes i + 1 presses: the third entry, i = 2,
        // needs three.
        for (std::size_t n = 0; n <= i; ++n)
            QTest::keyClick(firms.searchBar()->edit(), Qt::Key_Down);
        QTest::keyClick(firms.searchBar()->edit(), Qt::Key_Return);
        return id;
    }
    // No entry of the kind; the callers' check for an ID above 0 then fails.
    return -1;
}

void TestFindFaster::suggestionsOpenARubricAndAStreet() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Start s(f);
    QVERIFY(s.ok);
    // Suggestions are null until the index is ready, and text typed earlier would find none.
    QTRY_VERIFY_WITH_TIMEOUT(s.firms().substringIndex().suggestions() != nullptr, 30000);
    QLineEdit* box = s.firms().searchBar()->edit();
    box->setFocus();

    // The join picks a rubric that has at least one address, the one with the lowest ID.
    const QString rubric = f.value(QStringLiteral(
        "SELECT ACTIVITY.NAME FROM ACTIVITY JOIN ADDRESS_ACTIVITY ON ADDRESS_ACTIVITY.ACTIVITY_ID = ACTIVITY.ID "
        "ORDER BY ACTIVITY.ID LIMIT 1"));
    typeInto(box, rubric.left(vg::browse::SearchBar::kMaxText));
    QVERIFY(s.firms().suggestionPopup()->isShown());
    const qint64 rubricId = openFirstOf(s.firms(), vg::data::Suggestion::Kind::Rubric);
    QVERIFY(rubricId > 0);
    QTRY_VERIFY(s.window.findChild<QWidget*>(QStringLiteral("Activity_Tab"))->isVisible());
    vg::browse::ListGrid* rubrics = s.window.activityTab()->rubricGrid();
    // The row opened must carry the ID that the suggestion had, so two rubrics with like names
    // cannot be mistaken for each other.
    QCOMPARE(rubrics->keyAt(rubrics->currentRow()), rubricId);
    QVERIFY(rubrics->hasFocus());

    // Back to the firm tab, since a search box on a hidden page cannot take the focus.
    s.window.findChild<QTabWidget*>()->setCurrentIndex(0);
    // Typing adds to what is in the box, so the rubric's name has to go first.
    box->clear();
    box->setFocus();
    const QString street = f.value(QStringLiteral(
        "SELECT STREET.NAME FROM STREET JOIN ADDRESS ON ADDRESS.STREET_ID = STREET.ID "
        "WHERE ADDRESS.CITY_ID = 1 ORDER BY STREET.ID LIMIT 1"));
    QVERIFY(!street.isEmpty());
    // The cut comes last, so the limit applies to the text that is really typed and not to the
    // abbreviation or extra spaces.
    typeInto(box, vg::data::removeStreetAbbreviation(street).simplified().left(vg::browse::SearchBar::kMaxText));
    QVERIFY(s.firms().suggestionPopup()->isShown());
    const qint64 streetId = openFirstOf(s.firms(), vg::data::Suggestion::Kind::Street);
    QVERIFY(streetId > 0);
    QVERIFY(s.firms().isMapPageShown());
    QVERIFY(!s.map().searchStreetName().isEmpty());
    QVERIFY(s.map().streetMarkerOn());
}

// Works on CardHistory alone, without a window. The second number of a place is the row, so a step
// can be told from its refreshed copy.
void TestFindFaster::historyKeepsFiftySteps() {
    vg::browse::CardHistory h;
    for (qint64 id = 1; id <= 60; ++id)
        h.record({id, int(id)});
    h.record({60, 61}); // the same card again refreshes its step
    // depth counts the steps back, and the current card is one more: of the 60 firms recorded, 10
    // to 60 are left, 51 places.
    QCOMPARE(h.size(), vg::browse::CardHistory::depth + 1);
    QCOMPARE(h.at(h.current()).firmRow, 61);
    std::vector<qint64> shown;
    // Stands for the list that has to show a card. Returning false tells go() to pass on to the
    // next place, here for even firms below 55.
    auto show = [&](const vg::browse::CardPlace& p) {
        if (p.firmId % 2 == 0 && p.firmId < 55)
            return false; // gone from the list
        shown.push_back(p.firmId);
        return true;
    };
    int steps = 0;
    // Back from 60 it shows 59 to 55, then the odd ones from 53 to 11, 27 steps in all. At 10 the
    // card is refused and nothing older is left, so go() gives false.
    while (h.go(-1, show))
        ++steps;
    QCOMPARE(shown.front(), qint64(59));
    QCOMPARE(shown.back(), qint64(11)); // 50 steps back at most, 10 is the oldest kept and gone
    QCOMPARE(steps, int(shown.size()));
    QVERIFY(h.go(+1, show));
    // Forward from 11 passes the refused 12 and lands on 13. Had the failed step back moved the
    // position to 10, this would show 11.
    QCOMPARE(shown.back(), qint64(13));
    // A new card after going back drops the steps ahead.
    h.record({99, 1});
    // 14 and later lay ahead of 13 until 99 was recorded; now 99 is the last place and 13 the one
    // before it.
    QVERIFY(!h.go(+1, show));
    QVERIFY(h.go(-1, show));
    QCOMPARE(shown.back(), qint64(13));
}

void TestFindFaster::addressDoubleClickFitsTheMapToTheFirm() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Start s(f);
    QVERIFY(s.ok);
    auto* button = s.map().showFirmButton();
    // A firm with one located address and one with several.
    int one = 0, several = 0;
    const int rows = s.firms().grid()->rowCount();
    for (int row = 1; row <= rows && (!one || !several); ++row) {
        QVERIFY(showRow(s, row));
        const int n = locatedCount(s.map());
        // Checked for every card on the way: the button works when the firm has at least one
        // located address.
        QCOMPARE(button->isEnabled(), n > 0);
        if (n == 1 && !one)
            one = row;
        if (n > 1 && !several)
            several = row;
    }
    QVERIFY(one);
    auto* pages = s.firms().findChild<QTabWidget*>(QStringLiteral("Additional_Panel"));
    for (const int row : {one, several}) {
        // The data need not hold a firm with several located addresses; the case is then passed
        // over, while the one with a single address is required above.
        if (!row)
            continue;
        QVERIFY(showRow(s, row));
        // The first round leaves the map in front, and the card's tree must be visible again to be
        // clicked.
        pages->setCurrentIndex(0);
        QTreeWidgetItem* node = firstAddressNode(s.firms().infoTree());
        QVERIFY(node);
        auto* tree = s.firms().infoTree();
        QSignalSpy doubled(&s.firms(), &vg::browse::FirmsTab::addressDoubleClicked);
        // visualItemRect is in viewport coordinates, so the clicks go to the viewport and not to
        // the tree.
        const QPoint at = tree->visualItemRect(node).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // However many mouse events make up the double click, the signal may come once.
        QCOMPARE(doubled.count(), 1);
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("Tab_MAP"));
        vg::map::GisViewer* gis = s.map().viewer();
        QTRY_VERIFY(gis->isVisible());
        QTest::qWait(50); // the page's layout has run
        // Paints the viewer now, so the marks read next belong to this firm's view.
        gis->grab();
        const auto& flags = s.map().paintedMarks().flags;
        // One flag for each located address, with none missing and none left from the card before.
        QCOMPARE(int(flags.size()), locatedCount(s.map()));
        // Every flag keeps 20 pixels from the edges: in a viewer 600 wide, x may run from 20 to
        // 579.
        for (const QPoint& p : flags)
            QVERIFY(gis->rect().adjusted(20, 20, -20, -20).contains(p));
        // A single point has no extent to fit a view to, so a fixed level is expected.
        if (row == one)
            QCOMPARE(gis->zoomLevel(), vg::map::MapPage::streetLevel);
        if (row == one) {
            // Screenshot of the map fitted to a firm, for a look by eye.
            if (const QString shots = qEnvironmentVariable("VG_SHOTS"); !shots.isEmpty())
                s.window.grab().save(shots + QStringLiteral("/map-fitted.png"));
        }
    }
}

void TestFindFaster::buildingFirmsOpenInTheFirmList() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Start s(f);
    QVERIFY(s.ok);
    // The first row whose firm has a located address; the loop ends as soon as row is set.
    int row = 0;
    for (int r = 1; r <= s.firms().grid()->rowCount() && !row; ++r) {
        QVERIFY(showRow(s, r));
        if (locatedCount(s.map()) > 0)
            row = r;
    }
    QVERIFY(row);
    const qint64 firm = currentFirm(s);
    // With several located addresses the last one stays here. Any of them would do, as the firm is
    // listed at each.
    QPointF point;
    for (int i = 1; i <= s.map().mapAddresses().count(); ++i)
        if (s.map().mapAddresses().at(i).located())
            point = QPointF(s.map().mapAddresses().at(i).x, s.map().mapAddresses().at(i).y);

    // A search that hides the firm: another firm's exact name.
    f.exec(QStringLiteral("UPDATE FIRM SET NAME = 'ЪЪЪ ИСКОМАЯ' WHERE ID = %1").arg(firm == 1 ? 2 : 1));
    // The new name went to firm 2 when the chosen firm is 1 and to firm 1 otherwise, so the search
    // cannot find the chosen firm.
    s.firms().searchBar()->edit()->setText(QStringLiteral("ЪЪЪ ИСКОМАЯ"));
    s.firms().searchButtonClick();
    QTRY_VERIFY_WITH_TIMEOUT(!s.firms().searchRunning(), 30000);
    QVERIFY(s.firms().firmSearchActive());
    QCOMPARE(s.firms().grid()->rowCount(), 1);
    QVERIFY(s.firms().grid()->keyAt(1) != firm);

    s.firms().showMapPage();
    vg::map::GisViewer* gis = s.map().viewer();
    QTRY_VERIFY(gis->isVisible());
    QTest::qWait(50);
    // Has to come before the click, as mapToScreen depends on the view: centred on the point, the
    // building lies inside the viewer.
    gis->setView(gis->levelToZoom(vg::map::MapPage::streetLevel), point);
    QTest::mouseClick(gis, Qt::LeftButton, Qt::NoModifier, gis->mapToScreen(point).toPoint());
    auto* panel = gis->findChild<vg::map::BuildingFirmsPanel*>(QStringLiteral("Building_Firms"));
    QVERIFY(panel && panel->isVisible());
    // Found by the ID stored with the entry, since two firms of one building may have the same
    // name.
    QListWidgetItem* item = nullptr;
    for (int i = 0; i < panel->count(); ++i)
        if (panel->item(i)->data(Qt::UserRole).toLongLong() == firm)
            item = panel->item(i);
    // A failure prints the texts of the panel, which show what was listed instead.
    QVERIFY2(item, qPrintable(panel->texts().join(u'|')));
    if (const QString shots = qEnvironmentVariable("VG_SHOTS"); !shots.isEmpty())
        s.window.grab().save(shots + QStringLiteral("/building-firms.png"));
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, Qt::NoModifier, panel->visualItemRect(item).center());
    QVERIFY(!s.firms().firmSearchActive()); // the full list is back
    QCOMPARE(currentFirm(s), firm);
    // The card follows the new row a little later.
    QTRY_COMPARE(s.firms().lastFirmRow(), s.firms().grid()->currentRow());
}

void TestFindFaster::cardAddressShowsWhatIsNear() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Start s(f);
    QVERIFY(s.ok);
    // A firm whose every address is in the map's town and the first one on the map: the card's
    // first address node is map entry 1.
    vg::browse::CardTree* info = s.firms().infoTree();
    // Counts the address nodes of the card, including those in towns the map does not cover.
    auto addressNodes = [info] {
        int n = 0;
        for (int i = 0; i < info->topLevelItemCount(); ++i)
            n += vg::browse::CardTree::kindOf(info->topLevelItem(i)) == vg::browse::NodeKind::Address;
        return n;
    };
    int row = 0;
    for (int r = 1; r <= s.firms().grid()->rowCount() && !row; ++r) {
        QVERIFY(showRow(s, r));
        // Equal counts mean that no address of the card is missing from the map's list, so the
        // first node and entry 1 are the same place. With one address out of town the two could be
        // shifted.
        if (s.map().mapAddresses().count() == addressNodes() && s.map().mapAddresses().at(1).located())
            row = r;
    }
    QVERIFY(row);
    const qint64 firm = currentFirm(s);

    info->setFocus();
    info->setCurrentItem(firstAddressNode(info));
    // Shift+F10 asks for the context menu from the keyboard, at the current item set just before.
    QTest::keyClick(info, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(info->addressMenu()->isVisible());
    // No arrow key comes first, so the menu has to open with its entry already chosen.
    QTest::keyClick(info->addressMenu(), Qt::Key_Return);
    QVERIFY(s.firms().isMapPageShown());
    vg::map::NearbyPanel* panel = s.map().nearbyPanel();
    QTRY_VERIFY(panel->isVisible());
    // Brings the search to its end here, so that the rubrics can be read on the next lines without
    // waiting.
    s.map().finishNearbySearch();
    // The firm itself is listed at 0 m; another listed firm opens in the list, the panel stays.
    qint64 other = 0;
    // The place of the first other firm: its rubric in the box and its row within that rubric. -1
    // means not found.
    int otherRubric = -1, otherRow = -1;
    bool self = false;
    for (std::size_t r = 0; r < panel->rubrics().size(); ++r)
        for (std::size_t k = 0; k < panel->rubrics()[r].firms.size(); ++k) {
            const vg::map::NearbyFirm& near = panel->rubrics()[r].firms[k];
            // Both conditions must meet in one entry; another firm in the same building can also
            // be at distance 0.
            self = self || (near.firm == firm && near.distance == 0);
            if (near.firm != firm && !other) {
                other = near.firm;
                otherRubric = int(r);
                otherRow = int(k);
            }
        }
    QVERIFY(self);
    QVERIFY(other);
    panel->rubricBox()->setCurrentIndex(otherRubric);
    s.map().finishNearbySearch(); // its names
    QTreeView* list = panel->list();
    list->setFocus();
    // otherRow was counted in the rubric's firms and is used as a row of the list, so the two must
    // keep the same order.
    list->setCurrentIndex(list->model()->index(otherRow, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_COMPARE(currentFirm(s), other);
    QVERIFY(s.firms().isMapPageShown());
    QVERIFY(panel->isVisible());
}

void TestFindFaster::backAndForwardAcrossASearch() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    // Three firms at the end of the list: B, A and C by name; "ЖЖЖ" finds A and C only.
    f.exec(QStringLiteral("UPDATE FIRM SET NAME = 'ЯЯЯ ОДИН ЖЖЖ' WHERE ID = 1;"
                          "UPDATE FIRM SET NAME = 'ЯЯЯ ДВА' WHERE ID = 2;"
                          "UPDATE FIRM SET NAME = 'ЯЯЯ ТРИ ЖЖЖ' WHERE ID = 3"));
    Start s(f);
    QVERIFY(s.ok);
    vg::browse::ListGrid* grid = s.firms().grid();
    // By name ДВА comes before ОДИН and ТРИ, so firm 2 is at row n - 2, firm 1 at n - 1 and firm 3
    // at n.
    const int n = grid->rowCount();
    QVERIFY(showRow(s, 1));
    QVERIFY(showRow(s, n - 1)); // A
    // Noted while A is current, to compare after coming back to it.
    const int scrollAtA = grid->verticalScrollBar()->value();
    QVERIFY(showRow(s, n - 2)); // B
    QVERIFY(showRow(s, n));     // C
    QVERIFY(showRow(s, 1));
    // The list is now at its top, so returning to A has to scroll it and cannot pass by chance.
    QCOMPARE(grid->verticalScrollBar()->value(), 0);
    grid->setFocus();
    auto back = [&] { altKey(grid, Qt::Key_Left); };
    auto forward = [&] { altKey(grid, Qt::Key_Right); };
    // The cards were shown in the order first row, A, B, C, first row. Going back therefore meets
    // firms 3, 2 and 1.
    back();
    QTRY_COMPARE(currentFirm(s), qint64(3));
    back();
    QTRY_COMPARE(currentFirm(s), qint64(2));
    back();
    QTRY_COMPARE(currentFirm(s), qint64(1));
    QCOMPARE(grid->verticalScrollBar()->value(), scrollAtA); // the list where it was
    QTRY_COMPARE(s.firms().lastFirmRow(), n - 1);           // and the card followed
    forward();
    QTRY_COMPARE(currentFirm(s), qint64(2));
    // The mouse's forward button, anywhere in the tab.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), grid->viewport()->mapToGlobal(QPointF(5, 5)),
                      Qt::ForwardButton, Qt::ForwardButton, Qt::NoModifier);
    // Goes to the viewport, the widget under the pointer in a real press. The button is a forward
    // step from B, so C is next.
    QApplication::sendEvent(grid->viewport(), &press);
    QTRY_COMPARE(currentFirm(s), qint64(3));

    // After the search only A and C are listed: B is skipped both ways.
    s.firms().searchBar()->edit()->setText(QStringLiteral("ЖЖЖ"));
    s.firms().searchButtonClick();
    QTRY_VERIFY_WITH_TIMEOUT(!s.firms().searchRunning(), 30000);
    QCOMPARE(grid->rowCount(), 2);
    // The search shows its first row by itself, and this card of A becomes a new step after C.
    QTRY_VERIFY(s.firms().lastFirmRow() == 1 && s.firms().infoTree()->topLevelItemCount() > 0);
    QCOMPARE(currentFirm(s), qint64(1));
    // The steps now end with A, B, C, A. Back from the last A gives C; the next step passes B,
    // which is not listed, and reaches the first A.
    back();
    QTRY_COMPARE(currentFirm(s), qint64(3));
    back();
    QTRY_COMPARE(currentFirm(s), qint64(1));
    QTRY_COMPARE(s.firms().lastFirmRow(), 1);
    // Forward from the first A passes B again and lands on C, which is row 2 of the result.
    forward();
    QTRY_COMPARE(currentFirm(s), qint64(3));
    QTRY_COMPARE(s.firms().lastFirmRow(), 2);
}

void TestFindFaster::rubricTabBackAndForward() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Start s(f);
    QVERIFY(s.ok);
    vg::browse::ActivityTab* tab = s.window.activityTab();
    vg::browse::ListGrid* rubrics = tab->rubricGrid();
    vg::browse::ListGrid* firms = tab->firmGrid();
    s.window.findChild<QTabWidget*>(QStringLiteral("Main_Page_Control"))->setCurrentIndex(1);
    // The cards shown, as the tab shows them: a rubric's first firm with the rubric, then its last.
    std::vector<std::pair<qint64, qint64>> shown; // rubric, firm
    // Notes the rubric together with the firm, as one firm may be shown under several rubrics. The
    // same pair twice in a row is taken as one card.
    QObject::connect(tab, &vg::browse::ActivityTab::cardBuilt, tab, [&](qint64 firm) {
        const std::pair<qint64, qint64> card{rubrics->keyAt(rubrics->currentRow()), firm};
        if (shown.empty() || shown.back() != card)
            shown.push_back(card);
    });
    // Two rubrics with at least two firms each are needed, so that going back has to cross from
    // one rubric to the other.
    int withFirms = 0;
    for (int r = 1; r <= rubrics->rowCount() && withFirms < 2; ++r) {
        rubrics->setCurrentRow(r);
        // Reads the rubric's firms now, so that firms->rowCount() below belongs to the rubric just
        // chosen.
        tab->readActivity();
        if (firms->rowCount() < 2)
            continue;
        ++withFirms;
        firms->setCurrentRow(firms->rowCount());
        QTRY_COMPARE(tab->lastActivityFirmRow(), firms->rowCount());
    }
    QCOMPARE(withFirms, 2);
    QVERIFY(shown.size() >= 3);
    // A copy, because going back builds cards too and the signal keeps adding to shown.
    const std::vector<std::pair<qint64, qint64>> before = shown;
    auto showing = [&] { return std::pair{rubrics->keyAt(rubrics->currentRow()), firms->keyAt(firms->currentRow())}; };
    firms->setFocus();
    // Offsets from the end: 1 would be the current card. With cards R1 first, R1 last, R2 first,
    // R2 last, the first step back gives R2 first and the second R1 last, in the other rubric.
    for (const std::size_t back : {2, 3}) {
        altKey(firms, Qt::Key_Left);

        QTRY_VERIFY(showing() == before[before.size() - back]);
        QCOMPARE(tab->lastActivityFirmRow(), firms->currentRow()); // the card followed
    }
    // Two steps forward without a wait between them; the second must count even if the first card
    // is still being built.
    altKey(firms, Qt::Key_Right);
    altKey(firms, Qt::Key_Right);
    QTRY_VERIFY(showing() == before.back());
}

void TestFindFaster::everyControlHasARussianName() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Start s(f);
    QVERIFY(s.ok);
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    auto cyrillic = [](const QString& t) {
        return std::any_of(t.begin(), t.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
    };
    // A failed QVERIFY in here leaves the function and not the test. Qt Test records the failure
    // all the same, and the checks after the call still run.
    auto check = [&](QWidget* root) {
        int controls = 0;
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if (!vg::app::isControl(w) || w->window() != root) // dialogs are named when shown
                continue;
            ++controls;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            QVERIFY(a);
            const QString what = w->metaObject()->className() + QStringLiteral(" ") + w->objectName();
            QVERIFY2(cyrillic(a->text(QAccessible::Name)), qPrintable(what + u' ' + a->text(QAccessible::Name)));
            // A description adds to the name, or there is none.
            const QString description = a->text(QAccessible::Description);
            QVERIFY2(description.isEmpty() || cyrillic(description), qPrintable(what));
            // A description that quotes the name in «» would make the reader say it twice.
            QVERIFY2(!description.contains(u'«' + a->text(QAccessible::Name) + u'»'), qPrintable(what + u' ' + description));
        }
        // More than 20 controls are expected in the main window, so the check cannot pass because
        // the filter let nothing through. A dialog has no such minimum.
        QVERIFY(controls > 20 || root != &s.window);
    };
    check(&s.window);
    // A dialog is named when it is first shown.
    QDialog* search = s.window.findChild<QDialog*>(QStringLiteral("TSearch_Form"));
    QVERIFY(search);
    search->show();
    check(search);
    search->hide();

    // The firm list as a table: its cells and its header.
    vg::browse::ListGrid* grid = s.firms().grid();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(grid);
    QVERIFY(a && a->tableInterface());
    QCOMPARE(a->tableInterface()->rowCount(), grid->rowCount());
    // The accessible table counts from 0 and the grid from 1, so cell (0, 0) is compared with
    // nameAt(1).
    QAccessibleInterface* cell = a->tableInterface()->cellAt(0, 0);
    QVERIFY(cell && cell->tableCellInterface());
    QCOMPARE(cell->text(QAccessible::Name), grid->nameAt(1));
    const QList<QAccessibleInterface*> headers = cell->tableCellInterface()->columnHeaderCells();
    QVERIFY(!headers.isEmpty());
    // The number of firms follows in the bracket, so just the beginning is compared.
    QVERIFY(headers.first()->text(QAccessible::Name).startsWith(QStringLiteral("Наименование предприятия (")));
}

void TestFindFaster::windowKeysActAsTheirButtons() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Start s(f);
    QVERIFY(s.ok);
    QStringList shown;
    // Answers for the report's dialogs as if the user had cancelled, so none of them waits for
    // input.
    s.window.reportForm()->execDialog = [&shown](QDialog& d) {
        shown << d.objectName();
        return int(QDialog::Rejected);
    };
    auto* print = s.window.findChild<QToolButton*>(QStringLiteral("Print_Button"));
    auto* save = s.window.findChild<QToolButton*>(QStringLiteral("Save_Button"));
    QVERIFY(print && save);
    // The spies watch the buttons and not the reports: a key has to go through the button's own
    // click, and so is stopped when the button is disabled.
    QSignalSpy printed(print, &QToolButton::clicked);
    QSignalSpy saved(save, &QToolButton::clicked);
    // Restores the active window and the focus before each key, since a shortcut goes to the
    // window that is active.
    auto key = [&s](Qt::Key k) {
        s.window.activateWindow(); // the report's windows may have taken the focus
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.firms().grid()->setFocus();
        QTest::keyClick(s.firms().grid(), k, Qt::ControlModifier);
    };
    QVERIFY(print->isEnabled() && save->isEnabled());
    // A disabled button is not pressed by its keys.
    print->setEnabled(false);
    key(Qt::Key_P);
    QCOMPARE(printed.size(), 0);
    print->setEnabled(true);
    key(Qt::Key_S);
    QTRY_COMPARE(saved.size(), 1);
    // The toolbar buttons name their keys.
    QVERIFY(print->accessibleDescription().contains(QStringLiteral("Ctrl+P")));
    QVERIFY(save->accessibleDescription().contains(QStringLiteral("Ctrl+S")));
    // Ctrl+Q ends the program.
    key(Qt::Key_Q);
    QTRY_VERIFY(!s.window.isVisible());
    // Ctrl+Q closed the window, but the object is still alive on the stack and can be shown again
    // for the last key.
    s.window.show();
    key(Qt::Key_P);
    // A total of 1 also confirms that the press on the disabled button did not arrive late.
    QTRY_COMPARE(printed.size(), 1);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Created after app, so that it is destroyed before it.
    TestFindFaster t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_findfaster.moc"
