#include "computer/SelfPlay.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "rules/Seats.h"
#include "table/Rack.h"

namespace pool::computer {

namespace {

bool OnTable(const TableState& t, int i) {
    return std::fabs(t.x[i]) < 5000 && std::fabs(t.y[i]) < 5000;
}

int ObjectBallsLeft(const TableState& t) {
    int n = 0;
    for (int i = 1; i < kBallCount; ++i)
        n += OnTable(t, i) ? 1 : 0;
    return n;
}

// After a shot the aim turns one step clockwise at the precision of the last
// key, unless the cue ball dropped.
double AimAfterShot(double aim, const AimPlan& plan, bool cueDropped) {
    if (cueDropped)
        return aim;
    const double step = plan.fineSteps != 0 ? 0.2 : 3.0;
    double A = aim - step;
    if (A <= -360)
        A = 0;
    return A;
}

} // namespace

SelfPlayFigures PlayRacks(Level level, int racks, uint64_t seed, const Decider& decide) {
    SelfPlayFigures figures;
    std::mt19937_64 random(seed);
    double totalMs = 0;
    int decisions = 0;
    for (int rack = 0; rack < racks; ++rack) {
        TableState table = RackedTable();
        // The break: full strength, a little either side of the rack's aim.
        double aim = AimAfter(kRackAimAngle, {0, static_cast<int>(random() % 9) - 4});
        SimulateShot(table, StrokeAngleOf(aim), SpeedOfPower(kMaxPower));
        aim = AimAfterShot(aim, {0, 1}, !OnTable(table, 0));
        bool cueInHand = !OnTable(table, 0);
        int visit = 0; // visits after the break; the first one may run out
        bool visitClean = true;
        bool newVisit = true;
        ++figures.racks;
        for (int shot = 0; shot < 300 && ObjectBallsLeft(table) > 0; ++shot) {
            if (newVisit) {
                ++visit;
                newVisit = false;
            }
            SearchInput input{table, aim, cueInHand};
            const uint64_t shotSeed = random();
            const auto begin = std::chrono::steady_clock::now();
            const Decision d = decide ? decide(input, shotSeed) : Decide(input, level, shotSeed);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            totalMs += ms;
            ++decisions;
            figures.maxDecisionMs = std::max(figures.maxDecisionMs, ms);
            if (d.place) {
                table.x[0] = static_cast<double>(d.placeX) - 13;
                table.y[0] = static_cast<double>(d.placeY) - 13;
            }
            aim = AimAfter(aim, d.aim);
            const ShotResult result = SimulateShot(table, StrokeAngleOf(aim), SpeedOfPower(d.power));
            bool potted = false, foul = false;
            for (const Drop& drop : result.drops) {
                if (drop.ball == 0)
                    foul = true;
                else
                    potted = true;
            }
            ++figures.shots;
            figures.pottingShots += potted ? 1 : 0;
            figures.cueFouls += foul ? 1 : 0;
            aim = AimAfterShot(aim, d.aim, foul);
            cueInHand = foul;
            if (!potted || foul) {
                if (visit == 1)
                    visitClean = false;
                newVisit = true;
            }
        }
        if (visit == 1 && visitClean && ObjectBallsLeft(table) == 0)
            ++figures.runouts;
    }
    figures.meanDecisionMs = decisions ? totalMs / decisions : 0;
    return figures;
}

std::string FiguresLine(Level level, const SelfPlayFigures& f) {
    char line[256];
    const double share = f.shots ? static_cast<double>(f.pottingShots) / f.shots : 0;
    std::snprintf(line, sizeof line,
                  "level=%s racks=%d shots=%d pot_share=%.2f cue_fouls=%d runouts=%d mean_decision_ms=%.0f "
                  "max_decision_ms=%.0f",
                  kComputerLevelNames[static_cast<int>(level)], f.racks, f.shots, share, f.cueFouls,
                  f.runouts, f.meanDecisionMs, f.maxDecisionMs);
    return line;
}

} // namespace pool::computer
