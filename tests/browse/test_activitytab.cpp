#include "browse/activitytab.h"
#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "browse/listmodel.h"
#include "browse/searchbar.h"
#include "browse/typeahead.h"
#include "data/connection.h"
#include "data/query.h"
#include "directory.h"
#include "tabfixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QSplitter>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QScopeGuard>
#include <QtTest>

using namespace vg::browse;


// The rubric tab: the rubric list and its search, the firms of the chosen rubric and their
// reduced card.
class TestActivityTab : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstLoadFollowsTheTimer();
    void rubricFirmsAndEmptyRubric();
    void searchStates();
    void emptySearchAndCancel();
    void searchStoppedOrSuperseded();
    void workerFailuresComeBySignal();
    void searchMatchesTheStatement_data();
    void searchMatchesTheStatement();
    void windowLiveWhileTheWorkersRun();
    void writerOnTheFileDelaysTheList();
    void reducedCard();
    void keys();
    void firmsGetTheWidthTheRubricsDoNotNeed();

private:
    QStringList firmNames() const {
        QStringList names;
        for (int row = 1; row <= tab_->firmGrid()->rowCount(); ++row)
            names << tab_->firmGrid()->nameAt(row);
        return names;
    }
    QLabel* label(const char* name) const { return tab_->findChild<QLabel*>(QLatin1String(name)); }
    void chooseRubric(int row) {
        tab_->rubricGrid()->setCurrentRow(row);
        tab_->readActivity();
    }
    // Until the search and the firms it brings have arrived.
    void settle() {
        QTRY_VERIFY_WITH_TIMEOUT(!tab_->searchRunning() && !tab_->firmsLoading(), 30000);
    }
    void search(const QString& text) {
        tab_->searchBar()->edit()->setText(text);
        tab_->searchButtonClick();
        settle();
    }

    std::unique_ptr<TestDirectory> dir_;
    TypeAheadState typeAhead_;
    std::unique_ptr<ActivityTab> tab_;
};

void TestActivityTab::init() {
    dir_ = std::make_unique<TestDirectory>();
    QVERIFY(dir_->ok());
    addSampleFirms(*dir_);
    tab_ = std::make_unique<ActivityTab>(dir_->base(), typeAhead_);
    tab_->resize(900, 600);
    tab_->openLists();
    tab_->show();
    QApplication::setActiveWindow(tab_.get());
    QVERIFY(QTest::qWaitForWindowActive(tab_.get()));
}

void TestActivityTab::cleanup() {
    tab_.reset();
    dir_.reset();
}

void TestActivityTab::firstLoadFollowsTheTimer() {
    QCOMPARE(tab_->rubricModel()->nameHeader(), QStringLiteral("Виды деятельности (4)"));
    QCOMPARE(tab_->firmGrid()->rowCount(), 0); // no rubric chosen yet
    QSignalSpy chosen(tab_.get(), &ActivityTab::rubricChosen);
    QSignalSpy built(tab_.get(), &ActivityTab::cardBuilt);
    tab_->switchOnRubricTimer(); // as at start-up, before the tab was ever shown
    QTRY_COMPARE(tab_->firmGrid()->rowCount(), 2);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).toLongLong(), 1);
    QCOMPARE(built.size(), 1); // the card of the first firm, at once
    QCOMPARE(built.at(0).at(0).toLongLong(), 1);

    // Scrolling the rubrics costs one load per timer run, for the row reached.
    tab_->rubricGrid()->setFocus();
    QTest::keyClick(tab_->rubricGrid(), Qt::Key_Down);
    QTest::keyClick(tab_->rubricGrid(), Qt::Key_Down);
    QTRY_COMPARE(chosen.size(), 2);
    QCOMPARE(chosen.last().at(0).toLongLong(), 4);
    QTest::qWait(300);
    QCOMPARE(chosen.size(), 2);
}

