/*
 * Builds and answers an in-memory index from a building to the firms, addresses and rubrics there.
 * build() turns street and house texts into small numbers, sorts the addresses by street, house
 * and firm into entries_, and then attaches map points and rubrics to them. A question goes the
 * other way: keyIdsOf() turns the key's texts into the same numbers, and range() finds their run
 * in entries_. An address is known outside by its position in entries_, which also leads to its
 * rubrics, so that order must not change after the build. The questions that take a BuildingKey on
 * a non-const index build it first if needed.
 */
#include "map/buildingfirms.h"

#include "data/query.h"
#include "data/streetname.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vg::map {

namespace {

constexpr qint64 mapTown = 1; // only addresses of this town get map entries
constexpr int streetWidth = 50;
constexpr int letterWidth = 5;
constexpr int rubricNameWidth = 80;

// Numbers run from 0 without gaps: the first text gets 0, the next new one 1, and a repeated text
// gets its earlier number. The size must be taken before the insert.
quint32 intern(QHash<QString, quint32>& table, const QString& text) {
    const auto it = table.constFind(text);
    if (it != table.constEnd())
        return *it;
    const auto id = quint32(table.size());
    table.insert(text, id);
    return id;
}

} // namespace

BuildingKey buildingKeyOf(const QString& typeStreet, const QString& nameStreet, const QString& number) {
    // The layer splits what the directory writes in one text, "Садовая ул." or "Школьный пер.".
    const vg::data::StreetParts parts = vg::data::normaliseStreet(
        vg::data::stripStreetAbbreviation(nameStreet.trimmed() + u' ' + typeStreet.trimmed()),
        vg::data::StreetUse::FirmAddress);
    // The house number is only trimmed and lowercased here; inner blanks go later, in houseText().
    return {parts.type, parts.name, number.trimmed().toLower()};
}

// "12 а", "12а" and "12А" are one house: the card writes a blank before the letter, the layer
// may not.
QString BuildingFirms::houseText(const QString& number) {
    QString s = number.toLower();
    s.remove(u' ');
    return s;
}

void BuildingFirms::build(vg::data::Connection& base) {
    streets_.clear();
    houses_.clear();
    entries_.clear();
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
            // Streets whose normalised texts agree share one number, so their addresses fall into
            // the same buildings.
            streetOfId.insert(q.integerAt(row, id), intern(streets_, parts.type + u' ' + parts.name));
        }
    }

    vg::data::Query q(base, QStringLiteral("Query_Building_Addresses"));
    q.setSql(QStringLiteral("SELECT ID, FIRM_ID, STREET_ID, BUILDING_NUMBER, BUILDING_CHAR FROM ADDRESS "
                            "WHERE CITY_ID = %1")
                 .arg(mapTown));
    q.run();
    const int address = q.fieldIndex(u"ID"), firm = q.fieldIndex(u"FIRM_ID"), street = q.fieldIndex(u"STREET_ID");
    const int number = q.fieldIndex(u"BUILDING_NUMBER"), letter = q.fieldIndex(u"BUILDING_CHAR");
    // With its address while built: the rubrics belong to it. Kept without, in half the room.
    struct Row {
        quint32 street;
        quint32 house;
        qint64 firm;
        qint64 address;
        // Compares in member order: street, house, firm, address. The first three are the members
        // of Entry in the same order, so entries_ stays sorted once the address is dropped.
        auto operator<=>(const Row&) const = default;
    };
    std::vector<Row> rows;
    rows.reserve(std::size_t(q.rowCount()));
    for (int row = 1; row <= q.rowCount(); ++row) {
        const auto s = streetOfId.constFind(q.integerAt(row, street));
        // The address has a street that is not in STREET or has an empty name there.
        if (s == streetOfId.constEnd())
            continue;
        const QString n = q.textAt(row, number);
        if (n.isEmpty() || n.trimmed() == u"0")
            continue; // the firm list's card stops at the street
        const QString house = vg::data::mapHouseNumber(n, q.textAt(row, letter, letterWidth));
        rows.push_back({*s, intern(houses_, houseText(house)), q.integerAt(row, firm), q.integerAt(row, address)});
    }
    q.close();
    std::sort(rows.begin(), rows.end());
    // Drops only rows equal in all four members. A firm with two addresses in one house keeps two
    // entries, as each has its own rubrics.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    entries_.reserve(rows.size());
    std::vector<qint64> addressOf;
    addressOf.reserve(rows.size());
    for (const Row& r : rows) {
        entries_.push_back({r.street, r.house, r.firm});
        // addressOf[k] is the address ID of entries_[k]; readRubrics() relies on the two staying
        // in step.
        addressOf.push_back(r.address);
    }
    rows = {};
    // Both steps need the finished entries_: readLinks() searches it through range(), and
    // readRubrics() refers to its positions.
    readLinks(base);
    readRubrics(base, addressOf);
    // Set last, so a DbError thrown on the way leaves isBuilt() false.
    built_ = true;
}

