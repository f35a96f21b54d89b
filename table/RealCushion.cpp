#include "table/RealCushion.h"

#include <algorithm>
#include <cmath>

namespace pool::real {

namespace {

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
    {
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
}

} // namespace pool::real
