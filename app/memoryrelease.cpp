#include "memoryrelease.h"

#include "data/releaser.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vg::app {
namespace {

constexpr int kCheckMs = 2000;
constexpr std::size_t kWorthIt = 8 * 1024 * 1024;

} // namespace

void releaseFreedMemory() { data::trimFreedMemoryLater(); }

void keepLargeBlocksOutOfPools() {
#if defined(__GLIBC__)
    // A fixed threshold: the library otherwise raises it to the largest block freed so far.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

FreedMemoryWatch::FreedMemoryWatch(QObject* parent) : QObject(parent) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    timer_.setInterval(kCheckMs);
    connect(&timer_, &QTimer::timeout, this, [] {
        if (mallinfo2().fordblks >= kWorthIt)
            data::trimFreedMemoryLater();
    });
    timer_.start();
#endif
}

} // namespace vg::app
