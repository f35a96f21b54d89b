// One call of the collision phase and one turn of the aim, on the racked
// table: the costs that every shot step and every aiming key pay. With the
// aiming aids, a key press and a pointer move also ask the engine what the
// stroke would do.
#include <benchmark/benchmark.h>

#include "assets/DeskPictures.h"
#include "platform/Desk.h"
#include "rules/Rounds.h"
#include "rules/RulesPlay.h"
#include "table/Aim.h"
#include "table/AimAids.h"
#include "table/Collisions.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "tests/support/RecordingScreen.h"
#include "window/Keyboard.h"
#include "window/MouseAim.h"

namespace pool {
namespace {

void Rack() {
    game = GameState{};
    desk = Desk{};
    LoadDeskPictures(desk);
    game.PlayerAName = "甲";
    game.PlayerBName = "乙";
    StartRound();
}

void BM_ResolveCollisions(benchmark::State& state) {
    Rack();
    // The cue ball just touching the apex ball: one pair overlaps.
    game.BallX[0] = 476;
    game.BallVX[0] = 12;
    game.BallSpeed[0] = 12;
    const GameState start = game;
    for (auto _ : state) {
        state.PauseTiming();
        game = start;
        state.ResumeTiming();
        ResolveCollisions();
        benchmark::DoNotOptimize(game.BallVX.data());
    }
}
BENCHMARK(BM_ResolveCollisions);

void BM_ResolveCollisionsNoContact(benchmark::State& state) {
    Rack();
    for (auto _ : state) {
        ResolveCollisions();
        benchmark::DoNotOptimize(PairDistance);
    }
}
BENCHMARK(BM_ResolveCollisionsNoContact);

void BM_TurnAim(benchmark::State& state) {
    Rack();
    // The longest line: several rebounds.
    game.AimLineLength = 1500;
    for (auto _ : state) {
        TurnAim("AntiClockwise", game.AimLineLength, 0.2, game.AimOriginX, game.AimOriginY, 37);
        benchmark::DoNotOptimize(desk.pictures.background.Data());
    }
}
BENCHMARK(BM_TurnAim);

// An eight-ball rack on either table, the aim on the apex ball.
void RackEightBall(TableKind table) {
    Rack();
    game.Table = table;
    StartRulesMatch(GameKind::EightBall, 5);
    game.AimAngle = 0;
}

// One fine key press with the aids drawn: the route to the rack, the ghost
// ball, the object ball's line and the cue ball's path after it. Arguments:
// the table (0 classic, 1 real), the aids (0 standard, 1 full with the longest
// line and the full bar).
void BM_AimKeyWithAids(benchmark::State& state) {
    test::RecordingScreen screen;
    RackEightBall(state.range(0) == 1 ? TableKind::Real : TableKind::Classic);
    const bool full = state.range(1) == 1;
    SetAimAidChoice(full ? AimAidChoice::Full : AimAidChoice::Standard);
    if (full) {
        game.AimLineLength = 1500;
        game.PowerValue = 194;
    }
    int turn = 0;
    for (auto _ : state) {
        // Back and forth across the apex ball.
        KeyDown(turn++ % 6 < 3 ? kKeyRight : kKeyLeft);
        benchmark::DoNotOptimize(desk.pictures.background.Data());
    }
    SetAimAidChoice(AimAidChoice::Auto);
}
BENCHMARK(BM_AimKeyWithAids)->ArgsProduct({{0, 1}, {0, 1}});

// The pointer moved over the table: the aim turns toward it and the aids are
// drawn for the new aim. Argument: the table (0 classic, 1 real).
void BM_PointerMoveWithAids(benchmark::State& state) {
    test::RecordingScreen screen;
    RackEightBall(state.range(0) == 1 ? TableKind::Real : TableKind::Classic);
    SetAimAidChoice(AimAidChoice::Standard);
    const double ys[2] = {150, 260};
    int move = 0;
    for (auto _ : state) {
        AimAtPoint(600, ys[move++ % 2]);
        benchmark::DoNotOptimize(desk.pictures.background.Data());
    }
    SetAimAidChoice(AimAidChoice::Auto);
}
BENCHMARK(BM_PointerMoveWithAids)->Arg(0)->Arg(1);

} // namespace
} // namespace pool
