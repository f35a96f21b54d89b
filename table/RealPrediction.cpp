#include "table/RealPrediction.h"

#include <algorithm>
#include <cmath>

#include "table/RealEvolution.h"

namespace pool::real {

namespace {

// Two balls touch when their centres are this far apart (squared).
constexpr double kContact2 = 4 * kBallRadius * kBallRadius;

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

// Whether two balls whose centres are apart by d0 + d1 t + d2 t^2 stay
// clear of each other over the whole of [0, h], by a margin far above the
// rounding of the quartic of that distance: then FirstContact, which only
// ever reports a time where its value of the quartic is at or below zero, finds
// nothing, and its bisections need not run. The window is cut into pieces;
// on a piece about m, reaching w either side, the distance is at least the
// closest approach of the straight run D(m) + D'(m) u (-w <= u <= w) less
// |d2| w^2. Gives up (false) on a piece whose middle is too close or after a
// few dozen pieces.
bool ClearlyApart(double d0x, double d0y, double d1x, double d1y, double d2x, double d2y, double h) {
    if (!(h > 0))
        return false;
    // The quartic's value and rounding at any t in [0, h] are within
    // (|d0| + |d1| H + |d2| H^2)^2 + 4 R^2 (H the larger of h and 1), the
    // square at most three times the sum of the terms' squares.
    const double span = std::max(h, 1.0);
    const double d1Squared = d1x * d1x + d1y * d1y, d2Squared = d2x * d2x + d2y * d2y;
    const double size =
        3 * (d0x * d0x + d0y * d0y + d1Squared * span * span + d2Squared * span * span * span * span) +
        4 * kBallRadius * kBallRadius;
    // f is at least 4 R x (distance - 2 R) where the distance exceeds 2 R.
    const double margin = 1e-9 * size / (4 * kBallRadius) + 1e-9;
    const double needed = 2 * kBallRadius + margin;
    if (!(needed < 1e300))
        return false;
    // Balls touching now (the pair parting, or closing from rest) are never
    // clear: the search below has to run.
    if (!(d0x * d0x + d0y * d0y > needed * needed))
        return false;
    const double accel = std::sqrt(d2Squared);
    // At first the distance is at least its part along today's line of
    // centres, |D0| + s t - |d2| t^2 (s the speed of parting, negative when
    // closing): it stays above the needed distance until that parabola comes
    // down to it, a time kept a little short of.
    const double apart = std::sqrt(d0x * d0x + d0y * d0y);
    const double parting = (d0x * d1x + d0y * d1y) / apart, room = apart - needed;
    double clearUntil = 0;
    if (accel > 0)
        clearUntil = (parting + std::sqrt(parting * parting + 4 * accel * room)) / (2 * accel);
    else if (parting < 0)
        clearUntil = room / -parting;
    else
        clearUntil = h;
    clearUntil = 0.999 * clearUntil;
    if (clearUntil >= h)
        return true;
    struct Piece {
        double lo, hi;
    };
    constexpr int kMaxPieces = 32;
    Piece stack[kMaxPieces];
    int top = 0, looked = 0;
    stack[top++] = {clearUntil, h};
    while (top > 0) {
        const Piece piece = stack[--top];
        if (++looked > kMaxPieces)
            return false;
        const double m = piece.lo + (piece.hi - piece.lo) / 2, w = (piece.hi - piece.lo) / 2;
        // About the middle of the piece: a straight run D(m) + D'(m) u
        // (-w <= u <= w) and the bend of d2.
        const double px = d0x + d1x * m + d2x * m * m, py = d0y + d1y * m + d2y * m * m;
        const double vx = d1x + 2 * d2x * m, vy = d1y + 2 * d2y * m;
        const double vv = vx * vx + vy * vy;
        double u = vv > 0 ? -(px * vx + py * vy) / vv : 0;
        u = std::clamp(u, -w, w);
        const double qx = px + vx * u, qy = py + vy * u;
        const double straight = std::sqrt(qx * qx + qy * qy), bend = accel * w * w;
        // The bound's own rounding, generously.
        const double scale = std::fabs(px) + std::fabs(py) + (std::fabs(vx) + std::fabs(vy)) * w + bend;
        const double low = straight - bend - 1e-9 * scale;
        if (low > needed)
            continue;
        if (!(px * px + py * py > needed * needed) || top + 2 > kMaxPieces)
            return false;
        stack[top++] = {m, piece.hi};
        stack[top++] = {piece.lo, m};
    }
    return true;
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
// In centre coordinates: the classic zones moved by half a ball, a corner
// pocket within its depth of one cushion and its reach of the other.
constexpr double kDepth = kRealTable.cornerDepth, kReach = kRealTable.cornerReach;
constexpr PocketZone kZones[] = {
    {PocketId::TopLeft, {{true, true, kLeft + kDepth}, {false, true, kTop + kReach}}, 2},
    {PocketId::TopLeft, {{true, true, kLeft + kReach}, {false, true, kTop + kDepth}}, 2},
    {PocketId::TopRight, {{true, false, kRight - kDepth}, {false, true, kTop + kReach}}, 2},
    {PocketId::TopRight, {{true, false, kRight - kReach}, {false, true, kTop + kDepth}}, 2},
    {PocketId::BottomLeft, {{true, true, kLeft + kDepth}, {false, false, kBottom - kReach}}, 2},
    {PocketId::BottomLeft, {{true, true, kLeft + kReach}, {false, false, kBottom - kDepth}}, 2},
    {PocketId::BottomRight, {{true, false, kRight - kDepth}, {false, false, kBottom - kReach}}, 2},
    {PocketId::BottomRight, {{true, false, kRight - kReach}, {false, false, kBottom - kDepth}}, 2},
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

Event NextBallEvent(const Ball& b, int i, double now) {
    Event next;
    next.time = kNever;
    next.ball = i;
    if (b.motion == Motion::Pocketed)
        return next;
    const bool moving = b.motion != Motion::Rest;
    const BallNow n = StateAt(b, now);
    const double h = moving ? b.tEnd - now : 0;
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
        // An empty intersection stays empty: the remaining bounds need no look.
        for (int k = 0; k < zone.count && inside.count > 0; ++k) {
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
        next.time = now + pocketAt;
        next.kind = EventKind::Pocket;
    }
    if (!moving)
        return next;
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
        const double when = now + t;
        if (next.time < 0 || when < next.time) {
            next.time = when;
            next.kind = EventKind::Cushion;
            next.cushion = line.cushion;
        }
    }
    consider(b.tEnd, b.motion == Motion::Sliding ? EventKind::Slide : EventKind::Stop);
    return next;
}

bool MayMeet(const Ball& bi, const Ball& bj) {
    if (bi.motion == Motion::Pocketed || bj.motion == Motion::Pocketed)
        return false;
    return bi.motion != Motion::Rest || bj.motion != Motion::Rest;
}

double NextContact(const Ball& bi, const Ball& bj, double now) {
    if (!MayMeet(bi, bj))
        return kNever;
    return NextContact(bi, StateAt(bi, now), bj, StateAt(bj, now), now);
}

double NextContact(const Ball& bi, const BallNow& a, const Ball& bj, const BallNow& b, double now) {
    double next = kNever;
    if (!MayMeet(bi, bj))
        return next;
    const bool mi = bi.motion != Motion::Rest, mj = bj.motion != Motion::Rest;
    double end = mi ? bi.tEnd : bj.tEnd;
    if (mi && mj)
        end = std::min(bi.tEnd, bj.tEnd);
    const double h = end - now;
    const double d0x = b.x - a.x, d0y = b.y - a.y;
    const double d1x = b.vx - a.vx, d1y = b.vy - a.vy;
    const double d2x = 0.5 * ((mj ? bj.ax : 0) - (mi ? bi.ax : 0));
    const double d2y = 0.5 * ((mj ? bj.ay : 0) - (mi ? bi.ay : 0));
    const double dist2 = d0x * d0x + d0y * d0y;
    const double closing = d0x * d1x + d0y * d1y;
    if (dist2 <= kContact2) {
        // Touching and closing now: by their velocities, or, with none
        // between them along the line of centres, by their accelerations.
        const double pull = d0x * d2x + d0y * d2y;
        if (closing < 0 || (closing == 0 && pull < 0))
            return now;
        // Touching and parting: they may still meet again later.
    }
    // Far apart for the whole window: no contact.
    const double reach = std::sqrt(d1x * d1x + d1y * d1y) * h + std::sqrt(d2x * d2x + d2y * d2y) * h * h;
    const double gap = std::sqrt(dist2) - 2 * kBallRadius;
    if (gap > reach)
        return next;
    Quartic f;
    f.c[0] = dist2 - kContact2;
    f.c[1] = 2 * closing;
    f.c[2] = d1x * d1x + d1y * d1y + 2 * (d0x * d2x + d0y * d2y);
    f.c[3] = 2 * (d1x * d2x + d1y * d2y);
    f.c[4] = d2x * d2x + d2y * d2y;
    // Apart now and no term of the quartic bringing them closer (parting, and
    // neither the relative speed nor the acceleration turning them back): its
    // value, a sum of terms none below zero, stays above zero for t >= 0,
    // rounding included.
    if (f.c[0] > 0 && f.c[1] >= 0 && f.c[2] >= 0 && f.c[3] >= 0)
        return next;
    if (ClearlyApart(d0x, d0y, d1x, d1y, d2x, d2y, h))
        return next;
    const double t = FirstContact(f, h);
    if (t >= 0)
        next = now + t;
    return next;
}

} // namespace pool::real
