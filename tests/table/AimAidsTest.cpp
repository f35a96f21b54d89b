// The aiming aids on the table picture, checked against the engine's own shot:
// the ghost ball where the cue ball first touches, the object ball's line the
// way the touch sends it, rebounds where the ball's centre turns. Both tables.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Desk.h"
#include "table/Aim.h"
#include "table/AimAids.h"
#include "table/GameState.h"
#include "table/RealPhysics.h"
#include "table/StrengthMeter.h"
#include "table/TablePhysics.h"
#include "tests/support/FreshMatch.h"
#include "tests/support/RecordingScreen.h"

namespace pool {
namespace {

struct Centre {
    double x, y;
};

// What the engine does with the stroke on the table in the game, found by
// playing it: the cue ball's centre at its first touch, the ball touched, and
// that ball's direction just after the touch.
struct FirstTouch {
    int ball = -1;
    Centre cue{};
    double direction = 0;
};

double Degrees(double vx, double vy) {
    return std::atan2(-vy, vx) * 180 / kPi;
}

FirstTouch EngineFirstTouch(double angle, double speed) {
    FirstTouch touch;
    TableState table = TableFromGame(game);
    if (game.Table == TableKind::Real) {
        real::RealShot shot;
        shot.Strike(table, angle, speed, game.Tip);
        real::Event event;
        while (shot.RunEvent(event))
            if (event.kind == real::EventKind::Collision && (event.ball == 0 || event.other == 0)) {
                touch.ball = event.ball == 0 ? event.other : event.ball;
                touch.cue = {shot.At(0).x, shot.At(0).y};
                touch.direction = Degrees(shot.At(touch.ball).vx, shot.At(touch.ball).vy);
                break;
            }
        return touch;
    }
    auto physics = MakeShotPhysics(TableKind::Classic);
    physics->Strike(table, angle, speed, {});
    std::vector<Drop> drops;
    for (int frame = 0; physics->Moving(table) && physics->FirstContact() < 0; ++frame)
        physics->StepFrame(table, frame, drops, nullptr);
    touch.ball = physics->FirstContact();
    if (touch.ball >= 0) {
        touch.cue = {table.x[0] + 13, table.y[0] + 13};
        touch.direction = Degrees(table.vx[touch.ball], table.vy[touch.ball]);
    }
    return touch;
}

double AngleApart(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return std::fmin(d, 360 - d);
}

class AimAidsTest : public ::testing::TestWithParam<TableKind> {
  protected:
    void SetUp() override {
        test::RackFreshMatch();
        game.Table = GetParam();
        game.Game = GameKind::EightBall;
        // The cue ball at (200, 200) and ball 1 at (350, 260); the others in a
        // row along the top cushion, out of the way.
        Place(0, 200, 200);
        Place(1, 350, 260);
        for (int i = 2; i < kBallCount; ++i)
            Place(i, 120 + 36 * (i - 2), 60);
        BitBlt(desk.pictures.deskcopy, 0, 0, kTableWidth, kTableHeight, desk.pictures.background, 0, 0,
               RasterOp::SrcCopy);
    }
    void TearDown() override { SetAimAidChoice(AimAidChoice::Auto); }

