/*
 * Drives the map viewer as a user would and checks zoom, centre, hit testing, signals and painted
 * pixels. Small helpers build shapes and layers and send mouse and wheel events straight to the
 * widget. Before each test, and each data row, a new 400 x 400 viewer is set up over a 1000 x 500
 * map, so the whole map fits at zoom 0.4 and many expected numbers follow from that. Redraws are
 * counted through a label painter, which runs for the shapes being drawn. One test goes past the
 * viewer and compares a packed layer with the data it was built from.
 */
#include "map/gisviewer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QRandomGenerator>
#include <QtTest>

using namespace vg::map;

namespace {

// QPolygonF makes five points of a rectangle, the last equal to the first; dropping it leaves the
// four corners. Bounds and centroid are set by hand, as ShapeData is filled in by whoever builds
// it.
ShapeData area(const QRectF& r) {
    ShapeData s;
    s.kind = ShapeKind::Area;
    s.parts = {QPolygonF(r)};
    s.parts.front().removeLast(); // open ring
    s.bounds = r;
    s.centroid = r.center();
    return s;
}

// The centroid of a line is its midpoint. A level line such as (300,300) to (400,300) has bounds
// of no height, which the viewer must still draw and find.
ShapeData line(QPointF a, QPointF b) {
    ShapeData s;
    s.kind = ShapeKind::Line;
    s.parts = {QPolygonF{a, b}};
    s.bounds = boundsOf(s.parts);
    s.centroid = (a + b) / 2;
    return s;
}

// Builds a layer without attributes. An outline width of 0 draws no outline, so an area is plain
// red up to its edge, and a line width of -3 means three pixels at any zoom.
std::unique_ptr<VectorLayer> makeLayer(const QString& name, const std::vector<ShapeData>& shapes) {
    auto l = std::make_unique<VectorLayer>(name, shapes, QStringList{}, std::vector<std::vector<QString>>{});
    LayerStyle& s = l->editStyle();
    s.area.color = Qt::red;
    s.area.outlineWidth = 0;
    s.line.color = Qt::blue;
    s.line.width = -3;
    return l;
}

// sendEvent returns only after the widget has handled the event, so results can be read at once.
// `buttons` is the state after the event, which is why a release passes NoButton.
void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Goes through the midpoint, so the widget sees two moves with the button held. With equal ends
// this amounts to a click.
void drag(QWidget* w, QPoint from, QPoint to) {
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The delta is an angle in eighths of a degree, 120 for a usual wheel notch. The pixel delta is
// left empty, so the angle is all the viewer has to go by.
void wheel(QWidget* w, QPointF at, int delta) {
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

// Relative above 1 and absolute below it: with the default eps a value near 400 may differ by
// 4e-7, a value near 0.4 by 1e-9.
bool near(double a, double b, double eps = 1e-9) { return std::abs(a - b) <= eps * std::max(1.0, std::abs(b)); }

} // namespace

class TestViewer : public QObject {
    Q_OBJECT
private slots:
    // The whole map is fitted last, once the layers are in and the window has its size. The fit is
    // the smaller of 400 / 1000 and 400 / 500, so 0.4, and the height fills only half of the view.
    void init() {
        gis_ = std::make_unique<GisViewer>();
        gis_->resize(400, 400);
        // A 1000 x 500 map: the base, a building and a line on top.
        gis_->addLayer(makeLayer(QStringLiteral("base"), {area(QRectF(0, 0, 1000, 500))}));
        gis_->addLayer(makeLayer(QStringLiteral("top"), {area(QRectF(100, 100, 20, 20)), line({300, 300}, {400, 300})}));
        gis_->setAutoCenter(true);
        gis_->show();
        QVERIFY(QTest::qWaitForWindowExposed(gis_.get()));
        gis_->fullExtent();
    }
    void cleanup() { gis_.reset(); }

    void sizesInPixelsAndTwips_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("pixels");
        QTest::newRow("pixels") << -3 << 3.0;
        QTest::newRow("not drawn") << 0 << 0.0;
        // Positive sizes are twips, 1440 to the inch: at 96 dpi 1440 gives 96 pixels and 30 gives
        // 2. 5 would give a third of a pixel and is raised to 1. Negative sizes are pixels
        // already.
        QTest::newRow("one inch") << 1440 << 96.0;
        QTest::newRow("at least one pixel") << 5 << 1.0;
        QTest::newRow("two pixels") << 30 << 2.0;
    }
    void sizesInPixelsAndTwips() {
        QFETCH(int, size);
        QFETCH(double, pixels);
        QCOMPARE(sizeToPixels(size, 96), pixels);
    }

    void fitShowsWholeMapCentredAndIsTheLowestZoom() {
        QCOMPARE(gis_->fitZoom(), 0.4);
        QCOMPARE(gis_->zoom(), 0.4);
        // The level is the zoom in twips: at 96 dpi 0.4 * 1440 / 96 = 6.
        QCOMPARE(gis_->zoomLevel(), 0.4 * 1440 / gis_->dpi());
        QCOMPARE(gis_->mapToScreen(QPointF(500, 250)), QPointF(200, 200));
        // The map's middle (500,250) is at (200,200). The origin lies 500 * 0.4 = 200 pixels to
        // the left of it and 250 * 0.4 = 100 below, so at (0,300).
        QCOMPARE(gis_->mapToScreen(QPointF(0, 0)), QPointF(0, 300));
        QCOMPARE(gis_->mapToScreen(QPointF(1000, 500)), QPointF(400, 100));

        QSignalSpy zoomSpy(gis_.get(), &GisViewer::zoomChanged);
        // 0.1 would show more than the whole map and is raised to the fit.
        gis_->setZoom(0.1);
        QCOMPARE(gis_->zoom(), 0.4);
        QCOMPARE(zoomSpy.count(), 1); // setting the zoom always raises the event
        gis_->setZoom(2);
        gis_->fullExtent();
        QCOMPARE(gis_->zoom(), 0.4);
        // One signal each for setZoom(0.1), setZoom(2) and fullExtent().
        QCOMPARE(zoomSpy.count(), 3);
    }

    void mapScreenRoundTrip_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QPointF>("point");
        QTest::newRow("fit") << 0.4 << QPointF(500, 250) << QPointF(123.4, 56.7);
        QTest::newRow("street") << 8.0 << QPointF(110, 110) << QPointF(111.25, 99.5);
        // 300 is far above the limit: doubling 6 already reaches largestZoom, so this row in fact
        // runs at that largest zoom.
        QTest::newRow("close") << 300.0 << QPointF(900, 400) << QPointF(900.1, 400.2);
    }
    void mapScreenRoundTrip() {
        QFETCH(double, zoom);
        QFETCH(QPointF, centre);
        QFETCH(QPointF, point);
        // The zoom goes first, because while the whole map is in view automatic centring may hold
        // the centre in the middle.
        gis_->setZoom(zoom);
        gis_->setCenter(centre);
        const QPointF s = gis_->mapToScreen(point);
        const QPointF back = gis_->screenToMap(s);
        QVERIFY(near(back.x(), point.x()) && near(back.y(), point.y()));
        // y grows up on the map and down on the screen
        QVERIFY(gis_->mapToScreen(point + QPointF(0, 1)).y() < s.y());
    }

