#include "directory.h"

#include "firmnames.h"
#include "names.h"
#include "rubrics.h"

#include <algorithm>

namespace vg::makedata {
namespace {

using names::Sector;

const char* const kTownStreets[] = {
    "Набережная ул.", "Вокзальная ул.", "Октябрьская ул.", "Первомайская ул.",
    "Партизанская ул.", "Колхозная ул.", "Таёжная ул.", "Клубный пер.", "Больничный пер.",
    "Сопочная ул.", "Рыбацкая ул.", "Ленина ул.", "Советская ул.", "Школьная ул."};

QString digits(Rng& rng, int n) {
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + rng.range(0, 9));
    return s;
}

class Builder {
public:
    Builder(Rng rng, const City& city, const Options& o)
        : rng_(rng), city_(city), o_(o), namer_(o.firms) {}
    Directory build();

private:
    void tables();
    void firm(int index);
    int anyKind();
    void address(Firm& f, int city, bool chain);
    void cityAddress(Address& a);
    void townAddress(Address& a);
    QString phone(int city);
    void rubricsOf(Address& a, const Firm& f);
    void contacts(const Firm& f);
    const QString& any(const QStringList& l) { return l[rng_.range(0, int(l.size()) - 1)]; }

    Rng rng_;
    const City& city_;
    const Options& o_;
    FirmNamer namer_;
    Directory d_;
    std::vector<int> addressable; // buildings with a number
    std::vector<int> childRubrics;
    std::vector<double> rubricWeight; // cumulative, over childRubrics
    std::vector<int> townStreetIds;
    std::vector<int> mapStreetIds; // streets of city 1 that have numbered buildings
    std::vector<int> maxNumber;    // per map street
    int emptyNoteId = 0;
    bool twoLetterWeb = false;
};

void Builder::tables() {
    d_.cities = names::towns();
    d_.phoneNotes = names::phoneRemarks();
    d_.notes = names::firmNotes();
    d_.notes << QString() << QStringLiteral("   "); // notes that say nothing
    emptyNoteId = int(d_.notes.size()) - 1;
    d_.privates = names::ownershipForms();

    const auto& defs = names::rubrics();
    double total = 0;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        Rubric r;
        r.id = int(i) + 1;
        r.name = defs[i].name;
        r.parentId = defs[i].parent < 0 ? 0 : defs[i].parent + 1;
        d_.rubrics.push_back(r);
        if (defs[i].parent >= 0) {
            childRubrics.push_back(int(i));
            // Shops and services outnumber plants, and both outnumber public bodies.
            total += defs[i].sector != Sector::Commercial ? 0.3 : defs[i].small ? 1.3 : 0.8;
            rubricWeight.push_back(total);
        }
    }

    maxNumber.assign(city_.streets.size(), 0);
    for (std::size_t i = 0; i < city_.buildings.size(); ++i) {
        const Building& b = city_.buildings[i];
        if (b.number > 0) {
            addressable.push_back(int(i));
            maxNumber[std::size_t(b.street)] = std::max(maxNumber[std::size_t(b.street)], b.number);
        }
    }
    for (const MapStreet& s : city_.streets) {
        d_.streets.push_back({s.id, s.name.directory});
        if (s.buildings > 0)
            mapStreetIds.push_back(s.id);
    }
    int next = int(city_.streets.size()) + 1;
    for (const char* t : kTownStreets) {
        d_.streets.push_back({next, QString::fromUtf8(t)});
        townStreetIds.push_back(next++);
    }
}

int Builder::anyKind() {
    const double x = rng_.uniform(0, rubricWeight.back());
    const auto it = std::upper_bound(rubricWeight.begin(), rubricWeight.end(), x);
    return childRubrics[std::size_t(
        std::min<std::ptrdiff_t>(it - rubricWeight.begin(), std::ptrdiff_t(childRubrics.size()) - 1))];
}

QString Builder::phone(int cityId) {
    if (rng_.chance(0.15)) {
        const QStringList& m = names::mobileCodes();
        return QStringLiteral("8-%1-%2-%3-%4")
            .arg(m[rng_.range(0, int(m.size()) - 1)], digits(rng_, 3), digits(rng_, 2),
                 digits(rng_, 2));
    }
    const QString code = names::townPhoneCodes()[cityId - 1];
    if (cityId == 1)
        return QStringLiteral("(%1) %2%3-%4-%5")
            .arg(code, QString::number(rng_.range(2, 7)), digits(rng_, 1), digits(rng_, 2),
                 digits(rng_, 2));
    return QStringLiteral("(%1) %2-%3-%4")
        .arg(code, QString::number(rng_.range(2, 6)), digits(rng_, 2), digits(rng_, 2));
}

