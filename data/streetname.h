#pragma once

#include <QString>

namespace vg::data {

// A street text split into its name and its type ("ул.", "пер.", "шоссе", ...). The map
// lookup tables are keyed by these parts, so the card, the map and the sample generator
// must all split a street the same way: this is the one implementation.
struct StreetParts {
    QString name; // at most 20 characters
    QString type;
};

enum class StreetUse {
    StreetSearch, // the map's street search: a square is "пл."
    FirmAddress,  // a firm card's map entry: a square is "пл"
};

// Input is trimmed and lower-cased first.
StreetParts normaliseStreet(const QString& text, StreetUse use);

// A firm address's street as the map entry takes it: every "ул." removed (any letter
// case), trimmed, lower-cased, cut to 20 characters.
QString stripStreetAbbreviation(const QString& streetName);

// A house number as a firm's map entry writes it: the number cut to 7 characters, then, when
// the letter is not empty, a blank and the letter trimmed in small letters, cut to 7 again.
QString mapHouseNumber(const QString& number, const QString& letter);

// Key of MAP_STREET_LINKS.NAME: type, one space, name.
inline QString mapStreetKey(const StreetParts& p) { return p.type + u' ' + p.name; }

} // namespace vg::data
