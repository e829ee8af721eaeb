/*
 * Drives a shown MapPage over generated city files and a directory database, and checks what a
 * user meets: layers, zoom limits, labels, address flags, street search, callouts, keys and focus.
 * The cities and the database are written once and shared, while init gives each test a new page.
 * Painting checks follow one path: set zoom and centre, grab the viewer so that it paints, then
 * read paintedLabels or paintedMarks. The labels are recorded only after setRecordLabels(true).
 * Tests that need other layer files write a city into a temporary folder and open a page of their
 * own on it.
 */
#include "layerfixture.h"

#include "map/basemap.h"
#include "map/mappage.h"

#include "data/connection.h"
#include "data/query.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace vg::map;

namespace {

// Wide enough that the whole map fits only at a level below 0.1225, which the zoom-out test needs.
// House and street coordinates in this file are derived from it.
constexpr double cityWidth = 100000;
// The houses are squares of side 20 set 40 apart from (50000, 30030), so the first has its centre
// at (50010, 30040). The database row for house 1 of street 1 holds the same point.
const QPointF firstHouse(cityWidth / 2 + 10, 0.3 * cityWidth + 40);  // centre of house "1"
// The third square starts at 50000 + 2 * 40 = 50080, which puts its centre at 50090.
const QPointF zeroHouse(cityWidth / 2 + 90, 0.3 * cityWidth + 40);   // house "0"

// Sends one wheel turn at the middle of the widget; 120 is one notch, positive for up. sendEvent
// returns after the event is handled, so the new zoom can be read on the next line.
void wheel(QWidget* w, int delta) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// Runs SQL that gives no rows back. One call may hold several statements, as the three inserts in
// initTestCase do.
void exec(vg::data::Connection& c, const QString& sql) {
    vg::data::Query q(c);
    q.setSql(sql);
    q.run();
}

} // namespace

