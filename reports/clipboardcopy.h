#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace vg::data {
class Connection;
}

namespace vg::reports {

// A firm card as plain text: the name, then one line per card node (an address followed by its
// phones, not indented), then one line per rubric; lines joined by CR LF, none after the last.
QString cardClipboardText(const QString& name, const QStringList& cardLines,
                          const QStringList& rubricLines);

// The rubrics of a firm's first address as stored (the rubric tab has no rubric tree).
// Throws vg::data::DbError.
QStringList firstAddressRubrics(data::Connection& base, qint64 firmId);

// Puts the text on the system clipboard as plain text and as Windows-1251 bytes.
void setClipboardText(const QString& text);
QString cp1251MimeType();
// The same for a firm card copied from a window, and a screen reader is told of it.
void copyCard(QWidget* from, const QString& text);

} // namespace vg::reports
