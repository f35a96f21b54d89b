#include "computer/SelfPlay.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <random>

#include "rules/GameRules.h"
#include "rules/RulesPlay.h"
#include "rules/Seats.h"
#include "table/Rack.h"
#include "table/TablePhysics.h"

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

// One player at the table: a level, what decides for it, and where its
// figures go (both players of a level against itself share them).
struct Side {
    Level level;
    const Decider* decide;
    SelfPlayFigures* figures;
};

Decision TimedDecision(const Side& side, const SearchInput& input, uint64_t seed, bool isBreak) {
    const double begin = ThreadCpuMilliseconds();
    const Decision d = *side.decide ? (*side.decide)(input, seed) : Decide(input, side.level, seed);
    const double ms = ThreadCpuMilliseconds() - begin;
    SelfPlayFigures& f = *side.figures;
    ++f.decisions;
    f.meanDecisionMs += (ms - f.meanDecisionMs) / f.decisions;
    f.maxDecisionMs = std::max(f.maxDecisionMs, ms);
    if (input.cueInHand) {
        ++f.ballInHandDecisions;
        f.maxBallInHandMs = std::max(f.maxBallInHandMs, ms);
    }
    if (isBreak)
        f.maxBreakMs = std::max(f.maxBreakMs, ms);
    return d;
}

// The side of the player at the table, `breaker` being the side that broke
// the rack under way.
size_t SideAtTable(const TurnState& turn, int breaker) {
    return static_cast<size_t>(turn.shooterA == turn.rules.BrokeA ? breaker : 1 - breaker);
}

ShotFacts FactsOf(const ShotResult& result) {
    ShotFacts facts;
    for (const Drop& drop : result.drops)
        facts.drops.push_back(drop.ball);
    facts.firstContact = std::max(0, result.firstContact);
    facts.cushionAfterContact = result.cushionAfterContact;
    return facts;
}

// Counts the runout: the player who came to the table first after the break
// ended the rack (cleared it, or won it by the rules) in that one visit.
struct VisitCount {
    int visit = 0; // visits after the break; the first one may run out
    int runoutBy = -1;
    bool visitClean = true;
    bool newVisit = false;

    void BeforeShot(int side) {
        if (!newVisit)
            return;
        ++visit;
        newVisit = false;
        if (visit == 1)
            runoutBy = side;
    }
    void AfterShot(bool isBreak, bool turnPasses) {
        if (isBreak) {
            newVisit = true; // visits are counted after the break
        } else if (turnPasses) {
            if (visit == 1)
                visitClean = false;
            newVisit = true;
        }
    }
    bool RunOut() const { return visit == 1 && visitClean && runoutBy >= 0; }
};

void CountShot(SelfPlayFigures& f, const Decision& d, const ShotResult& result, bool legalPot, bool foul) {
    ++f.shots;
    f.pottingShots += legalPot ? 1 : 0;
    f.fouls += foul ? 1 : 0;
    f.safeties += d.safety ? 1 : 0;
    f.cueFouls +=
        std::any_of(result.drops.begin(), result.drops.end(), [](const Drop& drop) { return drop.ball == 0; })
            ? 1
            : 0;
}

