/*
 * Converts text between Windows-1251 bytes and UTF-16, one byte to one code unit, so the length is
 * the same on both sides. ASCII and the letters А to я are computed by offset; the rest share one
 * table, indexed when decoding and searched when encoding.
 */
#include "cp1251.h"

#include <array>

namespace vg::data {
namespace {

// 0x80..0xBF; 0xC0..0xFF map to U+0410..U+044F and 0x00..0x7F to themselves.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

char encodeOne(char16_t c) {
    if (c < 0x80)
        return static_cast<char>(c);
    if (c >= 0x0410 && c <= 0x044F)
        return static_cast<char>(0xC0 + (c - 0x0410));
    // Ё (U+0401) sits at index 40, which gives 0x80 + 40 = 0xA8.
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        // U+FFFD fills the slot of byte 0x98; without the exclusion it would be encoded as 0x98
        // rather than '?'.
        if (kHigh[i] == c && c != 0xFFFD)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

char16_t cp1251ToUnicode(unsigned char byte) {
    if (byte < 0x80)
        return byte;
    if (byte >= 0xC0)
        return static_cast<char16_t>(0x0410 + (byte - 0xC0));
    // Only 0x80 to 0xBF get here, so the index stays within 0 to 63.
    return kHigh[byte - 0x80];
}

QString fromCp1251(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(cp1251ToUnicode(static_cast<unsigned char>(bytes[i])));
    return out;
}

// Lossy: a character without a 1251 byte becomes '?', and one outside the BMP becomes two, one per
// surrogate.
QByteArray toCp1251(QStringView text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        dst[i] = encodeOne(text[i].unicode());
    return out;
}

} // namespace vg::data
