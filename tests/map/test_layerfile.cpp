/*
 * Checks that readLayerFile turns shapefile and MIF layers into shapes with texts, and raises
 * LayerError for damaged ones. Each test writes a small layer into its own temporary directory
 * with writeLayer, may then alter or remove files there, and reads the layer back through its main
 * file, which ends in .dat in both formats. What comes back is compared with the geometry and
 * texts written. The directory is replaced before each test, so damage done in one cannot reach
 * the next.
 */
#include "layerfixture.h"

#include "map/layerfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vg::map;

namespace {

const QStringList houseFields{QStringLiteral("Number"), QStringLiteral("TypeStreet"), QStringLiteral("NameStreet")};

// QVERIFY returns only from the function it stands in, so a failure here is recorded but the
// calling test goes on. It also requires the helper to return void.
void truncate(const QString& path, qint64 keep) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.resize(keep));
}

// Replaces the whole content. The file closes when f goes out of scope, so the bytes are written
// out before the layer is read.
void overwrite(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TestLayerFile : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row. Assigning the new directory deletes the
    // previous one with its files.
    void init() {
        tmp_ = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp_->isValid());
    }

    // The second feature has no geometry and takes no index, so shape 1 is the third feature
    // written. Field names match in any case, both when asked for and when read, and a field not
    // asked for reads as an empty string. The square at (100, 200) with side 20 has its centre at
    // (110, 210), and together with the one at the origin it stretches the extent to (120, 220).
    void readsShapefileTextsAndGeometry() {
        writeLayer(dir().path(), QStringLiteral("houses"), FixtureFormat::Shapefile, houseFields,
                   {{squareWkt(100, 200, 20), {QStringLiteral("12А"), QStringLiteral("пер."), QStringLiteral("Школьный")}},
                    {QString(), {QStringLiteral("99"), {}, {}}}, // no geometry: skipped
                    {squareWkt(0, 0, 10), {QStringLiteral("3"), {}, QStringLiteral("Ёлочная")}}});
        const auto layer = readLayerFile(dir().filePath(QStringLiteral("houses.dat")), LayerFormat::Shapefile,
                                         QStringLiteral("buildings"), {QStringLiteral("number"), QStringLiteral("NameStreet")});
        QCOMPARE(layer->name(), QStringLiteral("buildings"));
        QCOMPARE(layer->shapeCount(), 2);
        QCOMPARE(layer->field(0, u"Number"), QStringLiteral("12А"));
        QCOMPARE(layer->field(0, u"NameStreet"), QStringLiteral("Школьный"));
        QCOMPARE(layer->field(0, u"TypeStreet"), QString()); // not asked for
        QCOMPARE(layer->field(1, u"NAMESTREET"), QStringLiteral("Ёлочная"));
        QCOMPARE(layer->shape(0).kind, ShapeKind::Area);
        QCOMPARE(layer->shape(0).centroid, QPointF(110, 210));
        QCOMPARE(layer->extent(), QRectF(QPointF(0, 0), QPointF(120, 220)));
    }

    // The text must come out as Cyrillic with no code page file and with each spelling of 1251,
    // including one ending in a line break. Another code page is honoured rather than overridden.
    void codePageFileNamesTheTextEncoding_data() {
        QTest::addColumn<QByteArray>("cpg"); // empty: no code page file
        QTest::newRow("none") << QByteArray();
        QTest::newRow("1251") << QByteArray("1251");
        QTest::newRow("CP1251 with a line end") << QByteArray("cp1251\r\n");
        QTest::newRow("ANSI 1251") << QByteArray("ANSI 1251");
        QTest::newRow("left to GDAL") << QByteArray("CP1252");
    }
    void codePageFileNamesTheTextEncoding() {
        QFETCH(QByteArray, cpg);
        writeLayer(dir().path(), QStringLiteral("houses"), FixtureFormat::Shapefile, houseFields,
                   {{squareWkt(0, 0, 10), {QStringLiteral("5Б"), QStringLiteral("ул."), QStringLiteral("Ёлочная")}}});
        if (!cpg.isEmpty())
            overwrite(dir().filePath(QStringLiteral("houses.cpg")), cpg);
        const auto layer = readLayerFile(dir().filePath(QStringLiteral("houses.dat")), LayerFormat::Shapefile,
                                         QStringLiteral("buildings"), houseFields);
        QCOMPARE(layer->shapeCount(), 1);
        if (cpg == "CP1252") { // the bytes read as Western European letters
            QVERIFY(layer->field(0, u"NameStreet") != QStringLiteral("Ёлочная"));
            // One byte stands for one letter in both code pages, so the seven letters stay seven
            // although they are the wrong ones.
            QCOMPARE(layer->field(0, u"NameStreet").size(), 7);
        } else {
            QCOMPARE(layer->field(0, u"NameStreet"), QStringLiteral("Ёлочная"));
            QCOMPARE(layer->field(0, u"Number"), QStringLiteral("5Б"));
        }
    }

    void centroidsOfLinesAndPoints() {
        writeLayer(dir().path(), QStringLiteral("lines"), FixtureFormat::Shapefile, {},
                   {{QStringLiteral("LINESTRING(0 0,10 0,10 30)"), {}}});
        writeLayer(dir().path(), QStringLiteral("points"), FixtureFormat::Shapefile, {},
                   {{QStringLiteral("POINT(7 8)"), {}}});
        const auto lines = readLayerFile(dir().filePath(QStringLiteral("lines.dat")), LayerFormat::Shapefile,
                                         QStringLiteral("l"), {});
        QCOMPARE(lines->shape(0).kind, ShapeKind::Line);
        // Halfway is 20 units along: 10 across the first segment, then 10 up the second. An
        // average of the corners would give a different point.
        QCOMPARE(lines->shape(0).centroid, QPointF(10, 10)); // half of the length 40
        const auto points = readLayerFile(dir().filePath(QStringLiteral("points.dat")), LayerFormat::Shapefile,
                                          QStringLiteral("p"), {});
        QCOMPARE(points->shape(0).kind, ShapeKind::Point);
        QCOMPARE(points->shape(0).centroid, QPointF(7, 8));
    }

    void readsMifWithItsCharset() {
        writeLayer(dir().path(), QStringLiteral("Roads"), FixtureFormat::Mif, {QStringLiteral("Name")},
                   {{QStringLiteral("POLYGON((0 0,10 0,10 10,0 10,0 0),(5 5,10 5,10 10,5 10,5 5))"),
                     {QStringLiteral("Проспект Мира")}}});
        const auto layer = readLayerFile(dir().filePath(QStringLiteral("Roads.dat")), LayerFormat::MapInfoMif,
                                         QStringLiteral("Roads"), {QStringLiteral("Name")});
        QCOMPARE(layer->shapeCount(), 1);
        QCOMPARE(layer->field(0, u"Name"), QStringLiteral("Проспект Мира"));
        // The outer square has area 100 and centre 5, the hole area 25 and centre 7.5, so each
        // coordinate is (500 - 187.5) / 75, about 4.17. A point in the filled area has distance 0,
        // while (7, 7) lies in the hole, 2 units from its nearest edge.
        const Shape& s = layer->shape(0);
        QCOMPARE(int(s.parts.size()), 2);
        // Area centroid of the square less its corner hole.
        QVERIFY(qAbs(s.centroid.x() - 312.5 / 75) < 1e-9);
        QVERIFY(qAbs(s.centroid.y() - 312.5 / 75) < 1e-9);
        QCOMPARE(distanceToShape(s, QPointF(2, 2)), 0.0);
        QVERIFY(distanceToShape(s, QPointF(7, 7)) > 0); // in the hole
    }

    // Removes the .shx index and renames the attribute table to upper case, and still expects the
    // shape and its text. The reader must manage this without leaving an .shx or .shp in the
    // layer's directory.
    void rebuildsMissingIndexAndFindsCompanionsInAnyCase() {
        writeLayer(dir().path(), QStringLiteral("Forest"), FixtureFormat::Shapefile, {QStringLiteral("Kind")},
                   {{squareWkt(0, 0, 5), {QStringLiteral("лес")}}});
        QVERIFY(QFile::remove(dir().filePath(QStringLiteral("Forest.shx"))));
        QVERIFY(QFile::rename(dir().filePath(QStringLiteral("Forest.dbf")), dir().filePath(QStringLiteral("Forest.DBF"))));
        const auto layer = readLayerFile(dir().filePath(QStringLiteral("Forest.dat")), LayerFormat::Shapefile,
                                         QStringLiteral("Forest"), {QStringLiteral("Kind")});
        QCOMPARE(layer->shapeCount(), 1);
        QCOMPARE(layer->field(0, u"Kind"), QStringLiteral("лес"));
        // Nothing is left on disk beside the layer.
        QVERIFY(!QFile::exists(dir().filePath(QStringLiteral("Forest.shx"))));
        QVERIFY(!QFile::exists(dir().filePath(QStringLiteral("Forest.shp"))));
    }

    // The damage text is a small command: its first word picks the action and its last the file. A
    // new row has to keep to these words, since an unknown action ends up overwriting the file and
    // an unknown target is taken as the .mid.
    void brokenFilesThrow_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("mif");
        QTest::newRow("missing main file") << "remove main" << false;
        QTest::newRow("truncated shp") << "truncate main" << false;
        QTest::newRow("empty shp") << "empty main" << false;
        QTest::newRow("not a shapefile") << "text main" << false;
        QTest::newRow("missing dbf") << "remove dbf" << false;
        QTest::newRow("not a dbf") << "text dbf" << false;
        QTest::newRow("mif not a mif") << "text main" << true;
        QTest::newRow("mif truncated") << "truncate main" << true;
        QTest::newRow("mif missing mid") << "remove mid" << true;
    }
    void brokenFilesThrow() {
        QFETCH(QString, damage);
        QFETCH(bool, mif);
        std::vector<FixtureFeature> features;
        // Fifty separate squares make the main file long enough that cutting it in half loses
        // feature records, not just part of a header.
        features.reserve(50);
        for (int i = 0; i < 50; ++i)
            features.push_back({squareWkt(i * 30, 0, 20), {QString::number(i), {}, {}}});
        writeLayer(dir().path(), QStringLiteral("L"), mif ? FixtureFormat::Mif : FixtureFormat::Shapefile, houseFields,
                   features);
        const QString main = dir().filePath(QStringLiteral("L.dat"));
        const QString other = dir().filePath(damage.endsWith(u"dbf") ? QStringLiteral("L.dbf") : QStringLiteral("L.mid"));
        const QString target = damage.endsWith(u"main") ? main : other;
        // The macros can stand in this chain without braces because QVERIFY expands to a single
        // statement.
        if (damage.startsWith(u"remove"))
            QVERIFY(QFile::remove(target));
        else if (damage.startsWith(u"truncate"))
            truncate(target, QFileInfo(target).size() / 2);
        else if (damage.startsWith(u"empty"))
            truncate(target, 0);
        else
            overwrite(target, "this is no map layer at all\r\n\r\n");
        try {
            readLayerFile(main, mif ? LayerFormat::MapInfoMif : LayerFormat::Shapefile, QStringLiteral("L"), houseFields);
            // Getting here means the damaged layer was accepted.
            QFAIL("no error raised");
        } catch (const LayerError& e) {
            // The message may name the main file or a companion, so \"L.\" with any ending is
            // enough. Other exception types are not caught and also fail the test.
            QVERIFY2(QString::fromUtf8(e.what()).contains(u"L.dat") || QString::fromUtf8(e.what()).contains(u"L."),
                     e.what());
        }
    }

private:
    std::unique_ptr<QTemporaryDir> tmp_;
    // Valid only once init() has run, and the reference goes stale when the next test replaces the
    // directory.
    QTemporaryDir& dir() { return *tmp_; }
};

QObject* newTestLayerFile() { return new TestLayerFile; }

#include "test_layerfile.moc"
