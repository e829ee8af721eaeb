/*
 * Checks how the next banner is chosen, and how the main banner of a start is chosen, against a
 * small SQLite database filled by the tests. A typical test adds rows through BannerFixture, gives
 * its database to a BannerChooser, sets the open rubric or firm, calls chooseBanner and compares
 * the banner on screen with the counters read back. COUNTER belongs to the turn over all banners,
 * COUNTER1 to the search rubric and COUNTER2 to the rubric tab, so the column that moved tells
 * which turn made the choice. The main banner tests use Banners_Main_Tab, where the mark in Last
 * carries the turn to the next start.
 */
#include "bannerfixture.h"
#include "banners/bannerchooser.h"
#include "banners/bannerfiles.h"
#include "banners/mainbanner.h"
#include "data/dberror.h"

#include <QLabel>
#include <QPixmap>
#include <QtTest>
#include <memory>

using vg::banners::BannerChooser;

namespace {

// Plain int copies of the sources, so that they can be streamed into the int columns of the data
// tables and passed on to chooseBanner.
constexpr int firmList = BannerChooser::FirmList;
constexpr int rubricTab = BannerChooser::RubricTab;
constexpr int bookmarks = BannerChooser::Bookmarks;

// Makes several choices in a row from one source and returns the names as numbers, so that a whole
// sequence is compared at once. An empty name turns into 0, so a choice that leaves no banner on
// screen shows up in the list as 0.
QList<int> choose(BannerChooser& chooser, int source, int times) {
    QList<int> names;
    for (int i = 0; i < times; ++i) {
        chooser.chooseBanner(source);
        names << chooser.currentBannerName().toInt();
    }
    return names;
}

} // namespace

// Qt Test runs each private slot as a test and calls it once per row of the slot with the same
// name and the suffix _data. There are no fields and no init or cleanup slots: what a test needs
// it builds as locals, so the tests do not depend on their order.
class TestBannerChoice : public QObject {
    Q_OBJECT

private slots:
    void firstTurnTakesLeastShown_data();
    void firstTurnTakesLeastShown();
    void generalTurnSkipsBannerOnScreen();
    void generalTurnWithNothingElse();
    void levelCycle_data();
    void levelCycle();
    void levelPassesOverBannerOnScreen_data();
    void levelPassesOverBannerOnScreen();
    void bannerOnScreenNotRecounted();
    void rubricWithoutBannersNotRecounted();
    void firmBannersThenGeneral_data();
    void firmBannersThenGeneral();
    void firmTurnNeverRepeatsABanner_data();
    void firmTurnNeverRepeatsABanner();
    void clickRestartsFirmTurn();
    void failedChoiceChangesNothing();
    void busyFileKeepsTheFairOrder_data();
    void busyFileKeepsTheFairOrder();
    void searchRubricUsesItsOwnCounter();
    void clearsResetState();
    void referencePagesChooseNothing();
    void countersAsOtherToolsLeaveThem_data();
    void countersAsOtherToolsLeaveThem();
    void unusableBannersLeftOut();

    void mainBannerRow_data();
    void mainBannerRow();
    void mainBannerOnDatabase_data();
    void mainBannerOnDatabase();
    void mainBannerSharedId();
    void mainBannerBrokenPicture();
    void mainBannerTooFewRows();
    void mainBannerOnBusyFile();

    void bannerFilesCheck();
};

// Rows as (name, counter) pairs.
void TestBannerChoice::firstTurnTakesLeastShown_data() {
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("expected");
    QTest::newRow("least shown") << QList<int>{30, 5, 20, 1, 10, 3} << 20;
    QTest::newRow("tie to smaller name") << QList<int>{30, 2, 10, 2, 20, 4} << 10;
    // Both counts are 0, so the name decides; compared as text, 100 would come before 9.
    QTest::newRow("name order is numeric") << QList<int>{100, 0, 9, 0} << 9;
    // Banner 20 has two rows, and one show takes both of them from 0 to 1. Were only one raised,
    // the rows of one banner would disagree about how often it was shown.
    QTest::newRow("banner with several rows") << QList<int>{20, 0, 20, 0, 10, 1} << 20;
}

void TestBannerChoice::firstTurnTakesLeastShown() {
    QFETCH(QList<int>, rows);
    QFETCH(int, expected);
    BannerFixture f;
    // The step of two walks the pairs, and i also gives each row a rubric of its own: 1, 3, 5. Two
    // rows of one banner therefore differ in their rubric, not in their count.
    for (int i = 0; i < rows.size(); i += 2)
        f.addBanner(rows[i], 1 + i, 4, rows[i + 1]);
    BannerChooser chooser(f.db);
    QVERIFY(chooser.currentBannerName().isEmpty());

    chooser.chooseBanner(firmList);
    QCOMPARE(chooser.currentBannerName(), QString::number(expected));
    // No address was given to addBanner, and the fixture's own is ten times the name: banner 20 is
    // expected with address 200.
    QCOMPARE(chooser.currentBannerAddress(), qint64(expected) * 10);
    // Every row of the winner counts the show; the others keep their counts.
    for (int i = 0; i < rows.size(); i += 2) {
        const int before = rows[i + 1];
        QCOMPARE(f.counter(rows[i]), qint64(rows[i] == expected ? before + 1 : before));
    }
    // A general turn must leave the two rubric counters alone, or it would push the banner back in
    // the order of its rubric.
    QCOMPARE(f.counter(expected, "COUNTER1"), 0);
    QCOMPARE(f.counter(expected, "COUNTER2"), 0);
}

