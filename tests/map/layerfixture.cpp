/*
 * Writes small layer files and a directory database to disk for the map tests and opens a map page
 * on them. writeLayer does the GDAL work: it creates a dataset, adds fields and features, closes
 * it, and only then renames the main file. writeCity calls it once per layer, with positions
 * derived from the width w, and puts the results in the "Map" folder under the root that
 * showMapPage later receives. The database comes from writeDirectoryDatabase and is filled through
 * execSql. Failed steps that go through check throw, while showMapPage reports an unexposed window
 * by returning null.
 */
#include "layerfixture.h"

#include "data/connection.h"
#include "data/query.h"
#include "map/mappage.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <gdal.h>
#include <ogr_api.h>
#include <cpl_string.h>

#include <stdexcept>

namespace {

// Also takes GDAL handles: a null pointer converts to false and throws.
void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(what);
}

} // namespace

void writeLayer(const QString& dir, const QString& name, FixtureFormat format, const QStringList& fields,
                const std::vector<FixtureFeature>& features) {
    GDALAllRegister();
    QDir().mkpath(dir);
    const bool shp = format == FixtureFormat::Shapefile;
    const QString main = dir + u'/' + name + (shp ? QStringLiteral(".shp") : QStringLiteral(".mif"));
    GDALDriverH driver = GDALGetDriverByName(shp ? "ESRI Shapefile" : "MapInfo File");
    check(driver, "no driver");
    // CSLSetNameValue starts a new list when given null, and that list must be freed with
    // CSLDestroy, which accepts the null of the shapefile case.
    char** dsOptions = shp ? nullptr : CSLSetNameValue(nullptr, "FORMAT", "MIF");
    // Zero width, height and bands with GDT_Unknown ask for a dataset that holds vectors only.
    GDALDatasetH ds = GDALCreate(driver, main.toUtf8().constData(), 0, 0, 0, GDT_Unknown, dsOptions);
    CSLDestroy(dsOptions);
    check(ds, "cannot create");
    // OGR takes its strings as UTF-8; this option has the driver store them in the code page
    // instead.
    char** layerOptions = CSLSetNameValue(nullptr, "ENCODING", "CP1251");
    // wkbUnknown leaves the geometry type open, so the same call serves polygons, lines and
    // points.
    OGRLayerH layer = GDALDatasetCreateLayer(ds, name.toUtf8().constData(), nullptr, wkbUnknown, layerOptions);
    CSLDestroy(layerOptions);
    check(layer, "cannot create layer");
    for (const QString& f : fields) {
        OGRFieldDefnH def = OGR_Fld_Create(f.toUtf8().constData(), OFTString);
        OGR_Fld_SetWidth(def, 100);
        // TRUE lets the driver adjust a definition it cannot hold exactly. DBF names end at ten
        // characters, which "TypeStreet" and "NameStreet" just fit. The layer copies the
        // definition, so it is destroyed here.
        check(OGR_L_CreateField(layer, def, TRUE) == OGRERR_NONE, "cannot create field");
        OGR_Fld_Destroy(def);
    }
    for (const FixtureFeature& ff : features) {
        OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        // Values go in by position, so their order must be that of fields; with fewer values the
        // remaining fields stay unset.
        for (qsizetype i = 0; i < ff.values.size(); ++i)
            OGR_F_SetFieldString(f, int(i), ff.values[i].toUtf8().constData());
        if (ff.geometry != FixtureGeometry::Wkt) {
            std::vector<double> xs, ys;
            for (const QPointF& p : ff.points) {
                xs.push_back(p.x());
                ys.push_back(p.y());
            }
            const bool ring = ff.geometry == FixtureGeometry::Ring;
            OGRGeometryH run = OGR_G_CreateGeometry(ring ? wkbLinearRing : wkbLineString);
            // The strides are one double because x and y lie in separate arrays; the null z keeps
            // the geometry flat.
            OGR_G_SetPoints(run, int(xs.size()), xs.data(), sizeof(double), ys.data(), sizeof(double), nullptr, 0);
            OGRGeometryH g = run;
            if (ring) {
                g = OGR_G_CreateGeometry(wkbPolygon);
                // The "Directly" calls hand over ownership: the polygon takes the ring and the
                // feature takes the polygon, so OGR_F_Destroy frees them all.
                OGR_G_AddGeometryDirectly(g, run);
            }
            OGR_F_SetGeometryDirectly(f, g);
        } else if (!ff.wkt.isEmpty()) {
            QByteArray wkt = ff.wkt.toUtf8();
            // The parser moves this pointer along the text, so it gets a copy while wkt keeps the
            // bytes alive.
            char* text = wkt.data();
            OGRGeometryH g = nullptr;
            check(OGR_G_CreateFromWkt(&text, nullptr, &g) == OGRERR_NONE, "bad wkt");
            OGR_F_SetGeometryDirectly(f, g);
        }
        check(OGR_L_CreateFeature(layer, f) == OGRERR_NONE, "cannot write feature");
        OGR_F_Destroy(f);
    }
    // Closing writes out what GDAL still holds, so it has to come before the files are renamed.
    GDALClose(ds);
    // The installation names the main file ".dat" and has no code page file.
    QFile::remove(dir + u'/' + name + QStringLiteral(".dat"));
    // QFile::rename refuses to overwrite, hence the removal of an earlier ".dat" just above.
    check(QFile::rename(main, dir + u'/' + name + QStringLiteral(".dat")), "cannot rename");
    QFile::remove(dir + u'/' + name + QStringLiteral(".cpg"));
    QFile::remove(dir + u'/' + name + QStringLiteral(".prj"));
}

