/*
 * Checks how RestoreMatch turns loaded progress into a playable table. The fixture first fills the
 * global game and desk with leftovers of another match, then commits a handmade record over the
 * game; each test may adjust the game before it calls RestoreMatch. Results are read from three
 * places: the game fields, the desk's texts and pictures, and the messages, repaints and cursor
 * changes that the recording screen collects. Leftovers have to be in place before the record is
 * committed, because a value that survives wrongly can only be noticed if it differs from the
 * expected one.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "assets/DeskPictures.h"
#include "platform/Desk.h"
#include "progress/ProgressFile.h"
#include "progress/RestoreMatch.h"
#include "rules/Rounds.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "table/StrengthMeter.h"
#include "tests/progress/ProgressTestSupport.h"
#include "tests/support/RecordingScreen.h"

namespace pool {
namespace {

// The game and desk are globals shared by all tests in the program, so SetUp rebuilds both and no
// test depends on what ran before it.
class RestoreMatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
        LoadDeskPictures(desk);
        // A match under way with a racked table, a high aim and a meter half full.
        game.PlayerAName = "甲";
        game.PlayerBName = "乙";
        // StartRound comes before the assignments below because it sets up the table and could
        // overwrite them.
        StartRound();
        game.ShotRunning = true;
        game.BallAtRest[7] = "No";
        game.BallAngle[0] = 123.5;
        game.AimAngle = 77;
        game.AimStep = 0.2;
        game.AimLineLength = 1500;
        game.KeyPhase = "Hit";
        game.PowerValue = 88;
        game.PowerDirection = "Left";
        // These two buttons start in the reverse of the state checked after restoring, where
        // Image25 is raised and Image27 pressed.
        desk.Image25 = kFacePressed;
        desk.Image27 = kFaceRaised;
        desk.BottomBar[6] = "精度：高";
        const ProgressReadResult read = ReadProgressText(test::HandmadeProgressFile());
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty record.
        ASSERT_TRUE(read.record.has_value());
        loaded = *read.record;
        // Committing overwrites only what the record holds: the names 甲 and 乙 disappear, while
        // BallAngle[0] stays 123.5.
        CommitProgress(loaded, game);
    }
    test::RecordingScreen screen;
    ProgressRecord loaded;
};

TEST_F(RestoreMatchTest, ClearsTheMeterOfTheMatchBeforeAndShowsTheRoundsStatus) {
    ShowStrengthMeter(); // the meter half full, as the match before left it
    desk.StrengthHint = 40;
    // Proves that the meter was really drawn on; otherwise the equality after RestoreMatch would
    // hold without any clearing.
    ASSERT_NE(desk.pictures.Picture2, desk.pictures.Picture3);
    RestoreMatch();
    EXPECT_EQ(desk.pictures.Picture2, desk.pictures.Picture3);
    EXPECT_EQ(desk.StrengthValue, (std::array<std::string, 2>{"00", "00"}));
    EXPECT_EQ(desk.StrengthHint, -1);
    // Round 2 of a match whose first round player one won (9 to 6): player
    // one broke it.
    EXPECT_EQ(desk.BottomBar[2],
              "本局累计积分：" + std::to_string(game.ScoreA) + ":" + std::to_string(game.ScoreB));
    EXPECT_EQ(desk.BottomBar[3], "本局发球方：蓝色海豚");
    // Won by player two, it was player two's break.
    game.RoundScoresB[0] = 10;
    RestoreMatch();
    EXPECT_EQ(desk.BottomBar[3], "本局发球方：晨光灰鹦鹉");
}

// Covers both sides of restoring: shot, aim and meter state return to their starting values, while
// everything a progress record carries must come through unchanged, which the final TakeProgress
// comparison checks in one step.
TEST_F(RestoreMatchTest, PutsTheLoadedMatchOnTheTable) {
    RestoreMatch();
    EXPECT_EQ(desk.manname01,
              (std::array<std::string, 4>{"蓝色海豚", "蓝色海豚", "晨光灰鹦鹉", "晨光灰鹦鹉"}));
    EXPECT_FALSE(game.ShotRunning);
    for (const std::string& atRest : game.BallAtRest)
        EXPECT_EQ(atRest, "Yes");
    EXPECT_TRUE(game.GameActive);
    // The name of the player to shoot, not the letter.
    EXPECT_EQ(desk.BottomBar[0], "当前击球手：晨光灰鹦鹉");
    EXPECT_EQ(desk.BottomBar[1], "局数：第2局");
    EXPECT_EQ(desk.Image1Top, kMarkerTopB);
    // Rounds 1 and 2: A 9 and 2, B 6 and 11; the rest 0.
    EXPECT_EQ(desk.ScoreA1, (std::array<int, 5>{0, 0, 0, 0, 0}));
    // Scores are shown as two digits, tens in ScoreA1 and ScoreB1, units in ScoreA2 and ScoreB2.
    // B's 11 becomes 1 and 1, and A's 9 becomes 0 and 9.
    EXPECT_EQ(desk.ScoreA2, (std::array<int, 5>{9, 2, 0, 0, 0}));
    EXPECT_EQ(desk.ScoreB1, (std::array<int, 5>{0, 1, 0, 0, 0}));
    EXPECT_EQ(desk.ScoreB2, (std::array<int, 5>{6, 1, 0, 0, 0}));
    // Aim and meter as after a rack, low precision; BallAngle keeps its value.
    EXPECT_EQ(game.AimOriginX, -10000 + 13);
    EXPECT_EQ(game.AimOriginY, -10000 + 13);
    EXPECT_EQ(game.AimAngle, 1);
    EXPECT_EQ(game.AimStep, 3);
    EXPECT_EQ(game.AimLineLength, 360);
    EXPECT_EQ(game.BallAngle[0], 123.5);
    EXPECT_EQ(desk.Image25, kFaceRaised);
    EXPECT_EQ(desk.Image26, kFaceRaised);
    EXPECT_EQ(desk.Image27, kFacePressed);
    EXPECT_EQ(desk.BottomBar[6], "精度：低");
    EXPECT_TRUE(desk.lowaimTicked);
    EXPECT_FALSE(desk.highaimTicked);
    EXPECT_EQ(game.KeyPhase, "Select");
    EXPECT_EQ(game.PowerValue, 0);
    EXPECT_EQ(game.PowerDirection, "Right");
    // The loaded values themselves are untouched.
    EXPECT_EQ(TakeProgress(game), loaded);
}

TEST_F(RestoreMatchTest, DrawsOnlyTheBallsOnTheClothFromTheLoadedPlaces) {
    RestoreMatch();
    const DeskPictures& p = desk.pictures;
    // Balls 3 (120, 194.5 -> 194) and 5 (310.5 -> 310, 200.25 -> 200) are on
    // the table; the rack is gone and parked balls leave no mark.
    const auto insideBall = [](int x, int y) {
        // Each ball covers a 26 by 26 square starting at its truncated place, with the far edge
        // excluded: x from 120 to 145 for ball 3.
        return (x >= 120 && x < 146 && y >= 194 && y < 220) || (x >= 310 && x < 336 && y >= 200 && y < 226);
    };
    // Outside the two squares a single differing pixel ends the test; inside them differences are
    // only counted, since part of a square may still show cloth.
    int changed = 0;
    for (int y = 0; y < kTableHeight; ++y)
        for (int x = 0; x < kTableWidth; ++x) {
            if (insideBall(x, y))
                changed += p.background.Pixel(x, y) != p.GreenDesk.Pixel(x, y);
            else
                ASSERT_EQ(p.background.Pixel(x, y), p.GreenDesk.Pixel(x, y)) << x << "," << y;
        }
    // The two squares hold 2 * 676 = 1352 pixels, so the bound asks for a little under half of
    // them to be painted.
    EXPECT_GT(changed, 2 * 300);
    // Compares the middle of ball 5, 13 pixels in from its corner, with the middle of the picture
    // cell at 156, 104.
    EXPECT_EQ(p.background.Pixel(310 + 13, 200 + 13), p.Sonball.Pixel(156 + 13, 104 + 13));
    EXPECT_EQ(p.deskcopy, p.background);
    // Oldsonball keeps the cloth beneath each ball in a strip of 26-pixel cells indexed by ball
    // number, so ball 5's patch starts at x = 130.
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 26; ++x)
            ASSERT_EQ(p.Oldsonball.Pixel(26 * 5 + x, y), p.GreenDesk.Pixel(310 + x, 200 + y));
    ASSERT_FALSE(screen.repaints.empty());
}

// Relies on the handmade record having the cue ball in hand; nothing is changed before restoring.
TEST_F(RestoreMatchTest, CueBallInHandShowsTheCursorAndTellsThePlayers) {
    RestoreMatch();
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].text, "您上次存盘时主球进洞，犯规！请对方认意放置白球。");
    EXPECT_EQ(screen.messages[0].title, "");
    EXPECT_EQ(screen.messages[0].icon, MessageIcon::None);
    EXPECT_EQ(screen.messages[0].buttons, MessageButtons::Ok);
    ASSERT_FALSE(screen.cursorPlacing.empty());
    EXPECT_TRUE(screen.cursorPlacing.back());
}

// In eight-ball and nine-ball any foul gives ball in hand, and the note says
// who has it and where it goes.
TEST_F(RestoreMatchTest, BallInHandOfEightBallAndNineBallSaysWhatTheRulesSay) {
    // The shooter is the player who received the ball, so the note must name the other one as
    // having fouled: shooter B means player A's name comes first.
    const struct {
        GameKind game;
        BallInHand inHand;
        const char* shooter;
        std::string text;
    } cases[] = {
        {GameKind::EightBall, BallInHand::BehindHeadString, "B",
         "上次存盘时" + loaded.PlayerAName + "犯规，" + loaded.PlayerBName +
             "获得自由球，请在开球线后放置主球。"},
        {GameKind::NineBall, BallInHand::Anywhere, "A",
         "上次存盘时" + loaded.PlayerBName + "犯规，" + loaded.PlayerAName +
             "获得自由球，请在台面上任意放置主球。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The screen keeps adding to its list, so without clearing, the second case would count
        // two messages.
        screen.messages.clear();
        game.Game = c.game;
        game.Rules = RackRules{};
        game.Rules.BreakShot = false;
        game.Rules.InHand = c.inHand;
        game.Shooter = c.shooter;
        game.CueInHand = true;
        RestoreMatch();
        ASSERT_EQ(screen.messages.size(), 1u);
        EXPECT_EQ(screen.messages[0].text, c.text);
        EXPECT_TRUE(screen.cursorPlacing.back());
    }
    game.Game = GameKind::Points;
    game.Rules = RackRules{};
}

TEST_F(RestoreMatchTest, CueBallOnTheTableNeedsNoPlacement) {
    // RestoreMatch works from the game, not from the record, so changing the game after the commit
    // is enough to set up this case.
    game.CueInHand = false;
    game.Shooter = "A";
    game.RoundScoresA[0] = 12;
    game.RoundScoresB[4] = 7;
    RestoreMatch();
    EXPECT_TRUE(screen.messages.empty());
    // The cursor must be set even when nothing is to be placed, so that a placing cursor from
    // earlier does not remain.
    ASSERT_FALSE(screen.cursorPlacing.empty());
    EXPECT_FALSE(screen.cursorPlacing.back());
    EXPECT_EQ(desk.BottomBar[0], "当前击球手：蓝色海豚");
    EXPECT_EQ(desk.Image1Top, kMarkerTopA);
    EXPECT_EQ(desk.ScoreA1[0], 1);
    EXPECT_EQ(desk.ScoreA2[0], 2);
    EXPECT_EQ(desk.ScoreB1[4], 0);
    EXPECT_EQ(desk.ScoreB2[4], 7);
}

} // namespace
} // namespace pool
