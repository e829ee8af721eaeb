/*
 * Finds the firms around a point and sorts them into rubrics in three steps. findNearbyPlaces()
 * gathers buildings and their addresses from the layer and the index, groupByRubric() turns these
 * into lists that know firms only by ID, and nameFirms() reads the names from the database. A
 * firm's `building` is a position in NearbyPlaces::buildings, so the lists mean something only
 * beside the places they were made from. buildingWithKey() goes the other way, from an address key
 * to a shape.
 */
#include "map/nearby.h"

#include "map/buildingfirmspanel.h"
#include "map/labels.h"
#include "map/vectorlayer.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace vg::map {

namespace {

// A link point inside the radius may belong to a building whose centre lies a little outside:
// that building is on the map, only not near enough. Keys are gathered this far beyond.
constexpr double linkSlack = 250;
// Firm IDs written into one statement.
constexpr std::size_t chunkSize = 500;

// Street in the high half, house in the low: street 2, house 5 gives 0x200000005. One integer can
// then be sorted and hashed.
quint64 packed(BuildingFirms::KeyIds k) { return (quint64(k.street) << 32) | k.house; }

// std::binary_search compares both ways round, firm with ID and ID with firm, so both overloads
// are needed.
struct FirmOrder {
    bool operator()(const NearbyFirm& a, qint64 b) const { return a.firm < b; }
    bool operator()(qint64 a, const NearbyFirm& b) const { return a < b.firm; }
};

double distanceBetween(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

std::vector<qint64> sortedUnique(std::vector<qint64> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

} // namespace

BuildingFields::BuildingFields(const VectorLayer& buildings)
    : number(buildings.fieldIndex(u"Number")), type(buildings.fieldIndex(u"TypeStreet")),
      name(buildings.fieldIndex(u"NameStreet")) {}

NearbyPlaces findNearbyPlaces(const VectorLayer& layer, const BuildingFirms& index, QPointF centre, double radius) {
    NearbyPlaces out;
    out.centre = centre;
    out.radius = radius;
    const BuildingFields f(layer);
    // Written as !(radius > 0) so that NaN is refused too. The result then has its centre and
    // radius but empty lists.
    if (!index.isBuilt() || !f.complete() || !(radius > 0) || !std::isfinite(centre.x()) || !std::isfinite(centre.y()))
        return out;
    const double reach = radius + linkSlack;
    std::vector<int> ids;
    // The query takes a square, 1500 m wide for a radius of 500; the true distance is tested for
    // each shape below.
    layer.query(QRectF(centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)), ids);
    std::vector<quint64> mapped;         // keys of buildings with a shape near enough to count
    QHash<quint64, int> buildingOfKey;   // a key drawn as several shapes is measured at the nearest
    std::vector<BuildingFirms::KeyIds> keyOf;
    for (const int id : ids) {
        const QString number = layer.fieldAt(id, f.number).trimmed();
        if (number.isEmpty() || isPlaceholderNumber(number))
            continue;
        const QString type = layer.fieldAt(id, f.type), name = layer.fieldAt(id, f.name);
        const auto key = index.keyIdsOf(buildingKeyOf(type, name, number));
        if (!key)
            continue; // no address at this building
        // Noted before the distance test on purpose. With a radius of 500, a building centred 600
        // m away whose link point is at 490 m is not listed, but it must not be counted as missing
        // from the map either.
        mapped.push_back(packed(*key));
        const QPointF c = layer.shape(id).centroid;
        const double d = distanceBetween(c, centre);
        if (!(d <= radius))
            continue;
        const auto known = buildingOfKey.constFind(packed(*key));
        if (known != buildingOfKey.constEnd()) {
            // Another shape of a building already found: shapes at 300 m and then 120 m leave one
            // entry at 120. The entry is replaced in place, so the positions held in buildingOfKey
            // and keyOf stay right.
            NearbyBuilding& b = out.buildings[std::size_t(*known)];
            if (d < b.distance)
                b = {id, c, d, b.address};
            continue;
        }
        buildingOfKey.insert(packed(*key), int(out.buildings.size()));
        out.buildings.push_back({id, c, d, type.trimmed() + u' ' + name.trimmed() + QStringLiteral(", ") + number});
        // Grows in step with out.buildings: keyOf[b] is the key of buildings[b].
        keyOf.push_back(*key);
    }
    // Done after all shapes are merged, so a building drawn as several shapes gives its addresses
    // once.
    for (std::size_t b = 0; b < keyOf.size(); ++b)
        for (const AddressAt& a : index.addressesAt(keyOf[b]))
            out.places.push_back({a, int(b)});

    // Sorted for the binary search below; repeated keys do no harm there.
    std::sort(mapped.begin(), mapped.end());
    QSet<quint64> counted;
    for (const BuildingFirms::Link& l : index.linksIn(QRectF(centre - QPointF(radius, radius),
                                                             QSizeF(2 * radius, 2 * radius)))) {
        // Drops the corners of the square: a link 450 m east and 450 m north is 636 m away,
        // outside a radius of 500.
        if (!(distanceBetween(QPointF(l.x, l.y), centre) <= radius))
            continue;
        const quint64 k = packed(l.key);
        // A key with several link points is counted once.
        if (std::binary_search(mapped.begin(), mapped.end(), k) || counted.contains(k))
            continue;
        counted.insert(k);
        const auto at = index.addressesAt(l.key);
        out.unmapped.insert(out.unmapped.end(), at.begin(), at.end());
    }
    return out;
}

int buildingWithKey(const VectorLayer& layer, const BuildingKey& key, QPointF near, double reach) {
    const BuildingFields f(layer);
    if (!f.complete())
        return -1;
    std::vector<int> ids;
    layer.query(QRectF(near - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)), ids);
    const QString street = key.streetType + u' ' + key.streetName;
    QString house = key.houseNumber.toLower();
    house.remove(u' ');
    int best = -1;
    // Starting at reach with <= below lets a shape exactly that far away count; between equal
    // distances the later one wins.
    double bestDistance = reach;
    for (const int id : ids) {
        const BuildingKey k = buildingKeyOf(layer.fieldAt(id, f.type), layer.fieldAt(id, f.name),
                                            layer.fieldAt(id, f.number));
        QString h = k.houseNumber;
        h.remove(u' ');
        if (k.streetType + u' ' + k.streetName != street || h != house)
            continue;
        const double d = distanceToShape(layer.shape(id), near);
        if (d <= bestDistance) {
            bestDistance = d;
            best = id;
        }
    }
    return best;
}

