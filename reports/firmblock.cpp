/*
 * Builds the text lines that describe one firm in a report. The constructor sets the fixed
 * statements, and lines() binds IDs and runs them in the order the block is printed, with the
 * phones nested under their address. Town, street and phone note names go through caches that
 * outlive a firm, so startReport() has to come before each report. The address IDs met on the way
 * select the rubrics, and a last pass splits texts that hold line breaks.
 */
#include "reports/firmblock.h"

#include "browse/cardtext.h"

#include <QRegularExpression>
#include <algorithm>

namespace vg::reports {
namespace {

// Closes the query first because the same object is run again for firm after firm. Code that
// expects one row reads its fields straight after this call, without first().
void runFor(data::Query& query, qint64 id) {
    query.close();
    query.setParam(1, id);
    query.run();
}

} // namespace

FirmReportBlock::FirmReportBlock(data::Connection& base)
    : address_(base, QStringLiteral("Query_ADDRESS")), city_(base, QStringLiteral("Query_City")),
      street_(base, QStringLiteral("Query_STREET")), phone_(base, QStringLiteral("Query_Phone")),
      phoneNote_(base, QStringLiteral("Query_Phone_Note")), email_(base, QStringLiteral("Query_Email")),
      www_(base, QStringLiteral("Query_WWW")), additional_(base, QStringLiteral("Query_Firm_Additional")),
      rubrics_(base, QStringLiteral("Query_ACTIVITYS_InONE")) {
    address_.setSql(QStringList{
        QStringLiteral("SELECT id as add_id, Street_id, building_number, building_char, office, note, City_ID"),
        QStringLiteral("FROM ADDRESS"), QStringLiteral("WHERE ADDRESS.firm_id = :ID_FIRM")});
    city_.setSql(QStringLiteral("SELECT name FROM City WHERE id = :CITY_ID"));
    street_.setSql(QStringLiteral("SELECT NAME FROM STREET WHERE STREET.ID = :ID_STREET"));
    phone_.setSql(QStringLiteral("SELECT NAME as Phone_number, Note_ID FROM Phone WHERE Phone.address_id = :ID_ADDRESS"));
    phoneNote_.setSql(QStringLiteral("SELECT NAME AS Phone_Info FROM Phone_Note WHERE id = :ID_Phone_Note"));
    email_.setSql(QStringLiteral("SELECT NAME as EMAIL FROM EMAIL WHERE EMAIL.firm_id = :ID_FIRM"));
    www_.setSql(QStringLiteral("SELECT NAME FROM WWW WHERE firm_id = :ID_FIRM"));
    // The firm's own NOTE column; the inner join drops both lines of a firm without a form
    // of ownership. The ID is bound, the statement stays the same for every firm.
    additional_.setSql(QStringLiteral(
        "SELECT FIRM.NOTE, PRIVATE.NAME AS PRIVATE, FIRM.HTML_PATH FROM FIRM "
        "INNER JOIN PRIVATE ON FIRM.PRIVATE_ID = PRIVATE.ID WHERE FIRM.ID = :ID_FIRM"));
    city_.setRowLimit(1);
    street_.setRowLimit(1);
    phoneNote_.setRowLimit(1);
    additional_.setRowLimit(1);
}

// Without this, names cached for an earlier report would be shown even if the database has changed
// since.
void FirmReportBlock::startReport() {
    towns_.clear();
    streets_.clear();
    phoneNotes_.clear();
}

// The cache key is the ID alone, so each query needs a cache of its own and the same field and
// width on every call. The result is stored even when it is empty, so an ID is queried once per
// report.
QString FirmReportBlock::lookUp(data::Query& query, QHash<qint64, QString>& cache, qint64 id,
                                QStringView field, int width) {
    if (auto it = cache.constFind(id); it != cache.constEnd())
        return *it;
    runFor(query, id);
    return *cache.insert(id, query.text(field, width));
}

// The last line gets a CR LF too, so blocks can be appended to one another: "a", "b" gives
// "a\r\nb\r\n".
QString FirmReportBlock::joined(const QStringList& lines) {
    QString out;
    for (const QString& line : lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

QStringList FirmReportBlock::lines(qint64 firmId) {
    QStringList out;
    QStringList addressIds;

    runFor(address_, firmId);
    for (address_.first(); !address_.eof(); address_.next()) {
        const qint64 addressId = address_.integer(u"add_id");
        addressIds << QString::number(addressId);

        browse::AddressParts parts;
        parts.town = lookUp(city_, towns_, address_.integer(u"CITY_ID"), u"NAME", 20);
        parts.street = lookUp(street_, streets_, address_.integer(u"STREET_ID"), u"NAME", 50);
        parts.number = address_.text(u"BUILDING_NUMBER", 0);
        // NULL and an empty text both mean no number, while a stored 0 still counts as one.
        parts.hasNumber = !address_.isNull(u"BUILDING_NUMBER") && !parts.number.isEmpty();
        parts.buildingChar = address_.text(u"BUILDING_CHAR", 5);
        parts.office = address_.text(u"OFFICE", 4);
        parts.note = address_.text(u"NOTE", 60);
        out << browse::addressLine(parts, browse::ZeroHouse::Written);

        // The phones have a query object of their own, so the address loop keeps its place while
        // they are read.
        runFor(phone_, addressId);
        for (phone_.first(); !phone_.eof(); phone_.next()) {
            QString note;
            if (const qint64 noteId = phone_.integer(u"NOTE_ID"); noteId != 0)
                note = lookUp(phoneNote_, phoneNotes_, noteId, u"Phone_Info", browse::kPhoneRemarkWidth);
            // A number 555 with the note fax gives "  555 <i>(fax)</i>"; italicRuns() looks for
            // exactly these marks.
            const QString number = QStringLiteral("  ") + phone_.text(u"Phone_number", 30);
            out << (note.isEmpty() ? number : number + QStringLiteral(" <i>(") + note + QStringLiteral(")</i>"));
        }
    }

    runFor(email_, firmId);
    for (email_.first(); !email_.eof(); email_.next())
        out << email_.text(u"EMAIL", 50);
    runFor(www_, firmId);
    for (www_.first(); !www_.eof(); www_.next())
        out << www_.text(u"NAME", 50);

    runFor(additional_, firmId);
    if (!additional_.eof()) {
        const QString ownership = additional_.text(u"PRIVATE", 30);
        if (!ownership.isEmpty())
            out << QStringLiteral("Форма собственности: ") + ownership;
        const QString note = additional_.longText(u"NOTE");
        if (!note.isEmpty())
            out << QStringLiteral("Дополнительная информация : ") + note;
    }

    // The ID list holds integers read from the database only.
    rubrics_.setSql(QStringLiteral(
        "SELECT DISTINCT(ADDRESS_ACTIVITY.ACTIVITY_ID), ACTIVITY.NAME AS ACTIVITY_NAME, "
        "ACTIVITY.ID AS ACTIVITY_ID FROM ADDRESS_ACTIVITY, ACTIVITY WHERE "
        "ACTIVITY.id=ADDRESS_ACTIVITY.ACTIVITY_ID AND ADDRESS_ACTIVITY.ADDRESS_ID IN (%1) "
        "ORDER BY ACTIVITY_NAME ASC").arg(addressIds.join(u',')));
    // IDs 4 and 9 give IN (4,9); the list varies in length, so this statement is set anew for each
    // firm. DISTINCT lists a rubric shared by several addresses once.
    rubrics_.run();
    if (!rubrics_.eof()) {
        out << QStringLiteral("Виды деятельности:");
        for (rubrics_.first(); !rubrics_.eof(); rubrics_.next())
            out << QStringLiteral("  ") + rubrics_.text(u"ACTIVITY_NAME", 80).toLower();
    }
    out << QString() << QString();
    // A text stored with line breaks of its own (a note, say) gives lines of its own, so the
    // block holds no break but CR LF.
    if (std::any_of(out.cbegin(), out.cend(), [](const QString& l) { return l.contains(u'\n') || l.contains(u'\r'); })) {
        // CR LF stands first in the pattern so that it counts as one break; otherwise "a\r\nb"
        // would gain an empty line in the middle.
        static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
        QStringList split;
        // An empty entry splits into one empty entry, so the two closing blank lines survive.
        for (const QString& l : out)
            split += l.split(breaks);
        return split;
    }
    return out;
}

} // namespace vg::reports
