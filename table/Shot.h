#pragma once
// The shot: all sixteen balls rolled step by step until every one has
// stopped, each step also one frame of the animation on the table picture.

#include "table/Physics.h"

namespace pool {

// Plays one whole shot as one loop. Expects BallSpeed[0] and BallAngle[0] set
// by the stroke and every other ball at rest. Each step is shown on the
// screen, held to the screen's pace and followed by one pass of the waiting
// window events. Returns with every ball stopped, the resting table in
// deskcopy and, unless the cue ball dropped, the route line drawn again one
// aiming step further clockwise.
// The physics runs on a table state of its own (table/Physics.h), the same
// code that simulates a shot without drawing; `events`, when given, collects
// what the balls did. Returns the balls that dropped and the steps played.
ShotResult PlayShot(ShotEvents* events = nullptr);

// The pieces of PlayShot, in the order it runs them.
void BeginShot();      // empty table on screen, flags, the cue ball's velocity
bool AnyBallRolling(); // some BallSpeed above 0
void ShotStep();       // one step from the match's values: erase .. draw
void FinishShot();     // keep the resting table, aim from the cue ball again

// The phases of one step.
void EraseBalls();
void RestoreCushionStrips();
void ApplyCushions();
void MoveBalls();        // motion, then friction
void PotBalls();         // pocket zones, parking places, ScorePot
void SaveUnderBalls();   // from GreenDesk into Oldsonball
void DrawRollingBalls(); // the balls at their frames (the physics turns the frames)

} // namespace pool