    void locatesNearestShapeUpperLayerFirst_data() {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<QString>("layer");
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("withBase");
        QTest::newRow("inside both: the upper wins") << QPointF(110, 110) << 1.0 << "top" << 0 << true;
        // The point lies 2 from the line of the upper layer, yet inside the base. Containment wins
        // over both nearness and layer order.
        QTest::newRow("inside beats near") << QPointF(350, 302) << 3.0 << "base" << 0 << true;
        QTest::newRow("near the line") << QPointF(350, 302) << 3.0 << "top" << 1 << false;
        QTest::newRow("line beyond tolerance") << QPointF(350, 310) << 3.0 << "" << -1 << false;
        // The building ends at x = 120, so the point is 2 away and within the tolerance.
        QTest::newRow("beside the building") << QPointF(122, 110) << 3.0 << "top" << 0 << false;
        // The building's edge is about 230 away and the line at y = 300 is 179 away, so the line
        // is found although it comes second in the layer.
        QTest::newRow("nearer of two") << QPointF(350, 121) << 500.0 << "top" << 1 << false;
        QTest::newRow("just outside the base") << QPointF(-2, 250) << 3.0 << "base" << 0 << true;
        QTest::newRow("outside everything") << QPointF(-50, -50) << 3.0 << "" << -1 << true;
    }
    void locatesNearestShapeUpperLayerFirst() {
        QFETCH(QPointF, at);
        QFETCH(double, tolerance);
        QFETCH(QString, layer);
        QFETCH(int, shape);
        QFETCH(bool, withBase);
        // Nearly all the points lie inside the base, which would win over anything merely near.
        // Hiding it lets nearness be tested, and shows that a hidden layer is not searched.
        gis_->layer(0)->setVisible(withBase);
        const auto hit = gis_->locate(at, tolerance);
        QCOMPARE(hit.has_value(), shape >= 0);
        if (hit) {
            QCOMPARE(hit->layerName, layer);
            QCOMPARE(hit->shape, shape);
        }
    }

