/*
 * Drives the firms tab through a fixture and checks what it shows, emits and opens for chosen rows
 * of the firm grid. Most tests build a card with cardOf(row), then compare the info and rubric
 * trees as lists of text, count signals with QSignalSpy, or read the fixture's list of opened
 * links. The row numbers refer to the fixture's data, so the expectations in different tests
 * depend on the same firms; row 2 is the rich one, with two addresses, mail, web, a note and a
 * page. Every test function and data row gets a fixture of its own, so changes to the tab or its
 * database do not carry over.
 */
#include "tabfixture.h"

#include "browse/tooltip.h"
#include "data/dberror.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolTip>

using namespace vg::browse;

namespace {

// A tree as "icon text" lines, children indented by two blanks.
QStringList shape(const QTreeWidget* tree) {
    // Walks two levels, which is as deep as the expected cards go. The leading number is the node
    // kind; in the rows below 0 is an address, 1 a phone, 2 mail, 3 web, 4 a rubric, 5 the note, 6
    // the ownership and 7 the full name. Renumbering NodeKind breaks these expectations.
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = tree->topLevelItem(i);
        out << QString::number(int(CardTree::kindOf(top))) + u' ' + top->text(0);
        for (int c = 0; c < top->childCount(); ++c)
            out << QStringLiteral("  ") + QString::number(int(CardTree::kindOf(top->child(c)))) + u' ' +
                       top->child(c)->text(0);
    }
    return out;
}

QTreeWidgetItem* nodeWithText(QTreeWidget* tree, const QString& text) {
    // Phones are children of addresses, hence the recursive search. The text has to match in full,
    // including the two blanks before a remark. With equal texts the first match counts, and
    // without a match the result is null.
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// The firm card of the firm list: its nodes, map entries, rubrics, links, extra page and
// banner hand-off, and the timer that coalesces row changes.
class TestFirmCard : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nodes_data();
    void nodes();
    void mapEntries_data();
    void mapEntries();
    void eightyMapEntriesAtMost();
    void rubricsFollowTheSelectedAddress();
    void linksOpenOnlyMailAndWeb();
    void keysActAsClicks_data();
    void keysActAsClicks();
    void addressPopupAsksForWhatIsNear();
    void cardToolTipsArePlainTextForCutTexts();
    void extraPage();
    void bannerHandOff();
    void timerCoalescesRowChanges();
    void navigationKeysEmptyTheCard();
    void failingQueryLeavesTheCardPainted();

private:
    // Created by init() and destroyed by cleanup(). Pointers to trees, items or pages taken from
    // it are valid within one test only.
    std::unique_ptr<FirmsTabFixture> f_;
};

// Qt Test calls this before every test function and every data row, so each starts with no card
// built and an empty list of opened links.
void TestFirmCard::init() {
    f_ = std::make_unique<FirmsTabFixture>();
    QVERIFY(f_->open());
}

void TestFirmCard::cleanup() { f_.reset(); }

