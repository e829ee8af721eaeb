/*
 * Draws a synthetic grid city through GDAL's C API, one layer after another, from a few spacing
 * constants and the number of blocks. Each layer is written inside its own scope by a Writer,
 * whose constructor creates the files and whose destructor closes them and gives the main one its
 * .dat name, so a layer is finished before the next begins. Geometries are built by small helpers
 * or by hand and handed to the Writer, which takes them over. Drivers must be registered before
 * the first Writer looks one up.
 */
#include "citygen.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cpl_string.h>
#include <gdal.h>
#include <ogr_api.h>

#include <cmath>
#include <stdexcept>

namespace {

struct Writer {
    GDALDatasetH ds = nullptr;
    OGRLayerH layer = nullptr;
    QString dir, name;
    bool shp = true;

    Writer(const QString& d, const QString& n, bool shapefile, OGRwkbGeometryType type, const QStringList& fields)
        : dir(d), name(n), shp(shapefile) {
        GDALDriverH driver = GDALGetDriverByName(shp ? "ESRI Shapefile" : "MapInfo File");
        // FORMAT=MIF asks for the text pair .mif/.mid, whose main file the destructor then finds
        // under that extension.
        char** dso = shp ? nullptr : CSLSetNameValue(nullptr, "FORMAT", "MIF");
        ds = GDALCreate(driver, (dir + u'/' + name + (shp ? QStringLiteral(".shp") : QStringLiteral(".mif"))).toUtf8().constData(),
                        0, 0, 0, GDT_Unknown, dso);
        CSLDestroy(dso);
        if (!ds)
            throw std::runtime_error("cannot create layer");
        // Callers pass UTF-8, as OGR expects; this option makes the driver store the attribute
        // text in the 1251 code page.
        char** lo = CSLSetNameValue(nullptr, "ENCODING", "CP1251");
        layer = GDALDatasetCreateLayer(ds, name.toUtf8().constData(), nullptr, type, lo);
        CSLDestroy(lo);
        for (const QString& f : fields) {
            OGRFieldDefnH def = OGR_Fld_Create(f.toUtf8().constData(), OFTString);
            OGR_Fld_SetWidth(def, 60);
            OGR_L_CreateField(layer, def, TRUE);
            OGR_Fld_Destroy(def);
        }
    }
    // Takes ownership of g: it passes to the feature and is freed with it, so callers must not use
    // or destroy it afterwards. Values go to the fields by position, in the order given to the
    // constructor; fields without a value stay unset.
    void add(OGRGeometryH g, const QStringList& values = {}) {
        OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        for (qsizetype i = 0; i < values.size(); ++i)
            OGR_F_SetFieldString(f, int(i), values[i].toUtf8().constData());
        OGR_F_SetGeometryDirectly(f, g);
        if (OGR_L_CreateFeature(layer, f) != OGRERR_NONE)
            throw std::runtime_error("cannot write feature");
        OGR_F_Destroy(f);
    }
    ~Writer() {
        // Closing flushes the layer to disk, so it has to come before the files are renamed.
        GDALClose(ds);
        const QString main = dir + u'/' + name + (shp ? QStringLiteral(".shp") : QStringLiteral(".mif"));
        // QFile::rename does not overwrite, so a .dat left by an earlier run must go first.
        QFile::remove(dir + u'/' + name + QStringLiteral(".dat"));
        QFile::rename(main, dir + u'/' + name + QStringLiteral(".dat"));
        QFile::remove(dir + u'/' + name + QStringLiteral(".cpg"));
        QFile::remove(dir + u'/' + name + QStringLiteral(".prj"));
    }
};

// The first corner is repeated because a ring must be closed. The polygon owns the ring, and the
// caller owns the polygon until it is passed to add().
OGRGeometryH rect(double x0, double y0, double x1, double y1) {
    OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
    OGR_G_AddPoint_2D(ring, x0, y0);
    OGR_G_AddPoint_2D(ring, x1, y0);
    OGR_G_AddPoint_2D(ring, x1, y1);
    OGR_G_AddPoint_2D(ring, x0, y1);
    OGR_G_AddPoint_2D(ring, x0, y0);
    OGRGeometryH poly = OGR_G_CreateGeometry(wkbPolygon);
    OGR_G_AddGeometryDirectly(poly, ring);
    return poly;
}

OGRGeometryH line(std::initializer_list<std::pair<double, double>> pts) {
    OGRGeometryH l = OGR_G_CreateGeometry(wkbLineString);
    for (auto [x, y] : pts)
        OGR_G_AddPoint_2D(l, x, y);
    return l;
}

const char* const names[] = {"Ленина", "Мира", "Садовая", "Школьная", "Победы", "Гагарина", "Лесная", "Набережная",
                             "Пушкина", "Советская", "Полевая", "Заводская", "Островского", "Кирова", "Чехова"};

} // namespace

