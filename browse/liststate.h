#pragma once

namespace vg::browse {

// What a list shows: all its rows (Loading while only the first screen of them is read and
// the rest is on its way), the rows a search found, or the notice that it found none.
enum class ListState { Full, Loading, Found, NothingFound };

} // namespace vg::browse
