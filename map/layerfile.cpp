#include "map/layerfile.h"

#include "map/maplog.h"

#include "data/cp1251.h"
#include "data/boundedfile.h"
#include "data/filenames.h"

#include <QFile>
#include <QFileInfo>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <list>
#include <mutex>

namespace vg::map {

namespace {

std::once_flag gdalRegistered;

QString tr(const char* text) { return QString::fromUtf8(text); }

[[noreturn]] void fail(const QString& path, const QString& why) {
    throw LayerError((tr("Слой карты «%1»: %2").arg(path, why)).toStdString());
}

// Files exposed to GDAL under /vsimem/ for the life of one read; removed on every path.
class MemoryFiles {
public:
    MemoryFiles() {
        static std::atomic<unsigned> counter{0};
        dir_ = QStringLiteral("/vsimem/vg_map_%1").arg(++counter).toUtf8();
    }
    ~MemoryFiles() { VSIRmdirRecursive(dir_.constData()); }
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;

    QByteArray add(const QString& fileName, QByteArray bytes) {
        blobs_.push_back(std::move(bytes));
        QByteArray& b = blobs_.back();
        QByteArray path = dir_ + '/' + fileName.toUtf8();
        // GDAL does not own the buffer: it lives in blobs_ until the files are removed.
        VSILFILE* f = VSIFileFromMemBuffer(path.constData(), reinterpret_cast<GByte*>(b.data()),
                                           vsi_l_offset(b.size()), FALSE);
        if (f)
            VSIFCloseL(f);
        return path;
    }

private:
    QByteArray dir_;
    std::list<QByteArray> blobs_;
};

// Collects GDAL's errors while a file is read, for this thread only.
class ErrorCollector {
public:
    ErrorCollector() { CPLPushErrorHandlerEx(&ErrorCollector::handler, this); }
    ~ErrorCollector() { CPLPopErrorHandler(); }
    ErrorCollector(const ErrorCollector&) = delete;
    ErrorCollector& operator=(const ErrorCollector&) = delete;
    const QString& first() const { return first_; }

private:
    static void CPL_STDCALL handler(CPLErr level, CPLErrorNum, const char* message) {
        auto* self = static_cast<ErrorCollector*>(CPLGetErrorHandlerUserData());
        if (self && level >= CE_Failure && self->first_.isEmpty())
            self->first_ = QString::fromUtf8(message);
    }
    QString first_;
};

// Far above the map of any city; a file beyond it is refused, not read.
constexpr qint64 maxLayerFileBytes = qint64(1) << 30;

QByteArray readWhole(const QString& path, const QString& shownPath) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(shownPath, tr("файл не открывается (%1)").arg(f.errorString()));
    f.close();
    // A link to a device or a pipe would be read for ever.
    std::optional<QByteArray> read = vg::data::readBoundedFile(path, maxLayerFileBytes);
    if (!read)
        fail(shownPath, tr("не обычный файл или больше %1 МБ").arg(maxLayerFileBytes >> 20));
    QByteArray bytes = std::move(*read);
    if (bytes.isEmpty())
        fail(shownPath, tr("файл пуст"));
    return bytes;
}

QString companion(const QFileInfo& main, const char* ext) {
    return vg::data::findFileNoCase(main.absolutePath(), main.completeBaseName() + QLatin1String(ext));
}

quint32 bigEndian32(const QByteArray& b, int at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// The shapefile header states the file length; a shorter file was cut off.
void checkShapefileHeader(const QByteArray& bytes, const QString& shownPath) {
    if (bytes.size() < 100 || bigEndian32(bytes, 0) != 9994)
        fail(shownPath, tr("файл не является shape-файлом"));
    const qint64 declared = qint64(bigEndian32(bytes, 24)) * 2;
    if (declared > bytes.size())
        fail(shownPath, tr("файл обрезан (%1 байт из %2)").arg(bytes.size()).arg(declared));
}

quint32 littleEndian(const QByteArray& b, int at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | quint8(b[at + i]);
    return v;
}

// The attribute table's header states its record count and sizes; a shorter file was cut off.
void checkDbfHeader(const QByteArray& bytes, const QString& shownPath) {
    if (bytes.size() < 33)
        fail(shownPath, tr("файл атрибутов .dbf повреждён"));
    const qint64 records = littleEndian(bytes, 4, 4);
    const qint64 headerSize = littleEndian(bytes, 8, 2);
    const qint64 recordSize = littleEndian(bytes, 10, 2);
    if (headerSize < 33 || recordSize < 1 || headerSize > bytes.size())
        fail(shownPath, tr("файл атрибутов .dbf повреждён"));
    if (headerSize + records * recordSize > bytes.size())
        fail(shownPath, tr("файл атрибутов .dbf обрезан"));
}

// Records of a MID file: one a line.
qint64 midRecords(const QByteArray& mid) {
    if (mid.isEmpty())
        return 0;
    qint64 lines = mid.count('\n');
    if (!mid.endsWith('\n'))
        ++lines;
    return lines;
}

// Coordinates past any map (a stray 1e300) are held this far out, where the layer's float
// offsets and the screen transform still hold them; a vertex that is not a number is dropped.
constexpr double farthest = 1e15;

bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

QPointF heldIn(QPointF p) {
    return {std::clamp(p.x(), -farthest, farthest), std::clamp(p.y(), -farthest, farthest)};
}

QPolygonF ringOf(OGRGeometryH ring) {
    const int n = OGR_G_GetPointCount(ring);
    QPolygonF out(n);
    // One copy of the whole ring straight into the point array (x and y interleaved).
    if (n > 0) {
        double* xy = reinterpret_cast<double*>(out.data());
        static_assert(sizeof(QPointF) == 2 * sizeof(double));
        OGR_G_GetPoints(ring, xy, int(sizeof(QPointF)), xy + 1, int(sizeof(QPointF)), nullptr, 0);
    }
    qsizetype kept = 0;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (finite(out[i]))
            out[kept++] = heldIn(out[i]);
    out.resize(kept);
    return out;
}

struct Parts {
    std::vector<QPolygonF> points, lines, outer, holes;
};

void collect(OGRGeometryH g, Parts& parts) {
    switch (wkbFlatten(OGR_G_GetGeometryType(g))) {
    case wkbPoint:
        if (const QPointF p(OGR_G_GetX(g, 0), OGR_G_GetY(g, 0)); !OGR_G_IsEmpty(g) && finite(p))
            parts.points.push_back(QPolygonF{heldIn(p)});
        break;
    case wkbLineString:
    case wkbLinearRing:
        if (QPolygonF line = ringOf(g); line.size() >= 2)
            parts.lines.push_back(std::move(line));
        break;
    case wkbPolygon:
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) {
            if (QPolygonF ring = ringOf(OGR_G_GetGeometryRef(g, i)); ring.size() >= 3)
                (i == 0 ? parts.outer : parts.holes).push_back(std::move(ring));
        }
        break;
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection:
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i)
            collect(OGR_G_GetGeometryRef(g, i), parts);
        break;
    default:
        break; // curves and the like are not map shapes of this city
    }
}

