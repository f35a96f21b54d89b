#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "history/History.h"
#include "history/Snapshot.h"
#include "platform/Desk.h"
#include "rules/RulesPlay.h"
#include "rules/Seats.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "tests/support/FreshMatch.h"
#include "tests/support/RecordingScreen.h"

namespace pool {
namespace {

// A stroke as the drawn shot reports it.
ShotResult Stroke(int firstContact, std::vector<int> drops = {}, bool cushion = true) {
    ShotResult result;
    result.firstContact = firstContact;
    result.cushionAfterContact = cushion;
    for (int ball : drops)
        result.drops.push_back({ball, 10, PocketId::TopRight});
    return result;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class RulesPlayTest : public ::testing::Test {
  protected:
    void SetUp() override { SetRulesQuestions(nullptr); }
    void TearDown() override { SetRulesQuestions(nullptr); }

    void Start(GameKind kind, int raceTo) {
        test::RackFreshMatch("甲", "乙");
        StartRulesMatch(kind, raceTo);
        screen.messages.clear();
        screen.cursorPlacing.clear();
    }
    // Plays the rules on a stroke; the balls in `drops` leave the table first,
    // as the shot would have parked them.
    RulesShotReport Play(const ShotResult& result) {
        const BallSet before = BallsOnTable(TableFromGame(game));
        for (const Drop& drop : result.drops)
            game.BallX[drop.ball] = game.BallY[drop.ball] = 10000;
        return EndRulesShot(result, before);
    }
    std::string LastMessage() const { return screen.messages.empty() ? "" : screen.messages.back().text; }

    test::RecordingScreen screen;
};

TEST_F(RulesPlayTest, NineBallFoulsGiveBallInHandWhereTheRulesSay) {
    Start(GameKind::NineBall, 5);
    EXPECT_EQ(desk.BottomBar[1], "九球 第1局");
    EXPECT_TRUE(Contains(desk.RulesPanel[0], "目标1号"));
    EXPECT_TRUE(Contains(desk.RulesPanel[0], "开球"));
    // The break meets no ball: the next player places the cue ball anywhere,
    // and is offered the push-out (declined here).
    screen.answers = {MessageAnswer::No};
    Play(Stroke(-1, {}, false));
    EXPECT_EQ(game.Shooter, "B");
    EXPECT_TRUE(game.CueInHand);
    EXPECT_FALSE(BallIsOnTable(TableFromGame(game), 0));
    EXPECT_EQ(game.Rules.InHand, BallInHand::Anywhere);
    EXPECT_EQ(game.Rules.Push, PushOut::Available);
    ASSERT_EQ(screen.messages.size(), 2u);
    EXPECT_EQ(screen.messages[0].title, kFoulTitle);
    EXPECT_TRUE(Contains(screen.messages[0].text, "犯规：主球未碰到任何球"));
    EXPECT_TRUE(Contains(screen.messages[0].text, "乙获得自由球，请在台面上任意放置主球"));
    EXPECT_EQ(screen.messages[1].title, kPushOutTitle);
    EXPECT_EQ(screen.messages[1].buttons, MessageButtons::YesNo);
    EXPECT_EQ(screen.cursorPlacing, std::vector<bool>{true});
    EXPECT_TRUE(Contains(desk.RulesPanel[0], "犯规1次"));
    EXPECT_TRUE(Contains(desk.RulesPanel[1], "自由球"));

    // B places the ball and then hits the 5 before the 1: a foul, ball in
    // hand anywhere for A, even though the cue ball stayed on the cloth.
    game.BallX[0] = 100;
    game.BallY[0] = 190;
    game.CueInHand = false;
    Play(Stroke(5));
    EXPECT_EQ(game.Shooter, "A");
    EXPECT_TRUE(game.CueInHand);
    EXPECT_EQ(game.Rules.InHand, BallInHand::Anywhere);
    EXPECT_TRUE(Contains(LastMessage(), "犯规：未先击中目标球"));
    EXPECT_TRUE(Contains(LastMessage(), "甲获得自由球，请在台面上任意放置主球"));
    EXPECT_EQ(game.Rules.FoulsB, 1);
}

TEST_F(RulesPlayTest, PushOutIsAskedAndTheOpponentChooses) {
    Start(GameKind::NineBall, 5);
    // A legal break with a pot keeps A at the table, offered the push-out: yes.
    screen.answers = {MessageAnswer::Yes};
    Play(Stroke(1, {4}));
    EXPECT_EQ(game.Shooter, "A");
    EXPECT_EQ(game.Rules.Push, PushOut::Declared);
    EXPECT_TRUE(Contains(desk.RulesPanel[0], "推杆"));
    // The push-out touches nothing legal and no cushion: no foul. B hands the
    // table back.
    screen.answers = {MessageAnswer::No};
    Play(Stroke(6, {}, false));
    EXPECT_EQ(game.Rules.Push, PushOut::None);
    EXPECT_EQ(game.Shooter, "A");
    EXPECT_EQ(game.Rules.FoulsA, 0);
    EXPECT_EQ(screen.messages.back().title, kPushOutTitle);
    EXPECT_TRUE(Contains(screen.messages.back().text, "乙：由您击球吗"));

    // Where nobody answers at the end of the shot (a network match), each
    // question stands, unanswered and without a box, until the player at the
    // table is asked on their own machine.
    Start(GameKind::NineBall, 5);
    SetRulesQuestions([](bool) { return Answerer::Nobody; });
    Play(Stroke(1, {4}));
    EXPECT_EQ(game.Rules.Push, PushOut::Available);
    EXPECT_TRUE(screen.messages.empty());
    ASSERT_TRUE(DeclarePushOut());
    Play(Stroke(6, {}, false));
    EXPECT_EQ(game.Rules.Push, PushOut::Choosing);
    EXPECT_EQ(game.Shooter, "B");
    EXPECT_TRUE(screen.messages.empty());
    // The question in its box, as at one keyboard.
    screen.answers = {MessageAnswer::No};
    EXPECT_FALSE(AskPushOutQuestion(PushOut::Choosing));
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].title, kPushOutTitle);
    EXPECT_TRUE(Contains(screen.messages[0].text, "甲推杆完毕。乙：由您击球吗"));
    // A push-out offered and let go is no longer open.
    Start(GameKind::NineBall, 5);
    Play(Stroke(1, {4}));
    EXPECT_FALSE(AnswerAfterPushOut(true));
    EXPECT_TRUE(DeclinePushOut());
    EXPECT_EQ(game.Rules.Push, PushOut::None);
    EXPECT_FALSE(DeclinePushOut());
    EXPECT_FALSE(DeclarePushOut());
}

TEST_F(RulesPlayTest, TheComputerAnswersItsOwnPushOutQuestionsWithoutABox) {
    Start(GameKind::NineBall, 5);
    game.PlayerBName = kComputerPlayerNames[kComputerLevels - 1];
    // A's break meets no ball: the computer is at the table and may push out.
    // Only the foul is told; nobody is asked for the computer.
    Play(Stroke(-1, {}, false));
    ASSERT_EQ(game.Shooter, "B");
    EXPECT_EQ(game.Rules.Push, PushOut::Available);
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].title, kFoulTitle);
    // It declares the push-out as a person's yes does.
    EXPECT_TRUE(DeclarePushOut());
    EXPECT_EQ(game.Rules.Push, PushOut::Declared);
    EXPECT_TRUE(Contains(desk.RulesPanel[1], "推杆"));
    EXPECT_FALSE(DeclarePushOut());
    // Its push-out: the person chooses, in a box, and hands the table back.
    game.BallX[0] = 100;
    game.BallY[0] = 190;
    game.CueInHand = false;
    screen.messages.clear();
    screen.answers = {MessageAnswer::No};
    Play(Stroke(6, {}, false));
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].title, kPushOutTitle);
    EXPECT_EQ(game.Shooter, "B");
    EXPECT_EQ(game.Rules.Push, PushOut::None);

    // The person pushes out after a break: the computer's choice waits for it,
    // with no box, and its answer takes the same path as a person's.
    Start(GameKind::NineBall, 5);
    game.PlayerBName = kComputerPlayerNames[kComputerLevels - 1];
    screen.answers = {MessageAnswer::Yes};
    Play(Stroke(1, {4}));
    ASSERT_EQ(game.Rules.Push, PushOut::Declared);
    screen.messages.clear();
    Play(Stroke(6, {}, false));
    EXPECT_TRUE(screen.messages.empty());
    EXPECT_EQ(game.Shooter, "B");
    EXPECT_EQ(game.Rules.Push, PushOut::Choosing);
    EXPECT_TRUE(AnswerAfterPushOut(false));
    EXPECT_EQ(game.Shooter, "A");
    EXPECT_EQ(game.Rules.Push, PushOut::None);
    EXPECT_FALSE(AnswerAfterPushOut(true));
    EXPECT_EQ(game.Shooter, "A");
}

