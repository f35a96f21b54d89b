/*
 * Sets up a round of the points game and shows its shooter and scores. StartRound serves both a
 * new match and the next round, told apart by RoundNo: EndShot sets it to 0 to begin again. It
 * writes the shared game state first, then the desk's texts and pictures, and repaints everything
 * at the end.
 */
#include "rules/Rounds.h"

#include <string>

#include "platform/Desk.h"
#include "platform/Screen.h"
#include "rules/Scoring.h"
#include "table/GameState.h"
#include "table/Physics.h"
#include "table/Rack.h"

namespace pool {

void ShowShooter() {
    const bool a = game.Shooter == "A";
    desk.Image1Top = a ? kMarkerTopA : kMarkerTopB;
    desk.BottomBar[0] = "当前击球手：" + (a ? game.PlayerAName : game.PlayerBName);
}

// Works on the decimal text: 7 gives the digits 0 and 7, 12 gives 1 and 2, and -1 changes nothing.
// The round is a zero-based column that the caller must have checked.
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
        // The product is cut to a whole number before the multiplication by 26, so 0.5 gives 3 and
        // frame 78, not a place between two frames.
        game.BallSpriteX[i] = static_cast<int16_t>(static_cast<int>(screen.Random() * 7) * 26);
    }
    // 4.
    game.GameActive = true;
    if (game.RoundNo >= 1) {
        // 5. The next round; the winner of the last one breaks, A on a draw.
        game.RoundNo = static_cast<int16_t>(game.RoundNo + 1);
        desk.BottomBar[1] = "局数：第" + std::to_string(game.RoundNo) + "局";
        // Reads the last round's scores, so it must come before they are set to zero below.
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
    // Needs the new RoundNo and the cleared scores, since it shows the score and works out who
    // broke.
    ShowRoundStatus();
    // 8.-11. The fresh rack on the empty table.
    const TableState rack = RackedTable();
    for (int i = 0; i < kBallCount; ++i) {
        game.BallX[i] = rack.x[i];
        game.BallY[i] = rack.y[i];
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
