// The door to the computer's search: the aim as the keys reach it, ball in
// hand, the push-out, and the decision that ties the stages together (the
// strokes in SearchStrokes.cpp, their judging in SearchJudging.cpp, the
// budget in SearchBudget.h, the levels in SearchLevels.cpp).
#include "computer/Search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "computer/SearchBudget.h"
#include "computer/SearchGeometry.h"
#include "computer/SearchLevels.h"
#include "computer/Searcher.h"
#include "rules/GameRules.h"
#include "rules/Placement.h"
#include "rules/Seats.h"

namespace pool::computer {

using namespace search;

namespace {

double AngleGap(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180)
        d -= 360;
    if (d <= -180)
        d += 360;
    return d;
}

double TurnOnce(double A, double step, bool clockwise) {
    if (clockwise) {
        A = A - step;
        if (A <= -360)
            A = 0;
    } else {
        A = A + step;
        if (A >= 360)
            A = 0;
    }
    return A;
}

// Places on the cloth that the rules allow (centres no further right than
// `maxX`), scored by the next pot they offer.
// In eight-ball and nine-ball (`rules`), where the balls the cue ball may
// meet first are often out of any pot's reach (a full rack after a foul on
// the break), places without a pot in sight are ranked by a clear, short,
// straight line to such a ball instead of by their order on the grid.
std::vector<Point> PlacementsByEase(const SearchInput& input, int count, double maxX, BallSet targets) {
    const TableState& table = input.table;
    const bool rules = input.turn.game != GameKind::Points;
    std::vector<std::pair<double, Point>> places;
    for (int y = 40; y <= 348; y += 14) {
        for (int x = 40; x <= 700; x += 15) {
            const float cx = static_cast<float>(x + 13), cy = static_cast<float>(y + 13);
            if (cx > maxX || !PlacementAllowed(input, cx, cy))
                continue;
            TableState t = table;
            t.x[0] = x;
            t.y[0] = y;
            double ease = NextShotEase(t, targets);
            if (rules && ease == 0) {
                const Point cue{t.x[0], t.y[0]};
                for (int ball = 1; ball < kBallCount; ++ball) {
                    if (!OnTable(t, ball, targets))
                        continue;
                    const Point b{t.x[ball], t.y[ball]};
                    if (PathClear(t, cue, b, 0, ball))
                        ease = std::max(ease, 0.001 / (1 + Distance(cue, b) / 100));
                }
            }
            places.push_back({ease, Point{cx, cy}});
        }
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Point> chosen;
    for (const auto& [ease, place] : places) {
        if (static_cast<int>(chosen.size()) >= count)
            break;
        chosen.push_back(place);
    }
    return chosen;
}

} // namespace

std::optional<Level> LevelOfName(std::string_view playerName) {
    const std::optional<int> level = ComputerLevelOfName(playerName);
    return level ? std::optional<Level>(static_cast<Level>(*level)) : std::nullopt;
}

std::optional<Level> LevelFromText(std::string_view levelName) {
    for (int k = 0; k < kComputerLevels; ++k)
        if (levelName == kComputerLevelNames[k])
            return static_cast<Level>(k);
    return std::nullopt;
}

double AimAfter(double aimAngle, AimPlan plan) {
    double A = aimAngle;
    for (int k = 0; k < std::abs(plan.coarseSteps); ++k)
        A = TurnOnce(A, 3.0, plan.coarseSteps < 0);
    for (int k = 0; k < std::abs(plan.fineSteps); ++k)
        A = TurnOnce(A, 0.2, plan.fineSteps < 0);
    return A;
}

double StrokeAngleOf(double aimAngle) {
    return aimAngle >= 0 ? aimAngle : aimAngle + 360;
}

double StrokeAngleAfter(const SearchInput& input, AimPlan plan) {
    if (plan.coarseSteps == 0 && plan.fineSteps == 0 && input.strokeAngle)
        return *input.strokeAngle;
    return StrokeAngleOf(AimAfter(input.aimAngle, plan));
}

AimPlan PlanToward(double aimAngle, double targetDegrees) {
    const double now = StrokeAngleOf(aimAngle);
    const double gap = AngleGap(targetDegrees, now);
    AimPlan plan;
    plan.coarseSteps = static_cast<int>(std::lround(gap / 3));
    plan.fineSteps = static_cast<int>(std::lround((gap - 3.0 * plan.coarseSteps) / 0.2));
    // A turn through a full circle snaps the aim to 0: mend what that costs
    // with more fine steps.
    for (int round = 0; round < 3; ++round) {
        const double off = AngleGap(targetDegrees, StrokeAngleOf(AimAfter(aimAngle, plan)));
        if (std::fabs(off) <= 0.1 + 1e-9)
            break;
        plan.fineSteps += static_cast<int>(std::lround(off / 0.2));
    }
    return plan;
}

double SpeedOfPower(int power) {
    return static_cast<double>(power) / 194 * 15;
}

bool PlacementAllowed(const SearchInput& input, float x, float y) {
    const BallInHand inHand = input.behindHeadString ? BallInHand::BehindHeadString : BallInHand::Anywhere;
    return CheckPlacementOn(input.turn.game, inHand, input.table, x, y) == PlacementCheck::Allowed;
}

Decision Decide(const SearchInput& input, Level level, uint64_t seed, const std::atomic<bool>* cancel) {
    const LevelSettings settings = SettingsOf(level, input.tableKind);
    Budget budget(settings.stepBudget, input.cpuLimitMs, cancel);
    Decision decision;
    SearchInput in = input;
    Candidate chosen;
    // Eight-ball and nine-ball break from behind the head string: the
    // computer breaks from where the rack puts the cue ball.
    const bool breakInHand = input.cueInHand && input.turn.game != GameKind::Points &&
                             input.turn.rules.BreakShot && OnTable(input.table, 0);
    if (breakInHand) {
        decision.place = true;
        decision.placeX = static_cast<float>(input.table.x[0] + 13);
        decision.placeY = static_cast<float>(input.table.y[0] + 13);
        Searcher searcher(in, settings, level, budget);
        chosen = searcher.Best();
        decision.shotsTried += searcher.tried();
        decision.stepsSimulated += searcher.steps();
    } else if (input.cueInHand) {
        const double maxX = input.behindHeadString ? kHeadStringX : std::numeric_limits<double>::infinity();
        const BallSet targets =
            RulesOf(input.turn.game).LegalFirstBalls(input.turn, BallsOnTable(input.table));
        std::vector<Point> places = PlacementsByEase(input, settings.placements, maxX, targets);
        if (places.empty()) {
            // A crowded table: any place the rules allow, on a fine grid.
            for (int y = 40; y <= 390 && places.empty(); y += 2)
                for (int x = 40; x <= 695 && x <= maxX && places.empty(); x += 2)
                    if (PlacementAllowed(input, static_cast<float>(x), static_cast<float>(y)))
                        places.push_back({static_cast<double>(x), static_cast<double>(y)});
        }
        // Each place gets an equal share of what is left.
        for (size_t k = 0; k < places.size(); ++k) {
            const Point& place = places[k];
            SearchInput trial = input;
            trial.table.x[0] = static_cast<double>(static_cast<float>(place.x)) - 13;
            trial.table.y[0] = static_cast<double>(static_cast<float>(place.y)) - 13;
            Budget slice = budget.Slice(static_cast<double>(k + 1) / static_cast<double>(places.size()));
            slice.Spend(decision.stepsSimulated);
            Searcher searcher(trial, settings, level, slice);
            const Candidate c = searcher.Best();
            decision.shotsTried += searcher.tried();
            decision.stepsSimulated += searcher.steps();
            if (!decision.place || c.score > chosen.score) {
                chosen = c;
                decision.place = true;
                decision.placeX = static_cast<float>(place.x);
                decision.placeY = static_cast<float>(place.y);
                in = trial;
            }
        }
    }
    if (!decision.place) {
        // Nine-ball after the break: the search keeps a share of its budget
        // for a push-out, played when no pot is worth more.
        const bool pushOutOpen =
            input.turn.game == GameKind::NineBall && input.turn.rules.Push == PushOut::Available;
        Budget first = pushOutOpen ? budget.Slice(0.7) : budget;
        Searcher searcher(in, settings, level, pushOutOpen ? first : budget);
        chosen = searcher.Best();
        decision.shotsTried += searcher.tried();
        decision.stepsSimulated += searcher.steps();
        if (pushOutOpen && (chosen.pots == 0 || chosen.foul)) {
            budget.Spend(decision.stepsSimulated);
            Searcher pushing(in, settings, level, budget, true);
            const Candidate push = pushing.Best();
            decision.shotsTried += pushing.tried();
            decision.stepsSimulated += pushing.steps();
            if (push.score > -1e9 && push.score > chosen.score) {
                chosen = push;
                decision.pushOut = true;
            }
        }
    }
    decision.aim = chosen.plan;
    decision.power = chosen.power;
    decision.tip = chosen.tip;
    decision.expectedPots = chosen.pots;
    decision.expectedFoul = chosen.foul;
    decision.safety = !decision.pushOut && !input.turn.rules.BreakShot && chosen.pots == 0 && !chosen.foul &&
                      chosen.score > -1e9 && input.turn.game != GameKind::Points;

    // A lower level strikes a little off, as a person does; at 高级 the more
    // the longer and thinner the stroke.
    AddHandError(decision, settings, chosen.difficulty, seed);
    decision.strokeAngle = StrokeAngleAfter(in, decision.aim);
    return decision;
}

bool ShootAfterPushOut(const SearchInput& input, Level level, const std::atomic<bool>* cancel) {
    const LevelSettings settings = SettingsOf(level, input.tableKind);
    Budget budget(settings.stepBudget / 2, input.cpuLimitMs / 2, cancel);
    SearchInput in = input;
    in.turn.rules.Push = PushOut::None;
    Searcher searcher(in, settings, level, budget);
    const Candidate best = searcher.Best();
    // A clean pot is taken; without one the player who pushed out has to
    // play from where he left the balls.
    return best.pots > 0 && !best.foul;
}

} // namespace pool::computer