    void rectangleZoomsInAndOut() {
        gis_->setMode(GisViewer::Mode::Zoom);
        gis_->setMinZoomSize(15);
        // The middle of the box, turned into map coordinates before the drag changes the zoom they
        // depend on.
        const QPointF target = gis_->screenToMap(QPointF(200, 150));
        drag(gis_.get(), QPoint(100, 100), QPoint(300, 200)); // 200 x 100 box
        // A 200 x 100 box in a 400 x 400 view could grow 2 times across and 4 times down; the
        // smaller factor keeps all of it in view.
        QVERIFY(near(gis_->zoom(), 0.4 * 2));
        QVERIFY(near(gis_->center().x(), target.x()));
        // The box's own middle is at y = 375, but at 0.8 the map's height is 500 * 0.8 = 400
        // pixels and just fills the view, so automatic centring keeps 250.
        QCOMPARE(gis_->center().y(), 250.0); // the whole height still shows: centred

        gis_->setZoom(4);
        // Dragging up and to the left zooms out by the ratio of the diagonals: 200 x 200 in 400 x
        // 400 is a half, so 4 becomes 2.
        drag(gis_.get(), QPoint(300, 300), QPoint(100, 100)); // the other way: by the diagonals
        QVERIFY(near(gis_->zoom(), 4 * 0.5));

        drag(gis_.get(), QPoint(390, 390), QPoint(10, 10)); // never below the whole map
        QVERIFY(near(gis_->zoom(), std::max(0.4, 2 * 380.0 / 400)));
        gis_->setZoom(0.4);
        // 0.4 * 380 / 400 = 0.38 is below the fit and is raised to 0.4. The drag before it went
        // from 2 to 1.9 and did not reach the limit.
        drag(gis_.get(), QPoint(390, 390), QPoint(10, 10));
        QCOMPARE(gis_->zoom(), 0.4);
    }

    void clickAndJitterInZoomModeDoubleTheZoom_data() {
        QTest::addColumn<QPoint>("to");
        QTest::newRow("click") << QPoint(200, 150);
        QTest::newRow("one pixel") << QPoint(201, 151);
        // Both sides, 4 and 3 pixels, exceed the one-pixel minimum set below, yet the drag must
        // still count as a click with an unsteady hand.
        QTest::newRow("a few pixels") << QPoint(204, 153);
        // 100 pixels wide but one high. Taken as a box it would zoom by 400 / 100 = 4 and not by
        // 2.
        QTest::newRow("thin band") << QPoint(300, 151);
    }
    void clickAndJitterInZoomModeDoubleTheZoom() {
        QFETCH(QPoint, to);
        gis_->setMode(GisViewer::Mode::Zoom);
        gis_->setMinZoomSize(15); // one pixel at 96 dpi
        drag(gis_.get(), QPoint(200, 150), to);
        QVERIFY(near(gis_->zoom(), 0.4 * 2));
    }

