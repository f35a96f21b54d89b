#include "rules/Scoring.h"

#include "platform/Desk.h"
#include "platform/Screen.h"
#include "rules/Rounds.h"
#include "table/GameState.h"
#include "table/Rack.h"

namespace pool {

namespace {

bool ShooterIsA() {
    return game.Shooter == "A";
}

// The current round's column of the score panel and of RoundScoresA/B, when
// RoundNo names one.
bool CurrentRound(int& column) {
    column = game.RoundNo - 1;
    return column >= 0 && column < kRoundCount;
}

std::string RoundResult() {
    if (game.ScoreA > game.ScoreB)
        return "本局胜方：" + desk.manname01[0];
    if (game.ScoreB > game.ScoreA)
        return "本局胜方：" + desk.manname01[2];
    return "本局平分";
}

std::string MatchResult() {
    int roundsA = 0, roundsB = 0;
    for (int k = 0; k < kRoundCount; ++k) {
        if (game.RoundScoresA[k] > game.RoundScoresB[k]) {
            ++roundsA;
        } else if (game.RoundScoresB[k] > game.RoundScoresA[k]) {
            ++roundsB;
        } else {
            // A drawn round counts for both players.
            ++roundsA;
            ++roundsB;
        }
    }
    if (roundsA > roundsB)
        return "本场最终胜方：" + desk.manname01[0];
    if (roundsB > roundsA)
        return "本场最终胜方：" + desk.manname01[2];
    return "本场最终平分";
}

// Who broke the round under way, from the scores of the round before.
bool RoundBrokenByA() {
    const int before = game.RoundNo - 2;
    if (before < 0 || before >= kRoundCount)
        return true;
    return !(game.RoundScoresB[before] > game.RoundScoresA[before]);
}

} // namespace

void ShowRoundStatus() {
    desk.BottomBar[2] = "本局累计积分：" + std::to_string(game.ScoreA) + ":" + std::to_string(game.ScoreB);
    desk.BottomBar[3] = "本局发球方：" + (RoundBrokenByA() ? game.PlayerAName : game.PlayerBName);
}

void ScorePot(int ball) {
    if (game.Game != GameKind::Points) {
        // Eight-ball and nine-ball score racks, not balls: the rules judge the
        // whole stroke once it is over.
        (ball == 0 ? game.CueInHand : game.PottedThisShot) = true;
        return;
    }
    int points = +1;
    if (ball == 0) {
        game.CueInHand = true;
        const int16_t shooterScore = ShooterIsA() ? game.ScoreA : game.ScoreB;
        points = shooterScore <= 0 ? 0 : -1;
    } else {
        game.PottedThisShot = true;
        game.PottedCount = static_cast<int16_t>(game.PottedCount + 1);
    }
    if (game.Shooter == "A")
        game.ScoreA = static_cast<int16_t>(game.ScoreA + points);
    else if (game.Shooter == "B")
        game.ScoreB = static_cast<int16_t>(game.ScoreB + points);
    int column = 0;
    if (CurrentRound(column)) {
        game.RoundScoresA[column] = game.ScoreA;
        game.RoundScoresB[column] = game.ScoreB;
    }
}

void EndShot() {
    Screen& screen = TheScreen();
    // 1. The shooter's points in the current round's column.
    const bool a = ShooterIsA();
    int column = 0;
    if (CurrentRound(column))
        ShowScoreDigits(a, column, a ? game.ScoreA : game.ScoreB);
    ShowRoundStatus();
    screen.Repaint(RepaintArea::Panel);
    screen.Repaint(RepaintArea::StatusBar);

    // 2. A shooter who potted an object ball without fouling stays.
    if (!(game.PottedThisShot && !game.CueInHand)) {
        game.Shooter = a ? "B" : "A";
        ShowShooter();
        screen.Repaint(RepaintArea::Panel);
        screen.Repaint(RepaintArea::StatusBar);
        // 3. Ball in hand for the opponent, unless the round is over anyway.
        if (game.CueInHand && game.PottedCount < 15) {
            desk.tableCursorPlacing = true;
            screen.SetTableCursor(true);
            screen.MessageBox(kCueBallPottedMessage, "", MessageIcon::None, MessageButtons::Ok);
        }
    }

    // 4. The end of a round, and after the fifth the end of the match.
    if (game.PottedCount != 15)
        return;
    const std::string round = RoundResult();
    if (game.RoundNo < 5) {
        screen.MessageBox("第" + std::to_string(game.RoundNo) + "局已经结束，将进入下一局比赛。" + round,
                          kRoundBreakTitle, MessageIcon::Exclamation, MessageButtons::Ok);
        StartRound();
        return;
    }
    // RoundNo is 5 here; a larger one (never reached in play) ends the match too
    // rather than leaving an empty table with no way on.
    screen.MessageBox(round + "。5 局全部结束，" + MatchResult() + "。让我们以热烈的掌声向他/她表示祝贺！！",
                      kMatchOverTitle, MessageIcon::Exclamation, MessageButtons::Ok);
    game.RoundNo = 0;
    StartRound();
}

} // namespace pool
