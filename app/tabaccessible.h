#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace vg::app {

// The tab bars as a screen reader finds them: each tab a page tab read by its caption, the
// current one in the "selected" state (the kit's own tab bar reports no tab as selected).
// An accessibility factory (QAccessible::installFactory).
QAccessibleInterface* tabBarAccessible(const QString& className, QObject* object);

} // namespace vg::app
