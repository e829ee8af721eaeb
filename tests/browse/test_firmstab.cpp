#include "tabfixture.h"

#include "data/dberror.h"
#include "data/query.h"
#include "map/gisviewer.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>

#include <sys/stat.h>

using namespace vg::browse;
using namespace Qt::StringLiterals;

namespace {

constexpr int kLongList = 300;

// Firms whose IDs run against their names, namesakes among them, sorted by the letter
// that starts them; one statement, as one by one they take seconds.
void addLongList(TestDirectory& d) {
    const QString letters = QStringLiteral("АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЭЮЯ");
    QStringList rows;
    for (int i = 1; i <= kLongList; ++i) {
        const QString name = letters[i % letters.size()] + QStringLiteral(" ФИРМА %1").arg(i % 97);
        rows << QStringLiteral("(%1, %2, '%3')").arg(kLongList + 1 - i).arg(TestDirectory::quoted(name),
                                                                       i % 5 == 0 ? "True" : "False");
    }
    d.exec(QStringLiteral("INSERT INTO FIRM (ID, NAME, HTML_BOOL) VALUES ") + rows.join(u','));
    // An address each, so that every card has a node.
    d.exec(QStringLiteral("INSERT INTO ADDRESS (ID, FIRM_ID, STREET_ID, BUILDING_NUMBER, CITY_ID) "
                          "SELECT ID, ID, 0, 1, 1 FROM FIRM"));
}

// The list as the engine orders it: IDs and names.
std::pair<QList<qint64>, QStringList> sortedFirms(TestDirectory& d, const QString& where = {}) {
    vg::data::Query q(d.base());
    q.setSql(QStringLiteral("SELECT ID, NAME FROM FIRM ") + where + QStringLiteral(" ORDER BY NAME"));
    q.run();
    std::pair<QList<qint64>, QStringList> list;
    for (int r = 1; r <= q.rowCount(); ++r) {
        list.first << q.integerAt(r, 0);
        list.second << q.textAt(r, 1);
    }
    return list;
}

QList<qint64> shownIds(const ListGrid& grid) {
    QList<qint64> ids;
    for (int r = 1; r <= grid.rowCount(); ++r)
        ids << grid.keyAt(r);
    return ids;
}

} // namespace

// The firm list and its quick search: the three states, what the search matches, the
// controls of each state.
class TestFirmsTab : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsOnTheFullList();
    void searchFinds_data();
    void searchFinds();
    void searchResultState();
    void listKeysCopyAndOpenThePopup_data();
    void listKeysCopyAndOpenThePopup();
    void emptyResultAndEscBack();
    void cancelShowsTheKeptList();
    void searchStoppedOrSuperseded();
    void searchMatchesTheStatement_data();
    void searchMatchesTheStatement();
    void blanksStartNothing();
    void editRules();
    void progressBarOverTheList();
    void bannerClickOpensFirm();
    void hoverTakesTheFocusBackFromTheMap();
    void emptyResultEmptiesTheWholeCardPane();
    void hostilePageShowsWithoutHanging_data();
    void hostilePageShowsWithoutHanging();
    void nothingLabelFollowsTheList();
    void failingSearchKeepsTheListConsistent();
    void advancedSearchResultStates();
    void longListShowsItsFirstScreenThenTheRest();
    void bannerClickWhileTheListIsRead();
    void searchAndCancelWhileTheListIsRead();
    void tabGoesWhileTheListIsRead();
    void readFailingPastTheFirstScreen();
    void theComingCardIsWrittenBeforeTheRestIsRead();

private:
    // The long list, reopened so that its first five rows come at once and the rest later.
    void openLongList();

    std::unique_ptr<FirmsTabFixture> f_;
};

void TestFirmsTab::init() {
    f_ = std::make_unique<FirmsTabFixture>();
    QVERIFY(f_->open());
}

void TestFirmsTab::cleanup() { f_.reset(); }

void TestFirmsTab::startsOnTheFullList() {
    QCOMPARE(f_->grid()->rowCount(), kSampleFirms);
    QCOMPARE(f_->header(), QStringLiteral("Наименование предприятия (9)"));
    QCOMPARE(f_->bar()->button()->text(), QStringLiteral("Искать"));
    QVERIFY(!f_->bar()->button()->isEnabled());
    QVERIFY(f_->bar()->edit()->isEnabled());
    QCOMPARE(f_->grid()->nameAt(2), QStringLiteral("АЛЬФА"));
    // Icons mark the firms with an extra page.
    QVERIFY(f_->tab->model()->hasPage(2));
    QVERIFY(!f_->tab->model()->hasPage(4));
    QVERIFY(!f_->tab->findChild<QLabel*>(QStringLiteral("Label_Nothing"))->isVisible());
    QVERIFY(!f_->pages()->isTabVisible(2));
}

