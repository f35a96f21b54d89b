#include "table/RealPhysics.h"

#include <algorithm>
#include <cmath>

#include "table/RealCushion.h"
#include "table/RealResolution.h"

// The event loop of the real table: it keeps the next event of every ball and
// of every pair, runs the earliest, and replans what that event changed. The
// motion between events is in RealEvolution, the times of events in
// RealPrediction, what they do in RealResolution and RealCushion.

namespace pool::real {

namespace {

// Two balls leave a collision with their centres at least this much more
// than a ball's width apart (pixels): a hair's gap, far below what the eye or
// the rules can see, that the rounding of the contact time can never close.
// Balls that push each other (the one behind closing on the one in front by
// its acceleration alone) cross it before each meeting, so every meeting
// happens at a later time than the one before.
constexpr double kHairGap = 1e-4;
// A shot that somehow never settles is stopped after this many events.
constexpr int kMaxEvents = 100000;
// The rolling picture turns one frame (of eight) per this many pixels.
constexpr double kPixelsPerSpriteFrame = 2 * 3.14159265358979 * kBallRadius / 8;
// Squirt: the cue ball leaves at a small angle away from the side struck.
// tan(squirt) = 5/2 s sqrt(1 - s^2) / (1 + m/me + 5/2 (1 - s^2)) with s the
// tip's offset in radii (Alciatore, "Squirt", technical proof A-31); a
// 170 g ball and a shaft whose end acts as 8 g (a modern low-deflection
// shaft, 2-3 degrees at half a radius of side).
constexpr double kBallOverEndMass = 170.0 / 8.0;

struct Parking {
    double x, y;
};
// The classic table's parking places by pocket (top-left corners).
constexpr Parking kParking[] = {
    {-10000, -10000}, {10000, -10000}, {-10000, 10000}, {10000, 10000}, {10000, 10000}, {10000, 10000},
};

} // namespace

BallNow RealShot::At(int i) const {
    return StateAt(balls_[i], now_);
}

bool RealShot::Moving() const {
    for (const Ball& b : balls_)
        if (b.motion == Motion::Sliding || b.motion == Motion::Rolling)
            return true;
    return false;
}

// ---- Planning the next events -----------------------------------------------

void RealShot::PlanBall(int i) {
    ballNext_[i] = NextBallEvent(balls_[i], i, now_);
}

void RealShot::PlanPair(int i, int j) {
    pairNext_[i][j] = NextContact(balls_[i], balls_[j], now_);
}

// Replanning one or two balls plans every pair they are in; each ball's state
// at the clock is worked out once for all of them.
void RealShot::PlanPairs(int i, int j, StatesNow& states) {
    const Ball &bi = balls_[i], &bj = balls_[j];
    if (!MayMeet(bi, bj)) {
        pairNext_[i][j] = kNever;
        return;
    }
    pairNext_[i][j] = NextContact(bi, states.Of(i, bi, now_), bj, states.Of(j, bj, now_), now_);
}

const BallNow& RealShot::StatesNow::Of(int i, const Ball& b, double now) {
    if (!known[i]) {
        at[i] = StateAt(b, now);
        known[i] = true;
    }
    return at[i];
}

void RealShot::Replan(int i) {
    PlanBall(i);
    StatesNow states;
    for (int j = 0; j < kBallCount; ++j) {
        if (j < i)
            PlanPairs(j, i, states);
        else if (j > i)
            PlanPairs(i, j, states);
    }
}

void RealShot::Replan(int i, int j) {
    StatesNow states;
    Replan(i, j, states);
}

// The same with the states of the other balls at the clock known already
// (those of `i` and `j` are worked out afresh).
void RealShot::Replan(int i, int j, StatesNow& states) {
    PlanBall(i);
    PlanBall(j);
    states.known[i] = states.known[j] = false;
    for (int k = 0; k < kBallCount; ++k) {
        if (k != i && k != j) {
            PlanPairs(std::min(i, k), std::max(i, k), states);
            PlanPairs(std::min(j, k), std::max(j, k), states);
        }
    }
    PlanPairs(std::min(i, j), std::max(i, j), states);
}

// ---- Starting a shot ----------------------------------------------------------

void RealShot::Start(const std::array<Ball, kBallCount>& balls) {
    now_ = 0;
    eventCount_ = 0;
    separations_ = blockedSeparations_ = 0;
    balls_ = balls;
    for (int i = 0; i < kBallCount; ++i) {
        Ball& b = balls_[i];
        b.t0 = 0;
        b.path = 0;
        offAtStart_[i] = b.motion == Motion::Pocketed;
        spriteStart_[i] = 0;
    }
    SeparateTouchingAtStart();
    for (int i = 0; i < kBallCount; ++i) {
        Ball& b = balls_[i];
        startX_[i] = b.x;
        startY_[i] = b.y;
        if (b.motion != Motion::Pocketed) {
            b.motion = Motion::Rest;
            Classify(b);
        }
    }
    for (int i = 0; i < kBallCount; ++i)
        PlanBall(i);
    for (int i = 0; i < kBallCount; ++i)
        for (int j = i + 1; j < kBallCount; ++j)
            PlanPair(i, j);
}

void RealShot::Strike(const TableState& table, double angleDegrees, double speed, CueTip tip) {
    std::array<Ball, kBallCount> balls{};
    for (int i = 0; i < kBallCount; ++i) {
        Ball& b = balls[i];
        const double x = table.x[i] + kBallRadius, y = table.y[i] + kBallRadius;
        // Parked balls wait far off the table.
        if (!(std::fabs(table.x[i]) < 5000 && std::fabs(table.y[i]) < 5000)) {
            b.motion = Motion::Pocketed;
            b.x = table.x[i];
            b.y = table.y[i];
            continue;
        }
        b.x = std::clamp(x, kLeft, kRight);
        b.y = std::clamp(y, kTop, kBottom);
    }
    Ball& cue = balls[0];
    if (cue.motion != Motion::Pocketed && speed > 0) {
        tip = ClampTip(tip);
        // The aim, as the classic table turns it.
        const double theta = angleDegrees * kPi / 180;
        const double dx = std::cos(theta), dy = -1 * std::sin(theta);
        // Right of the aim, seen from behind the cue: the aim turned a quarter
        // clockwise on the screen.
        const double sx = -dy, sy = dx;
        const double side = tip.side, height = tip.height;
        const double rest = 1 - side * side;
        const double squirt = 2.5 * side * std::sqrt(rest) / (1 + kBallOverEndMass + 2.5 * rest);
        const double norm = std::sqrt(1 + squirt * squirt);
        cue.vx = speed * (dx - squirt * sx) / norm;
        cue.vy = speed * (dy - squirt * sy) / norm;
        // The cue's impulse m v through the tip's point gives w = r x J / I:
        // follow or draw about the horizontal axis across the aim, side about
        // the vertical (up is -z).
        const double k = 2.5 * speed / kBallRadius;
        cue.w = {k * height * dy, -k * height * dx, -k * side};
    }
    Start(balls);
    for (int i = 0; i < kBallCount; ++i)
        spriteStart_[i] = table.spriteX[i] / 26;
}

// ---- Running the events -------------------------------------------------------

double RealShot::NextEventTime() const {
    double best = kNever;
    for (int i = 0; i < kBallCount; ++i) {
        const double t = ballNext_[i].time;
        if (t >= 0 && (best < 0 || t < best))
            best = t;
        for (int j = i + 1; j < kBallCount; ++j) {
            const double p = pairNext_[i][j];
            if (p >= 0 && (best < 0 || p < best))
                best = p;
        }
    }
    return best;
}

bool RealShot::RunEvent(Event& event) {
    if (!Moving())
        return false;
    // The earliest candidate; on equal times the lower ball numbers, and a
    // ball's own event before its collisions.
    double best = kNever;
    int bestBall = -1, bestOther = -1;
    for (int i = 0; i < kBallCount; ++i) {
        const double t = ballNext_[i].time;
        if (t >= 0 && (best < 0 || t < best)) {
            best = t;
            bestBall = i;
            bestOther = -1;
        }
        for (int j = i + 1; j < kBallCount; ++j) {
            const double p = pairNext_[i][j];
            if (p >= 0 && (best < 0 || p < best)) {
                best = p;
                bestBall = i;
                bestOther = j;
            }
        }
    }
    if (best < 0)
        return false;
    if (++eventCount_ > kMaxEvents) {
        // Never expected; ends the shot where the balls are.
        for (int i = 0; i < kBallCount; ++i) {
            if (balls_[i].motion == Motion::Sliding || balls_[i].motion == Motion::Rolling) {
                now_ = std::max(now_, best);
                Ball& b = balls_[i];
                Rebase(b, now_);
                b.motion = Motion::Rest;
                b.vx = b.vy = b.ax = b.ay = 0;
                b.w = {};
                PlanBall(i);
            }
        }
        return false;
    }
    now_ = std::max(now_, best);
    if (bestOther >= 0) {
        event = Event{};
        event.time = now_;
        event.kind = EventKind::Collision;
        event.ball = bestBall;
        event.other = bestOther;
    } else {
        event = ballNext_[bestBall];
        event.time = now_;
    }
    Resolve(event);
    return true;
}

void RealShot::Resolve(Event& event) {
    const int i = event.ball;
    Ball& b = balls_[i];
    Rebase(b, now_);
    switch (event.kind) {
    case EventKind::Pocket:
        ResolvePocket(b);
        pocketOf_[i] = event.pocket;
        Replan(i);
        break;
    case EventKind::Slide:
        // The piece ends exactly: no slip left.
        MakeRolling(b);
        Replan(i);
        break;
    case EventKind::Stop:
        // The piece ends exactly: no speed left.
        MakeStill(b);
        Replan(i);
        break;
    case EventKind::Cushion:
        ResolveCushion(b, event);
        Classify(b);
        Replan(i);
        break;
    case EventKind::Collision: {
        const int j = event.other;
        Ball& c = balls_[j];
        Rebase(c, now_);
        ResolveCollision(b, c, event);
        StatesNow states;
        Separate(i, j, states);
        Classify(b);
        Classify(c);
        Replan(i, j, states);
        break;
    }
    }
}

// ---- Keeping balls apart ---------------------------------------------------------

// How far (pixels, at most `wanted`) ball `i` may move along (ux, uy)
// before it would touch any ball but `j` it does not already overlap, or
// cross a cushion's line it lies within.
double RealShot::RoomToMove(int i, int j, double ux, double uy, double wanted, StatesNow& states) const {
    const Ball& b = balls_[i];
    double room = wanted;
    if (ux < 0 && b.x >= kLeft)
        room = std::min(room, (kLeft - b.x) / ux);
    if (ux > 0 && b.x <= kRight)
        room = std::min(room, (kRight - b.x) / ux);
    if (uy < 0 && b.y >= kTop)
        room = std::min(room, (kTop - b.y) / uy);
    if (uy > 0 && b.y <= kBottom)
        room = std::min(room, (kBottom - b.y) / uy);
    const double width2 = 4 * kBallRadius * kBallRadius;
    for (int k = 0; k < kBallCount; ++k) {
        if (k == i || k == j || balls_[k].motion == Motion::Pocketed)
            continue;
        const BallNow& o = states.Of(k, balls_[k], now_);
        // The ball's centre at b + u s comes within 2R of o where
        // s^2 - 2 (e.u) s + |e|^2 - 4R^2 = 0 with e = o - b.
        const double ex = o.x - b.x, ey = o.y - b.y;
        const double along = ex * ux + ey * uy;
        const double c = ex * ex + ey * ey - width2;
        if (!(along > 0))
            continue; // moving away from it
        if (c <= 0)
            return 0; // touching it already
        const double disc = along * along - c;
        if (disc < 0)
            continue; // passes it by
        room = std::min(room, c / (along + std::sqrt(disc)));
    }
    return std::max(room, 0.0);
}

// After a collision: the two centres a hair's gap more than a ball's width
// apart along their line, each ball moving half the way, or as much of it as
// it can without touching a third ball or leaving the cloth. Both balls are
// rebased to the clock. In a cluster where neither has room, the two move
// anyway and push the balls they then overlap out of the way, ball by ball.
void RealShot::Separate(int i, int j, StatesNow& states) {
    Ball &a = balls_[i], &c = balls_[j];
    const double dx = c.x - a.x, dy = c.y - a.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    const double wanted = 2 * kBallRadius + kHairGap;
    if (!(d > 0) || d >= wanted)
        return;
    const double ux = dx / d, uy = dy / d;
    const double missing = wanted - d;
    const double roomA = RoomToMove(i, j, -ux, -uy, missing, states);
    const double roomC = RoomToMove(j, i, ux, uy, missing, states);
    double moveA = std::min(missing / 2, roomA);
    const double moveC = std::min(missing - moveA, roomC);
    moveA = std::min(missing - moveC, roomA);
    ++separations_;
    MoveBy(i, -ux * moveA, -uy * moveA);
    MoveBy(j, ux * moveC, uy * moveC);
    const double left = missing - moveA - moveC;
    if (!(left > 0))
        return;
    ++blockedSeparations_;
    MoveBy(i, -ux * left / 2, -uy * left / 2);
    MoveBy(j, ux * left / 2, uy * left / 2);
    std::array<bool, kBallCount> moved{};
    std::array<int, kBallCount> queue{}; // each ball joins it once
    int head = 0, tail = 0;
    queue[tail++] = i;
    queue[tail++] = j;
    moved[i] = moved[j] = true;
    const double width = 2 * kBallRadius;
    while (head < tail) {
        const int p = queue[head++];
        const Ball& bp = balls_[p];
        for (int k = 0; k < kBallCount; ++k) {
            if (k == i || k == j || k == p || balls_[k].motion == Motion::Pocketed)
                continue;
            const BallNow& at = states.Of(k, balls_[k], now_);
            const double ex = at.x - bp.x, ey = at.y - bp.y;
            const double e = std::sqrt(ex * ex + ey * ey);
            if (!(e > 0) || e >= width)
                continue;
            if (!moved[k])
                Rebase(balls_[k], now_);
            const double push = width + kHairGap / 2 - e;
            MoveBy(k, ex / e * push, ey / e * push);
            states.known[k] = false;
            if (!moved[k]) {
                moved[k] = true;
                queue[tail++] = k;
            }
        }
    }
    for (int k = 0; k < kBallCount; ++k)
        if (moved[k] && k != i && k != j) {
            Replan(k);
            states.known[k] = false;
        }
}

// Moves a ball (rebased to the clock) by (dx, dy), never past a cushion's line
// it lies within.
void RealShot::MoveBy(int i, double dx, double dy) {
    Ball& b = balls_[i];
    const double x = b.x + dx, y = b.y + dy;
    b.x = b.x >= kLeft && b.x <= kRight ? std::clamp(x, kLeft, kRight) : x;
    b.y = b.y >= kTop && b.y <= kBottom ? std::clamp(y, kTop, kBottom) : y;
}

// Balls placed a little into each other (a rack's rounded places) are moved
// apart to touching with a billionth of a pixel between them: of each such
// pair the ball of the higher number moves (the lower one if a cushion stops
// it), so a rack, numbered from its apex, opens out in a sweep or two.
void RealShot::SeparateTouchingAtStart() {
    constexpr int kSweeps = 16;
    constexpr double kSlack = 1e-9;
    const double width = 2 * kBallRadius;
    const double touching2 = (width - kSlack) * (width - kSlack);
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
        bool moved = false;
        for (int i = 0; i < kBallCount; ++i) {
            Ball& a = balls_[i];
            if (a.motion == Motion::Pocketed)
                continue;
            for (int j = i + 1; j < kBallCount; ++j) {
                Ball& c = balls_[j];
                if (c.motion == Motion::Pocketed)
                    continue;
                const double dx = c.x - a.x, dy = c.y - a.y;
                const double d2 = dx * dx + dy * dy;
                if (!(d2 > 0) || d2 >= touching2)
                    continue;
                const double d = std::sqrt(d2);
                const double apart = width + kSlack - d;
                const double ux = dx / d, uy = dy / d;
                const double x = c.x + ux * apart, y = c.y + uy * apart;
                if (x >= kLeft && x <= kRight && y >= kTop && y <= kBottom) {
                    c.x = x;
                    c.y = y;
                } else {
                    a.x = std::clamp(a.x - ux * apart, kLeft, kRight);
                    a.y = std::clamp(a.y - uy * apart, kTop, kBottom);
                }
                moved = true;
            }
        }
        if (!moved)
            return;
    }
}

