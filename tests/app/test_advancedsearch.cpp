/*
 * Runs the advanced search through the main window and checks what follows from it: the firm list,
 * the print and save buttons, the choice of banners and the street boxes. Window replaces the
 * dialog's modal loop with a callback that shows the form, lets the test fill it in, waits for the
 * search to end and hides it, so opening the dialog returns with the result in place. Expected
 * counts come from SQL run on the same fixture. Each test makes its own fixture first, since the
 * window opens on its path. The last two tests use MainWindow directly, one for the real modal
 * loop and one for a failed start.
 */
#include "app/mainwindow.h"
#include "app/vgapplication.h"

#include "banners/bannerchooser.h"
#include "banners/bannerrotation.h"
#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "browse/listmodel.h"
#include "browse/searchbar.h"
#include "browse/searchform.h"
#include "map/mappage.h"
#include "support/fixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <functional>

using namespace Qt::StringLiterals;
using vg::app::MainWindow;
using vg::testsupport::Fixture;

namespace {

// A shown main window over a small installation; what the search dialog does while it is
// "open" is the test's (a real modal loop would wait for a user).
struct Window {
    MainWindow window;
    // When empty, the dialog is opened and closed again with no input, as by a user who changes
    // his mind.
    std::function<void(vg::browse::SearchForm&)> whileOpen;
    // Counts openings of the search form alone; other dialogs run their own loop and are not
    // counted.
    int opened = 0;
    bool ok = false;

    explicit Window(const Fixture& f) : window(f.path()) {
        // Set before create(), so whatever the start opens already goes to these functions. The
        // third captures this, so the object has to stay where it was built.
        window.setDialogs({[](QWidget*, const QString&) {}, [](QWidget*, const QString&) {},
                           [this](QDialog& d) {
                               auto* form = qobject_cast<vg::browse::SearchForm*>(&d);
                               if (!form) {
                                   d.exec();
                                   return;
                               }
                               ++opened;
                               form->show();
                               if (whileOpen)
                                   whileOpen(*form);
                               // The dialog's own loop would run until the result arrived.
                               QTRY_VERIFY_WITH_TIMEOUT(!window.firmsTab()->searchRunning(), 30000);
                               form->hide();
                               window.activateWindow(); // as the closing dialog gives it back
                           }});
        ok = window.create();
        if (!ok)
            return;
        // Not reached after a failed create(): the window stays hidden and ok stays false for the
        // test to check.
        window.show();
        ok = QTest::qWaitForWindowExposed(&window);
    }
    QTabWidget* pages() const { return window.findChild<QTabWidget*>(u"Main_Page_Control"_s); }
    vg::browse::FirmsTab* firms() const { return window.firmsTab(); }
    vg::banners::BannerChooser& chooser() const { return window.rotation()->chooser(); }
    QToolButton* print() const { return window.findChild<QToolButton*>(u"Print_Button"_s); }
};

} // namespace

class TestAdvancedSearch : public QObject {
    Q_OBJECT
private slots:
    void rubricSearchFromAnotherTab();
    void nothingFoundThenCancel();
    void mapPageLetsTheMapBePrinted();
    void streetListsOfBothBoxes();
    void modalDialogPausesTheBanner();
    void failedStartLeavesTheListsUnfilled();
};

