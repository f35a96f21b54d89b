#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "assets/DeskPictures.h"
#include "platform/Desk.h"
#include "table/Aim.h"
#include "table/GameState.h"
#include "tests/support/RecordingScreen.h"

namespace pool {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

class AimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
        LoadDeskPictures(desk);
    }
    test::RecordingScreen screen;
};

struct Point {
    double x, y;
};

struct RouteCase {
    const char* name;
    double originX, originY, lineLength;
    double angleBefore, step;
    const char* direction;
    double aimAfter;
    // Every segment's end point; the first starts at the origin, each later
    // one where the one before ended.
    std::vector<Point> ends;
};

TEST_F(AimTest, RouteLinesFoldAtTheCushionsAsComputed) {
    const RouteCase cases[] = {
        // Top cushion after 231.93 pixels, then free down and to the right.
        {"45 degrees", 400, 200, 360, 44, 1, "AntiClockwise", 45, {{564, 36}, {654.5584, 126.5584}}},
        // Right cushion, back along 179 for the 23.95 pixels left.
        {"1 degree", 400, 200, 360, 4, 3, "Clockwise", 1, {{736, 194.1351}, {712.0548, 193.7171}}},
        // Ends on y = 378 where it would cross y = 379; rebound measured to 379.
        {"bottom", 400, 200, 360, 0, 45, "Clockwise", -45, {{579, 378}, {654.5584, 302.4416}}},
        // Straight up and straight right stop on the cushion: no rebound.
        {"straight up", 400, 200, 360, 87, 3, "AntiClockwise", 90, {{400, 36}}},
        {"straight right after reset", 400, 200, 360, 359, 3, "AntiClockwise", 0, {{736, 200}}},
        {"reset from -358", 400, 200, 360, -358, 3, "Clockwise", 0, {{736, 200}}},
        // Straight down along the left line into the corner: the chain stops.
        {"corner along an axis", 36, 200, 360, 267, 3, "AntiClockwise", 270, {{36, 378}}},
        // An unclipped end inside the box is one segment.
        {"inside", 400, 200, 100, 0, 30, "AntiClockwise", 30, {{486.6025, 150}}},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        TurnAim(c.direction, c.lineLength, c.step, c.originX, c.originY, c.angleBefore);
        EXPECT_EQ(game.AimAngle, c.aimAfter);
        const std::vector<RouteSegment>& route = LastRoute();
        ASSERT_EQ(route.size(), c.ends.size());
        double x = c.originX, y = c.originY;
        for (size_t k = 0; k < route.size(); ++k) {
            EXPECT_NEAR(route[k].startX, x, 1e-4) << k;
            EXPECT_NEAR(route[k].startY, y, 1e-4) << k;
            EXPECT_NEAR(route[k].endX, c.ends[k].x, 1e-4) << k;
            EXPECT_NEAR(route[k].endY, c.ends[k].y, 1e-4) << k;
            x = route[k].endX;
            y = route[k].endY;
        }
    }
}

TEST_F(AimTest, ReboundsConsumeTheLength) {
    TurnAim("AntiClockwise", 360, 1, 400, 200, 44);
    const std::vector<RouteSegment>& route = LastRoute();
    ASSERT_EQ(route.size(), 2u);
    const double first = std::hypot(route[0].endX - route[0].startX, route[0].endY - route[0].startY);
    const double second = std::hypot(route[1].endX - route[1].startX, route[1].endY - route[1].startY);
    EXPECT_NEAR(first, 231.93, 1e-2);
    EXPECT_NEAR(second, 128.07, 1e-2);

    // Towards the right cushion: 336 to it at 1 degree, 23.95 left after.
    TurnAim("Clockwise", 360, 3, 400, 200, 4);
    const double back = std::hypot(LastRoute()[1].endX - 736, LastRoute()[1].endY - LastRoute()[0].endY);
    EXPECT_NEAR(back, 23.9488, 1e-4);
}

TEST_F(AimTest, ExactCornerEndsTheChain) {
    // Aimed precisely at the bottom-left corner at 225 degrees: the runs to the
    // bottom and to the left are exactly equal.
    const double bx = (415 - 36 - 179.0) * std::tan((90 - 45.0) * kPi / 180);
    const double originX = 36 + bx;
    ASSERT_EQ(originX - 36, bx);
    TurnAim("AntiClockwise", 360, 1, originX, 179, 224);
    ASSERT_EQ(LastRoute().size(), 1u);
    EXPECT_EQ(LastRoute()[0].endX, 36);
    EXPECT_EQ(LastRoute()[0].endY, 378);
}

