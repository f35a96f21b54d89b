#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "assets/DeskPictures.h"
#include "platform/Desk.h"
#include "rules/Rounds.h"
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

TEST_F(KeyboardTest, KeysBeforeAnyMatchDoNothing) {
    game.KeyPhase = "Select";
    const Surface table = desk.pictures.background;
    for (int key : {kKeyLeft, kKeyUp, kKeyRight, kKeyDown, kKeyEnter, kKeyEscape}) {
        const GameState before = game;
        KeyDown(key);
        KeyUp(key);
        EXPECT_EQ(game, before) << key;
    }
    EXPECT_EQ(desk.pictures.background, table);
    EXPECT_EQ(desk.BottomBar[6], "精度：");
    // The first rack puts the phase to "Select" whatever it was.
    game.KeyPhase = "Hit";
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
    desk.StrengthHint = 60; // a hint asked for before
    Tap(kKeyEnter);
    EXPECT_EQ(desk.StrengthHint, 60);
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
    EXPECT_EQ(desk.StrengthHint, -1);                          // the hint was for that stroke
    EXPECT_EQ(screen.eventPasses, 8);
    EXPECT_FALSE(game.ShotRunning);
    // Nothing potted: the turn passes.
    EXPECT_EQ(game.Shooter, "B");
    // The key that struck, held past the end of the shot: its repeats and its
    // release are not the next player's strength choice.
    const GameState after = game;
    for (int repeat = 0; repeat < 10; ++repeat)
        KeyDown(kKeyEnter, true);
    KeyUp(kKeyEnter);
    EXPECT_EQ(game, after);
    EXPECT_EQ(desk.StrengthValue[0], "00");
    // The next press and release are.
    Tap(kKeyEnter);
    EXPECT_EQ(game.PowerValue, 2);
    EXPECT_EQ(game.KeyPhase, "Hit");
}

TEST_F(KeyboardTest, EnterThatTheTableDidNotSeeGoDownNeverStrikes) {
    // What reaches the table of an Enter that went down elsewhere (it closed
    // a dialog or a message box): its release, and its repeats while held.
    struct Case {
        const char* name;
        const char* phase;
        double power;
        std::vector<char> keys; // 'r' a repeat of Enter, 'u' its release
    } cases[] = {
        {"release after a dialog", "Select", 0, {'u'}},
        {"held through a dialog", "Select", 0, {'r', 'r', 'r', 'u'}},
        {"release with a strength chosen", "Hit", 40, {'u'}},
        {"held with a strength chosen", "Hit", 40, {'r', 'r', 'u'}},
    };
    for (const Case& c : cases) {
        SetUp();
        StartMatch();
        screen.eventPasses = 0;
        game.KeyPhase = c.phase;
        game.PowerValue = c.power;
        const GameState before = game;
        for (char key : c.keys) {
            if (key == 'r')
                KeyDown(kKeyEnter, true);
            else
                KeyUp(kKeyEnter);
        }
        EXPECT_EQ(game, before) << c.name;
        EXPECT_EQ(screen.eventPasses, 0) << c.name;
        // A tap after it is one step of the meter, or the stroke at the
        // strength chosen.
        Tap(kKeyEnter);
        if (c.power == 0) {
            EXPECT_EQ(game.PowerValue, 2) << c.name;
            EXPECT_EQ(game.KeyPhase, "Hit") << c.name;
            EXPECT_EQ(game.Shooter, "A") << c.name;
        } else {
            EXPECT_GT(screen.eventPasses, 0) << c.name;
            EXPECT_EQ(game.KeyPhase, "Select") << c.name;
        }
    }
}

TEST_F(KeyboardTest, EscAfterLettingGoChoosesTheStrengthAgain) {
    StartMatch();
    for (int repeat = 0; repeat < 30; ++repeat)
        KeyDown(kKeyEnter, repeat > 0);
    // Esc while Enter is still down changes nothing.
    KeyDown(kKeyEscape);
    EXPECT_EQ(game.PowerValue, 60);
    EXPECT_EQ(game.KeyPhase, "Select");
    KeyUp(kKeyEnter);
    ASSERT_EQ(game.KeyPhase, "Hit");
    // Let go, then Esc: the meter is empty and the strength is chosen anew,
    // toward the hint's mark if one shows.
    desk.StrengthHint = 80;
    screen.repaints.clear();
    KeyDown(kKeyEscape);
    EXPECT_EQ(desk.StrengthHint, 80);
    EXPECT_EQ(game.PowerValue, 0);
    EXPECT_EQ(game.PowerDirection, "Right");
    EXPECT_EQ(game.KeyPhase, "Select");
    EXPECT_EQ(desk.StrengthValue[0], "00");
    EXPECT_EQ(desk.StrengthValue[1], "00");
    EXPECT_EQ(desk.pictures.Picture2, desk.pictures.Picture3);
    EXPECT_NE(std::find(screen.repaints.begin(), screen.repaints.end(), RepaintArea::Meter),
              screen.repaints.end());
    EXPECT_EQ(screen.eventPasses, 0);
    Tap(kKeyEnter);
    EXPECT_EQ(game.PowerValue, 2);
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
