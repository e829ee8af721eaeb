#pragma once

#include <QByteArray>
#include <QString>

namespace vg::reports {

struct ReportContent;
struct ReportRecords;
class ReportLayout;

// The three report files. Each is written under a temporary name beside the target and
// renamed when complete, so a failed or interrupted save leaves an earlier file as it was.
// On failure they return false with the reason in *error.

// Plain text in Windows-1251 with CR LF: per firm its name, then its block without marks.
bool writeTxt(const ReportRecords& records, const QString& fileName, QString* error);
QByteArray txtBytes(const ReportRecords& records);

// An RTF document with the title block, the firm bands (name in bold on grey, the block
// with its italics) and the page footer.
bool writeRtf(const ReportContent& content, const QString& fileName, QString* error);
QByteArray rtfBytes(const ReportContent& content);

// The pages of the layout (already paginated) with selectable text and the document
// information: author, subject, creator.
bool writePdf(const ReportLayout& layout, const QString& fileName, QString* error);

// Writes bytes to a temporary name beside fileName and renames it over fileName.
bool saveBytes(const QByteArray& bytes, const QString& fileName, QString* error);

} // namespace vg::reports
