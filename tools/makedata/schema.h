#pragma once

#include <QString>

namespace vg::makedata {

// The schema scripts of data/, built into the generator.
QString directorySchema();
QString userSchema();

} // namespace vg::makedata
