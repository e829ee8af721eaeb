#pragma once

class QString;
class QWidget;

namespace vg::map {

// A screen reader announces every name or description it is given; these give one only when it
// differs from the one the widget has.
void setReadName(QWidget* w, const QString& name);
void setReadDescription(QWidget* w, const QString& description);

} // namespace vg::map