// Banner 10 starts at 0 and banner 20 at 5. By count alone 10 would win the first five turns; with
// the one on screen passed over they alternate, and two shows each end at 2 and 7.
void TestBannerChoice::generalTurnSkipsBannerOnScreen() {
    BannerFixture f;
    f.addBanner(10, 1, 4, 0);
    f.addBanner(20, 1, 4, 5);
    BannerChooser chooser(f.db);
    // The banner on screen is never taken again at once, however little it was shown.
    QCOMPARE(choose(chooser, bookmarks, 4), (QList<int>{10, 20, 10, 20}));
    QCOMPARE(f.counter(10), 2);
    QCOMPARE(f.counter(20), 7);
}

// An empty table is no error: the choice returns normally and no banner is current. With a single
// banner there is nothing to change to, so it stays.
void TestBannerChoice::generalTurnWithNothingElse() {
    BannerFixture f;
    BannerChooser chooser(f.db);
    chooser.chooseBanner(firmList);
    QVERIFY(!chooser.hasCurrentBanner());

    f.addBanner(10);
    QCOMPARE(choose(chooser, firmList, 3), (QList<int>{10, 10, 10}));
    QCOMPARE(f.counter(10), 1); // kept on screen, not counted again
}

// Rubric 7 is looked at; rows of rubric 8 must never come up in it.
void TestBannerChoice::levelCycle_data() {
    QTest::addColumn<QList<int>>("rows");          // (name, level) pairs of rubric 7
    QTest::addColumn<QList<int>>("expected");      // names of the successive choices
    QTest::addColumn<QList<int>>("counter2");      // (name, COUNTER2) afterwards
    // The levels left count down from the top level to 1, and an empty level's place is taken by
    // the top level. A level keeps its place for as many choices as it has banners, and shown
    // counts those already made there; when the level is done, shown goes back to 0 and the state
    // already names the next level.
    QTest::addColumn<QList<int>>("state");         // current level, levels left, shown
    QTest::addColumn<QList<int>>("counts");        // rows at levels 1..4

    // Level 2 three times, then the empty level 1 replaced by level 2, then a new cycle.
    QTest::newRow("all at level 2")
        << QList<int>{21, 2, 22, 2, 23, 2} << QList<int>{21, 22, 23, 21, 22, 23, 21}
        << QList<int>{21, 3, 22, 2, 23, 2, 99, 0} << QList<int>{2, 2, 1}
        << QList<int>{0, 3, 0, 0};
    // 4 4 | 3 | (2 empty -> 4) 4 4 | 1 1 | new cycle.
    QTest::newRow("levels 4, 3 and 1")
        << QList<int>{41, 4, 42, 4, 31, 3, 11, 1, 12, 1}
        << QList<int>{41, 42, 31, 41, 42, 11, 12, 41}
        << QList<int>{41, 3, 42, 2, 31, 1, 11, 1, 12, 1} << QList<int>{4, 4, 1}
        << QList<int>{2, 0, 1, 2};
    // 3 | 2 | (1 empty -> 3) | new cycle 3 | 2. Banner 31 comes third and again fourth, and as it
    // is already on screen the fourth is not counted, so three choices leave its COUNTER2 at 2.
    // The state then stands before the replaced level 1: level 3, one level left, none shown.
    QTest::newRow("top level 3")
        << QList<int>{31, 3, 21, 2} << QList<int>{31, 21, 31, 31, 21}
        << QList<int>{31, 2, 21, 2} << QList<int>{3, 1, 0} << QList<int>{0, 1, 1, 0};
    // A lone banner stays on screen and counts its show once.
    QTest::newRow("single banner") << QList<int>{41, 4} << QList<int>{41, 41, 41}
                                   << QList<int>{41, 1} << QList<int>{4, 1, 0}
                                   << QList<int>{0, 0, 0, 1};
    // Levels outside 1..4 grade nothing: all banners take their general turn.
    QTest::newRow("levels outside 1 to 4")
        << QList<int>{50, 5, 60, 0} << QList<int>{50, 60, 99, 50}
        << QList<int>{50, 0, 60, 0, 99, 0} << QList<int>{4, 4, 0} << QList<int>{0, 0, 0, 0};
}

void TestBannerChoice::levelCycle() {
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, expected);
    QFETCH(QList<int>, counter2);
    QFETCH(QList<int>, state);
    QFETCH(QList<int>, counts);
    BannerFixture f;
    for (int i = 0; i < rows.size(); i += 2)
        f.addBanner(rows[i], 7, rows[i + 1]);
    // A banner of another rubric at the highest level, with no shows: it would come up early if
    // the choice were not limited to rubric 7. It is expected only where rubric 7 has no usable
    // level and the general turn steps in.
    f.addBanner(99, 8, 4);
    BannerChooser chooser(f.db);
    chooser.startRubricRotation();
    chooser.clearRubricPriority();
    // The rubric is set after the clear because clearRubricPriority puts the rubric back to 0.
    chooser.setBannerRubricId(7);

    QCOMPARE(choose(chooser, rubricTab, int(expected.size())), expected);
    for (int i = 0; i < counter2.size(); i += 2)
        QCOMPARE(f.counter(counter2[i], "COUNTER2"), qint64(counter2[i + 1]));
    for (int i = 0; i < rows.size(); i += 2)
        QCOMPARE(f.counter(rows[i], "COUNTER1"), 0);
    const vg::banners::LevelState& s = chooser.rubricLevels();
    // Both flags hold for each data row, also for the one with levels 5 and 0: the rubric has
    // banners even though none of them is in the four level counts.
    QVERIFY(s.counted);
    QVERIFY(s.hasBanners);
    QCOMPARE((QList<int>{s.currentLevel, s.levelsLeft, s.shown}), state);
    QCOMPARE((QList<int>{s.counts[0], s.counts[1], s.counts[2], s.counts[3]}), counts);
}

void TestBannerChoice::levelPassesOverBannerOnScreen_data() {
    QTest::addColumn<bool>("search");
    QTest::newRow("rubric tab") << false;
    QTest::newRow("search rubric") << true;
}

