#include "like1251.h"

namespace vg::data {
namespace {

inline unsigned char foldLatin(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

} // namespace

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
            if (escape >= 0 && pc == escape && pi + 1 < pn) {
                pc = p[pi + 1];
                literal = true;
            }
            const qsizetype width = literal ? 2 : 1;
            if ((!literal && pc == '_') || foldLatin(pc) == foldLatin(t[ti])) {
                pi += width;
                ++ti;
                continue;
            }
        }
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
