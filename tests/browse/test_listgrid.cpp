#include "browse/listgrid.h"
#include "browse/listmodel.h"
#include "browse/tooltip.h"
#include "data/cp1251.h"
#include "data/dberror.h"
#include "data/query.h"
#include "directory.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>
#include <QMenu>

using namespace vg::browse;

// The list grid and its model over a query's stored result.
class TestListGrid : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void modelReadsTheResult();
    void reloadAfterFailureShowsNoRows();
    void gridNavigation();
    void rightClickSelectsTheRowFirst();
    void wheelPartsAddUp();
    void pagesMoveByTheRowsShown_data();
    void pagesMoveByTheRowsShown();
    void readAsATable();
    void toolTipOnlyForCutNamesAsPlainText();
    void firstRowsThenTheWholeList();
    void arrivingRowsAreNotVisitedOneByOne();
    void rowOfKeyOnSortedAndUnsortedLists();

private:
    std::unique_ptr<TestDirectory> dir_;
    std::unique_ptr<vg::data::Query> query_;
    std::unique_ptr<ListModel> model_;
};

void TestListGrid::init() {
    dir_ = std::make_unique<TestDirectory>();
    QVERIFY(dir_->ok());
    for (int i = 1; i <= 60; ++i)
        dir_->firm(i, QStringLiteral("ФИРМА %1").arg(i, 2, 10, QChar(u'0')), i % 3 == 0);
    dir_->exec(QStringLiteral("UPDATE FIRM SET NAME = '") + QString(120, u'Я') + QStringLiteral("' WHERE ID = 60"));
    query_ = std::make_unique<vg::data::Query>(dir_->base());
    query_->setSql(QStringLiteral("SELECT ID, NAME, HTML_BOOL FROM FIRM ORDER BY NAME"));
    model_ = std::make_unique<ListModel>(
        *query_, std::vector<ListColumn>{{QStringLiteral("NAME"), 100, false},
                                         {QStringLiteral("ID"), 0, true},
                                         {QStringLiteral("HTML_BOOL"), 0, true}});
    model_->setPageFlagField(QStringLiteral("HTML_BOOL"));
    query_->setAfterOpen([this](vg::data::Query&) { model_->reload(); });
    query_->run();
}

void TestListGrid::cleanup() {
    model_.reset();
    query_.reset();
    dir_.reset();
}