// One shape of the kind that dominates its geometry; false when nothing usable is left.
bool toShape(OGRGeometryH g, ShapeData& shape) {
    Parts parts;
    collect(g, parts);
    if (!parts.outer.empty()) {
        shape.kind = ShapeKind::Area;
        shape.centroid = areaCentroid(parts.outer, parts.holes);
        shape.parts = std::move(parts.outer);
        for (auto& h : parts.holes)
            shape.parts.push_back(std::move(h));
    } else if (!parts.lines.empty()) {
        shape.kind = ShapeKind::Line;
        shape.centroid = lineMiddle(parts.lines);
        shape.parts = std::move(parts.lines);
    } else if (!parts.points.empty()) {
        shape.kind = ShapeKind::Point;
        shape.centroid = parts.points.front().front();
        shape.parts = std::move(parts.points);
    } else {
        return false;
    }
    shape.bounds = boundsOf(shape.parts);
    return true;
}

// A layer file and its companions staged in memory for GDAL.
struct StagedFiles {
    MemoryFiles files;
    QByteArray mainPath;
    const char* driver = nullptr;
    // Texts GDAL leaves as stored and this reader decodes; No: GDAL recodes them itself.
    enum class RawText { No, Cp1251, Utf8 } rawText = RawText::No;
    qint64 midRecords = -1; // records of a MIF's attribute file
};

const QString stagedBase = QStringLiteral("layer");

