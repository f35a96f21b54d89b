/*
 * Checks what StartRound leaves behind in the shared globals game and desk: ball places, sprite
 * cells, scores, shooter, aim settings and status texts. Each test sets the fields that steer the
 * round, calls StartRound and reads the globals back. RoundNo picks the path: 0 opens a match,
 * while 1 with scores filled in leads to a second round whose shooter depends on those scores. The
 * recording screen supplies the random numbers, so start frames can be scripted.
 */
#include <gtest/gtest.h>

#include "assets/DeskPictures.h"
#include "platform/Desk.h"
#include "rules/Rounds.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "tests/support/RecordingScreen.h"

namespace pool {
namespace {

class RackTest : public ::testing::Test {
  protected:
    // Both globals outlive a test, so they are replaced here before the pictures are loaded into
    // the new desk. One test also calls this inside its loop; that does not reset screen.
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
        LoadDeskPictures(desk);
        game.PlayerAName = "蓝色海豚";
        game.PlayerBName = "晨光灰鹦鹉";
    }
    test::RecordingScreen screen;
};

TEST_F(RackTest, PlacesColoursAndDrawsEveryBall) {
    StartRound();
    // Top-left corners after ToPixel, in ball order. Halves go to the even pixel: 194.5 gives 194
    // for ball 0, but 181.5 gives 182 for ball 2.
    const std::pair<double, double> drawn[16] = {
        {120, 194}, {500, 194}, {523, 182}, {523, 208}, {545, 168}, {545, 194}, {545, 220}, {568, 156},
        {568, 182}, {568, 208}, {568, 234}, {590, 142}, {590, 168}, {590, 194}, {590, 220}, {590, 246}};
    // Each value is a multiple of the 26-pixel cell height, so 52 is the third row of cells.
    const int16_t rows[16] = {0, 52, 26, 78, 52, 104, 130, 78, 26, 52, 104, 130, 78, 130, 104, 26};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(ToPixel(game.BallX[i]), drawn[i].first) << i;
        EXPECT_EQ(ToPixel(game.BallY[i]), drawn[i].second) << i;
        EXPECT_EQ(game.BallSpriteY[i], rows[i]) << i;
        EXPECT_EQ(game.BallAtRest[i], "Yes");
        // The ball's sprite pixel shows at its centre on the table.
        const int cx = ToPixel(game.BallX[i]) + 13, cy = ToPixel(game.BallY[i]) + 13;
        EXPECT_NE(desk.pictures.background.Pixel(cx, cy), desk.pictures.GreenDesk.Pixel(cx, cy)) << i;
    }
    EXPECT_EQ(game.BallX[2], 522.51666);
    EXPECT_EQ(game.BallX[15], 590.0666);
    EXPECT_EQ(game.BallY[0], 194.5);
    EXPECT_EQ(game.BallY[2], 181.5);
    // The cue ball's centre and the apex ball's centre share a row.
    EXPECT_EQ(game.BallY[0] + 13, game.BallY[1] + 13);
    EXPECT_EQ(desk.pictures.deskcopy, desk.pictures.background);
    // Oldsonball cell 0 holds the empty table under the cue ball.
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 26; ++x)
            ASSERT_EQ(desk.pictures.Oldsonball.Pixel(x, y), desk.pictures.GreenDesk.Pixel(120 + x, 194 + y));
}

TEST_F(RackTest, StartFramesAreRandomFromZeroTo156) {
    // r just below 1 gives frame 156, never 182; r = 0 gives 0.
    screen.randoms = {0.0,  0.999999, 0.5,  0.14, 0.15,  0.3,  0.42, 0.43,
                      0.58, 0.71,     0.72, 0.86, 0.857, 0.99, 0.01, 0.6};
    StartRound();
    EXPECT_EQ(game.BallSpriteX[0], 0);
    EXPECT_EQ(game.BallSpriteX[1], 156);
    // Consistent with seven frames 26 pixels apart: 0.5 * 7 = 3.5, whole part 3, and 3 * 26 = 78.
    EXPECT_EQ(game.BallSpriteX[2], 78);
    for (int i = 0; i < 16; ++i) {
        EXPECT_GE(game.BallSpriteX[i], 0);
        EXPECT_LE(game.BallSpriteX[i], 156);
        EXPECT_EQ(game.BallSpriteX[i] % 26, 0);
    }
    EXPECT_EQ(screen.seeds, 16);
}

