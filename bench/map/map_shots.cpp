// Pictures of the map page: the whole map, a street-level view with numbers and street names,
// a street marker with its balloon, a building callout and a firm's flags; over an installation
// also each kind of district at street level (district_*.png) and the station (station.png).
//   map_shots OUTDIR [--dir INSTALLATION]   (default: a generated city with a small database)
#include "citygen.h"

#include "map/mappage.h"
#include "map/vectorlayer.h"

#include "data/connection.h"
#include "data/filenames.h"
#include "data/query.h"
#include "data/streetlist.h"

#include "support/exposed.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

using namespace vg::map;

namespace {

void exec(vg::data::Connection& c, const QString& sql) {
    vg::data::Query q(c);
    q.setSql(sql);
    q.run();
}

// A directory database agreeing with the generated city: one street of city 1 with its name
// point and three of its houses.
void writeDatabase(const QString& dir, vg::data::Connection& c) {
    const QString path = dir + QStringLiteral("/Data.dat");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.close();
    QFile schema(QStringLiteral(VG_SOURCE_DIR "/data/schema.sql"));
    schema.open(QIODevice::ReadOnly);
    c.setDatabaseFile(path);
    exec(c, QString::fromUtf8(schema.readAll()));
    // Street 1 of the grid runs east at y = 1100 .. 1120; the first row of houses is north of it.
    exec(c, QStringLiteral("INSERT INTO STREET VALUES (1, 'Мира 1');"
                           "INSERT INTO ADDRESS VALUES (1, 1, 1, 5, '', '', '', 1);"
                           "INSERT INTO MAP_STREET_NAMES VALUES (1, 'ул. мира 1', 1650, 1110);"
                           "INSERT INTO MAP_STREET_LINKS VALUES (1, 'ул. мира 1');"
                           "INSERT INTO MAP_LINK_TAB VALUES (1, 1, '9', 1612.5, 1132.5), (2, 1, '10', 1637.5, 1132.5),"
                           " (3, 1, '15', 1662.5, 1157.5)"));
}

// The kind of district a house belongs to, by its size: the generator builds each of its own.
const char* districtOf(const QRectF& box, const vg::map::PointRun& ring) {
    if (ring.size() < 4)
        return nullptr;
    const double a = QLineF(ring[0], ring[1]).length(), b = QLineF(ring[1], ring[2]).length();
    const double l = std::max(a, b), s = std::min(a, b);
    (void)box;
    if (l <= 7.5)
        return "dacha";
    if (l <= 13.5 && s <= 11.5)
        return "private";
    if (l >= 50 && s <= 14.5)
        return "panel";
    if (s >= 23.5 && l >= 40)
        return "industrial";
    if (l >= 15 && l <= 41 && s >= 11.5 && s <= 18.5)
        return "centre";
    return nullptr;
}

// Where each kind of district is densest: the middle house of the fullest square of 400 m.
std::map<std::string, QPointF> districtViews(const VectorLayer& houses) {
    std::map<std::string, std::map<std::pair<int, int>, std::vector<QPointF>>> bins;
    for (int i = 0; i < houses.shapeCount(); ++i) {
        const Shape& s = houses.shape(i);
        if (s.parts.empty())
            continue;
        if (const char* kind = districtOf(s.bounds, s.parts.front()))
            bins[kind][{int(std::floor(s.centroid.x() / 400)), int(std::floor(s.centroid.y() / 400))}].push_back(s.centroid);
    }
    std::map<std::string, QPointF> out;
    for (const auto& [kind, cells] : bins) {
        const std::vector<QPointF>* best = nullptr;
        for (const auto& [cell, points] : cells)
            if (!best || points.size() > best->size())
                best = &points;
        QPointF mid;
        for (QPointF p : *best)
            mid += p / double(best->size());
        out[kind] = mid;
    }
    return out;
}

void save(QWidget& w, const QString& file) {
    const bool ok = w.grab().save(file);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(file));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: map_shots OUTDIR [--dir INSTALLATION]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QString dir;
    if (argc >= 4 && qstrcmp(argv[2], "--dir") == 0)
        dir = QString::fromLocal8Bit(argv[3]);
    QTemporaryDir tmp;
    vg::data::Connection base;
    base.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    if (dir.isEmpty()) {
        dir = tmp.path();
        writeBenchCity(dir, 30);
        writeDatabase(dir, base);
    } else {
        base.setDatabaseFile(vg::data::findFileNoCase(dir, QStringLiteral("Data.dat")));
    }