void TestListGrid::modelReadsTheResult() {
    QAbstractItemModelTester tester(model_.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model_->rowCount(), 60);
    QCOMPARE(model_->columnCount(), 1); // views see the name; the key columns are not theirs
    // List row 1 is Qt row 0; odd list rows white, even ones the band colour.
    QCOMPARE(model_->index(toQtRow(1), 0).data().toString(), QStringLiteral("ФИРМА 01"));
    QCOMPARE(model_->index(toQtRow(1), 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    QCOMPARE(model_->index(toQtRow(2), 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFE, 0xFC, 0xED));
    QVERIFY(!model_->index(toQtRow(3), 1).isValid());
    // The hidden key columns stay readable.
    QCOMPARE(model_->cellInteger(7, 1), 7);
    // The page icon marks rows whose flag is yes, in the name column only.
    QVERIFY(model_->index(toQtRow(3), 0).data(Qt::DecorationRole).isValid());
    QVERIFY(!model_->index(toQtRow(4), 0).data(Qt::DecorationRole).isValid());
    // Names are cut to the column's width.
    QCOMPARE(model_->cellText(60, 0), QString(100, u'Я'));
    QCOMPARE(model_->rawName(60).size(), 100);
    model_->setNameHeader(QStringLiteral("Наименование предприятия (60)"));
    QCOMPARE(model_->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Наименование предприятия (60)"));
    // Outside the result: nothing, never a read past it.
    QCOMPARE(model_->cellText(61, 0), QString());
    QCOMPARE(model_->cellInteger(0, 1), 0);
}

void TestListGrid::reloadAfterFailureShowsNoRows() {
    ListGrid grid;
    grid.setListModel(model_.get());
    QCOMPARE(grid.rowCount(), 60);
    query_->setSql(QStringLiteral("SELECT ID, NAME FROM NO_SUCH_TABLE"));
    QVERIFY_THROWS_EXCEPTION(vg::data::DbError, query_->run());
    // The query is closed; the model still counts the old rows until reloaded, but reads none.
    QCOMPARE(model_->cellText(1, 0), QString());
    model_->reload();
    QCOMPARE(grid.rowCount(), 0);
    QCOMPARE(grid.currentRow(), 0);
}

void TestListGrid::gridNavigation() {
    ListGrid grid;
    grid.setListModel(model_.get());
    grid.resize(300, 20 * 10 + grid.horizontalHeader()->sizeHint().height() + 4);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.model()->columnCount(), 1); // the key columns are not shown, nor read aloud
    QVERIFY(!grid.isColumnHidden(0));
    QCOMPARE(grid.keyAt(7), 7);
    QCOMPARE(grid.rowHeight(0), 20);
    QCOMPARE(grid.currentRow(), 1);
    // Rows are laid out by their one height: no row header keeping an item per row.
    QCOMPARE(grid.findChildren<QHeaderView*>().size(), 1);

    QSignalSpy changes(&grid, &ListGrid::currentRowChanged);
    QTest::keyClick(&grid, Qt::Key_End);
    QCOMPARE(grid.currentRow(), 60);
    QTest::keyClick(&grid, Qt::Key_Home);
    QCOMPARE(grid.currentRow(), 1);
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(grid.currentRow(), 2);
    QCOMPARE(changes.size(), 3);
    QCOMPARE(changes.last().at(0).toInt(), 2);

    // One wheel notch scrolls two rows; the current row stays.
    const int before = grid.verticalScrollBar()->value();
    QWheelEvent wheel(QPointF(50, 50), grid.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &wheel);
    QCOMPARE(grid.verticalScrollBar()->value(), before + 2);
    QCOMPARE(grid.currentRow(), 2);

    // Reopening the query puts the list on its first row without reporting a move.
    changes.clear();
    query_->run();
    QCOMPARE(grid.currentRow(), 1);
    QCOMPARE(changes.size(), 0);

    // Overlays are placed by the name cell, in the grid's own coordinates (under the header).
    const QRect cell = grid.cellRect(1);
    QCOMPARE(cell.top(), grid.horizontalHeader()->height() + grid.frameWidth());
    QCOMPARE(cell.height(), 20);
    QVERIFY(!grid.cellRect(61).isValid());
}

void TestListGrid::rightClickSelectsTheRowFirst() {
    ListGrid grid;
    grid.setListModel(model_.get());
    grid.resize(300, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QRect row4 = grid.visualRect(model_->index(toQtRow(4), 0));
    QTest::mouseClick(grid.viewport(), Qt::RightButton, Qt::NoModifier, row4.center());
    QCOMPARE(grid.currentRow(), 4);
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(toListRow(grid.selectionModel()->selectedRows().at(0).row()), 4);
}

void TestListGrid::wheelPartsAddUp() {
    ListGrid grid;
    grid.setListModel(model_.get());
    grid.resize(300, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    auto wheel = [&grid](int angle, int pixels = 0) {
        const QPointF at(50, 50);
        QWheelEvent event(at, grid.viewport()->mapToGlobal(at), QPoint(0, pixels), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &event);
    };
    QScrollBar* bar = grid.verticalScrollBar();
    const int start = bar->value();
    // Eight events of 15 scroll as one notch: two rows.
    for (int i = 0; i < 8; ++i)
        wheel(-15);
    QCOMPARE(bar->value(), start + 2);
    // A row's worth is half a notch; less scrolls nothing yet.
    for (int i = 0; i < 3; ++i)
        wheel(-15);
    QCOMPARE(bar->value(), start + 2);
    wheel(-15);
    QCOMPARE(bar->value(), start + 3);
    // A turn the other way does not first pay back what the last one left.
    wheel(-15);
    for (int i = 0; i < 4; ++i)
        wheel(15);
    QCOMPARE(bar->value(), start + 2);
    // A touch pad's pixels count over its angle, a row per 20 pixels.
    wheel(-120, -10);
    QCOMPARE(bar->value(), start + 2);
    wheel(-120, -10);
    QCOMPARE(bar->value(), start + 3);
}

void TestListGrid::pagesMoveByTheRowsShown_data() {
    QTest::addColumn<int>("viewportHeight");
    QTest::addColumn<int>("shown"); // whole rows
    QTest::addColumn<int>("page");  // rows a page key moves from the top row
    QTest::newRow("whole rows") << 200 << 10 << 10;
    QTest::newRow("and a part row") << 210 << 10 << 11;
    QTest::newRow("less than a row") << 15 << 1 << 1;
}

void TestListGrid::pagesMoveByTheRowsShown() {
    QFETCH(int, viewportHeight);
    QFETCH(int, shown);
    QFETCH(int, page);
    ListGrid grid;
    grid.setListModel(model_.get());
    grid.resize(300, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.resize(300, viewportHeight + grid.height() - grid.viewport()->height());
    QTRY_COMPARE(grid.viewport()->height(), viewportHeight);
    QScrollBar* bar = grid.verticalScrollBar();
    // The bar counts rows: its end shows the last row whole.
    QCOMPARE(bar->maximum(), 60 - shown);
    QCOMPARE(bar->pageStep(), shown);
    const auto currentShownWhole = [&grid] {
        const QRect cell = grid.visualRect(grid.currentIndex());
        // A viewport lower than a row shows the current row at its top.
        return cell.top() >= 0 && (cell.bottom() < grid.viewport()->height() || cell.top() == 0);
    };
    QTest::keyClick(&grid, Qt::Key_PageDown);
    QCOMPARE(grid.currentRow(), 1 + page);
    QVERIFY(currentShownWhole());
    QTest::keyClick(&grid, Qt::Key_PageUp);
    QCOMPARE(grid.currentRow(), 1);
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(&grid, Qt::Key_End);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(currentShownWhole());
    QTest::keyClick(&grid, Qt::Key_PageDown); // no row past the last
    QCOMPARE(grid.currentRow(), 60);
    // The row under a point, and the cell a click lands on.
    QCOMPARE(grid.rowAt(0), 60 - shown);
    QCOMPARE(grid.rowAt(-1), -1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    QCOMPARE(grid.currentRow(), toListRow(60 - shown));
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
    // A row far off is brought into view whole.
    grid.setCurrentRow(20);
    QVERIFY(currentShownWhole());
}

void TestListGrid::readAsATable() {
    // A screen reader finds the shown column as a table: cells read by their names, under a
    // header read by its caption; choosing a row makes it current.
    model_->setNameHeader(QStringLiteral("Наименование предприятия (60)"));
    ListGrid grid;
    grid.setListModel(model_.get());
    grid.resize(300, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->tableInterface()->rowCount(), 60);
    QCOMPARE(table->tableInterface()->columnCount(), 1);
    QCOMPARE(table->childCount(), 61); // the header, then the rows
    QAccessibleInterface* cell = table->tableInterface()->cellAt(toQtRow(7), 0);
    QVERIFY(cell && cell->tableCellInterface());
    QCOMPARE(cell, table->child(toQtRow(7) + 1));
    QCOMPARE(table->indexOfChild(cell), toQtRow(7) + 1);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("ФИРМА 07"));
    const QList<QAccessibleInterface*> headers = cell->tableCellInterface()->columnHeaderCells();
    QCOMPARE(headers.size(), 1);
    QCOMPARE(headers.first()->text(QAccessible::Name), QStringLiteral("Наименование предприятия (60)"));
    QVERIFY(!cell->state().selected);
    QVERIFY(table->tableInterface()->selectRow(toQtRow(7)));
    QCOMPARE(grid.currentRow(), 7);
    QVERIFY(cell->state().selected);
    QCOMPARE(table->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
    QVERIFY(!table->tableInterface()->cellAt(60, 0));
    // A cell past a shortened list reads nothing.
    query_->setSql(QStringLiteral("SELECT ID, NAME, HTML_BOOL FROM FIRM WHERE ID < 5 ORDER BY NAME"));
    query_->run();
    QCOMPARE(table->tableInterface()->rowCount(), 4);
    QVERIFY(!table->tableInterface()->cellAt(toQtRow(7), 0));
}

void TestListGrid::toolTipOnlyForCutNamesAsPlainText() {
    const QString shortHtml = QStringLiteral("<b>ЖИРНЫЙ</b>");
    const QString longHtml = QStringLiteral("<img src=\"file:///etc/passwd\"> ") + QString(60, u'Ш');
    dir_->exec(QStringLiteral("UPDATE FIRM SET NAME = ") + TestDirectory::quoted(shortHtml) +
               QStringLiteral(" WHERE ID = 1"));
    dir_->exec(QStringLiteral("UPDATE FIRM SET NAME = ") + TestDirectory::quoted(longHtml) +
               QStringLiteral(" WHERE ID = 2"));
    query_->run();
    ListGrid grid;
    grid.setListModel(model_.get());
    grid.resize(300, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.nameAt(1), shortHtml);
    QCOMPARE(grid.nameAt(2), longHtml);
    QVERIFY(!model_->index(toQtRow(2), 0).data(Qt::ToolTipRole).isValid());
    auto hover = [&grid](int row) {
        const QPoint at = grid.visualRect(grid.listModel()->index(toQtRow(row), 0)).center();
        QHelpEvent help(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid.viewport(), &help);
    };
    hover(1); // fits: no tool tip
    QVERIFY(!QToolTip::isVisible());
    hover(2);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), plainToolTip(longHtml));
    QVERIFY(QToolTip::text().contains(QStringLiteral("&lt;img src=")));
    QVERIFY(!QToolTip::text().contains(QStringLiteral("<img")));
    QToolTip::hideText();
}


QObject* newTestListGrid() { return new TestListGrid; }

void TestListGrid::firstRowsThenTheWholeList() {
    // A list of 60 rows shown from its first 10; the whole result then comes without a reset,
    // also when the file changed meanwhile and the whole counts more or fewer rows.
    ListGrid grid;
    grid.setListModel(model_.get());
    QMenu popup;
    popup.addAction(QStringLiteral("Копировать в буфер"));
    grid.setPopupMenu(&popup);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QAbstractItemModelTester tester(model_.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(model_.get(), &QAbstractItemModel::modelReset);
    for (const int counted : {60, 70, 50}) {
        query_->setAfterOpen([this, counted](vg::data::Query&) { model_->reload(counted); });
        query_->setRowLimit(10);
        query_->run();
        QCOMPARE(grid.rowCount(), counted);
        QVERIFY(model_->isRead(10));
        QVERIFY(!model_->isRead(11));
        QCOMPARE(grid.nameAt(11), QString());
        QCOMPARE(grid.keyAt(11), 0);
        QVERIFY(!model_->hasPage(12));
        // Nothing to copy or bookmark on a row not read: its popup does not open.
        for (const int row : {40, 5}) {
            grid.setCurrentRow(row);
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                                   grid.viewport()->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(grid.viewport(), &menu);
            QCOMPARE(popup.isVisible(), row == 5);
            popup.hide();
        }
        grid.setCurrentRow(45);
        resets.clear();

        query_->setAfterOpen([this](vg::data::Query&) { model_->fillIn(); });
        query_->setRowLimit(0);
        query_->run();
        QCOMPARE(resets.size(), 0);
        QCOMPARE(grid.rowCount(), 60);
        QCOMPARE(grid.currentRow(), 45);
        QVERIFY(model_->isRead(60));
        QCOMPARE(grid.nameAt(45), QStringLiteral("ФИРМА 45"));
        QCOMPARE(grid.keyAt(45), 45);
        QVERIFY(model_->hasPage(45));
    }
}

namespace {
// Counts the cells whose place is asked for.
class CountingGrid : public ListGrid {
public:
    mutable int asked = 0;
    QRect visualRect(const QModelIndex& index) const override {
        ++asked;
        return ListGrid::visualRect(index);
    }
};
} // namespace

void TestListGrid::arrivingRowsAreNotVisitedOneByOne() {
    // The whole list arriving changes every row at once; the window's thread looks at the rows
    // in view, not at each of a million.
    CountingGrid grid;
    grid.setListModel(model_.get());
    grid.resize(300, 150);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    query_->setAfterOpen([this](vg::data::Query&) { model_->reload(60); });
    query_->setRowLimit(10);
    query_->run();
    query_->setAfterOpen([this](vg::data::Query&) { model_->fillIn(); });
    query_->setRowLimit(0);
    grid.asked = 0;
    query_->run();
    QVERIFY2(grid.asked < 20, qPrintable(QString::number(grid.asked)));
    QCOMPARE(grid.nameAt(60), QString(100, u'Я'));
}

void TestListGrid::rowOfKeyOnSortedAndUnsortedLists() {
    // Namesakes, a name longer than the column and names out of the engine's order (BLOB
    // sorts after every text) are all found; a key not in the list is not.
    dir_->exec(QStringLiteral("INSERT INTO FIRM (ID, NAME) VALUES (61, 'ФИРМА 07'), (62, 'ФИРМА 07'), "
                              "(63, CAST('АААА' AS BLOB))"));
    dir_->exec(QStringLiteral("INSERT INTO FIRM (ID, NAME) VALUES (64, '") + QString(120, u'Я') + QStringLiteral("')"));
    query_->run();
    auto nameOf = [this](qint64 id) {
        vg::data::Query q(dir_->base());
        q.setSql(QStringLiteral("SELECT NAME FROM FIRM WHERE ID = %1").arg(id));
        q.run();
        return q.rawAt(1, 0).toByteArray();
    };
    for (const qint64 id : {1, 7, 61, 62, 60, 64, 63, 59}) {
        int expected = 0;
        for (int row = 1; row <= model_->rows() && !expected; ++row)
            expected = model_->cellInteger(row, 1) == id ? row : 0;
        QVERIFY(expected > 0);
        QCOMPARE(model_->rowOfKey(id, nameOf(id)), expected);
    }
    QCOMPARE(model_->rowOfKey(99, vg::data::toCp1251(QStringLiteral("ФИРМА 07"))), 0);
    QCOMPARE(model_->rowOfKey(7, {}), 7); // no name known: the whole list is looked at
}

#include "test_listgrid.moc"
