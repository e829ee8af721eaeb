/*
 * Maps a filter index to a format and completes a file name with its extension. An index other
 * than Rtf or Pdf counts as TXT in both functions.
 */
#include "reports/savename.h"

namespace vg::reports {
namespace {

QString asciiLower(QString s) {
    for (QChar& c : s)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return s;
}

} // namespace

QString defaultSuffix(int filterIndex) {
    switch (filterIndex) {
    case Rtf:
        return QStringLiteral("rtf");
    case Pdf:
        return QStringLiteral("pdf");
    default:
        return QStringLiteral("txt");
    }
}

SaveTarget saveTarget(const QString& chosen, int filterIndex) {
    const SaveFormat format = filterIndex == Rtf ? Rtf : filterIndex == Pdf ? Pdf : Txt;
    const QString extension = u'.' + defaultSuffix(format);
    SaveTarget t{chosen, format};
    // Four characters are enough because each extension is a dot and three letters; "A.PDF" saved
    // as PDF stays as typed.
    if (asciiLower(chosen.right(4)) != extension)
        t.fileName += extension;
    return t;
}

} // namespace vg::reports
