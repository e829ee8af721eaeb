#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace vg::makedata {

// The date of an edition of the sample directory: edition 1 appears on 1 January 2008, each
// later one a month after the one before.
QDate editionDate(int edition);

// Turns edition 1 of the directory in `path` into edition `edition` of the same city, one
// month at a time: about 2 % of the firms changed (a phone, a name, an address), 0.5 %
// deleted, 1 % added, five main banner pictures and the counters changed. Rows keep their
// rowids; the same seed gives the same content.
void advanceEdition(const QString& path, int edition, quint64 seed);

} // namespace vg::makedata
