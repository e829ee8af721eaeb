#pragma once

#include <QDateTime>
#include <QString>

namespace vg::data {
class Connection;
}

namespace vg::update {

// One SETTINGS row of an update kind ("Prg_Update" or "Base_Update"): the moment from which
// the update is offered and whether the user asked not to be reminded.
struct UpdateRow {
    bool found = false; // the row exists and its date could be read
    QDateTime from;
    bool remember = false;

    bool due(const QDateTime& now) const { return found && now >= from; }
};

// A date as a SETTINGS row keeps it: the system's short date (and time) format, the
// Russian day.month.year form the directory is made with, or ISO 8601. Invalid when none fits.
QDateTime parseUpdateDate(const QString& text);

// Reads the row of one update kind on Query_Settings. A missing row, a missing table or an
// unreadable date give a row that is never due (logged).
UpdateRow readUpdateRow(data::Connection& base, const QString& name);

// Stores the "do not show again" box of one update kind at once. Throws data::DbError.
void writeRemember(data::Connection& base, const QString& name, bool remember);

} // namespace vg::update
