/*
 * Writes a generated city to disk as GDAL vector layers, one set of files per layer, and renames
 * the main file of each to .dat. Geometry arrives in plan metres; the helpers add points along the
 * edges and pass each through the city's Placement. LayerFile owns the open dataset and a single
 * feature that the write functions refill row by row: set the fields, then add the geometry. The
 * rename has to follow the close, because the close is what flushes the files.
 */
#include "maplayers.h"

#include "error.h"
#include "files.h"

#include <QDir>
#include <QFile>
#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <memory>
#include <mutex>
#include <numbers>
#include <cmath>

namespace vg::makedata {
namespace {

// Call it right after the GDAL call that failed: the text comes from GDAL's last error, which a
// later call may replace.
[[noreturn]] void fail(const QString& what) {
    throw GenerateError(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(CPLGetLastErrorMsg())));
}

struct FieldSpec {
    const char* name;
    OGRFieldType type;
    int width;
    int precision = 0;
};

// Points are added in plan space before placing, so a long edge follows the bend: a 100 m edge
// gives int(100 / 40) = 2 pieces of 50 m. The caller owns the ring.
OGRLinearRing* ogrRing(const Placement& at, const Ring& plan) {
    const Ring r = densified(plan, 40, true);
    auto* ring = new OGRLinearRing;
    ring->setNumPoints(int(r.size()) + 1, FALSE);
    // Runs one step past the end; the modulo then returns the first point again, since OGR wants a
    // closed ring and Ring leaves its closing point out.
    for (std::size_t i = 0; i <= r.size(); ++i) {
        const Pt p = at.toWorld(r[i % r.size()]);
        ring->setPoint(int(i), p.x, p.y);
    }
    return ring;
}

// The ring passes to the polygon and the polygon to the caller, who hands it on to LayerFile::add;
// nothing here is freed by hand.
OGRGeometry* polygon(const Placement& at, const Ring& r) {
    auto* poly = new OGRPolygon;
    poly->addRingDirectly(ogrRing(at, r));
    return poly;
}

// All the rings go into one polygon: OGR takes the first as the outline and the later ones as
// holes, so their order matters.
OGRGeometry* polygon(const Placement& at, const std::vector<Ring>& rings) {
    auto* poly = new OGRPolygon;
    for (const Ring& r : rings)
        poly->addRingDirectly(ogrRing(at, r));
    return poly;
}

// The open counterpart of ogrRing: densified with false keeps the last point and does not join it
// to the first.
OGRGeometry* lineString(const Placement& at, const Line& plan) {
    auto* line = new OGRLineString;
    for (Pt p : densified(plan, 40, false)) {
        const Pt w = at.toWorld(p);
        line->addPoint(w.x, w.y);
    }
    return line;
}

// One layer being written; the dataset is closed (and flushed) when it goes.
class LayerFile {
public:
    // The order of `fields` fixes the column numbers that the write functions pass to SetField, so
    // a field inserted in the middle shifts the numbers after it.
    LayerFile(const char* driverName, const QString& path, const char* layerName,
              OGRwkbGeometryType type, std::initializer_list<FieldSpec> fields,
              const QStringList& datasetOptions, const QStringList& layerOptions)
        : path_(path) {
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName);
        if (!driver)
            throw GenerateError(QStringLiteral("GDAL has no driver \"%1\"").arg(QLatin1String(driverName)));
        CPLStringList dso, lco;
        for (const QString& o : datasetOptions)
            dso.AddString(o.toUtf8().constData());
        for (const QString& o : layerOptions)
            lco.AddString(o.toUtf8().constData());
        // Zero size and zero bands ask the driver for a dataset without a raster, for vector
        // layers alone.
        ds_.reset(driver->Create(QFile::encodeName(path).constData(), 0, 0, 0, GDT_Unknown, dso.List()));
        if (!ds_)
            fail(path);
        layer_ = ds_->CreateLayer(layerName, nullptr, type, lco.List());
        if (!layer_)
            fail(path);
        for (const FieldSpec& f : fields) {
            OGRFieldDefn d(f.name, f.type);
            d.SetWidth(f.width);
            d.SetPrecision(f.precision);
            if (layer_->CreateField(&d) != OGRERR_NONE)
                fail(path);
        }
        // Made last, because a feature takes its set of fields from the layer definition as it
        // stands at that moment.
        feature_.reset(OGRFeature::CreateFeature(layer_->GetLayerDefn()));
    }

