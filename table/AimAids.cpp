#include "table/AimAids.h"

#include <cmath>

#include "platform/Desk.h"
#include "platform/Surface.h"
#include "table/GameState.h"
#include "table/RealPhysics.h"
#include "table/StrengthMeter.h"

namespace pool {

namespace {

AimAidChoice aidChoice = AimAidChoice::Auto;
ShotPreview lastAids;

constexpr double kRadius = 13;

// A ball's outline: the pixels whose centres lie within half a pixel of the
// circle of a ball's radius about (cx, cy).
void DrawBallOutline(Surface& picture, double cx, double cy, uint32_t colour) {
    const int left = static_cast<int>(std::floor(cx - kRadius - 1));
    const int top = static_cast<int>(std::floor(cy - kRadius - 1));
    for (int y = top; y <= top + 2 * static_cast<int>(kRadius) + 3; ++y)
        for (int x = left; x <= left + 2 * static_cast<int>(kRadius) + 3; ++x) {
            if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height())
                continue;
            const double d = std::hypot(x - cx, y - cy);
            if (std::fabs(d - kRadius) <= 0.5)
                picture.SetPixel(x, y, colour);
        }
}

void DrawPath(Surface& picture, const std::vector<PreviewPoint>& points, uint32_t colour) {
    for (size_t i = 1; i < points.size(); ++i)
        Line(picture, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, colour);
}

// How far a ball's centre runs from (x, y) along (dx, dy) before it meets a
// cushion's line (both tables keep the centres within the same lines).
double RunToCushion(double x, double y, double dx, double dy) {
    double run = 1e9;
    if (dx > 0)
        run = std::fmin(run, (real::kRight - x) / dx);
    if (dx < 0)
        run = std::fmin(run, (real::kLeft - x) / dx);
    if (dy > 0)
        run = std::fmin(run, (real::kBottom - y) / dy);
    if (dy < 0)
        run = std::fmin(run, (real::kTop - y) / dy);
    return std::fmax(run, 0.0);
}

} // namespace

void SetAimAidChoice(AimAidChoice choice) {
    aidChoice = choice;
}

AimAidChoice CurrentAimAidChoice() {
    return aidChoice;
}

AimAidLevel AimAidsInEffect() {
    switch (aidChoice) {
    case AimAidChoice::Full:
        return AimAidLevel::Full;
    case AimAidChoice::Standard:
        return AimAidLevel::Standard;
    case AimAidChoice::Off:
        return AimAidLevel::RouteOnly;
    case AimAidChoice::Auto:
        break;
    }
    const bool classicPoints = game.Table == TableKind::Classic && game.Game == GameKind::Points;
    return classicPoints ? AimAidLevel::RouteOnly : AimAidLevel::Standard;
}

const ShotPreview& LastAimAids() {
    return lastAids;
}

void DrawAimAids(double angle) {
    const bool full = AimAidsInEffect() == AimAidLevel::Full;
    PreviewLimits limits;
    limits.routeLength = kAidLineLimit;
    limits.afterLength = full ? game.AimLineLength : kAidLineLimit;
    limits.afterStopsAtCushion = !full;
    const double meter = game.PowerValue > 0 ? game.PowerValue : kAidDefaultMeter;
    const double stroke = angle >= 0 ? angle : angle + 360;
    lastAids =
        PreviewShot(game.Table, TableFromGame(game), stroke, meter / kMeterLength * 15, game.Tip, limits);

    Surface& picture = desk.pictures.background;
    DrawPath(picture, lastAids.route, kAidRouteColour);
    if (lastAids.firstBall < 0)
        return;
    // The object ball's line starts at its edge, so that its number stays in view.
    const double a = lastAids.objectDirection * kPi / 180;
    const double dx = std::cos(a), dy = -std::sin(a);
    const PreviewPoint& from = lastAids.objectFrom;
    const double run = RunToCushion(from.x, from.y, dx, dy);
    if (run > kRadius)
        Line(picture, from.x + kRadius * dx, from.y + kRadius * dy, from.x + run * dx, from.y + run * dy,
             kObjectLineColour);
    DrawPath(picture, lastAids.cueAfter, kCueAfterColour);
    DrawBallOutline(picture, lastAids.ghost.x, lastAids.ghost.y, kGhostBallColour);
}

} // namespace pool
