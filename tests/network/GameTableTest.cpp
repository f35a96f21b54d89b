// The program-wide match as a network session sees it.
#include <gtest/gtest.h>

#include "history/History.h"
#include "history/Practice.h"
#include "network/GameTable.h"
#include "platform/Desk.h"
#include "table/Aim.h"
#include "table/GameState.h"
#include "table/Precision.h"
#include "table/TipGrid.h"
#include "tests/support/FreshMatch.h"
#include "tests/support/RecordingScreen.h"

namespace pool::net {
namespace {

TEST(GameTableTest, OnlyAMatchOfTwoPeopleIsGoneOnWithOverTheNetwork) {
    test::RecordingScreen screen;
    GameTable table([] {});
    game = GameState{};
    EXPECT_FALSE(table.MatchToGoOn()); // nothing on the table
    test::RackFreshMatch("甲", "乙");
    EXPECT_TRUE(table.MatchToGoOn());
    game.PlayerBName = "电脑中级";
    EXPECT_FALSE(table.MatchToGoOn()); // the computer's seat stays at its keyboard
    test::RackFreshMatch("甲", "乙");
    StartPractice();
    ASSERT_TRUE(PracticeTable());
    EXPECT_FALSE(table.MatchToGoOn());
    StartShotLog(false);
}

// A match put back with the cue ball in hand asks the player at the table to
// place it; a spectator catching up with the same match is asked nothing.
TEST(GameTableTest, OnlyThePlayerAtTheTableIsToldToPlaceACueBallInHand) {
    test::RackFreshMatch("甲", "乙");
    game.CueInHand = true;
    const ProgressRecord record = TakeProgress(game);
    for (const bool watching : {false, true}) {
        SCOPED_TRACE(watching);
        test::RecordingScreen screen;
        GameTable table([] {});
        game = GameState{};
        if (watching)
            table.RestoreWatched(record);
        else
            table.Restore(record);
        EXPECT_TRUE(game.CueInHand);
        EXPECT_EQ(screen.messages.size(), watching ? 0u : 1u);
        ASSERT_FALSE(screen.cursorPlacing.empty());
        EXPECT_EQ(screen.cursorPlacing.back(), !watching);
    }
}

TEST(GameTableTest, TheOtherMachinesAimIsDrawnAsItsOwnTurnDrewIt) {
    test::RecordingScreen screen;
    test::RackFreshMatch("甲", "乙");
    GameTable table([] {});
    // What an arrow key draws on the machine of the player at the table ...
    GameState shooter = game;
    Desk shooterDesk = desk;
    std::swap(game, shooter);
    std::swap(desk, shooterDesk);
    SetPrecision(Precision::High);
    TurnAim("Clockwise", game.AimLineLength, game.AimStep, game.AimOriginX, game.AimOriginY, game.AimAngle);
    const Aim aim = table.LocalAim();
    std::swap(game, shooter);
    std::swap(desk, shooterDesk);
    // ... the other machine draws from the angle alone.
    Aim sent = aim;
    sent.turned = true;
    table.ShowAim(sent);
    EXPECT_EQ(game.AimAngle, shooter.AimAngle);
    EXPECT_EQ(game.BallAngle[0], shooter.BallAngle[0]);
    EXPECT_EQ(game.AimStep, 0.2);
    EXPECT_EQ(desk.pictures.background, shooterDesk.pictures.background);
    EXPECT_EQ(desk.BottomBar[6], shooterDesk.BottomBar[6]);
}

TEST(GameTableTest, TheRealTablesTipTravelsWithTheAimAndTheStroke) {
    test::RecordingScreen screen;
    test::RackFreshMatch("甲", "乙");
    game.Table = TableKind::Real;
    CueTip struckWith{9, 9};
    GameTable table([&struckWith] { struckWith = game.Tip; });
    // Here: a tip chosen on the real table goes with the aim and the stroke.
    game.Tip = GridTip(-2, -6);
    EXPECT_EQ(table.LocalAim().tip, GridTip(-2, -6));
    EXPECT_EQ(table.LocalStroke().tip, GridTip(-2, -6));
    // The classic table strikes from the centre whatever the picture held.
    game.Table = TableKind::Classic;
    EXPECT_EQ(table.LocalAim().tip, CueTip{});
    EXPECT_EQ(table.LocalStroke().tip, CueTip{});
    // There: the other machine's tip is shown and its stroke played with it.
    game.Table = TableKind::Real;
    game.Tip = {};
    Aim aim = table.LocalAim();
    aim.tip = GridTip(3, 4);
    table.ShowAim(aim);
    EXPECT_EQ(game.Tip, GridTip(3, 4));
    Stroke stroke = table.LocalStroke();
    stroke.tip = GridTip(0, -8);
    table.PlayStroke(stroke);
    EXPECT_EQ(struckWith, GridTip(0, -8));
}

} // namespace
} // namespace pool::net
