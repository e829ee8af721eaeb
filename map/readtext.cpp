/*
 * Compares before setting, so callers may pass the same text after every refresh; the widget must
 * not be null.
 */
#include "map/readtext.h"

#include <QWidget>

namespace vg::map {

void setReadName(QWidget* w, const QString& name) {
    if (w->accessibleName() != name)
        w->setAccessibleName(name);
}

void setReadDescription(QWidget* w, const QString& description) {
    if (w->accessibleDescription() != description)
        w->setAccessibleDescription(description);
}

} // namespace vg::map
