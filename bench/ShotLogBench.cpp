// The shot log of a long match (500 strokes with the placements after fouls):
// its size in memory and on disk as counters, the time to write and to check
// its file, and the time a take-back and a redo take with the table drawn.
#include <benchmark/benchmark.h>

#include "history/History.h"
#include "history/LogFile.h"
#include "history/ShotLog.h"
#include "tests/history/PlayStrokes.h"
#include "tests/support/FreshMatch.h"

namespace pool {
namespace {

// A long match played once; every benchmark starts from it.
struct LongMatch {
    LongMatch() {
        test::RackFreshMatch();
        StartShotLog(false);
        test::PlayStrokes(500);
        memoryBytes = shotLog.MemoryBytes(); // as the match grew it, spare room included
        saved = shotLog;
        game0 = game;
        log.moves = shotLog.Moves();
        log.end = TakeSnapshot();
        progressBytes = *WriteProgressText(log.end.progress);
        progress = *ReadProgressText(progressBytes).record;
        file = WriteShotLog(log, progressBytes);
    }
    ShotLog saved;
    size_t memoryBytes = 0;
    GameState game0;
    StoredShotLog log;
    std::string progressBytes;
    ProgressRecord progress;
    std::string file;
};

const LongMatch& Match() {
    static const LongMatch match;
    return match;
}

void BM_ShotLogOfFiveHundredStrokes(benchmark::State& state) {
    const LongMatch& m = Match();
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteShotLog(m.log, m.progressBytes));
    state.counters["moves"] = static_cast<double>(m.saved.Moves().size());
    state.counters["memory_bytes"] = static_cast<double>(m.memoryBytes);
    state.counters["disk_bytes"] = static_cast<double>(m.file.size());
}
BENCHMARK(BM_ShotLogOfFiveHundredStrokes)->Unit(benchmark::kMillisecond);

void BM_ReadShotLogOfFiveHundredStrokes(benchmark::State& state) {
    const LongMatch& m = Match();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadShotLog(m.file, m.progressBytes, m.progress));
}
BENCHMARK(BM_ReadShotLogOfFiveHundredStrokes)->Unit(benchmark::kMillisecond);

// Ctrl+Z then Ctrl+Y: the table, panel and route line drawn each time.
void BM_TakeBackAndRedo(benchmark::State& state) {
    const LongMatch& m = Match();
    shotLog = m.saved;
    game = m.game0;
    for (auto _ : state) {
        TakeBackShot();
        RedoShot();
    }
}
BENCHMARK(BM_TakeBackAndRedo)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pool
