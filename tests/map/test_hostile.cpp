// Layer files no city should have, and the outline reduction that keeps them drawable.
#include "layerfixture.h"

#include "map/gisviewer.h"
#include "map/layerfile.h"
#include "map/screenoutline.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <limits>

using namespace vg::map;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
const QColor background(0xF8, 0xF8, 0xF8);

// A million-point outline as traced edges have: a fine saw-tooth from (x0, y) to (x1, y).
QPolygonF sawTooth(double x0, double x1, double y, qsizetype points, double amplitude) {
    QPolygonF out;
    out.reserve(points);
    for (qsizetype i = 0; i < points; ++i)
        out.append(QPointF(x0 + (x1 - x0) * double(i) / double(points - 1), i % 2 ? y - amplitude : y));
    return out;
}

// Stand for a NaN vertex until the file is written; within the building's bounds, so that
// no bounds in the file hold them.
constexpr double standInX = 650.125, standInY = -150.125;

// Every little-endian double of the value in the file replaced; returns how many.
int replaceDoubles(const QString& path, double value, double replacement) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return 0;
    QByteArray bytes = f.readAll();
    const QByteArray from(reinterpret_cast<const char*>(&value), sizeof value);
    const QByteArray to(reinterpret_cast<const char*>(&replacement), sizeof replacement);
    const int count = int(bytes.count(from));
    bytes.replace(from, to);
    f.seek(0);
    f.write(bytes);
    return count;
}

void setColours(VectorLayer& l, const QColor& colour) {
    LayerStyle& s = l.editStyle();
    s.area.color = colour;
    s.area.outlineWidth = 0;
    s.line.color = colour;
    s.line.width = -3;
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
}

} // namespace

class TestHostileShapes : public QObject {
    Q_OBJECT
private slots:
    // Screen points in, screen points out: the part is stored with y turned, as the map has it.
    void outlineKeepsWhatShows_data() {
        QTest::addColumn<QPolygonF>("in");
        QTest::addColumn<QPolygonF>("out");
        QTest::newRow("dense vertices dropped")
            << QPolygonF{{10, 10}, {10.2, 10}, {10.4, 10.1}, {20, 10}} << QPolygonF{{10, 10}, {20, 10}};
        QTest::newRow("first and last kept however close")
            << QPolygonF{{10, 10}, {10.1, 10}, {10.2, 10}} << QPolygonF{{10, 10}, {10.2, 10}};
        QTest::newRow("ring stays closed")
            << QPolygonF{{10, 10}, {30, 10}, {30, 30}, {10.3, 10.2}, {10, 10}}
            << QPolygonF{{10, 10}, {30, 10}, {30, 30}, {10.3, 10.2}, {10, 10}};
        QTest::newRow("half a pixel apart is dropped, more is kept")
            << QPolygonF{{10, 10}, {10.5, 10}, {10.51, 10}, {20, 20}} << QPolygonF{{10, 10}, {10.51, 10}, {20, 20}};
        QTest::newRow("a run beyond one side keeps its ends")
            << QPolygonF{{50, 50}, {-10, 50}, {-200, 10}, {-150, 80}, {-20, 90}, {50, 60}}
            << QPolygonF{{50, 50}, {-10, 50}, {-20, 90}, {50, 60}};
        QTest::newRow("a run round a corner is kept")
            << QPolygonF{{50, 50}, {-10, 50}, {-10, -10}, {50, -10}, {50, 40}}
            << QPolygonF{{50, 50}, {-10, 50}, {-10, -10}, {50, -10}, {50, 40}};
        QTest::newRow("not a number skipped")
            << QPolygonF{{10, 10}, {notANumber, 20}, {20, notANumber}, {30, 30}} << QPolygonF{{10, 10}, {30, 30}};
    }
    void outlineKeepsWhatShows() {
        QFETCH(QPolygonF, in);
        QFETCH(QPolygonF, out);
        PointStore store;
        QPolygonF turned;
        for (const QPointF& p : in)
            turned.append(QPointF(p.x(), -p.y()));
        store.addPart(turned.constData(), turned.size());
        QPolygonF got;
        screenOutline(store.part(0), ViewTransform{0, 0, 1}, QRectF(0, 0, 100, 100), got);
        QCOMPARE(got.size(), out.size());
        for (qsizetype i = 0; i < out.size(); ++i) // the layer keeps floats
            QVERIFY2(QLineF(got[i], out[i]).length() < 1e-4, qPrintable(QString::number(i)));
    }

