/*
 * Builds the plain text form of the records and holds the file writing that the RTF export shares.
 * Each firm gives its name on a line and then its text without marks; the whole is converted to
 * 1251 in one call at the end.
 */
#include "reports/exports.h"

#include "data/cp1251.h"
#include "reports/markup.h"
#include "reports/reportrecords.h"

#include <QSaveFile>

namespace vg::reports {

bool saveBytes(const QByteArray& bytes, const QString& fileName, QString* error) {
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file that replaces the target only in commit(), so a failure
    // at any step leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QByteArray txtBytes(const ReportRecords& records) {
    QString text;
    for (int i = 0; i < records.size(); ++i) {
        text += records.names[i] + QStringLiteral("\r\n");
        // Marks are removed per line: an unclosed mark never spans two lines.
        const QStringList lines = records.texts[i].split(QStringLiteral("\r\n"));
        for (qsizetype l = 0; l < lines.size(); ++l) {
            text += withoutMarks(lines[l]);
            // Puts back just the breaks that split took out: "a\r\nb\r\n" gives three pieces and
            // two breaks.
            if (l + 1 < lines.size())
                text += QStringLiteral("\r\n");
        }
    }
    return data::toCp1251(text);
}

bool writeTxt(const ReportRecords& records, const QString& fileName, QString* error) {
    return saveBytes(txtBytes(records), fileName, error);
}

} // namespace vg::reports
