#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <exception>
#include <functional>

class QLabel;

namespace vg::reports {

// TShowReport_Form: the small window shown while the records of a report are built. Its work
// starts once it is on screen; it hides itself before the preview or the file, and
// TimerCloseForm closes it 76 ms after the work is done.
class ShowReportForm : public QDialog {
    Q_OBJECT
public:
    explicit ShowReportForm(QWidget* parent = nullptr);

    // Opens the window modally and runs the work inside it. An error of the work closes the
    // window and is thrown again from here, to the caller's error display.
    void runModal(std::function<void()> work);

    // Blinking_Label blinks while a list is processed.
    void startBlinking();
    void stopBlinking();
    // "Обработанно фирм: i из N"; the window is repainted now and then, not for every firm.
    void setProgress(int i, int n);
    // Step 5 of a builder: hide, and let TimerCloseForm close the window.
    void finishWork();

    QLabel* blinkingLabel() const { return blinking_; }
    QLabel* progressLabel() const { return added_; }
    QTimer& timerCloseForm() { return timerCloseForm_; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override {} // Esc does not stop a report half built

private:
    void buildReport();
    void closeUnshown();

    QLabel* blinking_;
    QLabel* added_;
    QTimer timerCloseForm_;
    QTimer blink_;
    QElapsedTimer sincePaint_;
    std::function<void()> work_;
    std::exception_ptr error_;
    bool started_ = false;
};

} // namespace vg::reports