TEST_F(RulesPlayTest, RacksAndTheRaceFollowOneAnother) {
    Start(GameKind::NineBall, 3);
    // The 9 on the break wins the rack; B breaks the next one.
    const RulesShotReport first = Play(Stroke(1, {9}));
    EXPECT_TRUE(first.rackEnded);
    EXPECT_FALSE(first.matchEnded);
    EXPECT_EQ(screen.messages.back().title, kRackOverTitle);
    EXPECT_TRUE(Contains(LastMessage(), "甲开球打进9号球"));
    EXPECT_TRUE(Contains(LastMessage(), "比分 1:0"));
    EXPECT_EQ(game.Rules.RackNo, 2);
    EXPECT_EQ(game.Shooter, "B");
    EXPECT_TRUE(game.Rules.BreakShot);
    EXPECT_TRUE(BallIsOnTable(TableFromGame(game), 9));
    EXPECT_FALSE(game.CueInHand);
    EXPECT_EQ(desk.BottomBar[1], "九球 第2局");
    EXPECT_EQ(desk.BottomBar[2], "比分 1:0（抢3局）");

    // Three fouls in a row by B lose B the rack.
    const auto placed = [] {
        game.BallX[0] = 100;
        game.BallY[0] = 190;
        game.CueInHand = false;
    };
    screen.answers = {MessageAnswer::No};
    Play(Stroke(-1, {}, false)); // B's break, B's first foul
    placed();
    Play(Stroke(-1, {}, false)); // A
    placed();
    Play(Stroke(3)); // B's second
    EXPECT_TRUE(Contains(LastMessage(), "乙已连续两次犯规"));
    placed();
    Play(Stroke(-1, {}, false)); // A
    placed();
    const RulesShotReport third = Play(Stroke(1, {0})); // B drops the cue ball
    EXPECT_TRUE(third.rackEnded);
    EXPECT_FALSE(third.matchEnded);
    EXPECT_TRUE(Contains(LastMessage(), "乙连续三次犯规，输掉本局"));
    EXPECT_EQ(game.Rules.RacksA, 2);
    EXPECT_EQ(game.Rules.RacksB, 0);
    EXPECT_EQ(game.Rules.FoulsB, 0);

    // The race won: the message says so and a new match of the same game begins.
    const RulesShotReport last = Play(Stroke(1, {9}));
    EXPECT_TRUE(last.matchEnded);
    EXPECT_EQ(screen.messages.back().title, "比赛结束");
    EXPECT_TRUE(Contains(LastMessage(), "甲先胜3局，赢得本场比赛"));
    EXPECT_EQ(game.Game, GameKind::NineBall);
    EXPECT_EQ(game.Rules.RaceTo, 3);
    EXPECT_EQ(game.Rules.RackNo, 1);
    EXPECT_EQ(game.Rules.RacksA + game.Rules.RacksB, 0);
    EXPECT_EQ(game.Shooter, "A");
}

