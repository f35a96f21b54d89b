#pragma once
// Replay: a kept stroke played again on the table from the table before it,
// bit for bit as it was first played, and then the table put back exactly as
// it was. The last shot at the normal pace or at half pace; the whole match
// from its start with pause, next shot and fast forward. A replay shows the
// shot, not the rules: no message comes up again. While it runs the table is
// busy (ShotRunning), so no key strikes, no ball is placed and the players
// dialog neither starts nor loads nor stores a match.

#include "table/Physics.h"

namespace pool {

enum class ReplayPace { Normal, Half };

// Steps the table is held still before a replayed stroke, after it, and on a
// ball put down by hand (the screen's steps, 200 a second in the window).
inline constexpr int kReplayHoldBefore = 100;
inline constexpr int kReplayHoldAfter = 120;
inline constexpr int kReplayHoldPlacement = 80;
// Fast forward shows every this many steps of a shot and holds this much shorter.
inline constexpr int kReplayFastFactor = 4;

// There is a stroke to replay, and nothing else is under way.
bool CanReplay();
// 回放上一杆: the last stroke played again. False when there is none.
bool ReplayLastShot(ReplayPace pace);
// The whole match from its start: every stroke and every ball put down, in order.
bool ReplayWholeMatch();

bool ReplayRunning();
// Esc: the replay ends at once, with the table as after the shot.
void StopReplay();
// Space: pauses and goes on again.
void ToggleReplayPause();
bool ReplayPaused();
// N: the rest of the shot at once, then the next one.
void NextReplayShot();
// F: fast forward on and off.
void ToggleReplayFast();
bool ReplayFast();

// What the last replay showed, for those who check it.
struct ReplayReport {
    int strokes = 0;     // strokes replayed
    int identical = 0;   // ... that came to rest exactly where they first did
    TableState lastRest; // the table at rest after the last replayed stroke
};
const ReplayReport& LastReplay();

} // namespace pool
