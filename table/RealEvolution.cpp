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
            n.w.x = b.w.x - 2.5 * b.ay / kBallRadius * t;
            n.w.y = b.w.y + 2.5 * b.ax / kBallRadius * t;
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
    if (slip > kStill) {
        b.motion = Motion::Sliding;
        const double deceleration = kSlidingFriction * kGravity;
        b.ax = -deceleration * ux / slip;
        b.ay = -deceleration * uy / slip;
        // The slip shrinks at 7/2 of the deceleration.
        b.tEnd = b.t0 + slip / (3.5 * deceleration);
    } else if (speed > kStill) {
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
    b.w.x = b.vy / kBallRadius;
    b.w.y = -b.vx / kBallRadius;
    Classify(b);
}

void MakeStill(Ball& b) {
    b.motion = Motion::Rest;
    b.vx = b.vy = b.ax = b.ay = 0;
    b.w.x = b.w.y = 0;
}

} // namespace pool::real