    static void Place(int ball, double centreX, double centreY) {
        game.BallX[ball] = centreX - 13;
        game.BallY[ball] = centreY - 13;
    }
    static void Aim(double angle) {
        game.AimOriginX = game.BallX[0] + 13;
        game.AimOriginY = game.BallY[0] + 13;
        TurnAim("Clockwise", game.AimLineLength, 0, game.AimOriginX, game.AimOriginY, angle);
    }
    // A pixel the aids drew in `colour`: the picture shows it and the table
    // at rest did not.
    static bool Drawn(int x, int y, uint32_t colour) {
        return desk.pictures.background.Pixel(x, y) == colour && desk.pictures.deskcopy.Pixel(x, y) != colour;
    }
    test::RecordingScreen screen;
};

TEST_P(AimAidsTest, GhostBallSitsWhereTheEngineFirstTouches) {
    // A straight-on shot, a thin cut on each side and a strong stroke.
    struct Case {
        double aim, meter;
    } cases[] = {{21.8, 0}, {14.0, 60}, {30.5, 60}, {18.0, 194}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aim);
        game.PowerValue = c.meter;
        Aim(-c.aim);
        const double meter = c.meter > 0 ? c.meter : kAidDefaultMeter;
        const FirstTouch touch = EngineFirstTouch(360 - c.aim, meter / kMeterLength * 15);
        ASSERT_EQ(touch.ball, 1);
        // The outline: around the engine's centre, every tenth of a turn has a
        // ghost pixel within a pixel of the circle.
        for (int k = 0; k < 36; ++k) {
            const double a = k * 10 * kPi / 180;
            const int px = static_cast<int>(std::lround(touch.cue.x + 13 * std::cos(a)));
            const int py = static_cast<int>(std::lround(touch.cue.y - 13 * std::sin(a)));
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = desk.pictures.background.Pixel(px + dx, py + dy) == kGhostBallColour;
            EXPECT_TRUE(found) << "at " << k * 10 << " degrees";
        }
        // The route line ends at the ghost ball's centre: nothing white beyond
        // it on the line of the aim (the ghost's outline aside).
        const double a = -c.aim * kPi / 180;
        for (double run = 16; run < 60; run += 1) {
            const int px = static_cast<int>(std::lround(touch.cue.x + run * std::cos(a)));
            const int py = static_cast<int>(std::lround(touch.cue.y - run * std::sin(a)));
            EXPECT_FALSE(Drawn(px, py, kAidRouteColour)) << run;
        }
    }
}

TEST_P(AimAidsTest, ObjectBallLineRunsTheWayTheEngineSendsIt) {
    // Ball 1 nearly straight ahead, so that cuts send it a long way.
    Place(0, 150, 200);
    Place(1, 300, 210);
    for (double aim : {0.81, 3.81, 6.81}) {
        SCOPED_TRACE(aim);
        Aim(-aim);
        const FirstTouch touch = EngineFirstTouch(360 - aim, kAidDefaultMeter / kMeterLength * 15);
        ASSERT_EQ(touch.ball, 1);
        // The line's pixels, read back from the picture: their mean direction
        // from the object ball's centre.
        const double ox = game.BallX[1] + 13, oy = game.BallY[1] + 13;
        double sumX = 0, sumY = 0;
        int count = 0;
        for (int y = 0; y < kTableHeight; ++y)
            for (int x = 0; x < kTableWidth; ++x)
                if (Drawn(x, y, kObjectLineColour) && std::hypot(x - ox, y - oy) > 60) {
                    sumX += (x - ox) / std::hypot(x - ox, y - oy);
                    sumY += (y - oy) / std::hypot(x - ox, y - oy);
                    ++count;
                }
        ASSERT_GT(count, 100);
        EXPECT_LT(AngleApart(Degrees(sumX, sumY), touch.direction), 0.5)
            << Degrees(sumX, sumY) << " drawn, " << touch.direction << " by the engine";
    }
}

TEST_P(AimAidsTest, ReboundsTurnWhereTheBallCentreTurns) {
    // Nothing in the way: ball 1 parked in a corner pocket.
    game.BallX[1] = -10000;
    game.BallY[1] = -10000;
    game.PowerValue = 120;
    Aim(-20); // down and to the right, into the bottom cushion
    const std::vector<RouteSegment>& route = LastRoute();
    ASSERT_GE(route.size(), 2u);
    // The first turn: on the bottom cushion's centre line (the real table
    // reports where its cushion turned the ball).
    double turnY = 365;
    if (GetParam() == TableKind::Real) {
        real::RealShot shot;
        shot.Strike(TableFromGame(game), 340, game.PowerValue / kMeterLength * 15, {});
        real::Event event;
        while (shot.RunEvent(event) && event.kind != real::EventKind::Cushion) {
        }
        ASSERT_EQ(event.kind, real::EventKind::Cushion);
        turnY = shot.At(0).y;
    }
    EXPECT_NEAR(route[0].endY, turnY, 1e-6);
    // On the picture: the white line reaches that row and never goes below it.
    bool reached = false;
    for (int y = 0; y < kTableHeight; ++y)
        for (int x = 0; x < kTableWidth; ++x)
            if (Drawn(x, y, kAidRouteColour)) {
                EXPECT_LE(y, std::lround(turnY)) << x;
                reached = reached || y == std::lround(turnY);
            }
    EXPECT_TRUE(reached);
}

TEST_P(AimAidsTest, ThePreviewEndsWhereTheShotEnds) {
    // No ball met: the route line ends where the engine's cue ball stops.
    for (int i = 1; i < kBallCount; ++i) {
        game.BallX[i] = -10000;
        game.BallY[i] = -10000;
    }
    for (double meter : {30.0, 90.0}) {
        game.PowerValue = meter;
        Aim(-200.0 / 3);
        SetAimAidChoice(AimAidChoice::Full);
        PreviewLimits unlimited;
        unlimited.routeLength = 1e9;
        const ShotPreview preview = PreviewShot(game.Table, TableFromGame(game), game.BallAngle[0],
                                                meter / kMeterLength * 15, {}, unlimited);
        TableState table = TableFromGame(game);
        SimulateShotOn(game.Table, table, game.BallAngle[0], meter / kMeterLength * 15, {});
        ASSERT_FALSE(preview.route.empty());
        EXPECT_EQ(preview.firstBall, -1);
        EXPECT_NEAR(preview.route.back().x, table.x[0] + 13, 1e-9) << meter;
        EXPECT_NEAR(preview.route.back().y, table.y[0] + 13, 1e-9) << meter;
    }
}

INSTANTIATE_TEST_SUITE_P(BothTables, AimAidsTest, ::testing::Values(TableKind::Classic, TableKind::Real),
                         [](const auto& info) { return info.param == TableKind::Real ? "Real" : "Classic"; });

TEST(AimAidsChoice, ThePointsGameOnTheClassicTableKeepsThePlainRouteLine) {
    test::RecordingScreen screen;
    test::RackFreshMatch();
    struct Case {
        TableKind table;
        GameKind game;
        AimAidChoice choice;
        AimAidLevel level;
    } cases[] = {
        {TableKind::Classic, GameKind::Points, AimAidChoice::Auto, AimAidLevel::RouteOnly},
        {TableKind::Real, GameKind::Points, AimAidChoice::Auto, AimAidLevel::Standard},
        {TableKind::Classic, GameKind::EightBall, AimAidChoice::Auto, AimAidLevel::Standard},
        {TableKind::Classic, GameKind::NineBall, AimAidChoice::Auto, AimAidLevel::Standard},
        {TableKind::Classic, GameKind::Points, AimAidChoice::Full, AimAidLevel::Full},
        {TableKind::Real, GameKind::NineBall, AimAidChoice::Off, AimAidLevel::RouteOnly},
    };
    for (const Case& c : cases) {
        game.Table = c.table;
        game.Game = c.game;
        SetAimAidChoice(c.choice);
        EXPECT_EQ(AimAidsInEffect(), c.level) << static_cast<int>(c.table) << static_cast<int>(c.game);
    }
    SetAimAidChoice(AimAidChoice::Auto);
}

} // namespace
} // namespace pool
