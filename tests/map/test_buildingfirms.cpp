// The firms of a building: the index from the card's map entries reversed, and the callout.
#include "layerfixture.h"

#include "map/buildingfirms.h"
#include "map/buildingfirmspanel.h"
#include "map/mappage.h"

#include "data/connection.h"
#include "data/query.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vg::map;

namespace {

constexpr double cityWidth = 100000;
// The centre of a house: its lower left corner plus half of the 20 m side. house(3) is (50130,
// 30040).
QPointF house(int i) { return {cityWidth / 2 + 10 + 40 * i, 0.3 * cityWidth + 40}; } // "1", "2", "0", "5А"
// The panel's last line, after the firms; the expected lists add it themselves.
const QString near = QStringLiteral("Что рядом…");

} // namespace

// The city and the database are made once and shared, so tests must leave base_ as they found it;
// the page is new for each test, which keeps callouts and focus from carrying over.
class TestBuildingFirms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(city_.isValid());
        writeCity(city_.path(), cityWidth);
        base_.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
        base_.setDatabaseFile(writeDirectoryDatabase(city_.path()));
        // Streets written as directories write them; firms 1-3 at "ленина 1", firm 4 there but
        // in another town, firm 5 with house number 0, twelve firms at "ленина 5а".
        QString sql = QStringLiteral(
            "INSERT INTO STREET VALUES (1, 'Ленина ул.'), (2, 'ул. Ленина'), (3, 'Школьный пер.'), (4, NULL);"
            "INSERT INTO FIRM (ID, NAME) VALUES (1, 'Вега'), (2, 'Альфа <b>'), (3, 'Бета'), (4, 'Чужая'),"
            " (5, 'Без номера');"
            "INSERT INTO ADDRESS (FIRM_ID, STREET_ID, BUILDING_NUMBER, BUILDING_CHAR, CITY_ID) VALUES"
            " (1, 1, 1, NULL, 1), (2, 2, 1, '', 1), (3, 1, 1, NULL, 1), (3, 2, 1, NULL, 1), (4, 1, 1, NULL, 2),"
            " (5, 1, 0, NULL, 1), (1, 3, 1, NULL, 1), (2, 4, 1, NULL, 1);");
        // Ids 100 to 111 with names from "Фирма 00" to "Фирма 11": the zero padding makes the
        // order by name the same as the order by id.
        for (int i = 0; i < 12; ++i)
            sql += QStringLiteral("INSERT INTO FIRM (ID, NAME) VALUES (%1, 'Фирма %2');"
                                  "INSERT INTO ADDRESS (FIRM_ID, STREET_ID, BUILDING_NUMBER, BUILDING_CHAR, CITY_ID)"
                                  " VALUES (%1, 1, 5, 'А', 1);")
                       .arg(100 + i)
                       .arg(i, 2, 10, QChar(u'0'));
        execSql(base_, sql);
    }
    void init() {
        page_ = showMapPage(city_.path(), base_);
        QVERIFY(page_);
        gis_ = page_->viewer();
        panel_ = page_->findChild<BuildingFirmsPanel*>(QStringLiteral("Building_Firms"));
        QVERIFY(panel_);
    }
    // gis_ and panel_ belong to the page and are invalid from here until init looks them up again.
    void cleanup() { page_.reset(); }

    // The expected keys are lower case and trimmed. Some street types are replaced as well: "пр."
    // becomes "проспект" and "пл." loses its dot, while "ул." stays as it is.
    void keysAreTheCardsKeys_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("key");
        QTest::newRow("street") << "ул." << "Садовая" << "12а" << "ул.|садовая|12а";
        QTest::newRow("lane") << "пер." << "Школьный" << " 7 " << "пер.|школьный|7";
        QTest::newRow("avenue") << "пр." << "Мира" << "1" << "проспект|мира|1";
        QTest::newRow("boulevard") << "б-р" << "Строителей" << "3" << "бульвар|строителей|3";
        QTest::newRow("square") << "пл." << "Ленина" << "2" << "пл|ленина|2";
        QTest::newRow("highway") << "шоссе" << "Северное" << "4Б" << "шоссе|северное|4б";
    }
    void keysAreTheCardsKeys() {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, key);
        const BuildingKey k = buildingKeyOf(type, name, number);
        // Joining the three parts lets one comparison cover them all, and a failure prints the
        // whole key.
        QCOMPARE(k.streetType + u'|' + k.streetName + u'|' + k.houseNumber, key);
    }

    void indexFindsTheFirmsOfABuilding() {
        BuildingFirms index(base_);
        QVERIFY(!index.isBuilt());
        // The first lookup builds the index. Firm 3 has two addresses here, one under each
        // spelling of the street, yet is listed once; firm 4 is left out for its other CITY_ID.
        QCOMPARE(index.firmsAt(buildingKeyOf("ул.", "Ленина", "1")), (std::vector<qint64>{1, 2, 3}));
        QVERIFY(index.isBuilt());
        QCOMPARE(index.firmsAt(buildingKeyOf("пер.", "Школьный", "1")), (std::vector<qint64>{1}));
        // The space in "5 а" and the letter's case must not matter: the table holds 5 and "А" in
        // separate columns.
        QCOMPARE(index.firmsAt(buildingKeyOf("ул.", "Ленина", "5 а")).size(), std::size_t(12));
        QVERIFY(index.firmsAt(buildingKeyOf("ул.", "Ленина", "2")).empty());
        // Firm 5 is stored with number 0, which counts as having no number, so the map's house "0"
        // must not pick it up.
        QVERIFY(index.firmsAt(buildingKeyOf("ул.", "Ленина", "0")).empty());
        QVERIFY(index.firmsAt(buildingKeyOf("ул.", "Нет такой", "1")).empty());
    }

    void calloutListsTheFirms_data() {
        QTest::addColumn<int>("building");
        QTest::addColumn<QStringList>("lines");
        // Sorted by name, not by id: the ids behind these lines are 2, 3 and 1. The "<b>" must
        // come out as plain text.
        QTest::newRow("three firms") << 0 << QStringList{"Альфа <b>", "Бета", "Вега"};
        QTest::newRow("none") << 1 << QStringList{};
        QStringList twelve;
        for (int i = 0; i < 10; ++i)
            twelve << QStringLiteral("Фирма %1").arg(i, 2, 10, QChar(u'0'));
        // Ten names are listed at most; the other two of the twelve are only counted.
        twelve << QStringLiteral("и ещё 2");
        QTest::newRow("twelve") << 3 << twelve;
    }
    void calloutListsTheFirms() {
        QFETCH(int, building);
        QFETCH(QStringList, lines);
        // Centring on the house puts it well inside the viewer, so the click lands on it.
        gis_->setView(gis_->levelToZoom(20), house(building));
        const QPoint at = gis_->mapToScreen(house(building)).toPoint();
        QTest::mouseClick(gis_, Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(page_->paintedMarks().buildingBalloon);
        QCOMPARE(panel_->texts(), lines + QStringList{near});
        QVERIFY(panel_->isVisible()); // "Что рядом…" is offered at a building without firms too
        if (lines.isEmpty())
            return;
        // Under the balloon, inside the viewer.
        const QRect balloon = page_->paintedMarks().buildingBalloon->outline.boundingRect();
        QVERIFY(panel_->geometry().top() > balloon.top());
        QVERIFY(gis_->rect().contains(panel_->geometry()));
        // A click on a name chooses that firm; "и ещё N" chooses nothing.
        QSignalSpy chosen(page_.get(), &MapPage::firmChosen);
        QTest::mouseClick(panel_->viewport(), Qt::LeftButton, Qt::NoModifier,
                          panel_->visualItemRect(panel_->item(0)).center());
        QCOMPARE(chosen.count(), 1);
        // Row 0 is "Альфа <b>" with id 2 at the first house and "Фирма 00" with id 100 at the
        // last.
        QCOMPARE(chosen.at(0).at(0).toLongLong(), building == 0 ? 2 : 100);
        if (lines.size() > 10) {
            // Row 10 is the "и ещё 2" line, so the count must still be 1 afterwards.
            QTest::mouseClick(panel_->viewport(), Qt::LeftButton, Qt::NoModifier,
                              panel_->visualItemRect(panel_->item(10)).center());
            QCOMPARE(chosen.count(), 1);
        }
        // Moving the map takes the callout and its firms away.
        gis_->setCenter(house(building) + QPointF(5, 0));
        QVERIFY(!panel_->isVisible());
    }

    void keysOpenTheCalloutAndItsFirms() {
        // Key events and focus changes depend on an active window, so the test waits for it first.
        page_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page_.get()));
        gis_->setView(gis_->levelToZoom(20), house(0));
        gis_->setFocus(Qt::TabFocusReason);
        QTest::keyClick(gis_, Qt::Key_Return); // the building under the cross at the centre
        QVERIFY(page_->paintedMarks().buildingBalloon);
        QCOMPARE(panel_->texts(), (QStringList{"Альфа <b>", "Бета", "Вега", near}));
        QVERIFY2(gis_->accessibleName().contains(QStringLiteral("Дом: ул. ленина-1")), qPrintable(gis_->accessibleName()));
        QVERIFY(panel_->accessibleName().contains(QStringLiteral("ул. ленина-1")));

        QTest::keyClick(gis_, Qt::Key_Tab);
        QVERIFY(panel_->hasFocus());
        QCOMPARE(panel_->currentRow(), 0);
        // Moves from row 0 to row 1, the firm that Enter then chooses.
        QTest::keyClick(panel_, Qt::Key_Down);
        QSignalSpy chosen(page_.get(), &MapPage::firmChosen);
        QTest::keyClick(panel_, Qt::Key_Return);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toLongLong(), 3); // "Бета"
        QVERIFY(!page_->paintedMarks().buildingBalloon || panel_->isVisible()); // Enter opened no other callout

        QTest::keyClick(panel_, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(gis_->hasFocus());
        QTest::keyClick(gis_, Qt::Key_Tab);
        QVERIFY(panel_->hasFocus());
        QTest::keyClick(panel_, Qt::Key_Escape); // closes the callout, back on the map
        QVERIFY(gis_->hasFocus());
        QVERIFY(!panel_->isVisible());
        // Grabbing paints the viewer at once, so the marks read next date from after the Escape.
        gis_->grab();
        QVERIFY(!page_->paintedMarks().buildingBalloon);
        QVERIFY(!gis_->accessibleName().contains(QStringLiteral("Дом:")));

        // Nothing under the cross, and a map zoomed out too far for houses: no callout.
        gis_->setView(gis_->levelToZoom(20), house(0) + QPointF(0, 300));
        // The centre is now (50010, 30340), far above the houses' upper edge at y = 30050.
        QTest::keyClick(gis_, Qt::Key_Return);
        QVERIFY(!page_->paintedMarks().buildingBalloon && !panel_->isVisible());
        gis_->setView(gis_->levelToZoom(7), house(0));
        QTest::keyClick(gis_, Qt::Key_Return);
        QVERIFY(!page_->paintedMarks().buildingBalloon);
    }

    // showMapPage shows the page before it sets the directory, so hiding and showing it again is
    // what gives a show with the directory already in place.
    void indexBuiltOnAWorkerOnceShown() {
        // Shown with its directory set: the index is built on a worker of its own.
        page_->hide();
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        gis_->setView(gis_->levelToZoom(20), house(0));
        QTest::mouseClick(gis_, Qt::LeftButton, Qt::NoModifier, gis_->mapToScreen(house(0)).toPoint());
        // Nothing waits for the worker, so the list must be complete whether or not it has
        // finished by the time of the click.
        QCOMPARE(panel_->texts(), (QStringList{"Альфа <b>", "Бета", "Вега", near}));
        // A directory changed meanwhile drops what the worker built.
        page_->hide();
        page_->show();
        // Set right after the show, while a build may still be running; the next click must still
        // get the full list.
        page_->setDirectory(&base_);
        gis_->setView(gis_->levelToZoom(20), house(3));
        QTest::mouseClick(gis_, Qt::LeftButton, Qt::NoModifier, gis_->mapToScreen(house(3)).toPoint());
        // Ten names, the "и ещё 2" line and the closing line make 12.
        QCOMPARE(panel_->count(), 12);
    }

    void brokenDirectoryShowsTheCalloutAlone() {
        QTemporaryDir dir;
        // Has a connection name of its own, apart from base_. Declared after dir, it is destroyed
        // before the folder is removed.
        vg::data::Connection broken(QStringLiteral("BrokenFirms"));
        broken.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
        broken.setDatabaseFile(writeDirectoryDatabase(dir.path()));
        // Without this table the firms cannot be looked up; the balloon must still appear, but the
        // panel stays hidden, even its closing line.
        execSql(broken, QStringLiteral("DROP TABLE ADDRESS"));
        page_->setDirectory(&broken);
        gis_->setView(gis_->levelToZoom(20), house(0));
        QTest::mouseClick(gis_, Qt::LeftButton, Qt::NoModifier, gis_->mapToScreen(house(0)).toPoint());
        QVERIFY(page_->paintedMarks().buildingBalloon);
        QVERIFY(!panel_->isVisible());
        // broken ends with this function while the page lives until cleanup, so the page is
        // pointed back at base_ first.
        page_->setDirectory(&base_);
    }

private:
    // Members are destroyed in reverse order: the page goes before the connection it reads, and
    // the connection before the folder with its database file.
    QTemporaryDir city_;
    vg::data::Connection base_{QStringLiteral("BuildingFirms")};
    std::unique_ptr<MapPage> page_;
    GisViewer* gis_ = nullptr;
    BuildingFirmsPanel* panel_ = nullptr;
};

// The caller takes ownership of the new object.
QObject* newTestBuildingFirms() { return new TestBuildingFirms; }

#include "test_buildingfirms.moc"
