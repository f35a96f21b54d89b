// One call of the collision phase and one turn of the aim, on the racked
// table: the costs that every shot step and every aiming key pay.
#include <benchmark/benchmark.h>

#include "assets/DeskPictures.h"
#include "platform/Desk.h"
#include "table/Aim.h"
#include "table/Collisions.h"
#include "table/GameState.h"
#include "table/Rack.h"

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

} // namespace
} // namespace pool