void Builder::cityAddress(Address& a) {
    const int pick = addressable.empty() ? -1 : rng_.pick(addressable);
    if (pick < 0 || rng_.chance(0.025)) {
        // Only the street: a market, a district, a place without a house number.
        a.streetId = mapStreetIds.empty() ? city_.streets.front().id : rng_.pick(mapStreetIds);
        a.number = 0;
        return;
    }
    const Building& b = city_.buildings[std::size_t(pick)];
    a.streetId = city_.streets[std::size_t(b.street)].id;
    a.number = b.number;
    a.letter = b.letter.toUpper();
}

void Builder::townAddress(Address& a) {
    a.streetId = rng_.chance(0.7) || mapStreetIds.empty() ? rng_.pick(townStreetIds)
                                                          : rng_.pick(mapStreetIds);
    a.number = rng_.chance(0.04) ? 0 : rng_.range(1, 150);
    if (a.number > 0 && rng_.chance(0.05))
        a.letter = QString(QChar(u"АБВ"[rng_.range(0, 2)]));
}

void Builder::rubricsOf(Address& a, const Firm& f) {
    // The firm's own rubric, and now and then one or two that go with its kind: a pharmacy
    // sells medical goods, a car service fits tyres.
    a.firstRubric = int(d_.addressRubrics.size());
    const names::RubricDef& kind = names::rubrics()[std::size_t(f.rubric) - 1];
    std::vector<int> ids{f.rubric};
    const double x = rng_.uniform();
    const int extra = x < 0.55 ? 0 : x < 0.85 ? 1 : 2;
    for (int e = 0; e < extra; ++e) {
        const int id = kind.related.empty() || rng_.chance(0.12) ? kind.parent + 1
                                                                  : rng_.pick(kind.related) + 1;
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    for (int id : ids)
        d_.addressRubrics.push_back({a.id, id, false});
    a.rubricCount = int(ids.size());
}

void Builder::address(Firm& f, int cityId, bool chain) {
    Address a;
    a.id = qint64(d_.addresses.size()) + 1;
    a.firmId = f.id;
    a.cityId = cityId;
    if (cityId == 1)
        cityAddress(a);
    else
        townAddress(a);
    if (rng_.chance(0.22))
        a.office = QString::number(rng_.range(1, 520));
    else if (rng_.chance(0.03))
        a.office = QString::number(rng_.range(1, 40)) + u'А';
    if (rng_.chance(0.09))
        a.note = any(names::addressNotes());
    rubricsOf(a, f);

    a.firstPhone = int(d_.phones.size());
    const double x = rng_.uniform();
    const int phones = chain ? 1 : x < 0.5 ? 1 : x < 0.8 ? 2 : x < 0.95 ? 3 : 4;
    for (int p = 0; p < phones; ++p) {
        Phone ph;
        ph.addressId = a.id;
        ph.name = phone(cityId);
        if (rng_.chance(0.3))
            ph.noteId = rng_.range(1, int(d_.phoneNotes.size()));
        d_.phones.push_back(ph);
    }
    a.phoneCount = phones;
    if (f.addressCount == 0)
        f.firstAddress = int(d_.addresses.size());
    ++f.addressCount;
    d_.addresses.push_back(a);
}

void Builder::contacts(const Firm& f) {
    const QString dom = names::transliterate(f.brand);
    if (dom.isEmpty())
        return;
    const double e = rng_.uniform();
    const int emails = e < 0.47 ? 0 : e < 0.92 ? 1 : 2;
    static const char* const locals[] = {"info", "office", "mail", "sales", "director", "buh"};
    static const char* const hosts[] = {"mail.ru", "yandex.ru", "rambler.ru", "list.ru",
                                        "dvnet.ru"};
    for (int i = 0; i < emails; ++i) {
        QString mail = rng_.chance(0.6)
                           ? QString::fromLatin1(rng_.pick(locals)) + u'@' + dom + QStringLiteral(".ru")
                           : dom + QString::number(rng_.range(1, 2008)) + u'@' +
                                 QString::fromLatin1(rng_.pick(hosts));
        d_.emails.push_back({f.id, mail.left(50)});
    }
    if (!twoLetterWeb && f.id >= 3) {
        twoLetterWeb = true; // an address the card has to complete
        d_.webs.push_back({f.id, QStringLiteral("dv")});
        return;
    }
    if (rng_.chance(0.3)) {
        const double w = rng_.uniform();
        const QString site = dom + (rng_.chance(0.85) ? QStringLiteral(".ru") : QStringLiteral(".com"));
        const QString name = w < 0.4    ? QStringLiteral("www.") + site
                             : w < 0.75 ? QStringLiteral("http://www.") + site
                                        : site;
        d_.webs.push_back({f.id, name.left(50)});
    }
}

void Builder::firm(int index) {
    const auto& defs = names::rubrics();
    Firm f;
    f.id = qint64(index) + 1;
    const bool chain = index == o_.firms / 2;
    // One firm shares its name and trade with an earlier one, as happens.
    const bool namesake = index == o_.firms / 3 && index >= 2 && !chain;
    FirmName named;
    if (chain) {
        f.rubric = 1;
        while (defs[std::size_t(f.rubric) - 1].name != u"АПТЕКИ")
            ++f.rubric;
        named = namer_.chain(rng_, f.rubric - 1, QStringLiteral("АПТЕЧНАЯ СЕТЬ"));
    } else if (namesake) {
        // A firm with a trade name, not a numbered school or a court.
        std::size_t t = std::size_t(rng_.range(0, index / 2));
        while (t + 1 < d_.firms.size() && !d_.firms[t].name.contains(u'"'))
            ++t;
        const Firm& twin = d_.firms[t];
        f.rubric = twin.rubric;
        named = {twin.name, twin.brand, twin.fullName, twin.privateId};
    } else {
        std::optional<FirmName> given;
        int kind = 0;
        for (int tries = 0; tries < 40 && !given; ++tries) {
            kind = anyKind();
            given = namer_.name(rng_, kind);
        }
        if (!given)
            given = namer_.name(rng_, kind, true);
        f.rubric = kind + 1;
        named = *given;
    }
    f.name = named.name;
    f.brand = named.brand;
    f.fullName = named.fullName;
    f.privateId = named.privateId;
    if (rng_.chance(0.13))
        f.fullName.clear();
    if (rng_.chance(0.04))
        f.privateId = 0;
    const double n = rng_.uniform();
    f.noteId = n < 0.35 ? rng_.range(1, emptyNoteId - 1) : n < 0.37 ? emptyNoteId : n < 0.38 ? emptyNoteId + 1 : 0;
    if (rng_.chance(0.25))
        f.note = any(names::reportNotes());

    // Addresses: most firms one, some several in several towns; the chain 81 in the city.
    int count;
    if (chain) {
        count = 81;
    } else {
        const double x = rng_.uniform();
        count = x < 0.8 ? 1 : x < 0.92 ? 2 : x < 0.98 ? rng_.range(3, 4) : rng_.range(5, 10);
    }
    const int towns = int(d_.cities.size());
    for (int k = 0; k < count; ++k) {
        const bool inCity = chain || (k == 0 ? rng_.chance(0.88) : rng_.chance(0.55));
        address(f, inCity ? 1 : rng_.range(2, towns), chain);
    }
    if (chain)
        d_.chainFirmId = f.id;
    d_.firms.push_back(f);
    contacts(d_.firms.back());
}

Directory Builder::build() {
    tables();
    d_.firms.reserve(std::size_t(o_.firms));
    for (int i = 0; i < o_.firms; ++i)
        firm(i);

    // A few addresses of the city whose house the map does not know.
    int wanted = std::min(3, std::max(1, o_.firms / 50));
    for (std::size_t i = 10; i < d_.addresses.size() && wanted > 0; i += 37) {
        Address& a = d_.addresses[i];
        if (a.cityId != 1 || a.number == 0 || a.firmId == d_.chainFirmId)
            continue;
        a.number = maxNumber[std::size_t(a.streetId) - 1] + 101;
        a.letter.clear();
        d_.unmappedAddressIds.push_back(a.id);
        --wanted;
    }
    return std::move(d_);
}

} // namespace

QString Directory::addressLine(const Address& a) const {
    QString line = cities.value(a.cityId - 1);
    if (a.streetId > 0 && a.streetId <= int(streets.size()))
        line += QStringLiteral(", ") + streets[std::size_t(a.streetId) - 1].name;
    if (a.number > 0)
        line += QStringLiteral(", ") + QString::number(a.number) + a.letter;
    return line;
}

Directory buildDirectory(Rng rng, const City& city, const Options& options) {
    return Builder(rng, city, options).build();
}

} // namespace vg::makedata
