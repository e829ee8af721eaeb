/*
 * Reads the two lines of text that each search suggestion shows. The three queries get their SQL
 * once, in the constructor, and are then run again with a new ID for each entry. linesOf decides
 * by the kind of entry which of them are needed, and each helper takes its values out before the
 * same query runs again.
 */
#include "suggestiontexts.h"

#include "browse/cardtext.h"

namespace vg::browse {

using vg::data::Suggestion;

SuggestionTexts::SuggestionTexts(vg::data::Connection& base)
    : firm_(base, QStringLiteral("Query_Suggested_Firm")), address_(base, QStringLiteral("Query_Suggested_Address")),
      phones_(base, QStringLiteral("Query_Suggested_Phones")) {
    firm_.setSql(QStringLiteral("SELECT NAME FROM FIRM WHERE ID = :ID"));
    // The first address the card lists, with its town and street.
    address_.setSql(QStringLiteral(
        "SELECT ADDRESS.BUILDING_NUMBER, ADDRESS.BUILDING_CHAR, ADDRESS.OFFICE, ADDRESS.NOTE, "
        "CITY.NAME AS TOWN, STREET.NAME AS STREET FROM ADDRESS LEFT JOIN CITY ON CITY.ID = ADDRESS.CITY_ID "
        "LEFT JOIN STREET ON STREET.ID = ADDRESS.STREET_ID WHERE ADDRESS.FIRM_ID = :ID ORDER BY ADDRESS.ID LIMIT 1"));
    // Takes in the phones of all the firm's addresses, not just of the one shown as its first.
    phones_.setSql(QStringLiteral("SELECT Phone.NAME FROM Phone JOIN ADDRESS ON ADDRESS.ID = Phone.ADDRESS_ID "
                                  "WHERE ADDRESS.FIRM_ID = :ID"));
}

QString SuggestionTexts::firmCount(int firms) {
    // The last two digits decide before the last one: 21 gives "предприятие", but 111 leaves 11
    // and gives "предприятий".
    const int tens = firms % 100, ones = firms % 10;
    const char* word = (tens >= 11 && tens <= 14) ? "предприятий"
                       : ones == 1                 ? "предприятие"
                       : (ones >= 2 && ones <= 4)  ? "предприятия"
                                                   : "предприятий";
    return QStringLiteral("%1 %2").arg(firms).arg(QString::fromUtf8(word));
}

QString SuggestionTexts::firmName(qint64 id) {
    firm_.setParam(QStringLiteral("ID"), id);
    firm_.run();
    // A firm that is no longer found gives an empty name, not an error.
    return firm_.rowCount() > 0 ? firm_.text(u"NAME", 100) : QString();
}

QString SuggestionTexts::firstAddress(qint64 id) {
    address_.setParam(QStringLiteral("ID"), id);
    address_.run();
    // An empty address makes the detail empty, and the popup then draws the entry with one line.
    if (address_.rowCount() == 0)
        return {};
    AddressParts parts;
    parts.town = address_.text(u"TOWN", 20);
    parts.street = address_.text(u"STREET", 50);
    // A null number and an empty one both count as having no number.
    parts.hasNumber = !address_.isNull(u"BUILDING_NUMBER") && !address_.text(u"BUILDING_NUMBER", 0).isEmpty();
    parts.number = address_.text(u"BUILDING_NUMBER", 0);
    parts.buildingChar = address_.text(u"BUILDING_CHAR", 5);
    parts.office = address_.text(u"OFFICE", 4);
    parts.note = address_.text(u"NOTE", 60);
    return addressLine(parts, ZeroHouse::EndsLine);
}

QString SuggestionTexts::storedPhone(qint64 firmId, const QString& digits) {
    phones_.setParam(QStringLiteral("ID"), firmId);
    phones_.run();
    for (phones_.first(); !phones_.eof(); phones_.next()) {
        QString stored = phones_.text(u"NAME", 0);
        const qsizetype bracket = stored.lastIndexOf(u')');
        // The digits may match the whole stored phone or only what follows its last bracket, so in
        // "(495) 12-34" the part " 12-34" is compared as well and the area code may be left out.
        if (vg::data::SuggestionIndex::phoneDigits(stored) == digits ||
            (bracket >= 0 && vg::data::SuggestionIndex::phoneDigits(QStringView(stored).mid(bracket + 1)) == digits))
            return stored;
    }
    // With no match the searched digits themselves are shown.
    return digits;
}

std::vector<SuggestionLine> SuggestionTexts::linesOf(const std::vector<Suggestion>& entries) {
    std::vector<SuggestionLine> lines;
    lines.reserve(entries.size());
    // Adds one line per entry in the order given, which the popup relies on when it pairs them by
    // index. Firms and phones cost two queries each; rubrics and streets use the text they bring
    // along.
    for (const Suggestion& e : entries) {
        switch (e.kind) {
        case Suggestion::Kind::Firm:
            lines.push_back({firmName(e.id), firstAddress(e.id)});
            break;
        case Suggestion::Kind::Rubric:
            lines.push_back({e.text, QStringLiteral("вид деятельности, ") + firmCount(e.firms)});
            break;
        case Suggestion::Kind::Street:
            lines.push_back({e.text, QStringLiteral("улица на схеме города")});
            break;
        case Suggestion::Kind::Phone:
            lines.push_back({firmName(e.id), storedPhone(e.id, e.digits)});
            break;
        }
    }
    return lines;
}

} // namespace vg::browse
