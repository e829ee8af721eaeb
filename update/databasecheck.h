#pragma once

#include <QString>
#include <QStringList>

namespace vg::update {

// The tables of the directory database that the program reads.
const QStringList& directoryTables();

// Whether a downloaded file may stand in for "Data.dat": a whole SQLite 3 file (every page
// its header announces is there) holding every table the program reads. Returns why not, in
// Russian, or an empty string. The file is opened through the installation's engine.
QString checkDirectoryDatabase(const QString& path, const QString& enginePath);

} // namespace vg::update
