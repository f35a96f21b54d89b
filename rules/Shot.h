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

// Hears a drawn shot while it plays (the sound): the stroke as the shot
// begins, then each step with what the balls did in it, right after the step
// is drawn and before it is shown. It must not change the game or take long;
// a shot with a listener ends on the same numbers and keeps the same pace.
class ShotListener {
  public:
    virtual ~ShotListener() = default;
    virtual void ShotStruck(double cueSpeed) = 0;
    // `events` holds this step's contacts and rebounds only.
    virtual void ShotStepped(int step, const ShotEvents& events, const std::vector<Drop>& drops) = 0;
};
// The listener of every drawn shot from now on; nullptr for none.
void SetShotListener(ShotListener* listener);
ShotListener* CurrentShotListener();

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
