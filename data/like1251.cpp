/*
 * Matches LIKE patterns on raw 1251 bytes by way of a 256-entry table that gives, for each byte,
 * the byte it compares as. The table is built at compile time; the matcher looks up both pattern
 * and text bytes in it, and likeFold1251() hands out a pointer to the same table.
 */
#include "like1251.h"

#include <array>

namespace vg::data {
namespace {

constexpr std::array<unsigned char, 256> makeFold() {
    std::array<unsigned char, 256> fold{};
    for (int c = 0; c < 256; ++c)
        fold[std::size_t(c)] = static_cast<unsigned char>(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        fold[std::size_t(c)] = static_cast<unsigned char>(c + ('a' - 'A'));
    for (int c = 0xC0; c <= 0xDF; ++c) // А..Я -> а..я
        fold[std::size_t(c)] = static_cast<unsigned char>(c + 0x20);
    // The other Cyrillic capitals of the code page, each with its small letter.
    constexpr unsigned char pairs[][2] = {
        {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E},
        {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4}, {0xAA, 0xBA}, {0xAF, 0xBF},
        {0xB2, 0xB3}, {0xBD, 0xBE}};
    for (const auto& pair : pairs)
        fold[pair[0]] = pair[1];
    // These two lines must follow the loops: Е (0xC5) maps to 0xE5 by then, and Ё and ё join it in
    // place of their own codes.
    fold[0xA8] = 0xE5; // Ё -> е
    fold[0xB8] = 0xE5; // ё -> е
    return fold;
}

constexpr std::array<unsigned char, 256> kFold = makeFold();

} // namespace

const unsigned char* likeFold1251() { return kFold.data(); }

bool like1251(QByteArrayView pattern, QByteArrayView text, int escape) {
    const auto* p = reinterpret_cast<const unsigned char*>(pattern.data());
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype pn = pattern.size();
    const qsizetype tn = text.size();

    qsizetype pi = 0, ti = 0;
    qsizetype starP = -1, starT = 0; // last '%' seen, and where its match would resume
    while (ti < tn) {
        if (pi < pn) {
            unsigned char pc = p[pi];
            if (pc == '%' && escape != '%') {
                starP = pi++;
                starT = ti;
                continue;
            }
            bool literal = false;
            // An escape that ends the pattern has nothing to escape and stands for itself.
            if (escape >= 0 && pc == escape && pi + 1 < pn) {
                pc = p[pi + 1];
                literal = true;
            }
            const qsizetype width = literal ? 2 : 1;
            if ((!literal && pc == '_') || kFold[pc] == kFold[t[ti]]) {
                pi += width;
                ++ti;
                continue;
            }
        }
        // Without an earlier '%' the failure is final. Otherwise that '%' takes one byte more and
        // matching resumes behind it: with "%ab" on "aab", 'b' fails on the second 'a', starT goes
        // from 0 to 1, and the retry matches.
        if (starP < 0)
            return false;
        pi = starP + 1;
        ti = ++starT;
    }
    while (pi < pn && p[pi] == '%')
        ++pi;
    return pi == pn;
}

} // namespace vg::data
