#pragma once

#include <QString>

namespace vg::data {
class Connection;
}

namespace vg::app {

// The installation must hold these three before anything is opened. Returns the first one
// missing (names matched without regard to letter case), or an empty string.
QString firstMissingRequiredFile(const QString& appDir);

// Every banner row must have its picture, and there must be more than 45 rows. Throws
// vg::data::DbError for a failing statement; returns a description of what is wrong, or an
// empty string.
QString checkBanners(data::Connection& base, const QString& appDir);

// More than 9 main banners are needed.
QString checkMainBanners(data::Connection& base);

} // namespace vg::app