void TestFirmCard::nodes_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("info");
    QTest::addColumn<QStringList>("rubrics");
    // The order is part of the check: full name, addresses with their phones, mail, web,
    // ownership, note. The rubrics are those of the first address.
    QTest::newRow("everything") << 2
        << QStringList{"7 Общество с ограниченной ответственностью «Альфа»",
                       "0 Вестград, ул. Ленина, 12А-5  (вход со двора)",
                       "  1 (4212) 12-34-56  (приёмная)",
                       "  1 8-924-123-45-67", // its remark points nowhere
                       "0 Заречный, Тихий пер., 3",
                       "  1 (4212) 00-00-01",
                       "2 info@alfa.ru",
                       "3 www.alfa.ru",
                       "3 http://alfa.com",
                       "6 Форма собственности: ООО",
                       "5 Работаем без выходных"}
        << QStringList{"4 автосервис", "4 кафе"};
    // The blank note of this firm yields no node, so the address stands alone.
    QTest::newRow("only an address, blank note") << 4 << QStringList{"0 Вестград, Соборная пл., 9"}
                                                 << QStringList{"4 автосервис"};
    // An unknown street leaves the town alone. "ab" gets the http prefix, while values with
    // another scheme are shown as stored.
    QTest::newRow("street not found, short web") << 7
        << QStringList{"0 Вестград", "3 http://ab", "3 httpfile:///etc/passwd", "3 file:///etc/passwd",
                       "3 javascript:alert(1)"}
        << QStringList{};
    // The firm list uses the form that ends the line at house number 0.
    QTest::newRow("house number 0") << 1 << QStringList{"0 Вестград, Северное шоссе"}
                                    << QStringList{"4 банки"};
    QTest::newRow("no address, a note") << 6
        << QStringList{"2 a@b.ru%3Fattach%3D%2Fetc%2Fpasswd", "5 ПРОДАЖА ЧАЯ И КОФЕ"} << QStringList{};
    QTest::newRow("empty rows give no nodes") << 9 << QStringList{} << QStringList{};
}

void TestFirmCard::nodes() {
    QFETCH(int, row);
    f_->cardOf(row);
    QTEST(shape(f_->tab->infoTree()), "info");
    QTEST(shape(f_->rubrics()), "rubrics");
    CardTree* info = f_->tab->infoTree();
    if (info->topLevelItemCount() > 0) {
        // After a build the first node is current, expanded if it has children, and painting is
        // switched on again.
        QCOMPARE(info->currentItem(), info->topLevelItem(0));
        QVERIFY(info->topLevelItem(0)->childCount() == 0 || info->topLevelItem(0)->isExpanded());
        QVERIFY(info->updatesEnabled());
    }
    // The row is recorded even when the firm gives no nodes, as with row 9.
    QCOMPARE(f_->tab->lastFirmRow(), row);
}

void TestFirmCard::mapEntries_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("entries");
    // Row 2 has two addresses but one entry, because the second lies in a town that is not mapped.
    // The entry has number and letter as "12 а", without the office or the note.
    QTest::newRow("town 2 is not mapped") << 2 << QStringList{"ул.|ленина|12 а"};
    QTest::newRow("square") << 4 << QStringList{"пл|соборная|9"};
    QTest::newRow("street not found") << 7 << QStringList{};
    QTest::newRow("house 0") << 1 << QStringList{};
    QTest::newRow("no address") << 6 << QStringList{};
}

void TestFirmCard::mapEntries() {
    QFETCH(int, row);
    QSignalSpy ready(f_->tab.get(), &FirmsTab::mapAddressesReady);
    f_->cardOf(row);
    // The signal comes once for every card, also for the rows that yield no entries, so a receiver
    // learns that the list is now empty.
    QCOMPARE(ready.size(), 1);
    QStringList got;
    for (const MapAddress& a : f_->tab->mapAddresses())
        got << a.streetType + u'|' + a.streetName + u'|' + a.houseNumber;
    QTEST(got, "entries");
}

void TestFirmCard::eightyMapEntriesAtMost() {
    f_->cardOf(8);
    // All 81 nodes are shown; the limit applies to the map entries alone, and the last one kept is
    // house 80.
    QCOMPARE(f_->tab->infoTree()->topLevelItemCount(), 81);
    QCOMPARE(f_->tab->mapAddresses().size(), kMaxMapAddresses);
    QCOMPARE(f_->tab->mapAddresses().last().houseNumber, QStringLiteral("80"));
}

