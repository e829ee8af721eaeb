#pragma once

#include <memory>

namespace vg::data {

// Drops `owner` on a thread of its own: freeing a list of millions of rows takes tens of
// milliseconds the window should not wait. Dropped in place when the thread has gone (at exit).
void releaseLater(std::shared_ptr<const void> owner);

// Gives the memory the allocator keeps free back to the system (malloc_trim), on that thread:
// walking a heap of hundreds of megabytes takes the window's thread a tenth of a second.
void trimFreedMemoryLater();

} // namespace vg::data