int writeBenchCity(const QString& root, int blocks) {
    GDALAllRegister();
    const QString dir = root + QStringLiteral("/Map");
    QDir().mkpath(dir);
    const double block = 100, street = 20, x0 = 1000, y0 = 1000;
    // A margin of 1000 on both sides of the grid: 30 blocks give 2000 + 30 * 120 = 5600.
    const double size = x0 * 2 + blocks * (block + street);
    // The 15 must match the length of names. Each full pass through them raises the number: i = 16
    // gives "Мира 2" for a horizontal street and "Мира 2-я" for a vertical one, so the two
    // directions never share a name.
    auto streetName = [](int i, bool vertical) {
        return QString::fromUtf8(names[i % 15]) + (vertical ? QStringLiteral(" %1-я").arg(i / 15 + 1) : QStringLiteral(" %1").arg(i / 15 + 1));
    };
    {
        Writer w(dir, QStringLiteral("Rivers"), true, wkbPolygon, {});
        OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
        // One bank runs west to east and the other returns 250 higher on the same sine, so the
        // outline does not cross itself. It starts at (0, 400), since sin(0) is 0, and that point
        // closes it below.
        for (int i = 0; i <= 200; ++i)
            OGR_G_AddPoint_2D(ring, size * i / 200, 400 + 150 * std::sin(i / 10.0));
        for (int i = 200; i >= 0; --i)
            OGR_G_AddPoint_2D(ring, size * i / 200, 650 + 150 * std::sin(i / 10.0));
        OGR_G_AddPoint_2D(ring, 0, 400);
        OGRGeometryH poly = OGR_G_CreateGeometry(wkbPolygon);
        OGR_G_AddGeometryDirectly(poly, ring);
        w.add(poly);
    }
    {
        Writer w(dir, QStringLiteral("Forest"), true, wkbPolygon, {});
        for (int i = 0; i < 60; ++i) {
            const int row = i / 10; // six rows of ten woods
            // Woods begin at size - 900, above the grid, which ends at size - 1000. Columns are
            // size / 10 apart and woods 550 wide, so they overlap when size is below 5500.
            w.add(rect(size * (i % 10) / 10 + 50, size - 900 + row * 140, size * (i % 10) / 10 + 600,
                       size - 800 + row * 140));
        }
    }
    {
        Writer w(dir, QStringLiteral("Yellow_mask"), true, wkbPolygon, {});
        w.add(rect(0, 0, size, size));
    }
    {
        Writer w(dir, QStringLiteral("Roads"), false, wkbPolygon, {QStringLiteral("Name")});
        // One street more than blocks, so the grid is edged by streets on all sides. Street 1
        // covers 1100 to 1120, and the last one ends at size - 1000.
        for (int i = 0; i <= blocks; ++i) {
            const double at = x0 + i * (block + street) - street;
            w.add(rect(at, y0 - street, at + street, size - y0), {streetName(i, true)});
            w.add(rect(x0 - street, at, size - x0, at + street), {streetName(i, false)});
        }
    }
    {
        Writer w(dir, QStringLiteral("Street_Names"), true, wkbPoint, {QStringLiteral("Tab_label"), QStringLiteral("ROTATION")});
        for (int i = 0; i <= blocks; ++i) {
            const double at = x0 + i * (block + street) - street / 2;
            // A label at the middle of every fourth block (1050, 1530, ...) on the street's centre
            // line.
            for (int j = 0; j < blocks; j += 4) {
                const double along = x0 + j * (block + street) + block / 2;
                OGRGeometryH p = OGR_G_CreateGeometry(wkbPoint);
                OGR_G_SetPoint_2D(p, 0, at, along);
                w.add(p, {streetName(i, true), QStringLiteral("90")});
                // The first point was freed with its feature, so a new one is needed.
                p = OGR_G_CreateGeometry(wkbPoint);
                OGR_G_SetPoint_2D(p, 0, along, at);
                w.add(p, {streetName(i, false), QStringLiteral("0")});
            }
        }
    }
    int count = 0;
    {
        Writer w(dir, QStringLiteral("buildings"), true, wkbPolygon,
                 {QStringLiteral("Number"), QStringLiteral("TypeStreet"), QStringLiteral("NameStreet")});
        for (int bx = 0; bx < blocks; ++bx)
            for (int by = 0; by < blocks; ++by)
                for (int k = 0; k < 16; ++k) {
                    // Houses of 19 stand in cells of 25 with 3 free on each side. For bx = 5, by =
                    // 1, k = 0 the corner is (1603, 1123) and the centre (1612.5, 1132.5).
                    const double x = x0 + bx * (block + street) + (k % 4) * 25 + 3;
                    const int row = k / 4; // four rows of four houses
                    const double y = y0 + by * (block + street) + row * 25 + 3;
                    // The street is the horizontal one just below the block. The number leaves out
                    // bx, so it repeats in every block along a street. That house gets 1 * 8 + 0 +
                    // 1 = 9; map_shots.cpp enters it and two others in its database by number and
                    // centre, so both places must change together.
                    w.add(rect(x, y, x + 19, y + 19),
                          {QString::number(by * 8 + k + 1) + (k == 5 ? QStringLiteral("А") : QString()),
                           QStringLiteral("ул."), streetName(by, false)});
                    ++count;
                }
    }
    {
        Writer w(dir, QStringLiteral("Bridge"), true, wkbPolygon, {});
        for (int i = 0; i < 10; ++i)
            w.add(rect(size * i / 10 + 100, 300, size * i / 10 + 125, 800));
    }
    {
        Writer w(dir, QStringLiteral("Railways"), true, wkbLineString, {});
        w.add(line({{0, size * 0.3}, {size * 0.5, size * 0.32}, {size, size * 0.31}}));
        w.add(line({{size * 0.7, 0}, {size * 0.72, size}}));
    }
    return count;
}
