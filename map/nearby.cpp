#include "map/nearby.h"

#include "map/buildingfirmspanel.h"
#include "map/labels.h"
#include "map/vectorlayer.h"

#include "data/query.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace vg::map {

namespace {

// A link point inside the radius may belong to a building whose centre lies a little outside:
// that building is on the map, only not near enough. Keys are gathered this far beyond.
constexpr double linkSlack = 250;
// Addresses or IDs written into one statement.
constexpr std::size_t chunkSize = 500;
constexpr int rubricNameWidth = 80;

quint64 packed(BuildingFirms::KeyIds k) { return (quint64(k.street) << 32) | k.house; }

double distanceBetween(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// The IDs are integers read from the database, written out as decimals.
QString idList(const std::vector<qint64>& ids, std::size_t from, std::size_t to) {
    QString list;
    list.reserve(int(to - from) * 8);
    for (std::size_t i = from; i < to; ++i) {
        if (!list.isEmpty())
            list += u',';
        list += QString::number(ids[i]);
    }
    return list;
}

template <typename F> void inChunks(const std::vector<qint64>& ids, F each) {
    for (std::size_t from = 0; from < ids.size(); from += chunkSize)
        each(idList(ids, from, std::min(ids.size(), from + chunkSize)));
}

std::vector<qint64> sortedUnique(std::vector<qint64> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

} // namespace

BuildingFields::BuildingFields(const VectorLayer& buildings)
    : number(buildings.fieldIndex(u"Number")), type(buildings.fieldIndex(u"TypeStreet")),
      name(buildings.fieldIndex(u"NameStreet")) {}

NearbyPlaces findNearbyPlaces(const VectorLayer& layer, BuildingFirms& index, QPointF centre, double radius) {
    NearbyPlaces out;
    out.centre = centre;
    out.radius = radius;
    const BuildingFields f(layer);
    if (!f.complete() || !(radius > 0) || !std::isfinite(centre.x()) || !std::isfinite(centre.y()))
        return out;
    const double reach = radius + linkSlack;
    std::vector<int> ids;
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
        mapped.push_back(packed(*key));
        const QPointF c = layer.shape(id).centroid;
        const double d = distanceBetween(c, centre);
        if (!(d <= radius))
            continue;
        const auto known = buildingOfKey.constFind(packed(*key));
        if (known != buildingOfKey.constEnd()) {
            NearbyBuilding& b = out.buildings[std::size_t(*known)];
            if (d < b.distance)
                b = {id, c, d, b.address};
            continue;
        }
        buildingOfKey.insert(packed(*key), int(out.buildings.size()));
        out.buildings.push_back({id, c, d, type.trimmed() + u' ' + name.trimmed() + QStringLiteral(", ") + number});
        keyOf.push_back(*key);
    }
    for (std::size_t b = 0; b < keyOf.size(); ++b)
        for (const AddressAt& a : index.addressesAt(keyOf[b]))
            out.places.push_back({a, int(b)});

    std::sort(mapped.begin(), mapped.end());
    QSet<quint64> counted;
    for (const BuildingFirms::Link& l : index.linksIn(QRectF(centre - QPointF(radius, radius),
                                                             QSizeF(2 * radius, 2 * radius)))) {
        if (!(distanceBetween(QPointF(l.x, l.y), centre) <= radius))
            continue;
        const quint64 k = packed(l.key);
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

std::vector<NearbyRubric> groupByRubric(vg::data::Connection& base, const NearbyPlaces& places) {
    std::vector<qint64> addresses;
    addresses.reserve(places.places.size() + places.unmapped.size());
    for (const auto& p : places.places)
        addresses.push_back(p.at.address);
    for (const AddressAt& a : places.unmapped)
        addresses.push_back(a.address);
    addresses = sortedUnique(std::move(addresses));

    QHash<qint64, std::vector<qint64>> rubricsOf; // address -> rubrics
    {
        vg::data::Query q(base, QStringLiteral("Query_Near_Rubrics"));
        inChunks(addresses, [&](const QString& list) {
            q.setSql(QStringLiteral("SELECT ADDRESS_ID, ACTIVITY_ID FROM ADDRESS_ACTIVITY WHERE ADDRESS_ID IN (%1)")
                         .arg(list));
            q.run();
            for (int row = 1; row <= q.rowCount(); ++row)
                rubricsOf[q.integerAt(row, 0)].push_back(q.integerAt(row, 1));
            q.close();
        });
    }

    // Each firm once per rubric, at its nearest address there.
    QHash<qint64, QHash<qint64, NearbyFirm>> listed;
    for (const auto& p : places.places) {
        const auto rubrics = rubricsOf.constFind(p.at.address);
        if (rubrics == rubricsOf.constEnd())
            continue;
        const NearbyBuilding& b = places.buildings[std::size_t(p.building)];
        for (const qint64 rubric : *rubrics) {
            auto& firms = listed[rubric];
            const auto it = firms.find(p.at.firm);
            if (it == firms.end() || b.distance < it->distance
                || (b.distance == it->distance && p.at.address < it->address))
                firms.insert(p.at.firm, NearbyFirm{p.at.firm, {}, p.at.address, p.building, b.distance});
        }
    }
    QHash<qint64, QSet<qint64>> unmapped;
    for (const AddressAt& a : places.unmapped)
        for (const qint64 rubric : rubricsOf.value(a.address))
            if (!listed.value(rubric).contains(a.firm))
                unmapped[rubric].insert(a.firm);

    std::vector<qint64> rubricIds, firmIds;
    for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
        rubricIds.push_back(it.key());
        for (const NearbyFirm& f : *it)
            firmIds.push_back(f.firm);
    }
    QHash<qint64, QString> rubricNames, firmNamesById;
    {
        vg::data::Query q(base, QStringLiteral("Query_Near_Rubric_Names"));
        inChunks(sortedUnique(std::move(rubricIds)), [&](const QString& list) {
            q.setSql(QStringLiteral("SELECT ID, NAME FROM ACTIVITY WHERE ID IN (%1)").arg(list));
            q.run();
            for (int row = 1; row <= q.rowCount(); ++row)
                rubricNames.insert(q.integerAt(row, 0), q.textAt(row, 1, rubricNameWidth));
            q.close();
        });
    }
    const std::vector<qint64> firms = sortedUnique(std::move(firmIds));
    for (std::size_t from = 0; from < firms.size(); from += chunkSize) {
        const std::vector<qint64> chunk(firms.begin() + std::ptrdiff_t(from),
                                        firms.begin() + std::ptrdiff_t(std::min(firms.size(), from + chunkSize)));
        for (const NamedFirm& f : firmNames(base, chunk))
            firmNamesById.insert(f.id, f.name);
    }

    std::vector<NearbyRubric> out;
    for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
        const auto name = rubricNames.constFind(it.key());
        if (name == rubricNames.constEnd())
            continue; // a rubric row the directory lacks
        NearbyRubric r{it.key(), *name, {}, int(unmapped.value(it.key()).size())};
        for (NearbyFirm f : *it) {
            const auto n = firmNamesById.constFind(f.firm);
            if (n == firmNamesById.constEnd())
                continue; // an address of a firm the directory lacks
            f.name = *n;
            r.firms.push_back(std::move(f));
        }
        if (r.firms.empty())
            continue;
        std::sort(r.firms.begin(), r.firms.end(), [](const NearbyFirm& a, const NearbyFirm& b) {
            if (a.distance != b.distance)
                return a.distance < b.distance;
            if (a.name != b.name)
                return a.name < b.name;
            return a.firm < b.firm;
        });
        out.push_back(std::move(r));
    }
    std::sort(out.begin(), out.end(), [](const NearbyRubric& a, const NearbyRubric& b) {
        if (a.firms.size() != b.firms.size())
            return a.firms.size() > b.firms.size();
        if (a.name != b.name)
            return a.name < b.name;
        return a.id < b.id;
    });
    return out;
}

} // namespace vg::map
