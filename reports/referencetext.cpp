/*
 * Flattens a rich-text page into the paragraph list of a reference report. referenceBody walks the
 * text blocks in document order, gathers the cells of one table row until the row changes, and
 * passes plain blocks on with their heading mark. referenceReport adds title, heading and margin
 * around that list.
 */
#include "reports/referencetext.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace vg::reports {

QList<BodyParagraph> referenceBody(const QTextDocument& page) {
    QList<BodyParagraph> body;
    const QTextTable* rowTable = nullptr;
    int row = -1;
    QStringList cells;
    // Turns the gathered cells into one paragraph and resets the row state. Cells "Fire", "01",
    // "room 3" give "Fire", a tab, then "01  room 3"; a lone cell gets no tab, so it is laid out
    // over the full width.
    auto flushRow = [&] {
        if (!cells.isEmpty()) {
            const QString first = cells.takeFirst();
            const QString rest = cells.join(QStringLiteral("  ")).trimmed();
            body.append({rest.isEmpty() ? first : first + u'\t' + rest, false});
        }
        cells.clear();
        rowTable = nullptr;
        row = -1;
    };
    for (QTextBlock b = page.begin(); b.isValid(); b = b.next()) {
        const QString text = b.text().simplified();
        QTextCursor cursor(b);
        if (const QTextTable* table = cursor.currentTable()) {
            const QTextTableCell cell = table->cellAt(cursor);
            if (table != rowTable || cell.row() != row) {
                flushRow();
                rowTable = table;
                row = cell.row();
            }
            if (!text.isEmpty()) {
                // A cell of several lines reads as one.
                if (cells.size() > cell.column())
                    cells[cell.column()] += u' ' + text;
                else
                    cells.append(text);
            }
            continue;
        }
        // Text after a table must not overtake the row still being gathered.
        flushRow();
        if (!text.isEmpty())
            body.append({text, b.blockFormat().headingLevel() > 0});
    }
    // A page ending in a table has no later block to flush its last row.
    flushRow();
    return body;
}

ReportContent referenceReport(const QString& heading, const QTextDocument& page, double marginMm) {
    ReportContent c;
    c.title = referenceTitle();
    c.heading = heading;
    c.body = referenceBody(page);
    c.marginMm = marginMm;
    return c;
}

} // namespace vg::reports
