// The map following the firm, the street marker zoom and the scale bar.
#include "layerfixture.h"

#include "map/mappage.h"
#include "map/scalebar.h"

#include "data/connection.h"
#include "data/query.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace vg::map;

namespace {

// Width in map units, which the scale tests treat as metres.
constexpr double cityWidth = 100000;

} // namespace

class TestMapFollow : public QObject {
    Q_OBJECT
private slots:
    // The city files and the database are made once and shared by all tests, so tests should only
    // read them. House 9 on the second street is stored at (0, 0), which counts as not located,
    // and house 77 used below has no row at all. The coordinates here are the ones the later tests
    // expect as flag positions and map centres.
    void initTestCase() {
        QVERIFY(city_.isValid());
        writeCity(city_.path(), cityWidth);
        base_.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
        base_.setDatabaseFile(writeDirectoryDatabase(city_.path()));
        execSql(base_, QStringLiteral(
                        "INSERT INTO MAP_STREET_LINKS VALUES (1, 'ул. ленина'), (2, 'пер. школьный');"
                        "INSERT INTO MAP_LINK_TAB VALUES (1, 1, '1', 50010, 30040), (2, 1, '2', 50070, 30040),"
                        " (3, 2, '7', 52000, 31500), (4, 2, '9', 0, 0);"
                        "INSERT INTO MAP_STREET_NAMES VALUES (1, 'ул. ленина', 50000, 30100)"));
    }
    // Each test gets a fresh page, so zoom, marks and addresses do not carry over. The viewer and
    // button belong to the page and may be used only until cleanup() destroys it.
    void init() {
        page_ = showMapPage(city_.path(), base_);
        QVERIFY(page_);
        gis_ = page_->viewer();
        button_ = page_->findChild<QToolButton*>(QStringLiteral("Show_Firm_On_Map_Button"));
        QVERIFY(button_);
    }
    void cleanup() { page_.reset(); }

