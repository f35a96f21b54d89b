// Watching a match: the host's board as the spectator reads it, and what the
// spectator's table takes from whom.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "network/BrokerTopics.h"
#include "network/Spectator.h"

namespace pool::net {
namespace {

// Drives a Spectator against a fake table, with no network: boards go in through OnBoard, seat
// messages through OnSeat, and the tests look at what the table was asked to do. An accepted
// stroke is posted as a task; the fixture queues it, and RunPosted runs it and then calls
// ShotEnded. A board has to come first, since it gives the match generation and the shot number
// the next one is counted from. The fake adds a stroke's power to the cue ball's x, so that
// position tells which strokes were played.
ProgressRecord SomeMatch() {
    ProgressRecord r;
    r.PlayerAName = "甲";
    r.PlayerBName = "乙";
    for (int i = 0; i < kBallCount; ++i) {
        r.BallX[i] = 100 + 20 * i;
        r.BallY[i] = 200;
    }
    r.RoundNo = 1;
    r.Shooter = "A";
    return r;
}

// The record is written to text and read back, so the board holds exactly what its own text gives
// and can be compared whole with a decoded one. The host is not named here; its id is given to the
// Spectator.
Board SomeBoard(uint32_t generation, uint32_t shot, double cueX) {
    ProgressRecord record = SomeMatch();
    record.BallX[0] = cueX;
    const std::string text = *WriteProgressText(record);
    return Board{"dp-guest", shot, Match{generation, RackFrames{}, text, *ReadProgressText(text).record}};
}

// OnSeat takes bare message bodies, so the header that EncodeFrame puts in front is cut off.
std::string Body(const Message& m) {
    return EncodeFrame(m)->substr(kFrameHeaderBytes);
}

// The spectator's table: it records what it is asked to show. A stroke
// leaves `pushAfterStroke` standing.
class WatchedTable final : public MatchTable {
  public:
    bool MatchToGoOn() override { return true; }
    // The table never reports a running shot, so a second stroke that is held back is held by the
    // spectator's own account of the first.
    bool ShotRunning() override { return false; }
    bool ShooterIsA() override { return record.Shooter == "A"; }
    bool MayPlaceCueBall(float, float) override { return true; }
    ProgressRecord Record() override { return record; }
    void Restore(const ProgressRecord& r) override {
        record = r;
        ++restores;
    }
    void Commit(const ProgressRecord& r) override { record = r; }
    void NewMatch(const std::string&, const std::string&) override {}
    Aim LocalAim() override { return {}; }
    Stroke LocalStroke() override { return {}; }
    void ShowAim(const Aim& a) override { aims.push_back(a); }
    void PlaceCueBall(float, float) override { ++placements; }
    void PlayStroke(const Stroke& s) override {
        played.push_back(s);
        record.BallX[0] += s.power;
        // The question stands before RunPosted calls ShotEnded, so an answer that has been waiting
        // finds it there.
        push = pushAfterStroke;
    }
    void ShowNetworkStatus(const std::string&) override {}
    RackDeck& Deck() override { return deck; }
    RackFrames DrawRackFrames() override { return {}; }
    PushOut PushOutState() override { return push; }
    void AnswerPushOut(PushOutAnswer answer) override {
        answers.push_back(answer);
        push = PushOut::None;
    }

