#include "directory.h"

#include "firmnames.h"
#include "kinds.h"
#include "names.h"
#include "rubrics.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace vg::makedata {
namespace {

using names::Profile;
using names::Reach;

// Streets of the towns around the city; a name the city has too is the same STREET row.
const char* const kTownStreets[] = {
    "Набережная ул.", "Вокзальная ул.", "Октябрьская ул.", "Первомайская ул.",
    "Партизанская ул.", "Колхозная ул.", "Таёжная ул.", "Клубный пер.", "Больничный пер.",
    "Сопочная ул.", "Рыбацкая ул.", "Ленина ул.", "Советская ул.", "Школьная ул."};

// The bodies of the city: one office each, in the city, under their official names.
struct Official {
    const char* rubric;
    const char* pattern; // see FirmNamer::official
    const char* email;   // local part at the administration's domain; {d} the district
    bool perDistrict;
    int minFirms;        // only a directory at least this large lists it
};
const Official kOfficials[] = {
    {"АДМИНИСТРАЦИЯ", "=АДМИНИСТРАЦИЯ Г. ВЕСТГРАДА@Администрация города Вестграда", "mayor", false, 0},
    {"АДМИНИСТРАЦИЯ", "=ВЕСТГРАДСКАЯ ГОРОДСКАЯ ДУМА@Вестградская городская дума", "duma", false, 0},
    {"АДМИНИСТРАЦИЯ", "АДМИНИСТРАЦИЯ %D РАЙОНА@Администрация %D района г. Вестграда", "{d}", true, 0},
    {"ЗАГСЫ", "=ДВОРЕЦ БРАКОСОЧЕТАНИЙ@Дворец бракосочетаний отдела ЗАГС администрации г. Вестграда", "", false, 0},
    {"ЗАГСЫ",
     "ОТДЕЛ ЗАГС %D РАЙОНА@Отдел записи актов гражданского состояния администрации %D района г. Вестграда",
     "zags-{d}", true, 0},
    {"СОЦИАЛЬНАЯ ЗАЩИТА",
     "=УПРАВЛЕНИЕ СОЦИАЛЬНОЙ ЗАЩИТЫ НАСЕЛЕНИЯ@Управление социальной защиты населения администрации г. Вестграда",
     "soczashita", false, 0},
    {"СОЦИАЛЬНАЯ ЗАЩИТА",
     "ЦЕНТР СОЦИАЛЬНОЙ ПОДДЕРЖКИ НАСЕЛЕНИЯ %D РАЙОНА@Центр социальной поддержки населения %D района г. Вестграда",
     "", true, 600},
    {"НАЛОГОВЫЕ ОРГАНЫ", "=УФНС ПО ВЕСТГРАДСКОМУ КРАЮ@Управление Федеральной налоговой службы по Вестградскому краю",
     "", false, 1000},
    {"НАЛОГОВЫЕ ОРГАНЫ",
     "ИФНС ПО %d РАЙОНУ@Инспекция Федеральной налоговой службы по %d району г. Вестграда", "", true, 0},
    {"ПЕНСИОННЫЙ ФОНД",
     "УПФР ПО %d РАЙОНУ@Управление Пенсионного фонда Российской Федерации по %d району г. Вестграда", "", true, 0},
    {"СУДЫ", "=ВЕСТГРАДСКИЙ КРАЕВОЙ СУД@Вестградский краевой суд", "", false, 1000},
    {"СУДЫ", "=АРБИТРАЖНЫЙ СУД ВЕСТГРАДСКОГО КРАЯ@Арбитражный суд Вестградского края", "", false, 1000},
    {"СУДЫ", "%A РАЙОННЫЙ СУД@%A районный суд г. Вестграда", "", true, 0},
    {"СУДЫ", "=МИРОВОЙ СУДЬЯ СУДЕБНОГО УЧАСТКА №%N@Мировой судья судебного участка №%N %D района г. Вестграда", "",
     true, 0},
    {"СУДЫ", "=МИРОВОЙ СУДЬЯ СУДЕБНОГО УЧАСТКА №%N@Мировой судья судебного участка №%N %D района г. Вестграда", "",
     true, 600},
    {"ПРАВООХРАНИТЕЛЬНЫЕ ОРГАНЫ", "=ПРОКУРАТУРА Г. ВЕСТГРАДА@Прокуратура города Вестграда", "", false, 0},
    {"ПРАВООХРАНИТЕЛЬНЫЕ ОРГАНЫ",
     "=ОГИБДД УВД ПО Г. ВЕСТГРАДУ@Отдел Государственной инспекции безопасности дорожного движения УВД по г. Вестграду",
     "", false, 0},
    {"ПРАВООХРАНИТЕЛЬНЫЕ ОРГАНЫ", "ОВД ПО %d РАЙОНУ@Отдел внутренних дел по %d району г. Вестграда", "", true, 0},
    {"ПРАВООХРАНИТЕЛЬНЫЕ ОРГАНЫ", "ПРОКУРАТУРА %D РАЙОНА@Прокуратура %D района г. Вестграда", "", true, 600},
    {"ЖИЛИЩНО-КОММУНАЛЬНОЕ ХОЗЯЙСТВО",
     "=МУП \"ВОДОКАНАЛ\"@Муниципальное унитарное предприятие «Водоканал» г. Вестграда", "vodokanal", false, 0},
    {"ЖИЛИЩНО-КОММУНАЛЬНОЕ ХОЗЯЙСТВО", "=МУП \"ГОРЭЛЕКТРОСЕТЬ\"@Муниципальное унитарное предприятие «Горэлектросеть»",
     "gorelektroset", false, 0},
    {"ЖИЛИЩНО-КОММУНАЛЬНОЕ ХОЗЯЙСТВО", "=МУП \"ТЕПЛОВЫЕ СЕТИ\"@Муниципальное унитарное предприятие «Тепловые сети»",
     "teploseti", false, 600},
};
const char kCityDomain[] = "admvestgrad.ru";

// Free mail services firms of 2008 kept their mailboxes at.
const char* const kMailHosts[] = {"mail.ru", "yandex.ru", "rambler.ru", "list.ru", "inbox.ru"};

QString digits(Rng& rng, int n) {
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + rng.range(0, 9));
    return s;
}

