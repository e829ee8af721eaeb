// What is near a building: the panel's list for a rubric from the buildings layer's tree and
// the firms-of-a-building index (the addresses in the radius found in memory, then the rubrics
// and names of just those), against the bare way: a loop over every building's centre in a
// plain array and one SQL join over the rubric's addresses. Then the map page as the user has
// it: the window answering the window manager's pings (sent from another process) while
// searches run one after another.
//   bench_nearby DIR          an installation (vestgrad-makedata DIR --firms N)
//   bench_nearby --firms N    an installation of N firms generated here (default 200000)
#include "map/buildingfirms.h"
#include "map/mappage.h"
#include "map/mapruler.h"
#include "map/nearby.h"
#include "map/nearbypanel.h"
#include "map/vectorlayer.h"

#include "data/connection.h"
#include "data/cp1251.h"
#include "data/filenames.h"
#include "data/streetname.h"

#include "support/benchkit.h"
#include "support/display.h"
#include "support/exposed.h"
#include "support/wmping.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace vg::map;

namespace {

double now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QString text1251(sqlite3_stmt* s, int column) {
    return vg::data::fromCp1251(QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                                               sqlite3_column_bytes(s, column)));
}

QString houseKey(const QString& street, QString house) {
    house = house.toLower();
    house.remove(u' ');
    return street + u'|' + house;
}

// The bare side's data: every building's centre and key in a plain array, every street's key.
struct Bare {
    struct Building {
        double x, y;
        QString key;
    };
    std::vector<Building> buildings;
    QHash<qint64, QString> streetKey;
};

Bare bareData(const VectorLayer& houses, sqlite3* db) {
    Bare b;
    const BuildingFields f(houses);
    for (int i = 0; i < houses.shapeCount(); ++i) {
        const QString n = houses.fieldAt(i, f.number).trimmed();
        if (n.isEmpty() || n == u"0")
            continue;
        const BuildingKey k = buildingKeyOf(houses.fieldAt(i, f.type), houses.fieldAt(i, f.name), n);
        const QPointF c = houses.shape(i).centroid;
        b.buildings.push_back({c.x(), c.y(), houseKey(k.streetType + u' ' + k.streetName, k.houseNumber)});
    }
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, NAME FROM STREET", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        b.streetKey.insert(sqlite3_column_int64(s, 0),
                           vg::data::mapStreetKey(vg::data::normaliseStreet(
                               vg::data::stripStreetAbbreviation(text1251(s, 1).left(50)),
                               vg::data::StreetUse::FirmAddress)));
    sqlite3_finalize(s);
    return b;
}

// The list of one rubric, the bare way; its number of firms.
std::size_t bareList(const Bare& b, sqlite3* db, QPointF centre, double radius, qint64 rubric) {
    QHash<QString, double> near;
    for (const Bare::Building& h : b.buildings) {
        const double d = std::hypot(h.x - centre.x(), h.y - centre.y());
        if (d <= radius) {
            auto it = near.find(h.key);
            if (it == near.end())
                near.insert(h.key, d);
            else
                *it = std::min(*it, d);
        }
    }
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT ADDRESS.FIRM_ID, ADDRESS.STREET_ID, ADDRESS.BUILDING_NUMBER, ADDRESS.BUILDING_CHAR,"
                       " FIRM.NAME FROM ADDRESS_ACTIVITY JOIN ADDRESS ON ADDRESS.ID = ADDRESS_ACTIVITY.ADDRESS_ID"
                       " JOIN FIRM ON FIRM.ID = ADDRESS.FIRM_ID"
                       " WHERE ADDRESS_ACTIVITY.ACTIVITY_ID = ? AND ADDRESS.CITY_ID = 1",
                       -1, &s, nullptr);
    sqlite3_bind_int64(s, 1, rubric);
    struct Row {
        double distance;
        qint64 firm;
        QString name;
    };
    QHash<qint64, Row> firms;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const auto street = b.streetKey.constFind(sqlite3_column_int64(s, 1));
        const QString n = text1251(s, 2).trimmed();
        if (street == b.streetKey.constEnd() || n.isEmpty() || n == u"0")
            continue;
        const auto d = near.constFind(houseKey(*street, vg::data::mapHouseNumber(n, text1251(s, 3).left(5))));
        if (d == near.constEnd())
            continue;
        const qint64 firm = sqlite3_column_int64(s, 0);
        const auto it = firms.constFind(firm);
        if (it == firms.constEnd() || *d < it->distance)
            firms.insert(firm, {*d, firm, text1251(s, 4).left(100)});
    }
    sqlite3_finalize(s);
    std::vector<Row> list(firms.begin(), firms.end());
    std::sort(list.begin(), list.end(), [](const Row& a, const Row& c) {
        return a.distance != c.distance ? a.distance < c.distance : a.name < c.name;
    });
    return list.size();
}

