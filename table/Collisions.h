#pragma once
// The collision phase of a shot step: every pair of overlapping balls, nearest
// first, is pushed apart and shares out its motion by the game's own rules (a
// struck ball at rest leaves along the line of the two balls with 0.8 of the
// striker's speed; two moving balls mix their velocities 0.8 to 0.2 and lose a
// fifth). This is not an elastic model, and it is not meant to be one.

namespace pool {

inline constexpr int kPairCount = 120;
// Two balls closer than this overlap; at exactly this distance they touch.
inline constexpr double kBallDiameter = 26;

// The pair table, rebuilt by every call of ResolveCollisions. Entries 1 to
// PairCount are used; entry 0 is never used. Ball numbers are whole numbers
// kept as doubles.
extern double PairBallA[kPairCount + 1];
extern double PairBallB[kPairCount + 1];
extern double PairDistance[kPairCount + 1];
extern int PairCount;

// Sorts entries 1 to PairCount by distance, nearest first, with the exchange
// sort whose order of equal distances is part of the game's behaviour.
void SortPairTable();

// Finds all overlapping pairs, separates them and applies the responses, in
// place on the ball state.
void ResolveCollisions();

} // namespace pool
