// The firms of a building: building the index from the card's map entries reversed (time and
// memory) against a bare read of the same rows with the SQLite API, and the building callout
// with its firms (a click on a building: repaint, balloon, firm names) against a bare lookup
// of the same firms by one statement over the street index.
//   bench_buildingfirms DIR          an installation (vestgrad-makedata DIR --firms N)
//   bench_buildingfirms --firms N    an installation of N firms generated here (default 200000)
#include "map/buildingfirms.h"
#include "map/buildingfirmspanel.h"
#include "map/mappage.h"
#include "map/vectorlayer.h"

#include "data/connection.h"
#include "data/cp1251.h"
#include "data/filenames.h"
#include "data/streetname.h"

#include "support/benchkit.h"
#include "support/exposed.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLayout>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vg::map;

namespace {

double ms(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

long rssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

QString text1251(sqlite3_stmt* s, int column) {
    return vg::data::fromCp1251(QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                                               sqlite3_column_bytes(s, column)));
}

// The same rows and keys by hand, the cheapest way: the SQLite API straight, each street
// normalised once, house texts interned as raw bytes, one sorted vector of 16-byte entries.
std::size_t bareBuild(sqlite3* db) {
    struct Row {
        quint32 street;
        quint32 house;
        qint64 firm;
        auto operator<=>(const Row&) const = default;
    };
    QHash<qint64, quint32> streetOf;
    QHash<QString, quint32> keys;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, NAME FROM STREET", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const QString name = text1251(s, 1).left(50);
        if (name.isEmpty())
            continue;
        const auto p = vg::data::normaliseStreet(vg::data::stripStreetAbbreviation(name),
                                                 vg::data::StreetUse::FirmAddress);
        const QString key = vg::data::mapStreetKey(p);
        const auto it = keys.constFind(key);
        streetOf.insert(sqlite3_column_int64(s, 0), it != keys.constEnd() ? *it : *keys.insert(key, quint32(keys.size())));
    }
    sqlite3_finalize(s);
    QHash<QByteArray, quint32> houses;
    std::vector<Row> rows;
    sqlite3_prepare_v2(db, "SELECT FIRM_ID, STREET_ID, BUILDING_NUMBER, BUILDING_CHAR FROM ADDRESS WHERE CITY_ID = 1",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const auto it = streetOf.constFind(sqlite3_column_int64(s, 1));
        if (it == streetOf.constEnd())
            continue;
        const QByteArrayView house(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)), sqlite3_column_bytes(s, 2));
        if (house.isEmpty() || house == "0")
            continue;
        QByteArray key = house.toByteArray();
        key += QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)), sqlite3_column_bytes(s, 3));
        const auto h = houses.constFind(key);
        const quint32 id = h != houses.constEnd() ? *h : *houses.insert(key, quint32(houses.size()));
        rows.push_back({*it, id, sqlite3_column_int64(s, 0)});
    }
    sqlite3_finalize(s);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows.size();
}

// One building's firms without the index: the streets of its key, then one statement over
// the street index; the letter is compared as the index compares it.
int bareLookup(sqlite3* db, const QList<qint64>& streetIds, const QString& house) {
    if (streetIds.isEmpty())
        return 0;
    QString ids;
    for (const qint64 id : streetIds)
        ids += (ids.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(id);
    QString wanted = house;
    wanted.remove(u' ');
    qsizetype digits = 0;
    while (digits < wanted.size() && wanted[digits].isDigit())
        ++digits;
    if (digits == 0)
        return 0;
    const QByteArray sql = QStringLiteral("SELECT DISTINCT FIRM.ID, FIRM.NAME, ADDRESS.BUILDING_CHAR FROM ADDRESS "
                                          "JOIN FIRM ON FIRM.ID = ADDRESS.FIRM_ID WHERE ADDRESS.STREET_ID IN (%1) "
                                          "AND ADDRESS.CITY_ID = 1 AND ADDRESS.BUILDING_NUMBER = %2 "
                                          "ORDER BY FIRM.NAME")
                               .arg(ids, wanted.left(digits))
                               .toUtf8();
    const QString letter = wanted.mid(digits);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    int n = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (text1251(s, 2).trimmed().toLower().remove(u' ') != letter)
            continue;
        text1251(s, 1);
        ++n;
    }
    sqlite3_finalize(s);
    return n;
}

