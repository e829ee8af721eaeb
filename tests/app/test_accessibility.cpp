// What a screen reader finds: the accessibility tree of the main window and of every dialog,
// walked through the kit's interfaces and held to the same rules everywhere.
#include "app/aboutbox.h"
#include "app/mainwindow.h"

#include "browse/firmstab.h"
#include "browse/searchform.h"
#include "favourites/bookmarkdialog.h"
#include "favourites/favourites.h"
#include "reports/previewdialog.h"
#include "reports/reportlayout.h"
#include "reports/reportform.h"
#include "support/fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using vg::app::MainWindow;
using vg::testsupport::Fixture;

namespace {

// One Cyrillic letter is enough, so a name that mixes in Latin letters or digits passes. An empty
// string gives false, which is how faultsOf catches a control with no name at all.
bool cyrillic(const QString& t) {
    return std::any_of(t.begin(), t.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

// A caption as it is read: no "&" marks, no line breaks.
QString spoken(QString s) {
    // The steps turn "&Найти\nфирму" into "Найти фирму". simplified() runs last, so a space
    // doubled by the replaced line break shrinks to one.
    s.remove(u'&');
    s.replace(u'\n', u' ');
    return s.simplified();
}

// The caption a control shows in words (a sign such as "✕" is a picture).
QString captionOf(const QObject* o) {
    // Stays empty for an object that is neither a button nor a group box, and for a null one,
    // since qobject_cast then gives null.
    QString caption;
    if (const auto* b = qobject_cast<const QAbstractButton*>(o))
        caption = spoken(b->text());
    else if (const auto* g = qobject_cast<const QGroupBox*>(o))
        caption = spoken(g->title());
    // A text without a single letter, such as "✕" or "1", counts as no caption, so faultsOf then
    // asks for a Cyrillic name instead.
    return std::any_of(caption.begin(), caption.end(), [](QChar c) { return c.isLetter(); }) ? caption : QString();
}

// What walk notes about one interface, so that faultsOf can compare controls with each other after
// the walk is over. The object pointer is borrowed from the window and is null for an item that is
// no QObject.
struct Control {
    QString name;
    QString what; // class, object name and role, for the messages
    QObject* object = nullptr;
    QAccessible::Role role = QAccessible::NoRole;
    QAccessible::State state;
    // Stays -1 when the interface has no table side, so the test for hidden columns passes it by.
    int columns = -1; // of a table
};

// Every interface under root that is shown, depth first.
void walk(QAccessibleInterface* a, QList<Control>& out, int depth = 0) {
    // A null interface ends the branch here, so callers need not check the query or the child they
    // pass in. The depth limit stops a tree whose children lead back to a parent.
    if (!a || !a->isValid() || depth > 40)
        return;
    const QAccessible::State state = a->state();
    // Skips the children too. The pages behind the current tab are hidden and go unwalked, which
    // is why the test has a row for each page.
    if (state.invisible)
        return;
    Control c;
    c.name = a->text(QAccessible::Name);
    c.object = a->object();
    c.role = a->role();
    c.state = state;
    c.what = (c.object ? QString::fromLatin1(c.object->metaObject()->className()) + u' ' + c.object->objectName()
                       : QStringLiteral("(item)"))
             + QStringLiteral(" role %1 «%2»").arg(int(c.role)).arg(c.name);
    if (QAccessibleTableInterface* t = a->tableInterface())
        c.columns = t->columnCount();
    // The parent is stored before its children, so of two controls that share a name the later one
    // in this order is reported.
    out << c;
    for (int i = 0; i < a->childCount(); ++i)
        walk(a->child(i), out, depth + 1);
}

// The window must be on screen first: the root of a hidden one is itself invisible, the list comes
// back empty and no rule could fail.
QList<Control> controlsOf(QWidget* window) {
    QList<Control> all;
    walk(QAccessible::queryAccessibleInterface(window), all);
    return all;
}

// The rules every window keeps.
QStringList faultsOf(QWidget* window) {
    QStringList faults;
    // From a name to the description of the last control that had it. insert overwrites, so a
    // third control with the same name is reported against the second.
    QHash<QString, QString> names;
    for (const Control& c : controlsOf(window)) {
        const bool widget = c.object && c.object->isWidgetType();
        // The naming rules are for widgets that can take the focus; cells, tabs and other items
        // without a widget skip them.
        if (c.state.focusable && widget) {
            const QString caption = captionOf(c.object);
            // A name without Cyrillic is accepted when it is exactly the visible caption: a button
            // that shows "Excel" may be called "Excel", while a sign without letters has no such
            // way out.
            if (!cyrillic(c.name) && (caption.isEmpty() || c.name != caption))
                faults << QStringLiteral("no Russian name: ") + c.what
                              + (c.object->parent() ? QStringLiteral(" in ") + c.object->parent()->metaObject()->className()
                                                          + u' ' + c.object->parent()->objectName()
                                                    : QString());
            // The name may say more than the caption but has to hold it whole and in the same
            // letter case: «Найти» fits inside «Найти фирму».
            if (!caption.isEmpty() && !c.name.contains(caption))
                faults << QStringLiteral("name without its caption «%1»: ").arg(caption) + c.what;
            // Empty names are not compared with each other; the first rule has already reported
            // each of them.
            if (!c.name.isEmpty()) {
                if (names.contains(c.name))
                    faults << QStringLiteral("name shared with %1: ").arg(names.value(c.name)) + c.what;
                names.insert(c.name, c.what);
            }
        }
        // A list that shows one column but offers its others to the reader is caught here. A tree
        // has a different role and may have several columns.
        if (c.columns > 1 && c.role == QAccessible::Table)
            faults << QStringLiteral("hidden columns exposed (%1): ").arg(c.columns) + c.what;
        // A QTreeWidget whose header was given no text numbers its columns from "1", so this name
        // gives away a header nobody meant to be read.
        if (c.role == QAccessible::ColumnHeader && c.name == QStringLiteral("1"))
            faults << QStringLiteral("a tree's header exposed: ") + c.what;
    }
    return faults;
}

// A started main window for one test. A test must check ok before it touches the window, since
// show() is called even when create() has failed.
struct Start {
    MainWindow window;
    bool ok = false;
    explicit Start(const Fixture& f) : window(f.path()) {
        window.setDialogs({[](QWidget*, const QString&) {}, [](QWidget*, const QString&) {}, [](QDialog&) {}});
        ok = window.create();
        window.show();
        window.activateWindow();
        // The short circuit spares the wait for activation after a failed create().
        ok = ok && QTest::qWaitForWindowActive(&window);
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. All share one fixture, but each
// builds its own Start, so a tab or dialog left open by one test is not seen by the next.
class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    // When this fails Qt Test skips the test functions, so none of them has to check the fixture
    // again.
    void initTestCase() { QVERIFY2(f_.isValid(), qPrintable(f_.error())); }
    void everyWindowKeepsTheRules_data();
    void everyWindowKeepsTheRules();
    void changesAreAnnounced();
    void currentTabIsSelected();
    void hintsOverAListAreRead();
    void previewButtonsAreInTheTabOrder();

private:
    Fixture f_;
};

void TestAccessibility::everyWindowKeepsTheRules_data() {
    QTest::addColumn<QString>("window");
    // The tags double as data: everyWindowKeepsTheRules picks its branch from their wording, by
    // the "bookmark" ending and the "add" or "remove" beginning among others. A new tag needs its
    // branch there, or the main window is checked in its place.
    for (const char* w : {"main: firms", "main: rubrics", "main: services", "main: state bodies", "main: favourites",
                          "main: map", "search", "add bookmark", "remove bookmark", "clear bookmark", "about",
                          "preview", "message"})
        QTest::newRow(w) << QString::fromLatin1(w);
}

// Brings the window named by the row to the screen, then holds its tree to faultsOf. Dialogs are
// borrowed from the main window; the message box alone is created here.
void TestAccessibility::everyWindowKeepsTheRules() {
    QFETCH(QString, window);
    Start s(f_);
    QVERIFY(s.ok);
    QWidget* shown = &s.window;
    // Declared after s, so the box is deleted before the main window that is its parent, and the
    // parent does not delete it a second time.
    std::unique_ptr<QWidget> own;
    auto* pages = s.window.findChild<QTabWidget*>(QStringLiteral("Main_Page_Control"));
    QVERIFY(pages);
    // The position in this list is the tab index: "main: services" is at 2 and opens page 2. The
    // order has to follow the tabs of Main_Page_Control.
    const QStringList tabs{"main: firms", "main: rubrics", "main: services", "main: state bodies", "main: favourites"};
    if (tabs.contains(window)) {
        pages->setCurrentIndex(int(tabs.indexOf(window)));
    } else if (window == QStringLiteral("main: map")) {
        auto* detail = s.window.findChild<QTabWidget*>(QStringLiteral("Additional_Panel"));
        QVERIFY(detail);
        detail->setCurrentIndex(1);
    } else if (window == QStringLiteral("search")) {
        shown = s.window.searchForm();
    } else if (window.endsWith(QStringLiteral("bookmark"))) {
        vg::favourites::Favourites* fav = s.window.favourites();
        shown = window.startsWith(QStringLiteral("add")) ? fav->addDialog()
                : window.startsWith(QStringLiteral("remove")) ? fav->removeDialog() : fav->clearDialog();
    } else if (window == QStringLiteral("about")) {
        shown = s.window.aboutBox();
    } else if (window == QStringLiteral("preview")) {
        shown = s.window.reportForm()->preview();
    } else if (window == QStringLiteral("message")) {
        // Built by hand because Start has replaced the program's messages with functions that show
        // nothing.
        own = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Вестград 2008"),
                                            QStringLiteral("Закладка с таким названием уже есть"), QMessageBox::Ok,
                                            &s.window);
        shown = own.get();
    }
    QVERIFY(shown);
    // Start has already shown the main window; the others must be exposed here, or the walk would
    // stop at an invisible root.
    if (shown != &s.window) {
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
    }
    QApplication::processEvents();
    const QStringList faults = faultsOf(shown);
    // All faults are joined into one message, so a single run lists everything wrong with the
    // window.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    if (shown != &s.window)
        shown->hide();
}

void TestAccessibility::changesAreAnnounced() {
    Start s(f_);
    QVERIFY(s.ok);
    // The taken bookmark name and a text the preview does not hold are shown in labels read
    // with their alert; a copy to the clipboard has the window's announcement label.
    vg::favourites::BookmarkDialog* add = s.window.favourites()->addDialog();
    add->show();
    // Comes after show(), as isVisible() is false for a label while its dialog is hidden.
    add->showFail();
    QVERIFY(add->labelFail()->isVisible());
    add->hide();
    auto* told = s.window.findChild<QLabel*>(QStringLiteral("Label_Announcement"));
    // The label does not exist before the first announcement, so it has to be looked up again
    // after the copy.
    QVERIFY(!told);
    s.window.firmsTab()->findChild<QAction*>(QStringLiteral("Copy"))->trigger();
    told = s.window.findChild<QLabel*>(QStringLiteral("Label_Announcement"));
    // There is no wait in between: the label must be there by the time trigger() returns.
    QVERIFY(told && told->isVisible());
    QCOMPARE(told->text(), QStringLiteral("Карточка предприятия скопирована в буфер обмена"));
    QCOMPARE(QAccessible::queryAccessibleInterface(told)->text(QAccessible::Name), told->text());
    vg::reports::ReportPreview* preview = s.window.reportForm()->preview();
    // An empty report makes sure that the search below has nothing to find.
    preview->setReport(vg::reports::ReportContent{});
    QVERIFY(!preview->findNext(QStringLiteral("нет такого текста")));
    auto* state = preview->findChild<QLabel*>(QStringLiteral("Preview_Find_State"));
    QVERIFY(state && state->text().contains(QStringLiteral("Текст не найден")));
}

void TestAccessibility::currentTabIsSelected() {
    Start s(f_);
    QVERIFY(s.ok);
    for (const char* name : {"Main_Page_Control", "Additional_Panel"}) {
        auto* tabs = s.window.findChild<QTabWidget*>(QString::fromLatin1(name));
        QVERIFY(tabs);
        // Going to 1 and then back to 0 makes the selection move in both directions.
        for (const int current : {1, 0}) {
            tabs->setCurrentIndex(current);
            QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabs->tabBar());
            QVERIFY(bar);
            QStringList selected, pageTabs;
            for (int i = 0; i < bar->childCount(); ++i) {
                QAccessibleInterface* tab = bar->child(i);
                QVERIFY(tab);
                // child() and indexOfChild() must agree, as a reader uses the second to tell the
                // position of a tab.
                QCOMPARE(bar->indexOfChild(tab), i);
                // Qt's tab bar also lists its scroll buttons as children, so the role is what
                // tells the tabs apart.
                if (tab->role() != QAccessible::PageTab)
                    continue;
                pageTabs << tab->text(QAccessible::Name);
                if (tab->state().selected)
                    selected << tab->text(QAccessible::Name);
            }
            QCOMPARE(pageTabs.size(), tabs->count());
            // Comparing whole lists proves two things at once: one tab is selected, and it is the
            // current one. The "&" marks of the tab text are not part of the accessible name.
            QCOMPARE(selected, QStringList{spoken(tabs->tabText(current))});
            // The press action of a tab opens it.
            QAccessibleInterface* other = bar->child(1 - current);
            // 1 - current is the other of the first two tabs, so the press has a visible effect:
            // with tab 1 open it has to open tab 0.
            other->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(tabs->currentIndex(), 1 - current);
            tabs->setCurrentIndex(current);
        }
    }
}

void TestAccessibility::hintsOverAListAreRead() {
    Start s(f_);
    QVERIFY(s.ok);
    // The default bookmark is empty: its hint lies over the list, and the list tells it.
    auto* pages = s.window.findChild<QTabWidget*>(QStringLiteral("Main_Page_Control"));
    pages->setCurrentIndex(4);
    auto* hint = s.window.findChild<QLabel*>(QStringLiteral("Favore_Label"));
    auto* list = s.window.findChild<QWidget*>(QStringLiteral("Grid_Favore"));
    QVERIFY(hint && list);
    QTRY_VERIFY(hint->isVisible());
    const QString read = QAccessible::queryAccessibleInterface(list)->text(QAccessible::Description);
    QVERIFY2(read.contains(QStringLiteral("В данной закладке фирмы осутствуют!")), qPrintable(read));
    // The description has to follow the hint as it is now; a text stored when the hint appeared
    // would still be read after it had gone.
    hint->hide();
    QVERIFY(!QAccessible::queryAccessibleInterface(list)->text(QAccessible::Description).contains(
        QStringLiteral("осутствуют")));
}

void TestAccessibility::previewButtonsAreInTheTabOrder() {
    Start s(f_);
    QVERIFY(s.ok);
    vg::reports::ReportPreview* preview = s.window.reportForm()->preview();
    preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    // Tab stops at every button of the tool bar, as at its boxes: the focus chain from the
    // first button meets each of them.
    QList<QToolButton*> buttons;
    // The button with Qt's own name opens the part of the bar that does not fit. Buttons pushed
    // into that part are hidden and are left out as well.
    for (QToolButton* b : preview->toolBar()->findChildren<QToolButton*>())
        if (b->isVisible() && b->objectName() != QLatin1String("qt_toolbar_ext_button"))
            buttons << b;
    // Keeps the loop below from passing on an empty or nearly empty list.
    QVERIFY(buttons.size() >= 10);
    QSet<QWidget*> stops;
    QWidget* w = preview->toolBar();
    // The focus chain is a ring, so the walk ends when it is back at the tool bar; 500 steps bound
    // it if it does not return. Disabled widgets are not collected, so a button that is visible
    // but disabled fails the check.
    for (int i = 0; i < 500 && (w = w->nextInFocusChain()) != preview->toolBar(); ++i)
        if (w->window() == preview && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            stops << w;
    for (QToolButton* b : buttons)
        QVERIFY2(stops.contains(b), qPrintable(b->toolTip()));
    QVERIFY(stops.contains(preview->findChild<QWidget*>(QStringLiteral("Preview_Find_Edit"))));
    preview->hide();
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Created after app, so the test and its fixture are destroyed while the application still
    // exists.
    TestAccessibility t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_accessibility.moc"
