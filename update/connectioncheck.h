#pragma once

namespace vg::update {

// Asks the system whether an internet connection is present. Where the system cannot tell
// (no network-information backend), the answer counts as connected.
bool internetConnected();

} // namespace vg::update
