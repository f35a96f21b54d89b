/*
 * Turns a press on the table into a new place for the cue ball, either while it is in hand or
 * before the break. Both routes pass the same check, which returns the first rule the place
 * breaks; a refusal shows a box and leaves the game as it was. Callers give the ball's centre,
 * while the game stores its corner, 13 less on both axes, so accepted places are converted before
 * the table is drawn and the aim origin moved.
 */
#include "rules/Placement.h"

#include <cmath>
#include <vector>

#include "platform/Desk.h"
#include "platform/Screen.h"
#include "rules/GameRules.h"
#include "rules/RulesPlay.h"
#include "table/Aim.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "table/TableDescription.h"

namespace pool {

namespace {

// The points game's area for the cue ball's centre; every bound is outside it.
constexpr double kAreaLeft = 38, kAreaRight = 708, kAreaTop = 38, kAreaBottom = 402;
// The cloth inside the cushions' noses, for a ball's centre: a centre on
// these lines is a ball touching the cushion.
constexpr double kClothLeft = kClassicTable.ClothLeft(), kClothRight = kClassicTable.ClothRight(),
                 kClothTop = kClassicTable.ClothTop(), kClothBottom = kClassicTable.ClothBottom();
// Least distance from the centre to an object ball's corner.
constexpr double kClearance = 45;

// A cue ball whose centre is at (X, Y) would drop at once.
bool InPocketMouth(double X, double Y) {
    TableState alone;
    // The object balls are parked at 10000, far off the table, so that the drops found can concern
    // the cue ball alone.
    for (int i = 0; i < kBallCount; ++i)
        alone.x[i] = alone.y[i] = 10000;
    alone.x[0] = X - 13;
    alone.y[0] = Y - 13;
    std::vector<Drop> drops;
    PotBalls(alone, 0, drops);
    return !drops.empty();
}

} // namespace

void PressTable(double x, double y) {
    if (game.ShotRunning)
        return;
    if (game.CueInHand)
        PlaceCueBall(static_cast<float>(x), static_cast<float>(y));
    else if (CueBallMovableBeforeBreak())
        MoveCueBallBeforeBreak(static_cast<float>(x), static_cast<float>(y));
}

// A ball in hand is excluded so that it goes through PlaceCueBall, which also ends the placing.
bool CueBallMovableBeforeBreak() {
    return game.GameActive && game.Game != GameKind::Points && game.Rules.BreakShot && !game.CueInHand &&
           !game.ShotRunning && game.PowerValue == 0;
}

PlacementCheck CheckPlacementOn(GameKind kind, BallInHand inHand, const TableState& table, float X, float Y) {
    if (kind == GameKind::Points) {
        // Here the bounds themselves are refused: X = 38 is outside, 39 is inside.
        if (!(kAreaLeft < X && X < kAreaRight && kAreaTop < Y && Y < kAreaBottom))
            return PlacementCheck::OutsideTable;
    } else {
        // Here the bounds belong to the cloth, so a ball touching the cushion is accepted.
        if (!(kClothLeft <= X && X <= kClothRight && kClothTop <= Y && Y <= kClothBottom))
            return PlacementCheck::OutsideTable;
        if (InPocketMouth(X, Y))
            return PlacementCheck::InPocket;
    }
    if (inHand == BallInHand::BehindHeadString && X > kHeadStringX)
        return PlacementCheck::BeyondHeadString;
    // Starts at 1, so the cue ball's own old place cannot block the new one.
    for (int i = 1; i < kBallCount; ++i) {
        const double dx = X - table.x[i];
        const double dy = Y - table.y[i];
        // With a ball's corner at (300, 200), a centre at (330, 230) is 42.4 away and refused,
        // while (332, 232) is 45.3 away and allowed. Exactly 45 is allowed.
        if (std::sqrt(dx * dx + dy * dy) < kClearance)
            return PlacementCheck::OverlapsBall;
    }
    return PlacementCheck::Allowed;
}

PlacementCheck CheckPlacement(float X, float Y) {
    return CheckPlacementOn(game.Game, game.Rules.InHand, TableFromGame(game), X, Y);
}

namespace {

// Explains why the place is refused; false for a place the rules take.
bool Refused(PlacementCheck check) {
    Screen& screen = TheScreen();
    switch (check) {
    case PlacementCheck::OutsideTable:
        screen.MessageBox(kOutsideTableMessage, "", MessageIcon::None, MessageButtons::Ok);
        return true;
    case PlacementCheck::OverlapsBall:
        screen.MessageBox(kOverlapMessage, "", MessageIcon::None, MessageButtons::Ok);
        return true;
    case PlacementCheck::BeyondHeadString:
        screen.MessageBox(kBeyondHeadStringMessage, "", MessageIcon::None, MessageButtons::Ok);
        return true;
    case PlacementCheck::InPocket:
        screen.MessageBox(kInPocketMessage, "", MessageIcon::None, MessageButtons::Ok);
        return true;
    case PlacementCheck::Allowed:
        break;
    }
    return false;
}

} // namespace

void MoveCueBallBeforeBreak(float X, float Y) {
    if (!CueBallMovableBeforeBreak())
        return;
    // The head string is tested here whatever Rules.InHand says, and ahead of the other rules, so
    // a place that is also off the cloth is reported as beyond the string.
    const PlacementCheck check = X > kHeadStringX ? PlacementCheck::BeyondHeadString : CheckPlacement(X, Y);
    if (Refused(check))
        return;
    game.BallX[0] = static_cast<double>(X) - 13;
    game.BallY[0] = static_cast<double>(Y) - 13;
    DrawTableAtRest();
    game.AimOriginX = X;
    game.AimOriginY = Y;
    TurnAim("Clockwise", game.AimLineLength, 0.0, game.AimOriginX, game.AimOriginY, game.AimAngle);
    TheScreen().Repaint(RepaintArea::Table);
}

void PlaceCueBall(float X, float Y) {
    Screen& screen = TheScreen();
    // After a refusal CueInHand is still true, so the player can simply press again.
    if (Refused(CheckPlacement(X, Y)))
        return;
    game.BallX[0] = static_cast<double>(X) - 13;
    game.BallY[0] = static_cast<double>(Y) - 13;
    DrawBall(0);
    screen.Repaint(RepaintArea::Table);
    DeskPictures& p = desk.pictures;
    BitBlt(p.deskcopy, 0, 0, kTableWidth, kTableHeight, p.background, 0, 0, RasterOp::SrcCopy);
    game.AimOriginX = X;
    game.AimOriginY = Y;
    // Cleared before ShowRulesPanel runs below, because the panel's text depends on it.
    game.CueInHand = false;
    desk.tableCursorPlacing = false;
    screen.SetTableCursor(false);
    if (game.Game != GameKind::Points) {
        // The score panel no longer shows the ball in hand.
        ShowRulesPanel();
        screen.Repaint(RepaintArea::Panel);
    }
}

} // namespace pool