// The number after "№" in a body's name ("ШКОЛА № 12": 12), empty when none.
QStringView bodyNumber(QStringView name) {
    for (qsizetype at = name.indexOf(u'№'); at >= 0; at = name.indexOf(u'№', at + 1)) {
        qsizetype i = at + 1;
        while (i < name.size() && name[i].isSpace())
            ++i;
        qsizetype end = i;
        while (end < name.size() && name[end].isDigit())
            ++end;
        if (end > i)
            return name.sliced(i, end - i);
    }
    return {};
}

// How many districts of the city a directory of this size covers with its bodies.
int districtCount(int firms) {
    return firms < 600 ? 1 : firms < 2000 ? 3 : firms < 10000 ? 4 : int(names::districts().size());
}

class Builder {
public:
    Builder(Rng rng, const City& city, const Options& o)
        : rng_(rng), kindRng_(rng.fork(101)), city_(city), o_(o), namer_(o.firms) {}
    Directory build();

private:
    void tables();
    void officials();
    void firm(int index);
    void addFirm(Firm f, const FirmName& named);
    int anyKind();
    void planKinds(int firms);
    void addresses(Firm& f, bool chain);
    void address(Firm& f, int city, bool chain);
    void cityAddress(Address& a, const Profile& p, bool body);
    int bodyBuilding();
    void townAddress(Address& a, const Profile& p);
    QString phone(int city, bool mobile);
    static bool isPerson(const Firm& f) { return f.name.startsWith(QStringLiteral("ИП ")); }
    static bool chainTrade(int rubric);
    void rubricsOf(Address& a, const Firm& f);
    void contacts(const Firm& f);
    bool addMail(const Firm& f, const QString& mail);
    bool addWeb(const Firm& f, const QString& web);
    QString domainStem(const Firm& f) const;
    void oddRows();
    int idOf(const QStringList& table, const QString& text) const { return int(table.indexOf(text)) + 1; }
    const QString& any(const QStringList& l) { return l[rng_.range(0, int(l.size()) - 1)]; }
    const Profile& profile(const Firm& f) const { return names::profileOf(f.rubric - 1); }

    Rng rng_;
    // The firms' trades are drawn from a stream of their own: the other draws follow the plan
    // of the town (which houses there are), and the trade mix of a seed stays as it is when
    // the plan changes.
    Rng kindRng_;
    const City& city_;
    const Options& o_;
    FirmNamer namer_;
    Directory d_;
    std::vector<int> addressable; // buildings with a number
    std::vector<int> everyType;   // a building on each type of street, given out first
    std::vector<int> grandBuildings; // on the avenues, squares and boulevards, shuffled
    std::vector<int> mainBuildings;  // on the wide streets, shuffled
    std::vector<int> plainBuildings; // the rest, off the lanes and the station, shuffled
    QSet<int> bodyBuildings;         // given to a body of the city: no other firm there
    QSet<int> takenBuildings;        // with a firm in them
    std::vector<int> kinds;       // rubric indexes firms are drawn from
    std::vector<double> kindWeight; // cumulative, over kinds
    std::vector<quint16> plan_;     // the kind of each firm to come, in the trades' shares
    int firstPlanned_ = 0;          // the index of the firm plan_ starts with
    std::vector<int> townStreetIds;
    std::vector<int> mapStreetIds; // streets of city 1 that have numbered buildings
    std::vector<int> maxNumber;    // per map street
    std::vector<int> cover; // kinds still to be given a firm, the next at the back
    DigestSet phonesUsed; // digests of the numbers given
    std::vector<int> linesOf_;               // per town: numbers of its own format given
    int extensions_ = 0;
    DigestSet mailsUsed, sitesUsed; // digests of the addresses given
    QHash<qint64, QString> officialMail; // firm -> local part at the city's domain
    int emptyNoteId = 0;
};

