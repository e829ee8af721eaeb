/*
 * Shows a report page by page in a dialog, with zoom, search, page setup and printing. setReport()
 * wraps the content in a layout, and each refresh of the view asks paintPages() to paginate and
 * paint it for the printer's current paper. The one printer object is shared by the view, both
 * system dialogs and the painting, so a change to its page settings shows at the next refresh.
 * After each rebuild the view signals pageChanged(), which brings the page box and the total up to
 * date. The view counts pages from 1, the layout's search from 0.
 */
#include "reports/previewdialog.h"

#include "browse/announce.h"
#include "map/mapicons.h"
#include "reports/printericon.h"

#include <QAction>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vg::reports {

// The printer is created before the view, which is given a pointer to it and previews for its
// paper. No report is needed yet, as paintPages() does nothing without a layout.
ReportPreview::ReportPreview(QWidget* parent)
    : QDialog(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("Report_Preview"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    setModal(true);
    // printReport() and pageSetup() both run their dialogs through this function, so replacing it
    // changes how either is shown and answered.
    execDialog = [](QDialog& d) { return d.exec(); };

    printer_->setPageSize(QPageSize(QPageSize::A4));
    printer_->setPageOrientation(QPageLayout::Portrait);
    printer_->setFullPage(true); // the layout paints its own margins
    printer_->setDocName(QStringLiteral("Вестград"));
    printer_->setCreator(QStringLiteral("Вестград 2008"));

    view_ = new QPrintPreviewWidget(printer_.get(), this);
    view_->setObjectName(QStringLiteral("Preview_Pages"));
    // The view emits this signal for the preview and again for print(), so screen and paper share
    // one painting routine.
    connect(view_, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintPages);
    connect(view_, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::pageChanged);

    tools_ = new QToolBar(this);
    tools_->setObjectName(QStringLiteral("Preview_Tools"));
    tools_->setIconSize(QSize(22, 22));
    QStyle* s = style();
    // The slot is connected with the dialog as its context, so the connection ends with the
    // dialog. add() below differs only in taking its icon from the widget style.
    auto addWith = [&](const char* name, const QString& hint, const QIcon& icon, auto slot) {
        QAction* a = tools_->addAction(icon, hint);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto add = [&](const char* name, const QString& hint, QStyle::StandardPixmap icon, auto slot) {
        return addWith(name, hint, s->standardIcon(icon), slot);
    };
    // A printer for printing and magnifiers for the zoom, painted sharp at any pixel ratio.
    QAction* print = addWith("Preview_Print", QStringLiteral("Печать"), printerIcon(), [this] { printReport(); });
    print->setShortcut(QKeySequence::Print);
    tools_->addSeparator();
    addWith("Preview_Zoom_In", QStringLiteral("Увеличить"), vg::map::mapIcon(vg::map::MapIcon::ZoomIn),
            [this] { view_->zoomIn(); });
    addWith("Preview_Zoom_Out", QStringLiteral("Уменьшить"), vg::map::mapIcon(vg::map::MapIcon::ZoomOut),
            [this] { view_->zoomOut(); });
    add("Preview_Page_Width", QStringLiteral("По ширине страницы"), QStyle::SP_TitleBarMaxButton,
        [this] { view_->fitToWidth(); });
    add("Preview_Whole_Page", QStringLiteral("Страница целиком"), QStyle::SP_TitleBarNormalButton,
        [this] { view_->fitInView(); });
    tools_->addSeparator();
    findEdit_ = new QLineEdit(this);
    findEdit_->setObjectName(QStringLiteral("Preview_Find_Edit"));
    findEdit_->setPlaceholderText(QStringLiteral("Найти текст"));
    findEdit_->setMaximumWidth(180);
    tools_->addWidget(findEdit_);
    connect(findEdit_, &QLineEdit::returnPressed, this, &ReportPreview::find);
    add("Preview_Find", QStringLiteral("Найти далее"), QStyle::SP_FileDialogContentsView, [this] { find(); });
    findState_ = new QLabel(this);
    findState_->setObjectName(QStringLiteral("Preview_Find_State"));
    tools_->addWidget(findState_);
    tools_->addSeparator();
    QAction* setup = add("Preview_Page_Setup", QStringLiteral("Параметры страницы"), QStyle::SP_FileDialogDetailedView,
                         [this] { pageSetup(); });
    tools_->addSeparator();
    add("Preview_First_Page", QStringLiteral("Первая страница"), QStyle::SP_MediaSkipBackward, [this] { goToPage(1); });
    // goToPage() clamps its argument, so page 0 asked for from the first page stays on page 1.
    add("Preview_Prior_Page", QStringLiteral("Предыдущая страница"), QStyle::SP_MediaSeekBackward,
        [this] { goToPage(currentPage() - 1); });
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName(QStringLiteral("Preview_Page_Number"));
    pageBox_->setMinimum(1);
    // Without this, typing 12 would jump to page 1 at the first digit.
    pageBox_->setKeyboardTracking(false);
    tools_->addWidget(pageBox_);
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) { goToPage(page); });
    pageTotal_ = new QLabel(this);
    tools_->addWidget(pageTotal_);
    add("Preview_Next_Page", QStringLiteral("Следующая страница"), QStyle::SP_MediaSeekForward,
        [this] { goToPage(currentPage() + 1); });
    add("Preview_Last_Page", QStringLiteral("Последняя страница"), QStyle::SP_MediaSkipForward,
        [this] { goToPage(pageCount()); });
    tools_->addSeparator();
    QAction* close = add("Preview_Close", QStringLiteral("Закрыть"), QStyle::SP_DialogCloseButton, [this] { accept(); });
    // The three actions whose pictures say least carry their names as well.
    for (QAction* a : {print, setup, close})
        if (auto* b = qobject_cast<QToolButton*>(tools_->widgetForAction(a)))
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // Every button of the tool bar is reached by Tab, as its boxes are.
    for (QToolButton* b : tools_->findChildren<QToolButton*>())
        if (b->objectName() != QLatin1String("qt_toolbar_ext_button"))
            b->setFocusPolicy(Qt::TabFocus);
    pageTotal_->setObjectName(QStringLiteral("Preview_Page_Total"));
    // The kit's page view, named for what it shows; its inner surface takes no focus of its own.
    if (auto* pagesView = view_->findChild<QGraphicsView*>()) {
        pagesView->setAccessibleName(QStringLiteral("Страницы отчёта"));
        pagesView->setAccessibleDescription(QStringLiteral("Стрелки, Page Up и Page Down листают отчёт"));
        pagesView->viewport()->setFocusPolicy(Qt::NoFocus);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tools_);
    column->addWidget(view_, 1);
    view_->setZoomMode(QPrintPreviewWidget::FitToWidth);
    resize(900, 720);
}