void TestFirmsTab::searchFinds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("fragment") << "ЛЬФ" << QStringList{"АЛЬФА"};
    QTest::newRow("single quote") << "Д'А" << QStringList{"Д'АРТАНЬЯН"};
    QTest::newRow("percent as typed") << "100%" << QStringList{"100% КАЧЕСТВО"};
    QTest::newRow("percent as wildcard") << "А%А" << QStringList{"АЛЬФА", "ГАММА", "Д'АРТАНЬЯН"};
    QTest::newRow("underscore as wildcard") << "Б_К" << QStringList{"БУК"};
    QTest::newRow("note text") << "ЧАЯ И" << QStringList{"ГАММА"};
    QTest::newRow("note in ordinary case") << "ВЫХОДНЫХ" << QStringList{"АЛЬФА"};
    QTest::newRow("Ё finds Е") << "ЁЖ" << QStringList{"ЕЖИК"};
}

void TestFirmsTab::searchFinds() {
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    f_->search(text);
    QStringList found;
    for (int row = 1; row <= f_->grid()->rowCount(); ++row)
        found << f_->grid()->nameAt(row);
    QCOMPARE(found, names);
    QCOMPARE(f_->header(), FirmsTab::listHeader(int(names.size())));
}

void TestFirmsTab::searchResultState() {
    // Room for the bookmark items; the third one follows the search state.
    f_->tab->popupMenu()->addAction(QStringLiteral("Добавить в избранное"));
    QAction* addAll = f_->tab->popupMenu()->addAction(QStringLiteral("Добавить всё в избранное"));
    f_->tab->setAddAllAction(addAll);
    QSignalSpy built(f_->tab.get(), &FirmsTab::cardBuilt);
    f_->tab->switchOnCardTimer();
    QTRY_COMPARE(built.size(), 1);
    QCOMPARE(built.last().at(0).toLongLong(), 4); // row 1: "100% КАЧЕСТВО"

    typeText(f_->bar()->edit(), QStringLiteral("б"));
    QVERIFY(f_->bar()->button()->isEnabled());
    QTest::keyClick(f_->bar()->edit(), Qt::Key_Return);
    // АЛЬФА by its note "Работаем без выходных", then БАРС, БЕТА, БУК.
    QTRY_VERIFY(!f_->tab->searchRunning());
    QCOMPARE(f_->grid()->rowCount(), 4);
    QCOMPARE(f_->bar()->button()->text(), QStringLiteral("Отменить"));
    QVERIFY(!f_->bar()->edit()->isEnabled());
    QVERIFY(!f_->bar()->clearButton()->isEnabled());
    QVERIFY(f_->tab->firmSearchActive());
    QVERIFY(addAll->isEnabled());
    QVERIFY(f_->grid()->popupAllowed());
    QVERIFY(f_->grid()->hasFocus());
    // The card follows the first row of the result, although it is row 1 again.
    QTRY_COMPARE(built.size(), 2);
    QCOMPARE(built.last().at(0).toLongLong(), 1);

    // Esc in the list cancels the search.
    QTest::keyClick(f_->grid(), Qt::Key_Escape);
    QCOMPARE(f_->grid()->rowCount(), kSampleFirms);
    QCOMPARE(f_->header(), QStringLiteral("Наименование предприятия (9)"));
    QCOMPARE(f_->bar()->button()->text(), QStringLiteral("Искать"));
    QVERIFY(f_->bar()->edit()->isEnabled());
    QVERIFY(f_->bar()->button()->isEnabled()); // the text is kept
    QCOMPARE(f_->bar()->edit()->text(), QStringLiteral("Б"));
    QVERIFY(!f_->tab->firmSearchActive());
    QVERIFY(!addAll->isEnabled());
    QVERIFY(f_->grid()->hasFocus());
    QVERIFY(f_->tab->model()->hasPage(2)); // icons rebuilt for the full list
    QTRY_COMPARE(built.size(), 3);
    QCOMPARE(built.last().at(0).toLongLong(), 4);
}

void TestFirmsTab::listKeysCopyAndOpenThePopup_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("popupAllowed");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("menuOpens");
    QTest::newRow("Ctrl+C copies") << int(Qt::Key_C) << int(Qt::ControlModifier) << true << 1 << false;
    QTest::newRow("Ctrl+C on an empty result") << int(Qt::Key_C) << int(Qt::ControlModifier) << false << 0 << false;
    QTest::newRow("Shift+F10 opens the pop-up") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true << 0 << true;
    QTest::newRow("Shift+F10 on an empty result") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << false << 0 << false;
    QTest::newRow("F10 alone") << int(Qt::Key_F10) << 0 << true << 0 << false;
}

void TestFirmsTab::listKeysCopyAndOpenThePopup() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, popupAllowed);
    QFETCH(int, copies);
    QFETCH(bool, menuOpens);
    f_->grid()->setFocus();
    f_->grid()->setPopupAllowed(popupAllowed);
    QMenu* popup = f_->tab->popupMenu();
    auto* copy = popup->findChild<QAction*>(QStringLiteral("Copy"));
    QVERIFY(copy);
    QCOMPARE(copy->shortcut(), QKeySequence(QKeySequence::Copy)); // the menu shows the keys
    QSignalSpy copied(f_->tab.get(), &FirmsTab::copyRequested);
    const QString typed = f_->tab->findChild<QLabel*>(QStringLiteral("Label_First_Keys"))->text();
    QTest::keyClick(f_->grid(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(copied.size(), copies);
    QCOMPARE(popup->isVisible(), menuOpens);
    if (menuOpens)
        QCOMPARE(popup->activeAction(), copy); // Enter acts at once
    popup->hide();
    // The keys never reach the type-ahead.
    QCOMPARE(f_->tab->findChild<QLabel*>(QStringLiteral("Label_First_Keys"))->text(), typed);
    // The Menu key's own pop-up selects its first item too.
    if (popupAllowed) {
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(f_->grid(), &menuKey);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->activeAction(), copy);
        popup->hide();
    }
}

