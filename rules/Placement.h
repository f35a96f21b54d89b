#pragma once
// Ball in hand: after the cue ball has dropped (or, in eight-ball and
// nine-ball, after any foul), the player at the table puts it down with a
// click on the table.

#include "table/GameKind.h"
#include "table/Physics.h"

namespace pool {

inline constexpr const char* kOutsideTableMessage = "您必须把球放在桌面内，请重放。";
inline constexpr const char* kOverlapMessage = "主球不可以和其他球重叠，请重新放。";
inline constexpr const char* kBeyondHeadStringMessage = "请把主球放在开球线后。";
inline constexpr const char* kInPocketMessage = "主球不可以放在袋口，请重放。";

// A mouse button pressed on the table at (x, y), in table pixels: places the
// cue ball while it is in hand (or may be moved before the break) and the
// table is at rest. A click while the
// shot that potted the cue ball is still rolling is ignored, so the cue ball
// is always placed on a table at rest.
void PressTable(double x, double y);

// Before the break of eight-ball and nine-ball, with the table at rest and
// the meter empty, the breaker may move the cue ball anywhere behind the head
// string: a press on the table (PressTable) puts it there.
bool CueBallMovableBeforeBreak();
// Moves the cue ball's centre to (X, Y) before the break when the place lies
// behind the head string, on the cloth and clear of the rack, and draws the
// route line from there; otherwise explains the refusal and changes nothing.
void MoveCueBallBeforeBreak(float X, float Y);

enum class PlacementCheck { Allowed, OutsideTable, OverlapsBall, BeyondHeadString, InPocket };

// Whether the rules of `game` take (X, Y) as the cue ball's centre on
// `table`: at least 45 pixels from every object ball's corner and, with the
// ball in hand behind the head string, behind it. The points game takes any
// place inside its placement area; eight-ball and nine-ball only a place where
// the whole ball lies on the cloth, inside the cushions and clear of every
// pocket's mouth.
PlacementCheck CheckPlacementOn(GameKind game, BallInHand inHand, const TableState& table, float X, float Y);
// The same for the match on the table. Changes nothing.
PlacementCheck CheckPlacement(float X, float Y);

// Puts the cue ball's centre at (X, Y) when CheckPlacement allows it;
// otherwise explains the refusal and changes nothing.
void PlaceCueBall(float X, float Y);

} // namespace pool
