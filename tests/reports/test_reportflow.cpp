/*
 * Drives a whole main window from button clicks and menu actions to the preview, the saved files
 * and the clipboard. Each test builds a Fixture, opens a Window on its path, and waits for the
 * firm list to report its first row before acting. Window swaps the report form's modal dialogs
 * for one function, so a click runs to its end without a user. Inputs such as saveAs and
 * saveFilter are therefore set before the click, and the recorded preview fields are read after
 * it.
 */
#include "app/mainwindow.h"
#include "app/maintoolbar.h"
#include "app/referencepage.h"

#include "browse/activitytab.h"
#include "browse/cardtree.h"
#include "favourites/favorittab.h"
#include "favourites/favourites.h"
#include "reports/clipboardcopy.h"
#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "browse/searchbar.h"
#include "data/cp1251.h"
#include "data/query.h"
#include "reports/previewdialog.h"
#include "reports/progresswindow.h"
#include "reports/reportform.h"
#include "reports/savedialog.h"
#include "support/fixture.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

using vg::app::MainWindow;
using vg::testsupport::Fixture;
using namespace vg::reports;

namespace {

// The values are passed to setCurrentIndex, so their order has to be that of the pages in
// Main_Page_Control: Firms is 0, Favorit is 4.
enum Tab { Firms, Activity, Spraw, GosOrg, Favorit };

// A main window over a fixture; its report dialogs record what they show instead of waiting.
struct Window {
    MainWindow window;
    bool ok = false;
    // The preview fields are copies taken while the preview is open; its layout and the form's
    // records are gone by the time the click returns.
    QStringList previewNames;
    QString previewHeading;
    int previewPages = 0;
    int previews = 0;
    QString saveAs;      // the name typed into the save dialog
    int saveFilter = 1;  // the format chosen

    explicit Window(const Fixture& f) : window(f.path()) {
        // Set before create(), so that a message raised during start-up returns at once instead of
        // blocking the run.
        window.setDialogs({[](QWidget*, const QString&) {}, [](QWidget*, const QString&) {},
                           [](QDialog&) {}});
        ok = window.create();
        ReportForm* form = window.reportForm();
        // A fixed day keeps the report's date independent of the day the tests run.
        form->today = [] { return QDate(2008, 6, 15); };
        // One hook serves both dialogs and tells them apart by address: what is not the preview is
        // taken for the save dialog. It captures this, so a Window must stay where it was built.
        form->execDialog = [this, form](QDialog& d) {
            if (&d == form->preview()) {
                ++previews;
                const ReportContent& c = form->preview()->layout()->content();
                previewNames = c.records.names;
                previewHeading = c.heading;
                previewPages = form->preview()->pageCount();
                return int(QDialog::Accepted);
            }
            SaveTextDialog& save = *form->saveDialog();
            save.setFilterIndex(saveFilter);
            // canClose is given the typed name, as when the user confirms the dialog. A refusal
            // would leave a real dialog open; here it becomes Rejected, so the save ends without
            // writing.
            return int(save.canClose(saveAs) ? QDialog::Accepted : QDialog::Rejected);
        };
        window.show();
    }
    // The buttons are found by object name; findChild gives null once a name no longer matches.
    QToolButton* print() { return window.findChild<QToolButton*>(QStringLiteral("Print_Button")); }
    QToolButton* save() { return window.findChild<QToolButton*>(QStringLiteral("Save_Button")); }
    void showTab(int tab) {
        window.findChild<QTabWidget*>(QStringLiteral("Main_Page_Control"))->setCurrentIndex(tab);
    }
};

// Reads one column from row 1 to rowCount, in the query's order, so comparing with previewNames
// checks the order of the firms as well as their names.
QStringList namesOf(const vg::data::Query& q, const char* field) {
    QStringList names;
    const int column = q.fieldIndex(QString::fromLatin1(field));
    for (int row = 1; row <= q.rowCount(); ++row)
        names << q.textAt(row, column, 100);
    return names;
}

} // namespace

