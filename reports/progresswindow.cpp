/*
 * Runs a long job inside a modal dialog while its labels show the progress. runModal() keeps the
 * job and enters exec(); the first show event of the run queues buildReport(), which runs the job
 * from the dialog's own event loop, ends the dialog and leaves a caught exception for runModal()
 * to throw. The job holds that loop while it runs, so painting and blinking depend on its calls to
 * setProgress().
 */
#include "reports/progresswindow.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace vg::reports {
namespace {

constexpr int kRepaintMs = 40;

} // namespace

ShowReportForm::ShowReportForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TShowReport_Form"));
    setWindowTitle(QStringLiteral("Отчёт"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    blinking_ = new QLabel(QStringLiteral("Пожалуйста подождите"), this);
    blinking_->setObjectName(QStringLiteral("Blinking_Label"));
    blinking_->setAlignment(Qt::AlignCenter);
    QFont f = blinking_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    blinking_->setFont(f);
    added_ = new QLabel(QStringLiteral("Обработанно фирм: 1 из 100"), this);
    added_->setObjectName(QStringLiteral("Label_Report_Firms_Added"));
    added_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(blinking_);
    layout->addWidget(added_);
    setFixedSize(QSize(300, 100).expandedTo(sizeHint())); // more when a large font needs it

    timerCloseForm_.setObjectName(QStringLiteral("TimerCloseForm"));
    timerCloseForm_.setInterval(76);
    connect(&timerCloseForm_, &QTimer::timeout, this, &ShowReportForm::closeUnshown);
    timerCloseForm_.start(); // enabled at creation: it fires once and closes a window not shown

    blink_.setInterval(400);
    connect(&blink_, &QTimer::timeout, this, [this] {
        QPalette p = blinking_->palette();
        const bool shown = p.color(QPalette::WindowText) != p.color(QPalette::Window);
        p.setColor(QPalette::WindowText, shown ? p.color(QPalette::Window) : QColor(0x8B, 0x1A, 0x1A));
        blinking_->setPalette(p);
    });
}

void ShowReportForm::startBlinking() {
    blink_.start();
}

void ShowReportForm::stopBlinking() {
    blink_.stop();
    blinking_->setPalette(QPalette());
}

void ShowReportForm::setProgress(int i, int n) {
    added_->setText(QStringLiteral("Обработанно фирм: %1 из %2").arg(i).arg(n));
    // The clock is invalid at the start of a run, so the first call repaints at once; a call 15 ms
    // after a repaint just sets the text.
    if (!sincePaint_.isValid() || sincePaint_.elapsed() >= kRepaintMs) {
        sincePaint_.restart();
        // Paint and blink; the window is modal, so no other handler of the program runs.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void ShowReportForm::finishWork() {
    stopBlinking();
    hide();
    timerCloseForm_.start();
}

void ShowReportForm::runModal(std::function<void()> work) {
    work_ = std::move(work);
    error_ = nullptr;
    started_ = false;
    sincePaint_.invalidate();
    if (QWidget* w = parentWidget())
        move(w->window()->geometry().center() - rect().center());
    // Returns after buildReport() does, even when the work hides the window earlier, because the
    // work runs inside this loop.
    exec();
    work_ = nullptr;
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
}

void ShowReportForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can get more than one show event; started_ keeps the work to one run per
    // runModal().
    if (!started_ && work_) {
        started_ = true;
        QTimer::singleShot(0, this, &ShowReportForm::buildReport);
    }
}

void ShowReportForm::buildReport() {
    try {
        work_();
    } catch (...) {
        // An exception must not pass through Qt's event loop, so it is kept here until exec() has
        // returned.
        error_ = std::current_exception();
    }
    finishWork();
    done(QDialog::Accepted);
}

void ShowReportForm::closeUnshown() {
    timerCloseForm_.stop();
    // With reject() empty, QDialog ignores a close while the window is visible, so this takes
    // effect on a hidden one.
    close();
}

} // namespace vg::reports
