#include <gtest/gtest.h>

#include "assets/DeskPictures.h"
#include "platform/Desk.h"
#include "table/GameState.h"
#include "table/Precision.h"
#include "table/Rack.h"
#include "tests/support/RecordingScreen.h"
#include "window/Keyboard.h"

namespace pool {
namespace {

class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
        LoadDeskPictures(desk);
        game.PlayerAName = "甲";
        game.PlayerBName = "乙";
    }
    void StartMatch() {
        game.RoundNo = 0;
        StartRound();
    }
    void Tap(int key) {
        KeyDown(key);
        KeyUp(key);
    }
    test::RecordingScreen screen;
};

TEST_F(KeyboardTest, KeysBeforeAnyMatchDoNothingButTheReleaseStillToggles) {
    game.KeyPhase = "Select";
    const Surface table = desk.pictures.background;
    for (int key : {kKeyLeft, kKeyUp, kKeyRight, kKeyDown, kKeyEnter}) {
        const GameState before = game;
        KeyDown(key);
        EXPECT_EQ(game, before) << key;
    }
    EXPECT_EQ(desk.pictures.background, table);
    EXPECT_EQ(desk.BottomBar[6], "精度：");
    KeyUp(kKeyEnter);
    EXPECT_EQ(game.KeyPhase, "Hit");
    KeyUp(kKeyEnter);
    EXPECT_EQ(game.KeyPhase, "Select");
    // The first rack puts the phase back to "Select" whatever it was.
    KeyUp(kKeyEnter);
    StartMatch();
    EXPECT_EQ(game.KeyPhase, "Select");
}

TEST_F(KeyboardTest, ArrowsSetThePrecisionAndTurnTheAim) {
    struct Case {
        int key;
        double turn;
        const char* status;
        bool high, low;
    } cases[] = {
        {kKeyLeft, -0.2, "精度：高", true, false},
        {kKeyRight, +0.2, "精度：高", true, false},
        {kKeyUp, -3, "精度：低", false, true},
        {kKeyDown, +3, "精度：低", false, true},
    };
    for (const Case& c : cases) {
        SetUp();
        StartMatch();
        SetPrecision(Precision::Middle); // chosen in the menu before
        const double before = game.AimAngle;
        screen.repaints.clear();
        KeyDown(c.key);
        EXPECT_DOUBLE_EQ(game.AimAngle, before + c.turn) << c.key;
        EXPECT_EQ(desk.BottomBar[6], c.status);
        EXPECT_EQ(desk.highaimTicked, c.high);
        EXPECT_FALSE(desk.middleaimTicked);
        EXPECT_EQ(desk.lowaimTicked, c.low);
        EXPECT_EQ(desk.Image25, c.high ? kFacePressed : kFaceRaised);
        EXPECT_EQ(desk.Image26, kFaceRaised);
        // The route line is drawn and brought to the screen.
        EXPECT_NE(desk.pictures.background, desk.pictures.deskcopy);
        EXPECT_EQ(screen.repaints.back(), RepaintArea::Table);
    }
}

TEST_F(KeyboardTest, OtherKeysAreIgnored) {
    StartMatch();
    const GameState before = game;
    for (int key : {0, 9, 12, 14, 32, 36, 41, 65, 100}) {
        KeyDown(key);
        KeyUp(key);
    }
    EXPECT_EQ(game, before);
}

TEST_F(KeyboardTest, TapThenSecondPressStrikesWithTheValueShown) {
    StartMatch();
    Tap(kKeyEnter);
    EXPECT_EQ(game.PowerValue, 2);
    EXPECT_EQ(desk.StrengthValue[0], "01");
    EXPECT_EQ(game.KeyPhase, "Hit");

    // The stroke: the meter is emptied before the shot starts rolling.
    double speedAtFirstPass = -1;
    screen.onEventPass = [&] {
        if (speedAtFirstPass < 0) {
            speedAtFirstPass = game.BallSpeed[0];
            EXPECT_EQ(game.KeyPhase, "Select");
            EXPECT_EQ(game.PowerValue, 0);
            EXPECT_EQ(game.PowerDirection, "Right");
            EXPECT_EQ(desk.StrengthValue[0], "00");
            EXPECT_EQ(desk.StrengthValue[1], "00");
            EXPECT_EQ(desk.pictures.Picture2, desk.pictures.Picture3);
        }
    };
    KeyDown(kKeyEnter);
    EXPECT_DOUBLE_EQ(speedAtFirstPass, 2.0 / 194 * 15 - 0.02); // about 0.155 before friction
    EXPECT_EQ(screen.eventPasses, 8);
    EXPECT_FALSE(game.ShotRunning);
    // Nothing potted: the turn passes.
    EXPECT_EQ(game.Shooter, "B");
    // The release of this press counts again.
    KeyUp(kKeyEnter);
    EXPECT_EQ(game.KeyPhase, "Hit");
}

TEST_F(KeyboardTest, HeldEnterKeepsSteppingTheMeterInSelect) {
    StartMatch();
    // A held key: one key-down and its repeats, no release in between.
    for (int repeat = 0; repeat < 100; ++repeat)
        KeyDown(kKeyEnter);
    EXPECT_EQ(game.PowerValue, 188); // up to 194 in 97 steps, then down 3
    EXPECT_EQ(game.PowerDirection, "Left");
    EXPECT_EQ(game.KeyPhase, "Select");
    EXPECT_EQ(screen.eventPasses, 0);
    KeyUp(kKeyEnter);
    EXPECT_EQ(game.KeyPhase, "Hit");
}

TEST_F(KeyboardTest, KeysDuringTheShotAreIgnored) {
    StartMatch();
    game.PowerValue = 100;
    game.KeyPhase = "Hit";
    const double aimBefore = game.AimAngle;
    // The player still holds Enter and leans on the arrows while the balls roll.
    screen.onEventPass = [] {
        KeyUp(kKeyEnter);
        KeyDown(kKeyEnter);
        KeyDown(kKeyLeft);
        KeyDown(kKeyDown);
    };
    KeyDown(kKeyEnter);
    EXPECT_GT(screen.eventPasses, 0);
    EXPECT_EQ(game.KeyPhase, "Select");
    EXPECT_EQ(game.PowerValue, 0);
    EXPECT_EQ(desk.StrengthValue[0], "00");
    // Only the turn at the end of the shot, one low step clockwise.
    EXPECT_DOUBLE_EQ(game.AimAngle, aimBefore - 3);
    EXPECT_EQ(desk.BottomBar[6], "精度：低");
}

TEST_F(KeyboardTest, StrokeAtZeroPlaysNoStepAndKeepsTheBallsOnTheTable) {
    StartMatch();
    const Surface rack = desk.pictures.deskcopy;
    // Through a whole sweep up and down, released at 0.
    for (int repeat = 0; repeat < 97 * 2; ++repeat)
        KeyDown(kKeyEnter);
    ASSERT_EQ(game.PowerValue, 0);
    KeyUp(kKeyEnter);
    KeyDown(kKeyEnter);
    EXPECT_EQ(screen.eventPasses, 0);
    EXPECT_EQ(desk.pictures.deskcopy, rack);
    EXPECT_EQ(game.Shooter, "B");
}

} // namespace
} // namespace pool
