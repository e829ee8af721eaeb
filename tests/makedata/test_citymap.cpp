// The sample city's plan: districts that differ, streets that run every way, houses numbered
// along their streets, names along every street, a plan that grows with the directory.
#include "tools/makedata/city.h"

#include <QSet>
#include <QtTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace md = vg::makedata;
using md::Pt;
using md::Zone;

namespace {

double length(const md::Line& l) {
    double s = 0;
    for (std::size_t i = 1; i < l.size(); ++i)
        s += std::hypot(l[i].x - l[i - 1].x, l[i].y - l[i - 1].y);
    return s;
}

// Direction of the street at its point nearest to p, unit length.
Pt directionNear(const md::Line& l, Pt p) {
    double best = 1e300;
    Pt dir{1, 0};
    for (std::size_t i = 1; i < l.size(); ++i) {
        const double d = md::distanceToSegment(p, l[i - 1], l[i]);
        if (d < best) {
            best = d;
            const Pt v = l[i] - l[i - 1];
            const double n = std::hypot(v.x, v.y);
            dir = n > 0 ? v * (1 / n) : Pt{1, 0};
        }
    }
    return dir;
}

// Arc length of the point of the street nearest to p.
double positionOn(const md::Line& l, Pt p) {
    double best = 1e300, at = 0, s = 0;
    for (std::size_t i = 1; i < l.size(); ++i) {
        const Pt ab = l[i] - l[i - 1];
        const double len = std::hypot(ab.x, ab.y);
        const double t = len > 0 ? std::clamp(((p.x - l[i - 1].x) * ab.x + (p.y - l[i - 1].y) * ab.y) / (len * len), 0.0, 1.0) : 0;
        const Pt q = l[i - 1] + ab * t;
        const double d = std::hypot(p.x - q.x, p.y - q.y);
        if (d < best) {
            best = d;
            at = s + t * len;
        }
        s += len;
    }
    return at;
}

// Angle between two directions, 0 to 90 degrees.
double apart(Pt a, Pt b) {
    const double c = std::abs(a.x * b.x + a.y * b.y);
    return std::acos(std::min(1.0, c)) * 180 / 3.14159265358979323846;
}

const md::City& city() {
    static const md::City c = md::planCity(md::Rng(2008), 20000);
    return c;
}

} // namespace

class TestCityMap : public QObject {
    Q_OBJECT
private slots:
    void districtsOfEveryKind();
    void streetsRunEveryWay();
    void panelBlocksStandAtAngles();
    void avenuesLinedOnBothSides();
    void lanesFewAndShort();
    void namesAsACityGivesThem();
    void numbersRiseWithoutGaps();
    void everyStreetNamedAlongItsLength();
    void stationNamedOnTheMap();
    void namesOfTheTownSeenWhole();
    void railwayBendsAndWoodsAreRagged();
    void largerDirectoryAddsDistricts();
    void sameSeedSamePlan();
};

