#pragma once

#include <QString>

namespace vg::data {

// The installation's file names are matched without regard to letter case, also on
// case-sensitive file systems. Resolves a relative path ("Banners/12.jpg", "User.Dat")
// inside dir segment by segment; returns the path as found on disk, or an empty string.
QString findFileNoCase(const QString& dir, const QString& relativePath);

} // namespace vg::data
