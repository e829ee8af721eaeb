#include "keyboardlayout.h"

namespace vg::data {
namespace {

// The 66 keys that carry a Russian letter, small and capital.
const char16_t kLatin[] = u"`qwertyuiop[]asdfghjkl;'zxcvbnm,.~QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>";
const char16_t kRussian[] = u"ёйцукенгшщзхъфывапролджэячсмитьбюЁЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ";
static_assert(sizeof kLatin == sizeof kRussian && sizeof kLatin / sizeof kLatin[0] == 67);

} // namespace

QString otherKeyboardLayout(QStringView text) {
    const std::u16string_view latin(kLatin), russian(kRussian);
    // A text with a Russian letter was typed on the Russian layout: its punctuation stays.
    bool toLatin = false;
    for (const QChar ch : text)
        toLatin = toLatin || russian.find(ch.unicode()) != russian.npos;
    const std::u16string_view from = toLatin ? russian : latin, to = toLatin ? latin : russian;
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const auto at = from.find(ch.unicode());
        out += at == from.npos ? ch : QChar(to[at]);
    }
    return out;
}

} // namespace vg::data
