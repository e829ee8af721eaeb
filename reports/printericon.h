#pragma once

#include <QIcon>

namespace vg::reports {

// A printer, in colour so that an enabled button does not look disabled: the tool bar's
// print button and the preview's "Печать".
QIcon printerIcon();

} // namespace vg::reports