void TestFirmCard::rubricsFollowTheSelectedAddress() {
    f_->cardOf(2);
    CardTree* info = f_->tab->infoTree();
    CardTree* rubrics = f_->rubrics();
    // The second address shares "автосервис" with the first but has "банки" in place of "кафе", so
    // the lists tell the two apart.
    info->setCurrentItem(nodeWithText(info, QStringLiteral("Заречный, Тихий пер., 3")));
    QCOMPARE(shape(rubrics), (QStringList{"4 автосервис", "4 банки"}));
    // The item pointer is kept, not its text: a tree rebuilt with the same rubrics would look
    // equal as text.
    const QTreeWidgetItem* shown = rubrics->topLevelItem(0);
    // A phone of the address shown, the e-mail or the ownership: the rubrics stay.
    info->setCurrentItem(nodeWithText(info, QStringLiteral("(4212) 00-00-01")));
    info->setCurrentItem(nodeWithText(info, QStringLiteral("info@alfa.ru")));
    info->setCurrentItem(nodeWithText(info, QStringLiteral("Форма собственности: ООО")));
    QCOMPARE(rubrics->topLevelItem(0), shown);
    // A phone of the other address brings its rubrics.
    info->setCurrentItem(nodeWithText(info, QStringLiteral("(4212) 12-34-56  (приёмная)")));
    QCOMPARE(shape(rubrics), (QStringList{"4 автосервис", "4 кафе"}));
    QCOMPARE(f_->tab->rubricAddressIndex(), 1);
}

void TestFirmCard::linksOpenOnlyMailAndWeb() {
    CardTree* info = f_->tab->infoTree();
    // Item views receive mouse events on the viewport, and visualItemRect() uses its coordinates.
    // A missing node ends the helper before the null item is used.
    auto click = [info](const QString& text, Qt::MouseButton button = Qt::LeftButton) {
        QTreeWidgetItem* item = nodeWithText(info, text);
        QVERIFY2(item, qPrintable(text));
        QTest::mouseClick(info->viewport(), button, Qt::NoModifier, info->visualItemRect(item).center());
    };
    f_->cardOf(2);
    // The node shows the bare address; the mailto: prefix exists only in the link.
    QCOMPARE(CardTree::linkOf(nodeWithText(info, QStringLiteral("info@alfa.ru"))),
             QStringLiteral("mailto:info@alfa.ru"));
    click(QStringLiteral("info@alfa.ru"));
    click(QStringLiteral("www.alfa.ru"));
    click(QStringLiteral("http://alfa.com"));
    click(QStringLiteral("http://alfa.com"), Qt::RightButton);
    click(QStringLiteral("Форма собственности: ООО"));
    QCOMPARE(f_->opened, (QList<QUrl>{QUrl(QStringLiteral("mailto:info@alfa.ru")),
                                      QUrl(QStringLiteral("http://www.alfa.ru")),
                                      QUrl(QStringLiteral("http://alfa.com"))}));
    f_->opened.clear();
    f_->cardOf(7);
    // Values of another scheme stand as plain text with no link; nothing is opened.
    for (const QString& other : {QStringLiteral("httpfile:///etc/passwd"), QStringLiteral("file:///etc/passwd"),
                                 QStringLiteral("javascript:alert(1)")}) {
        click(other);
        QVERIFY2(CardTree::linkOf(nodeWithText(info, other)).isEmpty(), qPrintable(other));
    }
    click(QStringLiteral("http://ab"));
    // Of the four values clicked on this card only the web address arrives in the list.
    QCOMPARE(f_->opened, QList<QUrl>{QUrl(QStringLiteral("http://ab"))});

    // Encoded parameters never reach the mail program: the address as stored is no address.
    f_->opened.clear();
    f_->cardOf(6);
    click(QStringLiteral("a@b.ru%3Fattach%3D%2Fetc%2Fpasswd"));
    QVERIFY(f_->opened.isEmpty());

    // A double-click opens once: its second press and release are no second click.
    f_->cardOf(2);
    // The card has been rebuilt since the first clicks, so the item and its position are looked up
    // afresh.
    const QPoint at = info->visualItemRect(nodeWithText(info, QStringLiteral("info@alfa.ru"))).center();
    const QPoint global = info->viewport()->mapToGlobal(at);
    // The events are sent one by one, so the sequence of a double-click does not depend on timing
    // or on the system's double-click interval.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // A mouse event reports the buttons held after it, so a release has none, while its own
        // button is still the left one.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(info->viewport(), &event);
    }
    QCOMPARE(f_->opened, QList<QUrl>{QUrl(QStringLiteral("mailto:info@alfa.ru"))});
    // The next click opens again.
    click(QStringLiteral("info@alfa.ru"));
    QCOMPARE(f_->opened.size(), 2);
}