// Rubrics belong to addresses: each entry gets the rubrics of its address, so that what is near
// a building is grouped without a statement per search.
void BuildingFirms::readRubrics(vg::data::Connection& base, const std::vector<qint64>& addressOf) {
    QHash<qint64, quint16> numberOf;
    {
        vg::data::Query q(base, QStringLiteral("Query_Building_Rubric_Names"));
        q.setSql(QStringLiteral("SELECT ID, NAME FROM ACTIVITY"));
        q.run();
        // Rubric numbers are stored as quint16, so the list stops at 65535 rubrics; links to a
        // rubric left out are skipped below.
        for (int row = 1; row <= q.rowCount() && rubricIds_.size() < 65535; ++row) {
            const qint64 id = q.integerAt(row, 0);
            // The first row of a repeated ID gives the name.
            if (numberOf.contains(id))
                continue;
            numberOf.insert(id, quint16(rubricIds_.size()));
            rubricIds_.push_back(id);
            rubricNames_.push_back(q.textAt(row, 1, rubricNameWidth));
        }
    }
    std::vector<std::pair<qint64, quint32>> entryOf; // by address
    entryOf.reserve(entries_.size());
    for (std::size_t k = 0; k < entries_.size(); ++k)
        entryOf.emplace_back(addressOf[k], quint32(k));
    std::sort(entryOf.begin(), entryOf.end());
    std::vector<std::pair<quint32, quint16>> pairs; // entry, rubric
    {
        vg::data::Query q(base, QStringLiteral("Query_Building_Rubrics"));
        q.setSql(QStringLiteral("SELECT ADDRESS_ID, ACTIVITY_ID FROM ADDRESS_ACTIVITY"));
        q.run();
        for (int row = 1; row <= q.rowCount(); ++row) {
            const auto r = numberOf.constFind(q.integerAt(row, 1));
            if (r == numberOf.constEnd())
                continue;
            const qint64 address = q.integerAt(row, 0);
            // Entry 0 is the lowest possible second member, so the search lands on the first pair
            // of this address. An address that is not in the index gives a pair of another address
            // or the end, and the loop adds nothing.
            auto it = std::lower_bound(entryOf.begin(), entryOf.end(), std::make_pair(address, quint32(0)));
            for (; it != entryOf.end() && it->first == address; ++it)
                pairs.emplace_back(it->second, *r);
        }
    }
    // Sorting by entry puts the rubrics of one entry side by side, as rubricStart_ needs; a rubric
    // linked twice to an entry counts once.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    // Has one element more than entries_, so that the last entry also has an end. Each count goes
    // one place up and is then summed: for three entries with pairs (0,4), (0,7), (2,1) the counts
    // are 0, 2, 0, 1 and the starts 0, 2, 2, 3. Entry 1 then spans 2 to 2 and has no rubrics.
    rubricStart_.assign(entries_.size() + 1, 0);
    rubricOf_.reserve(pairs.size());
    for (const auto& [entry, rubric] : pairs) {
        ++rubricStart_[entry + 1];
        rubricOf_.push_back(rubric);
    }
    for (std::size_t k = 1; k < rubricStart_.size(); ++k)
        rubricStart_[k] += rubricStart_[k - 1];
}

// Only the buildings that have addresses: a link of any other building leads to nothing.
void BuildingFirms::readLinks(vg::data::Connection& base) {
    vg::data::Query q(base, QStringLiteral("Query_Building_Links"));
    q.setSql(QStringLiteral("SELECT MAP_LINK_TAB.X, MAP_LINK_TAB.Y, MAP_LINK_TAB.NUMBER, MAP_STREET_LINKS.NAME "
                            "FROM MAP_LINK_TAB INNER JOIN MAP_STREET_LINKS "
                            "ON MAP_LINK_TAB.STREET_ID = MAP_STREET_LINKS.ID"));
    q.run();
    for (q.first(); !q.eof(); q.next()) {
        // The link's street name is only trimmed and lowercased, not normalised, and must equal a
        // stored "type name" text to be found.
        const auto s = streets_.constFind(q.text(u"NAME", 0).trimmed().toLower());
        const auto h = houses_.constFind(houseText(q.text(u"NUMBER", 0).trimmed()));
        if (s == streets_.constEnd() || h == houses_.constEnd())
            continue;
        const KeyIds key{*s, *h};
        const auto [from, to] = range(key);
        const double x = q.real(u"X"), y = q.real(u"Y");
        // A known street and a known house need not occur together, so the range is checked too. A
        // point at 0, 0 counts as no point, though one zero coordinate is allowed; a NaN would
        // spoil the sort below.
        if (from != to && std::isfinite(x) && std::isfinite(y) && (x != 0 || y != 0))
            links_.push_back({float(x), float(y), key});
    }
    // linksIn() searches by x and needs this order.
    std::sort(links_.begin(), links_.end(), [](const Link& a, const Link& b) { return a.x < b.x; });
    links_.shrink_to_fit();
}

