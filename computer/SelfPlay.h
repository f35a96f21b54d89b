#pragma once
// The computer against itself on racks of its own, without a window: a
// full-strength break, then shots by the game's rules until the table is
// clear. It measures how well a level plays.

#include <cstdint>
#include <functional>
#include <string>

#include "computer/Search.h"

namespace pool::computer {

struct SelfPlayFigures {
    int racks = 0;
    int shots = 0;        // after the breaks
    int pottingShots = 0; // shots that potted an object ball
    int cueFouls = 0;     // shots that dropped the cue ball
    int runouts = 0;      // racks the player at the table after the break cleared in one visit
    double meanDecisionMs = 0;
    double maxDecisionMs = 0;
};

// Plays `racks` racks at one level from `seed`. `decide` stands in for the
// search in tests; by default the level's own Decide runs.
using Decider = std::function<Decision(const SearchInput&, uint64_t seed)>;
SelfPlayFigures PlayRacks(Level level, int racks, uint64_t seed, const Decider& decide = {});

// level=高级 racks=10 shots=160 pot_share=0.99 cue_fouls=0 runouts=9 mean_decision_ms=40 max_decision_ms=250
std::string FiguresLine(Level level, const SelfPlayFigures& figures);

} // namespace pool::computer
