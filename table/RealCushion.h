#pragma once
// The real table's cushion: what a ball meeting a cushion's nose leaves with.

#include "table/RealBall.h"
#include "table/RealPrediction.h"

namespace pool::real {

// The ball, rebased to the event's time, meets `event.cushion`: it is put on
// the cushion's line and leaves with its new velocity and spin (not yet
// classified). Fills the event's speed into the cushion.
void ResolveCushion(Ball& b, Event& event);

} // namespace pool::real
