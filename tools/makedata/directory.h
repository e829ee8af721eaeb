#pragma once

#include "city.h"
#include "options.h"
#include "rng.h"
#include "text.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vg::makedata {

// The directory database's content before it is written. IDs are the rows' keys. The texts
// of the rows there are millions of are Text, a third of a QString's memory.
struct Firm {
    qint64 id = 0;
    Text name;
    Text brand; // the firm's own word, for addresses and pictures ("АМУР-СТРОЙ")
    Text fullName; // empty: no FIRM_FULL_NAME row
    Text htmlPath; // empty: no extra page
    int privateId = 0;
    int noteId = 0;
    Text note;
    int rubric = 0; // ACTIVITY.ID of the main rubric
    int firstAddress = 0; // index into Directory::addresses
    int addressCount = 0;
};

struct Address {
    qint64 id = 0;
    qint64 firmId = 0;
    int streetId = 0;
    int number = 0;
    Text letter; // BUILDING_CHAR, small letters ("33а")
    Text office;
    Text note;
    int cityId = 1;
    int firstRubric = 0; // index into Directory::addressRubrics
    int rubricCount = 0;
    int firstPhone = 0; // index into Directory::phones
    int phoneCount = 0;
};

struct Phone {
    qint64 addressId = 0;
    Text name;
    int noteId = 0;
};

struct AddressRubric {
    qint64 addressId = 0;
    int activityId = 0;
    bool banner = false;
};

struct FirmText {
    qint64 firmId = 0;
    Text name;
};

struct Rubric {
    int id = 0;
    QString name;
    int parentId = 0;
};

struct Street {
    int id = 0;
    QString name;
};

struct BannerRow {
    int name = 0; // BANNER_NAME
    qint64 addressId = 0;
    int activityId = 0;
    int priority = 1;
};

struct Directory {
    std::vector<Firm> firms;
    std::vector<Address> addresses;
    std::vector<Phone> phones;
    std::vector<AddressRubric> addressRubrics;
    std::vector<FirmText> emails, webs;
    std::vector<Rubric> rubrics;
    std::vector<Street> streets;
    QStringList cities, phoneNotes, notes, privates; // ID = index + 1
    std::vector<BannerRow> banners;
    qint64 chainFirmId = 0;
    QList<qint64> unmappedAddressIds;

    const Rubric& rubric(int id) const { return rubrics[std::size_t(id) - 1]; }
    const Firm& firmOf(const Address& a) const { return firms[std::size_t(a.firmId) - 1]; }
    const Address& addressById(qint64 id) const { return addresses[std::size_t(id) - 1]; }
    // The first phone of an address, or "" when it has none.
    QString firstPhone(const Address& a) const {
        return a.phoneCount ? phones[std::size_t(a.firstPhone)].name.toString() : QString();
    }
    // "Вестград, Ленина ул., 12а" as a reader writes it.
    QString addressLine(const Address& a) const;
};

Directory buildDirectory(Rng rng, const City& city, const Options& options);

// Chooses the banner rows and marks their ADDRESS_ACTIVITY rows.
void planBanners(Rng rng, Directory& d, int rows);

} // namespace vg::makedata
