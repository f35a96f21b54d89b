// The real table against what real balls do: sliding into rolling, stun and
// follow and draw, the 30-degree rule, throw, side spin off a cushion, energy,
// and bit-for-bit repeatability. Each check prints its measured figure.
#include "table/RealPhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "rules/Shot.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "table/TablePhysics.h"
#include "tests/support/FreshMatch.h"
#include "tests/support/RealStrokeAudit.h"
#include "tests/support/RecordingScreen.h"

namespace pool::real {
namespace {

constexpr double kDegrees = 180 / 3.14159265358979;

double AngleOf(double x, double y) {
    return std::atan2(y, x) * kDegrees;
}

// The angle between two directions, 0 .. 180 degrees.
double Between(double ax, double ay, double bx, double by) {
    double d = std::fabs(AngleOf(ax, ay) - AngleOf(bx, by));
    return d > 180 ? 360 - d : d;
}

// All balls off the table but those the test places.
std::array<Ball, kBallCount> EmptyTable() {
    std::array<Ball, kBallCount> balls{};
    for (Ball& b : balls) {
        b.motion = Motion::Pocketed;
        b.x = b.y = 10000;
    }
    return balls;
}

Ball At(double x, double y, double vx = 0, double vy = 0, Vec3 w = {}) {
    Ball b;
    b.motion = Motion::Rest;
    b.x = x;
    b.y = y;
    b.vx = vx;
    b.vy = vy;
    b.w = w;
    return b;
}

// Rolling without slip along (vx, vy).
Vec3 Rolling(double vx, double vy) {
    return {vy / kBallRadius, -vx / kBallRadius, 0};
}

// Runs events until one matches; false if the shot ends first.
template <class Match> bool RunUntil(RealShot& shot, Event& event, Match match) {
    while (shot.RunEvent(event))
        if (match(event))
            return true;
    return false;
}

bool IsCollision(const Event& e) {
    return e.kind == EventKind::Collision;
}

TEST(RealPhysics, CentreBallSlidesThenRollsAtFiveSevenths) {
    struct Case {
        double speed, angle;
    } cases[] = {{0.5, 0}, {2, 0}, {6, 0}, {3, 20}, {4, 180}};
    for (const Case& c : cases) {
        TableState table = RackedTable();
        for (int i = 1; i < kBallCount; ++i)
            table.x[i] = table.y[i] = 10000;
        table.x[0] = c.angle == 180 ? 690 : 60;
        table.y[0] = 170;
        RealShot shot;
        shot.Strike(table, c.angle, c.speed, {});
        EXPECT_EQ(shot.Piece(0).motion, Motion::Sliding);
        Event event;
        ASSERT_TRUE(RunUntil(shot, event, [](const Event& e) { return e.kind == EventKind::Slide; }));
        const BallNow n = shot.At(0);
        const double ratio = std::sqrt(n.vx * n.vx + n.vy * n.vy) / c.speed;
        EXPECT_NEAR(ratio, 5.0 / 7.0, 1e-9) << c.speed;
        EXPECT_NEAR(Between(n.vx, n.vy, std::cos(c.angle / kDegrees), -std::sin(c.angle / kDegrees)), 0,
                    1e-6);
        EXPECT_EQ(shot.Piece(0).motion, Motion::Rolling);
        std::printf(
            "[figure] centre ball %.1f px/frame at %.0f deg: rolls at %.6f of its speed (5/7 = %.6f)\n",
            c.speed, c.angle, ratio, 5.0 / 7.0);
    }
}

// The cue ball meets a resting object ball with no spin at all (a stun hit),
// `cut` degrees off full.
struct StunHit {
    BallNow cue, object;
    double speed;
};
StunHit StunInto(double speed, double cutDegrees) {
    auto balls = EmptyTable();
    const double off = 2 * kBallRadius * std::sin(cutDegrees / kDegrees);
    const double along = 2 * kBallRadius * std::cos(cutDegrees / kDegrees);
    balls[0] = At(300, 200, speed, 0);
    balls[5] = At(300 + along + 0.001, 200 + off);
    RealShot shot;
    shot.Start(balls);
    Event event;
    EXPECT_TRUE(RunUntil(shot, event, IsCollision));
    return {shot.At(0), shot.At(5), speed};
}

TEST(RealPhysics, StunStraightStopsTheCueBallAndStunCutLeavesAlongTheTangent) {
    for (double speed : {1.0, 4.0, 10.0}) {
        const StunHit hit = StunInto(speed, 0);
        const double kept = std::hypot(hit.cue.vx, hit.cue.vy) / speed;
        EXPECT_LT(kept, 0.03) << speed;
        EXPECT_GT(hit.object.vx / speed, 0.95);
        std::printf("[figure] stun straight at %.0f px/frame: cue ball keeps %.4f of its speed\n", speed,
                    kept);
    }
    // The cue ball leaves along the tangent line (square to the line of
    // centres at contact); the object ball's throw and the little speed the
    // cue ball keeps along the line of centres take it a few degrees off.
    struct Case {
        double speed, cut;
    } cuts[] = {{2, 30}, {6, 30}, {6, 45}, {10, 45}, {3, 60}, {10, 60}};
    for (const Case& c : cuts) {
        const StunHit hit = StunInto(c.speed, c.cut);
        const double tangent = c.cut - 90;
        const double off = std::fabs(AngleOf(hit.cue.vx, hit.cue.vy) - tangent);
        const double parted = Between(hit.cue.vx, hit.cue.vy, hit.object.vx, hit.object.vy);
        EXPECT_LT(off, 4) << c.speed << " " << c.cut;
        EXPECT_GE(parted, 81) << c.speed << " " << c.cut;
        EXPECT_LE(parted, 90) << c.speed << " " << c.cut;
        std::printf("[figure] stun cut %.0f deg at %.0f px/frame: cue ball %.2f deg off the tangent line, "
                    "balls part at %.2f deg\n",
                    c.cut, c.speed, off, parted);
    }
}

TEST(RealPhysics, RollingHalfBallHitTurnsTheCueBallAboutThirtyDegrees) {
    for (double speed : {1.0, 3.0, 6.0}) {
        auto balls = EmptyTable();
        balls[0] = At(100, 200, speed, 0, Rolling(speed, 0));
        balls[3] = At(200, 200 + kBallRadius); // half the ball covered
        RealShot shot;
        shot.Start(balls);
        Event event;
        ASSERT_TRUE(RunUntil(shot, event, IsCollision));
        // Its final line: once the cloth has turned the slide back to a roll.
        ASSERT_TRUE(RunUntil(shot, event,
                             [](const Event& e) { return e.ball == 0 && e.kind != EventKind::Collision; }));
        ASSERT_EQ(event.kind, EventKind::Slide);
        const BallNow cue = shot.At(0);
        const double turned = Between(cue.vx, cue.vy, 1, 0);
        // The 30-degree rule; friction adds a little on slow hits (perfectly
        // smooth, elastic balls would give 33.7).
        EXPECT_GE(turned, 27) << speed;
        EXPECT_LE(turned, 36) << speed;
        std::printf("[figure] rolling half-ball hit at %.0f px/frame: cue ball turns %.2f deg\n", speed,
                    turned);
    }
}

TEST(RealPhysics, DrawComesBackFollowRunsThroughStunStops) {
    struct Case {
        double height, speed;
        int sign; // where the cue ball ends from the contact: -1 back, 1 on, 0 near
    } cases[] = {{-0.5, 4, -1}, {-0.4, 8, -1}, {0.5, 4, 1}, {0.3, 8, 1}, {0, 3, 1}};
    for (const Case& c : cases) {
        TableState table = RackedTable();
        for (int i = 1; i < kBallCount; ++i)
            table.x[i] = table.y[i] = 10000;
        table.x[0] = 150;
        table.y[0] = 180;
        table.x[7] = 260;
        table.y[7] = 180;
        RealShot shot;
        shot.Strike(table, 0, c.speed, {0, c.height});
        Event event;
        ASSERT_TRUE(RunUntil(shot, event, IsCollision));
        const double contactX = shot.At(0).x;
        // Where it stops, or meets a cushion or the object ball back from
        // one (either may send a follow shot back again).
        ASSERT_TRUE(RunUntil(shot, event, [](const Event& e) {
            return (e.ball == 0 && (e.kind == EventKind::Cushion || e.kind == EventKind::Stop)) ||
                   (e.kind == EventKind::Collision && e.ball == 0);
        }));
        const double moved = shot.At(0).x - contactX;
        if (c.sign < 0)
            EXPECT_LT(moved, -20) << c.height;
        else
            EXPECT_GT(moved, 20) << c.height;
        std::printf("[figure] tip height %+.1f at %.0f px/frame: cue ball ends %+.1f px from the contact\n",
                    c.height, c.speed, moved);
    }
}

TEST(RealPhysics, RunningSideWidensACushionReboundAndReverseNarrowsIt) {
    // A ball into the top cushion, moving right, rolling or stunned; the
    // rebound's angle from the cushion's normal as it leaves the cushion.
    auto rebound = [](double speed, double incoming, double spin, bool rolling) {
        auto balls = EmptyTable();
        const double vx = speed * std::sin(incoming / kDegrees), vy = -speed * std::cos(incoming / kDegrees);
        Vec3 w = rolling ? Rolling(vx, vy) : Vec3{};
        w.z = spin;
        balls[0] = At(300, 52, vx, vy, w);
        RealShot shot;
        shot.Start(balls);
        Event event;
        EXPECT_TRUE(RunUntil(shot, event, [](const Event& e) { return e.kind == EventKind::Cushion; }));
        const BallNow n = shot.At(0);
        return 90 - AngleOf(n.vx, n.vy); // from straight down
    };
    struct Case {
        double speed, incoming;
        bool rolling;
        // Degrees each side of spin must turn the rebound at least; at 60
        // degrees the nose's friction is spent on the ball's run along the
        // cushion and side turns it by less than a degree.
        double margin;
    } cases[] = {
        {2, 30, true, 5},  {5, 30, true, 5},  {2, 45, true, 1.5}, {5, 45, true, 1.5},   {2, 60, true, 0.25},
        {2, 30, false, 5}, {4, 45, false, 3}, {8, 45, false, 3},  {2, 60, false, 0.25}, {8, 60, false, 0.25},
    };
    for (const Case& c : cases) {
        // Running side turns the contact point back along the cushion: for a
        // ball moving right into the top cushion that is clockwise seen from
        // above, negative z here (z points into the cloth). Half a radius of
        // side, as the cue gives it.
        const double spin = 2.5 * 0.5 * c.speed / kBallRadius;
        const double plain = rebound(c.speed, c.incoming, 0, c.rolling);
        const double running = rebound(c.speed, c.incoming, -spin, c.rolling);
        const double reverse = rebound(c.speed, c.incoming, spin, c.rolling);
        EXPECT_GT(running - plain, c.margin) << c.incoming << (c.rolling ? " rolling" : " stun");
        EXPECT_GT(plain - reverse, c.margin) << c.incoming << (c.rolling ? " rolling" : " stun");
        std::printf("[figure] cushion %.0f deg in at %.0f px/frame %s: out at %.1f plain, %.1f running, %.1f "
                    "reverse\n",
                    c.incoming, c.speed, c.rolling ? "rolling" : "stunned", plain, running, reverse);
    }
}

// A ball whose spin draws it into a cushion stays against the cushion and
// slides along it (the cushion taking the push) until it rolls, leaves or
// stops: no hops in ever shorter gaps, and the shot ends with every ball at
// rest in few events.
TEST(RealPhysics, ABallDrawnIntoACushionByItsSpinSlidesAlongItAndTheShotEnds) {
    struct Case {
        const char* what;
        Ball ball;
        double railY; // where the ball ends up lying against the top cushion, or NAN
    } cases[] = {
        // On the top cushion's line, moving along it, its slip pulling it in.
        {"along the cushion, spin into it", At(300, kTop, -0.3, 0, {-2.0 / kBallRadius, 0, 0}), kTop},
        {"along the cushion, spin and side", At(150, kTop, 0.3, 0, {-3.0 / kBallRadius, 0, 0.2}), kTop},
        // At rest on the line, spinning into the cushion.
        {"still, spinning into it", At(300, kTop, 0, 0, {-1.0 / kBallRadius, 0.5 / kBallRadius, 0}), kTop},
        // Square into the cushion with heavy follow: the follow brings it back
        // to the cushion after each bounce.
        {"square in with heavy follow", At(300, 100, 0, -3, {-9.0 / kBallRadius, 0, 0}), NAN},
        {"slow and square with follow", At(300, kTop + 2, 0, -0.2, {-1.0 / kBallRadius, 0, 0}), NAN},
        // At an angle with follow: it leaves along the cushion.
        {"at an angle with follow", At(200, 150, 2, -2, {-6.0 / kBallRadius, -2.0 / kBallRadius, 0}), NAN},
        // The side cushions too.
        {"left cushion, spin into it", At(kLeft, 150, 0, 0.8, {0, 1.5 / kBallRadius, 0}), NAN},
    };
    for (const Case& c : cases) {
        auto balls = EmptyTable();
        balls[0] = c.ball;
        RealShot shot;
        shot.Start(balls);
        shot.RunToEnd();
        EXPECT_LT(shot.EventCount(), 100) << c.what;
        EXPECT_FALSE(shot.Moving()) << c.what;
        const BallNow n = shot.At(0);
        EXPECT_EQ(shot.Piece(0).motion, Motion::Rest) << c.what;
        EXPECT_GE(n.x, kLeft) << c.what;
        EXPECT_LE(n.x, kRight) << c.what;
        EXPECT_GE(n.y, kTop) << c.what;
        EXPECT_LE(n.y, kBottom) << c.what;
        if (!std::isnan(c.railY)) {
            EXPECT_EQ(n.y, c.railY) << c.what;
        }
        std::printf("[figure] %s: %d events, at rest at (%.1f, %.1f)\n", c.what, shot.EventCount(), n.x, n.y);
    }
}

TEST(RealPhysics, CutThrowsTheObjectBallMoreSlowThanFast) {
    for (double cut : {30.0, 45.0}) {
        double throwOf[2];
        const double speeds[2] = {1.5, 6};
        for (int k = 0; k < 2; ++k) {
            const StunHit hit = StunInto(speeds[k], cut);
            const double line = AngleOf(std::cos(cut / kDegrees), std::sin(cut / kDegrees));
            throwOf[k] = std::fabs(AngleOf(hit.object.vx, hit.object.vy) - line);
            EXPECT_GE(throwOf[k], 1) << cut << " " << speeds[k];
            EXPECT_LE(throwOf[k], 5) << cut << " " << speeds[k];
            std::printf("[figure] cut %.0f deg at %.1f px/frame (%.2f m/s): throw %.2f deg\n", cut, speeds[k],
                        speeds[k] * kMetresPerPixel * kFramesPerSecond, throwOf[k]);
        }
        EXPECT_GT(throwOf[0], throwOf[1] + 0.5) << cut;
    }
    // Side spin throws a full hit off its line too, against the spin's side.
    for (double side : {-0.4, 0.4}) {
        auto balls = EmptyTable();
        balls[0] = At(300, 200, 2, 0, {0, 0, -2.5 * 2 * side / kBallRadius});
        balls[5] = At(300 + 26.001, 200);
        RealShot shot;
        shot.Start(balls);
        Event event;
        ASSERT_TRUE(RunUntil(shot, event, IsCollision));
        const BallNow object = shot.At(5);
        const double thrown = AngleOf(object.vx, object.vy);
        // Right side (clockwise from above) throws the object ball left of
        // the line, up the screen.
        EXPECT_GT(std::fabs(thrown), 1) << side;
        EXPECT_LT(thrown * side, 0) << side;
        std::printf("[figure] full hit with side %+.1f: object ball thrown %.2f deg\n", side, thrown);
    }
}

double TotalEnergy(const RealShot& shot) {
    double sum = 0;
    for (int i = 0; i < kBallCount; ++i)
        if (shot.Piece(i).motion != Motion::Pocketed)
            sum = sum + KineticEnergy(shot.At(i));
    return sum;
}

TEST(RealPhysics, TotalEnergyNeverRisesWithinAShot) {
    struct Case {
        double angle, speed;
        CueTip tip;
    } cases[] = {{0.8, 15, {}},     {0.8, 15, {0.3, -0.4}}, {-2, 12, {-0.5, 0}},
                 {3, 15, {0, 0.5}}, {1, 9, {0.35, 0.35}},   {0.2, 15, {0, -0.5}}};
    for (const Case& c : cases) {
        RealShot shot;
        shot.Strike(RackedTable(), c.angle, c.speed, c.tip);
        double before = TotalEnergy(shot);
        double frame = 0;
        Event event;
        int checks = 0;
        while (shot.Moving()) {
            // Every event and every frame between them.
            const double next = shot.NextEventTime();
            if (next >= 0 && next <= frame + 1) {
                shot.RunEvent(event);
            } else {
                frame = frame + 1;
                shot.AdvanceTo(frame);
            }
            const double now = TotalEnergy(shot);
            ASSERT_LE(now, before * (1 + 1e-12) + 1e-15)
                << "time " << shot.Time() << " after kind " << static_cast<int>(event.kind);
            before = now;
            ++checks;
        }
        for (int i = 0; i < kBallCount; ++i)
            EXPECT_NE(shot.Piece(i).motion, Motion::Sliding);
        std::printf(
            "[figure] break at %.1f deg, tip (%.2f, %.2f): energy checked at %d moments, never rose\n",
            c.angle, c.tip.side, c.tip.height, checks);
    }
}

TEST(RealPhysics, PocketsAndCushionsAreTheClassicTables) {
    struct Case {
        double x, y, angle; // the cue ball's top-left corner and aim
        int dropped;        // pocket id, or -1 for none
    } cases[] = {
        {100, 100, 135, static_cast<int>(PocketId::TopLeft)},
        {650, 290, -45, static_cast<int>(PocketId::BottomRight)},
        {373, 200, 90, static_cast<int>(PocketId::TopMiddle)},
        {373, 200, 270, static_cast<int>(PocketId::BottomMiddle)},
        {340, 200, 90, -1}, // beside the middle pocket: the cushion
    };
    for (const Case& c : cases) {
        TableState table = RackedTable();
        for (int i = 1; i < kBallCount; ++i)
            table.x[i] = table.y[i] = 10000;
        table.x[0] = c.x;
        table.y[0] = c.y;
        const ShotResult result = SimulateShotOn(TableKind::Real, table, c.angle, 3, {});
        if (c.dropped < 0) {
            EXPECT_TRUE(result.drops.empty()) << c.x;
        } else {
            ASSERT_EQ(result.drops.size(), 1u) << c.x;
            EXPECT_EQ(static_cast<int>(result.drops[0].pocket), c.dropped) << c.x;
            EXPECT_EQ(std::fabs(table.x[0]), 10000);
        }
    }
}

TEST(RealPhysics, FirstContactAndCushionAfterItOnBothTables) {
    struct Case {
        TableKind kind;
        double angle, speed;
        int first;
        bool cushionAfter;
    } cases[] = {
        {TableKind::Classic, 0, 8, 2, true},    {TableKind::Real, 0, 4, 2, true},
        {TableKind::Classic, 90, 4, -1, false}, {TableKind::Real, 90, 4, -1, false},
        {TableKind::Classic, 0, 4, 2, false},   {TableKind::Real, 0, 1, 2, false},
        {TableKind::Real, 0, 0.4, -1, false}, // stops short
    };
    for (const Case& c : cases) {
        TableState table = RackedTable();
        for (int i = 1; i < kBallCount; ++i)
            table.x[i] = table.y[i] = 10000;
        table.x[0] = 100;
        table.y[0] = 180;
        table.x[2] = 200;
        table.y[2] = 180;
        const ShotResult result = SimulateShotOn(c.kind, table, c.angle, c.speed, {});
        EXPECT_EQ(result.firstContact, c.first)
            << static_cast<int>(c.kind) << " " << c.angle << " " << c.speed;
        EXPECT_EQ(result.cushionAfterContact, c.cushionAfter)
            << static_cast<int>(c.kind) << " " << c.angle << " " << c.speed;
    }
}

uint64_t Mix(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t k = 0; k < size; ++k) {
        hash ^= bytes[k];
        hash *= 1099511628211ull;
    }
    return hash;
}

uint64_t HashOf(const TableState& t, const ShotResult& r, uint64_t hash) {
    for (int i = 0; i < kBallCount; ++i) {
        hash = Mix(hash, &t.x[i], sizeof(double));
        hash = Mix(hash, &t.y[i], sizeof(double));
        hash = Mix(hash, &t.spriteX[i], sizeof(int16_t));
    }
    for (const Drop& d : r.drops) {
        hash = Mix(hash, &d.ball, sizeof d.ball);
        hash = Mix(hash, &d.step, sizeof d.step);
    }
    hash = Mix(hash, &r.steps, sizeof r.steps);
    return hash;
}

struct Stroke {
    double angle, speed;
    CueTip tip;
};
constexpr Stroke kPinned[] = {
    {0x1.999999999999ap-1, 15, {}}, {0.8, 15, {0.25, -0.3}},  {-1.4, 13, {-0.5, 0}}, {2.2, 10, {0, 0.5}},
    {0.5, 6, {0.1, -0.45}},         {359.6, 15, {-0.2, 0.2}},
};

TEST(RealPhysics, FramesAndEventsEndOnTheSameBitsAndAHashPinsThem) {
    uint64_t hash = 14695981039346656037ull;
    for (const Stroke& s : kPinned) {
        TableState fast = RackedTable();
        const ShotResult sim = SimulateShotOn(TableKind::Real, fast, s.angle, s.speed, s.tip);

        TableState framed = RackedTable();
        auto physics = MakeShotPhysics(TableKind::Real);
        physics->Strike(framed, s.angle, s.speed, s.tip);
        ShotResult stepped;
        while (physics->Moving(framed)) {
            physics->StepFrame(framed, stepped.steps, stepped.drops, nullptr);
            ++stepped.steps;
        }
        EXPECT_EQ(framed, fast);
        EXPECT_EQ(stepped.drops, sim.drops);
        EXPECT_EQ(stepped.steps, sim.steps);
        EXPECT_EQ(physics->FirstContact(), sim.firstContact);
        hash = HashOf(fast, sim, hash);
        std::printf("[figure] real break %.2f deg %.0f px/frame tip (%.2f, %.2f): %zu dropped, %d frames\n",
                    s.angle, s.speed, s.tip.side, s.tip.height, sim.drops.size(), sim.steps);
    }
    std::printf("[figure] determinism hash %016llx\n", static_cast<unsigned long long>(hash));
    EXPECT_EQ(hash, 0x21eae0b14cdfb242ull);
}

// A shot from placed balls watched at every event and every frame: the
// deepest overlap of two balls in play and at rest, and whether the energy
// ever rose.
struct Watched {
    double deepest = 0, deepestAtRest = 0;
    bool energyRose = false;
    int events = 0;
    bool atRest = false;
};
double DeepestOverlap(const RealShot& shot) {
    double deepest = 0;
    for (int i = 0; i < kBallCount; ++i)
        for (int j = i + 1; j < kBallCount; ++j) {
            if (shot.Piece(i).motion == Motion::Pocketed || shot.Piece(j).motion == Motion::Pocketed)
                continue;
            const BallNow a = shot.At(i), b = shot.At(j);
            deepest = std::max(deepest, 2 * kBallRadius - std::hypot(b.x - a.x, b.y - a.y));
        }
    return deepest;
}
Watched Watch(const std::array<Ball, kBallCount>& balls) {
    RealShot shot;
    shot.Start(balls);
    Watched w;
    double energy = TotalEnergy(shot), frame = 0;
    Event event;
    while (shot.Moving() && shot.EventCount() < 20000) {
        const double next = shot.NextEventTime();
        if (next >= 0 && next <= frame + 1) {
            if (!shot.RunEvent(event))
                break;
        } else {
            frame = frame + 1;
            shot.AdvanceTo(frame);
        }
        w.deepest = std::max(w.deepest, DeepestOverlap(shot));
        const double now = TotalEnergy(shot);
        w.energyRose = w.energyRose || now > energy * (1 + 1e-12) + 1e-15;
        energy = now;
    }
    w.events = shot.EventCount();
    w.atRest = !shot.Moving();
    w.deepestAtRest = DeepestOverlap(shot);
    return w;
}

// Balls that touch or nearly touch and close slowly: the one behind closing
// on the one in front by its acceleration alone (rolling behind a ball that
// slides and slows faster), from a standstill by its spin, or at a crawl; a
// ball pushing a row frozen against a cushion. They never sink into each
// other (not by a hundredth of a pixel in play, not by a millionth at rest)
// and settle in a few hundred events, without a pause: every meeting is a
// collision at its exact time.
TEST(RealPhysics, TouchingAndSlowlyClosingBallsNeverSinkIntoEachOther) {
    const double w = 2 * kBallRadius;
    const double c30 = w * std::cos(30 / kDegrees), s30 = w * std::sin(30 / kDegrees);
    struct Case {
        const char* what;
        std::vector<std::pair<int, Ball>> balls;
    } cases[] = {
        {"touching, same speed, rolling behind one that slides",
         {{0, At(300, 200, 2, 0, Rolling(2, 0))}, {1, At(300 + w, 200, 2, 0)}}},
        {"touching at an angle, same velocity, rolling behind one that slides",
         {{0, At(300, 200, 2, 0, Rolling(2, 0))}, {1, At(300 + c30, 200 + s30, 2, 0)}}},
        {"touching, still, spin drives it into the other",
         {{0, At(300, 200, 0, 0, {0, -3.0 / kBallRadius, 0})}, {1, At(300 + w, 200)}}},
        {"placed a little into each other, one spinning into the other",
         {{0, At(300, 200, 0, 0, {0, -1.0 / kBallRadius, 0})}, {1, At(300 + w - 1e-4, 200)}}},
        {"closing at a crawl, the one in front sliding",
         {{0, At(300, 200, 0.305, 0, Rolling(0.305, 0))}, {1, At(300 + w + 1e-3, 200, 0.3, 0)}}},
        {"rolling into a row frozen against a cushion",
         {{0, At(kRight - 3 * w - 40, 200, 1.5, 0, Rolling(1.5, 0))},
          {1, At(kRight - 2 * w, 200)},
          {2, At(kRight - w, 200)},
          {3, At(kRight, 200)}}},
        {"sliding into a frozen triangle",
         {{0, At(400, 200, 3, 0, {0, -1.0 / kBallRadius, 0})},
          {1, At(460, 200)},
          {2, At(460 + c30, 200 - s30)},
          {3, At(460 + c30, 200 + s30)},
          {4, At(460 + 2 * c30, 200)}}},
    };
    for (const Case& c : cases) {
        auto balls = EmptyTable();
        for (const auto& [i, b] : c.balls)
            balls[i] = b;
        const Watched watched = Watch(balls);
        EXPECT_TRUE(watched.atRest) << c.what;
        EXPECT_LE(watched.deepest, 0.01) << c.what;
        EXPECT_LE(watched.deepestAtRest, 1e-6) << c.what;
        EXPECT_FALSE(watched.energyRose) << c.what;
        EXPECT_LT(watched.events, 2000) << c.what;
        std::printf("[figure] %s: %d events, deepest overlap %.2g px in play, %.2g px at rest\n", c.what,
                    watched.events, watched.deepest, watched.deepestAtRest);
    }
}

// A ball that pushes another into a rack (the one behind rolling, the ones in
// front sliding and slowing faster) meets it again and again; each meeting is
// a collision, the balls leave it a hair apart, and every stroke into the rack
// settles in a few thousand events (the safety cap of a hundred thousand is
// never reached).
TEST(RealPhysics, PushesIntoTheRackSettleInFewEvents) {
    int most = 0;
    for (double angle = -10; angle <= 10; angle += 0.5)
        for (int power = 2; power <= 194; power += 16) {
            TableState t = RackedTable();
            RealShot shot;
            shot.Strike(t, angle < 0 ? angle + 360 : angle, power / 194.0 * 15, {});
            shot.RunToEnd();
            most = std::max(most, shot.EventCount());
            ASSERT_LT(shot.EventCount(), 10000) << angle << " at " << power;
        }
    std::printf("[figure] most events of a stroke into the rack: %d\n", most);
}

// The drawn shot on the real table: the match's table and tip, frame by frame
// at the classic pace, ending where the simulated shot ends.
TEST(RealPhysics, DrawnShotEndsWhereTheSimulatedOneEnds) {
    test::RecordingScreen screen;
    for (const Stroke& s : kPinned) {
        test::RackFreshMatch();
        TableState simulated = TableFromGame(game);
        const ShotResult sim = SimulateShotOn(TableKind::Real, simulated, s.angle, s.speed, s.tip);
        game.Table = TableKind::Real;
        game.Tip = s.tip;
        game.BallAngle[0] = s.angle;
        game.BallSpeed[0] = s.speed;
        const ShotResult drawn = PlayShot();
        EXPECT_EQ(TableFromGame(game), simulated);
        EXPECT_EQ(drawn.drops, sim.drops);
        EXPECT_EQ(drawn.steps, sim.steps);
        EXPECT_EQ(drawn.firstContact, sim.firstContact);
        EXPECT_EQ(drawn.cushionAfterContact, sim.cushionAfterContact);
        EXPECT_FALSE(game.ShotRunning);
    }
}

TEST(RealPhysics, ClassicThroughTheInterfaceIsTheClassicShot) {
    for (const Stroke& s : kPinned) {
        TableState a = RackedTable(), b = RackedTable();
        const ShotResult old = SimulateShot(a, s.angle, s.speed);
        const ShotResult now = SimulateShotOn(TableKind::Classic, b, s.angle, s.speed, s.tip);
        EXPECT_EQ(a, b);
        EXPECT_EQ(old.drops, now.drops);
        EXPECT_EQ(old.steps, now.steps);
    }
}

TEST(RealPhysics, RouteAfterTheFirstBallFollowsTheTip) {
    TableState table = RackedTable();
    for (int i = 1; i < kBallCount; ++i)
        table.x[i] = table.y[i] = 10000;
    table.x[0] = 150;
    table.y[0] = 180;
    table.x[7] = 260;
    table.y[7] = 180;
    struct Case {
        double height;
        int sign;
    } cases[] = {{-0.5, -1}, {0.5, 1}};
    for (const Case& c : cases) {
        const auto path = CueBallPathAfterContact(table, 0, 5, {0, c.height}, 80);
        ASSERT_GE(path.size(), 2u) << c.height;
        const double run = path.back().x - path.front().x;
        EXPECT_GT(run * c.sign, 20) << c.height;
        double length = 0;
        for (size_t k = 1; k < path.size(); ++k)
            length += std::hypot(path[k].x - path[k - 1].x, path[k].y - path[k - 1].y);
        EXPECT_LE(length, 80 + 1e-9);
    }
    // No ball on the line: nothing to show.
    EXPECT_TRUE(CueBallPathAfterContact(table, 90, 5, {}, 80).empty());
}

} // namespace
} // namespace pool::real

