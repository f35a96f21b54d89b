// The physics on a table state of its own against the drawn shot and against
// the step phases on the match with the full pair table: the same shot must
// end bit for bit the same, drops included.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "rules/Shot.h"
#include "table/Collisions.h"
#include "table/GameState.h"
#include "table/Physics.h"
#include "tests/support/FreshMatch.h"
#include "tests/support/RecordingScreen.h"

namespace pool {
namespace {

// The drawn game's step phases, run on the match with the full pair table of
// all 120 pairs sorted: the reference the close-pair physics must agree with.
ShotResult ReferenceShot(GameState& state, double angle, double speed) {
    const GameState saved = game;
    game = state;
    game.BallAngle[0] = angle;
    game.BallSpeed[0] = speed;
    BeginShot();
    ShotResult result;
    while (AnyBallRolling()) {
        const GameState before = game;
        ApplyCushions();
        MoveBalls();
        ResolveCollisions();
        // PotBalls scores through ScorePot; its drops are read off the positions.
        const std::array<double, kBallCount> xs = game.BallX;
        PotBalls();
        for (int i = 0; i < kBallCount; ++i)
            if (game.BallX[i] != xs[i])
                result.drops.push_back({i, result.steps, PocketId::TopLeft});
        for (int i = 0; i < kBallCount; ++i)
            if (game.BallAtRest[i] == "No")
                game.BallSpriteX[i] =
                    static_cast<int16_t>(game.BallSpriteX[i] > 181 ? 0 : game.BallSpriteX[i] + 26);
        ++result.steps;
    }
    state = game;
    game = saved;
    return result;
}

struct Stroke {
    double angle, speed;
};

class PhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override { test::RackFreshMatch(); }