    void largestZoomHoldsForEveryWay() {
        // Each start below lies within one step of the limit: a click doubles 6 to 12, a 30 pixel
        // box asks for about 13 times 6, and a wheel notch multiplies 7 by wheelStep. If
        // largestZoom is raised, these starts must be chosen again.
        gis_->setZoom(1e6);
        QCOMPARE(gis_->zoom(), GisViewer::largestZoom);
        gis_->setMode(GisViewer::Mode::Zoom);
        gis_->setZoom(6);
        drag(gis_.get(), QPoint(200, 200), QPoint(200, 200));
        QCOMPARE(gis_->zoom(), GisViewer::largestZoom);
        drag(gis_.get(), QPoint(200, 200), QPoint(200, 200));
        QCOMPARE(gis_->zoom(), GisViewer::largestZoom);
        gis_->setZoom(6);
        drag(gis_.get(), QPoint(100, 100), QPoint(130, 130));
        QCOMPARE(gis_->zoom(), GisViewer::largestZoom);
        gis_->setZoom(7);
        wheel(gis_.get(), QPointF(200, 200), 120);
        QCOMPARE(gis_->zoom(), GisViewer::largestZoom);
    }

    void extentHandedOverHoldsUntilTheLayersChange() {
        // The layers' reader works the extent out on its worker; the viewer takes it as its own
        // and works it out again once the layers change.
        gis_->takeExtent(QRectF(0, 0, 10, 10));
        QCOMPARE(gis_->extent(), QRectF(0, 0, 10, 10));
        // The new layer spans 1000 to 1200, so the extent is the union of the layers, 1200 x 500,
        // and the handed-over 10 x 10 is gone.
        gis_->addLayer(makeLayer(QStringLiteral("far"), {area(QRectF(1000, 0, 200, 500))}));
        QCOMPARE(gis_->extent(), QRectF(0, 0, 1200, 500));
        // Handed over once more, so that clearing also has to drop it and not just find an extent
        // already worked out.
        gis_->takeExtent(QRectF(0, 0, 10, 10));
        gis_->clearLayers();
        QCOMPARE(gis_->extent(), QRectF());
    }

    void strayVertexLeavesTheExtentAndIsClipped() {
        // One railway vertex at 10^13: the map still fits its 1000 x 500 m.
        auto rail = makeLayer(QStringLiteral("rail"), {line({500, 250}, {1e13, 250})});
        gis_->addLayer(std::move(rail));
        QCOMPARE(gis_->extent(), QRectF(0, 0, 1000, 500));
        gis_->fullExtent();
        QCOMPARE(gis_->zoom(), 0.4);
        // With the base hidden the line lies on the plain background, and the two pixels below can
        // tell them apart.
        gis_->layer(0)->setVisible(false);
        gis_->setZoom(GisViewer::largestZoom);
        gis_->setCenter(QPointF(520, 250));
        const QImage shot = gis_->grab().toImage();
        QCOMPARE(shot.pixelColor(gis_->mapToScreen(QPointF(530, 250)).toPoint()), QColor(Qt::blue));
        // The line starts at x = 500. Cutting off its far end must not move the near one, so the
        // background shows at 497.
        QCOMPARE(shot.pixelColor(gis_->mapToScreen(QPointF(497, 250)).toPoint()), QColor(0xF8, 0xF8, 0xF8));
    }

