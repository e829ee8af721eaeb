#include "edition.h"

#include "data/statement.h"

namespace vg::update {

QString directoryEdition(data::Connection& connection) {
    data::Statement s(connection, "SELECT \"Set\" FROM SETTINGS WHERE NAME = 'Base_Edition' LIMIT 1");
    if (!s.step() || s.type(0) != SQLITE_TEXT)
        return {};
    // Dates are plain digits and dots, the same bytes in 1251 and Latin-1.
    return QString::fromLatin1(s.bytes(0).first(std::min<qsizetype>(s.bytes(0).size(), 15))).trimmed();
}

QString editionText(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

} // namespace vg::update
