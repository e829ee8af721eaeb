#pragma once

#include <QString>

namespace vg::data {

// The text as the same keys type it on the other layout of a Russian keyboard (ЙЦУКЕН and
// QWERTY): a text with a Russian letter has its Russian letters turned into the Latin keys that
// carry them; any other text has its Latin keys turned into their Russian letters.
QString otherKeyboardLayout(QStringView text);

} // namespace vg::data
