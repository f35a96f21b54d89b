#include <gtest/gtest.h>

#include <vector>

#include "platform/Desk.h"
#include "rules/GameRules.h"
#include "rules/Placement.h"
#include "rules/Shot.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "tests/support/FreshMatch.h"
#include "tests/support/RecordingScreen.h"

namespace pool {
namespace {

const char* const kOutside = "您必须把球放在桌面内，请重放。";
const char* const kOverlap = "主球不可以和其他球重叠，请重新放。";

class PlacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::RackFreshMatch();
        // The cue ball went into the top-left pocket; the object balls are
        // in their rack places.
        game.BallX[0] = -10000;
        game.BallY[0] = -10000;
        DeskPictures& p = desk.pictures;
        p.background = p.GreenDesk;
        for (int i = 0; i < kBallCount; ++i)
            DrawBall(i);
        p.deskcopy = p.background;
        game.CueInHand = true;
        desk.tableCursorPlacing = true;
    }
    test::RecordingScreen screen;
};

TEST_F(PlacementTest, RefusedPlacesChangeNothing) {
    struct Case {
        double x, y;
        const char* message;
    } cases[] = {
        {38, 200, kOutside},  {708, 200, kOutside}, {200, 38, kOutside},
        {200, 402, kOutside}, {-50, 500, kOutside}, {460, 194.5, kOverlap}, // 40 from ball 1's corner
        {545, 150, kOverlap},                                               // ball 4's corner is 18.5 away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        SetUp();
        const GameState before = game;
        const Surface table = desk.pictures.background;
        PressTable(c.x, c.y);
        ASSERT_EQ(screen.messages.size(), 1u);
        EXPECT_EQ(screen.messages[0].text, c.message);
        EXPECT_EQ(screen.messages[0].title, "");
        EXPECT_EQ(screen.messages[0].icon, MessageIcon::None);
        EXPECT_EQ(game, before);
        EXPECT_EQ(desk.pictures.background, table);
        EXPECT_TRUE(desk.tableCursorPlacing);
        screen.messages.clear();
    }
}

// After a foul on the break the cue ball goes behind the head string; in hand
// anywhere, the whole table is open to it.
TEST_F(PlacementTest, BehindTheHeadStringAfterAFoulOnTheBreak) {
    struct Case {
        BallInHand inHand;
        double x;
        bool placed;
    } cases[] = {
        {BallInHand::BehindHeadString, kHeadStringX, true},
        {BallInHand::BehindHeadString, kHeadStringX + 1, false},
        {BallInHand::BehindHeadString, 400, false},
        {BallInHand::Anywhere, 400, true},
        {BallInHand::None, 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.inHand) << " at " << c.x);
        SetUp();
        game.Game = GameKind::NineBall;
        game.Rules.InHand = c.inHand;
        const GameState before = game;
        PressTable(c.x, 100);
        if (c.placed) {
            EXPECT_TRUE(screen.messages.empty());
            EXPECT_FALSE(game.CueInHand);
        } else {
            ASSERT_EQ(screen.messages.size(), 1u);
            EXPECT_EQ(screen.messages[0].text, std::string("请把主球放在开球线后。"));
            EXPECT_EQ(game, before);
        }
        screen.messages.clear();
    }
}

// Eight-ball and nine-ball take the cue ball only where the whole ball lies
// on the cloth: not on a cushion, not beyond the table's edge where the points
// game's area still reaches, not in a pocket's mouth.
TEST_F(PlacementTest, InEightBallAndNineBallOnlyWhereTheBallLiesOnTheCloth) {
    struct Case {
        double x, y;
        const char* message; // nullptr: placed
    } cases[] = {
        {150, 395, kOutside},        // off the cloth, under the bottom cushion
        {45, 45, kOutside},          // half on the top-left corner's cushions
        {48, 200, kOutside},         // a pixel into the left cushion
        {50, 50, kInPocketMessage},  // inside both cushions, in the corner pocket's mouth
        {386, 49, kInPocketMessage}, // the top middle pocket
        {49, 200, nullptr},          // touching the left cushion
        {723, 300, nullptr},         // touching the right cushion
        {300, 365, nullptr},         // touching the bottom cushion
        {100, 100, nullptr},
    };
    for (const GameKind kind : {GameKind::EightBall, GameKind::NineBall})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " at " << c.x << "," << c.y);
            SetUp();
            game.Game = kind;
            game.Rules.InHand = BallInHand::Anywhere;
            const GameState before = game;
            PressTable(c.x, c.y);
            if (!c.message) {
                EXPECT_TRUE(screen.messages.empty());
                EXPECT_FALSE(game.CueInHand);
                // Lying there, it is in no pocket.
                TableState table = TableFromGame(game);
                std::vector<Drop> drops;
                PotBalls(table, 0, drops);
                EXPECT_TRUE(drops.empty());
            } else {
                ASSERT_EQ(screen.messages.size(), 1u);
                EXPECT_EQ(screen.messages[0].text, std::string(c.message));
                EXPECT_EQ(game, before);
            }
            screen.messages.clear();
        }
}

