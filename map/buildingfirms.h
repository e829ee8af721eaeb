#pragma once

#include <QHash>
#include <QString>
#include <vector>

namespace vg::data {
class Connection;
}

namespace vg::map {

// A building as the card's map entries name it: street type and name, house number.
struct BuildingKey {
    QString streetType;
    QString streetName;
    QString houseNumber;
};

// The key of a building of the buildings layer from its fields "TypeStreet", "NameStreet" and
// "Number", normalised as the card normalises a firm's street and house.
BuildingKey buildingKeyOf(const QString& typeStreet, const QString& nameStreet, const QString& number);

// The firms whose addresses of the map's town are at a building: the card's map entry of every
// address, reversed. Built from the directory database on the first question, then kept.
class BuildingFirms {
public:
    explicit BuildingFirms(vg::data::Connection& base) : base_(&base) {}
    // The connection later questions read through (an index built on a worker's own one).
    void setDirectory(vg::data::Connection& base) { base_ = &base; }

    // Firm IDs at the building, each once, in ID order. Throws DbError when the index cannot
    // be read.
    std::vector<qint64> firmsAt(const BuildingKey& key);
    void build() { build(*base_); } // throws DbError
    void build(vg::data::Connection& base);
    bool isBuilt() const { return built_; }

    std::size_t addressCount() const { return entries_.size(); }
    std::size_t memoryBytes() const; // about, for the benchmark

private:
    struct Entry {
        quint32 street;
        quint32 house;
        qint64 firm;
        auto operator<=>(const Entry&) const = default;
    };
    static QString streetText(const BuildingKey& key) { return key.streetType + u' ' + key.streetName; }
    static QString houseText(const QString& number);

    vg::data::Connection* base_;
    bool built_ = false;
    QHash<QString, quint32> streets_;
    QHash<QString, quint32> houses_;
    std::vector<Entry> entries_;
};

} // namespace vg::map
