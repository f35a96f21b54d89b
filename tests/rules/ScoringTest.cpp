/*
 * Plays the outcome of a shot by hand and checks what the points game makes of it: scores, digits
 * on the desk, bottom bar, turn and message boxes. Balls go to ScorePot in the order they dropped,
 * then EndShot settles who shoots next and whether the round or the match is over. The state lives
 * in the globals game and desk, which SetUp rebuilds, while the recording screen keeps what was
 * shown. Several cases share one test, so loops that need a clean start call SetUp again and clear
 * the recorded messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/DeskPictures.h"
#include "platform/Desk.h"
#include "rules/Rounds.h"
#include "rules/Scoring.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "tests/support/RecordingScreen.h"

namespace pool {
namespace {

const std::string kNameA = "蓝色海豚";
const std::string kNameB = "晨光灰鹦鹉";

class ScoringTest : public ::testing::Test {
  protected:
    // Replacing desk also drops its loaded pictures, so they must be loaded again before
    // StartRound. The names go in before it as well, because the texts checked below contain them.
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
        LoadDeskPictures(desk);
        game.PlayerAName = kNameA;
        game.PlayerBName = kNameB;
        StartRound();
    }
    // One shot's outcome: its pots in the order they dropped, then the rules.
    void PlayOutcome(const std::vector<int>& pots) {
        // Both flags are cleared first, so what EndShot finds comes from this shot's pots and not
        // from the previous one.
        game.PottedThisShot = false;
        game.CueInHand = false;
        for (int ball : pots)
            ScorePot(ball);
        EndShot();
    }
    test::RecordingScreen screen;
};

// Scores and pottedBefore are the state before the shot; the want fields are the state after
// EndShot. In pots, 0 is the cue ball, and the order counts because a score does not go below
// zero.
struct OutcomeCase {
    const char* name;
    const char* shooter;
    int16_t scoreA, scoreB, pottedBefore;
    std::vector<int> pots;
    int16_t wantA, wantB, wantPotted;
    const char* wantShooter;
    bool wantCueInHand;
    bool wantCueMessage;
};

// A cue ball costs its shooter a point and passes the turn even if an object ball dropped too:
// from 4, pots {5, 0} give 5, then 4 again, and B shoots. From 0, pots {0, 9} give 0, then 1; the
// opposite order would end at 0.
TEST_F(ScoringTest, OutcomeOfAShot) {
    const OutcomeCase cases[] = {
        {"two object balls", "A", 0, 0, 0, {3, 7}, 2, 0, 2, "A", false, false},
        {"nothing potted", "A", 3, 1, 4, {}, 3, 1, 4, "B", false, false},
        {"cue ball with no points to lose", "A", 0, 2, 2, {0}, 0, 2, 2, "B", true, true},
        {"cue ball costs one", "A", 4, 2, 6, {0}, 3, 2, 6, "B", true, true},
        {"object ball and cue ball", "A", 4, 0, 4, {5, 0}, 4, 0, 5, "B", true, true},
        {"cue ball first, then an object ball", "B", 0, 0, 0, {0, 9}, 0, 1, 1, "A", true, true},
        {"B pots for B", "B", 5, 2, 7, {11}, 5, 3, 8, "B", false, false},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        game.Shooter = c.shooter;
        // The shooter was set directly in game, so the desk is brought into line before the shot.
        // B keeps the table in the last case, and the marker is still expected at B's height.
        ShowShooter();
        game.ScoreA = c.scoreA;
        game.ScoreB = c.scoreB;
        game.PottedCount = c.pottedBefore;
        // SetUp does not empty the recordings, so without this the message of an earlier case
        // would be counted here.
        screen.messages.clear();
        screen.cursorPlacing.clear();
        PlayOutcome(c.pots);

        EXPECT_EQ(game.ScoreA, c.wantA);
        EXPECT_EQ(game.ScoreB, c.wantB);
        // With no pot the scores set by hand, 3 and 1, have not been copied, so the round's
        // entries are left unchecked.
        if (!c.pots.empty()) {
            // Every pot copies both scores into the round's entries.
            EXPECT_EQ(game.RoundScoresA[0], c.wantA);
            EXPECT_EQ(game.RoundScoresB[0], c.wantB);
        }
        EXPECT_EQ(game.PottedCount, c.wantPotted);
        EXPECT_EQ(game.Shooter, c.wantShooter);
        const bool a = std::string(c.wantShooter) == "A";
        EXPECT_EQ(desk.Image1Top, a ? 426 : 458);
        EXPECT_EQ(desk.BottomBar[0], "当前击球手：" + (a ? kNameA : kNameB));
        // The round's points so far, player one's first; player one broke.
        EXPECT_EQ(desk.BottomBar[2],
                  "本局累计积分：" + std::to_string(c.wantA) + ":" + std::to_string(c.wantB));
        EXPECT_EQ(desk.BottomBar[3], "本局发球方：" + kNameA);
        EXPECT_EQ(game.CueInHand, c.wantCueInHand);
        EXPECT_EQ(desk.tableCursorPlacing, c.wantCueMessage);
        if (c.wantCueMessage) {
            ASSERT_EQ(screen.messages.size(), 1u);
            EXPECT_EQ(screen.messages[0].text, "主球进洞扣一分！请对方认意放置白球。");
            EXPECT_EQ(screen.messages[0].title, "");
            EXPECT_EQ(screen.messages[0].icon, MessageIcon::None);
            EXPECT_EQ(screen.messages[0].buttons, MessageButtons::Ok);
            EXPECT_EQ(screen.cursorPlacing, std::vector<bool>{true});
        } else {
            EXPECT_TRUE(screen.messages.empty());
        }
        // The shooter's row of the round shows its score; the other row keeps
        // what it showed before.
        const bool shooterWasA = std::string(c.shooter) == "A";
        // Tens and units are separate digits: a score of 4 shows as 0 and 4. The other row stays
        // at 0 even where that player's score was set to 2 by hand, since changing game alone
        // draws nothing.
        const int score = shooterWasA ? c.wantA : c.wantB;
        EXPECT_EQ((shooterWasA ? desk.ScoreA1 : desk.ScoreB1)[0], score / 10);
        EXPECT_EQ((shooterWasA ? desk.ScoreA2 : desk.ScoreB2)[0], score % 10);
        EXPECT_EQ((shooterWasA ? desk.ScoreB2 : desk.ScoreA2)[0], 0);
    }
}

// Round 3 is index 2 in the digit arrays. A pot keeps B at the table, and PottedCount stays far
// from the full set, so EndShot only writes the digits; 15 becomes 1 and 5. Index 0 must stay at
// 0, which shows that no other round's row was touched.
TEST_F(ScoringTest, DigitsOfTheShootersRowInTheCurrentRound) {
    struct Case {
        int16_t score;
        int tens, units;
    } cases[] = {{12, 1, 2}, {7, 0, 7}, {0, 0, 0}, {15, 1, 5}};
    for (const Case& c : cases) {
        game.RoundNo = 3;
        game.Shooter = "B";
        game.ScoreB = c.score;
        game.PottedThisShot = true;
        EndShot();
        EXPECT_EQ(desk.ScoreB1[2], c.tens) << c.score;
        EXPECT_EQ(desk.ScoreB2[2], c.units) << c.score;
        EXPECT_EQ(desk.ScoreB2[0], 0);
    }
}

// The scores are those before the last shot, and they are also the round's final ones, as that
// shot adds one point and takes one away. roundsA and roundsB must be equally long, with one entry
// for each round already played.
struct RoundEndCase {
    const char* name;
    int16_t roundNo;
    int16_t scoreA, scoreB;
    std::vector<int16_t> roundsA, roundsB; // rounds before this one
    std::string text;
    std::string title;
    int16_t nextRound;
    const char* nextShooter;
};

// The winner of a round shoots first in the next. After round 5 the rounds won decide the match, a
// draw counting for both: in the last case A wins one round and B three, and the closing 7:7 makes
// it 2 to 4.
TEST_F(ScoringTest, RoundAndMatchEnd) {
    const RoundEndCase cases[] = {
        {"round 3 won by A",
         3,
         8,
         7,
         {9, 2},
         {6, 13},
         "第3局已经结束，将进入下一局比赛。本局胜方：" + kNameA,
         "中场休息",
         4,
         "A"},
        {"round 1 won by B",
         1,
         6,
         9,
         {},
         {},
         "第1局已经结束，将进入下一局比赛。本局胜方：" + kNameB,
         "中场休息",
         2,
         "B"},
        {"drawn round", 2, 7, 7, {8}, {7}, "第2局已经结束，将进入下一局比赛。本局平分", "中场休息", 3, "A"},
        // Rounds won A, B, A, drawn, B: three each, as the draw counts for both.
        {"drawn match",
         5,
         5,
         10,
         {9, 3, 8, 7},
         {6, 12, 7, 7},
         "本局胜方：" + kNameB + "。5 局全部结束，本场最终平分。让我们以热烈的掌声向他/她表示祝贺！！",
         "比赛结束",
         1,
         "A"},
        {"match won by A",
         5,
         8,
         7,
         {9, 3, 8, 7},
         {6, 12, 7, 8},
         "本局胜方：" + kNameA + "。5 局全部结束，本场最终胜方：" + kNameA +
             "。让我们以热烈的掌声向他/她表示祝贺！！",
         "比赛结束",
         1,
         "A"},
        {"match won by B",
         5,
         7,
         7,
         {2, 3, 8, 7},
         {13, 12, 7, 8},
         "本局平分。5 局全部结束，本场最终胜方：" + kNameB + "。让我们以热烈的掌声向他/她表示祝贺！！",
         "比赛结束",
         1,
         "A"},
    };
    for (const RoundEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        game.RoundNo = c.roundNo;
        for (size_t k = 0; k < c.roundsA.size(); ++k) {
            game.RoundScoresA[k] = c.roundsA[k];
            game.RoundScoresB[k] = c.roundsB[k];
            // A digit other than 0 is planted in the earlier rounds, so the reset after a finished
            // match can be seen to happen.
            desk.ScoreA2[k] = 3;
        }
        // The last object ball drops, with the cue ball after it: the round
        // ends without the ball-in-hand message.
        game.Shooter = "A";
        game.ScoreA = c.scoreA; // + 1 for ball 4, - 1 for the cue ball
        game.ScoreB = c.scoreB;
        // Ball 4 makes this 15, the full set of object balls, which is what ends the round.
        game.PottedCount = 14;
        screen.messages.clear();
        PlayOutcome({4, 0});

        ASSERT_EQ(screen.messages.size(), 1u);
        EXPECT_EQ(screen.messages[0].text, c.text);
        EXPECT_EQ(screen.messages[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(screen.messages[0].title, c.title);
        EXPECT_EQ(game.RoundNo, c.nextRound);
        EXPECT_EQ(game.Shooter, c.nextShooter);
        // The next round starts at nothing each, broken by its first shooter.
        EXPECT_EQ(desk.BottomBar[2], "本局累计积分：0:0");
        EXPECT_EQ(desk.BottomBar[3], "本局发球方：" + (std::string(c.nextShooter) == "A" ? kNameA : kNameB));
        // The cue ball dropped last, yet the new round must not begin with ball in hand.
        EXPECT_FALSE(game.CueInHand);
        EXPECT_EQ(game.PottedCount, 0);
        // Going back to round 1 marks the end of the match in these cases; the others go on to a
        // later round and keep their digits.
        if (c.nextRound == 1) {
            // A new match with the same names: every digit back to 0.
            EXPECT_EQ(desk.manname01[0], kNameA);
            EXPECT_EQ(desk.manname01[2], kNameB);
            for (int k = 0; k < kRoundCount; ++k) {
                EXPECT_EQ(desk.ScoreA2[k], 0) << k;
                EXPECT_EQ(game.RoundScoresA[k], 0) << k;
            }
        }
    }
}

} // namespace
} // namespace pool
