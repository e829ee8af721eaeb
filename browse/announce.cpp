/*
 * Raises a screen reader alert from a QLabel: the widget passed in when it is one, otherwise a
 * tiny label kept directly under its window and found again by object name, so repeated calls
 * reuse it.
 */
#include "browse/announce.h"

#include <QAccessible>
#include <QLabel>

namespace vg::browse {

void announce(QWidget* where, const QString& text) {
    if (!where)
        return;
    auto* label = qobject_cast<QLabel*>(where);
    if (!label) {
        QWidget* window = where->window();
        label = window->findChild<QLabel*>(QStringLiteral("Label_Announcement"), Qt::FindDirectChildrenOnly);
        if (!label) {
            label = new QLabel(window);
            label->setObjectName(QStringLiteral("Label_Announcement"));
            label->setGeometry(0, 0, 1, 1);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            label->show();
            label->lower();
        }
        // A QLabel passed in is not rewritten: it must already show the text.
        label->setText(text);
    }
    QAccessibleEvent alert(label, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace vg::browse
