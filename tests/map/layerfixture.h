#pragma once

#include <QPolygonF>
#include <QString>
#include <memory>
#include <QStringList>
#include <vector>

// Small layer files written with GDAL for the map tests: shapefiles (Windows-1251 text, no
// .cpg, as the installation ships them) and MIF, renamed to ".dat" like the installation's.
// Geometry is WKT, or given by its coordinates where WKT cannot carry it (a NaN, a million
// points): a polygon of one ring or a line.
enum class FixtureGeometry { Wkt, Ring, Line };

struct FixtureFeature {
    QString wkt; // empty: a feature without geometry
    QStringList values;
    FixtureGeometry geometry = FixtureGeometry::Wkt;
    QPolygonF points; // the ring or the line when geometry is not Wkt
};

enum class FixtureFormat { Shapefile, Mif };

// Writes dir/<name>.dat and companions; fields are text fields.
void writeLayer(const QString& dir, const QString& name, FixtureFormat format, const QStringList& fields,
                const std::vector<FixtureFeature>& features);

// A square building of side `side` with its lower left corner at (x, y), as WKT.
QString squareWkt(double x, double y, double side);

// A small city of the eight layers under dir/Map: the mask covers 0..w x 0..0.6w metres;
// buildings of "ул." "ленина" numbered "1", "2", "0", "5А", 20 m squares 40 m apart with the
// first's lower left corner at (w/2, 0.3w + 30); the street name "Ленина" (rotation 0) at
// (w/2, 0.3w + 100).
void writeCity(const QString& dir, double w = 100000);

// An empty directory database with the schema; returns its path.
QString writeDirectoryDatabase(const QString& dir);

namespace vg::data {
class Connection;
}
namespace vg::map {
class MapPage;
}

// Runs statements (separated by ';') on a fixture database.
void execSql(vg::data::Connection& base, const QString& sql);

// A map page of the fixture city under dir at 800 x 520, shown, set up and reading base;
// null when its window is not exposed.
std::unique_ptr<vg::map::MapPage> showMapPage(const QString& dir, vg::data::Connection& base);
