#include <gtest/gtest.h>

#include <cmath>

#include "table/Collisions.h"
#include "table/GameState.h"

namespace pool {
namespace {

struct BallSetup {
    int ball;
    double x, y, vx, vy, speed;
};

struct BallAfter {
    int ball;
    double x, y, vx, vy, speed;
};

struct CollisionCase {
    const char* name;
    std::vector<BallSetup> before;
    std::vector<BallAfter> after;
};

// Every other ball lies parked far away, at rest, as after a pot.
void ParkEveryBall() {
    game = GameState{};
    for (int i = 0; i < kBallCount; ++i) {
        game.BallX[i] = i % 2 ? 10000 : -10000;
        game.BallY[i] = 5000.0 * i;
    }
}

TEST(CollisionsTest, ResponsesFollowTheGamesRules) {
    const CollisionCase cases[] = {
        {"head-on with overlap",
         {{5, 100, 100, 10, 0, 10}, {3, 120, 100, 0, 0, 0}},
         {{3, 120, 100, 7.7951, -1.7989, 8}, {5, 94, 106, 2.2049, 1.7989, 2.8456}}},
        {"glancing",
         {{5, 100, 100, 10, 0, 10}, {3, 113, 77.5, 0, 0, 0}},
         {{3, 113, 77.5, 4.0036, -6.9261, 8}, {5, 99.9856, 100.0144, 5.9964, 6.9261, 9.1612}}},
        {"both moving",
         {{0, 100, 100, 4, 0, 4}, {1, 124, 100, -2, 0, 2}},
         {{0, 98.6667, 101.3333, -0.64, 0, 0.64}, {1, 124.6667, 100.6667, 2.24, 0, 2.24}}},
        {"straight down is pushed right first",
         {{7, 100, 100, 0, 10, 10}, {2, 100, 120, 0, 0, 0}},
         {{2, 100, 120, -1.7989, 7.7951, 8}, {7, 106, 94, 1.7989, 2.2049, 2.8456}}},
        {"exactly 26 apart",
         {{4, 100, 100, 5, 3, 6}, {9, 110, 124, -2, -1, 3}},
         {{4, 100, 100, 5, 3, 6}, {9, 110, 124, -2, -1, 3}}},
        {"overlapping balls at rest",
         {{6, 10000, 10000, 0, 0, 0}, {11, 10000, 10000, 0, 0, 0}, {12, 10010, 10005, 0, 0, 0}},
         {{6, 10000, 10000, 0, 0, 0}, {11, 10000, 10000, 0, 0, 0}, {12, 10010, 10005, 0, 0, 0}}},
    };
    for (const CollisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParkEveryBall();
        for (const BallSetup& b : c.before) {
            game.BallX[b.ball] = b.x;
            game.BallY[b.ball] = b.y;
            game.BallVX[b.ball] = b.vx;
            game.BallVY[b.ball] = b.vy;
            game.BallSpeed[b.ball] = b.speed;
        }
        ResolveCollisions();
        for (const BallAfter& b : c.after) {
            SCOPED_TRACE(b.ball);
            EXPECT_NEAR(game.BallX[b.ball], b.x, 1e-4);
            EXPECT_NEAR(game.BallY[b.ball], b.y, 1e-4);
            EXPECT_NEAR(game.BallVX[b.ball], b.vx, 1e-4);
            EXPECT_NEAR(game.BallVY[b.ball], b.vy, 1e-4);
            EXPECT_NEAR(game.BallSpeed[b.ball], b.speed, 1e-4);
        }
    }
}

TEST(CollisionsTest, StruckBallAlwaysGetsEightTenthsOfTheStrikersSpeed) {
    // After cushion rebounds a striker's BallSpeed is larger than its
    // velocity; the struck ball's speed still comes from BallSpeed, and its
    // velocity has exactly that length.
    ParkEveryBall();
    game.BallX[1] = 200, game.BallY[1] = 200, game.BallVX[1] = 3.2, game.BallVY[1] = 1, game.BallSpeed[1] = 9;
    game.BallX[2] = 220, game.BallY[2] = 210;
    ResolveCollisions();
    EXPECT_DOUBLE_EQ(game.BallSpeed[2], 7.2);
    EXPECT_NEAR(std::hypot(game.BallVX[2], game.BallVY[2]), 7.2, 1e-12);
    EXPECT_DOUBLE_EQ(game.BallSpeed[1], std::hypot(game.BallVX[1], game.BallVY[1]));
}

TEST(CollisionsTest, AllPairsAreEnteredAndSortedNearestFirst) {
    ParkEveryBall();
    game.BallX[14] = 300, game.BallY[14] = 300;
    game.BallX[15] = 310, game.BallY[15] = 300;
    ResolveCollisions();
    EXPECT_EQ(PairCount, 120);
    EXPECT_EQ(PairBallA[1], 14);
    EXPECT_EQ(PairBallB[1], 15);
    EXPECT_EQ(PairDistance[1], 10);
    for (int k = 2; k <= PairCount; ++k)
        EXPECT_LE(PairDistance[k - 1], PairDistance[k]) << k;
}

TEST(CollisionsTest, ExchangeSortFixesTheOrderOfEqualDistances) {
    struct SortCase {
        double distances[3];
        double order[3]; // the entries, by their place in building order
    } cases[] = {
        {{10, 10, 5}, {3, 2, 1}}, // the equal pair changes places: not a stable sort
        {{20, 10, 10}, {2, 3, 1}},
    };
    for (const SortCase& c : cases) {
        PairCount = 3;
        for (int k = 1; k <= 3; ++k) {
            PairBallA[k] = k;
            PairBallB[k] = k + 10;
            PairDistance[k] = c.distances[k - 1];
        }
        SortPairTable();
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(PairBallA[k], c.order[k - 1]) << k;
            EXPECT_EQ(PairBallB[k], c.order[k - 1] + 10) << k;
        }
    }
}

TEST(CollisionsTest, DistanceIsTakenOncePerCall) {
    // Balls 1 and 2 overlap by 6, balls 2 and 3 by 2. The 1-2 pair moves
    // ball 2 before the 2-3 pair is processed; that pair still shares out the
    // overlap of its first distance, 24, not of the new one.
    ParkEveryBall();
    game.BallX[1] = 100, game.BallY[1] = 100, game.BallVX[1] = 10, game.BallSpeed[1] = 10;
    game.BallX[2] = 120, game.BallY[2] = 100, game.BallVX[2] = -2, game.BallSpeed[2] = 2;
    game.BallX[3] = 144, game.BallY[3] = 100, game.BallVX[3] = -4, game.BallSpeed[3] = 4;
    ResolveCollisions();
    // Pair 1-2: ball 2 goes right by 1 and down by 1, then mixes to 6.08.
    // Pair 2-3: overlap 2 shared 6.08 : 4, ball 2 back to the left.
    const double speed2 = 0.8 * (0.8 * 10 + 0.2 * -2);
    const double share2 = 2 * speed2 / (speed2 + 4), share3 = 2 * 4 / (speed2 + 4);
    EXPECT_DOUBLE_EQ(game.BallX[2], 121 - share2);
    EXPECT_DOUBLE_EQ(game.BallY[2], 101 + share2);
    EXPECT_DOUBLE_EQ(game.BallX[3], 144 + share3);
    EXPECT_DOUBLE_EQ(game.BallY[3], 100 + share3);
}

} // namespace
} // namespace pool
