/*
 * Maps a banner's name to its picture on disk, and uses the same lookup to go through the table's
 * rows in name order until one has no picture.
 */
#include "bannerfiles.h"

#include "data/filenames.h"

namespace vg::banners {
namespace {

QString pictureName(const QString& bannerName) {
    return QStringLiteral("Banners/") + bannerName + QStringLiteral(".jpg");
}

} // namespace

QString bannerPicturePath(const QString& appDir, const QString& bannerName) {
    if (bannerName.isEmpty())
        return {};
    return data::findFileNoCase(appDir, pictureName(bannerName));
}

BannerFilesCheck checkBannerFiles(data::Query& query, const QString& appDir) {
    BannerFilesCheck result;
    query.setRowLimit(0);
    query.setSql(
        QStringLiteral("SELECT ADDRESS_ID, BANNER_NAME FROM Banners_Tab ORDER BY BANNER_NAME ASC"));
    query.run();
    for (query.first(); !query.eof(); query.next()) {
        ++result.rows;
        const QString name = QString::number(query.integer(u"BANNER_NAME"));
        if (bannerPicturePath(appDir, name).isEmpty()) {
            result.missingPicture = pictureName(name);
            // Leaves the loop and not the function, so that the shared query is still closed
            // below.
            break;
        }
    }
    query.close();
    return result;
}

} // namespace vg::banners
