#include "table/Rack.h"

#include <string>

#include "platform/Desk.h"
#include "platform/Screen.h"
#include "rules/Scoring.h"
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
    BitBlt(p.Oldsonball, 26 * i, 0, 26, 26, p.GreenDesk, x, y, RasterOp::SrcCopy);
    PaintBall(i);
}

void PaintBall(int i) {
    DeskPictures& p = desk.pictures;
    const int x = ToPixel(game.BallX[i]);
    const int y = ToPixel(game.BallY[i]);
    BitBlt(p.background, x, y, 26, 26, p.blackpicture, 0, 0, RasterOp::SrcAnd);
    // Eight-ball and nine-ball play numbered balls, row by ball.
    if (game.Game != GameKind::Points)
        BitBlt(p.background, x, y, 26, 26, p.NumberedBalls, game.BallSpriteX[i], 26 * i, RasterOp::SrcPaint);
    else
        BitBlt(p.background, x, y, 26, 26, p.Sonball, game.BallSpriteX[i], game.BallSpriteY[i],
               RasterOp::SrcPaint);
}

void EraseBall(int i) {
    DeskPictures& p = desk.pictures;
    BitBlt(p.background, ToPixel(game.BallX[i]), ToPixel(game.BallY[i]), 26, 26, p.Oldsonball, 26 * i, 0,
           RasterOp::SrcCopy);
}

void ShowShooter() {
    const bool a = game.Shooter == "A";
    desk.Image1Top = a ? kMarkerTopA : kMarkerTopB;
    desk.BottomBar[0] = "当前击球手：" + (a ? game.PlayerAName : game.PlayerBName);
}

void ShowScoreDigits(bool playerA, int round, int score) {
    const std::string text = std::to_string(score);
    int tens = 0, units = 0;
    if (text.size() == 1) {
        units = text[0] - '0';
    } else if (text.size() == 2 && text[0] != '-') {
        tens = text[0] - '0';
        units = text[1] - '0';
    } else {
        return; // a longer text leaves both pictures as they are
    }
    if (units < 0 || units > 9)
        return;
    (playerA ? desk.ScoreA1 : desk.ScoreB1)[round] = tens;
    (playerA ? desk.ScoreA2 : desk.ScoreB2)[round] = units;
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

void StartRound() {
    Screen& screen = TheScreen();
    // 1. Name labels.
    desk.manname01 = {game.PlayerAName, game.PlayerAName, game.PlayerBName, game.PlayerBName};
    // 2.
    game.ShotRunning = false;
    for (int i = 0; i < kBallCount; ++i) {
        game.BallSpeed[i] = 0;
        game.BallAtRest[i] = "Yes";
    }
    // 3. Colours and random start frames (never frame 182).
    for (int i = 0; i < kBallCount; ++i) {
        game.BallSpriteY[i] = kBallColourRows[i];
        screen.SeedRandomFromClock();
        game.BallSpriteX[i] = static_cast<int16_t>(static_cast<int>(screen.Random() * 7) * 26);
    }
    // 4.
    game.GameActive = true;
    if (game.RoundNo >= 1) {
        // 5. The next round; the winner of the last one breaks, A on a draw.
        game.RoundNo = static_cast<int16_t>(game.RoundNo + 1);
        desk.BottomBar[1] = "局数：第" + std::to_string(game.RoundNo) + "局";
        game.Shooter = game.ScoreB > game.ScoreA ? "B" : "A";
        ShowShooter();
    } else {
        // 6. A new match.
        game.RoundNo = 1;
        desk.BottomBar[1] = "局数：第1局";
        desk.BottomBar[0] = "当前击球手：" + game.PlayerAName;
        for (int k = 0; k < kRoundCount; ++k) {
            desk.ScoreA1[k] = desk.ScoreA2[k] = desk.ScoreB1[k] = desk.ScoreB2[k] = 0;
            game.RoundScoresA[k] = game.RoundScoresB[k] = 0;
        }
        game.Shooter = "A";
        desk.Image1Top = kMarkerTopA;
    }
    // 7.
    game.ScoreA = game.ScoreB = 0;
    game.PottedCount = 0;
    game.PottedThisShot = false;
    game.CueInHand = false;
    ShowRoundStatus();
    // 8.-11. The fresh rack on the empty table.
    const float halfHeight = static_cast<float>(kTableHeight) / 2;
    for (int i = 0; i < kBallCount; ++i) {
        game.BallX[i] = kRack[i].x;
        game.BallY[i] = static_cast<double>(halfHeight + kRack[i].yOffset);
    }
    DrawTableAtRest();
    // 12.-14.
    ResetAimAndStroke();
    // 15.
    for (int i = 0; i < kBallCount; ++i) {
        game.BallVX[i] = 0;
        game.BallVY[i] = 0;
        game.BallSpeed[i] = 0;
    }
    screen.Repaint(RepaintArea::Everything);
}

} // namespace pool
