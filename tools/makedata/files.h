#pragma once

#include <QByteArray>
#include <QString>

namespace vg::makedata {

// Writes a whole file through a temporary and a rename; throws GenerateError.
void writeFile(const QString& path, const QByteArray& bytes);
// Creates a folder and its parents; throws GenerateError.
void makeFolder(const QString& path);

} // namespace vg::makedata
