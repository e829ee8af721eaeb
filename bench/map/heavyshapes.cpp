/*
 * Makes a heavier copy of an installation's map: the folders are copied first, then one huge
 * polygon and one huge line are computed from the map's extent and appended to two of the copied
 * layers. The points are collected in a QPolygonF, turned into an OGR geometry and handed over to
 * the feature that is written. Failures on the way are thrown as std::runtime_error.
 */
#include "heavyshapes.h"

#include "data/filenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPolygonF>

#include <gdal.h>
#include <ogr_api.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

constexpr int vertices = 1'000'000;

// Copies plain files, not subfolders. The two folders must differ: a file already at the target is
// removed first, because QFile::copy does not overwrite.
void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files)) {
        QFile::remove(to + u'/' + f.fileName());
        if (!QFile::copy(f.filePath(), to + u'/' + f.fileName()))
            throw std::runtime_error("cannot copy " + f.filePath().toStdString());
    }
}

// The shapefile "<dir>/<name>.dat" with one more feature of the given geometry.
void appendFeature(const QString& dir, const QString& name, OGRGeometryH geometry) {
    const QString dat = vg::data::findFileNoCase(dir, name + QStringLiteral(".dat"));
    if (dat.isEmpty())
        throw std::runtime_error("no layer " + name.toStdString());
    const QString shp = dir + u'/' + name + QStringLiteral(".shp");
    // The shapefile driver goes by the extension, so the layer is called .shp while it is edited.
    // The path found above keeps the file's own spelling for renaming it back.
    if (!QFile::rename(dat, shp))
        throw std::runtime_error("cannot rename " + dat.toStdString());
    GDALAllRegister();
    GDALDatasetH ds = GDALOpenEx(shp.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr);
    if (!ds)
        throw std::runtime_error("cannot open " + shp.toStdString());
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
    OGR_F_SetGeometryDirectly(f, geometry);
    // The result is kept rather than tested here, so that the feature is freed and the dataset
    // closed, which flushes it, before the rename or a throw.
    const OGRErr err = OGR_L_CreateFeature(layer, f);
    OGR_F_Destroy(f);
    GDALClose(ds);
    QFile::remove(dir + u'/' + name + QStringLiteral(".cpg"));
    if (err != OGRERR_NONE || !QFile::rename(shp, dat))
        throw std::runtime_error("cannot add a shape to " + name.toStdString());
}

// Hands the coordinates over in one call as two separate arrays, hence the stride of one double;
// there is no Z. OGR copies them, so the vectors may go, and the caller owns the result.
OGRGeometryH run(OGRwkbGeometryType type, const QPolygonF& points) {
    std::vector<double> xs, ys;
    xs.reserve(std::size_t(points.size()));
    ys.reserve(std::size_t(points.size()));
    for (const QPointF& p : points) {
        xs.push_back(p.x());
        ys.push_back(p.y());
    }
    OGRGeometryH g = OGR_G_CreateGeometry(type);
    OGR_G_SetPoints(g, int(xs.size()), xs.data(), sizeof(double), ys.data(), sizeof(double), nullptr, 0);
    return g;
}

} // namespace

void writeHeavyCity(const QString& installation, const QString& into, const QRectF& extent, double tooth) {
    const QString map = vg::data::findFileNoCase(installation, QStringLiteral("Map"));
    const QString cursors = vg::data::findFileNoCase(installation, QStringLiteral("Cursors"));
    if (map.isEmpty())
        throw std::runtime_error("no Map folder");
    copyFolder(map, into + QStringLiteral("/Map"));
    if (!cursors.isEmpty())
        copyFolder(cursors, into + QStringLiteral("/Cursors"));

    const QPointF middle = extent.center();
    // The ring's centre lies one radius east of the middle, so its far side is half the map's
    // shorter side away.
    const double radius = 0.25 * std::min(extent.width(), extent.height());
    const double pi = 3.14159265358979323846;
    QPolygonF ring;
    ring.reserve(vertices);
    // 999,999 distinct points, and the closing one makes the million. Starting at pi puts the
    // first at the west end: its radius is short by tooth, so it lies at middle.x + tooth.
    for (int i = 0; i < vertices - 1; ++i) {
        const double a = pi + 2 * pi * i / (vertices - 1), r = radius + (i % 2 ? tooth : -tooth);
        ring.append(QPointF(middle.x() + radius + r * std::cos(a), middle.y() + r * std::sin(a)));
    }
    ring.append(ring.front());
    OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
    OGR_G_AddGeometryDirectly(polygon, run(wkbLinearRing, ring));
    appendFeature(into + QStringLiteral("/Map"), QStringLiteral("Forest"), polygon);

    QPolygonF line;
    line.reserve(vertices);
    const double x0 = extent.left() + 0.05 * extent.width(), x1 = extent.right() - 0.05 * extent.width();
    // Dividing by vertices - 1 makes the last point land on x1. An extent from 0 to 1000 gives a
    // line from 50 to 950.
    for (int i = 0; i < vertices; ++i)
        line.append(QPointF(x0 + (x1 - x0) * i / (vertices - 1), middle.y() - 5 + (i % 2 ? tooth : -tooth)));
    appendFeature(into + QStringLiteral("/Map"), QStringLiteral("Railways"), run(wkbLineString, line));
}
