#include "firmnames.h"

#include "kinds.h"
#include "names.h"
#include "rubrics.h"

#include <algorithm>

namespace vg::makedata {
namespace {

using names::RubricDef;
using names::Sector;

// A noun of the kind table: "SHORT" or "=SHORT" (a whole name) with an optional "@FULL", the
// full name's pattern. %N a number, %P/%G a person (nominative/genitive), %A/%D/%d a district
// (nominative/genitive/dative), %B the brand.
QString shortPart(const QString& noun) {
    const QString s = noun.section(u'@', 0, 0);
    return s.startsWith(u'=') ? s.mid(1) : s;
}
QString fullPart(const QString& noun) { return noun.contains(u'@') ? noun.section(u'@', 1) : QString(); }
// A placeholder in the short part makes a noun whole even without "=", because only wholeName()
// fills numbers, persons and districts. One in the full part alone does not count.
bool isWhole(const QString& noun) { return noun.startsWith(u'=') || shortPart(noun).contains(u'%'); }

// The list must not be empty. The result is a reference into it, so with a temporary list it has
// to be used within the same expression.
const QString& any(Rng& rng, const QStringList& l) { return l[rng.range(0, int(l.size()) - 1)]; }

// Names given past which the short brands are crowded (firms of different trades share them).
constexpr int kCrowded = 50000;
// Attempts at a name past which a trade's brands share their roots.
constexpr int kShared = 9;

// Words a trade's stem follows without a hyphen, as the old trusts of the region were called
// ("ДАЛЬСТРОЙ", "АМУРЛЕС").
const char* const kPlaces[] = {"ДАЛЬ", "АМУР", "ВОСТОК", "ВЕСТГРАД", "ХИНГАН", "ПРИАМУР", "СЕВЕР", "ОКЕАН"};

// Shops, cafés and salons: called by their owner's first name now and then, or by a phrase.
bool isHomely(int rubric) {
    const QString fits = BrandRoots::fitsOf(rubric);
    return std::any_of(fits.cbegin(), fits.cend(), [](QChar c) { return QStringView(u"WFOCH").contains(c); });
}

// "-СИТИ", "-ЛАЙН", "-ПРО", "-ДВ": the borrowed endings of the day, on a few brands only.
const char* const kFashionable[] = {"СИТИ", "ЛАЙН", "ПРО", "ДВ"};

QString suffix(Rng& rng, bool business) {
    if (rng.chance(0.04))
        return QString::fromUtf8(rng.pick(kFashionable));
    return any(rng, names::brandSuffixes(business));
}

QString tail(Rng& rng, names::Tails which) {
    if (rng.chance(0.04))
        return QString::fromUtf8(kFashionable[rng.range(0, 1)]);
    return any(rng, names::brandTails(which));
}

// Builds a masculine adjective from a stem. The index wraps round the list but must not be
// negative. Any form other than A or D gives the dative.
QString district(int index, QChar form) {
    const QString stem = names::districts()[index % names::districts().size()];
    // Russian spelling allows no Ы after К, so such a stem takes ИЙ in the nominative. The other
    // two endings are the same for every stem.
    const bool velar = stem.endsWith(u'К');
    if (form == u'A')
        return stem + (velar ? QStringLiteral("ИЙ") : QStringLiteral("ЫЙ"));
    if (form == u'D')
        return stem + QStringLiteral("ОГО");
    return stem + QStringLiteral("ОМУ");
}

names::Person anyone(Rng& rng) {
    const bool female = rng.chance(0.4);
    return names::person(rng.next(), rng.next(), rng.next(), female);
}

QString quoted(const QString& s) {
    QString q;
    q.reserve(s.size() + 2);
    return q.append(u'"').append(s).append(u'"');
}
// A brand as a full name quotes it.
QString titled(const QString& brand) { return u'«' + names::sentenceCase(brand) + u'»'; }

bool trades(const names::Profile& p) { return p.trades; }

// The ownership a body's full name tells.
int ownershipOf(const QString& full, const names::Profile& p) {
    // The wording is tested before the profile key, so a full name that starts as a municipal one
    // gives 2 even for a society. With an empty text the key alone decides, which wholeName() uses
    // to choose a prefix. The comparisons are case-sensitive.
    if (full.startsWith(QStringLiteral("Муниципальн")) || full.contains(QStringLiteral("администрации")) ||
        full.startsWith(QStringLiteral("Администрация")) || full.contains(QStringLiteral("городская дума")))
        return 2;
    if (p.key == u"society" || p.key == u"church")
        return 5;
    if (p.key == u"school" || p.key == u"kindergarten" || p.key == u"hospital" || p.key == u"utility" ||
        p.key == u"culture" || p.key == u"cinema")
        return 2;
    if (p.key == u"notary" || p.key == u"advocate" || p.key == u"farm")
        return 1;
    return full.startsWith(QStringLiteral("Негосударственн")) ? 1 : 3;
}

} // namespace

QList<QStringView> nameWords(QStringView text) {
    QList<QStringView> words;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u' ' && text[i] != u'-')
            continue;
        if (i > start)
            words.push_back(text.sliced(start, i - start));
        start = i + 1;
    }
    return words;
}