void TestActivityTab::rubricFirmsAndEmptyRubric() {
    QSignalSpy changed(tab_.get(), &ActivityTab::listChanged);
    chooseRubric(1);
    // АЛЬФА has two addresses under the rubric and is listed once.
    QCOMPARE(firmNames(), (QStringList{"АЛЬФА", "БЕТА"}));
    QCOMPARE(tab_->firmModel()->nameHeader(), QStringLiteral("Наименование предприятия (2)"));
    QCOMPARE(tab_->firmGrid()->keyAt(1), 1);
    QCOMPARE(changed.size(), 1);

    chooseRubric(4);
    QVERIFY(!tab_->firmGrid()->isEnabled());
    QVERIFY(label("Label_No_Firms")->isVisible());
    QCOMPARE(label("Label_No_Firms")->text(), QStringLiteral("Фирм с выбранной рубрикой не найдено!"));
    QCOMPARE(tab_->firmModel()->nameHeader(), QStringLiteral("Наименование предприятия (0)"));
    QCOMPARE(tab_->infoTree()->topLevelItemCount(), 0);
    QCOMPARE(changed.size(), 2);

    // Another rubric with a firm on the same row number rebuilds the card.
    QSignalSpy built(tab_.get(), &ActivityTab::cardBuilt);
    chooseRubric(2);
    QVERIFY(tab_->firmGrid()->isEnabled());
    QVERIFY(!label("Label_No_Firms")->isVisible());
    QCOMPARE(firmNames(), (QStringList{"100% КАЧЕСТВО", "АЛЬФА"}));
    chooseRubric(3);
    QCOMPARE(firmNames(), QStringList{"АЛЬФА"});
    QCOMPARE(built.size(), 2);
    QCOMPARE(built.last().at(0).toLongLong(), 1);
}

void TestActivityTab::searchStates() {
    chooseRubric(1);
    QSignalSpy chosen(tab_.get(), &ActivityTab::rubricChosen);
    search(QStringLiteral("АН"));
    QCOMPARE(tab_->rubricGrid()->rowCount(), 1);
    QCOMPARE(tab_->rubricGrid()->nameAt(1), QStringLiteral("БАНКИ"));
    QCOMPARE(tab_->rubricModel()->nameHeader(), QStringLiteral("Виды деятельности (1)"));
    QCOMPARE(tab_->searchBar()->button()->text(), QStringLiteral("Отменить"));
    QVERIFY(!tab_->searchBar()->edit()->isEnabled());
    QVERIFY(tab_->activitySearchActive());
    // The firms of the found rubric come at once, not after the timer.
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(firmNames(), (QStringList{"100% КАЧЕСТВО", "АЛЬФА"}));
    QVERIFY(tab_->rubricGrid()->hasFocus());

    // Esc in the list cancels: the full list, the text kept, the firms reloaded for row 1
    // although row 1 was loaded before.
    QTest::keyClick(tab_->rubricGrid(), Qt::Key_Escape);
    settle();
    QCOMPARE(tab_->rubricGrid()->rowCount(), 4);
    QCOMPARE(tab_->rubricModel()->nameHeader(), QStringLiteral("Виды деятельности (4)"));
    QCOMPARE(tab_->searchBar()->edit()->text(), QStringLiteral("АН"));
    QVERIFY(tab_->searchBar()->edit()->isEnabled());
    QVERIFY(!tab_->activitySearchActive());
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(firmNames(), (QStringList{"АЛЬФА", "БЕТА"}));
    QVERIFY(tab_->rubricGrid()->hasFocus());
    // Esc on the full list does nothing.
    QTest::keyClick(tab_->rubricGrid(), Qt::Key_Escape);
    QCOMPARE(chosen.size(), 2);

    // A quote matches itself, "_" is a wildcard.
    search(QStringLiteral("К_ФЕ"));
    QCOMPARE(tab_->rubricGrid()->nameAt(1), QStringLiteral("КАФЕ"));
    tab_->searchButtonClick(); // cancel
    settle();

    // A quote finds the rubric that holds it and no other; letters of any case match.
    dir_->rubric(6, QStringLiteral("Товары д'ома"));
    dir_->rubric(7, QStringLiteral("ТОВАРЫ ДОМА"));
    search(QStringLiteral("Д'О"));
    QCOMPARE(tab_->rubricGrid()->rowCount(), 1);
    QCOMPARE(tab_->rubricGrid()->nameAt(1), QStringLiteral("Товары д'ома"));
}