TEST_F(RackTest, NewMatchClearsEverythingAndABreaks) {
    game.RoundNo = 0;
    // Stale values go in first, so the zeros checked afterwards prove that a new match clears
    // them.
    game.RoundScoresA = {3, 4, 5, 6, 7};
    desk.ScoreB2 = {9, 9, 9, 9, 9};
    game.CueInHand = true;
    StartRound();
    EXPECT_EQ(game.RoundNo, 1);
    EXPECT_EQ(desk.BottomBar[1], "局数：第1局");
    EXPECT_EQ(desk.BottomBar[0], "当前击球手：蓝色海豚");
    EXPECT_EQ(game.Shooter, "A");
    EXPECT_EQ(desk.Image1Top, 426);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(game.RoundScoresA[k], 0);
        EXPECT_EQ(desk.ScoreB2[k], 0);
    }
    EXPECT_FALSE(game.CueInHand);
    EXPECT_TRUE(game.GameActive);
    EXPECT_EQ(game.AimAngle, 1.0);
    EXPECT_EQ(game.AimStep, 3.0);
    EXPECT_EQ(game.AimLineLength, 360);
    // The aim starts from the cue ball's centre: 120 + 13 = 133 and 194.5 + 13 = 207.5.
    EXPECT_EQ(game.AimOriginX, 133);
    EXPECT_EQ(game.AimOriginY, 207.5);
    EXPECT_EQ(game.KeyPhase, "Select");
    EXPECT_EQ(game.PowerDirection, "Right");
    EXPECT_EQ(desk.BottomBar[6], "精度：低");
    EXPECT_TRUE(desk.lowaimTicked);
    EXPECT_FALSE(desk.highaimTicked);
    EXPECT_EQ(desk.Image27, kFacePressed);
    EXPECT_EQ(desk.manname01[0], "蓝色海豚");
    EXPECT_EQ(desk.manname01[3], "晨光灰鹦鹉");
}

TEST_F(RackTest, NextRoundIsBrokenByTheWinnerAndADraw) {
    struct Case {
        int16_t scoreA, scoreB;
        const char* shooter;
        int marker;
        const char* status;
    } cases[] = {
        {6, 9, "B", 458, "当前击球手：晨光灰鹦鹉"},
        {9, 6, "A", 426, "当前击球手：蓝色海豚"},
        {7, 7, "A", 426, "当前击球手：蓝色海豚"},
    };
    for (const Case& c : cases) {
        // Starts each case from clean globals, so the round before cannot leak into it.
        SetUp();
        game.RoundNo = 1;
        game.ScoreA = c.scoreA;
        game.ScoreB = c.scoreB;
        game.RoundScoresA[0] = c.scoreA;
        game.RoundScoresB[0] = c.scoreB;
        desk.ScoreB2[0] = c.scoreB % 10;
        // Any length other than 360 would do; it shows that the new round restores the full line.
        game.AimLineLength = 62;
        StartRound();
        EXPECT_EQ(game.RoundNo, 2);
        EXPECT_EQ(desk.BottomBar[1], "局数：第2局");
        EXPECT_EQ(game.Shooter, c.shooter);
        EXPECT_EQ(desk.Image1Top, c.marker);
        EXPECT_EQ(desk.BottomBar[0], c.status);
        // Round 1 keeps its scores and digits; the new round starts at 0.
        EXPECT_EQ(game.RoundScoresA[0], c.scoreA);
        EXPECT_EQ(desk.ScoreB2[0], c.scoreB % 10);
        EXPECT_EQ(game.ScoreA, 0);
        EXPECT_EQ(game.ScoreB, 0);
        EXPECT_EQ(game.AimLineLength, 360);
    }
}

TEST_F(RackTest, TwoRacksDifferOnlyInStartFrames) {
    StartRound();
    // A full copy is needed because the second StartRound overwrites game.
    const GameState first = game;
    screen.randoms = {0.9, 0.9, 0.9};
    // Back to 0 so that the second call opens a match again instead of moving on to round 2.
    game.RoundNo = 0;
    StartRound();
    EXPECT_EQ(game.BallX, first.BallX);
    EXPECT_EQ(game.BallY, first.BallY);
    EXPECT_EQ(game.BallSpriteY, first.BallSpriteY);
    // Compares all the frames together, so a single differing ball is enough.
    EXPECT_NE(game.BallSpriteX, first.BallSpriteX);
}

} // namespace
} // namespace pool