// QtTest runs the slots in the order declared. They share no members; the clipboard is the one
// thing that outlives a test.
class TestReportFlow : public QObject {
    Q_OBJECT
private slots:
    void printCurrentFirmThenSearchResult();
    void printRubricFirms();
    void saveFormatsAndNames();
    void referenceReports();
    void printBookmarkFirms();
    void clipboardCopies();
};

void TestReportFlow::printBookmarkFirms() {
    Fixture f;
    // Three firms in the default bookmark and one entry whose firm is gone.
    f.exec(QStringLiteral("DELETE FROM Favore_Firms; INSERT INTO Favore_Firms VALUES (5, 0), (3, 0), (9, 0), "
                          "(999999, 0)"),
           Fixture::Db::User);
    Window w(f);
    QVERIFY(w.ok);
    // The list is filled from the event loop after show(), so a plain compare here would come too
    // early.
    QTRY_COMPARE(w.window.firmsTab()->lastFirmRow(), 1);
    w.showTab(Favorit);
    vg::favourites::FavoritTab* tab = w.window.favourites()->tab();
    // Four entries went in and three rows come out: 999999 has no firm, so it reaches neither the
    // tab nor the report.
    QCOMPARE(tab->firmQuery().rowCount(), 3);
    QVERIFY(w.print()->isEnabled() && w.save()->isEnabled());
    QTest::mouseClick(w.print(), Qt::LeftButton);
    QCOMPARE(w.previewNames, namesOf(tab->firmQuery(), "NAME"));
}

void TestReportFlow::clipboardCopies() {
    Fixture f;
    // One firm of one address with two phones and rubrics stored with capitals.
    f.exec(QStringLiteral(
        "INSERT INTO FIRM (ID, NAME, HTML_BOOL, PRIVATE_ID, NOTE_ID) VALUES (9000, 'ААА КОПИЯ', 'False', 0, 0);"
        "INSERT INTO ADDRESS (ID, FIRM_ID, STREET_ID, BUILDING_NUMBER, CITY_ID) VALUES (90000, 9000, 0, 0, 1);"
        "INSERT INTO Phone VALUES (90000, '(4212) 11-22-33', 0), (90000, '(4212) 44-55-66', 0);"
        "INSERT INTO ACTIVITY (ID, NAME, PARENT_ID) VALUES (9000, 'Ёлки', 0), (9001, 'Копирование', 0);"
        "INSERT INTO ADDRESS_ACTIVITY VALUES (90000, 9000, 'False'), (90000, 9001, 'False')"));
    // With firm 9000 alone in the bookmark, the copy from the Favorit tab must give the same card
    // as the copy from the firm list.
    f.exec(QStringLiteral("DELETE FROM Favore_Firms; INSERT INTO Favore_Firms VALUES (9000, 0)"), Fixture::Db::User);
    Window w(f);
    QVERIFY(w.ok);
    QTRY_COMPARE(w.window.firmsTab()->lastFirmRow(), 1);
    const QString town = f.value(QStringLiteral("SELECT NAME FROM CITY WHERE ID = 1"));
    // Street and building are 0, so the address line is the town's name alone.
    const QString card = QStringLiteral("ААА КОПИЯ\r\n%1\r\n(4212) 11-22-33\r\n(4212) 44-55-66").arg(town);
    // Asks the clipboard anew at each call, because every copy replaces the mime data object.
    auto clipboardBytes = [] {
        return QGuiApplication::clipboard()->mimeData()->data(cp1251MimeType());
    };

    // The copy takes the current firm. The test relies on 'ААА КОПИЯ' standing in row 1, which the
    // wait above made current.
    w.window.findChild<QAction*>(QStringLiteral("Copy"))->trigger();
    // In 1251 ё is B8 and к is EA, so ёлки comes first. By Unicode value ё (0451) would come after
    // к (043A) and the two lines would change places.
    const QString lowered = card + QStringLiteral("\r\nёлки\r\nкопирование"); // sorted as 1251 bytes
    QCOMPARE(QGuiApplication::clipboard()->text(), lowered);
    QCOMPARE(clipboardBytes(), vg::data::toCp1251(lowered));
    QVERIFY(!clipboardBytes().endsWith("\r\n"));

    w.showTab(Favorit);
    w.window.findChild<QAction*>(QStringLiteral("Favore_Copy_Favore_To_Buffer"))->trigger();
    QCOMPARE(clipboardBytes(), vg::data::toCp1251(lowered));

    // The rubric tab copies the rubrics of the first address as stored.
    w.showTab(Activity);
    auto* activity = w.window.activityTab();
    auto* rubrics = activity->rubricGrid();
    // Finds the rubric by key, as its row depends on the fixture's other rubrics. Rows count from
    // 1.
    for (int r = 1; r <= rubrics->rowCount(); ++r) {
        if (rubrics->keyAt(r) == 9001) {
            rubrics->setCurrentRow(r);
            break;
        }
    }
    // The firm grid is refilled after the rubric changes; selecting row 1 earlier could pick a
    // firm of the previous rubric.
    QTRY_COMPARE(activity->firmGrid()->nameAt(1), QStringLiteral("ААА КОПИЯ"));
    activity->firmGrid()->setCurrentRow(1);
    w.window.findChild<QAction*>(QStringLiteral("MenuCopyActivityFirm"))->trigger();
    const QString stored = card + QStringLiteral("\r\nЁлки\r\nКопирование");
    QCOMPARE(QGuiApplication::clipboard()->text(), stored);
    QCOMPARE(clipboardBytes(), vg::data::toCp1251(stored));
}

