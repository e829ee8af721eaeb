#include "browse/overlay.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>

namespace vg::browse {

QLabel* makeOverlayLabel(const QString& objectName, const QString& text, QTableView* list) {
    auto* label = new QLabel(text, list);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette p = label->palette();
    const QColor ink(0x80, 0x00, 0x00);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::WindowText, ink);
    label->setPalette(p);
    label->hide();
    return label;
}

void showOverlayLabel(QLabel* label) {
    auto* list = static_cast<QTableView*>(label->parentWidget());
    label->setGeometry(0, list->horizontalHeader()->height() + 4, list->width(), 40);
    label->show();
    label->raise();
}

} // namespace vg::browse
