/*
 * Runs the whole main window over a fixture and checks the bookmarks from two sides: what the
 * widgets show and what the tables Favore_Tab and Favore_Firms hold. A test first prepares rows
 * with f.exec() or addEntries(), then makes a Start, which opens the window with its dialogs
 * replaced by recorders, and then clicks, triggers menu actions or sends keys. Rows written behind
 * the window's back after that are seen when the tab next reads its list. Each test that needs a
 * database has its own Fixture, so the tests do not build on one another's data.
 */
#include "app/mainwindow.h"
#include "app/vgapplication.h"

#include "banners/bannerrotation.h"

#include "browse/activitytab.h"
#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "browse/listmodel.h"
#include "browse/searchbar.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/query.h"
#include "favourites/bookmarkdialog.h"
#include "favourites/bookmarkmenus.h"
#include "favourites/favorittab.h"
#include "favourites/favourites.h"
#include "favourites/firmadder.h"
#include "favourites/statusdisplay.h"
#include "support/fixture.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <unistd.h>

using vg::app::MainWindow;
using vg::favourites::AddOperation;
using vg::favourites::BookmarkDialog;
using vg::favourites::FavoritTab;
using vg::testsupport::Fixture;

namespace {

// The database with Favore_Tab and Favore_Firms. Calls of f.exec() without this argument below
// write firms, addresses and rubrics instead.
constexpr auto User = Fixture::Db::User;

// A started and shown main window over a fixture; dialogs and error boxes only record what
// they would show.
struct Start {
    // Only `ok` tells whether the window came up, as a constructor cannot fail a test by itself;
    // tests check it before they touch any widget.
    MainWindow window;
    QStringList errors;
    QStringList boxes; // the texts of the handlers' error boxes
    bool ok = false;

