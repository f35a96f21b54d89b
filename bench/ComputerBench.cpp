// The computer's decision at each level on the tables that cost it most: a
// fresh rack (the break), ball in hand, and a cue ball touching an object
// ball; and on tables scattered as a rack leaves them after a few shots.
// Each reports the largest decision's processor time of its thread
// (max_cpu_ms), which the search's budget keeps under 600 ms. The same
// tables again on the real table, and under nine-ball's and eight-ball's
// rules (a fresh rack of the game, and scattered tables), and balls frozen to
// the cushions by a corner.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "computer/Search.h"
#include "rules/GameRules.h"
#include "table/Rack.h"

namespace pool::computer {
namespace {

SearchInput Racked() {
    return {RackedTable(), kRackAimAngle, false};
}

// Seven object balls and the cue ball strewn without overlapping, the rest
// potted; the same tables in every run.
SearchInput Scattered(int which) {
    std::mt19937 random(static_cast<unsigned>(1000 + which));
    std::uniform_real_distribution<double> across(50, 690), down(50, 340);
    SearchInput input{RackedTable(), kRackAimAngle, false};
    for (int i = 0; i < kBallCount; ++i) {
        if (i > 7) {
            input.table.x[i] = input.table.y[i] = 10000;
            continue;
        }
        for (int attempt = 0; attempt < 1000; ++attempt) {
            input.table.x[i] = across(random);
            input.table.y[i] = down(random);
            bool clear = true;
            for (int j = 0; j < i; ++j)
                clear = clear && std::hypot(input.table.x[i] - input.table.x[j],
                                            input.table.y[i] - input.table.y[j]) >= 30;
            if (clear)
                break;
        }
    }
    return input;
}

// The cue ball frozen to an object ball of a full rack, behind its apex.
SearchInput TouchingTheRack() {
    SearchInput input = Racked();
    int apex = 1;
    for (int i = 1; i < kBallCount; ++i)
        if (input.table.x[i] < input.table.x[apex])
            apex = i;
    input.table.x[0] = input.table.x[apex] - 26;
    input.table.y[0] = input.table.y[apex];
    return input;
}

SearchInput InHand(SearchInput input) {
    input.table.x[0] = input.table.y[0] = -10000;
    input.cueInHand = true;
    return input;
}

// Decides on each table in turn; reports the shots tried on the last and the
// largest processor time of one decision.
void DecideOn(benchmark::State& state, const std::vector<SearchInput>& tables) {
    const Level level = static_cast<Level>(state.range(0));
    size_t next = 0;
    int tried = 0;
    double maxMs = 0;
    for (auto _ : state) {
        const double begin = ThreadCpuMilliseconds();
        const Decision d = Decide(tables[next], level, 1);
        maxMs = std::max(maxMs, ThreadCpuMilliseconds() - begin);
        tried = d.shotsTried;
        next = (next + 1) % tables.size();
    }
    state.counters["shots_tried"] = tried;
    state.counters["max_cpu_ms"] = maxMs;
}

void BM_DecideBreak(benchmark::State& state) {
    DecideOn(state, {Racked()});
}
BENCHMARK(BM_DecideBreak)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_DecideBallInHand(benchmark::State& state) {
    DecideOn(state, {InHand(Racked()), InHand(Scattered(3)), InHand(Scattered(5))});
}
BENCHMARK(BM_DecideBallInHand)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_DecideTouchingABall(benchmark::State& state) {
    DecideOn(state, {TouchingTheRack()});
}
BENCHMARK(BM_DecideTouchingABall)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_DecideScattered(benchmark::State& state) {
    std::vector<SearchInput> tables;
    for (int k = 0; k < 8; ++k)
        tables.push_back(Scattered(k));
    DecideOn(state, tables);
}
BENCHMARK(BM_DecideScattered)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

std::vector<SearchInput> OnTheRealTable(std::vector<SearchInput> tables) {
    for (SearchInput& input : tables)
        input.tableKind = TableKind::Real;
    return tables;
}

void BM_DecideRealTable(benchmark::State& state) {
    std::vector<SearchInput> tables = {Racked(), InHand(Scattered(3)), TouchingTheRack()};
    for (int k = 0; k < 6; ++k)
        tables.push_back(Scattered(k));
    DecideOn(state, OnTheRealTable(tables));
}
BENCHMARK(BM_DecideRealTable)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A game's fresh rack (the break, from behind the head string) and the
// scattered tables after it, on the table `real` names.
std::vector<SearchInput> GameTables(GameKind game, bool real) {
    std::vector<SearchInput> tables;
    SearchInput rack;
    StartMatchRules(rack.turn, rack.table, game, 5, 7);
    rack.aimAngle = kRackAimAngle;
    rack.cueInHand = true;
    rack.behindHeadString = true;
    tables.push_back(rack);
    for (int k = 0; k < 6; ++k) {
        SearchInput input = Scattered(k);
        input.turn.game = game;
        input.turn.rules.BreakShot = false;
        tables.push_back(input);
    }
    return real ? OnTheRealTable(tables) : tables;
}

void BM_DecideNineBall(benchmark::State& state) {
    DecideOn(state, GameTables(GameKind::NineBall, state.range(1) != 0));
}
BENCHMARK(BM_DecideNineBall)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_DecideEightBall(benchmark::State& state) {
    DecideOn(state, GameTables(GameKind::EightBall, state.range(1) != 0));
}
BENCHMARK(BM_DecideEightBall)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

// The cue ball frozen to a cushion by the top-left pocket and the one object
// ball frozen to the other: pots lie off the lines geometry draws, and 高级
// and 大师 sweep the whole circle for them. On the table `real` names.
void BM_DecideFrozenToCushions(benchmark::State& state) {
    std::vector<SearchInput> tables;
    constexpr double kCorners[][4] = {{36, 96, 72, 36}, {36, 160, 80, 36}, {96, 36, 36, 72}};
    for (const auto& at : kCorners) {
        SearchInput input{RackedTable(), 1.0, false};
        for (int i = 2; i < kBallCount; ++i)
            input.table.x[i] = input.table.y[i] = 10000;
        input.table.x[0] = at[0];
        input.table.y[0] = at[1];
        input.table.x[1] = at[2];
        input.table.y[1] = at[3];
        tables.push_back(input);
    }
    DecideOn(state, state.range(1) != 0 ? OnTheRealTable(tables) : tables);
}
BENCHMARK(BM_DecideFrozenToCushions)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pool::computer