void Builder::tables() {
    d_.cities = names::towns();
    // Notes and phone remarks: every kind's, each text once.
    for (int r = 0; r < int(names::rubrics().size()); ++r) {
        const Profile& p = names::profileOf(r);
        for (const QString& n : p.notes)
            if (!d_.notes.contains(n))
                d_.notes << n;
        for (const QString& remark : p.remarks)
            if (!d_.phoneNotes.contains(remark))
                d_.phoneNotes << remark;
    }
    if (o_.testRows) {
        d_.notes << QString() << QStringLiteral("   "); // notes that say nothing
        emptyNoteId = int(d_.notes.size()) - 1;
    }
    d_.privates = names::ownershipForms();

    const auto& defs = names::rubrics();
    double total = 0;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        Rubric r;
        r.id = int(i) + 1;
        r.name = defs[i].name;
        r.parentId = defs[i].parent < 0 ? 0 : defs[i].parent + 1;
        d_.rubrics.push_back(r);
        const double w = names::profileOf(int(i)).weight;
        if (defs[i].parent >= 0 && w > 0) {
            kinds.push_back(int(i));
            total += w;
            kindWeight.push_back(total);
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
    // The city's bodies and its hospitals stand on the avenues, the squares and the main
    // streets, each in a building of its own, never in the station; past those, on any street
    // but a lane.
    for (int i : addressable) {
        const MapStreet& s = city_.streets[std::size_t(city_.buildings[std::size_t(i)].street)];
        const StreetKind k = s.name.kind;
        // Nor on a numbered street ("2-я Садовая"): the city's bodies stand on named ones.
        if (k == StreetKind::Lane || k == StreetKind::Highway || s.name.name == u"Привокзальная" ||
            s.name.name.front().isDigit())
            continue;
        const bool grand = k == StreetKind::Avenue || k == StreetKind::Square || k == StreetKind::Boulevard;
        (grand ? grandBuildings : s.halfWidth >= 10 ? mainBuildings : plainBuildings).push_back(i);
    }
    Rng order = rng_.fork(3);
    order.shuffle(grandBuildings);
    order.shuffle(mainBuildings);
    order.shuffle(plainBuildings);
    // Firms stand on every type of street, the lanes and squares too, however few their houses.
    QHash<QString, int> typeBuilding;
    for (int i : addressable) {
        const QString type = city_.streets[std::size_t(city_.buildings[std::size_t(i)].street)].name.directory.section(u' ', -1);
        if (!typeBuilding.contains(type))
            typeBuilding.insert(type, i);
    }
    for (auto it = typeBuilding.cbegin(); it != typeBuilding.cend(); ++it)
        everyType.push_back(it.value());
    std::sort(everyType.begin(), everyType.end());
    QHash<QString, int> byName;
    for (const MapStreet& s : city_.streets) {
        d_.streets.push_back({s.id, s.name.directory});
        byName.insert(s.name.directory, s.id);
        if (s.buildings > 0)
            mapStreetIds.push_back(s.id);
    }
    int next = int(city_.streets.size()) + 1;
    for (const char* t : kTownStreets) {
        const QString name = QString::fromUtf8(t);
        if (byName.contains(name)) {
            townStreetIds.push_back(byName.value(name));
            continue;
        }
        d_.streets.push_back({next, name});
        byName.insert(name, next);
        townStreetIds.push_back(next++);
    }
}

bool Builder::chainTrade(int rubric) {
    static const QSet<QString> trades{QStringLiteral("АПТЕКИ"), QStringLiteral("ПРОДУКТЫ ПИТАНИЯ"),
                                      QStringLiteral("СУПЕРМАРКЕТЫ"), QStringLiteral("ХЛЕБ, КОНДИТЕРСКИЕ ИЗДЕЛИЯ"),
                                      QStringLiteral("СОТОВАЯ СВЯЗЬ"), QStringLiteral("БАНКИ"),
                                      QStringLiteral("АВТОЗАПРАВОЧНЫЕ СТАНЦИИ"), QStringLiteral("ОПТИКА")};
    return trades.contains(names::rubrics()[std::size_t(rubric) - 1].name);
}

void Builder::planKinds(int firms) {
    // Each trade gets its share of the firms to the firm, not by chance draws: a directory's
    // proportions do not swing with the seed or with how names happen to be drawn.
    const double total = kindWeight.back();
    std::vector<int> counts(kinds.size());
    std::vector<std::pair<double, std::size_t>> rests;
    int given = 0;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const double quota = firms * (kindWeight[k] - (k == 0 ? 0.0 : kindWeight[k - 1])) / total;
        counts[k] = int(quota);
        given += counts[k];
        rests.emplace_back(quota - counts[k], k);
    }
    std::stable_sort(rests.begin(), rests.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; given < firms && i < rests.size(); ++i, ++given)
        ++counts[rests[i].second];
    plan_.clear();
    plan_.reserve(std::size_t(std::max(firms, 0)));
    for (std::size_t k = 0; k < kinds.size(); ++k)
        plan_.insert(plan_.end(), std::size_t(counts[k]), quint16(kinds[k]));
    Rng order = rng_.fork(5);
    order.shuffle(plan_);
}

