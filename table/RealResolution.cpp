#include "table/RealResolution.h"

#include <algorithm>
#include <cmath>

namespace pool::real {

namespace {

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

} // namespace

// A ball that pushes another (the one behind rolling while the one in front
// slides and slows faster) meets it again and again; every meeting is a
// collision with the same restitution, however slow, and the hair's gap the
// balls are left apart by (RealPhysics) keeps the meetings from crowding
// together, so a push costs a few dozen events.

void ResolveCollision(Ball& a, Ball& c, Event& event) {
    event.speedA = std::sqrt(a.vx * a.vx + a.vy * a.vy);
    event.speedB = std::sqrt(c.vx * c.vx + c.vy * c.vy);
    const double dx = c.x - a.x, dy = c.y - a.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!(d > 0))
        return;
    const Vec3 n{dx / d, dy / d, 0};
    const Vec3 ra = Scale(n, kBallRadius);
    const Vec3 rc = Scale(n, -kBallRadius);
    Vec3 va{a.vx, a.vy, 0}, vc{c.vx, c.vy, 0};
    const Vec3 rel = Sub(Add(va, Cross(a.w, ra)), Add(vc, Cross(c.w, rc)));
    const double closing = Dot(rel, n);
    // Touching without closing: nothing to exchange.
    if (!(closing > 0))
        return;
    const double normal = 0.5 * (1 + kBallRestitution) * closing;
    va = Sub(va, Scale(n, normal));
    vc = Add(vc, Scale(n, normal));
    // Friction between the balls against the slip of their surfaces: it
    // throws the struck ball off the line of centres.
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
        const Vec3 impulse = Scale(dir, -friction); // on ball a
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

void ResolvePocket(Ball& b) {
    b.motion = Motion::Pocketed;
    b.rail = kNoRail;
    b.vx = b.vy = b.ax = b.ay = 0;
    b.w = {};
}

} // namespace pool::real
