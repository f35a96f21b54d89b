// The computer under eight-ball's and nine-ball's rules and on the real
// table: it meets only legal balls first, pushes out when nothing else pays,
// and draws the cue ball back when the next ball lies behind it.
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <utility>

#include "computer/Search.h"
#include "computer/SelfPlay.h"
#include "rules/GameRules.h"
#include "rules/Placement.h"
#include "table/TablePhysics.h"

namespace pool::computer {
namespace {

// The search's step budget alone ends these decisions, so they come out the
// same on a busy machine and under the sanitizers.
constexpr double kNoCpuLimit = 1e12;

SearchInput Table(GameKind game, TableKind kind, std::pair<double, double> cue,
                  std::initializer_list<std::pair<int, std::pair<double, double>>> balls) {
    SearchInput input;
    for (int i = 0; i < kBallCount; ++i)
        input.table.x[i] = input.table.y[i] = 10000;
    input.table.atRest.fill(true);
    input.table.x[0] = cue.first;
    input.table.y[0] = cue.second;
    for (const auto& [ball, at] : balls) {
        input.table.x[ball] = at.first;
        input.table.y[ball] = at.second;
    }
    input.aimAngle = 1.0;
    input.tableKind = kind;
    input.turn.game = game;
    input.turn.rules.BreakShot = false;
    input.cpuLimitMs = kNoCpuLimit;
    return input;
}

// The decision played on a copy of the table and judged by the game's rules.
ShotOutcome Judged(const SearchInput& input, const Decision& d, TableState* after = nullptr) {
    TableState t = input.table;
    if (d.place) {
        t.x[0] = static_cast<double>(d.placeX) - 13;
        t.y[0] = static_cast<double>(d.placeY) - 13;
    }
    TurnState turn = input.turn;
    if (d.pushOut)
        turn.rules.Push = PushOut::Declared;
    const BallSet before = BallsOnTable(t);
    const ShotResult result = SimulateShotOn(input.tableKind, t, d.strokeAngle, SpeedOfPower(d.power), d.tip);
    ShotFacts facts;
    for (const Drop& drop : result.drops)
        facts.drops.push_back(drop.ball);
    facts.firstContact = std::max(0, result.firstContact);
    facts.cushionAfterContact = result.cushionAfterContact;
    const ShotOutcome outcome = RulesOf(turn.game).Judge(turn, before, facts);
    if (after)
        *after = t;
    return outcome;
}

TEST(ComputerRules, MeetsOnlyALegalBallFirstThoughAnIllegalPotIsEasier) {
    struct Case {
        const char* name;
        GameKind game;
        std::initializer_list<std::pair<int, std::pair<double, double>>> balls;
        BallSet legal;
    };
    // A straight pot into the top middle pocket waits for a ball the
    // shooter may not hit first; a fair cut of a legal ball to the bottom
    // left corner is there too.
    const Case cases[] = {
        {"eight-ball, solids",
         GameKind::EightBall,
         {{9, {373, 60}}, {3, {150, 300}}, {12, {600, 250}}},
         kSolids},
        {"nine-ball, the 2 is on",
         GameKind::NineBall,
         {{5, {373, 60}}, {2, {150, 300}}, {9, {600, 250}}},
         BallBit(2)},
    };
    for (TableKind kind : {TableKind::Classic, TableKind::Real})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (kind == TableKind::Real ? ", real table" : ", classic table"));
            SearchInput input = Table(c.game, kind, {373, 250}, c.balls);
            input.turn.rules.GroupA = BallGroup::Solids;
            const Decision d = Decide(input, Level::Master, 1);
            TableState after;
            const ShotOutcome o = Judged(input, d, &after);
            EXPECT_EQ(o.foul, Foul::None);
            EXPECT_NE(o.legalPots & c.legal, 0);
            EXPECT_EQ(o.legalPots & ~c.legal & kObjectBalls & ~BallBit(9) & ~BallBit(12), 0);
            EXPECT_GE(d.expectedPots, 1);
            EXPECT_FALSE(d.safety);
        }
}

TEST(ComputerRules, NeverFoulsOnOpenTablesOfEitherGame) {
    std::mt19937 random(23);
    std::uniform_real_distribution<double> across(40, 690), down(40, 340);
    for (GameKind game : {GameKind::EightBall, GameKind::NineBall})
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(static_cast<int>(game) * 10 + k);
            SearchInput input = Table(game, k == 2 ? TableKind::Real : TableKind::Classic, {200, 180}, {});
            for (int ball = 1; ball <= (game == GameKind::NineBall ? 9 : 15); ++ball) {
                // Spread out, not touching: a crowded table is another test.
                for (int tries = 0; tries < 50; ++tries) {
                    const double x = across(random), y = down(random);
                    bool free = true;
                    for (int other = 0; other < ball; ++other)
                        free = free && std::hypot(x - input.table.x[other], y - input.table.y[other]) > 40;
                    if (free) {
                        input.table.x[ball] = x;
                        input.table.y[ball] = y;
                        break;
                    }
                }
            }
            input.turn.rules.GroupA = k == 1 ? BallGroup::Stripes : BallGroup::Open;
            const Decision d = Decide(input, Level::Master, 5);
            EXPECT_EQ(Judged(input, d).foul, Foul::None);
        }
}

