#pragma once
// The real table's prediction: when the next event of a ball alone (a pocket,
// a cushion, the end of its sliding, its stop) or of a pair of balls (their
// contact) happens, from the closed-form motion of their current pieces.

#include "table/Physics.h"
#include "table/RealBall.h"

namespace pool::real {

enum class EventKind : uint8_t { Pocket, Cushion, Collision, Slide, Stop };

struct Event {
    double time = 0;
    EventKind kind = EventKind::Stop;
    int ball = 0;
    int other = -1;                 // the second ball of a collision
    Cushion cushion = Cushion::Top; // of a cushion event
    PocketId pocket = PocketId::TopLeft;
    double speedA = 0, speedB = 0; // before a contact (pixels per frame)
};

// The next event of ball `i` alone after `now`; a negative time for none.
Event NextBallEvent(const Ball& b, int i, double now);
// The time the two balls come into contact, or, touching, start to close
// (by their velocities, or from rest between them by their accelerations); a
// negative time for none within their pieces.
double NextContact(const Ball& bi, const Ball& bj, double now);
// The same from the balls' states at `now` (StateAt of each), for a caller
// that plans many pairs of one ball at once.
double NextContact(const Ball& bi, const BallNow& a, const Ball& bj, const BallNow& b, double now);
// Whether the two balls can meet at all: both on the table, one moving.
bool MayMeet(const Ball& bi, const Ball& bj);

} // namespace pool::real
