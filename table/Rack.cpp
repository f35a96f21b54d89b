/*
 * Lays out a fresh rack and composes the balls onto the background picture. GreenDesk supplies the
 * empty table, and Oldsonball holds one 26-pixel cell per ball with the cloth beneath it.
 * EraseBall relies on DrawBall having filled that cell at the ball's present position.
 */
#include "table/Rack.h"

#include <string>

#include "platform/Desk.h"
#include "platform/Screen.h"
#include "table/GameState.h"
#include "table/Physics.h"
#include "table/Precision.h"
#include "table/StrengthMeter.h"

namespace pool {

namespace {

// Positions of the rack; x as stored literals, y as offsets from half the
// table height.
struct RackPlace {
    double x;
    float yOffset;
};
// Columns lie 22.51666 apart, about 26 * sqrt(3) / 2, and balls within a column 26 apart, so
// neighbours just touch.
constexpr std::array<RackPlace, kBallCount> kRack = {{
    {120, -13},
    {500, -13},
    {522.51666, -26},
    {522.51666, 0},
    {545.0333, -13 - 26},
    {545.0333, -13},
    {545.0333, -13 + 26},
    {567.5499, -52},
    {567.5499, -26},
    {567.5499, 0},
    {567.5499, 26},
    {590.0666, -13 - 52},
    {590.0666, -13 - 26},
    {590.0666, -13},
    {590.0666, -13 + 26},
    {590.0666, -13 + 52},
}};

} // namespace

TableState RackedTable() {
    TableState table;
    const float halfHeight = static_cast<float>(kTableHeight) / 2;
    for (int i = 0; i < kBallCount; ++i) {
        table.x[i] = kRack[i].x;
        // Positions are top-left corners: an offset of -13 centres a 26-pixel ball on the middle
        // line.
        table.y[i] = static_cast<double>(halfHeight + kRack[i].yOffset);
        table.atRest[i] = true;
        table.spriteX[i] = 0;
    }
    return table;
}

void DrawBall(int i) {
    DeskPictures& p = desk.pictures;
    const int x = ToPixel(game.BallX[i]);
    const int y = ToPixel(game.BallY[i]);
    // The source is GreenDesk, not background, so a neighbouring ball's pixels never enter the
    // cell.
    BitBlt(p.Oldsonball, 26 * i, 0, 26, 26, p.GreenDesk, x, y, RasterOp::SrcCopy);
    PaintBall(i);
}

void PaintBall(int i) {
    DeskPictures& p = desk.pictures;
    const int x = ToPixel(game.BallX[i]);
    const int y = ToPixel(game.BallY[i]);
    // The mask must come first: it blackens the ball's shape so that the OR adds the sprite's
    // colours unmixed.
    BitBlt(p.background, x, y, 26, 26, p.blackpicture, 0, 0, RasterOp::SrcAnd);
    // Eight-ball and nine-ball play numbered balls, row by ball.
    if (game.Game != GameKind::Points)
        BitBlt(p.background, x, y, 26, 26, p.NumberedBalls, game.BallSpriteX[i], 26 * i, RasterOp::SrcPaint);
    else
        BitBlt(p.background, x, y, 26, 26, p.Sonball, game.BallSpriteX[i], game.BallSpriteY[i],
               RasterOp::SrcPaint);
}

// Call this before changing BallX or BallY, or the cloth lands at the new place and the old image
// stays.
void EraseBall(int i) {
    DeskPictures& p = desk.pictures;
    BitBlt(p.background, ToPixel(game.BallX[i]), ToPixel(game.BallY[i]), 26, 26, p.Oldsonball, 26 * i, 0,
           RasterOp::SrcCopy);
}

void DrawTableAtRest() {
    DeskPictures& p = desk.pictures;
    BitBlt(p.background, 0, 0, kTableWidth, kTableHeight, p.GreenDesk, 0, 0, RasterOp::SrcCopy);
    for (int i = 0; i < kBallCount; ++i)
        DrawBall(i);
    TheScreen().Repaint(RepaintArea::Table);
    p.deskcopy = p.background;
}

void ResetAimAndStroke() {
    // Half of 26 turns the corner into the centre, 120 becoming 133, so the cue ball must already
    // be placed.
    game.AimOriginX = game.BallX[0] + 13;
    game.AimOriginY = game.BallY[0] + 13;
    game.AimAngle = kRackAimAngle;
    game.AimLineLength = kRackRouteLength;
    SetPrecision(Precision::Low); // AimStep 3
    game.KeyPhase = "Select";
    game.EnterDownOnTable = false;
    desk.StrengthHint = -1;
    game.PowerValue = 0;
    game.PowerDirection = "Right";
    // The meter of the match before does not stay on the bar.
    ShowStrengthMeter();
}

} // namespace pool
