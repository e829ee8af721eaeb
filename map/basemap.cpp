/*
 * Describes the layers of the city map in one table and turns them into styled layers for a
 * viewer. readBaseMap() starts a reading job for each row of baseLayers(), collects the results in
 * table order and then applies style and smoothing by position; addBaseMap() hands the layers to
 * the viewer in that order. The table's order therefore decides both the drawing order and which
 * style a layer gets. loadCursorFile() is independent of the map and reads a cursor with its hot
 * spot.
 */
#include "map/basemap.h"

#include "map/gisviewer.h"

#include "data/filenames.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

#include <future>
#include <utility>

namespace vg::map {

namespace {

QColor rgb(QRgb v) { return QColor(v); } // the alpha byte is ignored: opaque

std::vector<BaseLayer> makeBaseLayers() {
    std::vector<BaseLayer> out;
    // The name also gives the path: "Rivers" becomes "Map/Rivers.dat". Layers start without
    // smoothing.
    auto add = [&](const char* name, LayerFormat format, LayerStyle s, QStringList fields = {},
                   QStringList optional = {}) {
        out.push_back({QString::fromLatin1(name), QStringLiteral("Map/%1.dat").arg(QLatin1String(name)),
                       format, s, std::move(fields), std::move(optional), false});
    };
    {
        LayerStyle s;
        s.transparency = 100;
        s.line = {0, rgb(0xE0F5FC), 0, rgb(0xD0F0FB), 0, 0, -150};
        s.area = {rgb(0x8AA8FF), -1, rgb(0x8AA8FF), 0, 0};
        add("Rivers", LayerFormat::Shapefile, s);
    }
    {
        LayerStyle s;
        s.transparency = 80;
        s.line.width = 0;
        s.line.outlineWidth = -1;
        s.area = {rgb(0x38C743), -1, rgb(0x71E371), 0, -10};
        add("Forest", LayerFormat::Shapefile, s);
    }
    {
        LayerStyle s;
        s.transparency = 80;
        s.line = {0, rgb(0xFFFFD0), 0, rgb(0xF9DDBA), 0, 0, 0};
        s.area = {rgb(0xFEE170), -1, rgb(0xF4CF91), 0, -4};
        add("Yellow_mask", LayerFormat::Shapefile, s);
    }
    {
        LayerStyle s;
        s.transparency = 75;
        s.line = {-1, rgb(0xECE000), -1, rgb(0xECE000), 0, 0, 0};
        s.area = {rgb(0xFBE800), 0, rgb(0xECE000), 0, -20};
        // The one layer read as MapInfo MIF. Its path ends in .dat like the others, so the format
        // must be given here and cannot be told from the name.
        add("Roads", LayerFormat::MapInfoMif, s);
    }
    {
        LayerStyle s;
        s.line.width = 0;
        s.line.outlineWidth = 0;
        s.area.outlineWidth = 0;
        s.marker.size = 0;
        // A name may carry the zoom levels it shows between (names of the town seen whole).
        add("Street_Names", LayerFormat::Shapefile, s, {QStringLiteral("Tab_label"), QStringLiteral("ROTATION")},
            {QStringLiteral("MIN_ZOOM"), QStringLiteral("MAX_ZOOM")});
    }
    {
        LayerStyle s;
        s.transparency = 0;
        s.line = {0, rgb(0xF5C9F1), 0, rgb(0xFF8000), 0, 0, 0};
        s.area = {rgb(0xEA8C24), -1, rgb(0xCAA04A), 0, -7};
        // These attributes are the three parts that buildingKeyOf() joins into a building's key.
        add("buildings", LayerFormat::Shapefile, s,
            {QStringLiteral("Number"), QStringLiteral("TypeStreet"), QStringLiteral("NameStreet")});
    }
    {
        LayerStyle s;
        s.transparency = 100;
        s.line = {1, rgb(0xE9E7E4), 1, rgb(0xEBE9E7), 0, 0, 0};
        s.area = {rgb(0xE9E4CF), 1, rgb(0xF5F4F3), 0, 0};
        add("Bridge", LayerFormat::Shapefile, s);
    }
    {
        LayerStyle s;
        s.transparency = 45;
        s.line = {-1, rgb(0xE7DDBC), -1, rgb(0xA4973C), 0, 1, -40};
        s.area = {rgb(0x93482D), 0, rgb(0x433E18), 0, 0};
        add("Railways", LayerFormat::Shapefile, s);
        // Changes the row just added, so it must directly follow the add() of Railways.
        out.back().antialiased = true;
    }
    return out;
}

// Reads two bytes, low one first: 0x20 0x01 gives 0x0120, or 288. The casts to quint8 keep bytes
// above 0x7F from being sign-extended. The caller makes sure that at + 1 lies inside the array.
quint16 le16(const QByteArray& b, int at) {
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

} // namespace

const std::vector<BaseLayer>& baseLayers() {
    // Built once on first use, even with several threads asking, and kept until the program ends,
    // so references into it stay valid.
    static const std::vector<BaseLayer> layers = makeBaseLayers();
    return layers;
}

std::vector<std::unique_ptr<VectorLayer>> readBaseMap(const QString& appDir) {
    const auto& table = baseLayers();
    std::vector<std::future<std::unique_ptr<VectorLayer>>> jobs;
    for (const BaseLayer& layer : table) {
        QString file = vg::data::findFileNoCase(appDir, layer.path);
        if (file.isEmpty())
            file = appDir + u'/' + layer.path; // reported as missing by the reader
        // The job copies the path, which dies with this loop pass, but may refer to the layer,
        // which lives in the static table.
        jobs.push_back(std::async(std::launch::async, [file, &layer] {
            return readLayerFile(file, layer.format, layer.name, layer.fields, layer.optional);
        }));
    }
    std::vector<std::unique_ptr<VectorLayer>> layers;
    std::exception_ptr firstError;
    // Every job is waited for, even after a failure. The error kept is the first in table order,
    // not in time: if Forest and Bridge both fail, the one for Forest is thrown.
    for (auto& job : jobs) {
        try {
            layers.push_back(job.get());
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    }
    // Must come before the styling: a failed job adds no element, so the later layers would sit
    // one place too low and take the wrong row's style.
    if (firstError)
        std::rethrow_exception(firstError);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        layers[i]->editStyle() = table[i].style;
        layers[i]->setAntialiased(table[i].antialiased);
    }
    return layers;
}

// Ownership of each layer passes to the viewer.
void addBaseMap(GisViewer& viewer, std::vector<std::unique_ptr<VectorLayer>> layers) {
    for (auto& layer : layers)
        viewer.addLayer(std::move(layer));
}

void loadBaseMap(GisViewer& viewer, const QString& appDir) { addBaseMap(viewer, readBaseMap(appDir)); }

QCursor loadCursorFile(const QString& path, const QCursor& fallback) {
    if (path.isEmpty())
        return fallback;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fallback;
    const QByteArray bytes = f.readAll();
    // ICONDIR: reserved 0, type 2 (cursor), count; the first entry carries the hot spot.
    if (bytes.size() < 22 || le16(bytes, 0) != 0 || le16(bytes, 2) != 2 || le16(bytes, 4) < 1)
        return fallback;
    // The header takes 6 bytes and an entry 16, hence the 22 checked above. The hot spot lies 4
    // and 6 bytes into the first entry, at 10 and 12.
    const int hotX = le16(bytes, 10), hotY = le16(bytes, 12);
    QImage image;
    // The same bytes are tried as an icon when they do not load as a cursor.
    if (!image.loadFromData(bytes, "CUR") && !image.loadFromData(bytes, "ICO"))
        return fallback;
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

} // namespace vg::map
