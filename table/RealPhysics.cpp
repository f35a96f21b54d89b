#include "table/RealPhysics.h"

#include <algorithm>
#include <cmath>

namespace pool::real {

namespace {

// ---- Constants, with where they come from ---------------------------------

constexpr double kFrames2 = kFramesPerSecond * kFramesPerSecond;
// Standard gravity in pixels per frame squared.
constexpr double kGravity = 9.80665 / kMetresPerPixel / kFrames2;
// Ball on cloth, sliding: 0.2. W. C. Marlow, "The Physics of Pocket
// Billiards" (1995), and D. G. Alciatore, "The Illustrated Principles of Pool
// and Billiards" (2004), typical values table (0.15-0.4, 0.2 typical).
constexpr double kSlidingFriction = 0.2;
// Rolling resistance of a ball on cloth: 0.01 (Alciatore, typical values,
// 0.005-0.015; Marlow measures the same order).
constexpr double kRollingResistance = 0.01;
// Spin about the vertical axis slows at about 10 rad/s^2 (Alciatore, typical
// values: a sidespin of a ball spinning in place lasts a few seconds).
constexpr double kSpinDecay = 10.0 / kFrames2;
// Ball on ball: coefficient of restitution 0.95 (Alciatore, typical values,
// 0.92-0.98; phenolic balls).
constexpr double kBallRestitution = 0.95;
// Ball-on-ball friction falls with the sliding speed between the surfaces:
// mu = a + b exp(-c v), a = 9.951e-3, b = 0.108, c = 1.088 s/m. Alciatore's fit
// to measured cut-throw angles ("Throw", technical proof A-14, and "Pool and
// billiards physics principles by Coriolis and others", Am. J. Phys. 78, 2010).
constexpr double kThrowA = 9.951e-3;
constexpr double kThrowB = 0.108;
constexpr double kThrowC = 1.088;
// Cushion: the nose meets the ball 2R/5 above its centre (cushion height 7R/5;
// S. Mathavan, M. R. Jackson, R. M. Parkin, "A theoretical analysis of
// billiard ball dynamics under cushion impacts", Proc. IMechE C 224, 2010).
constexpr double kCushionSin = 0.4;
constexpr double kCushionCos = 0.916515138991168; // sqrt(1 - 0.4^2)
// Ball on cushion, sliding friction 0.25. Mathavan, Jackson and Parkin (2010)
// measured 0.14 at the nose; this model lets the cushion grip the ball at the
// nose alone (not also the cloth beneath it during the impact), and with 0.14
// half a radius of side turned a rebound by barely 1 degree, where players see
// several; 0.25 turns it by more than 2.
constexpr double kCushionFriction = 0.25;
// The rebound keeps 0.75 of the speed into the cushion (Alciatore, typical
// values: cushion coefficient of restitution 0.6-0.9).
constexpr double kCushionRestitution = 0.75;
// Squirt: the cue ball leaves at a small angle away from the side struck.
// tan(squirt) = 5/2 s sqrt(1 - s^2) / (1 + m/me + 5/2 (1 - s^2)) with s the
// tip's offset in radii (Alciatore, "Squirt", technical proof A-31); a
// 170 g ball and a shaft whose end acts as 8 g (a modern low-deflection
// shaft, 2-3 degrees at half a radius of side).
constexpr double kBallOverEndMass = 170.0 / 8.0;

// The moment of inertia of a solid ball of unit mass.
constexpr double kInertia = 0.4 * kBallRadius * kBallRadius;
// Two balls touch when their centres are this far apart (squared).
constexpr double kContact2 = 4 * kBallRadius * kBallRadius;
// Below this a speed (pixels per frame) counts as none.
constexpr double kStill = 1e-9;
// A ball that pushes another (the one behind rolls while the one in front
// slides and slows faster) meets it again and again ever sooner, as a
// bouncing ball does the floor. Below this closing speed (pixels per frame,
// about 4 mm/s) a meeting is a push: the two share their speed along the line
// of centres, and the pair is not looked at again for kPushPause frames (a
// push closes a gap of a thousandth of a pixel in that time).
constexpr double kPushSpeed = 0.01;
constexpr double kPushPause = 1.0 / 4;
// A shot that somehow never settles is stopped after this many events.
constexpr int kMaxEvents = 100000;
// The rolling picture turns one frame (of eight) per this many pixels.
constexpr double kPixelsPerSpriteFrame = 2 * 3.14159265358979 * kBallRadius / 8;
constexpr double kNever = -1;

struct Parking {
    double x, y;
};
// The classic table's parking places by pocket (top-left corners).
constexpr Parking kParking[] = {
    {-10000, -10000}, {10000, -10000}, {-10000, 10000}, {10000, 10000}, {10000, 10000}, {10000, 10000},
};

Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Scale(Vec3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
Vec3 Add(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 Sub(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Length(Vec3 a) {
    return std::sqrt(Dot(a, a));
}

// e^x for x <= 0 from + - * / only, so every machine gets the same bits.
double Exp(double x) {
    int halvings = 0;
    while (x < -0.125) {
        x = x / 2;
        ++halvings;
    }
    double term = 1, sum = 1;
    for (int k = 1; k <= 12; ++k) {
        term = term * x / k;
        sum = sum + term;
    }
    for (int k = 0; k < halvings; ++k)
        sum = sum * sum;
    return sum;
}

double Decayed(double spin, double elapsed) {
    const double left = std::fabs(spin) - kSpinDecay * elapsed;
    if (!(left > 0))
        return 0;
    return spin > 0 ? left : -left;
}

// ---- Solving for event times ----------------------------------------------

// The parts of [0, h] where c + b t + a t^2 <= 0: at most two intervals.
struct Intervals {
    double lo[2], hi[2];
    int count = 0;
    void Add(double l, double h) {
        if (l <= h) {
            lo[count] = l;
            hi[count] = h;
            ++count;
        }
    }
};

// The roots of c + b t + a t^2 (a != 0) in increasing order; false if none.
bool QuadraticRoots(double c, double b, double a, double& r1, double& r2) {
    const double disc = b * b - 4 * a * c;
    if (disc < 0)
        return false;
    const double s = std::sqrt(disc);
    // The form that never subtracts nearly equal numbers.
    const double q = b >= 0 ? -0.5 * (b + s) : -0.5 * (b - s);
    if (q == 0) {
        r1 = r2 = 0;
        return true;
    }
    double x1 = q / a, x2 = c / q;
    if (x1 > x2)
        std::swap(x1, x2);
    r1 = x1;
    r2 = x2;
    return true;
}

Intervals WhereNotPositive(double c, double b, double a, double h) {
    Intervals out;
    if (a == 0) {
        if (b == 0) {
            if (c <= 0)
                out.Add(0, h);
        } else {
            const double r = -c / b;
            if (b > 0)
                out.Add(0, std::min(r, h));
            else
                out.Add(std::max(r, 0.0), h);
        }
        return out;
    }
    double r1, r2;
    if (!QuadraticRoots(c, b, a, r1, r2)) {
        if (a < 0)
            out.Add(0, h);
        return out;
    }
    if (a > 0) {
        out.Add(std::max(r1, 0.0), std::min(r2, h));
    } else {
        out.Add(0, std::min(r1, h));
        out.Add(std::max(r2, 0.0), h);
    }
    return out;
}

Intervals Intersect(const Intervals& p, const Intervals& q) {
    Intervals out;
    for (int i = 0; i < p.count; ++i)
        for (int j = 0; j < q.count; ++j)
            if (out.count < 2)
                out.Add(std::max(p.lo[i], q.lo[j]), std::min(p.hi[i], q.hi[j]));
    if (out.count == 2 && out.lo[1] < out.lo[0]) {
        std::swap(out.lo[0], out.lo[1]);
        std::swap(out.hi[0], out.hi[1]);
    }
    return out;
}

// The first t in [0, h] at which c + b t + a t^2 comes down to 0 or below:
// 0 if it is there already and still falling; kNever if it never does.
double FirstDownCrossing(double c, double b, double a, double h) {
    if (c <= 0 && (b < 0 || (b == 0 && a < 0)))
        return 0;
    double t = kNever;
    if (a == 0) {
        if (b < 0)
            t = -c / b;
    } else {
        double r1, r2;
        if (QuadraticRoots(c, b, a, r1, r2))
            t = a > 0 ? r1 : r2; // where the curve falls through zero
    }
    // A root at or before now is a crossing already passed (or the line the
    // ball has just left).
    if (!(t > 0))
        return kNever;
    return t <= h ? t : kNever;
}

// A polynomial of degree four and its value.
struct Quartic {
    double c[5]; // c[k] multiplies t^k
    double operator()(double t) const { return (((c[4] * t + c[3]) * t + c[2]) * t + c[1]) * t + c[0]; }
    double Slope(double t) const { return ((4 * c[4] * t + 3 * c[3]) * t + 2 * c[2]) * t + c[1]; }
};

// Bisects [lo, hi] on which `f` changes sign, to the last representable
// step; returns the end on the side of `f(lo)`.
template <class F> double Bisect(const F& f, double lo, double hi) {
    const bool lowPositive = f(lo) > 0;
    while (true) {
        const double mid = lo + (hi - lo) / 2;
        if (!(mid > lo && mid < hi))
            return lo;
        if ((f(mid) > 0) == lowPositive)
            lo = mid;
        else
            hi = mid;
    }
}

// The first time in (0, h] at which the quartic falls to zero or below from
// above (two balls coming into contact), or kNever. The curve is cut where its
// slope turns (found through the roots of its second derivative), so each
// piece is monotone and holds at most one crossing.
double FirstContact(const Quartic& f, double h) {
    double cuts[6];
    int cutCount = 0;
    // The slope's own turning points: roots of 12 c4 t^2 + 6 c3 t + 2 c2.
    double turns[4];
    int turnCount = 0;
    turns[turnCount++] = 0;
    {
        const double a = 12 * f.c[4], b = 6 * f.c[3], c = 2 * f.c[2];
        double r1, r2;
        if (a != 0) {
            if (QuadraticRoots(c, b, a, r1, r2)) {
                if (r1 > 0 && r1 < h)
                    turns[turnCount++] = r1;
                if (r2 > 0 && r2 < h && r2 != r1)
                    turns[turnCount++] = r2;
            }
        } else if (b != 0) {
            const double r = -c / b;
            if (r > 0 && r < h)
                turns[turnCount++] = r;
        }
    }
    turns[turnCount++] = h;
    auto slope = [&f](double t) { return f.Slope(t); };
    for (int k = 0; k + 1 < turnCount; ++k) {
        const double lo = turns[k], hi = turns[k + 1];
        const double sl = slope(lo), sh = slope(hi);
        if ((sl > 0 && sh < 0) || (sl < 0 && sh > 0))
            cuts[cutCount++] = Bisect(slope, lo, hi);
    }
    double start = 0;
    double fStart = f(0);
    for (int k = 0; k <= cutCount; ++k) {
        const double end = k < cutCount ? cuts[k] : h;
        if (end > start) {
            const double fEnd = f(end);
            if (fStart > 0 && fEnd <= 0)
                return Bisect(f, start, end);
            // Already overlapping and starting to close: touch now.
            if (fStart <= 0 && fEnd < fStart && start > 0)
                return start;
            start = end;
            fStart = fEnd;
        }
    }
    return kNever;
}

// A corner or middle pocket's mouth, as the classic table has it: the ball
// drops once its centre is inside every bound.
struct Bound {
    bool alongX; // bounds x (else y)
    bool atMost; // coordinate <= value (else >=)
    double value;
};
struct PocketZone {
    PocketId pocket;
    Bound bounds[3];
    int count;
};
// In centre coordinates: the classic zones moved by half a ball.
constexpr PocketZone kZones[] = {
    {PocketId::TopLeft, {{true, true, kLeft + 2}, {false, true, kTop + 12}}, 2},
    {PocketId::TopLeft, {{true, true, kLeft + 12}, {false, true, kTop + 2}}, 2},
    {PocketId::TopRight, {{true, false, kRight - 2}, {false, true, kTop + 12}}, 2},
    {PocketId::TopRight, {{true, false, kRight - 12}, {false, true, kTop + 2}}, 2},
    {PocketId::BottomLeft, {{true, true, kLeft + 2}, {false, false, kBottom - 12}}, 2},
    {PocketId::BottomLeft, {{true, true, kLeft + 12}, {false, false, kBottom - 2}}, 2},
    {PocketId::BottomRight, {{true, false, kRight - 2}, {false, false, kBottom - 12}}, 2},
    {PocketId::BottomRight, {{true, false, kRight - 12}, {false, false, kBottom - 2}}, 2},
    {PocketId::TopMiddle,
     {{true, false, kMiddleGapLeft}, {true, true, kMiddleGapRight}, {false, true, kTop}},
     3},
    {PocketId::BottomMiddle,
     {{true, false, kMiddleGapLeft}, {true, true, kMiddleGapRight}, {false, false, kBottom}},
     3},
};

bool InMiddleGap(double x) {
    return x >= kMiddleGapLeft && x <= kMiddleGapRight;
}

} // namespace

double KineticEnergy(const BallNow& b) {
    return 0.5 * (b.vx * b.vx + b.vy * b.vy) + 0.5 * kInertia * Dot(b.w, b.w);
}

// ---- One ball between events ----------------------------------------------

BallNow RealShot::At(int i) const {
    const Ball& b = balls_[i];
    const double t = now_ - b.t0;
    BallNow n{b.x, b.y, 0, 0, {0, 0, Decayed(b.w.z, t)}, false};
    if (b.motion == Motion::Sliding || b.motion == Motion::Rolling) {
        n.x = b.x + b.vx * t + 0.5 * b.ax * t * t;
        n.y = b.y + b.vy * t + 0.5 * b.ay * t * t;
        n.vx = b.vx + b.ax * t;
        n.vy = b.vy + b.ay * t;
        n.moving = true;
        if (b.motion == Motion::Sliding) {
            // The cloth's friction turns the ball about the horizontal axis
            // across its slip: dw/dt = r x F / I with r = R z.
            n.w.x = b.w.x - 2.5 * b.ay / kBallRadius * t;
            n.w.y = b.w.y + 2.5 * b.ax / kBallRadius * t;
        } else {
            n.w.x = n.vy / kBallRadius;
            n.w.y = -n.vx / kBallRadius;
        }
    }
    return n;
}

// Moves ball i's piece of motion to the current time.
void RealShot::Rebase(int i) {
    Ball& b = balls_[i];
    if (b.motion == Motion::Pocketed)
        return;
    const BallNow n = At(i);
    const double dx = n.x - b.x, dy = n.y - b.y;
    b.path = b.path + std::sqrt(dx * dx + dy * dy);
    b.t0 = now_;
    b.x = n.x;
    b.y = n.y;
    b.vx = n.vx;
    b.vy = n.vy;
    b.w = n.w;
}

// Starts a new piece of motion for ball i from its velocity and spin at the
// piece's start: sliding while its contact point slips on the cloth, rolling
// otherwise, at rest once it has no speed.
void RealShot::Classify(int i) {
    Ball& b = balls_[i];
    if (b.motion == Motion::Pocketed)
        return;
    const double ux = b.vx + kBallRadius * b.w.y;
    const double uy = b.vy - kBallRadius * b.w.x;
    const double slip = std::sqrt(ux * ux + uy * uy);
    const double speed = std::sqrt(b.vx * b.vx + b.vy * b.vy);
    if (slip > kStill) {
        b.motion = Motion::Sliding;
        const double deceleration = kSlidingFriction * kGravity;
        b.ax = -deceleration * ux / slip;
        b.ay = -deceleration * uy / slip;
        // The slip shrinks at 7/2 of the deceleration.
        b.tEnd = b.t0 + slip / (3.5 * deceleration);
    } else if (speed > kStill) {
        b.motion = Motion::Rolling;
        b.w.x = b.vy / kBallRadius;
        b.w.y = -b.vx / kBallRadius;
        const double deceleration = kRollingResistance * kGravity;
        b.ax = -deceleration * b.vx / speed;
        b.ay = -deceleration * b.vy / speed;
        b.tEnd = b.t0 + speed / deceleration;
    } else {
        b.motion = Motion::Rest;
        b.vx = b.vy = b.ax = b.ay = 0;
        b.w.x = b.w.y = 0;
        b.tEnd = 0;
    }
}

bool RealShot::Moving() const {
    for (const Ball& b : balls_)
        if (b.motion == Motion::Sliding || b.motion == Motion::Rolling)
            return true;
    return false;
}

// ---- Planning the next events -----------------------------------------------

void RealShot::PlanBall(int i) {
    Event& next = ballNext_[i];
    next = Event{};
    next.time = kNever;
    next.ball = i;
    const Ball& b = balls_[i];
    if (b.motion == Motion::Pocketed)
        return;
    const bool moving = b.motion != Motion::Rest;
    const BallNow n = At(i);
    const double h = moving ? b.tEnd - now_ : 0;
    const double ax = moving ? 0.5 * b.ax : 0, ay = moving ? 0.5 * b.ay : 0;
    auto consider = [&next](double t, EventKind kind) {
        if (t >= 0 && (next.time < 0 || t < next.time)) {
            next.time = t;
            next.kind = kind;
        }
    };
    // Pockets first, so a ball that reaches a mouth and a cushion at once drops.
    double pocketAt = kNever;
    for (const PocketZone& zone : kZones) {
        Intervals inside;
        inside.Add(0, h);
        for (int k = 0; k < zone.count; ++k) {
            const Bound& bound = zone.bounds[k];
            const double p = bound.alongX ? n.x : n.y;
            const double v = bound.alongX ? n.vx : n.vy;
            const double a = bound.alongX ? ax : ay;
            const double s = bound.atMost ? 1 : -1;
            inside = Intersect(inside, WhereNotPositive(s * (p - bound.value), s * v, s * a, h));
        }
        if (inside.count > 0 && (pocketAt < 0 || inside.lo[0] < pocketAt)) {
            pocketAt = inside.lo[0];
            next.pocket = zone.pocket;
        }
    }
    if (pocketAt >= 0) {
        next.time = now_ + pocketAt;
        next.kind = EventKind::Pocket;
    }
    if (!moving)
        return;
    struct Line {
        Cushion cushion;
        bool alongX, atMost;
        double value;
    };
    constexpr Line kLines[] = {{Cushion::Top, false, true, kTop},
                               {Cushion::Bottom, false, false, kBottom},
                               {Cushion::Left, true, true, kLeft},
                               {Cushion::Right, true, false, kRight}};
    for (const Line& line : kLines) {
        const double p = line.alongX ? n.x : n.y;
        const double v = line.alongX ? n.vx : n.vy;
        const double a = line.alongX ? ax : ay;
        const double s = line.atMost ? 1 : -1;
        const double t = FirstDownCrossing(s * (p - line.value), s * v, s * a, h);
        if (t < 0)
            continue;
        if (!line.alongX) {
            // The middle pockets break the top and bottom cushions.
            const double x = n.x + n.vx * t + ax * t * t;
            if (InMiddleGap(x))
                continue;
        }
        const double when = now_ + t;
        if (next.time < 0 || when < next.time) {
            next.time = when;
            next.kind = EventKind::Cushion;
            next.cushion = line.cushion;
        }
    }
    consider(b.tEnd, b.motion == Motion::Sliding ? EventKind::Slide : EventKind::Stop);
}

void RealShot::PlanPair(int i, int j) {
    double& next = pairNext_[i][j];
    next = kNever;
    const Ball& bi = balls_[i];
    const Ball& bj = balls_[j];
    if (bi.motion == Motion::Pocketed || bj.motion == Motion::Pocketed)
        return;
    const bool mi = bi.motion != Motion::Rest, mj = bj.motion != Motion::Rest;
    if (!mi && !mj)
        return;
    double end = mi ? bi.tEnd : bj.tEnd;
    if (mi && mj)
        end = std::min(bi.tEnd, bj.tEnd);
    const double h = end - now_;
    const BallNow a = At(i), b = At(j);
    const double d0x = b.x - a.x, d0y = b.y - a.y;
    const double d1x = b.vx - a.vx, d1y = b.vy - a.vy;
    const double d2x = 0.5 * ((mj ? bj.ax : 0) - (mi ? bi.ax : 0));
    const double d2y = 0.5 * ((mj ? bj.ay : 0) - (mi ? bi.ay : 0));
    const double dist2 = d0x * d0x + d0y * d0y;
    const double closing = d0x * d1x + d0y * d1y;
    if (dist2 <= kContact2) {
        if (closing < 0)
            next = std::max(now_, pairQuietUntil_[i][j]);
        // Touching and parting: they may still meet again later.
    }
    // Far apart for the whole window: no contact.
    const double reach = std::sqrt(d1x * d1x + d1y * d1y) * h + std::sqrt(d2x * d2x + d2y * d2y) * h * h;
    const double gap = std::sqrt(dist2) - 2 * kBallRadius;
    if (next >= 0 || gap > reach)
        return;
    Quartic f;
    f.c[0] = dist2 - kContact2;
    f.c[1] = 2 * closing;
    f.c[2] = d1x * d1x + d1y * d1y + 2 * (d0x * d2x + d0y * d2y);
    f.c[3] = 2 * (d1x * d2x + d1y * d2y);
    f.c[4] = d2x * d2x + d2y * d2y;
    const double t = FirstContact(f, h);
    if (t >= 0)
        next = std::max(now_ + t, pairQuietUntil_[i][j]);
}

void RealShot::Replan(int i) {
    PlanBall(i);
    for (int j = 0; j < kBallCount; ++j) {
        if (j < i)
            PlanPair(j, i);
        else if (j > i)
            PlanPair(i, j);
    }
}

void RealShot::Replan(int i, int j) {
    PlanBall(i);
    PlanBall(j);
    for (int k = 0; k < kBallCount; ++k) {
        if (k != i && k != j) {
            PlanPair(std::min(i, k), std::max(i, k));
            PlanPair(std::min(j, k), std::max(j, k));
        }
    }
    PlanPair(std::min(i, j), std::max(i, j));
}

// ---- Starting a shot ----------------------------------------------------------

void RealShot::Start(const std::array<Ball, kBallCount>& balls) {
    now_ = 0;
    eventCount_ = 0;
    for (auto& row : pairQuietUntil_)
        row.fill(0);
    balls_ = balls;
    for (int i = 0; i < kBallCount; ++i) {
        Ball& b = balls_[i];
        b.t0 = 0;
        b.path = 0;
        offAtStart_[i] = b.motion == Motion::Pocketed;
        startX_[i] = b.x;
        startY_[i] = b.y;
        spriteStart_[i] = 0;
        if (b.motion != Motion::Pocketed) {
            b.motion = Motion::Rest;
            Classify(i);
        }
    }
    for (int i = 0; i < kBallCount; ++i)
        PlanBall(i);
    for (int i = 0; i < kBallCount; ++i)
        for (int j = i + 1; j < kBallCount; ++j)
            PlanPair(i, j);
}

void RealShot::Strike(const TableState& table, double angleDegrees, double speed, CueTip tip) {
    std::array<Ball, kBallCount> balls{};
    for (int i = 0; i < kBallCount; ++i) {
        Ball& b = balls[i];
        const double x = table.x[i] + kBallRadius, y = table.y[i] + kBallRadius;
        // Parked balls wait far off the table.
        if (!(std::fabs(table.x[i]) < 5000 && std::fabs(table.y[i]) < 5000)) {
            b.motion = Motion::Pocketed;
            b.x = table.x[i];
            b.y = table.y[i];
            continue;
        }
        b.x = std::clamp(x, kLeft, kRight);
        b.y = std::clamp(y, kTop, kBottom);
    }
    Ball& cue = balls[0];
    if (cue.motion != Motion::Pocketed && speed > 0) {
        tip = ClampTip(tip);
        // The aim, as the classic table turns it.
        const double theta = angleDegrees * kPi / 180;
        const double dx = std::cos(theta), dy = -1 * std::sin(theta);
        // Right of the aim, seen from behind the cue: the aim turned a quarter
        // clockwise on the screen.
        const double sx = -dy, sy = dx;
        const double side = tip.side, height = tip.height;
        const double rest = 1 - side * side;
        const double squirt = 2.5 * side * std::sqrt(rest) / (1 + kBallOverEndMass + 2.5 * rest);
        const double norm = std::sqrt(1 + squirt * squirt);
        cue.vx = speed * (dx - squirt * sx) / norm;
        cue.vy = speed * (dy - squirt * sy) / norm;
        // The cue's impulse m v through the tip's point gives w = r x J / I:
        // follow or draw about the horizontal axis across the aim, side about
        // the vertical (up is -z).
        const double k = 2.5 * speed / kBallRadius;
        cue.w = {k * height * dy, -k * height * dx, -k * side};
    }
    Start(balls);
    for (int i = 0; i < kBallCount; ++i)
        spriteStart_[i] = table.spriteX[i] / 26;
}

// ---- Running the events -------------------------------------------------------

double RealShot::NextEventTime() const {
    double best = kNever;
    for (int i = 0; i < kBallCount; ++i) {
        const double t = ballNext_[i].time;
        if (t >= 0 && (best < 0 || t < best))
            best = t;
        for (int j = i + 1; j < kBallCount; ++j) {
            const double p = pairNext_[i][j];
            if (p >= 0 && (best < 0 || p < best))
                best = p;
        }
    }
    return best;
}

bool RealShot::RunEvent(Event& event) {
    if (!Moving())
        return false;
    // The earliest candidate; on equal times the lower ball numbers, and a
    // ball's own event before its collisions.
    double best = kNever;
    int bestBall = -1, bestOther = -1;
    for (int i = 0; i < kBallCount; ++i) {
        const double t = ballNext_[i].time;
        if (t >= 0 && (best < 0 || t < best)) {
            best = t;
            bestBall = i;
            bestOther = -1;
        }
        for (int j = i + 1; j < kBallCount; ++j) {
            const double p = pairNext_[i][j];
            if (p >= 0 && (best < 0 || p < best)) {
                best = p;
                bestBall = i;
                bestOther = j;
            }
        }
    }
    if (best < 0)
        return false;
    if (++eventCount_ > kMaxEvents) {
        // Never expected; ends the shot where the balls are.
        for (int i = 0; i < kBallCount; ++i) {
            if (balls_[i].motion == Motion::Sliding || balls_[i].motion == Motion::Rolling) {
                now_ = std::max(now_, best);
                Rebase(i);
                Ball& b = balls_[i];
                b.motion = Motion::Rest;
                b.vx = b.vy = b.ax = b.ay = 0;
                b.w = {};
                PlanBall(i);
            }
        }
        return false;
    }
    now_ = std::max(now_, best);
    if (bestOther >= 0) {
        event = Event{};
        event.time = now_;
        event.kind = EventKind::Collision;
        event.ball = bestBall;
        event.other = bestOther;
    } else {
        event = ballNext_[bestBall];
        event.time = now_;
    }
    Resolve(event);
    return true;
}

void RealShot::Resolve(Event& event) {
    const int i = event.ball;
    switch (event.kind) {
    case EventKind::Pocket: {
        Rebase(i);
        Ball& b = balls_[i];
        b.motion = Motion::Pocketed;
        b.vx = b.vy = b.ax = b.ay = 0;
        b.w = {};
        pocketOf_[i] = event.pocket;
        Replan(i);
        break;
    }
    case EventKind::Slide:
    case EventKind::Stop: {
        Ball& b = balls_[i];
        // The piece ends exactly: no slip left, or no speed left.
        Rebase(i);
        if (event.kind == EventKind::Stop) {
            b.motion = Motion::Rest;
            b.vx = b.vy = b.ax = b.ay = 0;
            b.w.x = b.w.y = 0;
        } else {
            b.w.x = b.vy / kBallRadius;
            b.w.y = -b.vx / kBallRadius;
            Classify(i); // now rolling (or at rest)
        }
        Replan(i);
        break;
    }
    case EventKind::Cushion: {
        Rebase(i);
        Ball& b = balls_[i];
        event.speedA = 0;
        Vec3 n{};
        switch (event.cushion) {
        case Cushion::Top:
            n = {0, -1, 0};
            b.y = kTop;
            break;
        case Cushion::Bottom:
            n = {0, 1, 0};
            b.y = kBottom;
            break;
        case Cushion::Left:
            n = {-1, 0, 0};
            b.x = kLeft;
            break;
        case Cushion::Right:
            n = {1, 0, 0};
            b.x = kRight;
            break;
        }
        Vec3 v{b.vx, b.vy, 0};
        const double into = Dot(v, n);
        event.speedA = std::fabs(into);
        if (into > 0) {
            // The normal impulse runs through the centre from the nose's
            // contact point; the cloth takes its downward part.
            v = Sub(v, Scale(n, (1 + kCushionRestitution) * into));
            const double normal = (1 + kCushionRestitution) * into / kCushionCos;
            const Vec3 r = Scale(Add(Scale(n, kCushionCos), Vec3{0, 0, -kCushionSin}), kBallRadius);
            const Vec3 rHat = Scale(r, 1 / kBallRadius);
            Vec3 slip = Add(v, Cross(b.w, r));
            slip = Sub(slip, Scale(rHat, Dot(slip, rHat)));
            const double slipSpeed = Length(slip);
            if (slipSpeed > kStill) {
                const Vec3 dir = Scale(slip, 1 / slipSpeed);
                // How fast a unit impulse against the slip stops it.
                const Vec3 flat{dir.x, dir.y, 0};
                const Vec3 turn = Scale(Cross(r, dir), 1 / kInertia);
                const double give = Dot(dir, Add(flat, Cross(turn, r)));
                const double friction = std::min(kCushionFriction * normal, slipSpeed / give);
                const Vec3 impulse = Scale(dir, -friction);
                v = Add(v, Vec3{impulse.x, impulse.y, 0});
                b.w = Add(b.w, Scale(Cross(r, impulse), 1 / kInertia));
            }
            // The ball always leaves the cushion.
            const double out = Dot(v, n);
            if (out > 0)
                v = Sub(v, Scale(n, out));
            b.vx = v.x;
            b.vy = v.y;
        }
        Classify(i);
        Replan(i);
        break;
    }
    case EventKind::Collision: {
        const int j = event.other;
        Rebase(i);
        Rebase(j);
        Ball& a = balls_[i];
        Ball& c = balls_[j];
        event.speedA = std::sqrt(a.vx * a.vx + a.vy * a.vy);
        event.speedB = std::sqrt(c.vx * c.vx + c.vy * c.vy);
        const double dx = c.x - a.x, dy = c.y - a.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        bool bounced = false;
        if (d > 0) {
            const Vec3 n{dx / d, dy / d, 0};
            const Vec3 ra = Scale(n, kBallRadius);
            const Vec3 rc = Scale(n, -kBallRadius);
            Vec3 va{a.vx, a.vy, 0}, vc{c.vx, c.vy, 0};
            const Vec3 rel = Sub(Add(va, Cross(a.w, ra)), Add(vc, Cross(c.w, rc)));
            const double closing = Dot(rel, n);
            if (closing > 0) {
                bounced = true;
                const bool push = closing < kPushSpeed;
                if (push) {
                    pairQuietUntil_[std::min(i, j)][std::max(i, j)] = now_ + kPushPause;
                } else {
                    // A real blow: whatever these two were pushing may meet
                    // them at once.
                    for (int k = 0; k < kBallCount; ++k) {
                        pairQuietUntil_[std::min(i, k)][std::max(i, k)] = 0;
                        pairQuietUntil_[std::min(j, k)][std::max(j, k)] = 0;
                    }
                }
                const double normal = 0.5 * (1 + (push ? 0 : kBallRestitution)) * closing;
                va = Sub(va, Scale(n, normal));
                vc = Add(vc, Scale(n, normal));
                // Friction between the balls against the slip of their
                // surfaces: it throws the struck ball off the line of centres.
                const Vec3 slip = Sub(rel, Scale(n, closing));
                const double slipSpeed = Length(slip);
                if (slipSpeed > kStill) {
                    const Vec3 dir = Scale(slip, 1 / slipSpeed);
                    const Vec3 flat{dir.x, dir.y, 0};
                    const Vec3 turn = Scale(Cross(ra, dir), 1 / kInertia);
                    const double give = 2 * Dot(dir, Add(flat, Cross(turn, ra)));
                    const double metresPerSecond = slipSpeed * kMetresPerPixel * kFramesPerSecond;
                    const double mu = kThrowA + kThrowB * Exp(-kThrowC * metresPerSecond);
                    const double friction = std::min(mu * normal, slipSpeed / give);
                    const Vec3 impulse = Scale(dir, -friction); // on ball i
                    va = Add(va, Vec3{impulse.x, impulse.y, 0});
                    vc = Sub(vc, Vec3{impulse.x, impulse.y, 0});
                    const Vec3 spin = Scale(Cross(ra, impulse), 1 / kInertia);
                    a.w = Add(a.w, spin);
                    c.w = Add(c.w, spin);
                }
                a.vx = va.x;
                a.vy = va.y;
                c.vx = vc.x;
                c.vy = vc.y;
            }
        }
        Classify(i);
        Classify(j);
        Replan(i, j);
        // Two balls that touch without closing (a graze found a hair late, or
        // one ball settling against another) have nothing to exchange: the
        // pair waits until one of them starts a new piece of motion.
        if (!bounced)
            pairNext_[i][j] = kNever;
        break;
    }
    }
}

void RealShot::AdvanceTo(double time, std::vector<Event>* events) {
    Event event;
    while (Moving()) {
        const double next = NextEventTime();
        if (next < 0 || next > time)
            break;
        if (!RunEvent(event))
            break;
        if (events)
            events->push_back(event);
    }
    now_ = std::max(now_, time);
}

double RealShot::RunToEnd(std::vector<Event>* events) {
    Event event;
    double end = now_;
    while (RunEvent(event)) {
        end = event.time;
        if (events)
            events->push_back(event);
    }
    return end;
}

void RealShot::WriteTable(TableState& table) const {
    for (int i = 0; i < kBallCount; ++i) {
        const Ball& b = balls_[i];
        table.vx[i] = table.vy[i] = table.speed[i] = 0;
        table.atRest[i] = true;
        if (offAtStart_[i]) {
            table.x[i] = startX_[i];
            table.y[i] = startY_[i];
            continue;
        }
        // The rolling picture turns with the distance covered, so frames and
        // events agree on it.
        double path = b.path;
        if (b.motion == Motion::Pocketed) {
            const Parking& place = kParking[static_cast<int>(pocketOf_[i])];
            table.x[i] = place.x;
            table.y[i] = place.y;
        } else {
            const BallNow n = At(i);
            table.x[i] = n.x - kBallRadius;
            table.y[i] = n.y - kBallRadius;
            if (n.moving) {
                table.vx[i] = n.vx;
                table.vy[i] = n.vy;
                table.speed[i] = std::sqrt(n.vx * n.vx + n.vy * n.vy);
                table.atRest[i] = false;
            }
            const double dx = n.x - b.x, dy = n.y - b.y;
            path = path + std::sqrt(dx * dx + dy * dy);
        }
        const int turned = static_cast<int>(std::floor(path / kPixelsPerSpriteFrame));
        table.spriteX[i] = static_cast<int16_t>(((spriteStart_[i] + turned) % 8) * 26);
    }
}

std::vector<PathPoint> CueBallPathAfterContact(const TableState& table, double angleDegrees, double speed,
                                               CueTip tip, double maxLength) {
    std::vector<PathPoint> path;
    RealShot shot;
    shot.Strike(table, angleDegrees, speed, tip);
    Event event;
    auto touchesCue = [&event] { return event.ball == 0 || event.other == 0; };
    bool met = false;
    while (!met && shot.RunEvent(event)) {
        if (event.kind == EventKind::Collision && touchesCue())
            met = true;
        else if (shot.Piece(0).motion == Motion::Pocketed || shot.Piece(0).motion == Motion::Rest)
            return path;
    }
    if (!met)
        return path;
    BallNow at = shot.At(0);
    path.push_back({at.x, at.y});
    double length = 0;
    // Appends the cue ball's place; false once the line is long enough.
    auto reach = [&](double x, double y) {
        const PathPoint& last = path.back();
        const double dx = x - last.x, dy = y - last.y;
        const double step = std::sqrt(dx * dx + dy * dy);
        if (length + step >= maxLength) {
            const double part = step > 0 ? (maxLength - length) / step : 0;
            path.push_back({last.x + dx * part, last.y + dy * part});
            return false;
        }
        length = length + step;
        if (step > 0)
            path.push_back({x, y});
        return true;
    };
    // Half a frame between points draws even a curving cue ball smoothly.
    constexpr double kSample = 0.5;
    constexpr int kMaxSamples = 20000;
    for (int k = 0; k < kMaxSamples && shot.Moving(); ++k) {
        const double until = shot.Time() + kSample;
        while (shot.Moving()) {
            const double t = shot.NextEventTime();
            if (t < 0 || t > until || !shot.RunEvent(event))
                break;
            if (event.kind == EventKind::Pocket && event.ball == 0)
                return path;
            at = shot.At(0);
            if (!reach(at.x, at.y))
                return path;
            // It ends where the cue ball meets the next ball or stops.
            if ((event.kind == EventKind::Collision && touchesCue()) ||
                (event.kind == EventKind::Stop && event.ball == 0))
                return path;
        }
        shot.AdvanceTo(until);
        at = shot.At(0);
        if (!reach(at.x, at.y) || !at.moving)
            return path;
    }
    return path;
}

} // namespace pool::real
