#pragma once

#include <QByteArrayView>

namespace vg::data {

// LIKE over Windows-1251 bytes: '%' any run, '_' one byte (one character). Letters compare
// without regard to case, Latin and Cyrillic alike, and "Ё"/"ё" compare equal to "Е"/"е"
// (texts write either); every other byte compares exactly. SQLite's own LIKE decodes UTF-8
// and would take every Cyrillic byte for the same broken character.
bool like1251(QByteArrayView pattern, QByteArrayView text, int escape = -1);

// The byte each byte compares as in like1251() (256 entries): indexes over the same texts fold
// with it so that they find what the comparison finds.
const unsigned char* likeFold1251();

} // namespace vg::data
