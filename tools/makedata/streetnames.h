#pragma once

#include "rng.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace vg::makedata {

enum class StreetKind { Street, Lane, Avenue, Boulevard, Highway, Square };
constexpr int kStreetKinds = 6;

// One street's names in the forms the directory and the map use.
struct StreetName {
    StreetKind kind = StreetKind::Street;
    QString name;      // "Садовая", "Ленина": the map's "NameStreet"
    QString type;      // "ул.", "пер.", "пр.", "б-р", "шоссе", "пл.": the map's "TypeStreet"
    QString directory; // STREET.NAME: "Садовая ул.", "ул. Садовая", "Садовый пер.", ...
    QString label;     // the map's "Tab_label": "ул. Садовая", "Садовый пер.", ...
};

// Hands out street names, each street key of the lookup tables at most once.
class StreetNamer {
public:
    // `variants`: some streets spelt "ул. Садовая" or "шос.", as other directories write them.
    StreetNamer(Rng rng, bool variants) : rng_(rng), variants_(variants) {}
    // `stem`: a masculine adjective to try first ("Вокзальный" for the station's square).
    StreetName make(StreetKind kind, const char* stem = nullptr);

private:
    bool accept(const StreetName& n);
    Rng rng_;
    bool variants_;
    QSet<QString> keys_;
    QHash<QString, int> roots_; // adjectives given out, in the masculine: streets of each
    QSet<QString> genitives_; // persons and the like given out: each names one street
    bool spent_[kStreetKinds] = {}; // per kind: every name of the lists given out
    int serial_ = 1;
};

} // namespace vg::makedata