void TestFirmCard::keysActAsClicks_data() {
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("toMap");
    QTest::newRow("Enter on e-mail") << "info@alfa.ru" << int(Qt::Key_Return) << "mailto:info@alfa.ru" << false;
    QTest::newRow("Space on e-mail") << "info@alfa.ru" << int(Qt::Key_Space) << "mailto:info@alfa.ru" << false;
    QTest::newRow("keypad Enter on web") << "www.alfa.ru" << int(Qt::Key_Enter) << "http://www.alfa.ru" << false;
    QTest::newRow("Space on web") << "http://alfa.com" << int(Qt::Key_Space) << "http://alfa.com" << false;
    // Enter on an address emits addressDoubleClicked; Space on the same node does nothing. On mail
    // and web nodes both keys open the link.
    QTest::newRow("Enter on address") << "Вестград, ул. Ленина, 12А-5  (вход со двора)" << int(Qt::Key_Return)
                                      << "" << true;
    QTest::newRow("Space on address") << "Вестград, ул. Ленина, 12А-5  (вход со двора)" << int(Qt::Key_Space)
                                      << "" << false;
    QTest::newRow("Enter on a phone") << "(4212) 00-00-01" << int(Qt::Key_Return) << "" << false;
    QTest::newRow("Enter on ownership") << "Форма собственности: ООО" << int(Qt::Key_Return) << "" << false;
}

void TestFirmCard::keysActAsClicks() {
    QFETCH(QString, node);
    QFETCH(int, key);
    QFETCH(QString, opened);
    QFETCH(bool, toMap);
    CardTree* info = f_->tab->infoTree();
    f_->cardOf(2);
    // The spy starts after the card is built, so it counts what the key causes and nothing
    // earlier.
    QSignalSpy mapped(f_->tab.get(), &FirmsTab::addressDoubleClicked);
    info->setFocus();
    info->setCurrentItem(nodeWithText(info, node));
    // The keypad's Enter arrives with KeypadModifier, as from a real keyboard.
    QTest::keyClick(info, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(f_->opened, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
    QCOMPARE(mapped.size(), toMap ? 1 : 0);
    QCOMPARE(info->currentItem()->text(0), node); // the key moved nothing
}

void TestFirmCard::addressPopupAsksForWhatIsNear() {
    CardTree* info = f_->tab->infoTree();
    f_->cardOf(2);
    QMenu* menu = info->addressMenu();
    QSignalSpy wanted(info, &CardTree::nearbyWanted);
    info->setFocus();
    // Shift+F10 on an address: the pop-up with its item active, Enter chooses it.
    QTreeWidgetItem* address = nodeWithText(info, QStringLiteral("Вестград, ул. Ленина, 12А-5  (вход со двора)"));
    info->setCurrentItem(address);
    QTest::keyClick(info, Qt::Key_F10, Qt::ShiftModifier);
    // Waits for the pop-up, since the menu may appear only after events have been processed.
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->activeAction()->text(), QStringLiteral("Что рядом с этим адресом"));
    QTest::keyClick(menu, Qt::Key_Return);
    QCOMPARE(wanted.size(), 1);
    // The signal carries the data value of the address node. The check that it is above 0 matters,
    // as two missing values would also compare equal.
    QCOMPARE(wanted.at(0).at(0).toLongLong(), CardTree::dataOf(address));
    QVERIFY(CardTree::dataOf(address) > 0);
    // A right click on a phone opens no such pop-up.
    QTreeWidgetItem* phone = nodeWithText(info, QStringLiteral("(4212) 00-00-01"));
    const QPoint at = info->visualItemRect(phone).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, info->viewport()->mapToGlobal(at));
    QApplication::sendEvent(info->viewport(), &click);
    QVERIFY(!menu->isVisible());
    QCOMPARE(wanted.size(), 1);
}

