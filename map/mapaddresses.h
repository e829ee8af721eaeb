#pragma once

#include <QString>
#include <array>

namespace vg::data {
class Connection;
}

namespace vg::map {

// A firm's address as the map looks it up; X = Y = 0 means not located.
struct MapAddress {
    QString streetType;  // at most 10 characters
    QString streetName;  // at most 20
    QString houseNumber; // at most 7
    float x = 0;
    float y = 0;
    bool located() const { return x != 0 || y != 0; }
};

// Map_Addresses / Map_Address_Count: up to 80 entries, numbered from 1.
class MapAddresses {
public:
    static constexpr int capacity = 80;

    int count() const { return count_; }
    const MapAddress& at(int number) const { return entries_[std::size_t(number - 1)]; }
    MapAddress& at(int number) { return entries_[std::size_t(number - 1)]; }

    // Appends an entry (texts cut to their widths); false when all 80 are in use.
    bool add(const QString& type, const QString& name, const QString& houseNumber);
    // Empties the used entries (texts empty, X = Y = 0); the count stays.
    void clearEntries();
    // Empties the used entries and sets the count to 0.
    void reset();

private:
    std::array<MapAddress, capacity> entries_;
    int count_ = 0;
};

// Looks every entry up in MAP_LINK_TAB / MAP_STREET_LINKS and stores the
// coordinates of those found. Returns Firm_On_Map (at least one entry located). Throws DbError.
bool searchAddresses(vg::data::Connection& base, MapAddresses& addresses);

// The street search's point in MAP_STREET_NAMES for a name and type, in either order.
struct StreetPoint {
    bool found = false;
    float x = 0;
    float y = 0;
};
StreetPoint searchStreetPoint(vg::data::Connection& base, const QString& name, const QString& type);

} // namespace vg::map