// Plays one rack of the points game from the break to the last ball (or a
// cap of shots, for a player that never pots); returns the two players'
// points.
std::array<int, 2> PlayPointsRack(const std::array<Side, 2>& sides, int breaker, std::mt19937_64& random,
                                  const SelfPlayOptions& options) {
    TableState table = RackedTable();
    double aim = kRackAimAngle;
    bool cueInHand = false;
    int shooter = breaker;
    std::array<int, 2> points{0, 0};
    VisitCount visits;
    // Player A is the breaker.
    const auto tell = [&] {
        if (!options.onState)
            return;
        SelfPlayState state;
        state.turn.shooterA = shooter == breaker;
        state.table = table;
        state.cueInHand = cueInHand;
        state.points = {points[static_cast<size_t>(breaker)], points[static_cast<size_t>(1 - breaker)]};
        options.onState(state);
    };
    for (int shot = 0; shot <= options.shotCap && ObjectBallsLeft(table) > 0; ++shot) {
        const bool isBreak = shot == 0;
        tell();
        visits.BeforeShot(shooter);
        const Side& side = sides[static_cast<size_t>(shooter)];
        SearchInput input{table, aim, cueInHand};
        input.tableKind = options.table;
        const Decision d = TimedDecision(side, input, random(), isBreak);
        if (d.place) {
            table.x[0] = static_cast<double>(d.placeX) - 13;
            table.y[0] = static_cast<double>(d.placeY) - 13;
        }
        aim = AimAfter(aim, d.aim);
        const ShotResult result =
            SimulateShotOn(options.table, table, StrokeAngleOf(aim), SpeedOfPower(d.power), d.tip);
        bool potted = false, foul = false;
        int& score = points[static_cast<size_t>(shooter)];
        for (const Drop& drop : result.drops) {
            if (drop.ball == 0) {
                foul = true;
                score = score <= 0 ? 0 : score - 1;
            } else {
                potted = true;
                ++score;
            }
        }
        if (!isBreak)
            CountShot(*side.figures, d, result, potted, foul);
        aim = AimAfterShot(aim, d.aim, foul);
        cueInHand = foul;
        // A shooter who potted an object ball without fouling stays.
        const bool turnPasses = !potted || foul;
        if (turnPasses)
            shooter = 1 - shooter;
        visits.AfterShot(isBreak, turnPasses);
        if (options.fouls && !cueInHand) {
            // The next shot, whoever plays it, starts with the cue ball in hand.
            table.x[0] = table.y[0] = -10000;
            cueInHand = true;
        }
    }
    if (ObjectBallsLeft(table) > 0)
        tell(); // left undecided
    if (visits.RunOut() && ObjectBallsLeft(table) == 0)
        ++sides[static_cast<size_t>(visits.runoutBy)].figures->runouts;
    return points;
}

// A match of eight-ball or nine-ball that goes on from rack to rack.
struct MatchInPlay {
    TurnState turn;
    TableState table;
    bool goesOn = false; // the next rack continues this match
};

// Plays one rack of eight-ball or nine-ball by the game's rules, `breaker`
// being the side that breaks it; returns the balls each side potted legally
// and the rack's winner (-1 when the cap of shots ended it undecided).
struct RackResult {
    std::array<int, 2> points{0, 0};
    int winner = -1;
};
RackResult PlayRulesRack(const std::array<Side, 2>& sides, int breaker, std::mt19937_64& random,
                         const SelfPlayOptions& options, MatchInPlay& match) {
    TurnState& turn = match.turn;
    TableState& table = match.table;
    if (match.goesOn)
        StartNextRack(turn, table);
    else
        StartMatchRules(turn, table, options.game, options.raceTo, static_cast<uint32_t>(random()));
    match.goesOn = false;
    double aim = kRackAimAngle;
    RackResult rack;
    VisitCount visits;
    const auto tell = [&] {
        if (!options.onState)
            return;
        SelfPlayState state;
        state.turn = turn;
        state.table = table;
        state.cueInHand = turn.rules.InHand != BallInHand::None;
        options.onState(state);
    };
    for (int shot = 0; shot <= options.shotCap; ++shot) {
        const size_t at = SideAtTable(turn, breaker);
        const Side& side = sides[at];
        SearchInput input{table, aim, turn.rules.InHand != BallInHand::None};
        input.behindHeadString = turn.rules.InHand == BallInHand::BehindHeadString;
        input.tableKind = options.table;
        input.turn = turn;
        tell();
        if (turn.rules.Push == PushOut::Choosing) {
            ChooseAfterPushOut(turn, ShootAfterPushOut(input, side.level));
            continue;
        }
        const bool isBreak = turn.rules.BreakShot;
        visits.BeforeShot(static_cast<int>(at));
        const Decision d = TimedDecision(side, input, random(), isBreak);
        if (d.place) {
            table.x[0] = static_cast<double>(d.placeX) - 13;
            table.y[0] = static_cast<double>(d.placeY) - 13;
        }
        if (d.pushOut && turn.rules.Push == PushOut::Available) {
            turn.rules.Push = PushOut::Declared;
            tell(); // the push-out said, the stroke not yet played
        }
        const BallSet before = BallsOnTable(table);
        aim = AimAfter(aim, d.aim);
        const ShotResult result =
            SimulateShotOn(options.table, table, StrokeAngleOf(aim), SpeedOfPower(d.power), d.tip);
        const ShotOutcome outcome = PlayRules(turn, before, table, FactsOf(result));
        const bool foul = outcome.foul != Foul::None;
        rack.points[at] += std::popcount(static_cast<unsigned>(outcome.legalPots));
        if (!isBreak)
            CountShot(*side.figures, d, result, outcome.legalPots != 0 && !foul, foul);
        aim = AimAfterShot(aim, d.aim, !BallIsOnTable(table, 0));
        if (outcome.rackEnd != RackEnd::None) {
            rack.winner = static_cast<int>(outcome.shooterWinsRack ? at : 1 - at);
            if (outcome.shooterWinsRack && !isBreak && visits.RunOut())
                ++sides[at].figures->runouts;
            match.goesOn = !outcome.matchOver;
            return rack;
        }
        visits.AfterShot(isBreak, !outcome.shooterStays);
        if (options.fouls && turn.rules.InHand == BallInHand::None) {
            // The next shot starts with the cue ball in hand.
            table.x[0] = table.y[0] = -10000;
            turn.rules.InHand = BallInHand::Anywhere;
        }
    }
    tell(); // left undecided: the next rack starts a match afresh
    return rack;
}