void click(QWidget* w, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir work;
    const QString dir = vg::bench::installationFor(app.arguments(), work, 200000);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("installation: %s\ncores (nproc): %d\n", qPrintable(dir), QThread::idealThreadCount());

    const QString dataFile = vg::data::findFileNoCase(dir, QStringLiteral("Data.dat"));
    vg::data::Connection base(QStringLiteral("BenchBuildingFirms"));
    base.setEngineFile(vg::data::findFileNoCase(dir, QStringLiteral("Data.dll")));
    base.setDatabaseFile(dataFile);
    sqlite3* bare = nullptr;
    sqlite3_open_v2(dataFile.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr);

    // The index, built fresh three times; memory of the last.
    std::vector<double> builds, bareBuilds;
    std::size_t addresses = 0, bareRows = 0, bytes = 0;
    long rssGrowth = -1;
    for (int run = 0; run < 3; ++run) {
        const long before = rssKb();
        BuildingFirms index(base);
        builds.push_back(ms([&] { index.build(); }));
        if (rssGrowth < 0)
            rssGrowth = rssKb() - before; // the first build: later ones reuse the freed memory
        addresses = index.addressCount();
        bytes = index.memoryBytes();
        bareBuilds.push_back(ms([&] { bareRows = bareBuild(bare); }));
    }
    std::printf("index build: %.1f ms (bare SQLite read and sort %.1f ms, ratio %.2f); %zu addresses "
                "(bare %zu); index %.1f MB, resident growth of the first build %.1f MB\n",
                median(builds), median(bareBuilds), median(builds) / std::max(1e-9, median(bareBuilds)), addresses,
                bareRows, double(bytes) / 1048576, double(rssGrowth) / 1024);

    // The callout: a click on buildings with firms, the index built already.
    MapPage page;
    page.resize(600, 600);
    vg::bench::showExposed(page);
    page.setup(dir);
    page.setDirectory(&base);
    page.layout()->activate();
    GisViewer* gis = page.viewer();
    VectorLayer* houses = gis->layer(QStringLiteral("buildings"));
    BuildingFirms index(base);
    index.build();
    // Street IDs of each street key, for the bare lookup.
    QHash<QString, QList<qint64>> streetIds;
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(bare, "SELECT ID, NAME FROM STREET", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const auto p = vg::data::normaliseStreet(vg::data::stripStreetAbbreviation(text1251(s, 1).left(50)),
                                                     vg::data::StreetUse::FirmAddress);
            streetIds[vg::data::mapStreetKey(p)].append(sqlite3_column_int64(s, 0));
        }
        sqlite3_finalize(s);
    }
    std::vector<int> withFirms;
    const int number = houses->fieldIndex(u"Number"), type = houses->fieldIndex(u"TypeStreet"),
              name = houses->fieldIndex(u"NameStreet");
    for (int i = 0; i < houses->shapeCount() && withFirms.size() < 60; i += 7) {
        const BuildingKey k = buildingKeyOf(houses->fieldAt(i, type), houses->fieldAt(i, name), houses->fieldAt(i, number));
        if (!index.firmsAt(k).empty())
            withFirms.push_back(i);
    }
    // The first click builds the page's own index.
    std::vector<double> callouts, lookups, bareLookups;
    int mostNames = 0;
    bool first = true;
    double firstClick = 0;
    auto* panel = page.findChild<BuildingFirmsPanel*>(QStringLiteral("Building_Firms"));
    for (const int i : withFirms) {
        const QPointF centre = houses->shape(i).bounds.center();
        gis->setView(gis->levelToZoom(MapPage::streetLevel), centre);
        gis->repaintNow(); // the map picture itself is not the callout's cost
        const QPoint at = gis->mapToScreen(centre).toPoint();
        const double t = ms([&] { click(gis, at); });
        (first ? firstClick : callouts.emplace_back()) = t;
        first = false;
        mostNames = std::max(mostNames, panel ? int(panel->count()) : 0);
        const BuildingKey k = buildingKeyOf(houses->fieldAt(i, type), houses->fieldAt(i, name), houses->fieldAt(i, number));
        lookups.push_back(ms([&] { firmNames(base, index.firmsAt(k)); }));
        bareLookups.push_back(ms([&] {
            bareLookup(bare, streetIds.value(k.streetType + u' ' + k.streetName), k.houseNumber);
        }));
    }
    std::printf("callout with firms: %zu buildings, median %.2f ms, slowest %.2f ms (first click, building "
                "the index: %.1f ms); up to %d lines\n",
                callouts.size(), median(callouts),
                callouts.empty() ? 0.0 : *std::max_element(callouts.begin(), callouts.end()), firstClick,
                mostNames);
    std::printf("firm lookup alone: %.3f ms (bare statement over the street index %.3f ms, ratio %.2f)\n",
                median(lookups), median(bareLookups), median(lookups) / std::max(1e-9, median(bareLookups)));

    // As the program runs it: the map page shown with its directory set builds the index on a
    // worker; the user's first click a moment later finds it ready.
    if (!withFirms.empty()) {
        MapPage shown;
        shown.resize(600, 600);
        shown.setup(dir);
        shown.setDirectory(&base);
        shown.show();
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        GisViewer* g = shown.viewer();
        const QPointF centre = g->layer(QStringLiteral("buildings"))->shape(withFirms.front()).bounds.center();
        g->setView(g->levelToZoom(MapPage::streetLevel), centre);
        g->repaintNow();
        const double t = ms([&] { click(g, g->mapToScreen(centre).toPoint()); });
        std::printf("first click 3 s after the map was shown (index built on a worker meanwhile): %.2f ms\n", t);
    }
    sqlite3_close(bare);
    return 0;
}
