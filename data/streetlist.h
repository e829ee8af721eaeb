#pragma once

#include "connection.h"

#include <QString>
#include <functional>
#include <future>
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

// The same read on a worker thread with a read-only connection of its own to base's file
// (base's engine is loaded first, on the calling thread: throws DbError). done runs on the
// worker at the end of the read; the future is ready a moment later.
std::future<std::vector<StreetEntry>> readStreetListLater(Connection& base, std::function<void()> done);

// NAME with every "ул." removed (any letter case); blanks around it stay.
QString removeStreetAbbreviation(const QString& name);

} // namespace vg::data
