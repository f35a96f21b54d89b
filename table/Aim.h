#pragma once
// Aiming: turning the aim by one step and drawing the white route line that
// runs from the cue ball's centre and folds back from the cushions.

#include <string>
#include <utility>
#include <vector>

namespace pool {

// Turns the aim one step ("Clockwise" subtracts step, "AntiClockwise" adds it;
// a result at or beyond a full turn becomes 0), erases the old route line by
// copying deskcopy onto background, draws the new one, and stores the new
// angle in AimAngle and, within [0, 360), in BallAngle[0]. The five numbers
// are copies of AimLineLength, AimStep, AimOriginX, AimOriginY and AimAngle.
// Any other direction word does nothing at all.
void TurnAim(const std::string& direction, double lineLength, double step, double originX, double originY,
             double angle);

// Draws one segment of the route line from (startX, startY), length pixels in
// direction angle, stopped and reflected at the cushions, then the segments
// after each rebound. Nothing is erased first.
void DrawRouteSegment(double length, double startX, double startY, double angle);

// One straight piece of the route line as it was computed (before any cut to
// the picture).
struct RouteSegment {
    double startX, startY, endX, endY;
};
// The segments drawn by the last TurnAim or outside call of DrawRouteSegment,
// in order; under the aiming aids, the pieces of the cue ball's path to its
// first ball.
const std::vector<RouteSegment>& LastRoute();

// With the aiming aids on (AimAids.h) the route line is the engine's path of
// the cue ball to its first ball, and the cue ball's path goes on from there
// in another colour: these are its points (ball centres, table pixels) from
// the last TurnAim, empty under the plain route line or when the cue ball
// meets no ball.
const std::vector<std::pair<double, double>>& LastCuePath();

// The route line drawn again where the aim is, for a new tip or strength
// (nothing while the cue ball is in hand, a shot runs, no
// match is on or no route line is shown).
void RedrawRoute();

// The longest chain of segments one route line draws. A line that starts on
// the table needs a handful; the cap only stops a line from a parked cue ball
// whose rebounds never run out.
inline constexpr int kMaxRouteSegments = 1000;

} // namespace pool
