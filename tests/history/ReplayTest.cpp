// Replay: a kept stroke plays again bit for bit, at its pace, without the
// rules' messages, and the table is left exactly as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "history/Replay.h"
#include "tests/history/HistoryTestSupport.h"

namespace pool {
namespace {

using test::Look;
using test::Seen;
using test::Strike;

class ReplayTest : public test::HistoryFixture {
  protected:
    // A break, then strokes that pot, miss, foul and place the cue ball.
    void PlaySomeStrokes() {
        // Adds the first of five rests: the break, then one for each of the four strokes in the
        // list. The replay tests count on five strokes and on the last rest being that of stroke
        // 5.
        Strike(0.8, 194);
        rests.push_back(TableFromGame(game));
        // Only the first element names its type; the braced ones after it are converted to that
        // type, so it has to stay a pair of a double and an int.
        for (const auto& [angle, power] : {std::pair{200.0, 120}, {45.0, 90}, {300.0, 150}, {170.0, 194}}) {
            // A stroke that left the cue ball in hand needs a placement before the next one. Each
            // placement is followed by a stroke, so the log's last move is a stroke and its
            // outcome can be read from the back.
            if (game.CueInHand)
                PressTableLogged(FreeSpotX(), 200);
            Strike(angle, power);
            rests.push_back(TableFromGame(game));
        }
    }
    // A column of the table where the cue ball may be put down.
    double FreeSpotX() {
        for (double x = 100; x < 700; x += 20) {
            bool clear = true;
            // The loop starts at 1 because the cue ball is the one being placed. A press names the
            // ball's centre, while BallX and BallY lie 13 pixels left of and above a centre. That
            // shifts the distance by at most 18.4, so 45 still leaves 26.6 between centres, more
            // than the 26 at which balls touch.
            for (int i = 1; i < kBallCount; ++i)
                clear = clear && std::hypot(x - game.BallX[i], 200 - game.BallY[i]) >= 45;
            if (clear)
                return x;
        }
        // Reached only when each column from 100 to 680 has a ball too near.
        return 100;
    }
    std::vector<TableState> rests; // the table at rest after each stroke
};

TEST_F(ReplayTest, TheLastShotPlaysAgainBitForBitAndTheTableIsLeftAsItWas) {
    PlaySomeStrokes();
    const Seen live = Look();
    const GameState liveGame = game;
    const size_t messages = screen.messages.size();
    // The wait counter runs on across replays, so each check works with differences.
    const int waitsBefore = screen.stepWaits;

    ASSERT_TRUE(ReplayLastShot(ReplayPace::Normal));
    EXPECT_EQ(LastReplay().strokes, 1);
    EXPECT_EQ(LastReplay().identical, 1);
    EXPECT_EQ(LastReplay().lastRest, rests.back()) << "every ball where the stroke first left it";
    EXPECT_EQ(screen.messages.size(), messages) << "no message comes up again";
    EXPECT_PRED_FORMAT2(test::SameLook, Look(), live);
    EXPECT_EQ(game, liveGame);
    EXPECT_FALSE(ReplayRunning());
    const int normalWaits = screen.stepWaits - waitsBefore;
    // A replay at normal pace waits once for each step of the stroke, plus the two holds around
    // it.
    const int steps = static_cast<int>(shotLog.Moves().back().outcome.steps);
    EXPECT_EQ(normalWaits, kReplayHoldBefore + steps + kReplayHoldAfter);

    ASSERT_TRUE(ReplayLastShot(ReplayPace::Half));
    // Takes off the waits before the first replay and those of the first replay itself. If the
    // normal pace took 100 waits, this one has to add 200.
    EXPECT_EQ(screen.stepWaits - waitsBefore - normalWaits, 2 * normalWaits)
        << "every step held twice, pauses too";
    EXPECT_EQ(LastReplay().identical, 1);
    EXPECT_EQ(game, liveGame);
}

TEST_F(ReplayTest, TheWholeMatchPlaysEveryStrokeAgainInOrder) {
    PlaySomeStrokes();
    const Seen live = Look();
    const size_t messages = screen.messages.size();
    std::vector<std::string> labels;
    // Runs on each event pass of the replay. A label is kept only when it differs from the one
    // before, so the many passes of one stroke leave a single entry. The hook refers to a local
    // vector and is cleared before that goes out of scope.
    screen.onEventPass = [&] {
        EXPECT_TRUE(game.ShotRunning) << "the table stays busy from start to end";
        if (labels.empty() || labels.back() != desk.BottomBar[0])
            labels.push_back(desk.BottomBar[0]);
    };
    ASSERT_TRUE(ReplayWholeMatch());
    screen.onEventPass = nullptr;
    EXPECT_EQ(LastReplay().strokes, 5);
    EXPECT_EQ(LastReplay().identical, 5);
    EXPECT_EQ(LastReplay().lastRest, rests.back());
    EXPECT_EQ(screen.messages.size(), messages);
    EXPECT_PRED_FORMAT2(test::SameLook, Look(), live);
    ASSERT_FALSE(labels.empty());
    // The label counts strokes and not moves, so cue ball placements between them don't raise the
    // total above 5.
    EXPECT_EQ(labels.front(), "回放第1/5杆");
    EXPECT_EQ(labels.back(), "回放第5/5杆");
}

TEST_F(ReplayTest, KeysDuringAReplay) {
    PlaySomeStrokes();
    const Seen live = Look();
    const GameState liveGame = game;
    const size_t moves = shotLog.Moves().size();
    struct Case {
        const char* what;
        std::function<void(int pass)> act;
        std::function<void(int waits)> check;
    };
    // The waits of an uncut replay at normal pace, against which the cases below measure what
    // their key changed.
    const int full =
        kReplayHoldBefore + static_cast<int>(shotLog.Moves().back().outcome.steps) + kReplayHoldAfter;
    const Case cases[] = {
        {"Esc ends it at once",
         [](int pass) {
             // Each pass goes with one wait, so a stop during pass 30 leaves exactly 30, without
             // the hold at the end.
             if (pass == 30)
                 StopReplay();
         },
         [&](int waits) { EXPECT_EQ(waits, 30); }},
        {"a stroke key does nothing",
         [](int pass) {
             if (pass == 150) {
                 // Puts the game in the phase in which Enter plays a stroke, as PlayStrokes does,
                 // so the key is ignored because of the replay and not because of the phase.
                 game.KeyPhase = "Hit";
                 KeyDown(kKeyEnter);
                 KeyDown(kKeyLeft);
             }
         },
         [&](int waits) { EXPECT_EQ(waits, full); }},
        {"a pause holds it until it goes on",
         [](int pass) {
             // Passes go on during a pause while the stroke stands still: held from pass 20 to
             // pass 70, it costs 50 extra waits.
             if (pass == 20 || pass == 70)
                 ToggleReplayPause();
             if (pass == 40) {
                 EXPECT_EQ(desk.BottomBar[0], "回放第5杆（暂停）");
             }
         },
         [&](int waits) { EXPECT_EQ(waits, full + 50); }},
        {"next shot finishes this one at once",
         [](int pass) {
             // Only one stroke is being replayed, so going to the next one ends the replay at pass
             // 120.
             if (pass == 120)
                 NextReplayShot();
         },
         [&](int waits) { EXPECT_EQ(waits, 120); }},
        {"fast forward holds every fourth step",
         [](int pass) {
             // Holding one step in four brings the waits near a quarter of the full count; the
             // limit of a third leaves room for rounding and the first pass.
             if (pass == 1)
                 ToggleReplayFast();
         },
         [&](int waits) { EXPECT_LT(waits, full / 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int passes = 0;
        screen.onEventPass = [&] { c.act(++passes); };
        const int waitsBefore = screen.stepWaits;
        ASSERT_TRUE(ReplayLastShot(ReplayPace::Normal));
        screen.onEventPass = nullptr;
        c.check(screen.stepWaits - waitsBefore);
        // Skipping ahead drops the waits but not the calculation, so a stroke that was cut short
        // still reaches its recorded result.
        EXPECT_EQ(LastReplay().identical, LastReplay().strokes) << "cut short or not, the same numbers";
        EXPECT_PRED_FORMAT2(test::SameLook, Look(), live);
        EXPECT_EQ(game, liveGame);
        EXPECT_EQ(shotLog.Moves().size(), moves) << "nothing played during the replay";
        EXPECT_FALSE(ReplayRunning());
        EXPECT_FALSE(ReplayPaused());
    }
}

TEST_F(ReplayTest, NothingToReplayBeforeAStroke) {
    EXPECT_FALSE(CanReplay());
    EXPECT_FALSE(ReplayLastShot(ReplayPace::Normal));
    EXPECT_FALSE(ReplayWholeMatch());
    Strike(0.8, 194);
    ASSERT_TRUE(TakeBackShot());
    EXPECT_FALSE(CanReplay()) << "a stroke taken back is not replayed";
}

} // namespace
} // namespace pool
