/*
 * Tests the movement of the balls, from single steps to a whole break. BeginShot turns the cue
 * ball's angle and speed into a velocity, ShotStep advances the table once, and PlayShot repeats
 * steps until the balls rest and then settles the shot; ApplyCushions, MoveBalls and PotBalls are
 * also called alone. Positions are the top-left corners of the ball squares, with the centre 13
 * further on, and y grows downwards. Tests write straight into the global game, so a ball's speed
 * and velocity must both be set where it is meant to move.
 */
#include <gtest/gtest.h>

#include "platform/Desk.h"
#include "rules/Shot.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "tests/support/FreshMatch.h"
#include "tests/support/RecordingScreen.h"
#include "window/Keyboard.h"

namespace pool {
namespace {

class ShotTest : public ::testing::Test {
  protected:
    void SetUp() override { test::RackFreshMatch(); }
    // Every object ball parked off the table, at rest: a bare table for one
    // ball's path. The table is drawn again so that each ball's saved
    // empty-table pixels match its place.
    void ClearTable() {
        // Starts at 1, so the cue ball keeps its place. Only positions change here; the balls
        // count as at rest because the fresh rack left them so.
        for (int i = 1; i < kBallCount; ++i) {
            game.BallX[i] = 10000;
            game.BallY[i] = 10000;
        }
        Redraw();
    }
    // Begins from the bare cloth, draws the balls, and only then copies the result, so that
    // deskcopy holds the resting table with the balls on it. Needed again whenever a test moves a
    // ball and later compares pictures.
    void Redraw() {
        DeskPictures& p = desk.pictures;
        p.background = p.GreenDesk;
        for (int i = 0; i < kBallCount; ++i)
            DrawBall(i);
        p.deskcopy = p.background;
    }
    test::RecordingScreen screen;
};

TEST_F(ShotTest, BallAtRestStaysExactlyWhereItIsThroughAStep) {
    const GameState before = game;
    BeginShot();
    ShotStep();
    for (int i = 0; i < kBallCount; ++i) {
        EXPECT_EQ(game.BallX[i], before.BallX[i]) << i;
        EXPECT_EQ(game.BallY[i], before.BallY[i]) << i;
        EXPECT_EQ(game.BallSpeed[i], 0) << i;
        EXPECT_EQ(game.BallVX[i], 0) << i;
        EXPECT_EQ(game.BallVY[i], 0) << i;
        EXPECT_EQ(game.BallAtRest[i], "Yes") << i;
        EXPECT_EQ(game.BallSpriteX[i], before.BallSpriteX[i]) << i;
    }
    // The step drew the same resting table again.
    EXPECT_EQ(desk.pictures.background, desk.pictures.deskcopy);
}

// The left cushion line is at 36. A ball at 30 is put back on it, its sideways velocity turns from
// -5 to 4, and the velocity along the cushion drops from 2 to 1.6, both by the factor 0.8. The
// speed of 7 deliberately does not match the velocity, so working it out anew would show.
TEST_F(ShotTest, CushionTurnsTheVelocityAndLeavesTheSpeed) {
    ClearTable();
    game.BallX[0] = 30, game.BallY[0] = 200, game.BallVX[0] = -5, game.BallVY[0] = 2, game.BallSpeed[0] = 7;
    ApplyCushions();
    EXPECT_EQ(game.BallX[0], 36);
    EXPECT_EQ(game.BallY[0], 200);
    EXPECT_DOUBLE_EQ(game.BallVX[0], 4);
    EXPECT_DOUBLE_EQ(game.BallVY[0], 1.6);
    EXPECT_EQ(game.BallSpeed[0], 7);
}

// Each move takes 0.02 off the speed and scales the velocity by the same ratio, which keeps the
// direction: 5 becomes 4.98, and 3 becomes 2.988.
TEST_F(ShotTest, FrictionScalesTheVelocityByNewOverOldSpeed) {
    ClearTable();
    game.BallX[0] = 200, game.BallY[0] = 200, game.BallVX[0] = 3, game.BallVY[0] = -4, game.BallSpeed[0] = 5;
    MoveBalls();
    // The ball moves by the velocity it had, then slows.
    EXPECT_EQ(game.BallX[0], 203);
    EXPECT_EQ(game.BallY[0], 196);
    EXPECT_DOUBLE_EQ(game.BallSpeed[0], 4.98);
    EXPECT_DOUBLE_EQ(game.BallVX[0], 3 * 4.98 / (4.98 + 0.02));
    EXPECT_EQ(game.BallAtRest[0], "No");
    // The last bit of speed: the ball stops and is at rest again.
    game.BallSpeed[0] = 0.015;
    MoveBalls();
    EXPECT_EQ(game.BallSpeed[0], 0);
    EXPECT_EQ(game.BallVX[0], 0);
    EXPECT_EQ(game.BallVY[0], 0);
    EXPECT_EQ(game.BallAtRest[0], "Yes");
}

// The gap in the top cushion runs from 367 to 379, both ends included. Outside it the cushion acts
// before the move: y goes from 30 to 36, the velocity from -1 to 0.8, and the move then gives
// 36.8.
TEST_F(ShotTest, MiddlePocketGapLetsABallThroughTheTopCushion) {
    struct Case {
        double x;
        bool potted;
    } cases[] = {{370, true}, {367, true}, {379, true}, {366.9, false}, {379.1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        SetUp();
        ClearTable();
        game.BallX[4] = c.x, game.BallY[4] = 30, game.BallVY[4] = -1, game.BallSpeed[4] = 1;
        ShotStep();
        if (c.potted) {
            EXPECT_EQ(game.BallX[4], 10000);
            EXPECT_EQ(game.BallY[4], 10000);
            EXPECT_EQ(game.BallSpeed[4], 0);
            EXPECT_EQ(game.PottedCount, 1);
        } else {
            // Put back on the cushion line, then moving away from it.
            EXPECT_DOUBLE_EQ(game.BallY[4], 36.8);
            EXPECT_EQ(game.PottedCount, 0);
        }
    }
}

// Near a corner one coordinate close enough to the edge is sufficient: (38, 48) and (48, 38) drop,
// (48, 48) stays. Corner pockets park a ball on their own side of the table, and both middle
// pockets share the bottom-right place.
TEST_F(ShotTest, PocketZonesAndParkingPlaces) {
    struct Case {
        double x, y;
        double parkX, parkY; // 0, 0: stays on the table
    } cases[] = {
        {38, 48, -10000, -10000},
        {48, 38, -10000, -10000},
        {48, 48, 0, 0},
        {708, 48, 10000, -10000},
        {698, 38, 10000, -10000},
        {698, 48, 0, 0},
        {38, 340, -10000, 10000},
        {48, 350, -10000, 10000},
        {48, 340, 0, 0},
        {708, 379, 10000, 10000},
        {698, 350, 10000, 10000},
        {750, 360, 0, 0},
        {370, 36, 10000, 10000},
        {370, 399.5, 10000, 10000},
        {370, 400, 0, 0},
        {366.9, 30, 0, 0},
        {0, 20, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        game.PottedCount = 0;
        game.BallX[9] = c.x, game.BallY[9] = c.y, game.BallSpeed[9] = 1;
        PotBalls();
        // Zero can stand for "stays" because the parking places are all at 10000 or -10000.
        if (c.parkX == 0) {
            EXPECT_EQ(game.BallX[9], c.x);
            EXPECT_EQ(game.BallY[9], c.y);
            EXPECT_EQ(game.PottedCount, 0);
        } else {
            EXPECT_EQ(game.BallX[9], c.parkX);
            EXPECT_EQ(game.BallY[9], c.parkY);
            EXPECT_EQ(game.BallSpeed[9], 0);
            EXPECT_EQ(game.PottedCount, 1);
        }
    }
}

// Upwards is negative y, hence -15. The sideways speed is compared exactly, so a different
// conversion from degrees, or a rounding to 0, fails here.
TEST_F(ShotTest, StraightUpLeavesATinyHorizontalSpeed) {
    game.BallAngle[0] = 90;
    game.BallSpeed[0] = 15;
    BeginShot();
    EXPECT_EQ(game.BallVY[0], -15);
    EXPECT_EQ(game.BallVX[0], 0x1.0817117879fc6p-35); // about 3e-11, not 0
    EXPECT_TRUE(game.ShotRunning);
    EXPECT_FALSE(game.CueInHand);
    EXPECT_FALSE(game.PottedThisShot);
    // The route line and the balls are gone from the picture.
    EXPECT_EQ(desk.pictures.background, desk.pictures.GreenDesk);
}

TEST_F(ShotTest, RotationFrameAdvancesWhileRollingAndWraps) {
    ClearTable();
    game.BallX[0] = 200, game.BallY[0] = 200, game.BallVX[0] = 1, game.BallSpeed[0] = 1;
    // Frames are 26 wide and 182 is the eighth and last, so the next step returns to 0.
    game.BallSpriteX[0] = 182;
    game.BallSpriteX[5] = 130;
    ShotStep();
    EXPECT_EQ(game.BallSpriteX[0], 0);
    ShotStep();
    EXPECT_EQ(game.BallSpriteX[0], 26);
    EXPECT_EQ(game.BallSpriteX[5], 130); // parked and at rest
}

// The hit reaches ball 3 after this step has set its rest flag and frame, so it has speed but
// still counts as at rest. The next step moves it on by one frame, from 52 to 78.
TEST_F(ShotTest, StruckBallKeepsItsFrameUntilTheNextStep) {
    ClearTable();
    game.BallX[0] = 200, game.BallY[0] = 200, game.BallVX[0] = 5, game.BallSpeed[0] = 5;
    game.BallX[3] = 222, game.BallY[3] = 200;
    game.BallSpriteX[3] = 52;
    ShotStep();
    EXPECT_GT(game.BallSpeed[3], 0);
    EXPECT_EQ(game.BallAtRest[3], "Yes");
    EXPECT_EQ(game.BallSpriteX[3], 52);
    ShotStep();
    EXPECT_EQ(game.BallSpriteX[3], 78);
}

TEST_F(ShotTest, EveryStepIsShownPacedAndFollowedByOneEventPass) {
    ClearTable();
    // The speed falls through 0.07, 0.05, 0.03 and 0.01 to 0.
    game.BallSpeed[0] = 0.09; // five steps of friction
    std::vector<int> repaintsAtPass;
    std::vector<bool> runningAtPass;
    // Runs inside PlayShot at each event pass and notes how many repaints came before it. Counts
    // of 1 to 5 prove one repaint ahead of each pass, and none from BeginShot.
    screen.onEventPass = [&] {
        repaintsAtPass.push_back(static_cast<int>(screen.repaints.size()));
        runningAtPass.push_back(game.ShotRunning);
    };
    screen.repaints.clear();
    PlayShot();
    EXPECT_EQ(screen.eventPasses, 5);
    EXPECT_EQ(screen.stepWaits, 5);
    EXPECT_EQ(repaintsAtPass, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(runningAtPass, std::vector<bool>(5, true));
    EXPECT_FALSE(game.ShotRunning);
    for (int i = 0; i < kBallCount; ++i) {
        EXPECT_EQ(game.BallSpeed[i], 0);
        EXPECT_EQ(game.BallAtRest[i], "Yes");
    }
}

// Clockwise means a smaller angle, so 10 with a step of 3 becomes 7. The aim starts from the
// centre of the cue ball where it came to rest.
TEST_F(ShotTest, EndOfShotKeepsTheTableAndAimsFromTheCueBallOneStepClockwise) {
    ClearTable();
    game.BallAngle[0] = 0;
    game.AimAngle = 10;
    game.AimStep = 3;
    game.BallSpeed[0] = 1;
    PlayShot();
    EXPECT_EQ(game.AimOriginX, game.BallX[0] + 13);
    EXPECT_EQ(game.AimOriginY, game.BallY[0] + 13);
    EXPECT_EQ(game.AimAngle, 7);
    // deskcopy holds the balls at rest without the route line, which is on
    // background only.
    EXPECT_NE(desk.pictures.background, desk.pictures.deskcopy);
    const int cx = ToPixel(game.BallX[0]) + 13, cy = ToPixel(game.BallY[0]) + 13;
    EXPECT_NE(desk.pictures.deskcopy.Pixel(cx, cy), desk.pictures.GreenDesk.Pixel(cx, cy));
}

// BeginShot takes the balls off the picture, and with no speed there is no step to draw them back,
// so the end of the shot has to do it. The copy of the rack is taken beforehand for comparison.
TEST_F(ShotTest, StrokeOfStrengthZeroRedrawsTheBalls) {
    const Surface rack = desk.pictures.deskcopy;
    game.BallSpeed[0] = 0;
    PlayShot();
    EXPECT_EQ(screen.eventPasses, 0);
    EXPECT_EQ(desk.pictures.deskcopy, rack);
}

// The stroke is only about 0.15 a step, but the ball already lies in the pocket's zone and drops
// at once. The aim origin still follows it to its parking place: -10000 + 13 is -9987.
TEST_F(ShotTest, CueBallDroppingLeavesItInHandWithNoRouteLine) {
    ClearTable();
    game.BallX[0] = 32, game.BallY[0] = 32; // in the top-left pocket's zone
    Redraw();
    game.BallAngle[0] = 200;
    game.BallSpeed[0] = 2.0 / 194 * 15;
    const double aimBefore = game.AimAngle;
    PlayShot();
    EXPECT_TRUE(game.CueInHand);
    EXPECT_EQ(game.BallX[0], -10000);
    EXPECT_EQ(game.AimOriginX, -9987);
    EXPECT_EQ(game.AimOriginY, -9987);
    EXPECT_EQ(game.AimAngle, aimBefore); // no turn, no route line
    EXPECT_EQ(desk.pictures.background, desk.pictures.deskcopy);
    EXPECT_EQ(desk.pictures.deskcopy, desk.pictures.GreenDesk); // every ball is off the table
}

// A full-strength break at 0.8 degrees, from the rack, through the keys.
TEST_F(ShotTest, GoldenBreak) {
    // One press of the key turns the aim to exactly 0.8, written in hexadecimal so that no decimal
    // rounding enters the comparison.
    KeyDown(kKeyLeft);
    ASSERT_EQ(game.BallAngle[0], 0x1.999999999999ap-1);
    game.PowerValue = 194;
    game.KeyPhase = "Hit";
    // In this phase Enter plays the whole shot before KeyDown returns, so the results can be
    // checked straight after it.
    KeyDown(kKeyEnter);

    EXPECT_EQ(screen.stepWaits, 249);
    // Final x and y for balls 0 to 15 in order, two balls to a row. They are compared bit for bit,
    // so even a reordered sum in the cushion, collision or friction code can fail this test; small
    // differences grow with each collision.
    const double expected[kBallCount][2] = {
        {0x1.4d8a0781679aep+9, 0x1.1e4b51579eefbp+8}, {-0x1.3862c7fc0955bp+13, -0x1.389d5d6a37a19p+13},
        {0x1.0570683e8b785p+9, 0x1.6db29eba7b689p+7}, {0x1.04e46f0cbd7c5p+9, 0x1.a41e832ca35bdp+7},
        {0x1.11f2b2b772ed2p+9, 0x1.475497376dfdp+7},  {0x1.116f6441e1ea1p+9, 0x1.86a2aae089776p+7},
        {0x1.10a4be13cb49p+9, 0x1.bcaaa5267aa2ep+7},  {0x1.b64b543c3c743p+8, 0x1.eeac645f98d11p+6},
        {0x1.1cce0975f013ap+9, 0x1.6abecc567abcep+7}, {0x1.1d7d72aa30cc8p+9, 0x1.a4be897aabb85p+7},
        {0x1.1bf72e19c08fap+9, 0x1.d91d15503247bp+7}, {0x1.2d23e289aaa16p+9, 0x1.badb0a2ee22e5p+6},
        {0x1.3180f857ab215p+9, 0x1.51cf5a22ac6b9p+7}, {0x1.28cf94e2bb5b7p+9, 0x1.8820facb3dcbdp+7},
        {0x1.2a221c2e75e1bp+9, 0x1.c0386b2844559p+7}, {0x1.089a854cd314cp+9, 0x1.ec2ea62457873p+7},
    };
    for (int i = 0; i < kBallCount; ++i) {
        EXPECT_EQ(game.BallX[i], expected[i][0]) << i;
        EXPECT_EQ(game.BallY[i], expected[i][1]) << i;
        EXPECT_EQ(game.BallSpeed[i], 0) << i;
    }
    // Ball 1 went into the top-left pocket and moved once more from its
    // parking place; A scored and keeps the table.
    EXPECT_EQ(game.PottedCount, 1);
    EXPECT_EQ(game.ScoreA, 1);
    EXPECT_EQ(game.Shooter, "A");
    EXPECT_FALSE(game.CueInHand);
    EXPECT_EQ(desk.ScoreA2[0], 1);
    EXPECT_TRUE(screen.messages.empty());
}

} // namespace
} // namespace pool
