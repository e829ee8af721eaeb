#pragma once

#include <QList>
#include <QString>

namespace vg::reports {

// A report line carries one kind of markup: "<i>" and "</i>" around the phone notes. Every
// other character, a "<" or "&" of the data included, is text.
struct TextRun {
    QString text;
    bool italic = false;
};

QList<TextRun> italicRuns(const QString& line);
QString withoutMarks(const QString& line);

} // namespace vg::reports
