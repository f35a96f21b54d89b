// The computer's decision at each level: on a fresh rack (the break) and on
// tables scattered as a rack leaves them after a few shots.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "computer/Search.h"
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

void BM_DecideRacked(benchmark::State& state) {
    const Level level = static_cast<Level>(state.range(0));
    const SearchInput input = Racked();
    int tried = 0;
    for (auto _ : state)
        tried = Decide(input, level, 1).shotsTried;
    state.counters["shots_tried"] = tried;
}
BENCHMARK(BM_DecideRacked)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_DecideScattered(benchmark::State& state) {
    const Level level = static_cast<Level>(state.range(0));
    std::vector<SearchInput> tables;
    for (int k = 0; k < 8; ++k)
        tables.push_back(Scattered(k));
    size_t next = 0;
    int tried = 0;
    for (auto _ : state) {
        tried = Decide(tables[next], level, 1).shotsTried;
        next = (next + 1) % tables.size();
    }
    state.counters["shots_tried"] = tried;
}
BENCHMARK(BM_DecideScattered)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_DecideBallInHand(benchmark::State& state) {
    SearchInput input = Scattered(3);
    input.table.x[0] = input.table.y[0] = -10000;
    input.cueInHand = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(Decide(input, Level::Expert, 1));
}
BENCHMARK(BM_DecideBallInHand)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pool::computer
