#include "firmnames.h"

#include "names.h"
#include "rubrics.h"

#include <algorithm>

namespace vg::makedata {
namespace {

using names::RubricDef;
using names::Sector;

bool isWhole(const QString& noun) { return noun.startsWith(u'=') || noun.contains(u'%'); }

const QString& any(Rng& rng, const QStringList& l) { return l[rng.range(0, int(l.size()) - 1)]; }

// Words a trade's stem follows without a hyphen, as the old trusts of the region were called
// ("ДАЛЬСТРОЙ", "АМУРЛЕС").
const char* const kPlaces[] = {"ДАЛЬ", "АМУР", "ВОСТОК", "ВЕСТГРАД", "ХИНГАН", "ПРИАМУР", "СЕВЕР", "ОКЕАН"};

QString district(Rng& rng, QChar form) {
    const QString stem = any(rng, names::districts());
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
QString titled(const QString& brand) { return u'"' + names::titleCase(brand) + u'"'; }

} // namespace

FirmNamer::FirmNamer(int firms)
    : allowedRepeats_(firms / 1500), single_(std::clamp(20000.0 / std::max(firms, 1), 0.25, 1.0)) {
    used_.reserve(firms);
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
        k.finite = k.plain.isEmpty() && !k.whole.isEmpty() && defs[i].sector != Sector::Commercial;
        for (const QString& w : k.whole)
            k.finite = k.finite && !w.contains(QStringLiteral("%N")) && !w.contains(QStringLiteral("%P"));
    }
}

bool FirmNamer::take(const QString& name) {
    // A 64-bit digest (FNV-1a, the same on every machine) stands for the name: a false match
    // would only cost another try.
    quint64 h = 14695981039346656037ULL;
    for (QChar c : name) {
        h ^= c.unicode();
        h *= 1099511628211ULL;
    }
    return used_.insert(h).second;
}

std::optional<FirmName> FirmNamer::name(Rng& rng, int rubric, bool orRepeat) {
    Kind& k = kinds_[std::size_t(rubric)];
    if (k.exhausted && !orRepeat)
        return std::nullopt;
    Draft d;
    auto finish = [&d] {
        if (d.titleBrand)
            d.n.fullName += titled(d.n.brand);
        return d.n;
    };
    for (int attempt = 0; attempt < 12; ++attempt) {
        compose(rng, rubric, attempt, d);
        if (take(d.n.name))
            return finish();
        // Two firms of one name happen, though seldom.
        if (!d.whole && repeats_ < allowedRepeats_ && rng.chance(0.15)) {
            ++repeats_;
            return finish();
        }
    }
    if (k.finite)
        k.exhausted = true;
    if (orRepeat) {
        ++repeats_;
        return finish();
    }
    return std::nullopt;
}

FirmName FirmNamer::chain(Rng& rng, int rubric, const QString& noun) {
    FirmName n;
    do {
        n.brand = brand(rng, rubric, false, false);
        n.name = (noun + u' ' + quoted(n.brand)).left(100);
    } while (!take(n.name));
    n.fullName = QStringLiteral("Общество с ограниченной ответственностью ") + titled(n.brand);
    return n;
}

void FirmNamer::compose(Rng& rng, int rubric, int attempt, Draft& d) {
    const RubricDef& r = names::rubrics()[std::size_t(rubric)];
    const Kind& k = kinds_[std::size_t(rubric)];
    enum class Form { Legal, Ip, Noun, Whole, Society };
    Form form = Form::Legal;
    QString noun;
    switch (r.sector) {
    case Sector::Public:
        if (!k.whole.isEmpty() && (k.plain.isEmpty() || rng.chance(0.8)))
            form = Form::Whole;
        else
            form = !k.plain.isEmpty() && rng.chance(0.6) ? Form::Noun : Form::Legal;
        break;
    case Sector::Society:
        if (!k.whole.isEmpty() && (k.plain.isEmpty() || rng.chance(0.5)))
            form = Form::Whole;
        else
            form = !k.plain.isEmpty() && rng.chance(0.7) ? Form::Noun : Form::Society;
        break;
    case Sector::Commercial:
        if (k.plain.isEmpty() && !k.whole.isEmpty()) {
            form = Form::Whole; // notaries and the like have no trade name
        } else if (!r.nouns.isEmpty() && rng.chance(0.55)) {
            noun = any(rng, r.nouns);
            form = isWhole(noun) ? Form::Whole : Form::Noun;
        } else {
            form = rng.chance(r.small ? 0.3 : 0.04) ? Form::Ip : Form::Legal;
        }
        break;
    }
    d.whole = form == Form::Whole;
    d.titleBrand = false;
    if (d.whole) {
        d.n = wholeName(rng, rubric, noun.isEmpty() ? any(rng, k.whole) : noun);
        return;
    }
    FirmName& n = d.n;
    n.privateId = 1;
    if (form == Form::Ip) {
        const names::Person who = anyone(rng);
        n.name = QStringLiteral("ИП ") + who.initials();
        n.fullName = QStringLiteral("Индивидуальный предприниматель ") + who.full();
        n.brand = who.surname.toUpper();
        return;
    }
    // The full name ends with the brand in title case, added once the name is taken.
    d.titleBrand = true;
    n.brand = brand(rng, rubric, form != Form::Noun, attempt >= 1);
    if (form == Form::Noun) {
        n.name = (noun.isEmpty() ? any(rng, k.plain) : noun) + u' ' + quoted(n.brand);
        if (r.sector == Sector::Public) {
            n.fullName = QStringLiteral("Муниципальное учреждение ");
            n.privateId = 2;
        } else if (r.sector == Sector::Society) {
            n.fullName = QStringLiteral("Некоммерческая организация ");
            n.privateId = 5;
        } else {
            n.fullName = QStringLiteral("Общество с ограниченной ответственностью ");
        }
    } else if (form == Form::Society) {
        n.name = (rng.chance(0.5) ? QStringLiteral("НКО ") : QStringLiteral("АНО ")) + quoted(n.brand);
        n.fullName = QStringLiteral("Некоммерческая организация ");
        n.privateId = 5;
    } else if (r.sector == Sector::Public) {
        n.name = QStringLiteral("МУП ") + quoted(n.brand);
        n.fullName = QStringLiteral("Муниципальное унитарное предприятие ");
        n.privateId = 2;
    } else {
        const double x = rng.uniform();
        const double ooo = r.small ? 0.8 : 0.66, zao = r.small ? 0.95 : 0.88;
        if (x < ooo) {
            n.name = QStringLiteral("ООО ") + quoted(n.brand);
            n.fullName = QStringLiteral("Общество с ограниченной ответственностью ");
        } else if (x < zao) {
            n.name = QStringLiteral("ЗАО ") + quoted(n.brand);
            n.fullName = QStringLiteral("Закрытое акционерное общество ");
        } else {
            n.name = QStringLiteral("ОАО ") + quoted(n.brand);
            n.fullName = QStringLiteral("Открытое акционерное общество ");
            n.privateId = 4;
        }
    }
    n.name.truncate(100);
}

FirmName FirmNamer::wholeName(Rng& rng, int rubric, const QString& noun) {
    const RubricDef& r = names::rubrics()[std::size_t(rubric)];
    FirmName n;
    const QString bare = noun.startsWith(u'=') ? noun.mid(1) : noun;
    QString text = bare;
    const bool state = text.contains(QStringLiteral("%d")) || text.contains(QStringLiteral("%A")) ||
                       text.contains(QStringLiteral("КРА")) || text.contains(QStringLiteral("ГОСУДАРСТВЕН")) ||
                       text.contains(QStringLiteral("ПРОКУРАТУРА"));
    std::optional<names::Person> who;
    if (text.contains(QStringLiteral("%N")))
        text.replace(QStringLiteral("%N"), QString::number(++kinds_[std::size_t(rubric)].serial));
    if (text.contains(QStringLiteral("%P"))) {
        who = anyone(rng);
        text.replace(QStringLiteral("%P"), who->initials());
    }
    for (QChar form : {QChar(u'A'), QChar(u'D'), QChar(u'd')}) {
        if (text.contains(u'%' + QString(form)))
            text.replace(u'%' + QString(form), district(rng, form));
    }
    n.name = text.left(100);
    n.brand = who ? who->surname.toUpper() : n.name;
    const QString inQuotes = u'«' + n.name + u'»';
    if (who) {
        // A person's practice: the office, then the person in full.
        QString office = bare.section(QStringLiteral(" %P"), 0, 0).toLower();
        office = office == u"кфх" ? QStringLiteral("Крестьянское фермерское хозяйство")
                                  : office.left(1).toUpper() + office.mid(1);
        n.fullName = office + u' ' + who->full();
    } else if (r.sector == Sector::Society) {
        n.fullName = QStringLiteral("Некоммерческая организация ") + inQuotes;
        n.privateId = 5;
    } else if (r.sector == Sector::Public) {
        n.fullName = (state ? QStringLiteral("Государственное учреждение ")
                            : QStringLiteral("Муниципальное учреждение ")) +
                     inQuotes;
        n.privateId = state ? 3 : 2;
    } else {
        n.fullName = QStringLiteral("Общество с ограниченной ответственностью ") + inQuotes;
    }
    return n;
}

QString FirmNamer::brand(Rng& rng, int rubric, bool legal, bool compound) {
    const RubricDef& r = names::rubrics()[std::size_t(rubric)];
    const Kind& k = kinds_[std::size_t(rubric)];
    const QStringList& roots = names::brandRoots();
    enum Way { KindWord, Root, Phrase, StemTail, RootStem, RootSuffix, RootRoot, People, Company, Numbered };
    struct Option {
        Way way;
        double weight;
    };
    const Option options[] = {
        // Single words soon run out in a big directory: the bigger it is, and when a name
        // was taken, the more compound names.
        {KindWord, r.words.isEmpty() || compound ? 0.0 : 0.24 * single_},
        {Root, compound ? 0.0 : 0.2 * single_},
        {Phrase, compound ? 0.0 : 0.1 * single_},
        {StemTail, k.lead.isEmpty() ? 0.0 : 0.12},
        {RootStem, k.trail.isEmpty() ? 0.0 : 0.14},
        {RootSuffix, 0.1},
        {RootRoot, legal ? 0.03 : 0.0},
        {People, legal ? 0.03 : 0.0},
        {Company, legal && !r.trade.isEmpty() ? 0.03 : 0.0},
        {Numbered, 0.01},
    };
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
    switch (way) {
    case KindWord:
        return any(rng, r.words);
    case Root:
        return any(rng, roots);
    case Phrase:
        return names::phrase(rng.next(), rng.next());
    case StemTail:
        return any(rng, k.lead) + any(rng, names::brandTails());
    case RootStem:
        if (rng.chance(0.4))
            return QString::fromUtf8(rng.pick(kPlaces)) + any(rng, k.trail);
        return any(rng, roots) + u'-' + any(rng, k.trail);
    case RootSuffix:
        return any(rng, roots) + u'-' + any(rng, names::brandSuffixes(legal));
    case RootRoot:
        return any(rng, roots) + u'-' + any(rng, roots);
    case People: {
        const names::Person who = names::person(rng.next(), rng.next(), rng.next(), false);
        const QString plural = who.plural();
        // Partners are for firms that serve firms; a shop or a salon is run by brothers.
        if (!plural.isEmpty() && (r.small || rng.chance(0.5)))
            return QStringLiteral("БРАТЬЯ ") + plural;
        if (r.small)
            return any(rng, roots);
        return who.surname.toUpper() + QStringLiteral(" И ПАРТНЁРЫ");
    }
    case Company:
        return any(rng, names::regions()) + u' ' + r.trade + u' ' + any(rng, names::companyNouns());
    case Numbered:
        return any(rng, roots) + u'-' + QString::number(rng.range(2, 12));
    }
    return any(rng, roots);
}

} // namespace vg::makedata
