#pragma once
// The real table's resolution: what each event does to the balls it
// involves, as a function from the balls before to the balls after. The
// cushion's model lives in RealCushion.h.

#include "table/RealBall.h"
#include "table/RealPrediction.h"

namespace pool::real {

// Two balls meet: the normal impulse with restitution and the friction
// between their surfaces (which throws the struck ball). Both balls must be
// rebased to the event's time; they are left with their new velocities and
// spins, not yet classified. Balls touching without closing exchange
// nothing. Fills the event's speeds before the contact.
void ResolveCollision(Ball& a, Ball& b, Event& event);

// The ball drops into the pocket: off the table.
void ResolvePocket(Ball& b);

} // namespace pool::real
