#include "progress/RestoreMatch.h"

#include <string>

#include "platform/Desk.h"
#include "platform/Screen.h"
#include "rules/Rounds.h"
#include "rules/RulesPlay.h"
#include "rules/Scoring.h"
#include "table/GameState.h"
#include "table/Rack.h"

namespace pool {

void ShowMatchOnTable() {
    // Name labels.
    desk.manname01 = {game.PlayerAName, game.PlayerAName, game.PlayerBName, game.PlayerBName};
    for (std::string& atRest : game.BallAtRest)
        atRest = "Yes";
    // Round, player to shoot and the marker at that player's row.
    desk.BottomBar[1] = "局数：第" + std::to_string(game.RoundNo) + "局";
    ShowShooter();
    // The digits of all five rounds, and the round's status fields.
    for (int k = 0; k < kRoundCount; ++k) {
        ShowScoreDigits(true, k, game.RoundScoresA[k]);
        ShowScoreDigits(false, k, game.RoundScoresB[k]);
    }
    ShowRoundStatus();
    // The table from the empty cloth of the match's game; parked balls land
    // off the picture.
    ShowClothForGame();
    DrawTableAtRest();
    // Aim and meter as after a rack; no route line until the first aiming key.
    ResetAimAndStroke();
    // Racks, groups, fouls and ball in hand of eight-ball and nine-ball.
    ShowRulesPanel();
}

namespace {

void PutBack(bool atTheTable) {
    Screen& screen = TheScreen();
    game.ShotRunning = false;
    game.GameActive = true;
    ShowMatchOnTable();
    screen.Repaint(RepaintArea::Everything);
    // The cue ball waits for its place; the cursor of an earlier match in
    // that state does not outlive it.
    if (atTheTable && game.CueInHand && game.PottedCount <= 15) {
        screen.SetTableCursor(true);
        // Eight-ball and nine-ball give ball in hand for any foul, not only
        // a dropped cue ball, and say where it goes.
        screen.MessageBox(game.Game == GameKind::Points ? kCueInHandRestoredMessage
                                                        : BallInHandRestoredText(),
                          "", MessageIcon::None, MessageButtons::Ok);
    } else {
        screen.SetTableCursor(false);
    }
}

} // namespace

void RestoreMatch() {
    PutBack(true);
}

void RestoreWatchedMatch() {
    PutBack(false);
}

} // namespace pool