TEST_F(PlacementTest, AcceptedPlaceDrawsTheCueBallAndEndsBallInHand) {
    struct Case {
        double x, y;
    } cases[] = {{100, 200}, {455, 194.5} /* exactly 45 from ball 1's corner */, {45, 45}, {700, 401}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        SetUp();
        PressTable(c.x, c.y);
        EXPECT_TRUE(screen.messages.empty());
        EXPECT_EQ(game.BallX[0], c.x - 13);
        EXPECT_EQ(game.BallY[0], c.y - 13);
        EXPECT_EQ(game.AimOriginX, c.x);
        EXPECT_EQ(game.AimOriginY, c.y);
        EXPECT_FALSE(game.CueInHand);
        EXPECT_FALSE(desk.tableCursorPlacing);
        EXPECT_EQ(screen.cursorPlacing.back(), false);
        // Drawn on the table and kept as the resting table.
        const int cx = ToPixel(game.BallX[0]) + 13, cy = ToPixel(game.BallY[0]) + 13;
        EXPECT_NE(desk.pictures.background.Pixel(cx, cy), desk.pictures.GreenDesk.Pixel(cx, cy));
        EXPECT_EQ(desk.pictures.deskcopy, desk.pictures.background);
    }
    // The click at (100, 200) puts the square at (87, 187).
    SetUp();
    PressTable(100, 200);
    EXPECT_EQ(game.BallX[0], 87);
    EXPECT_EQ(game.BallY[0], 187);
}

TEST_F(PlacementTest, ClickWithoutBallInHandDoesNothing) {
    game.CueInHand = false;
    const GameState before = game;
    PressTable(100, 200);
    PressTable(38, 200);
    EXPECT_EQ(game, before);
    EXPECT_TRUE(screen.messages.empty());
}

TEST_F(PlacementTest, ClickWhileTheShotStillRollsIsIgnored) {
    // The cue ball drops at once; ball 4 is still rolling when the player
    // clicks. The click waits for a table at rest.
    game.BallX[0] = 32, game.BallY[0] = 32;
    game.BallSpeed[0] = 0.1;
    game.BallAngle[0] = 225;
    game.BallX[4] = 300, game.BallY[4] = 300, game.BallVX[4] = 1, game.BallSpeed[4] = 0.5;
    game.CueInHand = false;
    int clicks = 0;
    screen.onEventPass = [&] {
        if (game.CueInHand) {
            PressTable(100, 200);
            ++clicks;
        }
    };
    PlayShot();
    EXPECT_GT(clicks, 0);
    EXPECT_TRUE(game.CueInHand);
    EXPECT_LT(game.BallX[0], -9000); // still parked off the table
    EXPECT_TRUE(screen.messages.empty());
    // At rest, the same click places it.
    PressTable(100, 200);
    EXPECT_FALSE(game.CueInHand);
    EXPECT_EQ(game.BallX[0], 87);
}

TEST_F(PlacementTest, PlacedInAPocketZoneTheWeakestStrokeDropsItAtOnce) {
    PressTable(45, 45);
    ASSERT_FALSE(game.CueInHand);
    for (double angle : {0.0, 90.0, 200.0, 315.0}) {
        game.BallX[0] = 32, game.BallY[0] = 32;
        game.BallAngle[0] = angle;
        game.BallSpeed[0] = 2.0 / 194 * 15;
        screen.eventPasses = 0;
        BeginShot();
        ShotStep();
        EXPECT_TRUE(game.CueInHand) << angle;
        EXPECT_EQ(game.BallX[0], -10000) << angle;
        game.ShotRunning = false;
    }
}

} // namespace
} // namespace pool