TEST_F(AimTest, NegativeAngleIsKeptAndStoredWithinAFullTurn) {
    TurnAim("Clockwise", 200, 3, 400, 200, -27);
    EXPECT_EQ(game.AimAngle, -30);
    EXPECT_EQ(game.BallAngle[0], 330);
    // Down and to the right.
    ASSERT_EQ(LastRoute().size(), 1u);
    EXPECT_GT(LastRoute()[0].endX, 400);
    EXPECT_GT(LastRoute()[0].endY, 200);

    // Turning back across 0 leaves AimAngle negative no more.
    TurnAim("AntiClockwise", 200, 3, 400, 200, -1.5);
    EXPECT_EQ(game.AimAngle, 1.5);
    EXPECT_EQ(game.BallAngle[0], 1.5);
}

TEST_F(AimTest, AnyOtherDirectionWordDoesNothing) {
    game.AimAngle = 12;
    game.BallAngle[0] = 12;
    Line(desk.pictures.background, 50, 50, 300, 50, kWhite);
    const Desk before = desk;
    const GameState state = game;
    for (const char* word : {"", "clockwise", "Anticlockwise", "Left"}) {
        TurnAim(word, 360, 3, 400, 200, 12);
        EXPECT_EQ(game, state) << word;
        EXPECT_EQ(desk.pictures.background, before.pictures.background) << word;
    }
}

TEST_F(AimTest, RouteLineIsDrawnOnTheTableOnlyAndTheNextTurnErasesIt) {
    DeskPictures& p = desk.pictures;
    const Surface restingTable = p.deskcopy;
    // Straight up from (400, 200): a white line on background only.
    TurnAim("AntiClockwise", 360, 3, 400, 200, 87);
    for (int y = 36; y <= 200; ++y)
        ASSERT_EQ(p.background.Pixel(400, y), kWhite) << y;
    EXPECT_EQ(p.deskcopy, restingTable);
    // Nothing else on the table changed.
    for (int y = 0; y < kTableHeight; ++y) {
        for (int x = 0; x < kTableWidth; ++x) {
            if (x != 400 || y < 36 || y > 200) {
                ASSERT_EQ(p.background.Pixel(x, y), restingTable.Pixel(x, y)) << x << "," << y;
            }
        }
    }

    // The next turn, straight right, erases the first line.
    TurnAim("Clockwise", 360, 90, 400, 200, 90);
    for (int y = 36; y < 200; ++y)
        ASSERT_EQ(p.background.Pixel(400, y), restingTable.Pixel(400, y)) << y;
    for (int x = 400; x <= 736; ++x)
        ASSERT_EQ(p.background.Pixel(x, 200), kWhite) << x;
    EXPECT_EQ(p.deskcopy, restingTable);
}

TEST_F(AimTest, ReboundSegmentsAreDrawnWithoutErasing) {
    TurnAim("AntiClockwise", 360, 1, 400, 200, 44);
    DeskPictures& p = desk.pictures;
    // Both segments are on the table: the first ends on the top line, the
    // second runs down and to the right from there.
    EXPECT_EQ(p.background.Pixel(482, 118), kWhite);
    EXPECT_EQ(p.background.Pixel(564, 36), kWhite);
    EXPECT_EQ(p.background.Pixel(609, 81), kWhite);
}

TEST_F(AimTest, LineFromAParkedCueBallAlwaysEnds) {
    // A cue ball parked after the top-right pocket: its centre is at
    // (10013, -9987). Along the top line at 0 degrees the rebounds would use
    // up no length and repeat for ever; the line must still end.
    for (double angle : {3.0, 183.0, 4.1102230246251565e-16 + 3})
        TurnAim("Clockwise", 360, 3, 10013, -9987, angle);
    TurnAim("Clockwise", 360, 3, -9987, -9987, 183); // top-left, 180 degrees
    EXPECT_LE(LastRoute().size(), static_cast<size_t>(kMaxRouteSegments));
    EXPECT_EQ(game.AimAngle, 180);
}

} // namespace
} // namespace pool