    void translucentLayerBlendsOnce() {
        gis_->layer(0)->setVisible(false);
        gis_->addLayer(makeLayer(QStringLiteral("glass"),
                                 {area(QRectF(200, 200, 100, 100)), area(QRectF(250, 250, 100, 100))}));
        // Layers 0 and 1 come from init(), so the new one is number 2.
        gis_->layer(2)->setTransparency(50);
        const QImage shot = gis_->grab().toImage();
        const QColor single = shot.pixelColor(gis_->mapToScreen(QPointF(220, 220)).toPoint());
        // The point lies in both squares. Half red over the background leaves green at 0xF8 / 2 =
        // 0x7C; blending each square by itself would halve it again, to 0x3E. Equal colours mean
        // the layer was blended as a whole.
        const QColor both = shot.pixelColor(gis_->mapToScreen(QPointF(275, 275)).toPoint());
        QVERIFY2(qAbs(single.red() - 0xFC) <= 2 && qAbs(single.green() - 0x7C) <= 2, qPrintable(single.name()));
        QCOMPARE(both, single);
    }

    void wheelZoomsAboutTheCursor_data() {
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("notches"); // positive: in
        QTest::newRow("one notch in") << 120 << 1 << 1;
        QTest::newRow("one notch out") << -120 << 1 << -1;
        // 8 * 15 = 120 is one notch, while 7 * 15 = 105 leaves a remainder that must not zoom yet.
        QTest::newRow("fine steps make a notch") << 15 << 8 << 1;
        QTest::newRow("fine steps short of a notch") << 15 << 7 << 0;
        QTest::newRow("two notches in one event") << 240 << 1 << 2;
    }
    void wheelZoomsAboutTheCursor() {
        QFETCH(int, delta);
        QFETCH(int, events);
        QFETCH(int, notches);
        // Far enough above the fit that automatic centring does not shift the map when a notch
        // zooms out.
        gis_->setZoom(2);
        gis_->setCenter(QPointF(500, 250));
        // Away from the middle of the view, so that zooming about the centre instead of the cursor
        // would show.
        const QPointF cursor(300, 120);
        const QPointF under = gis_->screenToMap(cursor);
        QSignalSpy up(gis_.get(), &GisViewer::wheelUp), down(gis_.get(), &GisViewer::wheelDown);
        for (int i = 0; i < events; ++i)
            wheel(gis_.get(), cursor, delta);
        // One event of 240 has to raise the signal twice, once for each notch.
        QCOMPARE(up.count(), std::max(notches, 0));
        QCOMPARE(down.count(), std::max(-notches, 0));
        QVERIFY(near(gis_->zoom(), 2 * std::pow(GisViewer::wheelStep, notches)));
        const QPointF still = gis_->screenToMap(cursor);
        QVERIFY(near(still.x(), under.x(), 1e-6) && near(still.y(), under.y(), 1e-6));
    }

    void dragMovesTheMap() {
        gis_->setZoom(4);
        gis_->setCenter(QPointF(500, 250));
        QSignalSpy zoomSpy(gis_.get(), &GisViewer::zoomChanged);
        drag(gis_.get(), QPoint(200, 200), QPoint(240, 180));
        // The map follows the hand, so the centre goes the other way: 40 pixels right at zoom 4
        // moves it by -10. 20 pixels up moves it by -5, since y grows up on the map.
        QVERIFY(near(gis_->center().x(), 500 - 40 / 4.0));
        QVERIFY(near(gis_->center().y(), 250 - 20 / 4.0));
        QCOMPARE(zoomSpy.count(), 0);
    }

    void dragRedrawsBeforeTheRelease() {
        gis_->setZoom(4);
        gis_->setCenter(QPointF(500, 250));
        int labelled = 0;
        gis_->layer(0)->setLabelPainter([&](QPainter&, const ShapeView&) { ++labelled; }); // always in view
        gis_->repaintNow();
        const int before = labelled;
        // The base has one shape, so the count goes up by one for each picture drawn.
        QCOMPARE(before, 1);
        sendMouse(gis_.get(), QEvent::MouseButtonPress, QPoint(200, 200), Qt::LeftButton);
        sendMouse(gis_.get(), QEvent::MouseMove, QPoint(260, 230), Qt::LeftButton);
        gis_->repaintNow(); // the shifted picture at once
        // Runs the event loop until the redraw comes or the time is up. The release is sent only
        // afterwards, so the new picture cannot be put down to it.
        QTRY_VERIFY(labelled > before); // then the picture of the new place, still dragging
        sendMouse(gis_.get(), QEvent::MouseButtonRelease, QPoint(260, 230), Qt::NoButton);
    }