// The shared city and database are only read by the tests. A test that has to change a layer must
// write its own folder, or the tests after it would see the change.
class TestMapPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(city_.isValid() && smallCity_.isValid());
        writeCity(city_.path(), cityWidth);
        // The small city fits the window at a level between 1 and 3, where the zoom rule gives
        // other values than at the large city's fit.
        writeCity(smallCity_.path(), 5000);
        base_.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
        base_.setDatabaseFile(writeDirectoryDatabase(city_.path()));
        // The address rows end in x and y. House 7 stands at 0, 0, which counts as not located;
        // house 1 of the third street lies at 1e30, far beyond what a pixel coordinate can hold;
        // its house 2 is at a far corner. The second street is written type first in one table and
        // name first in the other, so the search has to cope with both orders.
        exec(base_, QStringLiteral(
                        "INSERT INTO MAP_STREET_LINKS VALUES (1, 'ул. ленина'), (2, 'пер. школьный'), (3, 'ул. дальняя');"
                        "INSERT INTO MAP_LINK_TAB VALUES (1, 1, '1', 50010, 30040), (2, 1, '5 а', 50130, 30040),"
                        " (3, 2, '7', 0, 0), (4, 3, '1', 1e30, -1e30), (5, 3, '2', 1, 1);"
                        "INSERT INTO MAP_STREET_NAMES VALUES (1, 'ул. ленина', 50000, 30100),"
                        " (2, 'школьный пер.', 51000, 31000), (3, 'ул. мира', 99000, 30000)"));
    }

    void init() {
        page_ = std::make_unique<MapPage>();
        page_->resize(800, 520);
        page_->show();
        // An unexposed window would leave the size, and with it the fit, uncertain. A failure here
        // makes Qt Test skip the test function itself.
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        page_->setup(city_.path());
        // The page gets the address of base_ and not its own connection, so base_ has to outlive
        // it.
        page_->setDirectory(&base_);
        gis_ = page_->viewer();
    }
    void cleanup() {
        page_.reset();
        gis_ = nullptr;
    }

    void setupBuildsTheStyledMap() {
        QStringList names;
        for (int i = 0; i < gis_->layerCount(); ++i)
            names << gis_->layer(i)->name();
        // The lists are compared place by place, so a layer that loads in another position fails
        // as well as a missing one.
        QCOMPARE(names, QStringList({"Rivers", "Forest", "Yellow_mask", "Roads", "Street_Names", "buildings", "Bridge",
                                     "Railways"}));
        for (int i = 0; i < gis_->layerCount(); ++i)
            QVERIFY(gis_->layer(i)->shapeCount() > 0);
        QCOMPARE(gis_->mode(), GisViewer::Mode::Drag);
        QCOMPARE(gis_->minZoomSize(), 15);
        QVERIFY(gis_->autoCenter());
        QCOMPARE(gis_->zoom(), gis_->fitZoom());
        // The fit of this city is already under 0.245, the level below which zooming out does
        // nothing.
        QVERIFY(gis_->zoomLevel() < 0.245);
        // The zoom rule ran for the fit.
        QCOMPARE(gis_->layer(QStringLiteral("buildings"))->style().transparency, 0);
        QCOMPARE(gis_->layer(QStringLiteral("Yellow_mask"))->style().transparency, 100);
        QCOMPARE(gis_->layer(QStringLiteral("Roads"))->style().transparency, 50);
        QCOMPARE(gis_->layer(QStringLiteral("Railways"))->style().line.outlineStyle, 1);
        QCOMPARE(gis_->layer(QStringLiteral("Forest"))->style().transparency, 80);
        QCOMPARE(gis_->layer(QStringLiteral("Roads"))->style().area.color, QColor(0xFB, 0xE8, 0x00));
        QVERIFY(gis_->layer(QStringLiteral("buildings"))->labelPainter());
        QVERIFY(gis_->layer(QStringLiteral("Street_Names"))->labelPainter());
        QCOMPARE(gis_->cursor().shape(), Qt::OpenHandCursor); // no cursor files
    }

    void controlsCarryTheirHints_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        // Qt Test turns a plain literal into a QString for a QString column, so these rows need no
        // QStringLiteral.
        QTest::newRow("full") << "btnFullExtent" << "Отобразить всю карту";
        QTest::newRow("out") << "btnZoomOut" << "Уменьшить масштаб";
        QTest::newRow("zoom") << "btnZoom" << "Увеличивать и уменьшать масштаб";
        QTest::newRow("move") << "btnMoveMap" << "Передвигать карту";
        QTest::newRow("in") << "btnZoomIn" << "Увеличить масштаб";
        QTest::newRow("streets") << "Streets_Combo" << "Укажите улицу";
        QTest::newRow("search") << "Search_On_Map_Button" << "Поиск на карте";
    }
    void controlsCarryTheirHints() {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        // Controls are found by object name, here and in the tests below; renaming one in the page
        // breaks the lookup and not the build.
        auto* w = page_->findChild<QWidget*>(name);
        QVERIFY(w);
        QCOMPARE(w->toolTip(), hint);
        for (const char* repeat : {"btnZoomOut", "btnZoomIn"})
            QCOMPARE(page_->findChild<QToolButton*>(repeat)->autoRepeatDelay(), 300);
        QVERIFY(page_->findChild<QWidget*>(QStringLiteral("Panel_For_Map"))->isAncestorOf(gis_));
        QVERIFY(page_->findChild<QWidget*>(QStringLiteral("Map_Toolbar_Panel")));
        QVERIFY(page_->findChild<QWidget*>(QStringLiteral("Map_Toolbar")));
        QVERIFY(!page_->findChild<QWidget*>(QStringLiteral("Label_Geo"))->property("text").toString().isEmpty());
        // The button stays off until a street is chosen, and a new page has none.
        QVERIFY(!page_->findChild<QWidget*>(QStringLiteral("Search_On_Map_Button"))->isEnabled());
    }

    void brokenLayerFailsTheSetup_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // empty: removed
        // The content column also picks the damage: empty removes the file, "cut" shortens it and
        // anything else replaces its text.
        QTest::newRow("buildings missing") << "buildings.dat" << QByteArray();
        QTest::newRow("roads not a MIF") << "Roads.dat" << QByteArray("garbage\n");
        QTest::newRow("rivers cut off") << "Rivers.dat" << QByteArray("cut");
    }
    void brokenLayerFailsTheSetup() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        writeCity(dir.path(), 5000);
        const QString path = dir.path() + QStringLiteral("/Map/") + file;
        if (content.isEmpty()) {
            QVERIFY(QFile::remove(path));
        } else if (content == "cut") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Ten bytes less leaves a file that begins correctly and ends too early, so the fault
            // shows only when its end is read. ReadWrite keeps the rest of the content.
            QVERIFY(f.resize(f.size() - 10));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        // A page of its own, because page_ has already loaded a whole city in init.
        MapPage page;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, page.setup(dir.path()));
        // A failed setup leaves no layers at all: those read before the broken one must not stay
        // behind.
        QCOMPARE(page.viewer()->layerCount(), 0);
        page.viewer()->grab(); // an empty map still paints
    }

    void cursorFilesAreLoadedWithTheirHotSpot() {
        QTemporaryDir dir;
        QDir().mkpath(dir.path() + QStringLiteral("/Cursors"));
        QImage img(32, 32, QImage::Format_ARGB32);
        img.fill(Qt::black);
        QByteArray bytes;
        {
            QBuffer buf(&bytes);
            buf.open(QIODevice::WriteOnly);
            // Qt writes an icon file, whose layout a cursor file shares. The block closes the
            // buffer before the bytes are changed.
            QVERIFY(QImageWriter(&buf, "ico").write(img));
        }
        // The word at byte 2 tells a cursor (2) from an icon (1). The words at bytes 10 and 12
        // hold the hot spot, low byte first, so 5, 0 and 7, 0 read as x = 5 and y = 7.
        bytes[2] = 2; // a cursor, hot spot (5, 7)
        bytes[10] = 5;
        bytes[11] = 0;
        bytes[12] = 7;
        bytes[13] = 0;
        QFile f(dir.path() + QStringLiteral("/Cursors/Move.cur"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closed by hand so that the bytes are on disk before loadCursorFile opens the same path.
        f.close();
        const QCursor c = loadCursorFile(dir.path() + QStringLiteral("/Cursors/Move.cur"), Qt::OpenHandCursor);
        QCOMPARE(c.shape(), Qt::BitmapCursor);
        QCOMPARE(c.hotSpot(), QPoint(5, 7));
        // This file was never written, so the shape passed as the second argument comes back.
        QCOMPARE(loadCursorFile(dir.path() + QStringLiteral("/Cursors/zoom.cur"), Qt::CrossCursor).shape(),
                 Qt::CrossCursor);
    }

    void zoomInAndWheelUpStopAt40() {
        auto* zoomIn = page_->findChild<QToolButton*>(QStringLiteral("btnZoomIn"));
        gis_->setZoom(gis_->levelToZoom(40));
        QCOMPARE(gis_->zoomLevel(), 40.0);
        const double at40 = gis_->zoom();
        wheel(gis_, 120);
        // At level 40 itself the wheel has no effect; the limit belongs to the blocked side.
        QCOMPARE(gis_->zoom(), at40);
        zoomIn->click();
        QCOMPARE(gis_->zoom(), 8.0);
        // The second click starts from the zoom the first one left and must not change it.
        zoomIn->click();
        QCOMPARE(gis_->zoom(), 8.0);

        // Below 40 the handler's 1/200 and the viewer's own step, which stops at 40.
        gis_->setZoom(gis_->levelToZoom(20));
        wheel(gis_, 120);
        // One notch is scaled twice, first by the page's 1.005 and then by the viewer's wheelStep.
        // From level 20 the first gives 20.1, and the second multiplies that.
        QVERIFY(qAbs(gis_->zoomLevel() - 20 * 1.005 * GisViewer::wheelStep) < 1e-6);
        gis_->setZoom(gis_->levelToZoom(39));
        // 39 * 1.005 is 39.195, and the viewer's step would carry it past 40, so the level is held
        // at exactly 40. The next notch then changes nothing.
        wheel(gis_, 120);
        QCOMPARE(gis_->zoomLevel(), 40.0);
        wheel(gis_, 120);
        QCOMPARE(gis_->zoomLevel(), 40.0);
    }

    void zoomOutAndWheelDownStopBelow0245() {
        auto* zoomOut = page_->findChild<QToolButton*>(QStringLiteral("btnZoomOut"));
        // A precondition of the test: with a fit above this level, the fit could be what stops the
        // zoom, and the 0.245 rule would go unchecked.
        QVERIFY(gis_->fitZoom() < gis_->levelToZoom(0.1225));
        gis_->setZoom(gis_->levelToZoom(0.245));
        wheel(gis_, -120);
        // Downwards the page takes off 1/200: 0.245 * 0.995 = 0.243775, which the viewer then
        // divides by wheelStep.
        QVERIFY(qAbs(gis_->zoomLevel() - 0.245 * (1 - 1.0 / 200) / GisViewer::wheelStep) < 1e-9);
        gis_->setZoom(gis_->levelToZoom(0.245));
        zoomOut->click();
        // 0.245 itself still allows a step, so the click halves it. Only a level already below,
        // such as 0.2449 next, blocks both button and wheel.
        QCOMPARE(gis_->zoomLevel(), 0.1225);
        gis_->setZoom(gis_->levelToZoom(0.2449));
        const double below = gis_->zoom();
        zoomOut->click();
        wheel(gis_, -120);
        QCOMPARE(gis_->zoom(), below);
        gis_->setZoom(gis_->levelToZoom(10));
        zoomOut->click();
        QCOMPARE(gis_->zoomLevel(), 5.0);
    }

    // Checks that the full-extent button runs the zoom rule and does not merely change the zoom.
    // The small city is used because its fit falls in another step of the rule than level 20.
    void fullExtentTakesTheZoomRuleTransparency() {
        MapPage page;
        page.resize(800, 520);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.setup(smallCity_.path());
        GisViewer* gis = page.viewer();
        // Guards the expected values below: transparency 30 holds for a fit in this range, so a
        // changed window or city size fails here first.
        QVERIFY(gis->zoomLevel() > 1 && gis->zoomLevel() <= 3); // the whole small city: 30
        gis->setZoom(gis->levelToZoom(20));
        // Values of the close view. If the button skipped the rule, this 70 and the street label
        // size of 15 would remain after the fit.
        QCOMPARE(gis->layer(QStringLiteral("buildings"))->style().transparency, 70);
        QCOMPARE(page.streetLabelSize(), 15);
        QCOMPARE(page.houseLabelSize(), 13);
        page.findChild<QToolButton*>(QStringLiteral("btnFullExtent"))->click();
        QCOMPARE(gis->zoom(), gis->fitZoom());
        QCOMPARE(gis->layer(QStringLiteral("buildings"))->style().transparency, 30);
        QCOMPARE(gis->layer(QStringLiteral("Yellow_mask"))->style().transparency, 100);
        QCOMPARE(page.streetLabelSize(), 11);
    }

    // Zoom comes first because a new page starts in Drag; pressing the move button first would
    // prove nothing.
    void modeButtons() {
        page_->findChild<QToolButton*>(QStringLiteral("btnZoom"))->click();
        QCOMPARE(gis_->mode(), GisViewer::Mode::Zoom);
        page_->findChild<QToolButton*>(QStringLiteral("btnMoveMap"))->click();
        QCOMPARE(gis_->mode(), GisViewer::Mode::Drag);
    }

    // The rows stand in pairs about each limit, 3 and 3.5, 7 and 7.5, 10 and then 10.5, so that
    // the limit itself is shown to belong to the lower side. House "0" is near the centre too but
    // is never among the expected numbers.
    void labelsFollowTheZoom_data() {
        QTest::addColumn<double>("level");
        QTest::addColumn<QStringList>("streets");
        QTest::addColumn<QStringList>("houses");
        QTest::addColumn<QColor>("houseColour");
        QTest::newRow("3: nothing") << 3.0 << QStringList() << QStringList() << QColor();
        QTest::newRow("above 3: street names") << 3.5 << QStringList{"ленина"} << QStringList() << QColor();
        QTest::newRow("7: no numbers") << 7.0 << QStringList{"ленина"} << QStringList() << QColor();
        QTest::newRow("above 7: light numbers")
            << 7.5 << QStringList{"ленина"} << QStringList{"1", "2", "5а"} << QColor(0x6B, 0x44, 0x18);
        QTest::newRow("above 10: dark numbers")
            << 10.5 << QStringList{"ленина"} << QStringList{"1", "2", "5а"} << QColor(0x3D, 0x26, 0x08);
    }
    void labelsFollowTheZoom() {
        QFETCH(double, level);
        QFETCH(QStringList, streets);
        QFETCH(QStringList, houses);
        QFETCH(QColor, houseColour);
        gis_->setZoom(gis_->levelToZoom(level));
        gis_->setCenter(firstHouse);
        // Recording has to be on before the grab, and the record emptied, so that the lists hold
        // the labels of one painting.
        page_->setRecordLabels(true);
        page_->clearPaintedLabels();
        gis_->grab();
        QStringList gotStreets, gotHouses;
        for (const MapText& t : page_->paintedLabels()) {
            // The grey marks a street name; a label of another colour is taken for a house number.
            // In the rows without numbers the invalid colour is never compared, because any number
            // drawn would already fail.
            if (t.color == QColor(0x81, 0x81, 0x81)) {
                gotStreets << t.text;
                QCOMPARE(t.cellHeight, page_->streetLabelSize());
            } else {
                gotHouses << t.text;
                QCOMPARE(t.color, houseColour);
                QCOMPARE(t.cellHeight, page_->houseLabelSize());
            }
        }
        QCOMPARE(gotStreets, streets);
        QCOMPARE(gotHouses, houses);
    }

    // Walks through the ways an address can miss: no such house, a quote in a name that matches
    // nothing, and a house stored at 0, 0. Only the first of the four entries gets a flag.
    void searchAddressFlagsLocatedEntries() {
        MapAddresses& a = page_->mapAddresses();
        a.add(QStringLiteral("ул."), QStringLiteral("ленина"), QStringLiteral("1"));
        a.add(QStringLiteral("ул."), QStringLiteral("ленина"), QStringLiteral("13"));
        // The quote must reach the database as part of the name; if it ended the SQL text, the
        // query would fail.
        a.add(QStringLiteral("ул."), QStringLiteral("о'нил"), QStringLiteral("1"));
        a.add(QStringLiteral("пер."), QStringLiteral("школьный"), QStringLiteral("7")); // at 0, 0
        page_->locateAddresses();
        QVERIFY(page_->firmOnMap());
        // Entries count from 1, so at(1) is the first one added. The coordinates are floats, which
        // hold a whole number of this size exactly.
        QCOMPARE(a.at(1).x, 50010.0f);
        QCOMPARE(a.at(1).y, 30040.0f);
        QVERIFY(!a.at(2).located() && !a.at(3).located() && !a.at(4).located());
        page_->repaintNow();
        gis_->grab();
        QCOMPARE(page_->paintedMarks().flags.size(), std::size_t(1));
        // The flag stands on the pixel mapToScreen gives for the stored point, rounded.
        QCOMPARE(page_->paintedMarks().flags.front(), gis_->mapToScreen(QPointF(50010, 30040)).toPoint());

        // Adding after the clear starts a new list, so the one unknown house leaves firmOnMap
        // false and takes the old flag away.
        page_->clearMapAddresses();
        a.add(QStringLiteral("ул."), QStringLiteral("ленина"), QStringLiteral("99"));
        page_->locateAddresses();
        QVERIFY(!page_->firmOnMap());
        gis_->grab();
        QVERIFY(page_->paintedMarks().flags.empty());
    }

    // All three addresses are located, yet only the one in view may be drawn. At 10^30 a point has
    // no valid pixel, so it has to be dropped before its coordinates become integers.
    void marksOffTheViewAreNotDrawn() {
        MapAddresses& a = page_->mapAddresses();
        a.add(QStringLiteral("ул."), QStringLiteral("ленина"), QStringLiteral("1"));
        a.add(QStringLiteral("ул."), QStringLiteral("дальняя"), QStringLiteral("1")); // at 10^30
        a.add(QStringLiteral("ул."), QStringLiteral("дальняя"), QStringLiteral("2")); // the far corner
        page_->locateAddresses();
        QVERIFY(page_->firmOnMap());
        // Level 1000 is over the viewer's range and is held at largestZoom, as the next check
        // confirms.
        gis_->setZoom(gis_->levelToZoom(1000));
        QCOMPARE(gis_->zoom(), GisViewer::largestZoom);
        gis_->setCenter(firstHouse);
        gis_->grab();
        const PaintedMarks& marks = page_->paintedMarks();
        QCOMPARE(marks.flags.size(), std::size_t(1));
        QCOMPARE(marks.flags.front(), gis_->mapToScreen(QPointF(50010, 30040)).toPoint());

        // The street marker of "мира" lies 49 km off the view: neither it nor its balloon is drawn.
        auto* combo = page_->findChild<QComboBox*>(QStringLiteral("Streets_Combo"));
        page_->fillStreets({{3, QStringLiteral("мира"), 1}});
        // Row 0 of the box is the empty choice, so the first street is row 1.
        combo->setCurrentIndex(1);
        page_->findChild<QToolButton*>(QStringLiteral("Search_On_Map_Button"))->click();
        QVERIFY(page_->streetMarkerOn());
        // There is no grab between the click and this check: the search has painted by the time
        // click returns, with the whole map in view.
        QVERIFY(page_->paintedMarks().streetMarker);
        gis_->setZoom(GisViewer::largestZoom);
        gis_->setCenter(firstHouse);
        gis_->grab();
        // The marker is still switched on; it is only left out of this painting. Its point is at x
        // = 99000 and the view's centre at 50010.
        QVERIFY(!page_->paintedMarks().streetMarker);
        QVERIFY(!page_->paintedMarks().streetBalloon);
    }

    // One row for each field taken away: without the street type the numbers are still drawn,
    // without the number field none are.
    void layerWithoutAFieldStillLoads_data() {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("street type") << "TypeStreet" << QStringList{"1", "2", "5а"};
        QTest::newRow("house number") << "Number" << QStringList();
    }
    void layerWithoutAFieldStillLoads() {
        QFETCH(QString, missing);
        QFETCH(QStringList, numbers);
        QTemporaryDir dir;
        writeCity(dir.path(), cityWidth);
        QStringList fields{QStringLiteral("Number"), QStringLiteral("TypeStreet"), QStringLiteral("NameStreet")};
        // The field is renamed and not removed, so each record keeps three values and only the
        // lookup by name fails.
        fields.replace(fields.indexOf(missing), QStringLiteral("Renamed"));
        std::vector<FixtureFeature> houses;
        houses.reserve(4);
        for (int i = 0; i < 4; ++i)
            houses.push_back({squareWkt(cityWidth / 2 + 40 * i, 0.3 * cityWidth + 30, 20),
                              {QStringList{"1", "2", "0", "5А"}[i], QStringLiteral("ул."), QStringLiteral("ленина")}});
        // Writes over the buildings layer that writeCity made; the other layers of the folder stay
        // as they were.
        writeLayer(dir.path() + QStringLiteral("/Map"), QStringLiteral("buildings"), FixtureFormat::Shapefile, fields,
                   houses);
        MapPage page;
        page.resize(800, 520);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Has to stand before setup, which gives the warning. The test also fails if the message
        // never comes, so this checks the warning as well as hiding it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("buildings.*no attribute field.*") + missing));
        page.setup(dir.path());
        GisViewer* gis = page.viewer();
        QCOMPARE(gis->layerCount(), 8);
        gis->setZoom(gis->levelToZoom(10.5));
        gis->setCenter(firstHouse);
        page.setRecordLabels(true);
        gis->grab();
        QStringList drawn;
        for (const MapText& t : page.paintedLabels())
            if (t.color != QColor(0x81, 0x81, 0x81))
                drawn << t.text;
        QCOMPARE(drawn, numbers);
        QTest::mouseClick(gis, Qt::LeftButton, Qt::NoModifier, gis->mapToScreen(firstHouse).toPoint());
        // With either field gone, a click on the house opens no callout, even at level 10.5 where
        // a full layer would show one.
        QVERIFY(!page.paintedMarks().buildingBalloon);
    }

    void streetNameRepeatsAlongItsRoad() {
        // The name point on the road, left of the view: copies of the name reach into it.
        QTemporaryDir dir;
        writeCity(dir.path(), cityWidth);
        const double cx = cityWidth / 2, cy = 0.3 * cityWidth;
        // Replaces the street names with a single point, so every "ленина" found below stems from
        // this one record.
        writeLayer(dir.path() + QStringLiteral("/Map"), QStringLiteral("Street_Names"), FixtureFormat::Shapefile,
                   {QStringLiteral("Tab_label"), QStringLiteral("ROTATION")},
                   {{QStringLiteral("POINT(%1 %2)").arg(cx).arg(cy), {QStringLiteral("Ленина"), QStringLiteral("0")}}});
        MapPage page;
        page.resize(800, 520);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.setup(dir.path());
        GisViewer* gis = page.viewer();
        gis->setZoom(gis->levelToZoom(20));
        gis->setCenter(QPointF(cx + 500, cy));
        // Makes sure the name's own place is out of sight, more than 200 pixels left of the view.
        // A name that starts inside the view must then be a repeat.
        QVERIFY(gis->mapToScreen(QPointF(cx, cy)).x() < -200);
        page.setRecordLabels(true);
        gis->grab();
        std::vector<double> xs;
        for (const MapText& t : page.paintedLabels())
            if (t.text == u"ленина" && t.topLeft.x() > 0 && t.topLeft.x() < gis->width())
                xs.push_back(t.topLeft.x());
        QVERIFY2(xs.size() >= 2, qPrintable(QString::number(xs.size())));
        // Sorted because the order of painting need not run from left to right; neighbours can
        // then be compared in pairs.
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 1; i < xs.size(); ++i)
            QVERIFY(xs[i] - xs[i - 1] > 100); // apart by the name and a gap
    }

    void namesOfTheWholeMapShowZoomedOut() {
        // A district's name for the whole map beside a street's: zoomed out the one, zoomed in
        // the other; a file without the level fields draws as before.
        QTemporaryDir dir;
        writeCity(dir.path(), cityWidth);
        const double cx = cityWidth / 2, cy = 0.3 * cityWidth;
        // The last two values are the levels between which a name shows. The district has 0 to 4,
        // so it shows at 1 and not at 20; the street has 3 and 0, and as it shows at 20, a 0 in
        // MAX_ZOOM sets no upper limit.
        writeLayer(dir.path() + QStringLiteral("/Map"), QStringLiteral("Street_Names"), FixtureFormat::Shapefile,
                   {QStringLiteral("Tab_label"), QStringLiteral("ROTATION"), QStringLiteral("MIN_ZOOM"),
                    QStringLiteral("MAX_ZOOM")},
                   {{QStringLiteral("POINT(%1 %2)").arg(cx).arg(cy),
                     {QStringLiteral("Ленинский район"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("4")}},
                    {QStringLiteral("POINT(%1 %2)").arg(cx).arg(cy - 300),
                     {QStringLiteral("Ленина"), QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("0")}}});
        MapPage page;
        page.resize(800, 520);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.setup(dir.path());
        GisViewer* gis = page.viewer();
        auto drawnAt = [&](double level) {
            gis->setZoom(gis->levelToZoom(level));
            // Halfway between the two points, which are 300 apart, so that a name is absent
            // because of its level and not because it is out of view.
            gis->setCenter(QPointF(cx, cy - 150));
            page.clearPaintedLabels();
            page.setRecordLabels(true);
            gis->grab();
            QStringList drawn;
            for (const MapText& t : page.paintedLabels())
                drawn << t.text;
            // A name may repeat along its road; the test asks which names appear, not how often.
            drawn.removeDuplicates();
            return drawn;
        };
        QCOMPARE(drawnAt(1), QStringList{"ленинский район"});
        QCOMPARE(drawnAt(20), QStringList{"ленина"});
    }

    // Shows the limits of the list: 80 entries, counted from 1, with the name cut to 20 characters
    // and the house number to 7. The eight letters of the type are kept whole.
    void mapAddressesHoldEightyCutEntries() {
        MapAddresses a;
        for (int i = 0; i < 80; ++i)
            QVERIFY(a.add(QStringLiteral("проспект"), QString(30, u'я'), QStringLiteral("123456789")));
        // The 81st entry is refused with false, and the count stays at 80.
        QVERIFY(!a.add(QStringLiteral("ул."), QStringLiteral("x"), QStringLiteral("1")));
        QCOMPARE(a.count(), 80);
        QCOMPARE(a.at(80).streetName.size(), 20);
        QCOMPARE(a.at(80).houseNumber, QStringLiteral("1234567"));
        QCOMPARE(a.at(80).streetType, QStringLiteral("проспект"));
        a.at(3).x = 5;
        // clearEntries blanks the entries but keeps their count, while reset below takes the count
        // to 0. The x set just before shows that the coordinates are wiped too.
        a.clearEntries();
        QCOMPARE(a.count(), 80);
        QVERIFY(a.at(3).streetName.isEmpty() && !a.at(3).located());
        a.reset();
        QCOMPARE(a.count(), 0);
    }

    void streetBoxOffersCityOneStreets() {
        page_->fillStreets({{1, QStringLiteral(" ленина"), 1}, {2, QStringLiteral("садовая"), 2},
                            {3, QStringLiteral("школьный пер."), 1}});
        auto* combo = page_->findChild<QComboBox*>(QStringLiteral("Streets_Combo"));
        // Three streets go in, the one of city 2 is left out and the empty first row is added:
        // again three rows.
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), QString());
        QCOMPARE(combo->itemText(2), QStringLiteral("школьный пер."));
        // The row carries the street's id, 3 here, which differs from its place 2 in the box.
        QCOMPARE(combo->itemData(2).toLongLong(), 3);
    }

    void longTextsShowWholeInANarrowPane() {
        const QString longest = QStringLiteral("улица героев трудового фронта пер.");
        page_->fillStreets({{1, QStringLiteral("мира"), 1}, {2, longest, 1}});
        auto* combo = page_->findChild<QComboBox*>(QStringLiteral("Streets_Combo"));
        QVERIFY(combo->view()->minimumWidth() > QFontMetrics(combo->view()->font()).horizontalAdvance(longest));
        page_->resize(365, 520);
        auto* geo = page_->findChild<QLabel*>(QStringLiteral("Label_Geo"));
        // Retried because the new layout arrives through the event loop after resize. The next
        // check asks that the label be as high as its wrapped text needs at that width.
        QTRY_VERIFY(geo->width() <= 365);
        QTRY_VERIFY(geo->height() >= geo->heightForWidth(geo->width()));
    }

    // The street box and the database may write the type before or after the name; the balloon
    // shows it first either way. The last two rows find nothing, one of them with a quote in the
    // name.
    void streetSearch_data() {
        QTest::addColumn<QString>("street");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("balloon");
        QTest::newRow("type before name") << " ленина" << true << QPointF(50000, 30100) << "ул. ленина";
        QTest::newRow("name before type") << "школьный пер." << true << QPointF(51000, 31000) << "пер. школьный";
        QTest::newRow("four letters") << "мира" << true << QPointF(99000, 30000) << "ул. мира";
        QTest::newRow("quote is data") << "о'нил" << false << QPointF() << "";
        QTest::newRow("unknown") << "садовая" << false << QPointF() << "";
    }
    void streetSearch() {
        QFETCH(QString, street);
        QFETCH(bool, found);
        QFETCH(QPointF, point);
        QFETCH(QString, balloon);
        // Each row uses the id 7, which no street in the database has, so a hit can only come from
        // the name.
        page_->fillStreets({{7, street, 1}});
        auto* combo = page_->findChild<QComboBox*>(QStringLiteral("Streets_Combo"));
        auto* button = page_->findChild<QToolButton*>(QStringLiteral("Search_On_Map_Button"));
        // Moves away from the fit, so that the check after the click shows that the search itself
        // brought it back.
        gis_->setZoom(gis_->levelToZoom(5));
        combo->setCurrentIndex(1);
        QVERIFY(button->isEnabled());
        button->click();
        QCOMPARE(page_->searchButtonImage(), 1);
        QCOMPARE(button->toolTip(), QStringLiteral("Отменить поиск улицы"));
        QCOMPARE(gis_->zoom(), gis_->fitZoom()); // the search shows the whole map
        QCOMPARE(page_->streetMarkerOn(), found);
        gis_->grab();
        const PaintedMarks& marks = page_->paintedMarks();
        QCOMPARE(marks.streetMarker.has_value(), found);
        if (found) {
            QCOMPARE(page_->streetMarker(), point);
            QCOMPARE(*marks.streetMarker, gis_->mapToScreen(point).toPoint());
            QVERIFY(marks.streetBalloon);
            QCOMPARE(marks.streetBalloon->text.text, balloon);
            // The balloon opens to the right if the marker's x plus 7 pixels a letter and 3 more
            // stays inside the view. "ул. ленина" has 10 characters and so needs 73 pixels.
            QCOMPARE(marks.streetBalloon->opensRight, marks.streetMarker->x() + 7 * balloon.size() + 3 < gis_->width());
            // Close up the marker loses its balloon.
            gis_->setZoom(gis_->levelToZoom(18));
            gis_->setCenter(point);
            gis_->grab();
            QVERIFY(page_->paintedMarks().streetMarker && !page_->paintedMarks().streetBalloon);
        }
        // The same button cancels. Picture, hint, marker and the remembered name must all go back
        // together, or the next click would be taken the wrong way.
        button->click(); // cancel
        QCOMPARE(page_->searchButtonImage(), 0);
        QCOMPARE(button->toolTip(), QStringLiteral("Поиск улицы на карте"));
        QVERIFY(!page_->streetMarkerOn());
        QVERIFY(page_->searchStreetName().isEmpty());
    }

    // Follows the box and the button as one state: a search switches the marker on, another choice
    // drops it and makes the button ready for a new search, and the empty row disables it.
    void choosingAnotherStreetDropsTheMarker() {
        page_->fillStreets({{1, QStringLiteral("ленина"), 1}, {2, QStringLiteral("мира"), 1}});
        auto* combo = page_->findChild<QComboBox*>(QStringLiteral("Streets_Combo"));
        auto* button = page_->findChild<QToolButton*>(QStringLiteral("Search_On_Map_Button"));
        combo->setCurrentIndex(1);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Return); // Enter runs the search
        QVERIFY(page_->streetMarkerOn());
        QCOMPARE(page_->searchStreetName(), QStringLiteral("ленина"));
        QCOMPARE(page_->searchStreetType(), QStringLiteral("ул."));
        combo->setCurrentIndex(2);
        QVERIFY(!page_->streetMarkerOn());
        QCOMPARE(page_->searchButtonImage(), 0);
        QVERIFY(button->isEnabled());
        combo->setCurrentIndex(0);
        QVERIFY(!button->isEnabled());
        // Enter on the empty row must do nothing; picture 0 shows that no search began.
        QTest::keyClick(combo, Qt::Key_Return); // nothing to search
        QCOMPARE(page_->searchButtonImage(), 0);
    }

    void keysDriveTheMap_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QPointF>("shift"); // parts of the view's width and height, on screen
        // A factor on the zoom; 0 stands for the fit, whose zoom depends on the window and is
        // compared with fitZoom.
        QTest::addColumn<double>("zoomRatio");
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << QPointF(-0.25, 0) << 1.0;
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << QPointF(0.25, 0) << 1.0;
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << QPointF(0, -0.25) << 1.0;
        QTest::newRow("down") << int(Qt::Key_Down) << 0 << QPointF(0, 0.25) << 1.0;
        QTest::newRow("plus") << int(Qt::Key_Plus) << int(Qt::ShiftModifier) << QPointF() << 2.0;
        QTest::newRow("plus key unshifted") << int(Qt::Key_Equal) << 0 << QPointF() << 2.0;
        QTest::newRow("keypad plus") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << QPointF() << 2.0;
        QTest::newRow("minus") << int(Qt::Key_Minus) << 0 << QPointF() << 0.5;
        QTest::newRow("home fits") << int(Qt::Key_Home) << 0 << QPointF() << 0.0;
        // The arrow pans only without Ctrl, so here both centre and zoom have to stay.
        QTest::newRow("ctrl+left is not a pan") << int(Qt::Key_Left) << int(Qt::ControlModifier) << QPointF() << 1.0;
    }
    void keysDriveTheMap() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QPointF, shift);
        QFETCH(double, zoomRatio);
        // Keyboard focus, which the frame colour and the cross depend on, is given only in the
        // active window.
        page_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page_.get()));
        const QPointF centre(50000, 30000);
        // Level 10 keeps clear of the limits at 40 and 0.245, so doubling to 20 and halving to 5
        // both go through in full.
        gis_->setView(gis_->levelToZoom(10), centre);
        const double zoom = gis_->zoom();
        gis_->setFocus(Qt::TabFocusReason);
        QCOMPARE(page_->mapFrameColour(), QColor(0xFF, 0xE2, 0x7D)); // the frame shows the keys' target
        QTest::keyClick(gis_, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (zoomRatio == 0) {
            QCOMPARE(gis_->zoom(), gis_->fitZoom());
            // The fit also moves the centre, so the checks of the shift do not apply to Home.
            return;
        }
        QCOMPARE(gis_->zoom(), zoom * zoomRatio); // about the centre
        // A part of the view in pixels, divided by the zoom, gives metres. The y sign turns
        // because the map's y grows upwards and the screen's downwards: the up key, -0.25, raises
        // the map's y.
        const QPointF moved(shift.x() * gis_->width() / zoom, -shift.y() * gis_->height() / zoom);
        QVERIFY(std::abs(gis_->center().x() - (centre + moved).x()) < 1e-6);
        QVERIFY(std::abs(gis_->center().y() - (centre + moved).y()) < 1e-6);
        // The keyboard cursor: a cross at the centre while the map has the focus.
        gis_->grab();
        QCOMPARE(page_->paintedMarks().keyboardCursor, std::optional<QPoint>(gis_->rect().center()));
        QVERIFY2(gis_->accessibleName().startsWith(QStringLiteral("Схема города — Масштаб: ")),
                 qPrintable(gis_->accessibleName()));
        // With the focus on the street box the arrows no longer drive the map, so the cross has to
        // be gone from the next painting.
        page_->findChild<QComboBox*>(QStringLiteral("Streets_Combo"))->setFocus(Qt::TabFocusReason);
        gis_->grab();
        QVERIFY(!page_->paintedMarks().keyboardCursor);
    }

    // Enter in the box has two steps: the first searches and shows the whole map, the second goes
    // close to the marker. It does not cancel the search as a second click on the button does.
    void enterOnTheStreetBoxZoomsToItsMarker() {
        page_->fillStreets({{1, QStringLiteral("ленина"), 1}});
        auto* combo = page_->findChild<QComboBox*>(QStringLiteral("Streets_Combo"));
        auto* button = page_->findChild<QToolButton*>(QStringLiteral("Search_On_Map_Button"));
        page_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page_.get()));
        combo->setCurrentIndex(1);
        combo->setFocus();
        QCOMPARE(button->accessibleName(), QStringLiteral("Искать улицу на карте"));
        QTest::keyClick(combo, Qt::Key_Return); // searches: the whole map with the marker
        QVERIFY(page_->streetMarkerOn());
        QCOMPARE(gis_->zoom(), gis_->fitZoom());
        QCOMPARE(button->accessibleName(), QStringLiteral("Отменить поиск улицы")); // read as it shows
        // The focus is put back in the box, so that the second Enter finds the same state a user
        // would have.
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Return); // as a double-click on the marker
        QCOMPARE(gis_->zoomLevel(), MapPage::streetLevel);
        QCOMPARE(gis_->center(), page_->streetMarker());
        QVERIFY(page_->streetMarkerOn());
        button->click();
        QCOMPARE(button->accessibleName(), QStringLiteral("Искать улицу на карте"));
    }

    void clickOnBuildingShowsCallout_data() {
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("zoomMode");
        QTest::addColumn<QPointF>("house");
        QTest::addColumn<QString>("balloon");
        // The callout joins type, name and number. The rows after it take away one condition at a
        // time: a real house number, a level above 7 and a mode other than zoom.
        QTest::newRow("numbered house") << 10.0 << false << firstHouse << "ул. ленина-1";
        QTest::newRow("house number 0") << 10.0 << false << zeroHouse << "";
        QTest::newRow("level 7") << 7.0 << false << firstHouse << "";
        QTest::newRow("zoom mode") << 10.0 << true << firstHouse << "";
    }
    void clickOnBuildingShowsCallout() {
        QFETCH(double, level);
        QFETCH(bool, zoomMode);
        QFETCH(QPointF, house);
        QFETCH(QString, balloon);
        gis_->setZoom(gis_->levelToZoom(level));
        gis_->setCenter(house);
        if (zoomMode)
            page_->findChild<QToolButton*>(QStringLiteral("btnZoom"))->click();
        const double zoom = gis_->zoom();
        QTest::mouseClick(gis_, Qt::LeftButton, Qt::NoModifier, gis_->mapToScreen(house).toPoint());
        // In zoom mode the click may change the zoom, so only the other rows demand that it stay.
        if (!zoomMode)
            QCOMPARE(gis_->zoom(), zoom);
        const PaintedMarks& marks = page_->paintedMarks();
        QCOMPARE(marks.buildingBalloon.has_value(), !balloon.isEmpty());
        if (marks.buildingBalloon) {
            QCOMPARE(marks.buildingBalloon->text.text, balloon);
            QCOMPARE(marks.buildingBalloon->text.color, QColor(0x3C, 0x00, 0x00));
            // The first house is the first record of its layer, hence shape 0.
            QCOMPARE(marks.highlightedShape, 0);
            // A click beside any building leaves the callout; moving the map removes it.
            gis_->setCenter(house + QPointF(1, 0));
            gis_->grab();
            QVERIFY(!page_->paintedMarks().buildingBalloon);
        }
    }

    // Moving the pointer over the map gives it the keyboard focus, announces this once and colours
    // the frame. The page can also be told to drop the colour.
    void hoverTakesFocusAndColoursTheFrame() {
        page_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page_.get()));
        QSignalSpy took(page_.get(), &MapPage::mapTookFocus);
        QCOMPARE(page_->mapFrameColour(), QColor(0xFF, 0xFF, 0xCC));
        QTest::mouseMove(gis_, QPoint(50, 50));
        // Retried because the focus change may need the event loop; the signal is counted only
        // once the focus is there.
        QTRY_VERIFY(gis_->hasFocus());
        QCOMPARE(took.count(), 1);
        QCOMPARE(page_->mapFrameColour(), QColor(0xFF, 0xE2, 0x7D));
        page_->releaseFocusFrame();
        QCOMPARE(page_->mapFrameColour(), QColor(0xFF, 0xFF, 0xCC));

        auto* combo = page_->findChild<QComboBox*>(QStringLiteral("Streets_Combo"));
        combo->setFocus();
        QTRY_COMPARE(page_->streetsFrameColour(), QColor(0xFE, 0xEB, 0x41));
        gis_->setFocus();
        QTRY_COMPARE(page_->streetsFrameColour(), QColor(0xE6, 0xE6, 0x00));
    }

private:
    QTemporaryDir city_;
    QTemporaryDir smallCity_;
    // Declared before page_ so that it is destroyed after it, since the page is given this
    // object's address.
    vg::data::Connection base_;
    std::unique_ptr<MapPage> page_;
    GisViewer* gis_ = nullptr;
};

// The caller takes ownership, as the object has no parent.
QObject* newTestMapPage() { return new TestMapPage; }

#include "test_mappage.moc"