// The window manager's pings from a process of its own: it answers "max silence" for the span
// between a start and a stop it is sent.
class Pinger {
public:
    Pinger() {
        if (pipe(to_) != 0 || pipe(from_) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            run();
            _exit(0);
        }
    }
    ~Pinger() {
        if (pid_ > 0) {
            command('q');
            waitpid(pid_, nullptr, 0);
        }
    }
    bool ok() const { return pid_ > 0; }
    void watch(uint32_t window) { put(to_[1], &window, sizeof window); }
    void start() { command('s'); }
    double stop() { // the longest wait for an answer since start, in ms; -1 when none came back
        command('e');
        double longest = -1;
        if (read(from_[0], &longest, sizeof longest) != sizeof longest)
            return -1;
        return longest;
    }

private:
    static void put(int fd, const void* data, std::size_t n) {
        if (write(fd, data, n) != ssize_t(n))
            std::perror("bench_nearby: pinger pipe");
    }
    void command(char c) { put(to_[1], &c, 1); }
    void run() {
        uint32_t window = 0;
        if (read(to_[0], &window, sizeof window) != sizeof window)
            return;
        vg::bench::Display d;
        bool measuring = false;
        double longest = -1;
        uint32_t serial = 0;
        for (;;) {
            pollfd p{to_[0], POLLIN, 0};
            if (poll(&p, 1, measuring ? 0 : 20) > 0) {
                char c = 0;
                if (read(to_[0], &c, 1) != 1 || c == 'q')
                    return;
                if (c == 's') {
                    measuring = true;
                    longest = -1;
                } else if (c == 'e') {
                    measuring = false;
                    put(from_[1], &longest, sizeof longest);
                }
            }
            if (!measuring || !d.ok())
                continue;
            const double sent = now();
            d.sendPing(window, ++serial);
            bool answered = false;
            while (!answered && now() - sent < 5000) {
                if (xcb_generic_event_t* e = d.next(20)) {
                    answered = d.pingAnswer(e) == serial;
                    free(e);
                }
            }
            if (answered)
                longest = std::max(longest, now() - sent);
            usleep(1000);
        }
    }
    int to_[2] = {-1, -1};
    int from_[2] = {-1, -1};
    pid_t pid_ = -1;
};

} // namespace

