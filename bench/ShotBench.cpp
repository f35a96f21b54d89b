// The shot: one step (68 rectangle copies and the collision phase), a whole
// break unpaced, the same bytes moved by memcpy as the floor, and a paced
// full-strength shot against the window's pace.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/Desk.h"
#include "platform/Screen.h"
#include "rules/Shot.h"
#include "table/Aim.h"
#include "table/GameState.h"
#include "table/Physics.h"
#include "table/Rack.h"
#include "table/RealPhysics.h"
#include "table/TablePhysics.h"
#include "tests/support/FreshMatch.h"

namespace pool {
namespace {

// Steps per second of the window's shot (kShotStepsPerSecond of the Qt screen).
constexpr int kWindowStepsPerSecond = 200;

// A screen that shows nothing and never waits: the loop unpaced.
class UnpacedScreen final : public Screen {
  public:
    MessageAnswer MessageBox(const std::string&, const std::string&, MessageIcon, MessageButtons) override {
        return MessageAnswer::Ok;
    }
    void PassEvents() override { ++steps; }
    void WaitForNextStep() override {}
    void Repaint(RepaintArea) override {}
    void SetTableCursor(bool) override {}
    double Random() override { return 0.5; }
    void SeedRandomFromClock() override {}
    int steps = 0;
};

// A screen that holds each step to an absolute deadline on a monotonic clock,
// as the window does.
class PacedScreen final : public Screen {
  public:
    MessageAnswer MessageBox(const std::string&, const std::string&, MessageIcon, MessageButtons) override {
        return MessageAnswer::Ok;
    }
    void PassEvents() override { ++steps; }
    void WaitForNextStep() override {
        constexpr auto kStep = std::chrono::nanoseconds(1'000'000'000LL / kWindowStepsPerSecond);
        if (steps == 0)
            deadline = std::chrono::steady_clock::now();
        deadline += kStep;
        std::this_thread::sleep_until(deadline);
    }
    void Repaint(RepaintArea) override {}
    void SetTableCursor(bool) override {}
    double Random() override { return 0.5; }
    void SeedRandomFromClock() override {}
    int steps = 0;
    std::chrono::steady_clock::time_point deadline;
};

void Rack() {
    test::RackFreshMatch();
}

// The break: full strength, 0.8 degrees, straight into the rack.
void AimBreak() {
    TurnAim("Clockwise", game.AimLineLength, 0.2, game.AimOriginX, game.AimOriginY, game.AimAngle);
    game.BallSpeed[0] = 15;
}

// Bytes one step copies: 16 erases, the four cushion strips, 16 saves and
// 32 copies to draw, 26 x 26 each but the strips.
constexpr size_t kStepPixels = (16 + 16 + 32) * 26 * 26 + 702 * 21 + 21 * 346 + 702 * 13 + 13 * 346;
constexpr size_t kStepBytes = kStepPixels * sizeof(uint32_t);

void BM_ShotStep(benchmark::State& state) {
    UnpacedScreen screen;
    SetScreen(&screen);
    Rack();
    AimBreak();
    BeginShot();
    // Forty steps in: the cue ball is about to reach the rack.
    for (int i = 0; i < 40; ++i)
        ShotStep();
    const GameState start = game;
    for (auto _ : state) {
        state.PauseTiming();
        game = start;
        state.ResumeTiming();
        ShotStep();
        benchmark::DoNotOptimize(desk.pictures.background.Data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStepBytes));
    SetScreen(nullptr);
}
BENCHMARK(BM_ShotStep);

void BM_ShotStepMemcpyFloor(benchmark::State& state) {
    std::vector<uint32_t> from(kStepPixels, 0xFF208020u), to(kStepPixels);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kStepBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStepBytes));
}
BENCHMARK(BM_ShotStepMemcpyFloor);

void BM_BreakShotUnpaced(benchmark::State& state) {
    UnpacedScreen screen;
    SetScreen(&screen);
    Rack();
    AimBreak();
    const GameState start = game;
    const DeskPictures pictures = desk.pictures;
    for (auto _ : state) {
        state.PauseTiming();
        game = start;
        desk.pictures = pictures;
        screen.steps = 0;
        state.ResumeTiming();
        PlayShot();
    }
    state.counters["steps"] = screen.steps;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * screen.steps * kStepBytes));
    SetScreen(nullptr);
}
BENCHMARK(BM_BreakShotUnpaced)->Unit(benchmark::kMillisecond);

