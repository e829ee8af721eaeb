/*
 * Puts output on disk whole or not at all, with Qt failures turned into GenerateError.
 */
#include "files.h"

#include "error.h"

#include <QDir>
#include <QSaveFile>

namespace vg::makedata {

void writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    // A throw before commit() leaves the old file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw GenerateError(QStringLiteral("%1: %2").arg(path, f.errorString()));
}

void makeFolder(const QString& path) {
    if (!QDir().mkpath(path))
        throw GenerateError(QStringLiteral("%1: cannot create the folder").arg(path));
}

} // namespace vg::makedata
