/*
 * Carries out the print and save commands for the list or reference page that is shown. Both
 * commands turn the report source into a Builder and pass runBuilder() to the progress window,
 * which collects the firms' records and then opens the preview or writes the file. saveReport()
 * sets the file name and format before that run, writeFile() reads them during it, and they are
 * cleared when the command ends. Reference pages skip the builder and go straight to the preview.
 */
#include "reports/reportform.h"

#include "data/query.h"
#include "reports/exports.h"
#include "reports/firmblock.h"
#include "reports/previewdialog.h"
#include "reports/progresswindow.h"
#include "reports/referencetext.h"
#include "reports/reportbuttons.h"
#include "reports/reportlayout.h"
#include "reports/savedialog.h"

#include <QDate>
#include <QDir>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QTextDocument>
#include <QWidget>

Q_LOGGING_CATEGORY(lcReports, "vestgrad.reports")

namespace vg::reports {

ReportForm::ReportForm(data::Connection& base, QWidget* window)
    : QObject(window), base_(base), window_(window), block_(std::make_unique<FirmReportBlock>(base)),
      progress_(new ShowReportForm(window)), preview_(new ReportPreview(window)) {
    execDialog = [](QDialog& d) { return d.exec(); };
    tell = [](QWidget* p, const QString& text) {
        QMessageBox::warning(p, QStringLiteral("Вестград 2008"), text);
    };
    today = [] { return QDate::currentDate(); };
}

// Defined here because the unique_ptr needs the complete FirmReportBlock, which the header just
// declares.
ReportForm::~ReportForm() = default;

SaveTextDialog* ReportForm::saveDialog() {
    if (!saveDialog_)
        saveDialog_ = new SaveTextDialog(window_);
    return saveDialog_;
}

// The Show and Save builders of a pair share one source, so a saved file lists the same firms as
// the preview. A missing callback or a null query gives an empty list, which runBuilder() drops.
ReportFirmList ReportForm::firmsFor(Builder builder) const {
    auto walk = [](const std::function<data::Query*()>& list, const QString& nameField) {
        data::Query* q = list ? list() : nullptr;
        return q ? ReportFirmList::ofQuery(*q, nameField) : ReportFirmList{};
    };
    switch (builder) {
    case Builder::ShowReportFirm:
    case Builder::SaveFirm:
        if (lists_.currentFirm) {
            const ReportFirm firm = lists_.currentFirm();
            // No current row means id 0 together with an empty name; a firm with id 0 and a name
            // is still reported.
            if (firm.id != 0 || !firm.name.isEmpty())
                return ReportFirmList::ofOne(firm);
        }
        return {};
    case Builder::ShowReportFirms:
    case Builder::SaveFirms:
        return walk(lists_.firmList, QStringLiteral("NAME"));
    case Builder::ShowReportActivityFirms:
    case Builder::SaveActivityFirms:
        return walk(lists_.rubricFirms, QStringLiteral("FIRM_NAME"));
    case Builder::ShowReportFavoreFirms:
    case Builder::SaveFavoreFirms:
        return walk(lists_.favoreFirms, QStringLiteral("NAME"));
    case Builder::None:
        break;
    }
    return {};
}

// Sets neither heading nor body: ReportLayout::paginate() takes their being empty as the sign to
// lay out firm records.
ReportContent ReportForm::firmContent() const {
    ReportContent c;
    c.title = reportTitle(today());
    c.records = records_;
    return c;
}

void ReportForm::runBuilder(Builder builder) {
    const ReportFirmList firms = firmsFor(builder);
    if (firms.count == 0 || !firms.at)
        return; // nothing is produced for an empty list
    if (firms.showsProgress)
        progress_->startBlinking();
    records_ = buildRecords(firms, *block_, [this](int i, int n) { progress_->setProgress(i, n); });
    progress_->stopBlinking();
    progress_->hide();
    // Taken now because the records are cleared before the signal is sent.
    const int count = records_.size();
    if (savesFile(builder))
        writeFile();
    else
        showPreview(firmContent());
    records_.clear();
    emit reportShown(count);
}

void ReportForm::showPreview(ReportContent content) {
    preview_->setReport(std::move(content));
    execDialog(*preview_);
    preview_->clearReport();
}

void ReportForm::writeFile() {
    QString error;
    bool ok = false;
    const ReportContent content = firmContent();
    switch (saveFormat_) {
    case Txt:
        ok = writeTxt(content.records, saveFileName_, &error);
        break;
    case Rtf:
        ok = writeRtf(content, saveFileName_, &error);
        break;
    case Pdf: {
        // The pages exist only after paginate(), so it has to come before the layout is handed to
        // the PDF writer.
        ReportLayout layout(content);
        layout.paginate();
        ok = writePdf(layout, saveFileName_, &error);
        break;
    }
    // NoFormat ends here: nothing is written and no message is shown.
    default:
        return;
    }
    if (!ok) {
        qCWarning(lcReports) << "cannot write" << saveFileName_ << error;
        tell(window_, QStringLiteral("Не удалось записать файл %1.\n%2")
                          .arg(QDir::toNativeSeparators(saveFileName_), error));
    }
}

void ReportForm::printReport() {
    const int source = lists_.reportSource ? lists_.reportSource() : FirmList;
    if (source == ServicesPage || source == StateBodiesPage) {
        const QTextDocument* page = lists_.referencePage ? lists_.referencePage(source) : nullptr;
        if (!page)
            return;
        // The two pages differ in their heading and in their margin, 10 mm against 5 mm.
        showPreview(source == ServicesPage
                        ? referenceReport(QStringLiteral("Справочные службы"), *page, 10)
                        : referenceReport(QStringLiteral("Государственные органы"), *page, 5));
        return;
    }
    const Builder builder = chooseBuilder(source, lists_.firmSearchActive && lists_.firmSearchActive(), false);
    // Builder::None needs no check here: firmsFor() gives it an empty list, so the window closes
    // with no preview.
    progress_->runModal([this, builder] { runBuilder(builder); });
}

void ReportForm::saveReport() {
    const int source = lists_.reportSource ? lists_.reportSource() : FirmList;
    const Builder builder = chooseBuilder(source, lists_.firmSearchActive && lists_.firmSearchActive(), true);
    // Checked before the dialog, so the user is not asked for a file name when there is nothing to
    // save.
    if (builder == Builder::None)
        return;
    if (execDialog(*saveDialog()) != QDialog::Accepted)
        return;
    saveFileName_ = saveDialog_->target().fileName;
    saveFormat_ = saveDialog_->target().format;
    // A destructor does the clearing so that it also happens when runModal() throws the work's
    // error; the name and format of one save do not reach the next.
    struct Reset {
        ReportForm* f;
        ~Reset() {
            f->saveFileName_.clear();
            f->saveFormat_ = NoFormat;
            f->saveDialog_->clearFileName();
        }
    } reset{this};
    progress_->runModal([this, builder] { runBuilder(builder); });
}

} // namespace vg::reports
