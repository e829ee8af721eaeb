#include "reports/reportrecords.h"

#include "data/dberror.h"
#include "data/query.h"
#include "reports/firmblock.h"
#include "reports/reportbuttons.h"

#include <memory>
#include <vector>

namespace vg::reports {

ReportFirmList ReportFirmList::ofQuery(const data::Query& query, const QString& nameField,
                                       const QString& idField) {
    const int nameColumn = query.fieldIndex(nameField);
    const int idColumn = query.fieldIndex(idField);
    if (query.rowCount() > 0 && (nameColumn < 0 || idColumn < 0))
        throw data::DbError(QStringLiteral("В списке %1 нет поля %2 или %3")
                                .arg(query.name(), nameField, idField));
    // Taken at once: the progress window lets timers run, and one of them may reopen the list.
    auto firms = std::make_shared<std::vector<ReportFirm>>();
    firms->reserve(std::size_t(query.rowCount()));
    for (int row = 1; row <= query.rowCount(); ++row)
        firms->push_back({query.textAt(row, nameColumn, kReportNameWidth), query.integerAt(row, idColumn)});
    ReportFirmList list;
    list.count = int(firms->size());
    list.at = [firms](int row) { return (*firms)[std::size_t(row - 1)]; };
    return list;
}

ReportFirmList ReportFirmList::ofOne(const ReportFirm& firm) {
    ReportFirmList list;
    list.count = 1;
    list.at = [firm](int) { return firm; };
    list.showsProgress = false;
    return list;
}

ReportRecords buildRecords(const ReportFirmList& firms, FirmReportBlock& block,
                           const std::function<void(int, int)>& progress) {
    ReportRecords records;
    block.startReport();
    records.names.reserve(firms.count);
    records.texts.reserve(firms.count);
    for (int i = 1; i <= firms.count; ++i) {
        if (progress && firms.showsProgress)
            progress(i, firms.count);
        const ReportFirm firm = firms.at(i);
        // A name is one line of the report and of the files, as wide as a list's: the current
        // row's name comes from the grid uncut, and a name taller than a page would run off it.
        QString name = firm.name;
        if (name.contains(u'\n') || name.contains(u'\r'))
            name = name.simplified();
        name.truncate(kReportNameWidth);
        records.names << name;
        records.texts << block.text(firm.id);
    }
    return records;
}

Builder chooseBuilder(int reportSource, bool firmSearchActive, bool save) {
    switch (reportSource) {
    case FirmList:
        if (!firmSearchActive)
            return save ? Builder::SaveFirm : Builder::ShowReportFirm;
        return save ? Builder::SaveFirms : Builder::ShowReportFirms;
    case RubricFirms:
        return save ? Builder::SaveActivityFirms : Builder::ShowReportActivityFirms;
    case BookmarkFirms:
        return save ? Builder::SaveFavoreFirms : Builder::ShowReportFavoreFirms;
    // A source without a firm list gives None, for which savesFile is false.
    default:
        return Builder::None;
    }
}

bool savesFile(Builder b) {
    return b == Builder::SaveFirm || b == Builder::SaveFirms || b == Builder::SaveActivityFirms ||
           b == Builder::SaveFavoreFirms;
}

} // namespace vg::reports