bool repeatsNoun(const QString& noun, const QString& brand) {
    // A word of the brand that starts as a word of the noun does (five letters), or the other
    // way round: the brand says again what the noun says.
    const QList<QStringView> nounWords = nameWords(noun);
    for (const QStringView b : nameWords(brand)) {
        if (b.size() < 5)
            continue;
        for (const QStringView w : nounWords)
            if (w.size() >= 5 && (w.startsWith(b.left(5)) || b.startsWith(w.left(5))))
                return true;
    }
    return false;
}

FirmNamer::FirmNamer(int firms)
    : allowedRepeats_(firms / 1500), single_(std::clamp(20000.0 / std::max(firms, 1), 0.25, 1.0)) {
    const auto& defs = names::rubrics();
    kinds_.resize(defs.size());
    for (std::size_t i = 0; i < defs.size(); ++i) {
        Kind& k = kinds_[i];
        for (const QString& n : defs[i].nouns)
            (isWhole(n) ? k.whole : k.plain) << n;
        for (const QString& s : defs[i].stems) {
            if (!s.startsWith(u'~'))
                k.lead << QString(s).remove(u'~');
            if (!s.endsWith(u'~'))
                k.trail << QString(s).remove(u'~');
        }
        // A boutique or a jeweller is not a "-ТОРГ".
        if (BrandRoots::fitsOf(int(i)).contains(u'W')) {
            k.lead.removeAll(QStringLiteral("ТОРГ"));
            k.trail.removeAll(QStringLiteral("ТОРГ"));
        }
        k.finite = k.plain.isEmpty() && !k.whole.isEmpty() && defs[i].sector != Sector::Commercial;
        for (const QString& w : k.whole)
            k.finite = k.finite && !w.contains(QStringLiteral("%N")) && !w.contains(QStringLiteral("%P")) &&
                       !w.contains(QStringLiteral("%G"));
    }
}

quint64 textDigest(QStringView text) {
    quint64 h = 14695981039346656037ULL;
    for (QChar c : text) {
        h ^= c.unicode();
        h *= 1099511628211ULL;
    }
    return h;
}

bool DigestSet::insert(quint64 digest) {
    if (digest == 0)
        digest = 1;
    if ((size_ + 1) * 2 > slots_.size())
        grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::size_t(digest * 0x9E3779B97F4A7C15ULL >> 20) & mask;; i = (i + 1) & mask) {
        if (slots_[i] == digest)
            return false;
        if (slots_[i] == 0) {
            slots_[i] = digest;
            ++size_;
            return true;
        }
    }
}

void DigestSet::grow() {
    std::vector<quint64> old(std::max<std::size_t>(1024, slots_.size() * 2), 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const quint64 d : old) {
        if (d == 0)
            continue;
        std::size_t i = std::size_t(d * 0x9E3779B97F4A7C15ULL >> 20) & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = d;
    }
}

bool FirmNamer::rootsFree(int rubric, const QString& brand) const {
    // A directory of millions has far more firms than roots: there they are shared.
    return given_ >= kCrowded || attempt_ >= kShared || roots_.own(rubric, brand);
}

bool FirmNamer::take(const QString& name) {
    // A 64-bit digest stands for the name: a false match would only cost another try.
    return used_.insert(textDigest(name));
}