RackResult PlayRack(const std::array<Side, 2>& sides, int breaker, std::mt19937_64& random,
                    const SelfPlayOptions& options, MatchInPlay& match) {
    if (options.game != GameKind::Points)
        return PlayRulesRack(sides, breaker, random, options, match);
    RackResult rack;
    rack.points = PlayPointsRack(sides, breaker, random, options);
    if (rack.points[0] != rack.points[1])
        rack.winner = rack.points[0] > rack.points[1] ? 0 : 1;
    return rack;
}

} // namespace

SelfPlayFigures PlayRacks(Level level, int racks, uint64_t seed, const Decider& decide,
                          SelfPlayOptions options) {
    SelfPlayFigures figures;
    std::mt19937_64 random(seed);
    const std::array<Side, 2> sides = {Side{level, &decide, &figures}, Side{level, &decide, &figures}};
    MatchInPlay match;
    for (int rack = 0; rack < racks; ++rack) {
        ++figures.racks;
        PlayRack(sides, rack % 2, random, options, match);
    }
    return figures;
}

HeadToHeadFigures PlayHeadToHead(Level level, Level against, int racks, uint64_t seed,
                                 SelfPlayOptions options, const Decider& decideLevel,
                                 const Decider& decideAgainst) {
    HeadToHeadFigures figures;
    std::mt19937_64 random(seed);
    const std::array<Side, 2> sides = {Side{level, &decideLevel, &figures.level},
                                       Side{against, &decideAgainst, &figures.against}};
    MatchInPlay match;
    for (int rack = 0; rack < racks; ++rack) {
        ++figures.racks;
        ++figures.level.racks;
        ++figures.against.racks;
        const RackResult result = PlayRack(sides, rack % 2, random, options, match);
        figures.pointsFor += result.points[0];
        figures.pointsAgainst += result.points[1];
        if (result.winner == 0)
            ++figures.won;
        else if (result.winner == 1)
            ++figures.lost;
        else
            ++figures.drawn;
    }
    return figures;
}

namespace {

const char* ShortTableName(TableKind table) {
    return table == TableKind::Real ? "真实" : "经典";
}

} // namespace

std::string FiguresLine(Level level, const SelfPlayFigures& f, const SelfPlayOptions& options) {
    char line[512];
    const double share = f.shots ? static_cast<double>(f.pottingShots) / f.shots : 0;
    std::snprintf(
        line, sizeof line,
        "level=%s table=%s game=%s racks=%d shots=%d pot_share=%.2f cue_fouls=%d fouls=%d safeties=%d "
        "runouts=%d mean_decision_ms=%.0f max_decision_ms=%.0f decisions=%d ball_in_hand=%d "
        "max_ball_in_hand_ms=%.0f max_break_ms=%.0f",
        kComputerLevelNames[static_cast<int>(level)], ShortTableName(options.table),
        kGameNames[static_cast<int>(options.game)], f.racks, f.shots, share, f.cueFouls, f.fouls, f.safeties,
        f.runouts, f.meanDecisionMs, f.maxDecisionMs, f.decisions, f.ballInHandDecisions, f.maxBallInHandMs,
        f.maxBreakMs);
    return line;
}

std::string HeadToHeadLine(Level level, Level against, const HeadToHeadFigures& f,
                           const SelfPlayOptions& options) {
    char line[320];
    std::snprintf(line, sizeof line,
                  "level=%s against=%s table=%s game=%s racks=%d won=%d lost=%d drawn=%d points=%d-%d",
                  kComputerLevelNames[static_cast<int>(level)],
                  kComputerLevelNames[static_cast<int>(against)], ShortTableName(options.table),
                  kGameNames[static_cast<int>(options.game)], f.racks, f.won, f.lost, f.drawn, f.pointsFor,
                  f.pointsAgainst);
    return line;
}

} // namespace pool::computer