void stageShapefile(const QFileInfo& info, const QString& shownPath, StagedFiles& staged) {
    staged.driver = "ESRI Shapefile";
    QByteArray shp = readWhole(info.filePath(), shownPath);
    checkShapefileHeader(shp, shownPath);
    staged.mainPath = staged.files.add(stagedBase + QLatin1String(".shp"), std::move(shp));
    const QString dbf = companion(info, ".dbf");
    if (dbf.isEmpty())
        fail(shownPath, tr("нет файла атрибутов .dbf"));
    QByteArray table = readWhole(dbf, QFileInfo(dbf).fileName());
    checkDbfHeader(table, QFileInfo(dbf).fileName());
    staged.files.add(stagedBase + QLatin1String(".dbf"), std::move(table));
    const QString shx = companion(info, ".shx");
    if (!shx.isEmpty())
        staged.files.add(stagedBase + QLatin1String(".shx"), readWhole(shx, QFileInfo(shx).fileName()));
    const QString cpg = companion(info, ".cpg");
    // Texts in Windows-1251 (what the directory's files are when they do not say) or UTF-8
    // are read as they are stored and decoded here: GDAL's own recoding of every record
    // costs twice the rest of the read.
    const QByteArray page = cpg.isEmpty() ? QByteArray("1251")
                                          : readWhole(cpg, QFileInfo(cpg).fileName()).trimmed().toUpper();
    if (page == "1251" || page == "CP1251" || page == "WINDOWS-1251" || page == "ANSI 1251") {
        staged.rawText = StagedFiles::RawText::Cp1251;
    } else if (page == "UTF-8" || page == "UTF8" || page == "65001") {
        staged.rawText = StagedFiles::RawText::Utf8;
    } else {
        staged.files.add(stagedBase + QLatin1String(".cpg"), readWhole(cpg, QFileInfo(cpg).fileName()));
    }
}

void stageMif(const QFileInfo& info, const QString& shownPath, StagedFiles& staged) {
    staged.driver = "MapInfo File";
    staged.mainPath = staged.files.add(stagedBase + QLatin1String(".mif"), readWhole(info.filePath(), shownPath));
    const QString mid = companion(info, ".mid");
    if (mid.isEmpty())
        fail(shownPath, tr("нет файла атрибутов .mid"));
    QFile midFile(mid);
    if (!midFile.open(QIODevice::ReadOnly))
        fail(QFileInfo(mid).fileName(), tr("файл не открывается"));
    QByteArray records = midFile.readAll(); // may be empty: no attributes
    staged.midRecords = midRecords(records);
    staged.files.add(stagedBase + QLatin1String(".mid"), std::move(records));
}

// The staged files opened by their one driver; throws when GDAL cannot read them.
GDALDatasetH openStaged(const StagedFiles& staged, const QString& shownPath, const ErrorCollector& errors) {
    // A missing index is rebuilt in memory from the main file.
    CPLSetThreadLocalConfigOption("SHAPE_RESTORE_SHX", "YES");
    const char* const drivers[] = {staged.driver, nullptr};
    // An empty encoding leaves the texts as they are stored.
    const char* const options[] = {staged.rawText == StagedFiles::RawText::No ? nullptr : "ENCODING=", nullptr};
    GDALDatasetH ds = GDALOpenEx(staged.mainPath.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options,
                                 nullptr);
    CPLSetThreadLocalConfigOption("SHAPE_RESTORE_SHX", nullptr);
    if (!ds || GDALDatasetGetLayerCount(ds) < 1) {
        if (ds)
            GDALClose(ds);
        fail(shownPath, tr("файл не является файлом формата %1%2")
                            .arg(QLatin1String(staged.driver),
                                 errors.first().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(errors.first())));
    }
    return ds;
}

// The attribute fields to read, by their index in the file, and their names; GDAL is told to
// skip every other field. A missing one leaves the layer without it: its labels and callouts
// are not drawn, the rest of the map is.
struct ChosenFields {
    std::vector<int> index;
    QStringList names;
};