void TestActivityTab::emptySearchAndCancel() {
    chooseRubric(1);
    search(QStringLiteral("ЯЯ'"));
    QVERIFY(!tab_->rubricGrid()->isEnabled());
    QVERIFY(label("Label_Nothing_Activity")->isVisible());
    QCOMPARE(tab_->rubricModel()->nameHeader(), QStringLiteral("Виды деятельности (0)"));
    QCOMPARE(tab_->infoTree()->topLevelItemCount(), 0);
    QVERIFY(!tab_->activitySearchActive());
    QVERIFY(tab_->activitySearchEmpty());
    QVERIFY(!tab_->searchBar()->edit()->isEnabled());
    QVERIFY(!tab_->searchBar()->clearButton()->isEnabled());
    // When the timer fires, the empty list reads as rubric 0: the firm list empties.
    QTRY_VERIFY(!tab_->firmGrid()->isEnabled());
    QCOMPARE(tab_->firmGrid()->rowCount(), 0);

    tab_->searchBar()->button()->setFocus();
    QTest::keyClick(tab_->searchBar()->button(), Qt::Key_Escape);
    settle();
    QVERIFY(tab_->rubricGrid()->isEnabled());
    QVERIFY(!label("Label_Nothing_Activity")->isVisible());
    QCOMPARE(firmNames(), (QStringList{"АЛЬФА", "БЕТА"}));
    QVERIFY(tab_->searchBar()->edit()->hasFocus());
    QVERIFY(!tab_->activitySearchEmpty());
}

void TestActivityTab::searchStoppedOrSuperseded() {
    chooseRubric(1);
    SearchBar* bar = tab_->searchBar();
    QSignalSpy chosen(tab_.get(), &ActivityTab::rubricChosen);
    // Stopped before its result is shown: Esc in the box, Esc in the list, the button's
    // cancel face. The full list stays, ready for the next search.
    const auto stops = std::vector<std::function<void()>>{
        [&] { QTest::keyClick(bar->edit(), Qt::Key_Escape); },
        [&] { QTest::keyClick(tab_->rubricGrid(), Qt::Key_Escape); },
        [&] { bar->button()->click(); }};
    for (const auto& stop : stops) {
        bar->edit()->setFocus();
        bar->edit()->setText(QStringLiteral("АН"));
        tab_->runSearch();
        QVERIFY(tab_->searchRunning());
        QCOMPARE(bar->button()->text(), QStringLiteral("Отменить"));
        stop();
        QVERIFY(!tab_->searchRunning());
        settle();
        QCOMPARE(tab_->rubricGrid()->rowCount(), 4);
        QCOMPARE(tab_->rubricModel()->nameHeader(), QStringLiteral("Виды деятельности (4)"));
        QCOMPARE(bar->button()->text(), QStringLiteral("Искать"));
        QVERIFY(bar->button()->isEnabled());
        QVERIFY(bar->edit()->isEnabled());
        QVERIFY(tab_->rubricGrid()->isEnabled());
        QVERIFY(!tab_->activitySearchActive());
        QCOMPARE(firmNames(), (QStringList{"АЛЬФА", "БЕТА"}));
    }
    QCOMPARE(chosen.size(), 0);

    // Superseded: Enter on a newer text while the first runs; only the newer one is shown.
    bar->edit()->setFocus();
    bar->edit()->setText(QStringLiteral("АН"));
    tab_->runSearch();
    bar->edit()->setText(QStringLiteral("К_ФЕ"));
    QTest::keyClick(bar->edit(), Qt::Key_Return);
    settle();
    QCOMPARE(tab_->rubricGrid()->rowCount(), 1);
    QCOMPARE(tab_->rubricGrid()->nameAt(1), QStringLiteral("КАФЕ"));
    QVERIFY(tab_->activitySearchActive());
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(firmNames(), QStringList{"АЛЬФА"});
    // The cancel shows the full list the search put aside.
    tab_->cancelSearch();
    settle();
    QCOMPARE(tab_->rubricGrid()->rowCount(), 4);
    QCOMPARE(firmNames(), (QStringList{"АЛЬФА", "БЕТА"}));

    // A rubric change superseded by a newer one: only the newer rubric's firms are shown.
    QSignalSpy changed(tab_.get(), &ActivityTab::listChanged);
    tab_->rubricGrid()->setCurrentRow(2);
    tab_->readActivityLater();
    tab_->rubricGrid()->setCurrentRow(3);
    tab_->readActivityLater();
    settle();
    QCOMPARE(firmNames(), QStringList{"АЛЬФА"});
    QCOMPARE(changed.size(), 1);
    // A caller that reads the firm list at once (adding the rubric to a bookmark) waits for
    // the rubric's firms in flight.
    tab_->rubricGrid()->setCurrentRow(1);
    tab_->readActivityLater();
    QVERIFY(tab_->firmsLoading());
    tab_->readActivity();
    QVERIFY(!tab_->firmsLoading());
    QCOMPARE(firmNames(), (QStringList{"АЛЬФА", "БЕТА"}));
    QCOMPARE(changed.size(), 2);
}