namespace pool::test {
namespace {

// A few hundred random strokes of each kind, watched at every event and every
// frame: the shot always ends with every ball at rest on the cloth, never at
// the event cap, and the energy never rises; no two balls ever sink into each
// other, in a rack as on an open table.
TEST(RealPhysicsProperty, RandomStrokesEndAtRestWithoutTheCapAndWithoutGainingEnergy) {
    for (const StrokeSet set : {StrokeSet::IntoRack, StrokeSet::Scattered, StrokeSet::FrozenOnCushion}) {
        StrokeRandom random(7 + static_cast<unsigned>(set));
        int most = 0;
        for (int k = 0; k < 200; ++k) {
            const RandomStroke s = MakeStroke(set, random);
            const StrokeAudit a = AuditStroke(s.table, s.angle, s.speed, s.tip);
            const std::string what = NameOf(set) + " #" + std::to_string(k);
            ASSERT_FALSE(a.capped) << what;
            ASSERT_FALSE(a.moving) << what;
            ASSERT_FALSE(a.offTheCloth) << what;
            ASSERT_LE(a.energyRise, 1e-12) << what;
            ASSERT_LE(a.deepestOverlap, 0.01) << what;
            ASSERT_LE(a.deepestOverlapAtRest, 1e-6) << what;
            most = std::max(most, a.events);
        }
        std::printf("[figure] %s: most events of a stroke %d\n", NameOf(set).c_str(), most);
    }
}

} // namespace
} // namespace pool::test
