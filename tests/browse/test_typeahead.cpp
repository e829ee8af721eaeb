#include "tabfixture.h"

#include "data/query.h"

#include <QFrame>
#include <QLabel>
#include <QTemporaryDir>

using namespace vg::browse;

namespace {

// In list order: Latin sorts before Cyrillic in 1251.
void typeAheadFirms(TestDirectory& d) {
    d.firm(1, QStringLiteral("IT-ГРУПП"));
    d.firm(2, QStringLiteral("АВТО"));
    d.firm(3, QStringLiteral("АВТОБАЗА"));
    d.firm(4, QStringLiteral("АВТОМИР"));
    d.firm(5, QStringLiteral("БАНК"));
    for (int i = 1; i <= 40; ++i)
        d.firm(5 + i, QStringLiteral("ФИРМА %1").arg(i, 2, 10, QChar(u'0')));
    d.firm(46, QStringLiteral("ЮГ"));
    d.firm(47, QString(12, u'Я'));
    d.address(21, 2, 1, 0, 0); // cards with a node for the navigation cases
    d.address(22, 1, 1, 0, 0);
}

} // namespace

// Type-ahead in the firm list: the jumps, the refused letter, the limits, the resets and
// where the panel opens.
class TestTypeAhead : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lettersJumpAndExtend();
    void newTextAfterAResetScansFromTheTop();
    void refusedFirstLetterIsShown();
    void resets();
    void tenLettersAtMost();
    void panelOpensBelowNearTheTopAndAboveFurtherDown();
    void navigationKeyHidesThePanelAndRebuildsTheCard();
    void keyThatDoesNotMoveStillRebuildsTheCard();
    void keysWaitForTheRestOfTheList();
    void halvingFindsWhatTheScanFinds_data();
    void halvingFindsWhatTheScanFinds();

private:
    void typeChar(QChar c) { ::typeText(f_->grid(), QString(c)); }
    void typeText(const QString& text) { ::typeText(f_->grid(), text); }
    QFrame* panel() const { return f_->tab->findChild<QFrame*>(QStringLiteral("Panel_For_Label")); }
    QLabel* label() const { return f_->tab->findChild<QLabel*>(QStringLiteral("Label_First_Keys")); }
    QLabel* warning() const { return f_->tab->findChild<QLabel*>(QStringLiteral("Small_Image_2")); }

    std::unique_ptr<FirmsTabFixture> f_;
};

void TestTypeAhead::init() {
    f_ = std::make_unique<FirmsTabFixture>();
    QVERIFY(f_->open(typeAheadFirms));
    f_->grid()->setFocus();
    QTRY_VERIFY(f_->grid()->hasFocus());
    QCOMPARE(f_->grid()->currentRow(), 1);
}

void TestTypeAhead::cleanup() { f_.reset(); }

void TestTypeAhead::lettersJumpAndExtend() {
    // Latin letters and the hyphen take part; the list already stands on the only match.
    typeText(QStringLiteral("it-"));
    QCOMPARE(f_->grid()->currentRow(), 1);
    QCOMPARE(label()->text(), QStringLiteral("IT-"));
    QVERIFY(panel()->isVisible());
    QVERIFY(!warning()->isVisible());
    typeChar(u' ');

    // Small letters find capitals and show as capitals; the letters always land on the first
    // row that starts with them, also when the list already stands on it.
    f_->grid()->setCurrentRow(2, false);
    typeText(QStringLiteral("а"));
    QCOMPARE(f_->grid()->currentRow(), 2);
    QVERIFY(f_->cardTimer()->isActive()); // the card follows the jump
    QVERIFY(!warning()->isVisible());
    // "АВТО" is the start of the next two names too: typing it never leaves its row.
    for (const QString& letter : {QStringLiteral("в"), QStringLiteral("т"), QStringLiteral("о")}) {
        typeText(letter);
        QCOMPARE(f_->grid()->currentRow(), 2);
    }
    QCOMPARE(label()->text(), QStringLiteral("АВТО"));
    QCOMPARE(f_->typeAhead.text, QStringLiteral("АВТО"));
    typeText(QStringLiteral("б"));
    QCOMPARE(f_->grid()->currentRow(), 3);

    // A letter that leads nowhere is taken back.
    typeText(QStringLiteral("я"));
    QCOMPARE(f_->grid()->currentRow(), 3);
    QCOMPARE(label()->text(), QStringLiteral("АВТОБ"));
    QCOMPARE(f_->typeAhead.text, QStringLiteral("АВТОБ"));
    QVERIFY(warning()->isVisible());

    // Backspace: the shorter text lands on its own first row again.
    typeChar(u'\b');
    QCOMPARE(f_->typeAhead.text, QStringLiteral("АВТО"));
    QCOMPARE(label()->text(), QStringLiteral("АВТО"));
    QVERIFY(!warning()->isVisible());
    QCOMPARE(f_->grid()->currentRow(), 2);
}

