/*
 * Turns a report's content into one RTF document held in memory, then hands the bytes over to be
 * saved. The header with its font and colour tables, page size and footer comes first, then the
 * title block, the framed reference text and one framed name with its lines per firm. Text taken
 * from the content passes through the escaping helper, so its braces and backslashes cannot break
 * the group structure.
 */
#include "reports/exports.h"

#include "data/cp1251.h"
#include "reports/markup.h"
#include "reports/reportlayout.h"
#include "reports/titleblock.h"

#include <cmath>

namespace vg::reports {
namespace {

// Text as RTF: the three special characters escaped, every other non-ASCII character as a
// Unicode escape with its 1251 byte as the fallback for old readers.
QByteArray rtfText(const QString& s) {
    QByteArray out;
    out.reserve(s.size() * 2);
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x7F) {
            out += char(u);
        } else if (u >= 0x80) {
            const QByteArray ansi = data::toCp1251(QStringView(&c, 1));
            out += "\\u" + QByteArray::number(qint16(u)) + "\\'" +
                   QByteArray::number(quint8(ansi.isEmpty() ? '?' : ansi[0]), 16).rightJustified(2, '0');
        }
        // Other control characters have no place in a line.
    }
    return out;
}

QByteArray runs(const QString& line) {
    QByteArray out;
    for (const TextRun& r : italicRuns(line))
        out += r.italic ? "{\\i " + rtfText(r.text) + "}" : rtfText(r.text);
    return out;
}

// Colour 3 counts from the empty first entry of the colour table, so it is the 226 grey. The
// trailing space ends the control word; without it a name starting with "24" would be read as part
// of the colour number.
constexpr const char* kBorder = "\\brdrs\\brdrw10\\brdrcf3 ";

} // namespace

QByteArray rtfBytes(const ReportContent& content) {
    // RTF measures in twips, 1440 to the inch: 5 mm gives 283.
    const int margin = int(std::lround(content.marginMm * 1440 / 25.4));
    const QByteArray m = QByteArray::number(margin);
    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n"
        "{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red240\\green240\\blue240;\\red226\\green226\\blue226;"
        "\\red245\\green245\\blue245;\\red228\\green228\\blue228;}\n"
        "{\\*\\generator " + rtfText(makerWebAddress()) + ";}\n"
        "{\\info{\\title " + rtfText(content.title.product) + "}{\\author " + rtfText(reportAuthor()) +
        "}{\\subject " + rtfText(reportSubject()) + "}{\\doccomm " + rtfText(makerWebAddress()) + "}}\n"
        "\\paperw11906\\paperh16838\\margl" + m + "\\margr" + m + "\\margt" + m + "\\margb" + m + "\n"
        "{\\footer\\pard\\qr\\plain\\f0\\fs16 " + rtfText(QStringLiteral("Страница ")) +
        "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}\n";

    const TitleBlock& t = content.title;
    out += "\\pard\\plain\\qc\\f0\\fs44\\b " + rtfText(t.product) + "\\par\n";
    if (!t.designation.isEmpty())
        out += "\\pard\\plain\\qc\\f0\\fs20\\b " + rtfText(t.designation) + "\\par\n";
    // The date goes last into a copy, so it is set like the contacts and the content stays
    // unchanged.
    QStringList contacts = t.contacts;
    if (!t.dateLine.isEmpty())
        contacts << t.dateLine;
    for (const QString& line : contacts)
        out += "\\pard\\plain\\qr\\f0\\fs16 " + rtfText(line) + "\\par\n";
    out += "\\pard\\plain\\f0\\fs20\\par\n";

    // The body is written only under a heading; with an empty heading its paragraphs are left out.
    if (!content.heading.isEmpty()) {
        out += QByteArray("\\pard\\plain\\qc\\f0\\fs28\\cbpat4") + "\\brdrt" + kBorder +
               "\\brdrl" + kBorder + "\\brdrb" + kBorder + "\\brdrr" + kBorder + rtfText(content.heading) +
               "\\par\n";
        for (const BodyParagraph& b : content.body)
            out += (b.heading ? "\\pard\\plain\\sb120\\f0\\fs22\\b " : "\\pard\\plain\\tx6500\\f0\\fs22 ") +
                   rtfText(b.text) + "\\par\n";
    }

    const ReportRecords& r = content.records;
    for (int i = 0; i < r.size(); ++i) {
        out += QByteArray("\\pard\\plain\\keepn\\f0\\fs18\\b\\cbpat2") + "\\brdrt" + kBorder +
               "\\brdrl" + kBorder + "\\brdrb" + kBorder + "\\brdrr" + kBorder + rtfText(r.names[i]) + "\\par\n";
        // Text ending in a line break splits into a last empty piece, which would print as an
        // extra blank paragraph. Only that one is dropped, so "a\r\n\r\n" keeps its blank line,
        // and an empty text gives no lines.
        QStringList lines = r.texts[i].split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (const QString& line : lines)
            out += "\\pard\\plain\\f0\\fs20 " + runs(line) + "\\par\n";
    }
    out += "}\n";
    return out;
}

bool writeRtf(const ReportContent& content, const QString& fileName, QString* error) {
    return saveBytes(rtfBytes(content), fileName, error);
}

} // namespace vg::reports