std::vector<NearbyRubric> groupByRubric(const BuildingFirms& index, const NearbyPlaces& places) {
    // (rubric, firm, distance, entry, building): the first of each rubric and firm is the firm
    // at its nearest address there.
    struct Row {
        quint16 rubric;
        qint64 firm;
        double distance;
        quint32 entry;
        int building;
        // Compares the fields in the order they are declared. The grouping below relies on rubric,
        // then firm, then distance, so the fields must not be reordered.
        auto operator<=>(const Row&) const = default;
    };
    std::vector<Row> rows;
    rows.reserve(places.places.size() * 2);
    for (const auto& p : places.places) {
        const double d = places.buildings[std::size_t(p.building)].distance;
        for (const quint16 r : index.rubricsOf(p.at))
            rows.push_back({r, p.at.firm, d, p.at.entry, p.building});
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::pair<quint16, qint64>> unmapped; // rubric, firm
    for (const AddressAt& a : places.unmapped)
        for (const quint16 r : index.rubricsOf(a))
            unmapped.emplace_back(r, a.firm);
    std::sort(unmapped.begin(), unmapped.end());
    unmapped.erase(std::unique(unmapped.begin(), unmapped.end()), unmapped.end());

    std::vector<NearbyRubric> out;
    // Each turn takes one rubric's run of rows. A rubric whose firms are all unmapped has no rows
    // and so does not appear.
    for (std::size_t i = 0; i < rows.size();) {
        const quint16 r = rows[i].rubric;
        NearbyRubric rubric{index.rubricId(r), index.rubricName(r), {}, 0, false};
        std::size_t end = i;
        // A firm with rows at 120 m and 300 m is added once, at 120, because its nearest row comes
        // first. Testing end == i first also keeps rows[end - 1] from reaching before the run.
        for (; end < rows.size() && rows[end].rubric == r; ++end)
            if (end == i || rows[end].firm != rows[end - 1].firm)
                rubric.firms.push_back({rows[end].firm, {}, rows[end].building, rows[end].distance});
        // Here the firms are still in ID order.
        const auto from = std::lower_bound(unmapped.begin(), unmapped.end(), std::make_pair(r, qint64(0)));
        for (auto it = from; it != unmapped.end() && it->first == r; ++it) {
            const bool listed = std::binary_search(rubric.firms.begin(), rubric.firms.end(), it->second,
                                                   FirmOrder{});
            // A firm already listed at another address is not counted as left out.
            rubric.unmapped += listed ? 0 : 1;
        }
        // Only now may the ID order go: the binary search above depends on it.
        std::sort(rubric.firms.begin(), rubric.firms.end(), [](const NearbyFirm& a, const NearbyFirm& b) {
            return a.distance != b.distance ? a.distance < b.distance : a.firm < b.firm;
        });
        out.push_back(std::move(rubric));
        i = end;
    }
    // The ID settles what size and name leave equal, so the same rubrics come out in the same
    // order each time.
    std::sort(out.begin(), out.end(), [](const NearbyRubric& a, const NearbyRubric& b) {
        if (a.firms.size() != b.firms.size())
            return a.firms.size() > b.firms.size();
        if (a.name != b.name)
            return a.name < b.name;
        return a.id < b.id;
    });
    return out;
}

void nameFirms(vg::data::Connection& base, NearbyRubric& rubric) {
    std::vector<qint64> ids;
    ids.reserve(rubric.firms.size());
    for (const NearbyFirm& f : rubric.firms)
        ids.push_back(f.firm);
    ids = sortedUnique(std::move(ids));
    QHash<qint64, QString> names;
    // 1200 firms are read as 500, 500 and 200.
    for (std::size_t from = 0; from < ids.size(); from += chunkSize) {
        const std::vector<qint64> chunk(ids.begin() + std::ptrdiff_t(from),
                                        ids.begin() + std::ptrdiff_t(std::min(ids.size(), from + chunkSize)));
        // This may throw; up to here the rubric has only been read, so a failure leaves its list
        // whole and unnamed.
        for (const NamedFirm& f : firmNames(base, chunk))
            names.insert(f.id, f.name);
    }
    std::vector<NearbyFirm> named;
    named.reserve(rubric.firms.size());
    for (NearbyFirm& f : rubric.firms) {
        const auto n = names.constFind(f.firm);
        if (n == names.constEnd())
            continue; // an address of a firm the directory lacks
        f.name = *n;
        named.push_back(std::move(f));
    }
    // Firms in one building share a distance, so the names, known only now, decide their order.
    std::sort(named.begin(), named.end(), [](const NearbyFirm& a, const NearbyFirm& b) {
        if (a.distance != b.distance)
            return a.distance < b.distance;
        if (a.name != b.name)
            return a.name < b.name;
        return a.firm < b.firm;
    });
    rubric.firms = std::move(named);
    rubric.named = true;
}

} // namespace vg::map