TEST_F(RulesPlayTest, EightBallNamesTheGroupsAndTheEight) {
    Start(GameKind::EightBall, 3);
    EXPECT_TRUE(Contains(desk.RulesPanel[0], "未分组"));
    EXPECT_TRUE(BallIsOnTable(TableFromGame(game), 0));
    // A legal break, then A pots a stripe: A takes the stripes.
    Play(Stroke(1, {3}));
    EXPECT_EQ(game.Rules.GroupA, BallGroup::Open);
    Play(Stroke(11, {11}));
    EXPECT_EQ(game.Rules.GroupA, BallGroup::Stripes);
    EXPECT_TRUE(Contains(LastMessage(), "甲选定花色球"));
    EXPECT_TRUE(Contains(desk.RulesPanel[0], "花色剩6"));
    EXPECT_TRUE(Contains(desk.RulesPanel[1], "全色剩6"));
    // The 8 before the group is cleared loses the rack.
    const RulesShotReport early = Play(Stroke(12, {8}));
    EXPECT_TRUE(early.rackEnded);
    EXPECT_TRUE(Contains(LastMessage(), "黑8提前落袋，甲输掉本局"));
    EXPECT_EQ(game.Rules.RacksB, 1);
}

TEST_F(RulesPlayTest, ASnapshotKeepsTheTableTheGameAndTheRack) {
    Start(GameKind::NineBall, 4);
    game.Table = TableKind::Real;
    const TableSnapshot before = TakeSnapshot();
    const std::array<std::string, 2> panel = desk.RulesPanel;
    screen.answers = {MessageAnswer::No};
    Play(Stroke(-1, {}, false));
    ASSERT_NE(game.Rules, before.match.rules);
    game.Table = TableKind::Classic;
    game.Game = GameKind::Points;
    ShowSnapshot(before);
    EXPECT_EQ(game.Table, TableKind::Real);
    EXPECT_EQ(game.Game, GameKind::NineBall);
    EXPECT_EQ(game.Rules, before.match.rules);
    EXPECT_EQ(desk.RulesPanel, panel);
    EXPECT_EQ(desk.BottomBar[1], "九球·真实 第1局");
}

} // namespace
} // namespace pool