void TestTypeAhead::newTextAfterAResetScansFromTheTop() {
    // The first match of the next letter lies above the previous match.
    typeText(QStringLiteral("ю"));
    QCOMPARE(f_->grid()->currentRow(), 46);
    QTest::keyClick(f_->grid(), Qt::Key_Down);
    QCOMPARE(f_->grid()->currentRow(), 47);
    typeText(QStringLiteral("б"));
    QCOMPARE(f_->grid()->currentRow(), 5);
    QCOMPARE(label()->text(), QStringLiteral("Б"));
    QVERIFY(panel()->isVisible());
}

void TestTypeAhead::refusedFirstLetterIsShown() {
    // No name starts with "Ж": the panel opens with the warning icon and no letters.
    typeText(QStringLiteral("ж"));
    QCOMPARE(f_->grid()->currentRow(), 1);
    QVERIFY(panel()->isVisible());
    QVERIFY(warning()->isVisible());
    QCOMPARE(label()->text(), QString());
    QCOMPARE(f_->typeAhead.text, QString());
    // The next letter starts afresh.
    typeText(QStringLiteral("б"));
    QCOMPARE(f_->grid()->currentRow(), 5);
    QVERIFY(!warning()->isVisible());
}

void TestTypeAhead::resets() {
    // Backspace on an empty text changes nothing.
    typeChar(u'\b');
    QVERIFY(!panel()->isVisible());
    QCOMPARE(f_->grid()->currentRow(), 1);

    // A blank (or Ё) ends the type-ahead; the next letter starts a new text.
    typeText(QStringLiteral("АВ"));
    typeChar(u' ');
    QVERIFY(!panel()->isVisible());
    QCOMPARE(f_->typeAhead.text, QString());
    typeText(QStringLiteral("Б"));
    QCOMPARE(f_->grid()->currentRow(), 5);
    QCOMPARE(label()->text(), QStringLiteral("Б"));
    typeChar(u'Ё');
    QVERIFY(!panel()->isVisible());

    // A click keeps the cell of the last search; leaving the grid resets it too.
    typeText(QStringLiteral("Ф"));
    QCOMPARE(f_->grid()->currentRow(), 6);
    QTest::mouseClick(f_->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    QVERIFY(!panel()->isVisible());
    QCOMPARE(f_->typeAhead.text, QString());
    QCOMPARE(f_->typeAhead.row, 6);
    f_->grid()->setFocus();
    typeText(QStringLiteral("Ф"));
    QVERIFY(panel()->isVisible());
    f_->bar()->edit()->setFocus();
    QVERIFY(!panel()->isVisibleTo(f_->grid()));
    QCOMPARE(f_->typeAhead.text, QString());
    QCOMPARE(f_->typeAhead.row, -1);
    QCOMPARE(f_->typeAhead.column, -1);
}

void TestTypeAhead::tenLettersAtMost() {
    typeText(QString(9, u'Я'));
    QCOMPARE(f_->grid()->currentRow(), 47);
    QCOMPARE(label()->text(), QString(9, u'Я'));
    typeText(QStringLiteral("Я")); // the tenth is shown, not searched
    QCOMPARE(label()->text(), QString(10, u'Я'));
    QVERIFY(!warning()->isVisible());
    typeText(QStringLiteral("Я")); // an eleventh is refused
    QCOMPARE(f_->typeAhead.text, QString(10, u'Я'));
    QCOMPARE(label()->text(), QString(10, u'Я'));
    QVERIFY(warning()->isVisible());
    typeChar(u'\b');
    QCOMPARE(f_->typeAhead.text, QString(9, u'Я'));
    QVERIFY(!warning()->isVisible());
}

void TestTypeAhead::panelOpensBelowNearTheTopAndAboveFurtherDown() {
    typeText(QStringLiteral("I"));
    QCOMPARE(f_->grid()->currentRow(), 1);
    QRect cell = f_->grid()->cellRect(1);
    QVERIFY(cell.top() <= 50);
    QCOMPARE(panel()->y(), cell.top() + 20);
    QCOMPARE(panel()->x(), cell.x() + cell.width() - 181);
    QCOMPARE(panel()->size(), QSize(180, 24));

    typeChar(u' ');
    typeText(QStringLiteral("ФИРМА"));
    QVERIFY(f_->grid()->nameAt(f_->grid()->currentRow()).startsWith(QStringLiteral("ФИРМА")));
    cell = f_->grid()->cellRect(f_->grid()->currentRow());
    QVERIFY(cell.top() > 50);
    QCOMPARE(panel()->y(), cell.top() - 25);
}

void TestTypeAhead::navigationKeyHidesThePanelAndRebuildsTheCard() {
    typeText(QStringLiteral("А"));
    QCOMPARE(f_->grid()->currentRow(), 2);
    f_->tab->readFirm();
    QCOMPARE(f_->tab->infoTree()->topLevelItemCount(), 1);
    QTest::keyClick(f_->grid(), Qt::Key_Down);
    QVERIFY(!panel()->isVisible());
    QCOMPARE(f_->typeAhead.text, QString());
    QCOMPARE(f_->tab->infoTree()->topLevelItemCount(), 0);
    QCOMPARE(f_->grid()->currentRow(), 3);
    QTRY_COMPARE(f_->tab->lastFirmRow(), 3);
}

void TestTypeAhead::keyThatDoesNotMoveStillRebuildsTheCard() {
    // Up on the first row empties the card but leaves the row: the card must come back.
    f_->tab->readFirm();
    QCOMPARE(f_->tab->infoTree()->topLevelItemCount(), 1);
    typeText(QStringLiteral("I"));
    QCOMPARE(f_->grid()->currentRow(), 1);
    QTest::keyClick(f_->grid(), Qt::Key_Up);
    QCOMPARE(f_->grid()->currentRow(), 1);
    QCOMPARE(f_->tab->infoTree()->topLevelItemCount(), 0);
    QTRY_COMPARE(f_->tab->infoTree()->topLevelItemCount(), 1);
}

void TestTypeAhead::keysWaitForTheRestOfTheList() {
    // The list reopened with its first three rows read: letters, and the keys after them,
    // wait for the rest and then act in their order, as they would on the whole list. A
    // navigation key before any letter acts at once; a click drops what waits.
    struct Case {
        const char* name;
        std::function<void()> keys;
        int rowBefore;
        int rowAfter;
        QString label;
        bool warned;
    };
    auto down = [this] { QTest::keyClick(f_->grid(), Qt::Key_Down); };
    const Case cases[] = {
        {"letters past the read rows", [&] { typeText(QStringLiteral("ю")); }, 1, 46, QStringLiteral("Ю"), false},
        {"letters then a key", [&] { typeText(QStringLiteral("фи")); down(); }, 1, 7, QString(), false},
        {"a key then letters",
         [&] {
             QTest::keyClick(f_->grid(), Qt::Key_End);
             typeText(QStringLiteral("б"));
         },
         47, 5, QStringLiteral("Б"), false},
        {"a letter that leads nowhere", [&] { typeText(QStringLiteral("ж")); }, 1, 1, QString(), true},
        {"a click drops the letters",
         [&] {
             typeText(QStringLiteral("ю"));
             const QRect row2 = f_->grid()->visualRect(f_->tab->model()->index(toQtRow(2), 0));
             QTest::mouseClick(f_->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, row2.center());
         },
         2, 2, QString(), false},
    };
    for (const Case& c : cases) {
        f_->tab->setFirstScreenRows(3);
        f_->tab->openList();
        QVERIFY2(f_->tab->listLoading(), c.name);
        c.keys();
        QVERIFY2(f_->grid()->currentRow() == c.rowBefore, c.name);
        QTRY_VERIFY_WITH_TIMEOUT(!f_->tab->listLoading(), 30000);
        QVERIFY2(f_->grid()->currentRow() == c.rowAfter, c.name);
        QVERIFY2(f_->typeAhead.text == c.label, c.name);
        QVERIFY2(warning()->isVisible() == c.warned, c.name);
        QVERIFY2(panel()->isVisible() == (!c.label.isEmpty() || c.warned), c.name);
        QTest::keyClick(f_->grid(), Qt::Key_Escape); // resets for the next case
    }
}

namespace {

// The first row after `after` whose name starts with the letters in any letter case, row by row.
int scanFor(const vg::data::Query& q, const QString& letters, int after) {
    for (int row = after + 1; row <= q.rowCount(); ++row)
        if (q.textAt(row, 0).startsWith(letters, Qt::CaseInsensitive))
            return row;
    return -1;
}

} // namespace

// A list in the engine's order is searched by halving over the spellings of the letters; the
// row found is the one the row-by-row scan finds, from any row. A list in another order is
// scanned.
void TestTypeAhead::halvingFindsWhatTheScanFinds_data() {
    QTest::addColumn<QString>("order");
    QTest::newRow("in the engine's order") << QStringLiteral("ORDER BY NAME");
    QTest::newRow("in another order") << QStringLiteral("ORDER BY ID DESC");
}

void TestTypeAhead::halvingFindsWhatTheScanFinds() {
    QFETCH(QString, order);
    QTemporaryDir dir;
    QFile(dir.filePath(QStringLiteral("t.dat"))).open(QIODevice::WriteOnly);
    vg::data::Connection c;
    c.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    c.setDatabaseFile(dir.filePath(QStringLiteral("t.dat")));
    vg::data::Query q(c);
    q.setSql(QStringLiteral("CREATE TABLE T (ID INTEGER, NAME TEXT)"));
    q.run();
    const QStringList names{QStringLiteral("Аб"),     QStringLiteral("АБВ"),   QStringLiteral("абв"),
                            QStringLiteral("аБв-1"),  QStringLiteral("АбВ 2"), QStringLiteral("Б"),
                            QStringLiteral("бар"),    QStringLiteral("Бар"),   QStringLiteral("ab"),
                            QStringLiteral("AB"),     QStringLiteral("Ab c"),  QStringLiteral("a"),
                            QStringLiteral("\"АБ\""),  QStringLiteral("1С"),    QStringLiteral("яя"),
                            QStringLiteral("ЯЯЯ"),    QStringLiteral("я"),     QStringLiteral("АБВГДЕЖЗИК")};
    for (int i = 0; i < names.size(); ++i) {
        q.setSql(QStringLiteral("INSERT INTO T VALUES (%1, :N)").arg(i + 1));
        q.setParam(QStringLiteral("N"), names[i]);
        q.run();
    }
    q.clearParams();
    q.setSql(QStringLiteral("SELECT NAME, ID FROM T ") + order);
    auto* grid = new ListGrid(f_->tab.get());
    auto* model = new ListModel(q, {{QStringLiteral("NAME"), 100, false}, {QStringLiteral("ID"), 0, true}}, grid);
    grid->setListModel(model);
    q.run();
    model->reload();
    QCOMPARE(model->namesAscending(), order == u"ORDER BY NAME");
    GridFinder finder(*grid);
    const QStringList masks{QStringLiteral("А"),    QStringLiteral("аб"),   QStringLiteral("АБВ"),
                            QStringLiteral("абв-"), QStringLiteral("абв "), QStringLiteral("Б"),
                            QStringLiteral("бА"),   QStringLiteral("A"),    QStringLiteral("ab "),
                            QStringLiteral("\""),   QStringLiteral("1"),    QStringLiteral("Я"),
                            QStringLiteral("яяя"),  QStringLiteral("яяяя"), QStringLiteral("В"),
                            QStringLiteral("абвгдежзи")};
    for (const QString& mask : masks)
        for (int after = 0; after <= q.rowCount(); ++after)
            QCOMPARE(finder.findFrom(after, mask), scanFor(q, mask, after));
    delete grid;
}

#include "test_typeahead.moc"
QObject* newTestTypeAhead() { return new TestTypeAhead; }