// The same break simulated without drawing, as the computer's search and the
// network check run it. Compare with BM_BreakShotUnpaced of the same run: the
// simulated break should take at most a fiftieth of the drawn one.
void BM_BreakShotSimulated(benchmark::State& state) {
    UnpacedScreen screen;
    SetScreen(&screen);
    Rack();
    AimBreak();
    const TableState start = TableFromGame(game);
    const double angle = game.BallAngle[0];
    int steps = 0;
    for (auto _ : state) {
        TableState table = start;
        steps = SimulateShot(table, angle, 15).steps;
        benchmark::DoNotOptimize(table);
    }
    state.counters["steps"] = steps;
    SetScreen(nullptr);
}
BENCHMARK(BM_BreakShotSimulated)->Unit(benchmark::kMicrosecond);

// The full-strength break on the real table, simulated without drawing, from
// event to event. Compare with BM_BreakShotUnpaced of the same run: it should
// take at most a twentieth of the classic table's drawn break.
void BM_RealBreakSimulated(benchmark::State& state) {
    UnpacedScreen screen;
    SetScreen(&screen);
    Rack();
    AimBreak();
    const TableState start = TableFromGame(game);
    const double angle = game.BallAngle[0];
    ShotResult result;
    for (auto _ : state) {
        TableState table = start;
        result = SimulateShotOn(TableKind::Real, table, angle, 15, CueTip{});
        benchmark::DoNotOptimize(table);
    }
    real::RealShot shot;
    shot.Strike(start, angle, 15, CueTip{});
    shot.RunToEnd();
    state.counters["frames"] = result.steps;
    state.counters["events"] = shot.EventCount();
    state.counters["dropped"] = static_cast<double>(result.drops.size());
    SetScreen(nullptr);
}
BENCHMARK(BM_RealBreakSimulated)->Unit(benchmark::kMicrosecond);

void BM_BreakShotMemcpyFloor(benchmark::State& state) {
    constexpr int kBreakSteps = 249; // the golden break
    std::vector<uint32_t> from(kStepPixels, 0xFF208020u), to(kStepPixels);
    for (auto _ : state) {
        for (int step = 0; step < kBreakSteps; ++step) {
            std::memcpy(to.data(), from.data(), kStepBytes);
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBreakSteps * kStepBytes));
}
BENCHMARK(BM_BreakShotMemcpyFloor)->Unit(benchmark::kMillisecond);

// A full-strength shot of the cue ball alone on the table, held to the pace:
// its wall time should be its steps over the pace, about four seconds.
void BM_PacedFullStrengthShot(benchmark::State& state) {
    PacedScreen screen;
    SetScreen(&screen);
    Rack();
    for (int i = 1; i < kBallCount; ++i)
        game.BallX[i] = game.BallY[i] = 10000;
    game.BallAngle[0] = 37; // never finds a pocket: all 751 steps
    game.BallSpeed[0] = 15;
    const GameState start = game;
    double seconds = 0;
    for (auto _ : state) {
        game = start;
        screen.steps = 0;
        const auto begin = std::chrono::steady_clock::now();
        PlayShot();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    const double expected = static_cast<double>(screen.steps) / kWindowStepsPerSecond;
    state.counters["steps"] = screen.steps;
    state.counters["pace_s"] = expected;
    state.counters["wall_s"] = seconds;
    state.counters["wall_over_pace"] = seconds / expected;
    SetScreen(nullptr);
}
BENCHMARK(BM_PacedFullStrengthShot)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pool
