#pragma once

#include "reports/reportrecords.h"
#include "reports/savename.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QTextDocument;
class QWidget;

namespace vg::data {
class Connection;
class Query;
}

namespace vg::reports {

class FirmReportBlock;
class ReportPreview;
class SaveTextDialog;
class ShowReportForm;
struct ReportContent;

// What the main window tells the reports about its lists. Any of them may be left empty
// while its tab does not exist.
struct ReportLists {
    std::function<int()> reportSource;
    std::function<bool()> firmSearchActive;
    std::function<ReportFirm()> currentFirm;      // the current row of the firm list
    std::function<data::Query*()> firmList;       // Query_Main
    std::function<data::Query*()> rubricFirms;    // Query_Activity_Firms
    std::function<data::Query*()> favoreFirms;    // Query_Select_Favore_Firms
    std::function<const QTextDocument*(int reportSource)> referencePage;
};

// Print and Save of the tool bar: builds the records of the list shown in the progress
// window, then shows the preview or writes the file; on the reference tabs prints their
// fixed report. Owns the progress window, the preview and the save dialog.
class ReportForm : public QObject {
    Q_OBJECT
public:
    ReportForm(data::Connection& base, QWidget* window);
    ~ReportForm() override;

    void setLists(ReportLists lists) { lists_ = std::move(lists); }

    void printReport();
    void saveReport();

    // Runs a builder in the open progress window.
    void runBuilder(Builder builder);

    ShowReportForm* progressWindow() const { return progress_; }
    ReportPreview* preview() const { return preview_; }
    // Made at its first use: a file dialog watches its folder, and the program's own folder
    // changes with every banner count, which would keep a hidden dialog rescanning it.
    SaveTextDialog* saveDialog();
    const ReportRecords& records() const { return records_; }
    const QString& saveFileName() const { return saveFileName_; }
    int saveFormat() const { return saveFormat_; }

    // Modal dialogs (preview, save dialog) are run through this hook; tests replace it.
    std::function<int(QDialog&)> execDialog;
    // A file that could not be written is told through this.
    std::function<void(QWidget* parent, const QString& text)> tell;
    // The date of the title block.
    std::function<QDate()> today;

signals:
    void reportShown(int firms); // the preview of a firm report closed, or its file is written

private:
    ReportFirmList firmsFor(Builder builder) const;
    ReportContent firmContent() const;
    void showPreview(ReportContent content);
    void writeFile();

    data::Connection& base_;
    QWidget* window_;
    ReportLists lists_;
    std::unique_ptr<FirmReportBlock> block_;
    ShowReportForm* progress_;
    ReportPreview* preview_;
    SaveTextDialog* saveDialog_ = nullptr;
    ReportRecords records_; // Report_Firm_Names, Report_Firm_Texts
    QString saveFileName_;
    int saveFormat_ = NoFormat;
};

} // namespace vg::reports
