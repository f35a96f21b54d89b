#include "table/RealCushion.h"

#include <algorithm>
#include <cmath>

namespace pool::real {

namespace {

// The cushion's model: S. Mathavan, M. R. Jackson, R. M. Parkin, "A
// theoretical analysis of billiard ball dynamics under cushion impacts",
// Proc. IMechE Part C 224 (2010) 1863-1873. The impact is followed through
// its impulse: the nose pushes the ball back and down along the line from
// the contact point through the centre, so the cloth beneath the ball presses
// up harder during the impact; friction works at both points (the nose and the
// cloth) against their slips, each slip turning as the impulse grows. The
// compression ends when the ball no longer moves into the cushion; the
// restitution gives back e^2 of the work the compression stored. The cloth's
// grip during the impact is what makes a rolling ball's topspin drive it down
// and out rather than along the rail, so running side widens a rebound and
// reverse side narrows it for rolling balls as for stun ones.
//
// Steep in, the model itself leaves side little to do: the ball's run along
// the rail dominates the slip at the nose, so its friction stays at mu N in
// nearly the same direction whatever the side. Followed in 2,000 steps, a
// rolling ball at 1 m/s in at 60 degrees leaves at 65.9 / 58.1 / 57.3 degrees
// from the normal with half a radius of running / no / reverse side (with
// the constants of the paper, 0.98 and 0.14: 61.7 / 56.0 / 55.5); at 45
// degrees 54.5 / 38.6 / 35.3. Reverse side narrowing a rolling ball's rebound
// by under a degree and a half at 60 degrees is the model's answer, not a
// fault of this code.
//
// The nose meets the ball 2R/5 above its centre: cushion height 7R/5, the
// standard for pool and snooker (Mathavan et al.).
constexpr double kNoseSin = 0.4;
constexpr double kNoseCos = 0.916515138991168; // sqrt(1 - 0.4^2)
// Restitution 0.85 of the work along the nose's line and ball on cushion
// cloth 0.2: Mathavan et al. measured 0.98 and 0.14 on a snooker cushion; a
// pool cushion is livelier in the cloth and deader in the rubber, and these
// give the rebounds a pool table is known for: square on, a rolling ball keeps
// 0.76 of its speed and a stun ball 0.71 (the nose pushes the ball down into
// the cloth as well as back, and the cloth's grip takes its share; a rolling
// ball's topspin, gripped at the nose, drives it back out), in the 0.6-0.9 of
// Alciatore's typical values. Ball on table cloth 0.212 during the impact, as
// Mathavan et al. measured.
constexpr double kNoseRestitution = 0.85;
constexpr double kNoseFriction = 0.2;
constexpr double kClothFriction = 0.212;
// The impulse is followed in about this many steps (each step's friction acts
// in the slips' directions at its start): the rebound's angles come within
// about a degree, and its speed within 2 %, of a run in a thousand steps, at
// a twentieth of the cost.
constexpr double kImpactSteps = 50;
// Below this speed into the cushion (pixels per frame, about 4 mm/s) the ball
// does not bounce: it stays against the cushion, which takes the push of its
// spin until the ball leaves or stops slipping. A ball whose spin draws it back
// into the cushion would otherwise bounce in ever shorter hops, as a ball
// dropped on the floor does.
constexpr double kCushionRestSpeed = 0.01;

} // namespace

void ResolveCushion(Ball& b, Event& event) {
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
    event.speedA = into > 0 ? into : 0;
    if (!(into > kCushionRestSpeed)) {
        // It stays against the cushion, with nothing of its speed into it.
        if (n.x != 0)
            b.vx = 0;
        else
            b.vy = 0;
        b.rail = static_cast<int8_t>(event.cushion);
        return;
    }
    b.rail = kNoRail;
    // The cushion's frame: Y out of the table into the cushion, X along it,
    // Z up (the table's z points down into the cloth).
    const Vec3 ey = n, ex{-n.y, n.x, 0}, ez{0, 0, -1};
    double vX = Dot(v, ex), vY = into;
    double wX = Dot(b.w, ex), wY = Dot(b.w, ey), wZ = Dot(b.w, ez);
    const double R = kBallRadius;
    const double step = (1 + kNoseRestitution) * into / kImpactSteps;
    const double turn = 2.5 / R * step;
    double work = 0, workLeft = -1;
    // Compression while the ball still moves into the cushion, then
    // restitution until the stored work is given back.
    for (int k = 0; k < 100 * static_cast<int>(kImpactSteps); ++k) {
        // The slips at the nose (I) and at the cloth (C).
        const double sIx = vX + wY * R * kNoseSin - wZ * R * kNoseCos;
        const double sIy = -vY * kNoseSin + wX * R;
        const double sCx = vX - wY * R;
        const double sCy = vY + wX * R;
        const double sI = std::sqrt(sIx * sIx + sIy * sIy);
        const double sC = std::sqrt(sCx * sCx + sCy * sCy);
        double cosI = 0, sinI = 0, cosC = 0, sinC = 0;
        double muI = 0, muC = 0;
        if (sI > kStill) {
            cosI = sIx / sI;
            sinI = sIy / sI;
            muI = kNoseFriction;
        }
        if (sC > kStill) {
            cosC = sCx / sC;
            sinC = sCy / sC;
            muC = kClothFriction;
        }
        // The cloth presses up with the nose's downward push (and the
        // nose's friction's).
        const double down = kNoseSin + muI * sinI * kNoseCos;
        const double before = vY * kNoseCos;
        vX = vX - (muI * cosI + muC * cosC * down) * step;
        vY = vY - (kNoseCos - muI * kNoseSin * sinI + muC * sinC * down) * step;
        wX = wX - (muI * sinI + muC * sinC * down) * turn;
        wY = wY - (muI * cosI * kNoseSin - muC * cosC * down) * turn;
        wZ = wZ + (muI * cosI * kNoseCos) * turn;
        work = work + step * (before + vY * kNoseCos) / 2;
        if (workLeft < 0) {
            if (vY <= 0)
                workLeft = (1 - kNoseRestitution * kNoseRestitution) * work;
        } else if (work <= workLeft) {
            break;
        }
    }
    // The ball always leaves the cushion.
    if (vY > 0)
        vY = 0;
    b.vx = vX * ex.x + vY * ey.x;
    b.vy = vX * ex.y + vY * ey.y;
    b.w = Add(Add(Scale(ex, wX), Scale(ey, wY)), Scale(ez, wZ));
}

} // namespace pool::real
