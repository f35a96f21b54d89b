#pragma once
// What the search reads from the table before it simulates anything: where
// the pockets and cushions are, the ghost ball of a pot and whether its lines
// are clear, how hard a ball must be struck to roll a distance, and how hard
// a stroke is for a person's hand. It only proposes; the table's physics has
// the last word on every stroke the search tries.

#include <array>
#include <cmath>
#include <optional>

#include "rules/GameRules.h"
#include "table/Physics.h"
#include "table/TableDescription.h"

namespace pool::computer::search {

inline constexpr double kDegrees = 180 / 3.14159265358979323846;
inline constexpr double kDiameter = 26;

// Where a ball's top-left corner is headed when it goes into each pocket.
struct Point {
    double x, y;
};
inline constexpr std::array<Point, 6> kPocketTargets = [] {
    std::array<Point, 6> targets{};
    for (size_t k = 0; k < targets.size(); ++k)
        targets[k] = {kClassicTable.pockets[k].aimX, kClassicTable.pockets[k].aimY};
    return targets;
}();

// The lines the cushions put a ball's corner back on.
inline constexpr double kCushionLeft = kClassicTable.cushionLeft, kCushionRight = kClassicTable.cushionRight,
                        kCushionTop = kClassicTable.cushionTop, kCushionBottom = kClassicTable.cushionBottom;

inline bool OnTable(const TableState& t, int i) {
    return std::fabs(t.x[i]) < 5000 && std::fabs(t.y[i]) < 5000;
}

inline bool OnTable(const TableState& t, int i, BallSet targets) {
    return HasBall(targets, i) && OnTable(t, i);
}

inline double Distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Distance from p to the segment a-b.
double DistanceToSegment(Point p, Point a, Point b);

// No ball but the two named lies in the path of a ball rolling from a to b.
bool PathClear(const TableState& t, Point a, Point b, int skip1, int skip2);

// The direction from one point to another as the aim counts it: degrees
// anticlockwise from the right, within [0, 360).
double DirectionDegrees(Point from, Point to);

// One pot as geometry sees it: the direction for the cue ball and how hard.
struct PotLine {
    int ball = 0;
    double aimDegrees = 0;
    double cosCut = 0;
    double cueDistance = 0, ballDistance = 0;
    bool clear = false;
};

std::optional<PotLine> GhostBall(const TableState& t, Point cue, int ball, Point pocket);

// The speed a ball needs to roll `distance` pixels and still have `left`:
// friction takes 0.02 a step, so it rolls 25 (s0^2 - s1^2) pixels.
double SpeedToRoll(double distance, double left);

// The same on the real table: a struck ball slides first and keeps 5/7 of
// its speed when it starts to roll (what it loses sliding covers some
// distance too, which this leaves as a margin); rolling resistance then takes
// 0.01 g, 0.001115 pixels per frame squared, so it rolls (s0^2 - s1^2) / 0.00223.
double SpeedToRollReal(double distance, double left);

// The meter value nearest to a speed, within what a person can strike.
int PowerForSpeed(double speed);

int ObjectBallsOnTable(const TableState& t);

// How much harder than a short straight pot a stroke is to strike true: a
// person's small error in aim grows with the distance the balls travel and
// with the thinness of the cut.
double Difficulty(double travel, double cosCut);

} // namespace pool::computer::search
