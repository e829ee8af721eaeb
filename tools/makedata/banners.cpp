#include "banners.h"

#include "directory.h"
#include "kinds.h"
#include "names.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace vg::makedata {

void planBanners(Rng rng, Directory& d, int rows) {
    // Banners advertise a firm at the address its card looks at first.
    QHash<int, std::vector<int>> byRubric; // activity -> address indexes
    std::vector<int> firstAddresses;
    for (const Firm& f : d.firms) {
        // Firms advertise; a court or a school does not.
        if (f.id == d.chainFirmId || f.addressCount == 0 || names::profileOf(f.rubric - 1).about.isEmpty())
            continue;
        const Address& a = d.addresses[std::size_t(f.firstAddress)];
        firstAddresses.push_back(f.firstAddress);
        for (int r = 0; r < a.rubricCount; ++r)
            byRubric[d.addressRubrics[std::size_t(a.firstRubric) + std::size_t(r)].activityId].push_back(
                f.firstAddress);
    }
    if (firstAddresses.empty())
        return;
    std::vector<std::pair<int, int>> ranked; // (count, activity)
    for (auto it = byRubric.cbegin(); it != byRubric.cend(); ++it)
        ranked.push_back({int(it.value().size()), it.key()});
    std::sort(ranked.begin(), ranked.end(), [](auto a, auto b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });

    // One rubric whose banners are all of level 2.
    int levelTwo = 0;
    if (!ranked.empty() && ranked.front().first >= 3)
        levelTwo = ranked.front().second;
    std::vector<int> pool;
    for (auto [count, activity] : ranked) {
        if (activity != levelTwo && pool.size() < 10)
            pool.push_back(activity);
    }

    QSet<int> used;
    QSet<QString> brands;
    QSet<qint64> usedFirms;
    bool twice = false; // a firm has a second banner
    int name = 0;
    auto add = [&](int address, int activity, int priority) {
        d.banners.push_back({name, d.addresses[std::size_t(address)].id, activity, priority});
    };
    if (levelTwo) {
        std::vector<int> owners = byRubric.value(levelTwo);
        rng.shuffle(owners);
        std::stable_partition(owners.begin(), owners.end(), [&](int at) {
            return d.firmOf(d.addresses[std::size_t(at)]).name.contains(u'"');
        });
        int taken = 0;
        for (std::size_t k = 0; k < owners.size() && taken < 3 && int(d.banners.size()) < rows; ++k) {
            const Firm& firm = d.firmOf(d.addresses[std::size_t(owners[k])]);
            if (brands.contains(firm.brand) && owners.size() - k > std::size_t(3 - taken))
                continue;
            ++name;
            ++taken;
            add(owners[k], levelTwo, 2);
            used.insert(owners[k]);
            brands.insert(firm.brand);
            usedFirms.insert(firm.id);
        }
    }

    int ordinal = 0;
    int previous = -1;
    while (int(d.banners.size()) < rows) {
        ++name;
        const int priority = ordinal < 4 ? 4 - ordinal : rng.range(1, 4);
        int activity = 0, address = -1;
        if (previous >= 0 && ordinal % 9 == 8) {
            // A firm with a second banner of its own.
            // It advertises another of its trades when it has one.
            const Address& a = d.addresses[std::size_t(previous)];
            const int shown = d.banners.back().activityId;
            for (int r = 0; r < a.rubricCount; ++r) {
                const int act = d.addressRubrics[std::size_t(a.firstRubric) + std::size_t(r)].activityId;
                if (act != levelTwo && (!activity || (activity == shown && act != shown)))
                    activity = act;
            }
            // The same trade twice only while no firm has a second banner yet.
            address = activity && (activity != shown || !twice) ? previous : -1;
            twice = twice || address >= 0;
        }
        if (address < 0) {
            if (pool.empty()) {
                address = rng.pick(firstAddresses);
                const Address& a = d.addresses[std::size_t(address)];
                activity = d.addressRubrics[std::size_t(a.firstRubric)].activityId;
            } else {
                activity = pool[std::size_t(ordinal) % pool.size()];
                const std::vector<int>& owners = byRubric[activity];
                // Firms with a trade name advertise; a person's shop seldom does.
                // Two firms of one brand never advertise side by side.
                const auto unfit = [&](int at) {
                    const Firm& firm = d.firmOf(d.addresses[std::size_t(at)]);
                    return used.contains(at) || !firm.name.contains(u'"') ||
                           (brands.contains(firm.brand) && !usedFirms.contains(firm.id));
                };
                address = rng.pick(owners);
                for (int tries = 0; tries < 20 && unfit(address); ++tries)
                    address = rng.pick(owners);
            }
        }
        used.insert(address);
        brands.insert(d.firmOf(d.addresses[std::size_t(address)]).brand);
        usedFirms.insert(d.firmOf(d.addresses[std::size_t(address)]).id);
        add(address, activity, priority);
        previous = address;
        // Some banners are shown under a second rubric of the same address too.
        if (ordinal % 5 == 1 && int(d.banners.size()) < rows) {
            const Address& a = d.addresses[std::size_t(address)];
            for (int r = 0; r < a.rubricCount; ++r) {
                const int other = d.addressRubrics[std::size_t(a.firstRubric) + std::size_t(r)].activityId;
                if (other != activity && other != levelTwo) {
                    add(address, other, rng.range(1, 4));
                    break;
                }
            }
        }
        ++ordinal;
    }

    for (const BannerRow& b : d.banners) {
        const Address& a = d.addressById(b.addressId);
        for (int r = 0; r < a.rubricCount; ++r) {
            AddressRubric& ar = d.addressRubrics[std::size_t(a.firstRubric) + std::size_t(r)];
            if (ar.activityId == b.activityId)
                ar.banner = true;
        }
    }
}

Advert advertOf(const Directory& d, const Address& a, int activity, quint64 look, OfferBook& offers) {
    const Firm& f = d.firmOf(a);
    Advert ad;
    ad.firm = f.name;
    // The trade the banner is shown under, unless the firm's name tells its own.
    const bool own = namesItsTrade(f.name) || !d.rubric(activity).parentId;
    ad.rubric = d.rubric(own ? f.rubric : activity).name;
    ad.phone = d.firstPhone(a);
    ad.address = d.addressLine(a);
    ad.look = look;
    ad.motif = names::profileOf(f.rubric - 1).key;
    ad.slogan = offers.take(ad.rubric, ad.motif, f.id, look);
    return ad;
}

quint64 lookOf(quint64 seed, int n) { return Rng(seed ^ (quint64(n) * 0x9E3779B97F4A7C15ULL)).next(); }

std::vector<BannerPicture> bannerPictures(const Directory& d, quint64 seed) {
    QHash<int, const BannerRow*> shown;
    QList<int> order;
    for (const BannerRow& b : d.banners) {
        const BannerRow*& row = shown[b.name];
        if (!row)
            order << b.name;
        if (!row || b.activityId == d.firmOf(d.addressById(b.addressId)).rubric)
            row = &b;
    }
    OfferBook offers;
    std::vector<BannerPicture> out;
    out.reserve(std::size_t(order.size()));
    for (int name : std::as_const(order)) {
        const BannerRow& b = *shown.value(name);
        out.push_back({name, advertOf(d, d.addressById(b.addressId), b.activityId, lookOf(seed, name), offers)});
    }
    return out;
}

} // namespace vg::makedata