void TestFirmsTab::emptyResultAndEscBack() {
    f_->cardOf(2);
    QVERIFY(f_->tab->infoTree()->topLevelItemCount() > 0);
    QSignalSpy cleared(f_->tab.get(), &FirmsTab::mapAddressesCleared);
    f_->search(QStringLiteral("ЯЯЯ"));
    auto* nothing = f_->tab->findChild<QLabel*>(QStringLiteral("Label_Nothing"));
    QVERIFY(nothing->isVisible());
    QCOMPARE(nothing->text(), QStringLiteral("По данному запросу ничего не найдено!"));
    QVERIFY(!f_->grid()->isEnabled());
    QCOMPARE(f_->header(), QStringLiteral("Наименование предприятия (0)"));
    QCOMPARE(f_->bar()->button()->text(), QStringLiteral("Отменить"));
    QVERIFY(!f_->bar()->edit()->isEnabled());
    QVERIFY(!f_->grid()->popupAllowed());
    QCOMPARE(f_->tab->infoTree()->topLevelItemCount(), 0);
    QCOMPARE(f_->rubrics()->topLevelItemCount(), 0);
    QVERIFY(f_->tab->firmSearchEmpty());
    QVERIFY(!f_->tab->firmSearchActive());
    QCOMPARE(cleared.size(), 1);
    QVERIFY(f_->tab->mapAddresses().isEmpty());

    // Esc on the cancel button: back to the full list, the focus in the search box.
    f_->bar()->button()->setFocus();
    QTest::keyClick(f_->bar()->button(), Qt::Key_Escape);
    QCOMPARE(f_->grid()->rowCount(), kSampleFirms);
    QVERIFY(f_->grid()->isEnabled());
    QVERIFY(!nothing->isVisible());
    QVERIFY(!f_->tab->firmSearchEmpty());
    QVERIFY(f_->bar()->edit()->hasFocus());
    QTRY_VERIFY(f_->tab->infoTree()->topLevelItemCount() > 0);
}

void TestFirmsTab::cancelShowsTheKeptList() {
    // The rows come back as they were shown: a firm added behind the list does not appear,
    // which it would if the cancel read the table again.
    const QStringList found{QStringLiteral("ЛЬФ"), QStringLiteral("ЯЯЯ")};
    for (int i = 0; i < found.size(); ++i) {
        f_->search(found[i]);
        f_->dir.exec(QStringLiteral("INSERT INTO FIRM (ID, NAME, HTML_BOOL) VALUES (%1, 'NEW', 0)")
                         .arg(100 + i));
        f_->tab->cancelSearch();
        QCOMPARE(f_->grid()->rowCount(), kSampleFirms);
        QCOMPARE(f_->header(), QStringLiteral("Наименование предприятия (9)"));
        QCOMPARE(f_->grid()->nameAt(2), QStringLiteral("АЛЬФА"));
        QVERIFY(f_->tab->model()->hasPage(2));
        QCOMPARE(f_->bar()->button()->text(), QStringLiteral("Искать"));
        QVERIFY(f_->bar()->edit()->isEnabled());
        QVERIFY(f_->grid()->isEnabled());
    }
    // A new start reads the table.
    f_->tab->openList();
    QCOMPARE(f_->grid()->rowCount(), kSampleFirms + 2);
}