// The banner on screen is the least shown of its level: the level's other banner comes
// next, and the two take turns, each show counted.
void TestBannerChoice::levelPassesOverBannerOnScreen() {
    QFETCH(bool, search);
    BannerFixture f;
    f.addBanner(10, 7, 4, 0);
    f.addBanner(20, 7, 4, 5);
    // Both rubric counters are raised, so that the same rows serve the rubric tab, which reads
    // COUNTER2, and the search rubric, which reads COUNTER1.
    f.exec("UPDATE Banners_Tab SET COUNTER1 = 5, COUNTER2 = 5 WHERE BANNER_NAME = 20");
    BannerChooser chooser(f.db);
    // A general choice puts banner 10 on screen first, and it raises COUNTER only, so the rubric
    // counters still stand at 0 and 5.
    chooser.chooseBanner(firmList);
    QCOMPARE(chooser.currentBannerName(), QStringLiteral("10"));

    int source = rubricTab;
    if (search) {
        chooser.setSearchRubricBanners(true);
        chooser.setSearchRubricId(7);
        source = firmList;
    } else {
        chooser.setBannerRubricId(7);
    }
    // Going by the counts alone, banner 10 would lead until it caught up with 20. Taking turns,
    // each gets five shows: 10 goes from 0 to 5 and 20 from 5 to 10.
    QCOMPARE(choose(chooser, source, 10), (QList<int>{20, 10, 20, 10, 20, 10, 20, 10, 20, 10}));
    const char* counter = search ? "COUNTER1" : "COUNTER2";
    QCOMPARE(f.counter(10, counter), 5);
    QCOMPARE(f.counter(20, counter), 10);
}

// Banner 41 is the only one of rubric 7 and is on screen already when the rubric is opened. It
// stays, and since nothing new appears, COUNTER2 remains 0 and COUNTER keeps the single show of
// the general turn.
void TestBannerChoice::bannerOnScreenNotRecounted() {
    BannerFixture f;
    f.addBanner(41, 7, 4, 0);
    f.addBanner(50, 8, 4, 3);
    BannerChooser chooser(f.db);
    chooser.chooseBanner(firmList);
    QCOMPARE(chooser.currentBannerName(), QStringLiteral("41"));

    chooser.setBannerRubricId(7);
    chooser.chooseBanner(rubricTab);
    QCOMPARE(chooser.currentBannerName(), QStringLiteral("41"));
    QCOMPARE(f.counter(41, "COUNTER2"), 0);
    QCOMPARE(f.counter(41), 1);
}

// The rows of a rubric are counted at the first choice made in it, and the result is kept, also
// when it is that there are none. Choices then go to the general turn and raise COUNTER.
void TestBannerChoice::rubricWithoutBannersNotRecounted() {
    BannerFixture f;
    f.addBanner(10, 1, 4, 0);
    f.addBanner(20, 2, 4, 1);
    BannerChooser chooser(f.db);
    chooser.clearRubricPriority();
    chooser.setBannerRubricId(5);

    chooser.chooseBanner(rubricTab);
    QCOMPARE(chooser.currentBannerName(), QStringLiteral("10"));
    QCOMPARE(f.counter(10), 1);
    QVERIFY(chooser.rubricLevels().counted);
    QVERIFY(!chooser.rubricLevels().hasBanners);

    // A banner added under the rubric is not seen until the rubric is chosen again.
    f.addBanner(30, 5, 3, 9);
    chooser.chooseBanner(rubricTab);
    // Banner 10 is on screen, so 20 with its count of 1 comes before 30 with 9.
    QCOMPARE(chooser.currentBannerName(), QStringLiteral("20"));
    QCOMPARE(f.counter(30, "COUNTER2"), 0);

    // The clear drops the kept level counts, so the next choice counts rubric 5 afresh and finds
    // banner 30. That show goes to COUNTER2, and COUNTER stays at 9.
    chooser.clearRubricPriority();
    chooser.setBannerRubricId(5);
    chooser.chooseBanner(rubricTab);
    QCOMPARE(chooser.currentBannerName(), QStringLiteral("30"));
    QCOMPARE(f.counter(30, "COUNTER2"), 1);
    QCOMPARE(f.counter(30), 9);
}

void TestBannerChoice::firmBannersThenGeneral_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("searchRubric");
    QTest::newRow("firm list") << firmList << false;
    QTest::newRow("bookmarks") << bookmarks << false;
    QTest::newRow("firm list, search rubric") << firmList << true;
}