int main(int argc, char** argv) {
    vg::bench::reexecUnderXvfb(argc, argv);
    Pinger pinger; // before any thread: a fork copies only the caller's
    QApplication app(argc, argv);
    QTemporaryDir work;
    const QString dir = vg::bench::installationFor(app.arguments(), work, 200000);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("installation: %s\ncores (nproc): %d\n", qPrintable(dir), QThread::idealThreadCount());

    const QString dataFile = vg::data::findFileNoCase(dir, QStringLiteral("Data.dat"));
    vg::data::Connection base(QStringLiteral("BenchNearby"));
    base.setEngineFile(vg::data::findFileNoCase(dir, QStringLiteral("Data.dll")));
    base.setDatabaseFile(dataFile);
    sqlite3* bare = nullptr;
    sqlite3_open_v2(dataFile.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr);

    MapPage page;
    page.resize(1000, 640);
    page.setup(dir);
    page.setDirectory(&base);
    const VectorLayer* houses = page.viewer()->layer(QStringLiteral("buildings"));
    if (!houses) {
        std::printf("no buildings layer\n");
        return 1;
    }
    BuildingFirms index(base);
    QElapsedTimer t;
    t.start();
    index.build();
    std::printf("index: %zu addresses, %zu linked buildings, %.1f MB, built in %.0f ms; %d buildings on the map\n",
                index.addressCount(), index.linkCount(), double(index.memoryBytes()) / 1048576, vg::bench::ms(t),
                houses->shapeCount());
    const Bare data = bareData(*houses, bare);

    // Origins: buildings with firms spread over the layer.
    std::vector<int> origins;
    {
        const BuildingFields f(*houses);
        std::vector<int> withFirms;
        for (int i = 0; i < houses->shapeCount(); i += 3)
            if (!index.firmsAt(buildingKeyOf(houses->fieldAt(i, f.type), houses->fieldAt(i, f.name),
                                             houses->fieldAt(i, f.number)))
                     .empty())
                withFirms.push_back(i);
        for (std::size_t k = 0; k < 20 && !withFirms.empty(); ++k)
            origins.push_back(withFirms[withFirms.size() * k / 20]);
    }

    double listAtDefault = 0;
    for (const double radius : nearbyRadii) {
        std::vector<double> inMemory;
        std::size_t addresses = 0, rubrics = 0, listed = 0, bareListed = 0;
        std::size_t at = 0, bareAt = 0; // both sides take the origins in the same order
        const auto paired = vg::bench::measurePaired(
            int(origins.size()),
            [&] {
                const QPointF c = houses->shape(origins[at++ % origins.size()]).centroid;
                const double t0 = now();
                const NearbyPlaces places = findNearbyPlaces(*houses, index, c, radius);
                std::vector<NearbyRubric> r = groupByRubric(index, places);
                inMemory.push_back(now() - t0);
                if (!r.empty())
                    nameFirms(base, r.front());
                const double took = now() - t0;
                addresses += places.places.size();
                rubrics += r.size();
                listed += r.empty() ? 0 : r.front().firms.size();
                return took;
            },
            [&] {
                const std::size_t k = bareAt++ % origins.size();
                const QPointF c = houses->shape(origins[k]).centroid;
                // The rubric the panel shows first, known beforehand: the bare side lists only it.
                const auto r = groupByRubric(index, findNearbyPlaces(*houses, index, c, radius));
                const double t0 = now();
                bareListed += r.empty() ? 0 : bareList(data, bare, c, radius, r.front().id);
                return now() - t0;
            });
        const double n = double(std::max<std::size_t>(1, origins.size() + 1));
        std::printf("radius %s: %.0f addresses, %.0f rubrics, %.0f firms in the first rubric (bare %.0f) a search\n",
                    qPrintable(distanceText(radius, 0)), double(addresses) / n, double(rubrics) / n,
                    double(listed) / n, double(bareListed) / n);
        std::printf("  addresses in the radius and their rubrics, in memory: median %.2f ms\n",
                    vg::bench::median(inMemory));
        vg::bench::printPaired("  the panel's list for a rubric", paired);
        if (radius == nearbyRadii[defaultNearbyRadius])
            listAtDefault = paired.ours.median;
    }

    // The page as the user has it: the panel opened around each origin, its list read on the
    // worker, while another process pings the window.
    vg::bench::showExposed(page);
    // As the program runs it: the page's index is built on a worker once the map shows, long
    // before a user asks what is near.
    {
        const double t0 = now();
        while (now() - t0 < 4000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    double longest = -1, firstOpen = -1;
    if (pinger.ok() && page.windowHandle()) {
        pinger.watch(uint32_t(page.winId()));
        GisViewer* gis = page.viewer();
        auto settle = [](double ms) {
            const double s0 = now();
            while (now() - s0 < ms)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        };
        // The machine's own floor: the same spans with the window idle.
        double idle = -1;
        for (int k = 0; k < 20; ++k) {
            settle(150);
            pinger.start();
            settle(80);
            idle = std::max(idle, pinger.stop());
        }
        std::printf("idle map page: longest unanswered ping %.1f ms over 20 spans of 80 ms\n", idle);
        std::vector<double> toList;
        double open = 0;
        bool first = true;
        for (const double radius : nearbyRadii) {
            page.nearbyPanel()->radiusBox()->setCurrentIndex(
                int(std::find(std::begin(nearbyRadii), std::end(nearbyRadii), radius) - std::begin(nearbyRadii)));
            double radiusLongest = -1;
            for (const int origin : origins) {
                // The map moved to the building and drawn first: moving the map is not this work.
                gis->setView(gis->levelToZoom(12), houses->shape(origin).centroid);
                settle(150);
                pinger.start();
                const double t0 = now();
                page.showNearBuilding(origin);
                open = std::max(open, now() - t0);
                while (page.nearbyPanel()->note() == QStringLiteral("Поиск…") && now() - t0 < 10000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                toList.push_back(now() - t0);
                settle(60); // the list and the flags painted
                const double silence = pinger.stop();
                // The first open narrows the map, which is drawn again at its new width.
                (first ? firstOpen : radiusLongest) = std::max(first ? firstOpen : radiusLongest, silence);
                first = false;
            }
            std::printf("radius %s on the map page: longest unanswered ping %.1f ms over %zu searches\n",
                        qPrintable(distanceText(radius, 0)), radiusLongest, origins.size());
            longest = std::max(longest, radiusLongest);
        }
        std::printf("map page: panel opened to its list shown, median %.1f ms; its part on the window's thread at "
                    "most %.1f ms; the first open (the map narrowed and drawn again) %.1f ms without a ping "
                    "answered\n",
                    vg::bench::median(toList), open, firstOpen);
    } else {
        std::printf("map page: no pinger (no X display), the window's silence not measured\n");
    }
    vg::bench::printGoal("nearby: the list for a rubric at 1 km", listAtDefault, "ms", 20, false);
    if (longest >= 0)
        vg::bench::printGoal("nearby: the window answers the ping within", longest, "ms", 16);
    sqlite3_close(bare);
    return 0;
}