    OGRFeature& feature() { return *feature_; }
    // Takes ownership of the geometry. The same feature serves each row, so a field the caller
    // does not set again keeps the previous row's value.
    void add(OGRGeometry* geometry) {
        feature_->SetGeometryDirectly(geometry);
        // CreateFeature stores the number it assigned in the feature; without the reset the next
        // row would ask for that number again instead of a new one.
        feature_->SetFID(OGRNullFID);
        if (layer_->CreateFeature(feature_.get()) != OGRERR_NONE)
            fail(path_);
    }
    // The feature goes first, since it refers to a definition held by the dataset. Errors are
    // cleared before the dataset closes, so the check afterwards sees only what the flush raised.
    // No add may follow.
    void close() {
        feature_.reset();
        CPLErrorReset();
        ds_.reset(); // flushes the files
        if (CPLGetLastErrorType() >= CE_Failure)
            fail(path_);
    }

private:
    struct DatasetCloser {
        void operator()(GDALDataset* d) const { GDALClose(d); }
    };
    struct FeatureFree {
        void operator()(OGRFeature* f) const { OGRFeature::DestroyFeature(f); }
    };
    QString path_;
    std::unique_ptr<GDALDataset, DatasetCloser> ds_;
    OGRLayer* layer_ = nullptr;
    // Declared after ds_ so that it is destroyed before it when an exception skips close().
    std::unique_ptr<OGRFeature, FeatureFree> feature_;
};

// Covers both formats and the renamed main file, so a layer that changes format leaves no old
// companions behind.
const char* const kCompanions[] = {".dat", ".shp", ".shx", ".dbf", ".cpg", ".prj", ".mif", ".mid"};

// The result of remove is ignored: on a first run there is nothing to delete.
void clearLayer(const QDir& dir, const QString& name) {
    for (const char* ext : kCompanions)
        QFile::remove(dir.filePath(name + QLatin1String(ext)));
}

// QFile::rename refuses to overwrite, hence the removal first. Only the main file changes its
// name; the companions keep theirs, as in Rivers.dat beside Rivers.dbf.
void renameMain(const QDir& dir, const QString& name, const char* ext) {
    const QString from = dir.filePath(name + QLatin1String(ext));
    const QString to = dir.filePath(name + QStringLiteral(".dat"));
    QFile::remove(to);
    if (!QFile::rename(from, to))
        throw GenerateError(QStringLiteral("%1: cannot rename to %2").arg(from, to));
}

// A shapefile layer written under its real name and then renamed.
class Shapefile : public LayerFile {
public:
    // prepare runs while the base class is being initialised, before dir_ and name_ exist, which
    // is why it is static and takes both as arguments. It clears the old files before the driver
    // creates new ones.
    Shapefile(const QDir& dir, const char* name, OGRwkbGeometryType type,
              std::initializer_list<FieldSpec> fields)
        : LayerFile("ESRI Shapefile", prepare(dir, name), name, type, fields, {},
                    {QStringLiteral("ENCODING=LDID/201")}),
          dir_(dir), name_(QString::fromLatin1(name)) {}
    // The code page is named twice: in the .dbf header (language driver 201, Windows-1251),
    // which a reader given only the .dbf sees, and in a .cpg beside it.
    void finish() {
        close();
        renameMain(dir_, name_, ".shp");
        writeFile(dir_.filePath(name_ + QStringLiteral(".cpg")), QByteArrayLiteral("CP1251\n"));
    }

private:
    static QString prepare(const QDir& dir, const char* name) {
        clearLayer(dir, QString::fromLatin1(name));
        return dir.filePath(QString::fromLatin1(name) + QStringLiteral(".shp"));
    }
    QDir dir_;
    QString name_;
};

// OGR strings are UTF-8; the driver recodes them to the layer's ENCODING as it writes.
void setText(OGRFeature& f, int field, const QString& text) {
    f.SetField(field, text.toUtf8().constData());
}

// Each ring becomes a row of its own, numbered from 1, and all the rows share one label.
void writeAreas(const QDir& dir, const char* name, const Placement& at,
                const std::vector<Ring>& rings, const QString& label) {
    Shapefile f(dir, name, wkbPolygon, {{"ID", OFTInteger, 9}, {"NAME", OFTString, 40}});
    int id = 0;
    for (const Ring& r : rings) {
        f.feature().SetField(0, ++id);
        setText(f.feature(), 1, label);
        f.add(polygon(at, r));
    }
    f.finish();
}

