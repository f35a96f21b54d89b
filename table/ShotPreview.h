#pragma once
// What a stroke will do, asked of the engine itself: the shot is played on a
// copy of the table, by the same physics as the real one, and stopped once the
// cue ball's first ball and what follows it are known. The aiming aids draw
// it; nothing here reaches the shot, the computer, the log or the network.
//
// Points are ball centres in table pixels; directions are degrees counted
// counter-clockwise on the screen, as the aim's.

#include <vector>

#include "table/CueTip.h"
#include "table/Physics.h"
#include "table/TableKind.h"

namespace pool {

struct PreviewPoint {
    double x = 0, y = 0;
    bool operator==(const PreviewPoint&) const = default;
};

struct PreviewLimits {
    // The cue ball's line before its first ball ends after this length.
    double routeLength = 2000;
    // Its line after the first ball ends after this length...
    double afterLength = 360;
    // ...or at the first cushion it meets after that ball.
    bool afterStopsAtCushion = true;
};

struct ShotPreview {
    // The cue ball's centre from the stroke to its first ball (or to where it
    // stops, drops or the length runs out), with a point wherever it turns
    // off a cushion and, where it curves, every half frame.
    std::vector<PreviewPoint> route;
    // The first ball the cue ball touches, -1 for none.
    int firstBall = -1;
    // The cue ball's centre at that touch: the ghost ball.
    PreviewPoint ghost;
    // The first ball's centre at the touch and the direction the touch sends
    // it (with the throw of the real table in it).
    PreviewPoint objectFrom;
    double objectDirection = 0;
    // The cue ball's centre after the touch, from the ghost ball on: to the
    // next ball it meets, to where it stops or drops, or to the limits.
    std::vector<PreviewPoint> cueAfter;
};

// Plays the stroke (angle, speed in pixels per frame, tip) on a copy of
// `table` and reports what it does.
ShotPreview PreviewShot(TableKind kind, const TableState& table, double angleDegrees, double speed,
                        CueTip tip, const PreviewLimits& limits);

} // namespace pool
