/*
 * Turns ball positions into aim lines, clearance checks and strengths without moving a ball.
 * GhostBall places the cue ball's contact point, then takes its angle from DirectionDegrees and
 * its clearance from PathClear. The roll speeds are meant for PowerForSpeed, which turns them into
 * meter values.
 */
#include "computer/SearchGeometry.h"

#include <algorithm>

#include "computer/Search.h"

namespace pool::computer::search {

double DistanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool PathClear(const TableState& t, Point a, Point b, int skip1, int skip2) {
    for (int j = 0; j < kBallCount; ++j) {
        if (j == skip1 || j == skip2 || !OnTable(t, j))
            continue;
        // Half a pixel of slack: a ball 25.5 or more from the line does not block it.
        if (DistanceToSegment({t.x[j], t.y[j]}, a, b) < kDiameter - 0.5)
            return false;
    }
    return true;
}

double DirectionDegrees(Point from, Point to) {
    // The table's y grows downward, so its difference is negated to count anticlockwise.
    double angle = std::atan2(-(to.y - from.y), to.x - from.x) * kDegrees;
    if (angle < 0)
        angle += 360;
    return angle;
}

std::optional<PotLine> GhostBall(const TableState& t, Point cue, int ball, Point pocket) {
    const Point b{t.x[ball], t.y[ball]};
    const double toPocket = Distance(b, pocket);
    if (toPocket < 1)
        return std::nullopt;
    const double ux = (pocket.x - b.x) / toPocket, uy = (pocket.y - b.y) / toPocket;
    const Point ghost{b.x - kDiameter * ux, b.y - kDiameter * uy};
    const double vx = ghost.x - cue.x, vy = ghost.y - cue.y;
    const double toGhost = std::hypot(vx, vy);
    if (toGhost < 1)
        return std::nullopt;
    PotLine line;
    line.ball = ball;
    // 1 is a straight pot; at zero or below the cue ball would have to come from the pocket's
    // side.
    line.cosCut = (vx * ux + vy * uy) / toGhost;
    line.aimDegrees = DirectionDegrees(cue, ghost);
    line.cueDistance = toGhost;
    line.ballDistance = toPocket;
    line.clear = PathClear(t, cue, ghost, 0, ball) && PathClear(t, b, pocket, 0, ball);
    return line;
}

double SpeedToRoll(double distance, double left) {
    return std::sqrt(left * left + distance / 25);
}

double SpeedToRollReal(double distance, double left) {
    return std::sqrt(left * left + distance * 0.00223) * 7 / 5;
}

int PowerForSpeed(double speed) {
    // Rounding the half and doubling keeps the value even before the clamp: speed 5 gives 32.33,
    // then 32, then 64.
    const int power = static_cast<int>(std::lround(speed / 15 * 194 / 2)) * 2;
    return std::clamp(power, kMinPower, kMaxPower);
}

int ObjectBallsOnTable(const TableState& t) {
    int n = 0;
    for (int i = 1; i < kBallCount; ++i)
        n += OnTable(t, i) ? 1 : 0;
    return n;
}

double Difficulty(double travel, double cosCut) {
    // Travel 500 with cosCut 0.5 gives 1.5 * 1.75 = 2.625.
    return (0.5 + travel / 500) * (1 + 1.5 * (1 - std::clamp(cosCut, 0.0, 1.0)));
}

} // namespace pool::computer::search