int Builder::anyKind() {
    const double x = kindRng_.uniform(0, kindWeight.back());
    const auto it = std::upper_bound(kindWeight.begin(), kindWeight.end(), x);
    return kinds[std::size_t(std::min<std::ptrdiff_t>(it - kindWeight.begin(), std::ptrdiff_t(kinds.size()) - 1))];
}

QString Builder::phone(int cityId, bool mobile) {
    // One number, one line: a number never belongs to two firms or two lines. A town has
    // only so many numbers of its format (600,000 in the city, 50,000 in a town); once they
    // are nearly taken, the line is a mobile one, whose numbers a directory never runs out of.
    // Past all that, an extension of its own makes a number new.
    const int capacity = cityId == 1 ? 600000 : 50000;
    if (linesOf_.size() <= std::size_t(cityId))
        linesOf_.resize(std::size_t(cityId) + 1, 0);
    if (linesOf_[std::size_t(cityId)] >= capacity * 9 / 10)
        mobile = true;
    for (int tries = 0;; ++tries) {
        if (tries == 48)
            mobile = true;
        QString number;
        if (mobile) {
            const QStringList& m = names::mobileCodes();
            number = QStringLiteral("8-%1-%2-%3-%4")
                         .arg(m[rng_.range(0, int(m.size()) - 1)], digits(rng_, 3), digits(rng_, 2),
                              digits(rng_, 2));
        } else {
            const QString code = names::townPhoneCodes()[cityId - 1];
            number = cityId == 1 ? QStringLiteral("(%1) %2%3-%4-%5")
                                       .arg(code, QString::number(rng_.range(2, 7)), digits(rng_, 1),
                                            digits(rng_, 2), digits(rng_, 2))
                                 : QStringLiteral("(%1) %2-%3-%4")
                                       .arg(code, QString::number(rng_.range(2, 6)), digits(rng_, 2),
                                            digits(rng_, 2));
        }
        if (tries >= 96)
            number += QStringLiteral(" доб. %1").arg(++extensions_);
        if (phonesUsed.insert(textDigest(number))) {
            if (!mobile)
                ++linesOf_[std::size_t(cityId)];
            return number;
        }
    }
}

int Builder::bodyBuilding() {
    for (std::vector<int>* pool : {&grandBuildings, &mainBuildings, &plainBuildings}) {
        while (!pool->empty()) {
            const int i = pool->back();
            pool->pop_back();
            if (takenBuildings.contains(i))
                continue;
            bodyBuildings.insert(i);
            return i;
        }
    }
    return -1;
}

void Builder::cityAddress(Address& a, const Profile& p, bool body) {
    int pick = body ? bodyBuilding() : -1;
    if (pick < 0) {
        pick = addressable.empty() ? -1 : rng_.pick(addressable);
        // A body's building is its own; a few draws find another.
        for (int tries = 0; tries < 8 && pick >= 0 && bodyBuildings.contains(pick); ++tries)
            pick = rng_.pick(addressable);
        while (!everyType.empty() && !p.homeless && bodyBuildings.contains(everyType.back()))
            everyType.pop_back();
        if (!everyType.empty() && !p.homeless) {
            pick = everyType.back();
            everyType.pop_back();
        }
    }
    if (pick < 0 || (!body && p.homeless && rng_.chance(0.5))) {
        // Only the street: a market, a farm by the road, a place without a house number.
        a.streetId = mapStreetIds.empty() ? city_.streets.front().id : rng_.pick(mapStreetIds);
        a.number = 0;
        return;
    }
    takenBuildings.insert(pick);
    const Building& b = city_.buildings[std::size_t(pick)];
    a.streetId = city_.streets[std::size_t(b.street)].id;
    a.number = b.number;
    a.letter = b.letter; // as the map and the town write it: "33а"
}

void Builder::townAddress(Address& a, const Profile& p) {
    a.streetId = rng_.pick(townStreetIds);
    a.number = p.homeless && rng_.chance(0.3) ? 0 : rng_.range(1, 90);
    if (a.number > 0 && rng_.chance(0.05))
        a.letter = QString(QChar(u"абв"[rng_.range(0, 2)]));
}