    explicit Start(const Fixture& f) : window(f.path()) {
        // The sink is static and shared by the whole process. It ignores its argument and records
        // the text of the box as the user would have read it.
        vg::app::VgApplication::setErrorSink([this](const QString&) { boxes << vg::app::VgApplication::lastBoxText(); });
        // Must come before create(), whose own errors are reported through these functions. The
        // first one records, the other two do nothing, so no modal dialog can stop the test.
        window.setDialogs({[this](QWidget*, const QString& d) { errors << d; }, [](QWidget*, const QString&) {},
                           [](QDialog&) {}});
        ok = window.create();
        if (ok) {
            window.show();
            // Checks of isVisible() and hasFocus() need a window that is really on the screen, not
            // just one for which show() was called.
            ok = QTest::qWaitForWindowExposed(&window);
        }
    }
    // The sink holds a pointer to this object, so it has to be taken out before the object goes.
    ~Start() { vg::app::VgApplication::setErrorSink({}); }
    // A copy would leave the sink and the dialog functions pointing at the first object.
    Start(const Start&) = delete;
    Start& operator=(const Start&) = delete;
    vg::favourites::Favourites& fav() { return *window.favourites(); }
    FavoritTab* tab() { return fav().tab(); }
    vg::browse::ListGrid* grid() { return tab()->grid(); }
    QComboBox* combo() { return tab()->combo(); }
    QMenu* sub(AddOperation op) { return fav().menus().subMenu(op); }
    // Finds the action by its object name, such as "N8" for bookmark 8, and gives null when the
    // submenu has none. Ask for it anew after bookmarks were created or deleted, because the items
    // change with them.
    QAction* item(AddOperation op, qint64 bookmark) {
        return sub(op)->findChild<QAction*>(QStringLiteral("N%1").arg(bookmark));
    }
    QStringList subCaptions(AddOperation op) {
        QStringList names;
        for (QAction* a : sub(op)->actions())
            names << a->data().toString();
        // The bookmark's name is taken from the action's data, which holds it as stored,
        // apostrophes included.
        return names;
    }
    QStringList comboTexts() {
        QStringList names;
        for (int i = 0; i < combo()->count(); ++i)
            names << combo()->itemText(i);
        return names;
    }
    QLabel* statusLabel(vg::favourites::StatusKind kind) { return fav().status().label(kind); }
    QWidget* statusPanel(vg::favourites::StatusKind kind) { return fav().status().panel(kind); }
    // Creates a bookmark through the add dialog.
    void createBookmark(const QString& typed) {
        tab()->addButton()->click();
        BookmarkDialog* d = fav().addDialog();
        QTRY_VERIFY(d->isVisible());
        // Replaces the whole text at once and so does not go through the handling of single keys.
        d->nameEdit()->setText(typed);
        d->addButton()->click();
    }
};

QString userValue(const Fixture& f, const QString& sql) { return f.value(sql, User); }

// Counts the rows of the table, including those whose firm no longer exists. The list on the tab
// can therefore be shorter than this number.
int entries(const Fixture& f, qint64 bookmark) {
    return userValue(f, QStringLiteral("SELECT COUNT(*) FROM Favore_Firms WHERE Favore_ID = %1").arg(bookmark))
        .toInt();
}

// Reads over a connection of its own, so it can be called before a window exists. The order is the
// database's order by name. Fewer than n IDs come back if there are fewer firms.
QList<qint64> firstFirms(const Fixture& f, int n) {
    vg::data::Connection c;
    c.setEngineFile(f.engineFile());
    c.setDatabaseFile(f.dataFile());
    vg::data::Query q(c);
    q.setSql(QStringLiteral("SELECT ID FROM FIRM ORDER BY NAME LIMIT %1").arg(n));
    q.run();
    QList<qint64> ids;
    // Rows count from 1, columns from 0.
    for (int r = 1; r <= q.rowCount(); ++r)
        ids << q.integerAt(r, 0);
    return ids;
}

// Writes the rows straight into the table, past the program's check for duplicates. A window that
// is already open shows them once its list is read again.
void addEntries(const Fixture& f, qint64 bookmark, const QList<qint64>& firms) {
    QStringList sql;
    for (qint64 id : firms)
        sql << QStringLiteral("INSERT INTO Favore_Firms (FIRM_ID, FAVORE_ID) VALUES (%1, %2)").arg(id).arg(bookmark);
    f.exec(sql.join(u';'), User);
}

// Three firms only a search for "ЩЩЩ" finds.
void addSearchFirms(const Fixture& f) {
    // By name they are listed as 9102, 9101, 9103 ("два", "один", "три"), which is not the order
    // of their IDs. Tests about the order of adding depend on this.
    f.exec(QStringLiteral("INSERT INTO FIRM (ID, NAME, HTML_BOOL, PRIVATE_ID, NOTE_ID) VALUES (9101, 'ЩЩЩ один', 'False', 0, 0);"
                          "INSERT INTO FIRM (ID, NAME, HTML_BOOL, PRIVATE_ID, NOTE_ID) VALUES (9102, 'ЩЩЩ два', 'False', 0, 0);"
                          "INSERT INTO FIRM (ID, NAME, HTML_BOOL, PRIVATE_ID, NOTE_ID) VALUES (9103, 'ЩЩЩ три', 'False', 0, 0)"));
}

// Gives 0 if the key is not listed; rows start at 1, so 0 cannot be mistaken for a row.
int rowOfKey(vg::browse::ListGrid* grid, qint64 key) {
    for (int r = 1; r <= grid->rowCount(); ++r)
        if (grid->keyAt(r) == key)
            return r;
    return 0;
}

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name without the ending.
// Those two pairs call plain functions and need no window.
class TestFavourites : public QObject {
    Q_OBJECT
private slots:
    void defaultBookmarkOnly();
    void bookmarkIdsAndDeletion();
    void deletionSelectsTheDefaultByItsId();
    void withoutTheDefaultBookmarkNothingIsSelected();
    void namesTrimmedUniqueAndQuoted();
    void selectorAscendingMenusDescending();
    void dialogsCloseUnchangedOnEscape();
    void clearKeepsTheBookmark();
    void addSelectedFirm();
    void addSameFirmToTwoBookmarks();
    void addAllListedFirms();
    void addAllEnabledFollowsSearchAcrossRebuild();
    void addRubric();
    void addRubricFirm();
    void removalKeepsThePlace();
    void removingTheOnlyFirm();
    void goneFirmIsNeitherListedNorCounted();
    void favouritesCard();
    void typeAheadAndKeys();
    void dialogsPauseTheBanner();
    void statusPanelPlace_data();
    void statusPanelPlace();
    void statusKeptFor2200msAfterTheLastAdd();
    void userFileWithoutTables();
    void errorMidwayKeepsTheRowsBefore();
    void lockedUserFile();
    void readOnlyUserFile();
    void bookmarkItemIds_data();
    void bookmarkItemIds();
};

// The state with nothing but bookmark 0: it cannot be deleted, and there is nothing in it to
// clear. Each of the four submenus offers just this one bookmark.
void TestFavourites::defaultBookmarkOnly() {
    Fixture f;
    Start s(f);
    QVERIFY(s.ok);
    QCOMPARE(s.comboTexts(), QStringList{QStringLiteral("По умолчанию")});
    QCOMPARE(s.combo()->currentText(), QStringLiteral("По умолчанию"));
    // The selector carries the bookmark's ID as item data; the tests tell bookmarks with similar
    // names apart by it.
    QCOMPARE(s.combo()->currentData().toString(), QStringLiteral("0"));
    QVERIFY(!s.tab()->removeButton()->isEnabled());
    QVERIFY(!s.tab()->clearButton()->isEnabled());
    QVERIFY(s.tab()->addButton()->isEnabled());
    for (auto op : {AddOperation::SelectedFirm, AddOperation::AllListed, AddOperation::Rubric,
                    AddOperation::SelectedRubricFirm}) {
        QCOMPARE(s.sub(op)->actions().size(), 1);
        QCOMPARE(s.sub(op)->actions().first()->objectName(), QStringLiteral("N0"));
    }
    // Places and captions in the three menus; "Копировать в буфер" stays first.
    const QList<QAction*> main = s.window.firmsTab()->popupMenu()->actions();
    QCOMPARE(main.size(), 3);
    QCOMPARE(main[0]->text(), QStringLiteral("Копировать в буфер"));
    QCOMPARE(main[1]->text(), QStringLiteral("Добавить в избранное"));
    QCOMPARE(main[2]->text(), QStringLiteral("Добавить всё в избранное"));
    // Without a finished search there is no result list to add, so the item is there but disabled.
    QVERIFY(!main[2]->isEnabled());
    QCOMPARE(s.window.activityTab()->rubricMenu()->actions().first()->text(),
             QStringLiteral("Добавить рубрику в избранное"));
    QCOMPARE(s.window.activityTab()->firmMenu()->actions().at(1)->text(), QStringLiteral("Добавить в избранное"));
    // The empty default bookmark.
    QVERIFY(!s.tab()->emptyLabel()->isHidden());
    // The label above is checked with isHidden(), which tells its own setting. isVisible() would
    // be false whenever another page of the window is in front.
    QVERIFY(!s.grid()->isEnabled());
    QCOMPARE(s.tab()->model()->nameHeader(), QStringLiteral("Наименование предприятия (0)"));
    auto* pages = s.window.findChild<QTabWidget*>(QStringLiteral("Main_Page_Control"));
    // Page 4 is the favourites tab. Bringing it to the front switches the report source, and with
    // an empty list there is nothing to print.
    pages->setCurrentIndex(4);
    QCOMPARE(s.window.reportSource(), 2);
    QVERIFY(!s.window.findChild<QToolButton*>(QStringLiteral("Print_Button"))->isEnabled());
}

// A new bookmark gets the largest ID plus one: with 0 and 7 in the table the next is 8. It is
// selected at once and appears in the submenus.
void TestFavourites::bookmarkIdsAndDeletion() {
    Fixture f;
    // Leaves a gap after 0, so a number taken from the count of bookmarks would differ from one
    // taken from the largest ID.
    f.exec(QStringLiteral("INSERT INTO Favore_Tab VALUES (7, 'Семь')"), User);
    const QList<qint64> firms = firstFirms(f, 2);
    Start s(f);
    QVERIFY(s.ok);
    s.createBookmark(QStringLiteral("Восемь"));
    QTRY_VERIFY(!s.fav().addDialog()->isVisible());
    QCOMPARE(userValue(f, QStringLiteral("SELECT ID FROM Favore_Tab WHERE NAME = 'Восемь'")), QStringLiteral("8"));
    QCOMPARE(s.combo()->currentText(), QStringLiteral("Восемь"));
    QCOMPARE(s.tab()->currentFavoreId(), 8);
    QVERIFY(s.tab()->removeButton()->isEnabled());
    QVERIFY(!s.tab()->emptyLabel()->isHidden());
    QCOMPARE(s.item(AddOperation::SelectedFirm, 8)->data().toString(), QStringLiteral("Восемь"));

    // Its entries go with it; the default bookmark is selected and shown again.
    addEntries(f, 8, firms);
    // The default bookmark gets one entry and bookmark 8 two, so the single row after the deletion
    // shows whose list was loaded.
    addEntries(f, 0, {firms[0]});
    s.tab()->removeButton()->click();
    BookmarkDialog* d = s.fav().removeDialog();
    QTRY_VERIFY(d->isVisible());
    QCOMPARE(d->nameEdit()->text(), QStringLiteral("Восемь"));
    QVERIFY(!d->nameEdit()->isEnabled());
    // addButton() is the confirming button in the delete and clear dialogs as well, whatever its
    // caption.
    d->addButton()->click();
    QTRY_VERIFY(!d->isVisible());
    QCOMPARE(userValue(f, QStringLiteral("SELECT COUNT(*) FROM Favore_Tab WHERE ID = 8")), QStringLiteral("0"));
    // Entries left behind would turn up in the next bookmark, since the ID 8 is given out again
    // below.
    QCOMPARE(entries(f, 8), 0);
    QCOMPARE(s.combo()->currentText(), QStringLiteral("По умолчанию"));
    QCOMPARE(s.tab()->currentFavoreId(), 0);
    QVERIFY(!s.tab()->removeButton()->isEnabled());
    QCOMPARE(s.grid()->rowCount(), 1);
    // The submenus drop the deleted bookmark too; a leftover item would add firms to an ID without
    // a bookmark.
    QVERIFY(!s.item(AddOperation::SelectedFirm, 8));

    // The largest ID was deleted, so it comes back.
    s.createBookmark(QStringLiteral("Снова"));
    QCOMPARE(userValue(f, QStringLiteral("SELECT ID FROM Favore_Tab WHERE NAME = 'Снова'")), QStringLiteral("8"));
}

void TestFavourites::deletionSelectsTheDefaultByItsId() {
    // A look-alike of the default bookmark's name, sorted before it, is not the default.
    Fixture f;
    f.exec(QStringLiteral("INSERT INTO Favore_Tab VALUES (5, 'ПО УМОЛЧАНИЮ'); INSERT INTO Favore_Tab VALUES (6, 'Работа')"),
           User);
    const QList<qint64> firms = firstFirms(f, 3);
    // Three entries here against one in the default bookmark: one row at the end proves that 0 was
    // loaded and not its namesake.
    addEntries(f, 5, firms);
    addEntries(f, 0, {firms[0]});
    Start s(f);
    QVERIFY(s.ok);
    QCOMPARE(s.comboTexts().first(), QStringLiteral("ПО УМОЛЧАНИЮ"));
    s.combo()->setCurrentIndex(s.combo()->findText(QStringLiteral("Работа")));
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user.
    // The tests emit it by hand to stand for the click.
    emit s.combo()->activated(s.combo()->currentIndex());
    QCOMPARE(s.tab()->currentFavoreId(), 6);
    s.tab()->removeButton()->click();
    BookmarkDialog* d = s.fav().removeDialog();
    QTRY_VERIFY(d->isVisible());
    d->addButton()->click();
    QTRY_VERIFY(!d->isVisible());
    QCOMPARE(s.combo()->currentText(), QStringLiteral("По умолчанию"));
    QCOMPARE(s.combo()->currentData().toString(), QStringLiteral("0"));
    QCOMPARE(s.tab()->currentFavoreId(), 0);
    QVERIFY(!s.tab()->removeButton()->isEnabled());
    QCOMPARE(s.grid()->rowCount(), 1);
    QCOMPARE(s.grid()->keyAt(1), firms[0]);
}

void TestFavourites::withoutTheDefaultBookmarkNothingIsSelected() {
    Fixture f;
    f.exec(QStringLiteral("DELETE FROM Favore_Tab; INSERT INTO Favore_Tab VALUES (3, 'Работа')"), User);
    Start s(f);
    QVERIFY(s.ok);
    QCOMPARE(s.comboTexts(), QStringList{QStringLiteral("Работа")});
    // No other bookmark is chosen in place of the missing one. The current ID reads 0 all the
    // same, so 0 alone does not prove that the default bookmark exists.
    QCOMPARE(s.combo()->currentIndex(), -1);
    QCOMPARE(s.tab()->currentFavoreId(), 0);
    QVERIFY(!s.tab()->removeButton()->isEnabled());
}

// Follows one dialog through blank, padded, repeated and quoted names. The dialog object is
// reused, so d stays valid after it closes.
void TestFavourites::namesTrimmedUniqueAndQuoted() {
    Fixture f;
    Start s(f);
    QVERIFY(s.ok);
    s.tab()->addButton()->click();
    BookmarkDialog* d = s.fav().addDialog();
    QTRY_VERIFY(d->isVisible());
    QCOMPARE(d->heading()->text(), QStringLiteral("Добавить новую закладку"));
    QVERIFY(!d->addButton()->isEnabled());
    d->nameEdit()->setText(QStringLiteral("   \t "));
    // A text of blanks and tabs counts as empty.
    QVERIFY(!d->addButton()->isEnabled());
    QVERIFY(!d->checkImage()->isVisible());
    d->nameEdit()->setText(QStringLiteral("  Работа  "));
    QVERIFY(d->addButton()->isEnabled());
    QVERIFY(d->checkImage()->isVisible());
    QTest::keyClick(d->nameEdit(), Qt::Key_Return); // the default button
    QTRY_VERIFY(!d->isVisible());
    // The brackets make blanks at either end visible in the comparison. The ID is 1, one more than
    // the default bookmark's 0.
    QCOMPARE(userValue(f, QStringLiteral("SELECT '[' || NAME || ']' FROM Favore_Tab WHERE ID = 1")),
             QStringLiteral("[Работа]"));

    // The same name, also with blanks around it, is refused and the dialog stays.
    for (const QString& typed : {QStringLiteral("Работа"), QStringLiteral(" Работа   ")}) {
        s.createBookmark(typed);
        QVERIFY(d->isVisible());
        QVERIFY(d->labelFail()->isVisible());
        // The typed text is kept as it was, blanks included, so the user can correct it.
        QCOMPARE(d->nameEdit()->text(), typed);
        // The default bookmark and "Работа": the refused name has added no row.
        QCOMPARE(userValue(f, QStringLiteral("SELECT COUNT(*) FROM Favore_Tab")), QStringLiteral("2"));
        // Any change of the text takes the refusal message away, as it spoke of the old name.
        d->nameEdit()->setText(typed + u'x');
        QVERIFY(!d->labelFail()->isVisible());
        d->closeButton()->click();
        QTRY_VERIFY(!d->isVisible());
    }

    // An apostrophe is stored and listed as typed.
    const QString quoted = QStringLiteral("Д'Артаньян и 'Ко'");
    // Would break the INSERT, or the lookup for an existing name, if the text were pasted into the
    // SQL unescaped. Creating it a second time below tests the lookup.
    s.createBookmark(quoted);
    QTRY_VERIFY(!d->isVisible());
    QCOMPARE(userValue(f, QStringLiteral("SELECT NAME FROM Favore_Tab WHERE ID = 2")), quoted);
    QCOMPARE(s.combo()->currentText(), quoted);
    QCOMPARE(s.item(AddOperation::Rubric, 2)->data().toString(), quoted);
    s.createBookmark(quoted);
    QVERIFY(d->labelFail()->isVisible());
    d->reject();

    // Typing is held to 25 characters and to what the OEM code page can hold.
    QCOMPARE(d->nameEdit()->maxLength(), 25);
    // "№" has a place in the code page and survives; the euro sign has none and turns into a
    // question mark.
    QCOMPARE(vg::favourites::OemLineEdit::throughOem(QStringLiteral("Ёлка №1 €")), QStringLiteral("Ёлка №1 ?"));
    s.tab()->addButton()->click();
    QTRY_VERIFY(d->isVisible());
    d->nameEdit()->clear();
    QTest::keyClicks(d->nameEdit(), QStringLiteral("a"));
    for (QChar c : QStringLiteral("€╬")) { // the OEM page lacks the first, the database the second
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(d->nameEdit(), &key);
    }
    QCOMPARE(d->nameEdit()->text(), QStringLiteral("a??"));
    d->reject();
}

// The IDs 3, 1, 2 and 0 follow neither order of the names, so a list sorted by ID would fail here.
void TestFavourites::selectorAscendingMenusDescending() {
    Fixture f;
    f.exec(QStringLiteral("INSERT INTO Favore_Tab VALUES (3, 'Бета');"
                          "INSERT INTO Favore_Tab VALUES (1, 'Альфа');"
                          "INSERT INTO Favore_Tab VALUES (2, 'Пи')"),
           User);
    Start s(f);
    QVERIFY(s.ok);
    // The database's own order: "Пи" before "По".
    const QStringList ascending{QStringLiteral("Альфа"), QStringLiteral("Бета"), QStringLiteral("Пи"),
                                QStringLiteral("По умолчанию")};
    QCOMPARE(s.comboTexts(), ascending);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    for (auto op : {AddOperation::SelectedFirm, AddOperation::AllListed, AddOperation::Rubric,
                    AddOperation::SelectedRubricFirm})
        QCOMPARE(s.subCaptions(op), descending);
    QCOMPARE(s.combo()->currentText(), QStringLiteral("По умолчанию"));

    // Picking a bookmark shows it.
    addEntries(f, 3, firstFirms(f, 2));
    // Index 1 is "Бета", whose ID is 3: position and ID are different things.
    s.combo()->setCurrentIndex(1);
    emit s.combo()->activated(1);
    QCOMPARE(s.tab()->currentFavoreId(), 3);
    QCOMPARE(s.grid()->rowCount(), 2);
    QVERIFY(s.tab()->removeButton()->isEnabled());
    QVERIFY(s.tab()->clearButton()->isEnabled());
}

// Leaves the delete dialog by Escape and the clear dialog by its close button. Both bookmarks and
// the one entry must still be there afterwards.
void TestFavourites::dialogsCloseUnchangedOnEscape() {
    Fixture f;
    f.exec(QStringLiteral("INSERT INTO Favore_Tab VALUES (1, 'Работа')"), User);
    addEntries(f, 1, firstFirms(f, 1));
    Start s(f);
    QVERIFY(s.ok);
    s.combo()->setCurrentIndex(1);
    emit s.combo()->activated(1);
    s.tab()->removeButton()->click();
    BookmarkDialog* d = s.fav().removeDialog();
    QTRY_VERIFY(d->isVisible());
    QCOMPARE(d->heading()->text(), QStringLiteral("Вы действительно желаете удалить закладку?"));
    QTest::keyClick(d, Qt::Key_Escape);
    QTRY_VERIFY(!d->isVisible());
    s.tab()->clearButton()->click();
    d = s.fav().clearDialog();
    QTRY_VERIFY(d->isVisible());
    QCOMPARE(d->addButton()->text(), QStringLiteral("Очистить"));
    d->closeButton()->click();
    QTRY_VERIFY(!d->isVisible());
    QCOMPARE(userValue(f, QStringLiteral("SELECT COUNT(*) FROM Favore_Tab")), QStringLiteral("2"));
    QCOMPARE(entries(f, 1), 1);
}

// Clearing removes the entries of the bookmark on show and nothing else: its three go, the one in
// the default bookmark stays, and so does the bookmark with its name.
void TestFavourites::clearKeepsTheBookmark() {
    Fixture f;
    f.exec(QStringLiteral("INSERT INTO Favore_Tab VALUES (4, 'Работа')"), User);
    addEntries(f, 4, firstFirms(f, 3));
    addEntries(f, 0, firstFirms(f, 1));
    Start s(f);
    QVERIFY(s.ok);
    // "По умолчанию" sorts before "Работа", so the new bookmark is at index 1.
    s.combo()->setCurrentIndex(1);
    emit s.combo()->activated(1);
    QCOMPARE(s.grid()->rowCount(), 3);
    s.tab()->clearButton()->click();
    BookmarkDialog* d = s.fav().clearDialog();
    QTRY_VERIFY(d->isVisible());
    QCOMPARE(d->nameEdit()->text(), QStringLiteral("Работа"));
    d->addButton()->click();
    QTRY_VERIFY(!d->isVisible());
    QCOMPARE(entries(f, 4), 0);
    QCOMPARE(entries(f, 0), 1);
    QCOMPARE(userValue(f, QStringLiteral("SELECT NAME FROM Favore_Tab WHERE ID = 4")), QStringLiteral("Работа"));
    // Unlike a deletion, clearing keeps the selection where it was.
    QCOMPARE(s.combo()->currentText(), QStringLiteral("Работа"));
    QVERIFY(!s.tab()->emptyLabel()->isHidden());
    QVERIFY(!s.tab()->clearButton()->isEnabled());
    // The card of a firm that is no longer listed must not stay on show.
    QCOMPARE(s.tab()->infoTree()->topLevelItemCount(), 0);
}

// Adds the same firm twice through the menu. The first time a row is written and the tab lists it;
// the second time the table stays as it is and the panel says so.
void TestFavourites::addSelectedFirm() {
    Fixture f;
    Start s(f);
    QVERIFY(s.ok);
    auto* firms = s.window.firmsTab();
    firms->grid()->setCurrentRow(3);
    // Read before the action runs, to be compared with what ends up in the table.
    const qint64 firm = firms->grid()->keyAt(3);
    s.item(AddOperation::SelectedFirm, 0)->trigger();
    QCOMPARE(userValue(f, QStringLiteral("SELECT FIRM_ID FROM Favore_Firms WHERE FAVORE_ID = 0")),
             QString::number(firm));
    QCOMPARE(s.statusLabel(vg::favourites::FirmAdded)->text(), QStringLiteral("Фирма добавлена"));
    QVERIFY(s.statusPanel(vg::favourites::FirmAdded)->isVisible());
    // The status kinds are told apart by number: 0 for a firm from the main list, 1 for a rubric,
    // 2 for a rubric's firm, 3 for a removal, as the tests below show.
    QCOMPARE(s.fav().status().statusKind(), 0);
    // The favourites tab lists it.
    QCOMPARE(s.grid()->rowCount(), 1);
    QCOMPARE(s.grid()->keyAt(1), firm);
    QVERIFY(s.grid()->isEnabled());
    QVERIFY(s.tab()->emptyLabel()->isHidden());
    QVERIFY(s.tab()->clearButton()->isEnabled());

    s.item(AddOperation::SelectedFirm, 0)->trigger();
    QCOMPARE(entries(f, 0), 1);
    QCOMPARE(s.statusLabel(vg::favourites::FirmAdded)->text(), QStringLiteral("Фирма в избранном уже есть!"));
    // The expiry hides it and sets the label back.
    QTRY_VERIFY_WITH_TIMEOUT(!s.statusPanel(vg::favourites::FirmAdded)->isVisible(), 10000);
    // Without the reset the refusal text would still be on the label for the next firm.
    QCOMPARE(s.statusLabel(vg::favourites::FirmAdded)->text(), QStringLiteral("Фирма добавлена"));
}

void TestFavourites::addSameFirmToTwoBookmarks() {
    Fixture f;
    // A name equal but for letter case sorts first; the selector still shows the bookmark used.
    f.exec(QStringLiteral("INSERT INTO Favore_Tab VALUES (5, 'Работа'); INSERT INTO Favore_Tab VALUES (6, 'РАБОТА')"),
           User);
    Start s(f);
    QVERIFY(s.ok);
    s.window.firmsTab()->grid()->setCurrentRow(2);
    // A firm may be in several bookmarks: the check for duplicates looks at firm and bookmark
    // together.
    s.item(AddOperation::SelectedFirm, 0)->trigger();
    s.item(AddOperation::SelectedFirm, 5)->trigger();
    QCOMPARE(entries(f, 0), 1);
    QCOMPARE(entries(f, 5), 1);
    // The tab follows the bookmark used.
    QCOMPARE(s.tab()->currentFavoreId(), 5);
    QCOMPARE(s.combo()->currentText(), QStringLiteral("Работа"));
    // Compared by ID as well, because the two names differ in letter case alone.
    QCOMPARE(s.combo()->currentData().toString(), QStringLiteral("5"));
    QVERIFY(s.tab()->removeButton()->isEnabled());
    QCOMPARE(s.grid()->rowCount(), 1);
}

void TestFavourites::addAllListedFirms() {
    Fixture f;
    addSearchFirms(f);
    // One of the three firms is in the bookmark beforehand. It is counted in the progress but not
    // written again.
    addEntries(f, 0, {9102});
    Start s(f);
    QVERIFY(s.ok);
    auto* firms = s.window.firmsTab();
    firms->searchBar()->edit()->setText(QStringLiteral("ЩЩЩ"));
    firms->searchButtonClick();
    // The search runs on while events are processed, so its end has to be waited for before the
    // list can be counted.
    QTRY_VERIFY_WITH_TIMEOUT(!firms->searchRunning(), 30000);
    QCOMPARE(firms->grid()->rowCount(), 3);
    QAction* all = s.window.firmsTab()->popupMenu()->actions().at(2);
    QVERIFY(all->isEnabled());

    QStringList counts;
    connect(s.fav().adder().firmsProgress(), &vg::favourites::ProgressPanel::counted, this,
            [&counts](const QString& t) { counts << t; });
    s.item(AddOperation::AllListed, 0)->trigger();
    // The text is given out before each firm is handled, so it runs 0, 1, 2 and does not reach "3
    // из 3". The list can be compared straight after trigger(), which returns when the adding is
    // over.
    QCOMPARE(counts, (QStringList{QStringLiteral("Добавлено фирм: 0 из 3"), QStringLiteral("Добавлено фирм: 1 из 3"),
                                  QStringLiteral("Добавлено фирм: 2 из 3")}));
    QVERIFY(s.fav().adder().firmsProgress()->isHidden());
    QCOMPARE(s.statusLabel(vg::favourites::FirmAdded)->text(), QStringLiteral("Фирмы добавлены"));
    // One entry from before and two new ones.
    QCOMPARE(entries(f, 0), 3);
    QCOMPARE(userValue(f, QStringLiteral("SELECT COUNT(*) FROM Favore_Firms WHERE FIRM_ID = 9102")),
             QStringLiteral("1"));
    QCOMPARE(s.grid()->rowCount(), 3);
    QCOMPARE(s.tab()->model()->nameHeader(), QStringLiteral("Наименование предприятия (3)"));

    s.item(AddOperation::AllListed, 0)->trigger();
    QCOMPARE(entries(f, 0), 3);
    // This text appears when not one firm was new. In the first run two were, and the text was
    // "Фирмы добавлены".
    QCOMPARE(s.statusLabel(vg::favourites::FirmAdded)->text(), QStringLiteral("Фирмы в избранном уже есть!"));
}

// Creating a bookmark rebuilds the submenus. The item for adding all must come out of that as it
// went in: enabled while a search result is listed, disabled after the search is cancelled.
void TestFavourites::addAllEnabledFollowsSearchAcrossRebuild() {
    Fixture f;
    addSearchFirms(f);
    Start s(f);
    QVERIFY(s.ok);
    auto* firms = s.window.firmsTab();
    firms->searchBar()->edit()->setText(QStringLiteral("ЩЩЩ"));
    firms->searchButtonClick();
    QTRY_VERIFY_WITH_TIMEOUT(!firms->searchRunning(), 30000);
    s.createBookmark(QStringLiteral("Новая"));
    QTRY_VERIFY(!s.fav().addDialog()->isVisible());
    // Fetched from the menu again and not kept in a variable, so the check holds even if the
    // rebuild replaces the action.
    QVERIFY(firms->popupMenu()->actions().at(2)->isEnabled());
    firms->cancelSearch();
    QVERIFY(!firms->popupMenu()->actions().at(2)->isEnabled());
    s.createBookmark(QStringLiteral("Ещё"));
    QTRY_VERIFY(!s.fav().addDialog()->isVisible());
    QVERIFY(!firms->popupMenu()->actions().at(2)->isEnabled());
}

void TestFavourites::addRubric() {
    Fixture f;
    // An empty rubric, and one whose firm is linked through two addresses.
    f.exec(QStringLiteral(
        "INSERT INTO ACTIVITY (ID, NAME, PARENT_ID) VALUES (9201, 'ААА Пустая', 0);"
        "INSERT INTO ACTIVITY (ID, NAME, PARENT_ID) VALUES (9202, 'ААБ Двойная', 0);"
        "INSERT INTO FIRM (ID, NAME, HTML_BOOL, PRIVATE_ID, NOTE_ID) VALUES (9203, 'ЮЮЮ Двойная', 'False', 0, 0);"
        "INSERT INTO ADDRESS (ID, FIRM_ID, STREET_ID, BUILDING_NUMBER, CITY_ID) VALUES (92031, 9203, 0, 1, 1);"
        "INSERT INTO ADDRESS (ID, FIRM_ID, STREET_ID, BUILDING_NUMBER, CITY_ID) VALUES (92032, 9203, 0, 2, 1);"
        "INSERT INTO ADDRESS_ACTIVITY VALUES (92031, 9202, 'False');"
        "INSERT INTO ADDRESS_ACTIVITY VALUES (92032, 9202, 'False')"));
    Start s(f);
    QVERIFY(s.ok);
    auto* activity = s.window.activityTab();
    auto* rubrics = activity->rubricGrid();
    // The trigger follows at once, without letting events run, so the firm list may still belong
    // to the rubric before. The outcome has to come from the rubric just selected.
    rubrics->setCurrentRow(rowOfKey(rubrics, 9201));
    // Picked before the rubric's firms have followed: the rubric under the mouse counts.
    s.item(AddOperation::Rubric, 0)->trigger();
    QCOMPARE(s.statusLabel(vg::favourites::RubricAdded)->text(), QStringLiteral("Рубрика пустая!"));
    // Tested with isHidden(), since the rubrics' page need not be the one in front.
    QVERIFY(!s.statusPanel(vg::favourites::RubricAdded)->isHidden());
    QCOMPARE(entries(f, 0), 0);

    rubrics->setCurrentRow(rowOfKey(rubrics, 9202));
    s.item(AddOperation::Rubric, 0)->trigger();
    QCOMPARE(s.statusLabel(vg::favourites::RubricAdded)->text(), QStringLiteral("Рубрика добавлена"));
    // The firm is linked to the rubric through addresses 92031 and 92032 but makes a single entry.
    QCOMPARE(entries(f, 0), 1);
    QCOMPARE(s.grid()->keyAt(1), 9203);
    s.item(AddOperation::Rubric, 0)->trigger();
    QCOMPARE(s.statusLabel(vg::favourites::RubricAdded)->text(), QStringLiteral("Рубрика в избранном уже есть!"));
    QCOMPARE(entries(f, 0), 1);
    QCOMPARE(s.fav().status().statusKind(), 1);
}

void TestFavourites::addRubricFirm() {
    Fixture f;
    Start s(f);
    QVERIFY(s.ok);
    auto* activity = s.window.activityTab();
    // The firm list is filled some time after its rubric is selected; row 1 does not exist before
    // that.
    QTRY_VERIFY(activity->firmGrid()->rowCount() > 0);
    activity->firmGrid()->setCurrentRow(1);
    const qint64 firm = activity->firmGrid()->keyAt(1);
    s.item(AddOperation::SelectedRubricFirm, 0)->trigger();
    QCOMPARE(s.statusLabel(vg::favourites::RubricFirmAdded)->text(), QStringLiteral("Фирма добавлена"));
    QCOMPARE(s.fav().status().statusKind(), 2);
    QCOMPARE(userValue(f, QStringLiteral("SELECT FIRM_ID FROM Favore_Firms")), QString::number(firm));
    s.item(AddOperation::SelectedRubricFirm, 0)->trigger();
    QCOMPARE(s.statusLabel(vg::favourites::RubricFirmAdded)->text(), QStringLiteral("Фирма в избранном уже есть!"));
    QCOMPARE(entries(f, 0), 1);
}

// Removes the last row by the Delete key and a middle row by the menu. The selection keeps its row
// number where it can and moves up by one where that row is gone.
void TestFavourites::removalKeepsThePlace() {
    Fixture f;
    const QList<qint64> firms = firstFirms(f, 5);
    addEntries(f, 0, firms);
    Start s(f);
    QVERIFY(s.ok);
    auto* pages = s.window.findChild<QTabWidget*>(QStringLiteral("Main_Page_Control"));
    pages->setCurrentIndex(4);
    QCOMPARE(s.grid()->rowCount(), 5);
    // The card follows the selection after a delay, and this is the row it last followed. Waiting
    // for it means that the card is settled before the list changes.
    QTRY_COMPARE(s.tab()->lastFavoreFirmRow(), 1);
    QVERIFY(s.grid()->hasFocus());

    // The last row: the new last row is selected.
    s.grid()->setCurrentRow(5);
    // The key has to be read before the removal, as row 5 is gone afterwards.
    const qint64 last = s.grid()->keyAt(5);
    QTest::keyClick(s.grid(), Qt::Key_Delete);
    QCOMPARE(s.grid()->rowCount(), 4);
    QCOMPARE(s.grid()->currentRow(), 4);
    QCOMPARE(userValue(f, QStringLiteral("SELECT COUNT(*) FROM Favore_Firms WHERE FIRM_ID = %1").arg(last)),
             QStringLiteral("0"));
    QCOMPARE(s.tab()->model()->nameHeader(), QStringLiteral("Наименование предприятия (4)"));
    QVERIFY(s.statusPanel(vg::favourites::FirmDeleted)->isVisible());
    QCOMPARE(s.fav().status().statusKind(), 3);
    QTRY_COMPARE(s.tab()->lastFavoreFirmRow(), 4);

    // A middle row: the same place holds the next firm.
    s.grid()->setCurrentRow(2);
    // Row 3 moves up to row 2 when row 2 is removed, so its key is expected there next.
    const qint64 third = s.grid()->keyAt(3);
    s.tab()->popupMenu()->findChild<QAction*>(QStringLiteral("Menu_Delete_Favore"))->trigger();
    QCOMPARE(s.grid()->currentRow(), 2);
    QCOMPARE(s.grid()->keyAt(2), third);
    QCOMPARE(entries(f, 0), 3);
    QTRY_VERIFY_WITH_TIMEOUT(!s.statusPanel(vg::favourites::FirmDeleted)->isVisible(), 10000);

    // The report of this tab reads the same IDs in list order.
    QList<qint64> shown;
    for (int r = 1; r <= s.grid()->rowCount(); ++r)
        shown << s.grid()->keyAt(r);
    // firmIds() has to give the three remaining firms in the order of the rows on show, not in
    // that of their entries in the table.
    QCOMPARE(s.tab()->firmIds(), shown);
}

// With the last entry gone the tab has to return to its empty state in full: label, disabled grid
// and buttons, both trees of the card and the print button.
void TestFavourites::removingTheOnlyFirm() {
    Fixture f;
    addEntries(f, 0, firstFirms(f, 1));
    Start s(f);
    QVERIFY(s.ok);
    auto* pages = s.window.findChild<QTabWidget*>(QStringLiteral("Main_Page_Control"));
    pages->setCurrentIndex(4);
    QTRY_COMPARE(s.tab()->lastFavoreFirmRow(), 1);
    // Makes sure that there was a card to empty, or the zero below would prove nothing.
    QVERIFY(s.tab()->infoTree()->topLevelItemCount() > 0);
    QVERIFY(s.window.findChild<QToolButton*>(QStringLiteral("Print_Button"))->isEnabled());
    QTest::keyClick(s.grid(), Qt::Key_Delete);
    QCOMPARE(entries(f, 0), 0);
    QVERIFY(!s.tab()->emptyLabel()->isHidden());
    QVERIFY(!s.grid()->isEnabled());
    QVERIFY(!s.tab()->clearButton()->isEnabled());
    QCOMPARE(s.tab()->infoTree()->topLevelItemCount(), 0);
    QCOMPARE(s.tab()->rubricTree()->topLevelItemCount(), 0);
    // The grid is disabled and can no longer hold the focus, so the keyboard goes on in the
    // bookmark selector.
    QVERIFY(s.combo()->hasFocus());
    QVERIFY(!s.window.findChild<QToolButton*>(QStringLiteral("Print_Button"))->isEnabled());
}

// An entry may point to a firm that has since left the directory. It is left out of the list and
// of the number in the header, but its row stays in the table.
void TestFavourites::goneFirmIsNeitherListedNorCounted() {
    Fixture f;
    f.exec(QStringLiteral("INSERT INTO Favore_Tab VALUES (1, 'Старое')"), User);
    addEntries(f, 1, {999999});
    addEntries(f, 0, {999999, firstFirms(f, 1).first()});
    Start s(f);
    QVERIFY(s.ok);
    // One row on show against two in the table: 999999 has no firm.
    QCOMPARE(s.grid()->rowCount(), 1);
    QCOMPARE(s.tab()->model()->nameHeader(), QStringLiteral("Наименование предприятия (1)"));
    QCOMPARE(entries(f, 0), 2);
    s.combo()->setCurrentIndex(s.combo()->findText(QStringLiteral("Старое")));
    emit s.combo()->activated(s.combo()->currentIndex());
    QCOMPARE(s.grid()->rowCount(), 0);
    QVERIFY(!s.tab()->emptyLabel()->isHidden());
    // For the tab a bookmark whose firms are all gone counts as empty, although the table still
    // has its entry.
    QVERIFY(!s.tab()->clearButton()->isEnabled());
    QCOMPARE(s.tab()->infoTree()->topLevelItemCount(), 0);
    QCOMPARE(entries(f, 1), 1); // kept
}

// One firm with two addresses, each in a rubric of its own, and a banner on the first alone. This
// way rubrics and banner can be told to follow the selected address.
void TestFavourites::favouritesCard() {
    Fixture f;
    f.exec(QStringLiteral(
        "INSERT INTO FIRM (ID, NAME, HTML_BOOL, PRIVATE_ID, NOTE_ID) VALUES (9301, 'ААА Нулевая', 'False', 0, 0);"
        "INSERT INTO ADDRESS (ID, FIRM_ID, STREET_ID, BUILDING_NUMBER, CITY_ID) VALUES (93011, 9301, 1, '0', 1);"
        "INSERT INTO ADDRESS (ID, FIRM_ID, STREET_ID, BUILDING_NUMBER, CITY_ID) VALUES (93012, 9301, 1, '5', 1);"
        "INSERT INTO ACTIVITY (ID, NAME, PARENT_ID) VALUES (9302, 'Первая Рубрика', 0);"
        "INSERT INTO ACTIVITY (ID, NAME, PARENT_ID) VALUES (9303, 'Вторая Рубрика', 0);"
        "INSERT INTO ADDRESS_ACTIVITY VALUES (93011, 9302, 'True');"
        "INSERT INTO ADDRESS_ACTIVITY VALUES (93012, 9303, 'False')"));
    addEntries(f, 0, {9301});
    Start s(f);
    QVERIFY(s.ok);
    QSignalSpy banner(s.tab(), &FavoritTab::firmBannerWanted);
    // The card may have been filled already during the start, before the spy was listening.
    // Forgetting its row and starting the timer makes it load again, so the order of these three
    // lines matters.
    s.tab()->frame().forgetCardRow();
    s.tab()->switchOnCardTimer();
    QTRY_COMPARE(s.tab()->lastFavoreFirmRow(), 1);
    // The first address's rubric has a banner: it is asked for at once.
    QCOMPARE(banner.size(), 1);
    // The signal names the address, 93011, and not the firm.
    QCOMPARE(banner.first().first().toLongLong(), 93011);
    auto* info = s.tab()->infoTree();
    QList<QTreeWidgetItem*> addresses;
    // The tree mixes address lines with others. A line's data is 0 unless it stands for an
    // address, so that is what picks them out.
    for (int i = 0; i < info->topLevelItemCount(); ++i)
        if (vg::browse::CardTree::dataOf(info->topLevelItem(i)) != 0)
            addresses << info->topLevelItem(i);
    QCOMPARE(addresses.size(), 2);
    // The building number "0" is a real number and must not be dropped as if it were missing.
    QVERIFY2(addresses[0]->text(0).contains(QStringLiteral(", 0")), qPrintable(addresses[0]->text(0)));
    QCOMPARE(s.tab()->rubricTree()->lines(), QStringList{QStringLiteral("первая рубрика")});
    // Rubrics follow the selected address.
    info->setCurrentItem(addresses[1]);
    QCOMPARE(s.tab()->rubricTree()->lines(), QStringList{QStringLiteral("вторая рубрика")});
    // The index counts all top-level lines of the tree, not just the addresses.
    QCOMPARE(s.tab()->rubricAddressIndex(), info->indexOfTopLevelItem(addresses[1]));

    // "Копировать в буфер" copies the card on show.
    s.tab()->popupMenu()->findChild<QAction*>(QStringLiteral("Favore_Copy_Favore_To_Buffer"))->trigger();
    // The copied text ends its lines with CR and LF, also on platforms where a plain line feed is
    // usual.
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("ААА Нулевая\r\n")));
}

