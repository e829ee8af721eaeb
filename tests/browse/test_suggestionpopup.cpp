/*
 * Types into the search box of the firms tab and checks the suggestion list that opens under it.
 * The fixture opens the tab, focuses the box and waits for the index behind the suggestions, so a
 * test must call ready() before it types. Keys and letters go to the box, not to the list, since
 * the box keeps the focus. The outcome is then read from the popup's list, the grid, the tab's
 * state or its signals.
 */
#include "browse/suggestionpopup.h"
#include "data/substringindex.h"
#include "tabfixture.h"

#include <QListWidget>
#include <QSignalSpy>

using vg::browse::SuggestionPopup;
using vg::data::Suggestion;

namespace {

// The firms tab with its index ready, the box focused.
struct PopupFixture : FirmsTabFixture {
    // False when the tab does not open or the index has no suggestions within 30 seconds. The wait
    // keeps the event loop turning, so work that reports back through events can finish.
    bool ready() {
        if (!open())
            return false;
        bar()->edit()->setFocus();
        return QTest::qWaitFor([&] { return tab->substringIndex().suggestions() != nullptr; }, 30000);
    }
    SuggestionPopup* popup() const { return tab->suggestionPopup(); }
    QListWidget* list() const { return popup()->list(); }
    void type(const QString& text) { typeText(bar()->edit(), text); }
    void key(Qt::Key k) { QTest::keyClick(bar()->edit(), k); }
    // Presses Down until the first entry of the kind is chosen.
    bool choose(Suggestion::Kind kind) {
        const auto& entries = popup()->entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].kind == kind) {
                // Entry i takes i + 1 presses, because the list starts with no row chosen: entry 0
                // needs one Down, entry 2 needs three. It must therefore be called on a fresh
                // list, before any other Down.
                for (std::size_t n = 0; n <= i; ++n)
                    key(Qt::Key_Down);
                return true;
            }
        }
        return false;
    }
};

} // namespace

class TestSuggestionPopup : public QObject {
    Q_OBJECT
private slots:
    void showsEntriesUnderTheBox() {
        PopupFixture f;
        QVERIFY(f.ready());
        f.type(QStringLiteral("ал"));
        QVERIFY(f.popup()->isShown());
        QCOMPARE(f.bar()->edit()->text(), QStringLiteral("АЛ"));
        QVERIFY(f.bar()->edit()->hasFocus()); // the box keeps the focus
        QCOMPARE(f.list()->objectName(), QStringLiteral("Suggestion_List"));
        QCOMPARE(f.list()->item(0)->text(), QStringLiteral("АЛЬФА"));
        QVERIFY(f.list()->item(0)->data(Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("АЛЬФА, ")));
        // Nothing is chosen until Down is pressed; that is how Enter can tell a search from a
        // pick.
        QCOMPARE(f.list()->currentRow(), -1);
        // geometry() is relative to the list's parent, so the box's corner is mapped into that
        // same widget. A y equal to the box's height is the first pixel row below it.
        const QPoint under = f.bar()->edit()->mapTo(f.list()->parentWidget(), QPoint(0, f.bar()->edit()->height()));
        QCOMPARE(f.list()->geometry().topLeft(), under);
        // One letter is too little; a second brings the list back.
        f.key(Qt::Key_Backspace);
        QVERIFY(!f.popup()->isShown());
    }