void RealShot::AdvanceTo(double time, std::vector<Event>* events) {
    Event event;
    while (Moving()) {
        const double next = NextEventTime();
        if (next < 0 || next > time)
            break;
        if (!RunEvent(event))
            break;
        if (events)
            events->push_back(event);
    }
    now_ = std::max(now_, time);
}

double RealShot::RunToEnd(std::vector<Event>* events) {
    Event event;
    double end = now_;
    while (RunEvent(event)) {
        end = event.time;
        if (events)
            events->push_back(event);
    }
    return end;
}

void RealShot::WriteTable(TableState& table) const {
    for (int i = 0; i < kBallCount; ++i) {
        const Ball& b = balls_[i];
        table.vx[i] = table.vy[i] = table.speed[i] = 0;
        table.atRest[i] = true;
        if (offAtStart_[i]) {
            table.x[i] = startX_[i];
            table.y[i] = startY_[i];
            continue;
        }
        // The rolling picture turns with the distance covered, so frames and
        // events agree on it.
        double path = b.path;
        if (b.motion == Motion::Pocketed) {
            const Parking& place = kParking[static_cast<int>(pocketOf_[i])];
            table.x[i] = place.x;
            table.y[i] = place.y;
        } else {
            const BallNow n = StateAt(b, now_);
            table.x[i] = n.x - kBallRadius;
            table.y[i] = n.y - kBallRadius;
            if (n.moving) {
                table.vx[i] = n.vx;
                table.vy[i] = n.vy;
                table.speed[i] = std::sqrt(n.vx * n.vx + n.vy * n.vy);
                table.atRest[i] = false;
            }
            const double dx = n.x - b.x, dy = n.y - b.y;
            path = path + std::sqrt(dx * dx + dy * dy);
        }
        const int turned = static_cast<int>(std::floor(path / kPixelsPerSpriteFrame));
        table.spriteX[i] = static_cast<int16_t>(((spriteStart_[i] + turned) % 8) * 26);
    }
}

