#pragma once

#include <QTimer>

namespace vg::banners {

// QTimer::start() restarts a running countdown; switching on a timer that is on must not.
inline void switchOn(QTimer& timer) {
    if (!timer.isActive())
        timer.start();
}

} // namespace vg::banners
