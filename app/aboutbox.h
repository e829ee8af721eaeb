/*
 * Declares the credits panel, which keeps its lines and scroll position, and the dialog that shows
 * the panel and drives it with a timer.
 */
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QTimer;

namespace vg::app {

// The credits panel: lines drawn from a vertical position that moves up one pixel a tick.
class CreditsPanel : public QWidget {
    Q_OBJECT
public:
    explicit CreditsPanel(QStringList lines, QWidget* parent = nullptr);
    void start();
    void tick();
    int position() const { return position_; }
    int lowest() const { return lowest_; }
    const QStringList& lines() const { return lines_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QStringList lines_;
    int position_ = 180;
    // 0 until start() works it out from the number of lines; once it is reached, the next tick
    // goes back to the beginning.
    int lowest_ = 0;
};

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
    CreditsPanel* credits() const { return credits_; }
    QTimer* scrollTimer() const { return timerScrolling_; }

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void closeBox();
    void showLogFile();
    void fitContents();
    // A child widget of the box, deleted with it by Qt, as is the timer.
    CreditsPanel* credits_;
    QLabel* logLabel_ = nullptr;
    QTimer* timerScrolling_;
};

} // namespace vg::app
