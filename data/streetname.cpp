/*
 * Cuts street names and house numbers to fixed widths and splits off the street type.
 * normaliseStreet() compares the last four characters with a table; without a match the type is
 * "ул.".
 */
#include "streetname.h"

namespace vg::data {
namespace {

constexpr int kNameWidth = 20;

struct Ending {
    const char16_t* last4;
    // Can exceed the four characters compared: "оссе" matches, but all five of "шоссе" are cut.
    int removed;
    const char16_t* type;
};

} // namespace

StreetParts normaliseStreet(const QString& text, StreetUse use) {
    const QString t = text.trimmed().toLower();
    // An ending alone, such as "пер.", stays a name.
    if (t.size() <= 4)
        return {t.left(kNameWidth), QStringLiteral("ул.")};

    const Ending endings[] = {
        {u"пер.", 4, u"пер."},
        {u"шос.", 4, u"шоссе"},
        {u"оссе", 5, u"шоссе"},
        {u" пр.", 4, u"проспект"},
        {u" б-р", 4, u"бульвар"},
        {u" пл.", 4, use == StreetUse::StreetSearch ? u"пл." : u"пл"},
    };
    const QStringView last4 = QStringView(t).right(4);
    for (const Ending& e : endings) {
        if (last4 == QStringView(e.last4)) {
            const QString name = t.left(std::max<qsizetype>(0, t.size() - e.removed)).trimmed();
            return {name.left(kNameWidth), QString::fromUtf16(e.type)};
        }
    }
    return {t.left(kNameWidth), QStringLiteral("ул.")};
}

QString mapHouseNumber(const QString& number, const QString& letter) {
    constexpr int houseWidth = 7;
    QString n = number.left(houseWidth);
    if (letter.isEmpty())
        return n;
    // "12" with "А" gives "12 а"; a number already seven characters long leaves no room for the
    // letter.
    return (n + u' ' + letter.trimmed().toLower()).left(houseWidth);
}

QString stripStreetAbbreviation(const QString& streetName) {
    QString s = streetName;
    s.remove(QStringLiteral("ул."), Qt::CaseInsensitive);
    return s.trimmed().toLower().left(kNameWidth);
}

} // namespace vg::data
