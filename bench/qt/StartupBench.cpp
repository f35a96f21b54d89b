// Start-up to a shown window: the game's table window (TableWindow.cpp, the
// game's own start) against a bare Qt window of the same size with a menu bar
// and a status bar (BareWindow.cpp). Each start is a fresh process, so
// loading the libraries, connecting to the display and finding the fonts all
// count; the time runs from just before the process is started to its first
// frame on the screen (FirstFrame.h). Needs an X display:
// tools/startup-bench.sh runs it under Xvfb.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The steady clock, as the started programs read it (FirstFrame.h).
long long SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string tablePath;
std::string barePath;
std::string scratchFolder;

// The processor time (user and system) of the last start, in seconds: less
// moved than the wall time by other work on a busy machine.
double lastCpuSeconds = 0;

// Starts a program with its arguments after the start time and returns its
// time to the first frame in seconds, or a negative number when it showed none.
double TimeStart(const std::string& program, std::vector<std::string> extra) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> words{program, std::to_string(SteadyNowNs())};
    for (std::string& word : extra)
        words.push_back(std::move(word));
    std::vector<char*> args;
    for (std::string& word : words)
        args.push_back(word.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    double seconds = -1;
    if (spawned == 0) {
        char buffer[64] = {};
        if (read(pipeFds[0], buffer, sizeof buffer - 1) > 0)
            seconds = static_cast<double>(std::atoll(buffer)) / 1e9;
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        lastCpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    close(pipeFds[0]);
    return seconds;
}

double TimeBare() {
    return TimeStart(barePath, {});
}
double TimeBareLatin() {
    return TimeStart(barePath, {"latin"});
}
double TimeTable() {
    return TimeStart(tablePath, {scratchFolder});
}

void Startup(benchmark::State& state, double (*time)()) {
    for (auto _ : state) {
        const double seconds = time();
        if (seconds < 0) {
            state.SkipWithError("no window came up (no X display?)");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_StartupBareWindow(benchmark::State& state) {
    Startup(state, TimeBare);
}
void BM_StartupBareLatinWindow(benchmark::State& state) {
    Startup(state, TimeBareLatin);
}
void BM_StartupTableWindow(benchmark::State& state) {
    Startup(state, TimeTable);
}

// The bare window and the table window in turn, so a busy moment of the
// machine falls on both; the ratio is the median of the pairs' ratios, and
// cpu_ratio the same for the processor time the two processes used.
void BM_StartupTableOverBare(benchmark::State& state) {
    std::vector<double> ratios, bare, table, cpuRatios;
    for (auto _ : state) {
        const double b = TimeBare();
        const double bareCpu = lastCpuSeconds;
        const double t = TimeTable();
        if (b <= 0 || t <= 0) {
            state.SkipWithError("no window came up (no X display?)");
            return;
        }
        bare.push_back(b);
        table.push_back(t);
        ratios.push_back(t / b);
        if (bareCpu > 0)
            cpuRatios.push_back(lastCpuSeconds / bareCpu);
        state.SetIterationTime(t);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["bare_ms"] = median(bare) * 1e3;
    state.counters["table_ms"] = median(table) * 1e3;
    state.counters["ratio"] = median(ratios);
    state.counters["cpu_ratio"] = median(cpuRatios);
}

BENCHMARK(BM_StartupBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupBareLatinWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupTableWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupTableOverBare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
    tablePath = (here / "pool_table_window").string();
    barePath = (here / "pool_bare_window").string();
    char folder[] = "/tmp/pool-startup-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    scratchFolder = folder;
    // The first start writes the settings file and the folders; the timed
    // starts find them, as every start after the first does.
    TimeTable();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    std::filesystem::remove_all(scratchFolder, error);
    return 0;
}
