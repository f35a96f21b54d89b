// After a replay the score panel of eight-ball and nine-ball shows the match
// as it stands (ball on, ball in hand, fouls in a row), not as it stood when
// the replayed stroke began.
#include <gtest/gtest.h>

#include "history/History.h"
#include "history/Replay.h"
#include "platform/Desk.h"
#include "rules/RulesPlay.h"
#include "table/GameState.h"
#include "tests/history/HistoryTestSupport.h"

namespace pool {
namespace {

class ReplayPanelTest : public test::HistoryFixture {};

TEST_F(ReplayPanelTest, TheRulesPanelIsTheMatchsAfterAReplay) {
    for (GameKind kind : {GameKind::EightBall, GameKind::NineBall}) {
        SCOPED_TRACE(static_cast<int>(kind));
        StartRulesMatch(kind, 5);
        StartShotLog(false);
        const std::array<std::string, 2> atBreak = desk.RulesPanel;
        // A tap that meets no ball: a foul, ball in hand for the other player.
        test::Strike(180, 2);
        const std::array<std::string, 2> afterFoul = desk.RulesPanel;
        const RackRules rules = game.Rules;
        ASSERT_NE(afterFoul, atBreak);
        for (bool whole : {false, true}) {
            ASSERT_TRUE(whole ? ReplayWholeMatch() : ReplayLastShot(ReplayPace::Normal));
            EXPECT_EQ(desk.RulesPanel, afterFoul) << whole;
            EXPECT_EQ(game.Rules, rules) << whole;
        }
    }
}

} // namespace
} // namespace pool
