/*
 * Drives PanelModel, the dialog for a new match, a store and a load, without a window: tests set
 * its text fields, press its commands, then look at the globals game and desk, the Score folder
 * and the messages caught by the screen. Show picks the mode, Command1 carries it out, Command2
 * closes and Command3 deletes. MenuMayOpenPanel, the guard in front of the dialog, is asked
 * separately, since Show itself does not call on it here. Questions take their replies from
 * screen.answers, which a test fills before the press that asks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "assets/DeskPictures.h"
#include "platform/Desk.h"
#include "progress/MatchWatch.h"
#include "progress/PanelModel.h"
#include "progress/ProgressFile.h"
#include "rules/GameRules.h"
#include "rules/Rounds.h"
#include "rules/Seats.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "tests/progress/ProgressTestSupport.h"
#include "tests/support/RecordingScreen.h"

namespace pool {
namespace {

// Tests share the globals game and desk, so SetUp puts both back before each one. The temporary
// folder is declared before the panel, so it exists before the panel is built and is removed after
// the panel has gone.
class PanelModelTest : public ::testing::Test {
  protected:
    // The pictures are loaded after desk is reset; the other way round the reset would throw them
    // away.
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
        LoadDeskPictures(desk);
    }
    // A match under way, as the new-match button leaves it.
    void StartMatch(const std::string& a = "蓝色海豚", const std::string& b = "晨光灰鹦鹉") {
        // With RoundNo at 0, StartRound makes this round 1 of a new match even when a test calls
        // StartMatch a second time to replace the match on the table.
        game.RoundNo = 0;
        game.PlayerAName = a;
        game.PlayerBName = b;
        StartRound();
        // Repaints caused by the start itself are dropped, so a test sees only those that follow.
        screen.repaints.clear();
    }
    // The ending is spelled with a capital G, and the list is strict about case: lower.gsv is not
    // shown.
    std::filesystem::path File(const std::string& name) const { return ScoreFolder() / (name + ".Gsv"); }
    // A directory gives its entries in no fixed order. Sorting a copy makes them comparable and
    // leaves List1 as it is, so indexes for ClickList stay valid.
    std::vector<std::string> SortedList() const {
        std::vector<std::string> names = panel.List1;
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempProgramFolder folder;
    test::RecordingScreen screen;
    PanelModel panel;
};

TEST_F(PanelModelTest, MenuEntriesRespectTheirGuards) {
    // Before any match: a new match opens without a question; nothing to store.
    EXPECT_TRUE(MenuMayOpenPanel(kPanelNewMatch));
    // Round 0 means that no match is under way, so there is nothing to store.
    EXPECT_FALSE(MenuMayOpenPanel(kPanelStore));
    EXPECT_TRUE(MenuMayOpenPanel(kPanelLoad));
    EXPECT_TRUE(screen.messages.empty());

    StartMatch();
    EXPECT_TRUE(MenuMayOpenPanel(kPanelStore));
    // Replies are used in order: the first request is answered No and refused, the second Yes and
    // let through. Two messages in all also prove that opening the store asked nothing.
    screen.answers = {MessageAnswer::No, MessageAnswer::Yes};
    EXPECT_FALSE(MenuMayOpenPanel(kPanelNewMatch));
    EXPECT_TRUE(MenuMayOpenPanel(kPanelNewMatch));
    ASSERT_EQ(screen.messages.size(), 2u);
    EXPECT_EQ(screen.messages[0].text, "您确定将放弃当前比赛，并重新开局吗？");
    EXPECT_EQ(screen.messages[0].title, "终止？");
    EXPECT_EQ(screen.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(screen.messages[0].buttons, MessageButtons::YesNo);

    // During a shot a new match and a load are refused without a word; a store may open.
    game.ShotRunning = true;
    EXPECT_FALSE(MenuMayOpenPanel(kPanelNewMatch));
    EXPECT_FALSE(MenuMayOpenPanel(kPanelLoad));
    EXPECT_TRUE(MenuMayOpenPanel(kPanelStore));
    // Still the two questions from before the shot: none of the three calls above added a message.
    EXPECT_EQ(screen.messages.size(), 2u);
}

TEST_F(PanelModelTest, WhereTheMatchMayNotBeReplacedTheMenuSaysWhy) {
    StartMatch();
    // The first function gives the reason why the match may not be replaced; a text that is not
    // empty blocks the menu entry and is shown as it stands.
    SetMatchWatch(MatchWatch{[] { return std::string("由主机一方决定。"); }, {}});
    for (int mode : {kPanelNewMatch, kPanelLoad}) {
        screen.messages.clear();
        EXPECT_FALSE(MenuMayOpenPanel(mode)) << mode;
        ASSERT_EQ(screen.messages.size(), 1u) << mode; // no question first
        EXPECT_EQ(screen.messages[0].text, "由主机一方决定。");
    }
    // Storing stays open to everyone.
    screen.messages.clear();
    EXPECT_TRUE(MenuMayOpenPanel(kPanelStore));
    EXPECT_TRUE(screen.messages.empty());
    // The watch is kept outside the fixture and SetUp does not clear it. Left in place, it would
    // refuse new matches and loads in the tests that follow.
    SetMatchWatch({});
}

TEST_F(PanelModelTest, NewMatchAnsweredNoChangesNothing) {
    StartMatch();
    game.ScoreA = 4;
    // A copy of the whole state, so a change to any compared field is caught and not just one to
    // the score set above.
    const GameState before = game;
    const Surface table = desk.pictures.background;
    screen.answers = {MessageAnswer::No};
    EXPECT_FALSE(MenuMayOpenPanel(kPanelNewMatch));
    EXPECT_EQ(game, before);
    EXPECT_EQ(desk.pictures.background, table);
}

TEST_F(PanelModelTest, ModesSetCaptionDisabledControlsAndList) {
    // The content is no match at all: the list goes by file names and does not read the files.
    test::WriteBytes(File("one"), "x");
    test::WriteBytes(File("two"), "x");
    panel.Show(kPanelNewMatch);
    EXPECT_TRUE(panel.shown);
    EXPECT_EQ(game.PanelMode, 1);
    EXPECT_EQ(panel.caption, "新游戏-请输入双方用户名");
    EXPECT_EQ(panel.Text1, "蓝色海豚");
    EXPECT_EQ(panel.Text2, "晨光灰鹦鹉");
    EXPECT_EQ(panel.Text3, "Ball_Game");
    EXPECT_TRUE(panel.Text1Enabled && panel.Text2Enabled);
    EXPECT_FALSE(panel.Text3Enabled || panel.List1Enabled || panel.Command3Enabled);
    EXPECT_EQ(SortedList(), (std::vector<std::string>{"one", "two"}));

    // Shown again while open: new mode and caption, earlier disabling stays,
    // typed text stays, the list is filled anew.
    panel.Text1 = "小明";
    test::WriteBytes(File("three"), "x");
    // No Command2 in between: this is the case of a dialog switched to another mode while it is
    // open.
    panel.Show(kPanelStore);
    EXPECT_EQ(game.PanelMode, 2);
    EXPECT_EQ(panel.caption, "存储进度");
    EXPECT_EQ(panel.Text1, "小明");
    EXPECT_FALSE(panel.Text1Enabled || panel.Text2Enabled || panel.Text3Enabled || panel.Command3Enabled);
    EXPECT_EQ(panel.List1.size(), 3u);

    // Closed, it comes back with its defaults.
    panel.Command2();
    EXPECT_FALSE(panel.shown);
    // Text3, the list and Command3 are enabled again only because Command2 closed the dialog.
    // Without it the disabling done by the new-match mode would still hold, as it did for the
    // store.
    panel.Show(kPanelLoad);
    EXPECT_EQ(game.PanelMode, 3);
    EXPECT_EQ(panel.caption, "载入以前游戏进度");
    EXPECT_EQ(panel.Text1, "蓝色海豚");
    EXPECT_FALSE(panel.Text1Enabled || panel.Text2Enabled);
    EXPECT_TRUE(panel.Text3Enabled && panel.List1Enabled && panel.Command3Enabled);
}

TEST_F(PanelModelTest, ListShowsProgressFilesOnlyAndAClickFillsTheName) {
    // Two of these six belong in the list. \".Gsv\" is a match with an empty name; the others fail
    // on case, on a different ending, on something after the ending, or on the missing dot.
    for (const char* file : {"甲乙.Gsv", ".Gsv", "lower.gsv", "note.txt", "x.Gsv.tmp", "Gsv"})
        test::WriteBytes(ScoreFolder() / file, "x");
    // The name fits, but a folder is not a progress file and must not be listed.
    std::filesystem::create_directory(ScoreFolder() / "folder.Gsv");
    panel.Show(kPanelLoad);
    EXPECT_EQ(SortedList(), (std::vector<std::string>{"", "甲乙"}));
    // The list keeps the folder's order; a click copies that entry.
    EXPECT_EQ(panel.List1, ListProgressNames());
    // Either of the two entries may come first, so the index is worked out and not fixed.
    const int index = panel.List1[0] == "甲乙" ? 0 : 1;
    panel.ClickList(index);
    EXPECT_EQ(panel.Text3, "甲乙");
    // The list has two entries, so 7 is out of range: the click is ignored and the name from the
    // last good click stays.
    panel.ClickList(7);
    EXPECT_EQ(panel.Text3, "甲乙");
}

TEST_F(PanelModelTest, NewMatchNeedsTwoNamesAndKeepsThemAsTyped) {
    panel.Show(kPanelNewMatch);
    // A name of blanks counts as no name, for either player. Each of the three pairs is refused
    // with one message, which gives the count of 3 below.
    for (const auto& [a, b] : {std::pair{"", "乙"}, {"甲", "   "}, {" ", " "}}) {
        panel.Text1 = a;
        panel.Text2 = b;
        panel.Command1();
        EXPECT_TRUE(panel.shown);
        // The refusal comes before the match is touched: no round has been started.
        EXPECT_EQ(game.RoundNo, 0);
    }
    ASSERT_EQ(screen.messages.size(), 3u);
    EXPECT_EQ(screen.messages[0].text, "您必须输入用户名称。");
    EXPECT_EQ(screen.messages[0].title, "暂停");
    EXPECT_EQ(screen.messages[0].icon, MessageIcon::Exclamation);

    // Blanks are left out of account only when checking that there is a name. The name itself is
    // kept with them, here and on the desk, unlike a progress name, which is trimmed.
    panel.Text1 = " 甲 ";
    panel.Text2 = "乙乙";
    panel.Command1();
    EXPECT_FALSE(panel.shown);
    EXPECT_EQ(game.PlayerAName, " 甲 ");
    EXPECT_EQ(game.PlayerBName, "乙乙");
    EXPECT_EQ(game.RoundNo, 1);
    EXPECT_TRUE(game.GameActive);
    EXPECT_EQ(desk.manname01[0], " 甲 ");
    EXPECT_EQ(desk.pictures.deskcopy, desk.pictures.background);
}

TEST_F(PanelModelTest, NewMatchPlaysTheChosenTableAndGameAndOffersThemAgain) {
    // Copied before the first start, because the nine-ball match draws on the cloth. The copy is
    // what the return to the classic points game is measured against.
    const Surface artwork = desk.pictures.GreenDesk;
    std::vector<MatchChoice> remembered;
    MatchChoice kept; // what the settings hold
    // The two functions read and write the locals above by reference, so they must be taken out
    // again before the test ends. The log counts how often a choice is saved, while `kept` plays
    // it back to the next dialog.
    SetMatchChoiceMemory([&] { return kept; },
                         [&](const MatchChoice& choice) {
                             remembered.push_back(choice);
                             kept = choice;
                         });

    // The defaults: the points game on the classic table, the race unused.
    panel.Show(kPanelNewMatch);
    EXPECT_EQ(panel.Choice, MatchChoice{});
    EXPECT_TRUE(panel.ChoiceEnabled);
    EXPECT_FALSE(panel.RaceEnabled());
    panel.ChooseRace(9); // not for the points game
    EXPECT_EQ(panel.Choice.raceTo, kDefaultRaceTo);

    panel.ChooseTable(1);
    // The numbers are positions in the dialog's choices: table 1 is the real table and game 2 is
    // nine-ball, while 0 and 0 lead back to the classic table and the points game further down.
    panel.ChooseGame(2);
    EXPECT_TRUE(panel.RaceEnabled());
    panel.ChooseRace(7);
    panel.ChooseRace(16); // beyond the longest race: ignored
    panel.Command1();
    EXPECT_FALSE(panel.shown);
    EXPECT_EQ(game.Table, TableKind::Real);
    EXPECT_EQ(game.Game, GameKind::NineBall);
    EXPECT_EQ(game.Rules.RaceTo, 7);
    EXPECT_EQ(game.Shooter, "A");
    // Nine-ball is played with balls 1 to 9, so 10 is the first that must be off the table and 9
    // the last that must be on it.
    EXPECT_FALSE(BallIsOnTable(TableFromGame(game), 10));
    EXPECT_TRUE(BallIsOnTable(TableFromGame(game), 9));
    EXPECT_FALSE(desk.RulesPanel[0].empty());
    EXPECT_EQ(desk.BottomBar[1], "九球·真实 第1局");
    // The head string lies faintly across the cloth, and on the table.
    EXPECT_FALSE(desk.pictures.GreenDesk == artwork);
    EXPECT_TRUE(desk.pictures.deskcopy == desk.pictures.background);
    // One entry for the whole dialog: the choice is saved when Command1 starts the match, not at
    // each Choose call before it.
    ASSERT_EQ(remembered.size(), 1u);
    EXPECT_EQ(remembered[0], (MatchChoice{TableKind::Real, GameKind::NineBall, 7}));

    // The next new match offers the same again; the store dialog shows the
    // match's choice without letting it change.
    panel.Show(kPanelStore);
    EXPECT_FALSE(panel.ChoiceEnabled);
    panel.ChooseGame(0);
    EXPECT_EQ(panel.Choice.game, GameKind::NineBall);
    // The dialog has to be closed here. Shown again while open, it would keep the choice disabled,
    // and the later ChooseTable and ChooseGame would be ignored.
    panel.Command2();
    screen.answers = {MessageAnswer::Yes};
    ASSERT_TRUE(MenuMayOpenPanel(kPanelNewMatch));
    panel.Show(kPanelNewMatch);
    EXPECT_EQ(panel.Choice, remembered[0]);

    // Back to the points game on the classic table: the match it always was,
    // on the artwork's own cloth.
    panel.ChooseTable(0);
    panel.ChooseGame(0);
    panel.Command1();
    EXPECT_EQ(game.Table, TableKind::Classic);
    EXPECT_EQ(game.Game, GameKind::Points);
    // The race, rack and other rule values of the nine-ball match must all be back at their
    // defaults; leftovers would make this match differ from a plain points game.
    EXPECT_EQ(game.Rules, RackRules{});
    EXPECT_TRUE(desk.pictures.GreenDesk == artwork);
    EXPECT_EQ(desk.RulesPanel, (std::array<std::string, 2>{}));
    EXPECT_EQ(desk.BottomBar[1], "局数：第1局");
    EXPECT_EQ(game.BallX, RackedTable().x);
    EXPECT_EQ(game.BallY, RackedTable().y);

    // A damaged memory offers the defaults.
    kept = {static_cast<TableKind>(7), static_cast<GameKind>(9), 99};
    EXPECT_EQ(RecalledMatchChoice(), MatchChoice{});
    // Removes the functions that refer to this test's locals; a later recall would otherwise read
    // variables that no longer exist.
    SetMatchChoiceMemory(nullptr, nullptr);
}

TEST_F(PanelModelTest, StoreAndLoadGiveTheMatchBack) {
    StartMatch();
    // A score of 12 has two different digits, so the check of ScoreA1 and ScoreA2 at the end, 1
    // and 2, would notice if they were swapped.
    game.RoundScoresA[0] = 12;
    game.ScoreA = 12;
    game.Shooter = "B";
    game.BallX[3] = 10000;
    // One third has no exact decimal form. It is stored as .333333333333333, about 3.3e-16 too
    // small, which is why the loaded value is compared with a tolerance of 1e-15.
    game.BallVX[1] = 1.0 / 3;
    // Taken before the store and before other players sit down, since the second StartMatch
    // overwrites the global game.
    const ProgressRecord stored = TakeProgress(game);
    panel.Show(kPanelStore);
    // The outer blanks are trimmed for the file name, so the match lands in 周末.Gsv and is listed
    // without them.
    panel.Text3 = "  周末  ";
    panel.Command1();
    EXPECT_FALSE(panel.shown);
    EXPECT_TRUE(screen.messages.empty()); // no message confirms a store
    ASSERT_TRUE(std::filesystem::exists(File("周末")));

    // A new match in between, then the load.
    StartMatch("丙", "丁");
    panel.Show(kPanelLoad);
    EXPECT_EQ(panel.List1, (std::vector<std::string>{"周末"}));
    panel.ClickList(0);
    panel.Command1();
    EXPECT_FALSE(panel.shown);
    // The route line is drawn at once, and a stroke goes where it shows.
    EXPECT_NE(desk.pictures.background, desk.pictures.deskcopy);
    EXPECT_EQ(game.BallAngle[0], game.AimAngle);
    const ProgressRecord loaded = TakeProgress(game);
    EXPECT_EQ(loaded.PlayerAName, "蓝色海豚");
    EXPECT_EQ(loaded.RoundScoresA[0], 12);
    EXPECT_EQ(loaded.Shooter, "B");
    EXPECT_EQ(loaded.BallX, stored.BallX);
    EXPECT_NEAR(loaded.BallVX[1], 1.0 / 3, 1e-15);
    // The bar names player two because the stored Shooter is \"B\"; a freshly started match would
    // have \"A\" to play.
    EXPECT_EQ(desk.BottomBar[0], "当前击球手：晨光灰鹦鹉");
    EXPECT_EQ(desk.ScoreA1[0], 1);
    EXPECT_EQ(desk.ScoreA2[0], 2);
}

TEST_F(PanelModelTest, TheComputerAsPlayerTwoStoresAndLoadsAsItsLevel) {
    panel.Show(kPanelNewMatch);
    // The opponent's number is one more than the computer's level, with 0 for a person: choice 2
    // further down gives level 1.
    panel.ChooseOpponent(3);
    EXPECT_EQ(panel.Text2, "电脑高级");
    EXPECT_FALSE(panel.Text2Enabled);
    panel.ChooseOpponent(4);
    EXPECT_EQ(panel.Text2, "电脑大师");
    // Back to a person: the box is the person's again, with the default name.
    panel.ChooseOpponent(0);
    EXPECT_EQ(panel.Text2, kDefaultPlayerTwo);
    EXPECT_TRUE(panel.Text2Enabled);
    panel.ChooseOpponent(2);
    panel.Command1();
    EXPECT_EQ(game.PlayerBName, "电脑中级");
    // A progress file has lines for the two names but none for a level. The level therefore has to
    // come back through the name, which is why the name box is closed while a computer is chosen.
    EXPECT_EQ(ComputerLevelOf(game), 1);
    EXPECT_EQ(desk.manname01[2], "电脑中级");

    // Stored and loaded over another match, it is the computer's match again.
    // The store shows the players as they are.
    game.Shooter = "B";
    panel.Show(kPanelStore);
    EXPECT_FALSE(panel.OpponentEnabled);
    EXPECT_EQ(panel.Text1, kDefaultPlayerOne);
    EXPECT_EQ(panel.Text2, "电脑中级");
    EXPECT_EQ(panel.Opponent, 2);
    panel.Text3 = "对电脑";
    panel.Command1();
    StartMatch("丙", "丁");
    EXPECT_FALSE(ComputerAtTable(game));
    panel.Show(kPanelLoad);
    // Until an entry of the list is clicked, the load dialog shows the players at the table now,
    // not those of the file about to be loaded.
    EXPECT_EQ(panel.Text1, "丙");
    EXPECT_EQ(panel.Text2, "丁");
    EXPECT_EQ(panel.Opponent, 0);
    // The name is typed and not clicked: Command1 loads by Text3 alone.
    panel.Text3 = "对电脑";
    panel.Command1();
    EXPECT_TRUE(ComputerAtTable(game));
    EXPECT_EQ(ComputerLevelOf(game), 1);
    // The next new match offers the computer at that level again.
    panel.Show(kPanelNewMatch);
    EXPECT_EQ(panel.Opponent, 2);
}

TEST_F(PanelModelTest, HandWrittenFileLoadsAndRestores) {
    test::WriteBytes(File("旧进度"), test::HandmadeProgressFile());
    panel.Show(kPanelLoad);
    panel.Text3 = "旧进度";
    panel.Command1();
    EXPECT_FALSE(panel.shown);
    EXPECT_EQ(game.PlayerBName, "晨光灰鹦鹉");
    // Written in the file as 1E-05 and -.5, so both the exponent and the missing leading zero have
    // to be understood on the way through the dialog.
    EXPECT_EQ(game.BallVX[5], 1e-5);
    EXPECT_EQ(game.BallVY[5], -0.5);
    EXPECT_EQ(game.BallX[0], -10000);
    EXPECT_TRUE(game.GameActive);
    ASSERT_EQ(screen.messages.size(), 1u); // the cue ball is in hand
    EXPECT_EQ(screen.messages[0].text, "您上次存盘时主球进洞，犯规！请对方认意放置白球。");
}

TEST_F(PanelModelTest, ReplaceAnsweredNoLeavesTheOldFile) {
    StartMatch();
    // Ball_Game is the name the dialog offers by itself, so the store below meets this file
    // without Text3 being set.
    test::WriteBytes(File("Ball_Game"), "old bytes");
    panel.Show(kPanelStore);
    screen.answers = {MessageAnswer::No};
    panel.Command1();
    EXPECT_TRUE(panel.shown);
    EXPECT_EQ(test::ReadBytes(File("Ball_Game")), "old bytes");
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].text, "该进度表已经存在，是否要覆盖该游戏进度表？");
    EXPECT_EQ(screen.messages[0].title, "询问？");
    EXPECT_EQ(screen.messages[0].icon, MessageIcon::Question);

    // The dialog stayed open after the No, so the same press can simply be repeated with another
    // reply.
    screen.answers = {MessageAnswer::Yes};
    panel.Command1();
    EXPECT_FALSE(panel.shown);
    // The reader returns an optional, and it equals the record only if it holds one. Bytes that
    // cannot be read back therefore fail here too.
    EXPECT_EQ(ReadProgressText(test::ReadBytes(File("Ball_Game"))).record, TakeProgress(game));
}

TEST_F(PanelModelTest, FailedStoreSaysSoAndKeepsWhatWasThere) {
    StartMatch();
    panel.Show(kPanelStore);
    // A folder of that name cannot be replaced.
    std::filesystem::create_directory(File("busy"));
    panel.Text3 = "busy";
    screen.answers = {MessageAnswer::Yes};
    panel.Command1();
    EXPECT_TRUE(panel.shown);
    EXPECT_TRUE(std::filesystem::is_directory(File("busy")));
    ASSERT_EQ(screen.messages.size(), 2u);
    EXPECT_EQ(screen.messages[1].text,
              "文件在存储或打开过程中失败，请检查文件名称及是否该文件正被其他文件使用。");
    EXPECT_EQ(screen.messages[1].title, "");
    EXPECT_EQ(screen.messages[1].icon, MessageIcon::None);

    // A name GBK cannot hold, and a shot on the table: nothing is written.
    game.PlayerAName = "😀";
    panel.Text3 = "later";
    panel.Command1();
    // The name is made storable again before the shot is set running, so the second refusal can
    // have only the shot as its reason.
    game.PlayerAName = "甲";
    game.ShotRunning = true;
    panel.Command1();
    EXPECT_TRUE(panel.shown);
    EXPECT_FALSE(std::filesystem::exists(File("later")));
    ASSERT_EQ(screen.messages.size(), 4u);
    EXPECT_EQ(screen.messages[2].text, "球员名称中含有无法存入进度表的字符，进度没有存储。");
    EXPECT_EQ(screen.messages[3].text, "球还在滚动，请等所有的球停下后再存储进度。");

    // With the Score folder gone the store fails with the file message.
    game.ShotRunning = false;
    // Text3 is still \"later\" and the shot is over, so the missing folder is the one thing left
    // that can stop the store.
    std::filesystem::remove_all(ScoreFolder());
    panel.Command1();
    EXPECT_TRUE(panel.shown);
    EXPECT_EQ(screen.messages.back().text, kFileFailedMessage);
}

TEST_F(PanelModelTest, EmptyProgressNameStoresDotGsv) {
    StartMatch();
    panel.Show(kPanelStore);
    // Blanks are trimmed to an empty name, which is accepted: the file is just the ending, and the
    // list shows it as an empty entry.
    panel.Text3 = "   ";
    panel.Command1();
    EXPECT_TRUE(std::filesystem::exists(ScoreFolder() / ".Gsv"));
    panel.Show(kPanelLoad);
    EXPECT_EQ(panel.List1, (std::vector<std::string>{""}));
}

TEST_F(PanelModelTest, NamesWithPathCharactersNeverTouchAFile) {
    StartMatch();
    test::WriteBytes(folder.Path() / "outside.Gsv", "keep");
    // A lure for names such as a? or \"a\": if the forbidden characters were dropped instead of
    // refused, they would hit this file.
    test::WriteBytes(File("a"), "keep");
    for (const char* name : {"../outside", "a\\b", "a/b", "c:", "*", "a?", "\"a\"", "<a", "a>", "a|b"}) {
        for (int mode : {kPanelStore, kPanelLoad}) {
            panel.Show(mode);
            panel.Text3 = name;
            // Yes is ready in case a question comes up, so a name that slipped through would
            // really be written or deleted. The replies are set anew each time, so unused ones do
            // not pile up.
            screen.answers = {MessageAnswer::Yes};
            panel.Command1();
            EXPECT_TRUE(panel.shown) << name;
        }
        screen.answers = {MessageAnswer::Yes};
        panel.Command3();
    }
    EXPECT_TRUE(screen.messages.empty());
    EXPECT_EQ(test::ReadBytes(folder.Path() / "outside.Gsv"), "keep");
    EXPECT_EQ(test::ReadBytes(File("a")), "keep");
    EXPECT_EQ(panel.List1, (std::vector<std::string>{"a"}));
    // The length is given because a plain literal would end at the zero byte and leave just \"a\",
    // a perfectly good name.
    EXPECT_FALSE(IsPlainProgressName(std::string("a\0b", 3)));
    EXPECT_TRUE(IsPlainProgressName("比赛 2.5"));
}

TEST_F(PanelModelTest, LoadOfMissingOrDamagedFileChangesNothing) {
    StartMatch();
    game.ScoreB = 3;
    panel.Show(kPanelLoad);
    // Taken after Show, because Show itself changes game.PanelMode; an earlier copy would differ
    // even when the load does nothing.
    const GameState before = game;
    const Desk deskBefore = desk;
    panel.Text3 = "nothing";
    panel.Command1();
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].text, "该进度表不存在，无法打开此文件！");
    EXPECT_EQ(screen.messages[0].title, "不存在！");
    EXPECT_EQ(screen.messages[0].icon, MessageIcon::Exclamation);

    const std::string good = test::HandmadeProgressFile();
    std::string wrongRound = good;
    // The five characters replaced are the line end, the round number 2 and the next line end,
    // found by the shooter line behind them. Round 9 lies outside 1 to 5.
    wrongRound.replace(wrongRound.rfind("\r\n2\r\n\"B\""), 5, "\r\n9\r\n");
    std::string badGbk = good;
    // Position 0 is the opening quote, so this hits the first character of the name. 0x81 opens a
    // two-byte GBK character, but 0x22 is too low to be its second byte.
    badGbk[1] = '\x81';
    badGbk[2] = '\x22';
    // A good match, blank lines past the size limit, then garbage.
    std::string oversize = good + std::string(kProgressFileMaxBytes + 1 - good.size(), '\n') + "garbage";
    // Cutting five bytes takes the last value, 13, with its line end and the line feed before it,
    // so 130 values remain. The garbage text has its length given because it starts with a zero
    // byte.
    for (const std::string& bytes :
         {std::string(), good.substr(0, good.size() / 2), good.substr(0, good.size() - 5), wrongRound, badGbk,
          std::string("\x00\xFF garbage", 10), oversize}) {
        test::WriteBytes(File("坏的"), bytes);
        screen.messages.clear();
        panel.Text3 = "坏的";
        panel.Command1();
        EXPECT_TRUE(panel.shown);
        // A file must be read and checked in full before anything is taken over: a half-loaded
        // match would show here or in the desk checks below.
        EXPECT_EQ(game, before);
        EXPECT_EQ(desk.pictures.background, deskBefore.pictures.background);
        EXPECT_EQ(desk.BottomBar, deskBefore.BottomBar);
        EXPECT_EQ(desk.manname01, deskBefore.manname01);
        ASSERT_EQ(screen.messages.size(), 1u);
        EXPECT_NE(screen.messages[0].text.find("“坏的”"), std::string::npos) << screen.messages[0].text;
        EXPECT_EQ(screen.messages[0].title, kNotLoadedTitle);
        EXPECT_EQ(screen.messages[0].icon, MessageIcon::Exclamation);
    }
}

TEST_F(PanelModelTest, LoadAndNewMatchWaitForARunningShot) {
    test::WriteBytes(File("Ball_Game"), test::HandmadeProgressFile());
    StartMatch();
    panel.Show(kPanelLoad);
    // Set after the dialog was opened, so the menu's guard is already past and Command1 has to
    // check for the shot itself, first for the load and then for the new match.
    game.ShotRunning = true;
    const GameState before = game;
    panel.Command1();
    panel.Show(kPanelNewMatch);
    panel.Command1();
    EXPECT_TRUE(panel.shown);
    EXPECT_EQ(game.PlayerAName, before.PlayerAName);
    EXPECT_EQ(game.BallX, before.BallX);
    EXPECT_EQ(game.RoundNo, before.RoundNo);
}

TEST_F(PanelModelTest, DeleteAsksRemovesTheFileAndKeepsTheName) {
    test::WriteBytes(File("keep"), "x");
    test::WriteBytes(File("gone"), "x");
    panel.Show(kPanelLoad);
    // The clicked entry also fills Text3, and that name is what Command3 deletes.
    const auto at = std::find(panel.List1.begin(), panel.List1.end(), "gone") - panel.List1.begin();
    panel.ClickList(static_cast<int>(at));

    screen.answers = {MessageAnswer::No};
    panel.Command3();
    EXPECT_TRUE(std::filesystem::exists(File("gone")));
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].text, "您真的想把该游戏进度从进度表中删除吗？");
    EXPECT_EQ(screen.messages[0].title, "询问？");
    EXPECT_EQ(screen.messages[0].icon, MessageIcon::Question);

    screen.answers = {MessageAnswer::Yes};
    panel.Command3();
    EXPECT_FALSE(std::filesystem::exists(File("gone")));
    EXPECT_EQ(panel.List1, (std::vector<std::string>{"keep"}));
    // The name stays in the box after the file has gone, which is how the second delete below
    // comes to ask for a file that no longer exists.
    EXPECT_EQ(panel.Text3, "gone");
    EXPECT_TRUE(panel.shown);

    // A second delete of the same name finds nothing.
    panel.Command3();
    EXPECT_EQ(screen.messages.back().text, "该进度文件不存在，无法删除。");
    EXPECT_EQ(screen.messages.back().title, "文件不存在");
    EXPECT_EQ(screen.messages.back().icon, MessageIcon::Exclamation);
    EXPECT_TRUE(std::filesystem::exists(File("keep")));
}

TEST_F(PanelModelTest, DeleteNeverRemovesAFolder) {
    std::filesystem::create_directory(File("folder"));
    panel.Show(kPanelStore);
    panel.Text3 = "folder";
    screen.answers = {MessageAnswer::Yes};
    panel.Command3();
    EXPECT_TRUE(std::filesystem::is_directory(File("folder")));
    // The question first, then the failure, which quotes the name. Answering Yes does not lift the
    // rule that only files are removed.
    ASSERT_EQ(screen.messages.size(), 2u);
    EXPECT_NE(screen.messages[1].text.find("“folder”"), std::string::npos);
    EXPECT_TRUE(panel.shown);
}

TEST_F(PanelModelTest, TextFiltersOfTheDialog) {
    // The straight quote marks the ends of a text in the progress file, so it is taken out; the
    // curly ones are ordinary characters there and stay.
    EXPECT_EQ(WithoutDoubleQuotes("a\"b\"\"c"), "abc");
    EXPECT_EQ(WithoutDoubleQuotes("“甲”"), "“甲”");
    EXPECT_TRUE(SwallowedInProgressName(U'.'));
    EXPECT_FALSE(SwallowedInProgressName(U'。'));
    // Only blanks at the ends go. The two inside shrink to nothing less than they were typed, and
    // a tab is not a blank.
    EXPECT_EQ(ProgressName("  a b  "), "a b");
    EXPECT_EQ(ProgressName("\ta "), "\ta");
}

} // namespace
} // namespace pool