std::optional<FirmName> FirmNamer::name(Rng& rng, int rubric, bool orRepeat) {
    Kind& k = kinds_[std::size_t(rubric)];
    if (k.exhausted && !orRepeat)
        return std::nullopt;
    Draft d;
    for (int attempt = 0; attempt < 12; ++attempt) {
        attempt_ = attempt;
        compose(rng, rubric, attempt, d);
        // Names are new, and so are brands within a trade: one bank "РЕГИОН" in the city; a
        // root is one brand's.
        const bool branded = !d.whole && !d.n.name.startsWith(QStringLiteral("ИП "));
        if (branded && !rootsFree(rubric, d.n.brand))
            continue;
        if (take(d.n.name) && (!branded || take(QString::number(rubric) + u'|' + d.n.brand))) {
            if (branded && given_ < kCrowded)
                roots_.claim(rubric, d.n.brand);
            ++given_;
            return d.n;
        }
        // Two firms of one name happen, though seldom.
        if (!d.whole && repeats_ < allowedRepeats_ && rng.chance(0.15)) {
            ++repeats_;
            return d.n;
        }
    }
    if (k.finite)
        k.exhausted = true;
    if (orRepeat) {
        ++repeats_;
        return d.n;
    }
    return std::nullopt;
}

FirmName FirmNamer::chain(Rng& rng, int rubric, const QString& noun) {
    // Every brand of the trade may be taken in a large directory: past the bound the last
    // one is repeated.
    FirmName n;
    for (int tries = 0; tries < 256; ++tries) {
        attempt_ = tries;
        n.brand = brand(rng, rubric, false, false);
        n.name = (noun + u' ' + quoted(n.brand)).left(100);
        if (rootsFree(rubric, n.brand) && take(n.name) && take(QString::number(rubric) + u'|' + n.brand))
            break;
    }
    roots_.claim(rubric, n.brand);
    n.fullName = QStringLiteral("Общество с ограниченной ответственностью ") + titled(n.brand);
    return n;
}

// The caller fixes the pattern and the district, so the name is returned even if it was used
// before, and the result of take() is ignored. Recording it stops name() from treating it as new
// afterwards, which works only if official() is called first.
FirmName FirmNamer::official(Rng& rng, int rubric, const QString& pattern, int district) {
    FirmName n = wholeName(rng, rubric, pattern, district);
    take(n.name);
    return n;
}

