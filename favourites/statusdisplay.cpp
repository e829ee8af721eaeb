/*
 * Reports bookmark work in small framed panels that are children of a list grid. addPanel() fills
 * the slot of a status kind; show() writes the text, places the panel by the grid's current row
 * and starts the shared timer; its expiry runs hideStatus(), which finds the panel through the
 * kind that show() stored. A kind needs its addPanel() call before show() has an effect.
 * ProgressPanel stands apart: showCentred() opens it ahead of a long loop, and setCount() then
 * paints from inside that loop without waiting for the event loop.
 */
#include "favourites/statusdisplay.h"

#include "browse/announce.h"

#include "browse/listgrid.h"
#include "favourites/icons.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace vg::favourites {
namespace {

constexpr int kPanelHeight = 25;
constexpr int kRepaintEveryMs = 30;

QFrame* framedPanel(QWidget* parent, const QString& name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Box);
    // A child widget lets its parent show through by default; the Window colour set below is
    // painted because of this.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    p.setColor(QPalette::WindowText, QColor(0x40, 0x40, 0x40));
    panel->setPalette(p);
    panel->hide();
    return panel;
}

// The panels' texts fit their fixed widths in a slightly smaller font.
void smallerFont(QWidget* w) {
    QFont f = w->font();
    f.setPointSizeF(f.pointSizeF() - 1);
    w->setFont(f);
}

} // namespace

// With a cell at x 0, 300 wide, and a panel of 200, left is 300 - 200 - 1 = 99. A cell at y 100
// puts the panel at 74, so its 25 pixels end just above the row; a cell at y 50 or less puts it 20
// pixels below the cell's top.
QPoint statusPanelPlace(const QRect& nameCell, int panelWidth) {
    const int left = nameCell.x() + nameCell.width() - panelWidth - 1;
    const int top = nameCell.y() > 50 ? nameCell.y() - 26 : nameCell.y() + 20;
    return {left, top};
}

StatusDisplay::StatusDisplay(QObject* parent) : QObject(parent) {
    timer_.setObjectName(QStringLiteral("Timer_Status"));
    timer_.setInterval(statusInterval);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &StatusDisplay::hideStatus);
}

void StatusDisplay::addPanel(StatusKind kind, vg::browse::ListGrid* grid, const QString& panelName,
                             const QString& labelName, int width, const QString& restText) {
    QFrame* panel = framedPanel(grid, panelName);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(3, 1, 2, 1);
    row->setSpacing(3);
    smallerFont(panel);
    auto* picture = new QLabel(panel);
    picture->setPixmap(statusPixmap());
    row->addWidget(picture);
    auto* label = new QLabel(restText, panel);
    label->setObjectName(labelName);
    row->addWidget(label, 1);
    // The given size, or more when a large font needs it.
    panel->setFixedSize(QSize(width, kPanelHeight).expandedTo(panel->sizeHint()));
    // Adding a kind again replaces its slot, and the earlier panel is then no longer reached from
    // here.
    slots_[kind] = {grid, panel, label, restText};
}

void StatusDisplay::show(StatusKind kind, const QString& text) {
    Slot& s = slots_[kind];
    // The slot holds QPointers, which turn null when the grid is destroyed and takes its child
    // panel along; a kind never added stops here too.
    if (!s.panel || !s.grid)
        return;
    s.label->setText(text);
    const QPoint place = statusPanelPlace(s.grid->cellRect(s.grid->currentRow(), 0), s.panel->width());
    // A panel wider than the name cell would start left of the grid: a cell of 100 and a panel of
    // 150 give -51, moved to 0.
    s.panel->move(std::max(0, place.x()), place.y());
    s.panel->show();
    s.panel->raise();
    vg::browse::announce(s.label, text);
    statusKind_ = kind;
    timer_.start(); // every status restarts the countdown
}

void StatusDisplay::hideStatus() {
    // Needed when this is called before the expiry, so that the pending timeout does not fire
    // later.
    timer_.stop();
    Slot& s = slots_[statusKind_];
    // isHidden() rather than !isVisible(): a panel shown on a grid that is itself out of sight
    // must still be hidden.
    if (!s.panel || s.panel->isHidden())
        return;
    s.panel->hide();
    // The label of FirmDeleted keeps its last text; the other kinds return to their resting text.
    if (statusKind_ != FirmDeleted && s.label->text() != s.restText)
        s.label->setText(s.restText);
}

ProgressPanel::ProgressPanel(QWidget* grid, const QString& name, const QString& fixedLabelName,
                             const QString& countLabelName)
    : QFrame(grid) {
    setObjectName(name);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    setPalette(p);
    smallerFont(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 3, 3, 3);
    column->setSpacing(2);
    auto* fixed = new QLabel(QStringLiteral("Пожалуйста подождите, добавляем в избранное"), this);
    fixed->setObjectName(fixedLabelName);
    column->addWidget(fixed);
    count_ = new QLabel(this);
    count_->setObjectName(countLabelName);
    column->addWidget(count_);
    // A long sample count, set just for sizeHint() to measure, so the fixed size has room for
    // six-digit numbers; it is cleared below.
    count_->setText(QStringLiteral("Добавлено фирм: 100000 из 100000"));
    setFixedSize(QSize(300, 50).expandedTo(sizeHint())); // more when a large font needs it
    count_->clear();
    hide();
}

void ProgressPanel::showCentred() {
    QWidget* grid = parentWidget();
    move(int(std::lround(grid->width() / 2.0)) - width() / 2, int(std::lround(grid->height() / 2.0)) - height() / 2);
    count_->clear();
    show();
    raise();
    // Makes the first setCount() paint at once, as the time since 0 is far above the repaint
    // interval.
    lastPaint_ = 0;
    // The panel is drawn before the loop takes the window.
    QCoreApplication::processEvents();
    repaint();
}

void ProgressPanel::setCount(int processed, int total) {
    const QString text = QStringLiteral("Добавлено фирм: %1 из %2").arg(processed).arg(total);
    count_->setText(text);
    emit counted(text);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Between paints the label already holds the new text, and counted() goes out on every call.
    // The call with processed one below total, such as 99 of 100, is painted however recent the
    // last paint was.
    if (now - lastPaint_ >= kRepaintEveryMs || processed + 1 == total) {
        lastPaint_ = now;
        count_->repaint();
    }
}

} // namespace vg::favourites
