#pragma once

#include <array>

namespace vg::banners {

// Where the priority turn of one rubric stands: how many banners each level 1..4 holds,
// and how far the current cycle has come. Plain ints: a level may hold any number of rows.
struct LevelState {
    bool counted = false;    // the rubric's levels have been counted
    bool hasBanners = false; // the rubric has rows at all
    std::array<int, 4> counts{}; // rows at level 1..4
    int topLevel = 4;
    int currentLevel = 4;
    int levelsLeft = 0;
    int shown = 0; // banners shown at the current level in this cycle

    int count(int level) const { return level >= 1 && level <= 4 ? counts[level - 1] : 0; }
    void clear() { *this = LevelState{}; }
};

} // namespace vg::banners
