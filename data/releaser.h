#pragma once

#include <memory>

namespace vg::data {

// Drops `owner` on a thread of its own: freeing a list of millions of rows takes tens of
// milliseconds the window should not wait. Dropped in place when the thread has gone (at exit).
void releaseLater(std::shared_ptr<const void> owner);

} // namespace vg::data
