/*
 * Floats message labels over a list and keeps them in place without a layout. Each label is a
 * child of its list and owns two event filters: one places it again when the list or its header is
 * resized or shown, the other swaps the list's accessible description while the label is visible.
 * The filters only look on, and the events still reach the widgets they were meant for.
 */
#include "browse/overlay.h"

#include "browse/announce.h"
#include "browse/listgrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QVariant>
#include <algorithm>

namespace vg::browse {
namespace {

constexpr int kGap = 4;
constexpr int kMinHeight = 40;

class LayoutFollower : public QObject {
public:
    LayoutFollower(QObject* owner, std::function<void()> place)
        : QObject(owner), place_(std::move(place)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            place_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> place_;
};

// A label over a list is no part of what a screen reader finds in the list, so while it is
// shown its text is the list's description, and it is announced when it comes.
class OverlayReader : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* label = static_cast<QLabel*>(watched);
        QWidget* list = label->parentWidget();
        if (event->type() == QEvent::Show && list) {
            // The list's own description is kept once, so a second Show does not overwrite it with
            // the label's text. An empty description counts as kept too, since a QVariant holding
            // an empty string is valid.
            if (!list->property(kKeptDescription).isValid())
                list->setProperty(kKeptDescription, list->accessibleDescription());
            list->setAccessibleDescription(label->text().simplified());
            announce(label, label->text());
        } else if (event->type() == QEvent::Hide && list && list->property(kKeptDescription).isValid()) {
            list->setAccessibleDescription(list->property(kKeptDescription).toString());
            // An invalid value removes the property, so the next Show keeps the description
            // afresh.
            list->setProperty(kKeptDescription, QVariant());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr const char* kKeptDescription = "vgDescriptionBeforeOverlay";
};

void placeOverlay(QLabel* label) {
    auto* list = static_cast<ListGrid*>(label->parentWidget());
    const int width = list->width();
    // A text that needs 30 pixels gets 40, one that needs 60 gets 60.
    const int height = std::max(kMinHeight, label->heightForWidth(width));
    label->setGeometry(0, list->horizontalHeader()->height() + kGap, width, height);
}

} // namespace

void followLayout(QObject* owner, std::initializer_list<QWidget*> watched, std::function<void()> place) {
    auto* follower = new LayoutFollower(owner, std::move(place));
    for (QWidget* widget : watched)
        widget->installEventFilter(follower);
}

QLabel* makeOverlayLabel(const QString& objectName, const QString& text, ListGrid* list) {
    auto* label = new QLabel(text, list);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette p = label->palette();
    const QColor ink(0x80, 0x00, 0x00);
    // Disabling the list disables its child label too, which then draws from the Disabled group.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::WindowText, ink);
    label->setPalette(p);
    // Without this, a label made before its list is first shown would appear along with it.
    label->hide();
    label->installEventFilter(new OverlayReader(label));
    // The header settles its height when the list lays itself out, after the list's resize.
    followLayout(label, {list, list->horizontalHeader()}, [label] { placeOverlay(label); });
    return label;
}

void showOverlayLabel(QLabel* label) {
    // Placed first, as a text set since the last placing may need another height.
    placeOverlay(label);
    label->show();
    label->raise();
}

} // namespace vg::browse