// Draws one candidate without testing whether it is new. d.whole tells name() to skip the brand
// test.
void FirmNamer::compose(Rng& rng, int rubric, int attempt, Draft& d) {
    const RubricDef& r = names::rubrics()[std::size_t(rubric)];
    const names::Profile& p = names::profileOf(rubric);
    const Kind& k = kinds_[std::size_t(rubric)];
    enum class Form { Legal, Ip, Noun, Whole, Society };
    Form form = Form::Legal;
    QString noun;
    // Banks, bar associations and farms are called by what they are.
    const bool alwaysNoun = p.key == u"finance" || p.key == u"advocate" || p.key == u"farm" ||
                            p.key == u"notary" || p.key == u"insurance";
    switch (r.sector) {
    // With both noun lists filled, 80% come out whole, 12% (0.2 x 0.6) as noun and brand, and 8%
    // as a legal form. Without whole nouns the split is 60 to 40.
    case Sector::Public:
        if (!k.whole.isEmpty() && (k.plain.isEmpty() || rng.chance(0.8)))
            form = Form::Whole;
        else
            form = !k.plain.isEmpty() && rng.chance(0.6) ? Form::Noun : Form::Legal;
        break;
    // With both lists filled the shares are 50% whole, 35% noun and brand, and 15% a bare society
    // form.
    case Sector::Society:
        if (!k.whole.isEmpty() && (k.plain.isEmpty() || rng.chance(0.5)))
            form = Form::Whole;
        else
            form = !k.plain.isEmpty() && rng.chance(0.7) ? Form::Noun : Form::Society;
        break;
    case Sector::Commercial:
        if (k.plain.isEmpty() && !k.whole.isEmpty()) {
            form = Form::Whole; // notaries and the like have no trade name
        } else if (!r.nouns.isEmpty() && (alwaysNoun || rng.chance(0.55))) {
            // Drawn from all the nouns, plain and whole together, so the form follows from the
            // draw. The noun is kept for the steps below, which draw one only when it is empty.
            noun = any(rng, r.nouns);
            form = isWhole(noun) ? Form::Whole : Form::Noun;
        } else {
            // Reached in 45% of cases where the trade has nouns but need not use them. Sole
            // traders are then 13.5% of a small trade (0.45 x 0.3) and 1.8% of others.
            form = rng.chance(r.small ? 0.3 : 0.04) ? Form::Ip : Form::Legal;
        }
        break;
    }
    d.whole = form == Form::Whole;
    if (d.whole) {
        d.n = wholeName(rng, rubric, noun.isEmpty() ? any(rng, k.whole) : noun);
        return;
    }
    FirmName& n = d.n;
    // name() reuses the draft between tries, so the number left by the last one must be reset. The
    // branches below that do not set it rely on this 1.
    n.privateId = 1;
    if (form == Form::Ip) {
        const names::Person who = anyone(rng);
        n.name = QStringLiteral("ИП ") + who.initials();
        n.fullName = QStringLiteral("Индивидуальный предприниматель ") + who.full();
        n.brand = who.surname.toUpper();
        return;
    }
    n.brand = brand(rng, rubric, form != Form::Noun, attempt >= 1);
    if (form == Form::Noun) {
        // Only the public and society sectors get here without a noun, and their form was chosen
        // only when k.plain has entries.
        if (noun.isEmpty())
            noun = any(rng, k.plain);
        // "ГАСТРОНОМ "ГАСТРОНОМ"", "РИТУАЛЬНАЯ СЛУЖБА "РИТУАЛ"": another brand, else the legal form.
        for (int tries = 0; tries < 4 && repeatsNoun(shortPart(noun), n.brand); ++tries)
            n.brand = brand(rng, rubric, false, true);
        // After four redraws a commercial firm drops the noun. Other sectors keep it even if the
        // brand still repeats it.
        if (repeatsNoun(shortPart(noun), n.brand) && r.sector == Sector::Commercial) {
            n.name = QStringLiteral("ООО ") + quoted(n.brand);
            n.fullName = QStringLiteral("Общество с ограниченной ответственностью ") + titled(n.brand);
            return;
        }
        n.name = shortPart(noun) + u' ' + quoted(n.brand);
        const QString full = fullPart(noun);
        if (!full.isEmpty()) {
            n.fullName = QString(full).replace(QStringLiteral("%B"), names::sentenceCase(n.brand));
            n.privateId = r.sector == Sector::Society ? 5 : 1;
        } else if (r.sector == Sector::Public) {
            n.fullName = QStringLiteral("Муниципальное учреждение ") + titled(n.brand);
            n.privateId = 2;
        } else if (r.sector == Sector::Society) {
            n.fullName = QStringLiteral("Некоммерческая организация ") + titled(n.brand);
            n.privateId = 5;
        } else {
            n.fullName = QStringLiteral("Общество с ограниченной ответственностью ") + titled(n.brand);
        }
    } else if (form == Form::Society) {
        const bool autonomous = rng.chance(0.5);
        n.name = (autonomous ? QStringLiteral("АНО ") : QStringLiteral("НКО ")) + quoted(n.brand);
        n.fullName = (autonomous ? QStringLiteral("Автономная некоммерческая организация ")
                                 : QStringLiteral("Некоммерческая организация ")) +
                     titled(n.brand);
        n.privateId = 5;
    } else if (r.sector == Sector::Public) {
        n.name = QStringLiteral("МУП ") + quoted(n.brand);
        n.fullName = QStringLiteral("Муниципальное унитарное предприятие ") + titled(n.brand);
        n.privateId = 2;
    } else {
        // An ОАО is an old large enterprise (a plant, a carrier, a builder), never a café; small
        // trades are ООО, a few ЗАО.
        const double x = rng.uniform();
        // Both values are running thresholds, not shares. A small trade gets 90% ООО and 10% ЗАО.
        // A larger one gets 72% and 28%, or 72%, 18% and 10% ОАО if its profile has jointStock.
        const double ooo = r.small ? 0.9 : 0.72, zao = r.small || !p.jointStock ? 1.0 : 0.9;
        if (x < ooo) {
            n.name = QStringLiteral("ООО ") + quoted(n.brand);
            n.fullName = QStringLiteral("Общество с ограниченной ответственностью ") + titled(n.brand);
        } else if (x < zao) {
            n.name = QStringLiteral("ЗАО ") + quoted(n.brand);
            n.fullName = QStringLiteral("Закрытое акционерное общество ") + titled(n.brand);
        } else {
            n.name = QStringLiteral("ОАО ") + quoted(n.brand);
            n.fullName = QStringLiteral("Открытое акционерное общество ") + titled(n.brand);
            n.privateId = 4;
        }
    }
    // Cut here, before name() calls take(), so that two long names with the same first 100
    // characters count as one.
    n.name.truncate(100);
}