void TestReportFlow::printCurrentFirmThenSearchResult() {
    Fixture f;
    Window w(f);
    QVERIFY(w.ok);
    auto* firms = w.window.firmsTab();
    QTRY_COMPARE(firms->lastFirmRow(), 1);
    QVERIFY(w.print()->isEnabled() && w.save()->isEnabled());
    // Row 3 and not row 1, so that a report which ignored the current row would show the wrong
    // name.
    firms->grid()->setCurrentRow(3);
    QTest::mouseClick(w.print(), Qt::LeftButton);
    // Without a search only the firm of the current row is reported.
    QCOMPARE(w.previews, 1);
    QCOMPARE(w.previewNames, QStringList{firms->grid()->nameAt(3)});
    QCOMPARE(w.previewPages, 1);
    QVERIFY(w.window.reportForm()->records().isEmpty()); // records live only while shown
    QTRY_VERIFY(!w.window.reportForm()->progressWindow()->isVisible());

    // After a search every firm found, in list order.
    const QString part = firms->grid()->nameAt(1).left(2);
    firms->searchBar()->edit()->setText(part);
    firms->runSearch();
    QTRY_VERIFY_WITH_TIMEOUT(!firms->searchRunning(), 30000);
    QVERIFY(firms->firmSearchActive());
    const QStringList found = namesOf(firms->queryMain(), "NAME");
    // With a single hit this case could not be told from the report of the current firm.
    QVERIFY(found.size() > 1);
    QTest::mouseClick(w.print(), Qt::LeftButton);
    QCOMPARE(w.previewNames, found);
    // The label keeps its last text after the window closes. One arg() fills both marks, so 12
    // firms read "12 из 12".
    QCOMPARE(w.window.reportForm()->progressWindow()->progressLabel()->text(),
             QStringLiteral("Обработанно фирм: %1 из %1").arg(found.size()));
}

void TestReportFlow::printRubricFirms() {
    Fixture f;
    Window w(f);
    QVERIFY(w.ok);
    QTRY_COMPARE(w.window.firmsTab()->lastFirmRow(), 1); // the first showing is over
    w.showTab(Activity);
    auto* activity = w.window.activityTab();
    QTRY_VERIFY(activity->firmQuery().rowCount() > 0);
    QVERIFY(w.print()->isEnabled());
    QTest::mouseClick(w.print(), Qt::LeftButton);
    // This query calls its name column FIRM_NAME, where the firm list and the bookmark use NAME.
    QCOMPARE(w.previewNames, namesOf(activity->firmQuery(), "FIRM_NAME"));
}