// The firm's banners 51 and 52 start at 9 shows and the others at 0, so a general turn would not
// bring them up here; when they appear, it is the firm turn that took them.
void TestBannerChoice::firmBannersThenGeneral() {
    QFETCH(int, source);
    QFETCH(bool, searchRubric);
    BannerFixture f;
    f.addBanner(10, 1, 4, 0);
    f.addBanner(20, 2, 4, 0);
    f.addBanner(51, 3, 4, 9, 500);
    f.addBanner(52, 4, 2, 9, 500);
    BannerChooser chooser(f.db);
    if (searchRubric) {
        chooser.setSearchRubricBanners(true);
        chooser.setSearchRubricId(6); // without banners of its own
    }
    chooser.chooseBanner(source);
    QCOMPARE(chooser.currentBannerName(), QStringLiteral("10"));

    chooser.newFirm();
    chooser.setFirmBanners(500);
    chooser.chooseBanner(source);
    QCOMPARE(chooser.currentBannerName(), QStringLiteral("51"));
    QCOMPARE(chooser.currentBannerAddress(), 500);
    // The index starts at 1 and names the firm's banner to be taken next, so it reads 2 once the
    // first has been shown.
    QCOMPARE(chooser.firmBannerIndex(), 2);
    chooser.chooseBanner(source);
    QCOMPARE(chooser.currentBannerName(), QStringLiteral("52"));
    // The mode still holds after the last of the firm's banners; it is the next choice that finds
    // none left and ends it.
    QVERIFY(chooser.firmBannerMode());
    // Shows of the firm turn are not counted, so opening a firm often does not push its banners
    // back in the general order.
    QCOMPARE(f.counter(51), 9);
    QCOMPARE(f.counter(52), 9);

    // Used up: the general turn, and the firm turn ends.
    chooser.chooseBanner(source);
    // Banner 10 was shown once at the start, so 20, still at 0, is the least shown.
    QCOMPARE(chooser.currentBannerName(), QStringLiteral("20"));
    QCOMPARE(f.counter(20), 1);
    QVERIFY(!chooser.firmBannerMode());
    QCOMPARE(f.counter(51, "COUNTER1"), 0);

    // The rubric tab never consults the firm turn.
    chooser.newFirm();
    chooser.setFirmBanners(500);
    chooser.setBannerRubricId(1);
    chooser.chooseBanner(rubricTab);
    QCOMPARE(chooser.currentBannerName(), QStringLiteral("10"));
    // The index is still 1 although a firm was set: its turn is kept for the next choice from a
    // source that uses it.
    QCOMPARE(chooser.firmBannerIndex(), 1);
}

void TestBannerChoice::firmTurnNeverRepeatsABanner_data() {
    QTest::addColumn<int>("onScreen");      // the general turn's banner before the firm opens
    QTest::addColumn<QList<int>>("expected"); // the firm turn, then the general turn
    QTest::newRow("another banner on screen") << 10 << QList<int>{51, 52, 10};
    // The firm's first banner is on screen already, so the firm turn passes over both of its rows
    // and consists of 52 alone.
    QTest::newRow("the firm's first on screen") << 51 << QList<int>{52, 10};
    QTest::newRow("the firm's last on screen") << 52 << QList<int>{51, 52, 10};
}

// Banner 51 has two rubric rows for the firm's address: it is one banner of the firm.
void TestBannerChoice::firmTurnNeverRepeatsABanner() {
    QFETCH(int, onScreen);
    QFETCH(QList<int>, expected);
    BannerFixture f;
    f.addBanner(10, 1, 4, 1);
    f.addBanner(20, 2, 4, 1);
    f.addBanner(51, 3, 4, 1, 500);
    f.addBanner(51, 4, 4, 1, 500);
    f.addBanner(52, 5, 2, 1, 500);
    // All rows start at 1, so setting one banner to 0 makes the general turn choose it. Its show
    // brings it back to 1, and in the later general turn all are equal and the smallest name, 10,
    // wins. For banner 51 both rows are set, as they share the name.
    f.exec(QStringLiteral("UPDATE Banners_Tab SET COUNTER = 0 WHERE BANNER_NAME = %1").arg(onScreen));
    BannerChooser chooser(f.db);
    chooser.chooseBanner(firmList);
    QCOMPARE(chooser.currentBannerName(), QString::number(onScreen));

    chooser.newFirm();
    chooser.setFirmBanners(500);
    // Were banner 51 taken once per row, the first sequence would read 51, 51, 52 instead of 51,
    // 52, 10.
    QCOMPARE(choose(chooser, firmList, int(expected.size())), expected);
    QVERIFY(!chooser.firmBannerMode());
}

void TestBannerChoice::failedChoiceChangesNothing() {
    BannerFixture f;
    f.addBanner(10, 7, 4, 0);
    f.addBanner(20, 7, 4, 1);
    BannerChooser chooser(f.db);
    chooser.setBannerRubricId(7);
    chooser.chooseBanner(rubricTab);
    // A copy taken by value, which keeps the old state while the chooser is asked again.
    const BannerChooser::State before = chooser.state();

    // The choice is made, its counter update fails.
    f.exec("CREATE TRIGGER refuse BEFORE UPDATE ON Banners_Tab BEGIN SELECT RAISE(ABORT, 'no'); END");
    // The new banner and the progress in the level cycle take effect only if the count can be
    // written. Otherwise the screen, the state and the table would tell different stories, and
    // banner 20 would lose its turn. An error like this one is thrown on, unlike a busy file,
    // whose counts are kept and written later.
    QVERIFY_THROWS_EXCEPTION(vg::data::DbError, chooser.chooseBanner(rubricTab));
    QCOMPARE(chooser.currentBannerName(), QStringLiteral("10"));
    QCOMPARE(chooser.rubricLevels().shown, before.rubricLevels.shown);
    QCOMPARE(chooser.rubricLevels().levelsLeft, before.rubricLevels.levelsLeft);
    QCOMPARE(f.counter(20, "COUNTER2"), 0);

    f.exec("DROP TRIGGER refuse");
    // With the trigger gone the same choice is made again and gives banner 20, counted once.
    chooser.chooseBanner(rubricTab);
    QCOMPARE(chooser.currentBannerName(), QStringLiteral("20"));
    QCOMPARE(f.counter(20, "COUNTER2"), 1);
}

void TestBannerChoice::busyFileKeepsTheFairOrder_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("search");
    QTest::addColumn<QString>("counter");
    QTest::newRow("all banners") << firmList << false << QStringLiteral("COUNTER");
    QTest::newRow("rubric tab") << rubricTab << false << QStringLiteral("COUNTER2");
    QTest::newRow("search rubric") << firmList << true << QStringLiteral("COUNTER1");
}

