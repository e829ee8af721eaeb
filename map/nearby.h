#pragma once

#include "map/buildingfirms.h"

#include <QPointF>
#include <QString>
#include <vector>

namespace vg::data {
class Connection;
}

namespace vg::map {

class VectorLayer;

// The radii the panel offers, in metres; the second is the default.
inline constexpr double nearbyRadii[] = {500, 1000, 3000};
inline constexpr int defaultNearbyRadius = 1;

// A building of the map within the radius: its shape, centre, distance and address.
struct NearbyBuilding {
    int shape = -1;
    QPointF centre;
    double distance = 0;
    QString address; // "ул. Ленина, 12"
};

// The addresses around a building, found in memory from the buildings layer and the
// firms-of-a-building index: what the worker turns into rubrics and firm names.
struct NearbyPlaces {
    QPointF centre;
    double radius = 0;
    std::vector<NearbyBuilding> buildings;
    struct Place {
        AddressAt at;
        int building = 0; // in buildings
    };
    std::vector<Place> places;
    // Addresses whose building the link table puts within the radius but that has no shape on
    // the map: they cannot be measured, so they are not listed, only counted.
    std::vector<AddressAt> unmapped;
};

// The buildings layer's fields a search reads.
struct BuildingFields {
    int number = -1;
    int type = -1;
    int name = -1;
    explicit BuildingFields(const VectorLayer& buildings);
    bool complete() const { return number >= 0 && type >= 0 && name >= 0; }
};

// Straight-line distances on the map's plane (metres), from the centre of the building at
// `centre` to the centres of the others. In memory, over a built index: any thread may ask.
NearbyPlaces findNearbyPlaces(const VectorLayer& buildings, const BuildingFirms& index, QPointF centre,
                              double radius);

// The building of the layer with this key nearest to a point (the key's link point), within
// `reach` metres; -1 when there is none.
int buildingWithKey(const VectorLayer& buildings, const BuildingKey& key, QPointF near, double reach);

// One firm in a rubric's list: at its nearest address within the radius.
struct NearbyFirm {
    qint64 firm = 0;
    QString name;
    int building = 0; // in NearbyPlaces::buildings
    double distance = 0;
};

struct NearbyRubric {
    qint64 id = 0;
    QString name;
    std::vector<NearbyFirm> firms; // nearest first; once named, then by name
    int unmapped = 0;              // firms of the rubric nearby left out: no building on the map
    bool named = false;            // the firms' names are read
};

// The rubrics of the places by the index's rubrics of each address, the most common first
// (then by name), each with its firms, not yet named. In memory.
std::vector<NearbyRubric> groupByRubric(const BuildingFirms& index, const NearbyPlaces& places);

// The names of the rubric's firms from FIRM (in chunks), firms missing there left out, and the
// list in its final order: nearest first, then by name. Throws DbError.
void nameFirms(vg::data::Connection& base, NearbyRubric& rubric);

} // namespace vg::map
