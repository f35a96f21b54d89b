#pragma once
// The computer opponent's mind: it tries real shots on copies of the table
// with the game's own physics and chooses the one that pots, keeps the cue
// ball on the table, leaves an easy next shot and survives a small error in
// aim and strength. It decides only; playing the stroke on the table (turning
// the route line, filling the meter, striking) is the window's job.
//
// Everything here works on values it is given, so it runs off the
// user-interface thread on a copy of the table.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rules/GameRules.h"
#include "table/CueTip.h"
#include "table/Physics.h"
#include "table/TableKind.h"

namespace pool::computer {

// 初级, 中级, 高级 (a strong player who misses now and then, as a person
// does) and 大师 (who does not).
enum class Level { Beginner = 0, Intermediate = 1, Advanced = 2, Master = 3 };

// The level of a computer player's name (rules/Seats.h), and of its text.
std::optional<Level> LevelOfName(std::string_view playerName);
std::optional<Level> LevelFromText(std::string_view levelName); // "初级" / "中级" / "高级" / "大师"

// The aim as the arrow keys reach it: `coarseSteps` presses of Up or Down
// (3 degrees; positive turns anticlockwise) and then `fineSteps` of Left or
// Right (0.2 degree; positive anticlockwise), from the aim on the table.
struct AimPlan {
    int coarseSteps = 0;
    int fineSteps = 0;
};

// The aim angle after playing the plan from `aimAngle`, bit for bit as the
// keys compute it, and the stroke direction it gives (within [0, 360)).
double AimAfter(double aimAngle, AimPlan plan);
double StrokeAngleOf(double aimAngle);
// The plan whose stroke direction comes nearest to `targetDegrees`.
AimPlan PlanToward(double aimAngle, double targetDegrees);

// Meter values a person can strike with: even, 2 .. 194.
inline constexpr int kMinPower = 2;
inline constexpr int kMaxPower = 194;
double SpeedOfPower(int power); // as the stroke turns the meter into speed

struct Decision {
    // Ball in hand: where the cue ball's centre goes first, in table pixels.
    bool place = false;
    float placeX = 0, placeY = 0;
    AimPlan aim;
    int power = kMinPower;
    double strokeAngle = 0; // the exact direction the plan gives
    // Where the tip strikes the cue ball (a point of the tip grid); always
    // the centre on the classic table.
    CueTip tip{};
    // Nine-ball, the shot after the break: the stroke is a push-out.
    bool pushOut = false;
    // What the search expects of the stroke as chosen (before any error).
    int expectedPots = 0;      // object balls that count for the shooter
    bool expectedFoul = false; // a foul, or a stroke that loses the rack
    bool safety = false;       // chosen to leave the opponent nothing, not to pot
    int shotsTried = 0;
    long stepsSimulated = 0; // what the search spent, in steps of the physics (weighted by their cost)
};

inline constexpr double kDecisionCpuLimitMs = 450;

struct SearchInput {
    TableState table;
    double aimAngle = 0;    // the aim on the table (AimAngle)
    bool cueInHand = false; // the cue ball must be placed first
    // The direction a stroke takes when no arrow key is pressed first
    // (BallAngle[0]); unset, the aim's. A fresh rack or a loaded match keeps
    // the last stroke's direction until the aim is turned.
    std::optional<double> strokeAngle = std::nullopt;
    // After a foul on the break the cue ball goes behind the head string.
    bool behindHeadString = false;
    // The table's physics, and the game with the match's turn between
    // strokes (whose turn, groups, fouls in a row, the push-out).
    TableKind tableKind = TableKind::Classic;
    TurnState turn{};
    // The processor time one decision may take at most; the step budget
    // alone decides a search that ends before it (tests that want the same
    // stroke on every machine, under every build, raise it).
    double cpuLimitMs = kDecisionCpuLimitMs;
};

// The direction of the stroke after playing `plan` on the input's table.
double StrokeAngleAfter(const SearchInput& input, AimPlan plan);

// Decides a stroke for the player at the table. `seed` drives the error a
// lower level adds to the chosen stroke; `cancel`, when set, stops the search
// early (the result is then any legal stroke). Never fails: with no pot in
// sight it plays the safest shot it found. In eight-ball and nine-ball it
// strikes only legal balls first, plays safe when no pot is good, and in
// nine-ball pushes out after the break when that pays. Each level has a
// budget of simulated work, and no decision uses more than the input's
// cpuLimitMs of its thread's processor time: when either runs out, the best
// stroke found so far is played.
Decision Decide(const SearchInput& input, Level level, uint64_t seed,
                const std::atomic<bool>* cancel = nullptr);

// Nine-ball, after the opponent's push-out: true to shoot from where the
// balls lie, false to hand the table back. The input's turn has the player
// deciding at the table.
bool ShootAfterPushOut(const SearchInput& input, Level level, const std::atomic<bool>* cancel = nullptr);

// Whether the cue ball's centre may go to (x, y) by the rules of ball in hand
// of the input's game (behind the head string when the input says so).
bool PlacementAllowed(const SearchInput& input, float x, float y);

// The processor time the calling thread has used, in milliseconds.
double ThreadCpuMilliseconds();

// How easy the best next pot on this table is for a cue ball where it lies:
// 0 when there is none in sight, up to 1 for a short straight pot. With
// `targets`, only those balls count.
double NextShotEase(const TableState& table, BallSet targets = kObjectBalls);

} // namespace pool::computer