ReportPreview::~ReportPreview() = default;

// Replaces the report and returns the view to its starting state: page 1, fitted to the width,
// with no search under way. The margins must reach the printer before the preview is updated,
// because paintPages() reads them from there and not from the content.
void ReportPreview::setReport(ReportContent content) {
    // Read before the content is moved into the layout.
    const double m = content.marginMm;
    printer_->setPageMargins(QMarginsF(m, m, m, m), QPageLayout::Millimeter);
    layout_ = std::make_unique<ReportLayout>(std::move(content));
    // Otherwise a search for the same text in the new report would skip the page shown.
    lastFind_.clear();
    findState_->clear();
    view_->setZoomMode(QPrintPreviewWidget::FitToWidth);
    view_->updatePreview();
    // Follows the update, since the page number is clamped to the count of the rebuilt pages.
    goToPage(1);
}

// With the layout gone, paintPages() returns before it opens a painter, and the old pages leave
// the view.
void ReportPreview::clearReport() {
    layout_.reset();
    view_->updatePreview();
}

// Paginates afresh on every call, so paper, orientation and margins chosen in a dialog take effect
// without further steps.
void ReportPreview::paintPages(QPrinter* printer) {
    if (!layout_)
        return;
    const QPageLayout page = printer->pageLayout();
    // The full sheet, as the margins are passed to the layout separately. Points are 1/72 inch and
    // the layout works at 96 to the inch, so A4 of 595 by 842 points becomes about 793 by 1123.
    const QRectF paper = page.fullRect(QPageLayout::Point);
    const QMarginsF mm = page.margins(QPageLayout::Millimeter);
    layout_->paginate(QSizeF(paper.width() * 96 / 72, paper.height() * 96 / 72),
                      QMarginsF(ReportLayout::mmToPx(mm.left()), ReportLayout::mmToPx(mm.top()),
                                ReportLayout::mmToPx(mm.right()), ReportLayout::mmToPx(mm.bottom())));
    QPainter painter(printer);
    // The painter works in the printer's own dots, so the resolution goes along with the layout
    // made at 96 to the inch.
    layout_->render(painter, *printer, printer->resolution());
}