void TestAdvancedSearch::rubricSearchFromAnotherTab() {
    Fixture f;
    Window w(f);
    QVERIFY(w.ok);
    // The rubric with the most addresses, so the search is sure to find something.
    const QString rubricId = f.value(u"SELECT ACTIVITY_ID FROM ADDRESS_ACTIVITY GROUP BY ACTIVITY_ID "
                                     u"ORDER BY count(*) DESC LIMIT 1"_s);
    const QString rubric = f.value(u"SELECT NAME FROM ACTIVITY WHERE ID = "_s + rubricId);
    // Firms are counted, not addresses: three addresses of two firms in the rubric give 2, the
    // number of rows the list should have.
    const int expected = f.value(u"SELECT count(DISTINCT ADDRESS.FIRM_ID) FROM ADDRESS JOIN ADDRESS_ACTIVITY "
                                 u"ON ADDRESS.ID = ADDRESS_ACTIVITY.ADDRESS_ID WHERE ACTIVITY_ID = "_s + rubricId)
                             .toInt();
    QVERIFY(expected > 0);
    w.pages()->setCurrentIndex(1);
    QCOMPARE(w.window.reportSource(), 1);

    w.whileOpen = [&](vg::browse::SearchForm& form) {
        // findText gives -1 for a missing name, which would clear the choice; the row count below
        // would then differ.
        form.activitysCombo()->setCurrentIndex(form.activitysCombo()->findText(rubric));
        QTest::mouseClick(form.searchButton(), Qt::LeftButton);
    };
    // Ctrl+F from a control of the rubric tab opens the dialog.
    QWidget* control = w.pages()->currentWidget()->findChild<QWidget*>(u"Grid_Activity"_s);
    QVERIFY(control);
    control->setFocus();
    QTest::keyClick(control, Qt::Key_F, Qt::ControlModifier);
    // No wait is needed, as the replaced dialog function has finished before keyClick returns.
    QCOMPARE(w.opened, 1);

    QCOMPARE(w.pages()->currentIndex(), 0);
    QCOMPARE(w.window.reportSource(), 0);
    QCOMPARE(w.firms()->grid()->rowCount(), expected);
    QVERIFY(w.firms()->firmSearchActive());
    QVERIFY(w.chooser().searchRubricBanners());
    QCOMPARE(w.chooser().searchRubricId(), rubricId.toLongLong());
    QVERIFY(w.print()->isEnabled());

    // The tool-bar button opens it too; the same cancel of the firm list ends the rubric turn.
    w.whileOpen = {};
    QTest::mouseClick(w.window.findChild<QToolButton*>(u"Search_Open_Button"_s), Qt::LeftButton);
    QCOMPARE(w.opened, 2);
    // Closing the dialog without a search must leave the earlier result and its rubric in force.
    QVERIFY(w.firms()->firmSearchActive());
    // While a search is active the button of the search bar cancels it.
    QTest::mouseClick(w.firms()->searchBar()->button(), Qt::LeftButton);
    QVERIFY(!w.firms()->firmSearchActive());
    QVERIFY(!w.chooser().searchRubricBanners());
    QCOMPARE(w.chooser().searchRubricId(), 0);
    QCOMPARE(w.firms()->grid()->rowCount(), f.summary().firms);
}

void TestAdvancedSearch::nothingFoundThenCancel() {
    Fixture f;
    Window w(f);
    QVERIFY(w.ok);
    QVERIFY(w.print()->isEnabled());
    w.whileOpen = [](vg::browse::SearchForm& form) {
        form.nameEdit()->setText(u"ТАКОЙ ФИРМЫ НЕТ"_s);
        // Return in the name box starts the search just as the dialog's button does.
        QTest::keyClick(form.nameEdit(), Qt::Key_Return);
    };
    w.window.openSearch();
    QCOMPARE(w.firms()->model()->nameHeader(), u"Наименование предприятия (0)"_s);
    QVERIFY(!w.firms()->grid()->isEnabled());
    QVERIFY(!w.print()->isEnabled()); // print and save follow the new list
    // The focus comes back through the event loop after the dialog closes, hence the retry. Escape
    // is then sent to the button that holds it.
    QTRY_VERIFY(w.firms()->searchBar()->button()->hasFocus());
    QTest::keyClick(w.firms()->searchBar()->button(), Qt::Key_Escape);
    QCOMPARE(w.firms()->grid()->rowCount(), f.summary().firms);
    QVERIFY(w.print()->isEnabled());
}

void TestAdvancedSearch::mapPageLetsTheMapBePrinted() {
    Fixture f;
    Window w(f);
    QVERIFY(w.ok);
    w.whileOpen = [](vg::browse::SearchForm& form) {
        form.nameEdit()->setText(u"ТАКОЙ ФИРМЫ НЕТ"_s);
        QTest::keyClick(form.nameEdit(), Qt::Key_Return);
    };
    w.window.openSearch();
    QVERIFY(!w.print()->isEnabled()); // no firm to report
    // The map itself can be printed and saved, whatever the list holds.
    w.firms()->showMapPage();
    QVERIFY(w.print()->isEnabled());
    QVERIFY(w.window.findChild<QToolButton*>(u"Save_Button"_s)->isEnabled());
    // Leaving the map brings back the state that the empty list calls for, so the buttons depend
    // on the page and the list together.
    w.firms()->showInfoPage();
    QVERIFY(!w.print()->isEnabled());
}

