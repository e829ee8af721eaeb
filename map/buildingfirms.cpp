/*
 * Answers which firms are at a building, from an index of street, house and firm kept in memory.
 * Building it reads the streets, then the addresses, and replaces the street and house texts with
 * small numbers so that entries sort and compare quickly. A question turns its texts into the same
 * numbers and finds the matching run by binary search. This works only while both sides normalise
 * streets and houses in the same way.
 */
#include "map/buildingfirms.h"

#include "data/query.h"
#include "data/streetname.h"

#include <algorithm>

namespace vg::map {

namespace {

constexpr qint64 mapTown = 1; // only addresses of this town get map entries
constexpr int streetWidth = 50;
constexpr int letterWidth = 5;

// The number is the table size before the insertion, so the third distinct text gets 2. Numbers
// stay unique because entries are never removed singly; build() clears both tables together with
// the entries that use them.
quint32 intern(QHash<QString, quint32>& table, const QString& text) {
    const auto it = table.constFind(text);
    if (it != table.constEnd())
        return *it;
    const auto id = quint32(table.size());
    table.insert(text, id);
    return id;
}

} // namespace

// The joined street text takes the same two calls as STREET.NAME in build(), with the same
// StreetUse. Change both places together, or lookups stop matching.
BuildingKey buildingKeyOf(const QString& typeStreet, const QString& nameStreet, const QString& number) {
    // The layer splits what the directory writes in one text, "Садовая ул." or "Школьный пер.".
    const vg::data::StreetParts parts = vg::data::normaliseStreet(
        vg::data::stripStreetAbbreviation(nameStreet.trimmed() + u' ' + typeStreet.trimmed()),
        vg::data::StreetUse::FirmAddress);
    return {parts.type, parts.name, number.trimmed().toLower()};
}

// "12 а", "12а" and "12А" are one house: the card writes a blank before the letter, the layer
// may not.
QString BuildingFirms::houseText(const QString& number) {
    // "12 А" becomes "12 а" and then "12а". Both the stored houses and the asked one pass through
    // here.
    QString s = number.toLower();
    s.remove(u' ');
    return s;
}

void BuildingFirms::build(vg::data::Connection& base) {
    streets_.clear();
    houses_.clear();
    entries_.clear();
    // Stays false until the last step, so if a query throws midway, the next firmsAt() builds
    // again from the start.
    built_ = false;

    // Each street is normalised once, not once per address.
    QHash<qint64, quint32> streetOfId;
    {
        vg::data::Query q(base, QStringLiteral("Query_Building_Streets"));
        q.setSql(QStringLiteral("SELECT ID, NAME FROM STREET"));
        q.run();
        const int id = q.fieldIndex(u"ID"), name = q.fieldIndex(u"NAME");
        for (int row = 1; row <= q.rowCount(); ++row) {
            const QString text = q.textAt(row, name, streetWidth);
            if (text.isEmpty())
                continue; // the card stops at the town: no map entry
            const vg::data::StreetParts parts = vg::data::normaliseStreet(
                vg::data::stripStreetAbbreviation(text), vg::data::StreetUse::FirmAddress);
            // Streets whose names normalise to the same text share one number, so their firms are
            // listed together although their IDs differ.
            streetOfId.insert(q.integerAt(row, id), intern(streets_, parts.type + u' ' + parts.name));
        }
    }

    vg::data::Query q(base, QStringLiteral("Query_Building_Addresses"));
    q.setSql(QStringLiteral("SELECT FIRM_ID, STREET_ID, BUILDING_NUMBER, BUILDING_CHAR FROM ADDRESS "
                            "WHERE CITY_ID = %1")
                 .arg(mapTown));
    q.run();
    const int firm = q.fieldIndex(u"FIRM_ID"), street = q.fieldIndex(u"STREET_ID");
    const int number = q.fieldIndex(u"BUILDING_NUMBER"), letter = q.fieldIndex(u"BUILDING_CHAR");
    entries_.reserve(std::size_t(q.rowCount()));
    for (int row = 1; row <= q.rowCount(); ++row) {
        // Misses streets with an empty name, left out above, as well as IDs that STREET does not
        // hold.
        const auto s = streetOfId.constFind(q.integerAt(row, street));
        if (s == streetOfId.constEnd())
            continue;
        const QString n = q.textAt(row, number);
        if (n.isEmpty() || n.trimmed() == u"0")
            continue; // the firm list's card stops at the street
        const QString house = vg::data::mapHouseNumber(n, q.textAt(row, letter, letterWidth));
        entries_.push_back({*s, intern(houses_, houseText(house)), q.integerAt(row, firm)});
    }
    // Sorted by street, house, then firm, the field order of Entry. unique() drops only
    // neighbouring equals, so it needs the sort first; a firm with the same address twice keeps
    // one entry.
    std::sort(entries_.begin(), entries_.end());
    entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());
    entries_.shrink_to_fit();
    built_ = true;
}

std::vector<qint64> BuildingFirms::firmsAt(const BuildingKey& key) {
    if (!built_)
        build();
    std::vector<qint64> firms;
    // constFind() adds nothing to the tables, so asking for an unknown street or house leaves the
    // index unchanged and gives an empty list.
    const auto s = streets_.constFind(streetText(key));
    const auto h = houses_.constFind(houseText(key.houseNumber));
    if (s == streets_.constEnd() || h == houses_.constEnd())
        return firms;
    // The smallest possible firm ID makes lower_bound() stop at the first entry of this house.
    // With entries (2,5,7), (2,5,9) and (2,6,1), street 2 and house 5 give firms 7 and 9.
    const Entry from{*s, *h, std::numeric_limits<qint64>::min()};
    for (auto it = std::lower_bound(entries_.begin(), entries_.end(), from);
         it != entries_.end() && it->street == *s && it->house == *h; ++it)
        firms.push_back(it->firm);
    return firms;
}

// Counts capacities rather than sizes, so room reserved but not used is included.
std::size_t BuildingFirms::memoryBytes() const {
    auto table = [](const QHash<QString, quint32>& t) {
        std::size_t bytes = t.capacity() * (sizeof(QString) + sizeof(quint32) + 8);
        for (auto it = t.begin(); it != t.end(); ++it)
            bytes += std::size_t(it.key().capacity()) * sizeof(QChar) + 16;
        return bytes;
    };
    return entries_.capacity() * sizeof(Entry) + table(streets_) + table(houses_);
}

} // namespace vg::map
