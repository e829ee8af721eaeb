/*
 * Turns the criteria of a firm search into one SELECT and the values of its named parameters. A
 * table is joined only when a criterion needs it, and the conditions are gathered as "AND (...)"
 * pieces that follow a WHERE with a first condition of its own. House and phone texts are reshaped
 * before they are bound: the house is split into number and rest, the phone becomes a LIKE
 * pattern.
 */
#include "browse/searchquery.h"

namespace vg::browse {
namespace {

// The outer join keeps firms that have no address. DISTINCT folds the rows of a firm with several
// addresses, phones or rubrics into one.
const QString kBase = QStringLiteral(
    "SELECT DISTINCT (FIRM.ID),FIRM.NAME, FIRM.HTML_BOOL FROM FIRM LEFT OUTER JOIN ADDRESS ON "
    "(FIRM.ID = ADDRESS.FIRM_ID) ");
const QString kJoinNote = QStringLiteral("LEFT OUTER JOIN NOTE ON (FIRM.NOTE_ID=NOTE.ID) ");
const QString kJoinStreet = QStringLiteral("LEFT OUTER JOIN Street ON (Address.Street_ID=Street.id) ");
const QString kJoinPhone = QStringLiteral("LEFT OUTER JOIN Phone ON (Address.ID=Phone.address_id) ");
const QString kJoinRubric = QStringLiteral(
    "INNER JOIN ADDRESS_ACTIVITY ON (Address.ID=ADDRESS_ACTIVITY.address_id) INNER JOIN ACTIVITY "
    "ON (ADDRESS_ACTIVITY.activity_id=ACTIVITY.id) ");
// Letters and offices are stored in either case: they go through the connection's like(),
// which ignores case, with the LIKE wildcards of the typed text escaped.
const QString kHouseNumber = QStringLiteral("AND (Address.BUILDING_NUMBER = :BUILDING_NUMBER) ");
const QString kHouseLetter = QStringLiteral("AND (Address.BUILDING_CHAR LIKE :BUILDING_CHAR ESCAPE '\\') ");
const QString kOffice = QStringLiteral("AND (Address.Office LIKE :OFFICE ESCAPE '\\') ");
const QString kPhone = QStringLiteral("AND (Phone.name like :PHONE) ");
const QString kOrder = QStringLiteral(" ORDER BY FIRM.NAME ASC");

bool isDecimalDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A typed text compared as itself: the escape character and the wildcards are escaped.
QString literalPattern(const QString& text) {
    // The backslash goes in front of the character it escapes, so "5_1" becomes "5\_1" and the
    // underscore matches only itself.
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

} // namespace

HouseParts splitHouse(const QString& house) {
    qsizetype digits = 0;
    while (digits < house.size() && isDecimalDigit(house.at(digits)))
        ++digits;
    // An empty text gives two empty parts, and the caller then adds no house condition.
    return {house.left(digits).toLower(), house.mid(digits).toLower()};
}

QString phonePattern(const QString& boxText, bool anywhere) {
    const QString p = boxText.trimmed();
    if (anywhere)
        return u'%' + p + u'%';
    // The test reads the untrimmed text: "8-924" gives "8-924%", but with a blank in front its
    // second character is "8", and the pattern becomes "%) 8-924%".
    if (boxText.size() > 1 && boxText.at(1) == u'-')
        return p + u'%';
    return QStringLiteral("%) ") + p + u'%';
}

QString SearchStatement::param(const QString& name) const {
    for (const auto& [key, value] : params)
        if (key == name)
            return value;
    // A name that was not bound gives a null string.
    return {};
}

SearchStatement buildSearchStatement(const SearchCriteria& c) {
    SearchStatement s;
    // Trimmed before the split, since a leading blank would end the number at once and push the
    // whole text into the letter part.
    const HouseParts house = splitHouse(c.house.trimmed());

    // Street, phone and rubric joins refer to Address, which the base text has already joined, so
    // they must come after it.
    QString joins;
    if (c.hasName())
        joins += kJoinNote;
    if (c.streetId)
        joins += kJoinStreet;
    if (c.hasPhone())
        joins += kJoinPhone;
    if (c.rubricId)
        joins += kJoinRubric;

    QString conds;
    if (c.streetId) {
        conds += QStringLiteral("AND (Street.id = %1) ").arg(*c.streetId);
        // The town counts only together with a street; alone it adds no condition.
        if (c.streetCityId)
            conds += QStringLiteral("AND (Address.CITY_ID = %1) ").arg(*c.streetCityId);
    }
    // Number and letter are independent: "12" leaves the letter open and so also finds 12а.
    if (!house.number.isEmpty()) {
        conds += kHouseNumber;
        s.params.emplace_back(QStringLiteral("BUILDING_NUMBER"), house.number);
    }
    if (!house.letter.isEmpty()) {
        conds += kHouseLetter;
        s.params.emplace_back(QStringLiteral("BUILDING_CHAR"), literalPattern(house.letter));
    }
    if (c.hasOffice()) {
        conds += kOffice;
        s.params.emplace_back(QStringLiteral("OFFICE"), literalPattern(c.office.toLower().trimmed()));
    }
    if (c.hasPhone()) {
        conds += kPhone;
        s.params.emplace_back(QStringLiteral("PHONE"), phonePattern(c.phone, c.phoneAnywhere));
    }
    if (c.rubricId)
        conds += QStringLiteral("AND (ACTIVITY.id = %1) ").arg(*c.rubricId);

    QString where;
    // The condition on FIRM.ID gives the pieces that start with AND something to follow, also when
    // there are none.
    if (!c.hasName()) {
        where = QStringLiteral("WHERE (FIRM.ID <> 0) ") + conds;
    } else {
        const QString name = c.name.trimmed().toUpper();
        // AND binds tighter than OR, so the conditions are written on both sides. Their parameters
        // then occur twice in the text but have one entry each in params.
        if (c.nameAnywhere) {
            // The other criteria hold for the name match and for the note match alike.
            where = QStringLiteral("WHERE (FIRM.NAME LIKE :FIRM_NAME) ") + conds +
                    QStringLiteral("OR (NOTE.NAME LIKE :FIRM_NOTE) ") + conds;
            s.params.emplace_back(QStringLiteral("FIRM_NAME"), u'%' + name + u'%');
            s.params.emplace_back(QStringLiteral("FIRM_NOTE"), u'%' + name + u'%');
        } else {
            where = QStringLiteral("WHERE (FIRM.NAME LIKE :FIRM_NAME) ") + conds;
            s.params.emplace_back(QStringLiteral("FIRM_NAME"), name + u'%');
        }
    }
    s.sql = kBase + joins + where + kOrder;
    return s;
}

} // namespace vg::browse
