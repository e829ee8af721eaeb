#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace vg::data {
class Query;
}

namespace vg::reports {

class FirmReportBlock;

// The records of one report: firm i (from 1) has its name at names[i - 1] and its report
// block at texts[i - 1]. Built once, then painted, printed or written.
struct ReportRecords {
    QStringList names;
    QStringList texts;
    int size() const { return int(names.size()); }
    bool isEmpty() const { return names.isEmpty(); }
    void clear() {
        names.clear();
        texts.clear();
    }
};

// Characters of a firm's name kept in a report.
constexpr int kReportNameWidth = 100;

struct ReportFirm {
    QString name;
    qint64 id = 0;
};

// The firms a report walks, in list order. Rows count from 1.
struct ReportFirmList {
    int count = 0;
    std::function<ReportFirm(int row)> at;
    bool showsProgress = true; // the one-firm report shows no progress

    // All rows of a list's query, read by field without moving the list's cursor.
    static ReportFirmList ofQuery(const data::Query& query, const QString& nameField,
                                  const QString& idField = QStringLiteral("ID"));
    static ReportFirmList ofOne(const ReportFirm& firm);
};

// Builds the records of every firm of the list; progress(i, n) runs before firm i.
// Query errors propagate as DbError.
ReportRecords buildRecords(const ReportFirmList& firms, FirmReportBlock& block,
                           const std::function<void(int, int)>& progress = {});

// The eight builders are one procedure; they differ in the firms walked and the ending.
enum class Builder {
    None,
    ShowReportFirm,
    SaveFirm,
    ShowReportFirms,
    SaveFirms,
    ShowReportActivityFirms,
    SaveActivityFirms,
    ShowReportFavoreFirms,
    SaveFavoreFirms,
};

// The builder for the list shown: on the alphabetic list without a search only the current
// firm is reported. None for the reference pages.
Builder chooseBuilder(int reportSource, bool firmSearchActive, bool save);
bool savesFile(Builder b);

} // namespace vg::reports
