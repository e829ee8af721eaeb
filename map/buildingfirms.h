#pragma once

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>
#include <span>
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

// An address of a building: its firm, and its number in the index (for its rubrics).
struct AddressAt {
    qint64 firm = 0;
    quint32 entry = 0;
};

// The firms whose addresses of the map's town are at a building: the card's map entry of every
// address, reversed, with the rubrics of each address and where the directory's link table puts
// each of those buildings. Built from the directory database on the first question, then kept;
// once built, its const questions may come from any thread.
class BuildingFirms {
public:
    // A building key as numbers of this index; equal numbers, equal keys.
    struct KeyIds {
        quint32 street = 0;
        quint32 house = 0;
        bool operator==(const KeyIds&) const = default;
    };
    // A building with addresses at its point of MAP_LINK_TAB.
    struct Link {
        float x = 0;
        float y = 0;
        KeyIds key;
    };

    explicit BuildingFirms(vg::data::Connection& base) : base_(&base) {}
    // The connection later questions read through (an index built on a worker's own one).
    void setDirectory(vg::data::Connection& base) { base_ = &base; }

    // Firm IDs at the building, each once, in ID order. Throws DbError when the index cannot
    // be read.
    std::vector<qint64> firmsAt(const BuildingKey& key);
    // The addresses at the building, in firm order. Throw DbError as firmsAt().
    std::vector<AddressAt> addressesAt(const BuildingKey& key);
    std::vector<AddressAt> addressesAt(KeyIds key) const; // of a built index
    // None when no address has the key.
    std::optional<KeyIds> keyIdsOf(const BuildingKey& key);
    std::optional<KeyIds> keyIdsOf(const BuildingKey& key) const; // of a built index
    // The linked buildings with addresses whose point lies in the rectangle (of a built index).
    std::vector<Link> linksIn(const QRectF& area) const;

    // The rubrics of an address, as numbers of this index: their ID and name below.
    std::span<const quint16> rubricsOf(const AddressAt& a) const {
        return {rubricOf_.data() + rubricStart_[a.entry], rubricOf_.data() + rubricStart_[a.entry + 1]};
    }
    std::size_t rubricCount() const { return rubricIds_.size(); }
    qint64 rubricId(quint16 r) const { return rubricIds_[r]; }
    const QString& rubricName(quint16 r) const { return rubricNames_[r]; }
    void build() { build(*base_); } // throws DbError
    void build(vg::data::Connection& base);
    bool isBuilt() const { return built_; }

    std::size_t addressCount() const { return entries_.size(); }
    std::size_t linkCount() const { return links_.size(); }
    std::size_t memoryBytes() const; // about, for the benchmark

private:
    struct Entry {
        quint32 street;
        quint32 house;
        qint64 firm;
        auto operator<=>(const Entry&) const = default;
    };
    void readLinks(vg::data::Connection& base);
    void readRubrics(vg::data::Connection& base, const std::vector<qint64>& addressOf);
    std::pair<std::vector<Entry>::const_iterator, std::vector<Entry>::const_iterator> range(KeyIds key) const;
    static QString streetText(const BuildingKey& key) { return key.streetType + u' ' + key.streetName; }
    static QString houseText(const QString& number);

    vg::data::Connection* base_;
    bool built_ = false;
    QHash<QString, quint32> streets_;
    QHash<QString, quint32> houses_;
    std::vector<Entry> entries_;
    std::vector<Link> links_; // by x
    // Rubrics of entry k: rubricOf_[rubricStart_[k] .. rubricStart_[k + 1]).
    std::vector<quint32> rubricStart_;
    std::vector<quint16> rubricOf_;
    std::vector<qint64> rubricIds_;
    std::vector<QString> rubricNames_;
};

} // namespace vg::map
