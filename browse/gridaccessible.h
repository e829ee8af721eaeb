#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace vg::browse {

// The list grid as a screen reader finds it: a table of its shown columns, each cell read by
// its text and naming its column's header, the current row focused. The kit only knows the
// tables of its own views. An accessibility factory (QAccessible::installFactory).
QAccessibleInterface* gridAccessible(const QString& className, QObject* object);

} // namespace vg::browse
