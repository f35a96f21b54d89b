#include "table/RealEvolution.h"

#include <cmath>

namespace pool::real {

namespace {

// Ball on cloth, sliding: 0.2. W. C. Marlow, "The Physics of Pocket
// Billiards" (1995), and D. G. Alciatore, "The Illustrated Principles of Pool
// and Billiards" (2004), typical values table (0.15-0.4, 0.2 typical).
constexpr double kSlidingFriction = 0.2;
// Rolling resistance of a ball on cloth: 0.01 (Alciatore, typical values,
// 0.005-0.015; Marlow measures the same order).
constexpr double kRollingResistance = 0.01;
// Spin about the vertical axis slows at about 10 rad/s^2 (Alciatore, typical
// values: a sidespin of a ball spinning in place lasts a few seconds).
constexpr double kSpinDecay = 10.0 / kFrames2;

double Decayed(double spin, double elapsed) {
    const double left = std::fabs(spin) - kSpinDecay * elapsed;
    if (!(left > 0))
        return 0;
    return spin > 0 ? left : -left;
}

} // namespace

double KineticEnergy(const BallNow& b) {
    return 0.5 * (b.vx * b.vx + b.vy * b.vy) + 0.5 * kInertia * Dot(b.w, b.w);
}

BallNow StateAt(const Ball& b, double now) {
    const double t = now - b.t0;
    BallNow n{b.x, b.y, 0, 0, {0, 0, Decayed(b.w.z, t)}, false};
    if (b.motion == Motion::Sliding || b.motion == Motion::Rolling) {
        n.x = b.x + b.vx * t + 0.5 * b.ax * t * t;
        n.y = b.y + b.vy * t + 0.5 * b.ay * t * t;
        n.vx = b.vx + b.ax * t;
        n.vy = b.vy + b.ay * t;
        n.moving = true;
        if (b.motion == Motion::Sliding) {
            // The cloth's friction turns the ball about the horizontal axis
            // across its slip: dw/dt = r x F / I with r = R z.
            n.w.x = b.w.x - 2.5 * b.fy / kBallRadius * t;
            n.w.y = b.w.y + 2.5 * b.fx / kBallRadius * t;
        } else {
            n.w.x = n.vy / kBallRadius;
            n.w.y = -n.vx / kBallRadius;
        }
    }
    return n;
}

void Rebase(Ball& b, double now) {
    if (b.motion == Motion::Pocketed)
        return;
    const BallNow n = StateAt(b, now);
    const double dx = n.x - b.x, dy = n.y - b.y;
    b.path = b.path + std::sqrt(dx * dx + dy * dy);
    b.t0 = now;
    b.x = n.x;
    b.y = n.y;
    b.vx = n.vx;
    b.vy = n.vy;
    b.w = n.w;
}

void Classify(Ball& b) {
    if (b.motion == Motion::Pocketed)
        return;
    const double ux = b.vx + kBallRadius * b.w.y;
    const double uy = b.vy - kBallRadius * b.w.x;
    const double slip = std::sqrt(ux * ux + uy * uy);
    const double speed = std::sqrt(b.vx * b.vx + b.vy * b.vy);
    b.rollsAtEnd = true;
    if (slip > kStill) {
        b.motion = Motion::Sliding;
        const double deceleration = kSlidingFriction * kGravity;
        b.fx = -deceleration * ux / slip;
        b.fy = -deceleration * uy / slip;
        b.ax = b.fx;
        b.ay = b.fy;
        // The slip shrinks at 7/2 of the deceleration.
        b.tEnd = b.t0 + slip / (3.5 * deceleration);
        if (b.rail == kNoRail)
            return;
        // Lying against a cushion: if the cloth presses the ball into it (and
        // the ball is not leaving it), the cushion takes that part of the pull
        // and the ball slides along the cushion. The pull still turns the ball
        // in full, so the slip along the cushion still shrinks at 7/2 of the
        // pull's part along it and ends at the same time, while the slip into
        // the cushion shrinks at 5/2 of its part and lasts longer; the piece
        // ends when the slip along the cushion does, and a second piece, with
        // the ball sliding along at a steady speed, when the slip into it ends.
        const Vec3 n = OutwardNormal(static_cast<Cushion>(b.rail));
        const double press = b.fx * n.x + b.fy * n.y;
        const double into = b.vx * n.x + b.vy * n.y;
        if (!(press > 0) || into != 0) {
            b.rail = kNoRail;
            return;
        }
        b.ax = b.fx - press * n.x;
        b.ay = b.fy - press * n.y;
        const double slipInto = ux * n.x + uy * n.y;
        const double alongX = ux - slipInto * n.x, alongY = uy - slipInto * n.y;
        if (std::sqrt(alongX * alongX + alongY * alongY) > kStill) {
            b.rollsAtEnd = false;
        } else {
            b.tEnd = b.t0 + slip / (2.5 * deceleration);
        }
        return;
    }
    b.rail = kNoRail;
    if (speed > kStill) {
        b.motion = Motion::Rolling;
        b.w.x = b.vy / kBallRadius;
        b.w.y = -b.vx / kBallRadius;
        const double deceleration = kRollingResistance * kGravity;
        b.ax = -deceleration * b.vx / speed;
        b.ay = -deceleration * b.vy / speed;
        b.tEnd = b.t0 + speed / deceleration;
    } else {
        b.motion = Motion::Rest;
        b.vx = b.vy = b.ax = b.ay = 0;
        b.w.x = b.w.y = 0;
        b.tEnd = 0;
    }
}

void MakeRolling(Ball& b) {
    if (b.rollsAtEnd) {
        b.w.x = b.vy / kBallRadius;
        b.w.y = -b.vx / kBallRadius;
    } else if (b.rail == static_cast<int8_t>(Cushion::Top) ||
               b.rail == static_cast<int8_t>(Cushion::Bottom)) {
        // Along the cushion no slip is left; into it some still is.
        b.w.y = -b.vx / kBallRadius;
    } else {
        b.w.x = b.vy / kBallRadius;
    }
    Classify(b);
}

void MakeStill(Ball& b) {
    b.motion = Motion::Rest;
    b.rail = kNoRail;
    b.vx = b.vy = b.ax = b.ay = 0;
    b.w.x = b.w.y = 0;
}

} // namespace pool::real
