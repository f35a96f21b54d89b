#pragma once
// The real table's ball: its state between events, the scale and clock, and
// the small vector arithmetic the motion and the events share. Lengths are
// pixels (a ball is 26 pixels, 57.15 mm across), time is counted in frames of
// the classic table (1/200 s). Axes: x right, y down the screen, z down into
// the cloth (so the cloth touches the ball at +R z).

#include <cmath>
#include <cstdint>

#include "table/Physics.h"
#include "table/TableDescription.h"

namespace pool::real {

// Scale and clock.
inline constexpr double kMetresPerPixel = kRealTable.metresPerPixel;
inline constexpr double kFramesPerSecond = 200;
inline constexpr double kBallRadius = kRealTable.ballRadius;
// Ball centres stay inside these lines (the cushions' noses).
inline constexpr double kLeft = kRealTable.ClothLeft(), kRight = kRealTable.ClothRight(),
                        kTop = kRealTable.ClothTop(), kBottom = kRealTable.ClothBottom();
// The middle pockets open the top and bottom cushions for these centres.
inline constexpr double kMiddleGapLeft = kRealTable.middleGapLeft + kBallRadius,
                        kMiddleGapRight = kRealTable.middleGapRight + kBallRadius;

inline constexpr double kFrames2 = kFramesPerSecond * kFramesPerSecond;
// Standard gravity in pixels per frame squared.
inline constexpr double kGravity = 9.80665 / kMetresPerPixel / kFrames2;
// The moment of inertia of a solid ball of unit mass.
inline constexpr double kInertia = 0.4 * kBallRadius * kBallRadius;
// Below this a speed (pixels per frame) counts as none.
inline constexpr double kStill = 1e-9;
// No event: a time that is never reached.
inline constexpr double kNever = -1;

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Scale(Vec3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline Vec3 Add(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 Sub(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline double Length(Vec3 a) {
    return std::sqrt(Dot(a, a));
}

// The outward normal of a cushion (from the table into the cushion).
inline Vec3 OutwardNormal(Cushion cushion) {
    switch (cushion) {
    case Cushion::Top:
        return {0, -1, 0};
    case Cushion::Bottom:
        return {0, 1, 0};
    case Cushion::Left:
        return {-1, 0, 0};
    case Cushion::Right:
        return {1, 0, 0};
    }
    return {};
}

enum class Motion : uint8_t { Rest, Sliding, Rolling, Pocketed };

// No cushion holds the ball.
inline constexpr int8_t kNoRail = -1;

// One ball's motion from time t0 until tEnd (the end of its sliding or its
// stop): x = x0 + v0 t + a t^2 / 2 with constant a.
struct Ball {
    Motion motion = Motion::Rest;
    double t0 = 0;
    double x = 0, y = 0;
    double vx = 0, vy = 0;
    double ax = 0, ay = 0;
    // The cloth's pull on a sliding ball: its friction against the slip. It
    // turns the ball; it is the ball's acceleration too, unless a cushion
    // takes the part of it that presses the ball into the cushion.
    double fx = 0, fy = 0;
    // The cushion (a Cushion's number) the ball lies against and is pressed
    // into while it slides along it, or kNoRail.
    int8_t rail = kNoRail;
    // The piece ends with the ball rolling (else: pressed into a cushion, it
    // has stopped slipping along it but still slips into it).
    bool rollsAtEnd = true;
    Vec3 w;          // angular velocity at t0, radians per frame
    double tEnd = 0; // end of this piece of motion (only while moving)
    double path = 0; // distance covered before t0, for the rolling picture
};

// A ball as it is at one moment.
struct BallNow {
    double x, y, vx, vy;
    Vec3 w;
    bool moving;
};

} // namespace pool::real