ChosenFields chooseFields(OGRLayerH layer, const QStringList& fields, const QStringList& optional, const QString& name,
                          const QString& shownPath) {
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    ChosenFields chosen;
    for (const QString& f : fields + optional) {
        const int i = OGR_FD_GetFieldIndex(defn, f.toUtf8().constData());
        if (i < 0) {
            if (!optional.contains(f))
                qCWarning(lcMap).noquote() << "layer" << name << "(" << shownPath << ") has no attribute field" << f;
            continue;
        }
        chosen.index.push_back(i);
        chosen.names << f;
    }
    std::vector<QByteArray> ignoredNames;
    for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i)
        if (std::find(chosen.index.begin(), chosen.index.end(), i) == chosen.index.end())
            ignoredNames.push_back(OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, i)));
    ignoredNames.push_back("OGR_STYLE");
    std::vector<const char*> ignored;
    ignored.reserve(ignoredNames.size() + 1);
    for (const QByteArray& n : ignoredNames)
        ignored.push_back(n.constData());
    ignored.push_back(nullptr);
    OGR_L_SetIgnoredFields(layer, ignored.data());
    return chosen;
}

// The shapes of a layer and the chosen attribute values of each, in file order.
struct Features {
    ShapeStore shapes;
    std::vector<TextColumn> columns;
    qint64 read = 0; // features in the file, with and without usable geometry
};

Features readFeatures(OGRLayerH layer, const ChosenFields& fields, bool utf8, qint64 fileSize, bool shapefile) {
    Features out;
    out.columns.resize(fields.index.size());
    const GIntBig expected = OGR_L_GetFeatureCount(layer, FALSE);
    if (expected > 0) {
        out.shapes.shapes.reserve(std::size_t(expected));
        out.shapes.points.partStarts.reserve(std::size_t(expected) + 1);
        for (auto& c : out.columns)
            c.reserve(std::size_t(expected));
    }
    // A shapefile holds 16 bytes a point and a little more: enough room, trimmed at the end.
    if (shapefile)
        out.shapes.points.points.reserve(std::size_t(fileSize / 16));
    OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        ++out.read;
        ShapeData shape;
        OGRGeometryH g = OGR_F_GetGeometryRef(feature);
        if (g && toShape(g, shape)) {
            out.shapes.add(shape);
            for (std::size_t i = 0; i < fields.index.size(); ++i) {
                const int f = fields.index[i];
                QString value;
                if (OGR_F_IsFieldSetAndNotNull(feature, f)) {
                    const char* raw = OGR_F_GetFieldAsString(feature, f);
                    value = utf8 ? QString::fromUtf8(raw) : vg::data::fromCp1251(raw);
                }
                out.columns[i].push_back(value);
            }
        }
        OGR_F_Destroy(feature);
    }
    return out;
}

} // namespace

std::unique_ptr<VectorLayer> readLayerFile(const QString& path, LayerFormat format,
                                           const QString& name, const QStringList& fields,
                                           const QStringList& optional) {
    // Only the two drivers the map is stored in: registering all of them maps and relocates
    // most of the library and its dependencies for nothing.
    std::call_once(gdalRegistered, [] {
        RegisterOGRShape();
        RegisterOGRTAB();
    });
    const QString shownPath = QFileInfo(path).fileName();
    const QFileInfo info(path);
    if (!info.isFile())
        fail(shownPath, tr("файл не найден"));

    StagedFiles staged;
    if (format == LayerFormat::Shapefile)
        stageShapefile(info, shownPath, staged);
    else
        stageMif(info, shownPath, staged);

    ErrorCollector errors;
    struct Closer {
        GDALDatasetH ds;
        ~Closer() { GDALClose(ds); }
    } closer{openStaged(staged, shownPath, errors)};
    OGRLayerH layer = GDALDatasetGetLayer(closer.ds, 0);
    const bool utf8 = staged.rawText == StagedFiles::RawText::No ? bool(OGR_L_TestCapability(layer, OLCStringsAsUTF8))
                                                                 : staged.rawText == StagedFiles::RawText::Utf8;
    const ChosenFields chosen = chooseFields(layer, fields, optional, name, shownPath);
    Features features = readFeatures(layer, chosen, utf8, info.size(), format == LayerFormat::Shapefile);
    if (!errors.first().isEmpty())
        fail(shownPath, tr("файл повреждён (%1)").arg(errors.first()));
    // A MIF cut short reads as fewer objects than its MID has records.
    if (staged.midRecords > 0 && features.read < staged.midRecords)
        fail(shownPath, tr("файл обрезан (%1 объектов из %2)").arg(features.read).arg(staged.midRecords));

    auto out = std::make_unique<VectorLayer>(name, std::move(features.shapes), chosen.names,
                                             std::move(features.columns));
    out->setPath(path);
    return out;
}

} // namespace vg::map
