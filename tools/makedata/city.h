#pragma once

#include "geometry.h"
#include "rng.h"
#include "streetnames.h"

#include <QString>
#include <vector>

namespace vg::makedata {

// The city plan the map layers and the lookup tables are both written from. Everything is
// in local metres on an axis-parallel grid crossed by a few radial avenues; `placement` turns
// it into map coordinates.
struct MapStreet {
    int id = 0; // STREET.ID and MAP_STREET_LINKS.ID
    StreetName name;
    Pt direction{1, 0}; // of the street in the plan, unit length
    double halfWidth = 0;
    std::vector<Pt> labels; // points for the "Street_Names" layer, on the street
    Pt searchPoint;         // the street's point of MAP_STREET_NAMES
    int buildings = 0;      // numbered buildings along it
};

struct Building {
    int street = -1; // index into City::streets
    Ring ring;
    Pt centre;
    int number = 0; // 0: an outbuilding without a number
    QString letter; // lower-case suffix ("а"), empty for none
    QString numberText() const { return QString::number(number) + letter; } // "12а", "0"
};

struct City {
    Placement placement;
    double angleDegrees = 0; // of the east-west streets
    std::vector<MapStreet> streets;
    std::vector<Building> buildings;
    struct Road {
        Ring ring;
        int street = -1; // -1 for a square's paved area
    };
    std::vector<Road> roads;
    std::vector<Ring> water;
    std::vector<Ring> bridges;
    std::vector<Line> railways;
    std::vector<Ring> forests;
    std::vector<Ring> mask;

    // Text angle of a street's label at `p`, along the bent street, degrees counter-clockwise
    // in (-90, 90].
    double labelRotation(const MapStreet& s, Pt p) const;
};

// Lays out a city with about `buildings` buildings (fewer if the area is full).
City planCity(Rng rng, int buildings, bool streetVariants = false);

} // namespace vg::makedata
