/*
 * Holds a fixed-size list of addresses and finds map coordinates in the database. Entries are
 * added first, then searchAddresses runs one query per entry and writes the coordinates back into
 * it. searchStreetPoint works apart from the list and returns its point by value.
 */
#include "map/mapaddresses.h"

#include "data/query.h"
#include "data/textmatch.h"

namespace vg::map {

bool MapAddresses::add(const QString& type, const QString& name, const QString& houseNumber) {
    if (count_ >= capacity)
        return false;
    MapAddress& e = entries_[std::size_t(count_++)];
    // The cut texts are what searchAddresses later compares. Coordinates start at 0, which counts
    // as not located.
    e = MapAddress{type.left(10), name.left(20), houseNumber.left(7), 0, 0};
    return true;
}

void MapAddresses::clearEntries() {
    for (int i = 0; i < count_; ++i)
        entries_[std::size_t(i)] = MapAddress{};
}

void MapAddresses::reset() {
    // Must come before the count is zeroed, since it clears only the entries below the count.
    clearEntries();
    count_ = 0;
}

bool searchAddresses(vg::data::Connection& base, MapAddresses& addresses) {
    vg::data::Query q(base, QStringLiteral("Q_SearchMapAddress"));
    // One row is enough: only the first match is used.
    q.setRowLimit(1);
    q.setSql(QStringList{
        QStringLiteral("SELECT MAP_LINK_TAB.ID AS Id, MAP_LINK_TAB.X AS X, MAP_LINK_TAB.Y AS Y"),
        QStringLiteral("FROM MAP_LINK_TAB INNER JOIN MAP_STREET_LINKS"),
        QStringLiteral("ON MAP_LINK_TAB.STREET_ID = MAP_STREET_LINKS.ID"),
        QStringLiteral("WHERE ") + data::sameText(u"MAP_STREET_LINKS.NAME", u"STREET") + QStringLiteral(" AND ") +
            data::sameText(u"MAP_LINK_TAB.NUMBER", u"NUMBER")});
    bool onMap = false;
    for (int i = 1; i <= addresses.count(); ++i) {
        MapAddress& e = addresses.at(i);
        q.setParam(QStringLiteral("STREET"), e.streetType + u' ' + e.streetName);
        q.setParam(QStringLiteral("NUMBER"), e.houseNumber);
        q.run();
        // An entry without a match keeps the coordinates it had, and the search goes on with the
        // next one.
        if (!q.eof()) {
            onMap = true;
            e.x = float(q.real(u"X"));
            e.y = float(q.real(u"Y"));
        }
        // The same query runs again for the next entry with new parameters, so its result is
        // closed first.
        q.close();
    }
    return onMap;
}

StreetPoint searchStreetPoint(vg::data::Connection& base, const QString& name, const QString& type) {
    vg::data::Query q(base, QStringLiteral("Q_SearchMapAddress"));
    q.setRowLimit(1);
    q.setSql(QStringLiteral("SELECT ID, X, Y FROM MAP_STREET_NAMES WHERE ") + data::sameText(u"Name", u"NAME_TYPE") +
             QStringLiteral(" OR ") + data::sameText(u"Name", u"TYPE_NAME"));
    q.setParam(QStringLiteral("NAME_TYPE"), name + u' ' + type);
    q.setParam(QStringLiteral("TYPE_NAME"), type + u' ' + name);
    q.run();
    StreetPoint out;
    // With no row the default stays: found is false and both coordinates are 0.
    if (!q.eof())
        out = {true, float(q.real(u"X")), float(q.real(u"Y"))};
    q.close();
    return out;
}

} // namespace vg::map
