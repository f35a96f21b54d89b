// The start of a rack of eight-ball and nine-ball: the route line is on the
// table as soon as the rack is up, one faint line (the head string) crosses
// the cloth, and the breaker may move the cue ball anywhere behind the head
// string before the break; the move is a placement in the shot log, so the
// break taken back leaves the cue ball where the breaker put it.
#include <gtest/gtest.h>

#include "history/History.h"
#include "platform/Desk.h"
#include "rules/GameRules.h"
#include "rules/Placement.h"
#include "rules/RulesPlay.h"
#include "table/Aim.h"
#include "table/GameState.h"
#include "tests/history/HistoryTestSupport.h"

namespace pool {
namespace {

class BreakPlacementTest : public test::HistoryFixture {
  protected:
    void Rack(GameKind kind) {
        StartRulesMatch(kind, 5);
        StartShotLog(false);
    }
    static double CueCentreX() { return game.BallX[0] + 13; }
    static double CueCentreY() { return game.BallY[0] + 13; }
};

TEST_F(BreakPlacementTest, TheRackComesUpWithTheRouteLineAndOneFaintLine) {
    for (GameKind kind : {GameKind::EightBall, GameKind::NineBall}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Rack(kind);
        EXPECT_FALSE(desk.pictures.background == desk.pictures.deskcopy) << "no route line on the fresh rack";
        ASSERT_FALSE(LastRoute().empty());
        EXPECT_EQ(LastRoute().front().startX, CueCentreX());
        // Across the cloth, away from the spots: the head string's column is
        // lighter than the cloth beside it; the artwork's own column is not.
        const Surface& cloth = desk.pictures.GreenDesk;
        const int head = static_cast<int>(kHeadStringX);
        int lighter = 0, artwork = 0;
        for (int y = 60; y < 360; ++y) {
            if (y >= 200 && y <= 215)
                continue;
            const auto green = [&](int x) { return (cloth.Pixel(x, y) >> 8) & 0xFF; };
            lighter += green(head) > green(head - 1);
            artwork += green(133) > green(132) + 8;
        }
        EXPECT_GT(lighter, 250);
        EXPECT_EQ(artwork, 0);
    }
}

TEST_F(BreakPlacementTest, TheBreakerMovesTheCueBallBehindTheHeadString) {
    Rack(GameKind::EightBall);
    ASSERT_TRUE(CueBallMovableBeforeBreak());
    const double fromX = game.BallX[0], fromY = game.BallY[0];

    // Beyond the head string, on the rack, off the cloth: refused with the
    // rules' messages, nothing moved and nothing logged.
    const struct { double x, y; } refused[] = {{kHeadStringX + 5, 120}, {30, 200}, {kHeadStringX - 2, 410}};
    for (const auto& r : refused) {
        PressTableLogged(r.x, r.y);
        EXPECT_EQ(game.BallX[0], fromX) << r.x;
        EXPECT_EQ(game.BallY[0], fromY) << r.x;
    }
    EXPECT_EQ(screen.messages.size(), 3u);
    EXPECT_EQ(screen.messages[0].text, kBeyondHeadStringMessage);
    EXPECT_FALSE(CanTakeBack());

    // Behind it: moved, the route line drawn from there.
    PressTableLogged(150, 120);
    EXPECT_EQ(CueCentreX(), 150);
    EXPECT_EQ(CueCentreY(), 120);
    EXPECT_FALSE(game.CueInHand);
    ASSERT_FALSE(LastRoute().empty());
    EXPECT_EQ(LastRoute().front().startX, 150);
    EXPECT_EQ(LastRoute().front().startY, 120);
    // The break from there; taken back, the cue ball waits where it was put.
    test::Hit(120);
    EXPECT_FALSE(game.Rules.BreakShot);
    ASSERT_TRUE(TakeBackShot());
    EXPECT_EQ(CueCentreX(), 150);
    EXPECT_EQ(CueCentreY(), 120);
    EXPECT_TRUE(CueBallMovableBeforeBreak());
}

TEST_F(BreakPlacementTest, OnlyBeforeTheBreakWithTheMeterEmpty) {
    // The points game keeps its cue ball where the rack put it.
    EXPECT_FALSE(CueBallMovableBeforeBreak());
    PressTableLogged(150, 120);
    EXPECT_NE(CueCentreX(), 150);

    Rack(GameKind::NineBall);
    game.PowerValue = 20; // a stroke is being chosen
    EXPECT_FALSE(CueBallMovableBeforeBreak());
    game.PowerValue = 0;
    game.Rules.BreakShot = false; // the break has been played
    EXPECT_FALSE(CueBallMovableBeforeBreak());
    PressTableLogged(150, 120);
    EXPECT_NE(CueCentreX(), 150);
}

} // namespace
} // namespace pool