// Unlike writeAreas, a row here is a group of rings, so a piece can have holes.
void writePieces(const QDir& dir, const char* name, const Placement& at,
                 const std::vector<std::vector<Ring>>& pieces, const QString& label) {
    Shapefile f(dir, name, wkbPolygon, {{"ID", OFTInteger, 9}, {"NAME", OFTString, 40}});
    int id = 0;
    for (const std::vector<Ring>& rings : pieces) {
        f.feature().SetField(0, ++id);
        setText(f.feature(), 1, label);
        f.add(polygon(at, rings));
    }
    f.finish();
}

void writeRivers(const QDir& dir, const City& city) {
    Shapefile f(dir, "Rivers", wkbPolygon, {{"ID", OFTInteger, 9}, {"NAME", OFTString, 40}});
    int id = 0;
    for (const Ring& r : city.water) {
        f.feature().SetField(0, ++id);
        // Relies on the order of city.water: the first ring is the river and the rest are ponds.
        // The number is already incremented here, so the first row has 1.
        setText(f.feature(), 1, id == 1 ? QStringLiteral("р. Быстрая") : QStringLiteral("пруд"));
        f.add(polygon(city.placement, r));
    }
    f.finish();
}

void writeRoads(const QDir& dir, const City& city) {
    clearLayer(dir, QStringLiteral("Roads"));
    // The bounds are a creation option of the layer, so they have to be known before the first
    // road is written. They start inside out, and the first point sets all four.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const City::Road& road : city.roads) {
        for (Pt p : road.ring) {
            const Pt w = city.placement.toWorld(p);
            x0 = std::min(x0, w.x), y0 = std::min(y0, w.y);
            x1 = std::max(x1, w.x), y1 = std::max(y1, w.y);
        }
    }
    // Rounded outwards to whole metres with 1000 to spare: a least x of 500250.4 gives 499250. The
    // margin leaves room for points added between the corners, which the bend may push outwards.
    const QString bounds = QStringLiteral("BOUNDS=%1,%2,%3,%4")
                               .arg(std::floor(x0 - 1000), 0, 'f', 0)
                               .arg(std::floor(y0 - 1000), 0, 'f', 0)
                               .arg(std::ceil(x1 + 1000), 0, 'f', 0)
                               .arg(std::ceil(y1 + 1000), 0, 'f', 0);
    LayerFile f("MapInfo File", dir.filePath(QStringLiteral("Roads.mif")), "Roads", wkbPolygon,
                {{"ID", OFTInteger, 9}, {"Name", OFTString, 40}, {"Type", OFTString, 10}},
                {QStringLiteral("FORMAT=MIF")}, {QStringLiteral("ENCODING=CP1251"), bounds});
    int id = 0;
    for (const City::Road& road : city.roads) {
        f.feature().SetField(0, ++id);
        // A road of a street carries that street's index; -2 marks a passage, and other negative
        // values are named as a square.
        if (road.street >= 0) {
            const StreetName& n = city.streets[std::size_t(road.street)].name;
            setText(f.feature(), 1, n.label);
            setText(f.feature(), 2, n.type);
        } else if (road.street == -2) {
            setText(f.feature(), 1, QStringLiteral("проезд"));
            setText(f.feature(), 2, QStringLiteral("пр-д"));
        } else {
            setText(f.feature(), 1, QStringLiteral("площадь"));
            setText(f.feature(), 2, QStringLiteral("пл."));
        }
        f.add(polygon(city.placement, road.ring));
    }
    f.close();
    renameMain(dir, QStringLiteral("Roads"), ".mif");
}

// Where a name zoomed out starts: the painter draws a label from its point on, so the point
// goes back half the text's length at the whole map's scale (a level of about 1.2, some six
// pixels a letter), along the way the text runs.
Pt scaleNameStart(const City& city, const City::ScaleName& n) {
    constexpr double kLevel = 1.2, kLetter = 6.2;
    // Comes to 12.5 metres a pixel, so a name of 10 letters is 62 pixels or 775 m long, and its
    // start moves back 387.5 m.
    const double metresPerPixel = 1440.0 / 96 / kLevel;
    const double half = n.label.size() * kLetter * metresPerPixel / 2;
    // Compares the way `dir` points on the map with the way the text is drawn: about 0 when they
    // agree, about 180 when the label is turned round. The remainder folds the difference into
    // -180..180, so 350 counts as -10.
    double turn = city.placement.worldAngle(n.at, n.dir) * 180 / std::numbers::pi - city.labelRotation(n.at, n.dir);
    turn = std::remainder(turn, 360.0);
    const Pt runs = std::abs(turn) > 90 ? n.dir * -1 : n.dir;
    return n.at - runs * half;
}

