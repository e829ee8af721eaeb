/*
 * Looks up three file names in a fixed order and stops at the first one without a match.
 */
#include "startupchecks.h"

#include "data/filenames.h"

namespace vg::app {

QString firstMissingRequiredFile(const QString& appDir) {
    for (const char* name : {"Data.dat", "User.Dat", "Data.dll"}) {
        QString n = QString::fromLatin1(name);
        if (data::findFileNoCase(appDir, n).isEmpty())
            return n;
    }
    return {};
}

} // namespace vg::app