    // Plays the stroke three ways from `start`: drawn, simulated, and by the
    // reference phases; all three must end on the same bits.
    void ExpectAllAgree(const GameState& start, Stroke stroke) {
        SCOPED_TRACE(testing::Message() << "angle " << stroke.angle << " speed " << stroke.speed);
        TableState simulated = TableFromGame(start);
        const ShotResult sim = SimulateShot(simulated, stroke.angle, stroke.speed);

        GameState reference = start;
        const ShotResult ref = ReferenceShot(reference, stroke.angle, stroke.speed);

        game = start;
        game.BallAngle[0] = stroke.angle;
        game.BallSpeed[0] = stroke.speed;
        const ShotResult drawn = PlayShot();

        EXPECT_EQ(TableFromGame(game), simulated);
        EXPECT_EQ(TableFromGame(reference), simulated);
        EXPECT_EQ(drawn.drops, sim.drops);
        EXPECT_EQ(drawn.steps, sim.steps);
        EXPECT_EQ(ref.steps, sim.steps);
        ASSERT_EQ(ref.drops.size(), sim.drops.size());
        for (size_t k = 0; k < ref.drops.size(); ++k) {
            EXPECT_EQ(ref.drops[k].ball, sim.drops[k].ball);
            EXPECT_EQ(ref.drops[k].step, sim.drops[k].step);
        }
    }
    test::RecordingScreen screen;
};

TEST_F(PhysicsTest, BreaksFromTheRackAgreeDrawnSimulatedAndByTheFullPairTable) {
    const GameState rack = game;
    // The golden break first, then a fan of breaks at other angles and strengths.
    std::vector<Stroke> strokes = {{0x1.999999999999ap-1, 15}};
    for (int k = 0; k < 23; ++k)
        strokes.push_back({-6 + 0.5 * k, 15 - 0.5 * (k % 5)});
    for (const Stroke& stroke : strokes)
        ExpectAllAgree(rack, stroke);
}

TEST_F(PhysicsTest, RandomTablesAgreeDrawnSimulatedAndByTheFullPairTable) {
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> across(40, 700), down(40, 345), angle(0, 360), speed(0.5, 15);
    for (int table = 0; table < 40; ++table) {
        GameState start = game;
        // Balls scattered without overlapping; a few left parked in pockets.
        for (int i = 0; i < kBallCount; ++i) {
            if (i > 0 && table % 3 == 0 && i % 5 == 0) {
                start.BallX[i] = start.BallY[i] = 10000;
                continue;
            }
            for (int attempt = 0; attempt < 1000; ++attempt) {
                start.BallX[i] = across(random);
                start.BallY[i] = down(random);
                bool clear = true;
                for (int j = 0; j < i; ++j) {
                    const double dx = start.BallX[i] - start.BallX[j], dy = start.BallY[i] - start.BallY[j];
                    clear = clear && dx * dx + dy * dy >= 27 * 27;
                }
                if (clear)
                    break;
            }
        }
        ExpectAllAgree(start, {angle(random), speed(random)});
    }
}

// Only pairs closer than a diameter act, and the physics sorts only those. That
// is sound only if the exchange sort puts the close pairs in the same order
// whether or not the far ones are among them: checked here on every array of
// up to seven distances from five values (three close, two far), ties included.
TEST(ExchangeSort, OrdersTheClosePairsAlikeWithOrWithoutTheFarOnes) {
    constexpr double kValues[] = {3, 7, 7.5, 26, 40};
    int arrays = 0;
    for (int n = 1; n <= 7; ++n) {
        std::vector<int> digits(n, 0);
        while (true) {
            PairCount = n;
            std::vector<std::pair<int, double>> close;
            for (int k = 0; k < n; ++k) {
                PairBallA[k + 1] = k;
                PairBallB[k + 1] = 0;
                PairDistance[k + 1] = kValues[digits[k]];
                if (PairDistance[k + 1] < kBallDiameter)
                    close.push_back({k, PairDistance[k + 1]});
            }
            SortPairTable();
            std::vector<int> fullOrder;
            for (int k = 1; k <= n; ++k)
                if (PairDistance[k] < kBallDiameter)
                    fullOrder.push_back(static_cast<int>(PairBallA[k]));
            // The same exchange sort on the close pairs alone.
            for (size_t a = 0; a + 1 < close.size(); ++a)
                for (size_t b = a + 1; b < close.size(); ++b)
                    if (close[b].second < close[a].second)
                        std::swap(close[a], close[b]);
            std::vector<int> closeOrder;
            for (const auto& [index, distance] : close)
                closeOrder.push_back(index);
            ASSERT_EQ(fullOrder, closeOrder);
            ++arrays;
            int k = 0;
            while (k < n && ++digits[k] == 5)
                digits[k++] = 0;
            if (k == n)
                break;
        }
    }
    EXPECT_EQ(arrays, 5 + 25 + 125 + 625 + 3125 + 15625 + 78125);
}

TEST(TableState, RoundTripsThroughTheMatchAndKeepsUnsetRestFlags) {
    GameState state;
    state.BallX[3] = 100.25;
    state.BallVY[7] = -1.5;
    state.BallSpriteX[2] = 52;
    state.BallAtRest[5] = "No";
    GameState copy = state;
    TableToGame(TableFromGame(state), copy);
    EXPECT_EQ(copy, state);
}

TEST(SimulateShot, ReportsDropsInStepOrderAndTheCueBallToo) {
    TableState table;
    for (int i = 1; i < kBallCount; ++i)
        table.x[i] = table.y[i] = 10000;
    // The cue ball near the top-left pocket, sent straight into it.
    table.x[0] = 60;
    table.y[0] = 60;
    const ShotResult result = SimulateShot(table, 135, 5);
    ASSERT_EQ(result.drops.size(), 1u);
    EXPECT_EQ(result.drops[0].ball, 0);
    EXPECT_EQ(result.drops[0].pocket, PocketId::TopLeft);
    EXPECT_EQ(table.x[0], -10000); // parked where the pocket parks
    EXPECT_FALSE(AnyBallRolling(table));
}

} // namespace
} // namespace pool