void Builder::rubricsOf(Address& a, const Firm& f) {
    // The firm's own rubric, and now and then one or two that go with its kind: a pharmacy
    // sells medical goods, a car service fits tyres.
    a.firstRubric = int(d_.addressRubrics.size());
    const names::RubricDef& kind = names::rubrics()[std::size_t(f.rubric) - 1];
    const bool single = profile(f).reach == Reach::Single;
    std::vector<int> ids{f.rubric};
    const double x = rng_.uniform();
    const int extra = single ? (x < 0.85 ? 0 : 1) : x < 0.6 ? 0 : x < 0.9 ? 1 : 2;
    for (int e = 0; e < extra; ++e) {
        const int id = kind.related.empty() || rng_.chance(0.12) ? kind.parent + 1
                                                                  : rng_.pick(kind.related) + 1;
        // A trade of a handful of firms (appraisers, solariums) lists only its own.
        const double share = names::profileOf(id - 1).weight;
        if (share > 0 && share < 0.25 && id != kind.parent + 1)
            continue;
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    for (int id : ids)
        d_.addressRubrics.push_back({a.id, id, false});
    a.rubricCount = int(ids.size());
}

void Builder::address(Firm& f, int cityId, bool chain) {
    const Profile& p = profile(f);
    const bool person = isPerson(f);
    Address a;
    a.id = qint64(d_.addresses.size()) + 1;
    a.firmId = f.id;
    a.cityId = cityId;
    if (cityId == 1)
        cityAddress(a, p, officialMail.contains(f.id) || p.key == u"hospital");
    else
        townAddress(a, p);
    // Offices are numbered in the city's office blocks; a town's house has a few rooms.
    // No office blocks in the lanes' wooden houses.
    const bool lane = cityId == 1 && a.streetId <= int(city_.streets.size()) &&
                      city_.streets[std::size_t(a.streetId) - 1].name.kind == StreetKind::Lane;
    if (p.office && a.number > 0 && !lane && rng_.chance(0.45))
        a.office = QString::number(cityId == 1 && rng_.chance(0.4) ? rng_.range(1, 9) * 100 + rng_.range(1, 30)
                                                                    : rng_.range(1, cityId == 1 ? 60 : 20));
    if (!p.addressNotes.isEmpty() && rng_.chance(0.12)) {
        const QString& note = any(p.addressNotes);
        // An office number already tells the floor.
        if (a.office.isEmpty() || !note.contains(QStringLiteral("этаж")))
            a.note = note;
    }
    rubricsOf(a, f);

    a.firstPhone = int(d_.phones.size());
    const double x = rng_.uniform();
    // A large firm has a switchboard of lines; a small one answers one or two.
    const bool large = p.publicBody || p.jointStock || p.reach == Reach::Network || chainTrade(f.rubric);
    int phones = chain ? 1 : p.reach == Reach::Single ? (x < 0.3 ? 1 : x < 0.75 ? 2 : 3)
                 : large ? (x < 0.5 ? 1 : x < 0.8 ? 2 : x < 0.95 ? 3 : 4)
                         : (x < 0.6 ? 1 : 2);
    // A person in business or a farmer answers one or two lines.
    if (person || p.key == u"farm")
        phones = std::min(phones, 2);
    QStringList said; // two lines of one address are not both "приёмная"
    for (int n = 0; n < phones; ++n) {
        Phone ph;
        ph.addressId = a.id;
        const bool mobile = !p.publicBody && rng_.chance(person || p.key == u"farm" ? 0.35 : 0.1);
        ph.name = phone(cityId, mobile);
        // A mobile is somebody's own; the lines of a person's business are its own, unnamed.
        const double remarked = mobile ? 0 : person ? 0.15 : (phones > 1 || rng_.chance(0.3)) ? 0.7 : 0;
        if (!p.remarks.isEmpty() && rng_.chance(remarked)) {
            const QString remark = person ? QStringLiteral("тел./факс") : any(p.remarks);
            if (!said.contains(remark)) {
                said << remark;
                ph.noteId = idOf(d_.phoneNotes, remark);
            }
        }
        d_.phones.push_back(ph);
    }
    a.phoneCount = phones;
    if (f.addressCount == 0)
        f.firstAddress = int(d_.addresses.size());
    ++f.addressCount;
    d_.addresses.push_back(a);
}

void Builder::addresses(Firm& f, bool chain) {
    const Profile& p = profile(f);
    const int towns = int(d_.cities.size());
    int count = 1;
    const double x = rng_.uniform();
    // Shops of most trades are one or a few; the chains are pharmacies, groceries, phone
    // shops, filling stations.
    Reach reach = isPerson(f) ? Reach::Single : p.reach;
    if (reach == Reach::Chain && !chainTrade(f.rubric))
        reach = Reach::Local;
    switch (reach) {
    case Reach::Single:
        // A person in business keeps a shop or two, in one place.
        if (isPerson(f) && x < 0.15)
            count = 2;
        break;
    case Reach::Local:
        count = x < 0.82 ? 1 : x < 0.96 ? 2 : 3;
        break;
    case Reach::Chain:
        count = x < 0.62 ? 1 : x < 0.82 ? 2 : x < 0.96 ? rng_.range(3, 5) : rng_.range(6, 10);
        break;
    case Reach::Network:
        count = x < 0.4 ? 1 : x < 0.7 ? rng_.range(2, 3) : rng_.range(4, 8);
        break;
    }
    if (chain)
        count = 81;
    // A firm's branches stand in the city and in one town at the most: a shop of the city
    // does not open in every town of the region.
    int town = 0;
    for (int k = 0; k < count; ++k) {
        if (!chain && isPerson(f) && k > 0) {
            address(f, d_.addresses.back().cityId, chain); // the second shop in the same town
            continue;
        }
        bool inCity = true;
        if (!chain && p.inTowns)
            inCity = rng_.chance(0.15);
        else if (!chain && isPerson(f))
            inCity = rng_.chance(0.9);
        else if (!chain && p.towns)
            inCity = k == 0 ? rng_.chance(0.92) : rng_.chance(0.6);
        if (!inCity && town == 0)
            town = rng_.range(2, towns);
        address(f, inCity ? 1 : town, chain);
    }
}

// The firm's own word in Latin letters, short enough for an address ("amur-stroy").
// A brand in Latin letters as its firm would register it: the borrowed words in their own
// spelling ("МОБАЙЛ" -> "mobile", "АВТОЛАЙН" -> "avtoline"), the rest transliterated.
static QString domainWords(const QString& brand) {
    static const char* const borrowed[][2] = {
        {"МОБАЙЛ", "mobile"},   {"ЛАЙН", "line"},     {"СИТИ", "city"},       {"ТРЕЙД", "trade"},
        {"СЕРВИС", "service"},  {"ГРУПП", "group"},   {"ДИЗАЙН", "design"},   {"ТЕЛЕКОМ", "telecom"},
        {"МАРКЕТ", "market"},   {"ПЛЮС", "plus"},     {"ЦЕНТР", "center"},    {"СТАЙЛ", "style"},
        {"ТРЕВЕЛ", "travel"},   {"ЛЮКС", "lux"},      {"ТЕХ", "tech"},        {"ФУД", "food"},
        {"ИНВЕСТ", "invest"},   {"ЭКСПРЕСС", "express"}, {"МАСТЕР", "master"}, {"ХАУС", "house"},
        {"ШОП", "shop"},        {"МОТОРС", "motors"}, {"ДЕНТАЛ", "dental"},   {"ТАЙМ", "time"},
        {"СОФТ", "soft"},       {"ЭКСПО", "expo"},    {"ПРИНТ", "print"},     {"МЕДИА", "media"},
        {"ЭКСПЕРТ", "expert"},  {"ЭКСПОРТ", "export"}, {"ИМПОРТ", "import"},  {"КОНСАЛТ", "consult"},
        {"СИСТЕМ", "system"},   {"ЛИЗИНГ", "leasing"}, {"ОФИС", "office"},    {"ЛОГИСТИК", "logistic"},
        {"МЕНЕДЖМЕНТ", "management"}, {"ДЕВЕЛОПМЕНТ", "development"}};
    QString out;
    for (const QStringView w : nameWords(brand)) {
        QString word = names::transliterate(w.toString());
        for (const auto& b : borrowed) {
            const QString ru = QString::fromUtf8(b[0]);
            if (w.endsWith(ru)) {
                word = names::transliterate(w.chopped(ru.size()).toString()) + QLatin1String(b[1]);
                break;
            }
        }
        if (word.isEmpty())
            continue;
        if (!out.isEmpty())
            out += u'-';
        out += word;
    }
    return out;
}

QString Builder::domainStem(const Firm& f) const {
    const QString brand = f.brand; // the views below point into it
    // A numbered body goes by its short name and number: "school12", "ds7", "gkb2".
    if (const QStringView number = bodyNumber(brand); !number.isEmpty()) {
        static const char* const shorts[][2] = {
            {"ДЕТСКИЙ САД", "ds"}, {"ШКОЛА", "school"}, {"ГИМНАЗИЯ", "gymnasium"}, {"ЛИЦЕЙ", "lyceum"},
            {"КЛИНИЧЕСКАЯ БОЛЬНИЦА", "gkb"}, {"БОЛЬНИЦА", "gb"}, {"ДЕТСКАЯ ПОЛИКЛИНИКА", "dgp"},
            {"ПОЛИКЛИНИКА", "gp"}, {"ЖЭУ", "zheu"}, {"УЧИЛИЩЕ", "pu"}};
        for (const auto& s : shorts)
            if (brand.contains(QString::fromUtf8(s[0])))
                return QString::fromLatin1(s[1]) + number.toString();
    }
    QString stem = domainWords(brand);
    if (stem.size() > 18) {
        // A long name goes by its initials, as "ДАЛЬНЕВОСТОЧНАЯ СТРОИТЕЛЬНАЯ КОМПАНИЯ" -> "dsk".
        QString acronym;
        for (const QStringView w : nameWords(brand))
            acronym += names::transliterate(w.left(1).toString());
        stem = acronym.size() >= 2 ? acronym : QString();
    }
    return stem;
}

bool Builder::addMail(const Firm& f, const QString& mail) {
    if (mail.size() > 50 || !mailsUsed.insert(textDigest(mail)))
        return false;
    d_.emails.push_back({f.id, mail});
    return true;
}

bool Builder::addWeb(const Firm& f, const QString& web) {
    if (web.size() > 50)
        return false;
    d_.webs.push_back({f.id, web});
    return true;
}

void Builder::contacts(const Firm& f) {
    const Profile& p = profile(f);
    if (officialMail.contains(f.id)) {
        const QString local = officialMail.value(f.id);
        if (!local.isEmpty())
            addMail(f, local + u'@' + QLatin1String(kCityDomain));
        if (local == u"mayor")
            addWeb(f, QStringLiteral("http://www.") + QLatin1String(kCityDomain));
        return;
    }
    const QString stem = domainStem(f);
    if (stem.isEmpty())
        return;
    // A site of its own: the firm's word and the city's mark, never a short word that is
    // somebody else's site.
    QString site;
    // A person in business seldom kept a site of their own in 2008.
    if (rng_.chance(isPerson(f) ? p.web * 0.15 : p.web)) {
        // A name that tells the city or the region already is its own mark.
        const bool marked = stem.contains(QStringLiteral("vestgrad")) || stem.endsWith(QStringLiteral("-dv")) ||
                            stem.endsWith(QStringLiteral("-vg"));
        QStringList candidates{stem + QStringLiteral("-vg.ru"), stem + QStringLiteral("27.ru"),
                               QStringLiteral("vg-") + stem + QStringLiteral(".ru"), stem + QStringLiteral("-dv.ru")};
        if (marked)
            candidates = {stem + QStringLiteral(".ru"), stem + QStringLiteral("27.ru")};
        // A name of two words is the firm's own as it stands: "kompas-mobile.ru", never
        // "kompas-mobile-vg.ru".
        else if (stem.contains(u'-'))
            candidates = {stem + QStringLiteral(".ru"), QString(stem).remove(u'-') + QStringLiteral(".ru"),
                          QString(stem).remove(u'-') + QStringLiteral("27.ru")};
        for (const QString& candidate : std::as_const(candidates)) {
            if (candidate.size() <= 38 && sitesUsed.insert(textDigest(candidate))) {
                site = candidate;
                break;
            }
        }
        if (!site.isEmpty()) {
            addWeb(f, (rng_.chance(0.6) ? QStringLiteral("www.") : QStringLiteral("http://www.")) + site);
        }
    }
    if (!rng_.chance(std::max(p.email, site.isEmpty() ? 0.0 : 0.9)))
        return;
    static const char* const locals[] = {"info", "office", "mail", "sales", "director", "buh"};
    if (!site.isEmpty()) {
        addMail(f, QString::fromLatin1(rng_.pick(locals)) + u'@' + site);
        if (rng_.chance(0.15))
            addMail(f, QString::fromLatin1(rng_.pick(locals)) + u'@' + site);
        return;
    }
    // A mailbox at a free service, named after the firm.
    // A short word alone is long taken at those services.
    QStringList boxes{stem + QStringLiteral("-vg"), stem + QStringLiteral(".vestgrad"), stem + QStringLiteral("27"),
                      stem + QStringLiteral("_dv")};
    if (stem.back().isDigit()) // "school1227" would read as school 1227
        boxes = {stem + QStringLiteral("_vestgrad"), QStringLiteral("vestgrad-") + stem, stem + QStringLiteral("-vg")};
    if (stem.size() >= 9 || stem.contains(QStringLiteral("vestgrad")))
        boxes.prepend(stem);
    for (const QString& box : std::as_const(boxes)) {
        if (addMail(f, box + u'@' + QString::fromLatin1(rng_.pick(kMailHosts))))
            return;
    }
}

void Builder::addFirm(Firm f, const FirmName& named) {
    const Profile& p = profile(f);
    f.name = named.name;
    f.brand = named.brand;
    f.fullName = named.fullName;
    f.privateId = named.privateId;
    if (p.reach != Reach::Single && rng_.chance(0.1))
        f.fullName.clear();
    if (!p.notes.isEmpty() && rng_.chance(0.4))
        f.noteId = idOf(d_.notes, any(p.notes));
    if (!p.hours.isEmpty() && rng_.chance(0.3))
        f.note = any(p.hours);
    d_.firms.push_back(f);
}

void Builder::officials() {
    const auto& defs = names::rubrics();
    auto rubricIndex = [&](const char* name) {
        for (std::size_t i = 0; i < defs.size(); ++i)
            if (defs[i].name == QString::fromUtf8(name))
                return int(i);
        qFatal("officials: no rubric %s", name);
    };
    const int districts = districtCount(o_.firms);
    for (const Official& o : kOfficials) {
        if (o_.firms < o.minFirms)
            continue;
        for (int k = 0; k < (o.perDistrict ? districts : 1); ++k) {
            Firm f;
            f.id = qint64(d_.firms.size()) + 1;
            f.rubric = rubricIndex(o.rubric) + 1;
            const FirmName named = namer_.official(rng_, f.rubric - 1, QString::fromUtf8(o.pattern), k);
            QString mail = QString::fromUtf8(o.email);
            mail.replace(QStringLiteral("{d}"),
                         names::transliterate(names::districts()[k] + QStringLiteral("ИЙ")).replace(QStringLiteral("iy"), QStringLiteral("y")));
            officialMail.insert(f.id, mail);
            addFirm(f, named);
            address(d_.firms.back(), 1, false);
            contacts(d_.firms.back());
        }
    }
}

void Builder::firm(int index) {
    const auto& defs = names::rubrics();
    Firm f;
    f.id = qint64(d_.firms.size()) + 1;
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
        std::size_t t = std::size_t(rng_.range(0, int(d_.firms.size()) / 2));
        while (t + 1 < d_.firms.size() &&
               (!d_.firms[t].name.contains(u'"') || profile(d_.firms[t]).reach == Reach::Single))
            ++t;
        const Firm& twin = d_.firms[t];
        f.rubric = twin.rubric;
        named = {twin.name, twin.brand, twin.fullName, twin.privateId};
    } else {
        std::optional<FirmName> given;
        int kind = 0;
        if (!cover.empty()) {
            // Test installations list firms under the first rubrics of the list, whatever
            // their share.
            kind = cover.back();
            cover.pop_back();
            given = namer_.name(rng_, kind);
        } else if (const std::size_t slot = std::size_t(index - firstPlanned_); slot < plan_.size()) {
            kind = plan_[slot];
            given = namer_.name(rng_, kind);
        }
        // A kind whose names are all given (the city has so many churches) yields its place.
        for (int tries = 0; tries < 40 && !given; ++tries) {
            kind = anyKind();
            given = namer_.name(rng_, kind);
        }
        if (!given)
            given = namer_.name(rng_, kind, true);
        f.rubric = kind + 1;
        named = *given;
    }
    addFirm(f, named);
    Firm& added = d_.firms.back();
    addresses(added, chain);
    if (chain)
        d_.chainFirmId = added.id;
    contacts(added);
}

