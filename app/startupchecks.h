#pragma once

#include <QString>

namespace vg::app {

// The installation must hold these three before anything is opened. Returns the first one
// missing (names matched without regard to letter case), or an empty string.
QString firstMissingRequiredFile(const QString& appDir);

} // namespace vg::app
