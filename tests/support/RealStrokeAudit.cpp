#include "tests/support/RealStrokeAudit.h"

#include <algorithm>
#include <cmath>

#include "table/Rack.h"
#include "table/RealPhysics.h"

namespace pool::test {

namespace {

using real::kBallRadius;

double DeepestOverlap(const real::RealShot& shot) {
    double deepest = 0;
    for (int i = 0; i < kBallCount; ++i) {
        if (shot.Piece(i).motion == real::Motion::Pocketed)
            continue;
        const real::BallNow a = shot.At(i);
        for (int j = i + 1; j < kBallCount; ++j) {
            if (shot.Piece(j).motion == real::Motion::Pocketed)
                continue;
            const real::BallNow b = shot.At(j);
            const double overlap = 2 * kBallRadius - std::hypot(b.x - a.x, b.y - a.y);
            deepest = std::max(deepest, overlap);
        }
    }
    return deepest;
}

double TotalEnergy(const real::RealShot& shot) {
    double sum = 0;
    for (int i = 0; i < kBallCount; ++i)
        if (shot.Piece(i).motion != real::Motion::Pocketed)
            sum += real::KineticEnergy(shot.At(i));
    return sum;
}

} // namespace

StrokeAudit AuditStroke(const TableState& table, double angleDegrees, double speed, CueTip tip) {
    StrokeAudit audit;
    real::RealShot shot;
    shot.Strike(table, angleDegrees, speed, tip);
    double energy = TotalEnergy(shot);
    double frame = 0;
    real::Event event;
    while (shot.Moving()) {
        const double next = shot.NextEventTime();
        if (next >= 0 && next <= frame + 1) {
            if (!shot.RunEvent(event))
                break;
        } else {
            frame = frame + 1;
            shot.AdvanceTo(frame);
        }
        audit.deepestOverlap = std::max(audit.deepestOverlap, DeepestOverlap(shot));
        const double now = TotalEnergy(shot);
        if (now > energy)
            audit.energyRise = std::max(audit.energyRise, (now - energy) / std::max(energy, 1e-300));
        energy = now;
    }
    audit.events = shot.EventCount();
    audit.separations = shot.Separations();
    audit.blockedSeparations = shot.BlockedSeparations();
    audit.capped = shot.EventCount() > 100000 - 1;
    audit.moving = shot.Moving();
    audit.deepestOverlapAtRest = DeepestOverlap(shot);
    for (int i = 0; i < kBallCount; ++i) {
        const real::Ball& b = shot.Piece(i);
        if (b.motion == real::Motion::Pocketed)
            continue;
        if (b.motion != real::Motion::Rest)
            audit.moving = true;
        const real::BallNow n = shot.At(i);
        if (n.x < real::kLeft - 1e-9 || n.x > real::kRight + 1e-9 || n.y < real::kTop - 1e-9 ||
            n.y > real::kBottom + 1e-9)
            audit.offTheCloth = true;
    }
    return audit;
}

double StrokeRandom::Uniform(double lo, double hi) {
    // splitmix64: fixed and the same on every machine.
    state_ += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z = z ^ (z >> 31);
    return lo + (hi - lo) * (static_cast<double>(z >> 11) * 0x1.0p-53);
}

namespace {

CueTip RandomTip(StrokeRandom& random) {
    const double r = 0.5 * std::sqrt(random.Uniform(0, 1)), a = random.Uniform(0, 6.283185307179586);
    return {r * std::cos(a), r * std::sin(a)};
}

// Top-left corners; centres stay inside the cushions' lines.
bool FreeSpot(const TableState& t, int upTo, double x, double y) {
    for (int k = 0; k < upTo; ++k)
        if (std::hypot(t.x[k] - x, t.y[k] - y) < 2 * kBallRadius + 0.5)
            return false;
    return true;
}

double AngleTowards(double fromX, double fromY, double toX, double toY) {
    // The classic table's angle: counter-clockwise on the screen, y down.
    double a = std::atan2(-(toY - fromY), toX - fromX) * 180 / 3.14159265358979;
    return a < 0 ? a + 360 : a;
}

} // namespace

RandomStroke MakeStroke(StrokeSet set, StrokeRandom& random) {
    RandomStroke s{RackedTable(), 0, 0, {}};
    const double xMin = real::kLeft - kBallRadius, xMax = real::kRight - kBallRadius;
    const double yMin = real::kTop - kBallRadius, yMax = real::kBottom - kBallRadius;
    switch (set) {
    case StrokeSet::IntoRack: {
        s.table.y[0] = s.table.y[0] + random.Uniform(-60, 60);
        s.angle =
            AngleTowards(s.table.x[0], s.table.y[0], s.table.x[1], s.table.y[1]) + random.Uniform(-4, 4);
        s.speed = random.Uniform(1, 15);
        s.tip = RandomTip(random);
        break;
    }
    case StrokeSet::Scattered: {
        const int count = 2 + static_cast<int>(random.Uniform(0, 14));
        for (int i = 0; i < kBallCount; ++i) {
            if (i >= count) {
                s.table.x[i] = s.table.y[i] = 10000;
                continue;
            }
            double x, y;
            do {
                x = random.Uniform(xMin, xMax);
                y = random.Uniform(yMin, yMax);
            } while (!FreeSpot(s.table, i, x, y));
            s.table.x[i] = x;
            s.table.y[i] = y;
        }
        s.angle = random.Uniform(0, 360);
        s.speed = random.Uniform(0.5, 15);
        s.tip = RandomTip(random);
        break;
    }
    case StrokeSet::FrozenOnCushion: {
        for (int i = 2; i < kBallCount; ++i)
            s.table.x[i] = s.table.y[i] = 10000;
        // Ball 1 touching the top, bottom, left or right cushion.
        const int side = static_cast<int>(random.Uniform(0, 4));
        double x = random.Uniform(xMin + 60, xMax - 60), y = random.Uniform(yMin + 60, yMax - 60);
        if (side == 0)
            y = yMin;
        else if (side == 1)
            y = yMax;
        else if (side == 2)
            x = xMin;
        else
            x = xMax;
        s.table.x[1] = x;
        s.table.y[1] = y;
        double cx, cy;
        do {
            cx = random.Uniform(xMin, xMax);
            cy = random.Uniform(yMin, yMax);
        } while (std::hypot(cx - x, cy - y) < 3 * kBallRadius);
        s.table.x[0] = cx;
        s.table.y[0] = cy;
        s.angle = AngleTowards(cx, cy, x, y) + random.Uniform(-20, 20);
        s.speed = random.Uniform(0.5, 15);
        s.tip = RandomTip(random);
        break;
    }
    }
    return s;
}

std::string NameOf(StrokeSet set) {
    switch (set) {
    case StrokeSet::IntoRack:
        return "into a rack";
    case StrokeSet::Scattered:
        return "scattered tables";
    case StrokeSet::FrozenOnCushion:
        return "into a ball on a cushion";
    }
    return "";
}

} // namespace pool::test
