#include "table/Physics.h"

#include <cmath>
#include <utility>

#include "table/Collisions.h"
#include "table/TableDescription.h"

namespace pool {

namespace {

// The middle pockets break the top and bottom cushions for these x.
// The classic table's cushion lines and pockets, for a ball's corner.
constexpr double kLeftLine = kClassicTable.cushionLeft, kRightLine = kClassicTable.cushionRight,
                 kTopLine = kClassicTable.cushionTop, kBottomLine = kClassicTable.cushionBottom;
constexpr double kCornerDepth = kClassicTable.cornerDepth, kCornerReach = kClassicTable.cornerReach;

bool InMiddleGap(double x) {
    return !(x < kClassicTable.middleGapLeft || x > kClassicTable.middleGapRight);
}

struct Parking {
    double x, y;
};

// Parking places, far off the table, by pocket.
constexpr Parking kParking[] = {
    {-10000, -10000}, // top left
    {10000, -10000},  // top right
    {-10000, 10000},  // bottom left
    {10000, 10000},   // bottom right
    {10000, 10000},   // top middle
    {10000, 10000},   // bottom middle
};

bool AtRest(const TableState& t, int i) {
    return t.vx[i] == 0 && t.vy[i] == 0;
}

// Sends ball p, which has just been given its new speed, away from ball q
// along the line through their two positions.
void Kick(TableState& t, int p, int q) {
    const double S = t.speed[p];
    const double dx = t.x[p] - t.x[q];
    const double dy = t.y[p] - t.y[q];
    if (dx != 0 && dy != 0) {
        const double r = std::fabs(dx / dy);
        t.vy[p] = std::sqrt(S * S / (r * r + 1));
        t.vx[p] = r * t.vy[p];
        if (dx < 0)
            t.vx[p] = -t.vx[p];
        if (dy < 0)
            t.vy[p] = -t.vy[p];
    } else if (dx != 0) {
        t.vy[p] = 0;
        t.vx[p] = dx > 0 ? S : -S;
    } else {
        t.vx[p] = 0;
        t.vy[p] = dy > 0 ? S : -S;
    }
}

// Moves ball `mover` by its share s of the overlap, away from `other` along
// each axis in which it moves; along an axis without motion it always goes
// right or down.
void Push(TableState& t, int mover, int other, double s) {
    if (t.vx[mover] == 0 || t.x[mover] >= t.x[other])
        t.x[mover] = t.x[mover] + s;
    else
        t.x[mover] = t.x[mover] - s;
    if (t.vy[mover] == 0 || t.y[mover] >= t.y[other])
        t.y[mover] = t.y[mover] + s;
    else
        t.y[mover] = t.y[mover] - s;
}

void Separate(TableState& t, int a, int b, double d) {
    if (t.speed[a] > 0) {
        const double s = (26 - d) * t.speed[a] / (t.speed[a] + t.speed[b]);
        Push(t, a, b, s);
    }
    if (t.speed[b] > 0) {
        const double s = (26 - d) * t.speed[b] / (t.speed[a] + t.speed[b]);
        Push(t, b, a, s);
    }
}

// Ball `struck` at rest, ball `striker` moving.
void StrikeRestingBall(TableState& t, int struck, int striker) {
    t.speed[struck] = t.speed[striker] * 0.8;
    Kick(t, struck, striker);
    t.vx[striker] = t.vx[striker] - t.vx[struck];
    t.vy[striker] = t.vy[striker] - t.vy[struck];
    t.speed[striker] = std::sqrt(t.vx[striker] * t.vx[striker] + t.vy[striker] * t.vy[striker]);
}

void Respond(TableState& t, int a, int b) {
    const double a0x = t.vx[a], a0y = t.vy[a];
    const double b0x = t.vx[b], b0y = t.vy[b];
    const bool aRests = AtRest(t, a);
    const bool bRests = AtRest(t, b);
    if (aRests && !bRests) {
        StrikeRestingBall(t, a, b);
    } else if (!aRests && bRests) {
        StrikeRestingBall(t, b, a);
    } else if (!aRests && !bRests) {
        t.vx[a] = 0.8 * (0.8 * b0x + 0.2 * a0x);
        t.vy[a] = 0.8 * (0.8 * b0y + 0.2 * a0y);
        t.speed[a] = std::sqrt(t.vx[a] * t.vx[a] + t.vy[a] * t.vy[a]);
        t.vx[b] = 0.8 * (0.8 * a0x + 0.2 * b0x);
        t.vy[b] = 0.8 * (0.8 * a0y + 0.2 * b0y);
        t.speed[b] = std::sqrt(t.vx[b] * t.vx[b] + t.vy[b] * t.vy[b]);
    }
}

struct ClosePair {
    int a, b;
    double distance;
};

} // namespace

void SeparateAndRespond(TableState& table, int a, int b, double distance) {
    Separate(table, a, b, distance);
    Respond(table, a, b);
}

TableState TableFromGame(const GameState& s) {
    TableState t;
    t.x = s.BallX;
    t.y = s.BallY;
    t.vx = s.BallVX;
    t.vy = s.BallVY;
    t.speed = s.BallSpeed;
    for (int i = 0; i < kBallCount; ++i)
        t.atRest[i] = s.BallAtRest[i] != "No";
    t.spriteX = s.BallSpriteX;
    return t;
}

void TableToGame(const TableState& t, GameState& s) {
    s.BallX = t.x;
    s.BallY = t.y;
    s.BallVX = t.vx;
    s.BallVY = t.vy;
    s.BallSpeed = t.speed;
    for (int i = 0; i < kBallCount; ++i) {
        // Only a changed flag is written, so an unset one stays unset.
        if (t.atRest[i] != (s.BallAtRest[i] != "No"))
            s.BallAtRest[i] = t.atRest[i] ? "Yes" : "No";
    }
    s.BallSpriteX = t.spriteX;
}

void StrikeCueBall(TableState& t, double angleDegrees, double speed) {
    t.speed[0] = speed;
    const double theta = angleDegrees * kPi / 180;
    t.vy[0] = t.speed[0] * -1 * std::sin(theta);
    t.vx[0] = std::cos(theta) * t.speed[0];
    t.atRest.fill(true);
}

bool AnyBallRolling(const TableState& t) {
    for (int i = 0; i < kBallCount; ++i)
        if (t.speed[i] > 0)
            return true;
    return false;
}

void ApplyCushions(TableState& t, int step, ShotEvents* events) {
    for (int i = 0; i < kBallCount; ++i) {
        double& x = t.x[i];
        double& y = t.y[i];
        double& vx = t.vx[i];
        double& vy = t.vy[i];
        auto rebound = [&](Cushion cushion, double across) {
            if (events)
                events->rebounds.push_back({step, i, cushion, std::fabs(across)});
        };
        if (0 < y && y <= kTopLine && !InMiddleGap(x)) { // top
            rebound(Cushion::Top, vy);
            y = kTopLine;
            vy = vy * -0.8;
            vx = vx * 0.8;
        }
        if (kBottomLine <= y && y < 420 && !InMiddleGap(x)) { // bottom
            rebound(Cushion::Bottom, vy);
            y = kBottomLine;
            vy = vy * -0.8;
            vx = vx * 0.8;
        }
        if (0 < x && x <= kLeftLine) { // left
            rebound(Cushion::Left, vx);
            x = kLeftLine;
            vx = vx * -0.8;
            vy = vy * 0.8;
        }
        if (kRightLine <= x && x < 800) { // right
            rebound(Cushion::Right, vx);
            x = kRightLine;
            vx = vx * -0.8;
            vy = vy * 0.8;
        }
    }
}

void MoveBalls(TableState& t) {
    for (int i = 0; i < kBallCount; ++i) {
        t.y[i] = t.y[i] + t.vy[i];
        t.x[i] = t.x[i] + t.vx[i];
        t.speed[i] = t.speed[i] - kFriction;
        // The velocity shrinks in the ratio of the new speed to the old one;
        // a ball that was already at rest has no old speed to divide by.
        if (t.speed[i] + kFriction != 0) {
            t.vx[i] = t.vx[i] * t.speed[i] / (t.speed[i] + kFriction);
            t.vy[i] = t.vy[i] * t.speed[i] / (t.speed[i] + kFriction);
        }
        t.atRest[i] = false;
        if (!(t.speed[i] > 0)) {
            t.speed[i] = 0;
            t.vx[i] = 0;
            t.vy[i] = 0;
            t.atRest[i] = true;
        }
    }
}

// Only pairs closer than a ball's diameter act. The exchange sort puts those
// in the same order whether or not the farther pairs stand among them (a test
// checks every small array, ties included), so the far pairs are left out and
// never cost a square root.
void ResolveCollisions(TableState& t, int step, ShotEvents* events) {
    ClosePair pairs[kPairCount];
    int count = 0;
    for (int a = 0; a <= 14; ++a)
        for (int b = a + 1; b <= 15; ++b) {
            const double dy = t.y[a] - t.y[b];
            const double dx = t.x[a] - t.x[b];
            const double squared = dy * dy + dx * dx;
            if (!(squared < kBallDiameter * kBallDiameter))
                continue;
            const double d = std::sqrt(squared);
            if (d < kBallDiameter)
                pairs[count++] = {a, b, d};
        }
    for (int i = 0; i < count - 1; ++i)
        for (int j = i + 1; j < count; ++j)
            if (pairs[j].distance < pairs[i].distance)
                std::swap(pairs[i], pairs[j]);
    for (int k = 0; k < count; ++k) {
        const int a = pairs[k].a;
        const int b = pairs[k].b;
        if (events && (t.speed[a] > 0 || t.speed[b] > 0))
            events->contacts.push_back({step, a, b, t.speed[a], t.speed[b]});
        SeparateAndRespond(t, a, b, pairs[k].distance);
    }
}

void PotBalls(TableState& t, int step, std::vector<Drop>& drops) {
    auto park = [&](int i, PocketId pocket) {
        const Parking& place = kParking[static_cast<int>(pocket)];
        t.x[i] = place.x;
        t.y[i] = place.y;
        t.speed[i] = 0;
        drops.push_back({i, step, pocket});
    };
    for (int i = 0; i < kBallCount; ++i) {
        // Each test reads the position afresh: a parked ball fails every later one.
        const double& x = t.x[i];
        const double& y = t.y[i];
        // A corner pocket: within its depth of one cushion line and its
        // reach of the other (the far bounds keep parked balls out).
        auto nearLeft = [&](double within) { return 0 < x && x <= kLeftLine + within; };
        auto nearRight = [&](double within) { return kRightLine - within <= x && x < 750; };
        auto nearTop = [&](double within) { return 0 < y && y <= kTopLine + within; };
        auto nearBottom = [&](double within) { return kBottomLine - within <= y && y < 380; };
        if ((nearLeft(kCornerDepth) && nearTop(kCornerReach)) ||
            (nearLeft(kCornerReach) && nearTop(kCornerDepth)))
            park(i, PocketId::TopLeft);
        if ((nearRight(kCornerDepth) && nearTop(kCornerReach)) ||
            (nearRight(kCornerReach) && nearTop(kCornerDepth)))
            park(i, PocketId::TopRight);
        if ((nearLeft(kCornerDepth) && nearBottom(kCornerReach)) ||
            (nearLeft(kCornerReach) && nearBottom(kCornerDepth)))
            park(i, PocketId::BottomLeft);
        if ((nearRight(kCornerDepth) && nearBottom(kCornerReach)) ||
            (nearRight(kCornerReach) && nearBottom(kCornerDepth)))
            park(i, PocketId::BottomRight);
        if (InMiddleGap(x) && 0 < y && y <= kTopLine)
            park(i, PocketId::TopMiddle);
        if (InMiddleGap(x) && kBottomLine <= y && y < 400)
            park(i, PocketId::BottomMiddle);
    }
}

void TurnRollingBalls(TableState& t) {
    for (int i = 0; i < kBallCount; ++i)
        if (!t.atRest[i])
            t.spriteX[i] = static_cast<int16_t>(t.spriteX[i] > 181 ? 0 : t.spriteX[i] + 26);
}

void StepTable(TableState& t, int step, std::vector<Drop>& drops, ShotEvents* events) {
    ApplyCushions(t, step, events);
    MoveBalls(t);
    ResolveCollisions(t, step, events);
    PotBalls(t, step, drops);
    TurnRollingBalls(t);
}

ShotResult SimulateShot(TableState& t, double angleDegrees, double speed, ShotEvents* events) {
    ShotResult result;
    StrikeCueBall(t, angleDegrees, speed);
    while (AnyBallRolling(t)) {
        StepTable(t, result.steps, result.drops, events);
        ++result.steps;
    }
    return result;
}

} // namespace pool