    // A shape smaller than a pixel either way is the one pixel it falls in, in its colour.
    void subPixelShapeIsOnePixel_data() {
        QTest::addColumn<bool>("area");
        QTest::newRow("area") << true;
        QTest::newRow("line") << false;
    }
    void subPixelShapeIsOnePixel() {
        QFETCH(bool, area);
        ShapeData base{ShapeKind::Area, {QPolygonF(QRectF(0, 0, 1000, 500))}, QRectF(0, 0, 1000, 500), {500, 250}};
        ShapeData tiny;
        tiny.kind = area ? ShapeKind::Area : ShapeKind::Line;
        tiny.parts = {area ? QPolygonF(QRectF(300.1, 200.1, 0.5, 0.5)) : QPolygonF{{300.1, 200.1}, {300.6, 200.4}}};
        tiny.bounds = boundsOf(tiny.parts);
        tiny.centroid = tiny.bounds.center();
        GisViewer gis;
        gis.resize(400, 400);
        auto ground = std::make_unique<VectorLayer>(QStringLiteral("ground"), std::vector<ShapeData>{base}, QStringList{},
                                                    std::vector<std::vector<QString>>{});
        ground->setVisible(false); // gives the map its size
        gis.addLayer(std::move(ground));
        auto dot = std::make_unique<VectorLayer>(QStringLiteral("dot"), std::vector<ShapeData>{tiny}, QStringList{},
                                                 std::vector<std::vector<QString>>{});
        setColours(*dot, Qt::red);
        gis.addLayer(std::move(dot));
        gis.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gis));
        gis.fullExtent(); // 0.4 pixels a metre: the shape is a fifth of a pixel
        const QImage shot = gis.grab().toImage();
        const QPointF at = gis.mapToScreen(tiny.bounds.center());
        int coloured = 0;
        for (int y = int(at.y()) - 3; y <= int(at.y()) + 3; ++y)
            for (int x = int(at.x()) - 3; x <= int(at.x()) + 3; ++x)
                if (shot.pixelColor(x, y) != background)
                    ++coloured;
        QCOMPARE(coloured, 1);
        QCOMPARE(shot.pixelColor(int(std::floor(at.x())), int(std::floor(at.y()))), QColor(Qt::red));
    }

    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString map = dir_.path();
        const auto shp = FixtureFormat::Shapefile;
        // A forest of a million points: its lower edge a saw-tooth along y = 0 under a 1000 x 500 m block.
        QPolygonF forest{{0, 500}};
        forest += sawTooth(0, 1000, 0, 999'997, 0.02);
        forest += QPolygonF{{1000, 500}, {0, 500}};
        writeLayer(map, QStringLiteral("Forest"), shp, {}, {{{}, {}, FixtureGeometry::Ring, forest}});
        // A railway of a million points along y = -30.
        writeLayer(map, QStringLiteral("Railways"), shp, {},
                   {{{}, {}, FixtureGeometry::Line, sawTooth(0, 1000, -30, 1'000'000, 0.02)}});
        // Buildings: one with a vertex at 1e300 (a spike off to the east), one below the railway
        // with a vertex that is not a number, one polygon of a single point.
        writeLayer(map, QStringLiteral("buildings"), shp, {QStringLiteral("Number")},
                   {{{}, {QStringLiteral("1")}, FixtureGeometry::Ring,
                     QPolygonF{{200, 300}, {220, 300}, {1e300, 310}, {220, 320}, {200, 320}, {200, 300}}},
                    {{}, {QStringLiteral("2")}, FixtureGeometry::Ring,
                     QPolygonF{{600, -200}, {700, -200}, {standInX, standInY}, {600, -100}, {600, -200}}},
                    {{}, {QStringLiteral("3")}, FixtureGeometry::Ring, QPolygonF{{400, 100}}}});
        // GDAL writes no NaN: the stand-in vertex is turned into one in the file.
        QCOMPARE(replaceDoubles(dir_.filePath(QStringLiteral("buildings.dat")), standInX, notANumber), 1);
        QCOMPARE(replaceDoubles(dir_.filePath(QStringLiteral("buildings.dat")), standInY, notANumber), 1);
    }

    void readsWhatCanBeDrawn() {
        const auto forest = readLayerFile(dir_.filePath(QStringLiteral("Forest.dat")), LayerFormat::Shapefile,
                                          QStringLiteral("Forest"), {});
        QCOMPARE(forest->shapeCount(), 1);
        QCOMPARE(forest->shape(0).parts.front().size(), qsizetype(1'000'000));
        const auto houses = readLayerFile(dir_.filePath(QStringLiteral("buildings.dat")), LayerFormat::Shapefile,
                                          QStringLiteral("buildings"), {QStringLiteral("Number")});
        // The single point is no polygon; the other two keep every vertex that is a number.
        QCOMPARE(houses->shapeCount(), 2);
        QCOMPARE(houses->field(0, u"Number"), QStringLiteral("1"));
        const Shape& spike = houses->shape(0);
        QVERIFY(std::isfinite(spike.bounds.right()) && spike.bounds.right() > 1e12);
        QVERIFY(std::isfinite(spike.centroid.x()) && std::isfinite(spike.centroid.y()));
        const Shape& cut = houses->shape(1);
        QCOMPARE(cut.parts.front().size(), qsizetype(4));
        QCOMPARE(cut.bounds, QRectF(600, -200, 100, 100));
        QCOMPARE(houses->field(1, u"Number"), QStringLiteral("2"));
    }

    // At every zoom the forest is filled above its edge, the ground between it and the railway
    // is bare, the railway is drawn, the spike reaches east and the cut building keeps its
    // triangle; the test runner's time limit is what keeps the repaints short.
    void drawsAtEveryZoom_data() {
        QTest::addColumn<double>("level"); // 0: the whole map, -1: the largest zoom
        QTest::newRow("whole map") << 0.0;
        for (double level : {1.0, 3.0, 5.0, 8.0, 12.0, 18.0, 22.0, 23.0, 27.0, 33.0, 50.0})
            QTest::newRow(qPrintable(QStringLiteral("level %1").arg(level))) << level;
        QTest::newRow("largest zoom") << -1.0;
    }
    void drawsAtEveryZoom() {
        QFETCH(double, level);
        if (!gis_) {
            gis_ = std::make_unique<GisViewer>();
            gis_->resize(400, 400);
            gis_->setAutoCenter(true);
            const struct {
                const char* name;
                QColor colour;
            } layers[] = {{"Forest", Qt::red}, {"Railways", Qt::blue}, {"buildings", Qt::green}};
            for (const auto& l : layers) {
                const QString name = QString::fromLatin1(l.name);
                auto layer =
                    readLayerFile(dir_.filePath(name + QStringLiteral(".dat")), LayerFormat::Shapefile, name, {});
                setColours(*layer, l.colour);
                gis_->addLayer(std::move(layer));
            }
            gis_->show();
            QVERIFY(QTest::qWaitForWindowExposed(gis_.get()));
            QCOMPARE(gis_->extent(), QRectF(QPointF(0, -200), QPointF(1000, 500)));
        }
        GisViewer& gis = *gis_;
        if (level == 0) {
            gis.fullExtent();
        } else {
            gis.setZoom(level < 0 ? GisViewer::largestZoom : gis.levelToZoom(level));
            gis.setCenter(QPointF(500, -15));
        }
        const QImage shot = gis.grab().toImage();
        const QRect view(0, 0, 400, 400);
        int checked = 0;
        auto expect = [&](QPointF screen, const QColor& colour, const char* what) {
            const QPoint at = screen.toPoint();
            if (!view.contains(at))
                return;
            ++checked;
            QVERIFY2(near(shot.pixelColor(at), colour),
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(what), shot.pixelColor(at).name())));
        };
        const QPointF edge = gis.mapToScreen(QPointF(500, 0));
        expect(edge - QPointF(0, 5), Qt::red, "forest above its edge");
        expect((edge + gis.mapToScreen(QPointF(500, -30))) / 2, background, "between forest and railway");
        expect(gis.mapToScreen(QPointF(500, -30)), Qt::blue, "railway");
        expect(gis.mapToScreen(QPointF(900, 310)), Qt::green, "spike");
        expect(gis.mapToScreen(QPointF(620, -180)), Qt::green, "cut building");
        QVERIFY(checked >= 3);
    }

    void cleanupTestCase() { gis_.reset(); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<GisViewer> gis_; // the hostile layers, read once
};

QObject* newTestHostileShapes() { return new TestHostileShapes; }

#include "test_hostile.moc"
