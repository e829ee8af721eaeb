#pragma once

#include "data/query.h"

#include <QString>

namespace vg::banners {

// The picture of a banner: "Banners/<name>.jpg" in the program folder, letter case ignored.
// Empty when there is no such file.
QString bannerPicturePath(const QString& appDir, const QString& bannerName);

// The installation's banner data must have more banner rows and main banners than these.
constexpr int kMinBannerRows = 46;
constexpr int kMinMainBannerRows = 10;

struct BannerFilesCheck {
    int rows = 0;             // rows of Banners_Tab read
    QString missingPicture;   // relative name of the first picture not found; empty if none
};

// The start-up check of the banner rows: every row's picture must exist. Stops at the first
// missing picture (rows then counts the rows read up to it). Runs on the given query
// (Query_LoadBanner) with no row limit and leaves it closed; DbError propagates.
BannerFilesCheck checkBannerFiles(data::Query& query, const QString& appDir);

// Every start-up rule of the banner data of a directory database: each row's picture, the
// number of banner rows and of main banners. Returns why the start would fail, or an empty
// string. DbError propagates.
QString bannerDataFailure(data::Connection& directory, const QString& appDir);

} // namespace vg::banners
