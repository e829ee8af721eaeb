#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vg::update {

// A table of the directory database with the columns the program reads from it.
struct DirectoryTable {
    QString name;
    QStringList columns;
};
const QList<DirectoryTable>& directoryTables();

// Whether a file may stand in for "Data.dat" of the installation in appDir, by every check
// of a start that needs no window: a whole SQLite 3 file (every page its header announces is
// there), every table with the columns the program reads, the banner data's rules (each
// picture in the installation, enough banners and main banners) and the engine's page check.
// The download runs it on its file and the start-up on a pending update, so an update the
// download keeps is one the next start takes. Returns why not (for the log), or an empty
// string. The file is opened read-only through the installation's engine; busy is set when
// another connection's lock stopped the check (the same file may pass later).
QString checkDirectoryDatabase(const QString& path, const QString& enginePath, const QString& appDir,
                               bool* busy = nullptr);

} // namespace vg::update