// Street names along the streets, shown above level 3; the station beside them; the names of
// the town seen whole, each with the levels it shows between (MAX_ZOOM 0: no end).
void writeStreetNames(const QDir& dir, const City& city) {
    Shapefile f(dir, "Street_Names", wkbPoint,
                {{"Tab_label", OFTString, 40}, {"ROTATION", OFTReal, 10, 3}, {"MIN_ZOOM", OFTReal, 6, 1},
                 {"MAX_ZOOM", OFTReal, 6, 1}});
    // Takes a point in plan metres and places it itself, so callers must not convert it. The
    // rotation is rounded to the three decimals the column holds.
    auto add = [&](Pt p, const QString& label, double rotation, double from, double to) {
        const Pt w = city.placement.toWorld(p);
        setText(f.feature(), 0, label);
        f.feature().SetField(1, std::round(rotation * 1000) / 1000);
        f.feature().SetField(2, from);
        f.feature().SetField(3, to);
        f.add(new OGRPoint(w.x, w.y));
    };
    // labels and labelDirs run in parallel: the direction at an index belongs to the label at the
    // same index.
    for (const MapStreet& s : city.streets)
        for (std::size_t i = 0; i < s.labels.size(); ++i)
            add(s.labels[i], s.name.label, city.labelRotation(s.labels[i], s.labelDirs[i]), 3, 0);
    for (const City::Place& place : city.places)
        add(place.at, place.label, 0, 3, 0);
    // The rotation is taken at the name's own point, not at the shifted start, where the bend may
    // give a slightly different angle.
    for (const City::ScaleName& n : city.scaleNames)
        add(scaleNameStart(city, n), n.label, city.labelRotation(n.at, n.dir), n.fromLevel, n.toLevel);
    f.finish();
}

void writeBuildings(const QDir& dir, const City& city) {
    Shapefile f(dir, "buildings", wkbPolygon,
                {{"ID", OFTInteger, 9},
                 {"Number", OFTString, 10},
                 {"TypeStreet", OFTString, 20},
                 {"NameStreet", OFTString, 60}});
    int id = 0;
    for (const Building& b : city.buildings) {
        // There is no negative case as in writeRoads: each building must hold a valid street
        // index.
        const StreetName& n = city.streets[std::size_t(b.street)].name;
        f.feature().SetField(0, ++id);
        setText(f.feature(), 1, b.numberText());
        setText(f.feature(), 2, n.type);
        setText(f.feature(), 3, n.name);
        f.add(polygon(city.placement, b.ring));
    }
    f.finish();
}

void writeRailways(const QDir& dir, const City& city) {
    Shapefile f(dir, "Railways", wkbLineString, {{"ID", OFTInteger, 9}, {"NAME", OFTString, 40}});
    int id = 0;
    for (const Line& l : city.railways) {
        f.feature().SetField(0, ++id);
        // The first two lines of city.railways are the main line, the later ones station tracks; a
        // change of their order changes the names.
        setText(f.feature(), 1, id <= 2 ? QStringLiteral("Дальневосточная ж.д.")
                                        : QStringLiteral("станционные пути"));
        f.add(lineString(city.placement, l));
    }
    f.finish();
}

} // namespace

void writeMapLayers(const QString& mapDir, const City& city) {
    static std::once_flag registered;
    // GDAL's drivers need registering once per process, however often layers are written. A
    // failure in one layer throws at once and leaves the layers before it on disk.
    std::call_once(registered, [] { GDALAllRegister(); });
    const QDir dir(mapDir);
    writeRivers(dir, city);
    writeAreas(dir, "Forest", city.placement, city.forests, QStringLiteral("лес"));
    writePieces(dir, "Yellow_mask", city.placement, city.mask, QStringLiteral("застройка"));
    writeRoads(dir, city);
    writeStreetNames(dir, city);
    writeBuildings(dir, city);
    writeAreas(dir, "Bridge", city.placement, city.bridges, QStringLiteral("мост"));
    writeRailways(dir, city);
}

} // namespace vg::makedata
