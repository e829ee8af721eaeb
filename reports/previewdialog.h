#pragma once

#include "reports/reportlayout.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPrinter;
class QPrintPreviewWidget;
class QSpinBox;
class QToolBar;

namespace vg::reports {

// The modal preview of a report: the pages at page width, with print, zoom, find, page
// setup and page navigation. The pages are painted by the report's one layout, laid out
// again for the paper chosen in the page setup.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Shows a new report, discarding the pages of the one before.
    void setReport(ReportContent content);
    void clearReport();
    const ReportLayout* layout() const { return layout_.get(); }

    int pageCount() const;
    int currentPage() const; // from 1
    void goToPage(int page);
    // Find from the page shown on; wraps round once. False when the text is nowhere.
    bool findNext(const QString& text);

    QPrintPreviewWidget* view() const { return view_; }
    QPrinter* printer() const { return printer_.get(); }
    QToolBar* toolBar() const { return tools_; }

    // Printing and page setup run their dialogs through this hook (tests replace it).
    std::function<int(QDialog&)> execDialog;

private:
    void paintPages(QPrinter* printer);
    void printReport();
    void pageSetup();
    void pageChanged();
    void find();

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<ReportLayout> layout_;
    QPrintPreviewWidget* view_ = nullptr;
    QToolBar* tools_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageTotal_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QLabel* findState_ = nullptr;
    QString lastFind_;
};

} // namespace vg::reports
