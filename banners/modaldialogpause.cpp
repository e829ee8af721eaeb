#include "modaldialogpause.h"

#include "banners/bannerrotation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace vg::banners {

ModalDialogPause::ModalDialogPause(BannerRotation* rotation, QObject* parent)
    : QObject(parent), rotation_(rotation) {
    // A dialog the platform draws itself (a native file dialog, say) is never shown as a
    // widget, so nothing here would see it open: Qt draws every dialog instead.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

ModalDialogPause::~ModalDialogPause() {
    // Pauses still held go with the watcher.
    for (QObject* window : std::as_const(open_)) {
        disconnect(window, &QObject::destroyed, this, &ModalDialogPause::forget);
        if (rotation_)
            rotation_->resume();
    }
}

bool ModalDialogPause::eventFilter(QObject* watched, QEvent* event) {
    // Spontaneous show and hide come from the window system (minimising, restoring): the
    // dialog stays open through them.
    if (event->type() == QEvent::Show && !event->spontaneous()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() && widget->isModal() && !open_.contains(widget)) {
            open_.insert(widget);
            // A dialog deleted while shown may not report its hiding to the filter.
            connect(widget, &QObject::destroyed, this, &ModalDialogPause::forget);
            if (rotation_)
                rotation_->pause();
        }
    } else if (event->type() == QEvent::Hide && !event->spontaneous() && open_.contains(watched)) {
        disconnect(watched, &QObject::destroyed, this, &ModalDialogPause::forget);
        forget(watched);
    }
    return QObject::eventFilter(watched, event);
}

void ModalDialogPause::forget(QObject* window) {
    if (!open_.remove(window))
        return;
    if (rotation_)
        rotation_->resume();
}

} // namespace vg::banners
