#pragma once

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>

#include <QLabel>

namespace vg::browse {
class ListGrid;
}

namespace vg::favourites {

// Which status panel was shown last (Status_Kind).
enum StatusKind { FirmAdded = 0, RubricAdded = 1, RubricFirmAdded = 2, FirmDeleted = 3 };

// Where a status panel goes over the selected row's name cell (grid coordinates): ending
// just inside the cell, above the row, or below it when the row is near the grid's head.
QPoint statusPanelPlace(const QRect& nameCell, int panelWidth);

// The small panels that report a bookmark operation over its list for 2200 ms. One timer
// (Timer_Status) serves them all; every status restarts it and its expiry hides the panel of
// the last kind only.
class StatusDisplay : public QObject {
    Q_OBJECT
public:
    static constexpr int statusInterval = 2200;

    explicit StatusDisplay(QObject* parent = nullptr);

    // A hidden panel of the given kind over a grid; its label rests at restText.
    void addPanel(StatusKind kind, vg::browse::ListGrid* grid, const QString& panelName,
                  const QString& labelName, int width, const QString& restText);

    // Showing a status: text, place by the grid's selected row, visible, kind, timer restarted.
    void show(StatusKind kind, const QString& text);
    // The status timer ran out: the panel goes, and its label gets its resting text back.
    void hideStatus();

    int statusKind() const { return statusKind_; }
    QTimer& timer() { return timer_; }
    QFrame* panel(StatusKind kind) const { return slots_[kind].panel; }
    QLabel* label(StatusKind kind) const { return slots_[kind].label; }

private:
    struct Slot {
        QPointer<vg::browse::ListGrid> grid;
        QPointer<QFrame> panel;
        QPointer<QLabel> label;
        QString restText;
    };
    std::array<Slot, 4> slots_;
    int statusKind_ = 0;
    QTimer timer_;
};

// The panel of a bulk add (300 by 50), centred on its grid: a fixed line and the count.
class ProgressPanel : public QFrame {
    Q_OBJECT
public:
    ProgressPanel(QWidget* grid, const QString& name, const QString& fixedLabelName,
                  const QString& countLabelName);

    // Centred on the grid, shown and drawn at once.
    void showCentred();
    // "Добавлено фирм: processed из total", drawn at once (at most every few milliseconds,
    // so that drawing never outweighs the work it reports).
    void setCount(int processed, int total);
    QLabel* countLabel() const { return count_; }

signals:
    void counted(const QString& text);

private:
    QLabel* count_;
    qint64 lastPaint_ = 0;
};

} // namespace vg::favourites
