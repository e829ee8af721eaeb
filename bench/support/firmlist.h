#pragma once

// Waits of the benchmarks that drive the firm list: its rest read on a worker, a search
// running on one.

#include "browse/firmstab.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace vg::bench {

// Until the whole full list has arrived (its first screen shows at once, the rest follows).
inline void waitForList(const vg::browse::FirmsTab& tab) {
    while (tab.listLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Until the running search's result is shown, and the list it leaves is whole.
inline void waitForSearch(const vg::browse::FirmsTab& tab) {
    while (tab.searchRunning() || tab.listLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

} // namespace vg::bench
