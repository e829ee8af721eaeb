#pragma once

#include "rng.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace vg::makedata {

// The words brands are made of ("ПАРУС", "СТЕРХ", "ХИНГАН"), each with the trades its meaning
// suits: a sail names a shipping line or a hotel, never a clinic. A root is one trade's: once a
// hotel is called "ПАРУС", no firm of another trade uses the word, and another hotel only as
// its chain would ("ПАРУС-М").
class BrandRoots {
public:
    BrandRoots();

    // A root that suits the kind (an index into names::rubrics()) and is nobody's yet; empty
    // when the kind's roots are all taken.
    QString free(Rng& rng, int rubric);
    // A root that suits the kind, taken or not, for the joined names of a directory of
    // millions; empty when none suits.
    QString fitting(Rng& rng, int rubric) const;
    // A root the kind has taken already, for a brand of its chain; empty when none.
    QString taken(Rng& rng, int rubric);
    // Whether every root in the brand is free or the kind's own already.
    bool own(int rubric, const QString& brand) const;
    // Gives the brand's free roots to the kind; call once for each brand given.
    void claim(int rubric, const QString& brand);
    // Whether the word is one of the roots.
    bool isRoot(QStringView word) const { return index_.contains(word.toString()); }

    // Every root, in the table's order.
    static const QStringList& words();
    // The letters of the kinds of trade a rubric's brands come from, "" for none.
    static QString fitsOf(int rubric);

private:
    std::vector<std::vector<int>> candidates_; // per rubric: its roots, the taken ones dropped as met
    std::vector<std::vector<int>> fitting_;    // per rubric: all its roots
    std::vector<std::vector<int>> taken_;      // per rubric: the roots it has taken
    std::vector<int> owner_;                   // per root: the rubric that has it, -1 when free
    std::vector<int> brands_;                  // per root: the brands given with it
    QHash<QString, int> index_;
};

} // namespace vg::makedata
