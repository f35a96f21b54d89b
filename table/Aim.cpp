#include "table/Aim.h"

#include <cmath>

#include "platform/Desk.h"
#include "platform/Surface.h"
#include "table/AimAids.h"
#include "table/GameState.h"

namespace pool {

namespace {

constexpr uint32_t kRouteColour = Rgb(255, 255, 255);

std::vector<RouteSegment> lastRoute;
std::vector<std::pair<double, double>> lastCuePath;

// The route box: the cue ball's centre stays within these lines.
constexpr double kBoxLeft = 36;
constexpr double kBoxTop = 36;
constexpr double kBoxRight = 736;
constexpr double kBoxBottom = 378;

double Radians(double degrees) {
    return degrees * kPi / 180;
}

// What the cushion rule makes of a segment: where it ends and, after a
// rebound, how much length is left and in which direction it goes on.
struct CushionResult {
    double endX;
    double endY;
    bool rebound = false;
    double remaining = 0;
    double direction = 0;
};

enum class Quadrant { UpRight, UpLeft, DownLeft, DownRight, None };

Quadrant ChooseQuadrant(double A) {
    if ((0 <= A && A <= 90) || (-360 <= A && A <= -270))
        return Quadrant::UpRight;
    if ((90 <= A && A <= 180) || (-270 <= A && A <= -180))
        return Quadrant::UpLeft;
    if ((180 <= A && A <= 270) || (-180 <= A && A <= -90))
        return Quadrant::DownLeft;
    if ((270 <= A && A <= 360) || (-90 <= A && A <= 0))
        return Quadrant::DownRight;
    return Quadrant::None;
}

// A rebound after travelling `travelled` pixels, when the sine the length was
// divided by is not 0.
void SetRebound(CushionResult& r, double L, double sine, double travelled, double direction) {
    if (sine == 0)
        return; // straight along an axis into the cushion: the chain stops here
    r.rebound = true;
    r.remaining = L - travelled;
    r.direction = direction;
}

// The cushion rule for a segment from (X, Y), length L, direction A, whose
// unclipped end is (EX, EY).
CushionResult ApplyCushionRule(double X, double Y, double L, double A, double EX, double EY) {
    CushionResult r{EX, EY};
    const Quadrant q = ChooseQuadrant(A);
    bool crosses = false;
    double a = 0;
    switch (q) {
    case Quadrant::UpRight:
        crosses = EY < kBoxTop || EX > kBoxRight;
        a = A < 0 ? A + 360 : A;
        break;
    case Quadrant::UpLeft:
        crosses = EX < kBoxLeft || EY < kBoxTop;
        a = A < 0 ? 180 - (A + 360) : 180 - A;
        break;
    case Quadrant::DownLeft:
        crosses = EX < kBoxLeft || EY > kBoxBottom;
        a = A < 0 ? (A + 360) - 180 : A - 180;
        break;
    case Quadrant::DownRight:
        crosses = EX > kBoxRight || EY > kBoxBottom;
        a = A < 0 ? -A : 360 - A;
        break;
    case Quadrant::None:
        break;
    }
    if (!crosses)
        return r;

    // Runs from the start to the four cushion lines. The bottom run is
    // measured to y = 379, one below the line the segment ends on.
    const double tx = (Y - 36) * std::tan(Radians(90 - a));
    const double bx = (415 - 36 - Y) * std::tan(Radians(90 - a));
    const double ry = (736 - X) * std::tan(Radians(a));
    const double ly = (X - 36) * std::tan(Radians(a));
    const double sinSteep = std::sin(Radians(90 - a));
    const double sinFlat = std::sin(Radians(a));

    switch (q) {
    case Quadrant::UpRight:
        if (tx < 736 - X) { // top first
            r.endX = X + tx;
            r.endY = kBoxTop;
            SetRebound(r, L, sinSteep, sinSteep == 0 ? 0 : tx / sinSteep, -a);
        } else if (tx > 736 - X) { // right first
            r.endX = kBoxRight;
            r.endY = Y - ry;
            SetRebound(r, L, sinFlat, sinFlat == 0 ? 0 : ry / sinFlat, 180 - a);
        } else {
            r.endX = kBoxRight;
            r.endY = kBoxTop;
        }
        break;
    case Quadrant::UpLeft:
        if (tx > X - 36) { // left first
            r.endX = kBoxLeft;
            r.endY = Y - ly;
            SetRebound(r, L, sinFlat, sinFlat == 0 ? 0 : ly / sinFlat, a);
        } else if (tx < X - 36) { // top first
            r.endX = X - tx;
            r.endY = kBoxTop;
            SetRebound(r, L, sinSteep, sinSteep == 0 ? 0 : tx / sinSteep, a + 180);
        } else {
            r.endX = kBoxLeft;
            r.endY = kBoxTop;
        }
        break;
    case Quadrant::DownLeft:
        if (bx < X - 36) { // bottom first
            r.endX = X - bx;
            r.endY = kBoxBottom;
            SetRebound(r, L, sinSteep, sinSteep == 0 ? 0 : bx / sinSteep, 180 - a);
        } else if (bx > X - 36) { // left first
            r.endX = kBoxLeft;
            r.endY = Y + ly;
            SetRebound(r, L, sinFlat, sinFlat == 0 ? 0 : ly / sinFlat, 360 - a);
        } else {
            r.endX = kBoxLeft;
            r.endY = kBoxBottom;
        }
        break;
    case Quadrant::DownRight:
        if (bx < 736 - X) { // bottom first
            r.endX = X + bx;
            r.endY = kBoxBottom;
            SetRebound(r, L, sinSteep, sinSteep == 0 ? 0 : bx / sinSteep, a);
        } else if (bx > 736 - X) { // right first
            r.endX = kBoxRight;
            r.endY = Y + ry;
            SetRebound(r, L, sinFlat, sinFlat == 0 ? 0 : ry / sinFlat, a + 180);
        } else {
            r.endX = kBoxRight;
            r.endY = kBoxBottom;
        }
        break;
    case Quadrant::None:
        break;
    }
    // A rebound that used up no length would start the same segment again,
    // for ever (a line from a parked cue ball along a cushion line).
    if (r.rebound && r.remaining == L && r.endX == X && r.endY == Y)
        r.rebound = false;
    return r;
}

// A white one-pixel line on the table. Lines from a parked cue ball can start
// millions of pixels away; they are cut to the picture first so that drawing
// them costs no more than drawing one across the table.
void DrawRouteLine(double x1, double y1, double x2, double y2) {
    lastRoute.push_back({x1, y1, x2, y2});
    Surface& picture = desk.pictures.background;
    constexpr double kFar = 32768;
    if (std::fabs(x1) > kFar || std::fabs(y1) > kFar || std::fabs(x2) > kFar || std::fabs(y2) > kFar) {
        // Liang-Barsky clipping against the picture with a pixel of margin.
        const double minX = -1, minY = -1, maxX = picture.Width(), maxY = picture.Height();
        const double dx = x2 - x1, dy = y2 - y1;
        double t0 = 0, t1 = 1;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {x1 - minX, maxX - x1, y1 - minY, maxY - y1};
        for (int k = 0; k < 4; ++k) {
            if (p[k] == 0) {
                if (q[k] < 0)
                    return;
                continue;
            }
            const double t = q[k] / p[k];
            if (p[k] < 0)
                t0 = std::fmax(t0, t);
            else
                t1 = std::fmin(t1, t);
        }
        if (!(t0 <= t1))
            return;
        const double cx1 = x1 + t0 * dx, cy1 = y1 + t0 * dy;
        const double cx2 = x1 + t1 * dx, cy2 = y1 + t1 * dy;
        Line(picture, cx1, cy1, cx2, cy2, kRouteColour);
        return;
    }
    Line(picture, x1, y1, x2, y2, kRouteColour);
}

void DrawRouteChain(double R, double X, double Y, double B, int segment) {
    const double EX = X + R * std::cos(Radians(B));
    const double EY = Y - R * std::sin(Radians(B));
    const CushionResult cut = ApplyCushionRule(X, Y, R, B, EX, EY);
    DrawRouteLine(X, Y, cut.endX, cut.endY);
    if (cut.rebound && segment < kMaxRouteSegments)
        DrawRouteChain(cut.remaining, cut.endX, cut.endY, cut.direction, segment + 1);
}

} // namespace

const std::vector<std::pair<double, double>>& LastCuePath() {
    return lastCuePath;
}

void RedrawRoute() {
    if (!game.GameActive || game.ShotRunning || game.CueInHand)
        return;
    // The table at rest alone on the picture: no route line to draw again.
    if (desk.pictures.background == desk.pictures.deskcopy)
        return;
    // A turn by nothing: the same angle, the line drawn afresh.
    TurnAim("Clockwise", game.AimLineLength, 0.0, game.AimOriginX, game.AimOriginY, game.AimAngle);
}

const std::vector<RouteSegment>& LastRoute() {
    return lastRoute;
}

void DrawRouteSegment(double length, double startX, double startY, double angle) {
    lastRoute.clear();
    DrawRouteChain(length, startX, startY, angle, 2);
}

void TurnAim(const std::string& direction, double lineLength, double step, double originX, double originY,
             double angle) {
    const bool clockwise = direction == "Clockwise";
    if (!clockwise && direction != "AntiClockwise")
        return;
    double A = 0;
    if (clockwise) {
        A = angle - step;
        if (A <= -360)
            A = 0;
    } else {
        A = angle + step;
        if (A >= 360)
            A = 0;
    }

    const double L = lineLength;
    const double EX = originX + L * std::cos(Radians(A));
    const double EY = originY - L * std::sin(Radians(A));
    const CushionResult cut = ApplyCushionRule(originX, originY, L, A, EX, EY);

    DeskPictures& p = desk.pictures;
    lastRoute.clear();
    lastCuePath.clear();
    BitBlt(p.background, 0, 0, kTableWidth, kTableHeight, p.deskcopy, 0, 0, RasterOp::SrcCopy);
    game.AimAngle = A;
    game.BallAngle[0] = A >= 0 ? A : A + 360;
    if (AimAidsInEffect() == AimAidLevel::RouteOnly) {
        DrawRouteLine(originX, originY, cut.endX, cut.endY);
        if (cut.rebound)
            DrawRouteChain(cut.remaining, cut.endX, cut.endY, cut.direction, 2);
        return;
    }
    // The aids: the engine's own answer for this aim, tip and strength.
    DrawAimAids(A);
    const std::vector<PreviewPoint>& route = LastAimAids().route;
    for (size_t i = 1; i < route.size(); ++i)
        lastRoute.push_back({route[i - 1].x, route[i - 1].y, route[i].x, route[i].y});
    for (const PreviewPoint& point : LastAimAids().cueAfter)
        lastCuePath.emplace_back(point.x, point.y);
}

} // namespace pool
