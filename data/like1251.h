#pragma once

#include <QByteArrayView>

namespace vg::data {

// LIKE over Windows-1251 bytes: '%' any run, '_' one byte (one character), Latin letters
// without regard to case, every other byte exactly. SQLite's own LIKE decodes UTF-8 and
// would take every Cyrillic byte for the same broken character.
bool like1251(QByteArrayView pattern, QByteArrayView text, int escape = -1);

} // namespace vg::data