// Fills the placeholders of the short and the full part with the same number, person and district,
// so that the two names agree.
FirmName FirmNamer::wholeName(Rng& rng, int rubric, const QString& noun, int districtIndex) {
    const names::Profile& p = names::profileOf(rubric);
    FirmName n;
    QString text = shortPart(noun);
    QString full = fullPart(noun);
    if (text.contains(QStringLiteral("%N"))) {
        // One counter per rubric, starting at 1 and shared by its nouns: if the first numbered
        // body gets 1, the next gets 2, whichever noun it has.
        const QString number = QString::number(++kinds_[std::size_t(rubric)].serial);
        text.replace(QStringLiteral("%N"), number);
        full.replace(QStringLiteral("%N"), number);
    }
    std::optional<names::Person> who;
    // A person is drawn only if the short part names one. Whether there is one also decides the
    // brand and the default full name below.
    if (text.contains(QStringLiteral("%P")) || text.contains(QStringLiteral("%G"))) {
        who = anyone(rng);
        text.replace(QStringLiteral("%P"), who->initials()).replace(QStringLiteral("%G"), who->initialsGenitive());
        full.replace(QStringLiteral("%P"), who->full()).replace(QStringLiteral("%G"), who->fullGenitive());
    }
    // A negative index means a random district. It is chosen once, outside the loop, so that all
    // three cases speak of the same one.
    const int where = districtIndex >= 0 ? districtIndex : rng.range(0, int(names::districts().size()) - 1);
    // %D and %d are different marks, so the replacement has to stay case-sensitive.
    for (QChar form : {QChar(u'A'), QChar(u'D'), QChar(u'd')}) {
        const QString mark = u'%' + QString(form);
        text.replace(mark, district(where, form));
        full.replace(mark, names::titleCase(district(where, form)));
    }
    n.name = text.left(100);
    n.brand = who ? who->surname.toUpper() : n.name;
    const RubricDef& r = names::rubrics()[std::size_t(rubric)];
    if (!full.isEmpty()) {
        n.fullName = full;
    } else if (r.sector == Sector::Commercial && !who) {
        // Returns before ownershipOf(), which would judge by the profile key: for "cinema" it
        // would give 2, against the full name just set.
        n.fullName = QStringLiteral("Общество с ограниченной ответственностью ") + titled(n.name);
        n.privateId = 1;
        return n;
    } else if (p.key == u"society" || p.key == u"church")
        n.fullName = names::sentenceCase(n.name);
    else if (p.key == u"college")
        n.fullName = QStringLiteral("Государственное образовательное учреждение ") + titled(n.name);
    else if (p.key == u"culture")
        n.fullName = QStringLiteral("Муниципальное учреждение культуры ") + titled(n.name);
    else
        n.fullName = (ownershipOf(QString(), p) == 2 ? QStringLiteral("Муниципальное учреждение ")
                                                     : QStringLiteral("Государственное учреждение ")) +
                     titled(n.name);
    // Now the finished full name counts as well. A hospital without a pattern got the municipal
    // prefix and gives 2, while a college gives 3.
    n.privateId = ownershipOf(n.fullName, p);
    return n;
}