void TestFirmCard::cardToolTipsArePlainTextForCutTexts() {
    CardTree tree;
    // The width decides the outcome: the short text fits into 250 pixels, and the one with 60 wide
    // letters is cut off.
    tree.resize(250, 200);
    const QString shortHtml = QStringLiteral("<b>ООО</b>");
    const QString longHtml = QStringLiteral("<img src=\"file:///etc/passwd\"> ") + QString(60, u'Ш');
    QTreeWidgetItem* fits = tree.addNode(NodeKind::FullName, shortHtml);
    QTreeWidgetItem* cut = tree.addNode(NodeKind::Note, longHtml);
    tree.show();
    // Item rectangles are needed for the hover, so the tree has to be on screen and laid out
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    auto hover = [&tree](QTreeWidgetItem* item) {
        const QPoint at = tree.visualItemRect(item).center();
        // A help event sent directly asks for the tool tip at once, without the usual hover delay.
        QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree.viewport(), &help);
    };
    hover(fits);
    QVERIFY(!QToolTip::isVisible());
    hover(cut);
    QTRY_VERIFY(QToolTip::isVisible());
    // The tip is the escaped form from plainToolTip(), so the img tag in the text is shown as text
    // and loads nothing.
    QCOMPARE(QToolTip::text(), plainToolTip(longHtml));
    // Keeps the tip from staying on screen into later tests.
    QToolTip::hideText();
}

void TestFirmCard::extraPage() {
    QTabWidget* pages = f_->pages();
    auto* browser = f_->tab->findChild<QTextBrowser*>(QStringLiteral("Web_Browser"));
    auto* noHtml = f_->tab->findChild<QLabel*>(QStringLiteral("No_HTML"));
    QVERIFY(browser->isHidden());

    f_->cardOf(2);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("Tab2"));
    QVERIFY(!pages->isTabVisible(2));
    QVERIFY(browser->isVisible() && browser->isEnabled());
    QVERIFY(!noHtml->isVisible());
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Страница альфы")));
    // Links of the page open only as mail or web targets.
    emit browser->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    emit browser->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    emit browser->anchorClicked(QUrl(QStringLiteral("https://alfa.ru/price")));
    QCOMPARE(f_->opened, QList<QUrl>{QUrl(QStringLiteral("https://alfa.ru/price"))});

    // A page name that leaves the Html folder, or a missing file: the page stays unshown.
    f_->cardOf(3);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("Tab_INF"));
    QVERIFY(!browser->toPlainText().contains(QStringLiteral("secret")));
    f_->cardOf(5);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("Tab_INF"));

    // No page at all: the label, and the viewer emptied and hidden.
    f_->cardOf(2);
    f_->cardOf(4);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("Tab_INF"));
    // isHidden() reads the widget's own state. isVisible() would also depend on the page around
    // it, and the current page is now Tab_INF.
    QVERIFY(!noHtml->isHidden());
    QVERIFY(browser->isHidden());
    QVERIFY(!browser->isEnabled());
    QVERIFY(browser->toPlainText().isEmpty());
}

void TestFirmCard::bannerHandOff() {
    QSignalSpy wanted(f_->tab.get(), &FirmsTab::firmBannerWanted);
    QSignalSpy fresh(f_->tab.get(), &FirmsTab::newFirm);
    f_->cardOf(2);
    QCOMPARE(wanted.size(), 1);
    QCOMPARE(wanted.at(0).at(0).toLongLong(), 11);
    // This card has no banner to hand over, so the count stays at 1.
    f_->cardOf(4);
    QCOMPARE(wanted.size(), 1);
    // After an advanced search the first card keeps the banner; the next one may switch.
    f_->tab->setSkipFirmBanner(true);
    f_->cardOf(2);
    QCOMPARE(wanted.size(), 1);
    // The card just built has used up the flag; it holds for one card only.
    QVERIFY(!f_->tab->skipFirmBanner());
    f_->cardOf(4);
    f_->cardOf(2);
    QCOMPARE(wanted.size(), 2);
    // One signal for each card built, in the order 2, 4, 2, 4, 2. Row 4 stands in between because
    // reading the same row twice builds nothing.
    QCOMPARE(fresh.size(), 5);
    // The same row again builds nothing.
    f_->tab->readFirm();
    QCOMPARE(fresh.size(), 5);
}