    void keys_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("row");        // the firm list's current row after, 0: not checked
        QTest::addColumn<bool>("searched");  // the quick search ran
        QTest::addColumn<bool>("shown");     // the list is still shown
        const int down = Qt::Key_Down, up = Qt::Key_Up, enter = Qt::Key_Return, esc = Qt::Key_Escape;
        QTest::newRow("Down, Enter opens the firm") << "АЛЬ" << QList<int>{down, enter} << 2 << false << false;
        QTest::newRow("Escape closes") << "АЛЬ" << QList<int>{esc} << 0 << false << false;
        QTest::newRow("Enter without a choice searches") << "АЛЬФА" << QList<int>{enter} << 0 << true << false;
        // Up from the first entry goes back to no choice at all, so Enter searches for the typed
        // text as if the list had not been entered.
        QTest::newRow("Up leaves the choice") << "АЛЬ" << QList<int>{down, up, enter} << 0 << true << false;
        QTest::newRow("Down stops at the last") << "АЛЬ" << QList<int>{down, down, down} << 0 << false << true;
        QTest::newRow("a phone opens its firm") << "123456" << QList<int>{down, enter} << 2 << false << false;
    }
    void keys() {
        QFETCH(QString, text);
        QFETCH(QList<int>, keys);
        QFETCH(int, row);
        QFETCH(bool, searched);
        QFETCH(bool, shown);
        PopupFixture f;
        QVERIFY(f.ready());
        f.type(text);
        QVERIFY(f.popup()->isShown());
        for (const int k : keys)
            f.key(Qt::Key(k));
        QCOMPARE(f.popup()->isShown(), shown);
        // A search runs on after the key press, so the state is read once it has ended. A search
        // started by mistake in the other cases is waited for too and shows up as Found.
        QTRY_VERIFY_WITH_TIMEOUT(!f.tab->searchRunning(), 30000);
        QCOMPARE(f.tab->state() == vg::browse::ListState::Found, searched);
        // Opening a firm moves the focus to the grid. With neither a firm opened nor a search run,
        // the box must still have it.
        if (row) {
            QCOMPARE(f.grid()->currentRow(), row);
            QVERIFY(f.grid()->hasFocus());
        } else if (!searched) {
            QVERIFY(f.bar()->edit()->hasFocus());
        }
    }

    void phoneShowsItsNumber() {
        PopupFixture f;
        QVERIFY(f.ready());
        // The number is incomplete and carries the country code: past +7 its digits 42121234 begin
        // the stored 4212123456.
        f.type(QStringLiteral("+7 (4212) 12-34"));
        QVERIFY(f.popup()->isShown());
        QCOMPARE(f.list()->item(0)->text(), QStringLiteral("АЛЬФА"));
        // This role holds the second text of an entry: the full number here, the kind and the
        // count of firms for a rubric.
        QCOMPARE(f.list()->item(0)->data(Qt::UserRole + 1).toString(), QStringLiteral("(4212) 12-34-56"));
    }

    void rubricAndStreetAreHandedOn() {
        PopupFixture f;
        QVERIFY(f.ready());
        QSignalSpy rubric(f.tab.get(), &vg::browse::FirmsTab::rubricWanted);
        QSignalSpy street(f.tab.get(), &vg::browse::FirmsTab::streetWanted);
        f.type(QStringLiteral("банк"));
        QVERIFY(f.choose(Suggestion::Kind::Rubric));
        QCOMPARE(f.list()->currentItem()->data(Qt::UserRole + 1).toString(),
                 QStringLiteral("вид деятельности, 2 предприятия"));
        f.key(Qt::Key_Return);
        QCOMPARE(rubric.size(), 1);
        QCOMPARE(rubric.first().first().toLongLong(), 2);
        // Emptied first, or the second word would be typed after what the box still holds.
        f.bar()->edit()->clear();
        f.type(QStringLiteral("лени"));
        QVERIFY(f.choose(Suggestion::Kind::Street));
        QCOMPARE(f.list()->currentItem()->text(), QStringLiteral("Ленина"));
        // The keypad's Enter must pick an entry just as Return did above.
        f.key(Qt::Key_Enter);
        QCOMPARE(street.size(), 1);
        QCOMPARE(street.first().first().toLongLong(), 1);
        // Handing on a rubric or a street leaves the tab's own list whole: no search was run for
        // it.
        QCOMPARE(f.tab->state(), vg::browse::ListState::Full);
    }

    void otherLayoutIsSaid() {
        PopupFixture f;
        QVERIFY(f.ready());
        // The keys f, k and m carry а, л and ь on the Russian layout.
        f.type(QStringLiteral("fkm"));
        QVERIFY(f.popup()->isShown());
        QCOMPARE(f.list()->item(0)->text(), QStringLiteral("Показаны результаты для «аль»"));
        QVERIFY(!(f.list()->item(0)->flags() & Qt::ItemIsSelectable));
        QCOMPARE(f.list()->item(1)->text(), QStringLiteral("АЛЬФА"));
        f.key(Qt::Key_Down);
        QCOMPARE(f.list()->currentRow(), 1); // the line about the layout is not an entry
    }

    void clickElsewhereCloses() {
        PopupFixture f;
        QVERIFY(f.ready());
        f.type(QStringLiteral("АЛ"));
        QVERIFY(f.popup()->isShown());
        QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!f.popup()->isShown());
    }

    // A commit since the index was built: nothing is suggested until it is checked again,
    // and the quick search works as ever.
    void staleIndexSuggestsNothing() {
        PopupFixture f;
        QVERIFY(f.ready());
        // The row goes in after ready(), so the index that was waited for does not know this name.
        f.dir.exec(QStringLiteral("INSERT INTO FIRM (ID, NAME) VALUES (100, 'АЛЬФАБАНК')"));
        f.type(QStringLiteral("АЛЬ"));
        // The index may be rebuilt while the letters are typed on a loaded machine: then what it
        // suggests must be the new data; a list from the old data is never shown.
        if (f.popup()->isShown())
            QVERIFY(!f.list()->findItems(QStringLiteral("АЛЬФАБАНК"), Qt::MatchExactly).isEmpty());
        // No entry was chosen, so this runs the quick search whether or not the list is shown.
        f.key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!f.tab->searchRunning(), 30000);
        QCOMPARE(f.tab->state(), vg::browse::ListState::Found);
    }
};

QObject* newTestSuggestionPopup() { return new TestSuggestionPopup; }

#include "test_suggestionpopup.moc"
