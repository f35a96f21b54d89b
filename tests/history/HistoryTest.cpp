// Take-back and redo on the match on the table, through pots, a miss, a foul
// with ball in hand, the end of a round and of a match; the gates for the
// computer opponent and the network match.
#include <gtest/gtest.h>

#include <vector>

#include "history/History.h"
#include "history/Replay.h"
#include "rules/Rounds.h"
#include "rules/Scoring.h"
#include "rules/Seats.h"
#include "tests/history/HistoryTestSupport.h"

namespace pool {
namespace {

using test::Look;
using test::Seen;
using test::Strike;

class TakeBackTest : public test::HistoryFixture {
  protected:
    // Two object balls left in the round, lined up over the middle pockets:
    // ball 5 under the cue ball, ball 6 above it. Both players have points.
    void ArrangeEndOfRound(int16_t round) {
        game.RoundNo = round;
        desk.BottomBar[1] = "局数：第" + std::to_string(round) + "局";
        for (int k = 0; k < round - 1; ++k) {
            game.RoundScoresA[k] = static_cast<int16_t>(9 - k);
            game.RoundScoresB[k] = static_cast<int16_t>(6 + k);
        }
        game.ScoreA = game.RoundScoresA[round - 1] = 7;
        game.ScoreB = game.RoundScoresB[round - 1] = 6;
        game.PottedCount = 13;
        for (int k = 0; k < kRoundCount; ++k) {
            ShowScoreDigits(true, k, game.RoundScoresA[k]);
            ShowScoreDigits(false, k, game.RoundScoresB[k]);
        }
        ShowRoundStatus();
        game.BallX[0] = 373;
        game.BallY[0] = 250;
        test::Arrange({{5, 373, 300}, {6, 373, 100}});
    }

