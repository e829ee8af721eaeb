/*
 * Ties a banner's name to its picture file and tests a directory database against the start-up
 * rules. bannerDataFailure() lends its own query to checkBannerFiles(), which walks Banners_Tab
 * and looks up a picture for each row until one is missing. The same query, closed by then, counts
 * Banners_Main_Tab. The rules run in a fixed order, and the first one broken supplies the returned
 * text.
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
            break;
        }
    }
    query.close();
    return result;
}

QString bannerDataFailure(data::Connection& directory, const QString& appDir) {
    data::Query query(directory, QStringLiteral("Query_CheckBanner"));
    const BannerFilesCheck files = checkBannerFiles(query, appDir);
    if (!files.missingPicture.isEmpty())
        return QStringLiteral("Нет файла баннера %1").arg(files.missingPicture);
    // No picture was missing, so the walk reached the last row and rows is the full count. With 45
    // rows the check fails and the text asks for more than 45; 46 pass.
    if (files.rows < kMinBannerRows)
        return QStringLiteral("Баннеров %1, нужно больше %2").arg(files.rows).arg(kMinBannerRows - 1);
    query.setSql(QStringLiteral("SELECT count(*) AS N FROM Banners_Main_Tab"));
    query.run();
    const qint64 mainRows = query.integer(u"N");
    query.close();
    if (mainRows < kMinMainBannerRows)
        return QStringLiteral("Главных баннеров %1, нужно больше %2").arg(mainRows).arg(kMinMainBannerRows - 1);
    return {};
}

} // namespace vg::banners
