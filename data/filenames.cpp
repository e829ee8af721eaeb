/*
 * Walks a relative path one segment at a time, taking the exact spelling where it exists and
 * otherwise the first directory entry that differs only in letter case.
 */
#include "filenames.h"

#include <QDir>
#include <QFileInfo>

namespace vg::data {

QString findFileNoCase(const QString& dir, const QString& relativePath) {
    QString current = dir;
    const QStringList parts =
        QString(relativePath).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    // A path such as "a/../b" is refused whole, as is one without segments, such as "/".
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return {};
    for (const QString& part : parts) {
        const QString direct = current + u'/' + part;
        if (QFileInfo::exists(direct)) {
            current = direct;
            continue;
        }
        const QStringList entries =
            QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QString match;
        for (const QString& e : entries) {
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                match = e;
                break;
            }
        }
        if (match.isEmpty())
            return {};
        // The next segment is looked up under the name found on disk: "banners/12.jpg" goes on
        // inside "Banners".
        current += u'/' + match;
    }
    return QDir::cleanPath(current);
}

} // namespace vg::data
