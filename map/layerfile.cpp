#include "map/layerfile.h"

#include "map/maplog.h"

#include "data/cp1251.h"
#include "data/filenames.h"

#include <QFile>
#include <QFileInfo>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogrsf_frmts.h>

#include <atomic>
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

QByteArray readWhole(const QString& path, const QString& shownPath) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(shownPath, tr("файл не открывается (%1)").arg(f.errorString()));
    QByteArray bytes = f.readAll();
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

QPolygonF ringOf(OGRGeometryH ring) {
    const int n = OGR_G_GetPointCount(ring);
    QPolygonF out(n);
    // One copy of the whole ring straight into the point array (x and y interleaved).
    if (n > 0) {
        double* xy = reinterpret_cast<double*>(out.data());
        static_assert(sizeof(QPointF) == 2 * sizeof(double));
        OGR_G_GetPoints(ring, xy, int(sizeof(QPointF)), xy + 1, int(sizeof(QPointF)), nullptr, 0);
    }
    return out;
}

struct Parts {
    std::vector<QPolygonF> points, lines, outer, holes;
};

void collect(OGRGeometryH g, Parts& parts) {
    switch (wkbFlatten(OGR_G_GetGeometryType(g))) {
    case wkbPoint:
        if (!OGR_G_IsEmpty(g))
            parts.points.push_back(QPolygonF{QPointF(OGR_G_GetX(g, 0), OGR_G_GetY(g, 0))});
        break;
    case wkbLineString:
    case wkbLinearRing:
        if (OGR_G_GetPointCount(g) >= 2)
            parts.lines.push_back(ringOf(g));
        break;
    case wkbPolygon:
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) {
            OGRGeometryH ring = OGR_G_GetGeometryRef(g, i);
            if (OGR_G_GetPointCount(ring) >= 3)
                (i == 0 ? parts.outer : parts.holes).push_back(ringOf(ring));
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

} // namespace

std::unique_ptr<VectorLayer> readLayerFile(const QString& path, LayerFormat format,
                                           const QString& name, const QStringList& fields) {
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

    MemoryFiles files;
    QByteArray mainPath;
    const char* driver = nullptr;
    enum class RawText { No, Cp1251, Utf8 } rawText = RawText::No;
    qint64 midRecordCount = -1;
    const QString base = QStringLiteral("layer");
    if (format == LayerFormat::Shapefile) {
        driver = "ESRI Shapefile";
        QByteArray shp = readWhole(path, shownPath);
        checkShapefileHeader(shp, shownPath);
        mainPath = files.add(base + QLatin1String(".shp"), std::move(shp));
        const QString dbf = companion(info, ".dbf");
        if (dbf.isEmpty())
            fail(shownPath, tr("нет файла атрибутов .dbf"));
        QByteArray table = readWhole(dbf, QFileInfo(dbf).fileName());
        checkDbfHeader(table, QFileInfo(dbf).fileName());
        files.add(base + QLatin1String(".dbf"), std::move(table));
        const QString shx = companion(info, ".shx");
        if (!shx.isEmpty())
            files.add(base + QLatin1String(".shx"), readWhole(shx, QFileInfo(shx).fileName()));
        const QString cpg = companion(info, ".cpg");
        // Texts in Windows-1251 (what the directory's files are when they do not say) or UTF-8
        // are read as they are stored and decoded here: GDAL's own recoding of every record
        // costs twice the rest of the read.
        const QByteArray page = cpg.isEmpty() ? QByteArray("1251")
                                              : readWhole(cpg, QFileInfo(cpg).fileName()).trimmed().toUpper();
        if (page == "1251" || page == "CP1251" || page == "WINDOWS-1251" || page == "ANSI 1251") {
            rawText = RawText::Cp1251;
        } else if (page == "UTF-8" || page == "UTF8" || page == "65001") {
            rawText = RawText::Utf8;
        } else {
            files.add(base + QLatin1String(".cpg"), readWhole(cpg, QFileInfo(cpg).fileName()));
        }
    } else {
        driver = "MapInfo File";
        mainPath = files.add(base + QLatin1String(".mif"), readWhole(path, shownPath));
        const QString mid = companion(info, ".mid");
        if (mid.isEmpty())
            fail(shownPath, tr("нет файла атрибутов .mid"));
        QFile midFile(mid);
        if (!midFile.open(QIODevice::ReadOnly))
            fail(QFileInfo(mid).fileName(), tr("файл не открывается"));
        QByteArray records = midFile.readAll(); // may be empty: no attributes
        midRecordCount = midRecords(records);
        files.add(base + QLatin1String(".mid"), std::move(records));
    }

    ErrorCollector errors;
    // A missing index is rebuilt in memory from the main file.
    CPLSetThreadLocalConfigOption("SHAPE_RESTORE_SHX", "YES");
    const char* const drivers[] = {driver, nullptr};
    // An empty encoding leaves the texts as they are stored.
    const char* const options[] = {rawText == RawText::No ? nullptr : "ENCODING=", nullptr};
    GDALDatasetH ds = GDALOpenEx(mainPath.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers,
                                 options, nullptr);
    CPLSetThreadLocalConfigOption("SHAPE_RESTORE_SHX", nullptr);
    if (!ds || GDALDatasetGetLayerCount(ds) < 1) {
        if (ds)
            GDALClose(ds);
        fail(shownPath, tr("файл не является файлом формата %1%2")
                            .arg(QLatin1String(driver),
                                 errors.first().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(errors.first())));
    }
    struct Closer {
        GDALDatasetH ds;
        ~Closer() { GDALClose(ds); }
    } closer{ds};

    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    const bool utf8 = rawText == RawText::No ? bool(OGR_L_TestCapability(layer, OLCStringsAsUTF8))
                                             : rawText == RawText::Utf8;

    // Read only the fields that are used. A missing one leaves the layer without it: its
    // labels and callouts are not drawn, the rest of the map is.
    std::vector<int> fieldIndex;
    QStringList present;
    std::vector<QByteArray> ignoredNames;
    for (const QString& f : fields) {
        const int i = OGR_FD_GetFieldIndex(defn, f.toUtf8().constData());
        if (i < 0) {
            qCWarning(lcMap).noquote() << "layer" << name << "(" << shownPath << ") has no attribute field" << f;
            continue;
        }
        fieldIndex.push_back(i);
        present << f;
    }
    for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i)
        if (std::find(fieldIndex.begin(), fieldIndex.end(), i) == fieldIndex.end())
            ignoredNames.push_back(OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, i)));
    ignoredNames.push_back("OGR_STYLE");
    std::vector<const char*> ignored;
    ignored.reserve(ignoredNames.size() + 1);
    for (const QByteArray& n : ignoredNames)
        ignored.push_back(n.constData());
    ignored.push_back(nullptr);
    OGR_L_SetIgnoredFields(layer, ignored.data());

    ShapeStore shapes;
    std::vector<TextColumn> columns(fieldIndex.size());
    const GIntBig expected = OGR_L_GetFeatureCount(layer, FALSE);
    if (expected > 0) {
        shapes.shapes.reserve(std::size_t(expected));
        shapes.points.partStarts.reserve(std::size_t(expected) + 1);
        for (auto& c : columns)
            c.reserve(std::size_t(expected));
    }
    // A shapefile holds 16 bytes a point and a little more: enough room, trimmed at the end.
    if (format == LayerFormat::Shapefile)
        shapes.points.points.reserve(std::size_t(info.size() / 16));
    OGR_L_ResetReading(layer);
    qint64 features = 0;
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        ++features;
        ShapeData shape;
        OGRGeometryH g = OGR_F_GetGeometryRef(feature);
        if (g && toShape(g, shape)) {
            shapes.add(shape);
            for (std::size_t i = 0; i < fieldIndex.size(); ++i) {
                QString value;
                if (fieldIndex[i] >= 0 && OGR_F_IsFieldSetAndNotNull(feature, fieldIndex[i])) {
                    const char* raw = OGR_F_GetFieldAsString(feature, fieldIndex[i]);
                    value = utf8 ? QString::fromUtf8(raw) : vg::data::fromCp1251(raw);
                }
                columns[i].push_back(value);
            }
        }
        OGR_F_Destroy(feature);
    }
    if (!errors.first().isEmpty())
        fail(shownPath, tr("файл повреждён (%1)").arg(errors.first()));
    // A MIF cut short reads as fewer objects than its MID has records.
    if (midRecordCount > 0 && features < midRecordCount)
        fail(shownPath, tr("файл обрезан (%1 объектов из %2)").arg(features).arg(midRecordCount));

    auto out = std::make_unique<VectorLayer>(name, std::move(shapes), present, std::move(columns));
    out->setPath(path);
    return out;
}

} // namespace vg::map