void TestFavourites::typeAheadAndKeys() {
    Fixture f;
    addEntries(f, 0, firstFirms(f, 6));
    Start s(f);
    QVERIFY(s.ok);
    auto* pages = s.window.findChild<QTabWidget*>(QStringLiteral("Main_Page_Control"));
    pages->setCurrentIndex(4);
    QTRY_COMPARE(s.tab()->lastFavoreFirmRow(), 1);
    // The first letters of a row's name move there and show in the type-ahead panel.
    const QString name = s.grid()->nameAt(5);
    // The first row that begins with the same three letters, which may stand above row 5 if names
    // are alike. The search by typing is expected to stop there.
    int row = 0;
    for (int r = 1; r <= s.grid()->rowCount() && row == 0; ++r)
        if (s.grid()->nameAt(r).startsWith(name.left(3), Qt::CaseInsensitive))
            row = r;
    for (QChar c : name.left(3)) {
        // The letter travels as the event's text; the key code is left unknown, as the grid has to
        // go by the text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(s.grid(), &press);
    }
    QCOMPARE(s.grid()->currentRow(), row);
    auto* panel = s.tab()->findChild<QWidget*>(QStringLiteral("Panel_Favore_For_Label"));
    QVERIFY(panel && panel->isVisible());
    QTRY_COMPARE(s.tab()->lastFavoreFirmRow(), row);
    // A navigation key hides the panel, empties the card and lets it follow the new row.
    s.grid()->setCurrentRow(3, false);
    QTest::keyClick(s.grid(), Qt::Key_Down);
    QVERIFY(!panel->isVisible());
    // Down moves from row 3 to 4. The card follows later, hence the wait in the next check.
    QCOMPARE(s.grid()->currentRow(), 4);
    QTRY_COMPARE(s.tab()->lastFavoreFirmRow(), 4);
    QVERIFY(s.tab()->infoTree()->topLevelItemCount() > 0);
    QTest::keyClick(s.grid(), Qt::Key_End);
    // Six firms were added, so End goes to row 6.
    QCOMPARE(s.grid()->currentRow(), 6);
    QTRY_COMPARE(s.tab()->lastFavoreFirmRow(), 6);
}