void Builder::oddRows() {
    // What the card's edge cases need, in test installations only.
    Firm& a = d_.firms[std::min<std::size_t>(2, d_.firms.size() - 1)];
    d_.webs.push_back({a.id, QStringLiteral("dv")}); // a web address the card has to complete
    for (Firm& f : d_.firms) {
        if (f.id != a.id && !f.brand.isEmpty() && f.id != d_.chainFirmId && f.addressCount > 0) {
            d_.webs.push_back({f.id, names::transliterate(f.brand).left(30) + QStringLiteral(".ru")});
            break;
        }
    }
    int quiet = 0;
    for (std::size_t i = 5; i < d_.firms.size() && quiet < 6; i += 23, ++quiet)
        d_.firms[i].noteId = emptyNoteId + quiet % 2; // "" and "   "
    // A firm of the city without a house number.
    for (Address& ad : d_.addresses) {
        if (ad.cityId == 1 && ad.number > 0 && ad.firmId != d_.chainFirmId && ad.id % 7 == 3) {
            ad.number = 0;
            ad.letter.clear();
            break;
        }
    }
    // A firm without any address.
    Firm bare;
    bare.id = qint64(d_.firms.size()) + 1;
    bare.name = QStringLiteral("ООО \"БЕЗ АДРЕСА\"");
    bare.brand = QStringLiteral("БЕЗ АДРЕСА");
    bare.rubric = d_.firms.front().rubric;
    bare.privateId = 1;
    d_.firms.push_back(bare);
}