// Turns while a reader holds the file come in the order of an unlocked run, and once it
// lets go the file holds every show exactly once.
void TestBannerChoice::busyFileKeepsTheFairOrder() {
    QFETCH(int, source);
    QFETCH(bool, search);
    QFETCH(QString, counter);
    // Two turns before the lock, nine under it and one after it. The count of names in the order
    // equals the count of shows because none of these sources gives the same banner twice running.
    constexpr int turns = 12;
    const QList<int> names{10, 20, 30, 40};
    const QByteArray column = counter.toLatin1();
    auto setUp = [&](BannerFixture& f, BannerChooser& chooser) {
        // Two levels, so that the rubric's cycle has something to grade.
        for (int name : names)
            f.addBanner(name, 7, name <= 20 ? 4 : 3, 0);
        chooser.setBannerRubricId(7);
        chooser.setSearchRubricId(7);
        chooser.setSearchRubricBanners(search);
    };

    BannerFixture plain;
    BannerChooser plainChooser(plain.db);
    setUp(plain, plainChooser);
    // The order to be matched comes from a run with no lock on a second database of the same
    // content, so the test does not spell out the sequence for each source.
    const QList<int> fair = choose(plainChooser, source, turns);

    BannerFixture f;
    BannerChooser chooser(f.db);
    setUp(f, chooser);
    QList<int> order = choose(chooser, source, 2);
    // Held by pointer so that it can be released in the middle of the test. It is declared after
    // the fixture, so if a comparison fails and returns early, the lock goes before the database
    // does.
    auto lock = std::make_unique<Lock>(f, "DEFERRED");
    order += choose(chooser, source, turns - 3);
    QVERIFY(chooser.hasOwedCounts());
    // The file holds just the two shows from before the lock. The nine later ones are known to the
    // chooser alone, which must add them to what it reads, or the least shown banner in the file
    // would be taken over and over.
    for (int name : names)
        QCOMPARE(f.counter(name, column), qint64(order.mid(0, 2).count(name)));
    lock.reset();
    order += choose(chooser, source, 1);
    chooser.writeOwedCounts(); // what the turn's caller does after each count
    QCOMPARE(order, fair);
    QVERIFY(!chooser.hasOwedCounts());
    for (int name : names)
        QCOMPARE(f.counter(name, column), qint64(fair.count(name)));
}

void TestBannerChoice::clickRestartsFirmTurn() {
    BannerFixture f;
    f.addBanner(10, 1, 4, 0);
    f.addBanner(51, 3, 4, 9, 500);
    BannerChooser chooser(f.db);
    chooser.setFirmBanners(500);
    // The firm's single banner comes first, then its turn is used up and the general turn gives
    // 10, which leaves the index at 2.
    QCOMPARE(choose(chooser, firmList, 2), (QList<int>{51, 10}));
    QCOMPARE(chooser.firmBannerIndex(), 2);

    chooser.setBannerClicked(true);
    chooser.chooseBanner(firmList);
    QVERIFY(!chooser.bannerClicked());
    // The choice takes in the click, clears its flag and puts the index back from 2 to 1. The name
    // alone would not show this: with 10 on screen, 51 is the one other banner, so a general turn
    // would give it too.
    QCOMPARE(chooser.firmBannerIndex(), 1);
    QCOMPARE(chooser.currentBannerName(), QStringLiteral("51"));
}

void TestBannerChoice::searchRubricUsesItsOwnCounter() {
    BannerFixture f;
    f.addBanner(10, 1, 4, 0);
    // By COUNTER banner 10 would win with 0 against 5. That 41 and 42 come up instead shows that
    // the search rubric limits the choice and that COUNTER1 orders it.
    f.addBanner(41, 7, 4, 5);
    f.addBanner(42, 7, 4, 5);
    BannerChooser chooser(f.db);
    chooser.clearFirmsPriority();
    chooser.setSearchRubricBanners(true);
    chooser.setSearchRubricId(7);

    QCOMPARE(choose(chooser, firmList, 3), (QList<int>{41, 42, 41}));
    QCOMPARE(f.counter(41, "COUNTER1"), 2);
    QCOMPARE(f.counter(42, "COUNTER1"), 1);
    QCOMPARE(f.counter(41, "COUNTER2"), 0);
    QCOMPARE(f.counter(41), 5);
    // The search rubric keeps its level state apart from that of the rubric tab, so a search does
    // not disturb a cycle going on in the tab.
    QVERIFY(!chooser.rubricLevels().counted);

    // Clearing turns the search rubric off, sets its ID to 0 and drops its levels. The next choice
    // from the same source is a general one and gives banner 10.
    chooser.clearFirmsPriority();
    QVERIFY(!chooser.searchRubricBanners());
    QCOMPARE(chooser.searchRubricId(), 0);
    QVERIFY(!chooser.searchLevels().counted);
    chooser.chooseBanner(firmList);
    QCOMPARE(chooser.currentBannerName(), QStringLiteral("10"));
}

void TestBannerChoice::clearsResetState() {
    BannerFixture f;
    f.addBanner(41, 7, 2);
    BannerChooser chooser(f.db);
    chooser.setBannerRubricId(7);
    chooser.chooseBanner(rubricTab);
    chooser.setFirmBanners(410);
    // The one banner is at level 2, so the top level has moved from its starting value of 4 and
    // the reset below has something to undo.
    QCOMPARE(chooser.rubricLevels().topLevel, 2);

    chooser.clearRubricPriority();
    const vg::banners::LevelState& s = chooser.rubricLevels();
    QCOMPARE(chooser.bannerRubricId(), 0);
    QVERIFY(!s.counted && !s.hasBanners);
    QCOMPARE((QList<int>{s.topLevel, s.currentLevel, s.levelsLeft, s.shown}),
             (QList<int>{4, 4, 0, 0}));
    // Leaving the rubric also ends the firm turn and forgets the firm's address.
    QVERIFY(!chooser.firmBannerMode());
    QCOMPARE(chooser.firmBannerAddress(), 0);
}