auto BuildingFirms::range(KeyIds key) const
    -> std::pair<std::vector<Entry>::const_iterator, std::vector<Entry>::const_iterator> {
    // The lowest possible firm ID makes the search stop at the building's first entry. With no
    // such building both ends are equal.
    const Entry from{key.street, key.house, std::numeric_limits<qint64>::min()};
    auto it = std::lower_bound(entries_.begin(), entries_.end(), from);
    auto end = it;
    while (end != entries_.end() && end->street == key.street && end->house == key.house)
        ++end;
    return {it, end};
}

std::optional<BuildingFirms::KeyIds> BuildingFirms::keyIdsOf(const BuildingKey& key) {
    if (!built_)
        build();
    // Without as_const this would call itself instead of the const overload.
    return std::as_const(*this).keyIdsOf(key);
}

// A result means that the street and the house are each known, not that the pair occurs; range()
// is then empty and the lists come back empty.
std::optional<BuildingFirms::KeyIds> BuildingFirms::keyIdsOf(const BuildingKey& key) const {
    const auto s = streets_.constFind(streetText(key));
    const auto h = houses_.constFind(houseText(key.houseNumber));
    if (s == streets_.constEnd() || h == houses_.constEnd())
        return std::nullopt;
    return KeyIds{*s, *h};
}

std::vector<qint64> BuildingFirms::firmsAt(const BuildingKey& key) {
    std::vector<qint64> firms;
    const auto ids = keyIdsOf(key);
    if (!ids)
        return firms;
    const auto [from, to] = range(*ids);
    // Entries of one building are sorted by firm, so comparing with the last firm is enough: 7, 7,
    // 12 gives 7, 12.
    for (auto it = from; it != to; ++it)
        if (firms.empty() || firms.back() != it->firm)
            firms.push_back(it->firm); // a firm with two addresses in the building is one
    return firms;
}

std::vector<AddressAt> BuildingFirms::addressesAt(const BuildingKey& key) {
    const auto ids = keyIdsOf(key);
    return ids ? addressesAt(*ids) : std::vector<AddressAt>{};
}

std::vector<AddressAt> BuildingFirms::addressesAt(KeyIds key) const {
    std::vector<AddressAt> out;
    const auto [from, to] = range(key);
    for (auto it = from; it != to; ++it)
        out.push_back({it->firm, quint32(it - entries_.begin())});
    return out;
}

std::vector<BuildingFirms::Link> BuildingFirms::linksIn(const QRectF& area) const {
    std::vector<Link> out;
    // The search by x finds the left edge, and the walk ends past the right one; y is tested link
    // by link. Points on the edges count as inside. The rectangle needs left <= right and top <=
    // bottom, or nothing is found.
    auto it = std::lower_bound(links_.begin(), links_.end(), area.left(),
                               [](const Link& l, double x) { return l.x < x; });
    for (; it != links_.end() && it->x <= area.right(); ++it)
        if (it->y >= area.top() && it->y <= area.bottom())
            out.push_back(*it);
    return out;
}

// An estimate that counts capacity rather than size, so reserved but unused room is included.
std::size_t BuildingFirms::memoryBytes() const {
    auto table = [](const QHash<QString, quint32>& t) {
        std::size_t bytes = t.capacity() * (sizeof(QString) + sizeof(quint32) + 8);
        for (auto it = t.begin(); it != t.end(); ++it)
            bytes += std::size_t(it.key().capacity()) * sizeof(QChar) + 16;
        return bytes;
    };
    std::size_t names = 0;
    for (const QString& n : rubricNames_)
        names += std::size_t(n.capacity()) * sizeof(QChar) + sizeof(QString) + 16;
    return entries_.capacity() * sizeof(Entry) + links_.capacity() * sizeof(Link) + table(streets_) + table(houses_)
           + rubricStart_.capacity() * sizeof(quint32) + rubricOf_.capacity() * sizeof(quint16)
           + rubricIds_.capacity() * sizeof(qint64) + names;
}

} // namespace vg::map
