#pragma once

#include "reports/reportlayout.h"

class QTextDocument;

namespace vg::reports {

// The reference report of a reference page: its title block, the framed heading and the
// page's text, one paragraph per heading, line or table row (cells after the first behind a
// tab, so the telephone numbers stand in a column).
ReportContent referenceReport(const QString& heading, const QTextDocument& page, double marginMm);

QList<BodyParagraph> referenceBody(const QTextDocument& page);

} // namespace vg::reports