void TestBannerChoice::referencePagesChooseNothing() {
    BannerFixture f;
    f.addBanner(10);
    f.addBanner(20);
    BannerChooser chooser(f.db);
    chooser.chooseBanner(firmList);
    // From these two sources a call leaves the banner as it is. Banner 20 has fewer shows and
    // would come next from any source that does choose.
    for (int source : {3, 4}) {
        chooser.chooseBanner(source);
        QCOMPARE(chooser.currentBannerName(), QStringLiteral("10"));
    }
    QCOMPARE(f.counter(20), 0);
}

void TestBannerChoice::countersAsOtherToolsLeaveThem_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QStringList>("values");  // of banners 10, 20, 30, as SQL
    QTest::addColumn<QList<int>>("expected"); // names of the successive choices
    QTest::addColumn<QStringList>("after");   // the counters afterwards
    const QString max = QStringLiteral("9223372036854775807");
    // Read as 0 and written back as a number: each banner takes its turn, none every other.
    QTest::newRow("NULL") << firmList << QStringLiteral("COUNTER")
                          << QStringList{"NULL", "0", "0"} << QList<int>{10, 20, 30, 10, 20, 30}
                          << QStringList{"2", "2", "2"};
    // Banner 20 counts as 0 and comes first, rising to 1. Then 10 wins the tie with 30 and rises
    // to 2, 20 wins the next tie, and 30 follows. Six choices add 2, 3 and 1 to the starting
    // values 1, 0 and 1.
    QTest::newRow("NULL in the rubric tab")
        << rubricTab << QStringLiteral("COUNTER2") << QStringList{"1", "NULL", "1"}
        << QList<int>{20, 10, 20, 30, 10, 20} << QStringList{"3", "3", "2"};
    QTest::newRow("text") << firmList << QStringLiteral("COUNTER")
                          << QStringList{"'много'", "0", "0"} << QList<int>{10, 20, 30, 10, 20, 30}
                          << QStringList{"2", "2", "2"};
    // Read as it stands, -1000 would make banner 10 the least shown for a thousand shows, so it
    // would take every other turn. Read as 0, it waits for 20 and 30.
    QTest::newRow("negative") << firmList << QStringLiteral("COUNTER")
                              << QStringList{"-1000", "0", "0"} << QList<int>{10, 20, 30, 10}
                              << QStringList{"2", "1", "1"};
    QTest::newRow("fraction") << firmList << QStringLiteral("COUNTER")
                              << QStringList{"0.5", "0", "0"} << QList<int>{10, 20, 30, 10}
                              << QStringList{"2", "1", "1"};
    // Never past the largest integer, and still a whole number.
    QTest::newRow("largest") << firmList << QStringLiteral("COUNTER")
                             << QStringList{max, max, max + "- 1"} << QList<int>{30, 10, 20}
                             << QStringList{max, max, max};
}

void TestBannerChoice::countersAsOtherToolsLeaveThem() {
    QFETCH(int, source);
    QFETCH(QString, counter);
    QFETCH(QStringList, values);
    QFETCH(QList<int>, expected);
    QFETCH(QStringList, after);
    BannerFixture f;
    for (int i = 0; i < values.size(); ++i) {
        const int name = 10 * (i + 1);
        f.addBanner(name, 7, 4);
        f.exec(QStringLiteral("UPDATE Banners_Tab SET %1 = %2 WHERE BANNER_NAME = %3")
                   .arg(counter, values[i])
                   .arg(name));
    }
    BannerChooser chooser(f.db);
    chooser.setBannerRubricId(7);
    QCOMPARE(choose(chooser, source, int(expected.size())), expected);
    for (int i = 0; i < after.size(); ++i) {
        vg::data::Query q(f.db);
        // The type is checked along with the value, since a count stored as text would look the
        // same after the cast.
        q.setSql(QStringLiteral("SELECT typeof(%1) AS T, CAST(%1 AS TEXT) AS V FROM Banners_Tab "
                                "WHERE BANNER_NAME = %2")
                     .arg(counter)
                     .arg(10 * (i + 1)));
        q.run();
        QCOMPARE(q.text(u"T", 20), QStringLiteral("integer"));
        QCOMPARE(q.text(u"V", 30), after[i]);
    }
}

// A banner whose picture cannot be shown is left out of every turn; its rubric's levels and
// its firm's turn go on with the rest.
void TestBannerChoice::unusableBannersLeftOut() {
    BannerFixture f;
    f.addBanner(10, 1, 4, 0);
    f.addBanner(20, 1, 4, 0);
    f.addBanner(41, 7, 4, 0);
    f.addBanner(31, 7, 3, 0);
    f.addBanner(32, 7, 3, 0);
    f.addBanner(51, 3, 4, 0, 500);
    f.addBanner(52, 3, 4, 0, 500);
    BannerChooser chooser(f.db);

    chooser.setBannerRubricId(7);
    QCOMPARE(choose(chooser, rubricTab, 1), QList<int>{41});
    // Level 4 has nothing left to show: level 3 takes its passes, not the general turn.
    chooser.markUnusable(41);
    QVERIFY(chooser.isUnusable(41));
    // Banner 41 is on screen and out of use. Were it still counted for level 4, the passes of that
    // level would find nothing; instead 31 and 32 alternate, also across the start of a new cycle.
    QCOMPARE(choose(chooser, rubricTab, 5), (QList<int>{31, 32, 31, 32, 31}));

    chooser.markUnusable(10);
    chooser.markUnusable(51);
    chooser.newFirm();
    chooser.setFirmBanners(500);
    // The firm turn passes over 51 and gives 52. Then the general turn takes 20, 31 and 32, all at
    // 0 in COUNTER, by name and without 10; the earlier shows of 31 and 32 were counted in
    // COUNTER2.
    QCOMPARE(choose(chooser, firmList, 4), (QList<int>{52, 20, 31, 32}));
    QVERIFY(!chooser.firmBannerMode());
    QCOMPARE(f.counter(10), 0);
    QCOMPARE(f.counter(41, "COUNTER2"), 1);
}

