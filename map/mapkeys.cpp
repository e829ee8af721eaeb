// The map by keyboard, and what a screen reader is told about it.
#include "map/mappage.h"
#include "map/readtext.h"

#include "map/buildingfirmspanel.h"
#include "map/mapruler.h"
#include "map/nearbypanel.h"

#include <QKeyEvent>
#include <QPainter>

namespace vg::map {

namespace {

// An arrow moves the view by this part of its width or height.
constexpr double panPart = 0.25;
// Half the arms of the keyboard cursor, in pixels.
constexpr int crossArm = 7;

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

// Needs gis_ and firmsPanel_ to exist. The constructor calls it after connecting paintMarks, and
// Qt runs slots in the order of connection, so the cross is recorded in marks_ after paintMarks
// has reset it.
void MapPage::buildKeyboardControls() {
    gis_->installEventFilter(this);
    firmsPanel_->installEventFilter(this);
    connect(gis_, &GisViewer::afterPaint, this, &MapPage::paintKeyboardCursor);
    connect(gis_, &GisViewer::zoomChanged, this, &MapPage::describeView);
    gis_->setAccessibleDescription(QStringLiteral(
        "Стрелки сдвигают карту, плюс и минус меняют масштаб, Home показывает всю карту, Enter показывает дом "
        "под крестом в центре и его предприятия, Tab переходит к ним, Esc закрывает"));
}

// True swallows the key; false lets it go on to the viewer. The ruler is asked first, so it can
// claim a key before the map acts on it.
bool MapPage::viewerKeyPress(QKeyEvent* event) {
    if (ruler_->handleKey(event))
        return true;
    const int key = event->key();
    // Keys of the numeric pad carry KeypadModifier; without the mask its plus, minus and Enter
    // would fail the modifier test below.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Tab && mods == Qt::NoModifier && firmsPanel_->isVisible()) {
        firmsPanel_->setFocus(Qt::TabFocusReason);
        // With no current row, Enter in the list would have nothing to open.
        if (!firmsPanel_->currentItem() && firmsPanel_->count() > 0)
            firmsPanel_->setCurrentRow(0);
        return true;
    }
    // Shift is let through because plus and underscore are typed with it on common layouts; Ctrl
    // and Alt combinations stay free for shortcuts.
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier)
        return false;
    switch (key) {
    case Qt::Key_Left:
        panBy(-panPart * gis_->width(), 0);
        return true;
    case Qt::Key_Right:
        panBy(panPart * gis_->width(), 0);
        return true;
    case Qt::Key_Up:
        panBy(0, -panPart * gis_->height());
        return true;
    case Qt::Key_Down:
        panBy(0, panPart * gis_->height());
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        btnZoomInClick();
        return true;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        btnZoomOutClick();
        return true;
    case Qt::Key_Home:
        btnFullExtentClick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openCalloutAt(gis_->rect().center());
        return true;
    case Qt::Key_Escape:
        // One press closes one thing: the callout with its list first, the nearby panel on the
        // next press. With neither open the key is passed on.
        if (callout_ || firmsPanel_->isVisible()) {
            closeCallout();
            return true;
        }
        if (nearPanel_->isVisible()) {
            closeNearby();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool MapPage::firmsPanelKeyPress(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        // The focus moves before the panel is hidden; otherwise Qt would pass it to the next
        // widget in the tab order.
        gis_->setFocus(Qt::OtherFocusReason);
        closeCallout();
        return true;
    }
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier))) {
        gis_->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    // Taking the key here also keeps the list from handling the same Enter itself.
    if (isEnter(key) && firmsPanel_->currentItem()) {
        emit firmsPanel_->itemActivated(firmsPanel_->currentItem());
        return true;
    }
    return false;
}

// dx and dy are screen pixels, and the zoom is pixels per map unit: 200 pixels at zoom 2 move the
// centre by 100 units.
void MapPage::panBy(double dx, double dy) {
    const double z = gis_->zoom();
    // Written this way round, the test turns away NaN as well as zero and negative zoom.
    if (!(z > 0))
        return;
    // Screen down is map south.
    gis_->setCenter(gis_->center() + QPointF(dx / z, -dy / z));
    describeView();
}

void MapPage::paintKeyboardCursor(QPainter& p) {
    if (!gis_->hasFocus() || printing_) // the cross is the keyboard's, not the paper's
        return;
    const QPoint c = gis_->rect().center();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // The wide white stroke goes first and the thin dark one over it, so the cross shows on dark
    // and light ground alike.
    for (const auto& [colour, width] : {std::pair{QColor(255, 255, 255), 3}, std::pair{QColor(0x3C, 0x00, 0x00), 1}}) {
        p.setPen(QPen(colour, width));
        p.drawLine(c.x() - crossArm, c.y(), c.x() + crossArm, c.y());
        p.drawLine(c.x(), c.y() - crossArm, c.x(), c.y() + crossArm);
    }
    p.restore();
    marks_.keyboardCursor = c;
}

// Nothing here watches callout_, so code that changes it calls this again to keep the read names
// true.
void MapPage::describeView() {
    // The scale bar's text and the building of the callout, read as the map's value.
    QString text = QStringLiteral("Масштаб: ") + scaleLength(gis_->zoom(), ScaleBar::maxPixels).text;
    if (callout_)
        text += QStringLiteral(". Дом: ") + callout_->text;
    setReadName(firmsPanel_, callout_ ? QStringLiteral("Предприятия в здании ") + callout_->text
                                      : QStringLiteral("Предприятия в этом здании"));
    setReadName(gis_, QStringLiteral("Схема города — ") + text);
}

} // namespace vg::map