    // The match as it was before each stroke and after the last one.
    std::vector<Seen> before;
    void Stroke(double angle, int power) {
        test::Aim(angle);
        before.push_back(Look());
        test::Hit(power);
    }
};

TEST_F(TakeBackTest, EveryStrokeComesBackExactlyAndGoesForwardAgain) {
    for (const int16_t round : {3, 5}) {
        SCOPED_TRACE(round);
        test::RackFreshMatch();
        StartShotLog(false);
        before.clear();
        ArrangeEndOfRound(round);
        screen.messages.clear();

        Stroke(270, 34); // A pots ball 5 into the bottom middle pocket and stays
        ASSERT_EQ(game.PottedCount, 14);
        ASSERT_EQ(game.Shooter, "A");
        Stroke(90, 6); // a touch that pots nothing: B to play
        ASSERT_EQ(game.Shooter, "B");
        Stroke(270, 60); // B sends the cue ball into the pocket: A has it in hand
        ASSERT_TRUE(game.CueInHand);
        ASSERT_EQ(game.Shooter, "A");
        ASSERT_EQ(game.ScoreB, 5);
        ASSERT_EQ(screen.messages.size(), 1u);
        EXPECT_EQ(screen.messages[0].text, kCueBallPottedMessage);
        EXPECT_TRUE(desk.tableCursorPlacing);
        PressTableLogged(386, 163); // A puts it down above the middle of the table
        ASSERT_FALSE(game.CueInHand);
        Stroke(90, 34); // and pots the last ball into the top middle pocket
        ASSERT_EQ(screen.messages.size(), 2u);
        ASSERT_EQ(game.PottedCount, 0) << "the round ended and the next was racked";
        EXPECT_EQ(game.RoundNo, round == 5 ? 1 : round + 1);
        Stroke(0.8, 194); // the break of the next round
        const Seen last = Look();
        ASSERT_EQ(shotLog.Moves().size(), 6u);

        // Back, one stroke at a time; the placement goes with the stroke after it.
        for (size_t k = before.size(); k-- > 0;) {
            ASSERT_TRUE(TakeBackShot()) << k;
            EXPECT_PRED_FORMAT2(test::SameLook, Look(), before[k]) << "before stroke " << k;
        }
        EXPECT_FALSE(TakeBackShot()) << "nothing before the first stroke";
        EXPECT_PRED_FORMAT2(test::SameLook, Look(), before[0]);

        // Forward again to where each take-back started.
        for (size_t k = 1; k < before.size(); ++k) {
            ASSERT_TRUE(RedoShot()) << k;
            EXPECT_PRED_FORMAT2(test::SameLook, Look(), before[k]) << "before stroke " << k;
        }
        ASSERT_TRUE(RedoShot());
        EXPECT_PRED_FORMAT2(test::SameLook, Look(), last);
        EXPECT_FALSE(RedoShot());
        EXPECT_EQ(screen.messages.size(), 2u) << "taking back and redoing shows no rule's message";
    }
}

TEST_F(TakeBackTest, BallInHandComesBackWithItsCursor) {
    ArrangeEndOfRound(2);
    Strike(270, 34); // A pots ball 5
    Strike(90, 6);   // and misses
    const Seen beforeFoul = Look();
    Strike(270, 60); // B fouls
    const Seen inHand = Look();
    ASSERT_TRUE(inHand.tableCursorPlacing);
    ASSERT_TRUE(TakeBackShot());
    EXPECT_EQ(Look().snapshot.progress, beforeFoul.snapshot.progress);
    EXPECT_FALSE(desk.tableCursorPlacing);
    ASSERT_TRUE(RedoShot());
    EXPECT_PRED_FORMAT2(test::SameLook, Look(), inHand)
        << "the cue ball in A's hand again, with the placing cursor";

    PressTableLogged(386, 163);
    ASSERT_FALSE(desk.tableCursorPlacing);
    const Seen placed = Look();
    Strike(90, 6); // A misses
    ASSERT_TRUE(TakeBackShot());
    EXPECT_EQ(Look().snapshot.progress, placed.snapshot.progress) << "before A's stroke: the cue ball placed";
    ASSERT_TRUE(TakeBackShot());
    EXPECT_EQ(Look().snapshot.progress, beforeFoul.snapshot.progress) << "the placement goes with the foul";

    // A new stroke after a take-back: what was taken back is gone for good.
    Strike(0, 6);
    EXPECT_FALSE(CanRedoShot());
    EXPECT_EQ(shotLog.Moves().size(), 3u);
}

TEST_F(TakeBackTest, AgainstTheComputerTheComputersStrokesGoWithThePersons) {
    // Player two is the computer: known by its name, or told by the hook.
    for (const bool byName : {true, false}) {
        SCOPED_TRACE(byName ? "by name" : "by the hook");
        test::RackFreshMatch("甲", byName ? kComputerPlayerNames[1] : "乙");
        StartShotLog(false);
        SetTakeBackRules(byName ? TakeBackRules{}
                                : TakeBackRules{{}, [](const std::string& s) { return s == "A"; }});
        ArrangeEndOfRound(1);
        const Seen start = Look();
        Strike(90, 6);  // A misses
        Strike(0, 6);   // the computer misses
        Strike(180, 6); // A misses
        Strike(270, 6); // the computer again
        ASSERT_EQ(game.Shooter, "A");

        ASSERT_TRUE(TakeBackShot());
        EXPECT_EQ(game.Shooter, "A");
        EXPECT_EQ(shotLog.Position(), 2u) << "A's second stroke and the computer's after it";
        ASSERT_TRUE(TakeBackShot());
        EXPECT_EQ(Look().snapshot.progress, start.snapshot.progress);
        EXPECT_FALSE(CanTakeBack());
        ASSERT_TRUE(RedoShot());
        ASSERT_TRUE(RedoShot());
        EXPECT_EQ(game.Shooter, "A") << "redo brings the computer's stroke back with the person's";
        EXPECT_EQ(shotLog.Position(), 4u);
    }
}

TEST_F(TakeBackTest, ANetworkMatchAllowsNone) {
    bool network = true;
    SetTakeBackRules({[&] { return !network; }, {}});
    Strike(0.8, 194);
    const Seen after = Look();
    EXPECT_FALSE(CanTakeBack());
    EXPECT_FALSE(TakeBackShot());
    EXPECT_PRED_FORMAT2(test::SameLook, Look(), after);
    network = false;
    EXPECT_TRUE(TakeBackShot());
    network = true;
    EXPECT_FALSE(CanRedoShot());
    EXPECT_FALSE(RedoShot());
}

TEST_F(TakeBackTest, NothingWhileAShotRollsOrBeforeAMatch) {
    Strike(0.8, 194);
    screen.onEventPass = [&] {
        EXPECT_FALSE(TakeBackShot());
        EXPECT_FALSE(RedoShot());
        EXPECT_FALSE(CanReplay());
    };
    Strike(90, 100);
    screen.onEventPass = nullptr;
    EXPECT_EQ(shotLog.Moves().size(), 2u);

    game = GameState{};
    StartShotLog(false);
    EXPECT_FALSE(CanTakeBack());
}

TEST_F(TakeBackTest, ANewMatchStartsAFreshLog) {
    Strike(0.8, 194);
    ASSERT_TRUE(CanTakeBack());
    ShotLogCompanion().NewMatchStarted();
    EXPECT_FALSE(CanTakeBack());
    EXPECT_TRUE(shotLog.Moves().empty());
}

} // namespace
} // namespace pool