void TestBannerChoice::mainBannerRow_data() {
    QTest::addColumn<QList<int>>("last");
    QTest::addColumn<int>("row");
    // The rows of the result count from 1, while the flags built here count from 0: index 9 is the
    // tenth row.
    const QList<int> none(10, 0);
    QList<int> tenth = none;
    tenth[9] = 1;
    QList<int> first = none;
    first[0] = 1;
    QList<int> two = none;
    two[2] = two[5] = 1;
    QList<int> lastTwo = none;
    lastTwo[8] = lastTwo[9] = 1;
    QTest::newRow("none marked") << none << 1;
    QTest::newRow("tenth marked") << tenth << 1;
    QTest::newRow("first marked") << first << 2;
    // With several marks the first one leads: the third row is marked, so the fourth is next.
    QTest::newRow("third and sixth") << two << 4;
    // The row after the first mark is taken even though it is marked itself. After the tenth row
    // the turn goes back to the first, and 0 means that there is no row to choose.
    QTest::newRow("ninth and tenth") << lastTwo << 10;
    QTest::newRow("one row") << QList<int>{1} << 1;
    QTest::newRow("no rows") << QList<int>{} << 0;
}

void TestBannerChoice::mainBannerRow() {
    QFETCH(QList<int>, last);
    QFETCH(int, row);
    QList<bool> flags;
    for (int v : last)
        flags << bool(v);
    QCOMPARE(vg::banners::chooseMainBannerRow(flags), row);
}

void TestBannerChoice::mainBannerOnDatabase_data() {
    QTest::addColumn<QList<int>>("marked"); // IDs (1..10) marked Last
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("shownNext"); // at the following start
    QTest::newRow("tenth marked") << QList<int>{10} << 1 << 2;
    QTest::newRow("none marked") << QList<int>{} << 1 << 2;
    // The first start goes by the mark on 4 and shows 5. It leaves that one as the only mark, so
    // the old mark on 7 no longer matters and the next start shows 6.
    QTest::newRow("two marked") << QList<int>{4, 7} << 5 << 6;
}

void TestBannerChoice::mainBannerOnDatabase() {
    QFETCH(QList<int>, marked);
    QFETCH(int, shown);
    QFETCH(int, shownNext);
    BannerFixture f;
    // IDs not in insertion order: the turn follows the table's row order.
    for (int id = 1; id <= 10; ++id) {
        // The colour is taken from the ID, so the pixel in the middle of the label tells whose
        // picture was drawn, apart from what the result reports.
        const QColor colour = BannerFixture::colourOf(id);
        f.exec(QStringLiteral("INSERT INTO Banners_Main_Tab VALUES (%1, X'%2', '%3')")
                   .arg(id)
                   .arg(QString::fromLatin1(BannerFixture::jpegOf(colour, 450, 60).toHex()))
                   .arg(marked.contains(id) ? "True" : "False"));
    }
    QLabel label;
    label.setFixedSize(450, 60);
    auto result = vg::banners::loadMainBanner(f.db, &label, 10);
    QVERIFY(result.chosen && result.decoded);
    QCOMPARE(result.rows, 10);
    QCOMPARE(result.id, qint64(shown));
    QVERIFY(sameColour(centreOf(label.pixmap().toImage()), BannerFixture::colourOf(shown)));
    QCOMPARE(f.value("SELECT COUNT(*) FROM Banners_Main_Tab WHERE Last = 'True'"), 1);
    QCOMPARE(f.value("SELECT ID FROM Banners_Main_Tab WHERE Last = 'True'"), qint64(shown));

    result = vg::banners::loadMainBanner(f.db, &label);
    QCOMPARE(result.id, qint64(shownNext));
    QCOMPARE(f.value("SELECT ID FROM Banners_Main_Tab WHERE Last = 'True'"), qint64(shownNext));
}

// A table without a key may hold two rows of one ID, and the mark goes on both: the turn
// passes over the twin of the one shown instead of stopping on it.
void TestBannerChoice::mainBannerSharedId() {
    const QList<qint64> ids{1, 2, 3, 3, 4};
    QList<bool> last(ids.size(), false);
    QList<qint64> shown;
    for (int start = 0; start < 7; ++start) {
        // The function returns a row number from 1, hence the subtraction. After ID 3 is shown,
        // its rows 3 and 4 are both marked; a choice that just took row 4 would give ID 3 again at
        // every later start and never reach ID 4.
        const qint64 id = ids[vg::banners::chooseMainBannerRow(last, ids) - 1];
        shown << id;
        for (qsizetype i = 0; i < ids.size(); ++i) // "SET last = 'True' Where Id = " + id
            last[i] = ids[i] == id;
    }
    QCOMPARE(shown, (QList<qint64>{1, 2, 3, 4, 1, 2, 3}));

    // The first mark is on row 2 with ID 7, and row 3 has another ID, so it is taken.
    QCOMPARE(vg::banners::chooseMainBannerRow({false, true, false, true}, {5, 7, 5, 7}), 3);
    QCOMPARE(vg::banners::chooseMainBannerRow({true, true}, {5, 5}), 2); // nothing else
}