std::vector<PathPoint> CueBallPathAfterContact(const TableState& table, double angleDegrees, double speed,
                                               CueTip tip, double maxLength) {
    std::vector<PathPoint> path;
    RealShot shot;
    shot.Strike(table, angleDegrees, speed, tip);
    Event event;
    auto touchesCue = [&event] { return event.ball == 0 || event.other == 0; };
    bool met = false;
    while (!met && shot.RunEvent(event)) {
        if (event.kind == EventKind::Collision && touchesCue())
            met = true;
        else if (shot.Piece(0).motion == Motion::Pocketed || shot.Piece(0).motion == Motion::Rest)
            return path;
    }
    if (!met)
        return path;
    BallNow at = shot.At(0);
    path.push_back({at.x, at.y});
    double length = 0;
    // Appends the cue ball's place; false once the line is long enough.
    auto reach = [&](double x, double y) {
        const PathPoint& last = path.back();
        const double dx = x - last.x, dy = y - last.y;
        const double step = std::sqrt(dx * dx + dy * dy);
        if (length + step >= maxLength) {
            const double part = step > 0 ? (maxLength - length) / step : 0;
            path.push_back({last.x + dx * part, last.y + dy * part});
            return false;
        }
        length = length + step;
        if (step > 0)
            path.push_back({x, y});
        return true;
    };
    // Half a frame between points draws even a curving cue ball smoothly.
    constexpr double kSample = 0.5;
    constexpr int kMaxSamples = 20000;
    for (int k = 0; k < kMaxSamples && shot.Moving(); ++k) {
        const double until = shot.Time() + kSample;
        while (shot.Moving()) {
            const double t = shot.NextEventTime();
            if (t < 0 || t > until || !shot.RunEvent(event))
                break;
            if (event.kind == EventKind::Pocket && event.ball == 0)
                return path;
            at = shot.At(0);
            if (!reach(at.x, at.y))
                return path;
            // It ends where the cue ball meets the next ball or stops.
            if ((event.kind == EventKind::Collision && touchesCue()) ||
                (event.kind == EventKind::Stop && event.ball == 0))
                return path;
        }
        shot.AdvanceTo(until);
        at = shot.At(0);
        if (!reach(at.x, at.y) || !at.moving)
            return path;
    }
    return path;
}

} // namespace pool::real
