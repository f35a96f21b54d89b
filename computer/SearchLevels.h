#pragma once
// What sets the levels apart: how widely each one searches, what it values,
// how much work a decision may cost it, and the error its hand adds to the
// stroke it chose.

#include <cstdint>
#include <vector>

#include "computer/Search.h"
#include "table/CueTip.h"
#include "table/TableKind.h"

namespace pool::computer::search {

struct LevelSettings {
    int spread;                  // fine steps either side of a ghost-ball aim
    int expandLines;             // pot lines searched with the whole spread
    std::vector<double> factors; // strengths, as multiples of the speed a pot needs
    int robustTop;               // best candidates tried again with small errors
    bool positionPlay;           // values the table left behind
    bool kicks;                  // pots off one cushion
    int placements;              // ball-in-hand places searched in full
    long stepBudget;             // simulated steps one decision may spend
    // The error added to the chosen stroke, as a person's hand adds it: the
    // spread of the aim in degrees and of the strength as a share, both for a
    // short straight pot when `scaled` and growing with the stroke's
    // difficulty. A stroke chosen to pot often misses with the meter one
    // step off, so 高级's strength slips are rare: about one stroke in ten.
    double angleError;
    double powerError;
    bool scaled;
    // On the real table the hand errs with the tip too, in steps of the tip
    // grid (up and down; side, which also pushes the cue ball off its line,
    // half as much).
    double tipError = 0;
    // When no pot turns up on the ghost-ball lines or off one cushion, every
    // direction of the circle before a safety (see Searcher::TrySweep).
    bool sweep = false;
};

LevelSettings SettingsOf(Level level, TableKind table);

// The tips the search strikes with: the centre on the classic table (which
// has no tip); on the real table follow and draw as well, for position, where
// the level plays position.
std::vector<CueTip> TipsOf(TableKind kind, Level level);

// The chosen stroke as the level's hand strikes it: a little off in aim,
// strength and (on the real table) tip, drawn from `seed`; at 高级 the more
// the harder the stroke (`difficulty`). 大师 strikes it as chosen.
void AddHandError(Decision& decision, const LevelSettings& settings, double difficulty, uint64_t seed);

} // namespace pool::computer::search