// The turn moves on and the mark is written even if the picture cannot be decoded. Otherwise the
// same broken row would be chosen at every start and the good ones after it would not be reached.
void TestBannerChoice::mainBannerBrokenPicture() {
    BannerFixture f;
    f.exec("INSERT INTO Banners_Main_Tab VALUES (1, X'FFD8FF00', 'True')");
    f.exec("INSERT INTO Banners_Main_Tab VALUES (2, X'00', 'False')");
    f.exec("INSERT INTO Banners_Main_Tab VALUES (3, NULL, 'False')");
    // A real JPEG with its last 200 bytes cut off. Its beginning is intact, yet it must count as
    // not decoded instead of being shown in part.
    const QByteArray jpeg = BannerFixture::jpegOf(Qt::blue, 450, 60);
    f.exec(QStringLiteral("INSERT INTO Banners_Main_Tab VALUES (4, X'%1', 'False')")
               .arg(QString::fromLatin1(jpeg.left(jpeg.size() - 200).toHex())));
    QLabel label;
    // The label starts with a picture, so the check for a null pixmap proves that a failed load
    // empties it.
    label.setPixmap(QPixmap::fromImage(BannerFixture::pictureOf(Qt::red, 450, 60)));
    for (int expected : {2, 3, 4}) {
        const auto result = vg::banners::loadMainBanner(f.db, &label);
        QVERIFY(result.chosen);
        QVERIFY(!result.decoded);
        QCOMPARE(result.id, qint64(expected));
        QVERIFY(label.pixmap().isNull());
        QCOMPARE(f.value("SELECT ID FROM Banners_Main_Tab WHERE Last = 'True'"), qint64(expected));
    }
}

// Fewer rows than the caller asks for: nothing is chosen and no mark is written, but the number of
// rows found is still reported.
void TestBannerChoice::mainBannerTooFewRows() {
    BannerFixture f;
    for (int id = 1; id <= 9; ++id)
        f.exec(QStringLiteral("INSERT INTO Banners_Main_Tab VALUES (%1, NULL, 'False')").arg(id));
    QLabel label;
    const auto result = vg::banners::loadMainBanner(f.db, &label, 10);
    QCOMPARE(result.rows, 9);
    QVERIFY(!result.chosen);
    QCOMPARE(f.value("SELECT COUNT(*) FROM Banners_Main_Tab WHERE Last = 'True'"), 0);
}

// The main banner of a start on a busy file is shown; its mark is left to the caller.
void TestBannerChoice::mainBannerOnBusyFile() {
    BannerFixture f;
    for (int id = 1; id <= 3; ++id)
        f.exec(QStringLiteral("INSERT INTO Banners_Main_Tab VALUES (%1, X'%2', '%3')")
                   .arg(id)
                   .arg(QString::fromLatin1(BannerFixture::jpegOf(Qt::blue, 450, 60).toHex()))
                   .arg(id == 1 ? "True" : "False"));
    QLabel label;
    {
        // While the reader holds the file, the picture can still be read but the mark cannot be
        // written, which the result reports as not marked. The file still has the mark on 1, and
        // the direct call throws instead of reporting.
        Lock lock(f, "DEFERRED");
        const auto result = vg::banners::loadMainBanner(f.db, &label);
        QVERIFY(result.chosen && result.decoded && !result.marked);
        QCOMPARE(result.id, 2);
        QVERIFY(!label.pixmap().isNull());
        QCOMPARE(f.value("SELECT ID FROM Banners_Main_Tab WHERE Last = 'True'"), 1);
        QVERIFY_THROWS_EXCEPTION(vg::data::DbError, vg::banners::markMainBanner(f.db, 2));
    }
    // The lock ended with the block, so the mark can be written now. It must also be taken off row
    // 1, or the next start would go by the old one.
    vg::banners::markMainBanner(f.db, 2);
    QCOMPARE(f.value("SELECT COUNT(*) FROM Banners_Main_Tab WHERE Last = 'True'"), 1);
    QCOMPARE(f.value("SELECT ID FROM Banners_Main_Tab WHERE Last = 'True'"), 2);

    // Anything but a busy file still fails the start.
    f.exec("CREATE TRIGGER refuse BEFORE UPDATE ON Banners_Main_Tab BEGIN SELECT RAISE(ABORT, 'no'); END");
    QVERIFY_THROWS_EXCEPTION(vg::data::DbError, vg::banners::loadMainBanner(f.db, &label));
}

void TestBannerChoice::bannerFilesCheck() {
    BannerFixture f;
    for (int name : {30, 10, 20}) {
        f.addBanner(name);
        f.writePicture(name);
    }
    BannerChooser chooser(f.db);
    auto check = vg::banners::checkBannerFiles(chooser.Query_LoadBanner(), f.appDir());
    QCOMPARE(check.rows, 3);
    QVERIFY(check.missingPicture.isEmpty());

    // Letter case of the folder and the name does not matter; a missing file is named.
    QVERIFY(QDir(f.appDir()).rename("Banners", "BANNERS"));
    // The path uses the folder's new name, as on a file system that tells case apart the old one
    // no longer exists.
    QVERIFY(QFile::rename(f.dir.filePath("BANNERS/10.jpg"), f.dir.filePath("BANNERS/10.JPG")));
    QVERIFY(QFile::remove(f.dir.filePath("BANNERS/20.jpg")));
    check = vg::banners::checkBannerFiles(chooser.Query_LoadBanner(), f.appDir());
    QCOMPARE(check.rows, 2);
    // The missing file is reported by the usual spelling of the path, not by that of the folder on
    // disk.
    QCOMPARE(check.missingPicture, QStringLiteral("Banners/20.jpg"));
    // The check runs on the chooser's own query and must leave it closed for its next use.
    QVERIFY(!chooser.Query_LoadBanner().isOpen());
}

// In a program built with Qt Widgets this makes a QApplication, without which QLabel and QPixmap
// cannot be used. The moc file is included after it because the class with Q_OBJECT is defined in
// this source and not in a header.
QTEST_MAIN(TestBannerChoice)
#include "test_banner_choice.moc"