    MapPage page;
    page.resize(900, 640);
    vg::bench::showExposed(page);
    page.setup(dir);
    page.setDirectory(&base);
    GisViewer* gis = page.viewer();
    save(page, out + QStringLiteral("/whole.png"));

    if (const VectorLayer* houses = gis->layer(QStringLiteral("buildings"))) {
        for (const auto& [kind, at] : districtViews(*houses)) {
            gis->setZoom(gis->levelToZoom(20));
            gis->setCenter(at);
            page.repaintNow();
            save(page, out + QStringLiteral("/district_%1.png").arg(QString::fromStdString(kind)));
        }
    }
    if (const VectorLayer* names = gis->layer(QStringLiteral("Street_Names"))) {
        // An avenue a kilometre or so out of the centre: its fourth name point.
        int seen = 0;
        for (int i = 0; i < names->shapeCount(); ++i) {
            const QString text = names->field(i, u"Tab_label");
            if ((text.startsWith(u"пр. ") || text.endsWith(u" пр.")) && ++seen == 4) {
                gis->setZoom(gis->levelToZoom(20));
                gis->setCenter(names->shape(i).centroid);
                page.repaintNow();
                save(page, out + QStringLiteral("/avenue.png"));
                break;
            }
        }
        for (int i = 0; i < names->shapeCount(); ++i)
            if (names->field(i, u"Tab_label") == u"Вокзал") {
                gis->setZoom(gis->levelToZoom(20));
                gis->setCenter(names->shape(i).centroid);
                page.repaintNow();
                save(page, out + QStringLiteral("/station.png"));
                break;
            }
    }

    // Flags of a firm: the first three located houses of the lookup table.
    vg::data::Query q(base);
    q.setRowLimit(3);
    q.setSql(QStringLiteral("SELECT MAP_STREET_LINKS.NAME AS S, MAP_LINK_TAB.NUMBER AS N, X, Y FROM MAP_LINK_TAB "
                            "JOIN MAP_STREET_LINKS ON MAP_LINK_TAB.STREET_ID = MAP_STREET_LINKS.ID"));
    q.run();
    QPointF firstHouse;
    for (q.first(); !q.eof(); q.next()) {
        const QString street = q.text(u"S", 40);
        const int blank = int(street.indexOf(u' '));
        page.mapAddresses().add(street.left(blank), street.mid(blank + 1), q.text(u"N", 7));
        if (firstHouse.isNull())
            firstHouse = QPointF(q.real(u"X"), q.real(u"Y"));
    }
    page.locateAddresses();
    gis->setZoom(gis->levelToZoom(25));
    gis->setCenter(firstHouse);
    page.repaintNow();
    save(page, out + QStringLiteral("/street_level.png"));

    // House numbers at their lightest, and street names at street level.
    gis->setZoom(gis->levelToZoom(9));
    gis->setCenter(firstHouse);
    page.repaintNow();
    save(page, out + QStringLiteral("/numbers.png"));
    gis->setZoom(gis->levelToZoom(20));
    gis->setCenter(firstHouse);
    page.repaintNow();
    save(page, out + QStringLiteral("/streets.png"));
    gis->setZoom(gis->levelToZoom(25));
    gis->setCenter(firstHouse);
    page.repaintNow();

    // A building callout.
    const QPoint click = gis->mapToScreen(firstHouse).toPoint();
    QTest::mouseClick(gis, Qt::LeftButton, Qt::NoModifier, click);
    save(page, out + QStringLiteral("/callout.png"));

    // A street marker with its balloon (the search shows the whole map first).
    page.clearMapAddresses();
    page.fillStreets(vg::data::readStreetList(base));
    auto* combo = page.findChild<QComboBox*>(QStringLiteral("Streets_Combo"));
    combo->setCurrentIndex(1);
    page.findChild<QToolButton*>(QStringLiteral("Search_On_Map_Button"))->click();
    save(page, out + QStringLiteral("/street_marker.png"));
    gis->setZoom(gis->levelToZoom(8));
    gis->setCenter(page.streetMarker());
    page.repaintNow();
    save(page, out + QStringLiteral("/street_marker_close.png"));
    std::printf("street marker %s at %.1f, %.1f; firm on map: %d\n", page.streetMarkerOn() ? "on" : "off",
                page.streetMarker().x(), page.streetMarker().y(), int(page.firmOnMap()));
    return 0;
}
