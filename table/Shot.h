#pragma once
// The shot: all sixteen balls rolled step by step until every one has
// stopped, each step also one frame of the animation on the table picture.

namespace pool {

// Plays one whole shot as one loop. Expects BallSpeed[0] and BallAngle[0] set
// by the stroke and every other ball at rest. Each step is shown on the
// screen, held to the screen's pace and followed by one pass of the waiting
// window events. Returns with every ball stopped, the resting table in
// deskcopy and, unless the cue ball dropped, the route line drawn again one
// aiming step further clockwise.
void PlayShot();

// The pieces of PlayShot, in the order it runs them.
void BeginShot();      // empty table on screen, flags, the cue ball's velocity
bool AnyBallRolling(); // some BallSpeed above 0
void ShotStep();       // phases 1 to 8 of one step: erase .. draw
void FinishShot();     // keep the resting table, aim from the cue ball again

// The phases of one step.
void EraseBalls();
void RestoreCushionStrips();
void ApplyCushions();
void MoveBalls();      // motion, then friction
void PotBalls();       // pocket zones, parking places, ScorePot
void SaveUnderBalls(); // from GreenDesk into Oldsonball
void DrawRollingBalls();

// Friction: the speed every rolling ball loses per step.
inline constexpr double kFriction = 0.02;

} // namespace pool
