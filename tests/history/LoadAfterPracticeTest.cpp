// A match loaded while the practice table is up shows its own rules' panel
// and status fields at once, not the practice table's or the points game's.
#include <gtest/gtest.h>

#include "history/History.h"
#include "history/Practice.h"
#include "platform/Desk.h"
#include "progress/ProgressCompanion.h"
#include "progress/RestoreMatch.h"
#include "rules/RulesPlay.h"
#include "table/GameState.h"
#include "tests/history/HistoryTestSupport.h"

namespace pool {
namespace {

class LoadAfterPracticeTest : public test::HistoryFixture {};

TEST_F(LoadAfterPracticeTest, ANineBallMatchShowsItsPanelAtOnce) {
    // The nine-ball match as it would be stored.
    StartRulesMatch(GameKind::NineBall, 5);
    const GameState stored = game;
    const std::array<std::string, 2> panel = desk.RulesPanel;
    const std::string score = desk.BottomBar[2];
    ASSERT_NE(score.find("比分"), std::string::npos);

    StartPractice();
    ASSERT_TRUE(PracticeTable());
    // The load: the match restored, then what is kept beside it (no log).
    game = stored;
    RestoreMatch();
    ShotLogCompanion().Loaded("Ball_Game", "", ProgressRecord{}, std::nullopt);
    EXPECT_FALSE(PracticeTable());
    EXPECT_EQ(desk.RulesPanel, panel);
    EXPECT_EQ(desk.BottomBar[2], score);
}

} // namespace
} // namespace pool
