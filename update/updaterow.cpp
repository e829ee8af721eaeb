#include "updaterow.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/query.h"
#include "data/textmatch.h"

#include <QLocale>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpdateRow, "vestgrad.update.settings")

namespace vg::update {
namespace {

// A two-digit year is read by the toolkit in the 1900s; the directory's dates are of this
// century, whatever the system's format.
QDateTime centuryFixed(QDateTime dt, const QString& format) {
    if (dt.isValid() && !format.contains(QLatin1String("yyyy")) && format.contains(QLatin1String("yy")) &&
        dt.date().year() < 2000)
        dt = dt.addYears(100);
    return dt;
}

} // namespace

QDateTime parseUpdateDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QLocale system = QLocale::system();
    const QString dateTimeFormat = system.dateTimeFormat(QLocale::ShortFormat);
    if (QDateTime dt = centuryFixed(system.toDateTime(t, dateTimeFormat), dateTimeFormat); dt.isValid())
        return dt;
    const QString dateFormat = system.dateFormat(QLocale::ShortFormat);
    if (const QDate d = system.toDate(t, dateFormat); d.isValid())
        return centuryFixed(d.startOfDay(), dateFormat);

    static const char* const formats[] = {"d.M.yyyy H:mm:ss", "d.M.yyyy H:mm", "d.M.yyyy", "d.M.yy H:mm:ss",
                                          "d.M.yy H:mm",      "d.M.yy",        "d/M/yyyy", "d/M/yy"};
    for (const char* f : formats) {
        const QString format = QLatin1String(f);
        if (QDateTime dt = centuryFixed(QDateTime::fromString(t, format), format); dt.isValid())
            return dt;
    }
    if (QDateTime dt = QDateTime::fromString(t, Qt::ISODate); dt.isValid())
        return dt;
    if (const QDate d = QDate::fromString(t, Qt::ISODate); d.isValid())
        return d.startOfDay();
    // ISO with a space in place of the "T".
    if (QDateTime dt = QDateTime::fromString(QString(t).replace(u' ', u'T'), Qt::ISODate); dt.isValid())
        return dt;
    return {};
}

UpdateRow readUpdateRow(data::Connection& base, const QString& name) {
    UpdateRow row;
    try {
        data::Query q(base, QStringLiteral("Query_Settings"));
        // A row whose name is stored as a BLOB is found too.
        q.setSql(QStringLiteral("SELECT * FROM SETTINGS WHERE ") + data::sameText(u"NAME", u"NAME"));
        q.setParam(QStringLiteral("NAME"), name);
        q.run();
        if (q.eof()) {
            qCInfo(lcUpdateRow) << "no SETTINGS row" << name << "- nothing is offered";
            return row;
        }
        const QString set = q.longText(u"Set");
        row.from = parseUpdateDate(set);
        row.remember = q.yesNo(u"Remember");
        row.found = row.from.isValid();
        if (!row.found)
            qCWarning(lcUpdateRow) << "unreadable date" << set.left(200) << "in SETTINGS row" << name;
    } catch (const data::DbError& e) {
        qCWarning(lcUpdateRow) << "SETTINGS not readable:" << e.message();
    }
    return row;
}

// Stores the words True or False as text. If no row has this name, the UPDATE changes nothing and
// raises no error.
void writeRemember(data::Connection& base, const QString& name, bool remember) {
    data::Query q(base, QStringLiteral("Query_Settings_Write"));
    q.setSql(QStringLiteral("UPDATE SETTINGS SET REMEMBER = '%1' WHERE ")
                 .arg(remember ? QLatin1String("True") : QLatin1String("False")) +
             data::sameText(u"NAME", u"NAME"));
    q.setParam(QStringLiteral("NAME"), name);
    q.run();
}

} // namespace vg::update
