/*
 * Hands out the root words that brand names are built from, so that a word suits a rubric's trade
 * and stays with one rubric. Two tables drive it: one gives each root the letters of the trades it
 * suits, the other gives rubrics their letters, and the constructor joins them into a list of
 * roots per rubric. Callers draw a word with free, fitting or taken, may test a finished brand
 * with own, and then record it with claim. Drawing reserves nothing: only claim changes owners and
 * counts, and the later draws depend on those.
 */
#include "brandroots.h"

#include "firmnames.h"
#include "rubrics.h"

#include <algorithm>

namespace vg::makedata {
namespace {

// What a root's meaning suits, one letter a kind of trade:
// A cars, K building and industry, H the home, F food, W dress and beauty, M medicine,
// E engineering and electronics, B money, law and offices, T transport and travel, S the sea,
// L leisure, sport and hotels, R guards, D books, learning and the press, G gardens, farms and
// animals, C children, O shops of every kind, V funerals.
struct Root {
    // Compared whole and exactly with the words of a brand, so its spelling and capitals must
    // match the way brands are written.
    const char* word;
    // A set of letters: only membership is tested, so their order carries no weight.
    const char* fits;
};
// A root's position here is its number in owner_, brands_, index_ and the per-rubric lists. Moving
// a row therefore changes which word a given random draw yields. Each word must stand once: index_
// keeps only the last position of a repeated word, so claim would never mark the earlier row and
// free could go on offering it.
const Root kRoots[] = {
    {"АМУР", "TSLOBKFA"}, {"ВОСТОК", "TBKOA"}, {"ДАЛЬ", "TBK"}, {"ТАЙГА", "KGLT"}, {"ОКЕАН", "STLF"},
    {"ЛОТОС", "WLFM"}, {"КЕДР", "KGLHM"}, {"ЯНТАРЬ", "WFL"}, {"ГАРАНТ", "BRAKE"}, {"СТАНДАРТ", "BKAE"},
    {"ПРОФИ", "AKEDB"}, {"МАСТЕР", "AKHE"}, {"ЭКСПРЕСС", "TEDB"}, {"ЛИДЕР", "BOTAK"}, {"ФАВОРИТ", "OLAB"},
    {"ОРИОН", "ETLR"}, {"АЛЬЯНС", "BKT"}, {"ВЕКТОР", "EBKT"}, {"ГЛОБУС", "TOD"}, {"ДЕЛЬТА", "BESK"},
    {"ЗЕНИТ", "LETA"}, {"ИМПУЛЬС", "EKL"}, {"КАСКАД", "HKBL"}, {"МЕРИДИАН", "TBSK"}, {"ПАРУС", "STLOD"},
    {"РАДУГА", "COWHD"}, {"СИГМА", "EBK"}, {"СПЕКТР", "EMHK"}, {"ТРИУМФ", "OLWB"}, {"ФОРТУНА", "OLBF"},
    {"АТЛАНТ", "KBT"}, {"БРИЗ", "SLFHW"}, {"ВИКТОРИЯ", "OWFL"}, {"ГРАНД", "LFOWB"}, {"ДИАЛОГ", "EDB"},
    {"ЕВРАЗИЯ", "TBO"}, {"ЖЕМЧУЖИНА", "WFLM"}, {"ИСТОК", "FGHK"}, {"КРИСТАЛЛ", "WHFL"}, {"МАГНАТ", "B"},
    {"НИКА", "LWO"}, {"ОЛИМП", "LBO"}, {"ПРЕСТИЖ", "WOAB"}, {"РУБИН", "WFL"}, {"САКУРА", "FWL"},
    {"ТЕМП", "LATE"}, {"УСПЕХ", "OBD"}, {"ФЕНИКС", "KHBEW"}, {"ЭЛИТА", "WOLH"}, {"ЭТАЛОН", "BKMH"},
    {"СОЮЗ", "BKTO"}, {"ВЕСТА", "HFOW"}, {"ВЕСТГРАД", "BKTOLFD"}, {"ХИНГАН", "KTGLB"}, {"УССУРИ", "GTLKF"},
    {"БАЙКАЛ", "FLGT"}, {"АВРОРА", "LWO"}, {"ГЕЛИОС", "EKW"}, {"ЛАЗУРЬ", "LWS"}, {"МЕТЕОР", "TEA"},
    {"ПОЛЮС", "HTK"}, {"СЕВЕР", "KTBO"}, {"СОКОЛ", "TLRA"}, {"ТИТАН", "KAR"}, {"ЧАЙКА", "STLF"},
    {"ЯКОРЬ", "SF"}, {"АЛЬФА", "BERM"}, {"ОМЕГА", "BEM"}, {"БЕРКУТ", "RLG"}, {"ВОЛНА", "SLED"},
    {"АВАНГАРД", "BKLO"}, {"АККОРД", "DLEA"}, {"АКСИОМА", "BDE"}, {"АЛМАЗ", "WK"}, {"АМЕТИСТ", "WL"},
    {"АНГАРА", "KTG"}, {"АПОГЕЙ", "BE"}, {"АРГУС", "RE"}, {"АРКАДА", "OLB"}, {"АРСЕНАЛ", "RKL"},
    {"АСТРА", "WGL"}, {"АТЛАС", "DTW"}, {"БАРС", "RL"}, {"БАСТИОН", "RKB"}, {"БИЗОН", "KAT"},
    {"БОРЕЙ", "HKS"}, {"БРИГАНТИНА", "SLT"}, {"БУМЕРАНГ", "LTE"}, {"ВАРЯГ", "SRT"}, {"ВЕГА", "ETL"},
    {"ВЕРШИНА", "BKLT"}, {"ВИРАЖ", "ATL"}, {"ВИТЯЗЬ", "RLK"}, {"ВЕРЕСК", "GWLF"}, {"ГАЛАКТИКА", "LEO"},
    {"ГАММА", "EWK"}, {"ГЕРМЕС", "TBOD"}, {"ГЛОРИЯ", "WLF"}, {"ГОРИЗОНТ", "TBKL"}, {"ГРАНИТ", "KRV"},
    {"ГРИФОН", "RB"}, {"ДАНКО", "EDL"}, {"ДЕМЕТРА", "GF"}, {"ДИАНА", "WHL"}, {"ДИНАСТИЯ", "BHWO"},
    {"ДОБРЫНЯ", "FRK"}, {"ДОЛИНА", "GLF"}, {"ЕНИСЕЙ", "TKS"}, {"ЗАРЯ", "GFLO"}, {"ЗВЕЗДА", "LTOD"},
    {"ЗОДИАК", "LWD"}, {"ИВОЛГА", "LWF"}, {"ИЗУМРУД", "WL"}, {"ИНТЕГРАЛ", "EBD"}, {"ИРБИС", "RL"},
    {"КАПИТАЛ", "B"}, {"КАРАВАН", "TFO"}, {"КАРАВЕЛЛА", "STL"}, {"КВАНТ", "E"}, {"КОМЕТА", "TELA"},
    {"КОМПАС", "TSD"}, {"КОНТИНЕНТ", "TBO"}, {"КОНТУР", "EKD"}, {"КОРВЕТ", "SR"}, {"КРЕДО", "BD"},
    {"КРОНА", "GHK"}, {"ЛАДА", "AHW"}, {"ЛАЗУРИТ", "WK"}, {"ЛЕГИОН", "R"}, {"ЛУЧ", "EMK"},
    {"МАЯК", "STDE"}, {"МЕГАПОЛИС", "OBK"}, {"МИРАЖ", "LWF"}, {"МОНОЛИТ", "KB"}, {"МУССОН", "STH"},
    {"НАВИГАТОР", "TSE"}, {"НАДЕЖДА", "BMO"}, {"НЕПТУН", "SHL"}, {"НОРД", "TSK"}, {"НОВАТОР", "EKD"},
    {"ОАЗИС", "LFWG"}, {"ОДИССЕЙ", "TL"}, {"ОКТАВА", "DLE"}, {"ОЛИМПИЯ", "LW"}, {"ОНИКС", "WK"},
    {"ОПОРА", "KB"}, {"ОРБИТА", "ETO"}, {"ОРЕОЛ", "WL"}, {"ОСТРОВ", "LFS"}, {"ПАЛЛАДА", "DB"},
    {"ПАНОРАМА", "LDHK"}, {"ПАРИТЕТ", "B"}, {"ПАРТНЁР", "B"}, {"ПЕГАС", "TL"}, {"ПЕРСПЕКТИВА", "DBK"},
    {"ПИЛОТ", "TA"}, {"ПЛАНЕТА", "OLE"}, {"ПОЛИС", "B"}, {"ПОРТАЛ", "ED"}, {"ПРИБОЙ", "SLF"},
    {"ПРИОРИТЕТ", "B"}, {"ПРОГРЕСС", "KEB"}, {"ПРОМЕТЕЙ", "KE"}, {"ПУЛЬС", "MEL"}, {"РАССВЕТ", "GFL"},
    {"РЕГАТА", "SL"}, {"РЕЗОНАНС", "ED"}, {"РЕНЕССАНС", "WHLK"}, {"РИФ", "SL"}, {"РОСТОК", "GCD"},
    {"РУСЬ", "FLO"}, {"САПФИР", "WL"}, {"САТУРН", "EL"}, {"СВЕТОЧ", "DE"}, {"СЕЗАМ", "FOB"},
    {"СИРИУС", "ETL"}, {"СКИФ", "RL"}, {"СОДРУЖЕСТВО", "BD"}, {"СОЗВЕЗДИЕ", "LD"}, {"СПУТНИК", "ET"},
    {"СТАТУС", "BW"}, {"СТЕРХ", "TL"}, {"СТИМУЛ", "BL"}, {"СТРЕЛА", "TAE"}, {"ТАНДЕМ", "BL"},
    {"ТЕРРА", "KGB"}, {"ТОПАЗ", "WL"}, {"ТОРНАДО", "LH"}, {"ТРАНЗИТ", "T"}, {"ТРИАДА", "B"},
    {"ТРОЙКА", "TFL"}, {"ФАКЕЛ", "KEL"}, {"ФАРВАТЕР", "S"}, {"ФЛАГМАН", "SBO"}, {"ФЛОРА", "GW"},
    {"ФОРУМ", "BDL"}, {"ФРЕГАТ", "ST"}, {"ХРОНОС", "DE"}, {"ЦЕНТАВР", "LTA"}, {"ЦИТАДЕЛЬ", "RB"},
    {"ЭВЕРЕСТ", "KLB"}, {"ЭГИДА", "RB"}, {"ЭДЕМ", "GWL"}, {"ЭКВАТОР", "TL"}, {"ЭЛЬБРУС", "KLF"},
    {"ЭНЕРГИЯ", "KEL"}, {"ЭПОХА", "HWD"}, {"ЮПИТЕР", "EL"}, {"ЯХОНТ", "W"}, {"ГАВАНЬ", "SLF"},
    {"ЛИМАН", "SFL"}, {"ПРИМОРЬЕ", "STFKG"}, {"ПРИАМУРЬЕ", "TFKGD"}, {"ЗЕЯ", "GKT"}, {"БУРЕЯ", "KGT"},
    {"АНЮЙ", "GLT"}, {"КАМЧАТКА", "SFT"}, {"САХАЛИН", "SFT"}, {"ОХОТСК", "SFT"}, {"УДАЧА", "OFLG"},
    {"ЛАДЬЯ", "SLT"}, {"ГАРМОНИЯ", "WMHL"}, {"МЕЛОДИЯ", "DLE"}, {"КАПРИЗ", "WFC"}, {"ИДЕАЛ", "WHK"},
    {"КОМФОРТ", "HKAT"}, {"ДОСТАТОК", "FOB"}, {"ОПТИМА", "BOE"}, {"ПРИМА", "WOF"}, {"МАКСИМУМ", "OBE"},
    {"ЮНИОН", "BT"}, {"АЗИМУТ", "TK"}, {"ЭКСПЕРТ", "BE"}, {"ВЕРСИЯ", "ED"}, {"ФОРМУЛА", "EAL"},
    {"МОЗАИКА", "HDC"}, {"ПАРАЛЛЕЛЬ", "TBE"}, {"АРТЕЛЬ", "KH"},
    // Rivers, ranges and bays of the region: a firm of any trade may take one.
    {"ТУНГУСКА", "TKGFL"}, {"БИКИН", "GKFL"}, {"ГОРИН", "KTGL"}, {"АМГУНЬ", "KTGS"}, {"СЕЛЕМДЖА", "KGT"},
    {"УДЫЛЬ", "GLS"}, {"ШАНТАРЫ", "STL"}, {"ДЖУГДЖУР", "KTL"}, {"БОЛОНЬ", "GLF"}, {"УРМИ", "GLK"},
    {"ТУМНИН", "TKS"}, {"МУХЕН", "GLF"}, {"КИЯ", "GFL"}, {"ХОР", "GKT"}, {"БИРА", "GFO"},
    {"ДАТТА", "SFT"}, {"ЭВОРОН", "GLS"}, {"АЯН", "SFL"}, {"ИМАН", "GLF"}, {"НАХОДКА", "STO"},
};

// The kinds of trade of a rubric's brands; a rubric not listed takes its group's.
struct Fits {
    // Must equal the name in names::rubrics() to the letter; a misspelt entry raises no error, the
    // rubric just falls back to its group's letters.
    const char* rubric;
    const char* fits;
};
// One shared letter is enough for a match, so each letter added widens the choice: "RE" takes
// roots marked R as well as those marked E, not just those with both.
const Fits kFits[] = {
    {"АВТОМОБИЛИ", "A"},
    {"АВТОСТОЯНКИ", "AR"},
    {"АВТОЗАПРАВОЧНЫЕ СТАНЦИИ", "AT"},
    {"АВТОШКОЛЫ", "AD"},
    {"ГРУЗОВИКИ И СПЕЦТЕХНИКА", "AK"},
    {"СТРОИТЕЛЬСТВО", "K"},
    {"ОКНА, ДВЕРИ", "KH"},
    {"ОТДЕЛОЧНЫЕ РАБОТЫ", "KH"},
    {"ОТДЕЛОЧНЫЕ МАТЕРИАЛЫ", "KH"},
    {"САНТЕХНИКА", "KH"},
    {"ОТОПЛЕНИЕ, ВОДОСНАБЖЕНИЕ", "KH"},
    {"ЭЛЕКТРОМОНТАЖНЫЕ РАБОТЫ", "KE"},
    {"ЭЛЕКТРОТОВАРЫ", "EH"},
    {"ПРОЕКТНЫЕ ОРГАНИЗАЦИИ", "KB"},
    {"ОЦЕНКА ИМУЩЕСТВА", "B"},
    {"ТОРГОВЛЯ", "O"},
    {"ПРОДУКТЫ ПИТАНИЯ", "FO"},
    {"СУПЕРМАРКЕТЫ", "FO"},
    {"АЛКОГОЛЬНЫЕ НАПИТКИ", "F"},
    {"ХЛЕБ, КОНДИТЕРСКИЕ ИЗДЕЛИЯ", "F"},
    {"БЫТОВАЯ ХИМИЯ", "HO"},
    {"ХОЗЯЙСТВЕННЫЕ ТОВАРЫ", "HO"},
    {"ОДЕЖДА", "WO"},
    {"ОБУВЬ", "WO"},
    {"БЫТОВАЯ ТЕХНИКА", "EH"},
    {"МЕБЕЛЬ", "HO"},
    {"КНИГИ", "D"},
    {"КАНЦЕЛЯРСКИЕ ТОВАРЫ", "D"},
    {"ЦВЕТЫ", "GW"},
    {"ЮВЕЛИРНЫЕ ИЗДЕЛИЯ", "W"},
    {"ПОДАРКИ, СУВЕНИРЫ", "WO"},
    {"ЗООТОВАРЫ", "G"},
    {"СПОРТИВНЫЕ ТОВАРЫ", "L"},
    {"ОХОТА, РЫБАЛКА", "GL"},
    {"ТОРГОВЫЕ ЦЕНТРЫ", "OL"},
    {"РЫНКИ", "OF"},
    {"ОПТОВАЯ ТОРГОВЛЯ", "BO"},
    {"ПИТАНИЕ", "F"},
    {"МЕДИЦИНА", "M"},
    {"ОБРАЗОВАНИЕ", "D"},
    {"ФИНАНСЫ", "B"},
    {"ПРАВО, БЕЗОПАСНОСТЬ", "B"},
    {"ОХРАННЫЕ ПРЕДПРИЯТИЯ", "R"},
    {"ОХРАННЫЕ СИСТЕМЫ", "RE"},
    {"ДЕТЕКТИВНЫЕ АГЕНТСТВА", "R"},
    {"СВЯЗЬ И ИНТЕРНЕТ", "E"},
    {"КУРЬЕРСКИЕ УСЛУГИ", "T"},
    {"НЕДВИЖИМОСТЬ", "B"},
    {"УПРАВЛЯЮЩИЕ КОМПАНИИ", "HB"},
    {"ГОСТИНИЦЫ", "L"},
    {"КРАСОТА И ЗДОРОВЬЕ", "W"},
    {"ФИТНЕС-КЛУБЫ", "L"},
    {"БАНИ, САУНЫ", "L"},
    {"ОТДЫХ И РАЗВЛЕЧЕНИЯ", "L"},
    {"ТУРИСТИЧЕСКИЕ АГЕНТСТВА", "T"},
    {"ПРОМЫШЛЕННОСТЬ", "K"},
    {"ПИЩЕВАЯ ПРОМЫШЛЕННОСТЬ", "G"},
    {"СУДОРЕМОНТ", "S"},
    {"РЕМОНТ БЫТОВОЙ ТЕХНИКИ", "E"},
    {"ХИМЧИСТКИ", "H"},
    {"АТЕЛЬЕ", "W"},
    {"ФОТОУСЛУГИ", "DW"},
    {"ТИПОГРАФИИ", "D"},
    {"РЕКЛАМНЫЕ АГЕНТСТВА", "DB"},
    {"ПЕРЕВОДЫ", "D"},
    {"КЛИНИНГ", "H"},
    {"РЕМОНТ ОБУВИ", "H"},
    {"ИЗГОТОВЛЕНИЕ КЛЮЧЕЙ", "H"},
    {"РИТУАЛЬНЫЕ УСЛУГИ", "V"},
    {"СВАДЕБНЫЕ САЛОНЫ", "W"},
    {"ТРАНСПОРТ", "T"},
    {"МОРСКИЕ ПЕРЕВОЗКИ", "S"},
    {"ТАМОЖЕННЫЕ БРОКЕРЫ", "TB"},
    {"СМИ", "D"},
    {"СЕЛЬСКОЕ ХОЗЯЙСТВО", "G"},
    {"РЫБОЛОВСТВО", "S"},
    {"ДЕТСКИЕ ТОВАРЫ", "C"},
    {"ОБЩЕСТВЕННЫЕ ОРГАНИЗАЦИИ", "BD"},
};

// Looks for an exact name match and returns an empty string when the rubric has no row, which
// fitsOf reads as "ask the group".
QString fitsByName(const names::RubricDef& r) {
    for (const Fits& f : kFits)
        if (r.name == QString::fromUtf8(f.rubric))
            return QString::fromUtf8(f.fits);
    return {};
}

} // namespace

// Built on the first call and kept for the life of the program, so the reference stays valid and
// positions agree with the root numbers used in this class.
const QStringList& BrandRoots::words() {
    static const QStringList l = [] {
        QStringList out;
        for (const Root& r : kRoots)
            out << QString::fromUtf8(r.word);
        return out;
    }();
    return l;
}

// `rubric` must be a valid index into names::rubrics(); it is not checked here.
QString BrandRoots::fitsOf(int rubric) {
    // Asked for each name: looked up once per rubric.
    static const QStringList table = [] {
        const auto& defs = names::rubrics();
        QStringList out;
        for (const names::RubricDef& r : defs) {
            const QString own = fitsByName(r);
            // A rubric's own row wins outright and is not merged with its group's. The fallback
            // climbs one level only, and a group without a row stays empty, since it has no parent
            // to ask.
            out << (!own.isEmpty() || r.isGroup() ? own : fitsByName(defs[std::size_t(r.parent)]));
        }
        return out;
    }();
    return table[rubric];
}

// Compares every rubric with every root once, so that later draws work on ready lists of root
// numbers instead of comparing letters.
BrandRoots::BrandRoots() {
    const std::size_t kinds = names::rubrics().size();
    fitting_.resize(kinds);
    taken_.resize(kinds);
    // Both arrays run parallel to kRoots: -1 marks a root nobody owns, and the brand count starts
    // at zero.
    owner_.assign(std::size(kRoots), -1);
    brands_.assign(std::size(kRoots), 0);
    for (std::size_t i = 0; i < std::size(kRoots); ++i)
        index_.insert(QString::fromUtf8(kRoots[i].word), int(i));
    for (std::size_t k = 0; k < kinds; ++k) {
        const QString fits = fitsOf(int(k));
        // Without letters the rubric's lists stay empty, and free and fitting return an empty
        // string for it.
        if (fits.isEmpty())
            continue;
        for (std::size_t i = 0; i < std::size(kRoots); ++i) {
            const QString suits = QString::fromUtf8(kRoots[i].fits);
            // Letters "AR" accept "БЕРКУТ" ("RLG") through R and "ЛАДА" ("AHW") through A. The
            // test stops at the first shared letter, so a root enters the list once however many
            // letters agree.
            if (std::any_of(fits.cbegin(), fits.cend(), [&](QChar c) { return suits.contains(c); }))
                fitting_[k].push_back(int(i));
        }
    }
    // A separate copy, because free shortens its list while fitting must go on drawing from the
    // whole one.
    candidates_ = fitting_;
}

// Draws at random until it meets a root without an owner. The root found stays in the list, so the
// same word can come again until claim gives it an owner.
QString BrandRoots::free(Rng& rng, int rubric) {
    std::vector<int>& c = candidates_[std::size_t(rubric)];
    // Each taken root is met once and dropped: the draws stay few however large the directory.
    while (!c.empty()) {
        const std::size_t at = std::size_t(rng.range(0, int(c.size()) - 1));
        if (owner_[std::size_t(c[at])] < 0)
            return QString::fromUtf8(kRoots[c[at]].word);
        // The last entry fills the gap, which removes a root without shifting the rest; order is
        // of no matter to a random draw. Dropping it for good is right because an owner is never
        // cleared. Roots this rubric owns itself go too: those are reached through taken.
        c[at] = c.back();
        c.pop_back();
    }
    return {};
}

// Ignores owners and changes no state, so the word may belong to another rubric, and own can then
// refuse the brand made with it.
QString BrandRoots::fitting(Rng& rng, int rubric) const {
    const std::vector<int>& f = fitting_[std::size_t(rubric)];
    // Checked before the draw, as there is nothing to pick from an empty list.
    if (f.empty())
        return {};
    return QString::fromUtf8(kRoots[rng.pick(f)].word);
}

// Draws among the roots claimed for this rubric, by the same draw-and-drop method as free.
QString BrandRoots::taken(Rng& rng, int rubric) {
    // A chain of three brands at the most: a fourth "ПАРУС-..." reads as a list, not a city.
    std::vector<int>& t = taken_[std::size_t(rubric)];
    while (!t.empty()) {
        const std::size_t at = std::size_t(rng.range(0, int(t.size()) - 1));
        // The first claim of "ПАРУС" makes its count 1, and two further brands bring it to 3; the
        // next time it is drawn here it is dropped. Counts never fall, so it need not come back.
        if (brands_[std::size_t(t[at])] < 3)
            return QString::fromUtf8(kRoots[t[at]].word);
        t[at] = t.back();
        t.pop_back();
    }
    return {};
}

// Words that are not roots are passed over, so a brand without any root is accepted. With two
// roots, one free and one held by another rubric, the answer is false. Nothing is reserved: claim
// has to follow before the next brand is tested.
bool BrandRoots::own(int rubric, const QString& brand) const {
    for (const QStringView w : nameWords(brand)) {
        const auto it = index_.constFind(w.toString());
        if (it != index_.cend() && owner_[std::size_t(*it)] >= 0 && owner_[std::size_t(*it)] != rubric)
            return false;
    }
    return true;
}

// The first rubric to claim a root keeps it; a later claim by another rubric leaves the owner as
// it is.
void BrandRoots::claim(int rubric, const QString& brand) {
    for (const QStringView w : nameWords(brand)) {
        const auto it = index_.constFind(w.toString());
        if (it == index_.cend())
            continue;
        // Only a root still free is entered in taken_, so it is listed once, under its owner, and
        // is not put back after taken has dropped it.
        if (owner_[std::size_t(*it)] < 0) {
            owner_[std::size_t(*it)] = rubric;
            taken_[std::size_t(rubric)].push_back(*it);
        }
        // Counts each occurrence in a claimed brand, whichever rubric claims it: a brand of two
        // roots adds one to both, and claiming the same brand twice would use up two of the three
        // places.
        ++brands_[std::size_t(*it)];
    }
}

} // namespace vg::makedata
