#pragma once

#include <QDate>
#include <QString>

namespace vg::data {
class Connection;
}

namespace vg::update {

// The directory's edition: SETTINGS "Base_Edition", its `Set` the edition's date as written
// ("dd.MM.yyyy"). Empty when the row is missing or unreadable. Throws DbError.
QString directoryEdition(data::Connection& connection);
QString editionText(const QDate& date);

} // namespace vg::update