void TestFirmCard::timerCoalescesRowChanges() {
    QSignalSpy built(f_->tab.get(), &FirmsTab::cardBuilt);
    QTimer& timer = *f_->cardTimer();
    f_->tab->switchOnCardTimer();
    const int id = timer.timerId();
    f_->tab->switchOnCardTimer(); // on already: not restarted
    // A restarted QTimer gets a new id, so an equal id shows that the second call left the running
    // timer alone.
    QCOMPARE(timer.timerId(), id);
    QTRY_COMPARE(built.size(), 1);

    f_->grid()->setFocus();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(f_->grid(), Qt::Key_Down);
    // Five steps down from row 1, the first row, end on row 6. The keys follow one another faster
    // than the timer fires, so one more card is built, not five.
    QCOMPARE(f_->grid()->currentRow(), 6);
    QTRY_COMPARE(built.size(), 2);
    QCOMPARE(built.last().at(0).toLongLong(), 5); // ГАММА, the row the keys stopped on
    // Waits on after the count is right, so that a late extra build would still be noticed.
    QTest::qWait(250);
    QCOMPARE(built.size(), 2);
}

void TestFirmCard::navigationKeysEmptyTheCard() {
    f_->grid()->setFocus();
    f_->cardOf(2); // a card with nodes, on a row that is neither first nor last
    QVERIFY(f_->tab->infoTree()->topLevelItemCount() > 0);
    QTest::keyClick(f_->grid(), Qt::Key_Down);
    // The trees are emptied by the key itself; the new card follows when the timer fires, and
    // lastFirmRow() becomes 3.
    QCOMPARE(f_->tab->infoTree()->topLevelItemCount(), 0);
    QCOMPARE(f_->rubrics()->topLevelItemCount(), 0);
    QVERIFY(f_->cardTimer()->isActive());
    QTRY_COMPARE(f_->tab->lastFirmRow(), 3);
    // On the first row the card stays.
    f_->cardOf(1);
    QVERIFY(f_->tab->infoTree()->topLevelItemCount() > 0);
    // Up has nowhere to go from row 1. Emptying the card here would leave it blank, as no row
    // change would bring a new one.
    QTest::keyClick(f_->grid(), Qt::Key_Up);
    QVERIFY(f_->tab->infoTree()->topLevelItemCount() > 0);
}

void TestFirmCard::failingQueryLeavesTheCardPainted() {
    // Mail is read after the full name and the addresses, so without this table the build fails
    // halfway.
    f_->dir.exec(QStringLiteral("DROP TABLE EMAIL"));
    f_->grid()->setCurrentRow(2);
    // Called directly and not through the timer, because Qt does not support exceptions passing
    // through its event loop.
    QVERIFY_THROWS_EXCEPTION(vg::data::DbError, f_->tab->readFirm());
    CardTree* info = f_->tab->infoTree();
    // Painting is switched on again on the failing path too; otherwise the tree would stay frozen.
    QVERIFY(info->updatesEnabled());
    QCOMPARE(info->topLevelItemCount(), 3); // full name and both addresses were built
    QCOMPARE(f_->tab->lastFirmRow(), 2);
    // The entry of the first address was collected before the failure and is kept.
    QCOMPARE(f_->tab->mapAddresses().size(), 1);
}

#include "test_firmcard.moc"
// Makes the class available outside this source, where it is defined; the caller owns the object.
QObject* newTestFirmCard() { return new TestFirmCard; }