    void drawsByOpacityAndSmartSize_data() {
        QTest::addColumn<int>("transparency");
        QTest::addColumn<int>("smartSize");
        QTest::addColumn<QColor>("pixel");
        // The value is an opacity, whatever its name says: 100 covers fully and 0 shows only the
        // background.
        QTest::newRow("opaque") << 100 << 0 << QColor(Qt::red);
        QTest::newRow("invisible") << 0 << 0 << QColor(0xF8, 0xF8, 0xF8);
        QTest::newRow("half") << 50 << 0 << QColor(0xFC, 0x7C, 0x7C);
        // The building measures 16 pixels in width plus height. It is drawn when that exceeds the
        // smart size, so -15 keeps it and -16, the exact sum, hides it.
        QTest::newRow("bigger than smart size") << 100 << -15 << QColor(Qt::red);
        QTest::newRow("within smart size") << 100 << -16 << QColor(0xF8, 0xF8, 0xF8);
    }
    void drawsByOpacityAndSmartSize() {
        QFETCH(int, transparency);
        QFETCH(int, smartSize);
        QFETCH(QColor, pixel);
        // The base is red as well and lies under the building; left visible, it would make a
        // hidden building look drawn.
        gis_->layer(0)->setVisible(false);
        VectorLayer* top = gis_->layer(1);
        top->editStyle().transparency = transparency;
        top->editStyle().area.smartSize = smartSize;
        // The building is 20 x 20 m: 8 pixels a side at 0.4, 16 for width + height.
        const QPoint at = gis_->mapToScreen(QPointF(110, 110)).toPoint();
        const QColor got = gis_->grab().toImage().pixelColor(at);
        QVERIFY2(qAbs(got.red() - pixel.red()) <= 2 && qAbs(got.green() - pixel.green()) <= 2
                     && qAbs(got.blue() - pixel.blue()) <= 2,
                 qPrintable(got.name()));
    }

    void pictureRedrawnOnlyWhenViewOrStyleChanges() {
        int labelled = 0;
        gis_->layer(1)->setLabelPainter([&](QPainter&, const ShapeView&) { ++labelled; });
        gis_->repaintNow();
        const int once = labelled;
        QCOMPARE(once, 2); // both shapes of the layer are in view
        // Nothing has changed, so the kept picture is used and the painter does not run.
        gis_->repaintNow();
        QCOMPARE(labelled, once);
        gis_->layer(1)->setTransparency(40);
        gis_->repaintNow();
        QCOMPARE(labelled, 2 * once);
        gis_->setZoom(8);
        gis_->setCenter(QPointF(110, 110));
        // Zoom and centre have both changed, but one repaint makes one picture. At zoom 8 the view
        // spans 400 / 8 = 50 map units, about 85 to 135, which takes in the building and leaves
        // out the line at y = 300.
        gis_->repaintNow();
        QCOMPARE(labelled, 2 * once + 1); // only the building is in view now
    }