int ReportPreview::pageCount() const { return view_->pageCount(); }

int ReportPreview::currentPage() const { return view_->currentPage(); }

// A request for page 12 of 5 goes to page 5. With no pages the upper bound is still 1, because
// std::clamp needs a range that is not reversed.
void ReportPreview::goToPage(int page) {
    page = std::clamp(page, 1, std::max(1, pageCount()));
    if (page != view_->currentPage())
        view_->setCurrentPage(page);
    // Called even when the page stays the same, so a number typed out of range gives way to the
    // real one.
    pageChanged();
}

// The signals are blocked because setting the box would otherwise call goToPage(), which calls
// this again. The maximum goes first: moving from a 3-page report to page 7 of 10, the box would
// cut the value to 3.
void ReportPreview::pageChanged() {
    const QSignalBlocker block(pageBox_);
    pageBox_->setMaximum(std::max(1, pageCount()));
    pageBox_->setValue(currentPage());
    pageTotal_->setText(QStringLiteral(" из %1 ").arg(pageCount()));
}

// With page 3 shown, a new text is searched from index 2, which is page 3 itself, and a repeated
// one from index 3. When nothing is found from there on, the search starts over at the first page,
// so repeating it goes round the report. Without a report or a text it returns false and leaves
// the previous search as it was.
bool ReportPreview::findNext(const QString& text) {
    if (!layout_ || text.isEmpty())
        return false;
    // The same text again goes on past the page shown; a new one starts on it.
    const int from = currentPage() - 1 + (text.compare(lastFind_, Qt::CaseInsensitive) == 0 ? 1 : 0);
    lastFind_ = text;
    int found = layout_->findPage(text, from);
    if (found < 0)
        found = layout_->findPage(text, 0);
    // Set before the update, since the pages are painted again during it. A failed search passes
    // an empty text, so the previous one is not kept.
    layout_->setHighlight(found < 0 ? QString() : text);
    view_->updatePreview();
    if (found < 0) {
        findState_->setText(QStringLiteral(" Текст не найден "));
        // The focus does not move to the label, so a screen reader is told of the message
        // separately.
        vg::browse::announce(findState_, findState_->text());
        return false;
    }
    findState_->clear();
    // From the layout's index to the view's page number. This comes after the update, which
    // rebuilds the pages.
    goToPage(found + 1);
    return true;
}

void ReportPreview::find() { findNext(findEdit_->text()); }

// The dialog writes the choices into printer_ itself, and print() then has paintPages() paginate
// for that paper.
void ReportPreview::printReport() {
    QPrintDialog dialog(printer_.get(), this);
    dialog.setWindowTitle(QStringLiteral("Печать"));
    if (execDialog(dialog) == QDialog::Accepted)
        view_->print();
}

// Accepted settings are already in printer_, so a refresh is enough to paginate again and correct
// the page total. Margins chosen here last until setReport() puts in those of the next report.
void ReportPreview::pageSetup() {
    QPageSetupDialog dialog(printer_.get(), this);
    dialog.setWindowTitle(QStringLiteral("Параметры страницы"));
    if (execDialog(dialog) == QDialog::Accepted)
        view_->updatePreview();
}

} // namespace vg::reports
