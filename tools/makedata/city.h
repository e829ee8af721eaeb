#pragma once

#include "geometry.h"
#include "rng.h"
#include "streetnames.h"

#include <QString>
#include <vector>

namespace vg::makedata {

// The city plan the map layers and the lookup tables are both written from. Everything is
// in local metres about the central square; `placement` turns it into map coordinates.
struct MapStreet {
    int id = 0; // STREET.ID and MAP_STREET_LINKS.ID
    StreetName name;
    Line line;          // the street's axis, in the direction its numbers rise
    double halfWidth = 0;
    std::vector<Pt> labels;    // points for the "Street_Names" layer, on the street
    std::vector<Pt> labelDirs; // the street's direction at each label, unit length
    Pt searchPoint;            // the street's point of MAP_STREET_NAMES
    int buildings = 0;         // numbered buildings along it
};

struct Building {
    int street = -1; // index into City::streets
    Ring ring;
    Pt centre;
    int number = 0; // 0: an outbuilding without a number
    QString letter; // lower-case suffix ("а"), empty for none
    QString numberText() const { return QString::number(number) + letter; } // "12а", "0"
};

// The highest house number a lane ("пер.") runs to; lanes are a fifth of the streets at most.
constexpr int kLaneHouses = 40;

// What a district of the city is built of.
enum class Zone { None, Centre, Panel, Private, Industrial, Dacha };

struct City {
    Placement placement;
    double angleDegrees = 0; // the plan's turn on the map
    std::vector<MapStreet> streets;
    std::vector<Building> buildings;
    std::vector<Zone> buildingZones; // of each building, for the look of the plan
    struct Road {
        Ring ring;
        int street = -1; // -1 for a paved area without a name, -2 for a driveway in a yard
    };
    std::vector<Road> roads;
    std::vector<Ring> water;
    std::vector<Ring> bridges;
    std::vector<Line> railways;
    std::vector<Ring> forests;
    std::vector<std::vector<Ring>> mask; // pieces of built-up ground: an outline, then its holes
    struct Place {
        Pt at;
        QString label; // on the street names' layer, level
    };
    std::vector<Place> places; // the station
    // Names the map shows zoomed out, where the streets' names are not drawn: the districts,
    // the river, the avenues.
    struct ScaleName {
        Pt at;        // the middle of the text
        Pt dir{1, 0}; // the way the text runs, unit length
        QString label;
        double fromLevel = 0, toLevel = 0; // shown above fromLevel up to toLevel (0: no end)
    };
    std::vector<ScaleName> scaleNames;

    // Text angle of a label at `p` along the plan's direction `dir`, degrees counter-clockwise
    // in (-90, 90].
    double labelRotation(Pt p, Pt dir) const;
};

// Lays out a city with about `buildings` buildings: the more buildings, the more districts.
City planCity(Rng rng, int buildings, bool streetVariants = false);

} // namespace vg::makedata