void TestFavourites::dialogsPauseTheBanner() {
    Fixture f;
    Start s(f);
    QVERIFY(s.ok);
    QVERIFY(!s.window.rotation()->isPaused());
    s.tab()->addButton()->click();
    QTRY_VERIFY(s.fav().addDialog()->isVisible());
    // Polled, because pausing may follow the dialog's appearance a little later; the same goes for
    // resuming after Escape.
    QTRY_VERIFY(s.window.rotation()->isPaused());
    QTest::keyClick(s.fav().addDialog(), Qt::Key_Escape);
    QTRY_VERIFY(!s.window.rotation()->isPaused());
}

// The panel's right side lines up with the cell's right edge: 1 + 460 - 1 - 220 = 240, and for the
// rubric panel 0 + 400 - 1 - 230 = 169. Below the cell it starts at 50 + 20 = 70. Above, it starts
// 26 over the cell's top: 51 - 26 = 25 and 200 - 26 = 174. A top of 50 is the last that puts it
// below.
void TestFavourites::statusPanelPlace_data() {
    QTest::addColumn<QRect>("cell");
    QTest::addColumn<int>("width");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("near the head: below") << QRect(1, 50, 460, 20) << 220 << QPoint(240, 70);
    QTest::newRow("further down: above") << QRect(1, 51, 460, 20) << 220 << QPoint(240, 25);
    QTest::newRow("rubric panel") << QRect(0, 200, 400, 20) << 230 << QPoint(169, 174);
}

