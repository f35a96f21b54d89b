// The load dialog shows the match chosen in its list: its players, table,
// game and race, not the players dialog's last choice.
#include <gtest/gtest.h>

#include "assets/DeskPictures.h"
#include "platform/Desk.h"
#include "progress/PanelModel.h"
#include "rules/Rounds.h"
#include "rules/RulesPlay.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "tests/progress/ProgressTestSupport.h"
#include "tests/support/RecordingScreen.h"

namespace pool {
namespace {

TEST(LoadDialog, ShowsTheChosenStoredMatch) {
    test::TempProgramFolder folder;
    test::RecordingScreen screen;
    game = GameState{};
    desk = Desk{};
    LoadDeskPictures(desk);
    PanelModel panel;
    // RoundNo goes back to 0 first, so StartRound opens a new match for these names and does not
    // carry the previous one on. StartRulesMatch comes last and lays the game and race over that
    // round.
    const auto rack = [](const char* a, const char* b, TableKind table, GameKind kind, int race) {
        game.RoundNo = 0;
        game.PlayerAName = a;
        game.PlayerBName = b;
        game.Table = table;
        StartRound();
        StartRulesMatch(kind, race);
    };
    const auto store = [&](const char* name) {
        panel.Show(kPanelStore);
        panel.Text3 = name;
        panel.Command1();
        // ASSERT leaves only this lambda, not the test. A store that failed here shows up again
        // below, as a name missing from the list.
        ASSERT_FALSE(panel.shown);
    };
    rack("蓝色海豚", "晨光灰鹦鹉", TableKind::Real, GameKind::NineBall, 7);
    store("九球");
    // The points game does not use a race: the 5 given here is expected back as kDefaultRaceTo.
    rack("甲", "乙", TableKind::Classic, GameKind::Points, 5);
    store("积分");
    // On the table now: eight-ball on the classic table against nobody stored.
    rack("练习", "人", TableKind::Classic, GameKind::EightBall, 3);

    panel.Show(kPanelLoad);
    struct Case {
        const char* name;
        const char* a;
        const char* b;
        MatchChoice choice;
    } cases[] = {{"九球", "蓝色海豚", "晨光灰鹦鹉", {TableKind::Real, GameKind::NineBall, 7}},
                 {"积分", "甲", "乙", {TableKind::Classic, GameKind::Points, kDefaultRaceTo}}};
    for (const Case& c : cases) {
        const auto at = std::find(panel.List1.begin(), panel.List1.end(), c.name);
        ASSERT_NE(at, panel.List1.end()) << c.name;
        // The position is looked up by name because the list follows the folder's order. Command1
        // is not pressed: the click alone must fill the fields.
        panel.ClickList(static_cast<int>(at - panel.List1.begin()));
        EXPECT_EQ(panel.Text3, c.name);
        EXPECT_EQ(panel.Text1, c.a) << c.name;
        EXPECT_EQ(panel.Text2, c.b) << c.name;
        EXPECT_EQ(panel.Choice, c.choice) << c.name;
        EXPECT_FALSE(panel.ChoiceEnabled);
    }
}

} // namespace
} // namespace pool
