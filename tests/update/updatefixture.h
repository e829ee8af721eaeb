#pragma once

#include "support/fixture.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace vg::testsupport {

// A date as the directory keeps it in SETTINGS ("dd.MM.yyyy"), days from today.
QString settingsDate(int daysFromToday);

// Sets the SETTINGS row of one update kind of the installation's directory database.
void setUpdateRow(const Fixture& f, const QString& name, const QString& date, bool remember);

// Names the update server in the installation's "vestgrad.ini".
void setUpdateServer(const Fixture& f, const QString& address);

// The bytes of a copy of the installation's directory database whose first firm is renamed
// to newName, as a newer database would differ.
QByteArray newerDatabase(const Fixture& f, const QString& newName);

} // namespace vg::testsupport
