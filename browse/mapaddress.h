#pragma once

#include <QList>
#include <QString>

namespace vg::browse {

// One address of the firm on the card, as the map looks it up: type, one space and name
// give the map street, the house number is compared as written. X = Y = 0: not located.
struct MapAddress {
    QString streetType;  // at most 10 characters
    QString streetName;  // at most 20
    QString houseNumber; // at most 7
    float x = 0;
    float y = 0;
};

using MapAddresses = QList<MapAddress>;

// A card fills at most this many map entries; further addresses are shown but not mapped.
constexpr int kMaxMapAddresses = 80;

} // namespace vg::browse
