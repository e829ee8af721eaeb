/*
 * Splits a report line into plain and italic runs at its literal marks, and strips the marks by
 * joining the runs again.
 */
#include "reports/markup.h"

namespace vg::reports {

QList<TextRun> italicRuns(const QString& line) {
    static const QString open = QStringLiteral("<i>");
    static const QString close = QStringLiteral("</i>");
    QList<TextRun> runs;
    bool italic = false;
    qsizetype from = 0;
    while (from <= line.size()) {
        // Only the mark that would change the state is sought, so a "</i>" in plain text stays
        // text.
        const QString& mark = italic ? close : open;
        const qsizetype at = line.indexOf(mark, from);
        const qsizetype end = at < 0 ? line.size() : at;
        if (end > from)
            runs.append({line.mid(from, end - from), italic});
        if (at < 0)
            break;
        italic = !italic;
        from = at + mark.size();
    }
    return runs;
}

QString withoutMarks(const QString& line) {
    QString out;
    for (const TextRun& r : italicRuns(line))
        out += r.text;
    return out;
}

} // namespace vg::reports
