#pragma once

#include <QString>

namespace vg::reports {

enum SaveFormat { NoFormat = 0, Txt = 1, Rtf = 2, Pdf = 3 };

struct SaveTarget {
    QString fileName;
    SaveFormat format = NoFormat;
};

// The file a confirmed save dialog name becomes: the chosen filter (1 TXT, 2 RTF, 3 PDF)
// decides the format, and its extension is appended unless the name already ends with it
// (Latin letters compared without regard to case). "report.rtf" saved as TXT becomes
// "report.rtf.txt".
SaveTarget saveTarget(const QString& chosen, int filterIndex);

// The dialog's default extension for a filter index ("txt", "rtf", "pdf").
QString defaultSuffix(int filterIndex);

} // namespace vg::reports