void TestActivityTab::workerFailuresComeBySignal() {
    chooseRubric(1);
    QCOMPARE(tab_->firmGrid()->rowCount(), 2);
    QSignalSpy failed(tab_.get(), &ActivityTab::failed);
    QSignalSpy changed(tab_.get(), &ActivityTab::listChanged);

    // The firms of a rubric: the list is left closed, its card empty, and nothing is thrown.
    dir_->exec(QStringLiteral("DROP TABLE ADDRESS_ACTIVITY"));
    chooseRubric(2);
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed[0][0].toString().contains(QStringLiteral("ADDRESS_ACTIVITY")));
    QCOMPARE(tab_->firmGrid()->rowCount(), 0);
    QCOMPARE(tab_->infoTree()->topLevelItemCount(), 0);
    QCOMPARE(changed.size(), 1);

    // The rubric search: the list stays as it was and the bar can search again.
    dir_->exec(QStringLiteral("DROP TABLE ACTIVITY"));
    search(QStringLiteral("А"));
    QCOMPARE(failed.size(), 2);
    QVERIFY(failed[1][0].toString().contains(QStringLiteral("ACTIVITY")));
    QCOMPARE(tab_->rubricGrid()->rowCount(), 4);
    QCOMPARE(tab_->searchBar()->button()->text(), QStringLiteral("Искать"));
    QVERIFY(tab_->searchBar()->edit()->isEnabled());
    QCOMPARE(tab_->state(), ListState::Full);
}