void TestReportFlow::saveFormatsAndNames() {
    Fixture f;
    Window w(f);
    QVERIFY(w.ok);
    auto* firms = w.window.firmsTab();
    QTRY_COMPARE(firms->lastFirmRow(), 1);
    QTemporaryDir dir;
    const QString name = firms->grid()->nameAt(1);
    // The first save opens in the user's documents, not in the installation's folder.
    SaveTextDialog* dialog = w.window.reportForm()->saveDialog();
    QCOMPARE(dialog->directory().absolutePath(), QDir(vg::reports::documentsFolder()).absolutePath());
    QVERIFY(dialog->directory().absolutePath() != QDir(f.path()).absolutePath());

    w.saveAs = dir.filePath(QStringLiteral("report"));
    w.saveFilter = Pdf;
    QTest::mouseClick(w.save(), Qt::LeftButton);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("report.pdf"))));
    // The next save starts with an empty name in the folder of the last one; the format stays.
    QCOMPARE(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), QString());
    QCOMPARE(dialog->filterIndex(), int(Pdf));
    QCOMPARE(w.window.reportForm()->saveFileName(), QString());

    w.saveAs = dir.filePath(QStringLiteral("REPORT.TXT"));
    w.saveFilter = Txt;
    QTest::mouseClick(w.save(), Qt::LeftButton);
    QFile txt(dir.filePath(QStringLiteral("REPORT.TXT")));
    QVERIFY(txt.open(QIODevice::ReadOnly));
    // A text file begins with the firm's name; the title and date of the printed report are not in
    // it.
    QVERIFY(vg::data::fromCp1251(txt.readAll()).startsWith(name + QStringLiteral("\r\n")));

    // The filter is still Txt: ".rtf" does not count as its extension, so ".txt" is added after
    // it.
    w.saveAs = dir.filePath(QStringLiteral("report.rtf"));
    QTest::mouseClick(w.save(), Qt::LeftButton);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("report.rtf.txt"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("report.rtf"))));

    // Replacing is asked under the name really written; a "no" writes nothing.
    int asked = 0;
    dialog->askReplace = [&](QWidget*, const QString& file) {
        ++asked;
        return !file.endsWith(QStringLiteral("report.pdf"));
    };
    const QDateTime before = QFileInfo(dir.filePath(QStringLiteral("report.pdf"))).lastModified();
    // No file is called plain "report", yet the question must come, because "report.pdf" exists.
    w.saveAs = dir.filePath(QStringLiteral("report"));
    w.saveFilter = Pdf;
    QTest::mouseClick(w.save(), Qt::LeftButton);
    QCOMPARE(asked, 1);
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("report.pdf"))).lastModified(), before);
    // A folder that does not exist keeps the dialog open and writes nothing.
    QStringList told;
    dialog->tell = [&](QWidget*, const QString& t) { told << t; };
    w.saveAs = dir.filePath(QStringLiteral("нет/report"));
    QTest::mouseClick(w.save(), Qt::LeftButton);
    QCOMPARE(told.size(), 1);
    // The three are report.pdf, REPORT.TXT and report.rtf.txt; the refused saves added none.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

void TestReportFlow::referenceReports() {
    Fixture f;
    Window w(f);
    QVERIFY(w.ok);
    QTRY_COMPARE(w.window.firmsTab()->lastFirmRow(), 1);
    w.showTab(Spraw);
    QVERIFY(w.print()->isEnabled());
    // The reference pages can be printed but not saved.
    QVERIFY(!w.save()->isEnabled());
    QTest::mouseClick(w.print(), Qt::LeftButton);
    QCOMPARE(w.previewHeading, QStringLiteral("Справочные службы"));
    QCOMPARE(w.previewPages, 1);
    const ReportLayout* services = w.window.reportForm()->preview()->layout();
    QVERIFY(!services); // the pages are discarded when the preview closes

    w.showTab(GosOrg);
    QTest::mouseClick(w.print(), Qt::LeftButton);
    // The count runs over the whole test: one preview for each of the two pages.
    QCOMPARE(w.previews, 2);
    QCOMPARE(w.previewHeading, QStringLiteral("Государственные органы"));
    QVERIFY(w.previewPages >= 1);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestReportFlow)
#include "test_reportflow.moc"
