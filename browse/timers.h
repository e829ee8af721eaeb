#pragma once

#include <QTimer>

namespace vg::browse {

// The list timers coalesce row changes: switching one on while it runs must not restart its
// countdown (QTimer::start() would), so a burst of changes costs one handler call.
inline void switchOn(QTimer& timer) {
    if (!timer.isActive())
        timer.start();
}

} // namespace vg::browse
