#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

class QLabel;
class QObject;
class QWidget;

namespace vg::browse {

class ListGrid;

// A message shown over the top of a list ("nothing found"), hidden at first. Its text stays
// readable over a disabled list. It is laid out with the list: centred across its width
// under the header, again after every resize.
QLabel* makeOverlayLabel(const QString& objectName, const QString& text, ListGrid* list);
// Shows it over its list.
void showOverlayLabel(QLabel* label);

// Runs place() whenever one of the watched widgets is resized or shown, for as long as
// owner lives: a child placed by hand follows the layout of its host.
void followLayout(QObject* owner, std::initializer_list<QWidget*> watched, std::function<void()> place);

} // namespace vg::browse