void TestActivityTab::searchMatchesTheStatement_data() {
    QTest::addColumn<QString>("text");
    for (const char* text : {"АН", "А", "а", "К_ФЕ", "%", "_", "'", "Д'О", "Ё", "ЁЛ", "ЯЯЯ"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

void TestActivityTab::searchMatchesTheStatement() {
    // The list shows what the statement on the tab's own connection returns, in its order.
    QFETCH(QString, text);
    dir_->rubric(6, QStringLiteral("Товары д'ома"));
    dir_->rubric(7, QStringLiteral("ЁЛКИ"));
    dir_->rubric(8, QStringLiteral("ШКОЛЫ 100%"));
    vg::data::Query reference(dir_->base());
    reference.setSql(QStringLiteral("SELECT ID, NAME, PARENT_ID FROM ACTIVITY Where name like :NAME Order by name asc"));
    reference.setParam(QStringLiteral("NAME"), u'%' + text + u'%');
    reference.run();
    QList<qint64> expected, shown;
    for (int row = 1; row <= reference.rowCount(); ++row)
        expected << reference.integerAt(row, 0);
    search(text);
    if (!tab_->activitySearchEmpty())
        for (int row = 1; row <= tab_->rubricGrid()->rowCount(); ++row)
            shown << tab_->rubricGrid()->keyAt(row);
    QCOMPARE(shown, expected);
    QCOMPARE(tab_->rubricModel()->nameHeader(), ActivityTab::rubricHeader(int(expected.size())));
}

void TestActivityTab::windowLiveWhileTheWorkersRun() {
    chooseRubric(1);
    holdWorkers(dir_->base());
    workerHeld = true;
    const auto release = qScopeGuard([] { workerHeld = false; });

    SearchBar* bar = tab_->searchBar();
    bar->edit()->setText(QStringLiteral("АН"));
    QTest::mouseClick(bar->button(), Qt::LeftButton);
    bool fired = false;
    QTimer::singleShot(20, this, [&] { fired = true; });
    QTRY_VERIFY(fired); // the event loop runs while the statement is held
    QVERIFY(tab_->searchRunning());
    QCOMPARE(tab_->rubricGrid()->rowCount(), 4); // the list stays as it was meanwhile
    QVERIFY(tab_->rubricGrid()->isEnabled());
    // The cancel face stops it.
    QTest::mouseClick(bar->button(), Qt::LeftButton);
    QVERIFY(!tab_->searchRunning());
    QCOMPARE(bar->button()->text(), QStringLiteral("Искать"));

    // A rubric change: the firms shown stay until the new rubric's arrive.
    tab_->rubricGrid()->setCurrentRow(2);
    tab_->readActivityLater();
    QTimer::singleShot(20, this, [&] { fired = false; });
    QTRY_VERIFY(!fired);
    QVERIFY(tab_->firmsLoading());
    QCOMPARE(firmNames(), (QStringList{"АЛЬФА", "БЕТА"}));
    QVERIFY(tab_->firmGrid()->isEnabled());

    workerHeld = false;
    settle();
    QCOMPARE(firmNames(), (QStringList{"100% КАЧЕСТВО", "АЛЬФА"}));
    QCOMPARE(tab_->firmModel()->nameHeader(), QStringLiteral("Наименование предприятия (2)"));
    QCOMPARE(tab_->rubricGrid()->rowCount(), 4); // the stopped search never arrives
    QVERIFY(tab_->infoTree()->topLevelItemCount() > 0);
}

void TestActivityTab::writerOnTheFileDelaysTheList() {
    // Another connection writing to the file (as the banners' counters do) holds the readers
    // off until it commits: the rubric's firms wait for it rather than fail.
    chooseRubric(1);
    vg::data::Connection writer(QStringLiteral("Writer"));
    writer.setDatabaseFile(dir_->base().databaseFile());
    writer.setEngine(dir_->base().sharedEngine());
    vg::data::Query lock(writer);
    lock.setSql(QStringLiteral("BEGIN EXCLUSIVE"));
    lock.run();
    tab_->rubricGrid()->setCurrentRow(2);
    tab_->readActivityLater();
    QTimer::singleShot(300, this, [&] {
        lock.setSql(QStringLiteral("COMMIT"));
        lock.run();
    });
    settle();
    QCOMPARE(firmNames(), (QStringList{"100% КАЧЕСТВО", "АЛЬФА"}));
}

void TestActivityTab::reducedCard() {
    chooseRubric(2); // 100% КАЧЕСТВО, АЛЬФА
    CardTree* info = tab_->infoTree();
    // House number 0 is written in this card.
    QCOMPARE(info->topLevelItem(0)->text(0), QStringLiteral("Вестград, Северное шоссе, 0"));
    QSignalSpy built(tab_.get(), &ActivityTab::cardBuilt);
    tab_->firmGrid()->setCurrentRow(2);
    QCOMPARE(built.size(), 1);
    QCOMPARE(info->topLevelItemCount(), 8); // full name, 2 addresses, e-mail, 2 web, ownership, note
    QCOMPARE(info->topLevelItem(1)->childCount(), 2);
    QCOMPARE(CardTree::linkOf(info->topLevelItem(3)), QStringLiteral("mailto:info@alfa.ru"));
    // Selecting a node changes nothing; the same row again builds nothing.
    info->setCurrentItem(info->topLevelItem(2));
    tab_->firmSelectionChanged();
    QCOMPARE(built.size(), 1);
    const QRect row2 = tab_->firmGrid()->visualRect(tab_->firmModel()->index(toQtRow(2), 0));
    QTest::mouseClick(tab_->firmGrid()->viewport(), Qt::LeftButton, Qt::NoModifier, row2.center());
    QCOMPARE(built.size(), 1);
    QTest::mouseClick(tab_->firmGrid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tab_->firmGrid()->visualRect(tab_->firmModel()->index(toQtRow(1), 0)).center());
    QCOMPARE(built.size(), 2);
}

void TestActivityTab::keys() {
    chooseRubric(1);
    ListGrid* firms = tab_->firmGrid();
    firms->setFocus();
    QSignalSpy built(tab_.get(), &ActivityTab::cardBuilt);
    // Enter and Esc do nothing in the firm list.
    QTest::keyClick(firms, Qt::Key_Return);
    QTest::keyClick(firms, Qt::Key_Escape);
    QVERIFY(firms->hasFocus());
    // Down builds the next card at once.
    QTest::keyClick(firms, Qt::Key_Down);
    QCOMPARE(firms->currentRow(), 2);
    QCOMPARE(built.size(), 1);
    QCOMPARE(built.last().at(0).toLongLong(), 2);
    // Type-ahead in the firm list builds the card at once too.
    typeText(firms, QStringLiteral("А"));
    QCOMPARE(firms->currentRow(), 1);
    QCOMPARE(built.size(), 2);
    QVERIFY(tab_->findChild<QWidget*>(QStringLiteral("Panel_Firms_Activity_For_Label"))->isVisible());

    // Enter in the rubric list goes to the search box.
    tab_->rubricGrid()->setFocus();
    QTest::keyClick(tab_->rubricGrid(), Qt::Key_Return);
    QVERIFY(tab_->searchBar()->edit()->hasFocus());
    // A navigation key on a middle row empties the card at once; the reload brings it back.
    tab_->rubricGrid()->setFocus();
    chooseRubric(2);
    QVERIFY(tab_->infoTree()->topLevelItemCount() > 0);
    QTest::keyClick(tab_->rubricGrid(), Qt::Key_Down);
    QCOMPARE(tab_->infoTree()->topLevelItemCount(), 0);
    QTRY_COMPARE(tab_->lastActivityRow(), 3);
    QVERIFY(tab_->infoTree()->topLevelItemCount() > 0);
    // On the first row it stays.
    chooseRubric(1);
    QTest::keyClick(tab_->rubricGrid(), Qt::Key_Up);
    QVERIFY(tab_->infoTree()->topLevelItemCount() > 0);
}

void TestActivityTab::firmsGetTheWidthTheRubricsDoNotNeed() {
    // As the main window does: the tab is split while hidden, its rubric pane as wide as the
    // banner, before it ever had its real width.
    ActivityTab tab(dir_->base(), typeAhead_);
    tab.frame().splitter()->widget(0)->setMinimumWidth(460);
    tab.frame().splitter()->setSizes({460, 1});
    tab.resize(1000, 600);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    QTRY_COMPARE(tab.frame().splitter()->sizes().at(0), 460);
    QVERIFY(tab.frame().splitter()->sizes().at(1) > 500);
    // The card's caption has its icon in the room its leading blanks leave.
    auto* box = tab.findChild<QGroupBox*>(QStringLiteral("Group_Info_Activity_Firms"));
    auto* icon = tab.findChild<QLabel*>(QStringLiteral("Image_Group_Info_Activity_Firms"));
    QVERIFY(box && icon);
    QVERIFY(icon->isVisible());
    QVERIFY(!icon->pixmap().isNull());
    QVERIFY(icon->geometry().top() >= 0 && icon->geometry().bottom() < box->fontMetrics().height() + 8);
    QVERIFY(icon->geometry().right() < box->fontMetrics().horizontalAdvance(QStringLiteral("         ")) + 16);
}

#include "test_activitytab.moc"
QObject* newTestActivityTab() { return new TestActivityTab; }
