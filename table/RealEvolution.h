#pragma once
// The real table's motion of one ball between events, in closed form for each
// of its states: sliding (constant friction against the slip of the point
// that touches the cloth), rolling (a small rolling resistance), spinning in
// place (the spin about the vertical axis decays at a constant rate), at rest.

#include "table/RealBall.h"

namespace pool::real {

// The ball `b` at time `now` (within its current piece of motion).
BallNow StateAt(const Ball& b, double now);
// Moves the ball's piece of motion to start at `now`.
void Rebase(Ball& b, double now);
// Starts a new piece of motion from the ball's velocity and spin at its
// piece's start: sliding while its contact point slips on the cloth, rolling
// otherwise, at rest once it has no speed.
void Classify(Ball& b);
// Ends a sliding piece exactly: the contact point no longer slips (or, for a
// ball pressed into a cushion, no longer slips along it).
void MakeRolling(Ball& b);
// Puts the ball at rest where it is (its spin about the vertical axis decays
// on as before).
void MakeStill(Ball& b);

// The energy of a ball of unit mass: translation and rotation.
double KineticEnergy(const BallNow& ball);

} // namespace pool::real
