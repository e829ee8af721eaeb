#pragma once

#include <QString>

class QLabel;
class QTableView;

namespace vg::browse {

// A message shown over the top of a list ("nothing found"), hidden at first. Its text stays
// readable over a disabled list.
QLabel* makeOverlayLabel(const QString& objectName, const QString& text, QTableView* list);
// Shows it centred under the list's header.
void showOverlayLabel(QLabel* label);

} // namespace vg::browse
