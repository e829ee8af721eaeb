#pragma once

#include "brandroots.h"
#include "rng.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vg::makedata {

// What a firm is called.
struct FirmName {
    QString name;      // FIRM.NAME: АПТЕКА "ПАНАЦЕЯ", ИП ИВАНОВ И.П., СРЕДНЯЯ ШКОЛА №12
    QString brand;     // the firm's own word, for pictures and web addresses: ПАНАЦЕЯ
    QString fullName;  // FIRM_FULL_NAME
    int privateId = 1; // PRIVATE: 1 private, 2 municipal, 3 state, 4 mixed, 5 public
};

// A 64-bit digest of a text (FNV-1a, the same on every machine), standing for it in the sets
// of what was given already.
quint64 textDigest(QStringView text);

// A set of digests in one open-addressed table (a sixth of a node set's memory): what was
// given already, in a directory of millions of names and numbers.
class DigestSet {
public:
    // False when the digest was in the set already.
    bool insert(quint64 digest);
    std::size_t size() const { return size_; }

private:
    void grow();
    std::vector<quint64> slots_; // 0 stands for an empty slot, so digest 0 is kept as 1
    std::size_t size_ = 0;
};

// The words of a name, split at blanks and hyphens ("АМУР-СТРОЙ ПЛЮС": three).
QList<QStringView> nameWords(QStringView text);

// Whether a brand says again what the noun before it says ("ГАСТРОНОМ" "ГАСТРОНОМ",
// "РИТУАЛЬНАЯ СЛУЖБА" "РИТУАЛ").
bool repeatsNoun(const QString& noun, const QString& brand);

// Names firms after their kind (an index into names::rubrics()). Every name is new but for
// a rare repeat, as in a real directory.
class FirmNamer {
public:
    explicit FirmNamer(int firms);

    // Nothing when no new name came up: the kind's names are all taken, or it was unlucky.
    // With `orRepeat` a name is always given, repeated if need be.
    std::optional<FirmName> name(Rng& rng, int rubric, bool orRepeat = false);
    // A chain of shops of the kind: `noun` "brand".
    FirmName chain(Rng& rng, int rubric, const QString& noun);
    // A body of the city by its name pattern ("АДМИНИСТРАЦИЯ %D РАЙОНА@Администрация %D района
    // г. Вестграда"), in the given district (an index into names::districts()).
    FirmName official(Rng& rng, int rubric, const QString& pattern, int district);
    // Whether name() can still give a new name for the kind.
    bool exhausted(int rubric) const { return kinds_[std::size_t(rubric)].exhausted; }
    int repeats() const { return repeats_; }

private:
    struct Kind {
        QStringList plain, whole; // nouns before a brand; whole names
        QStringList lead, trail;  // stems before a tail; stems after a word
        bool finite = false;      // only whole names, none with a number or a person
        bool exhausted = false;
        int serial = 0;           // the last %N given
    };
    struct Draft {
        FirmName n;
        bool whole = false;      // a whole name, no brand
        bool titleBrand = false; // the full name still wants the brand
    };
    void compose(Rng& rng, int rubric, int attempt, Draft& d);
    FirmName wholeName(Rng& rng, int rubric, const QString& noun, int district = -1);
    QString brand(Rng& rng, int rubric, bool legal, bool compound);
    // A brand without a root, for a kind whose roots are all taken: a woman's name for a shop
    // or a salon, the region and the trade's stem, a family's name.
    QString rootless(Rng& rng, int rubric, bool legal);
    // Two roots of the trade, whoever has them: for a trade of thousands of firms.
    QString joined(Rng& rng, int rubric, bool business);
    bool take(const QString& name);
    // Whether the brand's roots are free or its own; a directory of millions has too few
    // roots for that and shares them.
    bool rootsFree(int rubric, const QString& brand) const;

    std::vector<Kind> kinds_;
    BrandRoots roots_;
    DigestSet used_; // digests of the names given
    int allowedRepeats_ = 0;
    double single_ = 1; // share of single-word brands
    int repeats_ = 0;
    int given_ = 0; // new names given
    int attempt_ = 0; // of the name being made: the more, the more room its brand needs
};

} // namespace vg::makedata
