#pragma once

#include <QTimer>

namespace vg::data {

// Switching on a timer that is already on must not restart its countdown; QTimer::start()
// would. The one-shot handlers switch their timer off first, then do their work.
inline void switchOn(QTimer& timer) {
    if (!timer.isActive())
        timer.start();
}

} // namespace vg::data
