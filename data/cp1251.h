#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace vg::data {

// The database files hold Windows-1251 text. These two are the only conversions;
// every layer above the query component sees QString.

// Decodes 1251 bytes; the one undefined byte (0x98) reads as U+FFFD.
QString fromCp1251(QByteArrayView bytes);

// Encodes to 1251; a character the code page lacks becomes '?'.
QByteArray toCp1251(QStringView text);

// Unicode character of one 1251 byte.
char16_t cp1251ToUnicode(unsigned char byte);

} // namespace vg::data