Directory Builder::build() {
    tables();
    d_.firms.reserve(std::size_t(o_.firms) + 1);
    // A firm has about one and a half addresses of two phones each: room from the start, so
    // that the lists of a large directory are not copied while they grow.
    d_.addresses.reserve(std::size_t(o_.firms) * 3 / 2 + 128);
    d_.phones.reserve(std::size_t(o_.firms) * 3 + 256);
    // The rubrics of an address, the mail and web addresses: more room than they take, which
    // costs no memory until it is written.
    d_.addressRubrics.reserve(std::size_t(o_.firms) * 3 + 256);
    d_.emails.reserve(std::size_t(o_.firms) + 64);
    d_.webs.reserve(std::size_t(o_.firms) / 2 + 64);
    officials();
    const int planned = int(d_.firms.size());
    firstPlanned_ = planned;
    planKinds(o_.firms - planned);
    if (o_.testRows) {
        cover = kinds;
        std::sort(cover.begin(), cover.end(), [](int a, int b) {
            return names::rubrics()[std::size_t(a)].name > names::rubrics()[std::size_t(b)].name;
        });
        const std::size_t room = std::size_t(std::max(0, (o_.firms - planned) / 2));
        if (cover.size() > room)
            cover.erase(cover.begin(), cover.end() - std::ptrdiff_t(room));
    }
    // Tests get one firm without addresses in place of the last one.
    for (int i = planned; i < o_.firms - (o_.testRows ? 1 : 0); ++i)
        firm(i);

    // A few addresses of the city whose house the map does not know.
    int wanted = std::min(3, std::max(1, o_.firms / 50));
    for (std::size_t i = 10; i < d_.addresses.size() && wanted > 0; i += 37) {
        Address& a = d_.addresses[i];
        // A body's or a hospital's house is one the map knows.
        if (a.cityId != 1 || a.number == 0 || a.firmId == d_.chainFirmId || officialMail.contains(a.firmId) ||
            profile(d_.firms[std::size_t(a.firmId) - 1]).key == u"hospital")
            continue;
        a.number = maxNumber[std::size_t(a.streetId) - 1] + 101;
        a.letter.clear();
        d_.unmappedAddressIds.push_back(a.id);
        --wanted;
    }
    if (o_.testRows)
        oddRows();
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