void TestFavourites::statusPanelPlace() {
    QFETCH(QRect, cell);
    QFETCH(int, width);
    QFETCH(QPoint, place);
    QCOMPARE(vg::favourites::statusPanelPlace(cell, width), place);
}

void TestFavourites::statusKeptFor2200msAfterTheLastAdd() {
    Fixture f;
    Start s(f);
    QVERIFY(s.ok);
    auto* firms = s.window.firmsTab();
    firms->grid()->setCurrentRow(1);
    s.item(AddOperation::SelectedFirm, 0)->trigger();
    // Uses up part of the first panel's time, so a timer that was not started again would show it.
    QTest::qWait(300);
    firms->grid()->setCurrentRow(8);
    s.item(AddOperation::SelectedFirm, 0)->trigger();
    QTimer& timer = s.fav().status().timer();
    QVERIFY(timer.isActive());
    // With the old timer running on, at most 2200 - 300 = 1900 ms would be left. More than 2000
    // means that the second add started it anew; the 200 ms allow for slow handling.
    QVERIFY(timer.remainingTime() > 2200 - 200);
    // The panel has moved from row 1 to row 8 as well, placed by the same function that is tested
    // above.
    QCOMPARE(s.statusPanel(vg::favourites::FirmAdded)->pos(),
             vg::favourites::statusPanelPlace(firms->grid()->cellRect(8), 220));
    QTRY_VERIFY_WITH_TIMEOUT(!s.statusPanel(vg::favourites::FirmAdded)->isVisible(), 10000);
}