    // Zoom is pixels per metre, and the bar takes the largest length of the form 1, 2 or 5 times a
    // power of ten that fits. At 1.3 a bar of 100 m would need 130 pixels, too many, so it is 50 m
    // with 65 pixels.
    void scaleLengthIsRound_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("metres");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole city") << 0.004 << 20000.0 << "20 км";
        QTest::newRow("5 km") << 0.02 << 5000.0 << "5 км";
        QTest::newRow("1 km exactly") << 0.12 << 1000.0 << "1 км";
        QTest::newRow("500 m") << 0.2 << 500.0 << "500 м";
        QTest::newRow("street") << 1.3 << 50.0 << "50 м";
        QTest::newRow("closest") << 8.0 << 10.0 << "10 м";
        QTest::newRow("under a metre") << 200.0 << 0.5 << "0.5 м";
    }
    void scaleLengthIsRound() {
        QFETCH(double, zoom);
        QFETCH(double, metres);
        QFETCH(QString, text);
        const ScaleLength s = scaleLength(zoom, ScaleBar::maxPixels);
        QCOMPARE(s.metres, metres);
        QCOMPARE(s.text, text);
        // The widest step between neighbouring lengths is from 2 to 5, a factor of 2.5. A bar at
        // or below that fraction of the maximum would mean the next longer length had also fitted.
        QVERIFY(s.pixels <= ScaleBar::maxPixels + 1e-6 && s.pixels > ScaleBar::maxPixels / 2.5);
        // A zoom of zero must give an empty length rather than a division by zero.
        QCOMPARE(scaleLength(0, 120).metres, 0.0);
    }

    void scaleBarFollowsTheZoom() {
        const ScaleBar* bar = page_->scaleBar();
        for (const double level : {1.0, 20.0}) {
            gis_->setZoom(gis_->levelToZoom(level));
            // The bar reports what it last painted, so a paint has to be forced after each zoom
            // change before reading it.
            gis_->grab();
            const ScaleLength expected = scaleLength(gis_->zoom(), ScaleBar::maxPixels);
            QCOMPARE(bar->painted().text, expected.text);
            QCOMPARE(bar->painted().pixels, expected.pixels);
            // The lower left corner of the map.
            const QRect r = bar->paintedRect();
            QVERIFY(r.left() >= 0 && r.left() < 10);
            QVERIFY(r.bottom() <= gis_->height() && r.bottom() > gis_->height() - 10);
        }
        gis_->setZoom(gis_->levelToZoom(1));
        gis_->grab();
        // Copied before the next paint replaces the bar's text.
        const QString far = bar->painted().text;
        gis_->setZoom(gis_->levelToZoom(20));
        gis_->grab();
        QVERIFY(far.endsWith(QStringLiteral("км")));
        // The leading blank matters, as \"км\" also ends in \"м\".
        QVERIFY(bar->painted().text.endsWith(QStringLiteral(" м")));
    }

    void showFirmOnMap_data() {
        QTest::addColumn<QStringList>("houses"); // "type|name|number"
        QTest::addColumn<int>("located");
        QTest::newRow("one") << QStringList{"ул.|ленина|1", "ул.|ленина|77"} << 1;
        QTest::newRow("three") << QStringList{"ул.|ленина|1", "ул.|ленина|2", "пер.|школьный|7"} << 3;
        QTest::newRow("none located") << QStringList{"ул.|ленина|77", "пер.|школьный|9"} << 0;
        QTest::newRow("no entries") << QStringList{} << 0;
    }
    // Follows the order the page needs: clear, add the addresses, then locate them, which sets the
    // button's state and tooltip. One hit goes to street level centred on the house, several are
    // fitted into the view, and with none the button stays disabled and a direct call returns
    // false without moving the map.
    void showFirmOnMap() {
        QFETCH(QStringList, houses);
        QFETCH(int, located);
        page_->clearMapAddresses();
        for (const QString& h : houses) {
            const QStringList p = h.split(u'|');
            page_->mapAddresses().add(p[0], p[1], p[2]);
        }
        page_->locateAddresses();
        QCOMPARE(button_->isEnabled(), located > 0);
        if (located == 0) {
            QVERIFY(button_->toolTip().startsWith(QStringLiteral("Показать предприятие на карте: ")));
            QVERIFY(button_->toolTip().contains(houses.isEmpty() ? QStringLiteral("нет адресов")
                                                                 : QStringLiteral("не найдены")));
            const double zoom = gis_->zoom();
            QVERIFY(!page_->showFirmOnMap());
            QCOMPARE(gis_->zoom(), zoom);
            return;
        }
        QCOMPARE(button_->toolTip(), QStringLiteral("Показать предприятие на карте"));
        button_->click();
        gis_->grab();
        const PaintedMarks& marks = page_->paintedMarks();
        QCOMPARE(int(marks.flags.size()), located);
        if (located == 1) {
            QCOMPARE(gis_->zoomLevel(), MapPage::streetLevel);
            QCOMPARE(marks.flags.front(), gis_->mapToScreen(QPointF(50010, 30040)).toPoint());
            QCOMPARE(gis_->center(), QPointF(50010, 30040));
        } else {
            QVERIFY(gis_->zoomLevel() < MapPage::streetLevel);
            // Flags must keep 30 pixels clear of each side of the view.
            for (const QPoint& f : marks.flags)
                QVERIFY2(QRect(30, 30, gis_->width() - 60, gis_->height() - 60).contains(f),
                         qPrintable(QStringLiteral("%1,%2").arg(f.x()).arg(f.y())));
            // Fitted, not just shown: the two farthest flags span most of the view.
            int left = gis_->width(), right = 0, top = gis_->height(), bottom = 0;
            for (const QPoint& f : marks.flags) {
                left = std::min(left, f.x());
                right = std::max(right, f.x());
                top = std::min(top, f.y());
                bottom = std::max(bottom, f.y());
            }
            // One direction is enough, since the view's proportions decide whether width or height
            // limits the fit.
            QVERIFY(right - left > gis_->width() * 0.6 || bottom - top > gis_->height() * 0.6);
        }
        // The next firm without located addresses disables the button again.
        page_->clearMapAddresses();
        QVERIFY(!button_->isEnabled());
    }

    void doubleClickOnStreetMarkerZooms() {
        page_->fillStreets({{1, QStringLiteral("ленина"), 1}});
        // Index 1 is the street just filled in, because index 0 holds another entry.
        page_->findChild<QComboBox*>(QStringLiteral("Streets_Combo"))->setCurrentIndex(1);
        page_->findChild<QToolButton*>(QStringLiteral("Search_On_Map_Button"))->click();
        QVERIFY(page_->streetMarkerOn());
        // The marks hold screen positions recorded while painting, so they exist only after a
        // grab.
        gis_->grab();
        const double fit = gis_->zoom();
        QVERIFY(page_->paintedMarks().streetMarker && page_->paintedMarks().streetBalloon);
        // Beside the marker nothing happens.
        const QPoint marker = *page_->paintedMarks().streetMarker;
        QTest::mouseDClick(gis_, Qt::LeftButton, Qt::NoModifier, marker + QPoint(-40, -40));
        QCOMPARE(gis_->zoom(), fit);
        // On the balloon's text: the street at street level.
        const QRect balloon = page_->paintedMarks().streetBalloon->outline.boundingRect();
        // The bounding rectangle includes the tip above the box, so its centre lies above the
        // middle of the text. By makeBalloon's outline the box spans 10 to 27 pixels below the
        // anchor; the centre is at 15, and 2 more gives 17.
        QTest::mouseDClick(gis_, Qt::LeftButton, Qt::NoModifier, balloon.center() + QPoint(0, 2));
        QCOMPARE(gis_->zoomLevel(), MapPage::streetLevel);
        QCOMPARE(gis_->center(), QPointF(50000, 30100));
        // On the marker itself, after zooming out again.
        gis_->fullExtent();
        // Zooming out moves the marker on the screen, so its position is read again after a new
        // paint.
        gis_->grab();
        QTest::mouseDClick(gis_, Qt::LeftButton, Qt::NoModifier, *page_->paintedMarks().streetMarker);
        QCOMPARE(gis_->zoomLevel(), MapPage::streetLevel);
    }

private:
    QTemporaryDir city_;
    vg::data::Connection base_{QStringLiteral("MapFollow")};
    // Declared after the directory and the connection, so it is destroyed before them even if
    // cleanup() did not run.
    std::unique_ptr<MapPage> page_;
    GisViewer* gis_ = nullptr;
    QToolButton* button_ = nullptr;
};

QObject* newTestMapFollow() { return new TestMapFollow; }

#include "test_mapfollow.moc"