// The ring runs counter-clockwise and repeats its first corner to close. Fixed notation keeps
// large coordinates whole: x = 50000 with side 20 gives 50000.000 and 50020.000.
QString squareWkt(double x, double y, double side) {
    return QStringLiteral("POLYGON((%1 %2,%3 %2,%3 %4,%1 %4,%1 %2))")
        .arg(x, 0, 'f', 3)
        .arg(y, 0, 'f', 3)
        .arg(x + side, 0, 'f', 3)
        .arg(y + side, 0, 'f', 3);
}

void writeCity(const QString& root, double w) {
    const QString dir = root + QStringLiteral("/Map");
    const auto shp = FixtureFormat::Shapefile;
    auto n = [](double v) { return QString::number(v, 'f', 3); };
    // A band 0.01w high that rises to the right: for w = 100000 its lower bank goes from y = 10000
    // to 12000.
    writeLayer(dir, QStringLiteral("Rivers"), shp, {},
               {{QStringLiteral("POLYGON((0 %1,%2 %3,%2 %4,0 %5,0 %1))")
                     .arg(n(0.10 * w), n(w), n(0.12 * w), n(0.13 * w), n(0.11 * w)),
                 {}}});
    writeLayer(dir, QStringLiteral("Forest"), shp, {}, {{squareWkt(0.05 * w, 0.4 * w, 0.08 * w), {}}});
    writeLayer(dir, QStringLiteral("Yellow_mask"), shp, {},
               {{QStringLiteral("POLYGON((0 0,%1 0,%1 %2,0 %2,0 0))").arg(n(w), n(0.6 * w)), {}}});
    const double cx = w / 2, cy = 0.3 * w;
    // A strip 3000 m by 20 m; for w = 100000 it covers x 49000 to 52000 and y 29990 to 30010, just
    // below the houses, which start at y = 30030.
    writeLayer(dir, QStringLiteral("Roads"), FixtureFormat::Mif, {QStringLiteral("Name")},
               {{QStringLiteral("POLYGON((%1 %3,%2 %3,%2 %4,%1 %4,%1 %3))")
                     .arg(n(cx - 1000), n(cx + 2000), n(cy - 10), n(cy + 10)),
                 {QStringLiteral("Ленина")}}});
    writeLayer(dir, QStringLiteral("Street_Names"), shp, {QStringLiteral("Tab_label"), QStringLiteral("ROTATION")},
               {{QStringLiteral("POINT(%1 %2)").arg(n(cx), n(cy + 100)), {QStringLiteral("Ленина"), QStringLiteral("0")}}});
    const QStringList numbers{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("5А")};
    std::vector<FixtureFeature> houses;
    houses.reserve(std::size_t(numbers.size()));
    for (int i = 0; i < numbers.size(); ++i)
        houses.push_back({squareWkt(cx + 40 * i, cy + 30, 20),
                          {numbers[i], QStringLiteral("ул."), QStringLiteral("ленина")}});
    writeLayer(dir, QStringLiteral("buildings"), shp,
               {QStringLiteral("Number"), QStringLiteral("TypeStreet"), QStringLiteral("NameStreet")}, houses);
    // Lies across the river's lower bank: for w = 100000 the bank is at y = 10600 where x = 30000,
    // and the square spans 10500 to 10800.
    writeLayer(dir, QStringLiteral("Bridge"), shp, {}, {{squareWkt(0.3 * w, 0.105 * w, 0.003 * w), {}}});
    writeLayer(dir, QStringLiteral("Railways"), shp, {},
               {{QStringLiteral("LINESTRING(0 %1,%2 %3)").arg(n(0.5 * w), n(w), n(0.52 * w)), {}}});
}

QString writeDirectoryDatabase(const QString& dir) {
    QString path = dir + QStringLiteral("/Data.dat");
    // Opening for writing creates the file or empties an old one; the folder itself must already
    // exist.
    QFile f(path);
    check(f.open(QIODevice::WriteOnly), "cannot create database");
    f.close();
    QFile schema(QStringLiteral(VG_SOURCE_DIR "/data/schema.sql"));
    check(schema.open(QIODevice::ReadOnly), "no schema");
    vg::data::Connection c;
    c.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    c.setDatabaseFile(path);
    vg::data::Query q(c);
    q.setSql(QString::fromUtf8(schema.readAll()));
    q.run();
    return path;
}

void execSql(vg::data::Connection& base, const QString& sql) {
    vg::data::Query q(base);
    q.setSql(sql);
    q.run();
}

// The page gets base by address, so the caller must keep base alive while the page is in use.
std::unique_ptr<vg::map::MapPage> showMapPage(const QString& dir, vg::data::Connection& base) {
    auto page = std::make_unique<vg::map::MapPage>();
    page->resize(800, 520);
    page->show();
    if (!QTest::qWaitForWindowExposed(page.get()))
        return nullptr;
    page->setup(dir);
    page->setDirectory(&base);
    return page;
}
