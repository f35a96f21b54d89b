#include "computer/SearchLevels.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "rules/Seats.h"
#include "table/TipGrid.h"

namespace pool::computer::search {

namespace {

LevelSettings ClassicSettingsOf(Level level) {
    switch (level) {
    case Level::Beginner:
        return {1, 4, {1.4}, 0, false, false, 1, 100'000, 1.3, 0.18, false};
    case Level::Intermediate:
        return {3, 8, {1.15, 1.7}, 4, true, false, 1, 200'000, 0.25, 0.07, false};
    case Level::Advanced:
        return {6, 16, {0.95, 1.2, 1.6, 2.3}, 10, true, true, 2, 400'000, 0.09, 0.001, true, 0, true};
    case Level::Master:
    default:
        return {6, 16, {0.95, 1.2, 1.6, 2.3}, 10, true, true, 2, 400'000, 0, 0, false, 0, true};
    }
}

} // namespace

// The real table forgives a stroke's small error more than the classic one:
// its balls meet and drop as real ones do, and position with the tip leaves
// easier pots. The levels keep their distance there with a larger error of
// aim and an error of the tip.
LevelSettings SettingsOf(Level level, TableKind table) {
    LevelSettings settings = ClassicSettingsOf(level);
    if (table != TableKind::Real)
        return settings;
    constexpr double kAngleScale[kComputerLevels] = {1.5, 2.2, 1.4, 0};
    constexpr double kTipError[kComputerLevels] = {2, 1.5, 1, 0};
    settings.angleError *= kAngleScale[static_cast<int>(level)];
    settings.tipError = kTipError[static_cast<int>(level)];
    return settings;
}

std::vector<CueTip> TipsOf(TableKind kind, Level level) {
    if (kind != TableKind::Real || level == Level::Beginner)
        return {CueTip{}};
    if (level == Level::Intermediate)
        return {CueTip{}, GridTip(0, 6)};
    return {CueTip{}, GridTip(0, 6), GridTip(0, -8)};
}

void AddHandError(Decision& decision, const LevelSettings& settings, double difficulty, uint64_t seed) {
    if (settings.angleError <= 0 && settings.powerError <= 0)
        return;
    std::mt19937_64 random(seed);
    std::normal_distribution<double> normal(0, 1);
    const double scale = settings.scaled ? difficulty : 1;
    const double angleOff = std::clamp(normal(random), -2.5, 2.5) * settings.angleError * scale;
    const double powerOff = std::clamp(normal(random), -2.5, 2.5) * settings.powerError * scale;
    if (settings.scaled) {
        // A fraction of a key's step or of the meter's: the nearer step,
        // by chance in proportion.
        std::uniform_real_distribution<double> chance(0, 1);
        const auto nearStep = [&](double steps) {
            const double whole = std::floor(steps);
            return static_cast<int>(whole) + (chance(random) < steps - whole ? 1 : 0);
        };
        decision.aim.fineSteps += nearStep(angleOff / 0.2);
        decision.power =
            std::clamp(decision.power + 2 * nearStep(decision.power * powerOff / 2), kMinPower, kMaxPower);
    } else {
        decision.aim.fineSteps += static_cast<int>(std::lround(angleOff / 0.2));
        decision.power = std::clamp(static_cast<int>(std::lround(decision.power * (1 + powerOff) / 2)) * 2,
                                    kMinPower, kMaxPower);
    }
    if (settings.tipError > 0) {
        const double heightOff = std::clamp(normal(random), -2.5, 2.5) * settings.tipError;
        const double sideOff = std::clamp(normal(random), -2.5, 2.5) * settings.tipError / 2;
        decision.tip =
            QuantizeTip({decision.tip.side + sideOff * kTipStep, decision.tip.height + heightOff * kTipStep});
    }
}

} // namespace pool::computer::search
