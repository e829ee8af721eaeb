#pragma once

#include "connection.h"

#include <QString>
#include <vector>

namespace vg::data {

// One entry of the street lists (the search dialog's and the map's street box): the streets
// that carry at least one address, by name, once per town they appear in.
struct StreetEntry {
    qint64 id = 0;
    QString text;   // NAME with every "ул." removed, nothing else changed
    qint64 cityId = 0;
};

std::vector<StreetEntry> readStreetList(Connection& base); // throws DbError

// NAME with every "ул." removed (any letter case); blanks around it stay.
QString removeStreetAbbreviation(const QString& name);

} // namespace vg::data
