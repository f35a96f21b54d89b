#pragma once
// The physics of a shot on a table state of its own: cushions, motion and
// friction, collisions and pockets, step by step. It reads and writes only the
// state it is given and draws nothing, so the drawn shot, the computer's
// search, replay and the check that two networked tables agree all run the
// same numbers. Every operation is done in the order of the drawn game; a shot
// simulated here ends bit for bit where the drawn one ends.

#include <array>
#include <cstdint>
#include <vector>

#include "table/GameState.h"

namespace pool {

// Friction: the speed every rolling ball loses per step.
inline constexpr double kFriction = 0.02;

struct TableState {
    std::array<double, kBallCount> x{};
    std::array<double, kBallCount> y{};
    std::array<double, kBallCount> vx{};
    std::array<double, kBallCount> vy{};
    std::array<double, kBallCount> speed{};
    std::array<bool, kBallCount> atRest{};
    std::array<int16_t, kBallCount> spriteX{}; // rotation frame; turns while a ball rolls

    bool operator==(const TableState&) const = default;
};

enum class PocketId : uint8_t { TopLeft, TopRight, BottomLeft, BottomRight, TopMiddle, BottomMiddle };

// A ball that dropped: in which step of the shot (counted from 0) and where.
// Drops are reported in the order the game scores them.
struct Drop {
    int ball = 0;
    int step = 0;
    PocketId pocket = PocketId::TopLeft;
    bool operator==(const Drop&) const = default;
};

enum class Cushion : uint8_t { Top, Bottom, Left, Right };

// What a shot did, for those who listen (the sound). Speeds are pixels per step.
struct ShotEvents {
    struct Contact {
        int step, ballA, ballB;
        double speedA, speedB; // before the contact
    };
    struct Rebound {
        int step, ball;
        Cushion cushion;
        double speed; // across the cushion, before the rebound
    };
    std::vector<Contact> contacts;
    std::vector<Rebound> rebounds;
};

// Whether a rebound is a ball reaching a cushion, for the rules: the shot
// drove the ball into it. A ball lying still against a cushion rebounds at
// speed 0 in every step of the classic table and does not count.
inline bool DrivenIntoCushion(const ShotEvents::Rebound& rebound) {
    return rebound.speed > 0;
}

TableState TableFromGame(const GameState& state);
// Writes the table's values back; rest flags become "Yes" / "No".
void TableToGame(const TableState& table, GameState& state);

// The stroke: the cue ball leaves at `speed` along `angleDegrees`, and every
// ball counts as at rest until it moves.
void StrikeCueBall(TableState& table, double angleDegrees, double speed);
bool AnyBallRolling(const TableState& table);

// The phases of one step, in the order StepTable runs them.
void ApplyCushions(TableState& table, int step = 0, ShotEvents* events = nullptr);
void MoveBalls(TableState& table);
void ResolveCollisions(TableState& table, int step = 0, ShotEvents* events = nullptr);
void PotBalls(TableState& table, int step, std::vector<Drop>& drops);
// One overlapping pair at `distance`: pushed apart, then its motion shared out.
void SeparateAndRespond(TableState& table, int a, int b, double distance);
void TurnRollingBalls(TableState& table);

// One whole step. Appends the balls that dropped in it to `drops`.
void StepTable(TableState& table, int step, std::vector<Drop>& drops, ShotEvents* events = nullptr);

struct ShotResult {
    std::vector<Drop> drops;
    int steps = 0;
    // For the rules: the first ball the cue ball touched (-1 for none) and
    // whether any ball reached a cushion after that touch. Filled by the shot
    // of either table (SimulateShotOn, PlayShot); SimulateShot leaves them.
    int firstContact = -1;
    bool cushionAfterContact = false;
    // The events the real table ran through (0 on the classic table): what
    // the shot cost to simulate.
    int events = 0;
};

// Strikes the cue ball and runs every step until all balls rest.
ShotResult SimulateShot(TableState& table, double angleDegrees, double speed, ShotEvents* events = nullptr);

} // namespace pool