// Eight-ball after a scratch on the break, with every place of the coarse
// grid behind the head string taken by balls: the computer falls back on a
// fine grid, whose first free places lie off the cloth or in a pocket's
// mouth. What it chooses must be a place the rules take.
TEST(ComputerRules, PlacesTheCueBallOnTheClothWhenBallsCrowdBehindTheHeadString) {
    SearchInput input = Table(GameKind::EightBall, TableKind::Classic, {10000, 10000}, {});
    int ball = 1;
    for (double y : {90.0, 164.0, 238.0, 312.0, 386.0})
        for (double x : {78.0, 128.0, 178.0}) {
            input.table.x[ball] = x;
            input.table.y[ball] = y;
            ++ball;
        }
    input.cueInHand = true;
    input.behindHeadString = true;
    for (Level level : {Level::Beginner, Level::Master}) {
        const Decision d = Decide(input, level, 2);
        ASSERT_TRUE(d.place);
        EXPECT_EQ(CheckPlacementOn(GameKind::EightBall, BallInHand::BehindHeadString, input.table, d.placeX,
                                   d.placeY),
                  PlacementCheck::Allowed)
            << "placed at " << d.placeX << ", " << d.placeY;
    }
}

TEST(ComputerRules, PushesOutInNineBallWhenTheOneHidesBehindAWallOfBalls) {
    // The 2 to the 9 stand across the table between the cue ball and the 1:
    // no pot, and every path to the 1 runs off cushions.
    std::initializer_list<std::pair<int, std::pair<double, double>>> wall = {
        {2, {260, 36}},  {3, {260, 76}},  {4, {260, 116}}, {5, {260, 156}}, {6, {260, 196}},
        {7, {260, 236}}, {8, {260, 276}}, {9, {260, 316}}, {1, {600, 180}}};
    SearchInput input = Table(GameKind::NineBall, TableKind::Classic, {80, 180}, wall);
    input.turn.rules.Push = PushOut::Available;
    const Decision d = Decide(input, Level::Master, 1);
    EXPECT_TRUE(d.pushOut);
    EXPECT_TRUE(Judged(input, d).pushOut);
    EXPECT_EQ(Judged(input, d).foul, Foul::None);

    // After the push-out the opponent shoots at a straight short pot and
    // hands the table back when the 1 hides.
    SearchInput choosing = input;
    choosing.turn.rules.Push = PushOut::Choosing;
    EXPECT_FALSE(ShootAfterPushOut(choosing, Level::Master));
    SearchInput open =
        Table(GameKind::NineBall, TableKind::Classic, {373, 250}, {{1, {373, 120}}, {9, {600, 300}}});
    open.turn.rules.Push = PushOut::Choosing;
    EXPECT_TRUE(ShootAfterPushOut(open, Level::Master));
}

TEST(ComputerRealTable, DrawsTheCueBallBackWhenTheNextBallLiesBehindIt) {
    // A straight pot up into the top middle pocket; the next ball, the 2,
    // lies straight below the cue ball. A rolling cue ball follows the 1 to
    // the pocket; a drawn one comes back toward the 2.
    SearchInput input = Table(GameKind::NineBall, TableKind::Real, {373, 200},
                              {{1, {373, 100}}, {2, {373, 310}}, {9, {620, 300}}});
    const Decision d = Decide(input, Level::Master, 1);
    EXPECT_LT(d.tip.height, 0);
    TableState after;
    const ShotOutcome o = Judged(input, d, &after);
    EXPECT_TRUE(HasBall(o.legalPots, 1));
    EXPECT_EQ(o.foul, Foul::None);
    EXPECT_GT(after.y[0], input.table.y[0]);
}

TEST(ComputerRealTable, PotsWithTheCueBallAndTheBallFrozenToCushionsByACorner) {
    // The cue ball frozen to one cushion by the top-left pocket, the only
    // object ball frozen to the other. Strokes that pot it exist, but not
    // where the ghost-ball lines or the lines off one cushion point: balls
    // frozen to a cushion leave it slowed and turned, and many strokes near
    // those lines run long. 大师 finds a pot all the same, and expects it.
    const struct {
        const char* name;
        std::pair<double, double> cue, ball;
    } cases[] = {
        {"cue ball on the left cushion, ball on the top one", {36, 96}, {72, 36}},
        {"further from the corner", {36, 160}, {80, 36}},
        {"cue ball on the top cushion, ball on the left one", {96, 36}, {36, 72}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchInput input = Table(GameKind::Points, TableKind::Real, c.cue, {{1, c.ball}});
        const Decision d = Decide(input, Level::Master, 1);
        EXPECT_EQ(d.expectedPots, 1);
        EXPECT_FALSE(d.expectedFoul);
        const ShotOutcome o = Judged(input, d);
        EXPECT_TRUE(HasBall(o.legalPots, 1));
        EXPECT_EQ(o.foul, Foul::None);
    }
}

TEST(SelfPlay, NineBallByTheRulesCountsEveryFoulAndTheThirdLosesTheRack) {
    // A player who never touches a ball fouls every stroke; 大师 wins each
    // rack, by the 9 or by the third foul in a row.
    const Decider miss = [](const SearchInput&, uint64_t) {
        Decision d;
        d.power = kMinPower;
        d.strokeAngle = 180;
        return d;
    };
    SelfPlayOptions options;
    options.game = GameKind::NineBall;
    const HeadToHeadFigures f = PlayHeadToHead(Level::Master, Level::Beginner, 2, 3, options, {}, miss);
    EXPECT_EQ(f.won, 2);
    EXPECT_EQ(f.lost + f.drawn, 0);
    EXPECT_EQ(f.against.fouls, f.against.shots);
    EXPECT_GT(f.against.fouls, 0);
    EXPECT_LE(f.level.fouls, 1);
}

} // namespace
} // namespace pool::computer