// Start-up has to end with create() returning false and one message that names the table, not with
// a window that fails later.
void TestFavourites::userFileWithoutTables() {
    Fixture f;
    f.exec(QStringLiteral("DROP TABLE Favore_Firms; DROP TABLE Favore_Tab"), User);
    MainWindow w(f.path());
    QStringList errors;
    w.setDialogs({[&errors](QWidget*, const QString& d) { errors << d; }, [](QWidget*, const QString&) {},
                  [](QDialog&) {}});
    QVERIFY(!w.create());
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("Favore_tab"), Qt::CaseInsensitive), qPrintable(errors.first()));
}

void TestFavourites::errorMidwayKeepsTheRowsBefore() {
    Fixture f;
    addSearchFirms(f);
    Start s(f);
    QVERIFY(s.ok);
    // The second insert of the operation fails ("два", "один", "три" in list order).
    f.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Favore_Firms WHEN NEW.FIRM_ID = 9101 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
           User);
    auto* firms = s.window.firmsTab();
    firms->searchBar()->edit()->setText(QStringLiteral("ЩЩЩ"));
    firms->searchButtonClick();
    QTRY_VERIFY_WITH_TIMEOUT(!firms->searchRunning(), 30000);
    // Confirms the list order on which the expected counts rest.
    QCOMPARE(firms->grid()->nameAt(3), QStringLiteral("ЩЩЩ три"));
    s.item(AddOperation::AllListed, 0)->trigger(); // the failure is shown, not thrown through the loop
    QCOMPARE(s.boxes, QStringList{vg::app::VgApplication::errorBoxText()});
    // The first insert was committed by itself. The firm after the refused one is not added
    // either, so the operation stops at the error.
    QCOMPARE(entries(f, 0), 1); // "ЩЩЩ два" stays, nothing is left open
    QVERIFY(s.fav().adder().firmsProgress()->isHidden());
    QCOMPARE(s.statusLabel(vg::favourites::FirmAdded)->text(), QStringLiteral("Фирмы добавлены"));
    QCOMPARE(s.grid()->rowCount(), 1);
    // The tab stays usable: the next operation runs.
    firms->grid()->setCurrentRow(3);
    // Row 3 is firm 9103, which the trigger lets through: 1 + 1 = 2 entries.
    s.item(AddOperation::SelectedFirm, 0)->trigger();
    QCOMPARE(entries(f, 0), 2);
}