void TestFirmsTab::searchStoppedOrSuperseded() {
    QSignalSpy done(f_->tab.get(), &FirmsTab::searchDone);
    auto* progress = f_->tab->findChild<QProgressBar*>(QStringLiteral("Progress_For_Grid"));
    // Stopped before its result is shown: Esc in the box, then Esc in the list, then the
    // button's cancel face. The full list stays, ready for the next search.
    const auto stops = std::vector<std::function<void()>>{
        [&] { QTest::keyClick(f_->bar()->edit(), Qt::Key_Escape); },
        [&] { QTest::keyClick(f_->grid(), Qt::Key_Escape); },
        [&] { f_->bar()->button()->click(); }};
    for (const auto& stop : stops) {
        f_->bar()->edit()->setFocus();
        f_->bar()->edit()->setText(QStringLiteral("ЛЬФ"));
        f_->tab->runSearch();
        QVERIFY(f_->tab->searchRunning());
        QCOMPARE(f_->bar()->button()->text(), QStringLiteral("Отменить"));
        QVERIFY(progress->isVisible());
        stop();
        QVERIFY(!f_->tab->searchRunning());
        QCOMPARE(f_->grid()->rowCount(), kSampleFirms);
        QCOMPARE(f_->header(), QStringLiteral("Наименование предприятия (9)"));
        QCOMPARE(f_->bar()->button()->text(), QStringLiteral("Искать"));
        QVERIFY(f_->bar()->button()->isEnabled());
        QVERIFY(f_->bar()->edit()->isEnabled());
        QVERIFY(!progress->isVisible());
        QVERIFY(!f_->tab->firmSearchActive());
    }
    // Superseded: Enter on a newer text while the first runs; only the newer one is shown.
    f_->bar()->edit()->setFocus();
    f_->bar()->edit()->setText(QStringLiteral("ЛЬФ"));
    f_->tab->runSearch();
    f_->bar()->edit()->setText(QStringLiteral("Б_К"));
    QTest::keyClick(f_->bar()->edit(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!f_->tab->searchRunning(), 30000);
    QCOMPARE(done.size(), 1);
    QCOMPARE(f_->grid()->rowCount(), 1);
    QCOMPARE(f_->grid()->nameAt(1), QStringLiteral("БУК"));
    QVERIFY(f_->tab->firmSearchActive());
    // The search kept the full list as it was before either search.
    f_->tab->cancelSearch();
    QCOMPARE(f_->grid()->rowCount(), kSampleFirms);
    QCOMPARE(done.size(), 1);
}

void TestFirmsTab::searchMatchesTheStatement_data() {
    QTest::addColumn<QString>("text");
    for (const char* text : {"ЛЬФ", "А", "B", "o", "100%", "%", "_", "Б_К", "'", "Д'А", "Ё", "ЁЖ",
                             "ВЫХОДНЫХ", "ЯЯЯ"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

void TestFirmsTab::searchMatchesTheStatement() {
    // The list shows what the statement on the list's own connection returns, in its order.
    QFETCH(QString, text);
    vg::data::Query reference(f_->dir.base());
    reference.setSql(QStringLiteral(
        "SELECT FIRM.ID From FIRM LEFT OUTER JOIN NOTE ON (FIRM.NOTE_ID=NOTE.id) "
        "Where FIRM.name like :NAME Or NOTE.Name Like :NAME Order by FIRM.name asc"));
    f_->search(text);
    reference.setParam(QStringLiteral("NAME"), u'%' + f_->bar()->edit()->text() + u'%');
    reference.run();
    QList<qint64> shown, expected;
    for (int row = 1; row <= reference.rowCount(); ++row)
        expected << reference.integerAt(row, 0);
    if (!f_->tab->firmSearchEmpty())
        for (int row = 1; row <= f_->grid()->rowCount(); ++row)
            shown << f_->grid()->keyAt(row);
    QCOMPARE(shown, expected);
    QCOMPARE(f_->header(), FirmsTab::listHeader(int(expected.size())));
}

void TestFirmsTab::blanksStartNothing() {
    QSignalSpy changed(f_->tab.get(), &FirmsTab::listChanged);
    f_->bar()->edit()->setFocus();
    QTest::keyClicks(f_->bar()->edit(), QStringLiteral("   "));
    QVERIFY(!f_->bar()->button()->isEnabled());
    QTest::keyClick(f_->bar()->edit(), Qt::Key_Return);
    QCOMPARE(f_->grid()->rowCount(), kSampleFirms);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(f_->bar()->button()->text(), QStringLiteral("Искать"));
}

void TestFirmsTab::editRules() {
    FramedEdit* edit = f_->bar()->edit();
    edit->setFocus();
    QCOMPARE(edit->frameColour(), FramedEdit::focusedColour());
    typeText(edit, QStringLiteral("ромашка и сыновья ltd ★"));
    QCOMPARE(edit->text(), QStringLiteral("РОМАШКА И СЫНОВЬЯ LTD")); // 21 characters, capitals
    f_->grid()->setFocus();
    QCOMPARE(edit->frameColour(), FramedEdit::idleColour());
    // The clear icon empties the box, focuses it, and the button goes off with the text.
    QTest::mouseClick(f_->bar()->clearButton(), Qt::LeftButton);
    QCOMPARE(edit->text(), QString());
    QVERIFY(edit->hasFocus());
    QVERIFY(!f_->bar()->button()->isEnabled());
}

void TestFirmsTab::progressBarOverTheList() {
    auto* bar = f_->tab->findChild<QProgressBar*>(QStringLiteral("Progress_For_Grid"));
    QVERIFY(bar && bar->parentWidget() == f_->grid());
    f_->tab->progress();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->value(), 20);
    QCOMPARE(bar->y(), int(std::lround(f_->grid()->height() / 2.0)) - 10);
    QCOMPARE(bar->x(), int(std::lround(f_->grid()->width() / 2.0)) - 70);
    f_->tab->progressSmall();
    QCOMPARE(bar->value(), 25);
    f_->tab->progressDone();
    QVERIFY(!bar->isVisible());
    QCOMPARE(bar->value(), 0);
    // A search leaves it hidden and back at 0.
    f_->search(QStringLiteral("А"));
    QVERIFY(!bar->isVisible());
    QCOMPARE(bar->value(), 0);
}

void TestFirmsTab::bannerClickOpensFirm() {
    QSignalSpy built(f_->tab.get(), &FirmsTab::cardBuilt);
    f_->search(QStringLiteral("АЛЬ"));
    QVERIFY(f_->tab->openFirmById(6)); // ДЕЛЬТА is not in the result: the search is cancelled
    QVERIFY(!f_->tab->firmSearchActive());
    QCOMPARE(f_->grid()->rowCount(), kSampleFirms);
    QCOMPARE(f_->grid()->currentRow(), 8);
    QTRY_VERIFY(!built.isEmpty() && built.last().at(0).toLongLong() == 6);
    QVERIFY(!f_->tab->openFirmById(12345));
    QCOMPARE(f_->grid()->currentRow(), 8);
    // Also from an empty result.
    f_->search(QStringLiteral("ЯЯЯ"));
    QVERIFY(f_->tab->openFirmById(2));
    QVERIFY(f_->grid()->isEnabled());
    QCOMPARE(f_->grid()->nameAt(f_->grid()->currentRow()), QStringLiteral("БЕТА"));
}

void TestFirmsTab::hoverTakesTheFocusBackFromTheMap() {
    auto* viewer = new vg::map::GisViewer(f_->mapPage());
    auto* streets = new QComboBox(f_->mapPage());
    streets->setEditable(true);
    f_->mapPage()->layout()->addWidget(streets);
    f_->mapPage()->layout()->addWidget(viewer);
    f_->pages()->setCurrentWidget(f_->mapPage());
    QCOMPARE(f_->cardTimer()->interval(), 250);
    viewer->setFocus();
    QTRY_VERIFY(viewer->hasFocus());
    QSignalSpy restore(f_->tab.get(), &FirmsTab::restoreMapFrame);
    QTest::mouseMove(f_->grid()->viewport(), QPoint(20, 10));
    QTRY_VERIFY(f_->grid()->hasFocus());
    QCOMPARE(restore.size(), 1);
    // The street box on the map page keeps its focus: the user is typing there.
    streets->setFocus();
    QTRY_VERIFY(streets->hasFocus());
    QTest::mouseMove(f_->grid()->viewport(), QPoint(30, 30));
    QTest::mouseMove(f_->grid()->viewport(), QPoint(40, 40));
    QVERIFY(streets->hasFocus());
    // Focus elsewhere than the map: the list leaves it alone.
    f_->bar()->edit()->setFocus();
    QTest::mouseMove(f_->grid()->viewport(), QPoint(30, 30));
    QVERIFY(f_->bar()->edit()->hasFocus());
    QCOMPARE(restore.size(), 1);
    f_->pages()->setCurrentIndex(0);
    QCOMPARE(f_->cardTimer()->interval(), 100);
}

void TestFirmsTab::emptyResultEmptiesTheWholeCardPane() {
    auto* browser = f_->tab->findChild<QTextBrowser*>(QStringLiteral("Web_Browser"));
    auto* noHtml = f_->tab->findChild<QLabel*>(QStringLiteral("No_HTML"));
    f_->cardOf(2); // АЛЬФА and its extra page
    QCOMPARE(f_->pages()->currentIndex(), 2);
    QVERIFY(browser->isVisible());
    f_->search(QStringLiteral("ЯЯЯ"));
    QCOMPARE(f_->tab->infoTree()->topLevelItemCount(), 0);
    QCOMPARE(f_->rubrics()->topLevelItemCount(), 0);
    QCOMPARE(f_->pages()->currentIndex(), 0);
    QVERIFY(browser->isHidden());
    QVERIFY(browser->toPlainText().isEmpty());
    QVERIFY(!noHtml->isHidden());
}

void TestFirmsTab::hostilePageShowsWithoutHanging_data() {
    QTest::addColumn<QString>("page");    // what Html/alfa.html becomes: "device" or a page text
    QTest::addColumn<QString>("shown");   // text the browser must show, empty: an empty page
    QTest::newRow("a picture that is a device")
        << "<p>до</p><img src=\"zero.png\"><p>после</p>" << "после";
    QTest::newRow("a picture that is a pipe")
        << "<p>до</p><img src=\"pipe.png\"><p>после</p>" << "после";
    QTest::newRow("a picture by its absolute path")
        << "<p>до</p><img src=\"/dev/zero\"><p>после</p>" << "после";
    QTest::newRow("the page itself a device") << "device" << "";
}

// Read whole, any of these would never end or take all memory.
void TestFirmsTab::hostilePageShowsWithoutHanging() {
    QFETCH(QString, page);
    QFETCH(QString, shown);
    const QString html = f_->dir.dir() + u"/Html/"_s;
    QVERIFY(QFile::link(u"/dev/zero"_s, html + u"zero.png"_s));
    QCOMPARE(::mkfifo(QFile::encodeName(html + u"pipe.png"_s).constData(), 0600), 0);
    QFile::remove(html + u"alfa.html"_s);
    if (page == u"device"_s)
        QVERIFY(QFile::link(u"/dev/zero"_s, html + u"alfa.html"_s));
    else
        f_->dir.writeFile(u"Html/alfa.html"_s, page.toUtf8().prepend("<meta charset=\"utf-8\">"));
    f_->cardOf(2);
    auto* browser = f_->tab->findChild<QTextBrowser*>(QStringLiteral("Web_Browser"));
    QVERIFY(browser);
    if (shown.isEmpty())
        QVERIFY(browser->toPlainText().trimmed().isEmpty());
    else
        QVERIFY2(browser->toPlainText().contains(shown), qPrintable(browser->toPlainText()));
}

void TestFirmsTab::nothingLabelFollowsTheList() {
    auto* label = f_->tab->findChild<QLabel*>(QStringLiteral("Label_Nothing"));
    f_->search(QStringLiteral("ЯЯЯ"));
    QVERIFY(label->isVisible());
    QCOMPARE(label->width(), f_->grid()->width());
    const int before = f_->grid()->width();
    f_->tab->resize(f_->tab->width() + 300, f_->tab->height());
    QTRY_VERIFY(f_->grid()->width() > before);
    QTRY_COMPARE(label->width(), f_->grid()->width());
    QCOMPARE(label->y(), f_->grid()->horizontalHeader()->height() + 4);
}

void TestFirmsTab::failingSearchKeepsTheListConsistent() {
    f_->dir.exec(QStringLiteral("DROP TABLE NOTE"));
    auto* bar = f_->tab->findChild<QProgressBar*>(QStringLiteral("Progress_For_Grid"));
    f_->bar()->edit()->setText(QStringLiteral("А"));
    QSignalSpy failed(f_->tab.get(), &FirmsTab::searchError);
    f_->tab->searchButtonClick();
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY(failed[0][0].toString().contains(QStringLiteral("NOTE")));
    QVERIFY(!bar->isVisible());
    QCOMPARE(f_->grid()->rowCount(), 0);
    QCOMPARE(f_->bar()->button()->text(), QStringLiteral("Искать"));
    QVERIFY(f_->bar()->edit()->isEnabled());
}

void TestFirmsTab::advancedSearchResultStates() {
    // The search dialog opens the list's query with its own statement, then hands over.
    QSignalSpy built(f_->tab.get(), &FirmsTab::cardBuilt);
    vg::data::Query& q = f_->tab->queryMain();
    q.setSql(QStringLiteral("SELECT ID, NAME, HTML_BOOL FROM FIRM WHERE ID IN (2, 3) ORDER BY NAME"));
    q.run();
    f_->tab->setSkipFirmBanner(true);
    f_->tab->showAdvancedSearchResult();
    QCOMPARE(f_->grid()->rowCount(), 2);
    QCOMPARE(f_->header(), QStringLiteral("Наименование предприятия (2)"));
    QVERIFY(f_->tab->firmSearchActive());
    QCOMPARE(f_->bar()->button()->text(), QStringLiteral("Отменить"));
    QVERIFY(f_->bar()->button()->isEnabled());
    QVERIFY(!f_->bar()->edit()->isEnabled());
    QTRY_COMPARE(built.size(), 1);
    QVERIFY(!f_->tab->skipFirmBanner());

    q.setSql(QStringLiteral("SELECT ID, NAME, HTML_BOOL FROM FIRM WHERE ID = 0"));
    q.run();
    f_->tab->showAdvancedSearchResult();
    QVERIFY(!f_->grid()->isEnabled());
    QVERIFY(f_->tab->findChild<QLabel*>(QStringLiteral("Label_Nothing"))->isVisible());
    QCOMPARE(f_->header(), QStringLiteral("Наименование предприятия (0)"));
    QCOMPARE(f_->tab->infoTree()->topLevelItemCount(), 0);
    QVERIFY(f_->bar()->button()->hasFocus());
    // The same cancel brings the full list back.
    QTest::keyClick(f_->bar()->button(), Qt::Key_Escape);
    QCOMPARE(f_->grid()->rowCount(), kSampleFirms);
    QVERIFY(!f_->tab->firmSearchActive());
    QVERIFY(f_->bar()->edit()->hasFocus());
}

void TestFirmsTab::openLongList() {
    f_ = std::make_unique<FirmsTabFixture>();
    QVERIFY(f_->open(addLongList));
    f_->tab->setFirstScreenRows(5);
    f_->tab->openList(); // no event runs before the test looks: the rest is still on its way
    QVERIFY(f_->tab->listLoading());
}

void TestFirmsTab::longListShowsItsFirstScreenThenTheRest() {
    openLongList();
    const auto [ids, names] = sortedFirms(f_->dir);
    QSignalSpy loaded(f_->tab.get(), &FirmsTab::listLoaded);
    QSignalSpy built(f_->tab.get(), &FirmsTab::cardBuilt);
    QSignalSpy resets(f_->tab->model(), &QAbstractItemModel::modelReset);
    QAbstractItemModelTester tester(f_->tab->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The count is the whole list's from the start; the rows past the first screen are empty.
    QCOMPARE(f_->grid()->rowCount(), kLongList);
    QCOMPARE(f_->header(), QStringLiteral("Наименование предприятия (300)"));
    QCOMPARE(f_->grid()->nameAt(5), names[4]);
    QVERIFY(f_->grid()->nameAt(6).isEmpty());
    QCOMPARE(f_->grid()->keyAt(6), 0);
    QCOMPARE(f_->grid()->currentRow(), 1);
    // The last row is not read yet: the card of row 1 does not stay beside it.
    f_->cardOf(1);
    QVERIFY(f_->tab->infoTree()->topLevelItemCount() > 0);
    QTest::keyClick(f_->grid(), Qt::Key_End);
    QCOMPARE(f_->grid()->currentRow(), kLongList);
    f_->tab->readFirm();
    QCOMPARE(f_->tab->infoTree()->topLevelItemCount(), 0);
    built.clear();

    // The rest arrives without a reset: the row, the scroll and the header stay.
    const int scroll = f_->grid()->verticalScrollBar()->value();
    QTRY_VERIFY_WITH_TIMEOUT(!f_->tab->listLoading(), 30000);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(f_->grid()->currentRow(), kLongList);
    QCOMPARE(f_->grid()->verticalScrollBar()->value(), scroll);
    QCOMPARE(f_->header(), QStringLiteral("Наименование предприятия (300)"));
    QCOMPARE(shownIds(*f_->grid()), ids);
    QCOMPARE(f_->grid()->nameAt(kLongList), names.last());
    for (int row = 1; row <= kLongList; ++row) // a page for every fifth firm of the statement
        QCOMPARE(f_->tab->model()->hasPage(row), (kLongList + 1 - ids[row - 1]) % 5 == 0);
    // Now read, the row gets its card.
    QTRY_VERIFY(!built.isEmpty());
    QCOMPARE(built.last().at(0).toLongLong(), ids.last());
    QVERIFY(f_->tab->infoTree()->topLevelItemCount() > 0);

    // A row limit set on the list caps the count and the rest alike.
    f_->tab->queryMain().setRowLimit(50);
    f_->tab->openList();
    QVERIFY(f_->tab->listLoading());
    QCOMPARE(f_->grid()->rowCount(), 50);
    QCOMPARE(f_->header(), QStringLiteral("Наименование предприятия (50)"));
    QTRY_VERIFY_WITH_TIMEOUT(!f_->tab->listLoading(), 30000);
    QCOMPARE(shownIds(*f_->grid()), ids.mid(0, 50));
}

void TestFirmsTab::bannerClickWhileTheListIsRead() {
    openLongList();
    const QList<qint64> ids = sortedFirms(f_->dir).first;
    QSignalSpy built(f_->tab.get(), &FirmsTab::cardBuilt);
    // A firm of the first screen is selected at once, one past it when the rest arrives, one
    // that does not exist never.
    QVERIFY(f_->tab->openFirmById(ids[2]));
    QCOMPARE(f_->grid()->currentRow(), 3);
    QVERIFY(!f_->tab->openFirmById(kLongList + 50));
    QVERIFY(f_->tab->openFirmById(ids[200]));
    QCOMPARE(f_->grid()->currentRow(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(!f_->tab->listLoading(), 30000);
    QCOMPARE(f_->grid()->currentRow(), 201);
    QTRY_VERIFY(!built.isEmpty() && built.last().at(0).toLongLong() == ids[200]);
    // The whole list read, namesakes included: each firm on its own row.
    for (int row : {1, 2, 97, 150, 299, kLongList}) {
        QVERIFY(f_->tab->openFirmById(ids[row - 1]));
        QCOMPARE(f_->grid()->currentRow(), row);
    }
    // Names stored as BLOB sort after every text: such a list is still searched right.
    f_->dir.exec(QStringLiteral("UPDATE FIRM SET NAME = CAST(NAME AS BLOB) WHERE ID % 7 = 0"));
    f_->tab->openList();
    QTRY_VERIFY_WITH_TIMEOUT(!f_->tab->listLoading(), 30000);
    const QList<qint64> shown = shownIds(*f_->grid());
    for (qint64 id : {qint64(7), qint64(8), qint64(kLongList)}) {
        QVERIFY(f_->tab->showFirmInList(id));
        QCOMPARE(f_->grid()->currentRow(), shown.indexOf(id) + 1);
    }
}

void TestFirmsTab::searchAndCancelWhileTheListIsRead() {
    // A result handed over before the rest arrived; the cancel then shows the first screen
    // again and the rest fills in.
    openLongList();
    const QList<qint64> ids = sortedFirms(f_->dir).first;
    vg::data::Query& q = f_->tab->queryMain();
    f_->tab->keepFullList();
    q.setSql(QStringLiteral("SELECT ID, NAME, HTML_BOOL FROM FIRM WHERE ID IN (2, 3) ORDER BY NAME"));
    q.run();
    f_->tab->showAdvancedSearchResult();
    QVERIFY(!f_->tab->listLoading());
    QCOMPARE(f_->grid()->rowCount(), 2);
    f_->tab->cancelSearch();
    QVERIFY(f_->tab->listLoading());
    QCOMPARE(f_->grid()->rowCount(), kLongList);
    QCOMPARE(f_->header(), QStringLiteral("Наименование предприятия (300)"));
    QVERIFY(!f_->tab->firmSearchActive());
    QVERIFY(f_->bar()->edit()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!f_->tab->listLoading(), 30000);
    QCOMPARE(shownIds(*f_->grid()), ids);

    // A quick search typed while the list is read reaches its states as on a read list; the
    // cancel then shows the whole list, whichever of the two arrived first.
    const auto withYa = sortedFirms(f_->dir, QStringLiteral("WHERE NAME LIKE '%Я%'"));
    for (const QString& text : {QStringLiteral("Я"), QStringLiteral("ЯЯЯ")}) {
        f_->tab->openList();
        QVERIFY(f_->tab->listLoading());
        f_->search(text);
        if (text == QStringLiteral("Я")) {
            QVERIFY(f_->tab->firmSearchActive());
            QCOMPARE(shownIds(*f_->grid()), withYa.first);
            QCOMPARE(f_->header(), FirmsTab::listHeader(int(withYa.first.size())));
            QVERIFY(f_->grid()->hasFocus());
        } else {
            QVERIFY(f_->tab->firmSearchEmpty());
            QVERIFY(!f_->grid()->isEnabled());
            QCOMPARE(f_->header(), QStringLiteral("Наименование предприятия (0)"));
            QVERIFY(f_->bar()->button()->hasFocus());
        }
        f_->tab->cancelSearch();
        QCOMPARE(f_->grid()->rowCount(), kLongList);
        QCOMPARE(f_->header(), QStringLiteral("Наименование предприятия (300)"));
        QTRY_VERIFY_WITH_TIMEOUT(!f_->tab->listLoading(), 30000);
        QCOMPARE(shownIds(*f_->grid()), ids);
    }
}

void TestFirmsTab::tabGoesWhileTheListIsRead() {
    // The workers are joined and nothing reaches the tab after it went: with the rest on its
    // way, a search running, keys and a firm waiting for the rest.
    for (int variant = 0; variant < 3; ++variant) {
        openLongList();
        if (variant >= 1) {
            f_->bar()->edit()->setText(QStringLiteral("ФИРМА"));
            f_->tab->runSearch();
        }
        if (variant == 2) {
            typeText(f_->grid(), QStringLiteral("Я"));
            QVERIFY(f_->tab->openFirmById(1));
        }
        f_.reset();
        QTest::qWait(20);
    }
}

void TestFirmsTab::readFailingPastTheFirstScreen() {
    // A directory whose rows past the first ones fail to read (as a damaged file would):
    // the first screen shows, then the list is closed as a failed statement leaves it and
    // the engine's message goes on. The view keeps every column, so that the first row's
    // card, built meanwhile on a slow machine, reads as usual.
    f_ = std::make_unique<FirmsTabFixture>();
    QVERIFY(f_->open(addLongList));
    // The list's own reading holds the file until it ends; on a slow machine it is still on.
    QTRY_VERIFY_WITH_TIMEOUT(!f_->tab->listLoading(), 30000);
    f_->dir.exec(QStringLiteral("ALTER TABLE FIRM RENAME TO FIRM_ROWS"));
    f_->dir.exec(QStringLiteral("CREATE VIEW FIRM AS SELECT ID, NAME, CASE WHEN NAME > 'Г' THEN "
                                "abs(-9223372036854775807 - 1) ELSE HTML_BOOL END AS HTML_BOOL, HTML_PATH, PRIVATE_ID, "
                                "NOTE_ID, NOTE FROM FIRM_ROWS"));
    QSignalSpy failed(f_->tab.get(), &FirmsTab::searchError);
    f_->tab->setFirstScreenRows(5);
    f_->tab->openList();
    QVERIFY(f_->tab->listLoading());
    QCOMPARE(f_->grid()->rowCount(), kLongList);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 30000);
    QVERIFY(failed[0][0].toString().contains(QStringLiteral("overflow")));
    QVERIFY(!f_->tab->listLoading());
    QCOMPARE(f_->grid()->rowCount(), 0);
    QCOMPARE(f_->header(), QStringLiteral("Наименование предприятия (0)"));
    QCOMPARE(f_->tab->infoTree()->topLevelItemCount(), 0);
}

void TestFirmsTab::theComingCardIsWrittenBeforeTheRestIsRead() {
    // While the worker reads, the directory cannot be written; a card's banner counts its show
    // there, so the rest of the list is read only after the coming card is built.
    openLongList();
    QStringList order;
    bool written = false;
    connect(f_->tab.get(), &FirmsTab::cardBuilt, f_->tab.get(), [&] {
        order << QStringLiteral("card");
        try {
            f_->dir.exec(QStringLiteral("UPDATE Banners_Tab SET COUNTER = COUNTER + 1"));
            written = true;
        } catch (const vg::data::DbError&) {
        }
    });
    connect(f_->tab.get(), &FirmsTab::listLoaded, f_->tab.get(), [&] { order << QStringLiteral("rest"); });
    f_->grid()->setCurrentRow(2); // the card timer runs
    QTRY_VERIFY_WITH_TIMEOUT(!f_->tab->listLoading(), 30000);
    QCOMPARE(order, QStringList({QStringLiteral("card"), QStringLiteral("rest")}));
    QVERIFY(written);
}

#include "test_firmstab.moc"
QObject* newTestFirmsTab() { return new TestFirmsTab; }