    // A layer keeps its shapes' points, parts and attributes packed; what comes out is what
    // went in, and the index finds exactly the shapes whose bounds meet an area.
    void layerKeepsWhatItWasGiven() {
        std::vector<ShapeData> shapes;
        std::vector<std::vector<QString>> columns(2);
        // A fixed seed gives the same shapes on every run, so a failure can be repeated. The
        // coordinates are whole numbers, which lets the packed points be compared exactly.
        QRandomGenerator rng(7);
        for (int i = 0; i < 3000; ++i) {
            const QRectF r(rng.bounded(10000), rng.bounded(10000), 1 + rng.bounded(200), 1 + rng.bounded(200));
            ShapeData s = i % 3 == 0 ? line(r.topLeft(), r.bottomRight()) : area(r);
            if (i % 11 == 0) // a point: bounds of no size
                s = ShapeData{ShapeKind::Point, {QPolygonF{r.topLeft()}}, QRectF(r.topLeft(), QSizeF(0, 0)), r.topLeft()};
            if (i % 7 == 0 && s.kind == ShapeKind::Area) { // a hole
                // Unlike the outer ring, the hole keeps the closing point that QPolygonF adds. The
                // layer must give back each ring as it came, open or closed.
                s.parts.push_back(QPolygonF(r.adjusted(1, 1, -1, -1)));
                s.bounds = boundsOf(s.parts);
            }
            shapes.push_back(s);
            // Few different texts, many times over, and an empty one for every fifth shape, so
            // that shared and missing values both come back for the right shape.
            columns[0].push_back(i % 5 == 0 ? QString() : QStringLiteral("Ленина-%1").arg(i % 40));
            columns[1].push_back(QString::number(i));
        }
        const VectorLayer layer(QStringLiteral("packed"), shapes, {QStringLiteral("Street"), QStringLiteral("Number")},
                                columns);
        QCOMPARE(layer.shapeCount(), int(shapes.size()));
        for (int i = 0; i < layer.shapeCount(); ++i) {
            const Shape& got = layer.shape(i);
            const ShapeData& want = shapes[std::size_t(i)];
            QCOMPARE(got.kind, want.kind);
            QCOMPARE(got.bounds, want.bounds);
            QCOMPARE(got.parts.size(), want.parts.size());
            for (std::size_t k = 0; k < want.parts.size(); ++k)
                QVERIFY(std::equal(got.parts[k].begin(), got.parts[k].end(), want.parts[k].begin(), want.parts[k].end()));
            QCOMPARE(layer.fieldAt(i, 0), columns[0][std::size_t(i)]);
            // The column is called "Number" and asked for as "number": looking up a field by name
            // ignores case.
            QCOMPARE(layer.field(i, u"number"), columns[1][std::size_t(i)]);
        }
        // Points are kept to within millimetres across a city in real map coordinates.
        const QPointF west(519408.419000511, 5363660.4817738), east = west + QPointF(25000.123, 18000.456);
        const VectorLayer city(QStringLiteral("city"), {line(west, east)}, {}, {});
        // Real coordinates do not survive packing exactly, so up to 5 mm is allowed, here for a
        // line some 25 by 18 km.
        QVERIFY(QLineF(city.shape(0).parts[0][0], west).length() < 0.005);
        QVERIFY(QLineF(city.shape(0).parts[0][1], east).length() < 0.005);
        for (int q = 0; q < 200; ++q) {
            const QRectF area(rng.bounded(10000), rng.bounded(10000), rng.bounded(1500), rng.bounded(1500));
            std::vector<int> expected, found;
            for (int i = 0; i < layer.shapeCount(); ++i) {
                const QRectF& b = layer.shape(i).bounds;
                // Written out because QRectF::intersects() finds nothing for rectangles without
                // area, and points, level lines and some of these search areas have none. Touching
                // edges count as meeting.
                if (b.left() <= area.right() && b.right() >= area.left() && b.top() <= area.bottom()
                    && b.bottom() >= area.top())
                    expected.push_back(i);
            }
            layer.query(area, found);
            // The order is compared too: the query must return each shape once, by rising number.
            QCOMPARE(found, expected);
        }
    }

private:
    // Replaced in init() and dropped in cleanup(), so no zoom, mode or layer carries over to the
    // next test.
    std::unique_ptr<GisViewer> gis_;
};

QObject* newTestViewer() { return new TestViewer; }

#include "test_viewer.moc"