void TestFavourites::lockedUserFile() {
    Fixture f;
    f.exec(QStringLiteral("INSERT INTO Favore_Tab VALUES (6, 'Занято')"), User);
    Start s(f);
    QVERIFY(s.ok);
    // Bookmark 6 is on show, as the delete button is disabled for the default one.
    s.combo()->setCurrentIndex(s.combo()->findText(QStringLiteral("Занято")));
    emit s.combo()->activated(s.combo()->currentIndex());
    vg::data::Connection other;
    other.setEngineFile(f.engineFile());
    other.setDatabaseFile(f.userFile());
    vg::data::Query hold(other);
    // Held by a second connection until the COMMIT below. In between, each attempt of the window
    // to write has to end in an error box and leave its dialogs usable.
    hold.setSql(QStringLiteral("BEGIN EXCLUSIVE"));
    hold.run();
    s.window.firmsTab()->grid()->setCurrentRow(1);
    s.item(AddOperation::SelectedFirm, 0)->trigger();
    // No search has run, so the parent item in the menu is disabled; trigger() on the submenu's
    // action reaches the handler all the same.
    s.item(AddOperation::AllListed, 0)->trigger();
    QCOMPARE(s.boxes.size(), 2);
    QVERIFY(s.fav().adder().firmsProgress()->isHidden());
    // Deleting the bookmark fails whole; the dialog stays for another try.
    s.tab()->removeButton()->click();
    QTRY_VERIFY(s.fav().removeDialog()->isVisible());
    s.fav().removeDialog()->addButton()->click();
    QCOMPARE(s.boxes.size(), 3);
    QVERIFY(s.fav().removeDialog()->isVisible());
    s.fav().removeDialog()->reject();
    // A new bookmark is refused too, and the typed name stays in its dialog.
    s.createBookmark(QStringLiteral("Новая"));
    QCOMPARE(s.boxes.size(), 4);
    QVERIFY(s.fav().addDialog()->isVisible());
    QCOMPARE(s.fav().addDialog()->nameEdit()->text(), QStringLiteral("Новая"));
    s.fav().addDialog()->reject();
    // Four failures, four boxes with the same text: two adds, one deletion, one new bookmark.
    QCOMPARE(s.boxes, QStringList(4, vg::app::VgApplication::errorBoxText(vg::data::dbErrorReason(5))));
    // The lock is released before the tables are read, since the fixture's own queries could be
    // refused too while it is held.
    hold.setSql(QStringLiteral("COMMIT"));
    hold.run();
    QCOMPARE(userValue(f, QStringLiteral("SELECT NAME FROM Favore_Tab WHERE ID = 6")), QStringLiteral("Занято"));
    // No failed attempt has left an entry in either bookmark.
    QCOMPARE(entries(f, 0) + entries(f, 6), 0);
    QCOMPARE(userValue(f, QStringLiteral("SELECT COUNT(*) FROM Favore_Tab WHERE NAME = 'Новая'")), QStringLiteral("0"));
    // Released, the tab works on.
    s.item(AddOperation::SelectedFirm, 6)->trigger();
    QCOMPARE(entries(f, 6), 1);
}

