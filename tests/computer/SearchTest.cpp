// The computer's decisions on hand-made tables, its aim as the arrow keys
// reach it, and its placements by the rules of ball in hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>

#include "computer/Search.h"
#include "computer/SelfPlay.h"
#include "rules/GameRules.h"
#include "rules/Placement.h"
#include "rules/Seats.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "tests/support/FreshMatch.h"
#include "tests/support/RecordingScreen.h"
#include "window/Keyboard.h"

namespace pool::computer {
namespace {

constexpr Level kLevels[] = {Level::Beginner, Level::Intermediate, Level::Advanced, Level::Master};

// Decisions whose outcome a test checks end on the search's step budget
// alone, so they come out the same on a busy machine and under the
// sanitizers.
constexpr double kNoCpuLimit = 1e12;

TableState EmptyTable() {
    TableState t;
    for (int i = 1; i < kBallCount; ++i)
        t.x[i] = t.y[i] = 10000;
    t.atRest.fill(true);
    return t;
}

struct Outcome {
    int pots = 0;
    bool foul = false;
};

// Plays the decision on a copy, as the window would.
Outcome Play(const SearchInput& input, const Decision& d) {
    TableState t = input.table;
    if (d.place) {
        t.x[0] = static_cast<double>(d.placeX) - 13;
        t.y[0] = static_cast<double>(d.placeY) - 13;
    }
    const ShotResult result = SimulateShot(t, d.strokeAngle, SpeedOfPower(d.power));
    Outcome o;
    for (const Drop& drop : result.drops) {
        if (drop.ball == 0)
            o.foul = true;
        else
            ++o.pots;
    }
    return o;
}

void ExpectLegalStroke(const SearchInput& input, const Decision& d) {
    EXPECT_GE(d.power, kMinPower);
    EXPECT_LE(d.power, kMaxPower);
    EXPECT_EQ(d.power % 2, 0);
    EXPECT_EQ(d.strokeAngle, StrokeAngleOf(AimAfter(input.aimAngle, d.aim)));
}

TEST(ComputerSearch, FindsTheOnePotOnHandMadeTables) {
    struct Case {
        const char* name;
        double cueX, cueY;
        std::vector<std::array<double, 2>> balls;
    } cases[] = {
        {"straight into the top-right pocket", 500, 180, {{620, 108}}},
        {"cut into the bottom-left pocket", 300, 150, {{120, 300}}},
        {"into the bottom middle pocket", 200, 150, {{373, 300}}},
        // The direct line to the only ball is blocked by a wall of balls:
        // only a shot off a cushion pots it.
        {"off one cushion",
         150,
         200,
         {{660, 60}, {400, 120}, {400, 146}, {400, 172}, {400, 198}, {400, 224}, {400, 250}, {400, 276}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchInput input{EmptyTable(), 1.0, false};
        input.cpuLimitMs = kNoCpuLimit;
        input.table.x[0] = c.cueX;
        input.table.y[0] = c.cueY;
        for (size_t k = 0; k < c.balls.size(); ++k) {
            input.table.x[k + 1] = c.balls[k][0];
            input.table.y[k + 1] = c.balls[k][1];
        }
        const Decision d = Decide(input, Level::Master, 1);
        ExpectLegalStroke(input, d);
        const Outcome o = Play(input, d);
        EXPECT_GE(o.pots, 1);
        EXPECT_FALSE(o.foul);
        EXPECT_EQ(d.expectedPots, o.pots);
    }
}

// Whether the cue ball meets a cushion before any ball. A cue ball frozen to
// a cushion touches it in the stroke's first two steps; those do not count.
bool CushionFirst(const ShotEvents& events) {
    int rebound = -1, contact = -1;
    for (const ShotEvents::Rebound& r : events.rebounds)
        if (r.ball == 0 && r.step >= 2 && rebound < 0)
            rebound = r.step;
    for (const ShotEvents::Contact& c : events.contacts)
        if ((c.ballA == 0 || c.ballB == 0) && contact < 0)
            contact = c.step;
    return rebound >= 0 && (contact < 0 || rebound < contact);
}

TEST(ComputerSearch, PotsOffACushionWhenEveryDirectStrokeFailsOnTheTable) {
    // The cue ball frozen to the left cushion by the top-left pocket, one
    // object ball on an open table: the straight lines to its ghost balls are
    // clear, but a frozen cue ball leaves its cushion slowed and shifted and
    // no stroke near them pots on the table. A stroke that meets a cushion
    // first does.
    SearchInput input{EmptyTable(), 1.0, false};
    input.cpuLimitMs = kNoCpuLimit;
    input.table.x[0] = 36;
    input.table.y[0] = 42.25;
    input.table.x[1] = 212;
    input.table.y[1] = 98;
    // Every stroke near the ghost-ball line to each pocket, at every
    // strength: none pots without a cushion first.
    constexpr double kPockets[6][2] = {{28, 28}, {718, 28}, {28, 360}, {718, 360}, {373, 22}, {373, 366}};
    for (const auto& pocket : kPockets) {
        const double bx = input.table.x[1], by = input.table.y[1];
        const double d = std::hypot(pocket[0] - bx, pocket[1] - by);
        const double gx = bx - 26 * (pocket[0] - bx) / d, gy = by - 26 * (pocket[1] - by) / d;
        const double ghost =
            std::atan2(-(gy - input.table.y[0]), gx - input.table.x[0]) * 180 / 3.14159265358979;
        for (int offset = -20; offset <= 20; ++offset)
            for (int power = 10; power <= kMaxPower; power += 16) {
                TableState t = input.table;
                ShotEvents events;
                const ShotResult result = SimulateShot(t, ghost + offset * 0.2, SpeedOfPower(power), &events);
                const bool pots = std::any_of(result.drops.begin(), result.drops.end(),
                                              [](const Drop& drop) { return drop.ball == 1; });
                const bool foul = std::any_of(result.drops.begin(), result.drops.end(),
                                              [](const Drop& drop) { return drop.ball == 0; });
                if (pots && !foul) {
                    ASSERT_TRUE(CushionFirst(events)) << ghost + offset * 0.2 << " at " << power;
                }
            }
    }
    for (Level level : {Level::Advanced, Level::Master}) {
        SCOPED_TRACE(kComputerLevelNames[static_cast<int>(level)]);
        const Decision d = Decide(input, level, 1);
        ExpectLegalStroke(input, d);
        // 高级 chooses it too, though its hand may miss it.
        EXPECT_EQ(d.expectedPots, 1);
        EXPECT_FALSE(d.expectedFoul);
        if (level != Level::Master)
            continue;
        TableState t = input.table;
        ShotEvents events;
        const ShotResult result = SimulateShot(t, d.strokeAngle, SpeedOfPower(d.power), &events);
        ASSERT_EQ(result.drops.size(), 1u);
        EXPECT_EQ(result.drops[0].ball, 1);
        EXPECT_TRUE(CushionFirst(events));
    }
}

TEST(ComputerSearch, StillStrikesWhenItMayNotThinkAtAll) {
    SearchInput input{RackedTable(), kRackAimAngle, false};
    const std::atomic<bool> cancelled{true};
    for (Level level : kLevels) {
        const Decision d = Decide(input, level, 3, &cancelled);
        ExpectLegalStroke(input, d);
    }
}

TEST(ComputerSearch, PlacesTheCueBallWhereTheRulesAllowAndTheGameAccepts) {
    test::RecordingScreen screen;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> across(40, 700), down(40, 345);
    for (int table = 0; table < 6; ++table) {
        test::RackFreshMatch();
        SearchInput input{RackedTable(), game.AimAngle, true};
        input.table.x[0] = input.table.y[0] = -10000;
        for (int i = 1; i < kBallCount; ++i) {
            if (i > 3 + 2 * table) {
                input.table.x[i] = input.table.y[i] = 10000;
            } else {
                input.table.x[i] = across(random);
                input.table.y[i] = down(random);
            }
        }
        // Every other table after a foul on an eight-ball or nine-ball break:
        // behind the head string.
        input.behindHeadString = table % 2 == 1;
        const Decision d = Decide(input, static_cast<Level>(table % kComputerLevels), 9);
        ASSERT_TRUE(d.place);
        EXPECT_TRUE(PlacementAllowed(input, d.placeX, d.placeY));
        if (input.behindHeadString) {
            EXPECT_LE(d.placeX, kHeadStringX);
        }
        // The game's own rule takes it without a word.
        TableToGame(input.table, game);
        game.CueInHand = true;
        game.Rules.InHand = input.behindHeadString ? BallInHand::BehindHeadString : BallInHand::None;
        PlaceCueBall(d.placeX, d.placeY);
        EXPECT_FALSE(game.CueInHand);
        EXPECT_TRUE(screen.messages.empty());
        ExpectLegalStroke(input, d);
    }
}

TEST(ComputerAim, PlansReachTheTargetBitForBitAsTheArrowKeysTurn) {
    test::RecordingScreen screen;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> degrees(0, 360);
    for (int k = 0; k < 40; ++k) {
        test::RackFreshMatch();
        // Somewhere the keys have left the aim, negative angles included.
        const int start = static_cast<int>(random() % 200) - 100;
        for (int s = 0; s < std::abs(start); ++s)
            KeyDown(start < 0 ? kKeyUp : kKeyLeft);
        const double target = degrees(random);
        const AimPlan plan = PlanToward(game.AimAngle, target);
        const double expected = StrokeAngleOf(AimAfter(game.AimAngle, plan));
        for (int s = 0; s < std::abs(plan.coarseSteps); ++s)
            KeyDown(plan.coarseSteps > 0 ? kKeyDown : kKeyUp);
        for (int s = 0; s < std::abs(plan.fineSteps); ++s)
            KeyDown(plan.fineSteps > 0 ? kKeyRight : kKeyLeft);
        EXPECT_EQ(game.BallAngle[0], expected);
        double gap = std::fmod(std::fabs(expected - target), 360.0);
        gap = std::min(gap, 360 - gap);
        EXPECT_LE(gap, 0.1 + 1e-9) << target;
    }
}

TEST(ComputerSeats, NamesCarryTheLevelAndTheComputerHoldsOnlyItsTurn) {
    EXPECT_EQ(LevelOfName("电脑大师"), Level::Master);
    EXPECT_EQ(LevelOfName("电脑高级"), Level::Advanced);
    EXPECT_EQ(LevelOfName("电脑初级"), Level::Beginner);
    EXPECT_FALSE(LevelOfName("晨光灰鹦鹉"));
    EXPECT_EQ(LevelFromText("中级"), Level::Intermediate);
    EXPECT_EQ(LevelFromText("大师"), Level::Master);
    GameState state;
    state.GameActive = true;
    state.PlayerBName = "电脑中级";
    state.Shooter = "A";
    EXPECT_FALSE(ComputerAtTable(state));
    state.Shooter = "B";
    EXPECT_TRUE(ComputerAtTable(state));
    state.PlayerBName = "乙";
    EXPECT_FALSE(ComputerAtTable(state));
}

TEST(SelfPlay, PrintsItsFiguresInTheToolsOneLineForm) {
    SelfPlayFigures f;
    f.racks = 10, f.shots = 160, f.pottingShots = 158, f.cueFouls = 0, f.runouts = 9;
    f.meanDecisionMs = 40.2, f.maxDecisionMs = 250;
    f.decisions = 170, f.ballInHandDecisions = 2, f.maxBallInHandMs = 120.4, f.maxBreakMs = 99.6;
    f.fouls = 3, f.safeties = 4;
    EXPECT_EQ(
        FiguresLine(Level::Advanced, f),
        "level=高级 table=经典 game=积分赛 racks=10 shots=160 pot_share=0.99 cue_fouls=0 fouls=3 safeties=4 "
        "runouts=9 mean_decision_ms=40 max_decision_ms=250 decisions=170 ball_in_hand=2 "
        "max_ball_in_hand_ms=120 max_break_ms=100");
    HeadToHeadFigures h;
    h.racks = 40, h.won = 33, h.lost = 6, h.drawn = 1, h.pointsFor = 412, h.pointsAgainst = 188;
    SelfPlayOptions nineOnReal;
    nineOnReal.table = TableKind::Real;
    nineOnReal.game = GameKind::NineBall;
    EXPECT_EQ(HeadToHeadLine(Level::Advanced, Level::Intermediate, h, nineOnReal),
              "level=高级 against=中级 table=真实 game=九球 racks=40 won=33 lost=6 drawn=1 points=412-188");
}

TEST(SelfPlay, ARackWithAStandInThatAlwaysMissesPassesTheTurnAndStops) {
    // A decider that taps the cue ball: no pots, no runout, the rack ends at
    // the safety cap instead of running forever.
    const Decider tap = [](const SearchInput&, uint64_t) {
        Decision d;
        d.power = kMinPower;
        return d;
    };
    const SelfPlayFigures f = PlayRacks(Level::Master, 1, 1, tap);
    EXPECT_EQ(f.racks, 1);
    EXPECT_EQ(f.runouts, 0);
    EXPECT_EQ(f.pottingShots, 0);
    EXPECT_GT(f.shots, 0);
    // The stand-in's break is timed with the other decisions.
    EXPECT_EQ(f.decisions, f.shots + 1);
}

TEST(SelfPlay, HeadToHeadScoresRacksByTheGamesRulesWithAlternatingBreaks) {
    // 大师 against a player who only taps the cue ball: whoever breaks, 大师
    // takes every point of both racks but what its own fouls cost.
    const Decider tap = [](const SearchInput&, uint64_t) {
        Decision d;
        d.power = kMinPower;
        return d;
    };
    const HeadToHeadFigures f = PlayHeadToHead(Level::Master, Level::Beginner, 2, 4, {}, {}, tap);
    EXPECT_EQ(f.racks, 2);
    EXPECT_EQ(f.won, 2);
    EXPECT_EQ(f.lost + f.drawn, 0);
    EXPECT_EQ(f.pointsAgainst, 0);
    EXPECT_EQ(f.pointsFor, 30 - f.level.cueFouls);
    EXPECT_EQ(f.against.pottingShots, 0);
    // The tapper broke the second rack: its one break and its taps.
    EXPECT_EQ(f.against.decisions, f.against.shots + 1);
    EXPECT_EQ(f.level.decisions, f.level.shots + 1);
}

TEST(SelfPlay, WithFoulsEveryShotAfterTheBreakStartsWithTheCueBallInHand) {
    // 初级 itself, which pots now and then and so stays at the table: its
    // next shot is from hand too.
    SelfPlayOptions options;
    options.fouls = true;
    int inHand = 0;
    const Decider fromHand = [&](const SearchInput& input, uint64_t seed) {
        inHand += input.cueInHand ? 1 : 0;
        return Decide(input, Level::Beginner, seed);
    };
    const SelfPlayFigures f = PlayRacks(Level::Beginner, 1, 2, fromHand, options);
    EXPECT_GT(f.pottingShots, 0);
    EXPECT_EQ(f.ballInHandDecisions, f.shots);
    EXPECT_EQ(inHand, f.shots);
}

} // namespace
} // namespace pool::computer