    ProgressRecord record;
    PushOut push = PushOut::None;
    PushOut pushAfterStroke = PushOut::None;
    std::vector<PushOutAnswer> answers;
    RackDeck deck;
    std::vector<Aim> aims;
    std::vector<Stroke> played;
    int restores = 0;
    int placements = 0;
};

class SpectatorTest : public ::testing::Test {
  protected:
    void RunPosted() {
        while (!posted.empty()) {
            // The task is moved out and its slot erased before it runs, because the task or
            // ShotEnded may post another and so change the vector.
            auto task = std::move(posted.front());
            posted.erase(posted.begin());
            task();
            spectator.ShotEnded();
        }
    }
    WatchedTable table;
    std::vector<std::function<void()>> posted;
    // Declared after the table and the queue, because it is given the one and its callback fills
    // the other: both are built before it and destroyed after it.
    Spectator spectator{"dp-host", table,
                        [this](std::function<void()> task) { posted.push_back(std::move(task)); }};
};

TEST_F(SpectatorTest, BoardsTravelWholeAndBadOnesAreRefused) {
    const Board board = SomeBoard(3, 7, 150);
    const std::string bytes = *EncodeBoard(board);
    EXPECT_EQ(DecodeBoard(bytes).board, board);
    std::string badVersion = bytes;
    badVersion[0] = 9;
    std::string badGuest = bytes;
    badGuest[2] = '/';
    std::string badMatch = bytes;
    badMatch.back() = '\x01';
    // Empty, cut short twice, wrong in one byte three times, and too long: the padding alone is as
    // long as the limit, so the last exceeds it whatever the board's size.
    for (const std::string& bad :
         {std::string(), bytes.substr(0, 5), bytes.substr(0, bytes.size() - 10), badVersion, badGuest,
          badMatch, bytes + std::string(kMaxBrokerMessageBytes, 'x')}) {
        const ReadBoard read = DecodeBoard(bad);
        EXPECT_FALSE(read.board);
        EXPECT_FALSE(read.error.empty());
    }
}

TEST_F(SpectatorTest, StrokesOfThePlayersArePlayedInTurnAndNobodyElsesAre) {
    // Nothing counts before the board.
    spectator.OnSeat("dp-host", Body(Stroke{3, 8, 10, 20, 10, 3, 360}));
    EXPECT_TRUE(posted.empty());
    spectator.OnBoard(*EncodeBoard(SomeBoard(3, 7, 150)));
    ASSERT_TRUE(spectator.Watching());
    EXPECT_EQ(table.record.BallX[0], 150);

    spectator.OnSeat("dp-stranger", Body(Stroke{3, 8, 10, 20, 10, 3, 360})); // not a player
    spectator.OnSeat("dp-host", Body(Stroke{2, 8, 10, 20, 10, 3, 360}));     // an older match
    EXPECT_TRUE(posted.empty());
    spectator.OnSeat("dp-stranger", Body(Aim{3, 10, 3, 360, 20, true, true}));
    spectator.OnSeat("dp-guest", Body(Aim{3, 10, 3, 360, 20, true, true}));
    EXPECT_EQ(table.aims.size(), 1u);

    spectator.OnSeat("dp-host", Body(Stroke{3, 8, 10, 20, 10, 3, 360}));
    spectator.OnSeat("dp-guest", Body(Stroke{3, 9, 10, 30, 10, 3, 360}));
    RunPosted();
    ASSERT_EQ(table.played.size(), 1u); // the second came during the first: it waits for a board
    // 150 + 20 = 170; with the guest's stroke played as well it would be 200.
    EXPECT_EQ(table.record.BallX[0], 170);
    // The host's board after the guest's shot puts the table right.
    spectator.OnBoard(*EncodeBoard(SomeBoard(3, 9, 200)));
    // 200 is what the unplayed stroke would have left, 170 + 30. The board also brings the count
    // to shot 9, so the host's stroke 10 is next.
    EXPECT_EQ(table.record.BallX[0], 200);
    spectator.OnSeat("dp-host", Body(Stroke{3, 10, 10, 4, 10, 3, 360}));
    RunPosted();
    EXPECT_EQ(table.record.BallX[0], 204);
}

TEST_F(SpectatorTest, APushOutAnswerIsTakenOnlyFromThePlayerAtTheTableInItsTurn) {
    // The board's shot 7 leaves the host (player one) at the table with the push-out offered.
    struct Case {
        const char* what;
        const char* from;
        PushOutChoice choice;
        PushOut standing;
        bool taken;
    };
    // After the board's shot 7 the next is 8, so answers numbered 7 and 9 are refused. Declare and
    // Decline answer Available; Shoot does not.
    const Case cases[] = {
        {"the player at the table", "dp-host", {3, 8, PushOutAnswer::Declare}, PushOut::Available, true},
        {"the other player", "dp-guest", {3, 8, PushOutAnswer::Declare}, PushOut::Available, false},
        {"someone else", "dp-stranger", {3, 8, PushOutAnswer::Decline}, PushOut::Available, false},
        {"a shot to come", "dp-host", {3, 9, PushOutAnswer::Declare}, PushOut::Available, false},
        {"a shot already played", "dp-host", {3, 7, PushOutAnswer::Declare}, PushOut::Available, false},
        {"an older match", "dp-host", {2, 8, PushOutAnswer::Declare}, PushOut::Available, false},
        {"no question standing", "dp-host", {3, 8, PushOutAnswer::Declare}, PushOut::None, false},
        {"the other question", "dp-host", {3, 8, PushOutAnswer::Shoot}, PushOut::Available, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WatchedTable watched;
        Spectator fan("dp-host", watched, [](std::function<void()>) {});
        fan.OnBoard(*EncodeBoard(SomeBoard(3, 7, 150)));
        watched.push = c.standing;
        fan.OnSeat(c.from, Body(c.choice));
        EXPECT_EQ(watched.answers.size(), c.taken ? 1u : 0u);
        // An answer that is taken uses up a shot number as a stroke does: 8 becomes 9, while a
        // refused one leaves 8.
        EXPECT_EQ(fan.NextShot(), c.taken ? 9u : 8u);
    }

    // An answer that comes while this table still plays the stroke before it
    // (a break that keeps its player at the table) waits for the stroke's end.
    spectator.OnBoard(*EncodeBoard(SomeBoard(3, 7, 150)));
    table.pushAfterStroke = PushOut::Available;
    spectator.OnSeat("dp-host", Body(Stroke{3, 8, 10, 20, 10, 3, 360}));
    // Board 7, stroke 8, answer 9, so the next shot is 10. The fake's stroke leaves the shooter as
    // "A", which keeps the host at the table for its answer.
    spectator.OnSeat("dp-host", Body(PushOutChoice{3, 9, PushOutAnswer::Decline}));
    EXPECT_TRUE(table.answers.empty());
    RunPosted();
    EXPECT_EQ(table.answers, std::vector<PushOutAnswer>{PushOutAnswer::Decline});
    EXPECT_EQ(spectator.NextShot(), 10u);
    // The stroke after it follows on.
    table.pushAfterStroke = PushOut::None;
    spectator.OnSeat("dp-host", Body(Stroke{3, 10, 10, 4, 10, 3, 360}));
    RunPosted();
    EXPECT_EQ(table.played.size(), 2u);
}

TEST_F(SpectatorTest, ABoardOfTheSameShotRestoresOnlyATableThatDrifted) {
    spectator.OnBoard(*EncodeBoard(SomeBoard(1, 0, 150)));
    spectator.OnSeat("dp-host", Body(Stroke{1, 1, 10, 20, 10, 3, 360}));
    RunPosted();
    const int restores = table.restores;
    // The stroke left 150 + 20 = 170. With equal shot numbers the records decide, and a difference
    // of 1 in one ball is enough for a restore.
    spectator.OnBoard(*EncodeBoard(SomeBoard(1, 1, 170))); // agrees: nothing to do
    EXPECT_EQ(table.restores, restores);
    spectator.OnBoard(*EncodeBoard(SomeBoard(1, 1, 171))); // differs: the host's match is taken
    EXPECT_EQ(table.restores, restores + 1);
    EXPECT_EQ(table.record.BallX[0], 171);
}

} // namespace
} // namespace pool::net