void TestFavourites::readOnlyUserFile() {
    if (geteuid() == 0)
        QSKIP("file permissions do not hold for root");
    Fixture f;
    Start s(f);
    QVERIFY(s.ok);
    // Changed after the start, so that the window comes up normally and the add is the first write
    // to fail. Reading stays allowed, which the count below needs.
    QVERIFY(QFile::setPermissions(f.userFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    s.window.firmsTab()->grid()->setCurrentRow(1);
    s.item(AddOperation::SelectedFirm, 0)->trigger();
    // A file that cannot be written has its own text, different from the one for a locked file.
    QCOMPARE(s.boxes, QStringList{vg::app::VgApplication::readOnlyBoxText()});
    QCOMPARE(entries(f, 0), 0);
}

// The ID is what remains of the object name without the letters n and N at its ends: "N12" gives
// 12, and "nN7n" gives 7.
void TestFavourites::bookmarkItemIds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("id");
    QTest::newRow("default") << QStringLiteral("N0") << qint64(0);
    QTest::newRow("two digits") << QStringLiteral("N12") << qint64(12);
    QTest::newRow("small n") << QStringLiteral("nN7n") << qint64(7);
}

void TestFavourites::bookmarkItemIds() {
    QFETCH(QString, name);
    QFETCH(qint64, id);
    QCOMPARE(vg::favourites::bookmarkIdOfItem(name), id);
}

// Widgets need a full QApplication, so the variant without a GUI would not do here.
QTEST_MAIN(TestFavourites)
#include "test_favourites.moc"
