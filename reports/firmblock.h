#pragma once

#include "data/query.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace vg::data {
class Connection;
}

namespace vg::reports {

// The report block of one firm: its addresses with their phones, e-mail and web addresses,
// form of ownership, additional information and the rubrics of all its addresses. The
// firm's name is not part of it. Phone notes are wrapped in italic marks ("<i>", "</i>"),
// the only markup a block carries. Query errors propagate as DbError.
class FirmReportBlock {
public:
    explicit FirmReportBlock(data::Connection& base);

    QStringList lines(qint64 firmId);
    // Towns, streets and phone notes are looked up once per report: call at its start.
    void startReport();
    // Each line followed by CR LF.
    static QString joined(const QStringList& lines);
    QString text(qint64 firmId) { return joined(lines(firmId)); }

private:
    QString lookUp(data::Query& query, QHash<qint64, QString>& cache, qint64 id, QStringView field, int width);

    QHash<qint64, QString> towns_;
    QHash<qint64, QString> streets_;
    QHash<qint64, QString> phoneNotes_;
    data::Query address_;
    data::Query city_;
    data::Query street_;
    data::Query phone_;
    data::Query phoneNote_;
    data::Query email_;
    data::Query www_;
    data::Query additional_;
    data::Query rubrics_;
};

} // namespace vg::reports