void TestAdvancedSearch::streetListsOfBothBoxes() {
    Fixture f;
    Window w(f);
    QVERIFY(w.ok);
    const int firstTown = f.value(u"SELECT count(*) FROM (SELECT DISTINCT STREET.ID FROM STREET JOIN ADDRESS "
                                  u"ON STREET.ID = ADDRESS.STREET_ID WHERE ADDRESS.CITY_ID = 1)"_s)
                              .toInt();
    // Pairs of street and town are counted: a street with addresses in towns 2 and 3 gives two
    // entries. One that is also in town 1 appears in firstTown besides.
    const int otherTowns = f.value(u"SELECT count(*) FROM (SELECT DISTINCT STREET.ID, CITY_ID FROM STREET JOIN "
                                   u"ADDRESS ON STREET.ID = ADDRESS.STREET_ID WHERE ADDRESS.CITY_ID <> 1)"_s)
                               .toInt();
    // Without a street elsewhere the comparison of brackets below would be 0 with 0 and prove
    // nothing.
    QVERIFY(otherTowns > 0);
    QComboBox* dialogBox = w.window.searchForm()->streetsCombo();
    auto* mapBox = w.window.mapPage()->findChild<QComboBox*>(u"Streets_Combo"_s);
    // The 1 is the leading entry that is no street. With 5 streets in the first town and 2
    // elsewhere this box holds 8 entries and the map's box 6.
    QTRY_COMPARE(dialogBox->count(), 1 + firstTown + otherTowns); // read on a worker at start
    QTRY_COMPARE(mapBox->count(), 1 + firstTown); // the next turn of the event loop
    int bracketed = 0;
    for (int i = 1; i < dialogBox->count(); ++i)
        bracketed += dialogBox->itemText(i).endsWith(u')');
    // Equality works both ways: streets of other towns end in a bracket and those of the first
    // town do not.
    QCOMPARE(bracketed, otherTowns);
    for (int i = 0; i < mapBox->count(); ++i) {
        QVERIFY(!mapBox->itemText(i).contains(u"ул."_s, Qt::CaseInsensitive));
        // Entry 0 is compared too, so both boxes must also begin with the same text.
        QVERIFY(dialogBox->findText(mapBox->itemText(i)) >= 0);
    }
}

void TestAdvancedSearch::modalDialogPausesTheBanner() {
    Fixture f;
    MainWindow window(f.path());
    window.setDialogs({[](QWidget*, const QString&) {}, [](QWidget*, const QString&) {},
                       [](QDialog& d) { d.exec(); }});
    QVERIFY(window.create());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool modal = false;
    bool paused = false;
    // Queued before openSearch(), which does not return while the dialog is open; the dialog's own
    // event loop runs this function.
    QTimer::singleShot(0, &window, [&] {
        vg::browse::SearchForm* form = window.searchForm();
        QTRY_VERIFY(form->isVisible());
        // The findings are kept and checked after the dialog closes. A failed QVERIFY here would
        // leave the function before Escape is sent, and the dialog would stay open.
        modal = QApplication::activeModalWidget() == form;
        paused = !window.timerBanner()->isActive();
        QTest::keyClick(form->nameEdit(), Qt::Key_Escape);
    });
    window.openSearch();
    QVERIFY(modal);
    QVERIFY(paused);
    QVERIFY(!window.searchForm()->isVisible());
    // The banner timer may start again a little after the dialog has closed.
    QTRY_VERIFY(window.timerBanner()->isActive());
}

void TestAdvancedSearch::failedStartLeavesTheListsUnfilled() {
    Fixture f;
    // Taken away before the window exists, so create() meets an installation without the file and
    // must report failure.
    QVERIFY(f.remove(u"User.dat"_s));
    MainWindow window(f.path());
    window.setDialogs({[](QWidget*, const QString&) {}, [](QWidget*, const QString&) {},
                       [](QDialog&) {}});
    QVERIFY(!window.create());
    // The form exists even so, but its boxes lack the leading entry too: 0 and not 1.
    QCOMPARE(window.searchForm()->streetsCombo()->count(), 0);
    QCOMPARE(window.searchForm()->activitysCombo()->count(), 0);
}

int main(int argc, char** argv) {
    // Comes first, as Qt needs the application object before any widget is made.
    vg::app::VgApplication app(argc, argv);
    TestAdvancedSearch t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_advancedsearch.moc"
