// The long checks of the real table, too slow for the test suite: thousands
// of random strokes (into a rack, on scattered tables, into a ball lying on a
// cushion) watched for overlaps, rising energy, the event cap and balls left
// moving or off the cloth; then the cushion's rebound angles with running,
// no and reverse side for stun and rolling balls.
//
//   real-physics-sweep [strokes per set, default 1000]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "table/RealPhysics.h"
#include "tests/support/RealStrokeAudit.h"

using namespace pool;
using namespace pool::real;

namespace {

constexpr double kDegrees = 180 / 3.14159265358979;

void Sweep(test::StrokeSet set, int strokes) {
    test::StrokeRandom random(20240601u + static_cast<unsigned>(set));
    int overlapping = 0, overlappingAtRest = 0, capped = 0, rising = 0, moving = 0, off = 0;
    double worst = 0, worstAtRest = 0;
    long long events = 0, separations = 0, blocked = 0;
    int most = 0;
    for (int k = 0; k < strokes; ++k) {
        const test::RandomStroke s = test::MakeStroke(set, random);
        const test::StrokeAudit a = test::AuditStroke(s.table, s.angle, s.speed, s.tip);
        overlapping += a.deepestOverlap > 0.01;
        overlappingAtRest += a.deepestOverlapAtRest > 1e-6;
        worst = std::max(worst, a.deepestOverlap);
        worstAtRest = std::max(worstAtRest, a.deepestOverlapAtRest);
        capped += a.capped;
        rising += a.energyRise > 1e-12;
        moving += a.moving;
        off += a.offTheCloth;
        events += a.events;
        separations += a.separations;
        blocked += a.blockedSeparations;
        most = std::max(most, a.events);
    }
    std::printf(
        "%-26s %5d strokes: overlap > 0.01 px in play %d (deepest %.3g px), > 1e-6 px at rest %d "
        "(deepest %.3g px); cap %d, energy rose %d, left moving %d, off the cloth %d; events mean %.1f, "
        "most %d; balls moved a hair apart after %lld collisions (%lld pushing a third ball aside)\n",
        test::NameOf(set).c_str(), strokes, overlapping, worst, overlappingAtRest, worstAtRest, capped,
        rising, moving, off, static_cast<double>(events) / strokes, most, separations, blocked);
}

// A ball into the top cushion at `incoming` degrees from the normal, moving
// right, `rolling` or stunned, with side of `side` radii (positive: running
// side). Returns the angle from the normal as it leaves the cushion and of its
// final line once the cloth has turned any slide into a roll.
struct Rebound {
    double out, line;
};
Rebound ReboundOf(double speed, double incoming, double side, bool rolling) {
    std::array<Ball, kBallCount> balls{};
    for (Ball& b : balls) {
        b.motion = Motion::Pocketed;
        b.x = b.y = 10000;
    }
    const double vx = speed * std::sin(incoming / kDegrees), vy = -speed * std::cos(incoming / kDegrees);
    Ball& cue = balls[0];
    cue.motion = Motion::Rest;
    cue.x = 300;
    cue.y = kTop + 3;
    cue.vx = vx;
    cue.vy = vy;
    if (rolling)
        cue.w = {vy / kBallRadius, -vx / kBallRadius, 0};
    // The cue's side: w = 5/2 v s / R about the vertical, running side
    // clockwise seen from above (negative z) for a ball moving right.
    cue.w.z = -2.5 * speed * side / kBallRadius;
    RealShot shot;
    shot.Start(balls);
    Event event;
    Rebound r{NAN, NAN};
    while (shot.RunEvent(event)) {
        if (event.kind == EventKind::Cushion && std::isnan(r.out)) {
            const BallNow n = shot.At(0);
            r.out = std::atan2(n.vx, n.vy) * kDegrees;
        } else if (!std::isnan(r.out) &&
                   (event.kind == EventKind::Slide || event.kind == EventKind::Cushion ||
                    event.kind == EventKind::Stop)) {
            break;
        }
    }
    const BallNow n = shot.At(0);
    r.line = std::atan2(n.vx, n.vy) * kDegrees;
    return r;
}

void ReboundTable() {
    std::printf("\nRebound from the cushion's normal, side of 0.5 R: running / none / reverse "
                "(leaving the cushion; final line)\n");
    for (const bool rolling : {false, true})
        for (const double speed : {1.0, 2.275, 4.55, 6.825})
            for (const double incoming : {30.0, 45.0, 60.0}) {
                const Rebound run = ReboundOf(speed, incoming, 0.5, rolling);
                const Rebound none = ReboundOf(speed, incoming, 0, rolling);
                const Rebound rev = ReboundOf(speed, incoming, -0.5, rolling);
                const bool ordered = run.line > none.line && none.line > rev.line;
                std::printf("%-8s %.2f m/s in at %2.0f deg: out %5.1f / %5.1f / %5.1f; line %5.1f / %5.1f / "
                            "%5.1f %s\n",
                            rolling ? "rolling" : "stun", speed * kMetresPerPixel * kFramesPerSecond,
                            incoming, run.out, none.out, rev.out, run.line, none.line, rev.line,
                            ordered ? "" : "  <- out of order");
            }
    std::printf("\nSquare on: speed kept along the normal\n");
    for (const bool rolling : {false, true})
        for (const double speed : {1.0, 4.55, 9.1}) {
            std::array<Ball, kBallCount> balls{};
            for (Ball& b : balls) {
                b.motion = Motion::Pocketed;
                b.x = b.y = 10000;
            }
            Ball& cue = balls[0];
            cue.motion = Motion::Rest;
            cue.x = 300;
            cue.y = kTop + 3;
            cue.vy = -speed;
            if (rolling)
                cue.w = {-speed / kBallRadius, 0, 0};
            RealShot shot;
            shot.Start(balls);
            Event event;
            double before = 0;
            while (shot.RunEvent(event))
                if (event.kind == EventKind::Cushion) {
                    before = event.speedA;
                    break;
                }
            std::printf("%-8s %.2f m/s: leaves at %.3f of its speed in\n", rolling ? "rolling" : "stun",
                        speed * kMetresPerPixel * kFramesPerSecond, shot.At(0).vy / before);
        }
}

} // namespace

int main(int argc, char** argv) {
    const int strokes = argc > 1 ? std::atoi(argv[1]) : 1000;
    for (const test::StrokeSet set :
         {test::StrokeSet::IntoRack, test::StrokeSet::Scattered, test::StrokeSet::FrozenOnCushion})
        Sweep(set, strokes);
    ReboundTable();
    return 0;
}
