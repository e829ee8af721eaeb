#pragma once

#include <QString>

namespace vg::banners {

// A show counter of Banners_Tab as the choice reads it. Other tools leave NULLs, texts and
// negative numbers in these columns; each reads as a count of 0 or more (a text as the number
// it starts with), so that no banner sorts first for good nor drops out of the turn.
QString counterValue(const QString& column);

// The statement that counts `shows` more shows of a banner in one counter column. It writes
// a number whatever the column held, and stops at the largest integer instead of passing it.
QString countShowsSql(const QString& table, const QString& column, qint64 banner, qint64 shows);

} // namespace vg::banners