QString FirmNamer::brand(Rng& rng, int rubric, bool legal, bool compound) {
    const RubricDef& r = names::rubrics()[std::size_t(rubric)];
    const names::Profile& profile = names::profileOf(rubric);
    const Kind& k = kinds_[std::size_t(rubric)];
    // Shops trade, but "-СНАБ", "-ИНВЕСТ" or "-ТРЕЙД" is a supplier's or a company's word.
    const bool trade = trades(profile) && profile.key != u"shop" && profile.key != u"grocery";
    // "-ОПТ", "-СНАБ" are a supplier's; a law firm or an estate agent trades in neither.
    const bool supplier = profile.key == u"wholesale" || profile.key == u"industry" || profile.key == u"builder" ||
                          profile.key == u"fuel";
    // "-ТОРГ", "-МАРКЕТ" are a grocer's or a hardware shop's, not a boutique's.
    const bool shop = (profile.key == u"shop" || profile.key == u"grocery") &&
                      !BrandRoots::fitsOf(rubric).contains(u'W');
    const bool crowded = given_ >= kCrowded;
    const bool homely = isHomely(rubric);
    enum Way { KindWord, Root, Phrase, StemTail, RootStem, RootSuffix, RootRoot, People, Company, Numbered, Joined };
    struct Option {
        Way way;
        double weight;
    };
    const Option options[] = {
        // Single words soon run out in a big directory: the bigger it is, and when a name
        // was taken, the more compound names.
        {KindWord, r.words.isEmpty() || compound ? 0.0 : 0.3 * single_},
        {Root, compound ? 0.0 : 0.2 * single_},
        // "СИНЯЯ ПТИЦА" is a café's name, not a bank's or a tyre centre's.
        {Phrase, compound || !profile.playful || !homely ? 0.0 : 0.1 * single_},
        {StemTail, k.lead.isEmpty() ? 0.0 : 0.12},
        {RootStem, k.trail.isEmpty() ? 0.0 : 0.14},
        {RootSuffix, 0.1},
        {RootRoot, legal && trade ? 0.03 : 0.0},
        {People, legal && (profile.key == u"business" || profile.key == u"builder" || profile.key == u"wholesale" ||
                           profile.key == u"transport")
                     ? 0.03
                     : 0.0},
        {Company, legal && trade && !r.trade.isEmpty() ? 0.03 : 0.0},
        {Numbered, trade ? 0.01 : 0.0},
        // Tens of thousands of names have used up the short brands: two roots and a suffix
        // give room for millions more, above all for a name that was taken. Small directories
        // never get here.
        {Joined, !crowded ? 0.0 : compound ? 2.0 : 0.3 * std::min(1.0, double(given_) / (10 * kCrowded))},
    };
    // A bar association is called by its word or by its partners.
    if (profile.key == u"advocate") {
        if (!r.words.isEmpty() && rng.chance(0.6))
            return any(rng, r.words);
        return names::person(rng.next(), rng.next(), rng.next(), false).surname.toUpper() +
               QStringLiteral(" И ПАРТНЁРЫ");
    }
    // A name taken again and again: the trade's words are used up. A family's name, and past
    // those two roots of the trade joined, shared with other firms: a trade of thousands of
    // firms has no roots of its own for each.
    if (attempt_ >= kShared && !crowded)
        return joined(rng, rubric, legal && trade);
    if (attempt_ >= 6 && !crowded)
        return rootless(rng, rubric, legal);
    double total = 0;
    for (const Option& o : options)
        total += o.weight;
    double x = rng.uniform(0, total);
    Way way = Root;
    for (const Option& o : options) {
        if (x < o.weight && o.weight > 0) {
            way = o.way;
            break;
        }
        x -= o.weight;
    }
    // A root that suits the trade and is nobody's yet; in a directory of millions, any that
    // suits.
    QString root =
        way == KindWord || way == Phrase || way == StemTail || way == Company || way == Joined ? QString()
        : crowded                                                                         ? roots_.fitting(rng, rubric)
                                                                                          : roots_.free(rng, rubric);
    const bool rootless = root.isEmpty() && way != KindWord && way != Phrase && way != StemTail &&
                          way != Company && way != Joined;
    if (rootless && !(way == RootStem && rng.chance(0.4)))
        return this->rootless(rng, rubric, legal);
    switch (way) {
    case KindWord:
        return any(rng, r.words);
    case Root:
        return root;
    case Phrase:
        return names::phrase(rng.next(), rng.next());
    case StemTail:
        return any(rng, k.lead) + tail(rng, supplier ? names::Tails::Supplier : shop ? names::Tails::Shop
                                                                                      : names::Tails::Any);
    case RootStem:
        if (rootless)
            return QString::fromUtf8(rng.pick(kPlaces)) + any(rng, k.trail);
        return root + u'-' + any(rng, k.trail);
    case RootSuffix:
        return root + u'-' + suffix(rng, legal && trade);
    case RootRoot: {
        const QString second = roots_.free(rng, rubric);
        if (second.isEmpty() || second == root)
            return root + u'-' + suffix(rng, true);
        return root + u'-' + second;
    }
    case People: {
        const names::Person who = names::person(rng.next(), rng.next(), rng.next(), false);
        const QString plural = who.plural();
        // Partners are for firms that serve firms; a shop or a salon is run by brothers.
        if (!plural.isEmpty() && (r.small || rng.chance(0.5)))
            return QStringLiteral("БРАТЬЯ ") + plural;
        if (r.small)
            return root;
        return who.surname.toUpper() + QStringLiteral(" И ПАРТНЁРЫ");
    }
    case Company:
        return any(rng, names::regions()) + u' ' + r.trade + u' ' + any(rng, names::companyNouns());
    case Numbered:
        return root + u'-' + QString::number(rng.range(2, 12));
    case Joined:
        return joined(rng, rubric, legal && trade);
    }
    return root;
}