void TestCityMap::districtsOfEveryKind() {
    const md::City& c = city();
    QCOMPARE(c.buildingZones.size(), c.buildings.size());
    std::map<Zone, int> count;
    for (Zone z : c.buildingZones)
        ++count[z];
    for (Zone z : {Zone::Centre, Zone::Panel, Zone::Private, Zone::Industrial, Zone::Dacha})
        QVERIFY2(count[z] > 30, qPrintable(QString::number(int(z))));
    // The houses differ by district: long panel blocks, small wooden houses, large sheds.
    std::map<Zone, std::vector<double>> longSide, area;
    for (std::size_t i = 0; i < c.buildings.size(); ++i) {
        const md::Ring& r = c.buildings[i].ring;
        const double a = std::hypot(r[1].x - r[0].x, r[1].y - r[0].y), b = std::hypot(r[2].x - r[1].x, r[2].y - r[1].y);
        longSide[c.buildingZones[i]].push_back(std::max(a, b));
        area[c.buildingZones[i]].push_back(a * b);
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const auto& panel = longSide[Zone::Panel];
    QVERIFY(std::count_if(panel.begin(), panel.end(), [](double l) { return l > 50; }) * 2 > long(panel.size()));
    QVERIFY(median(longSide[Zone::Private]) < 14);
    QVERIFY(median(area[Zone::Industrial]) > 4 * median(area[Zone::Centre]));
    QVERIFY(median(area[Zone::Dacha]) < median(area[Zone::Private]));
}

void TestCityMap::streetsRunEveryWay() {
    // Street length by direction, in bins of 15 degrees: a grid would fill two of them.
    std::array<double, 12> bins{};
    double total = 0;
    for (const md::MapStreet& s : city().streets) {
        for (std::size_t i = 1; i < s.line.size(); ++i) {
            const Pt d = s.line[i] - s.line[i - 1];
            const double len = std::hypot(d.x, d.y);
            double a = std::atan2(d.y, d.x) * 180 / 3.14159265358979323846;
            a = std::fmod(a + 360, 180);
            bins[std::size_t(std::min(11, int(a / 15)))] += len;
            total += len;
        }
    }
    int used = 0;
    for (double b : bins)
        used += b > total * 0.04;
    QVERIFY2(used >= 6, qPrintable(QString::number(used)));
    double most = 0;
    for (double b : bins)
        most = std::max(most, b);
    QVERIFY2(most < total * 0.4, qPrintable(QString::number(most / total))); // a grid holds half in one
}

void TestCityMap::panelBlocksStandAtAngles() {
    // In the microdistricts many blocks are turned from the street they are numbered on.
    const md::City& c = city();
    int panels = 0, turned = 0;
    for (std::size_t i = 0; i < c.buildings.size(); ++i) {
        if (c.buildingZones[i] != Zone::Panel)
            continue;
        const md::Building& b = c.buildings[i];
        const Pt axis = b.ring[1] - b.ring[0];
        const double n = std::hypot(axis.x, axis.y);
        const Pt street = directionNear(c.streets[std::size_t(b.street)].line, b.centre);
        ++panels;
        turned += apart(axis * (1 / n), street) > 20;
    }
    QVERIFY(panels > 100);
    QVERIFY2(turned * 5 > panels, qPrintable(QStringLiteral("%1 of %2").arg(turned).arg(panels)));
}

void TestCityMap::avenuesLinedOnBothSides() {
    const md::City& c = city();
    int avenues = 0;
    for (std::size_t s = 0; s < c.streets.size(); ++s) {
        if (c.streets[s].name.kind != md::StreetKind::Avenue)
            continue;
        ++avenues;
        int odd = 0, even = 0;
        for (const md::Building& b : c.buildings)
            if (b.street == int(s) && b.number > 0)
                (b.number % 2 ? odd : even)++;
        // Houses all along it, not a few: five a kilometre on each side at the least, where
        // blocks of flats a hundred metres long line it.
        const double km = length(c.streets[s].line) / 1000;
        QVERIFY2(odd > 5 * km && even > 5 * km, qPrintable(QStringLiteral("%1 %2 %3 %4").arg(c.streets[s].name.label).arg(odd).arg(even).arg(km)));
    }
    QVERIFY(avenues >= 3);
}

void TestCityMap::lanesFewAndShort() {
    const md::City& c = city();
    std::vector<int> highest(c.streets.size(), 0);
    for (const md::Building& b : c.buildings)
        highest[std::size_t(b.street)] = std::max(highest[std::size_t(b.street)], b.number);
    int lanes = 0, numbered = 0;
    for (std::size_t s = 0; s < c.streets.size(); ++s) {
        const md::StreetName& n = c.streets[s].name;
        if (n.kind != md::StreetKind::Lane)
            continue;
        ++lanes;
        numbered += n.name.front().isDigit();
        QVERIFY2(highest[s] <= md::kLaneHouses, qPrintable(n.directory + u' ' + QString::number(highest[s])));
    }
    QVERIFY2(lanes > 0 && lanes <= int(c.streets.size()) / 5, qPrintable(QString::number(lanes)));
    QVERIFY2(numbered <= lanes / 10, qPrintable(QString::number(numbered)));
}

void TestCityMap::namesAsACityGivesThem() {
    // A person names one street, never an ул., a б-р and a пр. at once; an adjective two at
    // most (Садовая ул. and Садовый пер.).
    const md::City& c = city();
    std::map<QString, int> persons;
    std::map<QString, int> kindsOfRoot;
    int grand = 0;
    for (const md::MapStreet& s : c.streets) {
        const md::StreetName& n = s.name;
        if (n.name.front().isDigit())
            continue;
        const bool person = n.kind == md::StreetKind::Street
                                ? !n.name.endsWith(u"ая") && !n.name.endsWith(u"яя")
                                : n.label.startsWith(n.type + u' ');
        if (person)
            ++persons[n.name];
        else
            ++kindsOfRoot[n.name.left(n.name.size() - 2)];
        if (n.kind == md::StreetKind::Avenue || n.kind == md::StreetKind::Boulevard)
            ++grand;
    }
    for (const auto& [name, streets] : persons)
        QVERIFY2(streets == 1, qPrintable(name));
    for (const auto& [root, streets] : kindsOfRoot)
        QVERIFY2(streets <= 2, qPrintable(root));
    QVERIFY(grand >= 3);
}

void TestCityMap::numbersRiseWithoutGaps() {
    // On each side of a street the numbers run 1, 3, 5 ... or 2, 4, 6 ... in the order the
    // houses stand along it; a lettered house repeats the number before it.
    const md::City& c = city();
    std::map<std::pair<int, int>, std::vector<std::pair<double, int>>> sides;
    for (const md::Building& b : c.buildings)
        if (b.number > 0)
            sides[{b.street, b.number % 2}].push_back({positionOn(c.streets[std::size_t(b.street)].line, b.centre), b.number});
    int checked = 0;
    for (auto& [key, houses] : sides) {
        std::vector<int> numbers;
        for (const auto& h : houses)
            numbers.push_back(h.second);
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        for (std::size_t i = 0; i < numbers.size(); ++i)
            QCOMPARE(numbers[i], int(2 * i) + (key.second ? 1 : 2));
        // Rising along the street: a house well past another has a number no smaller (a
        // house in the yard may stand level with the next one on the street).
        std::sort(houses.begin(), houses.end());
        int pairs = 0, rising = 0;
        for (std::size_t i = 0; i < houses.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (houses[i].first - houses[j].first > 40) {
                    ++pairs;
                    rising += houses[i].second >= houses[j].second;
                }
        QVERIFY2(rising * 20 >= pairs * 19, qPrintable(c.streets[std::size_t(key.first)].name.label));
        ++checked;
    }
    QVERIFY(checked > 100);
}

void TestCityMap::everyStreetNamedAlongItsLength() {
    // At street level a view spans some 600 m: no part of a street is further than 260 m
    // from one of its names.
    for (const md::MapStreet& s : city().streets) {
        QCOMPARE(s.labels.size(), s.labelDirs.size());
        QVERIFY(!s.labels.empty());
        if (s.name.kind == md::StreetKind::Square)
            continue;
        const double len = length(s.line);
        for (double x = 0; x <= len; x += 20) {
            double at = x;
            Pt p = s.line.front();
            for (std::size_t i = 1; i < s.line.size(); ++i) {
                const Pt d = s.line[i] - s.line[i - 1];
                const double seg = std::hypot(d.x, d.y);
                if (at <= seg) {
                    p = s.line[i - 1] + d * (seg > 0 ? at / seg : 0);
                    break;
                }
                at -= seg;
                p = s.line[i];
            }
            double nearest = 1e300;
            for (Pt l : s.labels)
                nearest = std::min(nearest, std::hypot(l.x - p.x, l.y - p.y));
            QVERIFY2(nearest < 260, qPrintable(s.name.label + u' ' + QString::number(x)));
        }
    }
}

void TestCityMap::stationNamedOnTheMap() {
    const md::City& c = city();
    QCOMPARE(c.places.size(), std::size_t(1));
    QCOMPARE(c.places.front().label, QStringLiteral("Вокзал"));
    // Beside the station building, a house on the station square.
    bool station = false;
    for (const md::Building& b : c.buildings)
        station = station || (std::hypot(b.centre.x - c.places.front().at.x, b.centre.y - c.places.front().at.y) < 60 &&
                              c.streets[std::size_t(b.street)].name.kind == md::StreetKind::Square && b.number > 0);
    QVERIFY(station);
    // The round square in the centre is lined with houses too.
    int onSquares = 0;
    for (const md::Building& b : c.buildings)
        onSquares += c.streets[std::size_t(b.street)].name.kind == md::StreetKind::Square && b.number > 0;
    QVERIFY2(onSquares > 3, qPrintable(QString::number(onSquares)));
}

void TestCityMap::namesOfTheTownSeenWhole() {
    const md::City& c = city();
    QSet<QString> districts;
    int river = 0, riverZoomedOut = 0;
    std::map<QString, int> avenues; // label -> names zoomed out
    for (const md::City::ScaleName& n : c.scaleNames) {
        QVERIFY2(std::abs(std::hypot(n.dir.x, n.dir.y) - 1) < 1e-9, qPrintable(n.label));
        if (n.label.endsWith(u" район")) {
            QVERIFY2(!districts.contains(n.label), qPrintable(n.label));
            districts.insert(n.label);
            QVERIFY(n.fromLevel == 0 && n.toLevel > 3 && n.toLevel < 8);
        } else if (n.label == u"р. Быстрая") {
            ++river;
            riverZoomedOut += n.fromLevel == 0;
            QCOMPARE(n.toLevel, 0.0); // named at every scale
        } else {
            ++avenues[n.label];
            QVERIFY2(n.fromLevel == 0 && n.toLevel == 3, qPrintable(n.label)); // then the street's own names
        }
    }
    QVERIFY(districts.contains(QStringLiteral("Центральный район")));
    QVERIFY(districts.contains(QStringLiteral("Железнодорожный район")));
    QVERIFY2(districts.size() >= 4, qPrintable(QString::number(districts.size())));
    QVERIFY(riverZoomedOut >= 2 && river > riverZoomedOut);
    // Each avenue once, and nothing else.
    int avenueStreets = 0;
    for (const md::MapStreet& s : c.streets) {
        if (s.name.kind != md::StreetKind::Avenue)
            continue;
        ++avenueStreets;
        QCOMPARE(avenues[s.name.label], 1);
    }
    QCOMPARE(int(avenues.size()), avenueStreets);
}

void TestCityMap::railwayBendsAndWoodsAreRagged() {
    const md::City& c = city();
    // The main line leaves its straight chord by hundreds of metres and turns.
    const md::Line& rail = c.railways.front();
    const Pt a = rail.front(), b = rail.back();
    double off = 0;
    for (Pt p : rail)
        off = std::max(off, md::distanceToSegment(p, a, b));
    QVERIFY2(off > 300, qPrintable(QString::number(off)));
    auto unit = [](Pt v) { return v * (1 / std::hypot(v.x, v.y)); };
    QVERIFY(apart(unit(rail[1] - rail[0]), unit(rail.back() - rail[rail.size() - 2])) > 10);
    // Woods: neither round nor smooth, the edge turning in and out all round.
    int woods = 0;
    for (const md::Ring& r : c.forests) {
        if (r.size() < 64)
            continue; // a park in the town
        ++woods;
        Pt m{0, 0};
        for (Pt p : r)
            m = m + p * (1.0 / double(r.size()));
        std::vector<double> radius;
        for (Pt p : r)
            radius.push_back(std::hypot(p.x - m.x, p.y - m.y));
        int turns = 0;
        for (std::size_t i = 0; i < radius.size(); ++i) {
            const double prev = radius[(i + radius.size() - 1) % radius.size()], next = radius[(i + 1) % radius.size()];
            turns += (radius[i] > prev && radius[i] > next) || (radius[i] < prev && radius[i] < next);
        }
        const auto [lo, hi] = std::minmax_element(radius.begin(), radius.end());
        QVERIFY2(turns >= 16, qPrintable(QString::number(turns)));
        QVERIFY2(*lo < 0.75 * *hi, qPrintable(QString::number(*lo / *hi)));
    }
    QVERIFY(woods >= 2);
}

void TestCityMap::largerDirectoryAddsDistricts() {
    // Eight times the houses: a larger city of the same grain, not smaller blocks.
    const md::City small = md::planCity(md::Rng(5), 5000), large = md::planCity(md::Rng(5), 40000);
    QCOMPARE(int(small.buildings.size()), 5000);
    QCOMPARE(int(large.buildings.size()), 40000);
    auto extent = [](const md::City& c) {
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (const md::Building& b : c.buildings) {
            x0 = std::min(x0, b.centre.x), x1 = std::max(x1, b.centre.x);
            y0 = std::min(y0, b.centre.y), y1 = std::max(y1, b.centre.y);
        }
        return (x1 - x0) * (y1 - y0);
    };
    const double grows = extent(large) / extent(small);
    QVERIFY2(grows > 3 && grows < 16, qPrintable(QString::number(grows)));
    QVERIFY(large.streets.size() > 3 * small.streets.size());
    // Wooden houses stand as far apart in both.
    auto spacing = [](const md::City& c) {
        std::vector<double> d;
        for (std::size_t i = 0; i < c.buildings.size() && d.size() < 300; ++i) {
            if (c.buildingZones[i] != Zone::Private)
                continue;
            double best = 1e300;
            for (std::size_t j = 0; j < c.buildings.size(); ++j)
                if (j != i && c.buildingZones[j] == Zone::Private)
                    best = std::min(best, std::hypot(c.buildings[j].centre.x - c.buildings[i].centre.x,
                                                     c.buildings[j].centre.y - c.buildings[i].centre.y));
            d.push_back(best);
        }
        std::nth_element(d.begin(), d.begin() + std::ptrdiff_t(d.size() / 2), d.end());
        return d[d.size() / 2];
    };
    const double a = spacing(small), b = spacing(large);
    QVERIFY2(b > a * 0.6 && b < a * 1.6, qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
}

void TestCityMap::sameSeedSamePlan() {
    const md::City a = md::planCity(md::Rng(77), 3000), b = md::planCity(md::Rng(77), 3000);
    const md::City other = md::planCity(md::Rng(78), 3000);
    QCOMPARE(a.buildings.size(), b.buildings.size());
    QCOMPARE(a.streets.size(), b.streets.size());
    for (std::size_t i = 0; i < a.buildings.size(); ++i) {
        QCOMPARE(a.buildings[i].numberText(), b.buildings[i].numberText());
        QCOMPARE(a.buildings[i].centre.x, b.buildings[i].centre.x);
        QCOMPARE(a.buildings[i].centre.y, b.buildings[i].centre.y);
    }
    for (std::size_t i = 0; i < a.streets.size(); ++i)
        QCOMPARE(a.streets[i].name.directory, b.streets[i].name.directory);
    bool differs = other.streets.size() != a.streets.size();
    for (std::size_t i = 0; !differs && i < a.buildings.size(); ++i)
        differs = other.buildings[i].centre.x != a.buildings[i].centre.x;
    QVERIFY(differs);
}

QTEST_GUILESS_MAIN(TestCityMap)
#include "test_citymap.moc"
