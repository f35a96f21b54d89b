#include "table/Shot.h"

#include <cmath>

#include "rules/Scoring.h"
#include "table/Aim.h"
#include "table/Collisions.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "window/Desk.h"
#include "window/Screen.h"

namespace pool {

namespace {

// The middle pockets break the top and bottom cushions for these x.
bool InMiddleGap(double x) {
    return !(x < 367 || x > 379);
}

struct Pocket {
    double parkX, parkY;
};

// Parking places, far off the table, by pocket.
constexpr Pocket kTopLeft{-10000, -10000};
constexpr Pocket kTopRight{10000, -10000};
constexpr Pocket kBottomLeft{-10000, 10000};
constexpr Pocket kBottomRight{10000, 10000};
constexpr Pocket kTopMiddle{10000, 10000};
constexpr Pocket kBottomMiddle{10000, 10000};

void Park(int i, const Pocket& pocket) {
    game.BallX[i] = pocket.parkX;
    game.BallY[i] = pocket.parkY;
    game.BallSpeed[i] = 0;
    ScorePot(i);
}

} // namespace

void BeginShot() {
    DeskPictures& p = desk.pictures;
    BitBlt(p.background, 0, 0, kTableWidth, kTableHeight, p.GreenDesk, 0, 0, RasterOp::SrcCopy);
    game.CueInHand = false;
    game.ShotRunning = true;
    game.PottedThisShot = false;
    const double theta = game.BallAngle[0] * kPi / 180;
    game.BallVY[0] = game.BallSpeed[0] * -1 * std::sin(theta);
    game.BallVX[0] = std::cos(theta) * game.BallSpeed[0];
    for (int i = 0; i < kBallCount; ++i)
        game.BallAtRest[i] = "Yes";
}

bool AnyBallRolling() {
    for (int i = 0; i < kBallCount; ++i)
        if (game.BallSpeed[i] > 0)
            return true;
    return false;
}

void EraseBalls() {
    for (int i = 0; i < kBallCount; ++i)
        EraseBall(i);
}

void RestoreCushionStrips() {
    DeskPictures& p = desk.pictures;
    BitBlt(p.background, 30, 30, 702, 21, p.GreenDesk, 30, 30, RasterOp::SrcCopy);   // top
    BitBlt(p.background, 30, 30, 21, 346, p.GreenDesk, 30, 30, RasterOp::SrcCopy);   // left
    BitBlt(p.background, 30, 366, 702, 13, p.GreenDesk, 30, 366, RasterOp::SrcCopy); // bottom
    BitBlt(p.background, 722, 30, 13, 346, p.GreenDesk, 722, 30, RasterOp::SrcCopy); // right
}

void ApplyCushions() {
    for (int i = 0; i < kBallCount; ++i) {
        double& x = game.BallX[i];
        double& y = game.BallY[i];
        double& vx = game.BallVX[i];
        double& vy = game.BallVY[i];
        if (0 < y && y <= 36 && !InMiddleGap(x)) { // top
            y = 36;
            vy = vy * -0.8;
            vx = vx * 0.8;
        }
        if (352 <= y && y < 420 && !InMiddleGap(x)) { // bottom
            y = 352;
            vy = vy * -0.8;
            vx = vx * 0.8;
        }
        if (0 < x && x <= 36) { // left
            x = 36;
            vx = vx * -0.8;
            vy = vy * 0.8;
        }
        if (710 <= x && x < 800) { // right
            x = 710;
            vx = vx * -0.8;
            vy = vy * 0.8;
        }
    }
}

void MoveBalls() {
    for (int i = 0; i < kBallCount; ++i) {
        game.BallY[i] = game.BallY[i] + game.BallVY[i];
        game.BallX[i] = game.BallX[i] + game.BallVX[i];
        game.BallSpeed[i] = game.BallSpeed[i] - kFriction;
        // The velocity shrinks in the ratio of the new speed to the old one;
        // a ball that was already at rest has no old speed to divide by.
        if (game.BallSpeed[i] + kFriction != 0) {
            game.BallVX[i] = game.BallVX[i] * game.BallSpeed[i] / (game.BallSpeed[i] + kFriction);
            game.BallVY[i] = game.BallVY[i] * game.BallSpeed[i] / (game.BallSpeed[i] + kFriction);
        }
        game.BallAtRest[i] = "No";
        if (!(game.BallSpeed[i] > 0)) {
            game.BallSpeed[i] = 0;
            game.BallVX[i] = 0;
            game.BallVY[i] = 0;
            game.BallAtRest[i] = "Yes";
        }
    }
}

void PotBalls() {
    for (int i = 0; i < kBallCount; ++i) {
        // Each test reads the position afresh: a parked ball fails every later one.
        auto x = [i] { return game.BallX[i]; };
        auto y = [i] { return game.BallY[i]; };
        if ((0 < x() && x() <= 38 && 0 < y() && y() <= 48) || (0 < x() && x() <= 48 && 0 < y() && y() <= 38))
            Park(i, kTopLeft);
        if ((708 <= x() && x() < 750 && 0 < y() && y() <= 48) ||
            (698 <= x() && x() < 750 && 0 < y() && y() <= 38))
            Park(i, kTopRight);
        if ((0 < x() && x() <= 38 && 340 <= y() && y() < 380) ||
            (0 < x() && x() <= 48 && 350 <= y() && y() < 380))
            Park(i, kBottomLeft);
        if ((708 <= x() && x() < 750 && 340 <= y() && y() < 380) ||
            (698 <= x() && x() < 750 && 350 <= y() && y() < 380))
            Park(i, kBottomRight);
        if (367 <= x() && x() <= 379 && 0 < y() && y() <= 36)
            Park(i, kTopMiddle);
        if (367 <= x() && x() <= 379 && 352 <= y() && y() < 400)
            Park(i, kBottomMiddle);
    }
}

void SaveUnderBalls() {
    DeskPictures& p = desk.pictures;
    for (int i = 0; i < kBallCount; ++i)
        BitBlt(p.Oldsonball, 26 * i, 0, 26, 26, p.GreenDesk, ToPixel(game.BallX[i]), ToPixel(game.BallY[i]),
               RasterOp::SrcCopy);
}

void DrawRollingBalls() {
    DeskPictures& p = desk.pictures;
    for (int i = 0; i < kBallCount; ++i) {
        if (game.BallAtRest[i] == "No")
            game.BallSpriteX[i] =
                static_cast<int16_t>(game.BallSpriteX[i] > 181 ? 0 : game.BallSpriteX[i] + 26);
        const int x = ToPixel(game.BallX[i]);
        const int y = ToPixel(game.BallY[i]);
        BitBlt(p.background, x, y, 26, 26, p.blackpicture, 0, 0, RasterOp::SrcAnd);
        BitBlt(p.background, x, y, 26, 26, p.Sonball, game.BallSpriteX[i], game.BallSpriteY[i],
               RasterOp::SrcPaint);
    }
}

void ShotStep() {
    EraseBalls();
    RestoreCushionStrips();
    ApplyCushions();
    MoveBalls();
    ResolveCollisions();
    PotBalls();
    SaveUnderBalls();
    DrawRollingBalls();
}

void FinishShot() {
    DeskPictures& p = desk.pictures;
    BitBlt(p.deskcopy, 0, 0, kTableWidth, kTableHeight, p.background, 0, 0, RasterOp::SrcCopy);
    game.AimOriginX = game.BallX[0] + 13;
    game.AimOriginY = game.BallY[0] + 13;
    game.ShotRunning = false;
    if (!game.CueInHand)
        TurnAim("Clockwise", game.AimLineLength, game.AimStep, game.AimOriginX, game.AimOriginY,
                game.AimAngle);
    TheScreen().Repaint(RepaintArea::Table);
}

void PlayShot() {
    BeginShot();
    int steps = 0;
    while (AnyBallRolling()) {
        ShotStep();
        TheScreen().Repaint(RepaintArea::Table);
        TheScreen().WaitForNextStep();
        TheScreen().PassEvents();
        ++steps;
    }
    if (steps == 0) {
        // A stroke of strength 0 plays no step; the balls the set-up wiped
        // from the picture are put back so the table never goes blank.
        for (int i = 0; i < kBallCount; ++i)
            DrawBall(i);
    }
    FinishShot();
}

} // namespace pool