QString FirmNamer::joined(Rng& rng, int rubric, bool business) {
    const QString first = roots_.fitting(rng, rubric), second = roots_.fitting(rng, rubric);
    if (first.isEmpty() || first == second)
        return rootless(rng, rubric, business);
    QString name = first + u'-' + second;
    if (rng.chance(0.7))
        name += u' ' + suffix(rng, business);
    return name;
}

QString FirmNamer::rootless(Rng& rng, int rubric, bool legal) {
    const RubricDef& r = names::rubrics()[std::size_t(rubric)];
    const Kind& k = kinds_[std::size_t(rubric)];
    const bool homely = isHomely(rubric);
    const auto firstName = [&] {
        // "НАДЕЖДА" and "ВИКТОРИЯ" are roots too, and may be another trade's.
        QString name;
        for (int tries = 0; tries < 3 && (name.isEmpty() || roots_.isRoot(name)); ++tries)
            name = names::person(rng.next(), rng.next(), rng.next(), true).firstName.toUpper();
        return name;
    };
    // Another of the trade's firms by one of its roots, as a chain is called.
    const auto chained = [&] {
        QString root = roots_.taken(rng, rubric);
        if (root.isEmpty())
            return root;
        return root + u'-' + (!k.trail.isEmpty() && rng.chance(0.4) ? any(rng, k.trail) : suffix(rng, false));
    };
    const double x = rng.uniform();
    // The trade's own words give a few dozen names; after a few taken ones, a family's name,
    // of which there are hundreds.
    if (attempt_ < 6) {
        if (homely && x < 0.15)
            return firstName();
        if (x < 0.5) {
            if (QString name = chained(); !name.isEmpty())
                return name;
        }
        if (!k.trail.isEmpty() && (x < 0.85 || k.lead.isEmpty()))
            return QString::fromUtf8(rng.pick(kPlaces)) + any(rng, k.trail);
        if (!k.lead.isEmpty())
            return any(rng, k.lead) + tail(rng, names::Tails::Any);
        if (names::profileOf(rubric).playful)
            return names::phrase(rng.next(), rng.next());
    }
    if (x < 0.5) {
        if (QString name = chained(); !name.isEmpty())
            return name;
    }
    if (homely && rng.chance(0.3))
        return firstName();
    // "Клиника доктора Иванова"; brothers keep a shop or a workshop, partners an office.
    if (BrandRoots::fitsOf(rubric).contains(u'M'))
        return QStringLiteral("ДОКТОР ") +
               names::person(rng.next(), rng.next(), rng.next(), rng.chance(0.4)).surname.toUpper();
    const names::Person who = names::person(rng.next(), rng.next(), rng.next(), false);
    const QString plural = who.plural();
    if (!plural.isEmpty() && (r.small || !legal || rng.chance(0.5)))
        return QStringLiteral("БРАТЬЯ ") + plural;
    return who.surname.toUpper() + (r.small ? QStringLiteral(" И СЫНОВЬЯ") : QStringLiteral(" И ПАРТНЁРЫ"));
}

} // namespace vg::makedata
